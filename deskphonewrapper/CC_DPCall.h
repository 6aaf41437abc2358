#pragma once
// CC_DPCall: one call of the user's desk phone as the call model sees it, a thin front over the
// CTI call. Call-control requests become requests on the CTI call; mute, video and share
// requests become Yoxa requests the CTI device forwards to the phone (video mute goes to the
// local media when the phone's video runs on this computer); requests a desk phone cannot
// carry out answer false. The service's call store creates it (with a null CTI call for a call
// started from the host, given its CTI call later by setHandle), and cuts it off when the CTI
// call ends; from then on every request answers false.
//
// Locking: the call lock (the wrapper's owner mutex, re-entrant) guards owner and handle and is
// held across each request, so an invalidation waits for a request in flight. It comes before
// the CTI model's locks and the owner's.

#include <memory>
#include <string>

#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "deskphonewrapper/DPServiceHelper.h"
#include "media/src/media/model/CC_CallMediaData.h"
#include "media/src/media/model/MediaCall.h"

class IDPCall;
class IDPDevice;

namespace nuv {
namespace ecc {
namespace deskphone {

class CC_DPCall : public MediaCall,
                  public WrapperObject<DPServiceHelper>,
                  public std::enable_shared_from_this<CC_DPCall> {
 public:
  explicit CC_DPCall(IDPCall* handle) : handle_(handle) {}

  // CC_Call
  bool addPreviewVideoWindow(void* window, VideoRenderObserver* observer) override;
  bool addRemoteVideoWindow(void* window, VideoRenderObserver* observer) override;
  bool removePreviewVideoWindow(void* window) override;
  std::shared_ptr<CC_CallInfo> getCallInfo() override;
  std::string toString() override;
  bool originateCall(cc_sdp_direction_t video, const std::string& number) override;
  bool originateUriCall(cc_sdp_direction_t video, const std::string& uri) override;
  bool answerCall(cc_sdp_direction_t video) override;
  bool hold(cc_hold_reason_t reason) override;
  bool resume(cc_sdp_direction_t video) override;
  bool endCall() override;
  bool abbreviatedDial(cc_sdp_direction_t video, unsigned int index) override;
  bool sendDigit(cc_digit_t digit) override;
  bool backspace() override;
  bool callPark() override;
  bool directedCallPark(const std::string& number) override;
  bool redial(cc_sdp_direction_t video) override;
  bool endConsultativeCall() override;
  bool initiateMeetMeConference(cc_sdp_direction_t video) override;
  bool directTransfer(std::shared_ptr<CC_Call> target) override;
  bool joinAcrossLine(std::shared_ptr<CC_Call> target) override;
  bool immediateDivert() override;
  bool invokeWAMB() override;
  bool callPickup(cc_sdp_direction_t video) override;
  bool groupCallPickup(cc_sdp_direction_t video) override;
  bool otherCallPickup(cc_sdp_direction_t video) override;
  bool blfCallPickup(cc_sdp_direction_t video, const std::string& speed) override;
  bool startRecord() override;
  bool startMonitoring(std::string destinationNo, std::string deviceName, int callId) override;
  bool barge() override;
  bool conferenceBarge(cc_sdp_direction_t video) override;
  bool callback() override;
  bool invokeMCID() override;
  bool updateVideoCapability(cc_sdp_direction_t video) override;
  bool sendInfo(const std::string& a, const std::string& b, const std::string& c) override;
  bool muteAudio() override;
  bool unmuteAudio() override;
  bool muteVideo() override;
  bool unmuteVideo() override;
  bool dialVoicemail() override;
  bool setVolume(int volume) override;
  bool removeConferenceParticipant(std::shared_ptr<CC_ParticipantInfo> participant) override;
  bool addShareWindow(void*, VideoRenderObserver*) override { return false; }
  bool removeShareWindow(void*) override { return false; }
  bool requestShare() override;
  bool releaseShare() override;

  // MediaCall
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                 MediaError::MediaErrorCode error) override;
  void onRxBandwidthChange(int, int) override {}
  DPServiceHelper* getOwner() override { return owner_; }
  void* getCallHandle() override;
  std::shared_ptr<CC_Call> getCall() override;
  ::Mutex* getMutex() override { return &ownerMutex_; }
  bool isCallValid() override { return owner_ != nullptr && handle_ != nullptr; }
  void onVideoRxResolutionUpdated() override {}
  void onVideoTxResolutionUpdated() override {}

  // desk-phone call
  /// Gives a pending call its CTI call (null: none).
  virtual void setHandle(IDPCall* handle);
  IDPCall* getHandle();
  virtual bool initiateCallForwardAll();
  virtual bool conferenceStart(cc_sdp_direction_t video);
  virtual bool conferenceComplete(std::shared_ptr<CC_Call> otherLeg, cc_sdp_direction_t video);
  virtual bool conferenceList();
  virtual bool removeLastConfParticipant();
  virtual bool transferStart(cc_sdp_direction_t video);
  virtual bool transferComplete(std::shared_ptr<CC_Call> otherLeg, cc_sdp_direction_t video);
  virtual bool cancelTransferOrConferenceFeature();
  virtual bool blindTransfer(const std::string& digits);

  // WrapperObject
  void doInvalidate() override;
  void doEarlyInvalidate() override;
  void onSetOwner(DPServiceHelper* owner) override;

  /// A copy of the media record after bringing the has-video flags up to date.
  CC_CallMediaData getMediaData();
  /// Tells the remote and/or preview windows' observers the phone's current video sizes.
  void notifyVideoRenderObservers(bool remote, bool preview);
  void notifyVideoAvailableEvent();
  /// The call id on the line, 0 without owner or CTI call.
  int getID();
  int getDuration();
  int getConnectedDuration();
  cc_sdp_direction_t getOfferedVideoDirection();
  void setNegotiatedVideoDirection(cc_sdp_direction_t direction);

 private:
  /// The CTI device of the call, or null after logging why; call lock held, handle present.
  IDPDevice* getDevice();
  /// Refuses send-only, and inactive on a call with a presentation channel; lock held.
  bool checkIsSupportedVideoPref(cc_sdp_direction_t video);
  /// Tells the CTI call and the service the direction offered; lock held, owner and handle.
  void updateOffer(cc_sdp_direction_t video);
  void updateHasVideo();
  bool setVideoMute(bool mute);
  /// The common shape of the offer-only and not-offered requests with a video preference.
  bool offerOnly(const std::string& entry, cc_sdp_direction_t video, bool notImplemented);
  bool yoxa(const std::string& entry, const char* noDevice, int type, int data);
  static IDPCall* handleOf(const std::shared_ptr<CC_Call>& call);

  IDPCall* handle_;
};

/// Writes the call's four identifiers to the log.
void dumpCallIds(IDPCall* call);

}  // namespace deskphone
}  // namespace ecc
}  // namespace nuv
