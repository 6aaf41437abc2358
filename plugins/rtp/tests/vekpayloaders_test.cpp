// The audio and H.224 payloaders and depayloaders, and the payloader bin.
#include "plugins/rtp/tests/gst_test_env.h"

#include <gst/rtp/gstrtpbasedepayload.h>

#include <gst/rtp/gstrtpbuffer.h>

using namespace gsttest;

namespace {

// Takes over the input buffer. The pull doesn't block, so the element has to produce its output
// within the push; null means that it produced none.
GstBuffer* pushPull(GstHarness* h, GstBuffer* in) {
  EXPECT_EQ(GST_FLOW_OK, gst_harness_push(h, in));
  return gst_harness_try_pull(h);
}

TEST(Payloaders, AacLdAndH224MakeOneMarkedPacketPerBuffer) {
  initOnce();
  struct Case {
    const char* factory;
    const char* caps;
  } cases[] = {{"rtpaacldpay", "audio/MP4A-LATM,rate=(int)90000,bitrate=(int)64000"},
               {"vekrtph224pay", "application/h224"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factory);
    GstHarness* h = gst_harness_new(c.factory);
    // A number set by hand shows in the packet that the property, and not some default, reaches
    // the RTP header.
    g_object_set(h->element, "pt", 105u, NULL);
    gst_harness_set_src_caps_str(h, c.caps);
    GstBuffer* in = gst_buffer_new_allocate(nullptr, 300, nullptr);
    gst_buffer_memset(in, 0, 0x5A, 300);
    GST_BUFFER_PTS(in) = 0;
    GstBuffer* out = pushPull(h, in);
    ASSERT_NE(nullptr, out);
    // 300 payload bytes behind the 12-byte fixed RTP header. A payloader that split the buffer or
    // added a header of its own would give another size.
    EXPECT_EQ(312u, gst_buffer_get_size(out));
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    ASSERT_TRUE(gst_rtp_buffer_map(out, GST_MAP_READ, &rtp));
    EXPECT_TRUE(gst_rtp_buffer_get_marker(&rtp));
    EXPECT_EQ(105, gst_rtp_buffer_get_payload_type(&rtp));
    // The mapping refers to the buffer's memory, so it has to end before the buffer is released.
    gst_rtp_buffer_unmap(&rtp);
    gst_buffer_unref(out);
    gst_harness_teardown(h);
  }
}

// One frame lasts 20 ms, so its size follows from the bitrate: 24000 bit/s * 0.02 s = 480 bits =
// 60 bytes, and 32000 bit/s gives 640 bits = 80 bytes. The second case leaves the bitrate out of
// its caps and expects 32000 as the default.
TEST(Payloaders, G7221FrameSizeFollowsBitrate) {
  initOnce();
  struct Case {
    const char* caps;
    gint bitrate;
    gsize frame;
  } cases[] = {
      {"audio/x-adpcm,layout=(string)g7221,rate=(int)16000,bitrate=(int)24000,channels=(int)1", 24000, 60},
      {"audio/x-adpcm,layout=(string)g7221,rate=(int)16000,channels=(int)1", 32000, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitrate);
    GstHarness* h = gst_harness_new("rtpg7221pay");
    gst_harness_set_src_caps_str(h, c.caps);
    GstBuffer* in = gst_buffer_new_allocate(nullptr, c.frame, nullptr);
    GST_BUFFER_PTS(in) = 0;
    GST_BUFFER_DURATION(in) = 20 * GST_MSECOND;
    GstBuffer* out = pushPull(h, in);
    ASSERT_NE(nullptr, out);
    // One whole frame goes into one packet: 72 bytes at 24000 bit/s, 92 at 32000.
    EXPECT_EQ(12 + c.frame, gst_buffer_get_size(out));
    gst_buffer_unref(out);
    // h->sinkpad is the harness pad behind the payloader, so these are the caps the payloader sent
    // downstream, with the bitrate it settled on.
    GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
    gint bitrate = 0;
    gst_structure_get_int(gst_caps_get_structure(caps, 0), "bitrate", &bitrate);
    EXPECT_EQ(c.bitrate, bitrate);
    gst_caps_unref(caps);
    gst_harness_teardown(h);
  }
}

TEST(Payloaders, G7221DepayStampsDurationFromBitrate) {
  initOnce();
  GstHarness* h = gst_harness_new("rtpg7221depay");
  gst_harness_set_src_caps_str(h, "application/x-rtp,media=(string)audio,payload=(int)96,bitrate=(int)24000,"
                                  "clock-rate=(int)16000,encoding-name=(string)G7221");
  GstBuffer* out = pushPull(h, bufferOf(rtp(1, 3, 120)));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(120u, gst_buffer_get_size(out));
  // 120 bytes are 960 bits, which at 24000 bit/s last 40 ms. The packet thus holds two 60-byte
  // frames and leaves as one buffer.
  EXPECT_EQ(40 * GST_MSECOND, GST_BUFFER_DURATION(out));
  gst_buffer_unref(out);
  gst_harness_teardown(h);
}

// Each depayloader has to strip the header, take its clock rate from the input caps and announce
// fixed output caps. For AAC-LD the two rates differ on purpose in the table: the RTP clock runs
// at 44100 while the output caps say 90000.
TEST(Payloaders, DepayloadersOutputThePayload) {
  initOnce();
  struct Case {
    const char* factory;
    const char* caps;
    guint clockRate;
    const char* outCaps;
  } cases[] = {
      {"rtpaaclddepay", "application/x-rtp,media=(string)audio,bitrate=(int)64000,payload=(int)96,clock-rate=(int)44100,"
                        "encoding-name=(string)MP4A-LATM",
       44100, "audio/MP4A-LATM,rate=(int)90000,bitrate=(int)64000"},
      {"vekrtph224depay", "application/x-rtp,media=(string)application,payload=(int)96,clock-rate=(int)4800,"
                          "encoding-name=(string)h224",
       4800, "application/h224"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factory);
    GstHarness* h = gst_harness_new(c.factory);
    gst_harness_set_src_caps_str(h, c.caps);
    auto packet = rtp(4, 4, 33);
    GstBuffer* out = pushPull(h, bufferOf(packet));
    ASSERT_NE(nullptr, out);
    // The fixed RTP header is 12 bytes long, so the payload starts at offset 12.
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 12, packet.end()), bytesOf(out));
    gst_buffer_unref(out);
    EXPECT_EQ(c.clockRate, GST_RTP_BASE_DEPAYLOAD(h->element)->clock_rate);
    GstCaps* current = gst_pad_get_current_caps(GST_RTP_BASE_DEPAYLOAD_SRCPAD(h->element));
    GstCaps* expected = gst_caps_from_string(c.outCaps);
    // The null check turns missing output caps into a failed expectation instead of a comparison
    // with null.
    EXPECT_TRUE(current && gst_caps_is_equal(current, expected));
    if (current) gst_caps_unref(current);
    gst_caps_unref(expected);
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf(rtp(5, 4, 0))));  // no payload, no output
    EXPECT_EQ(nullptr, gst_harness_try_pull(h));
    gst_harness_teardown(h);
  }
}

TEST(PayloaderBin, PayloadTypeRangeAndDefault) {
  initOnce();
  GstElement* bin = gst_element_factory_make("vekpayloderbin", nullptr);
  ASSERT_NE(nullptr, bin);
  guint pt = 0;
  g_object_get(bin, "pt", &pt, NULL);
  EXPECT_EQ(110u, pt);
  // 128 is the top of the property's range and has to be kept as it is.
  g_object_set(bin, "pt", 128u, NULL);
  g_object_get(bin, "pt", &pt, NULL);
  EXPECT_EQ(128u, pt);
  GValue v = G_VALUE_INIT;
  g_value_init(&v, G_TYPE_UINT);
  g_value_set_uint(&v, 129);
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(bin), "pt");
  // Validation returns TRUE when it had to change the value to fit the range, so TRUE means here
  // that 129 was not accepted as given.
  EXPECT_TRUE(g_param_value_validate(pspec, &v));  // out of range: GObject refuses it
  gst_object_unref(bin);
}

}  // namespace
