// NAL header reading of the splitter and payload classification of the funnel.
#include "plugins/simulcast/src/simulcast/h264nal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vek_simulcast;

TEST(StartCodeLength, CountsZerosUpToTheFirstOne) {
  const struct {
    std::vector<uint8_t> bytes;
    int length;
  } cases[] = {
      {{}, -1},
      {{0x00, 0x00, 0x00, 0x01, 0x65}, 4},
      {{0x00, 0x00, 0x01, 0x65}, 3},
      {{0x00, 0x01, 0x65}, 2},
      {{0x65, 0x00, 0x00, 0x01}, 0},        // no start code: the header comes first
      {{0x00, 0x00, 0x00, 0x00, 0x01}, 0},  // the window is four bytes
      {{0x00, 0x00, 0x00}, 0},              // zeros only
      {{0x00, 0x00, 0x02, 0x65}, 0},
      {{0x01, 0x65}, 0},                    // a one without zeros before it
      {{0x00, 0x01}, 2},                    // a start code that ends the buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(c.length, startCodeLength(c.bytes.data(), c.bytes.size()));
  }
}

TEST(NalHeader, TemporalIdIsThreeMinusNalRefIdc) {
  const struct {
    std::vector<uint8_t> bytes;
    NalHeaderResult result;
    int temporalId;
    int type;
  } cases[] = {
      {{0, 0, 0, 1, 0x67}, NalHeaderResult::kOk, 0, 7},   // nal_ref_idc 3: base layer
      {{0, 0, 0, 1, 0x41}, NalHeaderResult::kOk, 1, 1},   // nal_ref_idc 2
      {{0, 0, 1, 0x21}, NalHeaderResult::kOk, 2, 1},      // three-byte start code: read at the fourth byte
      {{0x06, 0xFF}, NalHeaderResult::kOk, 3, 6},         // no start code: read at the first byte
      {{0, 0, 0, 1, 0x7F, 0x08}, NalHeaderResult::kOk, 0, 31},  // the splitter's filler
      {{0, 0, 0, 1}, NalHeaderResult::kNoHeader, 0, 0},
      {{0, 0, 1}, NalHeaderResult::kNoHeader, 0, 0},
      {{}, NalHeaderResult::kEmpty, 0, 0},
      {{0, 0, 0, 1, 0xE5}, NalHeaderResult::kForbiddenBit, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const NalHeader h = readNalHeader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.result, h.result);
    if (c.result == NalHeaderResult::kOk) {
      EXPECT_EQ(c.temporalId, h.temporalId());
      EXPECT_EQ(c.type, h.type());
    }
  }
}

TEST(PayloadKind, EveryPacketTypeIsNamed) {
  const struct {
    std::vector<uint8_t> payload;
    PayloadKind kind;
  } cases[] = {
      {{0x65, 0x88}, PayloadKind::kSingleNal},
      {{0x41}, PayloadKind::kSingleNal},
      {{0x67, 0x42}, PayloadKind::kSingleNal},
      {{0x7F, 0x08}, PayloadKind::kFiller},
      {{0x7F}, PayloadKind::kFiller},
      {{0x78, 0x00}, PayloadKind::kAggregation},  // STAP-A (24)
      {{0x79, 0x00}, PayloadKind::kUnsupported},  // STAP-B (25)
      {{0x7A, 0x00}, PayloadKind::kUnsupported},  // MTAP16 (26)
      {{0x7B, 0x00}, PayloadKind::kUnsupported},  // MTAP24 (27)
      {{0x7C, 0x85}, PayloadKind::kFragment},     // FU-A (28)
      {{0x7D, 0x85}, PayloadKind::kUnsupported},  // FU-B (29)
      {{0x7E}, PayloadKind::kUnsupported},        // 30
      {{0x1F}, PayloadKind::kSingleNal},          // 31 with nal_ref_idc 0 is not the filler
      {{}, PayloadKind::kEmpty},
      {{0xE5, 0x00}, PayloadKind::kForbiddenBit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.payload));
    EXPECT_EQ(c.kind, classifyPayload(c.payload.data(), c.payload.size()));
  }
}

TEST(RtpTimestampOrder, FollowsSerialNumberArithmetic) {
  const struct {
    uint32_t a, b;
    bool before;
  } cases[] = {
      {1000, 2000, true},
      {2000, 1000, false},
      {1000, 1000, false},
      {0xFFFFFF00u, 0x00000100u, true},  // across the wrap
      {0x00000100u, 0xFFFFFF00u, false},
      {0, 0x7FFFFFFFu, true},
      {0, 0x80000001u, false},           // more than half the circle ahead counts as behind
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(c.before, rtpTimestampBefore(c.a, c.b));
  }
}
