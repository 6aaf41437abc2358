// The registry of INFO packages: registering and removing handlers, and the names it keeps.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_neighbours.h"

namespace {

// Exercises the registry of INFO package handlers through its public calls, using two empty
// callbacks whose only role is to be distinct addresses. The fixture opens the registry before a
// test and shuts it down afterwards, so a test starts with the built-in packages alone. Names are
// read back by probing indexes and set against the return codes, 0 for done and -1 for refused.
// The last test leaves the fixture out because it needs the registry closed.
void roster_handler(int, uint16_t, const char*, const char*, const char*) {}
void other_handler(int, uint16_t, const char*, const char*, const char*) {}

// Null results are skipped rather than ending the loop, so a gap left by a removed entry does not
// hide later names. The set drops duplicates, so count() tells whether a name is present, not how
// many handlers it has.
std::set<std::string> packages() {
  std::set<std::string> names;
  for (int i = 0; i < 32; ++i) {
    if (const char* name = ccsip_registered_info_package(i)) names.insert(name);
  }
  return names;
}

class InfoPackageRegistry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ccsip_info_package_handler_init(), 0); }
  void TearDown() override { ccsip_info_package_handler_shutdown(); }
};

TEST_F(InfoPackageRegistry, ARemovedHandlerFreesItsNameAndCanBeRegisteredAgain) {
  ASSERT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), 0);
  EXPECT_EQ(packages().count("x-roster"), 1u);
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-roster", "text/plain", roster_handler), 0);
  EXPECT_EQ(packages().count("x-roster"), 0u);
  // Removing the same pair twice is an error, not a silent success: the first removal left nothing
  // to match.
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-roster", "text/plain", roster_handler), -1);
  EXPECT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), 0);
}

TEST_F(InfoPackageRegistry, OnlyTheRegisteredHandlerOfThatPairIsRemoved) {
  ASSERT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), 0);
  // A removal has to match name, content type and callback together. This call differs in the
  // callback only; the next ones vary the type, the name and a null name.
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-roster", "text/plain", other_handler), -1);
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-roster", "application/json", roster_handler), -1);
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-unknown", "text/plain", roster_handler), -1);
  EXPECT_EQ(ccsip_deregister_info_package_handler(nullptr, "text/plain", roster_handler), -1);
  EXPECT_EQ(packages().count("x-roster"), 1u);
  // The refused duplicate proves that the handler itself survived the failed removals, which the
  // name alone would not show.
  EXPECT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), -1)
      << "still registered";
}

TEST_F(InfoPackageRegistry, AContentTypeAnotherPackageUsesIsKept) {
  // The two built-in packages share one content type.
  ASSERT_EQ(packages(), (std::set<std::string>{"conference", "x-kestrava-conference"}));
  ASSERT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), 0);
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-roster", "text/plain", roster_handler), 0);
  ASSERT_EQ(ccsip_register_info_package_handler("x-other", "text/plain", other_handler), 0);
  ASSERT_EQ(ccsip_register_info_package_handler("x-other", "application/json", other_handler), 0);
  // The name goes with its last handler: x-other has two, so it outlives this removal and
  // disappears with the JSON one.
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-other", "text/plain", other_handler), 0);
  EXPECT_EQ(packages().count("x-other"), 1u) << "the package still has its JSON handler";
  EXPECT_EQ(ccsip_deregister_info_package_handler("x-other", "application/json", other_handler), 0);
  EXPECT_EQ(packages().count("x-other"), 0u);
  EXPECT_EQ(packages(), (std::set<std::string>{"conference", "x-kestrava-conference"}));
}

TEST(InfoPackageRegistryClosed, RefusesBeforeItIsInitialised) {
  EXPECT_EQ(ccsip_deregister_info_package_handler("conference", "application/conference-info+xml", roster_handler),
            -1);
  EXPECT_EQ(ccsip_register_info_package_handler("x-roster", "text/plain", roster_handler), -1);
}

}  // namespace
