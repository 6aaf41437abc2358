#include "media/mavo/src/main/SessionImpl.h"

#include <gio/gio.h>

#include <new>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";
}

std::atomic<int> SessionImpl::numInstances{0};

SessionImpl::SessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                         SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp)
    : mediaSession_(mediaSession), rtpConnection_(rtp), rtcpConnection_(rtcp), sessionGroup_(group),
      sessionType_(type), renderer_(new MAVORenderer()) {
  ++numInstances;
  if (mediaSession_) sessionId_ = mediaSession_->get_id();
  group->registerRenderer(sessionId_, renderer_);
}

SessionImpl::~SessionImpl() { --numInstances; }

bool SessionImpl::isClosed(MAVOError* error) {
  if (closing_) {
    MAVO_FAIL(error, MAVO_INVALID_OBJECT, 0, "Session is no longer valid, session_id=%d", sessionId_);
    return true;
  }
  return false;
}

// No lock: the group asks while the session's own close holds it; the field changes only after.
RefPtr<Zel::MediaSession> SessionImpl::getMediaSession() { return mediaSession_; }

RefPtr<Zel::MediaSessionDescriptor> SessionImpl::getRemoteDescriptor() {
  if (sessionGroup_ == SharedPtr<SessionGroupImpl>()) return RefPtr<Zel::MediaSessionDescriptor>();
  RefPtr<Zel::MediaEndpoint> e = sessionGroup_->getRemoteEndpoint();
  return e ? e->get_session_descriptor_for_media_type(sessionType_.getMediaType(), sessionType_.getLabel())
           : RefPtr<Zel::MediaSessionDescriptor>();
}

RefPtr<Zel::MediaSessionDescriptor> SessionImpl::getLocalDescriptor() {
  if (sessionGroup_ == SharedPtr<SessionGroupImpl>()) return RefPtr<Zel::MediaSessionDescriptor>();
  RefPtr<Zel::MediaEndpoint> e = sessionGroup_->getLocalEndpoint();
  return e ? e->get_session_descriptor_for_media_type(sessionType_.getMediaType(), sessionType_.getLabel())
           : RefPtr<Zel::MediaSessionDescriptor>();
}

bool SessionImpl::isMuted() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  return muted_;
}

bool SessionImpl::isTransmitting() {
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  bool on = d && (d->get_hold_mode() == 1 || d->get_hold_mode() == 3);
  MAVO_DEBUG("Session is%stransmitting. media_type: %s, label: %s, session_id: %d", on ? " " : " not ",
             sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), sessionId_);
  return on;
}

bool SessionImpl::isReceiving() {
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  bool on = d && (d->get_hold_mode() == 2 || d->get_hold_mode() == 3);
  MAVO_DEBUG("Session is%sreceiving. media_type: %s, label: %s, session_id: %d", on ? " " : " not ",
             sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), sessionId_);
  return on;
}

void SessionImpl::refreshSnapshot() {
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  receivingSnapshot_ = d && (d->get_hold_mode() == 2 || d->get_hold_mode() == 3);
}

int SessionImpl::getLocalRTPPort() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (closing_) return 0;
  int port = rtpConnection_ == SharedPtr<Connection>() ? 0 : rtpConnection_->getLocalPort();
  MAVO_RETURN_TRACE(5, port, "local RTP port");
  return port;
}

int SessionImpl::getLocalRTCPPort() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (closing_) return 0;
  int port = rtcpConnection_ == SharedPtr<Connection>() ? 0 : rtcpConnection_->getLocalPort();
  MAVO_RETURN_TRACE(5, port, "local RTCP port");
  return port;
}

bool SessionImpl::setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) {
  MAVO_TRACE(4, error, "sink=%p, useRenderBuffer=%d, session_id=%d", static_cast<void*>(sink), useRenderBuffer,
             sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  renderer_->setAppSink(sink, format, useRenderBuffer);
  MAVO_RETURN_TRACE(4, true, "render sink set");
  return true;
}

bool SessionImpl::validCodec(SharedPtr<Codec> codec) {
  if (codec == SharedPtr<Codec>()) return false;
  bool video = codec->getType() == CODEC_TYPE_H264;
  return video == (sessionType_.getMediaType() == "video");
}

bool SessionImpl::addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) {
  MAVO_TRACE(4, error, "codec=%p, session_id=%d", static_cast<void*>(codec.operator->()), sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  SharedPtr<CodecImpl> impl = SharedPtr<CodecImpl>::cast_dynamic(codec);
  if (!validCodec(codec) || impl == SharedPtr<CodecImpl>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Codec is not valid for this session");
    return false;
  }
  ScopedLock groupLock(sessionGroup_->getLock());
  receiveCodecs_.insert(receiveCodecs_.begin(), codec);
  if (RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor()) d->codecs().insert(d->codecs().begin(), impl->getImpl());
  MAVO_RETURN_TRACE(4, true, "receive codec added");
  return true;
}

bool SessionImpl::addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) {
  MAVO_TRACE(4, error, "codec=%p, session_id=%d", static_cast<void*>(codec.operator->()), sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  SharedPtr<CodecImpl> impl = SharedPtr<CodecImpl>::cast_dynamic(codec);
  if (!validCodec(codec) || impl == SharedPtr<CodecImpl>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Codec is not valid for this session");
    return false;
  }
  ScopedLock groupLock(sessionGroup_->getLock());
  transmitCodecs_.insert(transmitCodecs_.begin(), codec);
  if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor())
    d->codecs().insert(d->codecs().begin(), impl->getImpl());
  MAVO_RETURN_TRACE(4, true, "transmit codec added");
  return true;
}

std::vector<SharedPtr<Codec>> SessionImpl::getTransmitCodecList() {
  ScopedLock lock(sessionMutex_);
  return closing_ ? std::vector<SharedPtr<Codec>>() : transmitCodecs_;
}

std::vector<SharedPtr<Codec>> SessionImpl::getReceiveCodecList() {
  ScopedLock lock(sessionMutex_);
  return closing_ ? std::vector<SharedPtr<Codec>>() : receiveCodecs_;
}

bool SessionImpl::startMediaReceive(CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  if (receiveCodecs_.empty()) {
    MAVO_FAIL(error, MAVO_NO_CODEC_AVAILABLE, MAVO_DETAIL_FAILURE, "No codecs are available");
    return false;
  }
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  if (!d) return false;
  if (crypto) d->set_crypto(std::to_string(crypto->suite));
  d->set_hold_mode(3);
  sessionGroup_->update();
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool SessionImpl::stopMediaReceive(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  if (RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor()) d->set_hold_mode(0);
  sessionGroup_->update();
  return true;
}

std::string SessionImpl::getRemoteIP() {
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  return d ? d->get_rtp_address() : std::string();
}

bool SessionImpl::setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) {
  MAVO_TRACE(4, error, "ipaddr=%s, port=%u, session_id=%d", address.c_str(), port, sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  GInetAddress* parsed = g_inet_address_new_from_string(address.c_str());
  if (!parsed) {
    MAVO_FAIL(error, MAVO_INVALID_IP_ADDRESS, MAVO_DETAIL_PARAMETER, "Invalid IP address %s", address.c_str());
    return false;
  }
  g_object_unref(parsed);
  if (port == 0 || port > 65534) {
    MAVO_FAIL(error, MAVO_INVALID_PORT, MAVO_DETAIL_PARAMETER, "Invalid port %u", port);
    return false;
  }
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) return false;
  d->set_rtp(address, static_cast<int>(port));
  d->set_rtcp(address, static_cast<int>(port) + 1);
  remoteAddressSet_ = true;
  sessionGroup_->update();
  MAVO_RETURN_TRACE(4, true, "set remote address");
  return true;
}

bool SessionImpl::startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                                     MAVOError* error) {
  return setRemoteAddress(address, port, error) && startMediaTransmit(crypto, error);
}

bool SessionImpl::startMediaTransmit(CryptoParams* crypto, MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  if (crypto)
    if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) d->set_crypto(std::to_string(crypto->suite));
  return startTransmitCommon(error);
}

// Caller holds the session lock and the group lock.
bool SessionImpl::startTransmitCommon(MAVOError* error) {
  if (transmitCodecs_.empty()) {
    MAVO_FAIL(error, MAVO_NO_CODEC_AVAILABLE, MAVO_DETAIL_FAILURE, "No codecs are available");
    return false;
  }
  if (!remoteAddressSet_) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "The remote address is not set, session_id=%d", sessionId_);
    return false;
  }
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) return false;
  d->set_hold_mode(3);
  transmitStarted_ = true;
  transmitEverStarted_ = true;
  sessionGroup_->update();
  return true;
}

// Caller holds the session lock and the group lock.
void SessionImpl::stopMediaTransmitCommon() {
  if (!transmitEverStarted_) return;
  if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) d->set_hold_mode(0);
  transmitStarted_ = false;
  sessionGroup_->update();
  sessionGroup_->distributeMediaBandwidth();
  sessionGroup_->resetAdaptationBitrates();
}

bool SessionImpl::stopMediaTransmit(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  SessionType type = sessionType_;
  sessionGroup_->updateLocalStats(&type);
  stopMediaTransmitCommon();
  return true;
}

bool SessionImpl::setDSCPMarking(unsigned int rtpDscp, unsigned int rtcpDscp, MAVOError* error) {
  MAVO_TRACE(4, error, "rtp_dscp=%u, rtcp_dscp=%u, session_id=%d", rtpDscp, rtcpDscp, sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  if (rtpDscp >= 64 || rtcpDscp >= 64) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "DSCP value out of range");
    return false;
  }
  return rtpConnection_->setDSCPMarking(rtpDscp) && rtcpConnection_->setDSCPMarking(rtcpDscp);
}

bool SessionImpl::mute(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  muted_ = true;
  return true;
}

bool SessionImpl::unmute(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  muted_ = false;
  return true;
}

bool SessionImpl::getMuteState(bool& muted, MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  muted = muted_;
  return true;
}

SharedPtr<MediaStatistics> SessionImpl::getMediaStatistics(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return SharedPtr<MediaStatistics>();
  ScopedLock groupLock(sessionGroup_->getLock());
  return getMediaStatisticsWithLock(error);
}

void SessionImpl::fillStatistics(MediaStatistics& stats) {
  std::lock_guard<std::mutex> lock(statsMutex_);
  if (!receiveCodecs_.empty()) stats.receiveCodec = receiveCodecs_.front();
  if (!transmitCodecs_.empty()) stats.transmitCodec = transmitCodecs_.front();
  if (rtpStats_) {
    stats.packetsReceived = rtpStats_->receivedPackets;
    stats.octetsReceived = rtpStats_->receivedOctets;
    stats.packetsLost = rtpStats_->packetsLost;
    stats.jitter = rtpStats_->jitter;
    stats.haveRemoteSenderReport = rtpStats_->haveSenderReport;
    stats.remotePacketsSent = rtpStats_->senderPacketCount;
  }
  if (rtpSendStats_) {
    stats.packetsSent = rtpSendStats_->packetsSent;
    stats.octetsSent = rtpSendStats_->octetsSent;
    stats.remoteFractionLost = rtpSendStats_->fractionLost;
    stats.remotePacketsLost = rtpSendStats_->cumulativeLost;
    stats.remoteExtHighestSeq = rtpSendStats_->extHighestSeq;
  }
}

int SessionImpl::getFECOverhead() {
  int overhead = 0;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?) session=%p", static_cast<void*>(this));
  } else if (isTransmitting()) {
    int rate = sessionType_.getMediaType() == "audio" ? d->get_max_codec_rate() : d->get_media_bitrate();
    RefPtr<Zel::MediaResilienceControl> mrc = sessionGroup_->get_mrc();
    int fecMode = mrc ? mrc->get_fec_mode(sessionType_.getMediaType(), sessionType_.getLabel()) : -1;
    overhead = fecMode == -1 || fecMode == 0 ? 0 : rate / fecMode;
  }
  MAVO_LOG(kFile, __func__, 4, "Returning %d : %s", overhead, "FEC Overhead");
  return overhead;
}

void SessionImpl::adjustBitratesForFECOverhead(int bitrateReduction) {
  if (!isTransmitting()) return;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d || d->get_media_bitrate() <= 0) return;
  int total = d->get_media_bitrate();
  int net = total - bitrateReduction;
  RefPtr<Zel::MediaResilienceControl> mrc = sessionGroup_->get_mrc();
  int fecMode = mrc ? mrc->get_fec_mode(sessionType_.getMediaType(), sessionType_.getLabel()) : -1;
  if (fecMode != -1 && fecMode + 1 != 0) net = static_cast<int>(static_cast<long long>(net) * fecMode / (fecMode + 1));
  d->set_overhead_bitrate(total - net);
  MAVO_WARN("totalBitrate=%d, overheadBitrate=%d, fecMode=%d", total, total - net, fecMode);
}

// The statistics have a lock of their own: receiver reports arrive on a streaming thread that
// the session's close waits for while it holds the session lock.
bool SessionImpl::setRtpSendStats(RefPtr<Zel::AccumulatedSendStats> stats, bool logStats) {
  std::lock_guard<std::mutex> lock(statsMutex_);
  if (closing_) return false;
  rtpSendStats_ = stats;
  if (logStats && stats)
    MAVO_DEBUG("Send statistics: session_id=%d, fraction lost %u/256, cumulative lost %d, highest seq %u, jitter %u",
               sessionId_, stats->fractionLost, stats->cumulativeLost, stats->extHighestSeq, stats->jitter);
  return true;
}

bool SessionImpl::setRtpStats(RefPtr<Zel::AccumulatedStats> stats, bool logStats) {
  std::lock_guard<std::mutex> lock(statsMutex_);
  if (closing_) return false;
  rtpStats_ = stats;
  if (logStats && stats)
    MAVO_DEBUG("Receive statistics: session_id=%d, packets %d, lost %d, jitter %u", sessionId_, stats->receivedPackets,
               stats->packetsLost, stats->jitter);
  return true;
}

bool SessionImpl::close(MAVOError* error) {
  MAVO_TRACE(5, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (closing_) {
    MAVO_FAIL(error, MAVO_NOT_FOUND, 0, "Session is already closing.");
    return false;
  }
  closing_ = true;
  renderer_->setAppSink(nullptr, nullptr, false);
  SharedPtr<SessionGroupImpl> group = sessionGroup_;
  bool ok;
  {
    ScopedLock groupLock(group->getLock());
    RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor(), remote = getRemoteDescriptor();
    if (local) local->set_hold_mode(0);
    if (remote) remote->set_hold_mode(0);
    group->update();
    if (RefPtr<Zel::MediaEndpoint> e = group->getLocalEndpoint()) e->remove_session_descriptor(local);
    if (RefPtr<Zel::MediaEndpoint> e = group->getRemoteEndpoint()) e->remove_session_descriptor(remote);
    if (mediaSession_) mediaSession_->close();
    group->unregisterRenderer(sessionId_);
    ok = group->removeSessionWithLock(SharedPtr<SessionImpl>(this), error);
  }
  mediaSession_.reset();
  sessionGroup_ = SharedPtr<SessionGroupImpl>();
  rtpConnection_ = SharedPtr<Connection>();
  rtcpConnection_ = SharedPtr<Connection>();
  return ok;
}

// ---- audio ----

AudioSessionImpl::AudioSessionImpl(SessionGroupImpl* group, const SessionType& type,
                                   RefPtr<Zel::MediaSession> mediaSession, SharedPtr<Connection> rtp,
                                   SharedPtr<Connection> rtcp)
    : SessionImpl(group, type, mediaSession, rtp, rtcp) {
  vadEnabled_ = group->getDefaultVadStateWithLock();
  if (mediaSession_) mediaSession_->set_vad(vadEnabled_);
  if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) d->set_vad(vadEnabled_);
}

bool AudioSessionImpl::startMediaTransmit(CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  if (crypto)
    if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) d->set_crypto(std::to_string(crypto->suite));
  if (!startTransmitCommon(error)) return false;
  sessionGroup_->distributeMediaBandwidth();
  sessionGroup_->resetAdaptationBitrates();
  sessionGroup_->updateTransmitStarted(sessionType_, true);
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool AudioSessionImpl::stopMediaTransmit(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  SessionType type = sessionType_;
  sessionGroup_->updateLocalStats(&type);
  if (dtmfActive_) {
    sessionGroup_->sendDTMF(0, false);
    dtmfActive_ = false;
  }
  stopMediaTransmitCommon();
  return true;
}

bool AudioSessionImpl::mute(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  sessionGroup_->muteWithLock(DEVICE_TYPE_MICROPHONE, true);
  muted_ = true;
  return true;
}

bool AudioSessionImpl::unmute(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  ScopedLock groupLock(sessionGroup_->getLock());
  sessionGroup_->muteWithLock(DEVICE_TYPE_MICROPHONE, false);
  muted_ = false;
  return true;
}

int AudioSessionImpl::getMinimumRequiredSendBitRate() {
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_LOG(kFile, __func__, 3, "Returning %d : session descriptor is no longer valid (shutting down?), session_id=%d",
             0, sessionId_);
    return 0;
  }
  return d->get_max_codec_rate();
}

SharedPtr<MediaStatistics> AudioSessionImpl::getMediaStatisticsWithLock(MAVOError*) {
  auto* stats = new AudioStatistics();
  fillStatistics(*stats);
  return SharedPtr<MediaStatistics>(stats);
}

// ---- video ----

VideoSessionImpl::VideoSessionImpl(SessionGroupImpl* group, const SessionType& type,
                                   RefPtr<Zel::MediaSession> mediaSession, SharedPtr<Connection> rtp,
                                   SharedPtr<Connection> rtcp)
    : SessionImpl(group, type, mediaSession, rtp, rtcp) {}

bool VideoSessionImpl::startMediaTransmit(CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  SharedPtr<SessionGroupImpl> group = sessionGroup_;
  {
    ScopedLock observerLock(group->getObserverLock());
    for (SessionGroupObserver* o : group->observersWithLock())
      if (auto* t = dynamic_cast<SessionGroupObserverTest*>(o))
        t->onVideoTransmitStarting(SharedPtr<SessionGroup>(group), SharedPtr<Session>(this));
  }
  ScopedLock groupLock(group->getLock());
  if (transmitEverStarted_) group->setPendingKeyFrameWithLock();
  if (crypto)
    if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) d->set_crypto(std::to_string(crypto->suite));
  if (!startTransmitCommon(error)) return false;
  if (!group->isVideoTransmitStarted()) group->adjustCurrentOptimalSendBitrate();
  group->distributeMediaBandwidth();
  updateMaxSendBitRate(availableBandwidth_);
  group->resetAdaptationBitrates();
  group->updateTransmitStarted(sessionType_, true);
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool VideoSessionImpl::stopMediaTransmit(MAVOError* error) { return SessionImpl::stopMediaTransmit(error); }

bool VideoSessionImpl::unmute(MAVOError* error) {
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  bool wasMuted = muted_;
  muted_ = false;
  if (wasMuted) {
    ScopedLock groupLock(sessionGroup_->getLock());
    sessionGroup_->resetAdaptationBitrates();
    sessionGroup_->distributeMediaBandwidth();
  }
  return true;
}

int VideoSessionImpl::getMinimumRequiredSendBitRate() {
  if (transmitCodecs_.empty()) {
    MAVO_LOG(kFile, __func__, 3, "Returning %d : transmit codec list is empty, session_id=%d", 0, sessionId_);
    return 0;
  }
  SharedPtr<CodecImpl> codec = SharedPtr<CodecImpl>::cast_dynamic(transmitCodecs_.front());
  return codec == SharedPtr<CodecImpl>() ? 0 : codec->getMinRequiredSendBitrate();
}

void VideoSessionImpl::updateMaxSendBitRate(int mediaBitrate) {
  availableBandwidth_ = mediaBitrate <= 1 ? 2 : mediaBitrate;
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?)");
    return;
  }
  d->set_media_bitrate(availableBandwidth_);
  if (transmitStarted_ && !muted_) {
    bool enough = availableBandwidth_ >= getMinimumRequiredSendBitRate();
    d->set_hold_mode(enough ? 3 : 0);
  }
}

SharedPtr<MediaStatistics> VideoSessionImpl::getMediaStatisticsWithLock(MAVOError*) {
  auto* stats = new VideoStatistics();
  fillStatistics(*stats);
  if (RefPtr<Zel::MediaSessionManager> manager = sessionGroup_->getSessionManager()) {
    manager->get_transmitting_video_format(sessionType_.getLabel(), stats->transmitFrameWidth, stats->transmitFrameHeight);
    stats->receiveFrameRate = manager->get_receiving_video_frame_rate(sessionType_.getLabel());
    stats->transmitFrameRate = manager->get_transmitting_video_frame_rate(sessionType_.getLabel());
  }
  return SharedPtr<MediaStatistics>(stats);
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
