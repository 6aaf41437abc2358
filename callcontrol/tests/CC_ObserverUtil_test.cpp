#include "callcontrol/src/callcontrol/CC_ObserverUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "callcontrol/tests/fakes/FakeCallModel.h"

using namespace nuv::ecc;
using fakes::FakeCall;
using fakes::FakeCallInfo;
using fakes::FakeDevice;
using fakes::FakeDeviceInfo;

namespace {

// Long enough never to pass by accident; waits that must succeed end far sooner.
const unsigned kLong = 10000;
// Waits that must time out.
const unsigned kShort = 50;

std::shared_ptr<FakeCall> callIn(CC_CallStateEnum::CC_CallState state,
                                 std::set<CC_CallCapabilityEnum::CC_CallCapability> caps = {}) {
  auto call = std::make_shared<FakeCall>();
  call->setInfo(std::make_shared<FakeCallInfo>(state, caps));
  return call;
}

// Delivers callbacks from another thread, again and again until stop(): a wait ignores what
// comes before it watches, and when it starts watching is up to the scheduler, so a single
// delivery "a little later" could come too early on a loaded machine.
class Repeater {
 public:
  template <class F>
  explicit Repeater(F f)
      : thread_([this, f] {
          while (!stopped_) {
            f();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~Repeater() { stop(); }
  // Call once the wait has returned, before the next one starts.
  void stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stopped_{false};
  std::thread thread_;
};

struct ImmediateCase {
  const char* name;
  bool emptyCall;
  bool withInfo;
  CC_CallStateEnum::CC_CallState current;
  CC_CallStateEnum::CC_CallState wanted;
  bool expected;
};

TEST(CC_ObserverUtilTest, CallStateAnsweredWithoutWaiting) {
  const ImmediateCase cases[] = {
      {"already connected", false, true, CC_CallStateEnum::Connected, CC_CallStateEnum::Connected,
       true},
      {"empty call", true, true, CC_CallStateEnum::Connected, CC_CallStateEnum::Connected, false},
      {"no information counts as on hook", false, false, CC_CallStateEnum::Connected,
       CC_CallStateEnum::OnHook, true},
      {"no information is not connected", false, false, CC_CallStateEnum::Connected,
       CC_CallStateEnum::Connected, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CC_ObserverUtil util("test");
    std::shared_ptr<FakeCall> call;
    if (!c.emptyCall) {
      call = std::make_shared<FakeCall>();
      if (c.withInfo) call->setInfo(std::make_shared<FakeCallInfo>(c.current));
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.expected, util.waitForCallState(kLong, c.wanted, call));
    // None of these may sit out the long time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLong / 2));
  }
}

TEST(CC_ObserverUtilTest, CapabilityPresentOrGained) {
  CC_ObserverUtil util("test");
  EXPECT_TRUE(util.waitForCallCapability(kLong, CC_CallCapabilityEnum::canHold,
                                         callIn(CC_CallStateEnum::Connected,
                                                {CC_CallCapabilityEnum::canHold})));
  auto empty = std::make_shared<FakeCall>();
  EXPECT_FALSE(util.waitForCallCapability(kLong, CC_CallCapabilityEnum::canHold, empty));

  auto call = callIn(CC_CallStateEnum::Connected);
  Repeater gained([&] {
    util.onCallEvent(CC_CallEventEnum::evCapabilitiesChanged, call,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected,
                                                    std::set<CC_CallCapabilityEnum::CC_CallCapability>{
                                                        CC_CallCapabilityEnum::canHold}));
  });
  EXPECT_TRUE(util.waitForCallCapability(kLong, CC_CallCapabilityEnum::canHold, call));
  gained.stop();
}

TEST(CC_ObserverUtilTest, StateReachedLaterAndOtherCallsIgnored) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Dialing);
  auto other = callIn(CC_CallStateEnum::Dialing);
  Repeater connected([&] {
    util.onCallEvent(CC_CallEventEnum::evStateChanged, other,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected));
    util.onCallEvent(CC_CallEventEnum::evStateChanged, call,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected));
  });
  EXPECT_TRUE(util.waitForCallState(kLong, CC_CallStateEnum::Connected, call));
  connected.stop();
  EXPECT_FALSE(util.waitForCallState(kShort, CC_CallStateEnum::Connected, call));
}

TEST(CC_ObserverUtilTest, CallEventCarriesItsInformation) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Connected);
  auto info = std::make_shared<FakeCallInfo>(CC_CallStateEnum::Hold);
  Repeater changed([&] { util.onCallEvent(CC_CallEventEnum::evInfoChanged, call, info); });
  EXPECT_EQ(info, util.waitForCallEvent(kLong, CC_CallEventEnum::evInfoChanged, call));
  changed.stop();
  EXPECT_FALSE(util.waitForCallEvent(kShort, CC_CallEventEnum::evInfoChanged, call));
}

TEST(CC_ObserverUtilTest, DeviceWaits) {
  CC_ObserverUtil util("test");
  auto device = std::make_shared<FakeDevice>();
  auto otherDevice = std::make_shared<FakeDevice>();
  // The present state is not looked at: without an event the wait times out.
  EXPECT_FALSE(util.waitForDeviceServiceState(kShort, CC_STATE_INS, device));

  auto info = std::make_shared<FakeDeviceInfo>(CC_STATE_OOS);
  Repeater states([&] {
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, otherDevice, info);
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, device,
                       std::make_shared<FakeDeviceInfo>(CC_STATE_INS));
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, device, info);
  });
  EXPECT_EQ(info, util.waitForDeviceServiceState(kLong, CC_STATE_OOS, device));
  states.stop();

  auto created = std::make_shared<FakeDeviceInfo>(CC_STATE_IDLE);
  Repeater creation([&] { util.onDeviceEvent(CC_DeviceEventEnum::evCreated, device, created); });
  EXPECT_EQ(created, util.waitForDeviceEvent(kLong, CC_DeviceEventEnum::evCreated, device));
  creation.stop();
}

// A snapshot whose state getter blocks the first time, so that a callback can be held inside
// the utility while a wait times out. The utility reads the state only of the call it is
// watching, so the first read also shows that the wait has started.
class BlockingCallInfo : public FakeCallInfo {
 public:
  explicit BlockingCallInfo(CC_CallStateEnum::CC_CallState s) : FakeCallInfo(s) {}
  CC_CallStateEnum::CC_CallState getCallState() override {
    if (!read.exchange(true)) {
      entered.set_value();
      release.wait();
    }
    return FakeCallInfo::getCallState();
  }
  std::atomic<bool> read{false};
  std::promise<void> entered;
  std::shared_future<void> release;
};

TEST(CC_ObserverUtilTest, LateSignalDoesNotEndTheNextWait) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Dialing);
  std::promise<void> release;
  auto info = std::make_shared<BlockingCallInfo>(CC_CallStateEnum::Connected);
  info->release = release.get_future().share();
  auto entered = info->entered.get_future();

  // The matching callback arrives, is held inside the utility while the wait times out,
  // and then signals after the wait has given up.
  auto waiter = std::async(std::launch::async, [&] {
    return util.waitForCallState(100, CC_CallStateEnum::Connected, call);
  });
  std::thread callback([&] {
    while (!info->read) {
      util.onCallEvent(CC_CallEventEnum::evStateChanged, call, info);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  ASSERT_EQ(std::future_status::ready, entered.wait_for(std::chrono::seconds(30)));
  // The 100 ms wait has expired long before this, however slow the machine (sanitizers).
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  release.set_value();
  callback.join();
  EXPECT_FALSE(waiter.get());

  // The next waits start clear: they time out instead of reporting success at once.
  EXPECT_FALSE(util.waitForCallState(kShort, CC_CallStateEnum::Connected, call));
  EXPECT_FALSE(util.waitForCallEvent(kShort, CC_CallEventEnum::evInfoChanged, call));
}

TEST(CC_ObserverUtilTest, CatcherGetsUnmatchedEvent) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Connected);
  auto catcher = util.catchCallEvent(call);
  EXPECT_FALSE(catcher->isDone());
  EXPECT_FALSE(catcher->await(kShort));  // nothing caught: empty after the time-out

  auto info = std::make_shared<FakeCallInfo>(CC_CallStateEnum::Hold);
  util.onCallEvent(CC_CallEventEnum::evStateChanged, call, info);
  EXPECT_TRUE(catcher->isDone());   // takes the signal ...
  EXPECT_FALSE(catcher->isDone());
  EXPECT_EQ(info, catcher->await(kShort));  // ... the information stays

  // A new catcher replaces the old one.
  auto second = util.catchCallEvent(call);
  auto info2 = std::make_shared<FakeCallInfo>(CC_CallStateEnum::Resume);
  util.onCallEvent(CC_CallEventEnum::evStateChanged, call, info2);
  EXPECT_EQ(info2, second->await(kLong));
  EXPECT_EQ(info, catcher->await(0));
}

}  // namespace
