// vekpacer with a test clock: the schedule is checked through the pending clock waits.
#include "plugins/rtp/tests/gst_test_env.h"

#include <gst/check/gsttestclock.h>

using namespace gsttest;

namespace {

constexpr GstClockTime kMs = GST_MSECOND;

// Runs one vekpacer in a harness whose clock moves when the test sets it. A test pushes buffers,
// reads with nextWait() the time the element is waiting for, moves the clock there with
// releaseWait() and pulls the output. Bitrates are in kbit/s, so at 1000 a 1250-byte buffer takes
// up 10000 bits / 1000 = 10 ms.
struct Pacer {
  GstHarness* h;
  GstTestClock* clock;
  Pacer(guint bitrate, gfloat strictness = 1.0f, guint queueLimit = 2) {
    initOnce();
    h = gst_harness_new("vekpacer");
    gst_harness_use_testclock(h);
    // This returns a reference of its own, which the destructor gives back.
    clock = gst_harness_get_testclock(h);
    // use-clock-id has to be on: nextWait() and releaseWait() can work with a wait only if it is
    // registered as a clock id.
    g_object_set(h->element, "bitrate", bitrate, "strictness", strictness, "queue-limit", queueLimit, "use-clock-id",
                 TRUE, NULL);
    gst_harness_set_src_caps_str(h, "application/x-rtp");
  }
  ~Pacer() {
    gst_object_unref(clock);
    gst_harness_teardown(h);
  }
  // The harness takes over the buffer, whatever the flow result. The pts also decides what counts
  // as a frame: queue-limit counts distinct timestamps, so buffers with equal ones make up one
  // frame.
  void push(size_t size, GstClockTime pts) {
    GstBuffer* b = gst_buffer_new_allocate(nullptr, size, nullptr);
    GST_BUFFER_PTS(b) = pts;
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, b));
  }
  // Blocks until a buffer comes out; 0 means that the harness gave up waiting.
  size_t pullSize() {
    GstBuffer* b = gst_harness_pull(h);
    if (!b) return 0;
    size_t n = gst_buffer_get_size(b);
    gst_buffer_unref(b);
    return n;
  }
  // Time of the next clock wait the pacer starts.
  GstClockTime nextWait() {
    GstClockID id = nullptr;
    // Blocks until the element waits on the clock, so calling this when no wait is due hangs the
    // test. Reading the id doesn't end the wait; it stays pending until releaseWait().
    gst_test_clock_wait_for_next_pending_id(clock, &id);
    GstClockTime t = gst_clock_id_get_time(id);
    gst_clock_id_unref(id);
    return t;
  }
  void releaseWait(GstClockTime t) {
    // The time has to move first: the test clock hands over an id once its time is reached and
    // returns null before that. It can't run backwards, so t must not lie before the current clock
    // time.
    gst_test_clock_set_time(clock, t);
    GstClockID id = gst_test_clock_process_next_clock_id(clock);
    if (id) gst_clock_id_unref(id);
  }
};

TEST(Pacer, NextBufferWaitsForTheGapAtTheBitrate) {
  for (float strictness : {1.0f, 0.5f}) {
    SCOPED_TRACE(strictness);
    Pacer p(1000, strictness);
    p.push(1250, 0);
    EXPECT_EQ(1250u, p.pullSize());  // the first buffer goes at once
    p.push(100, 1);
    // The first buffer's 10000 bits set the gap, not the 100 bytes that wait: 10 ms at strictness
    // 1, 5 ms at 0.5. Both products are exact in a float, so comparing for equality is sound.
    EXPECT_EQ(GstClockTime(10 * kMs * strictness), p.nextWait());
    p.releaseWait(GstClockTime(10 * kMs * strictness));
    EXPECT_EQ(100u, p.pullSize());
  }
}

TEST(Pacer, BitrateZeroSendsEverythingAtOnce) {
  Pacer p(0);
  for (int i = 0; i < 5; ++i) p.push(1000, GstClockTime(i));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1000u, p.pullSize());
  EXPECT_EQ(0u, gst_test_clock_peek_id_count(p.clock));
}

TEST(Pacer, RtpPayloadCountsOnlyPayloadBits) {
  Pacer p(1000);
  g_object_set(p.h->element, "use-rtp-payload", TRUE, NULL);
  GstBuffer* b = bufferOf(rtp(1, 2, 1238));  // 1250 bytes, 9904 payload bits
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(p.h, b));
  EXPECT_EQ(1250u, p.pullSize());
  p.push(10, 5);
  // 9904 bits at 1000 kbit/s take 9.904 ms; counting the 12 header bytes as well would give 10 ms.
  EXPECT_EQ(GstClockTime(9904000), p.nextWait());
  p.releaseWait(9904000);
  EXPECT_EQ(10u, p.pullSize());
}

TEST(Pacer, TooManyFramesQueuedSkipWaits) {
  Pacer p(1000);
  p.push(1250, 100);  // X: goes at once
  EXPECT_EQ(1250u, p.pullSize());
  p.push(1250, 200);  // A1: waits 10 ms
  // Seeing the wait proves that A1 has left the queue. Without this step the next four buffers
  // could arrive first, and A1 might be sent without a wait because the queue is over its limit.
  EXPECT_EQ(10 * kMs, p.nextWait());
  // A2 shares timestamp 200 with A1. Once A1 is out, 200, 300, 400 and 500 are queued, four
  // against a limit of 2; after A2 there are three, after B two, which is no longer too many.
  for (GstClockTime ts : {200, 300, 400, 500}) p.push(1250, ts);  // A2 B C D queued meanwhile
  p.releaseWait(10 * kMs);
  EXPECT_EQ(1250u, p.pullSize());  // A1
  EXPECT_EQ(1250u, p.pullSize());  // A2: four frames queued, no wait
  EXPECT_EQ(1250u, p.pullSize());  // B: three frames queued, no wait
  GstClockTime c = p.nextWait();   // C: paced again
  EXPECT_GT(c, 10 * kMs);
  p.releaseWait(c);
  EXPECT_EQ(1250u, p.pullSize());
  GstClockTime d = p.nextWait();
  // C's own time is only checked to be later than the clock; from C to D the full gap applies
  // again.
  EXPECT_EQ(c + 10 * kMs, d);
  p.releaseWait(d);
  EXPECT_EQ(1250u, p.pullSize());
}

TEST(Pacer, EosOvertakesQueuedBuffersAndRefusesLaterOnes) {
  Pacer p(1000);
  p.push(1250, 0);
  EXPECT_EQ(1250u, p.pullSize());
  p.push(1250, 1);  // waits
  EXPECT_EQ(10 * kMs, p.nextWait());
  p.push(1250, 2);  // queued behind it
  EXPECT_TRUE(gst_harness_push_event(p.h, gst_event_new_eos()));
  p.releaseWait(10 * kMs);
  EXPECT_EQ(1250u, p.pullSize());
  bool eos = false;
  // Sticky events such as stream-start and caps come out ahead of EOS, so they are read and
  // dropped. A null event ends the loop with eos still false.
  while (GstEvent* e = gst_harness_pull_event(p.h)) {
    eos = GST_EVENT_TYPE(e) == GST_EVENT_EOS;
    gst_event_unref(e);
    if (eos) break;
  }
  EXPECT_TRUE(eos);
  EXPECT_EQ(nullptr, gst_harness_try_pull(p.h));
  GstBuffer* late = gst_buffer_new_allocate(nullptr, 10, nullptr);
  EXPECT_EQ(GST_FLOW_EOS, gst_harness_push(p.h, late));
}

TEST(Pacer, FlushRestartsPacing) {
  Pacer p(1000);
  p.push(1250, 0);
  EXPECT_EQ(1250u, p.pullSize());
  EXPECT_TRUE(gst_harness_push_event(p.h, gst_event_new_flush_start()));
  EXPECT_TRUE(gst_harness_push_event(p.h, gst_event_new_flush_stop(TRUE)));
  // A flush-stop clears the segment stored on the pads, so a new one has to precede the next
  // buffer. The static keeps the returned pointer valid after the lambda ends.
  gst_harness_push_event(p.h, gst_event_new_segment([] {
                           static GstSegment s;
                           gst_segment_init(&s, GST_FORMAT_TIME);
                           return &s;
                         }()));
  p.push(100, 1);
  EXPECT_EQ(10 * kMs, p.nextWait());  // paced against the last buffer before the flush
  p.releaseWait(10 * kMs);
  EXPECT_EQ(100u, p.pullSize());
}

TEST(Pacer, DelayBelowOneMillisecondIsSkippedAndScheduleKeepsTheComputedTime) {
  Pacer p(1000);
  p.push(75, 0);  // 600 bits: the next buffer is due 0.6 ms later
  EXPECT_EQ(75u, p.pullSize());
  p.push(1250, 1);  // 0.6 ms ahead of the clock: not waited for, registered at 0.6 ms
  EXPECT_EQ(1250u, p.pullSize());
  EXPECT_EQ(0u, gst_test_clock_peek_id_count(p.clock));
  p.push(10, 2);
  // Had the second buffer been registered at the clock's 0 instead of its computed 0.6 ms, this
  // wait would be for 10 ms rather than 10.6 ms.
  EXPECT_EQ(600 * GST_USECOND + 10 * kMs, p.nextWait());
  p.releaseWait(600 * GST_USECOND + 10 * kMs);
  EXPECT_EQ(10u, p.pullSize());
}

TEST(Pacer, LateBufferGoesAtOnceAndScheduleRestartsFromNow) {
  Pacer p(1000);
  p.push(1250, 0);
  EXPECT_EQ(1250u, p.pullSize());
  gst_test_clock_set_time(p.clock, 50 * kMs);  // the second buffer was due at 10 ms
  p.push(1250, 1);
  EXPECT_EQ(1250u, p.pullSize());
  p.push(10, 2);
  // 50 ms plus the 10 ms gap. Counting on from the missed 10 ms would give 20 ms, and the element
  // would send a burst to catch up.
  EXPECT_EQ(60 * kMs, p.nextWait());
  p.releaseWait(60 * kMs);
  EXPECT_EQ(10u, p.pullSize());
}

TEST(Pacer, QueueLimitZeroSwitchesPacingOff) {
  // The bitrate stays at 1000, so the missing waits can only come from the limit of 0.
  Pacer p(1000, 1.0f, 0);
  for (int i = 0; i < 3; ++i) p.push(1250, GstClockTime(i));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1250u, p.pullSize());
  EXPECT_EQ(0u, gst_test_clock_peek_id_count(p.clock));
}

TEST(Pacer, BitrateChangedWhilePlayingSetsTheNextGap) {
  Pacer p(1000);
  p.push(1250, 0);
  EXPECT_EQ(1250u, p.pullSize());
  p.push(1250, 1);
  EXPECT_EQ(10 * kMs, p.nextWait());  // the task waits on the clock...
  g_object_set(p.h->element, "bitrate", 2000u, "strictness", 0.5f, NULL);  // ...while the rate changes
  guint bitrate = 0;
  g_object_get(p.h->element, "bitrate", &bitrate, NULL);
  EXPECT_EQ(2000u, bitrate);
  // The wait already running keeps its old end at 10 ms; the new rate and strictness count from
  // the next buffer on.
  p.releaseWait(10 * kMs);
  EXPECT_EQ(1250u, p.pullSize());
  p.push(10, 2);
  EXPECT_EQ(10 * kMs + GstClockTime(2.5 * kMs), p.nextWait());  // 10000 bits at 2 Mbit/s, halved
  p.releaseWait(10 * kMs + GstClockTime(2.5 * kMs));
  EXPECT_EQ(10u, p.pullSize());
}

TEST(Pacer, WithoutAClockBuffersPassWithoutWaiting) {
  initOnce();
  GstHarness* h = gst_harness_new("vekpacer");
  g_object_set(h->element, "bitrate", 1u, NULL);  // 10 s per 1250 bytes, were there a clock
  gst_harness_set_src_caps_str(h, "application/x-rtp");
  gst_element_set_clock(h->element, nullptr);  // the harness hands every element a test clock
  ASSERT_EQ(nullptr, GST_ELEMENT_CLOCK(h->element));
  for (int i = 0; i < 3; ++i) {
    GstBuffer* b = gst_buffer_new_allocate(nullptr, 1250, nullptr);
    GST_BUFFER_PTS(b) = GstClockTime(i);
    ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, b));
  }
  for (int i = 0; i < 3; ++i) {
    GstBuffer* b = gst_harness_pull(h);
    ASSERT_NE(nullptr, b);
    gst_buffer_unref(b);
  }
  gst_harness_teardown(h);
}

}  // namespace
