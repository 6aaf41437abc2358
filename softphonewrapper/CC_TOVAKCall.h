#pragma once
// One call of the SIP stack as the call model sees it: CC_Call for one stack call handle
// (line in bits 16-27, call id in bits 0-15), created and released only by the service's call
// store. Each request becomes at most one request of the stack's call API and answers true
// when the stack accepted it; what happens comes back as call events. A call cut off from its
// service refuses every request silently.
//
// The media half (MediaCall) keeps the call's media record; this class adds mute, volume,
// share windows, presentation floor requests and the stream-state reactions, and produces the
// three inputs of every snapshot (stack reference, media record copy, call record).
//
// Locking: the call mutex is the wrapper's owner mutex (re-entrant), held across each request
// and its stack call. The plain setters and getters below, getCallData and the media state
// callbacks take no lock (single values written by the service's event thread). A request that
// involves another call (transfer, join) holds this call's mutex while taking the other's.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/callcontrol/enums/CC_CallCapabilityEnum.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "media/src/media/model/CC_CallMediaData.h"
#include "media/src/media/model/MediaCall.h"
#include "softphonewrapper/CC_TOVAKCallData.h"
#include "softphonewrapper/TOVAKServiceHelper.h"

namespace nuv {
namespace ecc {

class AudioTermination;
class VideoTermination;

namespace softphone {

class CC_TOVAKCall : public MediaCall,
                     public WrapperObject<TOVAKServiceHelper>,
                     public std::enable_shared_from_this<CC_TOVAKCall> {
 public:
  explicit CC_TOVAKCall(unsigned int callHandle);
  ~CC_TOVAKCall() override;

  // CC_Call
  std::shared_ptr<CC_CallInfo> getCallInfo() override;
  std::string toString() override;
  bool originateCall(cc_sdp_direction_t video, const std::string& number) override;
  bool originateUriCall(cc_sdp_direction_t video, const std::string& uri) override;
  bool answerCall(cc_sdp_direction_t video) override;
  bool hold(cc_hold_reason_t reason) override;
  bool resume(cc_sdp_direction_t video) override;
  bool endCall() override;
  bool abbreviatedDial(cc_sdp_direction_t video, unsigned int speedDialIndex) override;
  bool sendDigit(cc_digit_t digit) override;
  bool backspace() override;
  bool callPark() override;
  bool directedCallPark(const std::string& target) override;
  bool redial(cc_sdp_direction_t video) override;
  bool endConsultativeCall() override;
  bool initiateMeetMeConference(cc_sdp_direction_t video) override;
  bool directTransfer(std::shared_ptr<CC_Call> other) override;
  bool joinAcrossLine(std::shared_ptr<CC_Call> other) override;
  bool immediateDivert() override;
  bool invokeWAMB() override;
  bool callPickup(cc_sdp_direction_t video) override;
  bool groupCallPickup(cc_sdp_direction_t video) override;
  bool otherCallPickup(cc_sdp_direction_t video) override;
  bool blfCallPickup(cc_sdp_direction_t video, const std::string& target) override;
  bool startRecord() override;
  bool startMonitoring(std::string destination, std::string deviceName, int callId) override;
  bool barge() override;
  bool conferenceBarge(cc_sdp_direction_t video) override;
  bool callback() override;
  bool invokeMCID() override;
  bool updateVideoCapability(cc_sdp_direction_t video) override;
  bool sendInfo(const std::string& infoPackage, const std::string& contentType, const std::string& body) override;
  bool muteAudio() override;
  bool unmuteAudio() override;
  bool muteVideo() override;
  bool unmuteVideo() override;
  bool dialVoicemail() override;
  bool setVolume(int volume) override;
  bool removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo> participant) override;
  bool addShareWindow(void* window, VideoRenderObserver* observer) override;
  bool removeShareWindow(void* window) override;
  bool requestShare() override;
  bool releaseShare() override;

  // MediaCall
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onRxBandwidthChange(int groupId, int bandwidthKbps) override;
  bool canHandleMediaState() override { return !isFeatureCall(); }
  ServiceHelper* getOwner() override;
  void* getCallHandle() override;
  std::shared_ptr<CC_Call> getCall() override { return shared_from_this(); }
  ::Mutex* getMutex() override { return &ownerMutex_; }
  bool isCallValid() override;
  void onVideoRxResolutionUpdated() override;
  void onVideoTxResolutionUpdated() override;

  // Wrapper hooks.
  void doInvalidate() override {}
  /// The call leaves its store: it shows OnHook and drops its self-view windows.
  void doEarlyInvalidate() override;
  void onSetOwner(TOVAKServiceHelper* owner) override;

  // Features that need a second step or a second call.
  bool conferenceStart(cc_sdp_direction_t video);
  bool conferenceComplete(std::shared_ptr<CC_Call> other, cc_sdp_direction_t video);
  bool transferStart(cc_sdp_direction_t video);
  bool transferComplete(std::shared_ptr<CC_Call> other, cc_sdp_direction_t video);
  bool cancelTransferOrConferenceFeature();
  /// Not supported by the softphone: false.
  bool blindTransfer(const std::string& number);

  /// Updates the video flags from the stack reference, then a copy of the media record.
  CC_CallMediaData getMediaData(void* callInfoRef);
  CC_TOVAKCallData getCallData();
  /// Whether a fresh snapshot grants the capability.
  bool hasCapability(CC_CallCapabilityEnum::CC_CallCapability capability);

  // Plain setters and getters of the service's event handling (no lock).
  void setFakingCreatedEvent(bool value) { fakingCreatedEvent_ = value; }
  void setPreservationMode(bool value) { preservationMode_ = value; }
  void setLocalSharing(bool value) { localSharing_ = value; }
  void setRemoteSharing(bool value) { remoteSharing_ = value; }
  void setBfcpNegotiated(bool value) { bfcpNegotiated_ = value; }
  void setRenegotiatingMedia(bool value) { renegotiatingMedia_ = value; }
  void setCallState(CC_CallStateEnum::CC_CallState state) { callState_ = state; }
  /// Stamps the time only the first time.
  void initStartTime();
  void initEndTime();
  /// Marks a feature call and closes the owner's feature-call gate.
  void setFeatureCall(bool value);
  void setCreatedEventRaised(bool value);
  /// Forgets the numbers this side dialled: the stack now reports the called party.
  void resetNumberCache();
  bool isFeatureCall() const { return featureCall_; }
  bool isCreatedEventRaised() const { return createdEventRaised_; }
  /// Set once observers have been told the call went on hook: only then may the call be
  /// released (and evDestroyed raised) when its last stream goes.
  void setOnHookRaised() { onHookRaised_ = true; }
  bool isOnHookRaised() const { return onHookRaised_; }
  void setYoxaResolutionEventRequired(bool value) { yoxaResolutionEventRequired_ = value; }
  bool getYoxaResolutionEventRequired() const { return yoxaResolutionEventRequired_; }
  void setLocalYoxaResolutionEventRequired(bool value) { localYoxaResolutionEventRequired_ = value; }
  bool getLocalYoxaResolutionEventRequired() const { return localYoxaResolutionEventRequired_; }

  unsigned int getHandle() const { return callHandle_; }

 private:
  /// The owner's presentation-floor manager; none when the call has no owner, or (logged) when
  /// the owner has no floor control.
  std::shared_ptr<BfcpManager> shareManager();
  /// Refuses SENDONLY, and INACTIVE while video and BFCP are both enabled.
  bool checkIsSupportedVideoPref(cc_sdp_direction_t direction);
  bool setAudioMute(bool mute);
  bool setVideoMute(bool mute);
  bool updateMediaRenegotiation(const std::shared_ptr<CC_CallInfo>& info);
  void updateHasVideo(void* callInfoRef);
  void onStreamStateChanged(int streamId, bool transmit);
  /// The owner's media provider's terminations, or null.
  AudioTermination* audioTermination();
  VideoTermination* videoTermination();

  const unsigned int callHandle_;
  std::atomic<CC_CallStateEnum::CC_CallState> callState_{CC_CallStateEnum::Initial};
  std::atomic<cc_sdp_direction_t> videoDirection_{CC_SDP_DIRECTION_INACTIVE};
  std::atomic<bool> fakingCreatedEvent_{false};
  std::atomic<bool> preservationMode_{false};
  std::atomic<bool> remoteSharing_{false};
  std::atomic<bool> localSharing_{false};
  std::atomic<bool> bfcpNegotiated_{false};
  std::atomic<bool> featureCall_{false};
  std::atomic<bool> createdEventRaised_{false};
  std::atomic<bool> onHookRaised_{false};
  std::atomic<bool> voicemailCall_{false};
  std::atomic<bool> renegotiatingMedia_{false};
  // The number cache: written under the call mutex, read by the service's event thread.
  std::mutex numbersMutex_;
  std::string dialledNumber_;
  std::string enteredNumber_;
  std::atomic<int32_t> startTime_{0};
  std::atomic<int32_t> endTime_{0};
  std::atomic<bool> yoxaResolutionEventRequired_{false};
  std::atomic<bool> localYoxaResolutionEventRequired_{false};
};

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
