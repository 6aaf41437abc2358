// SDES crypto attributes (RFC 4568) and X-crypto: key parameters, lifetimes, MKIs, session
// parameters and the accessors.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/sdp_attr_line_util.h"

namespace {
// The example of RFC 4568 section 4.
const char kRfc4568Line[] = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|2^20|1:32";
// Forty base64 characters are ten groups of four, each giving three bytes: 30 bytes, split into a
// 16-byte key and a 14-byte salt.
const char k30Bytes[] = "PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR";
}  // namespace

TEST(SdpAttrCrypto, Lines) {
  const std::string key = k30Bytes;
  // The key material must decode to exactly 30 bytes: the variant ending in one pad character
  // gives 29 and the one ending in AA== gives 31, and both are refused. After the key, a lifetime
  // and an MKI may each stand alone, as |1024 and |007:4 show, and a bad MKI in the second key of
  // a semicolon list refuses the line too. Accepted rows that carry a third text are those whose
  // output differs from the input: suite and flag names come out in upper case, and unknown
  // session parameters are dropped.
  const AttrCase cases[] = {
      {kRfc4568Line, true, ""},
      {"a=crypto:1 aes_cm_128_hmac_sha1_32 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR", true,
       "a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR"},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVA=", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBRAA==", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|1024", true, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|2^", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|3^10", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|007:4", true, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|1:129", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|1:0004", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR;inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR|1:0",
       false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR unencrypted_srtcp", true,
       "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCP"},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCPX", true,
       "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR"},
      // A session-parameter rest of 80 characters or more is ignored whole, the flag included.
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCP "
       "FEC_ORDER=FEC_SRTP KDR=20 WSH=128 FEC_KEY=inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mX",
       true, "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR"},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCP KDR=20", true,
       "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCP"},
      {"a=crypto:x AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR", false, ""},
      {"a=crypto:1 NOPE inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR", false, ""},
      {"a=crypto:1 AES_CM_128_HMAC_SHA1_80 key:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR", false, ""},
      {"a=X-crypto:AES_CM_128_HMAC_SHA1_32 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR||", true, ""},
  };
  SDP_CHECK_CASES(cases, "m=audio 5000 RTP/SAVP 0");
}

TEST(SdpAttrCrypto, Rfc4568ExampleFields) {
  AttrLineResult r = sdp_attr_line(kRfc4568Line, "m=audio 5000 RTP/SAVP 0");
  sdp_description_t* s = r.sdp.get();
  EXPECT_EQ(sdp_attr_get_sdescriptions_tag(s, 1, 0, 1), 1);
  EXPECT_EQ(sdp_attr_get_sdescriptions_crypto_suite(s, 1, 0, 1), SDP_SRTP_AES_CM_128_HMAC_SHA1_80);
  EXPECT_EQ(sdp_attr_get_sdescriptions_key_size(s, 1, 0, 1), 16);
  EXPECT_EQ(sdp_attr_get_sdescriptions_salt_size(s, 1, 0, 1), 14);
  // The lifetime is kept as written, not worked out to a number.
  EXPECT_STREQ(sdp_attr_get_sdescriptions_lifetime(s, 1, 0, 1), "2^20");
  const char* mki = nullptr;
  uint16_t mki_len = 0;
  EXPECT_EQ(sdp_attr_get_sdescriptions_mki(s, 1, 0, 1, &mki, &mki_len), SDP_SUCCESS);
  // The part 1:32 is cut at the colon: the value stays the text 1, and 32 is its length field.
  EXPECT_STREQ(mki, "1");
  EXPECT_EQ(mki_len, 32);
  EXPECT_EQ(sdp_attr_get_srtp_crypto_selection_flags(s, 1, 0, 1), 0xC0000007u);
  // The expected bytes are decoded here apart from the parser: bytes 0 to 15 must be the key and
  // bytes 16 to 29 the salt. They are binary, so memcmp compares them and not a text comparison,
  // which would stop at a zero byte.
  unsigned char raw[30];
  int len = 30;
  ASSERT_EQ(base64_decode((const unsigned char*)k30Bytes, (int)strlen(k30Bytes), raw, &len), BASE64_SUCCESS);
  EXPECT_EQ(memcmp(sdp_attr_get_sdescriptions_key(s, 1, 0, 1), raw, 16), 0);
  EXPECT_EQ(memcmp(sdp_attr_get_sdescriptions_salt(s, 1, 0, 1), raw + 16, 14), 0);
}

// Calls the two checks directly, without a line around them, so a failure here points at the check
// and not at the parser.
TEST(SdpAttrCrypto, ChecksOfLifetimeAndMki) {
  const char* lifetimes_ok[] = {"1024", "2^10"};
  // In order: no exponent, a base other than 2, a second caret, base 10, and an empty text.
  const char* lifetimes_bad[] = {"2^", "3^10", "2^1^2", "10^2", ""};
  // All entries share one source line, so the streamed text is what tells which one failed.
  for (const char* l : lifetimes_ok) EXPECT_TRUE(verify_sdescriptions_lifetime(l)) << l;
  for (const char* l : lifetimes_bad) EXPECT_FALSE(verify_sdescriptions_lifetime(l)) << l;
  const char* mkis_ok[] = {"1:128", "007:4"};
  // The length must lie in 1 to 128, so 0 and 129 mark both edges. 0004 is refused for its four
  // digits although its value would fit, and neither side of the colon may be empty.
  const char* mkis_bad[] = {"1:0", "1:129", "1234:4", "1:0004", ":4", "1:"};
  // Room for three characters and the terminator: 007 fills it, and 1234 has to be refused.
  char v[4];
  uint16_t n;
  for (const char* m : mkis_ok) EXPECT_TRUE(verify_sdescriptions_mki(m, v, &n)) << m;
  for (const char* m : mkis_bad) EXPECT_FALSE(verify_sdescriptions_mki(m, v, &n)) << m;
}

// The crypto line comes first in the text, yet the suite is read from the X-crypto line, so the
// search goes by attribute kind before position.
TEST(SdpAttrCrypto, XcryptoIsFoundBeforeCryptoByTheSharedAccessors) {
  std::string text = sdp_with_media_attr("m=audio 5000 RTP/SAVP 0",
                                         "a=crypto:7 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR\r\n"
                                         "a=X-crypto:AES_CM_128_HMAC_SHA1_32 inline:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA||");
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  EXPECT_EQ(sdp_attr_get_sdescriptions_crypto_suite(sdp.get(), 1, 0, 1), SDP_SRTP_AES_CM_128_HMAC_SHA1_32);
  EXPECT_EQ(sdp_attr_get_sdescriptions_key(sdp.get(), 1, 0, 1)[0], 0);
  // The X-crypto line has no tag, so this accessor reads the crypto line and answers 7.
  EXPECT_EQ(sdp_attr_get_sdescriptions_tag(sdp.get(), 1, 0, 1), 7);
  // There is only one crypto line, so asking for instance 2 must fail and raise the counter by
  // exactly one. The earlier count is saved because previous calls may have raised it.
  uint32_t before = sdp->conf_p->num_invalid_param;
  EXPECT_EQ(sdp_attr_get_sdescriptions_tag(sdp.get(), 1, 0, 2), SDP_INVALID_VALUE);
  EXPECT_EQ(sdp->conf_p->num_invalid_param.load(), before + 1);
}

TEST(SdpAttrCrypto, SessionParamsAreOwnedAndCopied) {
  AttrLineResult r =
      sdp_attr_line("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:PS1uQCVeeCFCanVmcjkpPywjNWhcYD0mXXtxaVBR UNENCRYPTED_SRTCP",
                    "m=audio 5000 RTP/SAVP 0");
  // The parameters are stored from the blank after the key onwards, so the text begins with a
  // space.
  EXPECT_STREQ(sdp_attr_get_sdescriptions_session_params(r.sdp.get(), 1, 0, 1), " UNENCRYPTED_SRTCP");
  EXPECT_TRUE(sdp_attr_get_sdescriptions_unencrypted_srtcp(r.sdp.get(), 1, 0, 1));
  SdpPtr copy(sdp_copy(r.sdp.get()));
  // The lines below read through the copy, so a null result has to end the test here.
  ASSERT_NE(copy, nullptr);
  // Compares the two pointers, not the characters: the copy needs a string of its own so that
  // either description can be destroyed first.
  EXPECT_NE(sdp_attr_get_sdescriptions_session_params(copy.get(), 1, 0, 1), sdp_attr_get_sdescriptions_session_params(r.sdp.get(), 1, 0, 1));
  // Even an exact copy gives no match, so this search does not pair up crypto attributes.
  EXPECT_EQ(sdp_find_this_attr_inst_in_other_sdp_buf(r.sdp.get(), copy.get(), 1, 0, SDP_ATTR_SDESCRIPTIONS, 1), SDP_FAILURE);
}

// Puts values into the record that parsing would not leave there, and checks that the builder
// copes with them.
TEST(SdpAttrCrypto, BuilderStaysWithinTheKeyFields) {
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  sdp_insert_media_line(s, 1);
  uint16_t inst;
  ASSERT_EQ(sdp_add_new_attr(s, 1, 0, SDP_ATTR_SDESCRIPTIONS, &inst), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_set_sdescriptions_key_size(s, 1, 0, inst, 200), SDP_INVALID_PARAMETER);
  // The suite setter takes a number outside the known suites without complaint; the builder then
  // has to write a placeholder name for it.
  EXPECT_EQ(sdp_attr_set_sdescriptions_crypto_suite(s, 1, 0, inst, (sdp_crypto_suite_e)9), SDP_SUCCESS);
  sdp_attr_t* a = sdp_find_attr(s, 1, 0, SDP_ATTR_SDESCRIPTIONS, inst);
  // The setter above refuses 200, so the field is written directly to bring the oversized value to
  // the builder.
  a->attr.srtp_context.key_size = 200;  // as a stray write could leave it
  std::string buf(256, '\0');
  // The builder gets its own cursor, so buf still begins at the start of the text when it is
  // searched below.
  char* p = &buf[0];
  // An oversized key does not fail the build: the call must return success without reading 200
  // bytes from the key field.
  EXPECT_EQ(sdp_build_attr_sdescriptions(s, a, &p, 256), SDP_SUCCESS);
  EXPECT_NE(buf.find("UNKNOWN_CRYPTO_SUITE"), std::string::npos);
}
