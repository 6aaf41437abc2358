// The funnel's packet checks and depayloading.
#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"

#include <gst/rtp/gstrtpbuffer.h>
#include <gtest/gtest.h>

#include <vector>

using namespace vek_simulcast;

namespace {

struct Gst {
  Gst() { gst_init(nullptr, nullptr); }
};
const Gst gst;

std::vector<uint8_t> packet(uint32_t ts, bool marker, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p = {0x80, uint8_t((marker ? 0x80 : 0) | 96), 0x12, 0x34, uint8_t(ts >> 24), uint8_t(ts >> 16),
                            uint8_t(ts >> 8), uint8_t(ts), 0xCA, 0xFE, 0xBA, 0xBE};
  for (uint8_t b : payload) p.push_back(b);
  return p;
}

GstBuffer* bufferOf(const std::vector<uint8_t>& bytes) { return gst_buffer_new_memdup(bytes.data(), bytes.size()); }

std::vector<uint8_t> bytesOf(GstBuffer* b) {
  std::vector<uint8_t> out(gst_buffer_get_size(b));
  gst_buffer_extract(b, 0, out.data(), out.size());
  return out;
}

}  // namespace

TEST(RtpNalDepay, OneSingleUnitPacketBecomesOneStartCodeUnit) {
  GstBuffer* in = bufferOf(packet(90000, true, {0x65, 0x88, 0x84}));
  GST_BUFFER_PTS(in) = 5 * GST_SECOND;
  RtpPacketInfo info;
  ASSERT_TRUE(readRtpPacket(in, &info));
  EXPECT_EQ(90000u, info.timestamp);
  EXPECT_TRUE(info.marker);
  PayloadKind kind;
  GstBuffer* out = depayloadNal(in, &kind);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(PayloadKind::kSingleNal, kind);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x65, 0x88, 0x84}), bytesOf(out));
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(out, GST_BUFFER_FLAG_MARKER));
  EXPECT_EQ(5 * GST_SECOND, GST_BUFFER_PTS(out));
  gst_buffer_unref(out);
  gst_buffer_unref(in);
}

TEST(RtpNalDepay, EverythingButSingleUnitsIsRefusedByKind) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool validRtp;
    PayloadKind kind;
  } cases[] = {
      {"no marker", packet(1, false, {0x41, 0x9A}), true, PayloadKind::kSingleNal},
      {"filler", packet(1, true, {0x7F, 0x08}), true, PayloadKind::kFiller},
      {"STAP-A", packet(1, false, {0x78, 0x00, 0x02, 0x67, 0x42}), true, PayloadKind::kAggregation},
      {"FU-A", packet(1, false, {0x7C, 0x85, 0x00}), true, PayloadKind::kAggregation},
      {"forbidden bit", packet(1, false, {0xE5, 0x00}), true, PayloadKind::kForbiddenBit},
      {"header only", packet(1, false, {}), true, PayloadKind::kEmpty},
      {"truncated header", {0x80, 0x60, 0x00}, false, PayloadKind::kEmpty},
      {"version 1", {0x40, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x65}, false, PayloadKind::kEmpty},
      {"padding beyond the packet", {0xA0, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x65, 0x20}, false,
       PayloadKind::kEmpty},
      {"extension beyond the packet", {0x90, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0xBE, 0xDE, 0x00, 0x09}, false,
       PayloadKind::kEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstBuffer* in = bufferOf(c.bytes);
    RtpPacketInfo info;
    EXPECT_EQ(c.validRtp, readRtpPacket(in, &info));
    PayloadKind kind = PayloadKind::kSingleNal;
    GstBuffer* out = depayloadNal(in, &kind);
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.kind == PayloadKind::kSingleNal, out != nullptr);
    if (out) gst_buffer_unref(out);
    gst_buffer_unref(in);
  }
}
