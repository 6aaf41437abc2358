// The funnel's packet checks and depayloading into byte-stream buffers.
#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"

#include <gst/rtp/gstrtpbuffer.h>
#include <gtest/gtest.h>

#include <vector>

using namespace vek_simulcast;

namespace {

// The constructor initialises GStreamer, and the namespace-scope object below runs it during
// static initialisation, so no test has to call gst_init before it makes buffers.
struct Gst {
  Gst() { gst_init(nullptr, nullptr); }
};
const Gst gst;

// Builds a 12-byte RTP header (version 2, no padding, extension or CSRC) and appends the payload
// as given. The marker shares a byte with payload type 96, so a marked packet has 0xE0 there and
// an unmarked one 0x60.
std::vector<uint8_t> packet(uint32_t ts, bool marker, const std::vector<uint8_t>& payload, uint16_t seq = 0x1234) {
  std::vector<uint8_t> p = {0x80, uint8_t((marker ? 0x80 : 0) | 96), uint8_t(seq >> 8), uint8_t(seq)};
  // Most significant byte first: 90000 goes out as 00 01 5F 90.
  for (int shift = 24; shift >= 0; shift -= 8) p.push_back(uint8_t(ts >> shift));
  for (uint8_t b : {0xCA, 0xFE, 0xBA, 0xBE}) p.push_back(b);
  for (uint8_t b : payload) p.push_back(b);
  return p;
}

// The bytes are copied, so a temporary vector may be passed; the caller owns the returned
// reference.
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
  RtpNalDepayloader depayloader;
  std::vector<GstBuffer*> out;
  // The test still owns the input after this call and also owns each buffer put into the output
  // vector, hence the two unrefs at the end.
  EXPECT_EQ(NalVerdict::kUnits, depayloader.depayload(in, out));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x65, 0x88, 0x84}), bytesOf(out[0]));
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(out[0], GST_BUFFER_FLAG_MARKER));
  EXPECT_EQ(5 * GST_SECOND, GST_BUFFER_PTS(out[0]));
  gst_buffer_unref(out[0]);
  gst_buffer_unref(in);
}

TEST(RtpNalDepay, FragmentsBecomeOneUnitMarkedByTheLastPacket) {
  RtpNalDepayloader depayloader;
  std::vector<GstBuffer*> out;
  // 0x7C is an FU-A indicator (type 28). In the second byte 0x85 is the start bit with type 5 and
  // 0x45 the end bit with type 5. The expected unit header joins the indicator's upper bits to
  // that type: 0x60 | 5 = 0x65.
  const std::vector<std::vector<uint8_t>> packets = {packet(3000, false, {0x7C, 0x85, 1, 2}, 7),
                                                     packet(3000, true, {0x7C, 0x45, 3}, 8)};
  for (const auto& p : packets) {
    GstBuffer* in = bufferOf(p);
    GST_BUFFER_PTS(in) = GST_SECOND;
    // The opening fragment is expected to report kUnits too, although both packets together yield
    // just one buffer.
    EXPECT_EQ(NalVerdict::kUnits, depayloader.depayload(in, out));
    gst_buffer_unref(in);
  }
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x65, 1, 2, 3}), bytesOf(out[0]));
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(out[0], GST_BUFFER_FLAG_MARKER));
  EXPECT_EQ(GST_SECOND, GST_BUFFER_PTS(out[0]));
  gst_buffer_unref(out[0]);
}

TEST(RtpNalDepay, OnlyTheLastUnitOfAnAggregateCarriesTheMarker) {
  RtpNalDepayloader depayloader;
  std::vector<GstBuffer*> out;
  // 0x78 is a STAP-A (type 24). Each unit follows a 16-bit size: 00 02 covers 67 42, and 00 01
  // covers 68.
  GstBuffer* in = bufferOf(packet(1, true, {0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x01, 0x68}));
  EXPECT_EQ(NalVerdict::kUnits, depayloader.depayload(in, out));
  gst_buffer_unref(in);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x67, 0x42}), bytesOf(out[0]));
  EXPECT_FALSE(GST_BUFFER_FLAG_IS_SET(out[0], GST_BUFFER_FLAG_MARKER));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x68}), bytesOf(out[1]));
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(out[1], GST_BUFFER_FLAG_MARKER));
  for (GstBuffer* b : out) gst_buffer_unref(b);
}

TEST(RtpNalDepay, PacketsThatMakeNoUnitAreRefusedByReason) {
  // The last four rows fail as RTP: three bytes cannot hold a header, 0x40 is version 1, a padding
  // count of 0x20 exceeds the two bytes after the header, and an extension of 9 words has no data
  // behind it.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool validRtp;
    NalVerdict verdict;
  } cases[] = {
      {"filler", packet(1, true, {0x7F, 0x08}), true, NalVerdict::kFiller},
      {"FU-A end without its start", packet(1, false, {0x7C, 0x45, 0x00}), true, NalVerdict::kBrokenFragment},
      {"FU-B", packet(1, false, {0x7D, 0x85, 0x00, 0x01}), true, NalVerdict::kUnsupported},
      {"forbidden bit", packet(1, false, {0xE5, 0x00}), true, NalVerdict::kForbiddenBit},
      {"header only", packet(1, false, {}), true, NalVerdict::kEmpty},
      {"truncated header", {0x80, 0x60, 0x00}, false, NalVerdict::kEmpty},
      {"version 1", {0x40, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x65}, false, NalVerdict::kEmpty},
      {"padding beyond the packet", {0xA0, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x65, 0x20}, false,
       NalVerdict::kEmpty},
      {"extension beyond the packet", {0x90, 0x60, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0xBE, 0xDE, 0x00, 0x09}, false,
       NalVerdict::kEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstBuffer* in = bufferOf(c.bytes);
    RtpPacketInfo info;
    EXPECT_EQ(c.validRtp, readRtpPacket(in, &info));
    // A new depayloader for each row keeps fragment state from leaking into the next one.
    RtpNalDepayloader depayloader;
    std::vector<GstBuffer*> out;
    // Called even when readRtpPacket has refused the packet, so depayload must itself cope with
    // malformed RTP and answer kEmpty.
    EXPECT_EQ(c.verdict, depayloader.depayload(in, out));
    EXPECT_TRUE(out.empty());
    gst_buffer_unref(in);
  }
}
