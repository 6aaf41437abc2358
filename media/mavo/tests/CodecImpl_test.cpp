// Codec objects: kinds, payload types, names, failures.
#include <gtest/gtest.h>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/Engine.h"

using namespace NUV::media::rtp;

namespace {

TEST(Codec, AudioKindsCarryTheirTypePayloadAndName) {
  struct Case {
    const char* what;
    SharedPtr<Codec> codec;
    CodecType type;
    int payloadType;
    const char* name;
    int bitrate;  // library bit rate, 0: not checked
  } cases[] = {
      {"G.722 default", SharedPtr<Codec>(G722Codec::create(nullptr)), CODEC_TYPE_G722, 9, "G.722", 0},
      {"G.729A default", SharedPtr<Codec>(G729ACodec::create(nullptr)), CODEC_TYPE_G729A, 18, "G.729A", 0},
      {"G.729A 96", SharedPtr<Codec>(G729ACodec::create(96, nullptr)), CODEC_TYPE_G729A, 96, "G.729A", 0},
      {"PCMU default", SharedPtr<Codec>(PCMUCodec::create(nullptr)), CODEC_TYPE_PCMU, 0, "PCMU", 0},
      {"PCMA default", SharedPtr<Codec>(PCMACodec::create(nullptr)), CODEC_TYPE_PCMA, 8, "PCMA", 0},
      {"PCMA 127", SharedPtr<Codec>(PCMACodec::create(127, nullptr)), CODEC_TYPE_PCMA, 127, "PCMA", 0},
      {"PCMU 0", SharedPtr<Codec>(PCMUCodec::create(0u, nullptr)), CODEC_TYPE_PCMU, 0, "PCMU", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.codec != SharedPtr<Codec>());
    EXPECT_EQ(c.type, c.codec->getType());
    EXPECT_EQ(c.payloadType, c.codec->getPayloadType());
    EXPECT_EQ(c.name, c.codec->getName());
    SharedPtr<CodecImpl> impl = SharedPtr<CodecImpl>::cast_dynamic(c.codec);
    ASSERT_TRUE(impl != SharedPtr<CodecImpl>());
    // The audio kinds in this table demand no minimum send bit rate. The H.264 codec derives one
    // from its picture sizes.
    EXPECT_EQ(0, impl->getMinRequiredSendBitrate());
    if (c.bitrate) { EXPECT_EQ(c.bitrate, impl->getImpl()->get_bitrate()); }
  }
}

TEST(Codec, RefusedCreationsReportTheirError) {
  struct Case {
    const char* what;
    std::function<SharedPtr<Codec>(MAVOError*)> make;
    MAVOErrorCode code;
    const char* detail;  // nullptr: no detail
  } cases[] = {
      {"bit rate 2", [](MAVOError* e) { return SharedPtr<Codec>(G7221Codec::create(static_cast<G7221Bitrate>(2), e)); },
       MAVO_INVALID_INPUT_PARAMETER, "Unsupported G.722.1 codec bitrate - 2"},
      {"payload 128", [](MAVOError* e) { return SharedPtr<Codec>(PCMUCodec::create(128, e)); },
       MAVO_INVALID_INPUT_PARAMETER, "Payload type 128 is out of range"},
      {"payload -2", [](MAVOError* e) { return SharedPtr<Codec>(PCMUCodec::create(4294967294u, e)); },
       MAVO_INVALID_INPUT_PARAMETER, "Payload type -2 is out of range"},
      {"type 7", [](MAVOError* e) { return Codec::create(static_cast<CodecType>(7), e); }, MAVO_UNSUPPORTED_CODEC_TYPE,
       nullptr},
  };
  // G.722.1 at 24 and 32 kbit/s: nothing on this platform encodes it.
  struct Unsupported {
    const char* what;
    std::function<SharedPtr<Codec>(MAVOError*)> make;
  } unsupported[] = {
      {"G.722.1 32k", [](MAVOError* e) { return SharedPtr<Codec>(G7221Codec::create(G7221_BITRATE_32K, e)); }},
      {"G.722.1 24k 110", [](MAVOError* e) { return SharedPtr<Codec>(G7221Codec::create(G7221_BITRATE_24K, 110, e)); }},
      {"generic type 3", [](MAVOError* e) { return Codec::create(CODEC_TYPE_G7221_24K, e); }},
      {"generic type 4", [](MAVOError* e) { return Codec::create(CODEC_TYPE_G7221_32K, e); }},
  };
  // The generic factory with types 3 and 4 must fail with the same code as the G.722.1 factory, so
  // the caller sees one answer whichever way the codec is requested.
  for (const Unsupported& u : unsupported) {
    SCOPED_TRACE(u.what);
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_TRUE(u.make(&error) == SharedPtr<Codec>());
    EXPECT_EQ(MAVO_UNSUPPORTED_CODEC_TYPE, error.getCode());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the attempt and compared after it, so a codec object that was half built when
    // the creation was refused would show up as a leftover instance.
    int before = CodecImpl::numInstances;
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_TRUE(c.make(&error) == SharedPtr<Codec>());
    EXPECT_EQ(c.code, error.getCode());
    std::string text;
    if (c.detail) {
      // The detail text prints the payload type as a signed number, which is why 4294967294
      // appears as -2.
      ASSERT_TRUE(error.getDetail(MAVO_DETAIL_PARAMETER, text));
      EXPECT_EQ(c.detail, text);
    } else {
      // An unsupported type carries only its code, so the list of details must stay empty.
      EXPECT_EQ(0, error.getDetailsSize());
    }
    EXPECT_EQ(before, CodecImpl::numInstances.load());
  }
}

TEST(Codec, EachCodecOwnsItsLibraryCodec) {
  SharedPtr<PCMUCodec> a = PCMUCodec::create(96, nullptr), b = PCMUCodec::create(97, nullptr);
  EXPECT_EQ(96, a->getPayloadType());
  EXPECT_EQ(97, b->getPayloadType());
  // Changes the library codec behind the first object only. Its getter then answers 100, so it
  // reads through to the library codec, while the second object still answers 97.
  SharedPtr<CodecImpl>::cast_dynamic(a)->getImpl()->set_payload_type(100);
  EXPECT_EQ(100, a->getPayloadType());
  EXPECT_EQ(97, b->getPayloadType());
}

TEST(Codec, MissingLibraryCodecIsAnInternalError) {
  // This endpoint is shared by the codec factories, so an edit to its list affects later creations
  // until it is undone.
  RefPtr<Zel::MediaSessionDescriptor> audio =
      CodecImpl::sharedEndpoint()->get_session_descriptor_for_media_type("audio", "main");
  auto& codecs = audio->codecs();
  // A copy of the list, not a reference, so the erasures below don't touch it.
  auto saved = codecs;
  // The loop header has no increment: erase() returns the element after the removed one, and
  // stepping again would skip it when two matches are adjacent.
  for (auto it = codecs.begin(); it != codecs.end();)
    it = (*it)->get_codec_id() == Zel::CODEC_ID_G729A ? codecs.erase(it) : it + 1;
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(G729ACodec::create(&error) == SharedPtr<G729ACodec>());
  EXPECT_EQ(MAVO_INTERNAL_ERROR, error.getCode());
  // The checks above don't abort the test when they fail, so the list is restored in that case
  // too.
  codecs = saved;
}

TEST(Codec, CreatingAndReleasingLeavesNoInstances) {
  int before = CodecImpl::numInstances;
  // The remainder runs through types 0 to 6, including the refused types 3 and 4. Each result is a
  // temporary released at the end of its statement, so the count must return to where it began.
  for (int i = 0; i < 20; ++i) Codec::create(static_cast<CodecType>(i % 7), nullptr);
  EXPECT_EQ(before, CodecImpl::numInstances.load());
}

// The level's table values act as lower bounds: for level 3.1 a max-fs of 3600 or 4000 passes and
// 3599 fails. Level 0 switches the checks off, so even mode 7 is accepted.
TEST(H264Codec, LevelChecksTable) {
  struct Case {
    const char* what;
    H264Level level;
    unsigned maxFs, maxBr, maxMbps, mode;
    bool ok;
    // A failed check doesn't stop the later ones, and the last failure's text remains. At level 22
    // with max-fs 1 and mode 3 both are wrong, and the mode's text is the one left.
    const char* lastDetail;
  } cases[] = {
      {"3.1 at its limits", 31, 3600, 14000, 108000, 0, true, nullptr},
      {"3.1 above its limits", 31, 4000, 20000, 200000, 1, true, nullptr},
      {"max-fs low", 31, 3599, 14000, 108000, 0, false, "Max-fs 3599 is too low for Level 3.1"},
      {"level 0", 0, 1, 1, 1, 7, true, nullptr},
      {"level 15", 15, 0, 0, 0, 0, false, "maxLevel 15 is invalid"},
      {"level 9", 9, 0, 0, 0, 0, false, "maxLevel 9 is invalid"},
      {"level 42", 42, 0, 0, 0, 0, false, "maxLevel 42 is invalid"},
      {"mode 2", 31, 0, 0, 0, 2, false, "packetizationMode 2 is not supported"},
      {"two failures keep the last", 22, 1, 0, 0, 3, false, "packetizationMode 3 is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.ok, checkLevelParams(c.level, c.maxFs, c.maxBr, c.maxMbps, c.mode, &error));
    if (!c.ok) {
      std::string text;
      ASSERT_TRUE(error.getDetail(MAVO_DETAIL_PARAMETER, text));
      EXPECT_EQ(c.lastDetail, text);
    }
  }
}

TEST(H264Codec, MinimumSendBitRateFromTheSmallestPicture) {
  struct Case {
    std::vector<VideoResolution> sizes;
    int minimum;
  } cases[] = {
      {{{640, 480}, {320, 240}}, 94464},
      {{{640, 480}}, 377856},
      {{{176, 144}}, 31174},
      {{{1280, 720}}, 1133568},
      {{{4096, 2048}}, 10317988},
  };
  for (const Case& c : cases) {
    // The zeros for the level parameters are accepted at level 31 and count as not given, unlike a
    // nonzero value below the level's limit.
    SharedPtr<H264AVCCodec> codec = H264AVCCodec::create(96, 31, 0, 0, 0, 1, 0, &c.sizes, nullptr);
    ASSERT_TRUE(codec != SharedPtr<H264AVCCodec>());
    EXPECT_EQ(c.minimum, SharedPtr<CodecImpl>::cast_dynamic(codec)->getMinRequiredSendBitrate()) << c.sizes[0].width;
  }
}

TEST(H264Codec, PictureSizesOutOfBoundsAreRefused) {
  // Each entry breaks one bound: width above 4096, height above 2048, or a width of zero. The
  // largest size allowed, 4096x2048, is accepted in the bit rate test.
  std::vector<VideoResolution> bad[] = {{{4097, 2048}}, {{4096, 2049}}, {{0, 480}}};
  for (auto& sizes : bad) {
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_TRUE(H264AVCCodec::create(96, 31, 0, 0, 0, 0, 0, &sizes, &error) == SharedPtr<H264AVCCodec>());
    EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  }
  // At level 0 the picture sizes aren't checked or used, so even 0x0 passes and the minimum send
  // bit rate stays 0.
  std::vector<VideoResolution> ignored{{0, 0}};
  SharedPtr<H264AVCCodec> level0 = H264AVCCodec::create(96, 0, 0, 0, 0, 0, 0, &ignored, nullptr);
  ASSERT_TRUE(level0 != SharedPtr<H264AVCCodec>());
  EXPECT_EQ(0, SharedPtr<CodecImpl>::cast_dynamic(level0)->getMinRequiredSendBitrate());
  EXPECT_EQ(0, level0->getMaxLevel());
  EXPECT_EQ(0u, level0->getMaxBr());
}

TEST(H264Codec, LevelOnlyTakesTheTableMaxBrAndLibraryLimits) {
  SharedPtr<H264AVCCodec> codec = H264AVCCodec::create(96, 31, nullptr);
  EXPECT_EQ(31, codec->getMaxLevel());
  EXPECT_EQ(14000u, codec->getMaxBr());
  EXPECT_EQ(3600u, codec->getMaxFs());
  EXPECT_EQ(108000u, codec->getMaxMbps());
  EXPECT_EQ(0u, codec->getPacketizationMode());
  EXPECT_EQ(0u, codec->getMaxRcmdNaluSize());
  EXPECT_EQ("H264", codec->getName());
  // RTP video uses a 90 kHz timestamp clock for H.264, whatever the level.
  EXPECT_EQ(90000, codec->getClockRate());
}

TEST(H264Codec, LevelFollowsTheCpuScore) {
  struct {
    int score;
    H264Level level;
  } cases[] = {{-1, 31}, {150, 31}, {149, 30}, {75, 30}, {74, 22}, {30, 22}, {29, 13}, {0, 13}};
  // The rows sit on both sides of the thresholds 150, 75 and 30: 149 already drops to level 3.0,
  // and 29 to 1.3. A score of -1 stands for no score and gives 3.1, not the lowest level.
  for (auto& c : cases) {
    ASSERT_TRUE(Engine::setCPUScore(c.score, nullptr));
    EXPECT_EQ(c.level, H264AVCCodec::create(96, nullptr)->getMaxLevel()) << c.score;
  }
  // The score is static engine state, so it is set back to -1 to keep the last row from lowering
  // the default level of codecs created later.
  Engine::setCPUScore(-1, nullptr);
}

}  // namespace
