/*
 * Runs the sending side of one audio session and its controls: microphone mute, DTMF tones,
 * speaker volume, voice activity detection, mix channels and statistics. The public controls trace
 * the call and check that the session is open, then act through the session group, the media
 * session or the local and remote descriptors; after a descriptor change that must take effect
 * they call update(). Two flags tie the methods together: muted_ keeps the wanted mute state
 * across starts and stops, and dtmfActive_ marks a running tone, which stopping or muting also
 * ends.
 */
#include "media/mavo/src/main/AudioSessionImpl.h"

#include <new>

#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";
const char* yesNo(bool b) { return b ? "true" : "false"; }
}  // namespace

AudioSessionImpl::AudioSessionImpl(SessionGroupImpl* group, const SessionType& type,
                                   RefPtr<Zel::MediaSession> mediaSession, SharedPtr<Connection> rtp,
                                   SharedPtr<Connection> rtcp)
    : SessionImpl(group, type, mediaSession, rtp, rtcp) {
  // With no tone marked as running, stopDTMF() is refused until startDTMF() has succeeded.
  dtmfActive_ = false;
  vadEnabled_ = group->getDefaultVadStateWithLock();
  // The group's default goes to the media session at once, so that vadEnabled_, which getVad()
  // reports, agrees with it from the start. Without a media session only the flag is kept.
  if (mediaSession_) mediaSession_->set_vad(vadEnabled_);
}

AudioSessionImpl::~AudioSessionImpl() { MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_); }

// Not a measurement: the result is the highest codec rate of the remote descriptor, or 0 when
// there is none. getMinimumRequiredSendBitRate() returns the same figure.
int AudioSessionImpl::getAvailableBandwidth() {
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  return d ? d->get_max_codec_rate() : 0;
}

bool AudioSessionImpl::startMediaTransmit(const std::string& address, unsigned int port, CryptoParams* crypto,
                                          MAVOError* error) {
  MAVO_TRACE(4, error, "addr=%s, port=%u, crypto=%p, session_id=%d", address.c_str(), port, static_cast<void*>(crypto),
             sessionId_);
  // This check stands before the group lock in every method here that has both; keep that order
  // when adding a method.
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  bool ok = startMediaTransmitCommon(address, port, crypto, error);
  // A failed start skips all of this, so the group is not told that transmission began and the
  // microphone is left as it was.
  if (ok) {
    if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_hold_mode(3);
    // muted_ may have changed while nothing was being sent, when muteWithLock() and
    // unmuteWithLock() only store the flag. Calling one of them here brings the microphone in line
    // with the stored state.
    if (muted_) {
      MAVO_INFO("Audio session state is muted. Invoking mute.");
      muteWithLock();
    } else {
      MAVO_INFO("Audio session state is unmuted. Invoking unmute.");
      unmuteWithLock();
    }
    sessionGroup_->distributeMediaBandwidth();
    update();
    sessionGroup_->resetAdaptationBitrates();
    sessionGroup_->updateTransmitStarted(sessionType_, true);
  }
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "start media transmit");
  return ok;
}

bool AudioSessionImpl::stopMediaTransmit(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  SessionType type = sessionType_;
  // The statistics are updated before the common stop below, while the transmission is still in
  // place. The group gets a pointer to a local copy of the type, so sessionType_ itself cannot be
  // changed through it.
  sessionGroup_->updateLocalStats(&type);
  // End a running tone while the session is still sending. If the flag stayed set, startDTMF()
  // would be refused as "already sending" after the next start.
  if (dtmfActive_) {
    dtmfActive_ = false;
    sessionGroup_->sendDTMF(0, false);
  }
  stopMediaTransmitCommon();
  MAVO_RETURN_TRACE(4, true, "stop media transmit");
  return true;
}

// Muting also ends a running tone, so a stopDTMF() that follows is refused because nothing is in
// progress any more.
void AudioSessionImpl::muteWithLock() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  if (dtmfActive_) {
    dtmfActive_ = false;
    sessionGroup_->sendDTMF(0, false);
  }
  // The microphone is shared beyond this session, so it is touched only while this session
  // transmits. The flag below is set in either case, and startMediaTransmit() applies it later.
  if (isTransmitting()) sessionGroup_->muteWithLock(DEVICE_TYPE_MICROPHONE, true);
  muted_ = true;
}

// The counterpart of muteWithLock(), with the same condition on the microphone. It does not resume
// a tone that muting ended.
void AudioSessionImpl::unmuteWithLock() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  if (isTransmitting()) sessionGroup_->muteWithLock(DEVICE_TYPE_MICROPHONE, false);
  muted_ = false;
}

bool AudioSessionImpl::mute(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  muteWithLock();
  MAVO_RETURN_TRACE(4, true, "muted");
  return true;
}

bool AudioSessionImpl::unmute(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  unmuteWithLock();
  MAVO_RETURN_TRACE(4, true, "unmuted");
  return true;
}

// Looks the codec up on each call rather than caching it, so a codec added by setDTMFPayloadType()
// is seen by the next startDTMF().
bool AudioSessionImpl::isDTMFCodecNull() {
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  return !d || !d->get_codec_by_id(Zel::CODEC_ID_TELEPHONE_EVENT);
}

bool AudioSessionImpl::startDTMF(DTMFDigit digit, MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  const int value = static_cast<int>(digit);
  // Values 0 to 16 pass, both ends included; 17 is refused. The digit is checked before the
  // session's state, so a bad digit is reported as an invalid parameter even when nothing is being
  // transmitted.
  if (value < 0 || value > 16) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Specified digit is not valid: %d", value);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // The first condition that holds gives the reason, so a session that is not transmitting reports
  // that, whether or not it also lacks the codec. A null reason means the tone may start.
  const char* reason = !transmitStarted_  ? "MediaTransmit is not started"
                       : isDTMFCodecNull() ? "No DMTF codec found - setDTMFPayloadType() first!"
                       : dtmfActive_       ? "Already sending DTMF - stop DTMF() first!"
                                           : nullptr;
  if (reason) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "Incompatible state, reason=%s", reason);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // From here a second startDTMF() is refused until stopDTMF(), a mute or stopMediaTransmit()
  // clears the flag.
  dtmfActive_ = true;
  sessionGroup_->sendDTMF(value, true);
  MAVO_RETURN_TRACE(4, true, "dtmf started");
  return true;
}

bool AudioSessionImpl::stopDTMF(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  if (!dtmfActive_) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "No DTMF transmission in progress");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  dtmfActive_ = false;
  // The same pair, 0 and false, ends a tone wherever this class does so; the digit that was
  // started is not remembered.
  sessionGroup_->sendDTMF(0, false);
  MAVO_RETURN_TRACE(4, true, "dtmf stopped");
  return true;
}

bool AudioSessionImpl::setDTMFPayloadType(unsigned int payloadType, MAVOError* error) {
  MAVO_TRACE(4, error, "payloadType=%u, session_id=%d", payloadType, sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  // RTP payload types have seven bits, so 127 passes and 128 is refused. A caller's -1 arrives as
  // 4294967295 and is refused too; unlike in the codec creators, it does not ask for a default
  // here.
  if (payloadType > 127) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Payload type %u is out of range",
              payloadType);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "remote descriptor is null");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // An existing telephone-event codec is only renumbered, so repeated calls do not add a second
  // one. Otherwise the codec is added to the remote endpoint under this session's media type and
  // label.
  if (RefPtr<Zel::Codec> te = d->get_codec_by_id(Zel::CODEC_ID_TELEPHONE_EVENT)) {
    te->set_payload_type(static_cast<int>(payloadType));
  } else {
    MAVO_DEBUG("dtmf codec not found, adding the dtmf codec");
    sessionGroup_->getRemoteEndpoint()->add_codec(sessionType_.getMediaType(), sessionType_.getLabel(),
                                                  Zel::CODEC_ID_TELEPHONE_EVENT, static_cast<int>(payloadType));
  }
  // Needed after both branches, since each changes only the description of the remote side.
  update();
  MAVO_RETURN_TRACE(4, true, "payload type set");
  return true;
}

int AudioSessionImpl::getDTMFPayloadType(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(-1)
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  // Failures return -1, which lies outside the 0 to 127 that setDTMFPayloadType() accepts and so
  // cannot be taken for a payload type.
  if (!d) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "no remote descriptor");
    MAVO_RETURN_TRACE(2, -1, "");
    return -1;
  }
  RefPtr<Zel::Codec> te = d->get_codec_by_id(Zel::CODEC_ID_TELEPHONE_EVENT);
  if (!te) {
    MAVO_FAIL(error, MAVO_INCOMPATIBLE_STATE, 0, "No DMTF codec found - setDTMFPayloadType() first!");
    MAVO_RETURN_TRACE(2, -1, "");
    return -1;
  }
  int pt = te->get_payload_type();
  MAVO_RETURN_TRACE(4, pt, "dtmf payload type");
  return pt;
}

bool AudioSessionImpl::setVolumeLevel(unsigned int level, MAVOError* error) {
  MAVO_TRACE(4, error, "level=%u, session_id=%d", level, sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  // The range is 0 to 100 with both ends allowed, so 101 is refused and the former level stays.
  if (level > 100) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Volume level %u is out of range", level);
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  // The level belongs to the group and is not stored in this session; getVolumeLevel() reads it
  // back from there.
  sessionGroup_->setVolumeLevel(static_cast<int>(level));
  MAVO_RETURN_TRACE(4, true, "volume level set");
  return true;
}

int AudioSessionImpl::getVolumeLevel(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(-1)
  ScopedLock groupLock(sessionGroup_->getLock());
  int level = sessionGroup_->getVolumeLevel();
  MAVO_RETURN_TRACE(4, level, "volume level");
  return level;
}

bool AudioSessionImpl::setVad(bool enable, MAVOError* error) {
  MAVO_TRACE(4, error, "enable=%s, session_id=%d", yesNo(enable), sessionId_);
  MAVO_SESSION_OPEN(false)
  vadEnabled_ = enable;
  // The setting is kept in vadEnabled_ even when there is no media session to receive it, and
  // getVad() answers from that field.
  if (mediaSession_) mediaSession_->set_vad(enable);
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("VadState=%s", yesNo(enable)));
  return true;
}

bool AudioSessionImpl::getVad(bool& enabled, MAVOError* error) {
  MAVO_TRACE(4, error, "isEnabled=%s, session_id=%d", yesNo(enabled), sessionId_);
  MAVO_SESSION_OPEN(false)
  enabled = vadEnabled_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("VadState=%s", yesNo(enabled)));
  return true;
}

bool AudioSessionImpl::setMixChannels(unsigned int inbound, unsigned int outbound, MAVOError* error) {
  MAVO_TRACE(4, error, "inbound=0x%x, outbound=0x%x, session_id=%d", inbound, outbound, sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  // The inbound mask goes to the local descriptor and the outbound mask to the remote one. A side
  // without a descriptor is skipped and the call still returns true; getMixChannels() reports 0
  // for such a side.
  if (RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor()) local->set_mix_channels(inbound);
  if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_mix_channels(outbound);
  update();
  MAVO_RETURN_TRACE(4, true, "mix channels set");
  return true;
}

bool AudioSessionImpl::getMixChannels(unsigned int& inbound, unsigned int& outbound, MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor(), remote = getRemoteDescriptor();
  inbound = local ? local->get_mix_channels() : 0;
  outbound = remote ? remote->get_mix_channels() : 0;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("inbound=0x%x, outbound=0x%x", inbound, outbound));
  return true;
}

void AudioSessionImpl::updateMaxSendBitRate(int mediaBitrate) {
  MAVO_TRACE(5, nullptr, "session_id=%d, mediaBitrate=%d", sessionId_, mediaBitrate);
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_WARN("session descriptor is no longer valid (shutting down?), session_id=%d", sessionId_);
    return;
  }
  d->set_media_bitrate(mediaBitrate);
  // The bitrate is read back from the descriptor, so both arguments below rest on the value it
  // holds. If it reports 64000 in total and 16000 of overhead, the media session gets 48000 for
  // media and 64000 as the total.
  int media = d->get_media_bitrate() - d->get_overhead_bitrate();
  if (mediaSession_) mediaSession_->update_max_send_bitrate(media, d->get_media_bitrate());
}

int AudioSessionImpl::getMinimumRequiredSendBitRate() {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId_);
  RefPtr<Zel::MediaSessionDescriptor> d = getRemoteDescriptor();
  if (!d) {
    MAVO_RETURN_TRACE(3, 0,
                      ScopedLog::formatString("session descriptor is no longer valid (shutting down?), session_id=%d",
                                              sessionId_));
    // With no descriptor the session asks for no bandwidth instead of failing.
    return 0;
  }
  return d->get_max_codec_rate();
}

SharedPtr<MediaStatistics> AudioSessionImpl::getMediaStatisticsWithLock(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  // A closing session gives a null result and leaves `error` untouched here, so callers must test
  // the pointer as well.
  if (closing_) return SharedPtr<MediaStatistics>();
  AudioStatistics* created = new (std::nothrow) AudioStatistics();
  if (!created) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "failed to create MediaStatistics object");
    return SharedPtr<MediaStatistics>();
  }
  // The shared pointer takes ownership here; `created` serves only the traces from now on and must
  // not be deleted.
  SharedPtr<MediaStatistics> stats(created);
  initializeCommonStatistics(stats);
  stats->media_type = MEDIA_TYPE_AUDIO;
  if (!populateCommonMediaStatistics(stats, error)) {
    MAVO_RETURN_TRACE(2, static_cast<const void*>(created), "failed to get common statistics.");
    // The object is returned even though filling it failed, so a non-null result alone does not
    // mean complete figures.
    return stats;
  }
  MAVO_RETURN_TRACE(4, static_cast<const void*>(created), "audioStatistics");
  return stats;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
