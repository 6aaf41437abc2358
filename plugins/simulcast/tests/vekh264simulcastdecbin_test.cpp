// vekdec_h264simulcastbin: sink ids, grouping into spatial containers, links, the signals
// and their order, release, "request-decoder" and the in-band stop of a stream.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

// The decoder bin with every notification it gives logged in order.
struct DecBin {
  GstElement* bin;
  std::vector<std::string> log;
  std::vector<GObject*> containers;  // in order of "on-spatial-decoder-added", one reference each

  explicit DecBin(bool useSinkPadMap = false) {
    initOnce();
    bin = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("vekdec_h264simulcastbin", nullptr)));
    g_object_set(bin, "use-sink-pad-map", gboolean(useSinkPadMap), nullptr);
    g_signal_connect(bin, "on-spatial-decoder-added", G_CALLBACK(+[](GstElement*, guint id, GObject* c, gpointer d) {
                       auto* self = static_cast<DecBin*>(d);
                       self->log.push_back("added " + std::to_string(id));
                       self->containers.push_back(G_OBJECT(g_object_ref(c)));
                     }),
                     this);
    g_signal_connect(bin, "on-temporal-to-spatial-link",
                     G_CALLBACK(+[](GstElement*, guint sink, guint spatial, GObject*, gpointer d) {
                       static_cast<DecBin*>(d)->log.push_back("link " + std::to_string(sink) + "->" +
                                                              std::to_string(spatial));
                     }),
                     this);
    g_signal_connect(bin, "on-spatial-decoder-removed", G_CALLBACK(+[](GstElement*, GObject*, gpointer d) {
                       static_cast<DecBin*>(d)->log.push_back("removed");
                     }),
                     this);
  }
  ~DecBin() {
    for (GObject* c : containers) g_object_unref(c);
    gst_element_set_state(bin, GST_STATE_NULL);
    gst_object_unref(bin);
  }
  GstPad* request(const char* name = "sink_%d") { return gst_element_request_pad_simple(bin, name); }
  void group(guint sink, guint group) { g_signal_emit_by_name(bin, "set-sink-pad-group", sink, group); }
  std::vector<std::string> takeLog() {
    std::vector<std::string> l;
    l.swap(log);
    return l;
  }
  bool hasChild(const std::string& name) {
    GstElement* e = gst_bin_get_by_name(GST_BIN(bin), name.c_str());
    if (e) gst_object_unref(e);
    return e != nullptr;
  }
  guint funnelPads(guint spatialId) {
    GstElement* f = gst_bin_get_by_name(GST_BIN(bin), ("vek_h264temporalfunnel_" + std::to_string(spatialId)).c_str());
    if (!f) return 0;
    guint n = f->numsinkpads;
    gst_object_unref(f);
    return n;
  }
};

// Two streams of one resolution (group 5), each fed by a harness as its source.
struct TwoStreams {
  DecBin d{true};
  GstHarness* h1;
  GstHarness* h2;
  TwoStreams() {
    d.group(1, 5);
    d.group(2, 5);
    h1 = gst_harness_new_with_element(d.bin, "sink_1", nullptr);
    h2 = gst_harness_new_with_element(d.bin, "sink_2", nullptr);
    for (GstHarness* h : {h1, h2}) gst_harness_set_src_caps_str(h, rtpCaps());
  }
  ~TwoStreams() {
    gst_harness_teardown(h2);
    gst_harness_teardown(h1);
  }
  TwoStreams(const TwoStreams&) = delete;
  TwoStreams& operator=(const TwoStreams&) = delete;
};

using Log = std::vector<std::string>;

gboolean active(GObject* container) {
  gboolean a = FALSE;
  g_object_get(container, "active", &a, nullptr);
  return a;
}

}  // namespace

TEST(SimulcastDecoderBin, WithoutTheMapEveryPadGetsAResolutionOfItsOwn) {
  DecBin d;
  GstPad* a = d.request();
  GstPad* b = d.request();
  EXPECT_STREQ("sink_1", GST_PAD_NAME(a));
  EXPECT_STREQ("sink_2", GST_PAD_NAME(b));
  EXPECT_EQ((Log{"added 1", "link 1->1", "added 2", "link 2->2"}), d.takeLog());
  ASSERT_EQ(2u, d.containers.size());
  EXPECT_TRUE(active(d.containers[0]));  // the first one created
  EXPECT_FALSE(active(d.containers[1]));
  for (const char* child : {"vek_h264temporalfunnel_1", "vekdec_h264b_1", "vek_h264temporalfunnel_2", "vekdec_h264b_2"})
    EXPECT_TRUE(d.hasChild(child)) << child;
  gst_object_unref(a);
  gst_object_unref(b);
}

TEST(SimulcastDecoderBin, GroupedPadsShareOneResolution) {
  DecBin d(true);
  d.group(1, 5);
  d.group(2, 5);
  EXPECT_EQ(Log{}, d.takeLog());  // groups of pads that do not exist are only recorded
  GstPad* a = d.request("sink_1");
  GstPad* b = d.request("sink_2");
  EXPECT_EQ((Log{"added 5", "link 1->5", "link 2->5"}), d.takeLog());
  EXPECT_EQ(2u, d.funnelPads(5));
  GstPad* c = d.request("sink_3");  // no group: stays in its fakesink
  EXPECT_EQ(Log{}, d.takeLog());
  d.group(3, 5);
  EXPECT_EQ(Log{"link 3->5"}, d.takeLog());
  EXPECT_EQ(3u, d.funnelPads(5));
  d.group(3, 5);  // already there: nothing changes
  EXPECT_EQ(Log{}, d.takeLog());
  for (GstPad* p : {a, b, c}) gst_object_unref(p);
}

TEST(SimulcastDecoderBin, MovingAStreamLeavesTheOldResolutionInPlace) {
  DecBin d(true);
  d.group(1, 1);
  d.group(2, 1);
  GstPad* a = d.request("sink_1");
  GstPad* b = d.request("sink_2");
  d.takeLog();
  d.group(2, 7);
  EXPECT_EQ((Log{"added 7", "link 2->7"}), d.takeLog());
  EXPECT_EQ(1u, d.funnelPads(1));
  EXPECT_EQ(1u, d.funnelPads(7));
  gst_object_unref(a);
  gst_object_unref(b);
}

TEST(SimulcastDecoderBin, ReleasingTheLastStreamRemovesTheResolution) {
  DecBin d(true);
  d.group(1, 5);
  d.group(2, 5);
  GstPad* a = d.request("sink_1");
  GstPad* b = d.request("sink_2");
  d.takeLog();
  gst_element_release_request_pad(d.bin, a);
  EXPECT_EQ(Log{}, d.takeLog());  // the resolution still has a stream
  EXPECT_TRUE(d.hasChild("vekdec_h264b_5"));
  gst_element_release_request_pad(d.bin, b);
  EXPECT_EQ(Log{"removed"}, d.takeLog());
  EXPECT_FALSE(d.hasChild("vekdec_h264b_5"));
  EXPECT_FALSE(d.hasChild("vek_h264temporalfunnel_5"));
  // The sink id stays taken.
  EXPECT_EQ(nullptr, d.request("sink_1"));
  gst_object_unref(a);
  gst_object_unref(b);
}

TEST(SimulcastDecoderBin, RequestDecoderSwitchesTheShownResolution) {
  DecBin d;
  GstPad* a = d.request();
  GstPad* b = d.request();
  ASSERT_EQ(2u, d.containers.size());
  g_signal_emit_by_name(d.bin, "request-decoder", d.containers[1]);
  EXPECT_FALSE(active(d.containers[0]));
  EXPECT_TRUE(active(d.containers[1]));
  GstElement* selector = nullptr;
  for (GList* l = GST_BIN_CHILDREN(d.bin); l; l = l->next)
    if (g_str_has_prefix(GST_ELEMENT_NAME(l->data), "inputselector")) selector = GST_ELEMENT(l->data);
  ASSERT_NE(nullptr, selector);
  GstPad* shown = nullptr;
  g_object_get(selector, "active-pad", &shown, nullptr);
  ASSERT_NE(nullptr, shown);
  GstPad* peer = gst_pad_get_peer(shown);
  EXPECT_STREQ("vekdec_h264b_2", GST_OBJECT_NAME(GST_OBJECT_PARENT(peer)));
  gst_object_unref(peer);
  gst_object_unref(shown);
  gst_object_unref(a);
  gst_object_unref(b);
}

TEST(SimulcastDecoderBin, StopEventUnlinksAStreamAndRequestDecoderBringsItBack) {
  TwoStreams streams;
  DecBin& d = streams.d;
  GstHarness* h2 = streams.h2;
  ASSERT_EQ(1u, d.containers.size());
  EXPECT_EQ(2u, d.funnelPads(5));
  auto stop = [] { return gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, gst_structure_new_empty("stop-simulcast-stream")); };
  EXPECT_TRUE(gst_harness_push_event(h2, stop()));
  EXPECT_EQ(1u, d.funnelPads(5));
  EXPECT_TRUE(gst_harness_push_event(h2, stop()));  // on an unlinked stream it just passes
  EXPECT_EQ(1u, d.funnelPads(5));
  d.takeLog();
  g_signal_emit_by_name(d.bin, "request-decoder", d.containers[0]);
  EXPECT_EQ(2u, d.funnelPads(5));
  EXPECT_EQ(Log{}, d.takeLog());  // links made by request-decoder are not signalled
}

TEST(SimulcastDecoderBin, StopInTheMiddleOfAPictureWaitsForItsLastPacket) {
  TwoStreams streams;
  DecBin& d = streams.d;
  GstHarness* h2 = streams.h2;
  auto packet = [](uint16_t seq, bool marker) { return bufferOf(rtp(seq, 3000, marker, {0x41, 0x01}), GST_SECOND); };
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h2, packet(1, false)));  // first slice of a picture
  EXPECT_TRUE(gst_harness_push_event(
      h2, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, gst_structure_new_empty("stop-simulcast-stream"))));
  EXPECT_EQ(2u, d.funnelPads(5));  // the picture is not cut short
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h2, packet(2, true)));  // its last slice still reaches the funnel
  EXPECT_EQ(2u, d.funnelPads(5));
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h2, packet(3, false)));  // the next picture does not
  EXPECT_EQ(1u, d.funnelPads(5));
}

// A stream moved or released while its source is pushing: a packet already on its way to the
// old funnel is dropped like the rest of the stream there, not turned into a flow error that
// would stop the source (a network source posts an error and ends its stream on one).
TEST(SimulcastDecoderBin, AStreamMovedWhileItsSourcePushesKeepsTheSourceRunning) {
  TwoStreams streams;
  DecBin& d = streams.d;
  GstHarness* h2 = streams.h2;
  std::atomic<bool> done{false};
  std::atomic<int> pushed{0};
  std::vector<GstFlowReturn> failures;
  std::thread source([&] {
    for (uint16_t seq = 1; !done.load(); ++seq) {
      const GstFlowReturn ret = gst_harness_push(h2, bufferOf(rtp(seq, 3000u * seq, true, {0x41, 0x01}), seq * GST_MSECOND));
      if (ret != GST_FLOW_OK) failures.push_back(ret);
      ++pushed;
    }
  });
  for (int move = 0; move < 400; ++move) {
    const int before = pushed.load();
    d.group(2, move % 2 ? 5 : 6);
    while (pushed.load() == before) std::this_thread::yield();  // at least one packet per link
  }
  GstPad* pad = gst_element_get_static_pad(d.bin, "sink_2");
  gst_element_release_request_pad(d.bin, pad);
  gst_object_unref(pad);
  const int released = pushed.load();
  while (pushed.load() < released + 10) std::this_thread::yield();
  done = true;
  source.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " pushes failed, the first with "
                                << gst_flow_get_name(failures.front());
}

TEST(SimulcastDecoderBin, DecoderErrorStateIsRelayedWithItsResolution) {
  DecBin d;
  std::vector<std::string> states;
  g_signal_connect(d.bin, "on-spatial-decoder-state-changed",
                   G_CALLBACK(+[](GstElement*, guint id, GObject*, gboolean state, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(id) + ":" +
                                                                             (state ? "error" : "clear"));
                   }),
                   &states);
  GstPad* a = d.request();
  GstPad* b = d.request();
  // What the decoder elements report (their own detection is tested with the decoder).
  const struct {
    const char* decoder;
    gboolean state;
  } reports[] = {{"vekdec_h264b_2", TRUE}, {"vekdec_h264b_1", FALSE}, {"vekdec_h264b_2", TRUE}};
  for (const auto& r : reports) {
    GstElement* decoder = gst_bin_get_by_name(GST_BIN(d.bin), r.decoder);
    ASSERT_NE(nullptr, decoder) << r.decoder;
    g_signal_emit_by_name(decoder, "error-state-changed", r.state);
    gst_object_unref(decoder);
  }
  EXPECT_EQ((std::vector<std::string>{"2:error", "1:clear", "2:error"}), states);
  gst_object_unref(a);
  gst_object_unref(b);
}

TEST(SimulcastDecoderBin, WithoutADecoderTheStreamStaysUnlinkedAndIsReported) {
  initOnce();
  GstRegistry* registry = gst_registry_get();
  GstPluginFeature* decoder = gst_registry_lookup_feature(registry, "vekdec_h264b");
  ASSERT_NE(nullptr, decoder);
  gst_registry_remove_feature(registry, decoder);
  {
    DecBin d;
    Bus bus(d.bin);
    GstPad* a = d.request();
    EXPECT_NE(nullptr, a);  // the stream is accepted and goes to its fakesink
    EXPECT_EQ(Log{}, d.takeLog());
    EXPECT_FALSE(d.hasChild("vek_h264temporalfunnel_1"));
    EXPECT_EQ(std::vector<std::string>{"missing-plugin"}, bus.take(GST_MESSAGE_ELEMENT));
    EXPECT_EQ(1u, bus.take(GST_MESSAGE_WARNING).size());
    if (a) gst_object_unref(a);
  }
  gst_registry_add_feature(registry, decoder);
}

TEST(SimulcastDecoderBin, ForeignTemplatesAndPadsAreRefused) {
  DecBin d;
  GstPad* a = d.request();
  // A ghost pad of the bin that no stream of it made: a warning, nothing else.
  GstPad* stray = gst_ghost_pad_new_no_target("stray", GST_PAD_SINK);
  gst_element_add_pad(d.bin, stray);
  ::testing::internal::CaptureStderr();
  gst_element_release_request_pad(d.bin, stray);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, warning.find("is not one of our request pads"));
  EXPECT_EQ((Log{"added 1", "link 1->1"}), d.takeLog());
  EXPECT_TRUE(d.hasChild("vekdec_h264b_1"));
  gst_object_unref(a);
}
