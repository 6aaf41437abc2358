/*
 * Drives ClientManager through a ConsentRig, whose scripted decider answers in place of a dialog,
 * and follows pages from registration through consent to unregistering. A page has to be
 * registered first; showUserAuthorization then either settles it at once or asks the decider, and
 * the outcome is read back as a userauthorized event, a status and a whitelist entry. The
 * whitelist is reached through static functions outside the rig, so the fixture clears its sites
 * before each test. Checks that depend on the dialog's progress come after a wait such as
 * waitAsked or waitEventCount.
 */
#include "host/ClientManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/ClientAuthWhitelist.h"
#include "host/tests/fakes/ConsentRig.h"

namespace rivez {
namespace {

using testing::ConsentRig;
using Status = ClientAuthStatusEnum;

// Matches three fragments, so the order and the other members of the message do not matter, but
// the single space after each colon does. For p1 and true the text must hold "id": "p1" and
// "content": true.
bool isAuthEvent(const std::string& text, const std::string& id, bool value) {
  return text.find("\"name\": \"userauthorized\"") != std::string::npos &&
         text.find("\"id\": \"" + id + "\"") != std::string::npos &&
         text.find(std::string("\"content\": ") + (value ? "true" : "false")) != std::string::npos;
}

class ClientManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTemporaryPreferences();
    // A site still listed from an earlier test would make its page authorised at registration, and
    // no dialog would be asked for. A.test needs its own removal beside a.test because host names
    // are compared with case.
    for (const wchar_t* site : {L"a.test", L"b.test", L"c.test", L"A.test"})
      ClientAuthWhitelist::unWhitelistSite(site, nullptr);
  }
};

TEST_F(ClientManagerTest, ConsentAnswersMoveThePageAsTheTableSays) {
  struct Row {
    const char* name;
    ConsentAnswer answer;
    int status;
    bool event;
    bool listedAfter;
  };
  // Allow and AlwaysAllow give the same status and the same event; the whitelist entry is what
  // tells them apart. Deny also sends an event, with the content false.
  const Row rows[] = {
      {"deny", ConsentAnswer::Deny, Status::UserDenied, false, false},
      {"allow", ConsentAnswer::Allow, Status::UserAuthorized, true, false},
      {"alwaysAllow", ConsentAnswer::AlwaysAllow, Status::UserAuthorized, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row must start with the site unlisted. An entry left by an alwaysAllow row would
    // authorise the next page at registration, and the MustShowAuth check would fail.
    ClientAuthWhitelist::unWhitelistSite(L"a.test", nullptr);
    ConsentRig rig;
    rig.decider->answerWith(r.answer);
    // Keeps the answer back until the pending status has been read. Without the hold the answer
    // could arrive first, and the page would already be authorised or denied.
    rig.decider->hold(true);
    auto page = ConsentRig::client("p1", "a.test");
    ASSERT_TRUE(rig.clients->registerChannelClient(page));
    EXPECT_EQ(rig.clients->getClientAuthStatus(page), Status::MustShowAuth);
    rig.clients->showUserAuthorization(page);
    EXPECT_EQ(rig.clients->getClientAuthStatus(page), Status::UserAuthPending);
    // Makes sure that the question has reached the decider before the hold is lifted; the event
    // can then only stem from this row's answer.
    ASSERT_TRUE(rig.decider->waitAsked(1));
    rig.decider->hold(false);
    ASSERT_TRUE(rig.waitEventCount(1));
    EXPECT_TRUE(isAuthEvent(rig.events[0], "p1", r.event)) << rig.events[0];
    EXPECT_EQ(rig.clients->getClientAuthStatus(page), r.status);
    EXPECT_EQ(ClientAuthWhitelist::isSiteWhitelisted(L"a.test", nullptr), r.listedAfter);
  }
}

// Feeds an answer straight into confirmLoadCallback, with no dialog opened. The client id picks
// the page whose status becomes UserDenied, and the site argument picks the whitelist entry to
// remove. The two differ here, a.test for the page and b.test for the answer, to show that the
// page's own host is not used for the removal.
TEST_F(ClientManagerTest, DenyTakesTheSiteOffTheWhitelist) {
  ConsentRig rig;
  rig.decider->answerWith(ConsentAnswer::Deny);
  auto page = ConsentRig::client("p1", "a.test");
  ASSERT_TRUE(rig.clients->registerChannelClient(page));
  ClientAuthWhitelist::whitelistSite(L"b.test", nullptr);
  // The dialog's answer applies to the site it was asked about.
  rig.clients->confirmLoadCallback("p1", false, false, false, L"b.test");
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"b.test", nullptr));
  EXPECT_EQ(rig.clients->getClientAuthStatus(page), Status::UserDenied);
}

TEST_F(ClientManagerTest, DialogShowsLocalisedTextsWithTheHost) {
  struct Row {
    const char* lang;
    const wchar_t* message;
    bool rtl;
  };
  const Row rows[] = {
      {"en_US.UTF-8",
       L"Allow the page at a.test to control your desk phone or to access your microphone and camera?",
       false},
      {"de_DE.UTF-8",
       L"Der Seite auf a.test erlauben, Ihr Tischtelefon zu steuern oder auf Ihr Mikrofon und Ihre Kamera zuzugreifen?",
       false},
      {"he_IL.UTF-8", L"לאפשר לדף ב-a.test לשלוט בטלפון השולחני שלך או לגשת למיקרופון ולמצלמה שלך?", true},
  };
  // setenv may invalidate the pointer from getenv, so the value is copied first. Afterwards oldAll
  // is only tested for null, which tells a variable that was unset from one that was set but
  // empty.
  const char* oldAll = std::getenv("LC_ALL");
  const std::string savedAll = oldAll ? oldAll : "";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lang);
    ::setenv("LC_ALL", r.lang, 1);
    // The rig is built after LC_ALL is set, so whatever reads the language, at construction or
    // when the dialog is prepared, sees this row's value.
    ConsentRig rig;
    rig.decider->answerWith(ConsentAnswer::NoAnswer);  // only what is shown matters here
    auto page = ConsentRig::client("p1", "a.test");
    rig.clients->registerChannelClient(page);
    rig.clients->showUserAuthorization(page);
    ASSERT_TRUE(rig.decider->waitAsked(1));
    // Takes a copy of the first question; the checks below then work on this copy and not on the
    // decider's own list.
    const ConfirmLoadParams p = rig.decider->asked()[0];
    EXPECT_EQ(p.clientId, "p1");
    EXPECT_EQ(p.site, L"a.test");
    EXPECT_EQ(p.message, r.message);
    EXPECT_EQ(p.rtl, r.rtl);
    EXPECT_EQ(p.title, L"Kestrava Sprocall");
    EXPECT_FALSE(p.alwaysAllow.empty());
  }
  if (oldAll) {
    ::setenv("LC_ALL", savedAll.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

// Covers three pages that need no dialog. The listed site and the page of type OtherBrowser are
// settled at registration already. The page without a host stays at MustShowAuth until
// showUserAuthorization is called, and that call turns it into a denial.
TEST_F(ClientManagerTest, DecidedPagesAreAnsweredWithoutADialog) {
  ConsentRig rig;
  ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);
  auto listed = ConsentRig::client("p1", "a.test");
  auto denied = ConsentRig::client("p2", "b.test", "OtherBrowser");
  auto anonymous = ConsentRig::client("p3", "");
  for (const auto& page : {listed, denied, anonymous}) ASSERT_TRUE(rig.clients->registerChannelClient(page));
  EXPECT_EQ(rig.clients->getClientAuthStatus(listed), Status::UserAuthorized);
  EXPECT_EQ(rig.clients->getClientAuthStatus(denied), Status::UserDenied);
  EXPECT_EQ(rig.clients->getClientAuthStatus(anonymous), Status::MustShowAuth);
  for (const auto& page : {listed, denied, anonymous}) rig.clients->showUserAuthorization(page);
  // Events are expected in the order of the requests, which is why index 0, 1 and 2 can be tied to
  // p1, p2 and p3.
  ASSERT_TRUE(rig.waitEventCount(3));
  EXPECT_TRUE(isAuthEvent(rig.events[0], "p1", true));
  EXPECT_TRUE(isAuthEvent(rig.events[1], "p2", false));
  // A page without a host name cannot be asked about: it gets a decision, a denial.
  EXPECT_TRUE(isAuthEvent(rig.events[2], "p3", false));
  EXPECT_TRUE(rig.log.has("No hostname registered for client id=[p3]. Unable to check authorization: client denied."));
  EXPECT_TRUE(rig.decider->asked().empty());
  EXPECT_EQ(rig.clients->getClientAuthStatus(anonymous), Status::UserDenied);
}

// The page is registered before its site is listed, so it starts out undecided.
// showUserAuthorization must therefore look at the whitelist again and not rely on what
// registration found.
TEST_F(ClientManagerTest, SiteWhitelistedMeanwhileIsAuthorisedWithoutADialog) {
  ConsentRig rig;
  auto page = ConsentRig::client("p1", "a.test");
  rig.clients->registerChannelClient(page);
  ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);  // by another instance, say
  rig.clients->showUserAuthorization(page);
  ASSERT_TRUE(rig.waitEventCount(1));
  EXPECT_TRUE(isAuthEvent(rig.events[0], "p1", true));
  EXPECT_EQ(rig.clients->getClientAuthStatus(page), Status::UserAuthorized);
  EXPECT_TRUE(rig.decider->asked().empty());
}

TEST_F(ClientManagerTest, SecondRequestWhileTheDialogIsOpenOpensNoOther) {
  ConsentRig rig;
  // Holding the decider keeps the first dialog open while the second request is made; otherwise
  // the first could be answered in between and the second would meet a decided page.
  rig.decider->hold(true);
  auto page = ConsentRig::client("p1", "a.test");
  rig.clients->registerChannelClient(page);
  rig.clients->showUserAuthorization(page);
  rig.clients->showUserAuthorization(page);
  EXPECT_TRUE(rig.log.has("ACD is already open for client id=[p1]"));
  // The answer is set while the hold is still on, so that it is in place when the decider is
  // released.
  rig.decider->answerWith(ConsentAnswer::Allow);
  rig.decider->hold(false);
  ASSERT_TRUE(rig.waitEventCount(1));
  EXPECT_EQ(rig.decider->asked().size(), 1u);
}

TEST_F(ClientManagerTest, UnregisterWhileTheDialogIsOnScreenCancelsIt) {
  ConsentRig rig;
  // With NoAnswer nothing but unregistering can end the dialog, so the cancel messages checked
  // below must come from unregisterChannelClient.
  rig.decider->answerWith(ConsentAnswer::NoAnswer);
  auto page = ConsentRig::client("p1", "a.test");
  rig.clients->registerChannelClient(page);
  rig.clients->showUserAuthorization(page);
  ASSERT_TRUE(rig.decider->waitAsked(1));
  EXPECT_TRUE(rig.clients->unregisterChannelClient(page));
  EXPECT_TRUE(rig.log.has("ACD cancelled for client id=[p1]"));
  EXPECT_TRUE(rig.log.has("Set ACD shutdown event"));
  EXPECT_EQ(rig.clients->getClientCount(), 0u);
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"a.test", nullptr));
  rig.waitEvents([](const auto&) { return true; });  // takes what is queued
  EXPECT_TRUE(rig.events.empty());
  // One logout is counted although p1 was never authorised: what matters is that no authorised
  // page remains after it has left.
  EXPECT_EQ(rig.logouts(), 1u);
}

TEST_F(ClientManagerTest, UnregisterEndsADialogNotYetShown) {
  ConsentRig rig(false);  // the loop has not shown anything yet
  auto page = ConsentRig::client("p1", "a.test");
  rig.clients->registerChannelClient(page);
  rig.clients->showUserAuthorization(page);
  // unregisterChannelClient blocks while it waits for the dialog to end, and the dialog cannot end
  // before the loop runs. It therefore needs a thread of its own, while this one starts the loop.
  std::thread leaver([&] { EXPECT_TRUE(rig.clients->unregisterChannelClient(page)); });
  // Waiting for this line proves that unregistering has found the open dialog before the loop
  // starts. Started earlier, the loop could show the dialog, and the check that nobody was asked
  // would fail.
  ASSERT_TRUE(rig.waitLog("ACD is open for client id=[p1]. Close it."));
  rig.startLoop();
  leaver.join();
  EXPECT_TRUE(rig.decider->asked().empty());
  EXPECT_TRUE(rig.log.has("ACD cancelled for client id=[p1]"));
  EXPECT_EQ(rig.clients->getClientCount(), 0u);
}

TEST_F(ClientManagerTest, UnregisterWaitsOnlySoLongForAnAnswer) {
  ConsentRig rig(false);  // the loop never runs: no answer can come
  // Sets how long unregistering waits for the dialog. The value also appears in the log text, so
  // the 50 here and the 50 ms in the expected line must change together.
  rig.clients->setDialogAnswerWaitMs(50);
  auto page = ConsentRig::client("p1", "a.test");
  rig.clients->registerChannelClient(page);
  rig.clients->showUserAuthorization(page);
  EXPECT_TRUE(rig.clients->unregisterChannelClient(page));
  EXPECT_TRUE(rig.log.has("No answer from the ACD of client id=[p1] within 50 ms. Unregister all the same."));
  EXPECT_EQ(rig.clients->getClientCount(), 0u);
}

TEST_F(ClientManagerTest, LogoutWhenTheLastAuthorisedPageLeaves) {
  ConsentRig rig;
  ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);
  ClientAuthWhitelist::whitelistSite(L"b.test", nullptr);
  auto first = ConsentRig::client("p1", "a.test");
  auto second = ConsentRig::client("p2", "b.test");
  auto stranger = ConsentRig::client("p3", "c.test");
  for (const auto& page : {first, second, stranger}) rig.clients->registerChannelClient(page);
  // Only the pages on listed sites count as authorised; p3 is registered but undecided and is
  // missing from the ids.
  EXPECT_EQ(rig.clients->getAuthorizedClientIds(), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_TRUE(rig.clients->unregisterChannelClient(first));
  EXPECT_EQ(rig.logouts(), 0u);
  // When p1 left, p2 was still authorised and no logout followed. Now p2 leaves, the number of
  // authorised pages falls to 0, and the first logout is made even though p3 is still there.
  EXPECT_TRUE(rig.clients->unregisterChannelClient(second));
  EXPECT_EQ(rig.logouts(), 1u);
  // total counts the pages that are left, here p3, while registered counts the authorised ones
  // among them and so is 0.
  EXPECT_TRUE(rig.log.has("clients remaining: total=1 registered=0"));
  EXPECT_TRUE(rig.clients->unregisterChannelClient(stranger));
  // The logout is not limited to the moment when the number of authorised pages drops: p3 leaves
  // with none authorised before or after, and the count still rises from 1 to 2.
  EXPECT_EQ(rig.logouts(), 2u);
  EXPECT_FALSE(rig.clients->unregisterChannelClient(stranger));
  EXPECT_TRUE(rig.log.has("UNEXPECTED client ID not registered. Nothing to unregister."));
}

TEST_F(ClientManagerTest, UnregisterNoticeMustMatchTheRecord) {
  ConsentRig rig;
  ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);
  auto page = ConsentRig::client("p1", "a.test");
  page->setName("Page");
  rig.clients->registerChannelClient(page);
  struct Row {
    const char* url;
    const char* host;
    const char* name;
  };
  // All rows carry the right id, which alone is not enough. The first leaves the other fields
  // empty; each of the others has one field out of line: the name, the url or, in the last, only
  // the case of the host.
  const Row rows[] = {{"", "", ""},
                      {"https://a.test/", "a.test", "Other"},
                      {"https://b.test/", "a.test", "Page"},
                      {"https://a.test/", "A.test", "Page"}};
  for (const Row& r : rows) {
    auto notice = std::make_shared<ChannelClient>();
    notice->setId("p1");
    notice->setUrl(r.url);
    notice->setHostname(r.host);
    notice->setName(r.name);
    EXPECT_FALSE(rig.clients->unregisterChannelClient(notice)) << r.url << r.host << r.name;
  }
  EXPECT_EQ(rig.logouts(), 0u);
  // A refused notice must leave the record as it was: p1 is still authorised, and the page's own
  // object can still unregister it.
  EXPECT_EQ(rig.clients->getAuthorizedClientIds(), std::vector<std::string>{"p1"});
  EXPECT_TRUE(rig.clients->unregisterChannelClient(page));
}

TEST_F(ClientManagerTest, RegistrationFollowsTheTable) {
  struct Step {
    const char* id;
    const char* url;
    const char* host;
    const char* name;
    const char* type;
    bool accepted;
    int status;
  };
  ClientAuthWhitelist::whitelistSite(L"a.test", nullptr);
  const Step steps[] = {
      {"p1", "", "", "", "", true, Status::MustShowAuth},
      {"p1", "https://b.test/", "", "", "", true, Status::MustShowAuth},           // adopts the url
      {"p1", "https://b.test/", "", "", "", true, Status::MustShowAuth},           // same again
      {"p1", "https://c.test/", "", "", "", false, Status::MustShowAuth},          // another url
      {"p1", "", "", "", "Chrome", true, Status::MustShowAuth},                    // becomes Chrome
      {"p1", "", "b.test", "Page", "", true, Status::MustShowAuth},                // adopts them
      {"p1", "", "c.test", "", "", false, Status::MustShowAuth},
      {"p1", "", "", "Other", "", false, Status::MustShowAuth},
      {"p1", "", "", "", "OtherBrowser", true, Status::UserDenied},                     // denied for good
      {"p2", "", "a.test", "", "", true, Status::UserAuthorized},                  // whitelisted, no type
      {"p2", "", "", "", "Chrome", true, Status::UserDenied},                      // type after authorisation
      {"p3", "", "a.test", "", "Opera", true, Status::UserDenied},
      {"p4", "", "A.test", "", "Chrome", true, Status::MustShowAuth},             // case matters
      {"", "", "a.test", "", "Chrome", false, Status::UserDenied},
  };
  ConsentRig rig;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.id) + " " + s.url + " " + s.host + " " + s.name + " " + s.type);
    auto c = std::make_shared<ChannelClient>();
    c->setId(s.id);
    c->setUrl(s.url);
    c->setHostname(s.host);
    c->setName(s.name);
    c->setType(s.type);
    EXPECT_EQ(rig.clients->registerChannelClient(c), s.accepted);
    // A refused step does not change the status of a page that is already known, so p1 still
    // reports MustShowAuth. The client with an empty id has no record and is reported as
    // UserDenied.
    EXPECT_EQ(rig.clients->getClientAuthStatus(c), s.status);
  }
  EXPECT_FALSE(rig.clients->registerChannelClient(nullptr));
  EXPECT_EQ(rig.clients->getClientAuthStatus(nullptr), Status::UserDenied);
  // The records are p1 to p4; neither the empty id nor the null client has added one.
  EXPECT_EQ(rig.clients->getClientCount(), 4u);
}

TEST_F(ClientManagerTest, ClientInfoTextsAndStatus) {
  ClientInfo info;
  info.setId("x");
  // An unset url, hostname or name is left out of the text altogether, while isChrome is shown
  // with nothing after the equals sign until it has been set.
  EXPECT_EQ(info.toString(), "id=[x] isChrome= authorized=false denied=false authPending=false");
  info.setUrl("u");
  info.setName("n");
  info.setHostname("h");
  info.setIsChrome(true);
  info.setIsAuthPending(true);
  EXPECT_EQ(info.toString(),
            "id=[x] url=[u] hostname=[h] name=[n] isChrome=true authorized=false denied=false authPending=true");
  EXPECT_EQ(info.getAuthStatus(), Status::UserAuthPending);
  // The flags are set one after another without resetting the earlier ones, which shows their
  // rank: denied wins over authorised, and authorised wins over pending.
  info.setIsAuthorized(true);
  EXPECT_EQ(info.getAuthStatus(), Status::UserAuthorized);
  info.setIsDenied(true);
  EXPECT_EQ(info.getAuthStatus(), Status::UserDenied);
}

TEST_F(ClientManagerTest, AnswerForAPageThatLeftChangesNothing) {
  ConsentRig rig;
  // An unknown client id ends the callback before the whitelist is touched, so an answer that
  // arrives late cannot list a.test.
  rig.clients->confirmLoadCallback("gone", false, true, true, L"a.test");
  EXPECT_TRUE(rig.log.has("confirmLoadCallback client ID not registered: [gone]. Nothing more to do."));
  EXPECT_FALSE(ClientAuthWhitelist::isSiteWhitelisted(L"a.test", nullptr));
}

}  // namespace
}  // namespace rivez
