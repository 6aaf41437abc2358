// NAL units out of RTP payloads: single units, STAP-A aggregates and FU-A fragments, and
// every way a fragmented unit can fail to complete.
#include "plugins/simulcast/src/simulcast/nalassembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vek_simulcast;

namespace {

using Bytes = std::vector<uint8_t>;

// One packet of a stream: its payload and the header fields the assembly reads.
struct Packet {
  Bytes payload;
  uint16_t seq;
  // These defaults let a row give only payload and sequence number when it concerns a single
  // stream and a single picture.
  uint32_t ts = 3000;
  uint32_t ssrc = 0xCAFE;
  bool marker = false;
};

// FU-A fragment of a unit whose header is 0x65 (NRI 3, IDR): indicator 0x7C, FU header
// S|E|type 5.
Bytes fu(bool start, bool end, const Bytes& piece) {
  // A start fragment gets FU header 0x85, a middle one 0x05, an end 0x45 and a lone start-and-end
  // one 0xC5. The receiver rebuilds the unit's header from the top three bits of the indicator and
  // the low five of the FU header: 0x60 | 0x05 = 0x65.
  Bytes b = {0x7C, uint8_t((start ? 0x80 : 0) | (end ? 0x40 : 0) | 0x05)};
  for (uint8_t x : piece) b.push_back(x);
  return b;
}

// units and ends run in parallel, one entry per unit that came out, while verdicts has one entry
// per packet fed. The lengths differ whenever a packet yields no unit or several.
struct Result {
  std::vector<Bytes> units;
  std::vector<bool> ends;
  std::vector<NalVerdict> verdicts;
};

// The assembler is passed in by reference, so a unit left open by one call can be completed or
// broken by the next.
Result feed(NalAssembler& a, const std::vector<Packet>& packets) {
  Result r;
  for (const Packet& p : packets) {
    RtpPayloadView v;
    // The view only points into the packet's payload, so the packet must outlive the push() call.
    v.data = p.payload.data();
    v.size = p.payload.size();
    v.sequence = p.seq;
    v.timestamp = p.ts;
    v.ssrc = p.ssrc;
    v.marker = p.marker;
    std::vector<NalAssembler::Unit> out;
    r.verdicts.push_back(a.push(v, out));
    for (auto& u : out) {
      r.units.push_back(u.bytes);
      r.ends.push_back(u.endsPacket);
    }
  }
  return r;
}

}  // namespace

TEST(NalAssembler, FragmentsOfOneUnitAreJoinedWithTheirHeaderRebuilt) {
  NalAssembler a;
  const Result r = feed(a, {{fu(true, false, {1, 2, 3}), 10}, {fu(false, false, {4, 5}), 11},
                            {fu(false, true, {6}), 12, 3000, 0xCAFE, true}});
  ASSERT_EQ(1u, r.units.size());
  EXPECT_EQ((Bytes{0x65, 1, 2, 3, 4, 5, 6}), r.units[0]);
  EXPECT_TRUE(r.ends[0]);
  // A fragment that is taken in but completes nothing yet also gives kUnits, so this verdict does
  // not promise that a unit came out.
  EXPECT_EQ((std::vector<NalVerdict>(3, NalVerdict::kUnits)), r.verdicts);
  EXPECT_EQ(0u, a.counters().brokenFragments);
}

TEST(NalAssembler, SingleUnitsPassAndAggregatesSplitIntoTheirUnits) {
  NalAssembler a;
  // After the 0x78 header, each unit in the aggregate follows a two-byte big-endian size: 2 for 67
  // 42, 1 for 68, 3 for 65 88 84. Neither packet sets marker, yet ends is true for the last unit
  // of each, so endsPacket follows the packet's boundary and not the RTP marker.
  const Result r = feed(a, {{{0x41, 0x9A, 0x02}, 1},
                            {{0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x01, 0x68, 0x00, 0x03, 0x65, 0x88, 0x84}, 2}});
  ASSERT_EQ(4u, r.units.size());
  EXPECT_EQ((Bytes{0x41, 0x9A, 0x02}), r.units[0]);
  EXPECT_EQ((Bytes{0x67, 0x42}), r.units[1]);
  EXPECT_EQ((Bytes{0x68}), r.units[2]);
  EXPECT_EQ((Bytes{0x65, 0x88, 0x84}), r.units[3]);
  // The marker bit belongs to the last unit of each packet only.
  EXPECT_EQ((std::vector<bool>{true, false, false, true}), r.ends);
}

TEST(NalAssembler, FragmentsOfInterleavedStreamsAreJoinedApart) {
  NalAssembler a;
  // Streams 1 and 2 share a timestamp, so only the SSRC tells their fragments apart. Stream 2 ends
  // first and its unit comes out first. The filler reuses sequence number 11, which is also stream
  // 1's next, without disturbing it.
  const Result r = feed(a, {{fu(true, false, {1}), 10, 3000, 1}, {fu(true, false, {7}), 50, 3000, 2},
                            {{0x7F, 0x08}, 11, 3000, 3},  // a filler of a third stream in between
                            {fu(false, true, {8}), 51, 3000, 2}, {fu(false, true, {2}), 11, 3000, 1}});
  ASSERT_EQ(2u, r.units.size());
  EXPECT_EQ((Bytes{0x65, 7, 8}), r.units[0]);
  EXPECT_EQ((Bytes{0x65, 1, 2}), r.units[1]);
  EXPECT_EQ(NalVerdict::kFiller, r.verdicts[2]);
}

// A unit is given up at a sequence gap (10 then 12), a changed timestamp, or another unit or start
// arriving before its end. The packet that interrupts it is still used if it is whole itself: 0x41
// 0x01 comes out, and the end fragment after it finds nothing open.
TEST(NalAssembler, AUnitThatCannotCompleteIsDroppedWholeAndCounted) {
  const struct {
    const char* name;
    std::vector<Packet> packets;
    std::vector<Bytes> units;  // what still comes out
  } cases[] = {
      {"a fragment lost in the middle",
       {{fu(true, false, {1}), 10}, {fu(false, true, {3}), 12}},
       {}},
      {"no start fragment",
       {{fu(false, false, {2}), 11}, {fu(false, true, {3}), 12}},
       {}},
      {"a new start before the end",
       {{fu(true, false, {1}), 10}, {fu(true, true, {9}), 11}},
       {{0x65, 9}}},
      {"a single unit before the end",
       {{fu(true, false, {1}), 10}, {{0x41, 0x01}, 11}, {fu(false, true, {3}), 12}},
       {{0x41, 0x01}}},
      {"another timestamp",
       {{fu(true, false, {1}), 10}, {fu(false, true, {2}), 11, 6000}},
       {}},
      {"a fragment without its FU header",
       {{fu(true, false, {1}), 10}, {{0x7C}, 11}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NalAssembler a;
    const Result r = feed(a, c.packets);
    EXPECT_EQ(c.units, r.units);
    // Only a lower bound, because one row may count more than one broken fragment; the row without
    // a start sends two fragments that belong to nothing.
    EXPECT_GE(a.counters().brokenFragments, 1u);
    // The stream goes on: the next unit comes out whole.
    const Result next = feed(a, {{fu(true, false, {4}), 20}, {fu(false, true, {5}), 21}});
    EXPECT_EQ((std::vector<Bytes>{{0x65, 4, 5}}), next.units);
  }
}

// An aggregate is refused as a whole. In the row with a lone size byte, the first unit (size 1,
// 0x67) is well formed, yet no unit comes out. The forbidden bit is also checked on units inside
// an aggregate, not just on the packet's first byte.
TEST(NalAssembler, MalformedAndInterleavedPayloadsAreRefusedByReason) {
  const struct {
    const char* name;
    Bytes payload;
    NalVerdict verdict;
  } cases[] = {
      {"empty", {}, NalVerdict::kEmpty},
      {"forbidden bit", {0xE5, 0x00}, NalVerdict::kForbiddenBit},
      {"FU-A with the forbidden bit", {0xFC, 0x85, 0x01}, NalVerdict::kForbiddenBit},
      {"STAP-A unit with the forbidden bit", {0x78, 0x00, 0x01, 0xE5}, NalVerdict::kForbiddenBit},
      {"STAP-A size beyond the packet", {0x78, 0x00, 0x05, 0x67, 0x42}, NalVerdict::kMalformedAggregation},
      {"STAP-A size of zero", {0x78, 0x00, 0x00}, NalVerdict::kMalformedAggregation},
      {"STAP-A with a lone size byte", {0x78, 0x00, 0x01, 0x67, 0x00}, NalVerdict::kMalformedAggregation},
      {"STAP-A without units", {0x78}, NalVerdict::kMalformedAggregation},
      {"STAP-B", {0x79, 0x00, 0x00, 0x00, 0x01, 0x67}, NalVerdict::kUnsupported},
      {"MTAP16", {0x7A, 0x00}, NalVerdict::kUnsupported},
      {"FU-B", {0x7D, 0x85, 0x00, 0x01, 0x01}, NalVerdict::kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NalAssembler a;
    const Result r = feed(a, {{c.payload, 1}});
    EXPECT_EQ(std::vector<NalVerdict>{c.verdict}, r.verdicts);
    EXPECT_TRUE(r.units.empty());
  }
}

TEST(NalAssembler, AFragmentedUnitAboveTheCapIsDropped) {
  NalAssembler a;
  const Bytes piece(64 * 1024, 0x11);
  std::vector<Packet> packets = {{fu(true, false, piece), 0}};
  // The start plus these fragments exceed the cap by more than one piece, so at least one fragment
  // still arrives after the drop.
  for (uint16_t seq = 1; seq <= NalAssembler::kMaxUnitBytes / piece.size() + 1; ++seq)
    packets.push_back({fu(false, false, piece), seq});
  const Result r = feed(a, packets);
  // Exactly one: fragments that follow the drop must not report the same unit as oversize again.
  EXPECT_EQ(1, std::count(r.verdicts.begin(), r.verdicts.end(), NalVerdict::kOversize));
  EXPECT_EQ(1u, a.counters().oversize);
  EXPECT_TRUE(r.units.empty());
}

// The same pair of packets is fed twice, first with a reset in between and then without. Only the
// second time do they join, and since 0 follows 0xFFFF in 16 bits, the wrap is not taken for a
// gap.
TEST(NalAssembler, ResetForgetsOpenUnitsAndSequenceNumbersWrap) {
  NalAssembler a;
  feed(a, {{fu(true, false, {1}), 0xFFFF}});
  a.reset();
  EXPECT_TRUE(feed(a, {{fu(false, true, {2}), 0}}).units.empty());  // its start was forgotten
  const Result r = feed(a, {{fu(true, false, {1}), 0xFFFF}, {fu(false, true, {2}), 0}});
  EXPECT_EQ((std::vector<Bytes>{{0x65, 1, 2}}), r.units);
}

TEST(NalAssembler, OnlyALimitedNumberOfStreamsKeepAnOpenUnit) {
  NalAssembler a;
  std::vector<Packet> starts;
  for (uint32_t ssrc = 1; ssrc <= NalAssembler::kMaxOpenUnits + 1; ++ssrc)
    starts.push_back({fu(true, false, {uint8_t(ssrc)}), 1, 3000, ssrc});
  // One stream more than the limit opens a unit. SSRC 1 was first, so it loses its place, and its
  // end fragment below yields nothing, while SSRC 2 can still complete.
  feed(a, starts);
  EXPECT_EQ(1u, a.counters().brokenFragments);  // the oldest gave way
  EXPECT_TRUE(feed(a, {{fu(false, true, {0}), 2, 3000, 1}}).units.empty());
  EXPECT_EQ(1u, feed(a, {{fu(false, true, {0}), 2, 3000, 2}}).units.size());
}
