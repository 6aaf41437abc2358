#pragma once
// One call: a live handle onto the service's native call. Every request returns true when
// the service accepted it (the outcome arrives later as call events) and false when the
// service is gone, the call has no native handle, or the service cannot do it at all.
// Transfer, conference and blind transfer are declared by each service on its own class.
// The operation order is part of the contract between services and host.

#include <memory>
#include <string>

#include "callcontrol/src/callcontrol/cc_stack_types.h"

namespace nuv {
namespace ecc {

class CC_CallInfo;
class CC_ParticipantInfo;
class VideoRenderObserver;

class CC_Call {
 public:
  virtual ~CC_Call() {}
  virtual bool addRemoteVideoWindow(void* window, VideoRenderObserver* observer) = 0;
  virtual bool removeRemoteVideoWindow(void* window) = 0;
  virtual bool addPreviewVideoWindow(void* window, VideoRenderObserver* observer) = 0;
  virtual bool removePreviewVideoWindow(void* window) = 0;
  virtual void sendIFrame() = 0;
  /// A fresh snapshot of the call.
  virtual std::shared_ptr<CC_CallInfo> getCallInfo() = 0;
  virtual std::string toString() = 0;
  virtual bool originateCall(cc_sdp_direction_t video, const std::string& digits) = 0;
  virtual bool originateUriCall(cc_sdp_direction_t video, const std::string& uri) = 0;
  virtual bool answerCall(cc_sdp_direction_t video) = 0;
  virtual bool hold(cc_hold_reason_t reason) = 0;
  virtual bool resume(cc_sdp_direction_t video) = 0;
  virtual bool endCall() = 0;
  virtual bool abbreviatedDial(cc_sdp_direction_t video, unsigned int speedDialIndex) = 0;
  virtual bool sendDigit(cc_digit_t digit) = 0;
  virtual bool backspace() = 0;
  virtual bool callPark() = 0;
  virtual bool directedCallPark(const std::string& target) = 0;
  virtual bool redial(cc_sdp_direction_t video) = 0;
  virtual bool endConsultativeCall() = 0;
  virtual bool initiateMeetMeConference(cc_sdp_direction_t video) = 0;
  virtual bool directTransfer(std::shared_ptr<CC_Call> other) = 0;
  virtual bool joinAcrossLine(std::shared_ptr<CC_Call> other) = 0;
  virtual bool immediateDivert() = 0;
  virtual bool invokeWAMB() = 0;
  virtual bool callPickup(cc_sdp_direction_t video) = 0;
  virtual bool groupCallPickup(cc_sdp_direction_t video) = 0;
  virtual bool otherCallPickup(cc_sdp_direction_t video) = 0;
  virtual bool blfCallPickup(cc_sdp_direction_t video, const std::string& target) = 0;
  virtual bool startRecord() = 0;
  virtual bool startMonitoring(std::string destination, std::string deviceName, int callId) = 0;
  virtual bool barge() = 0;
  virtual bool conferenceBarge(cc_sdp_direction_t video) = 0;
  virtual bool callback() = 0;
  virtual bool invokeMCID() = 0;
  virtual bool updateVideoCapability(cc_sdp_direction_t video) = 0;
  virtual bool sendInfo(const std::string& infoPackage, const std::string& contentType,
                        const std::string& body) = 0;
  virtual bool muteAudio() = 0;
  virtual bool unmuteAudio() = 0;
  virtual bool muteVideo() = 0;
  virtual bool unmuteVideo() = 0;
  virtual bool dialVoicemail() = 0;
  virtual bool setVolume(int volume) = 0;
  virtual bool removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo> participant) = 0;
  virtual bool addShareWindow(void* window, VideoRenderObserver* observer) = 0;
  virtual bool removeShareWindow(void* window) = 0;
  virtual bool requestShare() = 0;
  virtual bool releaseShare() = 0;
  /// Receive bandwidth limit in kbit/s.
  virtual bool setRxBandwidth(unsigned int kbps) = 0;
};

}  // namespace ecc
}  // namespace nuv
