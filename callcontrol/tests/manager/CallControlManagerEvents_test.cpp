// Event delivery: in queue order on the worker thread, one at a time also when two threads
// report at once; the host's event handler with pumpEvent and syncEvent; the event log lines;
// and the manager's own callbacks (connection status, phone records, ringing).

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "callcontrol/src/callcontrol/EventHandler.h"
#include "callcontrol/src/callcontrol/PhoneInfoImpl.h"
#include "callcontrol/tests/fakes/FakeCallModel.h"
#include "callcontrol/tests/manager/ManagerTestSupport.h"

namespace {

using namespace managertest;
using testing::ElementsAre;
using testing::IsEmpty;
typedef ConnectionFailureCodeEnum Conn;

class EventsTest : public ManagerTest {
 protected:
  // Gives a test a connected softphone service to report from. The events of connect() are taken
  // away here, so a test sees just what it causes itself; the log keeps its lines. A failure is
  // noted with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::shared_ptr<fakes::RecordingTOVAKService> connectedSoftphone() {
    serveSoftphone("QNTX");
    EXPECT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eSoftPhone, "QNTX", "", false, nullptr));
    newEvents();
    return factory->tovak();
  }
};

// The reports are made on the test's thread, yet the observer must hear them on one other thread.
// The order of the four entries shows that different kinds of events share a single queue.
TEST_F(EventsTest, ObserversHearEventsInQueueOrderOnTheWorkerThread) {
  auto service = connectedSoftphone();
  service->reportConnectionStatus(ConnectionStatusEnum::eReady);
  service->reportRing(true, false);
  service->reportRing(false, true);
  service->reportCall(CC_CallEventEnum::evStateChanged, std::make_shared<fakes::FakeCall>(), nullptr);
  EXPECT_THAT(newEvents(), ElementsAre("status eReady", "ring", "ring stop", "call evStateChanged"));
  const std::vector<std::thread::id> threads = observer.threads();
  for (const std::thread::id& id : threads) {
    EXPECT_NE(std::this_thread::get_id(), id);
    EXPECT_EQ(threads.front(), id);
  }
}

// A call whose printable form carries who reported it and in which order.
class NumberedCall : public fakes::FakeCall {
 public:
  // For example, source 'b' and number 12 give "b12". The first character leads back to the
  // reporter and the rest is the number, which is how the test below takes it apart.
  NumberedCall(char source, int number) : text_(std::string(1, source) + std::to_string(number)) {}
  std::string toString() override { return text_; }

 private:
  std::string text_;
};

class CallRecorder : public CC_Observer {
 public:
  void onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_Device>,
                     std::shared_ptr<CC_DeviceInfo>) override {}
  void onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent, std::shared_ptr<CC_Device>,
                      std::shared_ptr<CC_FeatureInfo>) override {}
  void onLineEvent(CC_LineEventEnum::CC_LineEvent, std::shared_ptr<CC_Line>, std::shared_ptr<CC_LineInfo>) override {}
  void onCallEvent(CC_CallEventEnum::CC_CallEvent, std::shared_ptr<CC_Call> call,
                   std::shared_ptr<CC_CallInfo>) override {
    // The counter is raised on entry and lowered on exit, so a value other than 1 here means that
    // a second delivery began before the first had ended. The flag is not reset, so one overlap is
    // enough to fail the test.
    if (++inside != 1) overlapped = true;
    calls.push_back(call->toString());  // only ever touched by the delivering thread
    --inside;
  }
  // This and the flag are atomic because the fault they look for is two threads in the callback at
  // once. Plain variables could not detect that reliably.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::string> calls;
};

TEST_F(EventsTest, TwoReportingThreadsAreDeliveredOneAtATimeInQueueOrder) {
  auto service = connectedSoftphone();
  CallRecorder recorder;
  // The recorder is a local object registered by address, so it has to be removed again before the
  // test returns.
  manager->addCC_Observer(&recorder);
  constexpr int kPerThread = 300;
  auto report = [&](char source) {
    for (int i = 0; i < kPerThread; ++i)
      service->reportCall(CC_CallEventEnum::evStateChanged, std::make_shared<NumberedCall>(source, i), nullptr);
  };
  std::thread a(report, 'a');
  std::thread b(report, 'b');
  a.join();
  b.join();
  // Both reporters have been joined, so their 600 events are in the queue and the sentinel of
  // syncEvent() stands behind them. Once it has run, the recorder's list can be read without a
  // lock.
  ASSERT_TRUE(manager->syncEvent());
  manager->removeCC_Observer(&recorder);
  EXPECT_FALSE(recorder.overlapped);
  // 2 times 300 calls: none lost and none delivered twice. The loop below would not notice events
  // lost at the end.
  ASSERT_EQ(2u * kPerThread, recorder.calls.size());
  // Each reporter's events keep their order, interleaved as the queue received them.
  int next[2] = {0, 0};
  for (const std::string& call : recorder.calls) {
    // 'a' becomes index 0 and 'b' index 1. The sequence a0, b0, a1 passes, with a1 compared
    // against the second value of counter 0, while a0, a2 would fail.
    const int source = call[0] - 'a';
    EXPECT_EQ(std::to_string(next[source]++), call.substr(1));
  }
}

TEST_F(EventsTest, RepeatedConnectionStatusIsReportedOnce) {
  auto service = connectedSoftphone();
  // Connecting writes log lines of its own, and the count below must cover the two reports alone.
  log.clear();
  service->reportConnectionStatus(ConnectionStatusEnum::eReady);
  service->reportConnectionStatus(ConnectionStatusEnum::eReady);
  EXPECT_THAT(newEvents(), ElementsAre("status eReady"));
  // The second report is dropped before it is logged, so the log agrees with what observers hear.
  EXPECT_EQ(1u, log.count("CONNECTION_STATUS_CHANGE: eReady"));
  // The status is the new one at once, before any observer has heard it.
  EXPECT_EQ(ConnectionStatusEnum::eReady, manager->getConnectionStatus());
}

// The kind of event comes from the manager's own records, not from the reporter. The first report
// says eUpdated but is delivered as eFound, as no record exists yet; the second says eFound and is
// delivered as eUpdated.
TEST_F(EventsTest, FirstReportOfAPhoneIsFoundAndLaterOnesUpdateTheMergedRecord) {
  auto service = connectedSoftphone();
  auto first = std::make_shared<PhoneInfoImpl>();
  first->setName("SEPNEW");
  first->setModelDescription(kDeskModel);
  first->setServiceState(ServiceStateType::eInService);
  service->reportPhone(PhoneEventType::eUpdated, first);
  auto second = std::make_shared<PhoneInfoImpl>();
  second->setName("SEPNEW");
  // This report sets line numbers and no model. The merged record still has the model from the
  // first report, so fields that a report leaves unset do not erase what is known.
  second->setLineDNs({"4005"});
  service->reportPhone(PhoneEventType::eFound, second);
  EXPECT_THAT(newEvents(), ElementsAre("phone eFound SEPNEW", "phone eUpdated SEPNEW"));
  std::shared_ptr<PhoneInfo> merged = observer.lastPhone("SEPNEW");
  EXPECT_EQ(kDeskModel, merged->getModelDescription());
  EXPECT_THAT(merged->getLineDNs(), ElementsAre("4005"));
  EXPECT_TRUE(log.contains("PHONE_EVENT: eFound, Name: SEPNEW, IsDeskPhone, ServiceState: eInService, "
                           "ConfigStatus: eNoConfig"));
}

TEST_F(EventsTest, PhoneEventLinesListTheRemoteDestinations) {
  auto service = connectedSoftphone();
  auto info = std::make_shared<PhoneInfoImpl>();
  info->setName("SEPRD");
  info->setRemoteDestinations({RemoteDestination::create("Mobile", "+15550100")});
  service->reportPhone(PhoneEventType::eFound, info);
  // Waits until the event has been through the queue, so that its log line is there to be found.
  EXPECT_TRUE(manager->syncEvent());
  EXPECT_TRUE(log.contains("RemoteDestination[0]: Mobile, +15550100"));
}

TEST_F(EventsTest, RingerEventsAreLoggedAndDelivered) {
  auto service = connectedSoftphone();
  service->reportRing(true, true);
  // The first flag starts or stops the ringing, the second asks for a single ring. The second
  // matters when starting; with the first one false, observers hear "ring stop" whatever it says.
  service->reportRing(false, false);
  EXPECT_THAT(newEvents(), ElementsAre("ring once", "ring stop"));
  EXPECT_TRUE(log.contains("MEDIA_RINGER: , start = 1, once = 1"));
  EXPECT_TRUE(log.contains("MEDIA_RINGER: , start = 0, once = 0"));
}

TEST_F(EventsTest, EventLinesDescribeCallsDevicesAndModes) {
  auto service = connectedSoftphone();
  auto call = std::make_shared<fakes::FakeCall>();
  auto info = std::make_shared<fakes::FakeCallInfo>(CC_CallStateEnum::Connected);
  service->reportCall(CC_CallEventEnum::evStateChanged, call, info);
  service->reportDevice(CC_DeviceEventEnum::evStateChanged, std::make_shared<fakes::FakeDevice>(),
                        std::make_shared<fakes::FakeDeviceInfo>(CC_STATE_INS));
  EXPECT_TRUE(manager->syncEvent());
  EXPECT_TRUE(log.contains("CALL_EVENT: evStateChanged, FakeCall, Connected, "));
  EXPECT_TRUE(log.contains(", CallInstance: 1, Status: , GCID: , IsConference: 0, IsCallSelected: 0, CapabilitySet: "));
  EXPECT_TRUE(log.contains("DEVICE_EVENT: evStateChanged, FakeDevice, CC_STATE_INS, "));
  // This line was written by connect() in the helper. Taking the events away there left the log
  // alone, so it can still be checked here.
  EXPECT_TRUE(log.contains("CALL_CONTROL_MODE_CHANGE: eSoftPhone, preferredDeviceName = QNTX, preferredLineDN = , "
                           "preferredRD = (null)"));
}

// ---- The host's event handler ----

class CountingHandler : public EventHandler {
 public:
  // The handler is merely told that something is waiting; it runs no event. The host has to call
  // pumpEvent() for that. The counter is atomic because events may be queued from more than one
  // thread.
  void onEventQueued() override { ++told; }
  std::atomic<int> told{0};
};

TEST_F(EventsTest, HandlerModeRunsEventsOnlyWhenTheHostPumps) {
  CountingHandler handler;
  // Installed before connect(), because the first queued event fixes the way events are delivered.
  EXPECT_TRUE(manager->setEventHandler(&handler));
  EXPECT_TRUE(log.contains("setEventHandler(eventHandler=0x"));
  readyForDeskphone();
  ASSERT_EQ(Conn::eNoError, manager->connect(CallControlModeEnum::eDeskPhone, "SEPX", "", false, nullptr));
  EXPECT_EQ(1, handler.told);
  EXPECT_THAT(observer.entries(), IsEmpty());
  EXPECT_TRUE(manager->pumpEvent());
  EXPECT_THAT(observer.entries(), ElementsAre("mode eDeskPhone [SEPX] []"));
  // pumpEvent() runs the event on the thread that calls it, so in this mode the host decides where
  // its observers are called.
  EXPECT_EQ(std::this_thread::get_id(), observer.threads().front());
  // False means that nothing was waiting, which the pump loop below uses to know when to yield.
  EXPECT_FALSE(manager->pumpEvent());

  // syncEvent succeeds while another thread pumps.
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    while (!stop) {
      if (!manager->pumpEvent()) std::this_thread::yield();
    }
  });
  factory->dp()->reportConnectionStatus(ConnectionStatusEnum::eReady);
  // syncEvent() blocks this thread until its sentinel has run. With a handler installed the worker
  // does not run it, so the pumping has to be done by another thread.
  EXPECT_TRUE(manager->syncEvent());
  stop = true;
  // The pump must have ended before the next report, or it could take the event that is meant to
  // stay queued.
  pump.join();
  EXPECT_THAT(observer.entries(), ElementsAre("mode eDeskPhone [SEPX] []", "status eReady"));

  // After the first event no handler can be installed; clearing it is always allowed.
  CountingHandler late;
  EXPECT_FALSE(manager->setEventHandler(&late));
  EXPECT_TRUE(log.contains("Failed to set EventHandler, because it is after the first event!", NUVLogLevel_Error));
  factory->dp()->reportConnectionStatus(ConnectionStatusEnum::eConnectionTerminated);  // left queued
  EXPECT_TRUE(manager->setEventHandler(nullptr));
  // An event is waiting, but without a handler pumpEvent() refuses to touch the queue, so false
  // does not prove that the queue is empty.
  EXPECT_FALSE(manager->pumpEvent());
  // The next enqueue hands the left item to the worker, and the sentinel behind it.
  EXPECT_TRUE(manager->syncEvent());
  EXPECT_THAT(observer.entries(),
              ElementsAre("mode eDeskPhone [SEPX] []", "status eReady", "status eConnectionTerminated"));
  factory->dp()->reportConnectionStatus(ConnectionStatusEnum::eReady);
  EXPECT_TRUE(manager->syncEvent());
  EXPECT_EQ("status eReady", observer.entries().back());
}

TEST_F(EventsTest, PumpWithoutAHandlerLeavesTheQueueAlone) {
  EXPECT_FALSE(manager->pumpEvent());
  EXPECT_TRUE(manager->setEventHandler(nullptr));
  // The sentinel is itself an event and ends the time in which a handler may be installed, even
  // though no observer has heard anything.
  EXPECT_TRUE(manager->syncEvent());
  CountingHandler handler;
  EXPECT_FALSE(manager->setEventHandler(&handler));  // the sentinel was the first event
}

TEST_F(EventsTest, SyncFromInsideACallbackCannotSucceed) {
  auto service = connectedSoftphone();
  std::atomic<int> result{-1};
  observer.hook = [&] {
    // The hook runs inside the callback, on the thread that would have to run the sentinel. The
    // check for -1 makes it try once, so later events are not held up for another 3 s.
    if (result == -1) result = manager->syncEvent() ? 1 : 0;
  };
  service->reportConnectionStatus(ConnectionStatusEnum::eReady);
  // The callback waits the full 3 s for the sentinel that queues behind it.
  while (result == -1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(0, result);
  // The callback has returned and the worker is free again, so the same call now succeeds. The
  // failed attempt has not blocked the queue.
  EXPECT_TRUE(manager->syncEvent());
  // The hook refers to a local variable of this test, while the observer belongs to the fixture
  // and may hear further events during teardown.
  observer.hook = nullptr;
}

}  // namespace
