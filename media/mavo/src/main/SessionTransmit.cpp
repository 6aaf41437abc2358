// A session's two directions: receive (the local descriptor) and transmit (the remote
// descriptor), each with its own SRTP key. The far end's key, which decrypts what arrives, goes
// into the remote descriptor; this side's key, which encrypts what is sent, into the local one.
#include <cstring>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/SessionImpl";

const char* yesNo(bool b) { return b ? "true" : "false"; }

// Copies a codec list into a descriptor in list order, replacing codecs of the same payload type.
void copyCodecs(const std::vector<SharedPtr<Codec>>& codecs, RefPtr<Zel::MediaSessionDescriptor> d) {
  for (const SharedPtr<Codec>& c : codecs) {
    SharedPtr<CodecImpl> impl = SharedPtr<CodecImpl>::cast_dynamic(c);
    // A codec that is not a CodecImpl has no media-layer object to hand over, so it is skipped
    // without an error.
    if (impl == SharedPtr<CodecImpl>()) continue;
    // Removing the old entry first lets a second start run over the same descriptor without piling
    // up duplicates. Codecs whose payload type is not in the list stay in the descriptor.
    if (RefPtr<Zel::Codec> old = d->get_codec_by_payload_number(c->getPayloadType())) d->remove_codec(old);
    d->add_codec(impl->getImpl());
  }
}

// Telephone events carry key presses, not media, so a start is refused when nothing else is there.
// An empty list gives false, which is why callers test for that separately; the size test also
// keeps front() off an empty list.
bool onlyTelephoneEvents(RefPtr<Zel::MediaSessionDescriptor> d) {
  return d->codecs().size() == 1 && d->codecs().front()->matching_id(Zel::CODEC_ID_TELEPHONE_EVENT);
}
}  // namespace

// Copies the codecs, sets the far end's key, and only then turns the direction on and applies it.
// A null crypto, or one with NO_CRYPTO, means receiving without encryption.
bool SessionImpl::startMediaReceive(CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(4, error, "crypto=%p, session_id=%d", static_cast<void*>(crypto), sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor();
  if (!local) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "local descriptor is null");
    return false;
  }
  copyCodecs(receiveCodecs_, local);
  if (local->codecs().empty() || onlyTelephoneEvents(local)) {
    MAVO_FAIL(error, MAVO_NO_CODEC_AVAILABLE, 0, "No codecs are available to start receiving.");
    MAVO_RETURN_TRACE(2, false, "start media receive");
    return false;
  }
  if (!updateSRTP(getRemoteDescriptor(), crypto, error)) {
    MAVO_RETURN_TRACE(2, false, "start media receive");
    return false;
  }
  // Set after every check has passed, so a missing codec or a refused key does not turn receiving
  // on.
  local->set_hold_mode(3);
  update();
  MAVO_RETURN_TRACE(4, true, "start media receive");
  return true;
}

bool SessionImpl::stopMediaReceive(MAVOError* error) {
  MAVO_TRACE(4, error, "session_id=%d", sessionId_);
  MAVO_SESSION_OPEN(false)
  ScopedLock groupLock(sessionGroup_->getLock());
  // A null crypto drops the far end's key. The result is ignored on purpose of stopping: the
  // direction is turned off even if this step fails.
  updateSRTP(getRemoteDescriptor(), nullptr, nullptr);
  if (RefPtr<Zel::MediaSessionDescriptor> local = getLocalDescriptor()) local->set_hold_mode(0);
  update();
  // Runs with the session and group locks held, so renderingPaused() must not wait for a thread
  // that needs either of them.
  renderer_->renderingPaused();
  MAVO_RETURN_TRACE(4, true, "stop media receive");
  return true;
}

// The empty address together with port 0 stands for "use the address set earlier";
// startMediaTransmitCommon() refuses it when there was none.
bool SessionImpl::startMediaTransmit(CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(4, error, "crypto=%p, session_id=%d", static_cast<void*>(crypto), sessionId_);
  bool ok = startMediaTransmit(std::string(), 0, crypto, error);
  MAVO_RETURN_TRACE(ok ? 4 : 2, ok, "start media transmit");
  return ok;
}

// The preparation for sending: codecs, key, address, flags. It neither sets the hold mode nor
// calls update(), which is left to the caller, since a session may be started while it has to stay
// silent. The caller holds the session and group locks.
bool SessionImpl::startMediaTransmitCommon(const std::string& address, unsigned int port, CryptoParams* crypto,
                                           MAVOError* error) {
  MAVO_TRACE(5, error, "ipaddr=%s, port=%u, crypto=%p, session_id=%d, media_type=%s, label=%s", address.c_str(), port,
             static_cast<void*>(crypto), sessionId_, sessionType_.getMediaType().c_str(),
             sessionType_.getLabel().c_str());
  RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor();
  if (!remote) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "remote descriptor is null");
    return false;
  }
  copyCodecs(transmitCodecs_, remote);
  if (remote->codecs().empty()) {
    MAVO_FAIL(error, MAVO_NO_CODEC_AVAILABLE, MAVO_DETAIL_FAILURE, "No codecs are available");
    return false;
  }
  if (onlyTelephoneEvents(remote)) {
    MAVO_FAIL(error, MAVO_NO_CODEC_AVAILABLE, MAVO_DETAIL_FAILURE, "No telephone event-compatible codecs are available");
    return false;
  }
  if (!updateSRTP(getLocalDescriptor(), crypto, error)) return false;
  // Either part counts as a given address. An address with port 0, or a port with an empty
  // address, goes to setRemoteAddressWithLock() instead of falling back to the earlier one.
  if (!address.empty() || port != 0) {
    if (!setRemoteAddressWithLock(address, port, error)) return false;
  } else if (!remoteAddressSet_) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "setRemoteAddress has not been called");
    return false;
  }
  // Means that sending was asked for, not that packets flow: a muted video session has it set too,
  // and unmute() reads it to resume. Reached only when all steps above succeeded.
  transmitStarted_ = true;
  // Stays set when transmit stops, so that a later start can be told from the first.
  transmitEverStarted_ = true;
  MAVO_RETURN_TRACE(5, true, "");
  return true;
}

// The caller holds the session and group locks. Nothing happens in a session that never
// transmitted; after that, a repeated stop runs through the same steps again.
void SessionImpl::stopMediaTransmitCommon() {
  MAVO_TRACE(5, nullptr, "session_id=%d, media_type=%s, label=%s", sessionId_, sessionType_.getMediaType().c_str(),
             sessionType_.getLabel().c_str());
  MAVO_DEBUG("transmitEverStarted: %s", yesNo(transmitEverStarted_));
  MAVO_DEBUG("transmitStarted: %s", yesNo(transmitStarted_));
  if (!transmitEverStarted_) return;
  updateSRTP(getLocalDescriptor(), nullptr, nullptr);
  if (RefPtr<Zel::MediaSessionDescriptor> remote = getRemoteDescriptor()) remote->set_hold_mode(0);
  // Cleared before the group shares out bandwidth: a video session's updateMaxSendBitRate() finds
  // it false and leaves the hold mode at 0 instead of turning the direction back on.
  transmitStarted_ = false;
  update();
  sessionGroup_->distributeMediaBandwidth();
  sessionGroup_->resetAdaptationBitrates();
}

// Gives -1 for a profile without a counterpart here, NO_CRYPTO included; convertCryptoParams()
// turns that into an error.
int SessionImpl::mavoToZelProfile(CryptoParams::CRYPTO_PROFILE profile) {
  switch (profile) {
    case CryptoParams::AES_CM_128_HMAC_SHA1_32: return Zel::CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_32;
    case CryptoParams::AES_CM_128_HMAC_SHA1_80: return Zel::CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_80;
    case CryptoParams::AES_256_CM_HMAC_SHA1_80: return Zel::CRYPTO_PROFILE_AES_256_CM_HMAC_SHA1_80;
    default: return -1;
  }
}

void SessionImpl::getExpectedKeySaltLen(CryptoParams::CRYPTO_PROFILE profile, int& keyLen, int& saltLen) {
  Zel::CryptoParam::lengths_for(mavoToZelProfile(profile), keyLen, saltLen);
}

// Lengths are compared before contents, so memcmp stays inside both buffers, and a zero length
// skips it, so no null pointer is passed. A null on either side counts as different.
bool SessionImpl::sameCryptoParams(CryptoParams* crypto, RefPtr<Zel::CryptoParam> param) {
  if (!crypto || !param) return false;
  return crypto->keyLen == param->get_key_len() && crypto->saltLen == param->get_salt_len() &&
         mavoToZelProfile(crypto->profile) == param->get_profile() &&
         (crypto->keyLen == 0 || memcmp(crypto->key, param->get_key(), static_cast<size_t>(crypto->keyLen)) == 0) &&
         (crypto->saltLen == 0 || memcmp(crypto->salt, param->get_salt(), static_cast<size_t>(crypto->saltLen)) == 0);
}

// Fills param from crypto, which must not be null; updateSRTP() checks that. All input checks come
// before param is touched.
bool SessionImpl::convertCryptoParams(CryptoParams* crypto, RefPtr<Zel::CryptoParam> param, MAVOError* error) {
  // The parameters hold a key: only their address is ever traced.
  MAVO_TRACE(5, error, "mavoCrypto=%p", static_cast<void*>(crypto));
  int profile = mavoToZelProfile(crypto->profile);
  if (profile == -1) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Unsupported crypto algorithm");
    return false;
  }
  int keyLen, saltLen;
  getExpectedKeySaltLen(crypto->profile, keyLen, saltLen);
  // The lengths must match the profile exactly; a longer key is refused, not cut. SRTP's
  // AES_CM_128 profiles, for example, use a 16-byte key and a 14-byte salt.
  if (crypto->keyLen != keyLen || crypto->saltLen != saltLen || !crypto->key || !crypto->salt) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Invalid crypto key and/or salt length(s)");
    return false;
  }
  param->initialize(profile);
  param->set_key(crypto->key, static_cast<size_t>(crypto->keyLen));
  param->set_salt(crypto->salt, static_cast<size_t>(crypto->saltLen));
  // Reading the values back is how a key or salt that did not arrive intact is noticed.
  if (!sameCryptoParams(crypto, param)) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "ZEL failed to set encryption params.");
    return false;
  }
  MAVO_RETURN_TRACE(5, true, "convert crypto params");
  return true;
}

// Sets or clears the key of one direction, depending on whose descriptor is passed. The new key is
// built apart from the descriptor, so a refused conversion leaves the present key in force.
bool SessionImpl::updateSRTP(RefPtr<Zel::MediaSessionDescriptor> descriptor, CryptoParams* crypto, MAVOError* error) {
  MAVO_TRACE(5, error, "mavoCrypto=%p", static_cast<void*>(crypto));
  if (!descriptor) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "session descriptor is null");
    return false;
  }
  RefPtr<Zel::CryptoParams> params = descriptor->get_crypto_params();
  RefPtr<Zel::CryptoParam> key(new Zel::CryptoParam());
  if (crypto && crypto->profile != CryptoParams::NO_CRYPTO) {
    if (!convertCryptoParams(crypto, key, error)) return false;
    params->set_key(key);
    // Setting the key is expected to switch encryption on by itself; this check keeps a start from
    // going ahead unencrypted if it did not.
    if (!params->is_crypto_enabled()) {
      MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "ZEL failed to enable encryption.");
      return false;
    }
    if (!sameCryptoParams(crypto, params->get_key())) {
      MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "ZEL failed to set encryption params.");
      return false;
    }
    MAVO_RETURN_TRACE(5, true, "update SRTP");
    return true;
  }
  // Puts an empty key in place of the old one before disabling, so the descriptor does not go on
  // holding a key that is no longer used.
  params->set_key(key);
  params->disable();
  if (params->is_crypto_enabled()) {
    MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "ZEL failed to disable encryption.");
    return false;
  }
  MAVO_RETURN_TRACE(5, true, "update SRTP");
  return true;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
