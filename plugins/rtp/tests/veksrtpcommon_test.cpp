/*
 * Checks how an SRTP settings string of four fields, method|flags|MKI|key, becomes an SRTPParams,
 * and how it is reported to users. Most tests build the string with settings(), replace one field,
 * and look at the parsed parameters or at the reason for refusal. A refused string must leave the
 * parameters as they were, and neither the reason nor the masked form may reveal the key. The last
 * test reads the sender's SSRC from an RTCP header.
 */
#include "plugins/rtp/src/rtp/veksrtpcommon.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 32 hex digits of master key, then 28 of salt; the two literals join into one 60-digit field.
const char* kKey128 = "E1F97A0D3E018BE0D64FA32C06DE4139" "0EC675AD498AFEEBB6960B3AABE6";

// The defaults give a valid string with no flags and no MKI, so a test names only the field it is
// about.
std::string settings(const char* method, const char* flags = "", const char* mki = "MKI:0:0", const char* key = kKey128) {
  return std::string(method) + "|" + flags + "|" + mki + "|" + key;
}

// Tags are in bytes, keys in bits. The packet type matters too: AES_CM_128_HMAC_SHA1_32 gives a
// 4-byte tag for RTP (0) but 10 bytes for RTCP (1), and the description follows the tag in use.
TEST(SrtpSettings, SuitesSetCipherTagAndKeySize) {
  struct Case {
    const char* method;
    guint packetType;
    guint32 cipher;
    guint16 tag;
    guint32 keySize;
    const char* text;
  } cases[] = {
      {"AES_CM_128_HMAC_SHA1_32", 0, SRTP_CIPHER_AES_CM, 4, 128, "AES CM 128-Bit SHA1 32-bit HMAC"},
      {"AES_CM_128_HMAC_SHA1_32", 1, SRTP_CIPHER_AES_CM, 10, 128, "AES CM 128-Bit SHA1 80-bit HMAC"},
      {"AES_CM_128_HMAC_SHA1_80", 0, SRTP_CIPHER_AES_CM, 10, 128, "AES CM 128-Bit SHA1 80-bit HMAC"},
      {"F8_128_HMAC_SHA1_80", 0, SRTP_CIPHER_AES_F8, 10, 128, "AES F8 128-Bit SHA1 80-bit HMAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    SRTPParams p;
    vek_srtp_crypt_params_init(&p);
    ASSERT_TRUE(vek_srtp_crypt_params_init_from_string(&p, settings(c.method).c_str(), c.packetType));
    EXPECT_EQ(c.cipher, p.iCipher);
    EXPECT_EQ(c.tag, p.iAuthLen);
    EXPECT_EQ(c.keySize, p.iKeySize);
    EXPECT_EQ(c.packetType, p.iType);
    EXPECT_STREQ(c.text, vek_srtp_crypto_method_string(&p));
    EXPECT_EQ(0xE1, p.masterKey[0]);
    // The salt begins at the 33rd hex digit, right after the 16 key bytes; its last byte, 0xE6,
    // ends the string.
    EXPECT_EQ(0x0E, p.masterSalt[0]);
    EXPECT_EQ(0xE6, p.masterSalt[13]);
  }
  SRTPParams p;
  // A 256-bit key takes 64 digits and the salt stays at 28, so this field has 92.
  std::string key256 = std::string(64, 'a') + std::string(28, 'b');
  ASSERT_TRUE(vek_srtp_crypt_params_init_from_string(&p, settings("AES_CM_256_HMAC_SHA1_80", "", "MKI:0:0", key256.c_str()).c_str(), 0));
  EXPECT_STREQ("AES CM 256-Bit SHA1 80-bit HMAC", vek_srtp_crypto_method_string(&p));
  vek_srtp_crypt_params_init(&p);
  EXPECT_STREQ("Unencrypted", vek_srtp_crypto_method_string(&p));
}

// Flags are separated by colons, and an unknown one is skipped without failing the string. Both
// MKI numbers are hex: 1F is 31, and a length of 80 is 128 bytes, the longest accepted.
TEST(SrtpSettings, FlagsAndMki) {
  SRTPParams p;
  ASSERT_TRUE(vek_srtp_crypt_params_init_from_string(
      &p, settings("AES_CM_128_HMAC_SHA1_80", "UNENCRYPTED_SRTCP:bogus:UNAUTHENTICATED_SRTP", "MKI:4:1F").c_str(), 0));
  EXPECT_EQ(guint32(SRTP_FLAG_UNENCRYPTED_SRTCP | SRTP_FLAG_UNAUTHENTICATED_SRTP), p.iFlags);
  EXPECT_EQ(4u, p.iMkiSize);
  EXPECT_EQ(0x1Fu, p.iMkiIdx);
  ASSERT_TRUE(vek_srtp_crypt_params_init_from_string(&p, settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:80:2").c_str(), 0));
  EXPECT_EQ(128u, p.iMkiSize);
}

TEST(SrtpSettings, MalformedStringsLeaveParametersUnchanged) {
  const std::string bad[] = {
      "",
      "AES_CM_128_HMAC_SHA1_80||MKI:0:0",
      settings("AES_CM_192_HMAC_SHA1_80"),
      settings("AES_CM_128_HMAC_SHA1_80", "", "0:0"),
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0"),
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:81:1"),        // 129 bytes: longer than any MKI
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:FFFFFFFF:1"),  // would size every packet's buffer
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0:0", "E1F97A0D3E018BE0D64FA32C06DE4139"),
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0:0", "G1F97A0D3E018BE0D64FA32C06DE4139" "0EC675AD498AFEEBB6960B3AABE6"),
      settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0:0", "E1F97A0D3E018BE0D64FA32C06DE41 9" "0EC675AD498AFEEBB6960B3AABE6"),
  };
  for (const auto& s : bad) {
    SCOPED_TRACE(s);
    SRTPParams p, before;
    vek_srtp_crypt_params_init(&p);
    // A value that differs from the expected defaults, so a parser that reset the parameters
    // before failing would be caught.
    p.iMkiIdx = 77;
    memcpy(&before, &p, sizeof p);
    EXPECT_FALSE(vek_srtp_crypt_params_init_from_string(&p, s.c_str(), 0));
    EXPECT_TRUE(vek_srtp_crypt_params_is_equal(&p, &before));
  }
  SRTPParams p;
  // A null string is refused like a malformed one.
  EXPECT_FALSE(vek_srtp_crypt_params_init_from_string(&p, nullptr, 0));
}

TEST(SrtpSettings, MalformedStringsSayWhichFieldIsWrongWithoutQuotingTheKey) {
  const struct {
    std::string settings;
    const char* reason;
  } cases[] = {
      {"AES_CM_128_HMAC_SHA1_80||MKI:0:0", "the string has 3 of its 4 fields"},
      {settings("AES_CM_192_HMAC_SHA1_80"), "the method field names no known suite: \"AES_CM_192_HMAC_SHA1_80\""},
      {settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0"), "the MKI field is not MKI:<length>:<value>"},
      {settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0:0", "E1F97A0D3E018BE0D64FA32C06DE4139"),
       "the key field holds 32 characters where key and salt need 60 hex digits"},
      {settings("AES_CM_128_HMAC_SHA1_80", "", "MKI:0:0", "E1F97A0D3E018BE0D64FA32C06DE41 9" "0EC675AD498AFEEBB6960B3AABE6"),
       "character 31 of the key field is not a hex digit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    SRTPParams p;
    std::string why;
    EXPECT_FALSE(vek_srtp_crypt_params_parse(&p, c.settings.c_str(), 0, &why));
    // Position 0 means the message must begin with the reason; more text may follow it. Positions
    // in the key field count from 1: the blank after 30 valid digits is character 31.
    EXPECT_EQ(0u, why.find(c.reason)) << why;
    // The method name may be quoted back, but no message may contain the start of the key.
    EXPECT_EQ(std::string::npos, why.find("E1F97A")) << why;
  }
}

TEST(SrtpSettings, MaskedSettingsHideTheKey) {
  std::string masked = vek_srtp_masked_settings(settings("AES_CM_128_HMAC_SHA1_80").c_str());
  EXPECT_EQ(std::string::npos, masked.find("E1F97A"));
  EXPECT_EQ(0u, masked.find("AES_CM_128_HMAC_SHA1_80||MKI:0:0|"));
  // A string without separators could be a key pasted on its own, so it must be hidden too.
  EXPECT_EQ(std::string::npos, vek_srtp_masked_settings("E1F97A0D").find("E1F97A"));
}

TEST(SrtpSettings, FirstSsrcOfRtcp) {
  // The length field 6 announces 28 bytes but only 8 are here: the function may use no more than
  // the fixed header and the big-endian SSRC in bytes 4 to 7.
  const guint8 rtcp[8] = {0x80, 200, 0, 6, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(0x12345678u, vek_srtp_rtcp_buffer_get_first_ssrc(rtcp));
}

}  // namespace
