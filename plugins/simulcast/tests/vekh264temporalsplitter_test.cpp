// vek_h264temporalsplitter through GstHarness: routing by temporal id, fillers, intra
// requests, pad names and invalid units.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/simulcast/src/simulcast/h264nal.h"
#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

// A splitter with one harness per requested source pad, all logging what they receive into
// one list, so that the order across pads can be checked.
struct Splitter {
  GstHarness* in;
  std::map<int, GstHarness*> out;
  std::mutex logLock;
  std::vector<std::string> log;  // "<pad id>:<unit type>"

  // The source pads are requested before the caps are set, so that the stream-start, caps and
  // segment events sent with the caps find them in place.
  explicit Splitter(const std::vector<int>& ids) {
    initOnce();
    in = gst_harness_new_with_padnames("vek_h264temporalsplitter", "sink", nullptr);
    for (int id : ids) {
      const std::string name = "src_" + std::to_string(id);
      GstHarness* h = gst_harness_new_with_element(in->element, nullptr, name.c_str());
      // The probe sits on the harness's own sink pad and runs during the push, which gives one
      // order across pads. Each Probe belongs to its pad probe and is deleted through the destroy
      // callback.
      gst_pad_add_probe(h->sinkpad, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, new Probe{this, id},
                        [](gpointer p) { delete static_cast<Probe*>(p); });
      out[id] = h;
    }
    gst_harness_set_src_caps_str(in, "video/x-h264,stream-format=byte-stream,alignment=nal");
  }
  ~Splitter() {
    for (auto& e : out) gst_harness_teardown(e.second);
    gst_harness_teardown(in);
  }
  GstFlowReturn push(const std::vector<uint8_t>& unit, bool last = false, GstClockTime pts = 0) {
    GstBuffer* b = bufferOf(unit, pts);
    if (last) GST_BUFFER_FLAG_SET(b, GST_BUFFER_FLAG_MARKER);
    return gst_harness_push(in, b);
  }
  std::vector<std::string> takeLog() {
    std::lock_guard<std::mutex> lock(logLock);
    std::vector<std::string> l;
    l.swap(log);
    return l;
  }

 private:
  struct Probe {
    Splitter* self;
    int id;
  };
  // Reads the type from the bytes that arrived and lets the buffer pass, so a test can still pull
  // it from the harness afterwards.
  static GstPadProbeReturn onBuffer(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* p = static_cast<Probe*>(data);
    const auto bytes = bytesOf(GST_PAD_PROBE_INFO_BUFFER(info));
    std::lock_guard<std::mutex> lock(p->self->logLock);
    const vek_simulcast::NalHeader nal = vek_simulcast::readNalHeader(bytes.data(), bytes.size());
    p->self->log.push_back(std::to_string(p->id) + ":" + std::to_string(nal.type()));
    return GST_PAD_PROBE_OK;
  }
};

using Log = std::vector<std::string>;

}  // namespace

// With pads 0 and 2, nal_ref_idc 2 means temporal id 3 - 2 = 1; there is no pad 1, so the unit
// falls to pad 0. nal_ref_idc 0 means id 3 and goes to pad 2. With pads 1 and 2, id 0 has no pad
// at or below it and the push returns an error.
TEST(TemporalSplitter, UnitGoesToTheHighestPadNotAboveItsTemporalId) {
  const struct {
    std::vector<int> pads;
    int nalRefIdc;  // temporal id = 3 - nal_ref_idc
    GstFlowReturn flow;
    Log log;
  } cases[] = {
      {{0, 2}, 3, GST_FLOW_OK, {"0:1"}},
      {{0, 2}, 2, GST_FLOW_OK, {"0:1"}},
      {{0, 2}, 1, GST_FLOW_OK, {"2:1"}},
      {{0, 2}, 0, GST_FLOW_OK, {"2:1"}},
      {{1, 2}, 3, GST_FLOW_ERROR, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("temporal id " + std::to_string(3 - c.nalRefIdc));
    Splitter s(c.pads);
    EXPECT_EQ(c.flow, s.push(nal(c.nalRefIdc, 1)));
    EXPECT_EQ(c.log, s.takeLog());
  }
}

// The marker flag triggers the fillers: the unmarked slice reaches pad 2 alone, while the marked
// one first sends type 31 to pad 1, then to pad 0, and goes out last itself.
TEST(TemporalSplitter, LastUnitOfAPictureSendsFillersOnTheOtherPadsFirst) {
  Splitter s({0, 1, 2});
  const GstClockTime pts = 5 * GST_SECOND;
  EXPECT_EQ(GST_FLOW_OK, s.push(nal(1, 1), false, pts));  // temporal id 2, first slice
  EXPECT_EQ(Log{"2:1"}, s.takeLog());
  EXPECT_EQ(GST_FLOW_OK, s.push(nal(1, 1), true, pts));   // last slice
  EXPECT_EQ((Log{"1:31", "0:31", "2:1"}), s.takeLog());
  for (int id : {0, 1}) {
    GstBuffer* filler = gst_harness_pull(s.out[id]);
    // 0x7F is binary 0 11 11111: forbidden bit clear, nal_ref_idc 3, type 31, hence the 31 in the
    // log.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x00, 0x01, 0x7F, 0x08}), bytesOf(filler));
    EXPECT_EQ(pts, GST_BUFFER_PTS(filler));
    EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(filler, GST_BUFFER_FLAG_MARKER));
    gst_buffer_unref(filler);
  }
}

// 0x21 is 0 01 00001, temporal id 2, and 0x61 is 0 11 00001, temporal id 0. A header read at a
// fixed offset of four would hit 0x9A in the first unit and run past the end of the second.
TEST(TemporalSplitter, StartCodeLengthDecidesWhereTheHeaderIs) {
  const struct {
    std::vector<uint8_t> unit;
    const char* pad;
  } cases[] = {
      {{0x00, 0x00, 0x01, 0x21, 0x9A}, "2:1"},  // three-byte start code, nal_ref_idc 1
      {{0x61, 0x9A}, "0:1"},                    // no start code, nal_ref_idc 3
  };
  for (const auto& c : cases) {
    Splitter s({0, 2});
    EXPECT_EQ(GST_FLOW_OK, s.push(c.unit));
    EXPECT_EQ(Log{c.pad}, s.takeLog());
  }
}

// Covers an empty unit, two bare start codes and a header of 0xE1, whose top (forbidden) bit is
// set. A dropped unit still returns GST_FLOW_OK, so one bad unit doesn't stop the stream.
TEST(TemporalSplitter, UnitsWithoutAUsableHeaderAreDroppedWithoutReadingOn) {
  const std::vector<std::vector<uint8_t>> invalid = {{}, {0x00, 0x00, 0x00, 0x01}, {0x00, 0x00, 0x01},
                                                     {0x00, 0x00, 0x00, 0x01, 0xE1, 0x00}};
  for (const auto& unit : invalid) {
    SCOPED_TRACE(::testing::PrintToString(unit));
    Splitter s({0});
    // Exactly the bytes of the unit: a read beyond them would be caught by the sanitizers.
    EXPECT_EQ(GST_FLOW_OK, s.push(unit, true));
    EXPECT_EQ(Log{}, s.takeLog());
  }
}

TEST(TemporalSplitter, OnlyTheBaseLayerForwardsIntraRequests) {
  Splitter s({0, 1});
  auto forceKeyUnit = [] {
    return gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, gst_structure_new_empty("GstForceKeyUnit"));
  };
  while (GstEvent* e = gst_harness_try_pull_upstream_event(s.in)) gst_event_unref(e);
  // The queue was drained first, because setting up the harnesses may leave other events in it.
  // The request on pad 1 counts as handled, hence true, yet nothing reaches the upstream side.
  EXPECT_TRUE(gst_harness_push_upstream_event(s.out[1], forceKeyUnit()));
  EXPECT_EQ(nullptr, gst_harness_try_pull_upstream_event(s.in));
  EXPECT_TRUE(gst_harness_push_upstream_event(s.out[0], forceKeyUnit()));
  GstEvent* up = gst_harness_try_pull_upstream_event(s.in);
  ASSERT_NE(nullptr, up);
  EXPECT_TRUE(gst_structure_has_name(gst_event_get_structure(up), "GstForceKeyUnit"));
  gst_event_unref(up);
}

TEST(TemporalSplitter, EveryLayerStartsItsOwnStream) {
  Splitter s({0, 1});
  EXPECT_EQ(GST_FLOW_OK, s.push(nal(3, 5), true));
  std::vector<std::string> ids;
  for (int id : {0, 1}) {
    GstEvent* e = gst_harness_pull_event(s.out[id]);
    ASSERT_EQ(GST_EVENT_STREAM_START, GST_EVENT_TYPE(e));
    const gchar* sid = nullptr;
    gst_event_parse_stream_start(e, &sid);
    // Copied into a std::string before the unref, since sid points into the event.
    ids.push_back(sid);
    gst_event_unref(e);
    EXPECT_EQ((std::vector<GstEventType>{GST_EVENT_CAPS, GST_EVENT_SEGMENT}), drainEvents(s.out[id]));
  }
  EXPECT_NE(ids[0], ids[1]);
  // End of stream reaches every layer.
  EXPECT_TRUE(gst_harness_push_event(s.in, gst_event_new_eos()));
  // The queues were emptied above, so the end of stream must be the one event left on each pad.
  for (int id : {0, 1}) EXPECT_EQ(std::vector<GstEventType>{GST_EVENT_EOS}, drainEvents(s.out[id]));
}

TEST(TemporalSplitter, PadNamesAreTemporalIds) {
  initOnce();
  const struct {
    const char* name;
    std::vector<const char*> requests;
    std::vector<const char*> names;
  } cases[] = {
      {"named 2 then unnamed gives 3", {"src_2", "src_%d"}, {"src_2", "src_3"}},
      {"an id in use gives no pad", {"src_2", "src_2"}, {"src_2", ""}},
      {"unnamed from 0", {"src_%d", "src_%d"}, {"src_0", "src_1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GstElement* e = gst_element_factory_make("vek_h264temporalsplitter", nullptr);
    for (size_t i = 0; i < c.requests.size(); ++i) {
      GstPad* pad = gst_element_request_pad_simple(e, c.requests[i]);
      EXPECT_EQ(std::string(c.names[i]), pad ? GST_PAD_NAME(pad) : "");
      // Drops the caller's reference alone; the element keeps the pad, which is why the second
      // request for src_2 finds the id in use.
      if (pad) gst_object_unref(pad);
    }
    gst_object_unref(e);
  }
}

// The first two pads take src_0 and src_1; after the return to READY they are gone, yet the next
// is src_2, so their names aren't reused. Holding a and b keeps both pads valid until the final
// unref.
TEST(TemporalSplitter, PausedToReadyRemovesEveryPadAndKeepsTheCounter) {
  initOnce();
  GstElement* e = gst_element_factory_make("vek_h264temporalsplitter", nullptr);
  GstPad* a = gst_element_request_pad_simple(e, "src_%d");
  GstPad* b = gst_element_request_pad_simple(e, "src_%d");
  ASSERT_EQ(GST_STATE_CHANGE_SUCCESS, gst_element_set_state(e, GST_STATE_PAUSED));
  ASSERT_EQ(GST_STATE_CHANGE_SUCCESS, gst_element_set_state(e, GST_STATE_READY));
  EXPECT_EQ(1, e->numpads);  // the sink pad
  GstPad* c = gst_element_request_pad_simple(e, "src_%d");
  EXPECT_STREQ("src_2", GST_PAD_NAME(c));
  for (GstPad* p : {a, b, c}) gst_object_unref(p);
  gst_element_set_state(e, GST_STATE_NULL);
  gst_object_unref(e);
}
