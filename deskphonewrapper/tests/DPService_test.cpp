/*
 * Runs the desk-phone service against a simulated CTI server and checks what its callers and
 * observers get to see. A test builds a ServiceRig, which scripts one phone with two lines and
 * configures the service but does not start it, so the scenario can still be changed before
 * start(). The result of start() comes back as a code, while later changes, such as a reconnect,
 * arrive through Observers. That class turns events into text under a mutex, and tests either
 * count the texts or wait until the n-th one has arrived.
 */
#include "deskphonewrapper/DPService.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "config/CredentialsHelperImpl.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;
using nuv::ecc::CC_DeviceEventEnum;
using nuv::ecc::CC_LineEventEnum;
using nuv::ecc::ConnectionStatusEnum;
using nuv::ecc::PhoneEventType;
using nuv::ecc::ServiceStateType;
using nuv::ecc::DeskPhoneConnectionContext;
using Service = nuv::ecc::deskphone::CC_DPService;
using Timeouts = nuv::ecc::DeskPhoneConnectionContext::Timeouts;

namespace {

/// Records every observer call as a short text.
class Observers : public nuv::ecc::CC_Observer,
                  public nuv::ecc::ConnectionStatusObserver,
                  public nuv::ecc::Phone_Observer {
 public:
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent e, std::shared_ptr<nuv::ecc::CC_Device> d,
                     std::shared_ptr<nuv::ecc::CC_DeviceInfo>) override {
    // add() locks mutex_ itself, and a std::mutex must not be locked twice by one thread, so the
    // lock for devices_ is taken only after add() has returned. The text therefore becomes
    // visible, and wakes waiters, slightly before the address is stored.
    add("device " + CC_DeviceEventEnum::toString(e));
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.push_back(d.get());
  }
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<nuv::ecc::CC_Device>,
                      std::shared_ptr<nuv::ecc::CC_FeatureInfo>) override {}
  void onLineEvent(CC_LineEventEnum::CC_LineEvent e, std::shared_ptr<nuv::ecc::CC_Line> l,
                   std::shared_ptr<nuv::ecc::CC_LineInfo>) override {
    // Same order as in onDeviceEvent: the text first, under add()'s own lock, then the address
    // under a second one.
    add("line " + CC_LineEventEnum::toString(e));
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(l.get());
  }
  void onCallEvent(nuv::ecc::CC_CallEventEnum::CC_CallEvent, std::shared_ptr<nuv::ecc::CC_Call>,
                   std::shared_ptr<nuv::ecc::CC_CallInfo>) override {}
  void onConnectionStatusChange(ConnectionStatusEnum::ConnectionStatus s) override {
    add("status " + ConnectionStatusEnum::toString(s));
  }
  void onPhoneEvent(PhoneEventType::PhoneEvent e, std::shared_ptr<nuv::ecc::PhoneInfo> info) override {
    add("phone " + PhoneEventType::toString(e) + " " + info->getName());
  }
  std::vector<std::string> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  int count(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), e));
  }
  // Counts over everything recorded since construction, not just what arrives after the call. An
  // event that came earlier satisfies the wait at once, so waiting for a repeat needs n = 2.
  // Returns false when ms runs out first.
  bool waitFor(const std::string& e, int n = 1, int ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return std::count(events_.begin(), events_.end(), e) >= n; });
  }
  // Addresses for comparing identity only. They keep no object alive, so they must not be
  // dereferenced.
  std::vector<void*> devices_, lines_;

 private:
  // The one place that appends to events_. It notifies on every event, whatever its text, because
  // waiters look for different texts and each rechecks its own count.
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// Gives every login step 1.5 s, so that a step that fails by running out does not hold up the run,
// and 50 ms between retries.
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

struct ServiceRig {
  ServiceRig() : script(sim), service(std::make_shared<Service>(nullptr, CC_SDP_DIRECTION_SENDRECV,
                                                                 nuv::ecc::VideoPolicyEnum::usePhoneConfigSetting)) {
    DeviceSpec d;
    d.name = "SEP0001";
    d.model = 503;
    // Two lines make the choice visible: with no preferred line set, the service ends up with
    // "1001" alone.
    d.lines = {LineSpec{"1001", 4, "8000"}, LineSpec{"1002", 2, ""}};
    script.scenario().devices = {d};
    service->setTimeouts(shortTimeouts());
    service->init();
    service->setServers({sim.address()});
    service->setCredentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("user1", "secret1"));
    service->setNetworkAvailable(true);
    // The observers are added before any test calls start(), so even the first status of a login
    // is recorded.
    service->addCC_Observer(&observers);
    service->addConnectionStatusObserver(&observers);
    service->addPhone_Observer(&observers);
  }
  /// Shortens the wait of a step the server will not answer.
  void unanswered(int Timeouts::*step) {
    // Starts again from shortTimeouts(), not from what the service has now, so a second call would
    // put the first shortened step back to 1500 ms.
    Timeouts t = shortTimeouts();
    t.*step = 50;  // it runs out in any case
    service->setTimeouts(t);
  }
  // The observers stay registered during destroy(), so anything it reports still reaches a live
  // object. The service is released before the simulator shuts down, so that it does not outlive
  // the server it talks to.
  ~ServiceRig() {
    service->destroy();
    service->removeCC_Observer(&observers);
    service->removeConnectionStatusObserver(&observers);
    service->removePhone_Observer(&observers);
    service.reset();
    sim.shutdown();
  }
  // Declaration order matters: script is constructed from sim, so sim must come first. Members are
  // destroyed in reverse, which keeps sim alive until script has gone.
  CtiServerSimulator sim;
  PhoneServerScript script;
  Observers observers;
  std::shared_ptr<Service> service;
};

TEST(CC_DPService, StartReturnsZeroOnceTheLineIsInServiceAndTellsReady) {
  ServiceRig rig;
  ASSERT_EQ(rig.service->start(), 0);
  EXPECT_TRUE(rig.service->isStarted());
  EXPECT_EQ(rig.service->getConnectionStatus(), ConnectionStatusEnum::eReady);
  EXPECT_EQ(rig.service->getLastSuccessfulServer(), rig.sim.address());
  auto device = rig.service->getActiveDevice();
  ASSERT_NE(device, nullptr);
  auto info = device->getDeviceInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getDeviceName(), "SEP0001");
  // The scripted phone has two lines, but the device lists just the one that was opened.
  ASSERT_EQ(info->getLines().size(), 1u);
  EXPECT_EQ(info->getLines()[0]->getLineInfo()->getNumber(), "1001");
  EXPECT_TRUE(info->getLines()[0]->getLineInfo()->getRegState());
  auto events = rig.observers.all();
  // Registering has to come before all other events, device and line creation included. The counts
  // below then show that a plain login tells Ready once and creates each object once.
  EXPECT_EQ(events.front(), "status " + ConnectionStatusEnum::toString(ConnectionStatusEnum::eRegistering));
  EXPECT_EQ(rig.observers.count("status " + ConnectionStatusEnum::toString(ConnectionStatusEnum::eReady)), 1);
  EXPECT_EQ(rig.observers.count("device evCreated"), 1);
  EXPECT_EQ(rig.observers.count("line evCreated"), 1);
  // Checks for at least one report, so a phone that is reported as found more than once still
  // passes.
  EXPECT_GE(rig.observers.count("phone eFound SEP0001"), 1);
}

TEST(CC_DPService, LoginFailuresGiveTheirStartCodes) {
  // setUp runs on a fully configured rig just before start(), so it can change the server's
  // script, the simulator or the service's own settings. code is the exact value start() must
  // return.
  struct Case {
    const char* name;
    std::function<void(ServiceRig&)> setUp;
    int code;
  };
  const std::vector<Case> cases = {
      {"refused credentials", [](ServiceRig& r) { r.script.scenario().openResult = CDPProvider::kInvalidCredentials; }, 6},
      {"log-in refused for another reason",
       [](ServiceRig& r) { r.script.scenario().openResult = static_cast<int>(0x8CCC0061u); }, 13},
      {"unreachable server", [](ServiceRig& r) { r.sim.setRefuseConnections(true); }, 4},
      // A step the server never answers (here: no device, or none of the name, ever comes):
      // its wait runs out in any case, so it gets no more than a moment.
      {"no devices", [](ServiceRig& r) { r.script.scenario().devices.clear();
                                        // With the list empty, the wait for devices can only run
                                        // out. devicesMs drops from 1500 to 50 while the other
                                        // steps keep 1500, and start() gives 5.
                                        r.unanswered(&Timeouts::devicesMs); }, 5},
      {"preferred device missing", [](ServiceRig& r) { r.service->setPreferredDevice("SEP0099");
                                                      // The same wait runs out here, but a phone did
                                                      // arrive under another name, so the code is 7
                                                      // instead of 5.
                                                      r.unanswered(&Timeouts::devicesMs); }, 7},
      {"preferred line missing", [](ServiceRig& r) { r.service->setPreferredDevice("SEP0001");
                                                     // The device exists and its lines are "1001" and
                                                     // "1002", so the login gets past the device and
                                                     // fails on the line with 8.
                                                     r.service->setPreferredLine("1999"); }, 8},
      {"device open unanswered", [](ServiceRig& r) { r.script.scenario().answerDeviceOpen = false;
                                                    r.unanswered(&Timeouts::openDeviceMs); }, 9},
      {"line open unanswered", [](ServiceRig& r) { r.script.scenario().answerLineOpen = false;
                                                  r.unanswered(&Timeouts::openLineMs); }, 10},
      {"line never in service", [](ServiceRig& r) { r.script.scenario().sendLineInService = false;
                                                   // The line does open in this case. Only the report
                                                   // that it is in service is held back, which is why
                                                   // the code is 2 and not the 10 of an unanswered
                                                   // open.
                                                   r.unanswered(&Timeouts::lineInServiceMs); }, 2},
      {"no servers", [](ServiceRig& r) { r.service->setServers({}); }, 1},
      {"no user name", [](ServiceRig& r) {
         // An empty user name gives the same code as an empty server list, so a caller cannot tell
         // the two apart by the code.
         r.service->setCredentials(std::make_shared<nuv::ecc::CredentialsHelperImpl>("", "x")); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps one case's script, preferences and shortened waits from
    // leaking into the next.
    ServiceRig rig;
    c.setUp(rig);
    EXPECT_EQ(rig.service->start(), c.code);
    // Holds even for the late failures, where the device had already been opened: no failed start
    // leaves an active device behind.
    EXPECT_EQ(rig.service->getActiveDevice(), nullptr);
  }
}

TEST(CC_DPService, AServerDropReconnectsKeepingTheSameDeviceAndLineObjects) {
  ServiceRig rig;
  ASSERT_EQ(rig.service->start(), 0);
  auto device = rig.service->getActiveDevice();
  auto line = device->getDeviceInfo()->getLines().at(0);
  rig.sim.dropClient();
  // start() has already caused one Ready, so the wait is for the second. With n = 1 it would
  // return at once, before the reconnect.
  ASSERT_TRUE(rig.observers.waitFor("status " + ConnectionStatusEnum::toString(ConnectionStatusEnum::eReady), 2));
  auto after = rig.service->getActiveDevice();
  // Compares addresses, not names: callers that hold the device or line from before the drop must
  // be able to go on using them afterwards.
  EXPECT_EQ(after.get(), device.get());
  ASSERT_EQ(after->getDeviceInfo()->getLines().size(), 1u);
  EXPECT_EQ(after->getDeviceInfo()->getLines()[0].get(), line.get());
  EXPECT_TRUE(line->getLineInfo()->getRegState());
}

TEST(CC_DPService, StopMarksEveryPhoneUnknownAndReportsIt) {
  ServiceRig rig;
  ASSERT_EQ(rig.service->start(), 0);
  // The line's in-service report updates the phone's record once.
  ASSERT_TRUE(rig.observers.waitFor("phone eUpdated SEP0001"));
  // The baseline is read only after the in-service update has arrived. Otherwise that update could
  // come in after the count and be taken for the one that stop() causes.
  const int updatedBefore = rig.observers.count("phone eUpdated SEP0001");
  rig.service->stop();
  // The second stop() must add no report, which is why the count below may grow by one and not by
  // two.
  rig.service->stop();
  EXPECT_FALSE(rig.service->isStarted());
  // The phone's record outlives the session: stop() changes its state but does not remove it.
  ASSERT_NE(rig.service->getPhoneInfo("SEP0001"), nullptr);
  EXPECT_EQ(rig.service->getPhoneInfo("SEP0001")->getServiceState(), ServiceStateType::eUnknown);
  EXPECT_EQ(rig.observers.count("phone eUpdated SEP0001"), updatedBefore + 1);
  EXPECT_EQ(rig.service->getConnectionStatus(), ConnectionStatusEnum::eIdle);
}

TEST(CC_DPService, StopBeforeStartAndDestroyTwiceDoNothing) {
  ServiceRig rig;
  rig.service->stop();
  rig.service->destroy();
  // The rig's destructor calls destroy() once more, so the service has to bear a third call as
  // well.
  rig.service->destroy();
  EXPECT_FALSE(rig.service->isStarted());
  EXPECT_TRUE(rig.observers.all().empty());
}

TEST(CC_DPService, DefaultVideoPreferenceRefusesSendOnlyAndNoPreference) {
  ServiceRig rig;
  rig.service->setDefaultVideoPreference(CC_SDP_DIRECTION_SENDONLY);
  // Neither refused value may replace the SENDRECV given to the constructor, which is what the
  // next check reads back.
  rig.service->setDefaultVideoPreference(CC_SDP_DIRECTION_NO_PREFERENCE);
  EXPECT_EQ(rig.service->getDefaultVideoOffer(), CC_SDP_DIRECTION_SENDRECV);
  // Capturing starts after the two refused calls, so the single message expected below belongs to
  // the RECVONLY call. With no device present the value is still stored as the default, and only
  // passing it on to a device is skipped.
  SharedLogCapture logs;
  rig.service->setDefaultVideoPreference(CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(rig.service->getDefaultVideoOffer(), CC_SDP_DIRECTION_RECVONLY);
  EXPECT_EQ(logs.containing("No device present - cannot set preference!").size(), 1u);
}

TEST(CC_DPService, RemoteDestinationDeletionOnlyInZarvoMode) {
  ServiceRig rig;
  EXPECT_FALSE(rig.service->deleteActiveRemoteDestination());
  rig.service->setZarvoMode(true);
  EXPECT_FALSE(rig.service->deleteActiveRemoteDestination());  // no session
}

TEST(CC_DPService, ConnectionStatusTableAndDialRulesPassThrough) {
  // Filled in by translateToConnectionStatus through its second argument; the return value tells
  // whether the number was known.
  ConnectionStatusEnum::ConnectionStatus s;
  const std::vector<std::pair<int, ConnectionStatusEnum::ConnectionStatus>> table = {
      {0, ConnectionStatusEnum::eReady},           {1, ConnectionStatusEnum::eRegistering},
      {2, ConnectionStatusEnum::eAwaitingIpAddress}, {3, ConnectionStatusEnum::eIdle},
      {4, ConnectionStatusEnum::eRecoveryPending}, {5, ConnectionStatusEnum::eConnectedButNoDeviceReady},
      {6, ConnectionStatusEnum::eConnectionTerminated}};
  for (auto& row : table) {
    ASSERT_TRUE(Service::translateToConnectionStatus(row.first, s));
    EXPECT_EQ(s, row.second);
  }
  // The table runs from 0 to 6, so 7 is the first number past its end and must be refused.
  EXPECT_FALSE(Service::translateToConnectionStatus(7, s));
  ServiceRig rig;
  // The service was never started here, and the number comes back unchanged.
  EXPECT_EQ(rig.service->translateWithADR("+15551234"), "+15551234");
}

}  // namespace
