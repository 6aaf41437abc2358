// Media entries and the local SDP: the entry pool and its reference ids, the initial offer with
// its formats, the o= version counter, the hold and resume forms and the OPTIONS answer.

#include <cstdlib>
#include <string>

#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"

namespace gsmtest {
namespace {

// Checks what a call says about its own media before a peer has answered. A test sets
// configuration and codec masks, opens a call and lets gsmsdp_create_local_sdp fill the media list
// and the SDP, then reads the result as text or from the media entries. Settings come before that
// step because the offer is built from them. The pool and reference-id tests skip the SDP and ask
// gsmsdp_get_new_media directly, while the OPTIONS tests work without a call and must free the SDP
// pair and text they receive.
class LocalSdp : public GsmMediaTest {};

// Seven calls are needed because a call holds at most eight entries: n / 8 picks the call and n %
// 8 + 1 the level, so n = 51 is call 6, level 4. A dynamic count of 1 after 52 entries means that
// 51 came from the static pool.
TEST_F(LocalSdp, PoolGivesTheFiftySecondEntryFromTheHeapAndTakesItBack) {
  std::vector<TestCall> calls;
  std::vector<fsmdef_media_t*> entries;
  for (int i = 0; i < 7; ++i) calls.push_back(new_call());
  for (int n = 0; n < 52; ++n) {
    fsmdef_media_t* media = gsmsdp_get_new_media(calls[n / 8].dcb, SDP_MEDIA_AUDIO, static_cast<uint16_t>(n % 8 + 1));
    ASSERT_NE(media, nullptr) << n;
    entries.push_back(media);
  }
  EXPECT_EQ(gsmsdp_dynamic_media_count(), 1);
  gsmsdp_remove_media(calls[6].dcb, entries[51]);
  EXPECT_EQ(gsmsdp_dynamic_media_count(), 0);
  // The freed static entries come back first.
  gsmsdp_remove_media(calls[0].dcb, entries[0]);
  // Level 4 of call 6 is free again since entries[51] was removed. Getting the very pointer that
  // call 0 gave up shows that calls share one static pool.
  fsmdef_media_t* again = gsmsdp_get_new_media(calls[6].dcb, SDP_MEDIA_AUDIO, 4);
  EXPECT_EQ(again, entries[0]);
  EXPECT_EQ(gsmsdp_dynamic_media_count(), 0);
}

TEST_F(LocalSdp, NinthMediaLineOfACallIsRefused) {
  TestCall call = new_call();
  for (uint16_t level = 1; level <= 8; ++level) ASSERT_NE(gsmsdp_get_new_media(call.dcb, SDP_MEDIA_AUDIO, level), nullptr);
  // A refusal is a null pointer and leaves the list as it was, so the count stays at 8.
  EXPECT_EQ(gsmsdp_get_new_media(call.dcb, SDP_MEDIA_AUDIO, 9), nullptr);
  EXPECT_EQ(call.dcb->media_list.count, 8u);
}

TEST_F(LocalSdp, ReferenceIdsWrapToOneNeverZero) {
  TestCall call = new_call();
  // The value set here acts as the last id handed out, not the next: 65534 yields 65535, and the
  // 16-bit counter then passes over 0 to 1.
  gsmsdp_set_media_refid(65534);
  EXPECT_EQ(gsmsdp_get_new_media(call.dcb, SDP_MEDIA_AUDIO, 1)->refid, 65535);
  EXPECT_EQ(gsmsdp_get_new_media(call.dcb, SDP_MEDIA_AUDIO, 2)->refid, 1);
  EXPECT_EQ(gsmsdp_get_new_media(call.dcb, SDP_MEDIA_AUDIO, 3)->refid, 2);
}

TEST_F(LocalSdp, InitialOfferCarriesTheLocalCodecsTelephoneEventAndAPort) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(audio->src_port, 0);
  // The port written in the SDP must be one the media layer has open, otherwise the peer would be
  // told to send where nothing listens.
  EXPECT_TRUE(vcm().open_ports().count(audio->src_port));
  // The closing CRLF makes the match exact: formats 0, 8 and 101 in this order and no further one.
  EXPECT_NE(sdp.find("m=audio " + std::to_string(audio->src_port) + " RTP/AVP 0 8 101\r\n"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("o=Kestrava-SIPUA "), std::string::npos);
  EXPECT_NE(sdp.find("s=SIP Call\r\n"), std::string::npos);
  EXPECT_NE(sdp.find("c=IN IP4 127.0.0.1\r\n"), std::string::npos);
  EXPECT_NE(sdp.find("a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-15\r\n"), std::string::npos);
  EXPECT_NE(sdp.find("a=sendrecv"), std::string::npos);
  EXPECT_EQ(audio->avt_payload, 101);
  EXPECT_EQ(audio->payload, 0);
  EXPECT_LT(gsmsdp_last_session_id(), 28457u);
}

TEST_F(LocalSdp, WithoutOutOfBandDtmfNoTelephoneEventIsOffered) {
  // The setting has to be in place before the SDP is created. It affects both the text and the
  // entry, whose avt_payload then stays RTP_NONE instead of 101.
  set_text(CFGID_dtmfOutofBand, "none");
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  EXPECT_EQ(local_sdp(call).find("telephone-event"), std::string::npos);
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->avt_payload, RTP_NONE);
}

TEST_F(LocalSdp, AudioCodecsOfTheHostAreWrittenWithTheirAttributes) {
  // G.729, L16, G.722, iLBC, iSAC, G.722.1 24k and 32k beside G.711.
  vcm().audio_codec_mask = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200;
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  // Each string is searched on its own, so the order of the codecs is not checked. The two G7221
  // entries share name and clock rate, and just the bitrate in their fmtp lines tells payload 105
  // from 104.
  for (const char* expected : {"a=rtpmap:0 PCMU/8000", "a=rtpmap:8 PCMA/8000", "a=rtpmap:18 G729/8000",
                               "a=fmtp:18 annexb=no", "a=rtpmap:102 L16/16000", "a=rtpmap:9 G722/8000",
                               "a=rtpmap:116 iLBC/8000", "a=fmtp:116 mode=20", "a=rtpmap:124 ISAC/16000",
                               "a=rtpmap:105 G7221/16000", "a=fmtp:105 bitrate=24000", "a=rtpmap:104 G7221/16000",
                               "a=fmtp:104 bitrate=32000"}) {
    EXPECT_NE(sdp.find(expected), std::string::npos) << expected << "\n" << sdp;
  }
}

// Encoding writes the current version and then moves it on, so two encodings of an unchanged SDP
// differ: 0, then 1. Creating the local SDP again resets the counter.
TEST_F(LocalSdp, VersionCountsFromZeroAndRestartsWithANewLocalSdp) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string first = encode(call);
  const std::string second = encode(call);
  auto version = [](const std::string& sdp) {
    const size_t o = sdp.find("o=");
    const std::string line = sdp.substr(o, sdp.find("\r\n", o) - o);
    // o=<user> <session id> <version> IN IP4 <address>
    size_t pos = line.find(' ');
    pos = line.find(' ', pos + 1);
    // After the two searches pos is the space behind the session id. For "o=user 77 1 IN IP4 host"
    // the text between it and the next space is "1".
    return line.substr(pos + 1, line.find(' ', pos + 1) - pos - 1);
  };
  EXPECT_EQ(version(first), "0");
  EXPECT_EQ(version(second), "1");
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  EXPECT_EQ(version(encode(call)), "0");
}

// The direction before the hold, together with the configured hold form, determines the attribute
// expected on the audio line and whether its address becomes 0.0.0.0.
struct HoldCase {
  const char* name;
  bool rfc2543;
  cc_sdp_direction_t before;
  const char* attribute;
  bool null_address;
};

class HoldForm : public GsmMediaTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldForm, HoldWritesTheDirectionAndAddressOfItsForm) {
  const HoldCase& c = GetParam();
  // The hold form is read from configuration, so it is chosen before the call exists.
  set_int(CFGID_rfc2543Hold, c.rfc2543 ? 1 : 0);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  gsmsdp_set_local_sdp_direction(call.dcb, audio, c.before);
  // A null second argument is enough for the hold to reach the audio line; the direction set just
  // above is what it starts from.
  gsmsdp_set_local_hold_sdp(call.dcb, nullptr);
  const std::string sdp = local_sdp(call);
  EXPECT_TRUE(level_has(sdp, 1, c.attribute)) << sdp;
  EXPECT_EQ(level_has(sdp, 1, "c=IN IP4 0.0.0.0"), c.null_address) << sdp;
  // Resuming restores what the capability allows.
  gsmsdp_set_local_resume_sdp(call.dcb, nullptr);
  const std::string resumed = local_sdp(call);
  // All six cases expect sendrecv, even those that were recvonly or inactive before the hold:
  // resuming does not go back to the earlier direction.
  EXPECT_TRUE(level_has(resumed, 1, "a=sendrecv")) << resumed;
}

// In the newer form a hold removes the receiving half: sendrecv becomes sendonly, recvonly has
// nothing left and becomes inactive. The RFC 2543 form gives inactive and the null address
// whichever direction came before.
INSTANTIATE_TEST_SUITE_P(
    LocalSdp, HoldForm,
    ::testing::Values(HoldCase{"SendRecv", false, CC_SDP_DIRECTION_SENDRECV, "a=sendonly", false},
                      HoldCase{"SendOnly", false, CC_SDP_DIRECTION_SENDONLY, "a=sendonly", false},
                      HoldCase{"RecvOnly", false, CC_SDP_DIRECTION_RECVONLY, "a=inactive", false},
                      HoldCase{"Inactive", false, CC_SDP_DIRECTION_INACTIVE, "a=inactive", false},
                      HoldCase{"Rfc2543SendRecv", true, CC_SDP_DIRECTION_SENDRECV, "a=inactive", true},
                      HoldCase{"Rfc2543RecvOnly", true, CC_SDP_DIRECTION_RECVONLY, "a=inactive", true}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST_F(LocalSdp, OptionsAnswerListsTheAudioFormatsOnAPortZeroLine) {
  sdp_src_dest_pair_t* pair = nullptr;
  gsmsdp_create_options_sdp(&pair);
  ASSERT_NE(pair, nullptr);
  uint32_t length = 0;
  char* text = sipsdp_write_to_buf(pair, &length);
  // The text is copied by its length before the buffer is freed; buffer and pair are released
  // separately.
  const std::string sdp(text, length);
  zpr_free(text);
  sipsdp_free(&pair);
  EXPECT_NE(sdp.find("m=audio 0 RTP/AVP 0 8 101\r\n"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("c=IN IP4 127.0.0.1\r\n"), std::string::npos) << sdp;
  EXPECT_EQ(sdp.find("m=video"), std::string::npos);
  EXPECT_EQ(sdp.find("a=crypto"), std::string::npos);
}

TEST_F(LocalSdp, OptionsAnswerAtSecurityLevelTwoOffersSrtpAndListsEnabledVideo) {
  // The security level turns the profile into RTP/SAVP. Video needs both the codec bit and native
  // support, and all three settings precede the creation of the SDP.
  set_security_level(2);
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  sdp_src_dest_pair_t* pair = nullptr;
  gsmsdp_create_options_sdp(&pair);
  ASSERT_NE(pair, nullptr);
  uint32_t length = 0;
  char* text = sipsdp_write_to_buf(pair, &length);
  const std::string sdp(text, length);
  zpr_free(text);
  sipsdp_free(&pair);
  EXPECT_NE(sdp.find("m=audio 0 RTP/SAVP 0 8 101\r\n"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("m=video 0 RTP/SAVP 97\r\n"), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("a=rtpmap:97 H264/90000"), std::string::npos) << sdp;
}

TEST_F(LocalSdp, VideoOfABranchServerCallGetsNoLine) {
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  {
    TestCall call = new_call();
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    // With the default mode the same video settings do produce a line, so its absence further down
    // is due to set_cc_mode alone.
    EXPECT_NE(local_sdp(call).find("m=video"), std::string::npos);
  }
  set_cc_mode(1);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  EXPECT_EQ(local_sdp(call).find("m=video"), std::string::npos) << local_sdp(call);
  EXPECT_EQ(call.dcb->media_list.count, 1u);
}

TEST_F(LocalSdp, MulticastMeans225To239) {
  struct {
    uint32_t address;
    bool multicast;
  } cases[] = {{0xE0010203u, false}, {0xE1000001u, true}, {0xEFFFFFFFu, true}, {0xF0000001u, false}, {0x7F000001u, false}};
  for (const auto& c : cases) {
    zpr_ip_addr_t address = {};
    address.type = ZPR_IP_ADDR_IPV4;
    address.u.ip4 = c.address;
    EXPECT_EQ(gsmsdp_is_multicast_address(&address) != FALSE, c.multicast) << std::hex << c.address;
  }
}

TEST_F(LocalSdp, EncodedBodyIsOneSessionSdpPart) {
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  cc_msg_body_info_t body = {};
  ASSERT_EQ(gsmsdp_encode_sdp_and_update_version(call.dcb, &body), CC_CAUSE_OK);
  EXPECT_EQ(body.num_parts, 1u);
  EXPECT_EQ(body.parts[0].content_type, cc_content_type_SDP);
  EXPECT_EQ(body.parts[0].content_disposition.disposition, 2u);
  // The length leaves out the terminating zero, which the body must still have for strlen to work.
  EXPECT_EQ(body.parts[0].body_length, strlen(body.parts[0].body));
  cc_free_msg_body_parts(&body);
  EXPECT_EQ(gsmsdp_encode_sdp(call.dcb->sdp, nullptr), CC_CAUSE_ERROR);
}

}  // namespace
}  // namespace gsmtest
