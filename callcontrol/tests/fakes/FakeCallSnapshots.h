#pragma once
// Call-control snapshots whose every answer the test sets through public fields: a call, a line
// and its information, a participant, a device and a phone record. Unset answers are neutral.
// Shared by the call-control tests and the host's, which sit above them.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "callcontrol/src/callcontrol/PhoneInfo.h"

namespace fakes {

using namespace nuv::ecc;

struct FakeCallInfo : CC_CallInfo {
  FakeCallInfo() = default;
  // A call in `state` that can do what `capabilities` lists.
  explicit FakeCallInfo(CC_CallStateEnum::CC_CallState state,
                        std::set<CC_CallCapabilityEnum::CC_CallCapability> capabilities = {})
      : state(state), capabilities(std::move(capabilities)) {}

  std::shared_ptr<CC_Line> line;
  CC_CallStateEnum::CC_CallState state = CC_CallStateEnum::Connected;
  // Stored as the underlying number: tests set types outside the list on purpose.
  int type = CC_CALL_TYPE_OUTGOING;
  std::string calledPartyName, calledPartyNumber, calledPartyTranslatedNumber;
  std::string callingPartyName, callingPartyNumber, callingPartyTranslatedNumber;
  std::set<CC_CallCapabilityEnum::CC_CallCapability> capabilities;
  int callInstance = 1;  // the stack numbers a line's calls from 1
  bool conference = false;
  int maxParticipants = 0;
  std::vector<std::shared_ptr<CC_ParticipantInfo> > participants;
  cc_sdp_direction_t videoDirection = CC_SDP_DIRECTION_SENDRECV;
  bool audioMuted = false, videoMuted = false;

  std::shared_ptr<CC_Line> getline() override { return line; }
  CC_CallStateEnum::CC_CallState getCallState() override { return state; }
  bool getRingerState() override { return false; }
  int getCallAttr() override { return 0; }
  cc_call_type_t getCallType() override { return cc_call_type_t(type); }
  std::string getCalledPartyName() override { return calledPartyName; }
  std::string getCallingPartyUri() override { return ""; }
  std::string getCalledPartyUri() override { return ""; }
  std::string getCalledPartyNumber() override { return calledPartyNumber; }
  std::string getCalledPartyTranslatedNumber() override { return calledPartyTranslatedNumber; }
  std::string getCallingPartyName() override { return callingPartyName; }
  std::string getCallingPartyNumber() override { return callingPartyNumber; }
  std::string getCallingPartyTranslatedNumber() override { return callingPartyTranslatedNumber; }
  std::string getAlternateNumber() override { return ""; }
  bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability) override {
    return capabilities.count(capability) != 0;
  }
  std::set<CC_CallCapabilityEnum::CC_CallCapability> getCapabilitySet() override { return capabilities; }
  std::string getOriginalCalledPartyName() override { return ""; }
  std::string getOriginalCalledPartyNumber() override { return ""; }
  std::string getLastRedirectingPartyName() override { return ""; }
  std::string getLastRedirectingPartyNumber() override { return ""; }
  std::string getPlacedCallPartyName() override { return ""; }
  std::string getPlacedCallPartyNumber() override { return ""; }
  int getCallInstance() override { return callInstance; }
  std::string getStatus() override { return ""; }
  int getSecurity() override { return 0; }
  int getPrivacy() override { return 0; }
  int getPolicy() override { return 0; }
  std::string getGCID() override { return ""; }
  std::string getParkSlot() override { return ""; }
  bool getIsRingOnce() override { return false; }
  int getRingerMode() override { return 0; }
  int getOnhookReason() override { return 0; }
  bool isConference() override { return conference; }
  int getMaxParticipants() override { return maxParticipants; }
  std::vector<std::shared_ptr<CC_ParticipantInfo> > getOtherParticipants() override { return participants; }
  std::vector<std::shared_ptr<CC_ParticipantInfo> > getAllParticipants() override { return {}; }
  bool isCallSelected() override { return false; }
  std::string getINFOPack() override { return ""; }
  std::string getINFOType() override { return ""; }
  std::string getINFOBody() override { return ""; }
  intptr_t getCallLogRef() override { return 0; }
  cc_sdp_direction_t getVideoDirection() override { return videoDirection; }
  bool isMediaStateAvailable() override { return false; }
  bool isAudioMuted() override { return audioMuted; }
  bool isVideoMuted() override { return videoMuted; }
  std::string getHuntName() override { return ""; }
  std::string getHuntNumber() override { return ""; }
  int getVolume() override { return 0; }
  bool isLocalSharing() override { return false; }
  bool isRemoteSharing() override { return false; }
  bool isNegotiatingMedia() override { return false; }
  std::shared_ptr<CC_StreamInfo> getAudioStreamInfo() override { return {}; }
  std::shared_ptr<CC_StreamInfo> getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType type) override { return {}; }
  bool hasRemoteVideo() override { return false; }
  bool hasLocalVideo() override { return false; }
  bool hasPresentationVideo() override { return false; }
  int getTxMaxBandwidth() override { return 0; }
  int getTxBandwidth() override { return 0; }
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() override { return {}; }
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() override { return {}; }
  int getRxMaxBandwidth() override { return 0; }
  int getRxBandwidth() override { return 0; }
  uint32_t getCallDuration() override { return 0; }
};

struct FakeLineInfo : CC_LineInfo {
  std::string name, label, number, translatedNumber, externalNumber;
  bool registered = true;

  int getInstance() override { return 0; }
  std::string getName() override { return name; }
  std::string getLabel() override { return label; }
  std::string getNumber() override { return number; }
  std::string getTranslatedNumber() override { return translatedNumber; }
  std::string getExternalNumber() override { return externalNumber; }
  int getButton() override { return 0; }
  int getLineType() override { return 0; }
  std::string getIntercomCode() override { return ""; }
  bool getRegState() override { return registered; }
  bool isCallForwardingActive() override { return false; }
  std::string getCallForwardingNumber() override { return ""; }
  bool isCallForwardingToVoicemail() override { return false; }
  std::vector<std::shared_ptr<CC_Call> > getCalls() override { return {}; }
  std::vector<std::shared_ptr<CC_Call> > getCallsByState(CC_CallStateEnum::CC_CallState state) override { return {}; }
  bool getMWIStatus() override { return false; }
  int getMWIType() override { return 0; }
  int getMWINewMsgCount() override { return 0; }
  int getMWIOldMsgCount() override { return 0; }
  int getMWIPrioNewMsgCount() override { return 0; }
  int getMWIPrioOldMsgCount() override { return 0; }
  bool hasCapability(CC_LineCapabilityEnum::CC_LineCapability capability) override { return false; }
  std::set<CC_LineCapabilityEnum::CC_LineCapability> getCapabilitySet() override { return {}; }
};

struct FakeDeviceInfo : CC_DeviceInfo {
  FakeDeviceInfo() = default;
  explicit FakeDeviceInfo(cc_service_state_t serviceState) : serviceState(serviceState) {}

  std::string deviceName;
  bool privacy = false, dnd = false;
  int dndType = 0;
  cc_service_state_t serviceState = cc_service_state_t(1);
  int serviceCause = 0;
  std::vector<std::shared_ptr<CC_Line> > lines;
  std::vector<std::shared_ptr<CC_Call> > calls;

  std::string getDeviceName() override { return deviceName; }
  bool getPrivacyState() override { return privacy; }
  bool getDNDState() override { return dnd; }
  int getDNDType() override { return dndType; }
  cc_service_state_t getServiceState() override { return serviceState; }
  int getServiceCause() override { return serviceCause; }
  std::vector<std::shared_ptr<CC_Call> > getCalls() override { return calls; }
  std::vector<std::shared_ptr<CC_Call> > getCallsByState(CC_CallStateEnum::CC_CallState state) override { return {}; }
  std::vector<std::shared_ptr<CC_Line> > getLines() override { return lines; }
  std::vector<std::shared_ptr<CC_FeatureInfo> > getFeatures() override { return {}; }
  std::vector<std::shared_ptr<CC_CallServerInfo> > getCallServers() override { return {}; }
  bool isVideoEnabled() override { return false; }
};

struct FakePhoneInfo : PhoneInfo {
  std::string name, description, modelDescription;
  int model = -1;
  bool softPhone = true, deskPhone = false;
  std::vector<std::string> lineDNs;
  // Stored as the underlying number: tests set states outside the list on purpose.
  int serviceState = ServiceStateType::eInService;

  std::string getName() const override { return name; }
  std::string getDescription() const override { return description; }
  int getModel() const override { return model; }
  std::string getModelDescription() const override { return modelDescription; }
  bool isSoftPhone() const override { return softPhone; }
  bool isDeskPhone() const override { return deskPhone; }
  bool isRoamdeskProfile() const override { return false; }
  bool isRemoteDevice() const override { return false; }
  std::vector<std::string> getLineDNs() const override { return lineDNs; }
  ServiceStateType::ServiceState getServiceState() const override {
    return ServiceStateType::ServiceState(serviceState);
  }
  std::string getConfig() const override { return ""; }
  PhoneConfigStatusEnum::PhoneConfigStatus getConfigStatus() const override { return {}; }
  std::vector<std::shared_ptr<RemoteDestination> > getRemoteDestinations() const override { return {}; }
  bool isVideoConfigured() const override { return false; }
};

struct FakeLine : CC_Line {
  std::shared_ptr<CC_LineInfo> info;
  std::string toString() override { return "line"; }
  std::shared_ptr<CC_LineInfo> getLineInfo() override { return info; }
  std::shared_ptr<CC_Call> createCall() override { return nullptr; }
  bool setCallForwardingNumber(const std::string&) override { return false; }
  bool setCallForwardingToVoicemail() override { return false; }
};

struct FakeParticipant : CC_ParticipantInfo {
  std::string name, number, translatedNumber, uri;
  std::string getName() override { return name; }
  std::string getNumber() override { return number; }
  std::string getTranslatedNumber() override { return translatedNumber; }
  std::string getUri() override { return uri; }
  std::string getParticipantId() override { return ""; }
};

}  // namespace fakes
