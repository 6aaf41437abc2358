// Connect, mode switch and disconnect: every refusal with its text and code, the start results
// of both services, the order in which a new service is configured, the statuses and mode
// changes the host hears, cancellation from another thread, and the choice of CTI servers.

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <thread>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/EventHandler.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/src/callcontrol/PhoneModelLists.h"
#include "callcontrol/src/callcontrol/enums/DeviceRegistrationFailureCodeEnum.h"
#include "callcontrol/tests/fakes/FakeCallModel.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"
#include "config/DialRules.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
typedef ConnectionFailureCodeEnum Conn;
typedef CallControlModeEnum Mode;

// Holds the shared shortcuts for connecting and for checking that nothing is left connected. The
// manager, the factory for fake services, the HTTP script and the logs used below come from the
// base fixture.
class ConnectionTest : public ManagerTest {
 protected:
  // The line stays blank and the destination null because softphone mode refuses either one. The
  // false asks for a graceful registration; passing true would register as a duplicate.
  Conn::ConnectionFailureCode connectSoftphone(const std::string& device = "QNTX") {
    return manager->connect(Mode::eSoftPhone, device, "", false, nullptr);
  }
  // Unlike the softphone shortcut this one passes a line, which desk phone mode accepts and hands
  // to the service as its preferred line.
  Conn::ConnectionFailureCode connectDeskphone(const std::string& device = "SEPX", const std::string& line = "4001") {
    return manager->connect(Mode::eDeskPhone, device, line, false, nullptr);
  }
  // Checks mode, device name and active device, but not the connection status, so a test that
  // cares about eIdle has to check that itself.
  void expectDisconnected() {
    EXPECT_EQ(Mode::eNoMode, manager->getCallControlMode());
    EXPECT_EQ("", manager->getPreferredDeviceName());
    EXPECT_EQ(nullptr, manager->getActiveDevice());
  }
};

// ---- Refusals ----

struct Refusal {
  const char* name;
  // May be null when the bare manager is enough. It gets the whole fixture because the rows need
  // its serve and ready helpers as well as the manager and the factory.
  std::function<void(ConnectionTest&)> setUp;
  // Gets only the manager and runs after the logs are cleared, so what is logged afterwards comes
  // from this call and not from the preparation.
  std::function<Conn::ConnectionFailureCode(CallControlManager&)> call;
  Conn::ConnectionFailureCode code;
  // Looked for as part of an error entry, with the code's name at the end, so a change to either
  // the wording or the enum name breaks the row.
  std::string text;
};

// Each row prepares just enough for the checks ahead of its own to pass. The no user name row, for
// example, needs a local address and CTI servers first, or it would end with one of those refusals
// instead.
TEST_F(ConnectionTest, EachRefusalHasItsCodeAndText) {
  const auto destination = RemoteDestination::create("Mobile", "+15550100");
  const Refusal refusals[] = {
      {"mode refused (connect): none", nullptr,
       [](CallControlManager& m) { return m.connect(Mode::eNoMode, "QNTX", "", false, nullptr); },
       Conn::eUnsupportedPhoneMode, "connect() failed - unsupported phone mode! : eUnsupportedPhoneMode"},
      {"mode refused (connect): 3", nullptr,
       [](CallControlManager& m) {
         // A number cast to the enum must get the same code and text as eNoMode, so the check has
         // to turn down more than that one value.
         return m.connect(static_cast<Mode::CallControlMode>(3), "QNTX", "", false, nullptr);
       },
       Conn::eUnsupportedPhoneMode, "connect() failed - unsupported phone mode! : eUnsupportedPhoneMode"},
      {"no local address", [](ConnectionTest&) {},
       [](CallControlManager& m) { return m.connect(Mode::eSoftPhone, "QNTX", "", false, nullptr); },
       Conn::eNoLocalIpConfigured, "doConnect() failed - No local IP address set! : eNoLocalIpConfigured"},
      {"loopback address, desk phone",
       [](ConnectionTest& t) { t.manager->setLocalIpAddressAndGateway("127.0.0.1", ""); },
       [](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, nullptr); },
       Conn::eNoLocalIpConfigured, "doConnect() failed - No local IP address set! : eNoLocalIpConfigured"},
      {"any address, Zarvo",
       [](ConnectionTest& t) { t.manager->setLocalIpAddressAndGateway("0.0.0.0", ""); },
       [](CallControlManager& m) { return m.connect(Mode::eZarvo, "SEPX", "", false, nullptr); },
       Conn::eNoLocalIpConfigured, "doConnect() failed - No local IP address set! : eNoLocalIpConfigured"},
      {"softphone with a line", [](ConnectionTest& t) { t.serveSoftphone("QNTX"); },
       [](CallControlManager& m) { return m.connect(Mode::eSoftPhone, "QNTX", "4001", false, nullptr); },
       Conn::eLineMustNotBeConfigured,
       "doConnect() failed - PreferredLineDN must be blank for softphone mode! : eLineMustNotBeConfigured"},
      {"softphone with a remote destination", [](ConnectionTest& t) { t.serveSoftphone("QNTX"); },
       [destination](CallControlManager& m) { return m.connect(Mode::eSoftPhone, "QNTX", "", false, destination); },
       Conn::eRemoteDestinationMustNotBeConfigured,
       "doConnect() failed - cannot set active remote destination in softphone mode : "
       "eRemoteDestinationMustNotBeConfigured"},
      {"configuration download failed",
       [](ConnectionTest& t) { t.manager->setLocalIpAddressAndGateway("10.1.2.3", ""); },
       [](CallControlManager& m) { return m.connect(Mode::eSoftPhone, "QNTX", "", false, nullptr); },
       Conn::eNoTftpServersConfigured, "doConnect() failed : eNoTftpServersConfigured"},
      {"no CTI servers", [](ConnectionTest& t) {
         // The ready helper fills in everything a desk phone needs, then the server list alone is
         // emptied. Swapping the two calls would put the servers back and the connect would not be
         // refused.
         t.readyForDeskphone();
         t.manager->setCTIServers(std::vector<std::string>{});
       },
       [](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, nullptr); },
       Conn::eNoCtiServersConfigured, "doConnect() failed - CTI Servers not specified! : eNoCtiServersConfigured"},
      {"no user name", [](ConnectionTest& t) {
         t.readyForDeskphone();
         t.manager->setAuthenticationCredentials("", "");
       },
       [](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, nullptr); },
       Conn::eNoCredentialsConfigured, "doConnect() failed - credentials not specified! : eNoCredentialsConfigured"},
      {"desk phone with a remote destination", [](ConnectionTest& t) { t.readyForDeskphone(); },
       [destination](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, destination); },
       Conn::eRemoteDestinationMustNotBeConfigured,
       "doConnect() failed - cannot set active remote destination in deskphone mode : "
       "eRemoteDestinationMustNotBeConfigured"},
      {"load balancing finds no CTI server", [](ConnectionTest& t) {
         // The servers are emptied as in the plain row, but load balancing is on. The text differs
         // because two sources have now failed: the phone configurations and the default list.
         t.readyForDeskphone();
         t.manager->setCTIServers(std::vector<std::string>{});
         t.manager->setCTILoadBalancingMode(true);
       },
       [](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, nullptr); },
       Conn::eNoCtiServersConfigured,
       "doConnect() failed - Load Balancing failed and default CTI Servers not specified! : eNoCtiServersConfigured"},
      {"service start failed", [](ConnectionTest& t) {
         t.readyForDeskphone();
         // Result 4 is the service's own could-not-connect answer. This refusal therefore comes
         // after the service was created and configured, not from the argument checks.
         t.factory->prepareDp = [](fakes::RecordingDPService& s) { s.startResult = 4; };
       },
       [](CallControlManager& m) { return m.connect(Mode::eDeskPhone, "SEPX", "", false, nullptr); },
       Conn::eDeviceRegCouldNotConnect, "doConnect() returnCode : eDeviceRegCouldNotConnect"},
      {"mode refused (switchMode)", nullptr,
       [](CallControlManager& m) { return m.switchMode(Mode::eNoMode, "QNTX", "", false, nullptr); },
       Conn::eUnsupportedPhoneMode, "switchMode() failed - unsupported phone mode! : eUnsupportedPhoneMode"},
      {"not connected (switchMode)", nullptr,
       [](CallControlManager& m) { return m.switchMode(Mode::eSoftPhone, "QNTX", "", false, nullptr); },
       Conn::eInvalidState, "switchMode() failed - must be connected first! : eInvalidState"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // A fresh manager for each row keeps addresses, servers and credentials set for one refusal
    // from hiding the next. The row without a local address depends on this.
    dropManager();
    makeManager();
    // The row for a failed start installs this hook. Clearing it here keeps a forced start result
    // from reaching any other row.
    factory->prepareDp = nullptr;
    if (r.setUp) r.setUp(*this);
    script->clearRequests();
    // Several rows expect the same text, such as the two refused modes. Without clearing, an entry
    // left by the row before could satisfy the check.
    log.clear();
    EXPECT_EQ(r.code, r.call(*manager));
    EXPECT_TRUE(log.contains(r.text, NUVLogLevel_Error)) << r.text;
    if (r.code != Conn::eUnsupportedPhoneMode && r.code != Conn::eInvalidState && !r.setUp) continue;
    // A refused call must leave no trace: no mode, no device name, no active device, and a status
    // of eIdle.
    expectDisconnected();
    EXPECT_EQ(ConnectionStatusEnum::eIdle, manager->getConnectionStatus());
  }
}

// The configuration is served, so a download could succeed if it were tried. That makes the empty
// request list meaningful: the arguments are checked before anything is fetched and before
// eRegistering is reported.
TEST_F(ConnectionTest, RefusedSoftphoneArgumentsTouchNoNetworkAndReportNothing) {
  serveSoftphone("QNTX");
  // Drops whatever the preparation may have asked for, so that the empty list below speaks only of
  // the two refused calls.
  script->clearRequests();
  EXPECT_EQ(Conn::eLineMustNotBeConfigured, manager->connect(Mode::eSoftPhone, "QNTX", "4001", false, nullptr));
  EXPECT_EQ(Conn::eRemoteDestinationMustNotBeConfigured,
            manager->connect(Mode::eSoftPhone, "QNTX", "", false, RemoteDestination::create("M", "1")));
  EXPECT_TRUE(script->requests().empty());
  EXPECT_THAT(delivered(), IsEmpty());
}

TEST_F(ConnectionTest, ConnectWhileConnectedIsRefusedWhateverTheMode) {
  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, connectSoftphone());
  // No desk phone setup was made here, yet the answer is eInvalidState and not a missing server or
  // user name. The connected state is thus checked ahead of the desk phone's own needs.
  EXPECT_EQ(Conn::eInvalidState, connectDeskphone());
  EXPECT_TRUE(log.contains("connect() failed - already connected! : eInvalidState"));
  EXPECT_EQ(Mode::eSoftPhone, manager->getCallControlMode());
}

// ---- Start results ----

TEST_F(ConnectionTest, DeskphoneStartResultsMapToConnectionCodes) {
  const struct {
    // The raw number the desk phone service returns from its start. The last two cases, 14 and -1,
    // lie on either side of the known range 0 to 13 and must both end as eUnknownFailure.
    int result;
    // The word logged for the raw result, matched letter for letter. It is empty for result 0
    // because the success branch does not look for it.
    const char* word;
    Conn::ConnectionFailureCode code;
  } cases[] = {
      {0, "", Conn::eNoError},
      {1, "UnknownFailure", Conn::eUnknownFailure},
      {2, "TimedOut", Conn::eDeviceRegTimedOut},
      {3, "DeviceAlreadyRegistered", Conn::eDeviceRegDeviceAlreadyRegistered},
      {4, "CouldNotConnect", Conn::eDeviceRegCouldNotConnect},
      {5, "NoDevicesFound", Conn::eDeviceRegNoDevicesFound},
      {6, "AuthentincationFailure", Conn::eDeviceRegAuthenticationFailure},
      {7, "SelectedDeviceNotFound", Conn::eDeviceRegSelectedDeviceNotFound},
      {8, "SelectedLineNotFound", Conn::eDeviceRegSelectedLineNotFound},
      {9, "CouldNotOpenDevice", Conn::eDeviceRegCouldNotOpenDevice},
      {10, "CouldNotOpenLine", Conn::eDeviceRegCouldNotOpenLine},
      {11, "CouldNotActivateRemoteDestination", Conn::eCouldNotActivateRemoteDestination},
      {12, "NoRemoteDestinationFound", Conn::eNoRemoteDestinationAvailable},
      {13, "LoginRefused", Conn::eServerError},
      {14, "UnknownFailure", Conn::eUnknownFailure},
      {-1, "UnknownFailure", Conn::eUnknownFailure},
  };
  readyForDeskphone();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // The hook is replaced on each pass and captures the case by reference. That works because the
    // service is created and started within the connect call of the same pass.
    factory->prepareDp = [&](fakes::RecordingDPService& s) { s.startResult = c.result; };
    log.clear();
    EXPECT_EQ(c.code, connectDeskphone());
    if (c.code == Conn::eNoError) {
      EXPECT_EQ(Mode::eDeskPhone, manager->getCallControlMode());
      // The manager was given the short name cti-a, so the full host name expected here cannot be
      // a mere copy of the configured list.
      EXPECT_EQ("cti-a.example.net", manager->getLastCTIServerUsed());
      // Needed before the next case, since a connect while connected is refused with eInvalidState
      // whatever the service would have returned.
      manager->disconnect();
    } else {
      // A failed start logs twice, first the service's word and then the connection code. Result
      // 13, for example, gives LoginRefused and eServerError, so both entries are needed to trace
      // a mapping.
      EXPECT_TRUE(log.contains(std::string("doConnect() returnCode : ") + c.word, NUVLogLevel_Error));
      EXPECT_TRUE(log.contains("doConnect() returnCode : " + Conn::toString(c.code), NUVLogLevel_Error));
      expectDisconnected();
    }
  }
}

// The softphone service uses its own enum and its own mapping. An already registered device
// becomes eDeviceAlreadyRegistered here, while the desk phone's result 3 becomes
// eDeviceRegDeviceAlreadyRegistered.
TEST_F(ConnectionTest, SoftphoneStartResultsMapToConnectionCodes) {
  const struct {
    int result;
    Conn::ConnectionFailureCode code;
  } cases[] = {
      {DeviceRegistrationFailureCodeEnum::eNoError, Conn::eNoError},
      {DeviceRegistrationFailureCodeEnum::eUnknownFailure, Conn::eUnknownFailure},
      {DeviceRegistrationFailureCodeEnum::eTimedOut, Conn::eDeviceRegTimedOut},
      {DeviceRegistrationFailureCodeEnum::eDeviceAlreadyRegistered, Conn::eDeviceAlreadyRegistered},
  };
  serveSoftphone("QNTX");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    factory->prepareTovak = [&](fakes::RecordingTOVAKService& s) { s.startResult = c.result; };
    EXPECT_EQ(c.code, connectSoftphone());
    if (c.code == Conn::eNoError) {
      EXPECT_EQ(Mode::eSoftPhone, manager->getCallControlMode());
      // As with the desk phone, the manager must be free again or the following cases would all be
      // refused as already connected.
      manager->disconnect();
    } else {
      expectDisconnected();
    }
  }
}

// ---- Order of configuration and what the host hears ----

TEST_F(ConnectionTest, SoftphoneIsConfiguredInOrderAndRegistersBeforeStart) {
  serveSoftphone("QNTX");
  // Both rule files are scripted with different contents. The service is expected to receive the
  // application rules and then the directory lookup rules, both ahead of its start.
  script->reply(appRulesUrl("tftp-a"), HttpScript::ok(dialRules("9", "")));
  script->reply(dirRulesUrl("tftp-a"), HttpScript::ok(dialRules("+1", "0")));
  // Mixed case on purpose: the address must reach the factory exactly as given, as the last
  // argument of the creation call.
  manager->setMacAddress("0a1B2c3D4e5F");
  // The fourth argument allows a duplicate registration, which shows up below as
  // CC_REG_TYPE_DUPLICATE.
  ASSERT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "QNTX", "", true, nullptr));
  // The full sequence is compared, so an added, missing or moved call fails the test. Settings and
  // observers all come before tovak.start, so that the service starts fully configured and reports
  // made during the start have a listener.
  EXPECT_THAT(serviceLog.entries(),
              ElementsAre("factory.createTOVAKService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting, 1, , , "
                          "0a1B2c3D4e5F)",
                          "tovak.setConfig(eFetchedConfig)", "tovak.setDeviceName(QNTX)", "tovak.setLoggingCategories(0)",
                          "tovak.setAudioCallPortRange(0, 0)", "tovak.setVideoCallPortRange(0, 0, 0, 0)",
                          "tovak.setBandwidthHelper", "tovak.setCapiLoadHelper", "tovak.setPresentationPreference(0)",
                          "tovak.setDefaultTxMaxBandwidth(4000000)", "tovak.setDefaultRxMaxBandwidth(4000000)",
                          "tovak.setRegistrationType(CC_REG_TYPE_DUPLICATE)", "tovak.addCC_Observer", "tovak.init",
                          "tovak.setLocalAddressAndGateway(10.1.2.3, 10.1.2.1)", "tovak.setMacAddress",
                          "tovak.setApplicationDialRules", "tovak.setDirectoryLookupRules", "tovak.addMedia_Observer",
                          "tovak.addPhone_Observer", "tovak.addConnectionStatusObserver", "tovak.start"));
  EXPECT_EQ(softphoneConfig(), factory->tovak()->getConfig());
  // The host hears eRegistering and the found device before the start, and the mode change only
  // once the start has succeeded. The empty second bracket is the line, which a softphone does not
  // have.
  EXPECT_THAT(newEvents(), ElementsAre("status eRegistering", "phone eFound QNTX", "mode eSoftPhone [QNTX] []"));
  EXPECT_EQ("QNTX", manager->getPreferredDeviceName());
  EXPECT_TRUE(log.contains("connect() succeeded - eSoftPhone, QNTX, )"));

  // The service's own reports reach the host.
  factory->tovak()->reportConnectionStatus(ConnectionStatusEnum::eReady);
  EXPECT_THAT(newEvents(), ElementsAre("status eReady"));

  serviceLog.entries();
  EXPECT_TRUE(manager->disconnect());
  // The mode change to eNoMode comes ahead of eIdle, so a host that reacts to the status already
  // knows the mode has ended.
  EXPECT_THAT(newEvents(), ElementsAre("mode eNoMode [] []", "status eIdle"));
  const std::vector<std::string> calls = serviceLog.entries();
  // Only the tail of the teardown is pinned: the service is stopped and destroyed before the two
  // observers are taken off, so they can still hear what it reports while stopping. The range
  // needs at least four recorded calls.
  EXPECT_THAT(std::vector<std::string>(calls.end() - 4, calls.end()),
              ElementsAre("tovak.stop", "tovak.destroy", "tovak.removeCC_Observer", "tovak.removePhone_Observer"));
  expectDisconnected();
}

// The counterpart to the duplicate registration above: the shortcut passes false for the fourth
// argument and the service is told to register gracefully.
TEST_F(ConnectionTest, GracefulRegistrationUnlessDuplicatesAreAllowed) {
  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, connectSoftphone());
  EXPECT_THAT(serviceCalls("tovak.setRegistrationType"), ElementsAre("tovak.setRegistrationType(CC_REG_TYPE_GRACEFUL)"));
}

TEST_F(ConnectionTest, DeskphoneIsConfiguredInOrderAndReportsNoRegisteringItself) {
  readyForDeskphone();
  // Set on the manager before there is a service, so it has to be kept and handed over when the
  // desk phone service is configured.
  manager->setTavriConnectedDevice("SEPVDI");
  ASSERT_EQ(Conn::eNoError, connectDeskphone("SEPX", "4001"));
  // The cancel flag is cleared directly before the start, after all other settings. A disconnect
  // that comes during the start sets it to 1, so clearing it any later could wipe out a real
  // cancellation.
  EXPECT_THAT(serviceLog.entries(),
              ElementsAre("factory.createDPService(CC_SDP_DIRECTION_NO_PREFERENCE, usePhoneConfigSetting)",
                          "dp.setHelper", "dp.init", "dp.setServers(cti-a)", "dp.setCredentials",
                          "dp.setHttpSsoHelper(none)", "dp.setMultiClusterMode(0)", "dp.setPreferredDevice(SEPX)",
                          "dp.setPreferredLine(4001)", "dp.setTavriConnectedDevice(SEPVDI)", "dp.setBandwidthHelper",
                          "dp.setZarvoMode(0)", "dp.setNetworkAvailable(1)", "dp.addCC_Observer", "dp.addPhone_Observer",
                          "dp.addConnectionStatusObserver", "dp.setCancelRequested(0)", "dp.start"));
  EXPECT_NE(nullptr, factory->dp()->helper);
  // Just the mode change is expected. Where the manager itself reports eRegistering for a
  // softphone, statuses of a desk phone are left to the service, and this fake reports none.
  EXPECT_THAT(newEvents(), ElementsAre("mode eDeskPhone [SEPX] [4001]"));
  EXPECT_EQ("4001", manager->getPreferredLineDN());
}

TEST_F(ConnectionTest, ZarvoKeepsTheDestinationTheServiceActivated) {
  readyForDeskphone();
  // The service answers with a name and number other than those requested, so the test can tell a
  // value read back from the service from a copy of the argument.
  factory->prepareDp = [](fakes::RecordingDPService& s) {
    s.activeDestinationName = "Desk mobile";
    s.activeDestinationNumber = "+15550111";
  };
  ASSERT_EQ(Conn::eNoError,
            manager->connect(Mode::eZarvo, "SEPX", "", false, RemoteDestination::create("Mobile", "+15550100")));
  EXPECT_THAT(serviceCalls("dp.setActiveRemoteDestination"),
              ElementsAre("dp.setActiveRemoteDestination(Mobile, +15550100)"));
  // Zarvo mode runs on the same desk phone service, told apart by this flag, which is 0 for a
  // plain desk phone.
  EXPECT_THAT(serviceCalls("dp.setZarvoMode"), ElementsAre("dp.setZarvoMode(1)"));
  std::shared_ptr<RemoteDestination> active = manager->getPreferredRemoteDestination();
  ASSERT_TRUE(active);
  // The request named +15550100 but the service activated +15550111, and it is the latter that the
  // manager must keep and report to the host.
  EXPECT_EQ("+15550111", active->getNumber());
  EXPECT_THAT(newEvents(), ElementsAre("mode eZarvo [SEPX] [] Desk mobile/+15550111"));
  EXPECT_TRUE(manager->deleteActiveRemoteDestination());
}

TEST_F(ConnectionTest, RemoteDestinationCanBeDeletedOnlyInZarvoMode) {
  // Tried first with no connection at all and then in desk phone mode. Both return false, and the
  // last check proves that the service was not even asked.
  EXPECT_FALSE(manager->deleteActiveRemoteDestination());
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, connectDeskphone());
  EXPECT_FALSE(manager->deleteActiveRemoteDestination());
  EXPECT_TRUE(log.contains("Must be in Zarvo mode to delete active remote destination", NUVLogLevel_Error));
  EXPECT_THAT(serviceCalls("dp.deleteActiveRemoteDestination"), IsEmpty());
}

TEST_F(ConnectionTest, FailedSoftphoneConnectReportsRegisteringThenIdle) {
  serveSoftphone("QNTX");
  factory->prepareTovak = [](fakes::RecordingTOVAKService& s) {
    s.startResult = DeviceRegistrationFailureCodeEnum::eTimedOut;
  };
  EXPECT_EQ(Conn::eDeviceRegTimedOut, connectSoftphone());
  // The eIdle takes back the eRegistering that was sent before the start. No mode event appears
  // because the mode never left eNoMode as far as the host is concerned.
  EXPECT_THAT(newEvents(), ElementsAre("status eRegistering", "phone eFound QNTX", "status eIdle"));
  EXPECT_TRUE(log.contains("connect() failed - doConnect() returned error : eDeviceRegTimedOut"));
  expectDisconnected();
}

TEST_F(ConnectionTest, DisconnectWhenNotConnectedSendsNothing) {
  // Disconnecting twice or too early counts as success, so callers need not check the state first,
  // and the host gets no needless eIdle.
  EXPECT_TRUE(manager->disconnect());
  EXPECT_THAT(delivered(), IsEmpty());
}

// ---- Mode switch ----

TEST_F(ConnectionTest, SwitchModeDropsTheOldServicesIdleButNotItsOwn) {
  serveSoftphone("QNTX");
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, connectSoftphone());
  // Kept here because the switch ends this service's use by the manager, while the hook below
  // still has to call it as it stops.
  std::shared_ptr<fakes::RecordingTOVAKService> old = factory->tovak();
  old->reportConnectionStatus(ConnectionStatusEnum::eReady);
  // Runs while the manager is stopping the old service in the middle of the switch. Reporting two
  // different statuses shows that only eIdle is held back, not everything the old service says.
  old->stopHook = [&] {
    old->reportConnectionStatus(ConnectionStatusEnum::eIdle);
    old->reportConnectionStatus(ConnectionStatusEnum::eRegistering);
  };
  // Reading the events also consumes them, so the comparison after the switch starts with an empty
  // list.
  newEvents();
  ASSERT_EQ(Conn::eNoError, manager->switchMode(Mode::eDeskPhone, "SEPX", "", false, nullptr));
  // The old service's eIdle is dropped; its eRegistering passes; the disconnect's own eIdle
  // is sent.
  EXPECT_THAT(newEvents(), ElementsAre("status eRegistering", "mode eNoMode [] []", "status eIdle",
                                       "mode eDeskPhone [SEPX] []"));
  EXPECT_EQ(Mode::eDeskPhone, manager->getCallControlMode());
}

TEST_F(ConnectionTest, FailedSwitchModeEndsDisconnected) {
  serveSoftphone("QNTX");
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, connectSoftphone());
  // Result 6 makes the new service fail after the old one has already been stopped. The manager
  // does not go back to the softphone, so the host is left disconnected.
  factory->prepareDp = [](fakes::RecordingDPService& s) { s.startResult = 6; };
  newEvents();
  EXPECT_EQ(Conn::eDeviceRegAuthenticationFailure, manager->switchMode(Mode::eDeskPhone, "SEPX", "", false, nullptr));
  EXPECT_THAT(newEvents(), ElementsAre("mode eNoMode [] []", "status eIdle"));
  expectDisconnected();
  // A later connect must work as usual, which proves that the failed switch left behind no state
  // that would refuse it.
  EXPECT_EQ(Conn::eNoError, connectSoftphone());
}

// ---- Cancellation ----

TEST_F(ConnectionTest, DisconnectFromAnotherThreadEndsABlockedDownloadPromptly) {
  manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
  manager->setTFTPServers(std::vector<std::string>{"tftp-a", "tftp-b"});
  // The first server's reply hangs until it is cancelled, while the second holds a good
  // configuration. If cancelling only ended the one request, the connect would move on to the
  // second server and succeed.
  script->reply(configUrl("tftp-a", "QNTX"), HttpScript::untilCancelled());
  script->reply(configUrl("tftp-b", "QNTX"), HttpScript::ok(softphoneConfig()));
  Conn::ConnectionFailureCode result = Conn::eNoError;
  std::thread connecting([&] { result = connectSoftphone(); });
  // Waits, for up to 5000 ms, until the download is really under way. An earlier disconnect would
  // find nothing to cancel.
  ASSERT_TRUE(script->waitForRequestInProgress(configUrl("tftp-a", "QNTX"), 5000));
  EXPECT_TRUE(manager->disconnect());
  // The result is written by the connecting thread, so it may be read only after the join.
  connecting.join();
  // The cancelled download is reported with the same code as a server that could not be reached.
  // The checks that follow show that the second server was never asked and no service was created.
  EXPECT_EQ(Conn::eTftpCouldNotConnect, result);
  EXPECT_EQ(0u, script->count(configUrl("tftp-b", "QNTX")));
  EXPECT_THAT(serviceLog.entries(), IsEmpty());
  expectDisconnected();
}

TEST_F(ConnectionTest, DisconnectFromAnotherThreadCancelsAWaitingDeskphoneStart) {
  readyForDeskphone();
  // Set by the connecting thread and polled by this one, hence atomic.
  std::atomic<bool> started{false};
  factory->prepareDp = [&](fakes::RecordingDPService& s) {
    // The code expected at the end, eUnknownFailure, comes from this scripted result and not from
    // the cancellation itself.
    s.startResult = 1;
    s.setStartHook([&s, &started] {
      // Raised before the wait begins, otherwise the test thread would go on polling until the
      // wait ran out after 60000 ms.
      started = true;
      s.waitForCancel(60000);
    });
  };
  Conn::ConnectionFailureCode result = Conn::eNoError;
  std::thread connecting([&] { result = connectDeskphone(); });
  while (!started) std::this_thread::yield();
  EXPECT_TRUE(manager->disconnect());
  connecting.join();
  EXPECT_EQ(Conn::eUnknownFailure, result);
  // The 0 is the reset before the start and the 1 comes from the disconnect. It arrives while the
  // start is still waiting, so the disconnect must not wait for the connect to finish first.
  EXPECT_THAT(serviceCalls("dp.setCancelRequested"), ElementsAre("dp.setCancelRequested(0)", "dp.setCancelRequested(1)"));
  expectDisconnected();
}

// Holds the first queued event's thread (a connect that has just reported eRegistering and
// is about to authenticate) until released.
class GateHandler : public EventHandler {
 public:
  // Blocks only the first caller. Waiting gives up the mutex, so events queued later from other
  // threads can enter, see reached_ set and return at once instead of being held too.
  void onEventQueued() override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reached_) return;
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  // Returns at once if the gate was reached earlier, since the flag and not the notification is
  // what counts.
  void waitUntilReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return reached_; });
  }
  // Sets the flag under the mutex so the waiting thread cannot miss it between its check and its
  // wait.
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // Used for both directions, reached and released, which is why every change wakes all waiters
  // and each wait has its own condition.
  std::condition_variable changed_;
  bool reached_ = false;
  bool released_ = false;
};

TEST_F(ConnectionTest, DisconnectWhileAConnectIsAboutToAuthenticateDoesNotDeadlock) {
  GateHandler gate;
  ASSERT_TRUE(manager->setEventHandler(&gate));
  // The connect below names no device, so it has to authenticate to learn the user's devices. The
  // list makes that step succeed.
  serveDeviceList({{"QNTX", "Soft", kSoftModel}});
  serveSoftphone("QNTX");
  // Its result is not checked because it depends on how the two threads interleave. What must hold
  // is that both calls return and the manager ends disconnected.
  std::thread connecting([&] { manager->connect(Mode::eSoftPhone, "", "", false, nullptr); });
  gate.waitUntilReached();
  // Runs on its own thread because the disconnect may have to wait for the held connect, and this
  // thread must stay free to open the gate.
  std::thread disconnecting([&] { EXPECT_TRUE(manager->disconnect()); });
  // Let the disconnect reach its locks before the connect goes on to authenticate.
  while (!log.contains("disconnect()")) std::this_thread::yield();
  // The log entry appears before the locks are taken and nothing shows when they have been
  // reached, so a short pause makes the critical overlap likely.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gate.release();
  // If the two calls locked each other out, the test would hang in these joins instead of failing
  // a check.
  connecting.join();
  disconnecting.join();
  expectDisconnected();
  // The gate is a local object and the manager outlives it, so it must be removed before the test
  // ends.
  EXPECT_TRUE(manager->setEventHandler(nullptr));
}

// ---- Choosing the softphone and the CTI servers ----

TEST_F(ConnectionTest, WithoutADeviceNameTheUsersFirstSoftphoneIsChosen) {
  // The desk phone comes first and a second softphone last, so picking by position alone or taking
  // the last match would both give the wrong device.
  serveDeviceList({{"SEPDESK", "Desk", kDeskModel}, {"TCTPHONE", "Soft", kSoftModel}, {"ZZSOFT", "Soft", kSoftModel}});
  serveSoftphone("TCTPHONE");
  EXPECT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "", "", false, nullptr));
  EXPECT_EQ("TCTPHONE", manager->getPreferredDeviceName());
  // The host never called authenticate here; the connect did so on its own to get the device list.
  EXPECT_EQ(AuthenticationStatusEnum::eAuthenticated, manager->getAuthenticationStatus());
  // The lines of the record come from its configuration.
  EXPECT_THAT(manager->getPhoneInfo("TCTPHONE")->getLineDNs(), ElementsAre("4001", "4002", "4003"));
}

// A server whose soft clients are not in the built-in (neutral) list: the list file in the
// configuration folder names them.
TEST_F(ConnectionTest, WithoutADeviceNameTheSoftClientNamedInTheModelFileIsChosen) {
  peers::TempDir config;
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable. The pointer itself is later used only to tell an unset variable from an empty one.
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // The lists are read again after every change to the folder or the file, since changing the
  // environment alone does not alter what is already loaded.
  PhoneModelLists::reload();
  serveDeviceList({{"SEPDESK", "Desk", kDeskModel}, {"LABSOFT", "Soft", "Lab soft client"}});
  serveSoftphone("LABSOFT");
  // The same devices and the same call are tried before and after the file is written, so the file
  // alone accounts for the different outcome.
  EXPECT_EQ(Conn::eNoDeviceNameConfigured, manager->connect(Mode::eSoftPhone, "", "", false, nullptr))
      << "no soft client among the user's devices";

  ASSERT_EQ(0, ::mkdir((config.path() + "/sprocall").c_str(), 0700));
  // The folder must exist before this write. The first line is a comment and the second gives the
  // model exactly as the device list spells it.
  config.write("sprocall/soft-client-models", "# the lab cluster's soft clients\nLab soft client\n");
  PhoneModelLists::reload();
  EXPECT_EQ(Conn::eNoError, manager->connect(Mode::eSoftPhone, "", "", false, nullptr));
  EXPECT_EQ("LABSOFT", manager->getPreferredDeviceName());

  if (oldConfig)
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  // Reloaded once more after the variable is restored, so that the lab model does not stay in the
  // lists for the tests that follow.
  PhoneModelLists::reload();
}

// With no records at all the code is the same as with records that hold no softphone, so a host
// cannot tell the two apart by the code.
TEST_F(ConnectionTest, WithoutADeviceNameOrRecordsThereIsNothingToConnect) {
  manager->setLocalIpAddressAndGateway("10.1.2.3", "");
  EXPECT_EQ(Conn::eNoDeviceNameConfigured, manager->connect(Mode::eSoftPhone, "", "", false, nullptr));
  EXPECT_TRUE(log.contains("Failed to connect due to : eNoDeviceNameConfigured"));
}

TEST_F(ConnectionTest, AuthenticationFailuresDuringConnectMapToConnectionCodes) {
  // The replies cover a refused login, a server error, connection failures and two successful
  // answers with bad content. An empty body and a body that is not the expected answer have
  // separate codes.
  const struct {
    HttpScript::Reply reply;
    Conn::ConnectionFailureCode code;
  } cases[] = {
      {HttpScript::status(401), Conn::eCredentialsRejected},
      {HttpScript::status(500), Conn::eAuthCouldNotConnect},
      {HttpScript::failure(HttpResponseEnum::eFailedToValidateServerCert), Conn::eAuthServerCertificateRejected},
      {HttpScript::ok(""), Conn::eAuthResponseEmpty},
      {HttpScript::ok("<x/>"), Conn::eAuthResponseInvalid},
      {HttpScript::failure(HttpResponseEnum::eCouldNotResolveHost), Conn::eAuthCouldNotResolveHost},
      {HttpScript::failure(HttpResponseEnum::eCouldNotResolveProxy), Conn::eAuthCouldNotResolveProxy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Conn::toString(c.code));
    // A new manager starts without devices or a login from the case before, so each connect has to
    // authenticate again.
    dropManager();
    makeManager();
    manager->setLocalIpAddressAndGateway("10.1.2.3", "");
    manager->setAuthenticationCredentials("alice", "pw-1");
    manager->setPlorixServers("plx-a");
    // The script outlives the manager, so the previous reply for this address is removed before
    // the new one is added.
    script->clear(plorixUrl("plx-a"));
    script->reply(plorixUrl("plx-a"), c.reply);
    // The blank device name is what makes the connect authenticate. With a name given it would go
    // straight to the configuration download.
    EXPECT_EQ(c.code, manager->connect(Mode::eSoftPhone, "", "", false, nullptr));
    EXPECT_TRUE(log.contains("doConnect() failed - Could not authenticate!"));
  }
}

TEST_F(ConnectionTest, DownloadFailuresDuringConnectMapToConnectionCodes) {
  const struct {
    // The cases are a file the server does not have, one that arrives but cannot be used, and one
    // that needs a storage helper the manager was not given.
    HttpScript::Reply reply;
    Conn::ConnectionFailureCode code;
  } cases[] = {
      {HttpScript::status(404), Conn::eTftpCouldNotConnect},
      {HttpScript::ok("<device><fullConfig>true</fullConfig></device>"), Conn::eTftpFileInvalid},
      {HttpScript::ok(testData("softphone_short.cnf.xml")), Conn::eRequireStorageHelper},
  };
  serveSoftphone("QNTX");
  for (const auto& c : cases) {
    SCOPED_TRACE(Conn::toString(c.code));
    script->clear(configUrl("tftp-a", "QNTX"));
    script->reply(configUrl("tftp-a", "QNTX"), c.reply);
    EXPECT_EQ(c.code, connectSoftphone());
    EXPECT_TRUE(log.contains("doConnect() returnCode : " + Conn::toString(c.code)));
    expectDisconnected();
  }
}

TEST_F(ConnectionTest, CtiServersComeFromTheConfigurationsWhenLoadBalancing) {
  readyForDeskphone();
  // Replaces the server set by the ready helper, so the name seen by the service can be traced to
  // this call.
  manager->setCTIServers("cti-default");
  // Without load balancing the configured servers are used as they are.
  ASSERT_EQ(Conn::eNoError, connectDeskphone("SEPX"));
  EXPECT_THAT(factory->dp()->servers, ElementsAre("cti-default"));
  manager->disconnect();

  manager->setCTILoadBalancingMode(true);
  manager->setTFTPServers("tftp-a");
  // Two servers are named in this configuration and cti-default is not among them, so the list
  // handed to the service shows where it came from.
  script->reply(configUrl("tftp-a", "SEPX"), HttpScript::ok(deskphoneConfig()));
  ASSERT_EQ(Conn::eNoError, connectDeskphone("SEPX"));
  EXPECT_THAT(factory->dp()->servers, ElementsAre("cc1.example.net", "cc2.example.net"));
  EXPECT_TRUE(log.contains("Obtained CTI servers from deskphone config (cc1.example.net, cc2.example.net)"));
  // The downloaded configuration was kept as the host's.
  EXPECT_EQ(PhoneConfigStatusEnum::eCachedConfig, manager->getPhoneInfo("SEPX")->getConfigStatus());
  manager->disconnect();

  // A desk phone whose configuration cannot be had: the user's softphone's configuration names
  // them.
  serveDeviceList({{"QNTSOFT", "Soft", kSoftModel}});
  // Loads the user's device records ahead of the connect. SEPNONE is not among them, and QNTSOFT
  // is the softphone whose configuration is used in its place.
  ASSERT_EQ(AuthenticationFailureCodeType::eNoError, manager->authenticate());
  script->reply(configUrl("tftp-a", "QNTSOFT"), HttpScript::ok(softphoneConfig()));
  ASSERT_EQ(Conn::eNoError, connectDeskphone("SEPNONE"));
  // Three servers instead of two, the last given as an address, which sets the softphone's list
  // apart from the one in the desk phone's configuration.
  EXPECT_THAT(factory->dp()->servers, ElementsAre("cc1.example.net", "cc2.example.net", "10.0.0.13"));
  EXPECT_TRUE(log.contains("Fetch SoftPhone Device Config result=eNoError"));
  EXPECT_TRUE(log.contains("Obtained CTI servers from softphone config (cc1.example.net, cc2.example.net, 10.0.0.13)"));
}

// No configuration is scripted, so both lookups come up empty. The connect still succeeds with the
// default cti-a and logs a warning; only when the defaults are missing too is it refused.
TEST_F(ConnectionTest, CtiServersFallBackToTheDefaultsWhenNoConfigurationNamesThem) {
  readyForDeskphone();
  manager->setCTILoadBalancingMode(true);
  ASSERT_EQ(Conn::eNoError, connectDeskphone("SEPX"));
  EXPECT_THAT(factory->dp()->servers, ElementsAre("cti-a"));
  EXPECT_TRUE(log.contains("Using default set of CTI servers, even though load balancing is enabled",
                           NUVLogLevel_Warning));
}

// ---- The media policy a new service starts from ----

TEST_F(ConnectionTest, NewServicesStartFromTheManagersMediaPolicy) {
  // All settings are made before any service exists, so the manager has to store them and apply
  // them to each service it creates. The values differ from the defaults seen in the earlier
  // tests.
  manager->setMediaCodecWhitelist({MediaCodec::G722, MediaCodec::H264});
  manager->setTxResolutionWhitelistMain(Resolution(640, 360));
  manager->setPreferredAspectRatio(4, 3);
  manager->setDscpEnabled(false);
  // Given in kilobits per second, while the media configuration holds bits per second, so 512 is
  // expected as 512000 and the 1500 below as 1500000.
  manager->setFastNetworkAdaptationPolicy(true, 512);
  manager->setMoveAudioPortOnVideoCallPolicy(false);
  manager->setAudioCallPortRange(10000, 10999);
  manager->setVideoCallPortRange(20000, 20999, 30000, 30999);
  manager->setDefaultTxMaxBandwidthKbps(1500);
  manager->setFlowgridClientModel("Model 9");
  manager->setFlowgridClientVersion("1.2.3");
  manager->setFlowgridEnabled(false);
  ASSERT_TRUE(manager->setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 0, 0, 0, 1, -1));
  ASSERT_TRUE(manager->setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY));
  // Set for the desk phone only. The softphone is therefore still created with
  // usePhoneConfigSetting, and only the desk phone service gets disabled.
  ASSERT_TRUE(manager->setVideoPolicy(Mode::eDeskPhone, VideoPolicyEnum::disabled));

  serveSoftphone("QNTX");
  ASSERT_EQ(Conn::eNoError, connectSoftphone());
  // The 0 is the disabled Flowgrid flag, followed by model and version. The last argument is empty
  // because this test sets no MAC address.
  EXPECT_THAT(serviceCalls("factory."),
              ElementsAre("factory.createTOVAKService(CC_SDP_DIRECTION_RECVONLY, usePhoneConfigSetting, 0, Model 9, "
                          "1.2.3, )"));
  EXPECT_THAT(serviceCalls("tovak.setAudioCallPortRange"), ElementsAre("tovak.setAudioCallPortRange(10000, 10999)"));
  EXPECT_THAT(serviceCalls("tovak.setVideoCallPortRange"),
              ElementsAre("tovak.setVideoCallPortRange(20000, 20999, 30000, 30999)"));
  const MediaConfiguration& soft = factory->tovak()->media;
  EXPECT_THAT(soft.getMediaCodecWhitelist(), ElementsAre(MediaCodec::G722, MediaCodec::H264));
  ASSERT_EQ(1u, soft.getTxResolutionWhitelistMain().size());
  EXPECT_EQ(640u, soft.getTxResolutionWhitelistMain()[0].width);
  EXPECT_EQ(std::make_pair(4u, 3u), soft.getPreferredAspectRatio());
  EXPECT_FALSE(soft.getDscpEnabled());
  EXPECT_TRUE(soft.getFastNetworkAdaptationPolicy());
  EXPECT_EQ(512000, soft.getFastNetworkAdaptationBandwidth().value());
  EXPECT_FALSE(soft.getMoveAudioPortOnVideoCallPolicy());
  EXPECT_EQ(1500000, soft.getDefaultTxMaxBandwidth().value());
  // The same manager goes on to the desk phone, so the second half also shows that the policy
  // survives a disconnect.
  manager->disconnect();

  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, connectDeskphone());
  // The log holds the softphone's creation as well, so the last factory call is the one to look
  // at.
  EXPECT_EQ("factory.createDPService(CC_SDP_DIRECTION_RECVONLY, disabled)", serviceCalls("factory.").back());
  const MediaConfiguration& desk = factory->dp()->media;
  EXPECT_EQ("Model 9", desk.getFlowGridClientModel());
  EXPECT_EQ("1.2.3", desk.getFlowGridClientVersion());
  EXPECT_FALSE(desk.getFlowGridEnabled());
  EXPECT_EQ(MediaConfiguration::PortRange(20000, 20999), desk.getVideoCallVideoPortRange());
  // The audio range set above went to the softphone service but is not passed to the desk phone,
  // which keeps 0 to 0 while still receiving the video range.
  EXPECT_EQ(MediaConfiguration::PortRange(0, 0), desk.getAudioCallPortRange());
  EXPECT_TRUE(desk.getMoveAudioPortOnVideoCallPolicy());  // not the desk phone's business
  EXPECT_EQ(1500000, desk.getDefaultTxMaxBandwidth().value());
}

}  // namespace
