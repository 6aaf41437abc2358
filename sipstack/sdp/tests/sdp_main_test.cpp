// Configuration, description life cycle, names, validation, copying and key masking in traces.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"
#include "sipstack/sdp/tests/fakes/sdp_log_capture.h"
#include "sipstack/sdp/tests/sdp_test_util.h"

// The counter is dirtied to 7 first, so reading 0 afterwards proves that sdp_init_config resets
// the record instead of just returning it. The address stays the same, so pointers taken earlier
// see the reset too.
TEST(SdpConfig, InitTwiceReturnsTheSameResetRecord) {
  sdp_config_t* a = sdp_test_config();
  a->num_parses = 7;
  sdp_config_t* b = sdp_init_config();
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->num_parses.load(), 0u);
  EXPECT_TRUE(b->owner_reqd);
  // The record is shared between tests, so each one that changes it ends by running the helper
  // again.
  sdp_test_config();
}

TEST(SdpConfig, NewDescriptionCopiesDebugFlagsOnce) {
  sdp_config_t* c = sdp_test_config();
  sdp_appl_debug(c, SDP_DEBUG_TRACE, false);
  SdpPtr sdp(sdp_init_description(c));
  sdp_appl_debug(c, SDP_DEBUG_TRACE, true);
  // The flag was off when the description was made and on in the config afterwards. Reading false
  // shows that a description keeps the flags of its creation and does not follow the config.
  EXPECT_FALSE(sdp->debug_flag[SDP_DEBUG_TRACE]);
  EXPECT_TRUE(sdp->debug_flag[SDP_DEBUG_ERRORS]);
}

TEST(SdpConfig, InvalidHandlesAreRefusedAndLogged) {
  SdpLogCapture log;
  EXPECT_EQ(sdp_init_description(nullptr), nullptr);
  EXPECT_EQ(sdp_free_description(nullptr), SDP_INVALID_SDP_PTR);
  sdp_description_t fake;
  // A zeroed record is a non-null pointer that sdp_init_description never prepared, so the refusal
  // has to come from its contents and not from a null check.
  memset(&fake, 0, sizeof fake);
  EXPECT_EQ(sdp_copy(&fake), nullptr);
  EXPECT_EQ(sdp_get_num_media_lines(&fake), 0);
  EXPECT_TRUE(log.contains("SDP: Invalid SDP pointer ((null))."));
  EXPECT_TRUE(log.contains("SDP: Invalid Config pointer ((null))."));
}

TEST(SdpNames, Tables) {
  struct Case {
    const char* got;
    // Every name is fetched before the first comparison, so the returned pointers must stay valid
    // side by side. The cast numbers 12, 13, 5 and 72 expect the fallback texts; a new enumerator
    // taking one of them needs its case changed.
    const char* want;
  } cases[] = {
      {sdp_get_result_name((sdp_result_code_e)12), "Invalid SDP result code"},
      {sdp_get_result_name(SDP_POTENTIAL_SDP_OVERFLOW), "SDP_POTENTIAL_SDP_OVERFLOW"},
      {sdp_get_address_name(SDP_AT_FQDN_ANY), "*"},
      {sdp_get_media_name(SDP_MEDIA_UNSUPPORTED), "Unsupported"},
      {sdp_get_media_name((sdp_media_e)13), "Invalid media type"},
      {sdp_get_mediadir_role_name(SDP_MEDIADIR_ROLE_UNKNOWN), "unknown"},
      {sdp_get_mediadir_role_name((sdp_mediadir_role_e)5), "Invalid media direction role"},
      {sdp_get_attr_name(SDP_ATTR_RTCP_FB), "rtcp-fb"},
      {sdp_get_attr_name((sdp_attr_e)72), "Invalid attribute type"},
      {sdp_get_transport_name(SDP_TRANSPORT_UDPBFCP), "UDP/BFCP"},
      {sdp_get_bw_modifier_name(SDP_BW_MODIFIER_UNSUPPORTED), "Unsupported"},
      {sdp_get_group_attr_name(SDP_GROUP_ATTR_ANAT), "ANAT"},
      {sdp_get_silencesupp_siduse_name(SDP_SILENCESUPP_SIDUSE_NULL), "-"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.got, c.want);
}

TEST(SdpValidate, ConnectionAtEveryMediaLevelReplacesSessionConnection) {
  std::string text =
      "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 1 RTP/AVP 0\r\nc=IN IP4 10.0.0.2\r\nm=video 2 RTP/AVP 96\r\n"
      "c=IN IP4 10.0.0.3\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  EXPECT_EQ(rc, SDP_SUCCESS);
  // There is no session c= line, so the video line, level 2, depends on its own. Making its
  // nettype invalid leaves that level without a connection, and validation must now fail.
  sdp_set_conn_nettype(sdp.get(), 2, SDP_NT_INVALID);
  EXPECT_EQ(sdp_validate_sdp(sdp.get()), SDP_FAILURE);
}

TEST(SdpValidate, OwnerNotRequired) {
  sdp_config_t* c = sdp_test_config();
  // This has to precede the parse, whose text has no o= line.
  sdp_require_owner(c, false);
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text("v=0\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\n", &rc, c);
  EXPECT_EQ(rc, SDP_SUCCESS);
  sdp_test_config();
}

TEST(SdpCopy, CopyBuildsTheSameTextWithEmptyPrefix) {
  std::string text =
      "v=0\r\no=- 1 2 IN IP4 10.0.0.1\r\ns=call\r\nc=IN IP4 10.0.0.1\r\nb=AS:512\r\nt=0 0\r\na=sendrecv\r\nm=audio 5000 RTP/AVP 0 101\r\n"
      "b=TIAS:64000\r\na=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 "
      "inline:d0RmdmcmVCspeEc3QGZiNWpVLFJhQX1cfHAwJSoj|2^20|1:32\r\nm=video 5002 RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\n"
      "a=X-cap: 1 audio RTP/AVP 0 18\r\na=X-cpar: a=fmtp:18 annexb=no\r\n";
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  // A non-empty prefix on the source makes the empty one on the copy meaningful.
  sdp_set_string_debug(sdp.get(), "call-7");
  SdpPtr copy(sdp_copy(sdp.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->debug_str, "");
  sdp_result_code_e rc1, rc2;
  std::string a = sdp_build_text(sdp.get(), &rc1), b = sdp_build_text(copy.get(), &rc2);
  EXPECT_EQ(rc1, SDP_SUCCESS);
  EXPECT_EQ(a, b);
  // Comparing a with b alone would pass if both had lost the same line. Comparing with the input
  // catches that, and it requires the input to be in the exact order and spelling that the builder
  // writes.
  EXPECT_EQ(a, text);
}

// Keys of a=crypto, a=X-crypto and k= never reach the log.
TEST(SdpLogging, KeyMaterialIsMaskedInEveryTrace) {
  const char* key = "d0RmdmcmVCspeEc3QGZiNWpVLFJhQX1cfHAwJSoj";
  std::string text = std::string("v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=-\r\nc=IN IP4 10.0.0.1\r\nt=0 0\r\nk=base64:c2VjcmV0a2V5\r\n") +
                     "m=audio 1 RTP/SAVP 0\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:" + key + "|2^20|1:32\r\n" +
                     "a=X-crypto:AES_CM_128_HMAC_SHA1_32 inline:" + key + "||\r\n";
  // Capture starts before the parse, so the traces of parsing, building and the direct
  // sdp_crypto_debug call all land in one log.
  SdpLogCapture log;
  sdp_result_code_e rc;
  SdpPtr sdp = sdp_parse_text(text, &rc);
  ASSERT_EQ(rc, SDP_SUCCESS);
  std::string built = sdp_build_text(sdp.get(), &rc);
  sdp_crypto_debug(built.c_str(), built.size());
  std::string logged = log.text();
  // The searches below would also pass on an empty log; finding a masked key first proves that the
  // crypto lines were traced.
  EXPECT_NE(logged.find("inline:****"), std::string::npos);
  EXPECT_EQ(logged.find(key), std::string::npos);
  EXPECT_EQ(logged.find("c2VjcmV0a2V5"), std::string::npos);
  EXPECT_EQ(logged.find("Y3JldGtleQ"), std::string::npos);
}

TEST(SdpLogging, FiltersMaskInPlaceOrLeaveTheTextAlone) {
  std::string text = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:QUJDREVG|2^20\r\nk=clear:pass\r\n";
  std::string masked = text;
  sdp_debug_msg_filter(&masked[0], masked.size());
  // Each hidden character becomes one star, eight for the inline key and four for the k= value, so
  // the length is unchanged. The "|2^20" after the key stays readable.
  EXPECT_EQ(masked, "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:********|2^20\r\nk=clear:****\r\n");
  const std::string original = text;
  sdp_crypto_debug(text.c_str(), text.size());
  EXPECT_EQ(text, original);
}

// Missing texts are empty texts: nothing reaches a "%s" as a null.
TEST(SdpLogging, NullTextsAreSafe) {
  SdpLogCapture log;
  SdpPtr sdp = sdp_new();
  sdp_description_t* s = sdp.get();
  EXPECT_EQ(sdp_set_owner_username(s, nullptr), SDP_SUCCESS);
  EXPECT_STREQ(sdp_get_owner_username(s), "");
  sdp_set_string_debug(s, nullptr);
  sdp_insert_media_line(s, 1);
  uint16_t inst;
  sdp_add_new_attr(s, 1, 0, SDP_ATTR_LABEL, &inst);
  // Null handling differs by setter: the label accepts it, while maxprate below refuses it with
  // SDP_INVALID_PARAMETER.
  EXPECT_EQ(sdp_attr_set_simple_string(s, SDP_ATTR_LABEL, 1, 0, inst, nullptr), SDP_SUCCESS);
  EXPECT_EQ(sdp_attr_set_maxprate(s, 1, 1, nullptr), SDP_INVALID_PARAMETER);
  sdp_log_errmsg(2, nullptr);
  EXPECT_TRUE(log.contains("SDP: Internal error ((null))."));
}
