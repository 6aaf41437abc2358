#pragma once
// A snapshot of one softphone call at one moment: CC_CallInfo over the stack's call snapshot,
// the call's own record and a copy of its media record (CC_CallInfoData), completed once by
// useOwner with what only the service knows (dial-rule translations, the line, voicemail,
// branch-survivability and video settings, the participants). Read-only afterwards, and read
// from any thread; the capability set is generated on the first question under the
// snapshot's own lock.
//
// Every snapshot is owned by a shared pointer (the factory makes it so): participants keep
// their snapshot alive.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "softphonewrapper/CC_CallInfoData.h"
#include "softphonewrapper/CC_TOVAKParticipantInfo.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {
namespace softphone {

class CC_TOVAKCallInfo : public CC_CallInfo,
                         public WrapperSnapshotObject<TOVAKServiceHelper>,
                         public std::enable_shared_from_this<CC_TOVAKCallInfo> {
 public:
  explicit CC_TOVAKCallInfo(std::shared_ptr<CC_CallInfoData> data);
  CC_TOVAKCallInfo(const CC_TOVAKCallInfo&) = delete;
  CC_TOVAKCallInfo& operator=(const CC_TOVAKCallInfo&) = delete;

  std::shared_ptr<CC_Line> getline() override;
  CC_CallStateEnum::CC_CallState getCallState() override;
  bool getRingerState() override;
  int getCallAttr() override;
  cc_call_type_t getCallType() override;
  std::string getCalledPartyName() override;
  std::string getCallingPartyUri() override;
  std::string getCalledPartyUri() override;
  std::string getCalledPartyNumber() override;
  std::string getCalledPartyTranslatedNumber() override;
  std::string getCallingPartyName() override;
  std::string getCallingPartyNumber() override;
  std::string getCallingPartyTranslatedNumber() override;
  std::string getAlternateNumber() override;
  bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability) override;
  std::set<CC_CallCapabilityEnum::CC_CallCapability> getCapabilitySet() override;
  std::string getOriginalCalledPartyName() override;
  std::string getOriginalCalledPartyNumber() override;
  std::string getLastRedirectingPartyName() override;
  std::string getLastRedirectingPartyNumber() override;
  std::string getPlacedCallPartyName() override;
  std::string getPlacedCallPartyNumber() override;
  int getCallInstance() override;
  std::string getStatus() override;
  int getSecurity() override;
  int getPrivacy() override;
  int getPolicy() override;
  std::string getGCID() override;
  std::string getParkSlot() override;
  bool getIsRingOnce() override;
  int getRingerMode() override;
  int getOnhookReason() override;
  bool isConference() override;
  int getMaxParticipants() override;
  std::vector<std::shared_ptr<CC_ParticipantInfo>> getOtherParticipants() override;
  std::vector<std::shared_ptr<CC_ParticipantInfo>> getAllParticipants() override;
  bool isCallSelected() override;
  std::string getINFOPack() override;
  std::string getINFOType() override;
  std::string getINFOBody() override;
  intptr_t getCallLogRef() override;
  cc_sdp_direction_t getVideoDirection() override;
  bool isMediaStateAvailable() override;
  bool isAudioMuted() override;
  bool isVideoMuted() override;
  std::string getHuntName() override;
  std::string getHuntNumber() override;
  int getVolume() override;
  bool isLocalSharing() override;
  bool isRemoteSharing() override;
  bool isNegotiatingMedia() override;
  std::shared_ptr<CC_StreamInfo> getAudioStreamInfo() override;
  std::shared_ptr<CC_StreamInfo> getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType type) override;
  bool hasRemoteVideo() override;
  bool hasLocalVideo() override;
  bool hasPresentationVideo() override;
  int getTxMaxBandwidth() override;
  int getTxBandwidth() override;
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() override;
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() override;
  int getRxMaxBandwidth() override;
  int getRxBandwidth() override;
  /// Seconds; reads as -1 (cast to int) when the call never connected.
  uint32_t getCallDuration() override;

  bool isConferenceHost();
  cc_sdp_direction_t getOfferedVideoDirection();
  bool isAppDTMFNeeded();
  bool isBfcpNegotiated();
  bool isPreservationMode();

  const CC_CallInfoData& getData() const { return *data_; }

  /// Completes the snapshot; the factory calls it once, before anyone else sees it.
  void useOwner(TOVAKServiceHelper* owner) override;

 private:
  void fillNumbers(TOVAKServiceHelper* owner);
  void fillConferenceRoster(TOVAKServiceHelper* owner, void* lineRecord);
  void fillParties(TOVAKServiceHelper* owner);
  void generateCapabilities();
  bool stackGrants(int capability);
  std::vector<std::shared_ptr<CC_ParticipantInfo>> participants(bool withSelf);

  std::shared_ptr<CC_CallInfoData> data_;
  void* ref_;
  std::shared_ptr<CC_Line> line_;
  std::string calledPartyNumber_;
  std::string calledPartyTranslatedNumber_;
  std::string callingPartyTranslatedNumber_;
  bool voicemailConfigured_ = false;
  std::vector<CC_TOVAKParticipantInfoData> otherParticipants_;
  std::shared_ptr<CC_TOVAKParticipantInfoData> selfParticipant_;
  std::mutex capabilitiesMutex_;
  std::set<CC_CallCapabilityEnum::CC_CallCapability> capabilities_;
  bool bocqMode_ = false;
  bool videoEnabled_ = true;
  bool remoteVideo_ = false;
  bool localVideo_ = false;
  bool presentationVideo_ = false;
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
