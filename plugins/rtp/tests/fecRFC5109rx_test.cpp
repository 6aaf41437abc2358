#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"
#include "plugins/rtp/tests/fec_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace fectest;

namespace {

struct Decoder {
  fecDecoderState s;
  explicit Decoder(bool dryRun = false) {
    rxFecInitDecoder(&s, 22);
    startFecDecoder(&s, false);
    toggleDryRunDecoding(&s, dryRun);
  }
  ~Decoder() { stopFecDecoder(&s); }
  rxFecResult feed(std::vector<uint8_t>& p) {
    rxFecResult r;
    fecReceiveRtp(&s, p.data(), uint16_t(p.size() - 12), &r);
    return r;
  }
};

TEST(FecDecoder, RecoversSingleLossWithHeaderFields) {
  Decoder d;
  std::vector<std::vector<uint8_t>> group = {media(10, 50, 0x5555, 96), media(11, 80, 0x5555, 96),
                                             media(12, 120, 0x5555, 97, true, 77777), media(13, 30, 0x5555, 96)};
  auto fec = fecOver(group);
  for (int i : {0, 1, 3}) EXPECT_FALSE(d.feed(group[size_t(i)]).isFec);
  EXPECT_EQ(3, d.s.store.count);
  auto r = d.feed(fec);
  ASSERT_TRUE(r.recovered);
  fec.resize(12 + d.s.recoveredLength);
  EXPECT_EQ(group[2], fec);
  EXPECT_EQ(0, d.s.store.count);
  EXPECT_EQ(1u, d.s.decoderStats.mediaRecovered);
}

TEST(FecDecoder, RandomGroupsDropOneRestoresByteForByte) {
  std::mt19937 rng(1234);
  Decoder d;
  uint16_t seq = 65000;
  for (int group = 0; group < 200; ++group) {
    size_t n = 1 + rng() % 16;
    std::vector<std::vector<uint8_t>> g;
    for (size_t i = 0; i < n; ++i) {
      auto m = media(seq++, rng() % 1200, 0x77, uint8_t(96 + rng() % 2), rng() % 2, uint32_t(rng()));
      if (rng() % 4 == 0) m[0] |= 0x20;
      for (size_t j = 12; j < m.size(); ++j) m[j] = uint8_t(rng());
      g.push_back(m);
    }
    auto fec = fecOver(g);
    size_t lost = rng() % n;
    for (size_t i = 0; i < n; ++i)
      if (i != lost) d.feed(g[i]);
    auto r = d.feed(fec);
    ASSERT_TRUE(r.recovered) << group;
    fec.resize(12 + d.s.recoveredLength);
    ASSERT_EQ(g[lost], fec) << group;
  }
}

TEST(FecDecoder, DryRunPendingKeepsStoreAndRecoversNothing) {
  Decoder d(true);
  std::vector<std::vector<uint8_t>> g = {media(10, 5), media(11, 5), media(12, 5), media(13, 5)};
  auto fec = fecOver(g);
  for (int i : {0, 1, 3}) d.feed(g[size_t(i)]);
  auto r = d.feed(fec);
  EXPECT_TRUE(r.isFec);
  EXPECT_FALSE(r.recovered);
  EXPECT_EQ(3, d.s.store.count);
}

TEST(FecDecoder, DryRunPassEnablesRecoveryAndFailureRejects) {
  for (bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt);
    Decoder d(true);
    std::vector<std::vector<uint8_t>> g = {media(10, 5), media(11, 9), media(12, 7), media(13, 5)};
    auto fec = fecOver(g);
    if (corrupt) fec[26] ^= 0x40;  // within the bytes the check rebuilds
    for (auto& m : g) d.feed(m);
    auto r = d.feed(fec);
    EXPECT_TRUE(r.dryRunPerformed);
    EXPECT_EQ(corrupt, r.rejected);
    EXPECT_TRUE(d.s.dryRunDone);
  }
}

TEST(FecDecoder, DryRunOnSinglePacketFecFails) {
  Decoder d(true);
  auto m = media(1, 10);
  auto fec = fecOver({m});
  d.feed(m);
  EXPECT_TRUE(d.feed(fec).rejected);
}

TEST(FecDecoder, TwoMissingReleasesPresentAndCounts) {
  Decoder d;
  std::vector<std::vector<uint8_t>> g = {media(10, 5), media(11, 5), media(12, 5), media(13, 5)};
  auto fec = fecOver(g);
  d.feed(g[0]);
  d.feed(g[1]);
  EXPECT_FALSE(d.feed(fec).recovered);
  EXPECT_EQ(1u, d.s.decoderStats.fecMissing[2]);
  EXPECT_EQ(2u, d.s.decoderStats.mediaLostNotRecovered);
  EXPECT_EQ(0, d.s.store.count);
}

TEST(FecDecoder, ShortOrOverlongFecIsNeverReadPastItsEnd) {
  Decoder d;
  auto m = media(10, 5);
  d.feed(m);
  for (size_t n = 12; n < 26; ++n) {
    std::vector<uint8_t> fec(n, 0);
    fec[0] = 0x80;
    fec[1] = 22;
    auto r = d.feed(fec);
    EXPECT_TRUE(r.isFec);
    EXPECT_FALSE(r.recovered);
  }
  // A recovered length larger than the payload carried.
  std::vector<std::vector<uint8_t>> g = {media(20, 5), media(21, 5)};
  auto fec = fecOver(g);
  fec[20] ^= 0x40;  // length recovery claims 16 KiB more
  d.feed(g[0]);
  auto r = d.feed(fec);
  EXPECT_FALSE(r.recovered);
  EXPECT_EQ(1u, d.s.decoderStats.fecUnusable - 14);
}

TEST(FecDecoder, UniqueSsrcFormRecovers) {
  Decoder d;
  std::vector<std::vector<uint8_t>> g = {media(5, 20, 0xABCD), media(6, 22, 0xABCD)};
  auto fec = fecOver(g, 22, 0, true, 0x4242);
  d.feed(g[1]);
  ASSERT_TRUE(d.feed(fec).recovered);
  fec.resize(12 + d.s.recoveredLength);
  EXPECT_EQ(g[0], fec);
}

TEST(FecDecoder, SequenceTrackerCountsWrapAndLoss) {
  Decoder d;
  auto a = media(65535, 1), b = media(0, 1);
  d.feed(a);
  d.feed(b);
  EXPECT_EQ(0u, d.s.decoderStats.mediaLost);
  EXPECT_EQ(65536u, fecDecoderState_getMediaExtendedMaxSequenceNumber(&d.s));
  Decoder e;
  auto c = media(65530, 1), f = media(2, 1);
  e.feed(c);
  e.feed(f);
  EXPECT_EQ(7u, fecDecoderState_getNumMediaLost(&e.s));
  e.feed(f);
  EXPECT_EQ(1u, e.s.decoderStats.mediaOutOfSequence);
}

TEST(FecDecoder, HundredFirstPacketPushesOutTheFirst) {
  Decoder d;
  for (uint16_t s = 0; s < 101; ++s) {
    auto m = media(s, 2);
    d.feed(m);
  }
  EXPECT_EQ(100, d.s.store.count);
  EXPECT_EQ(1u, d.s.decoderStats.mediaUncoveredReceived);
}

TEST(FecDecoder, LongerMissingPacketRecoveredToFullLength) {
  Decoder d;
  std::vector<std::vector<uint8_t>> g = {media(1, 10), media(2, 300), media(3, 20)};
  auto fec = fecOver(g);
  d.feed(g[0]);
  d.feed(g[2]);
  ASSERT_TRUE(d.feed(fec).recovered);
  fec.resize(12 + d.s.recoveredLength);
  EXPECT_EQ(g[1], fec);
}

}  // namespace

namespace {

TEST(FecDecoderReport, WholeReportFitsItsTextArea) {
  rxFecStatistics st;
  rxFecStatisticsInit(&st);
  st.mediaLostNotRecovered = 4000000000u;
  std::string text = rxFecStatisticsPrint(&st);
  EXPECT_EQ(0u, text.find("FEC decoder statistics:"));
  EXPECT_NE(std::string::npos, text.find("lost, not recovered, fec received:"));
  EXPECT_NE(std::string::npos, text.find("4000000000\n"));
}

}  // namespace
