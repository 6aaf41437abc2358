/*
 * Keeps an SRTP key and salt as owned byte copies; the constructor, both setters and the
 * destructor go through one helper that wipes a vector before changing it.
 */
#include "media/src/media/contract/EncryptionParametersImpl.h"

#include <string.h>

namespace nuv {
namespace ecc {

namespace {

// Key material is overwritten before its memory is given back.
void replace(std::vector<uint8_t>& target, const uint8_t* bytes, std::size_t length) {
  // The wipe comes first because assign may free the old block, and a shorter value would leave an
  // old tail: 16 bytes over 30 would leave 14. So bytes must not point into target.
  if (!target.empty()) explicit_bzero(target.data(), target.size());
  if (length == 0) {
    target.clear();
    return;
  }
  target.assign(bytes, bytes + length);
}

}  // namespace

EncryptionParametersImpl::EncryptionParametersImpl(Encryption::Algorithm algorithm,
                                                   const uint8_t* key, std::size_t keyLength,
                                                   const uint8_t* salt, std::size_t saltLength,
                                                   int suite)
    : algorithm_(algorithm), suite_(suite) {
  setKey(key, keyLength);
  setSalt(salt, saltLength);
}

// Length 0 makes each call wipe and clear without reading the null pointer.
EncryptionParametersImpl::~EncryptionParametersImpl() {
  replace(key_, nullptr, 0);
  replace(salt_, nullptr, 0);
}

void EncryptionParametersImpl::setKey(const uint8_t* bytes, std::size_t length) {
  replace(key_, bytes, length);
}

void EncryptionParametersImpl::setSalt(const uint8_t* bytes, std::size_t length) {
  replace(salt_, bytes, length);
}

}  // namespace ecc
}  // namespace nuv
