#pragma once
// Minimal call-model objects for tests: a call whose snapshot (state, capabilities) the test
// sets, and a device whose snapshot carries a service state. Requests return false.

#include <memory>
#include <mutex>
#include <set>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"

namespace fakes {

using namespace nuv::ecc;

class FakeCallInfo : public CC_CallInfo {
 public:
  explicit FakeCallInfo(CC_CallStateEnum::CC_CallState state,
                        std::set<CC_CallCapabilityEnum::CC_CallCapability> caps = {})
      : state_(state), caps_(std::move(caps)) {}
  std::shared_ptr<CC_Line> getline() override { return nullptr; }
  CC_CallStateEnum::CC_CallState getCallState() override { return state_; }
  bool getRingerState() override { return false; }
  int getCallAttr() override { return 0; }
  cc_call_type_t getCallType() override { return CC_CALL_TYPE_NONE; }
  std::string getCalledPartyName() override { return ""; }
  std::string getCallingPartyUri() override { return ""; }
  std::string getCalledPartyUri() override { return ""; }
  std::string getCalledPartyNumber() override { return ""; }
  std::string getCalledPartyTranslatedNumber() override { return ""; }
  std::string getCallingPartyName() override { return ""; }
  std::string getCallingPartyNumber() override { return ""; }
  std::string getCallingPartyTranslatedNumber() override { return ""; }
  std::string getAlternateNumber() override { return ""; }
  bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability c) override {
    return caps_.count(c) != 0;
  }
  std::set<CC_CallCapabilityEnum::CC_CallCapability> getCapabilitySet() override { return caps_; }
  std::string getOriginalCalledPartyName() override { return ""; }
  std::string getOriginalCalledPartyNumber() override { return ""; }
  std::string getLastRedirectingPartyName() override { return ""; }
  std::string getLastRedirectingPartyNumber() override { return ""; }
  std::string getPlacedCallPartyName() override { return ""; }
  std::string getPlacedCallPartyNumber() override { return ""; }
  int getCallInstance() override { return 1; }
  std::string getStatus() override { return ""; }
  int getSecurity() override { return 0; }
  int getPrivacy() override { return 0; }
  int getPolicy() override { return 0; }
  std::string getGCID() override { return ""; }
  std::string getParkSlot() override { return ""; }
  bool getIsRingOnce() override { return false; }
  int getRingerMode() override { return 0; }
  int getOnhookReason() override { return 0; }
  bool isConference() override { return false; }
  int getMaxParticipants() override { return -1; }
  std::vector<std::shared_ptr<CC_ParticipantInfo> > getOtherParticipants() override { return {}; }
  std::vector<std::shared_ptr<CC_ParticipantInfo> > getAllParticipants() override { return {}; }
  bool isCallSelected() override { return false; }
  std::string getINFOPack() override { return ""; }
  std::string getINFOType() override { return ""; }
  std::string getINFOBody() override { return ""; }
  intptr_t getCallLogRef() override { return 0; }
  cc_sdp_direction_t getVideoDirection() override { return CC_SDP_DIRECTION_INACTIVE; }
  bool isMediaStateAvailable() override { return false; }
  bool isAudioMuted() override { return false; }
  bool isVideoMuted() override { return false; }
  std::string getHuntName() override { return ""; }
  std::string getHuntNumber() override { return ""; }
  int getVolume() override { return 0; }
  bool isLocalSharing() override { return false; }
  bool isRemoteSharing() override { return false; }
  bool isNegotiatingMedia() override { return false; }
  std::shared_ptr<CC_StreamInfo> getAudioStreamInfo() override { return nullptr; }
  std::shared_ptr<CC_StreamInfo> getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType) override {
    return nullptr;
  }
  bool hasRemoteVideo() override { return false; }
  bool hasLocalVideo() override { return false; }
  bool hasPresentationVideo() override { return false; }
  int getTxMaxBandwidth() override { return -1; }
  int getTxBandwidth() override { return -1; }
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() override {
    return BandwidthReasonEnum::NotSet;
  }
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() override {
    return BandwidthReasonEnum::NotSet;
  }
  int getRxMaxBandwidth() override { return -1; }
  int getRxBandwidth() override { return -1; }
  uint32_t getCallDuration() override { return 0; }

 private:
  CC_CallStateEnum::CC_CallState state_;
  std::set<CC_CallCapabilityEnum::CC_CallCapability> caps_;
};

#define FAKE_FALSE(decl) \
  bool decl override { return false; }

class FakeCall : public CC_Call {
 public:
  /// The snapshot getCallInfo returns (may be empty).
  void setInfo(std::shared_ptr<CC_CallInfo> info) {
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = std::move(info);
  }
  std::shared_ptr<CC_CallInfo> getCallInfo() override {
    std::lock_guard<std::mutex> lock(mutex_);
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

class FakeDeviceInfo : public CC_DeviceInfo {
 public:
  explicit FakeDeviceInfo(cc_service_state_t state) : state_(state) {}
  std::string getDeviceName() override { return "QNTFAKE"; }
  bool getPrivacyState() override { return false; }
  bool getDNDState() override { return false; }
  int getDNDType() override { return 0; }
  cc_service_state_t getServiceState() override { return state_; }
  int getServiceCause() override { return 0; }
  std::vector<std::shared_ptr<CC_Call> > getCalls() override { return {}; }
  std::vector<std::shared_ptr<CC_Call> > getCallsByState(CC_CallStateEnum::CC_CallState) override {
    return {};
  }
  std::vector<std::shared_ptr<CC_Line> > getLines() override { return {}; }
  std::vector<std::shared_ptr<CC_FeatureInfo> > getFeatures() override { return {}; }
  std::vector<std::shared_ptr<CC_CallServerInfo> > getCallServers() override { return {}; }
  bool isVideoEnabled() override { return true; }

 private:
  cc_service_state_t state_;
};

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
