#include "callcontrol/src/utilities/encryption/rijndael-api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string toHex(const uint8_t* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// FIPS-197 appendix C: one block under 128-, 192- and 256-bit keys.
struct BlockVector {
  const char* key;
  int bits;
  int rounds;
  const char* plain;
  const char* cipher;
};

const BlockVector kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", 128, 10, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", 192, 12,
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256, 14,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(RijndaelTest, Fips197KnownAnswersBothDirections) {
  for (const auto& v : kFips197) {
    SCOPED_TRACE(v.bits);
    std::vector<uint8_t> key = fromHex(v.key), pt = fromHex(v.plain);
    uint32_t rk[4 * (MAXNR + 1)];
    ASSERT_EQ(v.rounds, rijndaelKeySetupEnc(rk, key.data(), v.bits));
    uint8_t out[16];
    rijndaelEncrypt(rk, v.rounds, pt.data(), out);
    EXPECT_EQ(v.cipher, toHex(out, 16));
    ASSERT_EQ(v.rounds, rijndaelKeySetupDec(rk, key.data(), v.bits));
    std::vector<uint8_t> ct = fromHex(v.cipher);
    rijndaelDecrypt(rk, v.rounds, ct.data(), out);
    EXPECT_EQ(v.plain, toHex(out, 16));
  }
}

// NIST SP 800-38A F.2.1, F.2.3, F.2.5: CBC over four blocks.
struct CbcVector {
  const char* key;
  int bits;
  const char* cipher;
};

const char kCbcIv[] = "000102030405060708090a0b0c0d0e0f";
const char kCbcPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

const CbcVector kSp80038a[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", 128,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 192,
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 256,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(RijndaelTest, Sp80038aCbcBothDirections) {
  for (const auto& v : kSp80038a) {
    SCOPED_TRACE(v.bits);
    std::vector<uint8_t> pt = fromHex(kCbcPlain), ct = fromHex(v.cipher);
    keyInstance enc, dec;
    cipherInstance cipher;
    ASSERT_EQ(TRUE, makeKey(&enc, DIR_ENCRYPT, v.bits, v.key));
    ASSERT_EQ(TRUE, makeKey(&dec, DIR_DECRYPT, v.bits, v.key));
    ASSERT_EQ(TRUE, cipherInit(&cipher, MODE_CBC, kCbcIv));
    uint8_t out[64];
    ASSERT_EQ(512, blockEncrypt(&cipher, &enc, pt.data(), 512, out));
    EXPECT_EQ(v.cipher, toHex(out, 64));
    ASSERT_EQ(512, blockDecrypt(&cipher, &dec, ct.data(), 512, out));
    EXPECT_EQ(kCbcPlain, toHex(out, 64));

    // The padded form is the same four blocks followed by one block of sixteen 0x10 bytes.
    uint8_t padded[80];
    ASSERT_EQ(80, padEncrypt(&cipher, &enc, pt.data(), 64, padded));
    EXPECT_EQ(v.cipher, toHex(padded, 64));
    uint8_t back[80];
    ASSERT_EQ(64, padDecrypt(&cipher, &dec, padded, 80, back));
    EXPECT_EQ(kCbcPlain, toHex(back, 64));
  }
}

TEST(RijndaelTest, EcbPaddedRoundTrip) {
  keyInstance enc, dec;
  cipherInstance cipher;
  ASSERT_EQ(TRUE, makeKey(&enc, DIR_ENCRYPT, 128, "000102030405060708090a0b0c0d0e0f"));
  ASSERT_EQ(TRUE, makeKey(&dec, DIR_DECRYPT, 128, "000102030405060708090a0b0c0d0e0f"));
  ASSERT_EQ(TRUE, cipherInit(&cipher, MODE_ECB, nullptr));
  const uint8_t text[] = "fifteen bytes!!";
  uint8_t out[32], back[32];
  ASSERT_EQ(16, padEncrypt(&cipher, &enc, text, 15, out));
  ASSERT_EQ(15, padDecrypt(&cipher, &dec, out, 16, back));
  EXPECT_EQ(0, std::memcmp(text, back, 15));
}

struct MakeKeyCase {
  const char* name;
  bool instance;
  unsigned char direction;
  int bits;
  const char* material;
  int expected;
};

TEST(RijndaelTest, MakeKeyResults) {
  const MakeKeyCase cases[] = {
      {"good 128", true, DIR_ENCRYPT, 128, "000102030405060708090A0B0C0D0E0F", TRUE},
      {"good decrypt", true, DIR_DECRYPT, 128, "000102030405060708090a0b0c0d0e0f", TRUE},
      {"no instance", false, DIR_ENCRYPT, 128, "000102030405060708090a0b0c0d0e0f",
       BAD_KEY_INSTANCE},
      {"bad direction", true, 2, 128, "000102030405060708090a0b0c0d0e0f", BAD_KEY_DIR},
      {"bad length", true, DIR_ENCRYPT, 100, "000102030405060708090a0b0c0d0e0f", BAD_KEY_MAT},
      {"non-hex", true, DIR_ENCRYPT, 128, "000102030405060708090a0b0c0d0e0g", BAD_KEY_MAT},
      {"short text", true, DIR_ENCRYPT, 128, "0001020304", BAD_KEY_MAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keyInstance key;
    EXPECT_EQ(c.expected, makeKey(c.instance ? &key : nullptr, c.direction, c.bits, c.material));
  }
}

TEST(RijndaelTest, CipherInitResults) {
  cipherInstance cipher;
  EXPECT_EQ(TRUE, cipherInit(&cipher, MODE_CBC, "00112233445566778899AABBCCDDEEFF"));
  EXPECT_EQ(0xff, cipher.IV[15]);
  EXPECT_EQ(TRUE, cipherInit(&cipher, MODE_CBC, nullptr));
  EXPECT_EQ(0, cipher.IV[15]);
  EXPECT_EQ(BAD_CIPHER_MODE, cipherInit(&cipher, 0, nullptr));
  EXPECT_EQ(BAD_CIPHER_MODE, cipherInit(&cipher, 4, nullptr));
  EXPECT_EQ(BAD_CIPHER_INSTANCE, cipherInit(&cipher, MODE_CBC, "zz112233445566778899AABBCCDDEEFF"));
}

TEST(RijndaelTest, PaddingErrors) {
  keyInstance enc, dec;
  cipherInstance cipher;
  ASSERT_EQ(TRUE, makeKey(&enc, DIR_ENCRYPT, 128, "000102030405060708090a0b0c0d0e0f"));
  ASSERT_EQ(TRUE, makeKey(&dec, DIR_DECRYPT, 128, "000102030405060708090a0b0c0d0e0f"));
  ASSERT_EQ(TRUE, cipherInit(&cipher, MODE_CBC, nullptr));
  uint8_t buf[64] = {0};
  uint8_t out[64];
  EXPECT_EQ(0, padEncrypt(&cipher, &enc, buf, 0, out));
  EXPECT_EQ(BAD_CIPHER_STATE, padEncrypt(&cipher, &dec, buf, 5, out));
  EXPECT_EQ(BAD_CIPHER_STATE, padDecrypt(&cipher, &enc, buf, 16, out));
  EXPECT_EQ(BAD_DATA, padDecrypt(&cipher, &dec, buf, 17, out));
  // A last byte outside 1..16 or pad bytes that differ are rejected.
  ASSERT_EQ(16, padEncrypt(&cipher, &enc, buf, 5, out));
  out[15] ^= 0x01;
  EXPECT_EQ(BAD_DATA, padDecrypt(&cipher, &dec, out, 16, buf));
  cipherInstance cfb;
  ASSERT_EQ(TRUE, cipherInit(&cfb, MODE_CFB1, nullptr));
  EXPECT_EQ(BAD_CIPHER_STATE, padEncrypt(&cfb, &enc, buf, 5, out));
}

}  // namespace
