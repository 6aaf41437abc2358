// The duplex controller with a fake engine on a GstTestClock: every cycle is released by the
// test, so the cases count cycles instead of waiting for time.
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

#include <gst/audio/audio.h>
#include <gst/check/gstharness.h>
#include <gst/check/gsttestclock.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/GstElementBus.h"
#include "plugins/audio/src/tests/fakes/FakeAudioEngine.h"
#include "plugins/audio/src/tests/vekaudio_test_env.h"

namespace {

const char* kF32 = "audio/x-raw, format=F32LE, layout=interleaved, rate=48000, channels=1";

/// The element's own warnings on its bus, without GStreamer's "Can't record audio fast enough"
/// from the audio base source: that one says the machine was loaded, not what the test checks.
std::vector<std::string> warnings(peers::GstElementBus& bus) {
  std::vector<std::string> said = bus.take(GST_MESSAGE_WARNING);
  said.erase(std::remove(said.begin(), said.end(), "Can't record audio fast enough"), said.end());
  return said;
}

GstBuffer* constant(float v) {
  std::vector<float> s(480, v);
  return gst_buffer_new_memdup(s.data(), s.size() * 4);
}

bool waitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool running(GstAudioRingBuffer* rb) {
  GST_OBJECT_LOCK(rb);
  const bool on = DUPLEX_AUDIO_RING_BUFFER(rb)->running != 0;
  GST_OBJECT_UNLOCK(rb);
  return on;
}

/// Holds the controller thread inside a cycle, in the middle of handing the running sinks the
/// engine's new speaker delay: the sink posts a latency message from that thread, and this
/// bus's sync handler keeps it there until released. Meanwhile the controller holds the sinks.
class CycleHold {
 public:
  explicit CycleHold(GstElement* sink) : bus_(gst_bus_new()) {
    gst_bus_set_sync_handler(bus_, &CycleHold::onMessage, this, nullptr);
    gst_element_set_bus(sink, bus_);
  }
  ~CycleHold() {
    release();
    gst_object_unref(bus_);
  }
  bool waitHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, std::chrono::seconds(60), [this] { return held_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cond_.notify_all();
  }

 private:
  static GstBusSyncReply onMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<CycleHold*>(data);
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY && std::strcmp(name, "duplexaudioctrl") == 0) {
      std::unique_lock<std::mutex> lock(self->mutex_);
      if (!self->held_) {
        self->held_ = true;
        self->cond_.notify_all();
        self->cond_.wait_for(lock, std::chrono::seconds(60), [self] { return self->released_; });
      }
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
  }
  GstBus* bus_;
  std::mutex mutex_;
  std::condition_variable cond_;
  bool held_ = false;
  bool released_ = false;
};

/// Starts a sink's ring buffer as GStreamer's audio base sink does when it first syncs on the
/// latency: with the sink's object lock held.
void startUnderObjectLock(GstElement* sink, std::atomic<bool>& started) {
  GST_OBJECT_LOCK(sink);
  gst_audio_ring_buffer_start(GST_AUDIO_BASE_SINK(sink)->ringbuffer);
  GST_OBJECT_UNLOCK(sink);
  started = true;
}

class Duplex : public ::testing::Test {
 protected:
  void SetUp() override {
    vekaudiotest::initOnce();
    fakeengine::install();
    clock_ = GST_TEST_CLOCK(gst_test_clock_new());
  }
  void TearDown() override {
    for (GstHarness* h : harnesses_) gst_harness_teardown(h);
    gst_object_unref(clock_);
    unsetenv("ZEL_AUDIO_SKIP_PROCESS_WHEN_LATE_NANOSECONDS");
  }
  GstHarness* sink(float x, float y, float z, float value) {
    GstHarness* h = gst_harness_new("duplexaudiosink");
    g_object_set(h->element, "sync", FALSE, "x", x, "y", y, "z", z, nullptr);
    gst_element_set_clock(h->element, GST_CLOCK(clock_));
    gst_harness_set_src_caps_str(h, kF32);
    gst_harness_play(h);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(gst_harness_push(h, constant(value)), GST_FLOW_OK);
    harnesses_.push_back(h);
    controllerOnTestClock();
    return h;
  }
  GstHarness* source() {
    GstHarness* h = gst_harness_new("duplexaudiosrc");
    gst_element_set_clock(h->element, GST_CLOCK(clock_));
    gst_harness_play(h);
    harnesses_.push_back(h);
    controllerOnTestClock();
    return h;
  }
  // The elements share one controller, and every new harness first gives its element a clock
  // of its own: the controller must have taken the test clock before the next harness exists,
  // or it may wait on a clock nobody advances.
  void controllerOnTestClock() {
    if (controllerWaiting_) return;
    controllerWaiting_ = gst_test_clock_timed_wait_for_multiple_pending_ids(clock_, 1, 10000, nullptr);
    EXPECT_TRUE(controllerWaiting_) << "the controller never waited on the test clock";
  }
  // Lets the controller's next cycle begin, without waiting for it to end.
  void releaseCycle() {
    GstClockID id = nullptr;
    gst_test_clock_wait_for_next_pending_id(clock_, &id);
    gst_test_clock_set_time(clock_, gst_clock_id_get_time(id));
    gst_clock_id_unref(id);
    GstClockID done = gst_test_clock_process_next_clock_id(clock_);
    if (done) gst_clock_id_unref(done);
  }
  // Releases `n` cycles of the controller.
  void cycles(int n) {
    for (int i = 0; i < n; ++i) releaseCycle();
    // The cycle just released runs on the controller thread: wait until it reached the engine
    // or the next wait.
    GstClockID id = nullptr;
    gst_test_clock_wait_for_next_pending_id(clock_, &id);
    if (id) gst_clock_id_unref(id);
  }
  // Releases cycles until the worker's engine exists and has run one (it is built on the
  // worker thread beside the first cycles).
  void engineReady() {
    for (int i = 0; i < 500 && fakeengine::processCount() == 0; ++i) cycles(1);
    ASSERT_GT(fakeengine::processCount(), 0);
  }
  // Releases cycles until the source's streaming thread has read a buffer (its ring buffer
  // runs from then on).
  void sourceRunning(GstHarness* src) {
    for (int i = 0; i < 500 && gst_harness_buffers_in_queue(src) == 0; ++i) cycles(1);
    ASSERT_GT(gst_harness_buffers_in_queue(src), 0u);
  }
  // Two sinks, the second paused as before its first buffer; a cycle is held while it hands
  // the first sink a new speaker delay. Then the second sink starts under its object lock
  // (after the first one's stop has begun, with `lastStop`), the cycle goes on, and everything
  // must end. Exits the process: 0 when it did, else the step that did not.
  void startWhileACycleHoldsTheSinks(bool lastStop) {
    GstHarness* first = sink(0, 0, 0, 0.25f);
    GstHarness* second = sink(0, 0, 0, 0.25f);
    engineReady();
    GstAudioRingBuffer* firstRb = GST_AUDIO_BASE_SINK(first->element)->ringbuffer;
    GstAudioRingBuffer* secondRb = GST_AUDIO_BASE_SINK(second->element)->ringbuffer;
    gst_audio_ring_buffer_pause(secondRb);
    CycleHold hold(first->element);
    {
      std::lock_guard<std::mutex> guard(fakeengine::state().lock);
      fakeengine::state().speaker_delay = 55.0f;
    }
    releaseCycle();
    if (!hold.waitHeld()) _exit(1);
    GstDuplexAudioCtrl* ctrl = gst_duplex_audio_ctrl_get();
    std::atomic<bool> stopped{!lastStop};
    std::thread stop;
    if (lastStop) {
      stop = std::thread([&] {
        gst_audio_ring_buffer_pause(firstRb);
        stopped = true;
      });
      // The stop has told the thread to end and waits for it.
      waitFor([&] { return !gst_duplex_audio_ctrl_is_thread_running(ctrl) || stopped; }, 10000);
    }
    std::atomic<bool> started{false};
    std::thread start(startUnderObjectLock, second->element, std::ref(started));
    waitFor([&] { return running(secondRb) || started; }, 60000);
    hold.release();
    if (!waitFor([&] { return started && stopped; }, 60000)) {
      std::fputs(!started ? "the sink's start never returns\n" : "the stop never returns\n", stderr);
      _exit(2);
    }
    if (stop.joinable()) stop.join();
    start.join();
    if (!gst_duplex_audio_ctrl_is_thread_running(ctrl)) _exit(3);
    cycles(3);
    _exit(0);
  }
  GstTestClock* clock_ = nullptr;
  bool controllerWaiting_ = false;
  std::vector<GstHarness*> harnesses_;
};

TEST_F(Duplex, TwoSinksAndOneSourceGiveTwoColumnsWithPositions) {
  GstHarness* a = sink(1, 2, 3, 0.25f);
  GstHarness* b = sink(4, 5, 6, 0.125f);
  GstHarness* src = source();
  engineReady();
  sourceRunning(src);
  // Fresh samples after the start-up cycles, which may have used up the first ones.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(gst_harness_push(a, constant(0.25f)), GST_FLOW_OK);
    ASSERT_EQ(gst_harness_push(b, constant(0.125f)), GST_FLOW_OK);
  }
  cycles(3);
  const fakeengine::Cycle c = fakeengine::lastCycle();
  ASSERT_EQ(c.channels, 2);
  EXPECT_EQ(c.rows, 3);
  EXPECT_EQ(c.in[0], 1.0f);
  EXPECT_EQ(c.in[1], 4.0f);
  EXPECT_EQ(c.in[2 * 2 + 0], 3.0f);
  EXPECT_EQ(c.in[2 * 2 + 1], 6.0f);
  EXPECT_EQ(c.in[(3 + 100) * 2 + 0], 0.25f);
  EXPECT_EQ(c.in[(3 + 100) * 2 + 1], 0.125f);
  // The first cycles may come before the engine is ready (silence); later ones carry its capture.
  bool captured = false;
  while (gst_harness_buffers_in_queue(src) > 0) {
    GstBuffer* b = gst_harness_pull(src);
    float first = 0;
    gst_buffer_extract(b, 0, &first, 4);
    captured |= first == 0.5f;
    gst_buffer_unref(b);
  }
  EXPECT_TRUE(captured);
}

TEST_F(Duplex, OnlyASourceGetsOneSilentChannel) {
  GstHarness* src = source();
  engineReady();
  sourceRunning(src);
  cycles(5);
  const fakeengine::Cycle c = fakeengine::lastCycle();
  EXPECT_EQ(c.channels, 1);
  for (size_t i = 0; i < c.in.size(); ++i) ASSERT_EQ(c.in[i], 0.0f);
}

TEST_F(Duplex, LateCyclesBeyondTheThresholdSkipTheEngine) {
  for (const char* threshold : {static_cast<const char*>(nullptr), "0"}) {
    SCOPED_TRACE(threshold ? threshold : "default");
    if (threshold) setenv("ZEL_AUDIO_SKIP_PROCESS_WHEN_LATE_NANOSECONDS", threshold, 1);
    fakeengine::install();
    GstHarness* h = sink(0, 0, 0, 0.25f);
    engineReady();
    cycles(3);
    const int before = fakeengine::processCount();
    // The clock jumps 35 ms past the pending cycle: the next cycle starts 25 ms late.
    GstClockID id = nullptr;
    gst_test_clock_wait_for_next_pending_id(clock_, &id);
    gst_test_clock_set_time(clock_, gst_clock_id_get_time(id) + 35 * GST_MSECOND);
    gst_clock_id_unref(id);
    GstClockID done = gst_test_clock_process_next_clock_id(clock_);
    if (done) gst_clock_id_unref(done);
    cycles(1);
    const int processed = fakeengine::processCount() - before;
    // Cycles k (waited), k+1 (25 ms late), k+2 (15 ms), k+3 (5 ms) and k+4 (released by
    // cycles(1)) ran; the 25 ms one is skipped unless skipping is off.
    EXPECT_EQ(processed, threshold ? 5 : 4);
    gst_harness_teardown(h);
    harnesses_.clear();
  }
}

TEST_F(Duplex, RenderDelayFollowsOnlyChangesAboveTenMilliseconds) {
  GstElement* e = gst_element_factory_make("duplexaudiosink", nullptr);
  struct Step {
    float set;
    GstClockTime delay;
  } steps[] = {{25.0f, 20 * GST_MSECOND}, {35.0f, 35 * GST_MSECOND}, {40.0f, 35 * GST_MSECOND}, {10.0f, 10 * GST_MSECOND}};
  EXPECT_EQ(gst_base_sink_get_render_delay(GST_BASE_SINK(e)), 20 * GST_MSECOND);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    g_object_set(e, "speakerdelay", s.set, nullptr);
    EXPECT_EQ(gst_base_sink_get_render_delay(GST_BASE_SINK(e)), s.delay);
  }
  gboolean running = TRUE;
  g_object_get(e, "is-thread-running", &running, nullptr);
  EXPECT_FALSE(running);
  gst_object_unref(e);
}

TEST_F(Duplex, MeasuredDelaysReturnToTheElements) {
  fakeengine::state().speaker_delay = 55.0f;
  fakeengine::state().mic_delay = 33.0f;
  GstHarness* s = sink(0, 0, 0, 0.25f);
  GstHarness* src = source();
  engineReady();
  sourceRunning(src);
  cycles(5);
  gfloat speaker = 0, mic = 0;
  g_object_get(s->element, "speakerdelay", &speaker, nullptr);
  g_object_get(src->element, "micdelay", &mic, nullptr);
  EXPECT_EQ(speaker, 55.0f);
  EXPECT_EQ(mic, 33.0f);
  EXPECT_EQ(gst_base_sink_get_render_delay(GST_BASE_SINK(s->element)), 55 * GST_MSECOND);
}

TEST_F(Duplex, SwitchesAndNamesAreGatheredEveryCycle) {
  GstHarness* s = sink(0, 0, 0, 0.25f);
  g_object_set(s->element, "converse-device-name", "capture_from_sink", "device-name", "out_1", nullptr);
  GstHarness* src = source();
  g_object_set(src->element, "device-name", nullptr, "enable-aec", FALSE, nullptr);
  engineReady();
  sourceRunning(src);
  cycles(4);
  fakeengine::Cycle c = fakeengine::lastCycle();
  EXPECT_EQ(c.settings.use_aec, 0);
  EXPECT_EQ(c.settings.use_agc, 1);
  EXPECT_STREQ(c.settings.input_device, "capture_from_sink");
  EXPECT_STREQ(c.settings.output_device, "out_1");
  g_object_set(src->element, "enable-aec", TRUE, "use-test-device", TRUE, nullptr);
  cycles(3);
  c = fakeengine::lastCycle();
  EXPECT_EQ(c.settings.use_aec, 1);  // turned back on: the engine's default again
  EXPECT_EQ(c.settings.use_test_device, 1);
}

TEST_F(Duplex, RestartBeginsAgainFromCycleZero) {
  GstHarness* h = sink(0, 0, 0, 0.25f);
  engineReady();
  cycles(6);
  GstDuplexAudioCtrl* ctrl = gst_duplex_audio_ctrl_get();
  EXPECT_GE(gst_duplex_audio_ctrl_cycle_count(ctrl), 6u);
  gst_element_set_state(h->element, GST_STATE_NULL);
  EXPECT_FALSE(gst_duplex_audio_ctrl_is_thread_running(ctrl));
  EXPECT_EQ(fakeengine::state().destroys, 1);
  fakeengine::state().cycles.clear();
  gst_harness_play(h);
  for (int i = 0; i < 5; ++i) gst_harness_push(h, constant(0.25f));
  cycles(2);
  EXPECT_TRUE(gst_duplex_audio_ctrl_is_thread_running(ctrl));
  EXPECT_LE(gst_duplex_audio_ctrl_cycle_count(ctrl), 4u);
  // The new worker builds its engine on its own thread, next to the first cycles.
  for (int i = 0; i < 100 && fakeengine::processCount() == 0; ++i) cycles(1);
  EXPECT_EQ(fakeengine::state().creates, 2);
  gst_duplex_audio_ctrl_unref(ctrl);
}

TEST_F(Duplex, RingBuffersAreFreedWithTheirElements) {
  for (const char* factory : {"duplexaudiosink", "duplexaudiosrc"}) {
    SCOPED_TRACE(factory);
    GstElement* element = gst_element_factory_make(factory, nullptr);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(gst_element_set_state(element, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    GstAudioRingBuffer* rb = GST_IS_AUDIO_BASE_SINK(element) ? GST_AUDIO_BASE_SINK(element)->ringbuffer
                                                             : GST_AUDIO_BASE_SRC(element)->ringbuffer;
    ASSERT_NE(rb, nullptr);
    bool freed = false;
    g_object_weak_ref(
        G_OBJECT(rb), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &freed);
    gst_element_set_state(element, GST_STATE_NULL);
    gst_object_unref(element);
    EXPECT_TRUE(freed);
  }
}

TEST_F(Duplex, AMissingDeviceIsToldOnceToEachElementThatUsesIt) {
  const std::string capture = "No sound card: the capture device (default) could not be opened, so the source records "
                              "silence";
  const std::string playback = "No sound card: the playback device (default) could not be opened, so what the sink "
                               "plays is not heard";
  const struct {
    bool input, output;
    std::vector<std::string> source, sink;  // the warnings each element gets
  } cases[] = {
      {false, true, {capture}, {}},
      {true, false, {}, {playback}},
      {true, true, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input ? "capture" : "no capture") + (c.output ? ", playback" : ", no playback"));
    fakeengine::install();
    fakeengine::state().input_open = c.input;
    fakeengine::state().output_open = c.output;
    GstHarness* s = sink(0, 0, 0, 0.25f);
    peers::GstElementBus sinkBus(s->element);
    GstHarness* src = source();
    peers::GstElementBus srcBus(src->element);
    engineReady();
    sourceRunning(src);
    cycles(10);
    EXPECT_EQ(warnings(srcBus), c.source);
    EXPECT_EQ(warnings(sinkBus), c.sink);
    for (GstHarness* h : harnesses_) gst_harness_teardown(h);
    harnesses_.clear();
    controllerWaiting_ = false;
  }
}

TEST_F(Duplex, AnEngineThatCannotOpenItsDevicesIsToldToo) {
  fakeengine::state().fail_init = true;
  GstHarness* src = source();
  g_object_set(src->element, "device-name", "mic_9", nullptr);
  peers::GstElementBus bus(src->element);
  sourceRunning(src);  // silence comes all the same
  // The worker tries to build its engine on its own thread, next to the first cycles.
  std::vector<std::string> said;
  for (int i = 0; i < 500 && said.empty(); ++i) {
    cycles(1);
    said = warnings(bus);
  }
  EXPECT_EQ(said, std::vector<std::string>{"No sound card: the capture device \"mic_9\" could not be opened, so the "
                                           "source records silence"});
  cycles(5);
  EXPECT_EQ(warnings(bus), std::vector<std::string>{});  // once
}

// The child's own output: a sanitizer's report there would not change how the child exits.
const auto kNoSanitizerReport = ::testing::Not(::testing::HasSubstr("Sanitizer"));

// The controller thread reads and sets the running sinks' properties every cycle, under their
// object locks; a sink may meanwhile start its ring buffer with its object lock held. Neither
// may wait for the other: the cycle reaches the starting sink once the start has marked it
// running. A deadlock would stop every duplex element of the process, so the case runs in a
// child process, which exits with the number of the step that did not finish.
TEST_F(Duplex, ASinkStartingUnderItsObjectLockAndACycleDoNotWaitForEachOther) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(startWhileACycleHoldsTheSinks(false), ::testing::ExitedWithCode(0), kNoSanitizerReport);
}

// The last running ring buffer stops (its stop waits for the cycle in progress to end) while
// another sink starts under its object lock, and that cycle reaches the starting sink. The
// stop must not keep the start waiting; the sink that started gets a thread again.
TEST_F(Duplex, TheLastStopAndAStartUnderTheSinksObjectLockDoNotWaitForEachOther) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(startWhileACycleHoldsTheSinks(true), ::testing::ExitedWithCode(0), kNoSanitizerReport);
}

TEST_F(Duplex, DeviceProbeListsTheDefaultFirst) {
  GList* names = gst_duplex_audio_ctrl_list_input_devices(nullptr);
  ASSERT_EQ(g_list_length(names), 3u);
  EXPECT_STREQ(static_cast<char*>(names->data), "fake_default");
  EXPECT_STREQ(static_cast<char*>(names->next->data), "fake_device_1");
  g_list_free_full(names, g_free);
}

}  // namespace
