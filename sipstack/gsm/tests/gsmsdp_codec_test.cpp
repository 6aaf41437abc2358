// Codec negotiation: which list leads, payload type numbers reused from the offer,
// telephone-event by the DTMF setting, iLBC modes, a re-offer that keeps the codec in use,
// video attributes the host refuses, and the far end's video bandwidth as the call's budget.

#include <string>

#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

class Codec : public GsmMediaTest {
 protected:
  fsmdef_media_t* audio(const TestCall& call) { return gsmsdp_find_audio_media(call.dcb); }
};

TEST_F(Codec, WhichListLeadsDecidesBetweenPcmaAndPcmu) {
  struct {
    const char* name;
    const char* preferred;  // "" none
    int codec;
  } cases[] = {
      {"offer order without a preferred codec", "", 8},
      {"preferred codec first locally", "g711ulaw", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.preferred[0]) set_text(CFGID_preferredCode, c.preferred);
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
    ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 8 0"})), CC_CAUSE_OK);
    EXPECT_EQ(audio(call)->payload, c.codec);
  }
}

TEST_F(Codec, DynamicH264PayloadOfTheOfferIsReusedInTheAnswer) {
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 96", "a=rtpmap:96 H264/90000",
                                    "a=fmtp:96 profile-level-id=42e01f"})),
            CC_CAUSE_OK);
  const fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->payload, 97);
  EXPECT_EQ(video->local_dynamic_payload, 96);
  EXPECT_EQ(video->remote_dynamic_payload, 96);
  EXPECT_EQ(video->profile_level, 0x42E01Fu);
  EXPECT_NE(video->video, nullptr);
  const std::string sdp = local_sdp(call);
  EXPECT_NE(sdp.find("m=video " + std::to_string(video->src_port) + " RTP/AVP 96\r\n"), std::string::npos) << sdp;
  EXPECT_TRUE(level_has(sdp, 2, "a=rtpmap:96 H264/90000")) << sdp;
}

TEST_F(Codec, TelephoneEventFollowsTheDtmfSetting) {
  struct {
    const char* name;
    const char* dtmf;
    const char* event_line;  // nullptr: the peer offers none
    int avt;
  } cases[] = {
      {"avt and offered", "avt", "a=rtpmap:101 telephone-event/8000", 101},
      {"avt and another number", "avt", "a=rtpmap:100 telephone-event/8000", 100},
      {"avt without the peer's", "avt", nullptr, RTP_NONE},
      {"none though offered", "none", "a=rtpmap:101 telephone-event/8000", RTP_NONE},
      {"avt_always without the peer's", "avt_always", nullptr, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_text(CFGID_dtmfOutofBand, c.dtmf);
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
    const std::string offered = c.event_line ? remote_sdp({"m=audio 49170 RTP/AVP 0 101 100", c.event_line})
                                             : remote_sdp({"m=audio 49170 RTP/AVP 0"});
    ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
    EXPECT_EQ(audio(call)->avt_payload, c.avt);
  }
}

TEST_F(Codec, IlbcModeNeverDropsBelowThePreviousOne) {
  vcm().audio_codec_mask = 1 << 5;  // iLBC besides G.711
  vcm().ilbc_mode = 30;
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 97", "a=rtpmap:97 iLBC/8000", "a=fmtp:97 mode=20"})),
            CC_CAUSE_OK);
  EXPECT_EQ(audio(call)->payload, GSMSDP_CODEC_ILBC);
  EXPECT_EQ(audio(call)->mode, 30);
  EXPECT_EQ(audio(call)->remote_dynamic_payload, 97);
}

TEST_F(Codec, PtimeOfTheOfferSetsThePacketPeriodAndTellsTheHost) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "a=ptime:30"})), CC_CAUSE_OK);
  EXPECT_EQ(audio(call)->packetization_period, 30);
  EXPECT_EQ(vcm().last("vcmRxUpdatePacketPeriod").value, 30);
}

TEST_F(Codec, ReofferOutsideTheLocalListKeepsTheCodecInUse) {
  vcm().audio_codec_mask = 1 | (1 << 4);  // G.711 and G.722
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 9"})), CC_CAUSE_OK);
  ASSERT_EQ(audio(call)->payload, GSMSDP_CODEC_G722);
  vcm().audio_codec_mask = 1;  // G.722 is no longer local
  EXPECT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 9"}), false), CC_CAUSE_OK);
  EXPECT_EQ(audio(call)->payload, GSMSDP_CODEC_G722);
  // An initial offer has no codec in use to keep.
  TestCall fresh = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  EXPECT_EQ(offer(fresh, remote_sdp({"m=audio 49170 RTP/AVP 9"})), CC_CAUSE_PAYLOAD_MISMATCH);
}

TEST_F(Codec, RefusedVideoAttributesCloseThePass) {
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  struct {
    const char* name;
    const char* first_fmtp;
    int payload;  // RTP_NONE: the line is refused
  } cases[] = {
      {"first acceptable", "a=fmtp:96 profile-level-id=42e01f", 97},
      {"first refused by the host", "a=fmtp:96 profile-level-id=58e01f", RTP_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
    // The second H.264 payload would be acceptable on its own.
    ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 96 98",
                                      "a=rtpmap:96 H264/90000", c.first_fmtp, "a=rtpmap:98 H264/90000"})),
              CC_CAUSE_OK);
    const fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
    ASSERT_NE(video, nullptr);
    if (c.payload == RTP_NONE) {
      EXPECT_TRUE(video->unsupported);
      EXPECT_NE(local_sdp(call).find("m=video 0 "), std::string::npos);
    } else {
      EXPECT_EQ(video->payload, c.payload);
      EXPECT_EQ(video->remote_dynamic_payload, 96);
    }
  }
}

// The far end's video bandwidth as the call's budget in bit/s, around each limit: AS and CT count
// kbit/s, so 2147484 of them are beyond 32 bits of bit/s; TIAS counts bit/s. A figure beyond
// what the budget holds is the most it holds (as much as the call allows), never a wrapped,
// negative or absent one; a number too long for 64 bits is a line ignored, the call goes on as
// without it; 0 stays 0.
TEST_F(Codec, AFarEndVideoBandwidthBecomesTheBudgetWithoutOverflow) {
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  const std::string beyond64 = "184467440737095516160";  // 2^64 * 10
  struct {
    std::string line;
    int32_t budget;
  } cases[] = {
      {"b=AS:2147483", 2147483000},       {"b=AS:2147484", SDP_MAX_BW_VALUE},
      {"b=AS:3000000", SDP_MAX_BW_VALUE}, {"b=AS:4294967295", SDP_MAX_BW_VALUE},
      {"b=AS:" + beyond64, GSMSDP_NO_BANDWIDTH},
      {"b=CT:2147483", 2147483000},       {"b=CT:2147484", SDP_MAX_BW_VALUE},
      {"b=CT:4294967295", SDP_MAX_BW_VALUE},
      {"b=CT:" + beyond64, GSMSDP_NO_BANDWIDTH},
      {"b=TIAS:2147483", 2147483},        {"b=TIAS:2147484", 2147484},
      {"b=TIAS:2147483648", SDP_MAX_BW_VALUE}, {"b=TIAS:4294967295", SDP_MAX_BW_VALUE},
      {"b=TIAS:18446744073709551615", SDP_MAX_BW_VALUE},
      {"b=TIAS:" + beyond64, GSMSDP_NO_BANDWIDTH},
      {"b=AS:0", 0},                      {"b=TIAS:0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TestCall call = new_call();
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    ASSERT_EQ(answer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97", c.line.c_str(),
                                       "a=rtpmap:97 H264/90000"})),
              CC_CAUSE_OK);
    const fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->payload, 97);
    EXPECT_EQ(video->bandwidth, c.budget);
  }
}

}  // namespace
}  // namespace gsmtest
