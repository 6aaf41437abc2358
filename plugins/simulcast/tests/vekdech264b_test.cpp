// vekdec_h264b, the platform's H.264 decoder behind the decoder bin: output size and the
// error state it reports.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

// One encoded picture per element of the result, units concatenated, from our encoder.
std::vector<std::vector<uint8_t>> encode(int w, int h, int count) {
  // A request pad named src_0 carries the units. The inner loop takes only what is already queued
  // when the push returns, so one element holds exactly the output of one push.
  initOnce();
  GstHarness* enc = gst_harness_new_with_padnames("vekenc_h264bs", "sink", "src_0");
  gst_harness_set_src_caps_str(enc, rawCaps(w, h).c_str());
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < count; ++i) {
    gst_harness_push(enc, picture(w, h, i, GstClockTime(i) * GST_SECOND / 30));
    std::vector<uint8_t> au;
    while (GstBuffer* b = gst_harness_try_pull(enc)) {
      const auto bytes = bytesOf(b);
      au.insert(au.end(), bytes.begin(), bytes.end());
      gst_buffer_unref(b);
    }
    pictures.push_back(au);
  }
  gst_harness_teardown(enc);
  return pictures;
}

// Wraps a harness around the decoder and records each value the error-state-changed signal
// reports, in order. The signal handler holds a plain pointer to this object, so a Decoder must
// not be copied or moved while its element lives.
struct Decoder {
  GstHarness* h;
  std::vector<bool> states;
  Decoder() {
    initOnce();
    h = gst_harness_new("vekdec_h264b");
    // The unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast. Connecting before the caps are set means no early change is missed.
    g_signal_connect(h->element, "error-state-changed", G_CALLBACK(+[](GstElement*, gboolean s, gpointer d) {
                       static_cast<Decoder*>(d)->states.push_back(s);
                     }),
                     this);
    // With alignment=au each pushed buffer has to be a whole access unit, which is why encode()
    // joins the units of a picture.
    gst_harness_set_src_caps_str(h, "video/x-h264,stream-format=byte-stream,alignment=au");
  }
  ~Decoder() { gst_harness_teardown(h); }
  GstFlowReturn push(const std::vector<uint8_t>& au, int index) {
    return gst_harness_push(h, bufferOf(au, GstClockTime(index) * GST_SECOND / 30));
  }
  int dimension(const char* name) {
    // Starts at -1 so that a property which was not read cannot pass for the size 0 the decoder
    // reports before its first picture.
    gint v = -1;
    g_object_get(h->element, name, &v, nullptr);
    return v;
  }
};

}  // namespace

TEST(PlatformH264Decoder, ReportsTheSizeOfItsPictures) {
  Decoder d;
  EXPECT_EQ(0, d.dimension("width"));
  const auto pictures = encode(176, 144, 3);
  for (size_t i = 0; i < pictures.size(); ++i) ASSERT_EQ(GST_FLOW_OK, d.push(pictures[i], int(i)));
  // Blocks until a picture arrives or the harness times out with null, because the decoder may
  // finish a picture on another thread after push() has returned.
  GstBuffer* out = gst_harness_pull(d.h);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(176u * 144u * 3u / 2u, gst_buffer_get_size(out));
  gst_buffer_unref(out);
  EXPECT_EQ(176, d.dimension("width"));
  EXPECT_EQ(144, d.dimension("height"));
  EXPECT_EQ(std::vector<bool>{}, d.states);  // clean decoding changes nothing
}

TEST(PlatformH264Decoder, UndecodablePictureIsAWarningAndTheNextPictureClearsIt) {
  Decoder d;
  Bus bus(d.h->element);
  const auto pictures = encode(176, 144, 3);
  ASSERT_EQ(GST_FLOW_OK, d.push(pictures[0], 0));
  // A slice that names a picture parameter set the stream never sent.
  const std::vector<uint8_t> undecodable = {0, 0, 0, 1, 0x41, 0x98, 0xC0, 0x12, 0x34, 0x56};
  EXPECT_EQ(GST_FLOW_OK, d.push(undecodable, 1));  // the stream goes on
  EXPECT_EQ(GST_FLOW_OK, d.push(pictures[1], 2));
  EXPECT_EQ(GST_FLOW_OK, d.push(pictures[2], 3));
  EXPECT_TRUE(gst_harness_push_event(d.h, gst_event_new_eos()));  // drains the decoder's threads
  size_t decoded = 0;
  while (GstBuffer* b = gst_harness_try_pull(d.h)) {
    ++decoded;
    gst_buffer_unref(b);
  }
  // Four buffers went in and only the broken one yields no picture.
  EXPECT_EQ(3u, decoded);
  EXPECT_EQ((std::vector<bool>{true, false}), d.states);
  EXPECT_EQ(1u, bus.take(GST_MESSAGE_WARNING).size());
  EXPECT_EQ(0u, bus.take(GST_MESSAGE_ERROR).size());
}

TEST(PlatformH264Decoder, PicturesAfterDroppedTemporalLayersStillDecode) {
  // Three temporal levels; the receiver keeps only the base layer, so frame_num jumps.
  initOnce();
  GstHarness* enc = gst_harness_new_with_padnames("vekenc_h264bs", "sink", "src_0");
  GstPad* pad = gst_element_get_static_pad(enc->element, "src_0");
  // With a GOP of 4, pictures 0, 4, 8 and 12 of the 16 form the base layer, hence the 4 decoded
  // pictures expected below.
  g_object_set(pad, "temporal-levels", 3u, "gop-size", 4u, nullptr);
  gst_object_unref(pad);
  gst_harness_set_src_caps_str(enc, rawCaps(176, 144).c_str());
  Decoder d;
  Bus bus(d.h->element);
  for (int i = 0; i < 16; ++i) {
    gst_harness_push(enc, picture(176, 144, i, GstClockTime(i) * GST_SECOND / 30));
    std::vector<uint8_t> au;
    while (GstBuffer* b = gst_harness_try_pull(enc)) {
      const auto bytes = bytesOf(b);
      gst_buffer_unref(b);
      // bytes[4] is the NAL header behind a four-byte start code, and its bits 5 and 6 are
      // nal_ref_idc. The encoder marks the base layer with 3: header 0x67 gives 3 - 3 = 0 and is
      // kept, 0x41 gives 3 - 2 = 1 and is dropped.
      if (3 - ((bytes[4] >> 5) & 3) == 0) au.insert(au.end(), bytes.begin(), bytes.end());
    }
    // A picture of a higher layer leaves nothing to push. The index stays that of the source
    // picture, so the timestamps jump along with frame_num.
    if (!au.empty()) { ASSERT_EQ(GST_FLOW_OK, d.push(au, i)); }
  }
  gst_harness_teardown(enc);
  EXPECT_TRUE(gst_harness_push_event(d.h, gst_event_new_eos()));
  size_t decoded = 0;
  while (GstBuffer* b = gst_harness_try_pull(d.h)) {
    ++decoded;
    gst_buffer_unref(b);
  }
  EXPECT_EQ(4u, decoded);
  EXPECT_EQ(std::vector<bool>{}, d.states);
  EXPECT_EQ(0u, bus.take(GstMessageType(GST_MESSAGE_WARNING | GST_MESSAGE_ERROR)).size());
}
