/*
 * Tests the login state machine below the service: how it walks the servers, opens a device and a
 * line, and recovers from drops, network loss and a lost device. The context does not listen to
 * the provider itself, so Forwarder passes the provider's events to it, and the context answers
 * through Reports. Reports keeps states and failures in one list of numbers, which lets a test
 * compare the exact sequence. start() only begins a login, so tests wait for Ready or Idle before
 * they look at the list.
 */
#include "deskphonewrapper/DeskPhoneConnectionContext.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "config/CredentialsHelperImpl.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;
using nuv::ecc::DeskPhoneConnectionContext;
using nuv::ecc::LoginErrorStatusEnum;
using nuv::ecc::ProviderStateEnum;

namespace {

/// Records what the context reports, in order: states as themselves, failures as 100 + code.
class Reports : public nuv::ecc::DeskPhoneWrapper {
 public:
  // The offset of 100 keeps failures apart from states in the shared list, so their order relative
  // to each other can be checked too.
  void raiseLoginFailure(LoginErrorStatusEnum::LoginErrorStatus status) override { add(100 + status); }
  void raiseProviderStateChange(ProviderStateEnum::ProviderState state) override { add(state); }
  std::vector<int> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  // Counts over the whole history, so the state reached by a second login has to be awaited with n
  // = 2. Returns false if the time runs out.
  bool waitFor(int report, int n = 1, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      int c = 0;
      // The comparison adds 1 for a match and 0 otherwise.
      for (int r : reports_) c += r == report;
      return c >= n;
    });
  }

 private:
  void add(int r) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(r);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> reports_;
};

/// Hands every provider event to the context, as the service does.
class Forwarder : public IDPProviderEvent {
 public:
  // Not owned. It has to be set before the forwarder is added to the provider, because the
  // handlers use it without a null check.
  DeskPhoneConnectionContext* context = nullptr;
  void OnProviderEventUpdated(IDPProvider* p, int code) override { context->OnProviderEventUpdated(p, code); }
  void OnDeviceEventUpdated(IDPDevice* d, int code) override { context->OnDeviceEventUpdated(d, code); }
  void OnLineEventUpdated(IDPLine* l, int code) override { context->OnLineEventUpdated(l, code); }
  void OnCallEventUpdated(IDPCall*, int) override {}
  void OnUnknownEventUpdated(int) override {}
};

// Plain int copies of the states, so that they can stand in the expected vectors beside the
// failure numbers.
constexpr int kReady = ProviderStateEnum::Ready;
constexpr int kRegistering = ProviderStateEnum::Registering;
constexpr int kAwaiting = ProviderStateEnum::AwaitingIpAddress;
constexpr int kIdle = ProviderStateEnum::Idle;
constexpr int kConnected = ProviderStateEnum::Connected;
// Has to use the same offset as Reports::raiseLoginFailure, or no expected failure would match.
int failure(LoginErrorStatusEnum::LoginErrorStatus s) { return 100 + s; }

// Long enough for a simulator that answers, short enough for steps that run out. Tests adjust
// single fields before handing the result to ContextRig.
DeskPhoneConnectionContext::Timeouts shortTimeouts() {
  DeskPhoneConnectionContext::Timeouts t;
  t.openResponseMs = 1500;
  t.devicesMs = 1500;
  t.openDeviceMs = 1500;
  t.openLineMs = 1500;
  t.activateRdMs = 1500;
  t.lineInServiceMs = 1500;
  t.retrySpacerMs = 50;
  return t;
}

// Has two lines, so that a test can tell the default choice, "1001", from a preferred "1002".
DeviceSpec deskPhone(const std::string& name = "SEP0001") {
  DeviceSpec d;
  d.name = name;
  d.model = 503;
  d.lines = {LineSpec{"1001", 4, "8000"}, LineSpec{"1002", 2, ""}};
  return d;
}

// Owns the provider and the context, wired together through raw pointers. The context is built
// from the addresses of reports and provider, so both are declared before it. Timeouts go in
// through the constructor, so a test must settle them before it creates the rig.
struct ContextRig {
  explicit ContextRig(DeskPhoneConnectionContext::Timeouts timeouts = shortTimeouts())
      : script(sim),
        provider(std::make_unique<CDPProvider>(std::make_shared<CtiConnection>())),
        credentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("user1", "secret1")),
        context(std::make_unique<DeskPhoneConnectionContext>(&reports, provider.get(), timeouts)) {
    script.scenario().devices = {deskPhone()};
    // Set before AddListener, so the first event already finds its target.
    forwarder.context = context.get();
    provider->Init();
    provider->AddListener(&forwarder);
    context->setServers({sim.address()});
    context->setCredentials(credentials);
  }
  // The forwarder is removed before the context goes, so no event can reach a deleted object. The
  // context goes before the provider, to which it was given a raw pointer. The simulator shuts
  // down last.
  ~ContextRig() {
    context->stop();
    provider->RemoveListener(&forwarder);
    context.reset();
    provider.reset();
    sim.shutdown();
  }
  // A true result from start() means just that the attempt was accepted; the login itself succeeds
  // or fails later, and Ready is the sign of success.
  bool startAndWaitReady() { return context->start() && reports.waitFor(kReady); }

  CtiServerSimulator sim;
  PhoneServerScript script;
  Reports reports;
  Forwarder forwarder;
  std::unique_ptr<CDPProvider> provider;
  std::shared_ptr<nuv::ecc::CredentialsHelperImpl> credentials;
  std::unique_ptr<DeskPhoneConnectionContext> context;
};

TEST(DeskPhoneConnectionContext, LogsInOpensTheLowestLineAndReportsReady) {
  ContextRig rig;
  ASSERT_TRUE(rig.startAndWaitReady());
  // Compares the whole list, so an extra or repeated report fails the test as well as a missing
  // one.
  EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, kReady}));
  EXPECT_EQ(rig.context->getProviderState(), ProviderStateEnum::Ready);
  EXPECT_EQ(rig.context->getLastSuccessfulServer(), rig.sim.address());
  ASSERT_NE(rig.context->getDevice(), nullptr);
  EXPECT_EQ(rig.context->getDevice()->GetDeviceName(), "SEP0001");
  EXPECT_EQ(rig.context->getLine()->GetDirectoryNumber(), "1001");
}

TEST(DeskPhoneConnectionContext, PreferredDeviceMatchesWithoutCaseAndPreferredLineIsTaken) {
  ContextRig rig;
  rig.context->setPreferredDevice("sep0001");
  // "1002" is not the line taken by default, so the check below proves that the preference was
  // used.
  rig.context->setPreferredLine("1002");
  ASSERT_TRUE(rig.startAndWaitReady());
  EXPECT_EQ(rig.context->getLine()->GetDirectoryNumber(), "1002");
}

TEST(DeskPhoneConnectionContext, StartRefusesWithoutUserNameOrServers) {
  {
    ContextRig rig;
    // Both the user name and the servers are missing here, yet just the user name is reported, so
    // it is checked first. Nothing else is reported, not even Registering, since no attempt
    // begins.
    rig.context->setCredentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("", "x"));
    rig.context->setServers({});
    EXPECT_FALSE(rig.context->start());
    EXPECT_EQ(rig.reports.all(), (std::vector<int>{failure(LoginErrorStatusEnum::eUsernameEmpty)}));
    EXPECT_EQ(rig.context->getState(), DeskPhoneConnectionContext::LoggedOut);
  }
  {
    ContextRig rig;
    rig.context->setServers({});
    EXPECT_FALSE(rig.context->start());
    EXPECT_EQ(rig.reports.all(), (std::vector<int>{failure(LoginErrorStatusEnum::eNoServersSet)}));
  }
}

TEST(DeskPhoneConnectionContext, SecondStartIsRefused) {
  ContextRig rig;
  // Waits for Ready first, so the second start() meets a running session and not a login still
  // under way.
  ASSERT_TRUE(rig.startAndWaitReady());
  EXPECT_FALSE(rig.context->start());
}

// The server refuses the provider's log-in for a reason other than the credentials.
void refuseLogin(PhoneServerScript& script) {
  script.scenario().openResult = static_cast<int>(0x8CCC0061u);
  script.scenario().openReason = "user not enabled for device control";
}

// The wait of a step the server never answers.
constexpr int kUnansweredStepMs = 50;

// One way for a first login to fail. unanswered is a pointer to a member of Timeouts, naming the
// wait to shorten; left null, all waits keep their 1500 ms.
struct FailureCase {
  const char* name;
  std::function<void(ContextRig&)> setUp;
  LoginErrorStatusEnum::LoginErrorStatus expected;
  /// The step the server never answers, if any: its wait runs out in any case, so the test
  /// gives it no more than a moment.
  int DeskPhoneConnectionContext::Timeouts::*unanswered = nullptr;
};

TEST(DeskPhoneConnectionContext, FirstLoginFailuresEndWithTheirReasonThenIdle) {
  const std::vector<FailureCase> cases = {
      {"refused credentials", [](ContextRig& r) { r.script.scenario().openResult = CDPProvider::kInvalidCredentials; },
       LoginErrorStatusEnum::eInvalidCredentials},
      {"log-in refused for another reason", [](ContextRig& r) { refuseLogin(r.script); },
       LoginErrorStatusEnum::eLoginRefused},
      {"unreachable server", [](ContextRig& r) { r.sim.setRefuseConnections(true); },
       LoginErrorStatusEnum::eNoServerReachable},
      {"no device", [](ContextRig& r) { r.script.scenario().devices.clear(); }, LoginErrorStatusEnum::eNoDevicesFound,
       &DeskPhoneConnectionContext::Timeouts::devicesMs},
      {"preferred device missing", [](ContextRig& r) { r.context->setPreferredDevice("SEP0099"); },
       LoginErrorStatusEnum::ePreferredDeviceNotFound, &DeskPhoneConnectionContext::Timeouts::devicesMs},
      {"preferred line missing", [](ContextRig& r) { r.context->setPreferredDevice("SEP0001");
                                                     // The device name is right and just the line is
                                                     // wrong, so the failure cannot be put down to the
                                                     // device.
                                                     r.context->setPreferredLine("1999"); },
       LoginErrorStatusEnum::ePreferredLineNotFound},
      {"device open unanswered", [](ContextRig& r) { r.script.scenario().answerDeviceOpen = false; },
       LoginErrorStatusEnum::eOpenDeviceFailed, &DeskPhoneConnectionContext::Timeouts::openDeviceMs},
      {"line open unanswered", [](ContextRig& r) { r.script.scenario().answerLineOpen = false; },
       LoginErrorStatusEnum::eOpenLineFailed, &DeskPhoneConnectionContext::Timeouts::openLineMs},
      {"line opens but never comes into service", [](ContextRig& r) { r.script.scenario().sendLineInService = false; },
       LoginErrorStatusEnum::eLineInServiceTimedOut, &DeskPhoneConnectionContext::Timeouts::lineInServiceMs},
      {"no remote destination in Zarvo mode",
       [](ContextRig& r) {
         DeviceSpec remote = deskPhone("RDP0001");
         remote.model = 635;
         r.script.scenario().devices = {remote};
         // The scripted phone is found, but in this mode that is not enough and the login ends
         // with its own reason, not with eNoDevicesFound.
         r.context->setZarvoMode(true);
       },
       LoginErrorStatusEnum::eNoRemoteDestination},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeskPhoneConnectionContext::Timeouts timeouts = shortTimeouts();
    // For "no device" this sets devicesMs to 50 and leaves the others at 1500. It must happen
    // before the rig is built, as the context receives its timeouts on construction.
    if (c.unanswered) timeouts.*c.unanswered = kUnansweredStepMs;
    ContextRig rig(timeouts);
    c.setUp(rig);
    // start() returns true even though each case fails later; the failure shows up only in the
    // reports.
    ASSERT_TRUE(rig.context->start());
    ASSERT_TRUE(rig.reports.waitFor(kIdle));
    // The reason has to come before Idle. As the wait is for Idle, the list already holds the
    // reason when it is compared.
    EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, failure(c.expected), kIdle}));
    EXPECT_EQ(rig.context->getState(), DeskPhoneConnectionContext::LoginFailed);
    EXPECT_EQ(rig.context->getProviderState(), ProviderStateEnum::Idle);
  }
}

TEST(DeskPhoneConnectionContext, WalksTheServersAndARejectionWinsOverUnreachable) {
  ContextRig rig;
  CtiServerSimulator second;
  second.setRefuseConnections(true);
  rig.script.scenario().openResult = CDPProvider::kInvalidCredentials;
  // The rejection comes first and the unreachable server second. If the last failure simply won,
  // the report would be eNoServerReachable; eInvalidCredentials shows that the earlier, more
  // telling reason is kept.
  rig.context->setServers({rig.sim.address(), second.address()});
  ASSERT_TRUE(rig.context->start());
  ASSERT_TRUE(rig.reports.waitFor(kIdle));
  EXPECT_EQ(rig.reports.all(),
            (std::vector<int>{kRegistering, failure(LoginErrorStatusEnum::eInvalidCredentials), kIdle}));
}

TEST(DeskPhoneConnectionContext, ARefusingFirstServerGivesWayToTheSecond) {
  struct RefusingServer {
    // script is already built when this body runs, since members are initialised in declaration
    // order, with sim before script.
    RefusingServer() { refuseLogin(script); }
    ~RefusingServer() { sim.shutdown(); }  // before the script goes
    CtiServerSimulator sim;
    PhoneServerScript script{sim};
  };
  ContextRig rig;
  RefusingServer first;
  // The rig's own simulator is the good server and comes second, so reaching Ready means that a
  // refused login did not end the walk.
  rig.context->setServers({first.sim.address(), rig.sim.address()});
  ASSERT_TRUE(rig.startAndWaitReady());
  EXPECT_EQ(rig.context->getLastSuccessfulServer(), rig.sim.address());
}

TEST(DeskPhoneConnectionContext, AnUnreachableFirstServerGivesWayToTheSecond) {
  ContextRig rig;
  CtiServerSimulator first;
  first.setRefuseConnections(true);
  // Like the case above, but the first server never accepts a connection, so it is the connect
  // that fails and not the login.
  rig.context->setServers({first.address(), rig.sim.address()});
  ASSERT_TRUE(rig.startAndWaitReady());
  EXPECT_EQ(rig.context->getLastSuccessfulServer(), rig.sim.address());
}

TEST(DeskPhoneConnectionContext, CancelStopsTheServerWalk) {
  ContextRig rig;
  CtiServerSimulator first;
  first.setRefuseConnections(true);
  rig.context->setServers({first.address(), rig.sim.address()});
  // The cancel is requested before start(), which must not clear it. The second server would
  // accept the login, so ending with eNoServerReachable instead of Ready proves that it was never
  // used.
  rig.context->setCancelRequested(true);
  ASSERT_TRUE(rig.context->start());
  ASSERT_TRUE(rig.reports.waitFor(kIdle));
  EXPECT_EQ(rig.reports.all(),
            (std::vector<int>{kRegistering, failure(LoginErrorStatusEnum::eNoServerReachable), kIdle}));
}

TEST(DeskPhoneConnectionContext, AServerThatDropsEveryFirstLoginIsGivenUpAfterBoundedRetries) {
  auto timeouts = shortTimeouts();
  // Keeps the number of retries small, so the login comes to an end within the wait below.
  timeouts.firstLoginRetries = 2;
  ContextRig rig(timeouts);
  rig.script.scenario().devices.clear();
  rig.sim.setOnAccept([](CtiServerSimulator&, int) {});
  // Drops the connection on each message received, so the server can be reached but no login ever
  // completes.
  rig.script.setExtra([](CtiServerSimulator& s, const Received&) { s.dropClient(); });
  ASSERT_TRUE(rig.context->start());
  // Waits up to 20 s instead of 10, since several attempts are made. However many there are, the
  // list holds one Registering and one failure.
  ASSERT_TRUE(rig.reports.waitFor(kIdle, 1, 20000));
  EXPECT_EQ(rig.reports.all(),
            (std::vector<int>{kRegistering, failure(LoginErrorStatusEnum::eNoServerReachable), kIdle}));
}

TEST(DeskPhoneConnectionContext, AServerDropInServiceReconnectsToTheSameServer) {
  ContextRig rig;
  ASSERT_TRUE(rig.startAndWaitReady());
  rig.sim.dropClient();
  // The first Ready came from the login above, so the second one marks the reconnect. No failure
  // and no Idle may appear in between.
  ASSERT_TRUE(rig.reports.waitFor(kReady, 2));
  EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, kReady, kRegistering, kReady}));
  EXPECT_EQ(rig.context->getLine()->GetDirectoryNumber(), "1001");
}

TEST(DeskPhoneConnectionContext, NetworkLossWaitsAndItsReturnLogsInAgain) {
  ContextRig rig;
  ASSERT_TRUE(rig.startAndWaitReady());
  rig.context->setNetworkAvailable(false);
  // Read straight after the call, without waiting: the state has to change before
  // setNetworkAvailable() returns.
  EXPECT_EQ(rig.context->getProviderState(), ProviderStateEnum::AwaitingIpAddress);
  rig.context->setNetworkAvailable(false);  // unchanged: nothing
  rig.context->setNetworkAvailable(true);
  ASSERT_TRUE(rig.reports.waitFor(kReady, 2));
  // The single kAwaiting shows that the repeated loss was ignored. The return of the network
  // starts the login again without another start().
  EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, kReady, kAwaiting, kRegistering, kReady}));
}

TEST(DeskPhoneConnectionContext, DeviceLostReportsConnectedAndItsReturnReopens) {
  ContextRig rig;
  ASSERT_TRUE(rig.startAndWaitReady());
  // Kept in a local variable, because getDevice() returns null once the device counts as lost, and
  // the same pointer is needed to announce its return.
  IDPDevice* device = rig.context->getDevice();
  // The event is handed directly to the context and not sent by the simulator, so the connection
  // to the server stays up. That is why the state falls back to Connected and not to Idle.
  rig.context->OnDeviceEventUpdated(device, 2004);
  EXPECT_EQ(rig.context->getProviderState(), ProviderStateEnum::Connected);
  EXPECT_EQ(rig.context->getDevice(), nullptr);
  // The device's close has to be answered before it can be opened again.
  for (int i = 0; i < 200 && device->IsOpen(); ++i) Timer::sleep(10);
  // The loop above ends as soon as the device is no longer open, or after 200 x 10 ms = 2 s at the
  // latest. This further pause gives the close more time to finish before the device is announced
  // again.
  Timer::sleep(200);
  rig.context->OnDeviceEventUpdated(device, 2001);
  ASSERT_TRUE(rig.reports.waitFor(kReady, 2));
  // The reopening goes through Registering again, although the provider never lost its server.
  EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, kReady, kConnected, kRegistering, kReady}));
}

TEST(DeskPhoneConnectionContext, StopTwiceReportsIdleEachTime) {
  ContextRig rig;
  ASSERT_TRUE(rig.startAndWaitReady());
  rig.context->stop();
  // The second stop() finds nothing to end but still reports Idle, so whoever receives the reports
  // must accept a repeated Idle. The rig's destructor stops a third time, after the list has been
  // compared.
  rig.context->stop();
  EXPECT_EQ(rig.reports.all(), (std::vector<int>{kRegistering, kReady, kIdle, kIdle}));
  EXPECT_EQ(rig.context->getState(), DeskPhoneConnectionContext::LoggedOut);
}

TEST(DeskPhoneConnectionContext, ProviderStateFollowsTheConnectionState) {
  ContextRig rig;
  // Idle is the state before any start(), without a report having been made.
  EXPECT_EQ(rig.context->getProviderState(), ProviderStateEnum::Idle);
  // ConnectionTerminated has no text of its own and gets the fallback. The results are C strings,
  // so STREQ is needed to compare their characters and not their addresses.
  EXPECT_STREQ(ProviderStateEnum::toString(ProviderStateEnum::ConnectionTerminated), "<unknown>");
  EXPECT_STREQ(ProviderStateEnum::toString(ProviderStateEnum::AwaitingIpAddress), "AwaitingIpAddress");
}

}  // namespace
