// Offer and answer negotiation: causes 0/21/26, port-0 lines that keep the order of the lines,
// directions, addresses (unresolvable names, c=0.0.0.0, multicast), ANAT validation, a line
// added in an answer, and offers without SDP.

#include <string>

#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

// Plays the remote side of a negotiation: a test passes SDP text to offer() or answer() and
// compares the returned cause, the local SDP and the media entries. An offer is given to an
// incoming call directly, whereas an answer needs a local offer made earlier on the same call. The
// cause speaks for the call's audio, so a refused video line can go with CC_CAUSE_OK. Refused
// lines stay in the SDP with port 0, because both sides match lines by position. Codec, security
// and look-up settings are made before the negotiation that depends on them.
class Negotiate : public GsmMediaTest {
 protected:
  // The codec bit alone is not enough, native support must be reported as well. Call it before the
  // SDP is built or the offer is negotiated.
  void enable_video() {
    vcm().video_codec_mask = 1 << 7;
    cc_media_update_native_video_support(TRUE);
  }
};

// The 3 covers "m=" and the space after the media name: for "m=audio 49170" the number starts at 5
// + 3 = 8, and stoi stops at the next space. A missing line gives -1, which differs from a refused
// line's 0.
int port_of(const std::string& sdp, const std::string& media) {
  const size_t at = sdp.find("m=" + media + " ");
  return at == std::string::npos ? -1 : std::stoi(sdp.substr(at + media.size() + 3));
}

TEST_F(Negotiate, CapturedPlainOfferIsAnsweredWithPcmuAndTelephoneEvent) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  const std::string offered = fixture("offer_plain_audio.sdp");
  ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  ASSERT_NE(audio, nullptr);
  // The answer names our own receiving port with the agreed formats, while dest_port below keeps
  // the port of the offer.
  EXPECT_NE(sdp.find("m=audio " + std::to_string(audio->src_port) + " RTP/AVP 0 101\r\n"), std::string::npos) << sdp;
  EXPECT_TRUE(level_has(sdp, 1, "a=rtpmap:101 telephone-event/8000")) << sdp;
  EXPECT_TRUE(level_has(sdp, 1, "a=sendrecv"));
  EXPECT_EQ(audio->payload, 0);
  EXPECT_EQ(audio->avt_payload, 101);
  EXPECT_EQ(audio->packetization_period, 20);
  EXPECT_EQ(audio->dest_port, port_of(offered, "audio"));
  const VcmCall address = vcm().last("vcmTxSetAddress");
  EXPECT_EQ(address.port, port_of(offered, "audio"));
  EXPECT_EQ(address.address.u.ip4, 0x7F000001u);
  EXPECT_EQ(call.dcb->remote_sdp_present, 1);
}

TEST_F(Negotiate, VideoWithoutCommonCodecIsRefusedWhileAudioIsUp) {
  enable_video();
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, fixture("offer_plain_audio_video.sdp")), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  // The refused line repeats the offered format 96 although it is not supported, since an m= line
  // needs a format even with port 0.
  EXPECT_NE(sdp.find("m=video 0 RTP/AVP 96\r\n"), std::string::npos) << sdp;
  EXPECT_LT(sdp.find("m=audio"), sdp.find("m=video"));
  fsmdef_media_t* video = gsmsdp_find_media_by_level(call.dcb, 2);
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->unsupported);
  // Until this call the refused video keeps its entry, flagged unsupported, at level 2. Afterwards
  // audio alone remains and no attribute record is left allocated.
  EXPECT_TRUE(gsmsdp_remove_unsupported_local_sdp_media(call.dcb));
  EXPECT_EQ(call.dcb->media_list.count, 1u);
  EXPECT_EQ(vcm().live_attribute_records, 0);
}

// A cause depends on why audio failed: an audio line without a shared codec is a payload mismatch,
// a refused or absent one is no media. Payload 18 fails because the default offer has just 0, 8
// and 101.
TEST_F(Negotiate, AnswerCausesByWhatTheAudioLineGot) {
  struct {
    const char* name;
    std::string answer;
    int cause;
  } cases[] = {
      {"codec agreed", remote_sdp({"m=audio 49170 RTP/AVP 8", "a=rtpmap:8 PCMA/8000"}), CC_CAUSE_OK},
      {"no common audio codec", remote_sdp({"m=audio 49170 RTP/AVP 18", "a=rtpmap:18 G729/8000"}),
       CC_CAUSE_PAYLOAD_MISMATCH},
      {"audio refused", remote_sdp({"m=audio 0 RTP/AVP 0"}), CC_CAUSE_NO_MEDIA},
      {"no audio line", remote_sdp({"m=video 49172 RTP/AVP 97", "a=rtpmap:97 H264/90000"}), CC_CAUSE_NO_MEDIA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh call with its own offer, as an answer changes the state of the call.
    TestCall call = new_call();
    ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
    EXPECT_EQ(answer(call, c.answer), c.cause);
  }
}

TEST_F(Negotiate, ALineTheAnswerAddsIsRefusedAndTheRestNegotiated) {
  enable_video();
  // Turning the video capability off keeps video out of our offer although the codec exists, so
  // the answer's second line matches nothing we sent.
  cc_media_update_video_cap(FALSE);
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  ASSERT_EQ(call.dcb->media_list.count, 1u);
  const int cause = answer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97",
                                             "a=rtpmap:97 H264/90000"}));
  EXPECT_EQ(cause, CC_CAUSE_OK);
  // The added line gets port 0 in the SDP but no media entry, and audio is negotiated as usual.
  EXPECT_EQ(call.dcb->media_list.count, 1u);
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->dest_port, 49170);
  EXPECT_NE(local_sdp(call).find("m=video 0 "), std::string::npos) << local_sdp(call);
}

// The first video line takes the CC_VIDEO_1 capability at level 2. The one at level 3 cannot share
// it, although it offers the same codec.
TEST_F(Negotiate, SecondMainVideoLineCountsAsPresentation) {
  enable_video();
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "m=video 49172 RTP/AVP 97", "a=rtpmap:97 H264/90000",
                                    "m=video 49174 RTP/AVP 97", "a=rtpmap:97 H264/90000"})),
            CC_CAUSE_OK);
  const fsmdef_media_t* main = gsmsdp_find_media_by_level(call.dcb, 2);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->cap_index, CC_VIDEO_1);
  EXPECT_FALSE(main->unsupported);
  // Presentation is not enabled: the second line finds no capability and is refused.
  const std::string sdp = local_sdp(call);
  EXPECT_EQ(lines_of_level(sdp, 3).front(), "m=video 0 RTP/AVP 97") << sdp;
  const fsmdef_media_t* second = gsmsdp_find_media_by_level(call.dcb, 3);
  // Either outcome is accepted here: no entry for the line at all, or one flagged unsupported.
  EXPECT_TRUE(!second || second->unsupported);
}

// A non-zero result means failure, so the output address is left unwritten.
int unresolvable(const char*, zpr_ip_addr_t*) { return 4; }

TEST_F(Negotiate, HostNameThatDoesNotResolveRefusesTheLine) {
  gsmsdp_set_lookup(unresolvable);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // The session address serves the sole audio line. Without it no audio is left, hence no media,
  // yet the line is still answered with port 0.
  EXPECT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0"}, "media.example.invalid")), CC_CAUSE_NO_MEDIA);
  EXPECT_NE(local_sdp(call).find("m=audio 0 RTP/AVP 0\r\n"), std::string::npos) << local_sdp(call);
}

TEST_F(Negotiate, NullAddressAnswersInactive) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // The null address outweighs the sendrecv attribute beside it. The line is still accepted, as
  // the peer is on hold and has not refused audio.
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", "a=sendrecv"}, "0.0.0.0")), CC_CAUSE_OK);
  EXPECT_TRUE(level_has(local_sdp(call), 1, "a=inactive")) << local_sdp(call);
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->direction, CC_SDP_DIRECTION_INACTIVE);
}

TEST_F(Negotiate, MulticastIsTakenOnlyForReceiving) {
  {
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
    EXPECT_EQ(offer(call, remote_sdp({"m=audio 20000 RTP/AVP 0", "a=sendrecv"}, "239.1.1.1")), CC_CAUSE_NO_MEDIA);
    EXPECT_NE(local_sdp(call).find("m=audio 0 RTP/AVP 0"), std::string::npos);
  }
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // For multicast, recvonly is kept in the answer instead of being mirrored to sendonly as for a
  // unicast peer. The line also repeats the group address and port 20000 in place of a local port.
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 20000 RTP/AVP 0", "a=recvonly"}, "239.1.1.1")), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_NE(sdp.find("m=audio 20000 RTP/AVP 0"), std::string::npos) << sdp;
  EXPECT_TRUE(level_has(sdp, 1, "c=IN IP4 239.1.1.1")) << sdp;
  EXPECT_TRUE(level_has(sdp, 1, "a=recvonly")) << sdp;
  const fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  EXPECT_TRUE(audio->is_multicast);
  EXPECT_EQ(audio->multicast_port, 20000);
}

TEST_F(Negotiate, AnatGroupOfThreeLinesEndsTheNegotiationBeforeAnyLine) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  EXPECT_EQ(offer(call, remote_sdp({"a=group:ANAT 1 2 3", "m=audio 49170 RTP/AVP 0", "a=mid:1",
                                    "m=audio 49172 RTP/AVP 0", "a=mid:2", "m=audio 49174 RTP/AVP 0", "a=mid:3"})),
            CC_CAUSE_NO_MEDIA);
  // The audio lines would be acceptable by themselves, but the group is checked first, so not even
  // one entry has been created.
  EXPECT_EQ(call.dcb->media_list.count, 0u);
}

TEST_F(Negotiate, OfferWithoutSdpAnswersWithAnOfferAndAwaitsTheAnswer) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // With null SDP the call makes the offer itself and sets delayed_offer; the flag tells that the
  // next SDP from the peer is an answer, and that answer clears it.
  ASSERT_EQ(gsmsdp_negotiate_offer_sdp(call.fcb, nullptr, TRUE), CC_CAUSE_OK);
  EXPECT_EQ(call.dcb->delayed_offer, 1);
  ASSERT_NE(gsmsdp_find_audio_media(call.dcb), nullptr);
  ASSERT_EQ(answer(call, remote_sdp({"m=audio 49170 RTP/AVP 0"})), CC_CAUSE_OK);
  EXPECT_EQ(call.dcb->delayed_offer, 0);
  // A re-offer without SDP refreshes the local SDP from the capabilities.
  ASSERT_EQ(gsmsdp_negotiate_offer_sdp(call.fcb, nullptr, FALSE), CC_CAUSE_OK);
  EXPECT_EQ(call.dcb->delayed_offer, 1);
  EXPECT_NE(local_sdp(call).find("m=audio "), std::string::npos);
}

TEST_F(Negotiate, RefusedLinesKeepTheirPlaceInTheAnswer) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // One line is usable and the rest are refused for different reasons: unsupported media types at
  // levels 1 and 3, and a port the peer already set to 0 at level 4.
  ASSERT_EQ(offer(call, remote_sdp({"m=message 9 TCP/MSRP *", "m=audio 49170 RTP/AVP 0", "m=image 49174 udptl t38",
                                    "m=video 0 RTP/AVP 97"})),
            CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_EQ(lines_of_level(sdp, 1).front(), "m=message 0 TCP/MSRP *") << sdp;
  EXPECT_EQ(lines_of_level(sdp, 2).front().rfind("m=audio ", 0), 0u) << sdp;
  EXPECT_NE(lines_of_level(sdp, 2).front(), "m=audio 0 RTP/AVP 0");
  EXPECT_EQ(lines_of_level(sdp, 3).front(), "m=image 0 udptl t38") << sdp;
  EXPECT_EQ(lines_of_level(sdp, 4).front(), "m=video 0 RTP/AVP 97") << sdp;
  // The level is the position among the m= lines, so audio keeps 2 although nothing before it was
  // accepted.
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->level, 2);
}

TEST_F(Negotiate, RtpSavpfOfferIsRefused) {
  // Secure media is enabled, so the refusal comes from the SAVPF profile and not from missing
  // SRTP. The answer repeats the offered profile.
  set_security_level(2);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  EXPECT_EQ(offer(call, fixture("offer_savpf.sdp")), CC_CAUSE_NO_MEDIA);
  EXPECT_NE(local_sdp(call).find("m=audio 0 RTP/SAVPF 0\r\n"), std::string::npos) << local_sdp(call);
}

struct DirectionCase {
  const char* name;
  const char* remote;
  bool held;
  const char* local;
};

class AnswerDirection : public GsmMediaTest, public ::testing::WithParamInterface<DirectionCase> {};

// The hold comes from the call's state, here set when the call is created, and not from the offer.
TEST_P(AnswerDirection, LocalDirectionFollowsTheRemoteOneAndTheHold) {
  const DirectionCase& c = GetParam();
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING, c.held ? FSMDEF_S_HOLDING : FSMDEF_S_CONNECTED);
  ASSERT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0", c.remote})), CC_CAUSE_OK);
  EXPECT_TRUE(level_has(local_sdp(call), 1, c.local)) << local_sdp(call);
}

// The remote direction is mirrored first, then a hold takes away receiving. Remote sendonly
// mirrors to recvonly, so under hold it ends as inactive; remote recvonly mirrors to sendonly and
// is unchanged by the hold.
INSTANTIATE_TEST_SUITE_P(
    Negotiate, AnswerDirection,
    ::testing::Values(DirectionCase{"SendRecv", "a=sendrecv", false, "a=sendrecv"},
                      DirectionCase{"SendOnly", "a=sendonly", false, "a=recvonly"},
                      DirectionCase{"RecvOnly", "a=recvonly", false, "a=sendonly"},
                      DirectionCase{"Inactive", "a=inactive", false, "a=inactive"},
                      DirectionCase{"HeldSendRecv", "a=sendrecv", true, "a=sendonly"},
                      DirectionCase{"HeldSendOnly", "a=sendonly", true, "a=inactive"},
                      DirectionCase{"HeldRecvOnly", "a=recvonly", true, "a=sendonly"}),
    [](const ::testing::TestParamInfo<DirectionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gsmtest
