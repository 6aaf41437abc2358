#pragma once
// Call control's SRTP parameters of one receive or transmit start as the engine's CryptoParams.
// Made for one start and dropped when it returns: the session reads the key during the call
// only. The key and salt copies are overwritten with zeros before their memory is freed.
//
// AES_128_COUNTER keys carry the suite id (1: 32-bit tag, 2: 80-bit tag), which becomes the
// engine's profile unchanged; any other algorithm gives profile 0 without key, which the
// session takes as SRTP off. No parameters at all: no record, plain RTP. A key whose suite the
// engine has no profile for is not quietly sent in the clear: hasUnknownSuite() tells the start
// to fail.

#include <cstddef>
#include <functional>
#include <memory>

#include "media/mavo/src/main/CryptoParams.h"
#include "media/src/media/contract/EncryptionParameters.h"

namespace nuv {
namespace ecc {

class MavoEncryptionParameters {
 public:
  explicit MavoEncryptionParameters(std::shared_ptr<EncryptionParameters> encryption);
  virtual ~MavoEncryptionParameters();
  MavoEncryptionParameters(const MavoEncryptionParameters&) = delete;
  MavoEncryptionParameters& operator=(const MavoEncryptionParameters&) = delete;

  /// Owned by this object; null without parameters.
  NUV::media::rtp::CryptoParams* getCryptoParams() const { return params_; }
  /// An AES_128_COUNTER key named a suite the engine does not know; its id is suite().
  bool hasUnknownSuite() const { return unknownSuite_; }
  int suite() const { return suite_; }

  /// Tests: told of every key or salt buffer just before it is freed (after the wipe).
  using FreeHook = std::function<void(const unsigned char* bytes, std::size_t length)>;
  static void setFreeHookForTests(FreeHook hook);

 private:
  NUV::media::rtp::CryptoParams* params_ = nullptr;
  bool unknownSuite_ = false;
  int suite_ = 0;
};

}  // namespace ecc
}  // namespace nuv
