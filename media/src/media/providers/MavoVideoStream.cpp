/*
 * Runs one video line of a call on an engine session: it attaches a render sink that fans pictures
 * out to the remote windows, mutes and stops the session, and passes key-frame requests and
 * picture sizes to its observers. Construction adds the session to the group, and create registers
 * the stream as a group observer only once a shared pointer owns it. Key-frame requests from the
 * engine go through a timer, are merged while one is pending and are rate limited before observers
 * hear them. Windows and the sink, the mute flag and the key-frame state each have their own
 * mutex. Destruction undoes the setup, sink first.
 */
#include "media/src/media/providers/MavoVideoStream.h"

#include "callcontrol/src/common/thread/Timeout.h"
#include "callcontrol/src/common/thread/WorkItem.h"
#include "media/src/media/model/millisecondClock.h"
#include "media/src/media/providers/MavoRenderSinkTee.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoFormatImpl.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {

constexpr int kWatchdogMs = 3000;
// Minimum spacing between two key-frame requests passed on to the observers of one stream.
constexpr uint32_t kKeyFrameIntervalMs = 1000;

std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}
// Returns a reference to shared state, so callers must hold clockMutex for as long as they use it.
// An empty clock means the real millisecond clock is read.
MavoVideoStream::Clock& testClock() {
  static MavoVideoStream::Clock clock;
  return clock;
}
// The clock runs with clockMutex held, so a test clock must not call setClockForTests or it would
// deadlock.
uint32_t now() {
  std::lock_guard<std::mutex> lock(clockMutex());
  return testClock() ? testClock()() : millisecondClock();
}

RendererTypeEnum::RendererType rendererTypeOf(VideoStreamTypeEnum::VideoStreamType type) {
  return type == VideoStreamTypeEnum::Presentation ? RendererTypeEnum::ePresentation : RendererTypeEnum::eMainVideo;
}

// The timer's work: holds the stream weakly, so a stream released meanwhile is not called, and
// one whose last owner is this call ends after it (on the timer's thread).
class KeyFrameTimerItem : public WorkItem {
 public:
  explicit KeyFrameTimerItem(std::weak_ptr<MavoVideoStream> stream) : stream_(std::move(stream)) {}
  void run() override {
    if (std::shared_ptr<MavoVideoStream> stream = stream_.lock()) stream->onKeyFrameRequestTimer();
  }

 private:
  std::weak_ptr<MavoVideoStream> stream_;
};

}  // namespace

void MavoVideoStream::setClockForTests(Clock clock) {
  std::lock_guard<std::mutex> lock(clockMutex());
  testClock() = std::move(clock);
}

// Returns null when the constructor could not get a video session. The constructor reports failure
// only by leaving m_Session empty, so that is what is checked here.
std::shared_ptr<MavoVideoStream> MavoVideoStream::create(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                                         VideoStreamTypeEnum::VideoStreamType type,
                                                         ConnectionGroupPtr connections) {
  std::shared_ptr<MavoVideoStream> stream(new MavoVideoStream(streamId, std::move(group), type, connections));
  if (stream->getSession() == VideoSessionPtr()) return nullptr;
  // Only now is the stream owned: a key-frame request from the engine's thread takes a weak
  // reference to it, which must not race its owner being set up.
  Timeout watchdog("MavoVideoStream::create", kWatchdogMs);
  stream->m_StreamGroup->getSessionGroup()->addObserver(stream.get(), nullptr);
  return stream;
}

MavoVideoStream::MavoVideoStream(int streamId, std::shared_ptr<MavoStreamGroup> group,
                                 VideoStreamTypeEnum::VideoStreamType type, ConnectionGroupPtr connections)
    : m_StreamId(streamId),
      m_StreamGroup(std::move(group)),
      m_Type(type),
      m_RenderFormat{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_NONE, 0, 0},
      m_Connections(connections) {
  Timeout watchdog("MavoVideoStream", kWatchdogMs);
  // Every early return from here on leaves m_Session empty, which create turns into a null result
  // and the other methods treat as having nothing to act on.
  if (!m_StreamGroup || m_StreamGroup->getSessionGroup() == SharedPtr<SessionGroup>()) return;
  SharedPtr<SessionGroup> sessionGroup = m_StreamGroup->getSessionGroup();
  const SessionType* sessionType = nullptr;
  if (type == VideoStreamTypeEnum::Video)
    sessionType = &SessionType::Video;
  else if (type == VideoStreamTypeEnum::Presentation)
    sessionType = &SessionType::Presentation;
  if (sessionType == nullptr) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot create video stream of unknown session type " << static_cast<int>(type));
    return;
  }
  SharedPtr<Connection> rtp, rtcp;
  // Connection 0 carries RTP and connection 1 RTCP. With fewer than two, both stay null rather
  // than passing half a pair.
  if (connections != ConnectionGroupPtr() && connections->getNumConnections() >= 2) {
    rtp = connections->getConnection(0);
    rtcp = connections->getConnection(1);
  }
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Session> session = sessionGroup->addSession(*sessionType, rtp, rtcp, &error);
  if (isSet(error)) {
    NUV_LOGF(ecc(), NUVLogLevel_Error, "%d: %s", error.getCode(), error.getDescription().c_str());
    return;
  }
  // The cast gives null if the group returned a session that is not a video session.
  m_Session = VideoSessionPtr::cast_dynamic(session);
  if (m_Session == VideoSessionPtr()) return;
  std::lock_guard<std::mutex> lock(m_WindowMutex);
  // The tee gets a plain pointer to this stream, so the destructor has to withdraw it from the
  // engine before the stream's members go.
  m_Tee = std::make_shared<MavoRenderSinkTee>(this);
  updateRenderFormat();
  attachTee("MavoVideoStream");
}

MavoVideoStream::~MavoVideoStream() {
  // The engine holds the tee by plain pointer: withdrawn first, so no picture reaches it again.
  if (m_Session != VideoSessionPtr()) {
    Timeout watchdog("~MavoVideoStream", kWatchdogMs);
    m_Session->setRenderSink(nullptr, nullptr, nullptr, false);
  }
  stop();
  if (m_StreamGroup && m_StreamGroup->getSessionGroup() != SharedPtr<SessionGroup>()) {
    Timeout watchdog("~MavoVideoStream", kWatchdogMs);
    SharedPtr<SessionGroup> sessionGroup = m_StreamGroup->getSessionGroup();
    // Ends the engine's callbacks before the session is removed and the key-frame timer is ended,
    // since those callbacks are what schedule the timer.
    sessionGroup->removeObserver(this, nullptr);
    if (m_Session != VideoSessionPtr()) sessionGroup->removeSession(SharedPtr<Session>(m_Session), nullptr);
  }
  m_StreamGroup.reset();
  endKeyFrameTimer();
  m_Tee.reset();
  m_Session = VideoSessionPtr();
  m_Connections = ConnectionGroupPtr();
}

// Refreshes the format used by the next attachTee; a sink already attached is not told. Callers
// hold m_WindowMutex.
void MavoVideoStream::updateRenderFormat() {
  m_RenderFormat.mediaType = MEDIA_TYPE_VIDEO;
  m_RenderFormat.layout =
      MavoVideoFormatImpl::eccToMavo(platform::VideoRenderer::getSupportedVideoLayout(rendererTypeOf(m_Type)));
  m_RenderFormat.width = 0;
  m_RenderFormat.height = 0;
}

// Callers hold m_WindowMutex and have checked that m_Session and m_Tee are set.
void MavoVideoStream::attachTee(const char* watchdogName) {
  Timeout watchdog(watchdogName, kWatchdogMs);
  // The engine gets a pointer to a local copy, so anything it writes there does not reach
  // m_RenderFormat.
  MediaFormat format = m_RenderFormat;
  m_Session->setRenderSink(m_Tee.get(), &format, nullptr, false);
}

void MavoVideoStream::stop() {
  if (m_Session == VideoSessionPtr()) return;
  Timeout watchdog("stop", kWatchdogMs);
  m_Session->stopMediaTransmit(nullptr);
  m_Session->stopMediaReceive(nullptr);
}

// STARTED attaches the tee; any other state detaches it and then resets it. The order matters:
// resetting first would let the engine deliver another picture into the tee just reset.
void MavoVideoStream::setRxState(MediaState::MediaStateType state) {
  if (m_Session == VideoSessionPtr()) return;
  std::shared_ptr<MavoRenderSinkTee> tee;
  if (state == MediaState::STARTED) {
    std::lock_guard<std::mutex> lock(m_WindowMutex);
    if (m_Tee) attachTee("setRxState");
    return;
  }
  {
    Timeout watchdog("setRxState", kWatchdogMs);
    m_Session->setRenderSink(nullptr, nullptr, nullptr, false);
  }
  {
    std::lock_guard<std::mutex> lock(m_WindowMutex);
    // The shared pointer is copied under the lock so that reset runs without m_WindowMutex held,
    // while the tee stays alive.
    tee = m_Tee;
  }
  if (tee) tee->reset();
}

void MavoVideoStream::setTxState(MediaState::MediaStateType) {}

// Returns true if the stream already has the wanted state, without asking the engine. The
// session's own state is read before a change, so a session that already agrees is not muted or
// unmuted twice; only m_Muted is then brought into line.
bool MavoVideoStream::setMuted(bool muted) {
  std::lock_guard<std::mutex> lock(m_MuteMutex);
  if (m_Session == VideoSessionPtr()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Stream does not belong to a session, cannot mute/unmute");
    return false;
  }
  if (muted == m_Muted) return true;
  Timeout watchdog("setMuted", kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  bool sessionMuted = false;
  const bool read = m_Session->getMuteState(sessionMuted, nullptr);
  if (muted) {
    if (!read || sessionMuted) {
      MODEL_LOG(ecc(), NUVLogLevel_Warning, "video media session seems to be unexpectedly already muted.");
    } else {
      MODEL_LOG(ecc(), NUVLogLevel_Debug, "About to Call NUV::media::rtp::VideoSessionPtr->mute()");
      m_Session->mute(&error);
      if (isSet(error)) {
        MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed mute on MAVO video media session - " << error.getString());
        return false;
      }
    }
  } else {
    if (read && sessionMuted) {
      MODEL_LOG(ecc(), NUVLogLevel_Debug, "About to Call NUV::media::rtp::VideoSessionPtr->unmute()");
      m_Session->unmute(&error);
      if (isSet(error)) {
        MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed unmute on MAVO video media session - " << error.getString());
        return false;
      }
    } else {
      MODEL_LOG(ecc(), NUVLogLevel_Warning, "video media session seems to be unexpectedly already unmuted.");
    }
  }
  // Not reached when the engine reports an error, so m_Muted keeps its old value and the same call
  // can be tried again.
  m_Muted = muted;
  return true;
}

// The window pointer is the key under which the renderer is kept, and removeRemoteWindow must be
// given the same one.
bool MavoVideoStream::addRemoteWindow(void* window, VideoRenderObserver* observer) {
  std::lock_guard<std::mutex> lock(m_WindowMutex);
  if (m_Session == VideoSessionPtr()) return false;
  auto renderer = std::make_shared<platform::VideoRenderer>(window, observer, rendererTypeOf(m_Type));
  updateRenderFormat();
  if (!m_Tee) {
    m_Tee = std::make_shared<MavoRenderSinkTee>(this);
    attachTee("addRemoteWindow");
  }
  m_Tee->addRenderer(window, renderer);
  return true;
}

bool MavoVideoStream::removeRemoteWindow(void* window) {
  std::lock_guard<std::mutex> lock(m_WindowMutex);
  // The tee stays attached to the session even when its last renderer goes, so a later window only
  // has to be added to it.
  return m_Tee ? m_Tee->removeRenderer(window) : false;
}

// Works in two steps. A non-zero delay only schedules a timer item, and that item calls back with
// 0, which applies the rate limit and notifies the observers.
void MavoVideoStream::keyFrameRequest(unsigned delayMs) {
  std::unique_lock<std::mutex> lock(m_KeyFrameMutex);
  if (delayMs != 0) {
    std::weak_ptr<MavoVideoStream> self = weak_from_this();
    if (self.expired() || m_KeyFrameTimerEnded) return;  // going: nobody to ask any more
    if (!m_KeyFrameTimer) m_KeyFrameTimer.reset(new Timer("MavoVideoStream::keyFrameRequestTimer"));
    if (m_KeyFrameRequestPending) return;  // merges into the pending one
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "scheduling a new key frame request work item");
    m_KeyFrameTimer->schedule(std::make_shared<KeyFrameTimerItem>(self), static_cast<int>(delayMs));
    // Set while m_KeyFrameMutex is still held. The item needs the same mutex to clear the flag, so
    // even a timer that fires at once cannot clear it before it is set.
    m_KeyFrameRequestPending = true;
    return;
  }
  // With the last request at 5000, a call at 6000 is dropped because 1000 is not above the
  // interval, and one at 6001 goes through. A reading of 200 also goes through, being below 5000.
  // A dropped request is not kept for later.
  const uint32_t current = now();
  m_KeyFrameRequestPending = false;
  NUV_LOGF(ecc(), NUVLogLevel_Debug, "currentTime=%lu, lastKeyFrameRequestTime=%lu",
           static_cast<unsigned long>(current), static_cast<unsigned long>(m_LastKeyFrameRequestTime));
  // A clock that went back (or wrapped) counts as long enough ago; exactly 1000 ms is too soon.
  if (m_LastKeyFrameRequestTime > current || current - m_LastKeyFrameRequestTime > kKeyFrameIntervalMs) {
    m_LastKeyFrameRequestTime = now();
    // Observers are called without the mutex, so one that asks for another key frame from its
    // callback does not deadlock.
    lock.unlock();
    onKeyFrameRequest();
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "onKeyFrameRequest Last request was sent less than a second ago - do nothing");
}

// Once the ended flag is set, keyFrameRequest creates no new timer, so the one taken here is the
// last.
void MavoVideoStream::endKeyFrameTimer() {
  std::unique_ptr<Timer> timer;
  {
    std::lock_guard<std::mutex> lock(m_KeyFrameMutex);
    m_KeyFrameTimerEnded = true;
    m_KeyFrameRequestPending = false;
    // The timer is moved out so that cancel and join run without the mutex. A running item may be
    // waiting for that mutex in keyFrameRequest, and joining while holding it would never return.
    timer = std::move(m_KeyFrameTimer);
  }
  if (!timer) return;
  Timeout watchdog("endKeyFrameTimer", kWatchdogMs);
  timer->cancel();
  // From the timer's own item (its last owner letting go there) the timer can only be stopped:
  // it ends itself when that item returns.
  if (std::this_thread::get_id() != m_KeyFrameThread.load()) timer->join();
}

void MavoVideoStream::onKeyFrameRequestTimer() {
  // Recorded before any other work, so that if this item drops the last reference to the stream,
  // endKeyFrameTimer recognises the timer's thread and does not join it from itself.
  m_KeyFrameThread = std::this_thread::get_id();
  keyFrameRequest(0);
}

void MavoVideoStream::onKeyFrameRequest() {
  // The lock fails once destruction has begun. Otherwise self keeps the stream alive while the
  // observers are called.
  std::shared_ptr<MavoVideoStream> self = weak_from_this().lock();
  if (!self) return;
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Dispatching Request to observers");
  deliverToObservers(observerManager(), [&](MavoVideoStreamObserver* o) { o->onKeyFrameRequest(self); });
}

void MavoVideoStream::onVideoResolutionChanged(void*, unsigned width, unsigned height) {
  std::shared_ptr<MavoVideoStream> self = weak_from_this().lock();
  if (!self) return;
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Dispatching Request to observers");
  deliverToObservers(observerManager(),
                     [&](MavoVideoStreamObserver* o) { o->onVideoResolutionChanged(self, width, height); });
}

void MavoVideoStream::onKeyFrameRequest(SharedPtr<SessionGroup>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onKeyFrameRequest");
  // The 1 ms delay moves the work to the timer's thread, so the engine's thread does not run the
  // observers, and requests arriving in a burst merge into one.
  keyFrameRequest(1);
}

}  // namespace ecc
}  // namespace nuv
