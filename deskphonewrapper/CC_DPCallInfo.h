/*
 * Declares three read-only views of a desk-phone call that are handed to the call model. The call
 * snapshot is built from a data record, stays at its field defaults until useOwner supplies the
 * owner, and then holds participant objects created during that fill. Participants are constant
 * once constructed, so copies of the participant lists can share them. The stream record needs no
 * input at all and takes the place of a null pointer wherever media details are missing.
 */
#pragma once
// The immutable snapshot of one desk-phone call, its participants, and the empty stream record
// a desk-phone call reports where it has no local media. useOwner reads everything once (the
// CTI call, its line and device, its participants, the service's settings), maps the CTI state
// to the call model's state and works out what the host may offer for the call; the getters
// only read what was captured.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "deskphonewrapper/DPServiceHelper.h"
#include "media/src/media/contract/CC_StreamInfo.h"

class IDPCall;

namespace nuv {
namespace ecc {
namespace deskphone {

class CC_DPCallInfoData;

// One party of a call, fixed at construction. The id is chosen by the snapshot, which is where its
// form is decided; this class only carries it.
class CC_DPParticipantInfo : public CC_ParticipantInfo {
 public:
  // The strings are taken by value and moved into place, so a temporary passed in is not copied
  // again.
  CC_DPParticipantInfo(std::string name, std::string number, std::string translatedNumber, std::string participantId)
      : name_(std::move(name)),
        number_(std::move(number)),
        translated_(std::move(translatedNumber)),
        id_(std::move(participantId)) {}
  std::string getName() override { return name_; }
  std::string getNumber() override { return number_; }
  std::string getTranslatedNumber() override { return translated_; }
  // A desk-phone participant has no URI to give, so callers must use the number.
  std::string getUri() override { return std::string(); }
  std::string getParticipantId() override { return id_; }

 private:
  // Being const, these cannot change while several snapshot copies or callers hold the same
  // participant.
  const std::string name_, number_, translated_, id_;
};

// Call useOwner before reading anything: until then the getters return the initializers below.
// Lists and sets are returned by value, so a caller can change its copy without touching the
// snapshot.
class CC_DPCallInfo : public CC_CallInfo, public WrapperSnapshotObject<DPServiceHelper> {
 public:
  // A set, so a capability added by more than one rule is still held once, and hasCapability is a
  // simple lookup.
  typedef std::set<CC_CallCapabilityEnum::CC_CallCapability> Capabilities;
  typedef std::vector<std::shared_ptr<CC_ParticipantInfo>> Participants;

  // Reads nothing but the CTI call pointer from the data record. A null record is accepted and
  // leaves the snapshot without a CTI call.
  explicit CC_DPCallInfo(std::shared_ptr<CC_DPCallInfoData> data);
  // Fills the snapshot; a null owner, like a missing CTI call, leaves the defaults in place.
  void useOwner(DPServiceHelper* owner) override;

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
  // True only for what was worked out when the snapshot was filled; a change on the phone shows up
  // in a later snapshot, not in this one.
  bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability) override;
  Capabilities getCapabilitySet() override;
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
  Participants getOtherParticipants() override;
  Participants getAllParticipants() override;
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
  bool isLocalSharing() override { return localSharing_; }
  bool isRemoteSharing() override { return remoteSharing_; }
  // Constant: a desk-phone snapshot never reports a negotiation in progress.
  bool isNegotiatingMedia() override { return false; }
  std::shared_ptr<CC_StreamInfo> getAudioStreamInfo() override;
  std::shared_ptr<CC_StreamInfo> getVideoStreamInfo(VideoStreamTypeEnum::VideoStreamType type) override;
  // The three video flags are copied from the data record during the fill, and stay false for a
  // call that was already on hook by then.
  bool hasRemoteVideo() override { return hasRemoteVideo_; }
  bool hasLocalVideo() override { return hasLocalVideo_; }
  bool hasPresentationVideo() override { return hasPresentationVideo_; }
  int getTxMaxBandwidth() override;
  int getTxBandwidth() override;
  BandwidthReasonEnum::BandwidthReason getTxMaxBandwidthReason() override;
  BandwidthReasonEnum::BandwidthReason getTxBandwidthReason() override;
  int getRxMaxBandwidth() override;
  int getRxBandwidth() override;
  uint32_t getCallDuration() override;

  // These two are declared here and do not override the base interface, so a caller needs a
  // CC_DPCallInfo pointer to reach them.
  virtual bool isConferenceHost();
  virtual bool isAppDTMFNeeded();

  /// The CTI state as the call model names it; -1 for a value outside the table.
  static CC_CallStateEnum::CC_CallState mapState(int ctiState);

 private:
  // Needs the state and device fields to be set already.
  void generateCapabilities(IDPCall* call);
  // Needs instance_, zarvo_, locallyInitiated_ and the calling party to be set already.
  void buildParticipants(IDPCall* call, DPServiceHelper* owner);

  // Shared with the owner's line wrapper; null when the call has no line.
  std::shared_ptr<CC_Line> line_;
  // True only for the CTI idle state, whereas Initial in state_ may also mean that nothing was
  // read.
  bool idle_ = false;
  CC_CallStateEnum::CC_CallState state_ = CC_CallStateEnum::Initial;
  cc_call_type_t type_ = CC_CALL_TYPE_NONE;
  std::string calledName_, calledNumber_, calledTranslated_;
  std::string callingName_, callingNumber_, callingTranslated_;
  // Number to name. Equal numbers collapse into one entry, so its size is the count of distinct
  // numbers, which can be lower than the count of participants.
  std::map<std::string, std::string> participantMap_;
  int security_ = 1;  // unknown
  // Stays -1 until filled, then holds the local CTI call id, which also goes into participant ids.
  int instance_ = -1;
  Capabilities capabilities_;
  // Either this or vurl_ makes the call a video device for the window and video capabilities;
  // audio mute and sharing look at this one alone.
  bool enhancedDevice_ = false;
  bool vurl_ = false;
  bool zarvo_ = false;
  bool audioMuted_ = false;
  bool videoMuted_ = false;
  bool videoEnabled_ = false;
  bool mediaStateAvailable_ = false;
  // Holds the CTI value even for an ended call; getVideoDirection replaces it with inactive in
  // that case.
  cc_sdp_direction_t videoDirection_ = CC_SDP_DIRECTION_NO_PREFERENCE;
  bool conferenceHost_ = false;
  bool localSharing_ = false;
  bool remoteSharing_ = false;
  bool hasRemoteVideo_ = false;
  bool hasLocalVideo_ = false;
  bool hasPresentationVideo_ = false;
  int duration_ = -1;
  bool locallyInitiated_ = false;
  // Whether the line has active calls besides this one; with zarvo_ set, it decides if a ringing
  // call can be answered.
  bool otherActiveCalls_ = false;
  // Everyone except the local party. After a successful fill it has at least one entry, if need be
  // a placeholder named "Unknown".
  Participants others_;
  // Null when no participant's number equals the line's directory number; it has to be checked
  // before use.
  std::shared_ptr<CC_DPParticipantInfo> local_;
  // A plain pointer that this class does not own. It is used only while the snapshot is filled,
  // and the getters stay away from it. Keep it declared before data_, because the constructor
  // reads it out of the record before moving the record.
  IDPCall* call_;
  // Keeps the data record alive for the bandwidth and stream getters, which consult it on every
  // call. It may be null.
  std::shared_ptr<CC_DPCallInfoData> data_;
};

/// The stream record of a desk-phone call that has no local media: no states, no statistics.
class CC_DPStreamInfo : public CC_StreamInfo {
 public:
  MediaState::MediaStateType getTxState() const override { return MediaState::NONE; }
  MediaError::MediaErrorCode getTxErrorCode() const override { return MediaError::NONE; }
  MediaState::MediaStateType getRxState() const override { return MediaState::NONE; }
  MediaError::MediaErrorCode getRxErrorCode() const override { return MediaError::NONE; }
  bool getStatsValid() const override { return false; }
  // Like the other statistics getters below, this returns false and leaves its argument untouched,
  // so a caller must check the result before using the variable it passed.
  bool getStatsSentPackets(int&) const override { return false; }
  bool getStatsTransmitPacketsReceived(int&) const override { return false; }
  bool getStatsTransmitPacketsLost(int&) const override { return false; }
  bool getStatsTransmitPercentLost(float&) const override { return false; }
  bool getStatsTransmitCumPercentLost(float&) const override { return false; }
  bool getStatsTransmitBitrate(int&) const override { return false; }
  bool getStatsTransmitJitter(int&) const override { return false; }
  bool getStatsTransmitRoundTrip(int&) const override { return false; }
  bool getStatsReceivedPackets(int&) const override { return false; }
  bool getStatsReceivePacketsLost(int&) const override { return false; }
  bool getStatsReceivePercentLost(float&) const override { return false; }
  bool getStatsReceiveCumPercentLost(float&) const override { return false; }
  bool getStatsReceiveBitrate(int&) const override { return false; }
  bool getStatsReceiveJitter(int&) const override { return false; }
  bool getStatsTransmitFrameWidth(int&) const override { return false; }
  bool getStatsTransmitFrameHeight(int&) const override { return false; }
  bool getStatsReceiveFrameWidth(int&) const override { return false; }
  bool getStatsReceiveFrameHeight(int&) const override { return false; }
  bool getStatsTransmittedFramesPerSecond(float&) const override { return false; }
  bool getStatsReceivedFramesPerSecond(float&) const override { return false; }
  std::string toString() const override { return std::string(); }
  // -1 stands for no port, since no local media is bound for this record.
  int getLocalPort() const override { return -1; }
};

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
