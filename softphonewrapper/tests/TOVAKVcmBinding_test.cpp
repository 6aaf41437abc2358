// The media binding against fakes of the terminations, the ringer and the policy helper, with
// the real BFCP manager's call records: payload and bandwidth maps, port ranges and their
// reuse, stream starts with their SRTP and H.264 parameters and every failure the stack can
// see, the ringer with two calls, tones, DTMF and key-frame requests.

#include <gmock/gmock.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/contract/AudioParameters.h"
#include "media/src/media/contract/EncryptionParameters.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "softphonewrapper/NegotiatedH264Attrs.h"
#include "softphonewrapper/TOVAKVcmBinding.h"
#include "softphonewrapper/tests/BindingRig.h"

namespace {

using namespace nuv::ecc;
using namespace nuv::ecc::softphone;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::SetArgReferee;
using sptest::BindingRig;

// A stack code carries the RTP payload number in its high 16 bits and the codec code in the low
// 16. The low half picks the media payload; the high half survives for codecs with a dynamic
// number. So 96 and 34 become 96 and 97, while 5 and 4 become plain 4. Codes 16, 17 and 200 all
// answer 1.
TEST(VcmPayloadMap, StackCodesBecomeMediaPayloads) {
  struct Case {
    int32_t stack;
    uint32_t media;
  } cases[] = {
      {(96 << 16) | 34, (96u << 16) | 97u},  // H.264 keeps its RTP number
      {4, 4},                                // G.711 µ-law
      {2, 2},
      {10, 11},                              // the codes from G.728 on map one up
      {11, 12},                              // the stack's G.729 is annex A to the engine
      {15, 16},
      {16, 1},
      {(102 << 16) | 39, (102u << 16) | 39u},  // iLBC keeps its RTP number
      {(5 << 16) | 4, 4},                      // static codecs drop the high half
      {80, 25},
      {17, 1},
      {200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    EXPECT_EQ(map_VCM_Media_Payload_type(c.stack), c.media);
  }
  // The way back from a media payload to a codec type, which the whitelist and the audio
  // parameters work with. Telephone events (RFC2833) are signalling carried over RTP and not an
  // audio codec, so they answer NONE.
  EXPECT_EQ(payloadToCodec(AudioPayloadType::G711ULAW64K), MediaCodec::G711);
  EXPECT_EQ(payloadToCodec(AudioPayloadType::G729ANNEXA), MediaCodec::G729A);
  EXPECT_EQ(payloadToCodec(AudioPayloadType::G7221_24K), MediaCodec::G7221_24);
  EXPECT_EQ(payloadToCodec(AudioPayloadType::RFC2833), MediaCodec::NONE);
}

// AS and CT values are already in kbit/s and pass through. The other modifiers are divided by 1000
// and cut, so TIAS 1999 gives 1 and modifier 4 with 500 gives 0. A TIAS value of -1 means unset
// and must come back as -1: plain integer division would make it 0.
TEST(VcmPayloadMap, BandwidthLinesInKbps) {
  struct Case {
    int modifier;
    int value;
    int kbps;
  } cases[] = {
      {SDP_BW_MODIFIER_AS, 384, 384}, {SDP_BW_MODIFIER_CT, 500, 500}, {SDP_BW_MODIFIER_TIAS, 1999, 1},
      {3, 2000, 2},                   {4, 500, 0},                    {SDP_BW_MODIFIER_TIAS, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modifier);
    EXPECT_EQ(bandwidthInKBps(static_cast<sdp_bw_modifier_e>(c.modifier), c.value), c.kbps);
  }
  // TIAS counts the media rate without IP and transport headers, whereas AS includes them; that is
  // the distinction this predicate draws.
  EXPECT_TRUE(isTransportIndependent(SDP_BW_MODIFIER_TIAS));
  EXPECT_FALSE(isTransportIndependent(SDP_BW_MODIFIER_AS));
}

class VcmPorts : public BindingRig {};

// With the policy on, two different inputs choose the range. If the stream already holds a port,
// the audio-only argument decides and the helper's direction is ignored (row two is INACTIVE and
// still moves). On a first allocation the helper's video direction decides and the audio-only
// argument is ignored (row four passes 1 and still gets 21000). No preference or no helper falls
// back to the plain audio range.
TEST_F(VcmPorts, AudioRangeFollowsPolicyHeldPortAndOfferedVideo) {
  binding().setAudioCallPortRange(20000, 20099);
  // The second pair, 21000 to 21099, is what audio uses in a video call. The first pair plays no
  // part here because only audio ports are allocated.
  binding().setVideoCallPortRange(30000, 30099, 21000, 21099);
  struct Case {
    const char* name;
    bool move;
    bool held;
    uint8_t audioOnly;
    bool helper;
    int direction;
    int low;
  } cases[] = {
      {"policy off", false, true, 0, true, CC_SDP_DIRECTION_SENDRECV, 20000},
      {"move to a video call", true, true, 0, true, CC_SDP_DIRECTION_INACTIVE, 21000},
      {"move to an audio call", true, true, 1, true, CC_SDP_DIRECTION_SENDRECV, 20000},
      {"first, receive-only video offered", true, false, 1, true, CC_SDP_DIRECTION_RECVONLY, 21000},
      {"first, no video preference", true, false, 0, true, CC_SDP_DIRECTION_NO_PREFERENCE, 20000},
      {"first, no helper", true, false, 0, false, CC_SDP_DIRECTION_SENDRECV, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    binding().setMoveAudioPortOnVideoCallPolicy(c.move);
    binding().setMediaBindingHelper(c.helper ? &helper : nullptr);
    helper.direction = c.direction;
    // The held port goes back through the reference argument and the result says whether one is
    // held. WillRepeatedly leaves the number of queries open, since not every row needs to ask.
    // Expectations are verified and cleared at the end of each pass so that no row can satisfy the
    // next one's.
    EXPECT_CALL(terms, getPort(7, 1, _)).WillRepeatedly(DoAll(SetArgReferee<2>(20002), Return(c.held)));
    int port = 0;
    // The range is matched exactly, so a wrong choice of range fails here and not just in the port
    // check below. The last argument is an output: for a low end of 21000 the fake hands back
    // 21002, which must reach the caller and the observer unchanged.
    EXPECT_CALL(terms, alloc(7, 1, c.low, c.low + 99, "127.0.0.1", 0, _))
        .WillOnce(DoAll(SetArgReferee<6>(c.low + 2), Return(true)));
    binding().vcmRxAllocPort(VCM_AUDIO_1, 7, 1, 7, c.audioOnly, 0, &port);
    EXPECT_EQ(port, c.low + 2);
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }
  // Events pile up over the six rows, one per allocation. Index 1 is therefore the move to a video
  // call, with port 21000 + 2.
  ASSERT_EQ(observer.events.size(), 6u);
  EXPECT_EQ(observer.events[1], "add call=7 stream=1 type=0 port=21002");
}

TEST_F(VcmPorts, FailedAllocationIsNeitherAnnouncedNorWritten) {
  EXPECT_CALL(terms, getPort(_, _, _)).WillRepeatedly(Return(false));
  // The fake returns false and also writes -1 into its output argument. A binding that passed the
  // caller's variable straight through would turn 1234 into -1, so the port may be copied out only
  // after success.
  EXPECT_CALL(terms, alloc(7, 1, _, _, _, 0, _)).WillOnce(DoAll(SetArgReferee<6>(-1), Return(false)));
  int port = 1234;
  binding().vcmRxAllocPort(VCM_AUDIO_1, 7, 1, 7, 1, 0, &port);
  EXPECT_EQ(port, 1234);
  EXPECT_TRUE(observer.events.empty());
}

// With an empty codec list the binding has no video to offer, and the BFCP line depends on the
// same condition. Both requests end early, leaving the caller's 5 in place and telling the
// observers nothing.
TEST_F(VcmPorts, VideoAndBfcpNeedVideoCodecs) {
  EXPECT_CALL(terms, getCodecList()).WillRepeatedly(Return(std::vector<MediaCodec::MediaCodecType>{}));
  // This is the eight-argument overload, a separate mock method from the seven-argument one that
  // the audio tests expect. An expectation on one says nothing about calls to the other.
  EXPECT_CALL(terms, alloc(_, _, _, _, _, _, _, _)).Times(0);
  int port = 5;
  binding().vcmRxAllocPort(VCM_VIDEO_1, 7, 2, 7, 0, 0, &port);
  binding().vcmRxAllocPort(VCM_APPLICATION_BFCP, 7, 4, 7, 0, 0, &port);
  EXPECT_EQ(port, 5);
  EXPECT_TRUE(observer.events.empty());
}

TEST_F(VcmPorts, BfcpPortZeroOpensTheDefaultPort) {
  int port = 0;
  binding().vcmRxAllocPort(VCM_APPLICATION_BFCP, 7, 4, 7, 0, 0, &port);
  EXPECT_EQ(port, BfcpManager::kDefaultPort);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"add call=7 stream=4 type=3 port=5070"}));
  // The open is given port 0 as well and reports 5070, the port settled by the allocation, through
  // its last argument. Starting from -1 shows that the value was really written.
  int opened = -1;
  EXPECT_EQ(binding().vcmRxOpen(VCM_APPLICATION_BFCP, 7, 4, 7, 0, nullptr, 0, &opened), 0);
  EXPECT_EQ(opened, 5070);
  binding().vcmRxReleasePort(VCM_APPLICATION_BFCP, 7, 4, 7, port);
}

// The lower end of a range counts as inside and the upper end as outside: 21000 is kept in a video
// call, but 20100 at the end of 20000 to 20100 asks for a new port. In the first two rows 25000
// fits neither audio range and the answer is still 0, so the policy and the media type are judged
// before any range.
TEST_F(VcmPorts, NewPortNeededJudgesTheHeldPortAgainstItsRange) {
  binding().setAudioCallPortRange(20000, 20100);
  binding().setVideoCallPortRange(30000, 30100, 21000, 21100);
  struct Case {
    const char* name;
    vcm_media_cap_name_t mcap;
    bool move;
    bool held;
    int port;
    uint8_t audioOnly;
    uint8_t needed;
  } cases[] = {
      {"policy off", VCM_AUDIO_1, false, true, 25000, 1, 0},
      {"not audio", VCM_VIDEO_1, true, true, 25000, 1, 0},
      {"nothing held", VCM_AUDIO_1, true, false, 0, 1, 1},
      {"audio-only call inside", VCM_AUDIO_1, true, true, 20050, 1, 0},
      {"audio-only call at the range end", VCM_AUDIO_1, true, true, 20100, 1, 1},
      {"video call, audio-only port", VCM_AUDIO_1, true, true, 20050, 0, 1},
      {"video call inside", VCM_AUDIO_1, true, true, 21000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    binding().setMoveAudioPortOnVideoCallPolicy(c.move);
    EXPECT_CALL(terms, getPort(7, 1, _)).WillRepeatedly(DoAll(SetArgReferee<2>(c.port), Return(c.held)));
    EXPECT_EQ(binding().vcmIsNewPortNeeded(c.mcap, 7, 1, 7, c.audioOnly), c.needed);
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }
}

// The group's primary audio stream and the call's BFCP record share one lifetime: both end when
// the primary audio stream's port is released. Releasing the video stream of the same group
// touches neither.
TEST_F(VcmPorts, ReleasingThePrimaryAudioStreamForgetsTheGroupAndTheBfcpRecord) {
  startAudioTx(1, VCM_NO_MIX);
  EXPECT_EQ(binding().getPrimaryAudioStream(7), 1);
  // No BFCP line is negotiated in this test, so the record is added by hand under handle 7, the
  // same call whose ports are released below.
  BfcpCallInfo info;
  info.callHandle = 7;
  bfcp->addBfcpCall(info);

  binding().vcmRxReleasePort(VCM_VIDEO_1, 7, 2, 7, 30000);
  EXPECT_EQ(binding().getPrimaryAudioStream(7), 1);
  EXPECT_TRUE(bfcp->getBfcpCallInfo(7, info));

  EXPECT_CALL(terms, release(7, 1)).WillOnce(Return(true));
  binding().vcmRxReleasePort(VCM_AUDIO_1, 7, 1, 7, 20000);
  // -1 means that no primary stream is recorded. From here on a mixed transmit in this group would
  // fail until a new unmixed stream has started.
  EXPECT_EQ(binding().getPrimaryAudioStream(7), -1);
  EXPECT_FALSE(bfcp->getBfcpCallInfo(7, info));
  EXPECT_EQ(observer.events.back(), "remove call=7 stream=1");
}

TEST_F(VcmPorts, BandwidthForSdp) {
  helper.rx = 1999999;
  // The -7 is a marker showing whether the modifier gets written. With 1 as second argument the
  // rate comes back as AS in kbit/s, 1999999 / 1000 cut to 1999. With 0, video gets it uncut as
  // TIAS in bit/s, while audio gets 0 and the modifier stays at -7.
  int modifier = -7;
  EXPECT_EQ(binding().vcmGetBandwidth(VCM_AUDIO_1, 1, &modifier, 0), 1999);
  EXPECT_EQ(modifier, SDP_BW_MODIFIER_AS);
  modifier = -7;
  EXPECT_EQ(binding().vcmGetBandwidth(VCM_AUDIO_1, 0, &modifier, 0), 0);
  EXPECT_EQ(modifier, -7);
  EXPECT_EQ(binding().vcmGetBandwidth(VCM_VIDEO_1, 0, &modifier, 0), 1999999);
  EXPECT_EQ(modifier, SDP_BW_MODIFIER_TIAS);
  EXPECT_EQ(binding().vcmGetModifiedBandwidthForCall(VCM_VIDEO_1), 1999999);
  // The helper's -1 stands for no known rate. Both calls answer 0 for it, so the -1 itself is not
  // handed on as a bandwidth.
  helper.rx = -1;
  EXPECT_EQ(binding().vcmGetBandwidth(VCM_VIDEO_1, 1, &modifier, 0), 0);
  EXPECT_EQ(binding().vcmGetModifiedBandwidthForCall(VCM_AUDIO_1), 0);
}

class VcmStreams : public BindingRig {};

// A result of 0 does not mean that media started. Suppressed media, a BFCP line without a record
// and a presentation stream all answer 0 although the terminations are not called; -1 is kept for
// requests that cannot be carried out, such as missing attributes, call handle 0, a missing key or
// an unknown capability.
TEST_F(VcmStreams, StartFailuresAsTheStackSeesThem) {
  vcm_attrs_t attrs = audioAttrs(VCM_NO_MIX);
  vcm_crypto_key_t key = goodKey();
  struct Case {
    const char* name;
    vcm_media_cap_name_t mcap;
    uint32_t call;
    bool allowed;
    const vcm_attrs_t* attrs;
    vcm_crypto_algorithmID algorithm;
    const vcm_crypto_key_t* key;
    int rx;
    int tx;
  } cases[] = {
      {"suppressed", VCM_AUDIO_1, 7, false, &attrs, VCM_NO_ENCRYPTION, nullptr, 0, 0},
      {"no attributes", VCM_AUDIO_1, 7, true, nullptr, VCM_NO_ENCRYPTION, nullptr, -1, -1},
      {"call handle 0", VCM_AUDIO_1, 0, true, &attrs, VCM_NO_ENCRYPTION, nullptr, -1, -1},
      {"SRTP without key", VCM_AUDIO_1, 7, true, &attrs, VCM_AES_CM_128_HMAC_SHA1_32, nullptr, -1, -1},
      {"capability above 3", static_cast<vcm_media_cap_name_t>(4), 7, true, &attrs, VCM_NO_ENCRYPTION, nullptr, -1,
       -1},
      {"BFCP without a record", VCM_APPLICATION_BFCP, 7, true, &attrs, VCM_NO_ENCRYPTION, nullptr, 0, 0},
      {"presentation only prepared", VCM_VIDEO_PRESENTATION, 7, true, &attrs, VCM_AES_CM_128_HMAC_SHA1_80, &key, 0, 0},
  };
  // Set once before the loop and not cleared inside it, so the ban on starting a termination
  // covers every row, including those that answer 0.
  EXPECT_CALL(terms, rxStart(_, _, _, _)).Times(0);
  EXPECT_CALL(terms, txStart(_, _, _, _, _, _)).Times(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    helper.allowed = c.allowed;
    EXPECT_EQ(binding().vcmRxStart(c.mcap, 7, 1, c.call, 4, nullptr, 20000, c.algorithm, c.key, c.attrs), c.rx);
    EXPECT_EQ(binding().vcmTxStart(c.mcap, 7, 1, c.call, 4, 184, nullptr, 20000, &remote, 40000, c.algorithm, c.key,
                                   c.attrs),
              c.tx);
  }
  // The last row's two starts left their parameters with the BFCP manager, one set for each
  // direction. Remote address and crypto suite (2 for the 80-bit tag) must already be complete
  // there, because the stack's start call has returned by then.
  ASSERT_TRUE(bfcp->getPresentationTxParameters());
  EXPECT_EQ(bfcp->getPresentationTxParameters()->remoteAddress, "192.168.1.20");
  EXPECT_EQ(bfcp->getPresentationRxParameters()->encryptionParameters->getSuite(), 2);
}

TEST_F(VcmStreams, NoHelperOrNoPrimaryStreamFailsTransmit) {
  // A mixed stream refers to its group's primary stream, so the order matters here. The first
  // attempt comes before any unmixed start and fails; after stream 1 has started unmixed, the same
  // call succeeds and carries 1 as its primary stream.
  vcm_attrs_t mixed = audioAttrs(VCM_MIX);
  EXPECT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, 2, 7, 4, 0, nullptr, 0, &remote, 40000, VCM_NO_ENCRYPTION, nullptr,
                                 &mixed),
            -1);  // no primary stream recorded for the group
  startAudioTx(1, VCM_NO_MIX);
  std::shared_ptr<MediaParameters> parameters;
  EXPECT_CALL(terms, txStart(7, 2, _, _, _, _)).WillOnce(DoAll(SaveArg<4>(&parameters), Return(true)));
  EXPECT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, 2, 7, 4, 0, nullptr, 0, &remote, 40000, VCM_NO_ENCRYPTION, nullptr,
                                 &mixed),
            0);
  EXPECT_EQ(std::dynamic_pointer_cast<AudioParameters>(parameters)->getPrimaryStreamId(), 1);
  // Without a helper even stream 1 cannot start transmitting, although the group's primary stream
  // is recorded by now.
  binding().setMediaBindingHelper(nullptr);
  EXPECT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, 1, 7, 4, 0, nullptr, 0, &remote, 40000, VCM_NO_ENCRYPTION, nullptr,
                                 &mixed),
            -1);
}

// AES-CM-128 takes a 16-byte key and a 14-byte salt, and the lengths must match exactly: 15 and
// 200 are refused alike, as is a 12-byte salt. Without encryption a supplied key is dropped, so
// the termination sees algorithm NONE with empty key and salt, and the suite reads 2.
TEST_F(VcmStreams, SrtpSuitesAndKeyLengths) {
  struct Case {
    const char* name;
    vcm_crypto_algorithmID algorithm;
    uint8_t keyLength;
    uint8_t saltLength;
    int result;
    Encryption::Algorithm media;
    int suite;
  } cases[] = {
      {"32-bit tag", VCM_AES_CM_128_HMAC_SHA1_32, 16, 14, 0, Encryption::AES_128_COUNTER, 1},
      {"80-bit tag", VCM_AES_CM_128_HMAC_SHA1_80, 16, 14, 0, Encryption::AES_128_COUNTER, 2},
      {"plain RTP ignores the key", VCM_NO_ENCRYPTION, 16, 14, 0, Encryption::NONE, 2},
      {"short key", VCM_AES_CM_128_HMAC_SHA1_32, 15, 14, -1, Encryption::NONE, 0},
      {"oversize key", VCM_AES_CM_128_HMAC_SHA1_80, 200, 14, -1, Encryption::NONE, 0},
      {"short salt", VCM_AES_CM_128_HMAC_SHA1_80, 16, 12, -1, Encryption::NONE, 0},
  };
  vcm_attrs_t attrs = audioAttrs(VCM_NO_MIX);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vcm_crypto_key_t key = goodKey();
    // Only the stated lengths change; the bytes stay those of the good key. The refusals therefore
    // come from the length check and not from the contents.
    key.key_len = c.keyLength;
    key.salt_len = c.saltLength;
    std::shared_ptr<EncryptionParameters> rx, tx;
    if (c.result == 0) {
      EXPECT_CALL(terms, rxStart(7, 1, _, _)).WillOnce(DoAll(SaveArg<3>(&rx), Return(true)));
      EXPECT_CALL(terms, txStart(7, 1, "192.168.1.20", 40000, _, _)).WillOnce(DoAll(SaveArg<5>(&tx), Return(true)));
    } else {
      // A refused key must stop the start before the termination is reached. Otherwise a stream
      // could run without the protection that was negotiated for it.
      EXPECT_CALL(terms, rxStart(_, _, _, _)).Times(0);
      EXPECT_CALL(terms, txStart(_, _, _, _, _, _)).Times(0);
    }
    EXPECT_EQ(binding().vcmRxStart(VCM_AUDIO_1, 7, 1, 7, 4, nullptr, 20000, c.algorithm, &key, &attrs), c.result);
    EXPECT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, 1, 7, 4, 0, nullptr, 20000, &remote, 40000, c.algorithm, &key, &attrs),
              c.result);
    if (c.result == 0) {
      // Both directions are checked alike, since receive and transmit starts each build their own
      // encryption parameters from the same stack key.
      for (const auto& e : {rx, tx}) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getAlgorithm(), c.media);
        EXPECT_EQ(e->getSuite(), c.suite);
        EXPECT_EQ(e->getKey().size(), c.media == Encryption::NONE ? 0u : 16u);
        EXPECT_EQ(e->getSalt().size(), c.media == Encryption::NONE ? 0u : 14u);
      }
    }
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }
}

// Rates are held in bit/s on the binding's side and reach the termination in kbit/s. Both settings
// arrive as 64, matching the helper's 64000 / 1000; the 32000 given with the policy is not the
// figure passed on here.
TEST_F(VcmStreams, AudioTransmitCarriesCodecAndPolicy) {
  helper.tx = 64000;
  binding().setFastNetworkAdaptationPolicy(true, 32000);
  EXPECT_CALL(terms, setFastNetworkAdaptationPolicy(7, true, 64)).WillOnce(Return(true));
  EXPECT_CALL(terms, setStartingTxBandwidth(7, 64)).WillOnce(Return(false));  // logged, not fatal
  std::shared_ptr<MediaParameters> parameters;
  EXPECT_CALL(terms, txStart(7, 1, "192.168.1.20", 40000, _, _)).WillOnce(DoAll(SaveArg<4>(&parameters), Return(true)));
  vcm_attrs_t attrs = audioAttrs(VCM_NO_MIX);
  // The high half is RTP number 0 and the low half is stack code 4, which maps to G.711 µ-law. The
  // DSCP value 184 travels as its own argument and must come out unchanged in the parameters.
  EXPECT_EQ(binding().vcmTxStart(VCM_AUDIO_1, 7, 1, 7, (0 << 16) | 4, 184, nullptr, 20000, &remote, 40000,
                                 VCM_NO_ENCRYPTION, nullptr, &attrs),
            0);
  auto audio = std::dynamic_pointer_cast<AudioParameters>(parameters);
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->getCodecType(), MediaCodec::G711);
  EXPECT_EQ(audio->getAudioPayloadType(), AudioPayloadType::G711ULAW64K);
  EXPECT_EQ(audio->getPackPeriod(), 20u);
  EXPECT_EQ(audio->getRfc2833PayloadType(), 101u);
  EXPECT_EQ(audio->getDscpTos(), 184);
  EXPECT_EQ(audio->getMixMode(), MixMode::NO_MIX);
  // An unmixed stream is its own primary, so stream 1 names itself. A mixed stream would carry the
  // id recorded for its group instead.
  EXPECT_EQ(audio->getPrimaryStreamId(), 1);
}

TEST_F(VcmStreams, VideoTransmitTowardsTheSameEngineAndItsSendMaximum) {
  NegotiatedH264Attrs negotiated{};
  // The last byte of the profile-level-id is the level times ten: 0x1F is 31, hence the Level 3.1
  // expected below.
  negotiated.profile_level_id = 0x42E01F;
  negotiated.pack_mode = 0;
  // Level 3.1 allows 3600 macroblocks per frame, and this engine advertises one more than the
  // level's own limit. That extra one is what identifies the far end, and it lifts the main video
  // from the negotiated mode 0 to mode 1 with 32000-byte NAL units.
  negotiated.max_fs = 3601;  // a far end on the same engine
  negotiated.bw_modifier = SDP_BW_MODIFIER_UNSUPPORTED;  // no video-line bandwidth
  negotiated.session_bw_modifier = SDP_BW_MODIFIER_TIAS;
  negotiated.session_bw = 2000000;
  vcm_attrs_t attrs = audioAttrs(VCM_NO_MIX);
  attrs.video = &negotiated;
  helper.txMax = 1500000;
  std::shared_ptr<MediaParameters> sent;
  // Two figures are in play: the far end's session line of 2000000 bit/s is reported to the
  // helper, and the helper's own answer of 1500000 is what limits the termination, as 1500 kbit/s.
  EXPECT_CALL(terms, setTxMaxBandwidth(7, 1500));
  EXPECT_CALL(terms, txStart(7, 2, _, _, _, _)).WillOnce(DoAll(SaveArg<4>(&sent), Return(true)));
  EXPECT_EQ(binding().vcmTxStart(VCM_VIDEO_1, 7, 2, 7, (126 << 16) | 34, 0, nullptr, 0, &remote, 40002,
                                 VCM_NO_ENCRYPTION, nullptr, &attrs),
            0);
  EXPECT_EQ(helper.reportedTxMax, 2000000);
  auto h264 = std::dynamic_pointer_cast<H264VideoParameters>(sent);
  ASSERT_TRUE(h264);
  EXPECT_EQ(h264->getPacketizationMode(), 1);
  EXPECT_EQ(h264->getMaxRcmdNaluSize(), 32000);
  EXPECT_EQ(h264->getPayloadType(), 126u);
  EXPECT_EQ(h264->getLevel(), H264::Level_3_1);

  // Presentation keeps the far end's mode and only reaches the BFCP manager.
  EXPECT_CALL(terms, isRemoteEndPointMavoBased(7)).WillRepeatedly(Return(true));
  // The send maximum still goes to the termination at this point, although the stream does not
  // start there. The one txStart expected above is for stream 2, so a start of stream 3 would fail
  // the test.
  EXPECT_CALL(terms, setTxMaxBandwidth(7, 1500));
  EXPECT_EQ(binding().vcmTxStart(VCM_VIDEO_PRESENTATION, 7, 3, 7, (97 << 16) | 34, 0, nullptr, 0, &remote, 40004,
                                 VCM_NO_ENCRYPTION, nullptr, &attrs),
            0);
  auto pending = bfcp->getPresentationTxParameters();
  ASSERT_TRUE(pending);
  EXPECT_EQ(std::dynamic_pointer_cast<H264VideoParameters>(pending->mediaParameters)->getPacketizationMode(), 0);
}

// The call's send maximum reaches the termination on every transmit start, audio and video,
// also when the far end sent no session bandwidth line: then it is the configured one, and only
// a call with neither keeps the termination's maximum unset. A signalled rate too large for
// bit/s in an int is held at the int's limit, never turned negative. The far end's video-line
// bandwidth goes with the video parameters in kbit/s: 0 only for no line, while a line that
// allows less than 1 kbit/s goes as 1, which leaves video no room.
TEST_F(VcmStreams, TransmitStartsGiveTheTerminationTheConfiguredOrSignalledMaximumAndTheFarEndVideoLine) {
  constexpr int kNone = SDP_BW_MODIFIER_UNSUPPORTED;
  constexpr int kAs = SDP_BW_MODIFIER_AS;
  constexpr int kTias = SDP_BW_MODIFIER_TIAS;
  struct Case {
    const char* what;
    vcm_media_cap_name_t capability;
    int sessionModifier;
    int sessionBw;  // 0 none
    int configured;  // the helper's effective maximum in bit/s, -1 none
    // Reported values are in bit/s. AS 3000000 would be 3000000000, beyond an int, and is held at
    // INT_MAX. The largest TIAS value is reported as 2147483000, that is 2147483 whole kbit/s
    // times 1000.
    int reported;    // what the helper is told, 0 nothing
    // -2 and -1 differ: -2 means that the termination must not be called at all, -1 that it is
    // called with an unset maximum. The latter happens when the far end did signal a rate but the
    // helper still answers -1.
    int maximumKbps;  // what the termination gets, -2 no call
    // Rows that leave out the last three fields stand for a far end without a video bandwidth
    // line, which the video parameters carry as 0.
    int mediaModifier = kNone;  // the far end's video line
    int mediaBw = 0;
    // Since 0 already means no line, a real line must never end up as 0. TIAS 999 divided by 1000
    // would do so and is raised to 1, as is an explicit 0.
    uint32_t farKbps = 0;  // what the video parameters carry
  } cases[] = {
      {"video, no line, configured", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000},
      {"audio, no line, configured", VCM_AUDIO_1, kAs, 0, 4000000, 0, 4000},
      {"video, no line, nothing configured", VCM_VIDEO_1, kAs, 0, -1, 0, -2},
      {"audio, no line, nothing configured", VCM_AUDIO_1, kAs, 0, -1, 0, -2},
      {"video, b=AS:2000", VCM_VIDEO_1, kAs, 2000, 2000000, 2000000, 2000},
      {"video, b=TIAS:1500000", VCM_VIDEO_1, kTias, 1500000, 1500000, 1500000, 1500},
      {"video, b=AS beyond an int of bit/s", VCM_VIDEO_1, kAs, 3000000, -1, INT_MAX, -1},
      {"video line b=AS:0", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kAs, 0, 1},
      {"video line b=AS:999", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kAs, 999, 999},
      {"video line b=AS:1000", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kAs, 1000, 1000},
      {"video line b=AS:1001", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kAs, 1001, 1001},
      {"video line b=TIAS:0", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, 0, 1},
      {"video line b=TIAS:999000", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, 999000, 999},
      {"video line b=TIAS:1000000", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, 1000000, 1000},
      {"video line b=TIAS:1001000", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, 1001000, 1001},
      {"video line b=TIAS:999, under 1 kbit/s", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, 999, 1},
      // Lines beyond what a value holds, as the SDP reader keeps them.
      {"video line b=AS beyond any budget", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kAs, SDP_MAX_BW_VALUE,
       static_cast<uint32_t>(SDP_MAX_BW_VALUE)},
      {"video line b=TIAS beyond any budget", VCM_VIDEO_1, kAs, 0, 4000000, 0, 4000, kTias, SDP_MAX_BW_VALUE, 2147483},
      {"video, b=TIAS beyond any budget", VCM_VIDEO_1, kTias, SDP_MAX_BW_VALUE, 4000000, 2147483000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NegotiatedH264Attrs negotiated{};
    negotiated.profile_level_id = 0x42E01F;
    negotiated.session_bw_modifier = static_cast<sdp_bw_modifier_e>(c.sessionModifier);
    negotiated.session_bw = c.sessionBw;
    negotiated.bw_modifier = static_cast<sdp_bw_modifier_e>(c.mediaModifier);
    negotiated.bw = c.mediaBw;
    vcm_attrs_t attrs = audioAttrs(VCM_NO_MIX);
    // The negotiated record reaches the binding through this pointer alone. Audio rows leave it
    // out, so they have no far-end session rate and depend on the configured maximum.
    if (c.capability == VCM_VIDEO_1) attrs.video = &negotiated;
    // The fake helper does not work out its answer from what it is told, so each row sets the
    // answer by hand. Clearing the reported value lets 0 prove that nothing was reported during
    // this pass.
    helper.txMax = c.configured;
    helper.reportedTxMax = 0;
    if (c.maximumKbps == -2) {
      EXPECT_CALL(terms, setTxMaxBandwidth(_, _)).Times(0);
    } else {
      EXPECT_CALL(terms, setTxMaxBandwidth(7, c.maximumKbps));
    }
    std::shared_ptr<MediaParameters> sent;
    EXPECT_CALL(terms, txStart(7, _, _, _, _, _)).WillOnce(DoAll(SaveArg<4>(&sent), Return(true)));
    // Video packs RTP number 97 above stack code 34; audio uses the static code 4 with an empty
    // high half.
    const uint32_t payload = c.capability == VCM_VIDEO_1 ? (97u << 16) | 34 : 4;
    EXPECT_EQ(binding().vcmTxStart(c.capability, 7, c.capability == VCM_VIDEO_1 ? 2 : 1, 7, payload, 0, nullptr, 0,
                                   &remote, 40002, VCM_NO_ENCRYPTION, nullptr, &attrs),
              0);
    EXPECT_EQ(helper.reportedTxMax, c.reported);
    if (c.capability == VCM_VIDEO_1) {
      auto h264 = std::dynamic_pointer_cast<H264VideoParameters>(sent);
      ASSERT_TRUE(h264);
      EXPECT_EQ(h264->getBw(), c.farKbps);
    }
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }
}

// -1 and -2 both lead back to the call's configured maximum, and so does a value at the reader's
// upper limit, which is no usable rate. A large but real rate is still honoured: 2147483000 bit/s
// becomes 2147483 kbit/s.
TEST_F(VcmStreams, AVideoBandwidthUpdateWithoutALineOrBeyondAnyBudgetGoesBackToTheCallsMaximum) {
  struct Case {
    const char* what;
    int update;      // bit/s from the stack; -1 unset, -2 the far end dropped its line
    int configured;  // the call's effective maximum in bit/s, -1 none
    int kbps;        // what the video termination is given
  };
  const Case cases[] = {
      {"line dropped, maximum configured", -2, 4000000, 4000},
      {"line dropped, nothing configured", -2, -1, -1},
      {"unset, maximum configured", -1, 4000000, 4000},
      {"a new line", 512000, 4000000, 512},
      {"a line of 2147483000 bit/s", 2147483000, 4000000, 2147483},
      {"a line beyond any budget, maximum configured", SDP_MAX_BW_VALUE, 4000000, 4000},
      {"a line beyond any budget, nothing configured", SDP_MAX_BW_VALUE, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    helper.txMax = c.configured;
    // The termination is called in every row, with -1 if nothing is configured. That differs from
    // a transmit start, which makes no call in such a case: an update has to replace a limit that
    // an earlier line may have set.
    EXPECT_CALL(terms, setTxMaxBandwidth(7, c.kbps));
    binding().vcmUpdateVideoTxBandwidth(VCM_VIDEO_1, 7, c.update);
    ::testing::Mock::VerifyAndClearExpectations(&terms);
  }
}

// Conversion to kbit/s must let -1 through, because -1 / 1000 is 0 in integer arithmetic and unset
// would turn into no bandwidth. Real values are divided as usual, 2000000 to 2000 and 384000 to
// 384.
TEST_F(VcmStreams, UpdatesKeepUnsetBandwidthsUnset) {
  EXPECT_CALL(terms, setTxMaxBandwidth(7, -1));
  binding().vcmUpdateVideoTxBandwidth(VCM_VIDEO_1, 7, -1);
  EXPECT_CALL(terms, setTxMaxBandwidth(7, 2000));
  binding().vcmUpdateVideoTxBandwidth(VCM_VIDEO_1, 7, 2000000);
  EXPECT_CALL(terms, setStartingRxBandwidth(7, -1)).WillOnce(Return(true));
  EXPECT_TRUE(binding().setMediaStartingRxBandwidth(7, 7, -1));
  EXPECT_CALL(terms, setRxMaxBandwidth(7, 384));
  EXPECT_TRUE(binding().setMediaRxMaxBandwidth(7, 7, 384000));
  EXPECT_EQ(binding().vcmRxUpdateAudio(VCM_AUDIO_1, 7, 1, 4, VCM_NO_ENCRYPTION, nullptr, nullptr), -1);
}

TEST_F(VcmStreams, AddressChangesAndCloses) {
  // Three address changes follow but one is expected: port 0 and an empty address are both
  // ignored, so the termination keeps its last usable destination.
  EXPECT_CALL(terms, setTxAddress(7, 1, "192.168.1.20", 40000)).WillOnce(Return(true));
  binding().vcmTxSetAddress(VCM_AUDIO_1, 7, 1, 7, &remote, 40000);
  binding().vcmTxSetAddress(VCM_AUDIO_1, 7, 1, 7, &remote, 0);
  zpr_ip_addr_t none{};
  binding().vcmTxSetAddress(VCM_AUDIO_1, 7, 1, 7, &none, 40000);
  EXPECT_CALL(terms, rxStop(7, 1)).WillOnce(Return(true));
  EXPECT_CALL(terms, txStop(7, 1)).WillOnce(Return(true));
  binding().vcmRxDestroy(VCM_AUDIO_1, 7, 1, 7, 20000);
  binding().vcmTxDestroy(VCM_AUDIO_1, 7, 1, 7, 20000);
  // gmock tries the newest expectation first, so from here on this one overrides the single txStop
  // allowed above. Closing a presentation stream or using call handle 0 must not reach the
  // termination.
  EXPECT_CALL(terms, txStop(_, _)).Times(0);
  binding().vcmTxClose(VCM_VIDEO_PRESENTATION, 7, 3, 7);
  binding().vcmTxClose(VCM_AUDIO_1, 7, 1, 0);
  EXPECT_EQ(binding().vcmTxOpen(VCM_AUDIO_1, 7, 1, 0), -1);
  EXPECT_EQ(binding().vcmTxOpen(VCM_AUDIO_1, 7, 1, 7), 0);
}

class VcmTones : public BindingRig {};

TEST_F(VcmTones, StackTonesRingModesAndMixingMaps) {
  EXPECT_EQ(map_tone_type(VCM_NONSECUREWARNING_TONE), ToneType::NONSECUREWARNING_TONE);
  EXPECT_EQ(map_tone_type(VCM_RECORDERWARNING_TONE), ToneType::RECORDERWARNING_TONE);
  EXPECT_EQ(map_tone_type(VCM_DEFAULT_TONE), ToneType::OUTSIDE_DIAL_TONE);
  // Values without a counterpart, whether gaps in the numbering or negative, become NO_TONE and so
  // stay silent.
  for (int tone : {20, 21, 22, 28, -1}) EXPECT_EQ(map_tone_type(tone), ToneType::NO_TONE) << tone;
  EXPECT_EQ(map_tone_direction(VCM_PLAY_TONE_TO_NET), ToneDirection::PLAY_TONE_TO_NET);
  EXPECT_EQ(map_tone_direction(0), ToneDirection::PLAY_TONE_UNKNOWN);
  EXPECT_EQ(map_ring_mode(VCM_STATION_PRECEDENCE_RING), RingMode::PRECEDENCE_RING);
  EXPECT_EQ(map_ring_mode(VCM_OUTSIDE_RING), RingMode::OUTSIDE_RING);
  // Ring modes fall back differently from tones: an unknown value still rings, as an inside ring,
  // so that an incoming call is not missed.
  for (int mode : {0, 12}) EXPECT_EQ(map_ring_mode(mode), RingMode::INSIDE_RING) << mode;
  EXPECT_EQ(map_mix_mode(VCM_NO_MIX), MixMode::NO_MIX);
  EXPECT_EQ(map_mix_mode(9), MixMode::UNKNOWN);
  EXPECT_EQ(map_mixing_party_type(VCM_PARTY_TxBOTH_RxNONE), MixingPartyType::PARTY_TXBOTH_RXNONE);
  EXPECT_EQ(map_mixing_party_type(5), MixingPartyType::PARTY_NONE);
}

TEST_F(VcmTones, TonesPlayOnTheCallsStreamUnlessSuppressed) {
  // The two calls allowed are the plain start and the one with the speaker as backup, which take
  // the same path. The last start, made after the helper forbids media, would be a third and fail
  // the test.
  EXPECT_CALL(terms, toneStart(7, 1, ToneType::ALERTING_TONE, ToneDirection::PLAY_TONE_TO_EAR))
      .Times(2)
      .WillRepeatedly(Return(true));
  binding().vcmToneStart(VCM_RINGBACK_TONE, 0, 7, 7, 1, VCM_PLAY_TONE_TO_EAR);
  binding().vcmToneStartWithSpeakerAsBackup(VCM_RINGBACK_TONE, 0, 7, 7, 1, VCM_PLAY_TONE_TO_EAR);
  EXPECT_CALL(terms, toneStop(7, 1, ToneType::ALERTING_TONE)).WillOnce(Return(true));
  binding().vcmToneStop(VCM_RINGBACK_TONE, 7, 1, 7);
  helper.allowed = false;
  binding().vcmToneStart(VCM_RINGBACK_TONE, 0, 7, 7, 1, VCM_PLAY_TONE_TO_EAR);
}

// The steps build on each other through the binding's ringing call, so their order matters. While
// 0xA rings, a start for 0xB is dropped and not queued, and a stop for 0xB is ignored. Once 0xA
// has stopped, 0xB has to ask again before it rings.
TEST_F(VcmTones, OneCallRingsAtATime) {
  struct Step {
    vcm_ring_mode_t mode;
    short once;
    uint32_t call;
    int starts;
    int stops;
    unsigned ringing;
    const char* heard;  // "" nothing
  } steps[] = {
      {VCM_RING_OFF, 0, 0, 0, 1, 0, "ring stop"},  // 0 is the idle ringing call
      {VCM_INSIDE_RING, 1, 0xA, 1, 0, 0xA, "ring start once=1"},
      {VCM_OUTSIDE_RING, 0, 0xB, 0, 0, 0xA, ""},
      {VCM_RING_OFF, 0, 0xB, 0, 0, 0xA, ""},
      {VCM_RING_OFF, 0, 0xA, 0, 1, 0, "ring stop"},
      {VCM_OUTSIDE_RING, 0, 0xB, 1, 0, 0xB, "ring start once=0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.call);
    observer.events.clear();
    // Defaults, not actions: a step that expects no call would otherwise warn of unused ones.
    ON_CALL(ringer, startRinger(_, _)).WillByDefault(Return(true));
    ON_CALL(ringer, stopRinger()).WillByDefault(Return(true));
    EXPECT_CALL(ringer, startRinger(map_ring_mode(s.mode), s.once != 0)).Times(s.starts);
    EXPECT_CALL(ringer, stopRinger()).Times(s.stops);
    binding().vcmControlRinger(s.mode, s.once, s.call);
    EXPECT_EQ(binding().getRingingCall(), s.ringing);
    EXPECT_EQ(observer.events, *s.heard ? std::vector<std::string>{s.heard} : std::vector<std::string>{});
    ::testing::Mock::VerifyAndClearExpectations(&ringer);
  }
  // A ringer that refuses to stop keeps its call ringing; the page still hears the stop.
  EXPECT_CALL(ringer, stopRinger()).WillOnce(Return(false));
  // 0xB is still ringing from the last step. The ringing call is cleared only when the ringer
  // confirms the stop, so a refusal leaves 0xB as its owner.
  binding().vcmControlRinger(VCM_RING_OFF, 0, 0xB);
  EXPECT_EQ(binding().getRingingCall(), 0xBu);
}

TEST_F(VcmTones, DtmfAndKeyFrameRequestsGoToTheObservers) {
  EXPECT_EQ(binding().vcmDtmfBurst(11, 1, 100), 0);
  binding().vcmMediaControl(7, VCM_MEDIA_CONTROL_PICTURE_FAST_UPDATE);
  // Of the encoder controls tried here, only the picture fast update becomes a key-frame request.
  // Value 1 is dropped without an event.
  binding().vcmMediaControl(7, static_cast<vcm_media_control_to_encoder_t>(1));
  EXPECT_EQ(observer.events, (std::vector<std::string>{"dtmf 11 1 100", "key frame call=7"}));
}

class VcmCodecs : public BindingRig {};

// Each mask joins the bits of the codecs that the terminations offer and the whitelist allows,
// with audio and video kept apart. The same query gives a smaller mask once the whitelist is set,
// so the masks are worked out at query time.
TEST_F(VcmCodecs, MasksFollowTheWhitelist) {
  EXPECT_CALL(terms, getCodecList())
      .WillRepeatedly(Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::G722,
                                                                     MediaCodec::G7221_32, MediaCodec::H264}));
  EXPECT_EQ(binding().vcmGetAudioCodecList(VCM_DSP_FULLDUPLEX), 0x1 | 0x10 | 0x200);
  EXPECT_EQ(binding().vcmGetVideoCodecList(VCM_DSP_FULLDUPLEX), 0x80);
  binding().setMediaCodecWhitelist({MediaCodec::G711});
  EXPECT_EQ(binding().vcmGetAudioCodecList(VCM_DSP_FULLDUPLEX), 0x1);
  EXPECT_EQ(binding().vcmGetVideoCodecList(VCM_DSP_FULLDUPLEX), 0);
}

// The preferred list is walked in its own order, so 0 wins although 8 is offered first. With
// nothing in common the first offered codec, 18, is the answer. The count decides whether an offer
// is empty, so a filled array with count 0 also answers 0, the same value as a match on codec 0.
TEST_F(VcmCodecs, PreferenceOrderWinsAndAnEmptyOfferAnswersZero) {
  const int preferred[] = {0, 8};
  const int offered[] = {8, 0};
  EXPECT_EQ(binding().vcmGetPreferredCodecType(offered, 2, preferred, 2), 0);
  const int other[] = {18, 9};
  EXPECT_EQ(binding().vcmGetPreferredCodecType(other, 2, preferred, 2), 18);
  EXPECT_EQ(binding().vcmGetPreferredCodecType(nullptr, 0, preferred, 2), 0);
  EXPECT_EQ(binding().vcmGetPreferredCodecType(other, 0, preferred, 2), 0);
}

TEST_F(VcmCodecs, FixedAnswers) {
  // Any value other than 0 would do: it shows that the call writes its output as well as returning
  // 0.
  unsigned char supported = 9;
  EXPECT_EQ(binding().vcmIsRTCPFeedbackSupported(&supported), 0);
  EXPECT_EQ(supported, 0);
  EXPECT_EQ(binding().vcmIsNativeSecureVideoSupported(), 1);
  // iLBC has 20 ms and 30 ms frame modes, and the binding settles on 20.
  EXPECT_EQ(binding().vcmGetILBCMode(), 20);
  EXPECT_TRUE(binding().vcmAllocateBandwidth(7, 64000));
  EXPECT_EQ(binding().vcmGetRtpStats(VCM_AUDIO_1, 7, 1, 7, nullptr, nullptr), 0);
}

}  // namespace
