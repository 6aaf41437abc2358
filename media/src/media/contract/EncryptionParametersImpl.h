#pragma once
// Value implementation of EncryptionParameters. Lengths are not checked here: the media engine
// checks them when it applies the key. Key and salt are wiped when replaced or destroyed.

#include <cstddef>

#include "media/src/media/contract/EncryptionParameters.h"

namespace nuv {
namespace ecc {

class EncryptionParametersImpl : public EncryptionParameters {
 public:
  EncryptionParametersImpl() = default;
  EncryptionParametersImpl(Encryption::Algorithm algorithm, const uint8_t* key,
                           std::size_t keyLength, const uint8_t* salt, std::size_t saltLength,
                           int suite = Encryption::kDefaultSuite);
  EncryptionParametersImpl(const EncryptionParametersImpl&) = default;
  EncryptionParametersImpl& operator=(const EncryptionParametersImpl&) = default;
  ~EncryptionParametersImpl() override;

  Encryption::Algorithm getAlgorithm() const override { return algorithm_; }
  std::vector<uint8_t> getKey() const override { return key_; }
  std::vector<uint8_t> getSalt() const override { return salt_; }
  int getSuite() const override { return suite_; }

  void setAlgorithm(Encryption::Algorithm algorithm) { algorithm_ = algorithm; }
  void setSuite(int suite) { suite_ = suite; }
  /// Replace the key or salt with a copy of exactly length bytes (null is fine for length 0).
  void setKey(const uint8_t* bytes, std::size_t length);
  void setSalt(const uint8_t* bytes, std::size_t length);

 private:
  Encryption::Algorithm algorithm_ = Encryption::NONE;
  int suite_ = Encryption::kDefaultSuite;
  std::vector<uint8_t> key_;
  std::vector<uint8_t> salt_;
};

}  // namespace ecc
}  // namespace nuv
