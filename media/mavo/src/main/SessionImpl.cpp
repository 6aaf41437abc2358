// The session model and lifecycle: construction, closing, codec lists, the remote address, the
// local ports, the render sink and the descriptor look-ups.
#include "media/mavo/src/main/SessionImpl.h"

#include <arpa/inet.h>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
// Keeps one session's codecs, mute flag and render sink, and applies changes to the descriptors
// found through the group's endpoints. Descriptors are looked up at each use, the local one for
// receiving and the remote one for transmitting, and update() then tells the group. Guarded entry
// points take sessionMutex_, refuse a closed session and then take the group lock, in that order;
// the WithLock variants leave locking to the caller. close() is final: it sets closing_ and later
// lets go of the group, so code that uses sessionGroup_ directly depends on the closed check.
const char* kFile = "mavo/src/main/SessionImpl";

const char* formatName(const MediaFormat* format) {
  if (!format) return "<default>";
  switch (format->mediaType) {
    case MEDIA_TYPE_AUDIO: return "Audio";
    case MEDIA_TYPE_VIDEO: return "Video";
  }
  return "<unknown>";
}
}  // namespace

// Counts objects from constructor to destructor, so a closed session that is still referenced is
// included.
std::atomic<int> SessionImpl::numInstances{0};

// The group must not be null, since it is called below; mediaSession may be, and sessionId_ then
// keeps its initial value.
SessionImpl::SessionImpl(SessionGroupImpl* group, const SessionType& type, RefPtr<Zel::MediaSession> mediaSession,
                         SharedPtr<Connection> rtp, SharedPtr<Connection> rtcp)
    : mediaSession_(mediaSession), rtpConnection_(rtp), rtcpConnection_(rtcp), sessionGroup_(group),
      sessionType_(type), renderer_(new MAVORenderer()) {
  MAVO_TRACE(5, nullptr, "session_type=%s/%s", type.getMediaType().c_str(), type.getLabel().c_str());
  ++numInstances;
  // The id must be read before registerRenderer, which gets the renderer under it; close()
  // unregisters by the same id.
  if (mediaSession_) sessionId_ = mediaSession_->get_id();
  MAVO_INFO("Creating Session. media_type: %s, label: %s, session_id: %d", type.getMediaType().c_str(),
            type.getLabel().c_str(), sessionId_);
  group->registerRenderer(sessionId_, renderer_);
}

SessionImpl::~SessionImpl() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  --numInstances;
  MAVO_DEBUG("Destroying Session. media_type: %s, label: %s, session_id: %d", sessionType_.getMediaType().c_str(),
             sessionType_.getLabel().c_str(), sessionId_);
}

// A true result also fills in error. Callers that go on to use the session hold sessionMutex_,
// because close() sets closing_ under it and the answer could otherwise be outdated at once.
bool SessionImpl::isClosed(MAVOError* error) {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  if (!closing_) return false;
  MAVO_FAIL(error, MAVO_INVALID_OBJECT, 0, "Session is no longer valid");
  return true;
}

// Null is a normal result, for example after close() has released the group or when there is no
// remote endpoint, so callers must test for it.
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

void SessionImpl::update() {
  if (sessionGroup_ != SharedPtr<SessionGroupImpl>()) sessionGroup_->update();
}

// Reads the flag with no lock or closed check, unlike getMuteState. The local copy keeps the
// traced and returned values the same.
bool SessionImpl::isMuted() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  bool muted = muted_;
  MAVO_RETURN_TRACE(5, muted,
                    ScopedLog::formatString("Session is%smuted. media_type: %s, label: %s, session_id: %d",
                                            muted ? " " : " not ", sessionType_.getMediaType().c_str(),
                                            sessionType_.getLabel().c_str(), sessionId_));
  return muted;
}

// Modes 1 and 3 of the remote descriptor count as transmitting, while isReceiving looks for 2 and
// 3 in the local one. Mode 3 thus passes both tests, and mode 0, which close() sets, passes
// neither. A missing descriptor gives false.
bool SessionImpl::isTransmitting() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  bool on = d && (d->get_hold_mode() == 1 || d->get_hold_mode() == 3);
  MAVO_DEBUG("Session is%stransmitting. media_type: %s, label: %s, session_id: %d", on ? " " : " not ",
             sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), sessionId_);
  return on;
}

bool SessionImpl::isReceiving() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  bool on = d && (d->get_hold_mode() == 2 || d->get_hold_mode() == 3);
  MAVO_DEBUG("Session is%sreceiving. media_type: %s, label: %s, session_id: %d", on ? " " : " not ",
             sessionType_.getMediaType().c_str(), sessionType_.getLabel().c_str(), sessionId_);
  return on;
}

// Stores the outcome of the same test as isReceiving, so it must run again after a hold mode
// change or the stored flag goes stale.
void SessionImpl::refreshSnapshot() {
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  receivingSnapshot_ = d && (d->get_hold_mode() == 2 || d->get_hold_mode() == 3);
}

int SessionImpl::getLocalRTPPort() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(nullptr))) return 0;
  // sessionGroup_ is still set here, because close() clears it under sessionMutex_ and the check
  // above has ruled out a closed session. Taking the group lock second matches close(); the
  // reverse order could deadlock against it.
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  int port = d ? d->get_rtp_port() : 0;
  MAVO_RETURN_TRACE(5, port, "local RTP port");
  return port;
}

// Reads the descriptor's own RTCP port instead of adding 1 to the RTP port; 0 stands for a closed
// session or a missing descriptor.
int SessionImpl::getLocalRTCPPort() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(nullptr))) return 0;
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> d = getLocalDescriptor();
  int port = d ? d->get_rtcp_port() : 0;
  MAVO_RETURN_TRACE(5, port, "local RTCP port");
  return port;
}

bool SessionImpl::setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) {
  MAVO_TRACE(4, error, "sink=%p, format=%s, useRenderBuffer=%d, session_id=%d", static_cast<void*>(sink),
             formatName(format), useRenderBuffer, sessionId_);
  ScopedLock lock(sessionMutex_);
  bool ok = setRenderSinkWithLock(sink, format, error, useRenderBuffer);
  MAVO_RETURN_TRACE(ok ? 4 : 3, ok, "render sink set");
  return ok;
}

// The caller holds sessionMutex_. close() comes in this way with a null sink while it already has
// the lock.
bool SessionImpl::setRenderSinkWithLock(RenderSink* sink, MediaFormat* format, MAVOError* error,
                                        bool useRenderBuffer) {
  MAVO_TRACE(4, error, "sink=%p, format=%s, useRenderBuffer=%d, session_id=%d", static_cast<void*>(sink),
             formatName(format), useRenderBuffer, sessionId_);
  if (MAVO_IS_CLOSED(isClosed(error))) return false;
  renderer_->setAppSink(sink, format, useRenderBuffer);
  MAVO_RETURN_TRACE(4, true, "render sink set");
  return true;
}

// An empty codec, or a media type other than audio and video, gives false. H264 is the one codec
// accepted for video.
bool SessionImpl::isValidCodecForSessionType(SharedPtr<Codec> codec) {
  MAVO_TRACE(5, nullptr, "codec=%p, session_id=%d", static_cast<void*>(codec.operator->()), sessionId_);
  if (codec == SharedPtr<Codec>()) return false;
  CodecType type = codec->getType();
  bool valid = false;
  if (sessionType_.getMediaType() == "audio")
    valid = type == CODEC_TYPE_PCMU || type == CODEC_TYPE_PCMA || type == CODEC_TYPE_G722 ||
            type == CODEC_TYPE_G7221_24K || type == CODEC_TYPE_G7221_32K || type == CODEC_TYPE_G729A;
  else if (sessionType_.getMediaType() == "video")
    valid = type == CODEC_TYPE_H264;
  MAVO_RETURN_TRACE(5, valid, "");
  return valid;
}

bool SessionImpl::addReceiveCodec(SharedPtr<Codec> codec, MAVOError* error) {
  MAVO_TRACE(4, error, "codec=%p, session_id=%d", static_cast<void*>(codec.operator->()), sessionId_);
  MAVO_SESSION_OPEN(false)
  bool ok = addCodec(codec, true, error);
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "receive codec added");
  return ok;
}

bool SessionImpl::addTransmitCodec(SharedPtr<Codec> codec, MAVOError* error) {
  MAVO_TRACE(4, error, "codec=%p, session_id=%d", static_cast<void*>(codec.operator->()), sessionId_);
  MAVO_SESSION_OPEN(false)
  bool ok = addCodec(codec, false, error);
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "transmit codec added");
  return ok;
}

// Caller holds the session lock and has refused a closed session.
bool SessionImpl::addCodec(SharedPtr<Codec> codec, bool receive, MAVOError* error) {
  ScopedLock groupLock(sessionGroup_->getLock());
  if (codec == SharedPtr<Codec>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "codec is NULL");
    return false;
  }
  // The cast is needed because the descriptor takes the object behind getImpl(). Both checks
  // precede any change, so a refused codec leaves the list and descriptor as they were.
  SharedPtr<CodecImpl> impl = SharedPtr<CodecImpl>::cast_dynamic(codec);
  if (!isValidCodecForSessionType(codec) || impl == SharedPtr<CodecImpl>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "codec is not valid for this session type");
    return false;
  }
  std::vector<SharedPtr<Codec>>& list = receive ? receiveCodecs_ : transmitCodecs_;
  // The payload type is the key: a list holds one codec per number, latest first. Adding 8 to a
  // list of 0, 8 erases the old 8 and gives 8, 0. The loop must stop after erase, which
  // invalidates its iterator.
  const int pt = codec->getPayloadType();
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->getPayloadType() == pt) {
      MAVO_LOG(kFile, __func__, 6, "Payload type %u already in list, replacing", static_cast<unsigned>(pt));
      list.erase(it);
      break;
    }
  list.insert(list.begin(), codec);
  // The descriptor changes only while this direction is active; otherwise the codec just stays in
  // the list.
  if (receive ? isReceiving() : isTransmitting()) {
    RefPtr<Zel::MediaSessionDescriptor> d = receive ? getLocalDescriptor() : getRemoteDescriptor();
    if (d) {
      if (RefPtr<Zel::Codec> old = d->get_codec_by_payload_number(pt)) {
        if (receive)
          MAVO_INFO("Payload type %u is already in use, replacing", static_cast<unsigned>(pt));
        else
          MAVO_INFO("Payload type %u is already in use, replacing. session_d=%d", static_cast<unsigned>(pt), sessionId_);
        d->remove_codec(old);
      }
      // A new receive codec goes to the end of its descriptor and a new transmit codec to the
      // front, although both lists above insert at the front.
      if (receive)
        d->add_codec(impl->getImpl());
      else
        d->add_codec_front(impl->getImpl());
      update();
    }
  }
  return true;
}

// Returns a copy of the list, so the caller may walk it without the lock; the codec objects are
// shared. Empty can mean closed as well as no codecs.
std::vector<SharedPtr<Codec>> SessionImpl::getTransmitCodecList() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(nullptr))) return std::vector<SharedPtr<Codec>>();
  return getTransmitCodecListWithLock();
}

std::vector<SharedPtr<Codec>> SessionImpl::getReceiveCodecList() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  if (MAVO_IS_CLOSED(isClosed(nullptr))) return std::vector<SharedPtr<Codec>>();
  return getReceiveCodecListWithLock();
}

// Has no closed test of its own; the caller holds sessionMutex_.
std::vector<SharedPtr<Codec>> SessionImpl::getTransmitCodecListWithLock() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  return transmitCodecs_;
}

std::vector<SharedPtr<Codec>> SessionImpl::getReceiveCodecListWithLock() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  return receiveCodecs_;
}

bool SessionImpl::isIPAddressValid(const std::string& address) {
  MAVO_TRACE(5, nullptr, "ipaddr=%s", address.c_str());
  // inet_pton takes exactly four decimal parts, unlike inet_addr ("10.1", "012.0.0.1" and
  // "0x0a.0.0.1" would name other hosts than the peer's SDP text seems to).
  in_addr parsed{};
  // Host names and IPv6 text make inet_pton return 0. s_addr is in network byte order, so the
  // constants go through htonl; the wildcard and broadcast addresses parse but name no single
  // peer.
  bool valid = inet_pton(AF_INET, address.c_str(), &parsed) == 1 && parsed.s_addr != htonl(INADDR_ANY) &&
               parsed.s_addr != htonl(INADDR_BROADCAST);
  if (!valid) {
    MAVO_RETURN_TRACE(2, false, ScopedLog::formatString("Invalid IP Address %s.", address.c_str()));
    return false;
  }
  MAVO_RETURN_TRACE(5, true, "IP address valid");
  return true;
}

bool SessionImpl::isTransmitPortValid(unsigned int port) {
  MAVO_TRACE(5, nullptr, "port=%u", port);
  // 65535 is refused as well: its RTCP port would be 65536.
  bool valid = port >= 1 && port <= 65534;
  MAVO_RETURN_TRACE(valid ? 5 : 2, valid,
                    valid ? std::string("port valid") : ScopedLog::formatString("Transmit port %u is not valid.", port));
  return valid;
}

bool SessionImpl::setRemoteAddress(const std::string& address, unsigned int port, MAVOError* error) {
  MAVO_TRACE(4, error, "ipaddr=%s, port=%u, session_id=%d", address.c_str(), port, sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  bool ok = setRemoteAddressWithLock(address, port, error);
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "set remote address");
  return ok;
}

// The caller holds the group lock. The checks and the descriptor look-up come before the first
// write, so a failure leaves the old address in place.
bool SessionImpl::setRemoteAddressWithLock(const std::string& address, unsigned int port, MAVOError* error) {
  MAVO_TRACE(4, error, "ipaddr=%s, port=%u, session_id=%d", address.c_str(), port, sessionId_);
  if (!isIPAddressValid(address)) {
    MAVO_FAIL(error, MAVO_INVALID_IP_ADDRESS, 0, "Transmit IP address [%s] is invalid.", address.c_str());
    return false;
  }
  if (!isTransmitPortValid(port)) {
    MAVO_FAIL(error, MAVO_INVALID_PORT, 0, "Transmit port [%u] is invalid.", port);
    return false;
  }
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "remote descriptor is null");
    return false;
  }
  d->set_rtp(address, static_cast<int>(port));
  // RTCP takes the next port: RTP 5000 gives 5001, and the highest accepted port, 65534, gives
  // 65535.
  d->set_rtcp(address, static_cast<int>(port) + 1);
  remoteAddressSet_ = true;
  update();
  MAVO_RETURN_TRACE(4, true, "set remote address with lock");
  return true;
}

// The descriptor's RTP address wins; the endpoint's connection address is the fallback when that
// is missing or empty. Without a remote endpoint the result is empty.
std::string SessionImpl::getRemoteIP() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  std::string ip;
  RefPtr<Zel::MediaEndpoint> e =
      sessionGroup_ != SharedPtr<SessionGroupImpl>() ? sessionGroup_->getRemoteEndpoint() : RefPtr<Zel::MediaEndpoint>();
  if (e) {
    if (RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor()) ip = d->get_rtp_address();
    if (ip.empty()) ip = e->get_connection_address();
  }
  MAVO_RETURN_TRACE(5, ip, "");
  return ip;
}

// The entry trace already reads muted, so the caller must pass an initialised variable.
bool SessionImpl::getMuteState(bool& muted, MAVOError* error) {
  MAVO_TRACE(4, error, "muteState=%s, session_id=%d", muted ? "true" : "false", sessionId_);
  MAVO_SESSION_OPEN(false)
  muted = muted_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("muteState=%s", muted ? "true" : "false"));
  return true;
}

bool SessionImpl::close(MAVOError* error) {
  MAVO_TRACE(5, error, "session_id=%d", sessionId_);
  ScopedLock lock(sessionMutex_);
  // Tested under sessionMutex_, so of two threads closing at once one does the work and the other
  // gets MAVO_NOT_FOUND.
  if (closing_) {
    MAVO_FAIL(error, MAVO_NOT_FOUND, 0, "Session is already closing.");
    return false;
  }
  MAVO_INFO("Closing Session. media_type: %s, label: %s, session_id: %d", sessionType_.getMediaType().c_str(),
            sessionType_.getLabel().c_str(), sessionId_);
  // Must come before closing_ is set, because setRenderSinkWithLock refuses a closed session and
  // the sink would stay attached.
  setRenderSinkWithLock(nullptr, nullptr, nullptr, false);
  closing_ = true;
  // This reference keeps the group available until the method returns, past the point where
  // sessionGroup_ is cleared.
  SharedPtr<SessionGroupImpl> group = sessionGroup_;
  bool ok;
  {
    ScopedLock groupLock(group->getLock());
    // Hold mode 0 is set and update() run while the endpoints still have the descriptors, so the
    // group learns that both directions have stopped before they are removed.
    RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor(), remote = getRemoteDescriptor();
    if (local) local->set_hold_mode(0);
    if (remote) remote->set_hold_mode(0);
    update();
    if (RefPtr<Zel::MediaEndpoint> e = group->getLocalEndpoint())
      e->remove_session_descriptor(sessionType_.getMediaType(), sessionType_.getLabel());
    if (RefPtr<Zel::MediaEndpoint> e = group->getRemoteEndpoint())
      e->remove_session_descriptor(sessionType_.getMediaType(), sessionType_.getLabel());
    if (mediaSession_) mediaSession_->close();
    group->unregisterRenderer(sessionId_);
    // ok reports this removal alone; the releases below run whatever the outcome.
    ok = group->removeSessionWithLock(SharedPtr<SessionImpl>(this), error);
  }
  mediaSession_.reset();
  // Cleared only after the block above, whose look-ups and update() go through this member. From
  // here on the look-ups return null and update() does nothing.
  sessionGroup_ = SharedPtr<SessionGroupImpl>();
  rtpConnection_ = SharedPtr<Connection>();
  rtcpConnection_ = SharedPtr<Connection>();
  MAVO_RETURN_TRACE(5, ok, "");
  return ok;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
