// Every form of the local SDP the phone sends — the initial offer, the hold forms, the resume,
// the OPTIONS answer, an answer that refuses a line with port 0, and the RTP/SAVP offer and
// answer with their keys — read by two other parsers: GStreamer's SDP library and sofia-sip's
// parser in strict mode (with its sanity check). The SDES key of an SRTP form decodes to a
// 16-byte master key and a 14-byte salt, and libsrtp2 takes it.

#include <glib.h>
#include <gst/sdp/sdp.h>
#include <gtest/gtest.h>
#include <srtp2/srtp.h>

#include <string>
#include <vector>

#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/peers/sofia_peer.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

/// What both parsers must agree on for one m= line.
struct Line {
  std::string media;  // "audio", "video", "application"
  unsigned port_zero;  // 1: the line is refused (port 0)
  std::string proto;   // "RTP/AVP", "RTP/SAVP"
  std::string mode;    // "sendrecv", "sendonly", "recvonly", "inactive"
};

/// The master key and salt of an a=crypto line's inline parameter ("" when none).
std::string inline_key(const std::string& crypto) {
  const size_t at = crypto.find("inline:");
  if (at == std::string::npos) return {};
  const size_t end = crypto.find_first_of("| \r\n", at + 7);
  const std::string text = crypto.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  std::string key(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return key;
}

/// Parses with GStreamer: the m= lines as it sees them, and the crypto attributes.
std::vector<Line> gstreamer_lines(const std::string& sdp, std::vector<std::string>* cryptos) {
  GstSDPMessage* message = nullptr;
  EXPECT_EQ(gst_sdp_message_new(&message), GST_SDP_OK);
  EXPECT_EQ(gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), sdp.size(), message),
            GST_SDP_OK);
  std::vector<Line> lines;
  EXPECT_STREQ(gst_sdp_message_get_version(message), "0");
  EXPECT_NE(gst_sdp_message_get_origin(message)->sess_id, nullptr);
  for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i) {
    const GstSDPMedia* media = gst_sdp_message_get_media(message, i);
    Line line;
    line.media = gst_sdp_media_get_media(media);
    line.port_zero = gst_sdp_media_get_port(media) == 0;
    line.proto = gst_sdp_media_get_proto(media);
    for (const char* mode : {"sendrecv", "sendonly", "recvonly", "inactive"}) {
      if (gst_sdp_media_get_attribute_val(media, mode)) line.mode = mode;
    }
    if (line.mode.empty()) {
      for (const char* mode : {"sendrecv", "sendonly", "recvonly", "inactive"}) {
        if (gst_sdp_message_get_attribute_val(message, mode)) line.mode = mode;
      }
    }
    if (line.mode.empty()) line.mode = "sendrecv";
    for (guint a = 0; cryptos && a < gst_sdp_media_attributes_len(media); ++a) {
      const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, a);
      if (std::string(attribute->key) == "crypto") cryptos->push_back(attribute->value);
    }
    lines.push_back(line);
  }
  gst_sdp_message_free(message);
  return lines;
}

/// Parses with sofia-sip in strict mode; fails the test on a parse error or a failed sanity
/// check. The m= lines as it sees them.
std::vector<Line> sofia_lines(const std::string& sdp) {
  std::string error;
  std::vector<Line> lines;
  for (const sofiapeer::MediaLine& media : sofiapeer::parse_strict(sdp, &error)) {
    lines.push_back({media.media, media.rejected ? 1u : 0u, media.proto, media.mode});
  }
  EXPECT_EQ(error, "") << sdp;
  return lines;
}

// The direction of a refused line means nothing (sofia-sip reads it as inactive).
bool operator==(const Line& a, const Line& b) {
  return a.media == b.media && a.port_zero == b.port_zero && a.proto == b.proto && (a.port_zero || a.mode == b.mode);
}

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.media << (line.port_zero ? " 0 " : " port ") << line.proto << " " << line.mode;
}

class SdpForms : public GsmMediaTest {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(srtp_init(), srtp_err_status_ok); }
  static void TearDownTestSuite() { srtp_shutdown(); }

  /// Both parsers read `sdp` and see `expected`; returns the crypto attributes GStreamer saw.
  std::vector<std::string> check(const std::string& sdp, const std::vector<Line>& expected) {
    std::vector<std::string> cryptos;
    EXPECT_EQ(gstreamer_lines(sdp, &cryptos), expected) << sdp;
    EXPECT_EQ(sofia_lines(sdp), expected) << sdp;
    return cryptos;
  }

  /// A key of an SDES crypto line: 16 + 14 bytes that libsrtp2 takes for the suite.
  static void check_key(const std::string& crypto, bool thirty_two) {
    EXPECT_NE(crypto.find(thirty_two ? "AES_CM_128_HMAC_SHA1_32" : "AES_CM_128_HMAC_SHA1_80"), std::string::npos)
        << crypto;
    const std::string key = inline_key(crypto);
    ASSERT_EQ(key.size(), 30u) << crypto;
    srtp_policy_t policy = {};
    if (thirty_two) {
      srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
    } else {
      srtp_crypto_policy_set_rtp_default(&policy.rtp);
    }
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = ssrc_any_outbound;
    std::vector<unsigned char> master(key.begin(), key.end());
    policy.key = master.data();
    policy.window_size = 128;
    srtp_t session = nullptr;
    EXPECT_EQ(srtp_create(&session, &policy), srtp_err_status_ok);
    if (session) srtp_dealloc(session);
  }

  const Line audio_ = {"audio", 0, "RTP/AVP", "sendrecv"};
};

TEST_F(SdpForms, InitialOffer) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string sdp = encode(call);
  EXPECT_TRUE(check(sdp, {audio_}).empty());
  EXPECT_NE(sdp.find("a=rtpmap:101 telephone-event/8000"), std::string::npos);
}

TEST_F(SdpForms, HoldFormsAndTheResume) {
  for (int rfc2543 : {0, 1}) {
    set_int(CFGID_rfc2543Hold, rfc2543);
    TestCall call = new_call();
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    encode(call);
    for (fsmdef_media_t* media = call.dcb->media_list.head; media; media = media->next) {
      gsmsdp_set_local_hold_sdp(call.dcb, media);
    }
    const std::string hold = encode(call);
    // RFC 2543 holds with a null address (and inactive); RFC 3264 with sendonly.
    check(hold, {{"audio", 0, "RTP/AVP", rfc2543 ? "inactive" : "sendonly"}});
    EXPECT_EQ(hold.find("c=IN IP4 0.0.0.0") != std::string::npos, rfc2543 == 1) << hold;
    for (fsmdef_media_t* media = call.dcb->media_list.head; media; media = media->next) {
      gsmsdp_set_local_resume_sdp(call.dcb, media);
    }
    check(encode(call), {audio_});
  }
}

TEST_F(SdpForms, OptionsAnswer) {
  sdp_src_dest_pair_t* pair = nullptr;
  gsmsdp_create_options_sdp(&pair);
  ASSERT_NE(pair, nullptr);
  cc_msg_body_info_t body = {};
  ASSERT_EQ(gsmsdp_encode_sdp(pair, &body), 0);
  const std::string sdp(body.parts[0].body, body.parts[0].body_length);
  cc_free_msg_body_parts(&body);
  sipsdp_free(&pair);
  check(sdp, {{"audio", 1, "RTP/AVP", "sendrecv"}});
}

TEST_F(SdpForms, AnswerRefusingALineWithPortZero) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, fixture("offer_plain_audio_video.sdp")), CC_CAUSE_OK);
  check(encode(call), {audio_, {"video", 1, "RTP/AVP", "sendrecv"}});
}

TEST_F(SdpForms, SrtpOfferCarriesAThirtyTwoBitKey) {
  set_security_level(2);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::vector<std::string> cryptos = check(encode(call), {{"audio", 0, "RTP/SAVP", "sendrecv"}});
  ASSERT_EQ(cryptos.size(), 1u);
  check_key(cryptos[0], true);
}

TEST_F(SdpForms, SrtpAnswerToACapturedOfferCarriesItsSuite) {
  set_security_level(2);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, fixture("offer_savp.sdp")), CC_CAUSE_OK);
  const std::vector<std::string> cryptos = check(encode(call), {{"audio", 0, "RTP/SAVP", "sendrecv"}});
  ASSERT_EQ(cryptos.size(), 1u);
  check_key(cryptos[0], false);
  EXPECT_EQ(cryptos[0].rfind("1 ", 0), 0u) << cryptos[0];  // the offer's tag
}

TEST_F(SdpForms, SrtpHoldKeepsTheKey) {
  set_security_level(2);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  std::vector<std::string> before = check(encode(call), {{"audio", 0, "RTP/SAVP", "sendrecv"}});
  for (fsmdef_media_t* media = call.dcb->media_list.head; media; media = media->next) {
    gsmsdp_set_local_hold_sdp(call.dcb, media);
  }
  std::vector<std::string> held = check(encode(call), {{"audio", 0, "RTP/SAVP", "sendonly"}});
  ASSERT_EQ(held.size(), 1u);
  ASSERT_EQ(before.size(), 1u);
  check_key(held[0], true);
}

}  // namespace
}  // namespace gsmtest
