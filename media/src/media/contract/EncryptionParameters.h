#pragma once
// SRTP parameters of a stream start: algorithm, crypto suite, master key and master salt.

#include <cstdint>
#include <vector>

#include "media/src/media/contract/Encryption.h"

namespace nuv {
namespace ecc {

class EncryptionParameters {
 public:
  virtual ~EncryptionParameters() {}
  virtual Encryption::Algorithm getAlgorithm() const = 0;
  /// Copies.
  virtual std::vector<uint8_t> getKey() const = 0;
  virtual std::vector<uint8_t> getSalt() const = 0;
  /// The crypto suite id (Encryption::Suite); the 80-bit tag unless the caller named one.
  virtual int getSuite() const { return Encryption::kDefaultSuite; }
};

}  // namespace ecc
}  // namespace nuv
