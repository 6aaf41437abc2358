#pragma once
// Immutable snapshot of one call, taken when it was created. Strings are UTF-8, empty when
// absent; bandwidths in kbit/s, -1 when no media information exists. Stack values that pass
// through are plain ints printed by the stack's name tables (enums/ccapi_names.h).

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/cc_stack_types.h"
#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "media/src/media/contract/BandwidthReasonEnum.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"

namespace nuv {
namespace ecc {

class CC_Line;
class CC_ParticipantInfo;
class CC_StreamInfo;  // per-stream state and statistics (media/src/media/contract)

class CC_CallInfo {
 public:
  virtual ~CC_CallInfo() {}
  virtual std::shared_ptr<CC_Line> getline() = 0;
  virtual CC_CallStateEnum::CC_CallState getCallState() = 0;
  virtual bool getRingerState() = 0;
  /// cc_call_attr_names.
  virtual int getCallAttr() = 0;
  virtual cc_call_type_t getCallType() = 0;
  virtual std::string getCalledPartyName() = 0;
  virtual std::string getCallingPartyUri() = 0;
  virtual std::string getCalledPartyUri() = 0;
  virtual std::string getCalledPartyNumber() = 0;
  virtual std::string getCalledPartyTranslatedNumber() = 0;
  virtual std::string getCallingPartyName() = 0;
  virtual std::string getCallingPartyNumber() = 0;
  virtual std::string getCallingPartyTranslatedNumber() = 0;
  virtual std::string getAlternateNumber() = 0;
  virtual bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability) = 0;
  virtual std::set<CC_CallCapabilityEnum::CC_CallCapability> getCapabilitySet() = 0;
  virtual std::string getOriginalCalledPartyName() = 0;
  virtual std::string getOriginalCalledPartyNumber() = 0;
  virtual std::string getLastRedirectingPartyName() = 0;
  virtual std::string getLastRedirectingPartyNumber() = 0;
  virtual std::string getPlacedCallPartyName() = 0;
  virtual std::string getPlacedCallPartyNumber() = 0;
  virtual int getCallInstance() = 0;
  virtual std::string getStatus() = 0;
  /// cc_call_security_names.
  virtual int getSecurity() = 0;
  /// cc_call_privacy_names.
  virtual int getPrivacy() = 0;
  /// cc_call_policy_names.
  virtual int getPolicy() = 0;
  virtual std::string getGCID() = 0;
  virtual std::string getParkSlot() = 0;
  virtual bool getIsRingOnce() = 0;
  virtual int getRingerMode() = 0;
  virtual int getOnhookReason() = 0;
  virtual bool isConference() = 0;
  /// -1 when unknown.
  virtual int getMaxParticipants() = 0;
  virtual std::vector<std::shared_ptr<CC_ParticipantInfo> > getOtherParticipants() = 0;
  virtual std::vector<std::shared_ptr<CC_ParticipantInfo> > getAllParticipants() = 0;
  virtual bool isCallSelected() = 0;
  virtual std::string getINFOPack() = 0;
  virtual std::string getINFOType() = 0;
  virtual std::string getINFOBody() = 0;
  /// The stack's call-log record reference; wide enough to carry a pointer.
  virtual intptr_t getCallLogRef() = 0;
  virtual cc_sdp_direction_t getVideoDirection() = 0;
  virtual bool isMediaStateAvailable() = 0;
  virtual bool isAudioMuted() = 0;
  virtual bool isVideoMuted() = 0;
  virtual std::string getHuntName() = 0;
  virtual std::string getHuntNumber() = 0;
  virtual int getVolume() = 0;
  virtual bool isLocalSharing() = 0;
  virtual bool isRemoteSharing() = 0;
  virtual bool isNegotiatingMedia() = 0;
  virtual std::shared_ptr<CC_StreamInfo> getAudioStreamInfo() = 0;
  virtual std::shared_ptr<CC_StreamInfo> getVideoStreamInfo(
      VideoStreamTypeEnum::VideoStreamType type) = 0;
  virtual bool hasRemoteVideo() = 0;
  virtual bool hasLocalVideo() = 0;
  virtual bool hasPresentationVideo() = 0;
  virtual int getTxMaxBandwidth() = 0;
  virtual int getTxBandwidth() = 0;
  virtual BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() = 0;
  virtual BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() = 0;
  virtual int getRxMaxBandwidth() = 0;
  virtual int getRxBandwidth() = 0;
  /// Duration counter kept by the service, in the service's own unit.
  virtual uint32_t getCallDuration() = 0;
};

}  // namespace ecc
}  // namespace nuv
