/*
 * Runs the sending side of a video session and gathers its statistics. Starting, muting and the
 * group's rate grants all act on the hold mode of the remote descriptor, with transmitStarted_,
 * muted_ and availableBandwidth_ carrying the state from one call to the next. The public controls
 * take the session lock and then, where they touch descriptors, the group lock. The rate and
 * statistics methods called by the group or the base class take no lock and rely on their
 * caller's.
 */
#include "media/mavo/src/main/VideoSessionImpl.h"

#include <new>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";
}  // namespace

VideoSessionImpl::VideoSessionImpl(SessionGroupImpl* group, const SessionType& type,
                                   RefPtr<Zel::MediaSession> mediaSession, SharedPtr<Connection> rtp,
                                   SharedPtr<Connection> rtcp)
    : SessionImpl(group, type, mediaSession, rtp, rtcp) {
  // No bandwidth is granted yet; updateMaxSendBitRate() replaces this with the session's share.
  availableBandwidth_ = 0;
}

VideoSessionImpl::~VideoSessionImpl() { MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_); }

bool VideoSessionImpl::startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                                          MAVOError* error) {
  MAVO_TRACE(4, error, "addr=%s, port=%u, crypto=%p, session_id=%d", address.c_str(), port, static_cast<void*>(crypto),
             sessionId_);
  MAVO_SESSION_OPEN(false)
  SharedPtr<SessionGroupImpl> group = sessionGroup_;
  ScopedLock groupLock(group->getLock());
  {
    // Observers are called with the session, group and observer locks held, before it is known
    // whether the start succeeds. Wrapping this in a holder works because the reference count
    // lives in the object itself.
    ScopedLock observerLock(group->getObserverLock());
    for (SessionGroupObserver* o : group->observersWithLock())
      if (auto* t = dynamic_cast<SessionGroupObserverTest*>(o))
        t->onVideoTransmitStarting(SharedPtr<SessionGroup>(group), SharedPtr<Session>(this));
  }
  // A restart: the far end's decoder needs a key frame to pick the stream up again.
  if (transmitEverStarted_) group->setPendingKeyFrameWithLock();
  // Must follow the restart test above: it sets transmitEverStarted_, and a first start would
  // otherwise pass for a restart.
  bool ok = startMediaTransmitCommon(address, port, crypto, error);
  if (ok) {
    // Asked before updateTransmitStarted() below tells the group of this start.
    if (!group->isVideoTransmitStarted()) group->adjustCurrentOptimalSendBitrate();
    // Comes before the bandwidth test, because the group's rates arrive through
    // updateMaxSendBitRate(), which records what is available.
    group->distributeMediaBandwidth();
    // A muted start still succeeds: transmitStarted_ is set, and unmute() turns the direction on
    // later. A start without bandwidth likewise waits for a grant in updateMaxSendBitRate().
    if (muted_) {
      MAVO_INFO("Video session %d is muted. Not starting transmit.", sessionId_);
    } else if (isBandwidthAvailable()) {
      if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_hold_mode(3);
      update();
    } else {
      MAVO_INFO("Not enough bandwidth available. Not starting transmit.");
    }
    group->resetAdaptationBitrates();
    group->updateTransmitStarted(sessionType_, true);
  }
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "media transmit started");
  return ok;
}

bool VideoSessionImpl::stopMediaTransmit(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  SessionType type = sessionType_;
  // Taken while the send direction is still on; the next call turns it off.
  sessionGroup_->updateLocalStats(&type);
  stopMediaTransmitCommon();
  MAVO_RETURN_TRACE(4, true, "media transmit stopped");
  return true;
}

// Turns the direction off but leaves transmitStarted_ alone, so that unmute() knows whether to
// resume. Muting before the first start is allowed and holds until unmute().
bool VideoSessionImpl::mute(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  if (muted_) {
    MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("session %d already muted.", sessionId_));
    return true;
  }
  ScopedLock groupLock(sessionGroup_->getLock());
  if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_hold_mode(0);
  muted_ = true;
  update();
  MAVO_RETURN_TRACE(4, true, "muted");
  return true;
}

bool VideoSessionImpl::unmute(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  if (!muted_) {
    MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("session %d already unmuted.", sessionId_));
    return true;
  }
  // If sending was not started, only the flag is cleared, and the next start turns the direction
  // on.
  if (transmitStarted_) {
    ScopedLock groupLock(sessionGroup_->getLock());
    if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_hold_mode(3);
    sessionGroup_->resetAdaptationBitrates();
    sessionGroup_->distributeMediaBandwidth();
    update();
  }
  muted_ = false;
  MAVO_RETURN_TRACE(4, true, "umuted");
  return true;
}

// Takes the group's grant for this session. There is no update() here, so the change waits for the
// group's next one.
void VideoSessionImpl::updateMaxSendBitRate(int mediaBitrate) {
  MAVO_TRACE(5, nullptr, "session_id=%d, mediaBitrate=%d", sessionId_, mediaBitrate);
  // Read before availableBandwidth_ is overwritten, as the step from none to some is what turns
  // sending back on.
  const bool wasAvailable = isBandwidthAvailable();
  availableBandwidth_ = mediaBitrate;
  // The media layer takes no rate below 2 bit/s; a grant of nothing pauses transmit instead.
  const int written = mediaBitrate <= 1 ? 2 : mediaBitrate;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?)");
    return;
  }
  d->set_media_bitrate(written);
  // A stopped or muted session only records the rate. Otherwise a grant of 0 writes 2 and pauses;
  // 500000 after no bandwidth writes 500000 and resumes; 300000 after 500000 changes the rate
  // alone.
  if (transmitStarted_ && !muted_) {
    if (mediaBitrate <= 0)
      d->set_hold_mode(0);
    else if (!wasAvailable)
      d->set_hold_mode(3);
  }
}

// The first transmit codec decides. An empty list, or a codec that is not a CodecImpl, asks for
// nothing.
int VideoSessionImpl::getMinimumRequiredSendBitRate() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  if (transmitCodecs_.empty()) {
    MAVO_RETURN_TRACE(3, 0, ScopedLog::formatString("transmit codec list is empty, session_id=%d", sessionId_));
    return 0;
  }
  SharedPtr<CodecImpl> codec = SharedPtr<CodecImpl>::cast_dynamic(transmitCodecs_.front());
  return codec == SharedPtr<CodecImpl>() ? 0 : codec->getMinRequiredSendBitrate();
}

SharedPtr<MediaStatistics> VideoSessionImpl::getMediaStatisticsWithLock(MAVOError* error) {
  MAVO_TRACE(5, error, "session_id=%d", sessionId_);
  // A session being closed gives an empty holder without filling the error.
  if (closing_) return SharedPtr<MediaStatistics>();
  VideoStatistics* created = new (std::nothrow) VideoStatistics();
  if (!created) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "failed to create MediaStatistics object, not enough memory.");
    return SharedPtr<MediaStatistics>();
  }
  // From here the holders own the record; the raw pointer stays usable because they outlive its
  // uses.
  SharedPtr<VideoStatistics> video(created);
  SharedPtr<MediaStatistics> stats(video);
  initializeCommonStatistics(stats);
  created->media_type = MEDIA_TYPE_VIDEO;
  created->tx_frame_width = created->tx_frame_height = created->rx_frame_width = created->rx_frame_height = 0;
  created->tx_frame_rate = created->rx_frame_rate = 0;
  // On failure the record is still returned, with the error filled and the frame sizes and rates
  // left at 0.
  if (!populateCommonMediaStatistics(stats, error)) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(created), "failed to get common statistics.");
    return stats;
  }
  populateStatistics(video, nullptr);
  MAVO_RETURN_TRACE(5, static_cast<const void*>(created), "videoStatistics");
  return stats;
}

// The label keeps the main video and a presentation apart, as both have the media type "video".
// Fields that get no value here keep the zeros set by the caller.
void VideoSessionImpl::populateStatistics(SharedPtr<VideoStatistics> stats, MAVOError* error) {
  MAVO_TRACE(5, error, "videoStatistics=%p, session_id=%d", static_cast<void*>(stats.operator->()), sessionId_);
  RefPtr<Zel::MediaSessionManager> manager = sessionGroup_->getSessionManager();
  if (!manager) return;
  const std::string& label = sessionType_.getLabel();
  std::vector<Zel::FormatSpec> received = manager->get_receiving_video_format_list(label);
  if (!received.empty()) {
    stats->rx_frame_width = static_cast<int>(received.front().width);
    stats->rx_frame_height = static_cast<int>(received.front().height);
  }
  unsigned width = 0, height = 0;
  // Asked once, so that size and rate agree: while nothing is being sent, both read 0 even if the
  // media layer still knows a format.
  const bool transmitting = isTransmitting();
  if (manager->get_transmitting_video_format(label, width, height) && transmitting) {
    stats->tx_frame_width = static_cast<int>(width);
    stats->tx_frame_height = static_cast<int>(height);
  }
  stats->rx_frame_rate = manager->get_receiving_video_frame_rate(label);
  stats->tx_frame_rate = transmitting ? manager->get_transmitting_video_frame_rate(label) : 0.0f;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
