// H.264 limits are normalised against the level at every setter: a limit at or below the
// level's own value becomes 0; the unnormalised getters give the limit in force.

#include <gtest/gtest.h>

#include <sstream>

#include "media/src/media/contract/H264VideoParametersImpl.h"

namespace {

using namespace nuv::ecc;

TEST(H264VideoParametersImpl, DefaultsPrintAndResolveToLevel31) {
  H264VideoParametersImpl p;
  EXPECT_EQ(0, p.getPacketizationMode());
  EXPECT_EQ(H264::Level_3_1, p.getLevel());
  EXPECT_EQ(0u, p.getMaxMbps());
  EXPECT_EQ(0u, p.getMaxFs());
  EXPECT_EQ(0u, p.getMaxBr());
  EXPECT_EQ(0u, p.getBw());
  EXPECT_TRUE(p.getResolutionWhitelist().empty());
  // Unset is -1 for this field, while the limits above use 0 for "nothing beyond the level".
  EXPECT_EQ(-1, p.getMaxRcmdNaluSize());
  EXPECT_EQ(0u, p.getPayloadType());
  EXPECT_TRUE(p.getDscpEnabled());
  const std::string text =
      "H264VideoParameters: packetization-mode=0 level=Level_3_1 max-mbps=0 max-br=0 max-fs=0 "
      "max-rcmd-nalu-size=-1";
  EXPECT_EQ(text, p.toString());
  std::ostringstream out;
  out << p;
  EXPECT_EQ(text, out.str());
  // The stored limits are 0 here, so these three getters answer with the level 3.1 row: 108000,
  // 3600 and 14000.
  EXPECT_EQ(108000u, p.getMaxMbpsUnnormalisedValue());
  EXPECT_EQ(3600u, p.getMaxFsUnnormalisedValue());
  EXPECT_EQ(14000u, p.getMaxBrUnnormalisedValue());
  EXPECT_FALSE(p.isRemoteEndpointMavoBased());
}

TEST(H264VideoParametersImpl, LimitsAtOrBelowTheLevelBecomeZero) {
  struct Case {
    int level;
    unsigned maxFs, maxMbps, maxBr;            // as set
    unsigned storedFs, storedMbps, storedBr;   // as kept
    bool mavo;
  };
  // For a level in the table a limit is kept only when it is strictly greater than the level's
  // own: at level 3.1, max-fs 3600 is stored as 0 and 3601 as 3601. The mavo flag is expected
  // where all three limits are kept at a level in the table. One kept limit is not enough (3602,
  // 0, 0), and neither are three at level 9, which has no row.
  const Case cases[] = {
      {31, 3600, 108000, 14000, 0, 0, 0, false},
      {31, 3601, 108001, 14001, 3601, 108001, 14001, true},
      {31, 3602, 0, 0, 3602, 0, 0, false},
      {31, 1, 1, 1, 0, 0, 0, false},
      {10, 100, 1486, 65, 100, 1486, 65, true},
      {51, 36864, 983040, 240000, 0, 0, 0, false},
      {51, 36865, 983041, 240001, 36865, 983041, 240001, true},
      {42, 8704, 522240, 50000, 0, 0, 0, false},  // in the table although not named
      {9, 3600, 108000, 14000, 3600, 108000, 14000, false},  // no row: kept as given
      {9, 0, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " max-fs " + std::to_string(c.maxFs));
    H264VideoParametersImpl p;
    // The level goes first because each limit setter compares with the level in force at that
    // moment.
    p.setLevel(static_cast<H264::LevelType>(c.level));
    p.setMaxFs(c.maxFs);
    p.setMaxMbps(c.maxMbps);
    p.setMaxBr(c.maxBr);
    EXPECT_EQ(c.storedFs, p.getMaxFs());
    EXPECT_EQ(c.storedMbps, p.getMaxMbps());
    EXPECT_EQ(c.storedBr, p.getMaxBr());
    EXPECT_EQ(c.mavo, p.isRemoteEndpointMavoBased());
  }
}

TEST(H264VideoParametersImpl, UnnormalisedGettersGiveTheLargerOfStoredAndLevel) {
  H264VideoParametersImpl p;
  // 8000 exceeds the 3600 of level 3.1 and is stored, so it is also the limit in force. Max-mbps
  // was not set and falls back to the level's 108000.
  p.setMaxFs(8000);
  EXPECT_EQ(8000u, p.getMaxFsUnnormalisedValue());
  EXPECT_EQ(108000u, p.getMaxMbpsUnnormalisedValue());

  H264VideoParametersImpl outside;
  // Level 9 has no row, so there is nothing to compare with: even small limits are stored, and the
  // getters return them unchanged.
  outside.setLevel(static_cast<H264::LevelType>(9));
  outside.setMaxMbps(500);
  outside.setMaxFs(40);
  outside.setMaxBr(7);
  EXPECT_EQ(500u, outside.getMaxMbpsUnnormalisedValue());
  EXPECT_EQ(40u, outside.getMaxFsUnnormalisedValue());
  EXPECT_EQ(7u, outside.getMaxBrUnnormalisedValue());
  EXPECT_EQ("H264VideoParameters: packetization-mode=0 level=Unknown max-mbps=500 max-br=7 "
            "max-fs=40 max-rcmd-nalu-size=-1",
            outside.toString());
}

TEST(H264VideoParametersImpl, LimitSetBeforeTheLevelIsJudgedByThePreviousLevel) {
  H264VideoParametersImpl p;  // level 3.1: MaxFS 3600
  p.setMaxFs(3000);           // not above 3.1: dropped
  p.setLevel(H264::Level_2_0);
  // 3000 would have counted at level 2.0, whose MaxFS is 396, but it was already replaced by 0
  // under level 3.1. A later change of level cannot bring it back.
  EXPECT_EQ(0u, p.getMaxFs());

  H264VideoParametersImpl q;
  q.setLevel(H264::Level_2_0);  // MaxFS 396
  q.setMaxFs(3000);
  EXPECT_EQ(3000u, q.getMaxFs());
  q.setLevel(H264::Level_4_0);  // MaxFS 8192: the kept value is now below the level
  // setLevel normalises the stored limits again, so raising the level can clear a limit that was
  // accepted earlier.
  EXPECT_EQ(0u, q.getMaxFs());
}

TEST(H264VideoParametersImpl, CopyKeepsEveryField) {
  H264VideoParametersImpl p;
  p.setPayloadType(97);
  p.setCodecType(MediaCodec::H264);
  p.setDscpTos(34);
  p.setDscpEnabled(false);
  p.setPacketizationMode(1);
  p.setLevel(H264::Level_4_1);
  // One above the 8192 of level 4.1, so normalisation keeps it. With 8192 the stored value would
  // be 0, and the copy check could not tell a copied field from a default one.
  p.setMaxFs(8193);
  p.setBw(768);
  p.setMaxRcmdNaluSize(1200);
  p.setResolutionWhitelist({Resolution(1280, 720), Resolution(640, 360)});
  H264VideoParametersImpl copy(p);
  EXPECT_EQ(97u, copy.getPayloadType());
  EXPECT_EQ(MediaCodec::H264, copy.getCodecType());
  EXPECT_EQ(34, copy.getDscpTos());
  EXPECT_FALSE(copy.getDscpEnabled());
  EXPECT_EQ(1, copy.getPacketizationMode());
  EXPECT_EQ(H264::Level_4_1, copy.getLevel());
  EXPECT_EQ(8193u, copy.getMaxFs());
  EXPECT_EQ(768u, copy.getBw());
  EXPECT_EQ(1200, copy.getMaxRcmdNaluSize());
  EXPECT_EQ(p.getResolutionWhitelist(), copy.getResolutionWhitelist());
  // The text leaves out the payload type, DSCP settings, bandwidth and whitelist, which is why
  // those are compared one by one above.
  EXPECT_EQ(p.toString(), copy.toString());
}

}  // namespace
