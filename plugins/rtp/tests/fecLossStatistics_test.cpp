#include "plugins/rtp/functional/protocols/rtp_fec/fecLossStatistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

struct Detector {
  mediaBurstLossDetection d;
  Detector() { mediaBurstLossDetection_create(&d, 2); }
  ~Detector() { mediaBurstLossDetection_destroy(&d); }
  void feed(std::initializer_list<int> seqs, uint16_t pt = 96) {
    for (int s : seqs) mediaBurstLossDetection_process(&d, pt, uint16_t(s), 22);
  }
};

TEST(BurstLoss, AllReceivedCountsOnlyReceivedReceived) {
  Detector t;
  for (int s = 1; s <= 20; ++s) t.feed({s});
  EXPECT_EQ(9u, t.d.counters[3]);
  EXPECT_EQ(0u, t.d.counters[0] + t.d.counters[1] + t.d.counters[2]);
}

TEST(BurstLoss, SingleLossCountsTenAndOne) {
  Detector t;
  t.feed({1, 2});
  for (int s = 4; s <= 20; ++s) t.feed({s});
  EXPECT_EQ(1u, t.d.counters[2]);
  EXPECT_EQ(1u, t.d.counters[1]);
  EXPECT_EQ(0u, t.d.counters[0]);
}

TEST(BurstLoss, LatePacketFiledBeforeAnalysis) {
  Detector t;
  t.feed({1, 2, 4, 5, 6, 7, 8, 3});
  for (int s = 9; s <= 25; ++s) t.feed({s});
  EXPECT_EQ(0u, t.d.counters[2] + t.d.counters[1]);
}

TEST(BurstLoss, FecPacketsAreIgnored) {
  Detector t;
  t.feed({1});
  t.feed({50}, 22);
  EXPECT_EQ(0u, t.d.storage.current);
  EXPECT_EQ(1u, t.d.storage.stored);
}

TEST(BurstLoss, WrapAddsCycle) {
  Detector t;
  t.feed({65530, 65531, 65532, 65533, 65534, 65535, 0, 1});
  EXPECT_EQ(65536u, t.d.storage.cycles);
  EXPECT_EQ(7u, t.d.storage.current);
}

TEST(BurstLoss, JumpsBackFileLateOrClear) {
  Detector t;
  t.feed({100, 50});
  EXPECT_EQ(50, t.d.storage.entries[50].seq);
  Detector u;
  u.feed({200, 2});
  EXPECT_FALSE(u.d.storage.started);
}

TEST(BurstLoss, IntervalGettersConsumeTheInterval) {
  Detector t;
  for (int s = 1; s <= 30; ++s) t.feed({s});
  EXPECT_EQ(19u, mediaBurstLossDetection_getIntervalBurstLossCounter11(&t.d));
  EXPECT_EQ(0u, mediaBurstLossDetection_getIntervalBurstLossCounter11(&t.d));
  EXPECT_EQ(0u, mediaBurstLossDetection_getIntervalBurstLossCounter00(&t.d));
}

TEST(FecReport, BurstAnalysisAndRates) {
  fecReportStatistics r;
  fecReportStatistics_init(&r);
  r.vectorLength = 2;
  r.burstCounters = static_cast<uint16_t*>(calloc(4, sizeof(uint16_t)));
  r.burstCounters[0] = 5;
  r.burstCounters[1] = 5;
  r.burstCounters[2] = 5;
  r.burstCounters[3] = 85;
  fecReportStatistics_analyseBurstLoss(&r);
  EXPECT_FLOAT_EQ(0.1f, r.lossRate);
  EXPECT_EQ(1u, r.expectedLostLost);
  EXPECT_FLOAT_EQ(5.0f, r.burstRatio);
  EXPECT_EQ(0.0f, fecReportStatistics_getCurrentRecoveryrate(&r));
  for (int i = 0; i < 10; ++i) {
    fecEncoderStats st{};
    st.aggregateFecPackets = uint32_t(i + 1);
    fecReportStatistics_compareNumberOfFECpacketsSentAndReceived(&r, &st);
  }
  EXPECT_TRUE(fecReportStatistics_conditionToTurnOffFec(&r));
  fecReportStatistics_destroyBurstCountersAndReset(&r);
}

}  // namespace

namespace {

TEST(FecReport, EncoderReportFitsItsTextArea) {
  fecEncoderStats st{};
  st.mediaPayload = 1000;
  st.fecPayload = 250;
  fecReportStatistics r;
  fecReportStatistics_init(&r);
  r.intervalsFecNotReceived = 12;
  std::string text = txFecStatisticsPrint(&st, &r);
  EXPECT_NE(std::string::npos, text.find("0.250000"));
  EXPECT_NE(std::string::npos, text.find("Number of intervals FEC packets sent, but not received"));
  EXPECT_EQ('\n', text.back());
}

}  // namespace
