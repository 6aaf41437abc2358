// SRTP parameters for the engine: the suite id passed unchanged as the profile, keys copied
// and wiped before they are freed, and no SRTP where the caller gave none.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "media/src/media/contract/EncryptionParametersImpl.h"
#include "media/src/media/providers/MavoEncryptionParameters.h"

namespace {

using namespace nuv::ecc;
using NUV::media::rtp::CryptoParams;

// Builds the engine's crypto record from the caller's parameters and checks which profile, lengths
// and bytes it holds. The inputs are a 16-byte key and a 14-byte salt, the sizes SRTP uses with
// AES-128 in counter mode. Their bytes are all different, so a shifted, shortened or swapped copy
// is noticed, and none is zero, so zeros seen at the free can only come from the wipe.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kSalt[14] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD};

TEST(MavoEncryptionParameters, NoParametersMeanNoRecord) {
  MavoEncryptionParameters none(nullptr);
  EXPECT_EQ(nullptr, none.getCryptoParams());
  EXPECT_FALSE(none.hasUnknownSuite());
}

TEST(MavoEncryptionParameters, SuiteBecomesTheProfileWithCopiesOfKeyAndSalt) {
  const struct {
    const char* what;
    Encryption::Algorithm algorithm;
    int suite;  // 0: the caller names none
    int profile;
    bool keyed;
  } cases[] = {
      {"32-bit tag", Encryption::AES_128_COUNTER, 1, CryptoParams::AES_CM_128_HMAC_SHA1_32, true},
      {"80-bit tag", Encryption::AES_128_COUNTER, 2, CryptoParams::AES_CM_128_HMAC_SHA1_80, true},
      {"no suite named", Encryption::AES_128_COUNTER, 0, CryptoParams::AES_CM_128_HMAC_SHA1_80, true},
      {"NONE", Encryption::NONE, 1, CryptoParams::NO_CRYPTO, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Suite 0 in the table selects the constructor that takes no suite at all; the 80-bit tag is
    // then the expected default.
    auto parameters = c.suite == 0 ? std::make_shared<EncryptionParametersImpl>(c.algorithm, kKey, 16, kSalt, 14)
                                   : std::make_shared<EncryptionParametersImpl>(c.algorithm, kKey, 16, kSalt, 14, c.suite);
    MavoEncryptionParameters srtp(parameters);
    CryptoParams* p = srtp.getCryptoParams();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.profile, p->profile);
    EXPECT_FALSE(srtp.hasUnknownSuite());
    // With algorithm NONE the record still exists, but the key, salt and suite 1 passed in are all
    // disregarded: the profile is NO_CRYPTO and both lengths are 0.
    if (!c.keyed) {
      EXPECT_EQ(nullptr, p->key);
      EXPECT_EQ(0, p->keyLen);
      EXPECT_EQ(0, p->saltLen);
      continue;
    }
    // Fatal checks, because the comparisons below read 16 and 14 bytes through raw pointers.
    ASSERT_EQ(16, p->keyLen);
    ASSERT_EQ(14, p->saltLen);
    EXPECT_EQ(std::vector<uint8_t>(kKey, kKey + 16), std::vector<uint8_t>(p->key, p->key + 16));
    EXPECT_EQ(std::vector<uint8_t>(kSalt, kSalt + 14), std::vector<uint8_t>(p->salt, p->salt + 14));
  }
}

TEST(MavoEncryptionParameters, AnUnknownSuiteIsNotTakenAsPlainRtp) {
  auto parameters = std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, kKey, 16, kSalt, 14, 9);
  MavoEncryptionParameters srtp(parameters);
  // Suite 9 has no profile. The flag lets a caller tell this from a call without encryption, and
  // suite() keeps the number that was given.
  EXPECT_TRUE(srtp.hasUnknownSuite());
  EXPECT_EQ(9, srtp.suite());
}

TEST(MavoEncryptionParameters, KeyAndSaltAreZeroWhenFreed) {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> freed;
  // The hook copies the bytes while they are still valid, since the memory cannot be read once it
  // has been freed.
  MavoEncryptionParameters::setFreeHookForTests([&](const unsigned char* bytes, size_t length) {
    std::lock_guard<std::mutex> lock(mutex);
    freed.emplace_back(bytes, bytes + length);
  });
  {
    MavoEncryptionParameters srtp(
        std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, kKey, 16, kSalt, 14, 1));
    // Makes sure there is a key to free; the end of this scope then destroys the object and
    // triggers the hook.
    ASSERT_NE(nullptr, srtp.getCryptoParams()->key);
  }
  // The hook refers to the local mutex and vector, so it has to be removed before they go out of
  // scope.
  MavoEncryptionParameters::setFreeHookForTests(nullptr);
  // One call for each buffer, the 16-byte key first and the 14-byte salt second.
  ASSERT_EQ(2u, freed.size());
  EXPECT_EQ(std::vector<uint8_t>(16, 0), freed[0]);
  EXPECT_EQ(std::vector<uint8_t>(14, 0), freed[1]);
}

}  // namespace
