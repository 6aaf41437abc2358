// SRTP parameters keep exactly the bytes given, with no length check.

#include <gtest/gtest.h>

#include <vector>

#include "media/src/media/contract/EncryptionParametersImpl.h"

namespace {

using namespace nuv::ecc;

TEST(EncryptionParametersImpl, DefaultIsPlainRtpWithNoKey) {
  EncryptionParametersImpl p;
  EXPECT_EQ(Encryption::NONE, p.getAlgorithm());
  EXPECT_TRUE(p.getKey().empty());
  EXPECT_TRUE(p.getSalt().empty());
}

TEST(EncryptionParametersImpl, KeyAndSaltKeepExactlyTheGivenLength) {
  // The multiplier is odd, so the 46 bytes all differ, and none is zero. A shifted, padded or cut
  // copy therefore cannot compare equal by chance.
  std::vector<uint8_t> bytes(46);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  // Length 0 comes with a valid pointer and must still give an empty vector. Each length uses a
  // new object, so nothing carries over from the one before.
  for (size_t length : {size_t{0}, size_t{1}, size_t{16}, size_t{30}, size_t{46}}) {
    SCOPED_TRACE(length);
    EncryptionParametersImpl p;
    p.setKey(bytes.data(), length);
    p.setSalt(bytes.data(), length);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), p.getKey());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), p.getSalt());
  }
}

TEST(EncryptionParametersImpl, ConstructorAndReplacement) {
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint8_t salt[14] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,
                            0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD};
  EncryptionParametersImpl p(Encryption::AES_128_COUNTER, key, sizeof key, salt, sizeof salt);
  EXPECT_EQ(Encryption::AES_128_COUNTER, p.getAlgorithm());
  EXPECT_EQ(std::vector<uint8_t>(key, key + 16), p.getKey());
  EXPECT_EQ(std::vector<uint8_t>(salt, salt + 14), p.getSalt());
  // The new key is shorter than the 16 bytes it replaces. Comparing whole vectors shows that no
  // tail of the old key stays behind the four new bytes.
  p.setKey(salt, 4);
  EXPECT_EQ(std::vector<uint8_t>(salt, salt + 4), p.getKey());
  // A null pointer is accepted together with length 0 and clears the key.
  p.setKey(nullptr, 0);
  EXPECT_TRUE(p.getKey().empty());
  p.setAlgorithm(Encryption::NONE);
  EXPECT_EQ(Encryption::NONE, p.getAlgorithm());
}

}  // namespace
