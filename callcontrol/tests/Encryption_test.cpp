#include "callcontrol/src/utilities/encryption/Encryption.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "callcontrol/tests/fakes/LogCapture.h"

using nuv::Encryption;

namespace {

const std::string kHexKey = "000102030405060708090a0b0c0d0e0f";

TEST(EncryptionTest, HexKeyFromKeyText) {
  struct Case {
    std::string text, hex;
  } cases[] = {
      {"qlarvendothupik", "716c617276656e646f74687570696b00"},  // 15 chars: ends in "00"
      {"ABCDEFGHIJKLMNOPQRS", "4142434445464748494a4b4c4d4e4f50"},  // first 16 used
      {"", "00000000000000000000000000000000"},
      {"\x01", "10000000000000000000000000000000"},  // below 0x10: digit then '0'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.hex, Encryption::getHexadecimalKey(c.text));
  }
}

TEST(EncryptionTest, RandomIvIsUpperCaseHexOfRequestedLength) {
  std::string iv = Encryption::generateRandomIV(16);
  ASSERT_EQ(32u, iv.size());
  EXPECT_EQ(std::string::npos, iv.find_first_not_of("0123456789ABCDEF"));
  EXPECT_NE(iv, Encryption::generateRandomIV(16));
}

TEST(EncryptionTest, CipherLengthFollowsPasswordLength) {
  struct Case {
    size_t passwordLen, cipherLen;
  } cases[] = {{1, 32}, {15, 32}, {16, 48}, {31, 48}, {32, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passwordLen);
    std::string password(c.passwordLen, 'p');
    auto bytes = Encryption::encryptPassword(kHexKey, password.c_str());
    EXPECT_EQ(c.cipherLen, bytes.size());
    EXPECT_EQ(password, Encryption::decryptPassword(kHexKey, bytes));
  }
}

TEST(EncryptionTest, KeyOfWrongSizeFailsFirst) {
  LogCapture log;
  for (std::string key : {kHexKey.substr(1), kHexKey + "0"}) {
    SCOPED_TRACE(key.size());
    EXPECT_TRUE(Encryption::encryptPassword(key, "").empty());
    EXPECT_TRUE(log.contains("invalid key size=" + std::to_string(key.size()) +
                             ", return empty array", NUVLogLevel_Error));
    EXPECT_TRUE(Encryption::decryptPassword(key, {}).empty());
    EXPECT_TRUE(log.contains("invalid key size=" + std::to_string(key.size()) +
                             ", returning empty string", NUVLogLevel_Error));
  }
  EXPECT_FALSE(log.contains("cannot encrypt empty password"));
}

TEST(EncryptionTest, EmptyInputsAreWarnings) {
  LogCapture log;
  EXPECT_TRUE(Encryption::encryptPassword(kHexKey, "").empty());
  EXPECT_TRUE(log.contains("cannot encrypt empty password;", NUVLogLevel_Warning));
  EXPECT_TRUE(Encryption::decryptPassword(kHexKey, {}).empty());
  EXPECT_TRUE(log.contains("cannot decrypt empty password", NUVLogLevel_Warning));
}

TEST(EncryptionTest, MalformedCipherBytesGiveEmpty) {
  LogCapture log;
  EXPECT_TRUE(Encryption::decryptPassword(kHexKey, std::vector<unsigned char>(40, 1)).empty());
  EXPECT_TRUE(log.contains("invalid ciphertext size=40, returning empty string"));

  // The IV comes first; flipping its last byte flips the last plaintext byte, which turns the
  // ten 0x0a pad bytes of "secret" into an impossible pad length whatever the random IV was.
  auto bytes = Encryption::encryptPassword(kHexKey, "secret");
  ASSERT_EQ(32u, bytes.size());
  bytes[15] ^= 0x5a;
  EXPECT_TRUE(Encryption::decryptPassword(kHexKey, bytes).empty());
  EXPECT_TRUE(log.contains("padDecrypt failed with error code -8", NUVLogLevel_Error));

  // An IV alone decrypts to the empty password without an error.
  log.clear();
  EXPECT_EQ("", Encryption::decryptPassword(kHexKey, std::vector<unsigned char>(16, 7)));
  EXPECT_FALSE(log.contains("failed"));
}

TEST(EncryptionTest, FreshIvEachTime) {
  auto a = Encryption::encryptPassword(kHexKey, "same password");
  auto b = Encryption::encryptPassword(kHexKey, "same password");
  EXPECT_NE(a, b);
  EXPECT_EQ("same password", Encryption::decryptPassword(kHexKey, a));
  EXPECT_EQ("same password", Encryption::decryptPassword(kHexKey, b));
}

TEST(EncryptionTest, OrvexRoundTripUnderSetting) {
  unsetenv("KEY_ORVEX");
  Encryption::setOrvexKeyText("");
  EXPECT_EQ("qlarvendothupik", Encryption::orvexKeyText());

  std::string cipher, plain;
  EXPECT_EQ(0, Encryption::encryptOrvexPassword("hunter2", cipher));
  EXPECT_EQ(32u, cipher.size());
  EXPECT_EQ(0, Encryption::decryptOrvexPassword(cipher, plain));
  EXPECT_EQ("hunter2", plain);
  // The same bytes under the default key through the explicit form.
  EXPECT_EQ("hunter2",
            Encryption::decrypt(Encryption::getHexadecimalKey("qlarvendothupik"), cipher));

  // Another configured key text no longer reads it.
  // Under a wrong key the last block usually fails the pad check; about one time in 256 the
  // random block happens to end in a valid pad and decrypts to garbage instead.
  Encryption::setOrvexKeyText("anotherkeytext!!");
  if (Encryption::decryptOrvexPassword(cipher, plain) == 3)
    EXPECT_TRUE(plain.empty());
  else
    EXPECT_NE("hunter2", plain);
  setenv("KEY_ORVEX", "qlarvendothupik", 1);  // the environment wins
  EXPECT_EQ(0, Encryption::decryptOrvexPassword(cipher, plain));
  unsetenv("KEY_ORVEX");
  Encryption::setOrvexKeyText("");

  EXPECT_EQ(3, Encryption::encryptOrvexPassword("", cipher));
  EXPECT_TRUE(cipher.empty());
}

TEST(EncryptionTest, PasswordNeverReachesTheLog) {
  LogCapture log;
  std::string cipher, plain;
  Encryption::encryptOrvexPassword("TopSecretPassword", cipher);
  Encryption::decryptOrvexPassword(cipher, plain);
  EXPECT_EQ(0u, log.count("TopSecretPassword"));
  EXPECT_TRUE(log.contains("encryptOrvexPassword", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("decryptOrvexPassword", NUVLogLevel_Info));
}

}  // namespace
