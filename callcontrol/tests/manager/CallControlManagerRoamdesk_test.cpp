// Roamdesk: the walk over the servers (the last one that answered first, only time-outs move
// on), the results passed on as the Roamdesk client gives them, and no password in the log.

#include <gmock/gmock.h>

#include "callcontrol/tests/manager/ManagerTestSupport.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef RoamdeskFailureCodeEnum Roam;

class RoamdeskTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    manager->setRoamdeskServers(std::vector<std::string>{"rd-a", "rd-b", "rd-c"});
  }
  /// The servers asked, in order.
  std::vector<std::string> asked() {
    std::vector<std::string> servers;
    for (const auto& r : script->requests())
      for (const char* s : {"rd-a", "rd-b", "rd-c"})
        if (r.url == roamdeskUrl(s)) servers.push_back(s);
    script->clearRequests();
    return servers;
  }
  Roam::RoamdeskFailureCode login() { return manager->roamdeskLogin("UDPALICE", "SEPX", "alice", "pw-rd", true); }
  const HttpScript::Reply timeout = HttpScript::failure(HttpResponseEnum::eTimeout);
  const HttpScript::Reply success = HttpScript::ok("<response><success/></response>");
};

TEST_F(RoamdeskTest, FirstServerThatAnswersBecomesTheLastUsedAndEndsTheWalk) {
  script->reply(roamdeskUrl("rd-a"), timeout);
  script->reply(roamdeskUrl("rd-b"), HttpScript::ok(roamdeskFailure(3)));
  script->reply(roamdeskUrl("rd-c"), success);
  EXPECT_EQ(Roam::eCredentialsRejected, login());
  EXPECT_THAT(asked(), ElementsAre("rd-a", "rd-b"));

  // The last server is asked first; its answer is final.
  script->clear(roamdeskUrl("rd-b"));
  script->reply(roamdeskUrl("rd-b"), success);
  EXPECT_EQ(Roam::eNoError, login());
  EXPECT_THAT(asked(), ElementsAre("rd-b"));

  // Timing out, it is passed over and not asked twice.
  script->clear(roamdeskUrl("rd-b"));
  script->reply(roamdeskUrl("rd-b"), timeout);
  EXPECT_EQ(Roam::eNoError, login());
  EXPECT_THAT(asked(), ElementsAre("rd-b", "rd-a", "rd-c"));

  // Every server timing out clears the last one.
  script->clear(roamdeskUrl("rd-c"));
  script->reply(roamdeskUrl("rd-c"), timeout);
  EXPECT_EQ(Roam::eTimeout, login());
  EXPECT_THAT(asked(), ElementsAre("rd-c", "rd-a", "rd-b"));
  EXPECT_EQ(Roam::eTimeout, login());
  EXPECT_THAT(asked(), ElementsAre("rd-a", "rd-b", "rd-c"));
  EXPECT_TRUE(log.contains("roamdeskLogin(UDPALICE, SEPX, alice, password_not_logged, 1)"));
  EXPECT_FALSE(log.contains("pw-rd"));
}

TEST_F(RoamdeskTest, ResultsArePassedOnAsTheServerGivesThem) {
  const struct {
    std::string reply;
    Roam::RoamdeskFailureCode result;
  } cases[] = {
      {roamdeskFailure(11), Roam::eDeviceDoesNotExist},
      {roamdeskFailure(12), Roam::eProfileDoesNotExist},
      {roamdeskFailure(19), Roam::eUserNotLoggedIn},
      {"<other/>", Roam::eXmlParseFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Roam::toString(c.result));
    script->clear(roamdeskUrl("rd-a"));
    script->reply(roamdeskUrl("rd-a"), HttpScript::ok(c.reply));
    EXPECT_EQ(c.result, manager->roamdeskLogout("SEPX", "alice", "pw-rd", true));
  }
  EXPECT_TRUE(log.contains("roamdeskLogout(SEPX, alice, password_not_logged, useHttps=true)"));
}

TEST_F(RoamdeskTest, LoggedInUserNameComesFromTheAnsweringServer) {
  script->reply(roamdeskUrl("rd-a"),
                HttpScript::ok("<response><deviceUserResults><device><userID>bob</userID></device>"
                               "</deviceUserResults></response>"));
  std::string user;
  EXPECT_EQ(Roam::eNoError, manager->getRoamdeskLoggedInUsername("SEPX", "alice", "pw-rd", true, user));
  EXPECT_EQ("bob", user);
  EXPECT_TRUE(log.contains("getRoamdeskLoggedInUsername(SEPX, alice, password_not_logged, 1)"));
}

TEST_F(RoamdeskTest, NoServersMeansATimeoutAndServerChangesKeepTheCache) {
  ASSERT_TRUE(manager->setDeviceConfig("QNTX", ""));
  manager->setRoamdeskServers(std::vector<std::string>{});
  EXPECT_EQ(Roam::eTimeout, login());
  EXPECT_TRUE(script->requests().empty());
  EXPECT_EQ(1u, manager->getAllPhoneInfos()->size());
}

TEST_F(RoamdeskTest, ChangingTheListForgetsALastServerNoLongerInIt) {
  script->reply(roamdeskUrl("rd-a"), timeout);
  script->reply(roamdeskUrl("rd-b"), success);
  ASSERT_EQ(Roam::eNoError, login());
  asked();
  manager->setRoamdeskServers(std::vector<std::string>{"rd-c", "rd-b"});
  EXPECT_EQ(Roam::eNoError, login());
  EXPECT_THAT(asked(), ElementsAre("rd-b"));
  manager->setRoamdeskServers("rd-c");
  script->reply(roamdeskUrl("rd-c"), success);
  EXPECT_EQ(Roam::eNoError, login());
  EXPECT_THAT(asked(), ElementsAre("rd-c"));
}

}  // namespace
