// Media configuration: defaults, the codec whitelist, send resolutions chosen for a far end,
// and the configured H.264 maxima with the parameters they limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/src/media/model/MediaConfiguration.h"

namespace {

using namespace nuv::ecc;

// A braced list has no type that the EXPECT_EQ templates could deduce, and its commas would split
// the macro's arguments. Passing it through this function gives it a vector type and puts the
// commas inside parentheses.
std::vector<Resolution> sizes(std::initializer_list<Resolution> list) { return list; }

// Takes the level as a plain number, so a table can write 21 for level 2.1. With maxFs left at 0
// the tests below expect the list that belongs to the level alone.
H264VideoParametersImpl farEnd(int level, unsigned maxFs = 0) {
  H264VideoParametersImpl p;
  p.setLevel(static_cast<H264::LevelType>(level));
  p.setMaxFs(maxFs);
  return p;
}

// Order counts in these lists, because vectors compare element by element. The expected lists for
// low and middle levels start with the smallest size, while the high-end list starts with the
// largest.
const std::vector<Resolution> kLowEnd = {{176, 144}, {352, 288}};
const std::vector<Resolution> kMidFirst = {{160, 120}, {320, 240}, {640, 480}, {704, 528}};
// Differs from kMidFirst only in its first entry, 128x96 instead of 160x120, which is how the
// tests tell level 3.0 from level 2.2.
const std::vector<Resolution> kMidSecond = {{128, 96}, {320, 240}, {640, 480}, {704, 528}};
const std::vector<Resolution> kHighEnd = {{1280, 720}, {1024, 576}, {640, 360},
                                          {512, 288},  {320, 180},  {256, 144}};

TEST(MediaConfiguration, Defaults) {
  const MediaConfiguration c;
  EXPECT_TRUE(c.getFlowGridEnabled());
  EXPECT_EQ("", c.getFlowGridClientModel());
  EXPECT_EQ("", c.getFlowGridClientVersion());
  EXPECT_TRUE(c.getDscpEnabled());
  EXPECT_TRUE(c.getMoveAudioPortOnVideoCallPolicy());
  EXPECT_FALSE(c.getFastNetworkAdaptationPolicy());
  EXPECT_EQ(-1, c.getFastNetworkAdaptationBandwidth().value());
  // The unsigned literals give both sides the same pair type; a pair of int would be another type
  // than the pair of unsigned the getter yields.
  EXPECT_EQ(std::make_pair(16u, 9u), c.getPreferredAspectRatio());
  EXPECT_EQ(-1, c.getDefaultRxMaxBandwidth().value());
  EXPECT_EQ(-1, c.getDefaultTxMaxBandwidth().value());
  EXPECT_EQ(MediaConfiguration::PortRange(0, 0), c.getAudioCallPortRange());
  EXPECT_EQ(MediaConfiguration::PortRange(0, 0), c.getVideoCallVideoPortRange());
  EXPECT_EQ(MediaConfiguration::PortRange(0, 0), c.getVideoCallAudioPortRange());
  // Empty has two meanings here. An empty codec whitelist admits no codec, whereas a resolution
  // list that was never configured leaves the choice to the far end's level and max-fs.
  EXPECT_TRUE(c.getMediaCodecWhitelist().empty());
  EXPECT_TRUE(c.getTxResolutionWhitelistMain().empty());
  EXPECT_TRUE(c.getTxResolutionWhitelistPresentation().empty());
}

// Each value written here differs from its default, so a setter that did nothing would fail its
// check. The receive and transmit bandwidths also differ from each other, which would reveal a
// swap.
TEST(MediaConfiguration, SettersStoreTheirValues) {
  MediaConfiguration c;
  c.setFlowGridEnabled(false);
  c.setFlowGridClient("Soft client model 1", "1.0");
  EXPECT_TRUE(c.setAudioCallPortRange(16384, 16483));
  // The video range comes first and the audio range second. The two ranges do not overlap, so
  // exchanged arguments would show up in the getters.
  EXPECT_TRUE(c.setVideoCallPortRange(20000, 20099, 17000, 17099));
  // One call stores two settings, the policy flag and its bandwidth, and each is read back through
  // its own getter.
  c.setFastNetworkAdaptationPolicy(true, 768000);
  c.setMoveAudioPortOnVideoCallPolicy(false);
  EXPECT_TRUE(c.setPreferredAspectRatio(4, 3));
  c.setDefaultRxMaxBandwidth(2000000);
  c.setDefaultTxMaxBandwidth(1000000);
  c.setDscpEnabled(false);
  EXPECT_FALSE(c.getFlowGridEnabled());
  EXPECT_EQ("Soft client model 1", c.getFlowGridClientModel());
  EXPECT_EQ("1.0", c.getFlowGridClientVersion());
  EXPECT_EQ(MediaConfiguration::PortRange(16384, 16483), c.getAudioCallPortRange());
  EXPECT_EQ(MediaConfiguration::PortRange(20000, 20099), c.getVideoCallVideoPortRange());
  EXPECT_EQ(MediaConfiguration::PortRange(17000, 17099), c.getVideoCallAudioPortRange());
  EXPECT_TRUE(c.getFastNetworkAdaptationPolicy());
  EXPECT_EQ(768000, c.getFastNetworkAdaptationBandwidth().value());
  EXPECT_FALSE(c.getMoveAudioPortOnVideoCallPolicy());
  EXPECT_EQ(std::make_pair(4u, 3u), c.getPreferredAspectRatio());
  EXPECT_EQ(2000000, c.getDefaultRxMaxBandwidth().value());
  EXPECT_EQ(1000000, c.getDefaultTxMaxBandwidth().value());
  EXPECT_FALSE(c.getDscpEnabled());
}

TEST(MediaConfiguration, EmptyCodecWhitelistAdmitsNothing) {
  MediaConfiguration c;
  // Runs from NONE, which is 0, to H264, which is 10, and so covers every codec number.
  for (int codec = 0; codec <= 10; ++codec) {
    EXPECT_FALSE(c.isInWhitelist(static_cast<MediaCodec::MediaCodecType>(codec)));
  }
  EXPECT_TRUE(c.getFilteredCodecs({MediaCodec::G711, MediaCodec::H264}).empty());
}

// The result follows the order of the argument, not that of the whitelist: G711, G729A, H264
// filtered by H264, G722, G711 gives G711, H264. G722 is whitelisted but was not passed in, so it
// is not added.
TEST(MediaConfiguration, FilteredCodecsKeepTheGivenOrder) {
  LogCapture log;
  MediaConfiguration c;
  c.setMediaCodecWhitelist({MediaCodec::H264, MediaCodec::G722, MediaCodec::G711});
  const std::vector<MediaCodec::MediaCodecType> filtered =
      c.getFilteredCodecs({MediaCodec::G711, MediaCodec::G729A, MediaCodec::H264});
  // The extra parentheses keep the commas of the braced list from being read as separators between
  // macro arguments.
  EXPECT_EQ((std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::H264}),
            filtered);
  // The summary prints both lists in full, each in its own order, at info level. The verdict on a
  // single codec is logged at debug level.
  EXPECT_TRUE(log.contains("getFilteredCodecs: codecs=G711, G729A, H264 with whitelist=H264, "
                           "G722, G711",
                           NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("Supporting whitelisted Codec: G711", NUVLogLevel_Debug));
  EXPECT_TRUE(log.contains("Dropping non-whitelisted Codec G729A", NUVLogLevel_Debug));
}

TEST(MediaConfiguration, MainResolutionsByFarEnd) {
  struct Case {
    const char* name;
    int level;
    unsigned maxFs;
    std::vector<Resolution> expected;
  };
  // With max-fs 0 the level alone decides. A non-zero max-fs can empty the list: 3601 does so at
  // levels 3.0 and 3.1, while 8160 keeps the high-end list at 3.1 but empties it at 2.2. Figures
  // above level 5.1's 36864 drop out of the decision, so 40000 at level 3.0 gives the same list as
  // 0.
  const Case cases[] = {
      {"level 1.0", 10, 0, kLowEnd},
      {"level 2.1", 21, 0, kLowEnd},
      {"level 2.2", 22, 0, kMidFirst},
      {"level 3.0", 30, 0, kMidSecond},
      {"level 3.1", 31, 0, kHighEnd},
      {"level 4.0", 40, 0, kHighEnd},
      {"level 3.1 with max-fs 8160", 31, 8160, kHighEnd},
      {"level 3.1 with its own max-fs plus one", 31, 3601, {}},
      {"level 3.0 with max-fs 3601", 30, 3601, {}},
      {"level 2.2 with a large max-fs", 22, 8160, {}},
      {"level 4.0 beyond level 5.1's max-fs", 40, 36865, kHighEnd},
      {"level 3.0 beyond level 5.1's max-fs", 30, 40000, kMidSecond},
  };
  // One const object serves all the cases, so no lookup can depend on something an earlier case
  // has set.
  const MediaConfiguration c;
  for (const Case& k : cases) {
    // Adds the case name to a failure message, since the loop would otherwise report the same
    // source position for each case.
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.expected, c.getTxResolutionWhitelistMain(farEnd(k.level, k.maxFs)));
  }
}

TEST(MediaConfiguration, ConfiguredMainListWinsEvenWhenEmpty) {
  MediaConfiguration c;
  // Setting an empty list is not the same as leaving it unset. Level 2.2 alone would give four
  // sizes, yet the configured empty list is returned, so the configuration must remember that a
  // list was set as well as what it holds.
  c.setTxResolutionWhitelistMain({});
  EXPECT_TRUE(c.getTxResolutionWhitelistMain(farEnd(22)).empty());
  c.setTxResolutionWhitelistMain(sizes({{640, 360}}));
  EXPECT_EQ(sizes({{640, 360}}), c.getTxResolutionWhitelistMain(farEnd(22)));
  EXPECT_EQ(sizes({{640, 360}}), c.getTxResolutionWhitelistMain());
  // Only clearing brings back the choice by far end; setting an empty list would suppress it.
  c.clearTxResolutionWhitelistMain();
  EXPECT_EQ(kMidFirst, c.getTxResolutionWhitelistMain(farEnd(22)));
  // The getter without arguments returns just the configured list, so its empty result cannot tell
  // an unset list from one configured as empty.
  EXPECT_TRUE(c.getTxResolutionWhitelistMain().empty());
}

TEST(MediaConfiguration, PresentationResolutionsByFarEnd) {
  const MediaConfiguration c;
  // One macroblock decides here: at level 3.1 a max-fs of 8161 gives nothing, while 8160, checked
  // below, gives four sizes.
  EXPECT_TRUE(c.getTxResolutionWhitelistPresentation(farEnd(31, 8161), false).empty());
  // Passing true as the second argument empties the list even at level 4.0, which gets twelve
  // sizes when the argument is false.
  EXPECT_TRUE(c.getTxResolutionWhitelistPresentation(farEnd(40), true).empty());
  const std::vector<Resolution> level31 = c.getTxResolutionWhitelistPresentation(farEnd(31), false);
  EXPECT_EQ(sizes({{1024, 768}, {1024, 576}, {800, 600}, {640, 480}}), level31);
  EXPECT_EQ(4u, c.getTxResolutionWhitelistPresentation(farEnd(31, 8160), false).size());
  const std::vector<Resolution> full = c.getTxResolutionWhitelistPresentation(farEnd(40), false);
  // Must be an assertion that ends the test, because calling front() or back() on an empty vector
  // is undefined behaviour.
  ASSERT_EQ(12u, full.size());
  EXPECT_EQ(Resolution(1920, 1080), full.front());
  EXPECT_EQ(Resolution(640, 480), full.back());
}

TEST(MediaConfiguration, ConfiguredPresentationListWins) {
  MediaConfiguration c;
  c.setTxResolutionWhitelistPresentation(sizes({{1280, 720}}));
  // Both reasons for an empty result are present, max-fs 3601 at level 3.1 and true as the second
  // argument, and the configured list still overrides them.
  EXPECT_EQ(sizes({{1280, 720}}), c.getTxResolutionWhitelistPresentation(farEnd(31, 3601), true));
  c.clearTxResolutionWhitelistPresentation();
  // Passes false this time, so the empty result comes from the max-fs and not from the second
  // argument.
  EXPECT_TRUE(c.getTxResolutionWhitelistPresentation(farEnd(31, 3601), false).empty());
}

// A non-zero figure must exceed what the level grants by itself. Level 3.1 already allows 3600
// macroblocks per frame, so 3601 is accepted and 3600 is refused. Zero means that no figure is
// given and is accepted. The figures follow the level in the order max-fs, max-mbps, max-br.
TEST(MediaConfiguration, LimitsMustSurviveTheLevelTable) {
  LogCapture log;
  MediaConfiguration c;
  EXPECT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 0, 0, 0, 1, 0));
  EXPECT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 3601, 0, 0, 1, 0));
  EXPECT_FALSE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 3600, 0, 0, 1, 0));
  EXPECT_TRUE(log.contains("Invalid Codec: level = Level_3_1 max_fs=3600 max_mbps=0 max_br=0",
                           NUVLogLevel_Error));
  // The same rule applied to the second figure: 40500 macroblocks per second is exactly level
  // 3.0's own rate, so it adds nothing and the call fails.
  EXPECT_FALSE(c.setTxMaxH264Codec(VideoStreamTypeEnum::Presentation, H264::Level_3_0, 0, 40500,
                                   0, 1, 0));
  // A level outside the table keeps whatever it is given.
  EXPECT_TRUE(c.setTxMaxH264Codec(VideoStreamTypeEnum::Video, static_cast<H264::LevelType>(9),
                                  100, 100, 100, 0, 0));
}

TEST(MediaConfiguration, RefusedLimitKeepsTheOldOne) {
  MediaConfiguration c;
  ASSERT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_0, 0, 0, 0, 1, 0));
  // A max-fs of 1 is below level 3.1's 3600, so the call is refused. The level 4.0 offer then
  // shows what is stored: 3.0 if the old limit stayed, 3.1 if the refused one had replaced it, 4.0
  // if none were left.
  EXPECT_FALSE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 1, 0, 0, 1, 0));
  EXPECT_EQ(H264::Level_3_0, c.getLimitedH264Codec(true, VideoStreamTypeEnum::Video,
                                                   farEnd(40))->getLevel());
}

// Limits are kept per direction and per stream type, and the first argument of getLimitedH264Codec
// is true for receive. With one limit on received video, a 3.1 offer drops to 3.0 there and stays
// at 3.1 for sent video and for received presentation.
TEST(MediaConfiguration, ReceiveLimitLowersTheOfferedLevelOnlyInItsDirectionAndType) {
  MediaConfiguration c;
  ASSERT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_0, 0, 0, 0, 1, 0));
  const H264VideoParametersImpl offered = farEnd(31);
  EXPECT_EQ(H264::Level_3_0,
            c.getLimitedH264Codec(true, VideoStreamTypeEnum::Video, offered)->getLevel());
  EXPECT_EQ(H264::Level_3_1,
            c.getLimitedH264Codec(false, VideoStreamTypeEnum::Video, offered)->getLevel());
  EXPECT_EQ(H264::Level_3_1,
            c.getLimitedH264Codec(true, VideoStreamTypeEnum::Presentation, offered)->getLevel());
  // Any non-zero stream type counts as presentation.
  ASSERT_TRUE(c.setRxMaxH264Codec(static_cast<VideoStreamTypeEnum::VideoStreamType>(7),
                                  H264::Level_2_0, 0, 0, 0, 1, 0));
  // The presentation lookup, which gave 3.1 just above, now gives 2.0, so the limit stored under
  // type 7 was found under Presentation.
  EXPECT_EQ(H264::Level_2_0,
            c.getLimitedH264Codec(true, VideoStreamTypeEnum::Presentation, offered)->getLevel());
}

TEST(MediaConfiguration, LimitedParametersTakeTheSmallerOfEachFigure) {
  MediaConfiguration c;
  // After the three figures come the packetization mode, 1, and the largest recommended NALU size,
  // 1200. Both max-fs 8160 and max-mbps 245760 exceed level 3.1's own 3600 and 108000, so the
  // limit is accepted.
  ASSERT_TRUE(
      c.setTxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_3_1, 8160, 245760, 0, 1, 1200));
  H264VideoParametersImpl offered;
  offered.setLevel(H264::Level_4_0);  // 8192 macroblocks, 245760 per second, 20000 kbit/s
  // Above level 4.0's own 8192, so the offer's effective frame size is 9000 and the limit's 8160
  // is the smaller.
  offered.setMaxFs(9000);
  offered.setPacketizationMode(0);
  offered.setMaxRcmdNaluSize(1400);
  offered.setBw(1500);
  offered.setPayloadType(126);
  offered.setCodecType(MediaCodec::H264);
  offered.setDscpTos(0x88);
  offered.setDscpEnabled(false);
  offered.setResolutionWhitelist(sizes({{640, 360}}));
  const auto limited = c.getLimitedH264Codec(false, VideoStreamTypeEnum::Video, offered);
  EXPECT_EQ(H264::Level_3_1, limited->getLevel());
  EXPECT_EQ(8160u, limited->getMaxFs());
  // Both sides come to 245760, the limit by its explicit figure and the offer by its level. It
  // shows as an explicit value because it exceeds what level 3.1 grants.
  EXPECT_EQ(245760u, limited->getMaxMbps());
  EXPECT_EQ(0u, limited->getMaxBr());  // 14000 is level 3.1's own
  EXPECT_EQ(14000u, limited->getMaxBrUnnormalisedValue());
  // The lower mode wins: the limit allows 1, but the offer has 0.
  EXPECT_EQ(0, limited->getPacketizationMode());
  EXPECT_EQ(1200, limited->getMaxRcmdNaluSize());
  // The limit has no counterpart for this value or for the ones checked after it, so they come
  // through from the offer unchanged.
  EXPECT_EQ(1500u, limited->getBw());
  EXPECT_EQ(126u, limited->getPayloadType());
  EXPECT_EQ(MediaCodec::H264, limited->getCodecType());
  EXPECT_EQ(0x88, limited->getDscpTos());
  EXPECT_FALSE(limited->getDscpEnabled());
  EXPECT_EQ(sizes({{640, 360}}), limited->getResolutionWhitelist());
}

TEST(MediaConfiguration, LimitWithoutModeOrNaluSizeKeepsTheOffered) {
  MediaConfiguration c;
  // A mode of -1 and a NALU size of 0 mean that the limit does not restrict them. The mode cannot
  // use 0 for this, because 0 is a real packetization mode.
  ASSERT_TRUE(c.setTxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_4_0, 0, 0, 0, -1, 0));
  H264VideoParametersImpl offered = farEnd(31);
  offered.setPacketizationMode(1);
  offered.setMaxRcmdNaluSize(1400);
  const auto limited = c.getLimitedH264Codec(false, VideoStreamTypeEnum::Video, offered);
  EXPECT_EQ(1, limited->getPacketizationMode());
  EXPECT_EQ(1400, limited->getMaxRcmdNaluSize());
  // A limit only lowers: the configured level 4.0 does not raise the offered 3.1.
  EXPECT_EQ(H264::Level_3_1, limited->getLevel());
}

TEST(MediaConfiguration, WithoutALimitTheOfferedParametersPassThrough) {
  const MediaConfiguration c;
  H264VideoParametersImpl offered = farEnd(31, 3601);
  offered.setPacketizationMode(1);
  const auto limited = c.getLimitedH264Codec(true, VideoStreamTypeEnum::Video, offered);
  EXPECT_EQ(H264::Level_3_1, limited->getLevel());
  EXPECT_EQ(3601u, limited->getMaxFs());
  EXPECT_EQ(1, limited->getPacketizationMode());
  // The offer never set a NALU size, so this is the unset value, passed on as it stands.
  EXPECT_EQ(-1, limited->getMaxRcmdNaluSize());
  EXPECT_TRUE(limited->isRemoteEndpointMavoBased());
}

TEST(MediaConfiguration, LevelZeroErasesTheLimit) {
  LogCapture log;
  MediaConfiguration c;
  ASSERT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Presentation, H264::Level_2_0, 0, 0, 0, 1,
                                  0));
  // Level 0 is a command rather than a limit: it removes the entry for this direction and stream
  // type. The 3.1 offer below therefore comes back as 3.1 instead of being cut to 2.0.
  EXPECT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Presentation,
                                  static_cast<H264::LevelType>(0), 0, 0, 0, 0, 0));
  EXPECT_TRUE(log.contains("Erasing limit for Rx codec for Presentation", NUVLogLevel_Info));
  EXPECT_EQ(H264::Level_3_1, c.getLimitedH264Codec(true, VideoStreamTypeEnum::Presentation,
                                                   farEnd(31))->getLevel());
  // No transmit limit was ever set here, yet erasing it still succeeds and is still logged.
  EXPECT_TRUE(c.setTxMaxH264Codec(VideoStreamTypeEnum::Video, static_cast<H264::LevelType>(0), 0,
                                  0, 0, 0, 0));
  EXPECT_TRUE(log.contains("Erasing limit for Tx codec for Video", NUVLogLevel_Info));
}

TEST(MediaConfiguration, CopyCarriesEverySetting) {
  MediaConfiguration c;
  c.setMediaCodecWhitelist({MediaCodec::G722});
  // Configured as empty on purpose, so that a copy which carried the list but lost the fact that
  // it was set would fall back to the sizes for level 2.2.
  c.setTxResolutionWhitelistMain({});
  ASSERT_TRUE(c.setRxMaxH264Codec(VideoStreamTypeEnum::Video, H264::Level_2_0, 0, 0, 0, 1, 0));
  const MediaConfiguration copy = c;
  // Changing the original after the copy shows that the two are independent. If they shared this
  // setting, the copy would now return four sizes for level 2.2 instead of none.
  c.clearTxResolutionWhitelistMain();
  EXPECT_TRUE(copy.isInWhitelist(MediaCodec::G722));
  EXPECT_TRUE(copy.getTxResolutionWhitelistMain(farEnd(22)).empty());
  EXPECT_EQ(H264::Level_2_0, copy.getLimitedH264Codec(true, VideoStreamTypeEnum::Video,
                                                      farEnd(31))->getLevel());
}

}  // namespace
