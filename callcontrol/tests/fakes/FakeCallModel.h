/*
 * Stands in for calls and devices in tests of code that reads call state. The test puts a snapshot
 * into a FakeCall with setInfo, and the code under test gets it back through getCallInfo; a mutex
 * lets the two run on different threads. Requests do not touch the snapshot, so a state change
 * happens only when the test sets a new one.
 */
#pragma once
// Minimal call-model objects for tests: a call whose snapshot the test sets, and a device.
// Requests return false. The snapshots themselves are in FakeCallSnapshots.h.

#include <memory>
#include <mutex>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/tests/fakes/FakeCallSnapshots.h"

namespace fakes {

using namespace nuv::ecc;

// Expands to an override that ignores its arguments, so endCall() becomes a bool method returning
// false. Commas in a parameter list are harmless because they sit inside the declaration's own
// parentheses, making it one macro argument. The override keyword turns a signature that no longer
// matches CC_Call into a compile error.
#define FAKE_FALSE(decl) \
  bool decl override { return false; }

class FakeCall : public CC_Call {
 public:
  /// The snapshot getCallInfo returns (may be empty).
  void setInfo(std::shared_ptr<CC_CallInfo> info) {
    // The lock covers the pointer, not the object it points to, so a snapshot that other threads
    // may hold should be replaced rather than edited.
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = std::move(info);
  }
  std::shared_ptr<CC_CallInfo> getCallInfo() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The returned copy shares ownership, so a caller's snapshot stays valid after setInfo
    // installs another. Before the first setInfo the result is null.
    return info_;
  }
  std::string toString() override { return "FakeCall"; }
  void sendIFrame() override {}
  FAKE_FALSE(addRemoteVideoWindow(void*, VideoRenderObserver*))
  FAKE_FALSE(removeRemoteVideoWindow(void*))
  FAKE_FALSE(addPreviewVideoWindow(void*, VideoRenderObserver*))
  FAKE_FALSE(removePreviewVideoWindow(void*))
  FAKE_FALSE(originateCall(cc_sdp_direction_t, const std::string&))
  FAKE_FALSE(originateUriCall(cc_sdp_direction_t, const std::string&))
  FAKE_FALSE(answerCall(cc_sdp_direction_t))
  FAKE_FALSE(hold(cc_hold_reason_t))
  FAKE_FALSE(resume(cc_sdp_direction_t))
  FAKE_FALSE(endCall())
  FAKE_FALSE(abbreviatedDial(cc_sdp_direction_t, unsigned int))
  FAKE_FALSE(sendDigit(cc_digit_t))
  FAKE_FALSE(backspace())
  FAKE_FALSE(callPark())
  FAKE_FALSE(directedCallPark(const std::string&))
  FAKE_FALSE(redial(cc_sdp_direction_t))
  FAKE_FALSE(endConsultativeCall())
  FAKE_FALSE(initiateMeetMeConference(cc_sdp_direction_t))
  FAKE_FALSE(directTransfer(std::shared_ptr<CC_Call>))
  FAKE_FALSE(joinAcrossLine(std::shared_ptr<CC_Call>))
  FAKE_FALSE(immediateDivert())
  FAKE_FALSE(invokeWAMB())
  FAKE_FALSE(callPickup(cc_sdp_direction_t))
  FAKE_FALSE(groupCallPickup(cc_sdp_direction_t))
  FAKE_FALSE(otherCallPickup(cc_sdp_direction_t))
  FAKE_FALSE(blfCallPickup(cc_sdp_direction_t, const std::string&))
  FAKE_FALSE(startRecord())
  FAKE_FALSE(startMonitoring(std::string, std::string, int))
  FAKE_FALSE(barge())
  FAKE_FALSE(conferenceBarge(cc_sdp_direction_t))
  FAKE_FALSE(callback())
  FAKE_FALSE(invokeMCID())
  FAKE_FALSE(updateVideoCapability(cc_sdp_direction_t))
  FAKE_FALSE(sendInfo(const std::string&, const std::string&, const std::string&))
  FAKE_FALSE(muteAudio())
  FAKE_FALSE(unmuteAudio())
  FAKE_FALSE(muteVideo())
  FAKE_FALSE(unmuteVideo())
  FAKE_FALSE(dialVoicemail())
  FAKE_FALSE(setVolume(int))
  FAKE_FALSE(removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo>))
  FAKE_FALSE(addShareWindow(void*, VideoRenderObserver*))
  FAKE_FALSE(removeShareWindow(void*))
  FAKE_FALSE(requestShare())
  FAKE_FALSE(releaseShare())
  FAKE_FALSE(setRxBandwidth(unsigned int))

 private:
  std::mutex mutex_;
  std::shared_ptr<CC_CallInfo> info_;
};

#undef FAKE_FALSE

// Keeps no state, and both getDeviceInfo and createCall give null, so a test that needs a call
// constructs a FakeCall directly.
class FakeDevice : public CC_Device {
 public:
  std::string toString() override { return "FakeDevice"; }
  std::shared_ptr<CC_DeviceInfo> getDeviceInfo() override { return nullptr; }
  std::shared_ptr<CC_Call> createCall() override { return nullptr; }
  void toggleDND() override {}
  void toggleHuntgroupLoginState() override {}
  void togglePrivacy() override {}
  void invokeMobility() override {}
  void invokeCallback() override {}
  void invokeWAMB() override {}
  void sendAlarm(const char*) override {}
  void setDigestNamePasswd(char*, char*) override {}
};

}  // namespace fakes
