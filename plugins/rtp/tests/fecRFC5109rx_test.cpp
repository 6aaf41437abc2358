/*
 * Checks the RTP FEC receiver at three levels: whole packets fed to a decoder, its single steps
 * run directly, and the statistics derived from its counters. The recovery tests build a group
 * with media(), make one FEC packet over it with fecOver(), then feed the media that arrived and
 * the FEC packet last. That order matters, because recovery happens in the call that takes the FEC
 * packet and draws on the media stored before it. The recovered packet replaces the FEC packet in
 * the caller's buffer, so the tests trim that buffer and compare it with the dropped original.
 */
#include "plugins/rtp/functional/protocols/rtp_fec/fecRFC5109rx.h"
#include "plugins/rtp/tests/fec_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace fectest;

namespace {

// Ties init, start and stop to one object's lifetime, so a test that leaves early through ASSERT
// still stops its decoder.
struct Decoder {
  fecDecoderState s;
  explicit Decoder(bool dryRun = false) {
    // 22 has to match the default payload type of fecOver(); it is how the decoder tells FEC
    // packets from media.
    rxFecInitDecoder(&s, 22);
    startFecDecoder(&s, false);
    toggleDryRunDecoding(&s, dryRun);
  }
  ~Decoder() { stopFecDecoder(&s); }
  // Takes the packet by non-const reference because a recovered packet is written back into it.
  // The length passed leaves out the 12-byte RTP header, so p must hold at least 12 bytes or the
  // subtraction would wrap.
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
  // Index 2 is held back: it has the longest payload, its own payload type, the marker bit and an
  // explicit timestamp, so each of these must come out of the FEC header.
  for (int i : {0, 1, 3}) EXPECT_FALSE(d.feed(group[size_t(i)]).isFec);
  EXPECT_EQ(3, d.s.store.count);
  auto r = d.feed(fec);
  ASSERT_TRUE(r.recovered);
  // The FEC packet is longer than the packet it restores. Here recoveredLength is 120, so the
  // buffer is cut to 132 bytes, the size of group[2].
  fec.resize(12 + d.s.recoveredLength);
  EXPECT_EQ(group[2], fec);
  EXPECT_EQ(0, d.s.store.count);
  EXPECT_EQ(1u, d.s.decoderStats.mediaRecovered);
}

TEST(FecDecoder, RandomGroupsDropOneRestoresByteForByte) {
  std::mt19937 rng(1234);
  Decoder d;
  // Starts 536 packets before the 16-bit wrap. Groups average 8.5 packets, so 200 of them run far
  // past it and recovery is also tried on both sides of sequence number 0.
  uint16_t seq = 65000;
  for (int group = 0; group < 200; ++group) {
    size_t n = 1 + rng() % 16;
    std::vector<std::vector<uint8_t>> g;
    for (size_t i = 0; i < n; ++i) {
      auto m = media(seq++, rng() % 1200, 0x77, uint8_t(96 + rng() % 2), rng() % 2, uint32_t(rng()));
      // Sets the RTP padding bit in about a quarter of the packets, so that this header bit has to
      // be recovered too.
      if (rng() % 4 == 0) m[0] |= 0x20;
      for (size_t j = 12; j < m.size(); ++j) m[j] = uint8_t(rng());
      g.push_back(m);
    }
    auto fec = fecOver(g);
    // With n == 1 the lost packet is the whole group: no media is fed and the FEC packet alone
    // must yield it.
    size_t lost = rng() % n;
    for (size_t i = 0; i < n; ++i)
      if (i != lost) d.feed(g[i]);
    auto r = d.feed(fec);
    ASSERT_TRUE(r.recovered) << group;
    fec.resize(12 + d.s.recoveredLength);
    ASSERT_EQ(g[lost], fec) << group;
  }
}

// A dry run needs the complete group to check the FEC against. With packet 12 missing it can't
// decide yet, so the three stored packets stay and the gap is not filled.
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
    // Offset 26 is 12 bytes of RTP header plus 14 of FEC header, so the flip hits the first byte
    // of FEC payload.
    if (corrupt) fec[26] ^= 0x40;  // within the bytes the check rebuilds
    for (auto& m : g) d.feed(m);
    auto r = d.feed(fec);
    EXPECT_TRUE(r.dryRunPerformed);
    EXPECT_EQ(corrupt, r.rejected);
    EXPECT_TRUE(d.s.dryRunDone);
  }
}

// FEC over one packet leaves no other packet to combine with it, and a dry run must then answer
// with a rejection, not a pass, even though the FEC is intact.
TEST(FecDecoder, DryRunOnSinglePacketFecFails) {
  Decoder d(true);
  auto m = media(1, 10);
  auto fec = fecOver({m});
  d.feed(m);
  EXPECT_TRUE(d.feed(fec).rejected);
}

// One XOR parity packet can restore one unknown. With 12 and 13 both missing the group is given
// up: fecMissing is indexed by the number missing, both count as lost, and packets 10 and 11 leave
// the store.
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
  // Sizes 12 to 25 all end before the 26 bytes that the RTP and FEC headers take. That makes 14
  // unusable packets, the 14 subtracted in the last check.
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
  // Two 5-byte payloads XOR to a length field of 0. The flip makes it 0x4000, and XOR with the
  // present length 5 gives 0x4005, or 16389 bytes, while the FEC packet carries only 5.
  fec[20] ^= 0x40;  // length recovery claims 16 KiB more
  d.feed(g[0]);
  auto r = d.feed(fec);
  EXPECT_FALSE(r.recovered);
  EXPECT_EQ(1u, d.s.decoderStats.fecUnusable - 14);
}

TEST(FecDecoder, UniqueSsrcFormRecovers) {
  Decoder d;
  std::vector<std::vector<uint8_t>> g = {media(5, 20, 0xABCD), media(6, 22, 0xABCD)};
  // The FEC packet travels under SSRC 0x4242, so a match with g[0] also proves that the media SSRC
  // 0xABCD was put back.
  auto fec = fecOver(g, 22, 0, true, 0x4242);
  d.feed(g[1]);
  ASSERT_TRUE(d.feed(fec).recovered);
  fec.resize(12 + d.s.recoveredLength);
  EXPECT_EQ(g[0], fec);
}

// From 65535 to 0 is a step of one, so nothing is lost and the extended maximum becomes 65536 + 0.
// From 65530 to 2 skips 65531 to 65535 and then 0 and 1, seven packets. Feeding 2 again counts as
// out of sequence.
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

// The store holds 100 packets, so sequence number 100 takes the place of 0. No FEC packet ever
// covered 0, hence the uncovered count of 1.
TEST(FecDecoder, HundredFirstPacketPushesOutTheFirst) {
  Decoder d;
  for (uint16_t s = 0; s < 101; ++s) {
    auto m = media(s, 2);
    d.feed(m);
  }
  EXPECT_EQ(100, d.s.store.count);
  EXPECT_EQ(1u, d.s.decoderStats.mediaUncoveredReceived);
}

// The present payloads end at 10 and 20 bytes, so bytes 20 to 299 of the result come from the FEC
// payload alone.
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

TEST(FecDecoderSteps, MaskBitsCounted) {
  const std::pair<uint16_t, int> cases[] = {{0, 0}, {0x8000, 1}, {0x0001, 1}, {0xF000, 4}, {0x0101, 2}, {0xFFFF, 16}};
  for (const auto& c : cases) EXPECT_EQ(c.second, getNumberOfSetMaskBits(c.first)) << c.first;
}

TEST(FecDecoderSteps, SequenceTrackerAsItsOwnOperation) {
  rxFecSequenceTracker t;
  memset(&t, 0, sizeof t);
  // The memset leaves the window at 0, so it has to be set by hand; 500 is also what the media
  // tracker gets in the statistics.
  t.window = 500;
  uint32_t lost = 0, late = 0;
  for (uint16_t seq : {65530, 2}) rxFecCountMissingPackets(&t, seq, &lost, &late);
  EXPECT_EQ(7u, lost);
  // cycles grows by 65536 for each wrap, not by 1, so adding the 16-bit number gives the extended
  // one.
  EXPECT_EQ(65536u, t.cycles);
  rxFecCountMissingPackets(&t, 2, &lost, &late);  // duplicate of the highest
  EXPECT_EQ(1u, late);
  // A late packet is taken as one of those counted missing, so even a duplicate lowers the loss
  // from 7 to 6.
  EXPECT_EQ(6u, lost);
}

TEST(FecDecoderSteps, StoreCountsPacketsPushedOutAndCleanFreesThePresentOnes) {
  rxFecContainer c;
  rxFecInitContainer(&c);
  EXPECT_EQ(-1, c.lastSlot);
  uint32_t pushedOut = 0;
  // Slots are reused in a ring. The two packets beyond the capacity land in slots 0 and 1, which
  // pushes out the two oldest and leaves lastSlot at 1.
  for (uint16_t seq = 0; seq < RXFEC_STORE_SLOTS + 2; ++seq) {
    auto m = media(seq, 4);
    ASSERT_TRUE(rxFecStorePacket(&c, m.data(), 4, &pushedOut));
  }
  EXPECT_EQ(2u, pushedOut);
  EXPECT_EQ(RXFEC_STORE_SLOTS, c.count);
  EXPECT_EQ(1, c.lastSlot);
  fecPacketState ps;
  rxFecPacketStateInit(&ps);
  // present holds slot indices, not sequence numbers, and only its first presentCount entries
  // count.
  ps.present[0] = 5;
  ps.present[1] = 7;
  ps.presentCount = 2;
  cleanContainer(&c, &ps);
  EXPECT_EQ(RXFEC_STORE_SLOTS - 2, c.count);
  EXPECT_EQ(nullptr, c.slots[5].packet);
  EXPECT_EQ(nullptr, c.slots[7].packet);
  emptyContainer(&c);
  EXPECT_EQ(0, c.count);
}

TEST(FecDecoderSteps, PayloadRecoveryXorsTheFecPayloadWithThePresentPackets) {
  std::vector<std::vector<uint8_t>> group = {media(1, 10), media(2, 30), media(3, 20)};
  auto fec = fecOver(group);
  rxFecContainer c;
  rxFecInitContainer(&c);
  rxFecStorePacket(&c, group[0].data(), 10, nullptr);
  rxFecStorePacket(&c, group[2].data(), 20, nullptr);
  fecPacketState ps;
  rxFecPacketStateInit(&ps);
  ps.fecPacket = fec.data();
  ps.fecLength = uint32_t(fec.size());
  // The container was empty, so the two stored packets sit in slots 0 and 1 although they are
  // packets 1 and 3 of the group.
  ps.present[0] = 0;
  ps.present[1] = 1;
  ps.presentCount = 2;
  // This step is called without the header recovery before it, so the length has to be supplied
  // here.
  ps.recoveredLength = 30;
  std::vector<uint8_t> payload(30);
  recoverRTPPacket(&c, &ps, 12, payload.data());
  EXPECT_EQ(std::vector<uint8_t>(group[1].begin() + 12, group[1].end()), payload);
  emptyContainer(&c);
}

TEST(FecDecoderSteps, DecoderOnFollowsStartAndStopAndDebugStateIsOff) {
  fecDecoderState s;
  rxFecInitDecoder(&s, 22);
  EXPECT_FALSE(fecDecoderState_isDecoderOn(&s));
  startFecDecoder(&s, false);
  EXPECT_TRUE(fecDecoderState_isDecoderOn(&s));
  EXPECT_FALSE(fecDecoderState_getDebugState(&s));
  stopFecDecoder(&s);
  EXPECT_FALSE(fecDecoderState_isDecoderOn(&s));
}

TEST(FecDecoderReport, DeltaKeepsOnlyReceivedLostAndRecovered) {
  // delta is left uninitialised on purpose of the check: computeDeltaStatistics has to fill every
  // field, including the tracker windows of 40 and 500.
  rxFecStatistics before, now, delta;
  rxFecStatisticsInit(&before);
  rxFecStatisticsInit(&now);
  before.fecReceived = 10; before.fecLost = 1; before.mediaReceived = 100; before.mediaLost = 5; before.mediaRecovered = 2;
  now.fecReceived = 15; now.fecLost = 2; now.mediaReceived = 180; now.mediaLost = 9; now.mediaRecovered = 5;
  // These counters are non-zero in now, yet must read 0 in the delta, which carries only the five
  // received, lost and recovered counts.
  now.fecOutOfSequence = 3; now.mediaUncoveredReceived = 8; now.fecMissing[1] = 4;
  computeDeltaStatistics(&delta, &now, &before);
  EXPECT_EQ(5u, delta.fecReceived);
  EXPECT_EQ(1u, delta.fecLost);
  EXPECT_EQ(80u, delta.mediaReceived);
  EXPECT_EQ(4u, delta.mediaLost);
  EXPECT_EQ(3u, delta.mediaRecovered);
  EXPECT_EQ(0u, delta.fecOutOfSequence);
  EXPECT_EQ(0u, delta.mediaUncoveredReceived);
  EXPECT_EQ(0u, delta.fecMissing[1]);
  EXPECT_EQ(40, delta.fecTracker.window);
  EXPECT_EQ(500, delta.mediaTracker.window);
}

TEST(FecDecoderReport, EstimatesAndTheirText) {
  rxFecStatistics st;
  rxFecStatisticsInit(&st);
  // Expected is received plus lost: 90 + 10 = 100 media and 45 + 5 = 50 FEC, so total loss is 15 /
  // 150 = 0.1. Recovery is 4 of 10, or 40 %, which leaves 6 / 100 = 0.06.
  st.mediaReceived = 90; st.mediaLost = 10; st.mediaRecovered = 4;
  st.fecReceived = 45; st.fecLost = 5;
  rxFecEstimations est;
  computeStatistics(&st, &est);
  EXPECT_EQ(100u, est.mediaExpected);
  EXPECT_FLOAT_EQ(0.1f, est.mediaLoss);
  EXPECT_EQ(50u, est.fecExpected);
  EXPECT_FLOAT_EQ(0.1f, est.fecLoss);
  EXPECT_EQ(150u, est.totalExpected);
  EXPECT_FLOAT_EQ(0.1f, est.totalLoss);
  EXPECT_FLOAT_EQ(40.0f, est.recoveredPercent);
  EXPECT_FLOAT_EQ(0.06f, est.mediaLossAfterRecovery);
  std::string text = rxFecEstimationsPrint(&est);
  EXPECT_EQ(0u, text.find("FEC decoder packet loss statistics:\n"));
  EXPECT_NE(std::string::npos, text.find("total packet loss:                  1.0e-01\n"));
  EXPECT_NE(std::string::npos, text.find("fec   packet loss:                  1.0e-01\n"));
  EXPECT_NE(std::string::npos, text.find("media packet loss after recovery:   6.0e-02\n"));
  EXPECT_NE(std::string::npos, text.find("recovered:                         40.00 %\n"));
  // Zero counters would make each ratio 0 / 0. A NaN never equals 0.0f, so these checks catch a
  // missing guard.
  rxFecStatisticsInit(&st);  // nothing expected: every ratio 0
  computeStatistics(&st, &est);
  EXPECT_EQ(0.0f, est.mediaLoss);
  EXPECT_EQ(0.0f, est.recoveredPercent);
  EXPECT_EQ(0.0f, est.totalLoss);
}

TEST(FecDecoderReport, WholeReportFitsItsTextArea) {
  rxFecStatistics st;
  rxFecStatisticsInit(&st);
  // Ten digits, and above the signed 32-bit maximum of 2147483647, so the text must be both wide
  // enough and printed as unsigned.
  st.mediaLostNotRecovered = 4000000000u;
  std::string text = rxFecStatisticsPrint(&st);
  EXPECT_EQ(0u, text.find("FEC decoder statistics:"));
  EXPECT_NE(std::string::npos, text.find("lost, not recovered, fec received:"));
  EXPECT_NE(std::string::npos, text.find("4000000000\n"));
}

}  // namespace
