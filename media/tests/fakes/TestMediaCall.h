/*
 * Provides a call object that media code can lock, query and notify while the test watches. Calls
 * are built through create, which makes the object under a shared_ptr first and then installs its
 * default answers. Methods outside the media path are fixed stubs rather than mocks.
 */
#pragma once
// A concrete call over MediaCall for tests: the call-control requests it does not take part in
// answer false, and the operations a real call supplies (owner, handle, lock, validity, state
// and receive-bandwidth events, resolution hooks, snapshot) are gmock methods. By default it is
// valid, owned by the given helper, locks its own re-entrant mutex and hands out itself.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "media/src/media/model/MediaCall.h"
#include "media/src/media/model/ServiceHelper.h"

namespace fakes {

using namespace nuv::ecc;

// Takes the whole declaration as one argument, which works because the commas lie inside the
// parameter list's parentheses. The override makes a stub fail to compile if its base signature
// changes.
#define TEST_CALL_FALSE(decl) \
  bool decl override { return false; }

class TestMediaCall : public MediaCall, public std::enable_shared_from_this<TestMediaCall> {
 public:
  // NiceMock keeps calls without an expectation from printing warnings, so tests need expectations
  // only for what they check.
  static std::shared_ptr<::testing::NiceMock<TestMediaCall> > create(ServiceHelper* owner,
                                                                    void* handle) {
    auto call = std::make_shared<::testing::NiceMock<TestMediaCall> >();
    call->setDefaults(owner, handle);
    return call;
  }

  // These are defaults, not expectations: a test may replace any of them later with ON_CALL or
  // EXPECT_CALL. The owner is held as a plain pointer and has to outlive the calls that use it.
  void setDefaults(ServiceHelper* owner, void* handle) {
    using ::testing::Return;
    ON_CALL(*this, getOwner()).WillByDefault(Return(owner));
    ON_CALL(*this, getCallHandle()).WillByDefault(Return(handle));
    // Hands out the same mutex that mutex() returns, so a test can hold or probe the lock that the
    // media code takes.
    ON_CALL(*this, getMutex()).WillByDefault(Return(&mutex_));
    ON_CALL(*this, isCallValid()).WillByDefault(Return(true));
    ON_CALL(*this, canHandleMediaState()).WillByDefault(Return(true));
    // The shared_ptr is made at each call. Storing it with Return(shared_from_this()) would leave
    // the mock owning itself, and it would never be destroyed.
    ON_CALL(*this, getCall()).WillByDefault([this] { return shared_from_this(); });
  }

  MOCK_METHOD(ServiceHelper*, getOwner, (), (override));
  MOCK_METHOD(void*, getCallHandle, (), (override));
  MOCK_METHOD(std::shared_ptr<CC_Call>, getCall, (), (override));
  MOCK_METHOD(::Mutex*, getMutex, (), (override));
  MOCK_METHOD(bool, isCallValid, (), (override));
  MOCK_METHOD(void, onVideoRxResolutionUpdated, (), (override));
  MOCK_METHOD(void, onVideoTxResolutionUpdated, (), (override));
  MOCK_METHOD(void, onTxState, (int, int, MediaState::MediaStateType, MediaError::MediaErrorCode),
              (override));
  MOCK_METHOD(void, onRxState, (int, int, MediaState::MediaStateType, MediaError::MediaErrorCode),
              (override));
  MOCK_METHOD(void, onRxBandwidthChange, (int, int), (override));
  MOCK_METHOD(bool, canHandleMediaState, (), (override));
  // setDefaults gives this no answer, so it returns a null shared_ptr until a test sets one.
  MOCK_METHOD(std::shared_ptr<CC_CallInfo>, getCallInfo, (), (override));

  ::Mutex& mutex() { return mutex_; }

  std::string toString() override { return "TestMediaCall"; }
  // These stubs leave no record of being called, and EXPECT_CALL cannot be used on them. To
  // observe one, turn it into a MOCK_METHOD.
  TEST_CALL_FALSE(originateCall(cc_sdp_direction_t, const std::string&))
  TEST_CALL_FALSE(originateUriCall(cc_sdp_direction_t, const std::string&))
  TEST_CALL_FALSE(answerCall(cc_sdp_direction_t))
  TEST_CALL_FALSE(hold(cc_hold_reason_t))
  TEST_CALL_FALSE(resume(cc_sdp_direction_t))
  TEST_CALL_FALSE(endCall())
  TEST_CALL_FALSE(abbreviatedDial(cc_sdp_direction_t, unsigned int))
  TEST_CALL_FALSE(sendDigit(cc_digit_t))
  TEST_CALL_FALSE(backspace())
  TEST_CALL_FALSE(callPark())
  TEST_CALL_FALSE(directedCallPark(const std::string&))
  TEST_CALL_FALSE(redial(cc_sdp_direction_t))
  TEST_CALL_FALSE(endConsultativeCall())
  TEST_CALL_FALSE(initiateMeetMeConference(cc_sdp_direction_t))
  TEST_CALL_FALSE(directTransfer(std::shared_ptr<CC_Call>))
  TEST_CALL_FALSE(joinAcrossLine(std::shared_ptr<CC_Call>))
  TEST_CALL_FALSE(immediateDivert())
  TEST_CALL_FALSE(invokeWAMB())
  TEST_CALL_FALSE(callPickup(cc_sdp_direction_t))
  TEST_CALL_FALSE(groupCallPickup(cc_sdp_direction_t))
  TEST_CALL_FALSE(otherCallPickup(cc_sdp_direction_t))
  TEST_CALL_FALSE(blfCallPickup(cc_sdp_direction_t, const std::string&))
  TEST_CALL_FALSE(startRecord())
  TEST_CALL_FALSE(startMonitoring(std::string, std::string, int))
  TEST_CALL_FALSE(barge())
  TEST_CALL_FALSE(conferenceBarge(cc_sdp_direction_t))
  TEST_CALL_FALSE(callback())
  TEST_CALL_FALSE(invokeMCID())
  TEST_CALL_FALSE(updateVideoCapability(cc_sdp_direction_t))
  TEST_CALL_FALSE(sendInfo(const std::string&, const std::string&, const std::string&))
  TEST_CALL_FALSE(muteAudio())
  TEST_CALL_FALSE(unmuteAudio())
  TEST_CALL_FALSE(muteVideo())
  TEST_CALL_FALSE(unmuteVideo())
  TEST_CALL_FALSE(dialVoicemail())
  TEST_CALL_FALSE(setVolume(int))
  TEST_CALL_FALSE(removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo>))
  TEST_CALL_FALSE(addShareWindow(void*, VideoRenderObserver*))
  TEST_CALL_FALSE(removeShareWindow(void*))
  TEST_CALL_FALSE(requestShare())
  TEST_CALL_FALSE(releaseShare())

 private:
  ::Mutex mutex_;
};

#undef TEST_CALL_FALSE

}  // namespace fakes
