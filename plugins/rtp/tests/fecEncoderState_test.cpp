#include "plugins/rtp/functional/protocols/rtp_fec/fecEncoderState.h"
#include "plugins/rtp/tests/fec_test_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace fectest;

namespace {

TEST(FecEncoderState, InitAndStartStop) {
  fecEncoderState s;
  fecEncoderState_init(&s, 22);
  EXPECT_FALSE(fecEncoderState_isEncoderOn(&s));
  EXPECT_TRUE(fecEncState_isAdaptionEnabled(&s));
  EXPECT_TRUE(fecEncoderState_fecBandwidthAvailable(&s));
  fecEncState_startFecEncoding(&s, 4, true);
  EXPECT_TRUE(s.uniqueSsrc);
  EXPECT_EQ(0x0FECu, s.fecSsrc);
  s.fecSequenceNumber = 9;
  fecEncState_startFecEncoding(&s, 4, false);
  EXPECT_EQ(0, s.fecSequenceNumber);
  EXPECT_TRUE(s.uniqueSsrc);  // a clear flag does not clear it
  fecEncState_stopFecEncoding(&s);
  EXPECT_FALSE(s.uniqueSsrc);
  EXPECT_EQ(22, s.payloadType);
}

TEST(FecEncoderState, ImportanceSelectsGroupSize) {
  fecEncoderState s;
  fecEncoderState_init(&s, 22);
  s.groupSize = 4;
  EXPECT_TRUE(protectThisPacket(&s, 3));
  fecEncState_startUsingImportance(&s, 0, 2);
  EXPECT_FALSE(protectThisPacket(&s, 3));
  EXPECT_EQ(4, s.groupSize);
  EXPECT_FALSE(protectThisPacket(&s, 1));
  EXPECT_TRUE(protectThisPacket(&s, 2));
  EXPECT_EQ(2, s.groupSize);
}

TEST(FecEncoderState, FecEncodeBuildsGroupsAndCounts) {
  fecEncoderState s;
  fecEncoderState_init(&s, 22);
  fecEncState_startFecEncoding(&s, 2, false);
  std::vector<uint8_t> buf(1728, 0);
  for (uint16_t seq = 1; seq <= 2; ++seq) {
    auto m = media(seq, 30 + seq);
    fecEncoderState_setProtectionNeededAndFECBandwidthAvailable(&s);
    EXPECT_TRUE(fecEncoderState_fecEncode(&s, uint16_t(m.size() - 12), 0, false, m.data(), buf.data()));
  }
  EXPECT_TRUE(s.flushPending);
  EXPECT_EQ(32u, s.maxPayloadLength);
  EXPECT_EQ(1u, s.encoderStats.fecCovering[1]);
  EXPECT_EQ(buf.data()[25], 0);  // mask second byte
  fecEncoderState_UpdateAtSendFecOnWire(&s);
  EXPECT_EQ(1, s.fecSequenceNumber);
  auto m = media(3, 10);
  EXPECT_TRUE(fecEncoderState_fecEncode(&s, 10, 0, false, m.data(), buf.data()));
  EXPECT_EQ(1u, s.encoderStats.mediaNotCovered);
}

TEST(FecEncoderState, BandwidthCheckWithdrawsWhenShareUsed) {
  fecEncoderState s;
  fecEncoderState_init(&s, 22);
  fecEncState_enableBandwidthControl(&s, 20);
  s.bandwidth.mediaBucket = 10000;
  s.bandwidth.fecBucket = 3000;
  bandwidthControl_calculateFecBandwidthUsage(&s.bandwidth, true);
  EXPECT_FALSE(fecEncoderState_fecBandwidthAvailable(&s));
  EXPECT_EQ(1000, s.bandwidth.fecBucket);
  EXPECT_EQ(0, s.bandwidth.mediaBucket);
  fecEncState_enableBandwidthControl(&s, 150);
  EXPECT_EQ(100u, fecEncoderState_getFecOverheadPercentage(&s));
}

TEST(FecEncoderState, PrintsNameTheirFields) {
  fecEncoderState s;
  fecEncoderState_init(&s, 22);
  EXPECT_NE(std::string::npos, std::string(fecEncState_print(&s)).find("payload type:"));
  EXPECT_NE(std::string::npos, std::string(bandwidthControl_print(&s.bandwidth)).find("current fec bucket (bytes):"));
}

}  // namespace
