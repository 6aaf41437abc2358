// The call-control manager in desk-phone mode, against the CTI server simulator: the phone's
// calls reach the manager's observers, a server drop keeps the host's device and line, phones
// are reported found and updated, and login failures give their connection codes.

#include <gtest/gtest.h>

#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CallControlManager.h"
#include "callcontrol/src/callcontrol/CallControlServiceFactory.h"
#include "deskphonewrapper/DPService.h"
#include "deskphonewrapper/tests/DeskPhoneCallRig.h"
#include "host/services/ServiceFactory.h"

using namespace nuv::ecc;

namespace {

// Drives a CallControlManager through login, calls and a reconnect against a server simulated in
// the same process. Each test builds its own ManagerCallRig, which scripts one phone, installs a
// factory with short waits and registers the observers. The test then connects, has the script
// send events where it needs them, and waits on the observers before comparing what they recorded.
// Changes to the scenario or the waits are made before connect, since the login depends on them.
// PhoneEvents guards its list with a mutex, so events may arrive on another thread while a test
// waits or takes a copy.
class PhoneEvents : public Phone_Observer {
 public:
  void onPhoneEvent(PhoneEventType::PhoneEvent e, std::shared_ptr<PhoneInfo> info) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Event and name are stored as one string, such as "eFound SEP0001", which the tests compare
    // whole. A null info leaves the name empty but keeps the space.
    events_.push_back(PhoneEventType::toString(e) + " " + (info ? info->getName() : ""));
    changed_.notify_all();
  }
  bool waitFor(const std::string& e) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before the first wait, so an event that arrived earlier counts too.
    // After ten seconds without a match the result is false.
    return changed_.wait_for(lock, std::chrono::seconds(10),
                             [&] { return std::find(events_.begin(), events_.end(), e) != events_.end(); });
  }
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// The program's factory, with the login's waits for devices, opens, the line's service and the
// remote destination shortened, so failures that end by a time-out end quickly. A test whose
// server never answers one step shortens that step's wait further: it runs out in any case.
class ShortWaitServiceFactory : public ServiceFactory {
 public:
  ShortWaitServiceFactory() {
    timeouts.devicesMs = timeouts.openDeviceMs = timeouts.openLineMs = timeouts.activateRdMs =
        timeouts.lineInServiceMs = 2000;
    timeouts.retrySpacerMs = 50;
  }
  std::shared_ptr<CC_DPService> createDPService(MediaProvider* provider, cc_sdp_direction_t preference,
                                                VideoPolicyEnum::VideoPolicy policy) override {
    auto service = ServiceFactory::createDPService(provider, preference, policy);
    // Only a desk-phone service takes these waits; any other kind, or null, fails the cast and is
    // returned as the base factory made it. The waits are read here, so tests change them before
    // the service is created.
    if (auto dp = std::dynamic_pointer_cast<deskphone::CC_DPService>(service)) dp->setTimeouts(timeouts);
    return service;
  }
  DeskPhoneConnectionContext::Timeouts timeouts;
};

// The wait of a step the server never answers.
constexpr int kUnansweredStepMs = 50;

struct ManagerCallRig {
  ManagerCallRig() : script(sim) {
    ctisim::DeviceSpec d;
    d.name = "SEP0001";
    d.model = 503;
    d.lines = {ctisim::LineSpec{"1001", 4, "8000"}};
    script.scenario().devices = {d};
    // The factory is installed before the manager is created, so that the services made for it get
    // the short waits.
    CallControlServiceFactory::install(factory);
    manager = CallControlManager::create(nullptr);
    manager->setLocalIpAddressAndGateway("10.1.2.3", "10.1.2.1");
    manager->setCTIServers(sim.address());
    manager->setAuthenticationCredentials("user1", "secret1");
    // The observers are passed as raw pointers to members of the rig, so the destructor has to
    // remove them while they still exist.
    manager->addCC_Observer(&calls);
    manager->addConnectionStatusObserver(&calls);
    manager->addPhone_Observer(&phones);
  }
  ~ManagerCallRig() {
    // The manager disconnects while the simulator is still up, then lets go of the observers and
    // is released; only after that do the factory and the server go.
    manager->disconnect();
    manager->removeCC_Observer(&calls);
    manager->removeConnectionStatusObserver(&calls);
    manager->removePhone_Observer(&phones);
    manager.reset();
    CallControlServiceFactory::install(nullptr);
    sim.shutdown();
  }
  ConnectionFailureCodeEnum::ConnectionFailureCode connect(const std::string& device = "",
                                                           CallControlModeEnum::CallControlMode mode =
                                                               CallControlModeEnum::eDeskPhone,
                                                           const std::string& line = "") {
    return manager->connect(mode, device, line, false, nullptr);
  }
  void newCall(int callId, int state) {
    NewCallEvent ev(ctisim::lineHandleOf(0, 0));
    // callState builds the same line handle and CallHandle(3, callId), so a later state change
    // refers to this call. For callId 7 the handles are (3, 7) and, globally, (4, 107).
    ev.callHandle = CallHandle(3, callId);
    ev.globalCallHandle = GlobalCallHandle(4, 100 + callId);
    ev.state = state;
    ev.origin = 1;
    ev.callingPartyNumber = "5000";
    ev.calledPartyNumber = "1001";
    ev.callingNamePi = ev.callingNumberPi = ev.calledNamePi = ev.calledNumberPi = true;
    ev.takeUpCall = true;
    script.send(ev);
  }
  void callState(int callId, int state) {
    CallStateChangedEvent ev;
    ev.lineHandle = ctisim::lineHandleOf(0, 0);
    ev.callHandle = CallHandle(3, callId);
    ev.state = state;
    script.send(ev);
  }

  // Must stay ahead of script, whose constructor takes it: members are built in this order and
  // destroyed in reverse.
  ctisim::CtiServerSimulator sim;
  ctisim::PhoneServerScript script;
  dptest::CallObserver calls;
  PhoneEvents phones;
  std::shared_ptr<ShortWaitServiceFactory> factory = std::make_shared<ShortWaitServiceFactory>();
  std::shared_ptr<CallControlManager> manager;
};

TEST(DeskPhoneManager, AnIncomingCallIsCreatedChangesStateAndIsDestroyed) {
  ManagerCallRig rig;
  ASSERT_EQ(rig.connect(), ConnectionFailureCodeEnum::eNoError);
  rig.newCall(7, 3);
  // Waiting here keeps the two state changes apart. The 3 sent above is reported as RingIn, and
  // the 1 sent next as OnHook.
  ASSERT_TRUE(rig.calls.waitForState(CC_CallStateEnum::RingIn));
  rig.callState(7, 1);
  ASSERT_TRUE(rig.calls.waitFor(CC_CallEventEnum::evDestroyed));
  auto records = rig.calls.calls();
  // Stops the test on a wrong count, because the checks below index up to records[3].
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].event, CC_CallEventEnum::evCreated);
  EXPECT_EQ(records[1].event, CC_CallEventEnum::evStateChanged);
  // Read after the call has ended, this must still say RingIn, so a record's info has to keep the
  // state of its own event and not the latest one.
  EXPECT_EQ(records[1].info->getCallState(), CC_CallStateEnum::RingIn);
  EXPECT_EQ(records[2].event, CC_CallEventEnum::evStateChanged);
  EXPECT_EQ(records[2].info->getCallState(), CC_CallStateEnum::OnHook);
  EXPECT_EQ(records[3].event, CC_CallEventEnum::evDestroyed);
  for (auto& r : records) EXPECT_EQ(r.call.get(), records[0].call.get());
}

TEST(DeskPhoneManager, AServerDropReconnectsKeepingTheHostsDeviceAndLine) {
  ManagerCallRig rig;
  ASSERT_EQ(rig.connect(), ConnectionFailureCodeEnum::eNoError);
  // Holding this pointer through the drop keeps the first device object alive, so a replacement
  // could not reuse its address and the pointer comparison below proves identity. The same goes
  // for the line.
  auto device = rig.manager->getActiveDevice();
  ASSERT_NE(device, nullptr);
  auto line = device->getDeviceInfo()->getLines().at(0);
  rig.sim.dropClient();
  // The login has already brought one eReady, so waiting for just one could succeed before the
  // reconnect.
  ASSERT_TRUE(rig.calls.waitForStatus(ConnectionStatusEnum::eReady, 2));
  auto after = rig.manager->getActiveDevice();
  EXPECT_EQ(after.get(), device.get());
  ASSERT_EQ(after->getDeviceInfo()->getLines().size(), 1u);
  EXPECT_EQ(after->getDeviceInfo()->getLines()[0].get(), line.get());
  EXPECT_EQ(rig.manager->getConnectionStatus(), ConnectionStatusEnum::eReady);
}

TEST(DeskPhoneManager, ThePhoneIsFoundThenUpdated) {
  ManagerCallRig rig;
  ASSERT_EQ(rig.connect(), ConnectionFailureCodeEnum::eNoError);
  ASSERT_TRUE(rig.phones.waitFor("eFound SEP0001"));
  ASSERT_TRUE(rig.phones.waitFor("eUpdated SEP0001"));
  auto events = rig.phones.all();
  EXPECT_EQ(events.front(), "eFound SEP0001");
  // Only eFound is limited to one; the number of updates is left open.
  EXPECT_EQ(std::count(events.begin(), events.end(), "eFound SEP0001"), 1);
}

// Every device-registration code the CTI server can bring about. 33 (device already
// registered) has no cause in desk-phone mode: a CTI server lets several clients control one
// phone, so the login never reports it.
TEST(DeskPhoneManager, LoginFailuresGiveTheirConnectionCodes) {
  using Conn = ConnectionFailureCodeEnum;
  const auto deskPhone = CallControlModeEnum::eDeskPhone;
  const auto zarvo = CallControlModeEnum::eZarvo;
  // setUp changes a fresh rig before connect; device, mode and line are then passed to connect,
  // which must return code.
  struct Case {
    const char* name;
    std::function<void(ManagerCallRig&)> setUp;
    std::string device;
    std::string line;
    CallControlModeEnum::CallControlMode mode;
    Conn::ConnectionFailureCode code;
  };
  // Turns the rig's only phone into one that offers the given remote destinations; an empty list
  // makes the login fail for want of one.
  auto remotePhone = [](ManagerCallRig& r, std::vector<ctisim::RemoteDestinationSpec> destinations) {
    r.script.scenario().devices[0].model = 635;
    r.script.scenario().devices[0].remoteDestinations = std::move(destinations);
    // Remote destinations come with the devices only in the newest protocol's discovery.
    r.script.scenario().serverVersion = 0xE0000;
    r.script.scenario().discovery = ctisim::Discovery::kAllDevices;
  };
  const std::vector<Case> cases = {
      {"line opens but never comes into service",
       [](ManagerCallRig& r) {
         // Device and line opens are still answered, so the login gets as far as the wait for
         // service, cut here from 2000 ms to 50.
         r.script.scenario().sendLineInService = false;
         r.factory->timeouts.lineInServiceMs = kUnansweredStepMs;
       },
       "", "", deskPhone, Conn::eDeviceRegTimedOut},
      {"unreachable server", [](ManagerCallRig& r) { r.sim.setRefuseConnections(true); }, "", "", deskPhone,
       Conn::eDeviceRegCouldNotConnect},
      {"no devices",
       [](ManagerCallRig& r) {
         r.script.scenario().devices.clear();
         r.factory->timeouts.devicesMs = kUnansweredStepMs;
       },
       "", "", deskPhone, Conn::eDeviceRegNoDevicesFound},
      {"refused credentials",
       [](ManagerCallRig& r) { r.script.scenario().openResult = CDPProvider::kInvalidCredentials; }, "", "", deskPhone,
       Conn::eDeviceRegAuthenticationFailure},
      {"log-in refused for another reason",
       [](ManagerCallRig& r) { r.script.scenario().openResult = static_cast<int>(0x8CCC0061u); }, "", "",
       deskPhone, Conn::eServerError},
      {"preferred device missing", [](ManagerCallRig& r) { r.factory->timeouts.devicesMs = kUnansweredStepMs; },
       "SEP0099", "", deskPhone, Conn::eDeviceRegSelectedDeviceNotFound},
      {"preferred line missing", [](ManagerCallRig&) {}, "SEP0001", "1999", deskPhone,
       Conn::eDeviceRegSelectedLineNotFound},
      {"device open unanswered",
       [](ManagerCallRig& r) {
         r.script.scenario().answerDeviceOpen = false;
         r.factory->timeouts.openDeviceMs = kUnansweredStepMs;
       },
       "", "", deskPhone, Conn::eDeviceRegCouldNotOpenDevice},
      {"line open unanswered",
       [](ManagerCallRig& r) {
         // The device open is still answered, unlike in the case before, so the failure belongs to
         // the line.
         r.script.scenario().answerLineOpen = false;
         r.factory->timeouts.openLineMs = kUnansweredStepMs;
       },
       "", "", deskPhone, Conn::eDeviceRegCouldNotOpenLine},
      {"no remote destination", [&](ManagerCallRig& r) { remotePhone(r, {}); }, "", "", zarvo,
       Conn::eNoRemoteDestinationAvailable},
      {"remote destination activation unanswered",
       [&](ManagerCallRig& r) {
         // One destination is enough to get past the failure of the previous case, so the login
         // goes on to the activation and fails there.
         remotePhone(r, {{"Mobile one", "5551234", false}});
         r.factory->timeouts.activateRdMs = kUnansweredStepMs;
       },
       "", "", zarvo,
       Conn::eCouldNotActivateRemoteDestination},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case keeps one case's scenario and waits from leaking into the next.
    ManagerCallRig rig;
    c.setUp(rig);
    EXPECT_EQ(rig.connect(c.device, c.mode, c.line), c.code);
    // A failed login must also leave the manager without a mode or an active device. These are
    // EXPECTs, so the remaining cases still run after a mismatch.
    EXPECT_EQ(rig.manager->getCallControlMode(), CallControlModeEnum::eNoMode);
    EXPECT_EQ(rig.manager->getActiveDevice(), nullptr);
  }
}

}  // namespace
