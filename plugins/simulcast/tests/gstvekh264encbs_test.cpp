// vekenc_h264bs as an element: its frame-rate estimate, request pads, input refusals and
// properties, driven through GstHarness.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

constexpr GstClockTime kMs = GST_MSECOND;

guint uintProperty(GstElement* e, const char* name) {
  guint v = 0;
  g_object_get(e, name, &v, nullptr);
  return v;
}

// Owns a harness around one encoder element. With a null srcPad no source pad is requested, so
// pictures go in and nothing can be pulled. The destructor tears the harness down, so an Encoder
// must not be copied.
struct Encoder {
  GstHarness* h;
  explicit Encoder(const char* srcPad = nullptr) {
    initOnce();
    h = gst_harness_new_with_padnames("vekenc_h264bs", "sink", srcPad);
  }
  ~Encoder() { gst_harness_teardown(h); }
  // The harness takes ownership of the pushed buffer, so the caller must not unref it.
  GstFlowReturn push(int w, int hgt, int index, GstClockTime pts) { return gst_harness_push(h, picture(w, hgt, index, pts)); }
  // Buffers the last picture produced (the encoding is synchronous in the pushing thread).
  std::vector<GstBuffer*> pullAll() {
    // The caller owns the buffers returned here and gives them back with unrefAll().
    std::vector<GstBuffer*> out;
    while (GstBuffer* b = gst_harness_try_pull(h)) out.push_back(b);
    return out;
  }
};

void unrefAll(std::vector<GstBuffer*>& buffers) {
  for (GstBuffer* b : buffers) gst_buffer_unref(b);
  buffers.clear();
}

}  // namespace

// The band holds here as well: 100 to 162 ms is about 16 pictures a second, yet the estimate stays
// at 20. After a picture without a timestamp, the one at 500 ms has nothing to be measured
// against, so only the one at 550 ms brings 20.
TEST(SimulcastEncoder, FramerateEstimateFollowsPictureTimestamps) {
  const struct {
    const char* name;
    std::vector<GstClockTime> pts;
    std::vector<guint> framerate;  // the property after each picture
  } cases[] = {
      {"33.3 ms apart stays at the caps' 30", {0, 33333333, 66666666}, {30, 30, 30}},
      {"50 ms apart becomes 20 at the second picture", {0, 50 * kMs, 100 * kMs, 162 * kMs}, {30, 20, 20, 20}},
      {"equal timestamps give 60", {0, 0}, {30, 60}},
      {"a timestamp going backwards gives 1", {100 * kMs, 50 * kMs}, {30, 1}},
      {"no timestamp leaves the estimate and the next interval unknown",
       {0, GST_CLOCK_TIME_NONE, 500 * kMs, 550 * kMs}, {30, 30, 30, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Encoder enc;  // no source pads: pictures are accepted and go nowhere
    gst_harness_set_src_caps_str(enc.h, rawCaps(64, 48).c_str());
    // The rate from the caps is visible before any picture has arrived.
    EXPECT_EQ(30u, uintProperty(enc.h->element, "framerate"));
    for (size_t i = 0; i < c.pts.size(); ++i) {
      ASSERT_EQ(GST_FLOW_OK, enc.push(64, 48, int(i), c.pts[i]));
      EXPECT_EQ(c.framerate[i], uintProperty(enc.h->element, "framerate")) << "after picture " << i;
    }
  }
}

// An unnamed request gets one more than the highest index so far and does not fill gaps: after
// src_7 and src_2 it becomes src_8, not src_3.
TEST(SimulcastEncoder, RequestPadsAreNumberedAfterTheHighestIndex) {
  initOnce();
  const struct {
    const char* name;
    std::vector<const char*> requests;  // "src_%d" asks for the next free index
    std::vector<const char*> names;     // "" when the request is refused
  } cases[] = {
      {"unnamed first gives 0", {"src_%d", "src_%d"}, {"src_0", "src_1"}},
      {"named 5 then unnamed gives 6", {"src_5", "src_%d"}, {"src_5", "src_6"}},
      {"a lower name keeps the counter", {"src_7", "src_2", "src_%d"}, {"src_7", "src_2", "src_8"}},
      {"a name in use is refused", {"src_3", "src_3"}, {"src_3", ""}},
      {"names that are not src_ and a number are refused", {"src_x", "src_-1", "sink_1"}, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstElement* e = gst_element_factory_make("vekenc_h264bs", nullptr);
    for (size_t i = 0; i < c.requests.size(); ++i) {
      GstPad* pad = gst_element_request_pad_simple(e, c.requests[i]);
      // A refused request returns null, which is compared as the empty name.
      EXPECT_EQ(std::string(c.names[i]), pad ? GST_PAD_NAME(pad) : "") << c.requests[i];
      // The request returned a reference of its own. Dropping it leaves the pad on the element, so
      // later requests in the same row still see its index as taken.
      if (pad) gst_object_unref(pad);
    }
    gst_object_unref(e);
  }
}

// The message names the nearest multiples of 16 on either side: 360 / 16 is 22.5, so it offers 22
// * 16 = 352 and 23 * 16 = 368. NV12 is refused without an element error.
TEST(SimulcastEncoder, InputCapsMustBeI420WithAWidthDivisibleBy16) {
  const struct {
    std::string caps;
    bool accepted;
    std::string error;  // the element error posted on the bus, if any
  } cases[] = {
      {rawCaps(352, 288), true, ""},
      {rawCaps(352, 287), true, ""},  // odd heights are the pads' business
      {rawCaps(360, 288), false,
       "The encoder needs a picture width that is a multiple of 16, and 360 is not: scale or crop the picture to a "
       "width of 352 or 368"},
      {"video/x-raw,format=NV12,width=352,height=288,framerate=30/1", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caps);
    Encoder enc;
    // Created before the caps are sent, so that an error posted while they are handled can be
    // collected below.
    Bus bus(enc.h->element);
    gst_harness_set_src_caps_str(enc.h, c.caps.c_str());
    GstPad* sink = gst_element_get_static_pad(enc.h->element, "sink");
    // A sink pad keeps a caps event only when its handler accepts it, so the presence of current
    // caps tells whether the input was accepted.
    GstCaps* current = gst_pad_get_current_caps(sink);
    EXPECT_EQ(c.accepted, current != nullptr);
    if (current) gst_caps_unref(current);
    gst_object_unref(sink);
    EXPECT_EQ(c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error},
              bus.take(GST_MESSAGE_ERROR));
  }
}

TEST(SimulcastEncoder, OnCapsChangingCarriesTheNewCaps) {
  Encoder enc;
  std::vector<std::string> seen;
  // The lambda captures nothing, so the unary plus can turn it into the plain function pointer a C
  // callback needs. The vector reaches it through the user data pointer.
  g_signal_connect(enc.h->element, "on-caps-changing", G_CALLBACK(+[](GstElement*, GstCaps* caps, gpointer data) {
                     GstStructure* s = gst_caps_get_structure(caps, 0);
                     int w = 0;
                     gst_structure_get_int(s, "width", &w);
                     static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(w));
                   }),
                   &seen);
  gst_harness_set_src_caps_str(enc.h, rawCaps(64, 48).c_str());
  gst_harness_set_src_caps_str(enc.h, rawCaps(360, 48).c_str());  // refused: not signalled
  gst_harness_set_src_caps_str(enc.h, rawCaps(128, 96).c_str());
  EXPECT_EQ((std::vector<std::string>{"64", "128"}), seen);
}

// Both bad buffers return GST_FLOW_OK, since an error would stop the stream for one bad picture.
// They yield no output, and one warning is posted for the two together.
TEST(SimulcastEncoder, EmptyAndShortPicturesAreDroppedUnread) {
  Encoder enc("src_0");
  Bus bus(enc.h->element);
  gst_harness_set_src_caps_str(enc.h, rawCaps(64, 48).c_str());
  EXPECT_EQ(GST_FLOW_OK, gst_harness_push(enc.h, gst_buffer_new()));
  // A 64x48 I420 picture takes 64 * 48 * 3 / 2 = 4608 bytes, so this buffer is one byte short.
  GstBuffer* shortPicture = gst_buffer_new_allocate(nullptr, 64 * 48 * 3 / 2 - 1, nullptr);
  EXPECT_EQ(GST_FLOW_OK, gst_harness_push(enc.h, shortPicture));
  EXPECT_EQ(nullptr, gst_harness_try_pull(enc.h));
  EXPECT_EQ(1u, bus.take(GST_MESSAGE_WARNING).size());
  ASSERT_EQ(GST_FLOW_OK, enc.push(64, 48, 0, 0));  // a whole picture after them is encoded
  auto out = enc.pullAll();
  EXPECT_FALSE(out.empty());
  unrefAll(out);
}

TEST(SimulcastEncoder, WithoutSourcePadsPicturesAreAccepted) {
  Encoder enc;
  gst_harness_set_src_caps_str(enc.h, rawCaps(64, 48).c_str());
  EXPECT_EQ(GST_FLOW_OK, enc.push(64, 48, 0, 0));
}

// The sum comes from the pads' bitrate properties, 768 + 256 + 128 = 1152, with no caps set and no
// picture pushed. With no pads it is 0.
TEST(SimulcastEncoder, TotalBitrateSumsThePads) {
  initOnce();
  GstElement* e = gst_element_factory_make("vekenc_h264bs", nullptr);
  EXPECT_EQ(0u, uintProperty(e, "total-bitrate"));
  for (guint kbps : {768u, 256u, 128u}) {
    GstPad* pad = gst_element_request_pad_simple(e, "src_%d");
    g_object_set(pad, "bitrate", kbps, nullptr);
    gst_object_unref(pad);
  }
  EXPECT_EQ(1152u, uintProperty(e, "total-bitrate"));
  gst_object_unref(e);
}

TEST(SimulcastEncoder, ChildrenAreTheSourcePads) {
  initOnce();
  GstElement* e = gst_element_factory_make("vekenc_h264bs", nullptr);
  std::vector<std::string> added;
  g_signal_connect(e, "child-added", G_CALLBACK(+[](GstChildProxy*, GObject*, gchar* name, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(name);
                   }),
                   &added);
  GstPad* a = gst_element_request_pad_simple(e, "src_%d");
  GstPad* b = gst_element_request_pad_simple(e, "src_4");
  // The signal has already run by the time each request returns, so the names can be checked
  // without a main loop.
  EXPECT_EQ((std::vector<std::string>{"src_0", "src_4"}), added);
  EXPECT_EQ(2u, gst_child_proxy_get_children_count(GST_CHILD_PROXY(e)));
  // Children are indexed from 0 in the order they were requested here. The call returns a new
  // reference, which is dropped after the comparison.
  GObject* second = gst_child_proxy_get_child_by_index(GST_CHILD_PROXY(e), 1);
  EXPECT_EQ(G_OBJECT(b), second);
  g_object_unref(second);
  EXPECT_EQ(nullptr, gst_child_proxy_get_child_by_index(GST_CHILD_PROXY(e), 2));
  // Child properties by path, as an application or gst-launch-1.0 sets them.
  gst_child_proxy_set(GST_CHILD_PROXY(e), "src_4::bitrate", 300u, nullptr);
  guint bitrate = 0;
  g_object_get(b, "bitrate", &bitrate, nullptr);
  EXPECT_EQ(300u, bitrate);
  // Releasing takes the pad off the element and out of the child list, but the reference held in a
  // remains and still needs its own unref.
  gst_element_release_request_pad(e, a);
  EXPECT_EQ(1u, gst_child_proxy_get_children_count(GST_CHILD_PROXY(e)));
  gst_object_unref(a);
  gst_object_unref(b);
  gst_object_unref(e);
}

TEST(SimulcastEncoder, MaxBytesPerPacketBoundsEveryUnit) {
  for (guint limit : {1344u, 500u, 200u}) {
    SCOPED_TRACE(limit);
    Encoder enc("src_0");
    // Set before the caps and the first picture, so the limit holds from the first unit on.
    g_object_set(enc.h->element, "max-bytes-per-packet", limit, nullptr);
    gst_harness_set_src_caps_str(enc.h, rawCaps(176, 144).c_str());
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(GST_FLOW_OK, enc.push(176, 144, i, GstClockTime(i) * 33 * kMs));
      auto out = enc.pullAll();
      for (GstBuffer* b : out) EXPECT_LE(gst_buffer_get_size(b), limit);
      unrefAll(out);
    }
  }
}

// Encodes the same three pictures twice, once as they come and once from an address moved by 3
// bytes, and compares the output byte for byte. Content and timestamps must match between the
// runs, or the streams could differ for reasons other than alignment.
TEST(SimulcastEncoder, UnalignedPicturesEncodeLikeAlignedOnes) {
  std::vector<std::vector<uint8_t>> streams;
  for (size_t shift : {0, 3}) {
    Encoder enc("src_0");
    gst_harness_set_src_caps_str(enc.h, rawCaps(64, 48).c_str());
    std::vector<uint8_t> stream;
    for (int i = 0; i < 3; ++i) {
      GstBuffer* pic = picture(64, 48, i, GstClockTime(i) * 33 * kMs);
      GstBuffer* in = pic;
      if (shift) {
        // The same bytes starting `shift` bytes into a larger block.
        const std::vector<uint8_t> bytes = bytesOf(pic);
        // The 16 spare bytes leave room for the shift.
        GstBuffer* block = gst_buffer_new_allocate(nullptr, bytes.size() + 16, nullptr);
        gst_buffer_fill(block, shift, bytes.data(), bytes.size());
        in = gst_buffer_copy_region(block, GST_BUFFER_COPY_ALL, shift, bytes.size());
        // The region takes its metadata from block, which never had a timestamp, so the picture's
        // own is carried over by hand.
        GST_BUFFER_PTS(in) = GST_BUFFER_PTS(pic);
        // The region keeps the memory it needs alive, so block can go. The original picture was
        // never pushed in this branch and has to be released here too.
        gst_buffer_unref(block);
        gst_buffer_unref(pic);
      }
      ASSERT_EQ(GST_FLOW_OK, gst_harness_push(enc.h, in));
      auto out = enc.pullAll();
      for (GstBuffer* b : out) {
        const auto bytes = bytesOf(b);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
      }
      unrefAll(out);
    }
    streams.push_back(stream);
  }
  // Without this check, two runs that both produced nothing would compare equal.
  EXPECT_FALSE(streams[0].empty());
  EXPECT_EQ(streams[0], streams[1]);
}
