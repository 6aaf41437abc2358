#pragma once
// A call's session group as the program holds it, and its observers.
//
// Threading: observers are called synchronously on the thread that raised the event:
// onSessionCreated with the group's API lock held, the others with its observer lock held; an
// observer must not call the group's locked operations from inside them.

#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/Session.h"
#include "platform/mediaengine/Stats.h"

namespace NUV {
namespace media {
namespace rtp {

class SessionGroup;

class SessionGroupObserver {
 public:
  virtual void onSessionCreated(SharedPtr<SessionGroup> group, SharedPtr<Session> session) = 0;
  virtual void onSessionDestroyed(SharedPtr<SessionGroup> group, SharedPtr<Session> session) = 0;
  /// This side wants a key frame from the far end (our decoder lost data).
  virtual void onKeyFrameRequest(SharedPtr<SessionGroup> group) = 0;
  virtual void onBitrateAdaptationChange(SharedPtr<SessionGroup> group, BitrateChange change) = 0;
  virtual ~SessionGroupObserver() = default;
};

/// Observers of this kind also hear that a video session is about to start transmitting.
class SessionGroupObserverTest : public SessionGroupObserver {
 public:
  virtual void onVideoTransmitStarting(SharedPtr<SessionGroup> group, SharedPtr<Session> session) = 0;
};

class SessionGroup : public RefCounted {
 public:
  ~SessionGroup() override = default;
  virtual SharedPtr<Session> addSession(const SessionType& type, SharedPtr<Connection> rtp,
                                        SharedPtr<Connection> rtcp, MAVOError* error) = 0;
  virtual SharedPtr<Session> addSession(const SessionType& type, MAVOError* error) = 0;
  virtual bool removeSession(SharedPtr<Session> session, MAVOError* error) = 0;
  virtual void* getCallReference() = 0;
  virtual void setCallReference(void* data) = 0;
  virtual bool sendKeyFrames(MAVOError* error) = 0;
  virtual bool setDefaultVolumeLevel(unsigned level, MAVOError* error) = 0;
  virtual unsigned getDefaultVolumeLevel(MAVOError* error) = 0;
  virtual bool addObserver(SessionGroupObserver* observer, MAVOError* error) = 0;
  virtual bool removeObserver(SessionGroupObserver* observer, MAVOError* error) = 0;
  virtual bool setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) = 0;
  virtual bool getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) = 0;
  virtual bool setMaxMediaBandwidth(unsigned bandwidth, MAVOError* error) = 0;
  virtual bool getMaxMediaBandwidth(unsigned& bandwidth, MAVOError* error) = 0;
  virtual bool setMaxMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) = 0;
  virtual bool getMaxMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) = 0;
  virtual bool setStartingMediaTransmitBandwidth(unsigned bandwidth, MAVOError* error) = 0;
  virtual bool getStartingMediaTransmitBandwidth(unsigned& bandwidth, MAVOError* error) = 0;
  virtual bool setStartingMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) = 0;
  virtual bool getStartingMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) = 0;
  virtual bool setSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy policy, MAVOError* error) = 0;
  virtual bool getSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy& policy,
                                                      MAVOError* error) = 0;
};

/// Test hooks of a session group.
class SessionGroupTest : public virtual SessionGroup {
 public:
  virtual bool getOnDispatchRRCall() = 0;
  virtual unsigned getCurrentSendBitrate() = 0;
  virtual unsigned getCurrentOptimalSendBitrate() = 0;
  virtual void updateLocalStats(SessionType* type) = 0;
  virtual void disableLocalStatsTimer() = 0;
  virtual int getNumKeyFramesSent(SessionType type) = 0;
  ~SessionGroupTest() override = default;

  bool isEnabledReceiverAdaptationTestMode() const { return receiverAdaptationTestMode_; }
  int on_local_stats_test() const { return testReceiveRate_; }
  /// Tests only: the receiver side then works on getTestStatsList() and answers `rate`.
  void setReceiverAdaptationTestMode(bool on, int rate) {
    receiverAdaptationTestMode_ = on;
    testReceiveRate_ = rate;
  }
  static RefPtr<Zel::AccumulatedStatsList> getTestStatsList();

 private:
  bool receiverAdaptationTestMode_ = false;
  int testReceiveRate_ = -1;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
