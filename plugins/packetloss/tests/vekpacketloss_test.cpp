// vekpacketloss in a GstHarness with a test clock: the 5 ms delay, buffers that are not whole
// frames, and gaps announced by GST_EVENT_GAP.
#include <gst/check/gstharness.h>
#include <gst/check/gsttestclock.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testsupport/GstLogListWindow.h"

namespace {

// Checks what vekpacketloss sends on for the buffers and gaps it is given: samples, timestamps,
// DISCONT flags, events and logged warnings. Each test builds an Element, which sets GStreamer up
// once, opens a harness around a new element and empties the list of warnings. The test then
// pushes ramps or tones with chosen timestamps, sends gaps and compares what it pulls from the
// other side. Warnings take a second path: a log function stores them in a list shared by the
// whole process, so they have to be read before the next Element is built.
constexpr GstClockTime kMs = GST_MSECOND;
constexpr GstClockTime kSecond = GST_SECOND;
// At 48 kHz mono float, one 10 ms frame is 480 samples or 1920 bytes; the sample and byte counts
// in the tests rest on this.
const char* const kCaps = "audio/x-raw,format=F32LE,layout=interleaved,rate=48000,channels=1";

// Warnings of the default category, as the element logs them.
std::mutex logLock;
std::vector<std::string> warnings;

void collect(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint, GObject*,
             GstDebugMessage* message, gpointer) {
  if (category != GST_CAT_DEFAULT || level != GST_LEVEL_WARNING) return;
  std::lock_guard<std::mutex> guard(logLock);
  warnings.emplace_back(gst_debug_message_get(message));
}

void initOnce() {
  // A function-local static runs the lambda once per process; registering collect a second time
  // would record each warning twice.
  static bool done = [] {
    // Set before gst_init, which scans this path for plug-ins; without it the element might not be
    // found by name.
    setenv("GST_PLUGIN_PATH", SPROCALL_GST_PLUGIN_DIR, 1);
    {
      peers::GstLogListWindow logList;
      gst_init(nullptr, nullptr);
      gst_debug_remove_log_function(gst_debug_log_default);
      gst_debug_add_log_function(collect, nullptr, nullptr);
    }
    gst_debug_set_active(TRUE);
    gst_debug_set_threshold_for_name("default", GST_LEVEL_DEBUG);
    return true;
  }();
  (void)done;
}

std::vector<float> ramp(size_t n, float start) {
  std::vector<float> x(n);
  // Each sample differs from its neighbours, so a shift by one shows, and whole numbers this small
  // are exact in a float, which allows comparing for equality.
  for (size_t i = 0; i < n; ++i) x[i] = start + float(i);
  return x;
}

struct Out {
  GstClockTime pts = GST_CLOCK_TIME_NONE, duration = GST_CLOCK_TIME_NONE;
  bool discont = false;
  std::vector<float> samples;
  size_t bytes = 0;
};

struct Element {
  GstHarness* h;
  GstTestClock* clock;
  Element() {
    initOnce();
    h = gst_harness_new("vekpacketloss");
    gst_harness_use_testclock(h);
    clock = gst_harness_get_testclock(h);
    gst_harness_set_src_caps_str(h, kCaps);
    std::lock_guard<std::mutex> guard(logLock);
    warnings.clear();
  }
  ~Element() {
    gst_object_unref(clock);
    gst_harness_teardown(h);
  }
  GstFlowReturn pushBytes(const void* data, size_t bytes, GstClockTime pts, bool discont = false) {
    GstBuffer* b = bytes ? gst_buffer_new_memdup(data, bytes) : gst_buffer_new();
    GST_BUFFER_PTS(b) = pts;
    if (discont) GST_BUFFER_FLAG_SET(b, GST_BUFFER_FLAG_DISCONT);
    return gst_harness_push(h, b);
  }
  GstFlowReturn push(const std::vector<float>& samples, GstClockTime pts, bool discont = false) {
    return pushBytes(samples.data(), samples.size() * sizeof(float), pts, discont);
  }
  // A buffer of `ms` milliseconds of a 200 Hz tone.
  GstFlowReturn pushTone(int ms, GstClockTime pts, bool discont = false) {
    // 48 samples make a millisecond: 20 ms gives 960 samples, 3840 bytes, two frames. One period
    // of the tone is 240 samples, so a length that is a multiple of 5 ms ends on a whole period.
    std::vector<float> x(static_cast<size_t>(48 * ms));
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2 * M_PI * 200.0 * double(i) / 48000.0));
    return push(x, pts, discont);
  }
  gboolean gap(GstClockTime timestamp, GstClockTime duration = GST_CLOCK_TIME_NONE) {
    // Without a duration the event names only a point in time, and the gap is filled up to there;
    // with one, up to timestamp plus duration.
    return gst_harness_push_event(h, gst_event_new_gap(timestamp, duration));
  }
  bool pull(Out& out) {
    GstBuffer* b = gst_harness_try_pull(h);
    if (!b) return false;
    out.pts = GST_BUFFER_PTS(b);
    out.duration = GST_BUFFER_DURATION(b);
    out.discont = GST_BUFFER_FLAG_IS_SET(b, GST_BUFFER_FLAG_DISCONT);
    out.bytes = gst_buffer_get_size(b);
    out.samples.resize(out.bytes / sizeof(float));
    if (!out.samples.empty()) gst_buffer_extract(b, 0, out.samples.data(), out.samples.size() * sizeof(float));
    gst_buffer_unref(b);
    return true;
  }
  Out pullOne() {
    Out out;
    EXPECT_TRUE(pull(out));
    return out;
  }
  // Types of the events that came out since the last call.
  std::vector<GstEventType> events() {
    std::vector<GstEventType> types;
    while (GstEvent* e = gst_harness_try_pull_event(h)) {
      types.push_back(GST_EVENT_TYPE(e));
      gst_event_unref(e);
    }
    return types;
  }
  bool hasEvent(GstEventType type) {
    // events() empties the queue whatever type is asked for, so a second question about the same
    // events finds nothing.
    for (GstEventType t : events())
      if (t == type) return true;
    return false;
  }
  static std::vector<std::string> logged() {
    std::lock_guard<std::mutex> guard(logLock);
    return warnings;
  }
};

}  // namespace

TEST(VekPacketLoss, WholeFramesLeaveFiveMillisecondsLate) {
  Element e;
  const std::vector<float> a = ramp(480, 1.0f), b = ramp(960, 1000.0f);
  ASSERT_EQ(GST_FLOW_OK, e.push(a, 0));
  Out first = e.pullOne();
  ASSERT_EQ(480u, first.samples.size());
  // The delay is 240 samples: the first output opens with silence, and a[240] onwards stays in the
  // element until the next push.
  for (size_t i = 0; i < 240; ++i) ASSERT_EQ(0.0f, first.samples[i]) << i;
  for (size_t i = 240; i < 480; ++i) ASSERT_EQ(a[i - 240], first.samples[i]) << i;
  ASSERT_EQ(GST_FLOW_OK, e.push(b, 10 * kMs));  // 3840 bytes: two frames
  Out second = e.pullOne();
  ASSERT_EQ(960u, second.samples.size());
  for (size_t i = 0; i < 240; ++i) ASSERT_EQ(a[240 + i], second.samples[i]);
  // Here sample 240 is b[0], 1000, while b[720] to b[959] are still held back. The timestamp does
  // not move with the audio: what came in at 10 ms goes out at 10 ms.
  for (size_t i = 240; i < 960; ++i) ASSERT_EQ(b[i - 240], second.samples[i]);
  EXPECT_EQ(10 * kMs, second.pts);
}

TEST(VekPacketLoss, HalfFrameBufferGoesOutUntouchedAndIsNotAccountedFor) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(20, kSecond));
  e.pullOne();
  const std::vector<float> half = ramp(240, 5.0f);  // 960 bytes
  ASSERT_EQ(GST_FLOW_OK, e.push(half, kSecond + 20 * kMs));
  EXPECT_EQ(half, e.pullOne().samples);
  // The gap is measured from the 20 ms buffer, not from the 5 ms one.
  ASSERT_TRUE(e.gap(kSecond + 45 * kMs));
  // The 20 ms buffer ends at 1.020 s and the gap at 1.045 s, so 25 ms are asked for and two frames
  // given. Had the 5 ms buffer counted, filling would start at 1.025 s.
  const Out c = e.pullOne();
  EXPECT_EQ(kSecond + 20 * kMs, c.pts);
  EXPECT_EQ(20 * kMs, c.duration);
}

TEST(VekPacketLoss, BytesAfterTheLastWholeFrameAreLeftAsTheyAre) {
  Element e;
  // 2000 bytes are one frame of 1920 and 80 more, or 480 samples and 20.
  std::vector<uint8_t> bytes(2000);
  const std::vector<float> x = ramp(500, 1.0f);
  memcpy(bytes.data(), x.data(), 2000);
  ASSERT_EQ(GST_FLOW_OK, e.pushBytes(bytes.data(), bytes.size(), 0));
  const Out out = e.pullOne();
  ASSERT_EQ(2000u, out.bytes);
  EXPECT_EQ(0.0f, out.samples[0]);        // the frame is delayed
  EXPECT_EQ(1.0f, out.samples[240]);
  for (size_t i = 480; i < 500; ++i) EXPECT_EQ(x[i], out.samples[i]);  // its last 80 bytes untouched
}

TEST(VekPacketLoss, GapBeforeAnyBufferIsPassedOnForPreroll) {
  Element e;
  e.events();
  EXPECT_TRUE(e.gap(kSecond, 20 * kMs));
  EXPECT_TRUE(e.hasEvent(GST_EVENT_GAP));
  Out none;
  EXPECT_FALSE(e.pull(none));
}

// After a 20 ms buffer stamped 1 s, each gap gives one concealment buffer (or none).
TEST(VekPacketLoss, GapsAfterATwentyMillisecondBuffer) {
  // The buffer ends at 1020 ms, and the distance from there to the end of the gap decides the
  // frames: 25 ms is 2.5 frames, rounded to 3 and cut to the 2 the buffer held; 14.9 ms rounds to
  // 1 and 15 ms to 2. A gap ending at 1020 ms or, with a warning, inside the buffer still gives
  // one frame. One ending at or before the buffer's own timestamp gives none.
  struct Case {
    const char* what;
    GstClockTime timestamp, duration;
    int frames;            // -1: nothing made
    GstClockTime pts;
    const char* warning;   // a substring of the one warning expected, or null for none
  } cases[] = {
      {"no gap", 1020 * kMs, GST_CLOCK_TIME_NONE, 1, 1020 * kMs, nullptr},
      {"timestamp plus duration", 1000 * kMs, 20 * kMs, 1, 1020 * kMs, nullptr},
      {"25 ms rounds to 3, capped to 2", 1045 * kMs, GST_CLOCK_TIME_NONE, 2, 1020 * kMs,
       "Asked to make 3 frames of audio / will only make 2 frames"},
      {"14.9 ms gives 1", 1034900 * GST_USECOND, GST_CLOCK_TIME_NONE, 1, 1020 * kMs, nullptr},
      {"15 ms rounds up to 2", 1035 * kMs, GST_CLOCK_TIME_NONE, 2, 1020 * kMs, nullptr},
      {"inside the last buffer", 1010 * kMs, GST_CLOCK_TIME_NONE, 1, 1020 * kMs,
       "Time going backwards? timestamp = 1020000000,  time_to_fill_to = 1010000000"},
      {"at the last buffer's timestamp", 1000 * kMs, GST_CLOCK_TIME_NONE, -1, 0, nullptr},
      {"before it", 500 * kMs, GST_CLOCK_TIME_NONE, -1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element e;
    ASSERT_EQ(GST_FLOW_OK, e.pushTone(20, kSecond));
    e.pullOne();
    e.events();
    EXPECT_TRUE(e.gap(c.timestamp, c.duration));
    Out out;
    if (c.frames < 0) {
      EXPECT_FALSE(e.pull(out));
      EXPECT_FALSE(e.hasEvent(GST_EVENT_GAP)) << "a gap the element does not fill after a buffer is dropped";
      continue;
    }
    ASSERT_TRUE(e.pull(out));
    EXPECT_EQ(size_t(c.frames) * 1920, out.bytes);
    EXPECT_EQ(c.pts, out.pts);
    EXPECT_EQ(GstClockTime(c.frames) * 10 * kMs, out.duration);
    EXPECT_FALSE(e.hasEvent(GST_EVENT_GAP)) << "a filled gap is consumed";
    const std::vector<std::string> logged = Element::logged();
    if (c.warning) {
      ASSERT_EQ(1u, logged.size());
      EXPECT_NE(std::string::npos, logged[0].find(c.warning)) << logged[0];
    } else {
      // logged[0] is evaluated only when the expectation fails, and then the list holds at least
      // one entry.
      EXPECT_TRUE(logged.empty()) << logged[0];
    }
  }
}

TEST(VekPacketLoss, SixtyMillisecondBufferAndAHundredMillisecondGapGiveTwoFrames) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(60, kSecond));
  e.pullOne();
  // The gap runs from 1.060 s to 1.160 s, 10 frames. What the last buffer held limits this to 6,
  // then a second limit leaves 2; each logs its own warning, in that order.
  ASSERT_TRUE(e.gap(kSecond + 160 * kMs));
  const Out out = e.pullOne();
  EXPECT_EQ(2u * 1920, out.bytes);
  EXPECT_EQ(kSecond + 60 * kMs, out.pts);
  const std::vector<std::string> logged = Element::logged();
  ASSERT_EQ(2u, logged.size());
  EXPECT_NE(std::string::npos, logged[0].find("Asked to make 10 frames of audio / will only make 6 frames"));
  EXPECT_NE(std::string::npos, logged[1].find("Extra Sanity Check: Asked to make 6 frames of audio. Only giving out 2"));
}

TEST(VekPacketLoss, EmptyBufferThenAGapGivesAnEmptyConcealmentBuffer) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushBytes(nullptr, 0, kSecond));
  e.pullOne();
  ASSERT_TRUE(e.gap(kSecond + 50 * kMs));
  const Out out = e.pullOne();
  EXPECT_EQ(0u, out.bytes);
  EXPECT_EQ(kSecond, out.pts);
  EXPECT_EQ(0u, out.duration);
  const std::vector<std::string> logged = Element::logged();
  ASSERT_EQ(1u, logged.size());
  EXPECT_NE(std::string::npos, logged[0].find("Asked to make 5 frames of audio / will only make 0 frames"));
}

TEST(VekPacketLoss, GapsInARowContinueFromTheLastConcealmentBuffer) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(20, kSecond));
  e.pullOne();
  ASSERT_TRUE(e.gap(kSecond + 40 * kMs));
  Out a = e.pullOne();
  EXPECT_EQ(kSecond + 20 * kMs, a.pts);
  EXPECT_EQ(20 * kMs, a.duration);
  // Filling starts at 1.040 s, the end of the concealment, not at 1.020 s, the end of the real
  // audio; up to 1.080 s that is four frames, cut to two.
  ASSERT_TRUE(e.gap(kSecond + 80 * kMs));  // 40 ms asked, at most what the last buffer held
  Out b = e.pullOne();
  EXPECT_EQ(kSecond + 40 * kMs, b.pts);
  EXPECT_EQ(20 * kMs, b.duration);
}

TEST(VekPacketLoss, ConcealmentAudioContinuesTheTone) {
  Element e;
  for (int i = 0; i < 5; ++i) {
    std::vector<float> x(480);
    for (size_t n = 0; n < x.size(); ++n)
      x[n] = float(0.5 * std::sin(2 * M_PI * 200.0 * double(480 * i + int(n)) / 48000.0));
    ASSERT_EQ(GST_FLOW_OK, e.push(x, GstClockTime(i) * 10 * kMs));
    e.pullOne();
  }
  ASSERT_TRUE(e.gap(60 * kMs));
  const Out out = e.pullOne();
  double energy = 0.0;
  for (float v : out.samples) energy += double(v) * v;
  // A sine of amplitude 0.5 has a mean power of 0.5 * 0.5 / 2 = 0.125. The 480 samples hold two
  // whole periods, so the phase does not matter.
  EXPECT_NEAR(0.125, energy / double(out.samples.size()), 0.03);  // the tone's power, held
}

TEST(VekPacketLoss, FirstBufferAfterConcealmentLosesItsDiscontFlagOnce) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(10, kSecond));
  e.pullOne();
  ASSERT_TRUE(e.gap(kSecond + 20 * kMs));
  e.pullOne();
  // The concealment reached 1.020 s, where this buffer starts, so the stream has no hole left to
  // mark. The next one starts at 1.040 s, 10 ms after this one's end, and keeps its flag.
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(10, kSecond + 20 * kMs, true));
  EXPECT_FALSE(e.pullOne().discont);
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(10, kSecond + 40 * kMs, true));
  EXPECT_TRUE(e.pullOne().discont);
}

TEST(VekPacketLoss, SegmentEosAndFlushesPassAndResetNothing) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(20, kSecond));
  e.pullOne();
  e.events();
  EXPECT_TRUE(gst_harness_push_event(e.h, gst_event_new_flush_start()));
  EXPECT_TRUE(gst_harness_push_event(e.h, gst_event_new_flush_stop(TRUE)));
  GstSegment segment;
  // Flush-stop discards the segment that the pads keep, so a new one has to follow before more
  // data.
  gst_segment_init(&segment, GST_FORMAT_TIME);
  EXPECT_TRUE(gst_harness_push_event(e.h, gst_event_new_segment(&segment)));
  const std::vector<GstEventType> passed = e.events();
  EXPECT_EQ((std::vector<GstEventType>{GST_EVENT_FLUSH_START, GST_EVENT_FLUSH_STOP, GST_EVENT_SEGMENT}), passed);
  // Still measured from the buffer before the flush.
  ASSERT_TRUE(e.gap(kSecond + 30 * kMs));
  const Out out = e.pullOne();
  EXPECT_EQ(kSecond + 20 * kMs, out.pts);
  EXPECT_TRUE(gst_harness_push_event(e.h, gst_event_new_eos()));
  EXPECT_TRUE(e.hasEvent(GST_EVENT_EOS));
}

TEST(VekPacketLoss, SourceCapsAreTheNegotiatedFloatCaps) {
  Element e;
  ASSERT_EQ(GST_FLOW_OK, e.pushTone(10, 0));
  e.pullOne();
  GstCaps* caps = gst_pad_get_current_caps(GST_PAD_PEER(e.h->sinkpad));
  ASSERT_NE(nullptr, caps);
  GstCaps* expected = gst_caps_from_string(kCaps);
  EXPECT_TRUE(gst_caps_is_equal(expected, caps));
  gst_caps_unref(expected);
  gst_caps_unref(caps);
}
