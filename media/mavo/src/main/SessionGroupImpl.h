#pragma once
// A call's session group: its sessions (at most one per SessionType) and their ports, the
// call's media-layer objects (endpoints, session manager, resilience control, adaptation), the
// sharing of the call's send bandwidth, rate adaptation, key frames and statistics timers.
//
// Locks: apiMutex guards the group's state (sessions take it after their own lock through
// getLock()); observerMutex guards the observers during notifications; then the engine's locks.
// Call-backs of the media layer never wait for apiMutex: a receiver report only tries it.

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "media/mavo/src/main/Engine.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/src/main/Mutex.h"
#include "platform/mediaengine/Adaptation.h"
#include "platform/mediaengine/MediaSessionManager.h"

namespace NUV {
namespace media {
namespace rtp {

class EngineImpl;
class SessionImpl;
class ConferenceInterfaceListener;

class SessionGroupImpl : public SessionGroupTest {
 public:
  static const unsigned DEFAULT_MAX_MEDIA_BANDWIDTH = 2000000;  // kbit/s
  static std::atomic<int> numInstances;

  SessionGroupImpl(EngineImpl* engine, RefPtr<Zel::MainPipeline> pipeline, RefPtr<Zel::MainContextWrapper> mainContext,
                   RefPtr<Zel::ConnectionManager> connectionManager);
  ~SessionGroupImpl() override;

  // SessionGroupTest
  bool getOnDispatchRRCall() override { return onDispatchRRCall_; }
  unsigned getCurrentSendBitrate() override { return currentSendBitrate_; }
  unsigned getCurrentOptimalSendBitrate() override { return currentOptimalSendBitrate_; }
  void updateLocalStats(SessionType* type) override;
  void disableLocalStatsTimer() override;
  int getNumKeyFramesSent(SessionType type) override;

  // SessionGroup
  void* getCallReference() override;
  void setCallReference(void* data) override;
  SharedPtr<Session> addSession(const SessionType& type, MAVOError* error) override;
  SharedPtr<Session> addSession(const SessionType& type, SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp,
                                MAVOError* error) override;
  bool removeSession(SharedPtr<Session> session, MAVOError* error) override;
  bool addObserver(SessionGroupObserver* observer, MAVOError* error) override;
  bool removeObserver(SessionGroupObserver* observer, MAVOError* error) override;
  bool sendKeyFrames(MAVOError* error) override;
  bool setDefaultVolumeLevel(unsigned level, MAVOError* error) override;
  unsigned getDefaultVolumeLevel(MAVOError* error) override;
  bool setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) override;
  bool getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) override;
  bool setMaxMediaBandwidth(unsigned bandwidth, MAVOError* error) override;
  bool getMaxMediaBandwidth(unsigned& bandwidth, MAVOError* error) override;
  bool setMaxMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) override;
  bool getMaxMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) override;
  bool setStartingMediaTransmitBandwidth(unsigned bandwidth, MAVOError* error) override;
  bool getStartingMediaTransmitBandwidth(unsigned& bandwidth, MAVOError* error) override;
  bool setStartingMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) override;
  bool getStartingMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) override;
  bool setSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy policy, MAVOError* error) override;
  bool getSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy& policy, MAVOError* error) override;

  // Lifecycle and sessions
  SharedPtr<SessionImpl> addSessionWithLock(const SessionType& type, SharedPtr<Connection> rtp,
                                            SharedPtr<Connection> rtcp, MAVOError* error);
  SharedPtr<Session> getSession(const SessionType& type);
  SharedPtr<SessionImpl> getSessionWithLock(const SessionType& type);
  bool closeSession(SharedPtr<Session> session, MAVOError* error);
  bool removeSessionWithLock(SharedPtr<SessionImpl> session, MAVOError* error);
  bool close(MAVOError* error);
  bool isClosed(MAVOError* error);
  bool isPresentationSessionOn();
  Mutex& getLock() { return apiMutex_; }
  Mutex& getObserverLock() { return observerMutex_; }
  RefPtr<Zel::MediaEndpoint> getLocalEndpoint();
  RefPtr<Zel::MediaEndpoint> getRemoteEndpoint();
  RefPtr<Zel::MediaSessionManager> getSessionManager();
  /// Observers, for the sessions' notifications (caller holds observerMutex).
  std::set<SessionGroupObserver*> observersWithLock() const { return observers_; }

  // Settings and services for the sessions (caller holds apiMutex)
  void setVolumeLevel(int level);
  int getVolumeLevel();
  void muteWithLock(DeviceType deviceType, bool muteState);
  bool getDefaultVadStateWithLock();
  void sendDTMF(int digit, bool start);
  void registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer);
  void unregisterRenderer(int sessionId);
  bool getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error);
  void dumpPipeline(const char* file);

  // Bandwidth (caller holds apiMutex)
  void updateTransmitStarted(SessionType type, bool started);
  bool adjustCurrentOptimalSendBitrate();
  void distributeMediaBandwidth();
  void resetAdaptationBitrates();
  RefPtr<Zel::MediaResilienceControl> get_mrc();
  void update();
  void updateCurrentTransmissionBitRates(int totalBitRateKbps);
  unsigned calculateAvailableVideoBitrate(unsigned total, unsigned audio);
  /// One video session's share: a signed division truncating toward zero, the rest unused.
  static int videoShare(unsigned video, int sessions) { return static_cast<int>(video) / sessions; }
  int getProfileLimitedBitrate(BitrateDirection direction, bool signalled);
  int getAudioSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled);
  int getVideoSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled);
  int getPresentationSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled);
  int getAudioSessionFECOverhead();
  int getMinimumRequiredTransmitBitrate();
  int getNumberOfTransmittingSessions(SessionType type);
  unsigned allocateVideoBandWidth(unsigned bandwidth, SharedPtr<SessionImpl> session);
  void sendBitrateAdaptationChanged(BitrateChange change);

  // Library call-backs (through the conference listener)
  void dispatch_rr(RefPtr<Zel::AccumulatedSendStats> stats, RefPtr<Zel::MediaSessionType> type);
  void fec_mode_changed();
  void flux_set_adaption_strategy(bool use_sender_side);
  bool get_flux_enabled_without_locking();

  // Key frames and statistics
  void setPendingKeyFrameWithLock();
  void setPendingKeyFrame();
  void send_fur();
  bool keyFrameIntervalElapsed();
  void on_keyframe_timeout();
  int on_local_stats(RefPtr<Zel::AccumulatedStatsList> list, int signaledReceiveRate, long now);
  RefPtr<Zel::AccumulatedStatsList> getStatsListWithLock();
  unsigned localStatsCount() const { return localStatsCount_; }
  bool pendingKeyFrame() const { return pendingKeyFrame_; }
  bool isVideoTransmitStarted() const { return videoTransmitStarted_; }
  /// Tests move the start of the key-frame interval instead of waiting.
  void shiftKeyFrameIntervalForTests(gint64 microseconds) { keyFrameIntervalStart_ -= microseconds; }
  /// Tests drive the key-frame ticks themselves.
  void disableKeyFrameTimerForTests() {
    if (keyFrameTimer_) keyFrameTimer_->cancel_close();
  }

 private:
  SharedPtr<Session> addSessionCommon(const SessionType& type, bool allocate, SharedPtr<Connection> rtp,
                                      SharedPtr<Connection> rtcp, MAVOError* error);
  std::vector<SharedPtr<SessionImpl>> sessionsSnapshot();
  void setSessions(std::vector<SharedPtr<SessionImpl>> sessions);
  bool receiverAdaptationStep(RefPtr<Zel::AccumulatedStatsList> list, long now, BitrateChange& change);
  static SessionType sessionTypeOf(RefPtr<Zel::MediaSessionType> type);

  Mutex apiMutex_;
  std::atomic<bool> closed_{false};
  SharedPtr<EngineImpl> engine_;
  std::vector<SharedPtr<SessionImpl>> sessions_;
  std::mutex sessionsSnapshotMutex_;  // guards sessions_ changes against lock-free snapshots
  RefPtr<Zel::MediaEndpoint> localEndpoint_;
  RefPtr<Zel::MediaEndpoint> remoteEndpoint_;
  RefPtr<Zel::MediaFlowListener> flowListener_;
  RefPtr<ConferenceInterfaceListener> conferenceListener_;
  RefPtr<Zel::MediaResilienceControl> resilienceControl_;
  RefPtr<Zel::MediaSessionManager> sessionManager_;
  RefPtr<Zel::DefaultTimer> keyFrameTimer_;
  RefPtr<Zel::TimerListener> keyFrameTimerListener_;
  RefPtr<Zel::DefaultTimer> statsTimer_;
  RefPtr<Zel::TimerListener> statsTimerListener_;
  RefPtr<Wub::SenderSideBitrateAdaption> senderAdaptation_;
  RefPtr<Wub::ReceiverSideBitrateAdaption> receiverAdaptation_;
  std::atomic<bool> onDispatchRRCall_{false};
  std::atomic<bool> senderAdaptationEnabled_{true};
  std::atomic<bool> receiverAdaptationEnabled_{true};
  std::atomic<void*> callReference_{nullptr};
  int volumeLevel_ = 0;
  unsigned defaultVolumeLevel_ = 45;
  unsigned videoStartPort_ = 21000, videoEndPort_ = 21899;
  unsigned audioStartPort_ = 21000, audioEndPort_ = 21899;
  std::atomic<gint64> keyFrameIntervalStart_{0};
  unsigned maxMediaBandwidth_ = DEFAULT_MAX_MEDIA_BANDWIDTH;
  unsigned startingMediaTransmitBandwidth_ = DEFAULT_MAX_MEDIA_BANDWIDTH;
  std::atomic<unsigned> currentOptimalSendBitrate_{DEFAULT_MAX_MEDIA_BANDWIDTH};
  std::atomic<unsigned> currentSendBitrate_{0};
  unsigned maxMediaReceiveBandwidth_ = 0;
  unsigned startingMediaReceiveBandwidth_ = 0;
  SenderSideBandwidthAdaptationPolicy senderSideBandwidthAdaptationPolicy_ = SENDER_SIDE_DEFAULT_ADAPT;
  bool transmitStarted_ = false;
  bool videoTransmitStarted_ = false;
  Mutex observerMutex_;
  std::set<SessionGroupObserver*> observers_;
  std::atomic<unsigned> localStatsCount_{0};
  std::atomic<bool> pendingKeyFrame_{false};
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
