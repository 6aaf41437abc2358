// vekudpsink and vekudpsrc: the bridge to the engine's sockets.
#include "plugins/rtp/tests/gst_test_env.h"

#include <gst/base/gstbasesrc.h>

using namespace gsttest;

namespace {

// What the signal handler saw, one entry in ids and bytes per emission. With keep set, the first
// buffer is also held in kept, and the test has to release it.
struct Sent {
  std::vector<guint> ids;
  std::vector<std::vector<uint8_t>> bytes;
  GstBuffer* kept = nullptr;
  bool keep = false;
};

// The buffer is only lent for the call: its bytes are copied at once, and whoever wants it longer
// has to take a reference.
void onSend(GstElement*, guint id, gpointer buffer, gpointer data) {
  auto* s = static_cast<Sent*>(data);
  s->ids.push_back(id);
  s->bytes.push_back(bytesOf(GST_BUFFER(buffer)));
  if (s->keep && !s->kept) s->kept = gst_buffer_ref(GST_BUFFER(buffer));
}

// The id is changed between two pushes, so 7 followed by 9 shows that it is read for each buffer
// and not once at start.
TEST(UdpSink, OneEmissionPerBufferWithCurrentSocketId) {
  initOnce();
  GstHarness* h = gst_harness_new("vekudpsink");
  Sent sent;
  sent.keep = true;
  g_signal_connect(h->element, "send-buffer", G_CALLBACK(onSend), &sent);
  g_object_set(h->element, "socket-id", 7u, NULL);
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf({1, 2, 3})));
  g_object_set(h->element, "socket-id", 9u, NULL);
  ASSERT_EQ(GST_FLOW_OK, gst_harness_push(h, bufferOf({4})));
  EXPECT_EQ((std::vector<guint>{7, 9}), sent.ids);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), sent.bytes[0]);
  ASSERT_NE(nullptr, sent.kept);  // a handler's own reference keeps the buffer valid
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytesOf(sent.kept));
  gst_buffer_unref(sent.kept);
  gst_harness_teardown(h);
}

// The source must queue what arrives before it runs and deliver it ahead of later buffers.
TEST(UdpSrc, BuffersInjectedBeforeStartComeFirstInOrder) {
  initOnce();
  GstElement* src = gst_element_factory_make("vekudpsrc", nullptr);
  g_signal_emit_by_name(src, "receive-buffer", bufferOf({1}));
  g_signal_emit_by_name(src, "receive-buffer", bufferOf({2}));
  GstHarness* h = gst_harness_new_with_element(src, nullptr, "src");
  // The harness holds its own reference, so ours can go.
  gst_object_unref(src);
  // A harness doesn't start a source by itself, so buffers 1 and 2 are surely queued before
  // streaming begins.
  gst_harness_play(h);
  g_signal_emit_by_name(h->element, "receive-buffer", bufferOf({3}));
  for (uint8_t expect : {1, 2, 3}) {
    GstBuffer* b = gst_harness_pull(h);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(std::vector<uint8_t>{expect}, bytesOf(b));
    gst_buffer_unref(b);
  }
  gst_harness_teardown(h);
}

TEST(UdpSrc, InjectingSomethingOtherThanABufferIsRefused) {
  initOnce();
  GstHarness* h = gst_harness_new_with_padnames("vekudpsrc", nullptr, "src");
  gst_harness_play(h);
  // A programming error of the caller: GLib's critical names it and nothing is queued.
  g_signal_emit_by_name(h->element, "receive-buffer", nullptr);
  // This buffer has to be the first to come out, which shows that the null before it took no place
  // in the queue.
  g_signal_emit_by_name(h->element, "receive-buffer", bufferOf({5}));
  GstBuffer* b = gst_harness_pull(h);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(std::vector<uint8_t>{5}, bytesOf(b));
  gst_buffer_unref(b);
  gst_harness_teardown(h);
}

// An emission hands over the caller's reference. The test keeps a second one to watch the count: 2
// while queued, 1 once the source has let go.
TEST(UdpSrc, StopReleasesQueuedAndLaterInjectionsAreDropped) {
  initOnce();
  GstElement* src = gst_element_factory_make("vekudpsrc", nullptr);
  gst_object_ref_sink(src);
  GstBuffer* mine[3];
  for (auto& b : mine) {
    b = bufferOf({9});
    gst_buffer_ref(b);
    g_signal_emit_by_name(src, "receive-buffer", b);
    EXPECT_EQ(2, GST_MINI_OBJECT_REFCOUNT_VALUE(b));
  }
  gst_element_set_state(src, GST_STATE_PAUSED);
  gst_element_set_state(src, GST_STATE_NULL);
  for (auto& b : mine) {
    EXPECT_EQ(1, GST_MINI_OBJECT_REFCOUNT_VALUE(b));
    // After the stop nothing is queued, so the extra reference handed over here must be released
    // before the emission returns.
    g_signal_emit_by_name(src, "receive-buffer", gst_buffer_ref(b));
    EXPECT_EQ(1, GST_MINI_OBJECT_REFCOUNT_VALUE(b));
    gst_buffer_unref(b);
  }
  gst_object_unref(src);
}

TEST(UdpSrc, UnlockEndsTheStreamUntilStart) {
  initOnce();
  GstHarness* h = gst_harness_new("vekudpsrc");
  gst_harness_play(h);
  // Calls the base class hook directly, as GstBaseSrc does to wake a source that is waiting for
  // data.
  GST_BASE_SRC_GET_CLASS(h->element)->unlock(GST_BASE_SRC(h->element));
  bool eos = false;
  // Other events, such as stream-start, come before EOS. The limit of ten keeps the loop finite.
  for (int i = 0; i < 10 && !eos; ++i) {
    GstEvent* e = gst_harness_pull_event(h);
    if (!e) break;
    eos = GST_EVENT_TYPE(e) == GST_EVENT_EOS;
    gst_event_unref(e);
  }
  EXPECT_TRUE(eos);
  GstBuffer* b = bufferOf({5});
  gst_buffer_ref(b);
  g_signal_emit_by_name(h->element, "receive-buffer", b);
  // The injected buffer was dropped at once; only the test's reference is left.
  EXPECT_EQ(1, GST_MINI_OBJECT_REFCOUNT_VALUE(b));
  gst_buffer_unref(b);
  gst_harness_teardown(h);
}

// The source is never started, so nothing drains the queue. Of 1001 buffers the first has to be
// released, so the queue holds at most 1000 and favours recent data.
TEST(UdpSrc, QueueIsCappedDroppingTheOldest) {
  initOnce();
  GstElement* src = gst_element_factory_make("vekudpsrc", nullptr);
  gst_object_ref_sink(src);
  GstBuffer* first = bufferOf({0});
  gst_buffer_ref(first);
  g_signal_emit_by_name(src, "receive-buffer", first);
  for (int i = 0; i < 1000; ++i) g_signal_emit_by_name(src, "receive-buffer", bufferOf({1}));
  EXPECT_EQ(1, GST_MINI_OBJECT_REFCOUNT_VALUE(first));  // the oldest went
  gst_buffer_unref(first);
  gst_object_unref(src);
}

}  // namespace
