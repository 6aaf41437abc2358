#pragma once
// One video media line of a call (main video or presentation) as the video provider sees it:
// owns the line's engine video session, attaches its render-sink tee to the session so that
// decoded pictures reach the windows the host attached, mutes the session's sending, follows
// the receive state, and turns the session group's key-frame requests into at most one request
// a second (more than 1000 ms apart) to its MavoVideoStreamObservers.
//
// Key frames: a request with a delay is scheduled on the stream's own timer thread and merges
// with one already pending; the timer's item holds the stream weakly, and a stream whose last
// owner lets go on that thread hands its timer's end to the timer itself instead of joining it.
// The throttle reads the millisecond clock, which tests may replace.
//
// Threading: the mute, window and key-frame mutexes are never held together; observers are
// called without them. Session-group callbacks arrive on the engine's thread, picture sizes on
// its render thread. Made only by the stream group (create); held by the provider's map.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/SessionGroup.h"
#include "media/src/media/providers/LoggingSessionObserver.h"
#include "media/src/media/contract/MediaState.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "media/src/media/contract/VideoStreamTypeEnum.h"
#include "media/src/media/providers/MavoVideoStreamObserver.h"

namespace nuv {
namespace ecc {

class MavoRenderSinkTee;
class MavoStreamGroup;

class MavoVideoStream : public LoggingSessionObserver,
                        public std::enable_shared_from_this<MavoVideoStream>,
                        public ObservedByImpl<MavoVideoStreamObserver>,
                        public VideoRenderObserver {
 public:
  using ConnectionGroupPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::ConnectionGroup>;
  using VideoSessionPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::VideoSession>;
  using Clock = std::function<uint32_t()>;

  /// Empty when no session could be made (no session group, unknown type, refused).
  static std::shared_ptr<MavoVideoStream> create(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                                 VideoStreamTypeEnum::VideoStreamType type,
                                                 ConnectionGroupPtr connections);
  ~MavoVideoStream() override;
  MavoVideoStream(const MavoVideoStream&) = delete;
  MavoVideoStream& operator=(const MavoVideoStream&) = delete;

  VideoSessionPtr getSession() const { return m_Session; }
  /// Stops the session's transmit, then its receive.
  void stop();
  /// STARTED sets the tee as the session's render sink; any other state withdraws it and
  /// resets the tee (the observers hear 0 by 0).
  void setRxState(MediaState::MediaStateType state);
  void setTxState(MediaState::MediaStateType state);
  bool setMuted(bool muted);
  bool isMuted() const { return m_Muted; }
  bool addRemoteWindow(void* window, VideoRenderObserver* observer);
  bool removeRemoteWindow(void* window);
  /// Asks the far end for a key frame after `delayMs`; 0 decides now (the timer's work).
  void keyFrameRequest(unsigned delayMs);
  void onKeyFrameRequestTimer();
  /// Ends the key-frame timer for good, waiting for a request it is passing on: the owner calls
  /// it (without its own locks) before it lets go, so that the stream's end never falls to the
  /// timer's thread. Later requests are dropped.
  void endKeyFrameTimer();
  /// Passes a request to the observers.
  void onKeyFrameRequest();

  int getStreamId() const { return m_StreamId; }
  VideoStreamTypeEnum::VideoStreamType getType() const { return m_Type; }
  std::shared_ptr<MavoStreamGroup> getStreamGroup() const { return m_StreamGroup; }

  /// Tests: the millisecond clock of the throttle (empty: millisecondClock).
  static void setClockForTests(Clock clock);

  // SessionGroupObserver: a key frame wanted by this side's decoder (the rest only logs).
  void onKeyFrameRequest(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group) override;
  // VideoRenderObserver: the tee's picture size.
  void onVideoResolutionChanged(void* window, unsigned width, unsigned height) override;

 private:
  MavoVideoStream(int streamId, std::shared_ptr<MavoStreamGroup> group, VideoStreamTypeEnum::VideoStreamType type,
                  ConnectionGroupPtr connections);
  /// Makes the render format ask for what the windows of this stream's type take.
  void updateRenderFormat();
  /// The tee as the session's render sink, with the render format.
  void attachTee(const char* watchdogName);

  const int m_StreamId;
  std::shared_ptr<MavoStreamGroup> m_StreamGroup;
  VideoSessionPtr m_Session;
  std::unique_ptr<Timer> m_KeyFrameTimer;
  std::atomic<std::thread::id> m_KeyFrameThread{};  // the timer's thread, once it ran an item
  const VideoStreamTypeEnum::VideoStreamType m_Type;
  NUV::media::rtp::MediaFormat m_RenderFormat;
  std::mutex m_MuteMutex;
  std::atomic<bool> m_Muted{false};
  std::mutex m_WindowMutex;
  std::shared_ptr<MavoRenderSinkTee> m_Tee;
  std::mutex m_KeyFrameMutex;
  uint32_t m_LastKeyFrameRequestTime = 0;
  bool m_KeyFrameRequestPending = false;
  bool m_KeyFrameTimerEnded = false;
  ConnectionGroupPtr m_Connections;
};

}  // namespace ecc
}  // namespace nuv
