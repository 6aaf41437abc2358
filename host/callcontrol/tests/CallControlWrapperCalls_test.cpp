// Call ids, call operations and the call-event steps.

#include <gtest/gtest.h>

#include "host/callcontrol/tests/WrapperTestSupport.h"
#include "render/RenderBufferFactory.h"

namespace rivez {
namespace {

using namespace wrapperfakes;
using Caps = std::set<nuv::ecc::CC_CallCapabilityEnum::CC_CallCapability>;
using nuv::ecc::CC_CallCapabilityEnum;
using nuv::ecc::CC_CallEventEnum;
using nuv::ecc::CC_CallStateEnum;

// The default is an info without capabilities, so a test that needs one has to grant it
// explicitly.
std::shared_ptr<CallInfo> info(CC_CallStateEnum::CC_CallState state, Caps caps = {},
                               cc_sdp_direction_t direction = CC_SDP_DIRECTION_SENDRECV) {
  return std::make_shared<CallInfo>(state, std::move(caps), direction);
}

struct CallsTest : ::testing::Test {
  void SetUp() override {
    rig.manager->device = std::make_shared<Device>();
    rig.build();
  }
  // The same state goes both into the call and into the event, as two separate infos. Ids count up
  // from 1 in a new rig, so the first call made here is 1 and the second is 2; the tests below use
  // those numbers directly.
  std::shared_ptr<Call> incoming(CC_CallStateEnum::CC_CallState state = CC_CallStateEnum::RingIn) {
    auto call = std::make_shared<Call>();
    call->setInfo(info(state));
    rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call, info(state));
    return call;
  }
  WrapperRig rig;
};

TEST_F(CallsTest, OperationsReachTheCallWithTheirFixedArguments) {
  auto call = incoming();
  const int id = 1;
  // Each request is the journal text the fake call writes, arguments included. It pins what the
  // wrapper fills in by itself, 0 for hold and 4 for resume, and what it passes on: '#' arrives as
  // its character code 35 and the receive-only direction as 2.
  struct Case {
    const char* name;
    std::function<ApiReturnCodeEnum::ApiReturnCode()> op;
    const char* request;
  } cases[] = {
      {"end", [&] { return rig.wrapper->endCall(id); }, "endCall"},
      {"hold", [&] { return rig.wrapper->hold(id); }, "hold(0)"},
      {"resume", [&] { return rig.wrapper->resume(id); }, "resume(4)"},
      {"divert", [&] { return rig.wrapper->idivert(id); }, "immediateDivert"},
      {"dtmf", [&] { return rig.wrapper->senddtmf(id, static_cast<cc_digit_t>('#')); }, "sendDigit(35)"},
      {"answer", [&] { return rig.wrapper->answerCall(id, CC_SDP_DIRECTION_RECVONLY, nullptr); },
       "answerCall(2)"},
  };
  // Every operation runs twice on the same call, first accepted and then refused, so the journal
  // and the refusals of the previous case are cleared first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    call->journal.clear();
    call->refused.clear();
    EXPECT_EQ(c.op(), ApiReturnCodeEnum::eNoError);
    EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{c.request}));
    const std::string request = c.request;
    // Refusals are keyed by the bare operation name. "hold(0)" is cut at the bracket to "hold";
    // "endCall" has no bracket, so find gives npos and substr keeps the whole text.
    call->refused.insert(request.substr(0, request.find('(')));
    EXPECT_EQ(c.op(), ApiReturnCodeEnum::eCallOperationFailed);
  }
  EXPECT_EQ(rig.wrapper->endCall(7), ApiReturnCodeEnum::eInvalidCallId);
  EXPECT_EQ(rig.wrapper->hold(-1), ApiReturnCodeEnum::eInvalidCallId);
}

TEST_F(CallsTest, MuteStopsAtAFailedAudioStepAndDoesNothingWithoutFlags) {
  auto call = incoming();
  // With audio refused, the journal ends at muteAudio: the video step that was also asked for is
  // not tried.
  call->refused = {"muteAudio"};
  EXPECT_EQ(rig.wrapper->mute(1, true, true), ApiReturnCodeEnum::eCallOperationFailed);
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"muteAudio"}));
  call->journal.clear();
  // muteAudio is still refused here, so eNoError shows that no step was attempted. The journal is
  // not cleared before the unmute, and its single entry at the end covers both calls.
  EXPECT_EQ(rig.wrapper->mute(1, false, false), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.wrapper->unmute(1, false, true), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"unmuteVideo"}));
}

TEST_F(CallsTest, VideoDirectionNeedsTheCapability) {
  // incoming() grants no capabilities, so the first request is turned down before it reaches the
  // call.
  auto call = incoming();
  EXPECT_EQ(rig.wrapper->setVideoDirection(1, CC_SDP_DIRECTION_SENDRECV),
            ApiReturnCodeEnum::eCapabilityMissing);
  EXPECT_TRUE(call->journal.entries().empty());
  // The new info is set on the call without sending an event, so the wrapper must read the
  // capability from the call itself at the time of the request.
  call->setInfo(info(CC_CallStateEnum::Connected, {CC_CallCapabilityEnum::canUpdateVideoCapability}));
  EXPECT_EQ(rig.wrapper->setVideoDirection(1, CC_SDP_DIRECTION_SENDRECV), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"updateVideoCapability(3)"}));
}

TEST_F(CallsTest, TransferAndJoinNeedBothCalls) {
  auto first = incoming();
  // First neither id exists, then only the second is missing. In both cases the first call must
  // stay untouched, so the ids are checked before anything is sent.
  EXPECT_EQ(rig.wrapper->transferCall(7, 9), ApiReturnCodeEnum::eInvalidCallId);
  EXPECT_EQ(rig.wrapper->joinCalls(1, 9), ApiReturnCodeEnum::eInvalidCallId);
  EXPECT_TRUE(first->journal.entries().empty());
  auto second = incoming();
  EXPECT_EQ(rig.wrapper->transferCall(1, 2), ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(rig.wrapper->joinCalls(2, 1), ApiReturnCodeEnum::eNoError);
  // The request goes to the call named first: transferCall(1, 2) acts on call 1, and joinCalls(2,
  // 1) on call 2.
  EXPECT_EQ(first->journal.entries(), (std::vector<std::string>{"directTransfer"}));
  EXPECT_EQ(second->journal.entries(), (std::vector<std::string>{"joinAcrossLine"}));
}

// Originating takes two steps: originate() creates the call and remembers the number, and the
// dialling waits for an event whose info carries canOriginateCall. Until that event the call has
// no id, so the out argument becomes -1.
TEST_F(CallsTest, OriginateDialsOnceWhenTheNewCallCanOriginate) {
  auto call = std::make_shared<Call>();
  rig.manager->device->nextCall = call;
  int callId = 42;
  EXPECT_EQ(rig.wrapper->originate("5551234", callId, CC_SDP_DIRECTION_SENDONLY, nullptr),
            ApiReturnCodeEnum::eNoError);
  EXPECT_EQ(callId, -1) << "the call's first event has not come yet";

  const Caps canDial = {CC_CallCapabilityEnum::canOriginateCall};
  // This call is on hook and still gets id 1, unlike the on-hook call without capabilities in
  // CallFirstSeenOnHookNeverGetsAnIdAndEmptyInfoChangesNothing. The same event triggers the
  // dialling.
  rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call, info(CC_CallStateEnum::OnHook, canDial));
  rig.wrapper->onCallEvent(CC_CallEventEnum::evCapabilitiesChanged, call,
                           info(CC_CallStateEnum::OffHook, canDial));
  EXPECT_EQ(call->journal.entries(), (std::vector<std::string>{"originateCall(1,5551234)"}))
      << "dialled once, however many events report the capability";
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"call evCreated id=1", "call evCapabilitiesChanged id=1"}));
}

TEST_F(CallsTest, OriginateRefusalsLeaveTheOutArgumentAndNothingPending) {
  // 42 is a marker: it must survive both refusals, whereas a successful originate overwrites it
  // with -1.
  int callId = 42;
  rig.manager->device->nextCall = nullptr;
  EXPECT_EQ(rig.wrapper->originate("1", callId, CC_SDP_DIRECTION_SENDRECV, nullptr),
            ApiReturnCodeEnum::eCreateCallFailed);
  rig.manager->device.reset();
  EXPECT_EQ(rig.wrapper->originate("1", callId, CC_SDP_DIRECTION_SENDRECV, nullptr),
            ApiReturnCodeEnum::eNoActiveDevice);
  EXPECT_EQ(callId, 42);
  // This call could dial, so a number left behind by either refused originate would show up in its
  // journal.
  auto call = std::make_shared<Call>();
  rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call,
                           info(CC_CallStateEnum::OnHook, {CC_CallCapabilityEnum::canOriginateCall}));
  EXPECT_TRUE(call->journal.entries().empty()) << "nothing pending to dial";
}

TEST_F(CallsTest, OriginateWithAWindowRegistersItForTheNewCall) {
  auto call = std::make_shared<Call>();
  rig.manager->device->nextCall = call;
  int window = 0;
  int callId = 0;
  rig.wrapper->originate("77", callId, CC_SDP_DIRECTION_SENDRECV, &window);
  rig.wrapper->onCallEvent(
      CC_CallEventEnum::evCreated, call,
      info(CC_CallStateEnum::OnHook,
           {CC_CallCapabilityEnum::canOriginateCall, CC_CallCapabilityEnum::canAddRemoteWindow}));
  // The call is given the render buffer made for its id, not the caller's window pointer.
  RenderBuffer* buffer = RenderBufferFactory::get()->getBufferForCall(1, true);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(call->windows, (std::set<void*>{buffer}));

  // A later call is not given the originate's window.
  auto other = incoming();
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, other,
                           info(CC_CallStateEnum::Connected, {CC_CallCapabilityEnum::canAddRemoteWindow}));
  int probe = 0;
  ASSERT_EQ(rig.wrapper->addWindowToCall(2, &window), ApiReturnCodeEnum::eNoError);
  // probe was not added to call 2, so removing it is refused even though another window is there.
  EXPECT_EQ(rig.wrapper->removeWindowFromCall(2, &probe), ApiReturnCodeEnum::eNoWindowExists);
}

TEST_F(CallsTest, EndedCallReachesObserversWithItsIdThenLosesIt) {
  auto call = incoming();
  // Going on hook ends the call. The observers must still hear id 1, so the id is dropped after
  // they have been told.
  rig.wrapper->onCallEvent(CC_CallEventEnum::evStateChanged, call, info(CC_CallStateEnum::OnHook));
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"call evCreated id=1", "call evStateChanged id=1"}));
  EXPECT_EQ(rig.wrapper->getCall(1), nullptr);
  EXPECT_TRUE(rig.wrapper->getCallIds().empty());
}

TEST_F(CallsTest, CallFirstSeenOnHookNeverGetsAnIdAndEmptyInfoChangesNothing) {
  auto call = std::make_shared<Call>();
  rig.wrapper->onCallEvent(CC_CallEventEnum::evCreated, call, info(CC_CallStateEnum::OnHook));
  // An empty info means the call is gone. It is reported with id -1, because this call was not
  // given one.
  rig.wrapper->onCallEvent(CC_CallEventEnum::evInfoChanged, call, nullptr);
  EXPECT_EQ(rig.observers.journal.entries(),
            (std::vector<std::string>{"call evCreated id=-1", "call evInfoChanged id=-1 gone"}));
  EXPECT_TRUE(rig.wrapper->getCallIds().empty());
}

TEST_F(CallsTest, ReadyRebuildsTheIdsFromTheActiveDevice) {
  auto a = incoming();
  auto b = std::make_shared<Call>();
  // The device lists b before a, and the rebuild numbers them in that order. Call a held id 1
  // before; the counter runs on instead of starting again, so b becomes 2, a becomes 3, and the
  // old id no longer names a call.
  rig.manager->device->info->calls = {b, a};
  rig.wrapper->onConnectionStatusChange(nuv::ecc::ConnectionStatusEnum::eReady);
  EXPECT_EQ(rig.wrapper->getCallIds(), (std::vector<int>{2, 3}));
  EXPECT_EQ(rig.wrapper->getCallPtrById(2), b);
}

}  // namespace
}  // namespace rivez
