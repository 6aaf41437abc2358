// Statistics, key frames and timers of a session group.
#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
// Handles key frame requests and runs the statistics pass that feeds receiver adaptation. Requests
// for our own key frames go to the session manager; send_fur passes requests on to the observers
// at most once a second, and pendingKeyFrame_ carries a held-back one to on_keyframe_timeout.
// updateLocalStats gives entries to their sessions, logs some of them and hands the list on for a
// bitrate decision. The periodic pass releases apiMutex_ between steps, so it tests closed_ again
// after each relock.
const char* kFile = "mavo/src/main/SessionGroupImpl";

// A null type counts as audio, and a video label other than main counts as Presentation, so the
// result is a usable session type for whatever comes in.
SessionType typeOf(RefPtr<Zel::MediaSessionType> t) {
  if (t && t->get_media_type() == "video") return t->get_label() == "main" ? SessionType::Video : SessionType::Presentation;
  return SessionType::Audio;
}
}  // namespace

RefPtr<Zel::AccumulatedStatsList> SessionGroupTest::getTestStatsList() {
  RefPtr<Zel::AccumulatedStatsList> list(new Zel::AccumulatedStatsList());
  RefPtr<Zel::AccumulatedStats> entry(new Zel::AccumulatedStats());
  entry->set_received_packets(500);
  entry->set_media_session_type(Zel::MediaSessionType::video());
  list->append(entry);
  return list;
}

bool SessionGroupImpl::sendKeyFrames(MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  // The request goes to the manager, not to one session, so the first transmitting video session
  // is enough.
  for (auto& s : sessions_)
    if (s->getType().getMediaType() == "video" && s->isTransmitting()) {
      sessionManager_->intra_requested();
      MAVO_RETURN_TRACE(4, true, "Transmitting intra frames to all video sessions in the session group.");
      return true;
    }
  MAVO_FAIL(error, MAVO_NO_TRANSMITTING_VIDEO_SESSION, 0,
            "Failed to initiate intra frames transmit to video sessions in the session group. sessionGroup=%p",
            static_cast<void*>(this));
  MAVO_RETURN_TRACE(2, false, "");
  return false;
}

// Asks the manager at once if there is a video session, transmitting or not, and does not touch
// pendingKeyFrame_.
void SessionGroupImpl::setPendingKeyFrameWithLock() {
  MAVO_TRACE(4, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  for (auto& s : sessions_)
    if (s->getType().getMediaType() == "video") {
      if (sessionManager_) sessionManager_->intra_requested();
      return;
    }
}

void SessionGroupImpl::setPendingKeyFrame() {
  MAVO_TRACE(4, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (closed_) return;
  setPendingKeyFrameWithLock();
}

// Monotonic time is in microseconds and does not jump with the wall clock. A true result also
// restarts the interval: with a start of 5000000, a call at 5400000 gives false, and one at
// 6000000 gives true and moves the start to 6000000.
bool SessionGroupImpl::keyFrameIntervalElapsed() {
  gint64 now = g_get_monotonic_time();
  gint64 start = keyFrameIntervalStart_;
  if (now - start >= G_USEC_PER_SEC) {
    keyFrameIntervalStart_ = now;
    return true;
  }
  return false;
}

void SessionGroupImpl::send_fur() {
  MAVO_TRACE(6, nullptr, "%s", "");
  ScopedLock lock(observerMutex_);
  if (closed_) return;
  // A request inside the interval is kept in the flag for on_keyframe_timeout. A true result uses
  // up the interval even if no receiving session is found below.
  if (!keyFrameIntervalElapsed()) {
    pendingKeyFrame_ = true;
    return;
  }
  // The session list is read as a snapshot: this runs on the layer's threads without apiMutex.
  bool found = false;
  for (auto& s : sessionsSnapshot())
    if (s->getType().getMediaType() == "video" && s->isReceivingSnapshot()) {
      found = true;
      break;
    }
  if (found) {
    MAVO_DEBUG("Notifying session group observers of a key frame request.");
    for (SessionGroupObserver* o : observers_) o->onKeyFrameRequest(SharedPtr<SessionGroup>(this));
    pendingKeyFrame_ = false;
  } else {
    MAVO_WARN("No active video sessions found.");
    pendingKeyFrame_ = true;
  }
}

void SessionGroupImpl::on_keyframe_timeout() {
  if (pendingKeyFrame_) send_fur();
}

int SessionGroupImpl::getNumKeyFramesSent(SessionType type) {
  RefPtr<Zel::MediaSessionManager> manager = getSessionManager();
  if (!manager) return 0;
  if (type == SessionType::Video) return manager->get_num_key_frames_for_media_type_and_label("video", "main");
  if (type == SessionType::Presentation) return manager->get_num_key_frames_for_media_type_and_label("video", "presentation");
  return 0;
}

// Test mode ignores the arguments; without an adaptation object the result is -1.
int SessionGroupImpl::on_local_stats(RefPtr<Zel::AccumulatedStatsList> list, int signaledReceiveRate, long now) {
  if (isEnabledReceiverAdaptationTestMode()) return on_local_stats_test();
  return receiverAdaptation_ ? receiverAdaptation_->on_local_stats(list, signaledReceiveRate, now) : -1;
}

RefPtr<Zel::AccumulatedStatsList> SessionGroupImpl::getStatsListWithLock() {
  if (isEnabledReceiverAdaptationTestMode()) return getTestStatsList();
  return sessionManager_ ? sessionManager_->provide_local_stats_list() : RefPtr<Zel::AccumulatedStatsList>();
}

void SessionGroupImpl::disableLocalStatsTimer() {
  if (statsTimer_) statsTimer_->cancel_close();
}

// A null type selects the periodic pass, which takes apiMutex_ in short stretches. A non-null type
// selects the final report for that session type; it takes no lock here, so the caller must
// already hold apiMutex_.
void SessionGroupImpl::updateLocalStats(SessionType* type) {
  MAVO_TRACE(4, nullptr, "sessionType=%p, sessionGroup=%p", static_cast<void*>(type), static_cast<void*>(this));
  const bool periodic = type == nullptr;
  long now = static_cast<long>(g_get_real_time() / G_USEC_PER_SEC);
  RefPtr<Zel::AccumulatedStatsList> list;
  if (periodic) {
    ScopedLock lock(apiMutex_);
    if (closed_) return;
    list = getStatsListWithLock();
  } else {
    list = getStatsListWithLock();
  }
  if (!list) return;
  const char* prefix = periodic ? "" : "Final ";
  unsigned count = localStatsCount_;
  // Walks backwards because the loop removes entries: dropping index 1 of 3 moves index 2 down,
  // and that one has already been visited. A forward walk would skip it.
  for (int i = list->size() - 1; i >= 0; --i) {
    RefPtr<Zel::AccumulatedStats> entry = list->get_at(i);
    RefPtr<Zel::MediaSessionType> mst = entry->get_media_session_type();
    SessionType entryType = typeOf(mst);
    SharedPtr<SessionImpl> session;
    if (periodic) {
      ScopedLock lock(apiMutex_);
      if (closed_) return;
      session = getSessionWithLock(entryType);
    } else {
      session = getSessionWithLock(entryType);
    }
    if (session == SharedPtr<SessionImpl>()) continue;
    if (periodic) session->setRtpStats(entry, true);
    // Periodic passes log at counts 0, 3, 6 and so on; the final report logs only the entry of the
    // requested type.
    bool log = periodic ? count % 3 == 0 : entryType == *type;
    if (log) {
      SharedPtr<MediaStatistics> stats;
      if (periodic) {
        ScopedLock lock(apiMutex_);
        if (closed_) return;
        stats = session->getMediaStatisticsWithLock(nullptr);
      } else {
        stats = session->getMediaStatisticsWithLock(nullptr);
      }
      const std::string mt = mst ? mst->get_media_type() : "", label = mst ? mst->get_label() : "";
      if (stats != SharedPtr<MediaStatistics>() && stats->rx_codec != SharedPtr<Codec>() &&
          stats->tx_codec != SharedPtr<Codec>()) {
        MAVO_DEBUG("%sMedia Statistics: Session type %s-%s, receive codec type %d, transmit codec type %d", prefix,
                   mt.c_str(), label.c_str(), stats->rx_codec->getType(), stats->tx_codec->getType());
        SharedPtr<VideoStatistics> video = SharedPtr<VideoStatistics>::cast_dynamic(stats);
        if (entryType != SessionType::Audio && video != SharedPtr<VideoStatistics>())
          MAVO_DEBUG("%sMedia Statistics: Session type %s-%s, transmit frame height %u, transmit frame width %u, "
                     "receive fps %.1f, transmit fps %.1f",
                     prefix, mt.c_str(), label.c_str(), static_cast<unsigned>(video->tx_frame_height),
                     static_cast<unsigned>(video->tx_frame_width), video->rx_frame_rate, video->tx_frame_rate);
      }
    }
    if (!periodic && entryType == *type) break;
    // Takes out a session's entry that received nothing, before receiverAdaptationStep gets the
    // list.
    if (entry->get_received_packets() <= 0) list->remove(entry);
  }
  if (!periodic) return;
  BitrateChange change{};
  bool changed;
  {
    ScopedLock lock(apiMutex_);
    if (closed_) return;
    changed = receiverAdaptationStep(list, now, change);
  }
  // The change is filled in under the lock but sent after its release, so the notification does
  // not run with apiMutex_ held by this pass.
  if (changed) sendBitrateAdaptationChanged(change);
  unsigned next = count + 1;
  // Skips 0xFFFFFFFF, which is divisible by 3. Count 4294967294 leaves remainder 2 and the
  // following 0 logs, so every third pass still logs across the wrap.
  localStatsCount_ = next == 0xFFFFFFFFu ? 0 : next;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
