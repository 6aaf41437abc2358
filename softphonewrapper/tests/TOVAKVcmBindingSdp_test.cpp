// The media binding's session-description attributes through the real SDP library: what it
// writes for video, presentation and BFCP lines, compared byte for byte with the built text,
// and what it reads back from a peer's description (H.264 parameters, bandwidths, BFCP roles).

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "media/src/bfcp/BfcpCallInfo.h"
#include "sipstack/sdp/tests/sdp_test_util.h"
#include "sipstack/sipstack/sdp_src_dest_pair.h"
#include "softphonewrapper/NegotiatedH264Attrs.h"
#include "softphonewrapper/tests/BindingRig.h"

namespace {

using namespace nuv::ecc;
using namespace nuv::ecc::softphone;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SaveArg;

const char kHead[] = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n";
const char kLines[] =
    "m=video 30000 RTP/AVP 97 126\r\nm=video 30002 RTP/AVP 97 126\r\nm=application 5070 UDP/BFCP *\r\n";

class VcmSdp : public sptest::BindingRig {
 protected:
  void SetUp() override {
    BindingRig::SetUp();
    sdp_result_code_e rc;
    local = sdp_parse_text(std::string(kHead) + kLines, &rc);
    ASSERT_EQ(rc, SDP_SUCCESS);
    pair.src_sdp = local.get();
  }

  /// The receive maximum the video termination reports for both stream types.
  void receiveMaximum(H264::LevelType level, int packetizationMode) {
    ON_CALL(terms, getRxMaxH264Capabilities(_)).WillByDefault([=](VideoStreamTypeEnum::VideoStreamType) {
      auto max = std::make_shared<H264VideoParametersImpl>();
      max->setLevel(level);
      max->setPacketizationMode(packetizationMode);
      max->setMaxRcmdNaluSize(packetizationMode == 1 ? 32000 : -1);
      return std::shared_ptr<H264VideoParameters>(max);
    });
  }

  void populate(vcm_media_cap_name_t mcap, int level, uint32_t codec) {
    binding().vcmPopulateAttribs(mcap, &pair, level, codec, static_cast<uint16_t>(codec), 1, 0, 7, nullptr);
  }

  /// The built description after its c= line (session b= lines, t= and the media).
  std::string built() {
    sdp_result_code_e rc;
    const std::string text = sdp_build_text(local.get(), &rc);
    EXPECT_EQ(rc, SDP_SUCCESS);
    const std::string c = "c=IN IP4 127.0.0.1\r\n";
    const size_t at = text.find(c);
    return at == std::string::npos ? text : text.substr(at + c.size());
  }

  /// A peer description for vcmCheckAttribs.
  void peer(const std::string& body) {
    sdp_result_code_e rc;
    remoteSdp = sdp_parse_text(std::string("v=0\r\no=- 2 2 IN IP4 127.0.0.2\r\ns=-\r\nc=IN IP4 127.0.0.2\r\n") + body,
                               &rc);
    ASSERT_EQ(rc, SDP_SUCCESS) << body;
    pair.dest_sdp = remoteSdp.get();
  }

  SdpPtr local;
  SdpPtr remoteSdp;
  sdp_src_dest_pair_t pair{nullptr, nullptr};
};

TEST_F(VcmSdp, MainVideoAndPresentationAttributes) {
  helper.rx = 1500000;
  populate(VCM_VIDEO_1, 1, 97);
  populate(VCM_VIDEO_1, 1, 126);
  populate(VCM_VIDEO_PRESENTATION, 2, 97);
  populate(VCM_VIDEO_PRESENTATION, 2, 126);
  EXPECT_EQ(built(),
            "b=AS:1500\r\n"
            "t=0 0\r\n"
            "m=video 30000 RTP/AVP 97 126\r\n"
            "b=TIAS:1500000\r\n"
            "a=fmtp:97 profile-level-id=42E01F;packetization-mode=0;level-asymmetry-allowed=1;max-fs=3601\r\n"
            "a=imageattr:97 recv [x=[32:1:1280],y=[18:1:720],par=1.7778,q=1.00]\r\n"
            "a=content:main\r\n"
            "a=label:11\r\n"
            "a=fmtp:126 profile-level-id=42E01F;packetization-mode=1;level-asymmetry-allowed=1;max-fs=3601;"
            "max-rcmd-nalu-size=32000\r\n"
            "a=imageattr:126 recv [x=[32:1:1280],y=[18:1:720],par=1.7778,q=1.00]\r\n"
            "m=video 30002 RTP/AVP 97 126\r\n"
            "b=TIAS:1500000\r\n"
            "a=fmtp:97 profile-level-id=42E01F;packetization-mode=0;level-asymmetry-allowed=1;max-fs=3601\r\n"
            "a=content:slides\r\n"
            "a=label:12\r\n"
            "a=fmtp:126 profile-level-id=42E01F;packetization-mode=1;level-asymmetry-allowed=1;max-fs=3601;"
            "max-rcmd-nalu-size=32000\r\n"
            "m=application 5070 UDP/BFCP *\r\n");
}

TEST_F(VcmSdp, LevelOneAndNoKnownRate) {
  receiveMaximum(H264::Level_1_0, 1);
  populate(VCM_VIDEO_1, 1, 126);
  // Level 1.0's own MaxFS is 99: one above it is what this side writes.
  EXPECT_EQ(built(),
            "b=AS:-1\r\n"
            "t=0 0\r\n"
            "m=video 30000 RTP/AVP 97 126\r\n"
            "b=TIAS:-1\r\n"
            "a=fmtp:126 profile-level-id=42E00A;packetization-mode=1;level-asymmetry-allowed=1;max-fs=100;"
            "max-rcmd-nalu-size=32000\r\n"
            "a=imageattr:126 recv [x=[32:1:192],y=[18:1:108],par=1.7778,q=1.00]\r\n"
            "a=content:main\r\n"
            "a=label:11\r\n"
            "m=video 30002 RTP/AVP 97 126\r\n"
            "m=application 5070 UDP/BFCP *\r\n");
}

TEST_F(VcmSdp, ModeZeroReceiveLimitWritesNothingForPayload126) {
  receiveMaximum(H264::Level_3_1, 0);
  helper.rx = 768000;
  populate(VCM_VIDEO_1, 1, 126);
  populate(VCM_VIDEO_1, 1, 97);
  EXPECT_EQ(built(),
            "b=AS:768\r\n"
            "t=0 0\r\n"
            "m=video 30000 RTP/AVP 97 126\r\n"
            "b=TIAS:768000\r\n"
            "a=fmtp:97 profile-level-id=42E01F;packetization-mode=0;level-asymmetry-allowed=1;max-fs=3601\r\n"
            "a=imageattr:97 recv [x=[32:1:1280],y=[18:1:720],par=1.7778,q=1.00]\r\n"
            "a=content:main\r\n"
            "a=label:11\r\n"
            "m=video 30002 RTP/AVP 97 126\r\n"
            "m=application 5070 UDP/BFCP *\r\n");
}

TEST_F(VcmSdp, H264OutsideTheWhitelistWritesNothing) {
  binding().setMediaCodecWhitelist({MediaCodec::G711});
  populate(VCM_VIDEO_1, 1, 97);
  EXPECT_EQ(built(), std::string("t=0 0\r\n") + kLines);
}

TEST_F(VcmSdp, BfcpLineAndItsRecord) {
  populate(VCM_APPLICATION_BFCP, 3, static_cast<uint32_t>(-1));
  BfcpCallInfo info;
  ASSERT_TRUE(bfcp->getBfcpCallInfo(7, info));
  EXPECT_EQ(info.floorId, 2);
  EXPECT_FALSE(info.server);
  EXPECT_EQ(built(), std::string("t=0 0\r\n") + kLines +
                         "a=floorctrl:c-s\r\n"
                         "a=confid:" + std::to_string(info.confId) + "\r\n"
                         "a=floorid:2 mstrm:12\r\n"
                         "a=userid:" + std::to_string(info.userId) + "\r\n"
                         "a=setup:actpass\r\n"
                         "a=connection:new\r\n");
  // A second offer reuses the identifiers already registered.
  SdpPtr again = std::move(local);
  sdp_result_code_e rc;
  local = sdp_parse_text(std::string(kHead) + kLines, &rc);
  pair.src_sdp = local.get();
  populate(VCM_APPLICATION_BFCP, 3, static_cast<uint32_t>(-1));
  BfcpCallInfo second;
  ASSERT_TRUE(bfcp->getBfcpCallInfo(7, second));
  EXPECT_EQ(second.confId, info.confId);
  EXPECT_EQ(second.userId, info.userId);
}

// A bandwidth line on the peer's video line caps what we send, read from the line's first b=:
// an explicit 0 (AS or TIAS) refuses the payload, any other value is recorded as it stands, and
// no line at all is recorded as 0 with no modifier. AS is in kbit/s, TIAS in bit/s; 1000 is
// accepted with either.
TEST_F(VcmSdp, PeerBandwidthZeroRefusesAnH264PayloadAndAnyOtherIsRecorded) {
  struct Case {
    const char* bandwidth;  // the media-level lines, "" none
    uint8_t accepted;
    int bw;
    int modifier;
  } cases[] = {
      {"", 1, 0, SDP_BW_MODIFIER_UNSUPPORTED},
      {"b=AS:0\r\n", 0, 0, 0},
      {"b=AS:999\r\n", 1, 999, SDP_BW_MODIFIER_AS},
      {"b=AS:1000\r\n", 1, 1000, SDP_BW_MODIFIER_AS},
      {"b=AS:1001\r\n", 1, 1001, SDP_BW_MODIFIER_AS},
      {"b=TIAS:0\r\n", 0, 0, 0},
      {"b=TIAS:999000\r\n", 1, 999000, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:1000000\r\n", 1, 1000000, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:1001000\r\n", 1, 1001000, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:999\r\n", 1, 999, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:1000\r\n", 1, 1000, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:1001\r\n", 1, 1001, SDP_BW_MODIFIER_TIAS},
      {"b=AS:384\r\nb=TIAS:320000\r\n", 1, 384, SDP_BW_MODIFIER_AS},
      {"b=AS:0\r\nb=TIAS:320000\r\n", 0, 0, 0},
      // Beyond what a value holds: the most it holds; beyond 64 bits: as without the line.
      {"b=AS:3000000\r\n", 1, 3000000, SDP_BW_MODIFIER_AS},
      {"b=AS:4294967295\r\n", 1, SDP_MAX_BW_VALUE, SDP_BW_MODIFIER_AS},
      {"b=TIAS:4294967295\r\n", 1, SDP_MAX_BW_VALUE, SDP_BW_MODIFIER_TIAS},
      {"b=TIAS:184467440737095516160\r\n", 1, 0, SDP_BW_MODIFIER_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bandwidth);
    peer(std::string("b=AS:2000\r\nt=0 0\r\nm=video 40000 RTP/AVP 126\r\n") + c.bandwidth +
         "a=fmtp:126 profile-level-id=42e01f;packetization-mode=1;max-fs=8160;max-mbps=245760;max-br=4000;"
         "level-asymmetry-allowed=1\r\n");
    void* record = reinterpret_cast<void*>(1);
    const uint8_t accepted = binding().vcmCheckAttribs(VCM_VIDEO_1, 126, &pair, 1, 1, &record, 0, 7);
    EXPECT_EQ(accepted, c.accepted);
    if (!accepted) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    const auto* attrs = static_cast<const NegotiatedH264Attrs*>(record);
    EXPECT_EQ(attrs->bw, c.bw);
    EXPECT_EQ(attrs->bw_modifier, c.modifier);
    EXPECT_EQ(attrs->profile_level_id, 0x42E01F);
    EXPECT_EQ(attrs->pack_mode, 1);
    EXPECT_EQ(attrs->max_fs, 8160);
    EXPECT_EQ(attrs->max_mbps, 245760);
    EXPECT_EQ(attrs->max_br, 4000);
    EXPECT_EQ(attrs->session_bw, 2000);
    EXPECT_EQ(attrs->session_bw_modifier, SDP_BW_MODIFIER_AS);
    EXPECT_TRUE(attrs->level_asymmetry_allowed);
    binding().vcmFreeMediaPtr(record);
  }
}

// The answer of a real user agent with an H.264 camera, as it sends it, and with the media-level
// b=AS:1000 that a proxy on the way adds: both are accepted with mode 0 at level 3.1.
TEST_F(VcmSdp, RealPeerAnswerWithOrWithoutAVideoBandwidthLineIsAccepted) {
  const std::string head =
      "v=0\r\no=- 3447969634 1995482142 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
      "a=tool:baresip 1.0.0\r\n"
      "m=audio 15872 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:101 telephone-event/8000\r\n"
      "a=fmtp:101 0-15\r\na=sendrecv\r\na=label:1\r\na=ssrc:3103620125 cname:sip:peer@127.0.0.1\r\n"
      "a=minptime:20\r\na=ptime:20\r\n"
      "m=video 13872 RTP/AVP 97\r\n";
  const std::string tail =
      "a=rtpmap:97 H264/90000\r\na=fmtp:97 packetization-mode=0;profile-level-id=42e01f\r\na=sendrecv\r\n"
      "a=label:2\r\na=ssrc:2292940114 cname:sip:peer@127.0.0.1\r\na=framerate:15.00\r\n"
      "a=rtcp-fb:* nack pli\r\na=content:main\r\n";
  struct Case {
    const char* bandwidth;
    int bw;
  } cases[] = {{"", 0}, {"b=AS:1000\r\n", 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bandwidth);
    sdp_result_code_e rc;
    remoteSdp = sdp_parse_text(head + c.bandwidth + tail, &rc);
    ASSERT_EQ(rc, SDP_SUCCESS);
    pair.dest_sdp = remoteSdp.get();
    void* record = nullptr;
    ASSERT_EQ(binding().vcmCheckAttribs(VCM_VIDEO_1, 97, &pair, 2, 1, &record, 0, 7), 1);
    ASSERT_NE(record, nullptr);
    const auto* attrs = static_cast<const NegotiatedH264Attrs*>(record);
    EXPECT_EQ(attrs->pack_mode, 0);
    EXPECT_EQ(attrs->profile_level_id, 0x42E01F);
    EXPECT_EQ(attrs->bw, c.bw);
    EXPECT_EQ(attrs->session_bw, 0);
    // The record started with: the video line's bandwidth is the far end's cap, in kbit/s.
    vcm_attrs_t streamAttrs = audioAttrs(VCM_NO_MIX);
    streamAttrs.video = record;
    std::shared_ptr<MediaParameters> sent;
    EXPECT_CALL(terms, txStart(7, 2, _, 13872, _, _)).WillOnce(DoAll(SaveArg<4>(&sent), Return(true)));
    EXPECT_EQ(binding().vcmTxStart(VCM_VIDEO_1, 7, 2, 7, (97u << 16) | 34, 0, nullptr, 0, &remote, 13872,
                                   VCM_NO_ENCRYPTION, nullptr, &streamAttrs),
              0);
    auto h264 = std::dynamic_pointer_cast<H264VideoParameters>(sent);
    ASSERT_TRUE(h264);
    EXPECT_EQ(h264->getBw(), static_cast<uint32_t>(c.bw));
    EXPECT_EQ(h264->getPacketizationMode(), 0);
    ::testing::Mock::VerifyAndClearExpectations(&terms);
    binding().vcmFreeMediaPtr(record);
  }
}

// The record keeps up to 115 characters of a peer's parameter sets, terminated.
TEST(NegotiatedRecord, ParameterSetsAreCutAt115Characters) {
  for (size_t length : {0, 1, 80, 114, 115, 116, 300}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    NegotiatedH264Attrs attrs;
    std::memset(&attrs, 0x5A, sizeof(attrs));  // no terminator of its own
    attrs.setSprop(text.c_str());
    EXPECT_EQ(std::string(attrs.sprop), text.substr(0, NegotiatedH264Attrs::kSpropMax));
  }
}

// Through the SDP library: a value it holds arrives whole; the library itself keeps fewer than
// 80 characters of a parameter, so a longer one reaches the binding already cut and the
// record's own limit of 115 is never met on this path.
TEST_F(VcmSdp, PeerParameterSetsAreCopiedTerminated) {
  const std::string longSets = "Z0LAH9oBQBboQAAAAwBAAAAPI8YMqA==,aM4G4g==" + std::string(120, 'B');
  peer("t=0 0\r\nm=video 40000 RTP/AVP 97\r\na=fmtp:97 profile-level-id=42e00a;sprop-parameter-sets=" + longSets +
       "\r\n");
  void* cut = nullptr;
  ASSERT_EQ(binding().vcmCheckAttribs(VCM_VIDEO_1, 97, &pair, 1, 1, &cut, 0, 7), 1);
  const std::string arrived = static_cast<NegotiatedH264Attrs*>(cut)->sprop;
  EXPECT_LT(arrived.size(), 80u);
  EXPECT_EQ(arrived, longSets.substr(0, arrived.size()));
  binding().vcmFreeMediaPtr(cut);

  const std::string sets = "Z0LAH9oBQBboQAAAAwBAAAAPI8YMqA==,aM4G4g==" + std::string(30, 'A');
  peer("t=0 0\r\nm=video 40000 RTP/AVP 97\r\na=fmtp:97 profile-level-id=42e00a;sprop-parameter-sets=" + sets + "\r\n");
  void* record = nullptr;
  ASSERT_EQ(binding().vcmCheckAttribs(VCM_VIDEO_1, 97, &pair, 1, 1, &record, 0, 7), 1);
  EXPECT_EQ(std::string(static_cast<NegotiatedH264Attrs*>(record)->sprop), sets);
  binding().vcmFreeMediaPtr(record);
  EXPECT_EQ(binding().vcmCheckAttribs(VCM_AUDIO_1, 0, &pair, 1, 1, &record, 0, 7), 0);
  EXPECT_EQ(record, nullptr);
}

TEST_F(VcmSdp, PeerFloorControlRoleDecidesWhoServes) {
  struct Case {
    const char* role;
    uint8_t accepted;
    bool server;
    bool adopted;  // the peer's confid, floorid and userid taken over
  } cases[] = {
      {"c-only", 1, true, false},
      {"s-only", 1, false, true},
      {"c-s", 1, false, false},
      {"c-only s-only c-s", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    BfcpCallInfo mine;
    mine.callHandle = 7;
    mine.confId = 5;
    mine.floorId = 2;
    mine.userId = 6;
    bfcp->addBfcpCall(mine);
    peer(std::string("t=0 0\r\nm=application 50000 UDP/BFCP *\r\na=floorctrl:") + c.role +
         "\r\na=confid:4242\r\na=floorid:9 mstrm:12\r\na=userid:77\r\n");
    void* record = nullptr;
    EXPECT_EQ(binding().vcmCheckAttribs(VCM_APPLICATION_BFCP, 0, &pair, 1, 1, &record, 0, 7), c.accepted);
    BfcpCallInfo after;
    ASSERT_TRUE(bfcp->getBfcpCallInfo(7, after));
    EXPECT_EQ(after.server, c.server);
    EXPECT_EQ(after.confId, c.adopted ? 4242u : 5u);
    EXPECT_EQ(after.floorId, c.adopted ? 9 : 2);
    EXPECT_EQ(after.userId, c.adopted ? 77 : 6);
    binding().vcmFreeMediaPtr(record);
    bfcp->removeBfcpCall(7);
  }
  // Without the call's record the line is refused.
  void* record = nullptr;
  EXPECT_EQ(binding().vcmCheckAttribs(VCM_APPLICATION_BFCP, 0, &pair, 1, 1, &record, 0, 7), 0);
}

}  // namespace
