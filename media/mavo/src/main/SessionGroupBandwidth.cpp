// Bandwidth distribution and rate adaptation of a session group. Group rates are kbit/s;
// per-session shares, profile sums and overheads are bit/s.
#include <algorithm>
#include <cmath>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionImpl.h"
#include "platform/mediaengine/LayerFactory.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionGroupImpl";
const char* boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

#define GROUP_CLOSED_CHECK(failValue)            \
  ScopedLock lock(apiMutex_);                     \
  if (MAVO_IS_CLOSED(isClosed(error))) {          \
    MAVO_RETURN_TRACE(3, failValue, "");          \
    return failValue;                             \
  }

bool SessionGroupImpl::setMaxMediaBandwidth(unsigned bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "bandwidth=%u kbps, sessionGroup=%p", bandwidth, static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  maxMediaBandwidth_ = std::min(bandwidth, DEFAULT_MAX_MEDIA_BANDWIDTH);
  if (currentOptimalSendBitrate_ > maxMediaBandwidth_) {
    currentOptimalSendBitrate_ = maxMediaBandwidth_;
    MAVO_INFO("Current Optimal bitrate set to:. CurrentOptimalSendBitRate:%u kbps, sessionGroup=%p",
              currentOptimalSendBitrate_.load(), static_cast<void*>(this));
    distributeMediaBandwidth();
    resetAdaptationBitrates();
  } else {
    MAVO_INFO("Current Optimal send rate is less than the max media bandwidth requested. CurrentOptimalSendBitRate:%u "
              "kbps, maxMediaBandwidth:%u kbps, sessionGroup=%p",
              currentOptimalSendBitrate_.load(), maxMediaBandwidth_, static_cast<void*>(this));
  }
  MAVO_RETURN_TRACE(4, true, "max bandwidth set");
  return true;
}

bool SessionGroupImpl::getMaxMediaBandwidth(unsigned& bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  bandwidth = maxMediaBandwidth_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("bandwidth set to %u kbps.", bandwidth));
  return true;
}

bool SessionGroupImpl::setMaxMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "bandwidth=%u, sessionGroup=%p", bandwidth, static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  maxMediaReceiveBandwidth_ = bandwidth;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("max bandwidth set to %u kbps", bandwidth));
  return true;
}

bool SessionGroupImpl::getMaxMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  bandwidth = maxMediaReceiveBandwidth_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("bandwidth set to %u kbps.", bandwidth));
  return true;
}

bool SessionGroupImpl::setStartingMediaTransmitBandwidth(unsigned bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "bandwidth=%u, sessionGroup=%p", bandwidth, static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  if (transmitStarted_) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "At least one session has started transmitting.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  startingMediaTransmitBandwidth_ = std::min(bandwidth, DEFAULT_MAX_MEDIA_BANDWIDTH);
  currentOptimalSendBitrate_ = std::min(startingMediaTransmitBandwidth_, maxMediaBandwidth_);
  MAVO_INFO("Current Optimal bitrate set to:. CurrentOptimalSendBitRate:%u kbps, sessionGroup=%p",
            currentOptimalSendBitrate_.load(), static_cast<void*>(this));
  MAVO_RETURN_TRACE(4, true, "starting transmit bandwidth set");
  return true;
}

bool SessionGroupImpl::getStartingMediaTransmitBandwidth(unsigned& bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  bandwidth = startingMediaTransmitBandwidth_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("returned bandwidth %u kbps.", bandwidth));
  return true;
}

bool SessionGroupImpl::setStartingMediaReceiveBandwidth(unsigned bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "bandwidth=%u, sessionGroup=%p", bandwidth, static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  startingMediaReceiveBandwidth_ =
      maxMediaReceiveBandwidth_ != 0 && maxMediaReceiveBandwidth_ < bandwidth ? maxMediaReceiveBandwidth_ : bandwidth;
  MAVO_RETURN_TRACE(4, true,
                    ScopedLog::formatString("starting video receive bandwidth set to %u kbps",
                                            startingMediaReceiveBandwidth_));
  return true;
}

bool SessionGroupImpl::getStartingMediaReceiveBandwidth(unsigned& bandwidth, MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  bandwidth = startingMediaReceiveBandwidth_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("bandwidth set to %u kbps.", bandwidth));
  return true;
}

bool SessionGroupImpl::setSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy policy,
                                                              MAVOError* error) {
  MAVO_TRACE(4, error, "policy=%u, sessionGroup=%p", static_cast<unsigned>(policy), static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  if (transmitStarted_) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "At least one session has started transmitting.");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  senderSideBandwidthAdaptationPolicy_ = policy;
  if (policy == SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT || policy == SENDER_SIDE_DEFAULT_ADAPT) {
    senderAdaptation_.reset();
    senderAdaptation_ = Zel::LayerFactory::makers().senderAdaptation(policy == SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT);
  }
  MAVO_INFO("Current sender-side bandwidth adaptation policy set to: currentSenderSideBandwidthAdaptationPolicy:%u, "
            "sessionGroup=%p",
            static_cast<unsigned>(policy), static_cast<void*>(this));
  MAVO_RETURN_TRACE(4, true, "Current sender-side bandwidth adaptation policy set");
  return true;
}

bool SessionGroupImpl::getSenderSideBandwidthAdaptationPolicy(SenderSideBandwidthAdaptationPolicy& policy,
                                                              MAVOError* error) {
  MAVO_TRACE(4, error, "sessionGroup=%p", static_cast<void*>(this));
  GROUP_CLOSED_CHECK(false)
  policy = senderSideBandwidthAdaptationPolicy_;
  MAVO_RETURN_TRACE(4, true,
                    ScopedLog::formatString("Returning Sender-side bandwidth adaptation policy %u.",
                                            static_cast<unsigned>(policy)));
  return true;
}
#undef GROUP_CLOSED_CHECK

void SessionGroupImpl::updateTransmitStarted(SessionType type, bool started) {
  transmitStarted_ = started;
  if (type == SessionType::Video || type == SessionType::Presentation) videoTransmitStarted_ = started;
}

int SessionGroupImpl::getAudioSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled) {
  MAVO_TRACE(5, nullptr, "signalled=%s, sessionGroup=%p", boolText(signalled), static_cast<void*>(this));
  int sum = 0;
  for (auto& s : sessions_) {
    if (s->getType() != SessionType::Audio || !(s->isTransmitStarted() || signalled)) continue;
    RefPtr<Zel::MediaSessionDescriptor> d =
        direction == BITRATE_DIRECTION_TRANSMIT ? s->getRemoteDescriptor() : s->getLocalDescriptor();
    if (!d) {
      MAVO_WARN("session descriptor is no longer valid (shutting down?) sessionGroup=%p", static_cast<void*>(this));
      continue;
    }
    sum += d->get_max_codec_rate();
  }
  MAVO_RETURN_TRACE(5, sum, "Audio session bandwidth in bps");
  return sum;
}

namespace {
int videoProfileSum(const std::vector<SharedPtr<SessionImpl>>& sessions, const SessionType& kind,
                    BitrateDirection direction, bool signalled) {
  int sum = 0;
  for (auto& s : sessions) {
    if (s->getType() != kind || !(s->isTransmitStarted() || signalled)) continue;
    std::vector<SharedPtr<Codec>> list =
        direction == BITRATE_DIRECTION_TRANSMIT ? s->getTransmitCodecListWithLock() : s->getReceiveCodecListWithLock();
    if (list.empty()) continue;
    SharedPtr<H264AVCCodec> h264 = SharedPtr<H264AVCCodec>::cast_dynamic(list.front());
    if (h264 != SharedPtr<H264AVCCodec>()) sum += static_cast<int>(h264->getMaxBr() * 1000u);
  }
  return sum;
}
}  // namespace

int SessionGroupImpl::getVideoSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled) {
  MAVO_TRACE(5, nullptr, "signalled=%s, sessionGroup=%p", boolText(signalled), static_cast<void*>(this));
  int sum = videoProfileSum(sessions_, SessionType::Video, direction, signalled);
  MAVO_RETURN_TRACE(5, sum, "Video session bandwidth in bps");
  return sum;
}

int SessionGroupImpl::getPresentationSessionProfileLimitedBitrate(BitrateDirection direction, bool signalled) {
  MAVO_TRACE(5, nullptr, "signalled=%s, sessionGroup=%p", boolText(signalled), static_cast<void*>(this));
  int sum = videoProfileSum(sessions_, SessionType::Presentation, direction, signalled);
  MAVO_RETURN_TRACE(5, sum, "Presentation session bandwidth in bps");
  return sum;
}

int SessionGroupImpl::getProfileLimitedBitrate(BitrateDirection direction, bool signalled) {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  int total = (getAudioSessionProfileLimitedBitrate(direction, signalled) +
               getVideoSessionProfileLimitedBitrate(direction, signalled) +
               getPresentationSessionProfileLimitedBitrate(direction, signalled)) /
              1000;
  MAVO_RETURN_TRACE(5, total, "Profile limited bitRate in kbps");
  return total;
}

int SessionGroupImpl::getAudioSessionFECOverhead() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  int sum = 0;
  for (auto& s : sessions_)
    if (s->getType() == SessionType::Audio) sum += s->getFECOverhead();
  MAVO_RETURN_TRACE(5, sum, "audioFECOverhead in bps");
  return sum;
}

int SessionGroupImpl::getMinimumRequiredTransmitBitrate() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  int sum = 0;
  for (auto& s : sessions_)
    if (s->isTransmitStarted()) sum += s->getMinimumRequiredSendBitRate();
  MAVO_RETURN_TRACE(5, sum, "");
  return sum;
}

int SessionGroupImpl::getNumberOfTransmittingSessions(SessionType type) {
  MAVO_TRACE(5, nullptr, "type=%s, label=%s, sessionGroup=%p", type.getMediaType().c_str(), type.getLabel().c_str(),
             static_cast<void*>(this));
  int n = 0;
  for (auto& s : sessions_)
    if (s->getType() == type && s->isTransmitting()) ++n;
  MAVO_RETURN_TRACE(5, n, "number of sessions");
  return n;
}

unsigned SessionGroupImpl::allocateVideoBandWidth(unsigned bandwidth, SharedPtr<SessionImpl>) {
  MAVO_TRACE(5, nullptr, "bandwidth=%u, sessionGroup=%p", bandwidth, static_cast<void*>(this));
  MAVO_RETURN_TRACE(5, bandwidth, "bandwidth allocated");
  return bandwidth;
}

unsigned SessionGroupImpl::calculateAvailableVideoBitrate(unsigned total, unsigned audio) {
  return total > audio ? total - audio : 0;
}

void SessionGroupImpl::distributeMediaBandwidth() {
  MAVO_TRACE(4, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  updateCurrentTransmissionBitRates(static_cast<int>(currentOptimalSendBitrate_.load()));
}

void SessionGroupImpl::updateCurrentTransmissionBitRates(int totalBitRateKbps) {
  MAVO_TRACE(5, nullptr, "totalBitRateKbps=%d, sessionGroup=%p", totalBitRateKbps, static_cast<void*>(this));
  // In 64 bits: 2,000,000 kbit/s is close to the 32-bit limit once in bit/s.
  long long totalBps = static_cast<long long>(totalBitRateKbps) * 1000;
  unsigned total = totalBps < 0 ? 0u : totalBps > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<unsigned>(totalBps);
  unsigned audio = static_cast<unsigned>(getAudioSessionProfileLimitedBitrate(BITRATE_DIRECTION_TRANSMIT, false));
  MAVO_INFO("Audio Bandwidth allocated:%u bps, sessionGroup=%p", audio, static_cast<void*>(this));
  unsigned video = calculateAvailableVideoBitrate(total, audio);
  MAVO_INFO("Video Bandwidth allocated:%d bps, sessionGroup=%p", static_cast<int>(video), static_cast<void*>(this));
  int n = 0;
  for (auto& s : sessions_)
    if (s->isTransmitStarted() && (s->getType() == SessionType::Video || s->getType() == SessionType::Presentation)) ++n;
  int fec = getAudioSessionFECOverhead();
  MAVO_DEBUG("Audio Session FEC Overhead:%d bps", fec);
  int flux = resilienceControl_ ? resilienceControl_->get_flux_signaling_bitrate_overhead() : 0;
  MAVO_DEBUG("Overhead for FLUX:%d bps", flux);
  int overhead = fec + flux;
  if (n == 0) return;
  for (auto& s : sessions_) {
    if (!s->isTransmitStarted() || !(s->getType() == SessionType::Video || s->getType() == SessionType::Presentation))
      continue;
    s->updateMaxSendBitRate(videoShare(video, n));
    s->adjustBitratesForFECOverhead(overhead / n);
  }
  update();
}

void SessionGroupImpl::resetAdaptationBitrates() {
  MAVO_TRACE(4, nullptr, "%s", "");
  unsigned p = static_cast<unsigned>(getProfileLimitedBitrate(BITRATE_DIRECTION_TRANSMIT, false));
  unsigned current = std::min(p, currentOptimalSendBitrate_.load());
  unsigned a = static_cast<unsigned>(getAudioSessionProfileLimitedBitrate(BITRATE_DIRECTION_TRANSMIT, false) / 1000);
  if (current < a) {
    current = a;
    currentOptimalSendBitrate_ = a;
  }
  currentSendBitrate_ = current;
  MAVO_INFO("Re-setting bitrates: Initial suggested bitrate:%d kbps, sessionGroup=%p", static_cast<int>(current),
            static_cast<void*>(this));
}

bool SessionGroupImpl::adjustCurrentOptimalSendBitrate() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  int m = getMinimumRequiredTransmitBitrate();
  unsigned k = static_cast<unsigned>(std::ceil(static_cast<float>(m) / 1000.0f));
  k = std::min(k, maxMediaBandwidth_);
  MAVO_DEBUG("current optimal bitrate = %d, minimumRequiredSendBitrate = %d",
             static_cast<int>(currentOptimalSendBitrate_.load()), static_cast<int>(k));
  if (currentOptimalSendBitrate_ < k) {
    currentOptimalSendBitrate_ = k;
    MAVO_RETURN_TRACE(5, true, ScopedLog::formatString("adjusting current optimal bitrate to: %d", static_cast<int>(k)));
    return true;
  }
  MAVO_RETURN_TRACE(5, false, "");
  return false;
}

RefPtr<Zel::MediaResilienceControl> SessionGroupImpl::get_mrc() { return resilienceControl_; }

void SessionGroupImpl::update() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  if (!sessionManager_ || !localEndpoint_ || !remoteEndpoint_) return;
  sessionManager_->make_and_update_media_sessions(localEndpoint_->copy(), remoteEndpoint_->copy());
  for (auto& s : sessions_) s->refreshSnapshot();
}

SessionType SessionGroupImpl::sessionTypeOf(RefPtr<Zel::MediaSessionType> type) {
  if (type && type->get_media_type() == "video")
    return type->get_label() == "main" ? SessionType::Video : SessionType::Presentation;
  return SessionType::Audio;
}

void SessionGroupImpl::dispatch_rr(RefPtr<Zel::AccumulatedSendStats> stats, RefPtr<Zel::MediaSessionType> type) {
  MAVO_TRACE(5, nullptr, "send_stats=%p, type=%p, sessionGroup=%p", static_cast<void*>(stats.get()),
             static_cast<void*>(type.get()), static_cast<void*>(this));
  if (!senderAdaptationEnabled_) {
    MAVO_INFO("Standard Bitrate Adaptation is disabled, returning from dispatch_rr().");
    return;
  }
  if (!apiMutex_.trylock()) {
    MAVO_INFO("ApiLock could not be obtained, returning from dispatch_rr().");
    return;
  }
  if (MAVO_IS_CLOSED(isClosed(nullptr))) {
    apiMutex_.unlock();
    return;
  }
  long now = static_cast<long>(g_get_real_time() / G_USEC_PER_SEC);
  SharedPtr<SessionImpl> session = getSessionWithLock(sessionTypeOf(type));
  if (!onDispatchRRCall_) {
    resetAdaptationBitrates();
    onDispatchRRCall_ = true;
  }
  if (currentSendBitrate_ == 0) {
    apiMutex_.unlock();
    return;
  }
  unsigned signaled = std::min(static_cast<unsigned>(getProfileLimitedBitrate(BITRATE_DIRECTION_TRANSMIT, false)),
                               maxMediaBandwidth_);
  int current = static_cast<int>(currentSendBitrate_.load());
  int r = senderAdaptation_->on_remote_stats(stats, type, current, static_cast<int>(signaled), now);
  MAVO_DEBUG("Invoked Wub::%sBitrateAdaption->on_remote_stats for %s-%s with params: currentSendBitrate=%d, "
             "signaledSendRate=%d, maxAllowedSendRate=%d",
             senderSideBandwidthAdaptationPolicy_ == SENDER_SIDE_DEFAULT_ADAPT ? "Standard" : "Rapid",
             type ? type->get_media_type().c_str() : "", type ? type->get_label().c_str() : "", current,
             static_cast<int>(signaled), static_cast<int>(DEFAULT_MAX_MEDIA_BANDWIDTH));
  bool changed = false;
  BitrateChange change{};
  if (r != -1 && r != current) {
    MAVO_DEBUG("SessionGroup send bitrates changed. currentSendBitrate:%d, adaptedSendRate:%d, sessionGroup=%p", current,
               r, static_cast<void*>(this));
    changed = true;
    change.reason = static_cast<unsigned>(r) >= static_cast<unsigned>(current) ? BITRATE_CHANGE_SEND_INCREASED
                                                                              : BITRATE_CHANGE_SEND_DECREASED;
    change.oldBitrate = static_cast<unsigned>(current);
    change.newBitRate = static_cast<unsigned>(r);
    MAVO_DEBUG("Updating current optimal bitrate from:%d, to:%d", static_cast<int>(currentOptimalSendBitrate_.load()), r);
    currentOptimalSendBitrate_ = static_cast<unsigned>(r);
    updateCurrentTransmissionBitRates(r);
    currentSendBitrate_ = static_cast<unsigned>(r);
  }
  apiMutex_.unlock();
  if (session != SharedPtr<SessionImpl>()) session->setRtpSendStats(stats, true);
  if (changed) sendBitrateAdaptationChanged(change);
}

bool SessionGroupImpl::receiverAdaptationStep(RefPtr<Zel::AccumulatedStatsList> list, long now, BitrateChange& change) {
  if (!receiverAdaptationEnabled_ || !list || list->size() == 0) return false;
  unsigned limit = static_cast<unsigned>(getProfileLimitedBitrate(BITRATE_DIRECTION_RECEIVE, true));
  if (maxMediaReceiveBandwidth_ != 0) limit = std::min(limit, maxMediaReceiveBandwidth_);
  int signaled = static_cast<int>(startingMediaReceiveBandwidth_);
  int r = on_local_stats(list, signaled, now);
  MAVO_DEBUG("on_local_stats() called: signaled_recv_rate:%d, new_signaled_recv_rate:%d, sessionGroup=%p", signaled, r,
             static_cast<void*>(this));
  if (r == -1) return false;
  if (r > static_cast<int>(limit)) {
    MAVO_DEBUG("new suggested bitrate (%d kbps) is higher than max_recv_rate (%d kbps), setting it to the max_recv_rate",
               r, static_cast<int>(limit));
    r = static_cast<int>(limit);
  }
  if (r == signaled) return false;
  MAVO_INFO("SessionGroup recv bitrates changed. signaled_recv_rate:%d, new_signaled_recv_rate:%d, sessionGroup=%p",
            signaled, r, static_cast<void*>(this));
  change.reason = static_cast<unsigned>(r) < static_cast<unsigned>(signaled) ? BITRATE_CHANGE_RECEIVE_DECREASED
                                                                            : BITRATE_CHANGE_RECEIVE_INCREASED;
  change.oldBitrate = static_cast<unsigned>(signaled);
  change.newBitRate = static_cast<unsigned>(r);
  return true;
}

void SessionGroupImpl::sendBitrateAdaptationChanged(BitrateChange change) {
  MAVO_TRACE(5, nullptr, "bitrateChange reason=%d, oldBitrate=%u, newBitRate=%u, sessionGroup=%p", change.reason,
             change.oldBitrate, change.newBitRate, static_cast<void*>(this));
  ScopedLock lock(observerMutex_);
  if (closed_) return;
  MAVO_DEBUG("Notifying session group observers of a bitrate adaptation change.");
  for (SessionGroupObserver* o : observers_) o->onBitrateAdaptationChange(SharedPtr<SessionGroup>(this), change);
}

void SessionGroupImpl::fec_mode_changed() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (closed_) return;
  distributeMediaBandwidth();
  // The pipelines follow the new mode at the next update, audio-only calls included.
  update();
}

void SessionGroupImpl::flux_set_adaption_strategy(bool use_sender_side) {
  MAVO_TRACE(5, nullptr, "use_sender_side=%s, sessionGroup=%p", boolText(use_sender_side), static_cast<void*>(this));
  ScopedLock lock(apiMutex_);
  if (closed_) return;
  senderAdaptationEnabled_ = use_sender_side;
  receiverAdaptationEnabled_ = !use_sender_side;
}

bool SessionGroupImpl::get_flux_enabled_without_locking() {
  MAVO_TRACE(5, nullptr, "sessionGroup=%p", static_cast<void*>(this));
  // The engine reference goes at close; the layer is not expected to ask then, and gets "off".
  SharedPtr<EngineImpl> engine;
  {
    std::lock_guard<std::mutex> lock(sessionsSnapshotMutex_);
    engine = engine_;
  }
  return engine != SharedPtr<EngineImpl>() && engine->getFluxEnabled();
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
