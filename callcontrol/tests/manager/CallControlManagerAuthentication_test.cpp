// Authentication and device discovery: the device-list services in each configured order with
// their failures, the server walk with credentials rejected, single sign-on, the Roamdesk
// look-ups, and the phone records with their found, updated and lost events.

#include <gmock/gmock.h>

#include <cstring>
#include <thread>

#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/callcontrol/HttpSsoHelper.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "config/SecureStringReader.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef AuthenticationFailureCodeType Auth;
typedef DeviceListRetrievalProtocolEnum Protocol;

// One soft phone and one desk phone, so that a test can see desk phones being dropped while the
// soft phone stays. The found events are expected in this order.
const std::string kList = deviceList({{"QNTALICE", "Alice soft", kSoftModel}, {"SEP00AA", "Desk", kDeskModel}});

// Gives each test a user with a password and one server, plx-a. The retrieval protocol is left at
// its default, under which the tests script the plorix URL; a test that needs another protocol,
// server list or sign-on sets it itself.
class AuthenticationTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    manager->setAuthenticationCredentials("alice", "pw-1");
    manager->setPlorixServers("plx-a");
  }
};

// One row of the protocol table: what each service would answer, and the result and sequence of
// requests expected. Both replies are scripted even where only one service should be asked, so a
// needless request is answered and shows up in `asked`.
struct ProtocolCase {
  const char* name;
  Protocol::DeviceListRetrievalProtocol protocol;
  bool askWexa;     // a reply is scripted for each service that has one
  HttpScript::Reply wexa;
  HttpScript::Reply plorix;
  Auth::AuthenticationFailureCode result;
  std::vector<std::string> asked;  // "wexa", "plorix" in order
};

// Shows when the second service gets its turn. After a 500 or 404 from the first it is asked, but
// a 401 or a rejected certificate ends the attempt, even though the second would have answered
// with a good list. All rows run on the same manager, so each one resets the script first.
TEST_F(AuthenticationTest, EachProtocolAsksItsServicesInOrderAndFallsBackUnlessRejected) {
  const HttpScript::Reply ok = HttpScript::ok(kList);
  const HttpScript::Reply rejected = HttpScript::status(401);
  const HttpScript::Reply badCertificate = HttpScript::failure(HttpResponseEnum::eFailedToValidateServerCert);
  const HttpScript::Reply serverError = HttpScript::status(500);
  // In each row the wexa reply comes before the plorix reply, also where plorix is asked first. In
  // "plorix then wexa: not found", for instance, the 404 belongs to plorix and the good list to
  // wexa. In the last row plorix answers with an empty body and wexa's host does not resolve; the
  // result is wexa's failure, the later of the two.
  const ProtocolCase cases[] = {
      {"auto asks the personalisation service only", Protocol::eAuto, true, ok, ok, Auth::eNoError, {"plorix"}},
      {"plorix only", Protocol::ePlorixOnly, true, ok, rejected, Auth::eCredentialsRejected, {"plorix"}},
      {"wexa only", Protocol::eWexaOnly, true, ok, ok, Auth::eNoError, {"wexa"}},
      {"wexa only never falls back", Protocol::eWexaOnly, true, serverError, ok, Auth::eCouldNotConnect, {"wexa"}},
      {"wexa then plorix: rejected credentials", Protocol::eWexaThenPlorix, true, rejected, ok,
       Auth::eCredentialsRejected, {"wexa"}},
      {"wexa then plorix: rejected certificate", Protocol::eWexaThenPlorix, true, badCertificate, ok,
       Auth::eServerCertificateRejected, {"wexa"}},
      {"wexa then plorix: other failure", Protocol::eWexaThenPlorix, true, serverError, ok, Auth::eNoError,
       {"wexa", "plorix"}},
      {"plorix then wexa: rejected certificate", Protocol::ePlorixThenWexa, true, ok, badCertificate,
       Auth::eServerCertificateRejected, {"plorix"}},
      {"plorix then wexa: rejected credentials", Protocol::ePlorixThenWexa, true, ok, rejected,
       Auth::eCredentialsRejected, {"plorix"}},
      {"plorix then wexa: not found", Protocol::ePlorixThenWexa, true, ok, HttpScript::status(404), Auth::eNoError,
       {"plorix", "wexa"}},
      {"plorix then wexa: the last failure counts", Protocol::ePlorixThenWexa, true,
       HttpScript::failure(HttpResponseEnum::eCouldNotResolveHost), HttpScript::ok(""), Auth::eCouldNotResolveHost,
       {"plorix", "wexa"}},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last reply of a queue repeats, so without clearing, the previous row's reply would be
    // served to this row's request.
    script->clear(wexaUrl("plx-a", "alice"));
    script->clear(plorixUrl("plx-a"));
    script->reply(wexaUrl("plx-a", "alice"), c.wexa);
    script->reply(plorixUrl("plx-a"), c.plorix);
    // The sequence check below reads the whole record, so requests of earlier rows must go.
    script->clearRequests();
    manager->setDeviceListRetrievalProtocol(c.protocol);
    EXPECT_EQ(c.result, manager->authenticate());
    std::vector<std::string> asked;
    // Keeps the order of the requests and skips any other URL, so the comparison covers just the
    // two device-list services.
    for (const auto& r : script->requests()) {
      if (r.url == wexaUrl("plx-a", "alice")) asked.push_back("wexa");
      if (r.url == plorixUrl("plx-a")) asked.push_back("plorix");
    }
    EXPECT_EQ(c.asked, asked);
    EXPECT_EQ(c.result == Auth::eNoError ? AuthenticationStatusEnum::eAuthenticated : AuthenticationStatusEnum::eFailed,
              manager->getAuthenticationStatus());
  }
}

// Runs under the default protocol with only the plorix URL scripted. An empty body and an unusable
// one give different results, while 404, 500, 503 and an unknown transport error all come out as
// eCouldNotConnect.
TEST_F(AuthenticationTest, DeviceListFailuresMapToAuthenticationResults) {
  const struct {
    HttpScript::Reply reply;
    Auth::AuthenticationFailureCode result;
  } cases[] = {
      {HttpScript::ok(""), Auth::eResponseEmpty},                                                // 1
      {HttpScript::ok("<nothing/>"), Auth::eResponseInvalid},                                   // 2
      {HttpScript::status(401), Auth::eCredentialsRejected},                                   // 3
      {HttpScript::status(500), Auth::eCouldNotConnect},                                       // 4
      {HttpScript::failure(HttpResponseEnum::eCouldNotResolveHost), Auth::eCouldNotResolveHost},    // 5
      {HttpScript::failure(HttpResponseEnum::eCouldNotResolveProxy), Auth::eCouldNotResolveProxy},  // 6
      {HttpScript::failure(HttpResponseEnum::eUnknownError), Auth::eCouldNotConnect},          // 7
      {HttpScript::status(503), Auth::eCouldNotConnect},                                       // 9
      {HttpScript::status(404), Auth::eCouldNotConnect},                                       // 10
      {HttpScript::failure(HttpResponseEnum::eFailedToValidateServerCert), Auth::eServerCertificateRejected},  // 12
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Auth::toString(c.result));
    script->clear(plorixUrl("plx-a"));
    script->reply(plorixUrl("plx-a"), c.reply);
    EXPECT_EQ(c.result, manager->authenticate());
    EXPECT_TRUE(log.contains("authenticate() failed [" + Auth::toString(c.result) + "]"));
  }
  // 8: the user data service refused the credentials only after a redirect.
  HttpScript::Reply redirected = HttpScript::status(401);
  // The redirect count alone makes the difference: a 401 from the same service with no redirects
  // is eCredentialsRejected in the protocol table. The reply keeps result eSuccess, so perform()
  // passes both the 401 and the count of 1 to the caller.
  redirected.redirects = 1;
  script->reply(wexaUrl("plx-a", "alice"), redirected);
  manager->setDeviceListRetrievalProtocol(Protocol::eWexaOnly);
  EXPECT_EQ(Auth::eUnexpectedRedirect, manager->authenticate());
}

// Checks the order of events as well as the final status. A failed attempt reports no phones and
// leaves the records empty; a successful one reports each phone before eAuthenticated, so a
// listener that waits for that status has already heard of the phones.
TEST_F(AuthenticationTest, StatusGoesInProgressThenAuthenticatedOrFailed) {
  script->reply(plorixUrl("plx-a"), HttpScript::status(500));
  EXPECT_EQ(Auth::eCouldNotConnect, manager->authenticate());
  EXPECT_THAT(newEvents(), ElementsAre("auth eInProgress", "auth eFailed"));
  EXPECT_TRUE(manager->getAllPhoneInfos()->empty());

  // Without this the queued 500 would be served once more before the good list.
  script->clear(plorixUrl("plx-a"));
  script->reply(plorixUrl("plx-a"), HttpScript::ok(kList));
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
  EXPECT_THAT(newEvents(), ElementsAre("auth eInProgress", "phone eFound QNTALICE", "phone eFound SEP00AA",
                                       "auth eAuthenticated"));
  EXPECT_EQ("plx-a", manager->getLastPlorixServerUsed());
  // The password set in SetUp must not reach the log, on the failing or the successful path.
  EXPECT_FALSE(log.contains("pw-1"));
}

// Both checks come before the status changes and before any request, so a refused call leaves
// eNotAuthenticated, sends no event and asks no server. Each half breaks one precondition while
// the other holds.
TEST_F(AuthenticationTest, PreconditionsFailWithoutAnyStatusChange) {
  // The vector type is spelled out because a bare {} would fit the single-server overload too.
  manager->setPlorixServers(std::vector<std::string>{});
  EXPECT_EQ(Auth::eNoServersConfigured, manager->authenticate());
  EXPECT_TRUE(log.contains("authenticate() failed - no servers configured!", NUVLogLevel_Error));

  manager->setPlorixServers("plx-a");
  manager->setAuthenticationCredentials("", "");
  EXPECT_EQ(Auth::eNoCredentialsConfigured, manager->authenticate());
  EXPECT_TRUE(log.contains("authenticate() failed - no credentials configured!", NUVLogLevel_Error));

  EXPECT_EQ(AuthenticationStatusEnum::eNotAuthenticated, manager->getAuthenticationStatus());
  EXPECT_THAT(newEvents(), IsEmpty());
  EXPECT_TRUE(script->requests().empty());
}

// A 401 normally stops the walk over the servers, so plx-b is not asked although it holds a good
// list. In multi-cluster mode the same 401 only moves the walk on to the next server.
TEST_F(AuthenticationTest, RejectedCredentialsEndTheWalkUnlessMultiCluster) {
  manager->setPlorixServers(std::vector<std::string>{"plx-a", "plx-b"});
  script->reply(plorixUrl("plx-a"), HttpScript::status(401));
  script->reply(plorixUrl("plx-b"), HttpScript::ok(kList));

  EXPECT_EQ(Auth::eCredentialsRejected, manager->authenticate());
  EXPECT_EQ(0u, script->count(plorixUrl("plx-b")));
  EXPECT_TRUE(log.contains("authenticate() credentials rejected by plx-a, abandoning"));

  manager->setMultiClusterMode(true);
  // plx-a answers 401 again, since its single reply repeats, and this time plx-b is reached. Its
  // count of 1 therefore comes from this call alone.
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
  EXPECT_EQ(1u, script->count(plorixUrl("plx-b")));
  EXPECT_TRUE(log.contains("authenticate() credentials rejected by plx-a, try next server anyway"));
  EXPECT_EQ("plx-b", manager->getLastPlorixServerUsed());
}

// The 500 from plx-a would give eCouldNotConnect on its own. The result is the certificate failure
// of plx-b, which shows that a later failure replaces an earlier one.
TEST_F(AuthenticationTest, OtherFailuresGoOnAndOnlyTheLastIsReturned) {
  manager->setPlorixServers(std::vector<std::string>{"plx-a", "plx-b"});
  script->reply(plorixUrl("plx-a"), HttpScript::status(500));
  script->reply(plorixUrl("plx-b"), HttpScript::failure(HttpResponseEnum::eFailedToValidateServerCert));
  EXPECT_EQ(Auth::eServerCertificateRejected, manager->authenticate());
  EXPECT_EQ(1u, script->count(plorixUrl("plx-a")));
  EXPECT_EQ(1u, script->count(plorixUrl("plx-b")));
}

// The version travels in the device list: a successful answer from plx-a leaves 10.5 in
// OrvexVersion under that server's name. A known version of 8.0 then keeps the service from being
// asked at all, and as wexa-only has no fallback the call ends in eCouldNotConnect.
TEST_F(AuthenticationTest, ServerVersionDecidesWhetherTheUserDataServiceIsAsked) {
  manager->setDeviceListRetrievalProtocol(Protocol::eWexaOnly);
  script->reply(wexaUrl("plx-a", "alice"), HttpScript::ok(deviceList({{"QNTALICE", "A", kSoftModel}}, "10.5")));
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
  std::string version;
  EXPECT_TRUE(OrvexVersion::getVersion("plx-a", version));
  EXPECT_EQ("10.5", version);

  // OrvexVersion is reached through static calls, not through the manager, so the 10.5 learned
  // above is dropped before 8.0 is entered.
  OrvexVersion::clearForTesting();
  OrvexVersion::addVersion("plx-a", "8.0");
  // Removes the request of the first half, so that the final check proves the second attempt sent
  // none.
  script->clearRequests();
  EXPECT_EQ(Auth::eCouldNotConnect, manager->authenticate());
  EXPECT_TRUE(log.contains("WEXA is not supported on server: plx-a"));
  EXPECT_TRUE(script->requests().empty());
}

TEST_F(AuthenticationTest, RecordsAreFoundUpdatedAndLost) {
  // The two lists queue on one URL and are served in turn, one to each authenticate(). Between
  // them QNTA disappears, QNTB gets a new description and SEPREM is new, which gives one lost, one
  // updated and one found record.
  script->reply(plorixUrl("plx-a"), HttpScript::ok(deviceList({{"QNTA", "A", kSoftModel}, {"QNTB", "B", kSoftModel}})));
  script->reply(plorixUrl("plx-a"), HttpScript::ok(deviceList({{"QNTB", "B two", kSoftModel},
                                                               {"SEPREM", "Remote", "CTI Remote Device"}})));
  ASSERT_EQ(Auth::eNoError, manager->authenticate());
  // Discards the events of the first authentication; the expectation below covers only the second.
  newEvents();
  ASSERT_EQ(Auth::eNoError, manager->authenticate());
  // Updated and found phones come in the order of the new list, lost ones after them, and all
  // before eAuthenticated.
  EXPECT_THAT(newEvents(), ElementsAre("auth eInProgress", "phone eUpdated QNTB", "phone eFound SEPREM",
                                       "phone eLost QNTA", "auth eAuthenticated"));
  std::shared_ptr<CallControlManager::PhoneInfoList> records = manager->getAllPhoneInfos();
  ASSERT_EQ(2u, records->size());
  EXPECT_EQ("QNTB", (*records)[0]->getName());
  EXPECT_EQ("B two", (*records)[0]->getDescription());
  EXPECT_TRUE((*records)[0]->isSoftPhone());
  EXPECT_TRUE((*records)[1]->isRemoteDevice());

  // The records handed out are copies.
  std::static_pointer_cast<PhoneInfoImpl>((*records)[0])->setDescription("changed");
  EXPECT_EQ("B two", manager->getPhoneInfo("QNTB")->getDescription());
  EXPECT_EQ(nullptr, manager->getPhoneInfo("QNTA"));
}

TEST_F(AuthenticationTest, RoamdeskAddsLoggedInDevicesAndMarksProfiles) {
  manager->setRoamdeskServers("rd-a");
  script->reply(plorixUrl("plx-a"), HttpScript::ok(deviceList({{"QNTA", "A", kSoftModel}, {"UDPALICE", "Profile", "Device Profile"}})));
  // Both Roamdesk queries go to the same URL, so the queue order has to match the order in which
  // the manager sends them: profiles first, then logged-in devices. Swapped replies would give
  // each query the other's answer.
  script->reply(roamdeskUrl("rd-a"), HttpScript::ok(roamdeskProfiles({"UDPALICE"})));
  script->reply(roamdeskUrl("rd-a"), HttpScript::ok(roamdeskDevices({"SEPROAM", "QNTA"})));
  ASSERT_EQ(Auth::eNoError, manager->authenticate());

  std::shared_ptr<PhoneInfo> roamed = manager->getPhoneInfo("SEPROAM");
  ASSERT_TRUE(roamed);
  // SEPROAM is known only from the Roamdesk answer, not from the device list, so its description
  // is its name and its model is empty. QNTA is in both answers and keeps its existing record.
  EXPECT_EQ("SEPROAM", roamed->getDescription());
  EXPECT_EQ("", roamed->getModelDescription());
  EXPECT_TRUE(manager->getPhoneInfo("UDPALICE")->isRoamdeskProfile());
  EXPECT_FALSE(manager->getPhoneInfo("QNTA")->isRoamdeskProfile());
  EXPECT_TRUE(log.contains("EM-logged-in device SEPROAM added to localDeviceInfoMap"));
  EXPECT_TRUE(log.contains("EM-logged-in device QNTA already found in localDeviceInfoMap"));
  EXPECT_TRUE(log.contains("roamdeskQuery(alice, password_not_logged, 1, query type: eDeviceProfile)"));
  EXPECT_EQ(2u, script->count(roamdeskUrl("rd-a")));
  EXPECT_FALSE(log.contains("pw-1"));
}

// Credentials without a password: only the user name can be copied, and the password and the
// Kerberos token are refused. The mode given at construction is the one thing that differs between
// the tests using it.
class SingleSignOn : public CredentialsHelper {
 public:
  explicit SingleSignOn(SsoModeEnum::SsoMode mode) : mode_(mode) {}
  bool copyUsername(SecureStringReader& reader) override {
    // 6 is the five letters of "alice" plus the terminating null. The allocation and the length
    // passed on must change together with the name.
    char* text = new char[6];
    std::strcpy(text, "alice");
    return reader.setNativeValue(text, 6);
  }
  bool copyPassword(SecureStringReader&) override { return false; }
  bool hasUsername() override { return true; }
  bool getKerberosToken(const std::string&, const std::string&, SecureStringReader&) override { return false; }
  SsoModeEnum::SsoMode getSsoMode() override { return mode_; }

 private:
  SsoModeEnum::SsoMode mode_;
};

// Stands for the host's own HTTP client. `body` is handed over whatever `response` says, so in the
// failure cases a full device list comes along and the result can rest only on the response code.
class ScriptedSso : public HttpSsoHelper {
 public:
  HttpSsoResponseEnum::HttpSsoResponse doSsoGet(const std::string& url, std::string& reply) override {
    urls.push_back(url);
    reply = body;
    return response;
  }
  HttpSsoResponseEnum::HttpSsoResponse response = HttpSsoResponseEnum::eSuccess;
  std::string body;
  std::vector<std::string> urls;
};

// With single sign-on the default protocol asks the wexa URL, and through the host's helper,
// whereas eAuto with a password asks only plorix. The scripted HTTP client must see no traffic at
// all.
TEST_F(AuthenticationTest, SingleSignOnAsksTheHostsHelperForTheDeviceList) {
  SingleSignOn kerberos(SsoModeEnum::eKerberos);
  ScriptedSso sso;
  sso.body = kList;
  manager->setAuthenticationCredentials(&kerberos);
  manager->setAuthenticationHttpSsoHelper(&sso);
  // Configured so that the empty request record below also shows that Roamdesk is skipped, not
  // just absent.
  manager->setRoamdeskServers("rd-a");
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
  EXPECT_THAT(sso.urls, ElementsAre(wexaUrl("plx-a", "alice")));
  EXPECT_TRUE(script->requests().empty());  // neither device-list service nor Roamdesk
  EXPECT_EQ(2u, manager->getAllPhoneInfos()->size());
  EXPECT_TRUE(log.contains("Trying to authenticate the user with HttpSSOHelper"));

  const struct {
    HttpSsoResponseEnum::HttpSsoResponse response;
    Auth::AuthenticationFailureCode result;
  } failures[] = {
      {HttpSsoResponseEnum::eFailedToResolveHost, Auth::eCouldNotResolveHost},
      {HttpSsoResponseEnum::eAuthenticationError, Auth::eCredentialsRejected},
      {HttpSsoResponseEnum::eClientCertificateError, Auth::eCredentialsRejected},
      {HttpSsoResponseEnum::eFailedToConnect, Auth::eCouldNotConnect},
  };
  // Only the response changes from row to row. A client certificate error counts as rejected
  // credentials, just like an authentication error.
  for (const auto& f : failures) {
    SCOPED_TRACE(HttpSsoResponseEnum::toString(f.response));
    sso.response = f.response;
    EXPECT_EQ(f.result, manager->authenticate());
    EXPECT_TRUE(log.contains("Failed to Authenticate with HttpSSOHelper", NUVLogLevel_Error));
  }

  // Only the user data service's list is asked for this way.
  sso.response = HttpSsoResponseEnum::eSuccess;
  // Clears the URLs recorded so far, so that the check after the plorix-only attempt sees just
  // that attempt.
  sso.urls.clear();
  manager->setDeviceListRetrievalProtocol(Protocol::ePlorixOnly);
  EXPECT_EQ(Auth::eCouldNotConnect, manager->authenticate());
  EXPECT_THAT(sso.urls, IsEmpty());

  // The plorix-only protocol already fails with eCouldNotConnect, so it is changed back first; the
  // log line then shows that the missing helper is the cause.
  manager->setDeviceListRetrievalProtocol(Protocol::eAuto);
  manager->setAuthenticationHttpSsoHelper(nullptr);
  EXPECT_EQ(Auth::eCouldNotConnect, manager->authenticate());
  EXPECT_TRUE(log.contains("HttpSsoHelper is NULL", NUVLogLevel_Error));
}

// Uses the same list as the Kerberos test, which keeps both phones. In certificate mode the desk
// phone is removed before the events go out, so there is neither a found nor a lost event for
// SEP00AA.
TEST_F(AuthenticationTest, CertificateSignOnDropsDeskPhones) {
  SingleSignOn certificate(SsoModeEnum::eCertificate);
  ScriptedSso sso;
  sso.body = kList;
  manager->setAuthenticationCredentials(&certificate);
  manager->setAuthenticationHttpSsoHelper(&sso);
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
  EXPECT_THAT(newEvents(), ElementsAre("auth eInProgress", "phone eFound QNTALICE", "auth eAuthenticated"));
  EXPECT_EQ(nullptr, manager->getPhoneInfo("SEP00AA"));
  EXPECT_TRUE(log.contains("authenticate() removing Phone Certificate SSO Mode does not support deskphone"));
  // sso is a local and the manager outlives the test body, so the pointer is taken back before sso
  // is destroyed.
  manager->setAuthenticationHttpSsoHelper(nullptr);
}

// The request to plx-a can end only by cancellation, so the worker finishes only if disconnect()
// reaches the HTTP client. The walk must stop there too: plx-b would have answered with a good
// list but is not asked.
TEST_F(AuthenticationTest, DisconnectStopsARunningAuthenticationPromptly) {
  manager->setPlorixServers(std::vector<std::string>{"plx-a", "plx-b"});
  script->reply(plorixUrl("plx-a"), HttpScript::untilCancelled());
  script->reply(plorixUrl("plx-b"), HttpScript::ok(kList));
  Auth::AuthenticationFailureCode result = Auth::eNoError;
  std::thread worker([&] { result = manager->authenticate(); });
  // A cancellation affects only requests already in progress, so the test waits for this one
  // before it disconnects. The 5000 ms are an upper limit; the wait ends as soon as the request is
  // seen.
  ASSERT_TRUE(script->waitForRequestInProgress(plorixUrl("plx-a"), 5000));
  EXPECT_TRUE(manager->disconnect());
  // The worker writes `result` without a lock, so it may be read only after the join.
  worker.join();
  EXPECT_EQ(Auth::eCouldNotConnect, result);
  EXPECT_EQ(0u, script->count(plorixUrl("plx-b")));
  EXPECT_EQ(AuthenticationStatusEnum::eFailed, manager->getAuthenticationStatus());
  // The next authentication runs again.
  script->clear(plorixUrl("plx-a"));
  // The held reply was cleared first because it would repeat, and this call would then block with
  // no other thread to cancel it. Success here shows that a disconnect does not carry over to the
  // next attempt.
  script->reply(plorixUrl("plx-a"), HttpScript::ok(kList));
  EXPECT_EQ(Auth::eNoError, manager->authenticate());
}

}  // namespace
