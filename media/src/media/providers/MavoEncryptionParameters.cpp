/*
 * Turns call control's key, salt and suite into an engine record that owns its own heap copies.
 * The constructor fills the record, the destructor wipes and frees it, and a test hook can watch
 * each buffer in between. The hook is process-wide and guarded by its own mutex.
 */
#include "media/src/media/providers/MavoEncryptionParameters.h"

#include <string.h>

#include <mutex>
#include <vector>

namespace nuv {
namespace ecc {

using NUV::media::rtp::CryptoParams;

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}
MavoEncryptionParameters::FreeHook& freeHook() {
  static MavoEncryptionParameters::FreeHook hook;
  return hook;
}

unsigned char* copyOf(const std::vector<uint8_t>& bytes) {
  // Null for empty input lets the constructor set the matching length to 0.
  if (bytes.empty()) return nullptr;
  unsigned char* copy = new unsigned char[bytes.size()];
  memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

void wipeAndFree(const unsigned char* bytes, int32_t length) {
  if (bytes == nullptr) return;
  unsigned char* writable = const_cast<unsigned char*>(bytes);
  // Unlike a plain memset before a delete, explicit_bzero is not optimized away.
  explicit_bzero(writable, static_cast<size_t>(length));
  {
    std::lock_guard<std::mutex> lock(hookMutex());
    // The hook runs with hookMutex held, so it must not call setFreeHookForTests, which locks the
    // same mutex.
    if (freeHook()) freeHook()(bytes, static_cast<size_t>(length));
  }
  delete[] writable;
}

}  // namespace

MavoEncryptionParameters::MavoEncryptionParameters(std::shared_ptr<EncryptionParameters> encryption) {
  if (!encryption) return;
  params_ = new CryptoParams();
  if (encryption->getAlgorithm() != Encryption::AES_128_COUNTER) return;  // profile 0: no SRTP
  suite_ = encryption->getSuite();
  switch (suite_) {
    case CryptoParams::AES_CM_128_HMAC_SHA1_32:
    case CryptoParams::AES_CM_128_HMAC_SHA1_80:
    case CryptoParams::AES_256_CM_HMAC_SHA1_80:
      // The id is cast unchanged, so suite 2 gives profile 2.
      params_->profile = static_cast<CryptoParams::CRYPTO_PROFILE>(suite_);
      break;
    default:
      unknownSuite_ = true;
      // Leaves before the key is fetched, so no key material is copied for an unknown suite.
      return;
  }
  std::vector<uint8_t> key = encryption->getKey();
  std::vector<uint8_t> salt = encryption->getSalt();
  params_->key = copyOf(key);
  params_->keyLen = params_->key ? static_cast<int32_t>(key.size()) : 0;
  params_->salt = copyOf(salt);
  params_->saltLen = params_->salt ? static_cast<int32_t>(salt.size()) : 0;
  // The vectors are the parameters' own copies: wipe them too before they go.
  if (!key.empty()) explicit_bzero(key.data(), key.size());
  if (!salt.empty()) explicit_bzero(salt.data(), salt.size());
}

MavoEncryptionParameters::~MavoEncryptionParameters() {
  if (params_ == nullptr) return;
  wipeAndFree(params_->key, params_->keyLen);
  wipeAndFree(params_->salt, params_->saltLen);
  delete params_;
}

void MavoEncryptionParameters::setFreeHookForTests(FreeHook hook) {
  std::lock_guard<std::mutex> lock(hookMutex());
  freeHook() = std::move(hook);
}

}  // namespace ecc
}  // namespace nuv
