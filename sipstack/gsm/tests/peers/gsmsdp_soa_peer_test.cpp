// The phone's offer/answer against sofia-sip's offer/answer engine (soa) in both roles: soa's
// offers of RFC 3264's examples, a codec mismatch, a sendonly hold and a multicast stream are
// answered by the phone, and soa takes the phone's answers; the phone's offers (initial and
// hold) are answered by soa, and the phone takes soa's answers. m= lines stay in order, a
// refused line keeps its place with port 0, and codecs and directions are what the
// negotiation rules say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/peers/sofia_peer.h"

namespace gsmtest {
namespace {

using sofiapeer::Session;

/// The m= lines of an SDP, in order.
std::vector<std::string> media_lines(const std::string& sdp) {
  std::vector<std::string> out;
  // The first search matches a bare "m=", the later ones the line break before it, so a match at
  // '\n' has its line start one character further on. Setting at to start and searching from at +
  // 1 keeps a line from being found twice. An SDP without an m= line gives an empty vector.
  for (size_t at = sdp.find("m="); at != std::string::npos; at = sdp.find("\nm=", at + 1)) {
    const size_t start = sdp[at] == '\n' ? at + 1 : at;
    // When no CRLF follows, find returns npos and the oversized count lets substr run to the end
    // of the text.
    out.push_back(sdp.substr(start, sdp.find("\r\n", start) - start));
    at = start;
  }
  return out;
}

// Payload types 0, 31 and 32 on three lines; the phone is expected to accept only the first, and
// its answer must still hold three lines.
const char kAudioVideoUser[] =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=audio 49170 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
    "m=video 51372 RTP/AVP 31\r\na=rtpmap:31 H261/90000\r\n"
    "m=video 53000 RTP/AVP 32\r\na=rtpmap:32 MPV/90000\r\n";

// Each test pairs one soa Session with one TestCall and passes SDP text between them, so each side
// reads only what the other encoded.
class SoaPeer : public GsmMediaTest {
 protected:
  static std::string user(const std::string& media) {
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n" + media;
  }
};

TEST_F(SoaPeer, BasicExchangeOfAudioAndTwoVideoLinesKeepsTheOrderAndRefusesTheVideo) {
  Session soa(kAudioVideoUser);
  const std::string offered = soa.offer();
  ASSERT_EQ(media_lines(offered).size(), 3u) << offered;
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
  const std::string answered = encode(call);
  const std::vector<std::string> lines = media_lines(answered);
  ASSERT_EQ(lines.size(), 3u) << answered;
  EXPECT_EQ(lines[0].rfind("m=audio ", 0), 0u);
  // A port other than 0 is what marks the audio as accepted; the number itself is left open.
  EXPECT_NE(lines[0], "m=audio 0 RTP/AVP 0");
  // The last ten characters are compared, so payload type 0 must be the only format left on the
  // line.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 10), " RTP/AVP 0") << answered;
  // rfind with position 0 is a prefix test. It stops after the profile, so the formats of a
  // refused line are not checked.
  EXPECT_EQ(lines[1].rfind("m=video 0 RTP/AVP", 0), 0u) << answered;
  EXPECT_EQ(lines[2].rfind("m=video 0 RTP/AVP", 0), 0u) << answered;
  EXPECT_TRUE(soa.take(answered)) << answered;
  EXPECT_EQ(soa.audio(), sofiapeer::kSendRecv);
}

/// The formats of the m= line of a level, from sofia-sip's reading (strict).
std::vector<int> formats_of(const std::string& sdp, size_t index) {
  // An index past the last line gives an empty list, so a missing line fails the caller's
  // comparison instead of being read out of bounds.
  std::string error;
  const std::vector<sofiapeer::MediaLine> lines = sofiapeer::parse_strict(sdp, &error);
  EXPECT_EQ(error, "") << sdp;
  return index < lines.size() ? lines[index].formats : std::vector<int>{};
}

// A missing line comes back as a default MediaLine, whose empty mode and false rejected flag make
// the callers' expectations fail.
sofiapeer::MediaLine line_of(const std::string& sdp, size_t index) {
  std::string error;
  const std::vector<sofiapeer::MediaLine> lines = sofiapeer::parse_strict(sdp, &error);
  EXPECT_EQ(error, "") << sdp;
  return index < lines.size() ? lines[index] : sofiapeer::MediaLine{};
}

TEST_F(SoaPeer, OneOfSeveralCodecsIsChosenAndTheInactiveOfferAnsweredInactive) {
  Session soa(user("m=audio 62986 RTP/AVP 0 4 18\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:4 G723/8000\r\n"
                   "a=rtpmap:18 G729/8000\r\na=inactive\r\n"));
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, soa.offer()), CC_CAUSE_OK);
  const std::string answered = encode(call);
  // Of the offered 0, 4 and 18 only 0 may remain in the answer.
  EXPECT_EQ(formats_of(answered, 0), std::vector<int>{0}) << answered;
  EXPECT_EQ(line_of(answered, 0).mode, "inactive") << answered;
  EXPECT_TRUE(soa.take(answered)) << soa.error();
  EXPECT_EQ(soa.audio(), sofiapeer::kInactive);
}

TEST_F(SoaPeer, TelephoneEventOfTheOfferIsAnsweredWithItsPayloadType) {
  Session soa(user("m=audio 49170 RTP/AVP 8 0 96\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"
                   "a=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-15\r\n"));
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, soa.offer()), CC_CAUSE_OK);
  const std::string answered = encode(call);
  const std::vector<int> formats = formats_of(answered, 0);
  ASSERT_EQ(formats.size(), 2u) << answered;
  // Either voice codec is a valid choice from an offer of 8 and 0, but the dynamic number 96 has
  // to come back unchanged behind it.
  EXPECT_TRUE(formats[0] == 0 || formats[0] == 8) << answered;
  EXPECT_EQ(formats[1], 96) << answered;
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->avt_payload, 96);
  EXPECT_TRUE(soa.take(answered)) << soa.error();
  EXPECT_EQ(soa.audio(), sofiapeer::kSendRecv);
}

TEST_F(SoaPeer, CodecMismatchIsRefused) {
  Session soa(user("m=audio 49170 RTP/AVP 4 18\r\na=rtpmap:4 G723/8000\r\na=rtpmap:18 G729/8000\r\n"));
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  // This is an EXPECT so that the refused line below is still examined if the cause differs.
  EXPECT_EQ(offer(call, soa.offer()), CC_CAUSE_PAYLOAD_MISMATCH);
  const std::string refused = local_sdp(call);
  EXPECT_TRUE(line_of(refused, 0).rejected) << refused;
}

TEST_F(SoaPeer, SendonlyHoldIsAnsweredRecvonlyAndTheResumeSendrecv) {
  Session soa(user("m=audio 49170 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"));
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, soa.offer()), CC_CAUSE_OK);
  // The first exchange has to be completed before the hold, which is a new offer within the same
  // soa session and the same call.
  ASSERT_TRUE(soa.take(encode(call))) << soa.error();
  soa.hold("audio");
  const std::string held = soa.offer();
  EXPECT_EQ(line_of(held, 0).mode, "sendonly") << held;
  ASSERT_EQ(offer(call, held, false), CC_CAUSE_OK);
  const std::string answered = encode(call);
  EXPECT_EQ(line_of(answered, 0).mode, "recvonly") << answered;
  EXPECT_TRUE(soa.take(answered)) << soa.error();
  // Activity is seen from soa's side: the phone answered recvonly, so soa is the one that sends.
  EXPECT_EQ(soa.audio(), sofiapeer::kSendOnly);
  // An empty media name lifts the hold, and the next offer is sendrecv again.
  soa.hold("");
  const std::string resumed = soa.offer();
  ASSERT_EQ(offer(call, resumed, false), CC_CAUSE_OK);
  const std::string answered_again = encode(call);
  EXPECT_EQ(line_of(answered_again, 0).mode, "sendrecv") << answered_again;
  EXPECT_TRUE(soa.take(answered_again)) << soa.error();
  EXPECT_EQ(soa.audio(), sofiapeer::kSendRecv);
}

TEST_F(SoaPeer, MulticastRecvonlyStreamIsAnsweredWithItsGroupAndDirection) {
  Session soa("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 239.1.2.3/127\r\nt=0 0\r\n"
              "m=audio 20000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=recvonly\r\n");
  const std::string offered = soa.offer();
  // Without this check the test could pass on to the phone an offer that had already lost the
  // group.
  ASSERT_EQ(line_of(offered, 0).address, "239.1.2.3") << offered;
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
  const std::string answered = encode(call);
  const sofiapeer::MediaLine audio = line_of(answered, 0);
  // For multicast the direction is not mirrored as it is for unicast: recvonly is answered with
  // recvonly, and the group address and port 20000 are repeated.
  EXPECT_EQ(audio.mode, "recvonly") << answered;
  EXPECT_EQ(audio.address, "239.1.2.3") << answered;
  EXPECT_EQ(audio.port, 20000u) << answered;
  EXPECT_TRUE(soa.take(answered)) << soa.error();
}

TEST_F(SoaPeer, SoaAnswersThePhonesOfferAndThePhoneTakesTheAnswer) {
  Session soa(user("m=audio 49170 RTP/AVP 8 0\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\n"));
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string answered = soa.answer(encode(call));
  // An empty string is how Session::answer reports failure, so soa's reason is printed here before
  // the phone is given anything.
  ASSERT_FALSE(answered.empty()) << soa.error();
  ASSERT_EQ(answer(call, answered), CC_CAUSE_OK) << answered;
  const fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  ASSERT_NE(audio, nullptr);
  // The phone has to settle on the first format of soa's answer, whichever of 8 and 0 that is.
  EXPECT_EQ(audio->payload, formats_of(answered, 0).at(0)) << answered;
  EXPECT_EQ(audio->direction, CC_SDP_DIRECTION_SENDRECV);
  EXPECT_EQ(soa.audio(), sofiapeer::kSendRecv);
}

TEST_F(SoaPeer, SoaAnswersThePhonesHoldRecvonly) {
  Session soa(user("m=audio 49170 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"));
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  ASSERT_EQ(answer(call, soa.answer(encode(call))), CC_CAUSE_OK);
  // The hold is set on every media entry after the first exchange, and encode() then produces the
  // second offer from the changed local SDP.
  for (fsmdef_media_t* media = call.dcb->media_list.head; media; media = media->next) {
    gsmsdp_set_local_hold_sdp(call.dcb, media);
  }
  const std::string answered = soa.answer(encode(call));
  EXPECT_EQ(line_of(answered, 0).mode, "recvonly") << answered;
  ASSERT_EQ(answer(call, answered), CC_CAUSE_OK) << answered;
  // Both sides describe one state: the phone holds as sendonly while soa, on the receiving end,
  // reports recvonly.
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->direction, CC_SDP_DIRECTION_SENDONLY);
  EXPECT_EQ(soa.audio(), sofiapeer::kRecvOnly);
}

TEST_F(SoaPeer, VideoSoaRefusesIsDroppedAndAudioKept) {
  // Video has to be enabled before the local SDP is created, as the offer needs a second line for
  // soa to refuse.
  vcm().video_codec_mask = 1 << 7;
  cc_media_update_native_video_support(TRUE);
  Session soa(user("m=audio 49170 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"));
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string offered = encode(call);
  ASSERT_EQ(line_of(offered, 1).media, "video") << offered;
  const std::string answered = soa.answer(offered);
  // soa's user SDP has audio only, yet its answer must keep two lines, the second one rejected.
  ASSERT_EQ(media_lines(answered).size(), 2u) << answered;
  EXPECT_TRUE(line_of(answered, 1).rejected) << answered;
  ASSERT_EQ(answer(call, answered), CC_CAUSE_OK) << answered;
  EXPECT_NE(gsmsdp_find_audio_media(call.dcb)->payload, RTP_NONE);
  EXPECT_EQ(soa.audio(), sofiapeer::kSendRecv);
}

TEST_F(SoaPeer, PhoneRefusesAnAnswerWithoutACommonCodec) {
  Session soa(user("m=audio 49170 RTP/AVP 9\r\na=rtpmap:9 G722/8000\r\n"));
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  const std::string answered = soa.answer(encode(call));
  ASSERT_FALSE(answered.empty()) << soa.error();
  // With no common codec soa still produces an answer, but one whose audio line is rejected; the
  // phone must then report some cause other than CC_CAUSE_OK.
  EXPECT_TRUE(line_of(answered, 0).rejected) << answered;
  EXPECT_NE(answer(call, answered), CC_CAUSE_OK) << answered;
}

}  // namespace
}  // namespace gsmtest
