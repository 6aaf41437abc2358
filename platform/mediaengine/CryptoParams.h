#pragma once
// SRTP keys of the media layer. A CryptoParam is one master key with its salt and SRTP profile;
// a session descriptor's CryptoParams holds the key of its direction and whether protection is
// on. Every copy of key material is overwritten with zeros when it is dropped, and nothing here
// ever writes a key to a log.
//
// Profiles: 0 AES_CM_128_HMAC_SHA1_32, 1 AES_CM_128_HMAC_SHA1_80 (16-byte keys),
// 2 AES_256_CM_HMAC_SHA1_80 (32-byte key); the salt is 14 bytes for all three.
//
// Threading: plain values; the owner serialises changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

enum CryptoParamProfile {
  CRYPTO_PROFILE_NONE = -1,
  CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_32 = 0,
  CRYPTO_PROFILE_AES_CM_128_HMAC_SHA1_80 = 1,
  CRYPTO_PROFILE_AES_256_CM_HMAC_SHA1_80 = 2,
};

/// Bytes that are overwritten with zeros before their memory is given back.
class SecretBytes {
 public:
  SecretBytes() = default;
  SecretBytes(const SecretBytes& o) : bytes_(o.bytes_) {}
  SecretBytes& operator=(const SecretBytes& o);
  ~SecretBytes() { wipe(); }
  void assign(const uint8_t* data, size_t length);
  void wipe();
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool operator==(const SecretBytes& o) const;

 private:
  std::vector<uint8_t> bytes_;
};

/// Overwrites a string's characters with zeros (for texts that held a key).
void wipe_string(std::string& text);

class CryptoParam : public vry::ObjectBase {
 public:
  /// Sets the profile (CryptoParamProfile) and forgets any key and salt.
  void initialize(int profile);
  void set_key(const uint8_t* key, size_t length) { key_.assign(key, length); }
  void set_salt(const uint8_t* salt, size_t length) { salt_.assign(salt, length); }
  int get_profile() const { return profile_; }
  const uint8_t* get_key() const { return key_.data(); }
  int get_key_len() const { return static_cast<int>(key_.size()); }
  const uint8_t* get_salt() const { return salt_.data(); }
  int get_salt_len() const { return static_cast<int>(salt_.size()); }
  /// A profile, a key and a salt of the lengths the profile needs.
  bool is_complete() const;
  bool same_as(const CryptoParam& o) const;
  RefPtr<CryptoParam> copy() const;
  /// The "crypto-settings" text of the vekrtp SRTP elements for this key; empty when the key is
  /// not complete. The caller wipes it (wipe_string) once the element has it.
  std::string to_element_settings() const;
  /// Required key and salt lengths of a profile; false (and 0, 0) for an unknown one.
  static bool lengths_for(int profile, int& keyLength, int& saltLength);

 private:
  int profile_ = CRYPTO_PROFILE_NONE;
  SecretBytes key_;
  SecretBytes salt_;
};

class CryptoParams : public vry::ObjectBase {
 public:
  /// Installs a key object; protection is on when the key is complete, off otherwise.
  void set_key(RefPtr<CryptoParam> key);
  RefPtr<CryptoParam> get_key() const { return key_; }
  bool is_crypto_enabled() const { return enabled_; }
  void disable() { enabled_ = false; }
  RefPtr<CryptoParams> copy() const;

 private:
  RefPtr<CryptoParam> key_;
  bool enabled_ = false;
};

}  // namespace Zel
