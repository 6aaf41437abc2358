// The encoder pads of vekenc_h264bs: negotiated sizes, intra requests, unit flags, stream
// events and failing downstream, through GstHarness.
#include <gst/check/gstharness.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

constexpr GstClockTime kFrame = GST_SECOND / 30;

std::vector<GstBuffer*> pullAll(GstHarness* h) {
  std::vector<GstBuffer*> out;
  while (GstBuffer* b = gst_harness_try_pull(h)) out.push_back(b);
  return out;
}

void unrefAll(std::vector<GstBuffer*>& buffers) {
  for (GstBuffer* b : buffers) gst_buffer_unref(b);
  buffers.clear();
}

std::vector<int> typesOf(const std::vector<GstBuffer*>& buffers) {
  std::vector<int> types;
  for (GstBuffer* b : buffers) {
    const auto bytes = bytesOf(b);
    types.push_back(bytes.size() > 4 ? bytes[4] & 31 : -1);
  }
  return types;
}

std::string outputSize(GstHarness* h) {
  GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
  if (!caps) return "";
  int w = 0, hgt = 0;
  gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &w);
  gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &hgt);
  gst_caps_unref(caps);
  return std::to_string(w) + "x" + std::to_string(hgt);
}

struct Pad {
  GstHarness* h;
  Pad() {
    initOnce();
    h = gst_harness_new_with_padnames("vekenc_h264bs", "sink", "src_0");
  }
  ~Pad() { gst_harness_teardown(h); }
  GstElement* element() { return h->element; }
};

bool isIdrPicture(const std::vector<int>& types) {
  for (int t : types)
    if (t == 5) return true;
  return false;
}

}  // namespace

TEST(EncoderPad, OutputSizeFollowsWhatDownstreamAccepts) {
  const struct {
    int inW, inH;
    const char* downstream;
    const char* size;  // "" when refused: nothing is encoded
  } cases[] = {
      {640, 480, "video/x-h264", "640x480"},
      {640, 480, "video/x-h264,width=320,height=240", "320x240"},
      {640, 480, "video/x-h264,width=320,height=180", ""},   // other aspect ratio
      {1280, 720, "video/x-h264,width=640,height=360", "640x360"},
      {1280, 720, "video/x-h264,width=426,height=240", ""},  // truncated ratio smaller
      {1280, 720, "video/x-h264,width=322,height=180", ""},  // truncated ratio differs too
      {640, 480, "video/x-h264,width=656,height=240", ""},   // wider than the input
      {640, 480, "video/x-h264,width=[100,400],height=300", "400x300"},  // nearest the input in range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.downstream) + " from " + std::to_string(c.inW) + "x" + std::to_string(c.inH));
    Pad pad;
    gst_harness_set_sink_caps_str(pad.h, c.downstream);
    gst_harness_set_src_caps_str(pad.h, rawCaps(c.inW, c.inH).c_str());
    gst_harness_push(pad.h, picture(c.inW, c.inH, 0, 0));
    auto out = pullAll(pad.h);
    EXPECT_EQ(std::string(c.size), outputSize(pad.h));
    EXPECT_EQ(c.size[0] != 0, !out.empty());
    unrefAll(out);
  }
}

TEST(EncoderPad, OddOutputSizesAreRefused) {
  Pad pad;
  gst_harness_set_sink_caps_str(pad.h, "video/x-h264,width=321,height=180");
  gst_harness_set_src_caps_str(pad.h, rawCaps(1280, 720).c_str());
  gst_harness_push(pad.h, picture(1280, 720, 0, 0));
  EXPECT_EQ(nullptr, gst_harness_try_pull(pad.h));
  EXPECT_EQ("", outputSize(pad.h));
}

TEST(EncoderPad, DownstreamSizeChangeRecreatesTheEncoderWithAnIntraPicture) {
  Pad pad;
  gst_harness_set_sink_caps_str(pad.h, "video/x-h264,width=320,height=240");
  gst_harness_set_src_caps_str(pad.h, rawCaps(640, 480).c_str());
  for (int i = 0; i < 2; ++i) gst_harness_push(pad.h, picture(640, 480, i, GstClockTime(i) * kFrame));
  auto out = pullAll(pad.h);
  unrefAll(out);
  gst_harness_set_sink_caps_str(pad.h, "video/x-h264,width=160,height=120");
  gst_harness_push(pad.h, picture(640, 480, 2, 2 * kFrame));
  out = pullAll(pad.h);
  EXPECT_EQ("160x120", outputSize(pad.h));
  const auto types = typesOf(out);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(7, types.front());  // a new sequence
  EXPECT_TRUE(isIdrPicture(types));
  unrefAll(out);
}

TEST(EncoderPad, GuessedReferenceCountFollowsTemporalLevels) {
  Pad pad;
  GstPad* src = gst_element_get_static_pad(pad.element(), "src_0");
  g_object_set(src, "temporal-levels", 3u, nullptr);
  guint refs = 99;
  g_object_get(src, "max-ref-frames", &refs, nullptr);
  EXPECT_EQ(0u, refs);
  gst_harness_set_src_caps_str(pad.h, rawCaps(64, 48).c_str());
  gst_harness_push(pad.h, picture(64, 48, 0, 0));
  g_object_get(src, "max-ref-frames", &refs, nullptr);
  EXPECT_EQ(3u, refs);
  g_object_set(src, "temporal-levels", 1u, nullptr);  // no longer changes the guess
  g_object_get(src, "max-ref-frames", &refs, nullptr);
  EXPECT_EQ(3u, refs);
  gst_object_unref(src);
  auto out = pullAll(pad.h);
  unrefAll(out);
}

TEST(EncoderPad, EveryStreamStartsWithItsOwnStreamStartCapsAndSegment) {
  Pad pad;
  GstHarness* second = gst_harness_new_with_element(pad.element(), nullptr, "src_1");
  gst_harness_set_src_caps_str(pad.h, rawCaps(64, 48).c_str());
  gst_harness_push(pad.h, picture(64, 48, 0, 0));
  std::vector<std::string> ids;
  for (GstHarness* h : {pad.h, second}) {
    GstEvent* e = gst_harness_pull_event(h);
    ASSERT_EQ(GST_EVENT_STREAM_START, GST_EVENT_TYPE(e));
    const gchar* id = nullptr;
    gst_event_parse_stream_start(e, &id);
    ids.push_back(id);
    gst_event_unref(e);
    EXPECT_EQ((std::vector<GstEventType>{GST_EVENT_CAPS, GST_EVENT_SEGMENT}), drainEvents(h));
    auto out = pullAll(h);
    EXPECT_FALSE(out.empty());
    unrefAll(out);
  }
  EXPECT_NE(ids[0], ids[1]);
  gst_harness_teardown(second);
}

TEST(EncoderPad, LastUnitOfEveryPictureCarriesTheMarkerAndOnlyTheFirstTheDiscont) {
  Pad pad;
  g_object_set(pad.element(), "max-bytes-per-packet", 300u, nullptr);  // several units a picture
  gst_harness_set_src_caps_str(pad.h, rawCaps(176, 144).c_str());
  for (int i = 0; i < 3; ++i) {
    GstBuffer* pic = picture(176, 144, i, GstClockTime(i) * kFrame);
    GST_BUFFER_FLAG_SET(pic, GST_BUFFER_FLAG_DISCONT);
    GST_BUFFER_FLAG_SET(pic, GST_BUFFER_FLAG_MARKER);  // not copied to every unit
    gst_harness_push(pad.h, pic);
    auto out = pullAll(pad.h);
    ASSERT_GT(out.size(), 1u);
    for (size_t k = 0; k < out.size(); ++k) {
      SCOPED_TRACE("picture " + std::to_string(i) + " unit " + std::to_string(k));
      EXPECT_EQ(k + 1 == out.size(), GST_BUFFER_FLAG_IS_SET(out[k], GST_BUFFER_FLAG_MARKER));
      EXPECT_EQ(k == 0, GST_BUFFER_FLAG_IS_SET(out[k], GST_BUFFER_FLAG_DISCONT));
      EXPECT_EQ(GstClockTime(i) * kFrame, GST_BUFFER_PTS(out[k]));
    }
    unrefAll(out);
  }
}

TEST(EncoderPad, ForceKeyUnitMakesOnlyThatPadsNextPictureIntraAndStopsThere) {
  Pad pad;
  GstHarness* second = gst_harness_new_with_element(pad.element(), nullptr, "src_1");
  gst_harness_set_src_caps_str(pad.h, rawCaps(64, 48).c_str());
  for (int i = 0; i < 2; ++i) gst_harness_push(pad.h, picture(64, 48, i, GstClockTime(i) * kFrame));
  for (GstHarness* h : {pad.h, second}) {
    auto out = pullAll(h);
    unrefAll(out);
  }
  while (GstEvent* e = gst_harness_try_pull_upstream_event(pad.h)) gst_event_unref(e);

  EXPECT_TRUE(gst_harness_push_upstream_event(
      second, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, gst_structure_new_empty("GstForceKeyUnit"))));
  gst_harness_push(pad.h, picture(64, 48, 2, 2 * kFrame));
  auto first = pullAll(pad.h);
  auto intra = pullAll(second);
  EXPECT_FALSE(isIdrPicture(typesOf(first)));
  EXPECT_TRUE(isIdrPicture(typesOf(intra)));
  unrefAll(first);
  unrefAll(intra);
  EXPECT_EQ(nullptr, gst_harness_try_pull_upstream_event(pad.h));  // consumed by the pad

  // Any other upstream event goes on, out of the element's sink pad.
  EXPECT_TRUE(gst_harness_push_upstream_event(
      second, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, gst_structure_new_empty("other-request"))));
  GstEvent* up = gst_harness_try_pull_upstream_event(pad.h);
  ASSERT_NE(nullptr, up);
  EXPECT_TRUE(gst_structure_has_name(gst_event_get_structure(up), "other-request"));
  gst_event_unref(up);
  gst_harness_teardown(second);
}

TEST(EncoderPad, UnlinkedPadIsSkippedAndNeverFailsThePicture) {
  Pad pad;
  GstPad* unlinked = gst_element_request_pad_simple(pad.element(), "src_1");
  gst_harness_set_src_caps_str(pad.h, rawCaps(64, 48).c_str());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(GST_FLOW_OK, gst_harness_push(pad.h, picture(64, 48, i, GstClockTime(i) * kFrame)));
    auto out = pullAll(pad.h);
    EXPECT_FALSE(out.empty());
    unrefAll(out);
  }
  gst_object_unref(unlinked);
}

namespace {

// A peer that takes `accept` buffers and then answers NOT_LINKED.
struct FailingPeer {
  GstPad* pad;
  std::atomic<int> accept;
  std::atomic<int> received{0};
  explicit FailingPeer(int n) : accept(n) {
    pad = gst_pad_new("failing", GST_PAD_SINK);
    gst_pad_set_element_private(pad, this);
    gst_pad_set_chain_function(pad, [](GstPad* p, GstObject*, GstBuffer* b) {
      auto* self = static_cast<FailingPeer*>(gst_pad_get_element_private(p));
      gst_buffer_unref(b);
      ++self->received;
      return self->accept-- > 0 ? GST_FLOW_OK : GST_FLOW_NOT_LINKED;
    });
    gst_pad_set_active(pad, TRUE);
  }
  ~FailingPeer() {
    gst_pad_set_active(pad, FALSE);
    gst_object_unref(pad);
  }
};

}  // namespace

TEST(EncoderPad, FailedPushEndsThePictureAndIsTheChainsResult) {
  initOnce();
  GstHarness* h = gst_harness_new_with_padnames("vekenc_h264bs", "sink", nullptr);
  g_object_set(h->element, "max-bytes-per-packet", 200u, nullptr);
  GstPad* first = gst_element_request_pad_simple(h->element, "src_%d");
  GstPad* second = gst_element_request_pad_simple(h->element, "src_%d");
  FailingPeer failing(1), counting(1000);
  ASSERT_EQ(GST_PAD_LINK_OK, gst_pad_link(first, failing.pad));
  ASSERT_EQ(GST_PAD_LINK_OK, gst_pad_link(second, counting.pad));
  gst_harness_set_src_caps_str(h, rawCaps(176, 144).c_str());
  EXPECT_EQ(GST_FLOW_NOT_LINKED, gst_harness_push(h, picture(176, 144, 0, 0)));
  EXPECT_EQ(2, failing.received.load());  // the unit that failed ended the pad's picture
  EXPECT_EQ(0, counting.received.load());  // and the walk: the next pad saw nothing
  gst_pad_unlink(first, failing.pad);
  gst_pad_unlink(second, counting.pad);
  gst_object_unref(first);
  gst_object_unref(second);
  gst_harness_teardown(h);
}

TEST(EncoderPad, SettingsMayChangeFromAnotherThreadWhilePicturesAreEncoded) {
  Pad pad;
  GstPad* src = gst_element_get_static_pad(pad.element(), "src_0");
  gst_harness_set_src_caps_str(pad.h, rawCaps(64, 48).c_str());
  // Two application threads that share no lock, so that neither one's hand-offs order the
  // other's writes before the pictures' reads.
  std::atomic<bool> stop{false};
  std::atomic<int> running{0};
  std::thread settings([&] {
    running.fetch_add(1);
    for (guint i = 0; !stop.load(std::memory_order_relaxed); ++i)
      g_object_set(src, "bitrate", 100u + i % 500, "qp", i % 2 ? 52u : 30u, "active-temporal-levels", -1, nullptr);
  });
  std::thread requests([&] {
    running.fetch_add(1);
    for (guint i = 0; !stop.load(std::memory_order_relaxed); ++i) {
      g_object_set(pad.element(), "max-bytes-per-packet", 200u + i % 1000, nullptr);
      gst_pad_send_event(src, gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, gst_structure_new_empty("GstForceKeyUnit")));
      guint framerate = 0;
      g_object_get(pad.element(), "framerate", &framerate, nullptr);
    }
  });
  while (running.load() < 2) std::this_thread::yield();
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(GST_FLOW_OK, gst_harness_push(pad.h, picture(64, 48, i, GstClockTime(i) * kFrame)));
    auto out = pullAll(pad.h);
    unrefAll(out);
  }
  stop = true;
  settings.join();
  requests.join();
  gst_object_unref(src);
}

TEST(EncoderPad, PropertiesHaveTheirDefaults) {
  Pad pad;
  GstPad* src = gst_element_get_static_pad(pad.element(), "src_0");
  const struct {
    const char* name;
    guint value;
  } cases[] = {{"max-mbps", G_MAXUINT}, {"max-static-mbps", G_MAXUINT}, {"level", 40}, {"intra-period", 0},
               {"gop-size", 1}, {"temporal-levels", 1}, {"bitrate", 768}, {"max-ref-frames", 0},
               {"qp", 52}, {"min-qp", 23}, {"max-qp", 43}};
  for (const auto& c : cases) {
    guint v = 7;
    g_object_get(src, c.name, &v, nullptr);
    EXPECT_EQ(c.value, v) << c.name;
  }
  gint active = 7;
  g_object_get(src, "active-temporal-levels", &active, nullptr);
  EXPECT_EQ(-1, active);
  gst_object_unref(src);
}
