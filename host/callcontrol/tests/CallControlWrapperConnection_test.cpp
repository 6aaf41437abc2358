// Connecting, authentication, reconnection, suspend and resume, network events.

#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "host/callcontrol/Encryption.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "host/callcontrol/tests/WrapperTestSupport.h"

namespace rivez {
namespace {

using namespace wrapperfakes;
using nuv::ecc::CallControlModeEnum;
using nuv::ecc::ConnectionFailureCodeEnum;
using nuv::ecc::ConnectionStatusEnum;
using nuv::ecc::DeviceRetrievalFailureCodeType;

// One row of the connect table. The first three flags set the scene, code is what connect()
// returns at once, and the last two are checked after the worker has drained: whether the
// registration lock is still held and whether the manager was really asked to connect.
struct ConnectCase {
  const char* name;
  bool lockTakenElsewhere;
  bool tftp;
  bool cti;
  CallControlModeEnum::CallControlMode mode;
  ApiReturnCodeEnum::ApiReturnCode code;
  bool lockHeldAfter;
  bool queued;
};

TEST(WrapperConnectTest, SynchronousCodesAndTheRegistrationLock) {
  // Each refused row lacks just the one thing it is named for, so its code can have no other
  // cause. The softphone row has no CTI servers and still succeeds, which shows that they are
  // required for the desk phone alone.
  const ConnectCase cases[] = {
      {"another process holds the lock", true, true, true, CallControlModeEnum::eSoftPhone,
       ApiReturnCodeEnum::eLoggedInLock, false, false},
      {"no configuration servers", false, false, true, CallControlModeEnum::eSoftPhone,
       ApiReturnCodeEnum::eTftpNotConfigured, false, false},
      {"desk phone without CTI servers", false, true, false, CallControlModeEnum::eDeskPhone,
       ApiReturnCodeEnum::eCtiNotConfigured, false, false},
      {"no mode", false, true, true, CallControlModeEnum::eNoMode, ApiReturnCodeEnum::eNoPhoneMode,
       false, false},
      {"softphone", false, true, false, CallControlModeEnum::eSoftPhone, ApiReturnCodeEnum::eNoError,
       true, true},
      {"desk phone", false, true, true, CallControlModeEnum::eDeskPhone, ApiReturnCodeEnum::eNoError,
       true, true},
  };
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.name);
    WrapperRig rig;
    rig.build();
    if (c.tftp) rig.wrapper->setProperty("TftpAddressList", {});  // present, even empty
    if (c.cti) rig.wrapper->setProperty("CtiAddressList", {"192.0.2.51"});
    rig.lock->takenElsewhere = c.lockTakenElsewhere;

    EXPECT_EQ(rig.wrapper->connect(c.mode, "QNTDEVICE1", "1000", true), c.code);
    // The connection itself runs on a worker, so the lock and the manager's journal can be judged
    // only once the worker has finished its queue.
    rig.wrapper->drainConnectWorker();
    EXPECT_EQ(rig.lock->isAcquired(), c.lockHeldAfter);
    EXPECT_EQ(rig.manager->journal.has("connect(" + std::to_string(c.mode) + ",QNTDEVICE1,1000,1)"),
              c.queued);
    EXPECT_TRUE(rig.observers.journal.entries().empty()) << "success and refusals report nothing";
  }
}

TEST(WrapperConnectTest, WithoutAManagerConnectAndAuthenticateAnswerInvalidState) {
  WrapperRig rig;
  // Must be set before build(), which is where the wrapper gets its manager.
  rig.makeManager = false;
  rig.build();
  // With a configuration server set, the missing manager is what remains to refuse the connect.
  rig.wrapper->setProperty("TftpAddressList", {"192.0.2.50"});
  EXPECT_EQ(rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", true),
            ApiReturnCodeEnum::eInvalidState);
  EXPECT_FALSE(rig.lock->isAcquired()) << "the lock of a refused connect is given back";
  EXPECT_EQ(rig.wrapper->authenticate("alice", "pw", false), ApiReturnCodeEnum::eInvalidState);
  EXPECT_EQ(rig.wrapper->getConnectionStatus(), "eIdle");
  EXPECT_EQ(rig.wrapper->getAuthenticationStatus(), "eNotAuthenticated");
}

TEST(WrapperConnectTest, FailedConnectionGivesTheLockBackAndReportsTheCode) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  // The results are scripted: this one answers the next connect on the manager. The wrapper's own
  // connect() still returns eNoError, because the failure is found later on the worker and reaches
  // the page through the observer.
  rig.manager->connectResults = {ConnectionFailureCodeEnum::eTftpFileNotFound};
  ASSERT_EQ(rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false),
            ApiReturnCodeEnum::eNoError);
  rig.wrapper->drainConnectWorker();
  EXPECT_FALSE(rig.lock->isAcquired());
  EXPECT_EQ(rig.observers.journal.entries(), (std::vector<std::string>{"failure eTftpFileNotFound"}));
  EXPECT_TRUE(rig.manager->journal.has("setLocalIpAddressAndGateway(192.0.2.10,192.0.2.1)"));
  // The monitor is first told the server to be reached, and its answers then give the local
  // address and gateway passed to the manager.
  EXPECT_EQ(rig.monitor->questions()[0], "setRemoteAddress(192.0.2.50,5060)");
}

// When no configuration server answers, the page hears what the transport met, as it does for
// authentication, and nothing connects.
TEST(WrapperConnectTest, NoServerAnsweredReportsWhatTheFetchMetWithoutConnecting) {
  // Pairs what the fetch met with the text the observers get. The last row is the odd one: no
  // server answered, yet the fetch names no error, so the generic eUnknownFailure is reported
  // instead of a success code.
  const struct {
    DeviceRetrievalFailureCodeType::DeviceRetrievalFailureCode fetched;
    const char* reported;
  } cases[] = {
      {DeviceRetrievalFailureCodeType::eCouldNotConnect, "failure eTftpCouldNotConnect"},
      {DeviceRetrievalFailureCodeType::eCouldNotResolveHost, "failure eCouldNotResolveHost"},
      {DeviceRetrievalFailureCodeType::eFileNotFound, "failure eTftpFileNotFound"},
      {DeviceRetrievalFailureCodeType::eNoError, "failure eUnknownFailure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    WrapperRig rig;
    rig.build();
    rig.configureServers();
    // Emptying both server lists in the fake makes it look as if no server had answered, although
    // configureServers() has just set them.
    rig.manager->lastTftp.clear();
    rig.manager->lastPlorix.clear();
    rig.manager->fetchResult = c.fetched;
    rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false);
    rig.wrapper->drainConnectWorker();
    EXPECT_EQ(rig.observers.journal.entries(), (std::vector<std::string>{c.reported}));
    // The failure is found before the manager is asked to connect, and the lock taken by connect()
    // is given back.
    EXPECT_FALSE(rig.manager->journal.has("connect(0,D,1,0)"));
    EXPECT_FALSE(rig.lock->isAcquired());
  }
}

TEST(WrapperConnectTest, SecondConnectRefusedAsInvalidStateKeepsTheStandingConnectionsLock) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false);
  rig.wrapper->drainConnectWorker();
  // The standing connection is simulated by setting the status by hand. It is what separates this
  // case from FailedConnectionGivesTheLockBackAndReportsTheCode, where a failure releases the
  // lock.
  rig.manager->status = ConnectionStatusEnum::eReady;
  // The second connect is accepted and queued, then refused by the manager on the worker. The
  // observers hear of it, but the lock belongs to the connection that is still up.
  rig.manager->connectResults = {ConnectionFailureCodeEnum::eInvalidState};
  EXPECT_EQ(rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false),
            ApiReturnCodeEnum::eNoError);
  rig.wrapper->drainConnectWorker();
  EXPECT_EQ(rig.observers.journal.entries(), (std::vector<std::string>{"failure eInvalidState"}));
  EXPECT_TRUE(rig.lock->isAcquired());

  // A refused request while connected does not take the standing connection's lock away.
  rig.wrapper->setProperty("CtiAddressList", {});
  // This refusal comes at once from connect() itself, without reaching the worker, and must leave
  // the lock alone in the same way.
  EXPECT_EQ(rig.wrapper->connect(CallControlModeEnum::eNoMode, "D", "1", false),
            ApiReturnCodeEnum::eNoPhoneMode);
  EXPECT_TRUE(rig.lock->isAcquired());
}

TEST(WrapperConnectTest, LogoutDisconnectsReleasesAndReportsEveryCallGone) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false);
  // The worker is not drained before the call arrives or before the logout, so the connect may
  // still be queued when logout() is called; the drain below lets both finish before anything is
  // checked.
  auto call = std::make_shared<Call>();
  rig.wrapper->onCallEvent(nuv::ecc::CC_CallEventEnum::evCreated, call,
                           std::make_shared<CallInfo>(nuv::ecc::CC_CallStateEnum::RingIn));
  // Removes the report of the call's creation, so that what remains comes from the logout.
  rig.observers.journal.clear();
  EXPECT_EQ(rig.wrapper->logout(), ApiReturnCodeEnum::eNoError);
  rig.wrapper->drainConnectWorker();
  EXPECT_TRUE(rig.manager->journal.has("disconnect"));
  EXPECT_FALSE(rig.lock->isAcquired());
  // The call did not end by itself, so the wrapper reports it: an evStateChanged with an empty
  // info and the id the call still had, after which the id is gone.
  EXPECT_EQ(rig.observers.journal.entries(), (std::vector<std::string>{"call evStateChanged id=1 gone"}));
  EXPECT_TRUE(rig.wrapper->getCallIds().empty());
}

TEST(WrapperConnectTest, SwitchModeReappliesServersAndReportsAFailureButKeepsTheLock) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  // The scripted failure stays in place for both switches in this test.
  rig.manager->switchResult = ConnectionFailureCodeEnum::eNoCtiServersConfigured;
  rig.wrapper->switchMode(CallControlModeEnum::eDeskPhone, "SEPDESK", "", false);
  rig.wrapper->drainConnectWorker();
  // The server lists are handed to the manager again as part of the switch, besides the mode and
  // device.
  EXPECT_TRUE(rig.manager->journal.has("set tftp"));
  EXPECT_TRUE(rig.manager->journal.has("set cti"));
  EXPECT_TRUE(rig.manager->journal.has("switchMode(1,SEPDESK)"));
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"failure eNoCtiServersConfigured"}));
  EXPECT_FALSE(rig.lock->isAcquired()) << "a mode switch neither takes nor gives back the lock";

  rig.observers.journal.clear();
  // With the server list emptied, no local address can be found. The scripted failure is still
  // set, so the silence does not come from a switch that succeeded.
  rig.manager->lastTftp.clear();
  rig.wrapper->switchMode(CallControlModeEnum::eSoftPhone, "D", "", false);
  rig.wrapper->drainConnectWorker();
  EXPECT_TRUE(rig.observers.journal.entries().empty()) << "no local address: nothing reported";
}

TEST(WrapperAuthenticateTest, CredentialsAreDecryptedAndResultsReported) {
  WrapperRig rig;
  rig.build();
  std::string text;
  // Produces a text that authenticate() can turn back into the password, so the test covers the
  // round trip rather than a fixed ciphertext.
  ASSERT_EQ(rig.wrapper->encryptOrvexPassword("s3cret!", text), ApiReturnCodeEnum::eNoError);

  // With false as the last argument the credentials are stored and nothing is sent.
  EXPECT_EQ(rig.wrapper->authenticate("alice", text, false), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.manager->password, "s3cret!");
  EXPECT_FALSE(rig.manager->journal.has("authenticate")) << "stored only, for the next connect";

  // The credentials are handed over before the server check: the call is refused for want of
  // servers, yet the manager already has the new password.
  EXPECT_EQ(rig.wrapper->authenticate("alice", "plain", true), ApiReturnCodeEnum::ePlorixNotConfigured);
  EXPECT_EQ(rig.manager->password, "plain") << "a text that does not decrypt is used as it is";

  rig.configureServers();
  rig.manager->authenticateResult = nuv::ecc::AuthenticationFailureCodeType::eCredentialsRejected;
  // As with connect(), eNoError means only that the request was queued. The rejection by the
  // server arrives through the observer once the worker has run.
  EXPECT_EQ(rig.wrapper->authenticate("alice", text, true), ApiReturnCodeEnum::eNoError);
  rig.wrapper->drainConnectWorker();
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"authenticated eCredentialsRejected"}));
  // The roamdesk servers are not configured separately here; they take the plorix list.
  EXPECT_EQ(rig.manager->servers["roamdesk"], rig.manager->servers["plorix"]);
}

TEST(WrapperCertificateTest, VerificationStartsOnAndOnlyTheSwitchTurnsItOff) {
  WrapperRig rig;
  rig.build();
  // Checked straight after build(): the verifier and the callback policy are in place without any
  // call to switch them on.
  EXPECT_EQ(rig.manager->verifier, rig.wrapper->certVerifier());
  EXPECT_EQ(rig.manager->policy, nuv::ecc::AuthenticationCertificateLevelType::eVerificationCallbackCerts);

  rig.configureServers();
  rig.wrapper->authenticate("alice", "pw", true);
  rig.wrapper->drainConnectWorker();
  EXPECT_EQ(rig.manager->verifier, rig.wrapper->certVerifier()) << "authenticate keeps the checks";
  EXPECT_EQ(rig.manager->policy, nuv::ecc::AuthenticationCertificateLevelType::eVerificationCallbackCerts);

  {
    // The log says what the switch really does: any issuer, but the host name still checked
    // (HttpHelperImpl_peer_test shows both against openssl s_server).
    LogCapture log({"rivez"});
    rig.wrapper->disableCertVerification();
    EXPECT_TRUE(log.contains("Server certificate verification switched off: a certificate from any "
                             "issuer, self-signed included, is accepted; it must still name the "
                             "server's host",
                             NUVLogLevel_Warning));
  }
  // The switch changes two settings together: the manager loses its verifier and its policy
  // becomes eAllCerts. Enabling puts the wrapper's own verifier back.
  EXPECT_EQ(rig.manager->verifier, nullptr);
  EXPECT_EQ(rig.manager->policy, nuv::ecc::AuthenticationCertificateLevelType::eAllCerts);
  rig.wrapper->enableCertVerification();
  EXPECT_EQ(rig.manager->verifier, rig.wrapper->certVerifier());
}

// Reconnects after a resume: at once, then 1, 1, 2, 3, 5 and 8 seconds apart, one report.
TEST(WrapperReconnectTest, BackOffIsFibonacciAndOnlyTheLastFailureIsReported) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  rig.manager->status = ConnectionStatusEnum::eReady;
  // Seven failures for seven attempts: the first at once and six after a wait. The waits add up to
  // 1 + 1 + 2 + 3 + 5 + 8 = 20 seconds.
  for (int i = 0; i < 7; ++i)
    rig.manager->connectResults.push_back(ConnectionFailureCodeEnum::eDeviceRegTimedOut);

  // Event 1 is the suspend and event 2 the resume. The status is eReady at the suspend, which is
  // what makes the resume reconnect.
  rig.monitor->firePowerEvent(1);
  EXPECT_FALSE(rig.lock->isAcquired()) << "the lock is free while the system sleeps";
  rig.monitor->firePowerEvent(2);
  // The lock is taken by the resume itself, before the first attempt has run.
  EXPECT_TRUE(rig.lock->isAcquired());
  // Each runNext() runs one scheduled task without waiting for its delay, and a failed attempt
  // schedules the next. The loop ends when the seventh failure schedules nothing.
  int attempts = 0;
  while (rig.scheduler->runNext()) ++attempts;
  EXPECT_EQ(attempts, 7);
  EXPECT_EQ(rig.scheduler->delays, (std::vector<int>{0, 1000, 1000, 2000, 3000, 5000, 8000}));
  // The first six failures stay silent because another attempt follows. The last one is reported,
  // and the lock is given back with it.
  EXPECT_EQ(rig.observers.journal.count("failure eDeviceRegTimedOut"), 1u);
  EXPECT_FALSE(rig.lock->isAcquired());
  EXPECT_EQ(rig.manager->journal.count("connect(0,QNTDEVICE1,1000,1)"), 7u)
      << "the saved mode, device and line, and the last softphone registration flag";
}

TEST(WrapperReconnectTest, ConnectOrLogoutStopsTheChainWithoutAReport) {
  for (bool byLogout : {false, true}) {
    SCOPED_TRACE(byLogout ? "logout" : "connect");
    WrapperRig rig;
    rig.build();
    rig.configureServers();
    rig.manager->status = ConnectionStatusEnum::eReady;
    for (int i = 0; i < 7; ++i)
      rig.manager->connectResults.push_back(ConnectionFailureCodeEnum::eDeviceRegTimedOut);
    rig.monitor->firePowerEvent(1);
    rig.monitor->firePowerEvent(2);
    // Runs the first attempt, which fails and leaves the second one scheduled. The chain is thus
    // interrupted between two attempts.
    ASSERT_TRUE(rig.scheduler->runNext());
    if (byLogout) {
      rig.wrapper->logout();
    } else {
      // Drops the remaining scripted failures, so that the new connect is not answered by one
      // meant for the chain.
      rig.manager->connectResults.clear();
      rig.wrapper->connect(CallControlModeEnum::eSoftPhone, "D", "1", false);
    }
    rig.wrapper->drainConnectWorker();
    rig.observers.journal.clear();
    // The pending task is not taken out of the scheduler: it still runs, but finds its chain
    // stopped, reports nothing and schedules no successor.
    EXPECT_TRUE(rig.scheduler->runNext());
    EXPECT_FALSE(rig.scheduler->runNext()) << "the stopped chain schedules nothing more";
    EXPECT_TRUE(rig.observers.journal.entries().empty());
  }
}

TEST(WrapperPowerTest, SuspendWhileNotReadyTearsDownAndTheNextResumeEndsTheSuspension) {
  WrapperRig rig;
  rig.build();
  rig.configureServers();
  // Still registering, so there is a connection to tear down but none to restore: the suspend
  // disconnects and the resume schedules nothing.
  rig.manager->status = ConnectionStatusEnum::eRegistering;
  rig.monitor->firePowerEvent(1);
  EXPECT_EQ(rig.manager->journal.count("disconnect"), 1u);
  rig.monitor->firePowerEvent(1);
  EXPECT_EQ(rig.manager->journal.count("disconnect"), 1u) << "a second suspend changes nothing";
  rig.monitor->firePowerEvent(2);
  EXPECT_TRUE(rig.scheduler->delays.empty()) << "nothing to reconnect";

  // Resumed: the next suspend is handled again, and its resume reconnects.
  rig.manager->status = ConnectionStatusEnum::eReady;
  // Handled only because the resume above cleared the suspended state; otherwise this would count
  // as a repeated suspend and the disconnect count would stay at 1.
  rig.monitor->firePowerEvent(1);
  EXPECT_EQ(rig.manager->journal.count("disconnect"), 2u);
  rig.monitor->firePowerEvent(2);
  // One entry of 0: a single attempt, due at once. The earlier resume added none.
  EXPECT_EQ(rig.scheduler->delays, (std::vector<int>{0}));
}

TEST(WrapperPowerTest, OtherPowerEventsOnlyLog) {
  WrapperRig rig;
  rig.build();
  for (int type : {3, 4, 9}) rig.monitor->firePowerEvent(type);
  EXPECT_FALSE(rig.manager->journal.has("disconnect"));
}

TEST(WrapperNetworkTest, NetworkChangesFindTheLocalAddressAgain) {
  for (int type : {1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    WrapperRig rig;
    rig.build();
    rig.monitor->fireNetworkEvent(type);
    // Types 1 to 3 start a new search for the local address, seen here as a configuration fetch
    // for the preferred device; type 4 does not.
    EXPECT_EQ(rig.manager->journal.has("fetchDeviceConfig(QNTDEVICE1)"), type != 4);
  }
  WrapperRig rig;
  rig.build();
  // Type 1 would normally fetch, so the empty device name is what prevents it.
  rig.manager->preferredDevice.clear();
  rig.monitor->fireNetworkEvent(1);
  EXPECT_FALSE(rig.manager->journal.has("fetchDeviceConfig()")) << "no device, nothing to ask";
}

TEST(WrapperNetworkTest, AfterDisconnectMonitorEventsNoLongerArrive) {
  WrapperRig rig;
  rig.build();
  rig.wrapper->disconnect();
  rig.monitor->fireNetworkEvent(1);
  // Ready status would make a suspend disconnect the manager, so the empty journal shows that the
  // event did not get through. It also shows that the wrapper's disconnect(), unlike logout(),
  // sends the manager no disconnect.
  rig.manager->status = ConnectionStatusEnum::eReady;
  rig.monitor->firePowerEvent(1);
  EXPECT_TRUE(rig.manager->journal.entries().empty());
}

TEST(WrapperEventsTest, ManagerCallbacksReachTheConnectionObservers) {
  WrapperRig rig;
  rig.build();
  rig.wrapper->onConnectionStatusChange(ConnectionStatusEnum::eRegistering);
  rig.wrapper->onAuthenticationStatusChange(nuv::ecc::AuthenticationStatusEnum::eAuthenticated);
  // The desk phone mode is written as its number, 1. The last argument is null and has no part in
  // what the observers are told.
  rig.wrapper->onCallControlModeChange(CallControlModeEnum::eDeskPhone, "SEPDESK", "2000", nullptr);
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"status eRegistering", "auth eAuthenticated", "mode 1 SEPDESK 2000"}));
}

}  // namespace
}  // namespace rivez
