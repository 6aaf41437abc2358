/*
 * Keeps SRTP master keys and salts in buffers that are zeroed before release, and renders a
 * complete key as settings text for the SRTP elements. The profile is set first, because setting
 * it drops key and salt; lengths are checked only when completeness is asked for. Session
 * parameters decide whether protection is on at the moment a key object is installed, so one
 * filled in afterwards must be installed again. Copies duplicate the bytes and share nothing with
 * their source.
 */
#include "platform/mediaengine/CryptoParams.h"

#include <string.h>

namespace Zel {
namespace {

// Spelling of the vekrtp elements' "crypto-settings" method field.
const char* methodName(int profile) {
  switch (profile) {
    case CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_32: return "AES_CM_128_HMAC_SHA1_32";
    case CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_80: return "AES_CM_128_HMAC_SHA1_80";
    case CRYPTO_PROFILE_AES_256_CM_HMAC_SHA1_80: return "AES_CM_256_HMAC_SHA1_80";
  }
  return nullptr;
}

void appendHex(std::string& out, const uint8_t* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
}

}  // namespace

SecretBytes& SecretBytes::operator=(const SecretBytes& o) {
  if (this != &o) assign(o.data(), o.size());
  return *this;
}

void SecretBytes::assign(const uint8_t* data, size_t length) {
  // A new buffer each time, so no reallocation leaves an old copy behind unwiped.
  std::vector<uint8_t> fresh;
  fresh.reserve(length);
  if (data) fresh.insert(fresh.end(), data, data + length);
  // The old bytes go only after the new ones are copied, so `data` may point into this object's
  // own buffer. Null `data` leaves it empty whatever the length.
  wipe();
  bytes_.swap(fresh);
}

void SecretBytes::wipe() {
  // Zeroing must precede clear(), which sets the size to 0. A plain memset could be optimised away
  // just before the memory is freed.
  if (!bytes_.empty()) explicit_bzero(bytes_.data(), bytes_.size());
  bytes_.clear();
  bytes_.shrink_to_fit();
}

bool SecretBytes::operator==(const SecretBytes& o) const {
  return bytes_.size() == o.bytes_.size() && (bytes_.empty() || memcmp(bytes_.data(), o.bytes_.data(), bytes_.size()) == 0);
}

void wipe_string(std::string& text) {
  if (!text.empty()) explicit_bzero(&text[0], text.size());
  text.clear();
  text.shrink_to_fit();
}

void CryptoParam::initialize(int profile) {
  profile_ = profile;
  key_.wipe();
  salt_.wipe();
}

bool CryptoParam::lengths_for(int profile, int& keyLength, int& saltLength) {
  keyLength = saltLength = 0;
  switch (profile) {
    case CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_32:
    case CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_80: keyLength = 16; break;
    case CRYPTO_PROFILE_AES_256_CM_HMAC_SHA1_80: keyLength = 32; break;
    default: return false;
  }
  saltLength = 14;
  return true;
}

bool CryptoParam::is_complete() const {
  int keyLength, saltLength;
  return lengths_for(profile_, keyLength, saltLength) && get_key_len() == keyLength && get_salt_len() == saltLength;
}

bool CryptoParam::same_as(const CryptoParam& o) const {
  return profile_ == o.profile_ && key_ == o.key_ && salt_ == o.salt_;
}

RefPtr<CryptoParam> CryptoParam::copy() const {
  RefPtr<CryptoParam> c(new CryptoParam());
  c->profile_ = profile_;
  c->key_ = key_;
  c->salt_ = salt_;
  return c;
}

std::string CryptoParam::to_element_settings() const {
  if (!is_complete()) return std::string();
  std::string out;
  // Room for the whole text up front, so no reallocation leaves key digits in a freed buffer: a
  // 16-byte key needs 23 + 10 + 60 = 93 characters and gets 124.
  out.reserve(64 + 2 * (key_.size() + salt_.size()));
  out += methodName(profile_);
  out += "||MKI:0:0|";
  appendHex(out, key_.data(), key_.size());
  appendHex(out, salt_.data(), salt_.size());
  return out;
}

void CryptoParams::set_key(RefPtr<CryptoParam> key) {
  key_ = key;
  enabled_ = key && key->is_complete();
}

RefPtr<CryptoParams> CryptoParams::copy() const {
  RefPtr<CryptoParams> c(new CryptoParams());
  if (key_) c->key_ = key_->copy();
  // The flag is copied, not recomputed, so disabled parameters stay disabled although their key is
  // complete.
  c->enabled_ = enabled_;
  return c;
}

}  // namespace Zel
