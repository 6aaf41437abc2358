#include "callcontrol/src/callcontrol/CC_ObserverUtil.h"

#include <gtest/gtest.h>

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

// Delivers a callback from another thread shortly after the wait has started watching.
template <class F>
std::thread later(F f) {
  return std::thread([f] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f();
  });
}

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
  auto t = later([&] {
    util.onCallEvent(CC_CallEventEnum::evCapabilitiesChanged, call,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected,
                                                    std::set<CC_CallCapabilityEnum::CC_CallCapability>{
                                                        CC_CallCapabilityEnum::canHold}));
  });
  EXPECT_TRUE(util.waitForCallCapability(kLong, CC_CallCapabilityEnum::canHold, call));
  t.join();
}

TEST(CC_ObserverUtilTest, StateReachedLaterAndOtherCallsIgnored) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Dialing);
  auto other = callIn(CC_CallStateEnum::Dialing);
  std::promise<void> otherDelivered;
  auto t = later([&] {
    util.onCallEvent(CC_CallEventEnum::evStateChanged, other,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected));
    otherDelivered.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    util.onCallEvent(CC_CallEventEnum::evStateChanged, call,
                     std::make_shared<FakeCallInfo>(CC_CallStateEnum::Connected));
  });
  EXPECT_TRUE(util.waitForCallState(kLong, CC_CallStateEnum::Connected, call));
  t.join();
  EXPECT_FALSE(util.waitForCallState(kShort, CC_CallStateEnum::Connected, call));
}

TEST(CC_ObserverUtilTest, CallEventCarriesItsInformation) {
  CC_ObserverUtil util("test");
  auto call = callIn(CC_CallStateEnum::Connected);
  auto info = std::make_shared<FakeCallInfo>(CC_CallStateEnum::Hold);
  auto t = later([&] { util.onCallEvent(CC_CallEventEnum::evInfoChanged, call, info); });
  EXPECT_EQ(info, util.waitForCallEvent(kLong, CC_CallEventEnum::evInfoChanged, call));
  t.join();
  EXPECT_FALSE(util.waitForCallEvent(kShort, CC_CallEventEnum::evInfoChanged, call));
}

TEST(CC_ObserverUtilTest, DeviceWaits) {
  CC_ObserverUtil util("test");
  auto device = std::make_shared<FakeDevice>();
  auto otherDevice = std::make_shared<FakeDevice>();
  // The present state is not looked at: without an event the wait times out.
  EXPECT_FALSE(util.waitForDeviceServiceState(kShort, CC_STATE_INS, device));

  auto info = std::make_shared<FakeDeviceInfo>(CC_STATE_OOS);
  auto t = later([&] {
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, otherDevice, info);
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, device,
                       std::make_shared<FakeDeviceInfo>(CC_STATE_INS));
    util.onDeviceEvent(CC_DeviceEventEnum::evStateChanged, device, info);
  });
  EXPECT_EQ(info, util.waitForDeviceServiceState(kLong, CC_STATE_OOS, device));
  t.join();

  auto created = std::make_shared<FakeDeviceInfo>(CC_STATE_IDLE);
  auto t2 = later([&] { util.onDeviceEvent(CC_DeviceEventEnum::evCreated, device, created); });
  EXPECT_EQ(created, util.waitForDeviceEvent(kLong, CC_DeviceEventEnum::evCreated, device));
  t2.join();
}

// A snapshot whose state getter blocks, so that a callback can be held inside the utility
// while a wait times out.
class BlockingCallInfo : public FakeCallInfo {
 public:
  explicit BlockingCallInfo(CC_CallStateEnum::CC_CallState s) : FakeCallInfo(s) {}
  CC_CallStateEnum::CC_CallState getCallState() override {
    entered.set_value();
    release.wait();
    return FakeCallInfo::getCallState();
  }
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    util.onCallEvent(CC_CallEventEnum::evStateChanged, call, info);
  });
  ASSERT_EQ(std::future_status::ready, entered.wait_for(std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // the 100 ms wait has expired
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
