// vek_h264temporalfunnel through GstHarness: the merge by RTP timestamp, depayloading, end of
// stream, flushing and refused packets. The funnel pushes from a task of its own; every
// check pulls what a push made releasable, so nothing depends on timing.
#include <gst/check/gstharness.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/simulcast/tests/simulcast_harness.h"

using namespace simtest;

namespace {

// A funnel with sink pads A ("sink0") and B ("sink1"); output pulled from `out`.
struct Funnel {
  GstHarness* out;  // drives sink0 (A) and collects the source pad
  GstHarness* b;    // drives sink1 (B)
  uint16_t seq = 0;
  Funnel() {
    initOnce();
    out = gst_harness_new_with_padnames("vek_h264temporalfunnel", "sink0", "src");
    b = gst_harness_new_with_element(out->element, "sink1", nullptr);
    gst_harness_set_src_caps_str(out, rtpCaps());
    gst_harness_set_src_caps_str(b, rtpCaps());
  }
  ~Funnel() {
    gst_harness_teardown(b);
    gst_harness_teardown(out);
  }
  GstHarness* pad(char p) { return p == 'A' ? out : b; }
  // A slice whose payload names its pad and timestamp, or a filler.
  GstFlowReturn push(char p, uint32_t ts, bool filler = false, bool marker = true) {
    const std::vector<uint8_t> payload =
        filler ? std::vector<uint8_t>{0x7F, 0x08} : std::vector<uint8_t>{0x41, uint8_t(p), uint8_t(ts >> 8), uint8_t(ts)};
    return gst_harness_push(pad(p), bufferOf(rtp(seq++, ts, marker, payload), GST_SECOND));
  }
  // The next released unit as "<pad><ts>", e.g. "A1000".
  std::string pull() {
    GstBuffer* buf = gst_harness_pull(out);
    if (!buf) return "(none)";
    const auto bytes = bytesOf(buf);
    gst_buffer_unref(buf);
    if (bytes.size() != 8 || bytes[0] || bytes[1] || bytes[2] || bytes[3] != 1) return "(malformed)";
    return std::string(1, char(bytes[5])) + std::to_string((bytes[6] << 8) | bytes[7]);
  }
};

}  // namespace

TEST(TemporalFunnel, PictureGoesOutWhenEveryPadHoldsItsTimestampAndFillersAreDropped) {
  Funnel f;
  f.push('A', 1000);
  f.push('A', 4000, true);
  f.push('B', 1000, true);
  EXPECT_EQ("A1000", f.pull());
  f.push('B', 4000);
  EXPECT_EQ("B4000", f.pull());
}

TEST(TemporalFunnel, OlderPacketsOfALossGoFirst) {
  Funnel f;
  f.push('A', 1000);
  f.push('A', 2000);
  f.push('B', 2000);  // B lost 1000
  EXPECT_EQ("A1000", f.pull());
  EXPECT_EQ("B2000", f.pull());
  EXPECT_EQ("A2000", f.pull());
}

TEST(TemporalFunnel, UnsharedTimestampsWaitForACommonOne) {
  Funnel f;
  f.push('A', 1000);
  f.push('B', 2000);  // nothing is releasable yet
  f.push('A', 2000);  // now 2000 is everywhere: 1000 is older and goes first
  EXPECT_EQ("A1000", f.pull());
  EXPECT_EQ("B2000", f.pull());
  EXPECT_EQ("A2000", f.pull());
}

TEST(TemporalFunnel, LatePacketsAreDroppedWithAWarningAndEqualOnesJoin) {
  Funnel f;
  Bus bus(f.out->element);
  f.push('A', 2000);
  f.push('B', 2000);
  EXPECT_EQ("B2000", f.pull());
  EXPECT_EQ("A2000", f.pull());
  EXPECT_EQ(GST_FLOW_OK, f.push('A', 1000));
  EXPECT_EQ(std::vector<std::string>{"buffer too late"}, bus.take(GST_MESSAGE_WARNING));
  f.push('A', 2000);  // a later slice of the picture at the playout point
  EXPECT_EQ("A2000", f.pull());
}

TEST(TemporalFunnel, TimestampsAreOrderedAcrossTheWrap) {
  Funnel f;
  f.push('A', 0xFFFFF000u);
  f.push('A', 0x00000800u);
  f.push('B', 0x00000800u);
  EXPECT_EQ("A" + std::to_string(0xF000), f.pull());
  EXPECT_EQ("B2048", f.pull());
  EXPECT_EQ("A2048", f.pull());
}

TEST(TemporalFunnel, MarkerBitBecomesTheLastUnitMark) {
  Funnel f;
  f.push('A', 3000, false, false);
  f.push('A', 3000, false, true);
  f.push('B', 3000, true);
  for (bool marked : {false, true}) {
    GstBuffer* buf = gst_harness_pull(f.out);
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(marked, GST_BUFFER_FLAG_IS_SET(buf, GST_BUFFER_FLAG_MARKER));
    EXPECT_EQ(GST_SECOND, GST_BUFFER_PTS(buf));
    gst_buffer_unref(buf);
  }
}

TEST(TemporalFunnel, PacketsThatMakeNoUnitAreDroppedAndTheRestFlows) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"STAP-A whose sizes do not add up", rtp(1, 1000, true, {0x78, 0x00, 0x05, 0x67, 0x42})},
      {"FU-A start whose end never comes", rtp(1, 1000, true, {0x7C, 0x85, 0x01})},
      {"FU-B", rtp(1, 1000, true, {0x7D, 0x85, 0x00, 0x01, 0x01})},
      {"empty payload", rtp(1, 1000, true, {})},
      {"forbidden bit", rtp(1, 1000, true, {0xE1, 0x00})},
      {"not RTP", {0x80, 0x60, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Funnel f;
    EXPECT_EQ(GST_FLOW_OK, gst_harness_push(f.out, bufferOf(c.bytes, GST_SECOND)));
    f.push('B', 1000, true);
    f.push('A', 2000);
    f.push('B', 2000, true);
    EXPECT_EQ("A2000", f.pull());  // the refused packet produced nothing before it
  }
}

TEST(TemporalFunnel, BufferWithoutTimestampIsAStreamError) {
  Funnel f;
  Bus bus(f.out->element);
  EXPECT_EQ(GST_FLOW_ERROR, gst_harness_push(f.out, bufferOf(rtp(1, 1000, true, {0x41, 1}))));
  EXPECT_EQ(std::vector<std::string>{"This element need valid timestamped buffers"}, bus.take(GST_MESSAGE_ERROR));
}

TEST(TemporalFunnel, EndOfStreamGoesOutOnceEveryPadHasIt) {
  Funnel f;
  drainEvents(f.out);
  EXPECT_TRUE(gst_harness_push_event(f.out, gst_event_new_eos()));
  EXPECT_EQ(GST_FLOW_EOS, f.push('A', 1000));  // refused after its pad's EOS
  EXPECT_EQ(GST_FLOW_OK, f.push('B', 1000));   // the other pad still takes packets
  EXPECT_TRUE(gst_harness_push_event(f.b, gst_event_new_eos()));
  GstEvent* e = nullptr;
  while ((e = gst_harness_pull_event(f.out)) && GST_EVENT_TYPE(e) != GST_EVENT_EOS) gst_event_unref(e);
  ASSERT_NE(nullptr, e);
  gst_event_unref(e);
  EXPECT_EQ(std::vector<GstEventType>{}, drainEvents(f.out));  // exactly one
}

TEST(TemporalFunnel, EndOfStreamDrainsWhatIsQueuedBeforeItGoesOut) {
  Funnel f;
  drainEvents(f.out);
  f.push('A', 1000);
  f.push('A', 2000);
  f.push('A', 3000);
  f.push('B', 1000, true);  // B's fillers of 2000 and 3000 were lost
  EXPECT_EQ("A1000", f.pull());
  EXPECT_TRUE(gst_harness_push_event(f.out, gst_event_new_eos()));
  EXPECT_TRUE(gst_harness_push_event(f.b, gst_event_new_eos()));
  // No packet can complete 2000 and 3000 any more: they still reach the decoder, then EOS.
  EXPECT_EQ("A2000", f.pull());
  EXPECT_EQ("A3000", f.pull());
  GstEvent* e = nullptr;
  while ((e = gst_harness_pull_event(f.out)) && GST_EVENT_TYPE(e) != GST_EVENT_EOS) gst_event_unref(e);
  ASSERT_NE(nullptr, e);
  gst_event_unref(e);
  EXPECT_EQ(0u, gst_harness_buffers_in_queue(f.out));
}

TEST(TemporalFunnel, FragmentedUnitsGoOutWhole) {
  // What a stock payloader makes of a unit larger than its MTU: FU-A fragments.
  Funnel f;
  const std::vector<std::vector<uint8_t>> fragments = {
      {0x7C, 0x85, 0x10, 0x11}, {0x7C, 0x05, 0x12}, {0x7C, 0x45, 0x13}};
  for (size_t i = 0; i < fragments.size(); ++i)
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(f.out, bufferOf(rtp(uint16_t(40 + i), 1000, i + 1 == fragments.size(),
                                                                     fragments[i]), GST_SECOND)));
  f.push('B', 1000, true);
  GstBuffer* unit = gst_harness_pull(f.out);
  ASSERT_NE(nullptr, unit);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0x65, 0x10, 0x11, 0x12, 0x13}), bytesOf(unit));
  EXPECT_TRUE(GST_BUFFER_FLAG_IS_SET(unit, GST_BUFFER_FLAG_MARKER));
  gst_buffer_unref(unit);
}

TEST(TemporalFunnel, FlushingEmptiesTheQueuesAndPacketsFlowAgainAfterIt) {
  Funnel f;
  f.push('A', 1000);
  EXPECT_TRUE(gst_harness_push_event(f.out, gst_event_new_flush_start()));
  EXPECT_EQ(GST_FLOW_FLUSHING, f.push('B', 1000));
  EXPECT_TRUE(gst_harness_push_event(f.out, gst_event_new_flush_stop(TRUE)));
  EXPECT_TRUE(gst_harness_push_event(f.b, gst_event_new_flush_stop(TRUE)));
  for (GstHarness* h : {f.out, f.b}) gst_harness_push_event(h, [] {
    GstSegment s;
    gst_segment_init(&s, GST_FORMAT_TIME);
    return gst_event_new_segment(&s);
  }());
  f.push('A', 5000);
  f.push('B', 5000, true);
  EXPECT_EQ("A5000", f.pull());  // A's 1000 went with the flush
}

TEST(TemporalFunnel, RestartFromReadyAcceptsPacketsAgain) {
  Funnel f;
  f.push('A', 1000);
  ASSERT_EQ(GST_STATE_CHANGE_SUCCESS, gst_element_set_state(f.out->element, GST_STATE_READY));
  ASSERT_EQ(GST_STATE_CHANGE_SUCCESS, gst_element_set_state(f.out->element, GST_STATE_PLAYING));
  for (GstHarness* h : {f.out, f.b}) {
    gst_harness_push_event(h, gst_event_new_stream_start("again"));
    gst_harness_set_src_caps_str(h, rtpCaps());
    GstSegment s;
    gst_segment_init(&s, GST_FORMAT_TIME);
    gst_harness_push_event(h, gst_event_new_segment(&s));
  }
  f.push('A', 7000);
  f.push('B', 7000, true);
  EXPECT_EQ("A7000", f.pull());
}

TEST(TemporalFunnel, OnlyTimeSegmentsAreAccepted) {
  Funnel f;
  // Sent to the pad itself: a pushed sticky event counts as delivered once it is stored.
  GstPad* sink = gst_element_get_static_pad(f.out->element, "sink0");
  GstSegment bytes;
  gst_segment_init(&bytes, GST_FORMAT_BYTES);
  EXPECT_FALSE(gst_pad_send_event(sink, gst_event_new_segment(&bytes)));
  GstSegment time;
  gst_segment_init(&time, GST_FORMAT_TIME);
  EXPECT_TRUE(gst_pad_send_event(sink, gst_event_new_segment(&time)));
  gst_object_unref(sink);
}

TEST(TemporalFunnel, OutputStartsWithItsOwnStreamStartCapsAndSegment) {
  Funnel f;
  f.push('A', 1000);
  f.push('B', 1000, true);
  EXPECT_EQ("A1000", f.pull());
  EXPECT_EQ((std::vector<GstEventType>{GST_EVENT_STREAM_START, GST_EVENT_CAPS, GST_EVENT_SEGMENT}),
            drainEvents(f.out));
  GstCaps* caps = gst_pad_get_current_caps(f.out->sinkpad);
  ASSERT_NE(nullptr, caps);
  EXPECT_STREQ("byte-stream", gst_structure_get_string(gst_caps_get_structure(caps, 0), "stream-format"));
  gst_caps_unref(caps);
}

TEST(TemporalFunnel, ReleasingAPadLetsTheOthersFlow) {
  Funnel f;
  f.push('A', 1000);
  GstPad* sink1 = gst_element_get_static_pad(f.out->element, "sink1");
  gst_element_release_request_pad(f.out->element, sink1);
  gst_object_unref(sink1);
  EXPECT_EQ("A1000", f.pull());
}

TEST(TemporalFunnel, AFullQueueGivesUpItsOldestPacket) {
  Funnel f;
  const uint32_t n = 1024 + 5;  // five beyond the cap
  for (uint32_t ts = 1; ts <= n; ++ts) ASSERT_EQ(GST_FLOW_OK, f.push('A', ts));
  f.push('B', n, true);
  EXPECT_EQ("A6", f.pull());  // 1 to 5 gave way
}
