#include "callcontrol/src/callcontrol/PhoneModelLists.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace nuv::ecc;

namespace {

// Puts the shipped lists back whatever a test replaced, so tests run in any order.
class PhoneModelListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    softClients_ = PhoneModelLists::softClientDescriptions();
    personal_ = PhoneModelLists::personalCommunicatorDescription();
    others_ = PhoneModelLists::otherNonDeskPhoneDescriptions();
  }
  void TearDown() override {
    PhoneModelLists::setSoftClientDescriptions(softClients_);
    PhoneModelLists::setPersonalCommunicatorDescription(personal_);
    PhoneModelLists::setOtherNonDeskPhoneDescriptions(others_);
  }

 private:
  std::vector<std::string> softClients_;
  std::string personal_;
  std::vector<std::string> others_;
};

TEST_F(PhoneModelListsTest, ShippedListsHaveTheCatalogueCountsInOrder) {
  const auto soft = PhoneModelLists::softClientDescriptions();
  const auto others = PhoneModelLists::otherNonDeskPhoneDescriptions();
  const auto exclusions = PhoneModelLists::deskPhoneExclusions();
  ASSERT_EQ(soft.size(), 11u);
  ASSERT_EQ(others.size(), 91u);
  ASSERT_EQ(exclusions.size(), 103u);
  EXPECT_EQ(exclusions[0], PhoneModelLists::personalCommunicatorDescription());
  EXPECT_EQ(std::vector<std::string>(exclusions.begin() + 1, exclusions.begin() + 12), soft);
  EXPECT_EQ(std::vector<std::string>(exclusions.begin() + 12, exclusions.end()), others);
  EXPECT_EQ(std::set<std::string>(exclusions.begin(), exclusions.end()).size(), 103u)
      << "every entry is distinct";
}

// The shipped entries are placeholders, numbered neutral names that a deployment replaces.
TEST_F(PhoneModelListsTest, ShippedEntriesAreNeutralPlaceholders) {
  const std::regex placeholder(
      "(Soft client model|Personal communicator model|Other device model) [1-9][0-9]*");
  for (const std::string& entry : PhoneModelLists::deskPhoneExclusions()) {
    SCOPED_TRACE(entry);
    EXPECT_TRUE(std::regex_match(entry, placeholder));
  }
  EXPECT_EQ(PhoneModelLists::softClientDescriptions().front(), "Soft client model 1");
  EXPECT_EQ(PhoneModelLists::otherNonDeskPhoneDescriptions().back(), "Other device model 91");
}

TEST_F(PhoneModelListsTest, EveryListIsReplaceable) {
  PhoneModelLists::setSoftClientDescriptions({"Lab soft client"});
  PhoneModelLists::setPersonalCommunicatorDescription("Lab communicator");
  PhoneModelLists::setOtherNonDeskPhoneDescriptions({"Lab gateway", "Lab bridge"});
  EXPECT_EQ(PhoneModelLists::deskPhoneExclusions(),
            (std::vector<std::string>{"Lab communicator", "Lab soft client", "Lab gateway",
                                      "Lab bridge"}));
  EXPECT_TRUE(PhoneModelLists::isSoftClientDescription("Lab soft client"));
  EXPECT_FALSE(PhoneModelLists::isSoftClientDescription("Soft client model 1"));
  for (const char* excluded : {"Lab communicator", "Lab soft client", "Lab bridge"}) {
    SCOPED_TRACE(excluded);
    EXPECT_TRUE(PhoneModelLists::isExcludedFromDeskPhones(excluded));
  }
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones("Personal communicator model 1"));
  EXPECT_FALSE(PhoneModelLists::isExcludedFromDeskPhones("Other device model 1"));
}

}  // namespace
