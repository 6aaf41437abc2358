/*
 * Drives the duplex sources and sinks from one shared, reference-counted controller that runs a
 * cycle every 10 ms. The first ring buffer to run starts the controller thread, and the last to
 * stop ends it. In a cycle that thread waits for the clock, gathers the elements' settings, takes
 * a segment from the sinks, has the worker thread run the engine on the mix, and writes the result
 * to the sources. The ring buffer lists are shared with the elements' threads; a list lock is
 * taken before the object locks of its buffers and their parents.
 */
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/audio/platform/audio/code/audioio/audioio.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosink.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosrc.h"

GST_DEBUG_CATEGORY_STATIC(duplex_audio_stats_debug);
GST_DEBUG_CATEGORY_STATIC(duplex_audio_ctrl_debug);
#define GST_CAT_DEFAULT duplex_audio_ctrl_debug

namespace {

constexpr int kSamples = 480;
constexpr int kHeaderRows = 3;
constexpr GstClockTime kCycle = 10 * GST_MSECOND;
// In nanoseconds: 20 ms, or two cycles of lateness. A value of 0 or less turns skipping off.
constexpr gint64 kDefaultSkipThreshold = 20000000;

const GstDuplexAudioEngine kRealEngine = {
    audio_instance_create,  audio_instance_destroy, audio_instance_init_io,
    audio_instance_deinit_io, audio_instance_process, audio_instance_get_default_settings,
    audio_instance_enumurate_input_devices, audio_instance_enumurate_output_devices,
};
// Read when a controller is created, which then keeps that engine for life, and by the device
// listings that are given no controller.
std::atomic<const GstDuplexAudioEngine*> g_engine{&kRealEngine};

// Real-time priority for the cycle threads when the system grants it; one log line if not.
void tryRealtime(const char* name) {
  // Linux refuses thread names longer than 15 characters and leaves the old name in place;
  // "duplexaudioctrl" is exactly 15.
  pthread_setname_np(pthread_self(), name);
  sched_param param{};
  // On Linux the lowest FIFO priority is 1, so this asks for 11. The max keeps the value valid if
  // the query fails with -1, which would give 9.
  param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 10);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
    static std::once_flag once;
    std::call_once(once, [] {
      GST_INFO("duplex audio threads run at normal priority: real-time scheduling was refused");
    });
  }
}

struct TimeParts {
  unsigned h, m, s, ns;
};
// Splits nanoseconds for the log: 3723000000005 gives 1 h, 2 min (62 % 60), 3 s (3723 % 60) and 5
// ns. An invalid time becomes 99:99:99.999999999, which stands out in the log.
TimeParts parts(GstClockTime t) {
  if (!GST_CLOCK_TIME_IS_VALID(t)) return {99, 99, 99, 999999999};
  return {unsigned(t / (3600 * GST_SECOND)), unsigned(t / (60 * GST_SECOND) % 60), unsigned(t / GST_SECOND % 60),
          unsigned(t % GST_SECOND)};
}

// The hand-over between the controller thread and the engine's thread, guarded by `lock`. The
// controller fills in the buffers and sets `request`; the worker clears it when the engine has
// returned. `in` and `out` are borrowed from the controller thread for the length of one request.
// `ready` means the engine can process, while `initialised` says only that the attempt to open it
// is over.
struct Worker {
  audio_instance instance = nullptr;
  std::thread thread;
  std::mutex lock;
  std::condition_variable request_cond, done_cond;
  bool stop = false;
  bool request = false;
  bool ready = false;
  bool initialised = false;  // the engine was created and its devices opened, or that failed
  float* in = nullptr;
  float* out = nullptr;
  int samples = 0, channels = 0, rows = 0;
  AudioIO_Settings settings{};
};

}  // namespace

struct _GstDuplexAudioCtrl {
  guint refcount = 1;
  std::thread thread;
  std::atomic<int> running{0};
  // Ring buffers whose `running` is set; changed with that flag, under the ring buffer's lock.
  std::atomic<int> running_buffers{0};
  // A thread is being joined outside the controller lock; `stopped` tells when it has ended.
  bool stopping = false;
  std::condition_variable stopped;
  // Clock time at which cycle 0 is due. It is NONE while no cycle has begun, and calibration
  // requested by a starting ring buffer then does nothing.
  std::atomic<GstClockTime> start_time{GST_CLOCK_TIME_NONE};
  gint64 skip_threshold = kDefaultSkipThreshold;
  std::atomic<guint> cycle_count{0};
  std::mutex wait_lock;
  // The clock wait the controller thread is in, or null. It is published under `wait_lock` so that
  // a stop can cut the wait short instead of sitting out the rest of the cycle.
  GstClockID pending_wait = nullptr;
  std::mutex sink_lock, src_lock;
  // Each entry holds a reference, dropped on removal or when the controller is destroyed.
  std::vector<GstAudioRingBuffer*> sinks, srcs;
  std::mutex clock_lock;
  GstClock* clock = nullptr;
  Worker worker;
  // While the controller thread runs, it alone reads and writes this; the worker gets a copy of
  // it.
  AudioIO_Settings settings{};
  FILE* sync_debug = nullptr;
  const GstDuplexAudioEngine* engine = nullptr;
};

namespace {

// Guards `g_ctrl`, the reference count, `stopping` and the starting and stopping of the thread.
std::mutex g_ctrl_lock;
GstDuplexAudioCtrl* g_ctrl = nullptr;

void ensureCategories() {
  static std::once_flag once;
  std::call_once(once, [] {
    GST_DEBUG_CATEGORY_INIT(duplex_audio_stats_debug, "duplex_audio_stats", 0,
                            "Timing statistics for Duplex Audio Class");
    GST_DEBUG_CATEGORY_INIT(duplex_audio_ctrl_debug, "duplexaudioctrl", 0, "Duplex audio controller");
  });
}

// --- device worker -------------------------------------------------------------------------

void workerThread(GstDuplexAudioCtrl* ctrl, GstClock* clock, int block_ms, int use_test_device) {
  tryRealtime("duplexworker");
  audioio::EnableDenormalProtection();
  Worker& w = ctrl->worker;
  const GstDuplexAudioEngine* e = ctrl->engine;
  std::unique_lock<std::mutex> lock(w.lock);
  w.instance = e->create(clock, block_ms, use_test_device);
  w.ready = w.instance && e->init_io(w.instance, &w.settings) == 1;
  w.initialised = true;
  w.done_cond.notify_all();  // the controller waits for this before its first cycle
  while (!w.stop) {
    w.request_cond.wait(lock, [&] { return w.stop || w.request; });
    if (w.stop) break;
    if (w.request) {
      e->process(w.instance, w.in, w.out, w.samples, w.channels, w.rows, &w.settings);
      w.request = false;
      w.done_cond.notify_all();
    }
  }
  // Cleared under the lock, before the engine is torn down, so that a request arriving now is
  // refused. Clearing `initialised` as well makes the next start wait for its own engine and not
  // pass on this one's result.
  w.ready = false;
  w.initialised = false;
  lock.unlock();
  if (w.instance) {
    e->deinit_io(w.instance);
    e->destroy(w.instance);
  }
  w.instance = nullptr;
}

void deviceStart(GstDuplexAudioCtrl* ctrl, GstClock* clock) {
  Worker& w = ctrl->worker;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    w.instance = nullptr;
    w.request = w.stop = false;
    w.in = w.out = nullptr;
    // The settings were gathered before this, so the worker opens the devices the elements named.
    w.settings = ctrl->settings;
  }
  w.thread = std::thread(workerThread, ctrl, clock, 10, ctrl->settings.use_test_device);
}

bool workerReady(GstDuplexAudioCtrl* ctrl) {
  std::lock_guard<std::mutex> guard(ctrl->worker.lock);
  return ctrl->worker.ready;
}

// Waits until the worker has built its engine and opened the devices, or failed to, and takes
// over what the engine reported of its devices. The cycles start after it, so that from the
// first one the controller knows whether there is anything to capture or play.
void deviceWaitStarted(GstDuplexAudioCtrl* ctrl) {
  Worker& w = ctrl->worker;
  std::unique_lock<std::mutex> lock(w.lock);
  w.done_cond.wait(lock, [&] { return w.initialised; });
  // With no working engine both flags become 0, so the running sources and sinks alike are told
  // that their device is missing.
  ctrl->settings.input_device_initialized = w.ready ? w.settings.input_device_initialized : 0;
  ctrl->settings.output_device_initialized = w.ready ? w.settings.output_device_initialized : 0;
}

// Runs one engine cycle on the worker; false (nothing done) when the worker is not ready.
bool deviceProcess(GstDuplexAudioCtrl* ctrl, float* in, float* out, int samples, int channels, int rows,
                   AudioIO_Settings* settings) {
  Worker& w = ctrl->worker;
  std::unique_lock<std::mutex> lock(w.lock);
  if (!w.ready) return false;
  w.in = in;
  w.out = out;
  w.samples = samples;
  w.channels = channels;
  w.rows = rows;
  // The settings go in and out by copy: the engine works on the worker's own, and what it reports,
  // such as delays and timings, comes back once the request is done.
  w.settings = *settings;
  w.request = true;
  w.request_cond.notify_all();
  // The controller thread blocks here for the whole engine call. That is what keeps `in` and
  // `out`, a vector and a stack array of the caller, valid while the worker uses them.
  w.done_cond.wait(lock, [&] { return !w.request; });
  *settings = w.settings;
  w.in = w.out = nullptr;
  return true;
}

void deviceStop(GstDuplexAudioCtrl* ctrl) {
  Worker& w = ctrl->worker;
  {
    std::lock_guard<std::mutex> guard(w.lock);
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep.
    w.stop = true;
  }
  w.request_cond.notify_all();
  if (w.thread.joinable()) w.thread.join();
}

// --- settings --------------------------------------------------------------------------------

// Copies a property string into a settings name, terminated and cut to 255 bytes.
void copyName(char (&dest)[256], const gchar* name) {
  std::strncpy(dest, name, sizeof dest - 1);
  dest[sizeof dest - 1] = 0;
}

// Merges the wishes of the running elements into the one set the engine takes. The test device is
// used if any element asks for it, while echo cancellation and the other switches stay on only if
// the engine's default and every running source allow them. A device name from an element of that
// direction wins over a converse name from the other side: if a sink suggests "mic A" and a source
// asks for "mic B", the input is "mic B". Among several sinks or several sources with a device
// name, the last in the list wins.
void gatherSettings(GstDuplexAudioCtrl* ctrl) {
  AudioIO_Settings& s = ctrl->settings;
  // Switches start from the engine's defaults every cycle, so a switch turned back on takes
  // effect again.
  AudioIO_Settings defaults{};
  ctrl->engine->get_default_settings(&defaults);
  s.use_test_device = 0;
  s.use_aec = defaults.use_aec;
  s.use_agc = defaults.use_agc;
  s.use_acc = defaults.use_acc;
  std::memset(s.input_device, 0, sizeof s.input_device);
  std::memset(s.output_device, 0, sizeof s.output_device);
  {
    std::lock_guard<std::mutex> guard(ctrl->sink_lock);
    for (GstAudioRingBuffer* rb : ctrl->sinks) {
      auto* drb = DUPLEX_AUDIO_RING_BUFFER(rb);
      GST_OBJECT_LOCK(rb);
      const bool running = drb->running;
      // The reference keeps the element alive once the ring buffer's lock is dropped. That lock
      // must go before the element's is taken, because a start can come with the element locked
      // and then lock the ring buffer; nesting them the other way round here could deadlock.
      GstObject* parent = running && GST_OBJECT_PARENT(rb) ? GST_OBJECT(gst_object_ref(GST_OBJECT_PARENT(rb))) : nullptr;
      GST_OBJECT_UNLOCK(rb);
      if (!parent) continue;
      if (GST_IS_DUPLEX_AUDIO_SINK(parent)) {
        GstDuplexAudioSink* sink = GST_DUPLEX_AUDIO_SINK(parent);
        GST_OBJECT_LOCK(sink);
        s.use_test_device |= sink->use_test_device;
        // Held in locals so that the ring buffer's lock is taken only after the element's has been
        // released.
        const float x = sink->x, y = sink->y, z = sink->z;
        if (sink->device_name) copyName(s.output_device, sink->device_name);
        if (sink->converse_device_name && !s.input_device[0]) copyName(s.input_device, sink->converse_device_name);
        GST_OBJECT_UNLOCK(sink);
        GST_OBJECT_LOCK(rb);
        drb->x = x, drb->y = y, drb->z = z;
        GST_OBJECT_UNLOCK(rb);
      }
      gst_object_unref(parent);
    }
  }
  {
    std::lock_guard<std::mutex> guard(ctrl->src_lock);
    for (GstAudioRingBuffer* rb : ctrl->srcs) {
      GST_OBJECT_LOCK(rb);
      const bool running = DUPLEX_AUDIO_RING_BUFFER(rb)->running;
      GstObject* parent = running && GST_OBJECT_PARENT(rb) ? GST_OBJECT(gst_object_ref(GST_OBJECT_PARENT(rb))) : nullptr;
      GST_OBJECT_UNLOCK(rb);
      if (!parent) continue;
      if (GST_IS_DUPLEX_AUDIO_SRC(parent)) {
        GstDuplexAudioSrc* src = GST_DUPLEX_AUDIO_SRC(parent);
        GST_OBJECT_LOCK(src);
        s.use_test_device |= src->use_test_device;
        s.use_aec &= src->use_aec ? 1 : 0;
        s.use_agc &= src->use_agc ? 1 : 0;
        s.use_acc &= src->use_acc ? 1 : 0;
        if (src->device_name) copyName(s.input_device, src->device_name);
        if (src->converse_device_name && !s.output_device[0]) copyName(s.output_device, src->converse_device_name);
        GST_OBJECT_UNLOCK(src);
      }
      gst_object_unref(parent);
    }
  }
}

// Hands the delays in the settings back to the running elements: the speaker delay to sinks, the
// microphone delay to sources. As in gatherSettings, the parent is referenced under the ring
// buffer's lock and used after it.
void returnSettings(GstDuplexAudioCtrl* ctrl) {
  const AudioIO_Settings& s = ctrl->settings;
  auto each = [](std::mutex& lock, std::vector<GstAudioRingBuffer*>& list, auto fn) {
    std::lock_guard<std::mutex> guard(lock);
    for (GstAudioRingBuffer* rb : list) {
      GST_OBJECT_LOCK(rb);
      GstObject* parent = DUPLEX_AUDIO_RING_BUFFER(rb)->running && GST_OBJECT_PARENT(rb)
                              ? GST_OBJECT(gst_object_ref(GST_OBJECT_PARENT(rb)))
                              : nullptr;
      GST_OBJECT_UNLOCK(rb);
      if (!parent) continue;
      fn(parent);
      gst_object_unref(parent);
    }
  };
  each(ctrl->sink_lock, ctrl->sinks, [&](GstObject* p) {
    if (GST_IS_DUPLEX_AUDIO_SINK(p)) gst_duplex_audio_sink_set_speaker_delay(GST_DUPLEX_AUDIO_SINK(p), s.speaker_delay);
  });
  each(ctrl->src_lock, ctrl->srcs, [&](GstObject* p) {
    if (GST_IS_DUPLEX_AUDIO_SRC(p)) {
      GST_OBJECT_LOCK(p);
      GST_DUPLEX_AUDIO_SRC(p)->mic_delay = s.mic_delay;
      GST_OBJECT_UNLOCK(p);
    }
  });
}

// --- calibration ---------------------------------------------------------------------------

void calibrateSink(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb) {
  auto* drb = DUPLEX_AUDIO_RING_BUFFER(rb);
  GST_OBJECT_LOCK(rb);
  const bool done = drb->calibrated;
  drb->calibrated = 1;
  GstObject* parent = GST_OBJECT_PARENT(rb) ? GST_OBJECT(gst_object_ref(GST_OBJECT_PARENT(rb))) : nullptr;
  GST_OBJECT_UNLOCK(rb);
  if (!done) {
    // The segment counter matches the cycles already run; the sink's clock maps sample 0 to
    // the controller's start time.
    gst_audio_ring_buffer_advance(rb, ctrl->cycle_count);
    if (parent && GST_IS_AUDIO_BASE_SINK(parent) && GST_AUDIO_BASE_SINK(parent)->provided_clock)
      gst_clock_set_calibration(GST_AUDIO_BASE_SINK(parent)->provided_clock, 0, ctrl->start_time, 1, 1);
  }
  if (parent) gst_object_unref(parent);
}

// Gives the source the running time of its first cycle as an offset. For cycle 300, a start time
// of 12 s and a base time of 10 s it is 3 + 12 - 10 = 5 s. The sum is signed because the base time
// may lie after the cycle. Unlike a sink, a source's segment counter is left alone.
void calibrateSrc(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb, guint cycle) {
  auto* drb = DUPLEX_AUDIO_RING_BUFFER(rb);
  GST_OBJECT_LOCK(rb);
  const bool done = drb->calibrated;
  drb->calibrated = 1;
  GstObject* parent = GST_OBJECT_PARENT(rb) ? GST_OBJECT(gst_object_ref(GST_OBJECT_PARENT(rb))) : nullptr;
  GST_OBJECT_UNLOCK(rb);
  if (!done && parent && GST_IS_DUPLEX_AUDIO_SRC(parent)) {
    const gint64 offset = gint64(cycle) * gint64(kCycle) + gint64(ctrl->start_time.load()) -
                          gint64(gst_element_get_base_time(GST_ELEMENT(parent)));
    gst_duplex_audio_src_set_ts_offset(GST_DUPLEX_AUDIO_SRC(parent), offset);
  }
  if (parent) gst_object_unref(parent);
}

// --- the cycle -----------------------------------------------------------------------------

// Rows 0-2: x, y, z of each sink; rows 3..482: samples, sink-minor.
std::vector<float> collectSinks(GstDuplexAudioCtrl* ctrl, int& channels) {
  std::lock_guard<std::mutex> guard(ctrl->sink_lock);
  // At least one channel, so that without sinks the engine still gets a valid block, of silence.
  // With two sinks the block holds 483 * 2 = 966 floats, and sample 0 of the second sink is at (0
  // + 3) * 2 + 1 = 7.
  channels = std::max<int>(int(ctrl->sinks.size()), 1);
  std::vector<float> mix(size_t(kSamples + kHeaderRows) * size_t(channels), 0.0f);
  for (size_t i = 0; i < ctrl->sinks.size(); ++i) {
    GstAudioRingBuffer* rb = ctrl->sinks[i];
    auto* drb = DUPLEX_AUDIO_RING_BUFFER(rb);
    bool read = false;
    GST_OBJECT_LOCK(rb);
    gint segment = 0, len = 0;
    guint8* data = nullptr;
    // A sink that has no segment to give keeps its column of zeros and is not advanced.
    if (rb->acquired && rb->memory && gst_audio_ring_buffer_prepare_read(rb, &segment, &data, &len)) {
      // Every segment is 10 ms; a shorter one is read only as far as it goes.
      const int samples = std::min(len / 4, kSamples);
      mix[0 * channels + i] = drb->x;
      mix[1 * channels + i] = drb->y;
      mix[2 * channels + i] = drb->z;
      const float* f = reinterpret_cast<const float*>(data);
      for (int s = 0; s < samples; ++s) mix[size_t(s + kHeaderRows) * channels + i] = f[s];
      // Once read, the segment is silenced: if the sink does not refill it in time, the next lap
      // around the buffer plays silence and not the old sound again.
      std::memset(data, 0, size_t(len));
      read = true;
    }
    GST_OBJECT_UNLOCK(rb);
    if (read) {
      // Calibration takes the ring buffer's lock itself, so it has to wait until that is released.
      // It comes before the advance, so that the counter first matches the cycles already run and
      // then counts this one.
      calibrateSink(ctrl, rb);
      gst_audio_ring_buffer_advance(rb, 1);
    }
  }
  return mix;
}

// Copies the same engine output to every source that can take it. The segment prepare_read returns
// is the one at the buffer's current position, which for a source is the next to fill.
void writeSources(GstDuplexAudioCtrl* ctrl, const float* out) {
  std::lock_guard<std::mutex> guard(ctrl->src_lock);
  for (GstAudioRingBuffer* rb : ctrl->srcs) {
    bool written = false;
    GST_OBJECT_LOCK(rb);
    gint segment = 0, len = 0;
    guint8* data = nullptr;
    if (rb->acquired && rb->memory && gst_audio_ring_buffer_prepare_read(rb, &segment, &data, &len)) {
      std::memcpy(data, out, size_t(std::min(len, kSamples * 4)));
      written = true;
    }
    GST_OBJECT_UNLOCK(rb);
    if (written) {
      calibrateSrc(ctrl, rb, ctrl->cycle_count);
      gst_audio_ring_buffer_advance(rb, 1);
    }
  }
}

// Tells each running element, once per acquire, that its device could not be opened: a source
// then records silence and a sink plays into nothing, which nobody would notice otherwise.
// Posted without the list locks, since a bus handler may stop the pipeline at once.
void reportMissingDevices(GstDuplexAudioCtrl* ctrl, bool capture, bool playout) {
  auto collect = [](std::mutex& lock, std::vector<GstAudioRingBuffer*>& list) {
    std::vector<GstElement*> elements;
    std::lock_guard<std::mutex> guard(lock);
    for (GstAudioRingBuffer* rb : list) {
      auto* drb = DUPLEX_AUDIO_RING_BUFFER(rb);
      GST_OBJECT_LOCK(rb);
      if (drb->running && !drb->device_missing_reported && GST_OBJECT_PARENT(rb)) {
        // Marked under the lock before the message is posted, so the following cycles do not
        // repeat it. The reference keeps the element alive until its warning is out, even if it
        // leaves the pipeline meanwhile.
        drb->device_missing_reported = 1;
        elements.push_back(GST_ELEMENT(gst_object_ref(GST_OBJECT_PARENT(rb))));
      }
      GST_OBJECT_UNLOCK(rb);
    }
    return elements;
  };
  auto shown = [](const char* name) {
    return name[0] ? std::string("\"") + name + "\"" : std::string("(default)");
  };
  if (capture) {
    const std::string name = shown(ctrl->settings.input_device);
    for (GstElement* e : collect(ctrl->src_lock, ctrl->srcs)) {
      GST_ELEMENT_WARNING(e, RESOURCE, OPEN_READ,
                          ("No sound card: the capture device %s could not be opened, so the source records silence",
                           name.c_str()),
                          ("set device-name to a capture device, or use-test-device=true"));
      gst_object_unref(e);
    }
  }
  if (playout) {
    const std::string name = shown(ctrl->settings.output_device);
    for (GstElement* e : collect(ctrl->sink_lock, ctrl->sinks)) {
      GST_ELEMENT_WARNING(e, RESOURCE, OPEN_WRITE,
                          ("No sound card: the playback device %s could not be opened, so what the sink plays is "
                           "not heard",
                           name.c_str()),
                          ("set device-name to a playback device, or use-test-device=true"));
      gst_object_unref(e);
    }
  }
}

// Null until a clock has been set; otherwise the caller owns the reference returned.
GstClock* clockRef(GstDuplexAudioCtrl* ctrl) {
  std::lock_guard<std::mutex> guard(ctrl->clock_lock);
  return ctrl->clock ? GST_CLOCK(gst_object_ref(ctrl->clock)) : nullptr;
}

// Runs the cycles from start to stop. The clock is fetched once, so a clock set while the thread
// runs is used from its next start. Settings are gathered before the worker starts because the
// worker opens the devices named in them.
void controllerThread(GstDuplexAudioCtrl* ctrl) {
  tryRealtime("duplexaudioctrl");
  gatherSettings(ctrl);
  returnSettings(ctrl);
  GstClock* clock = nullptr;
  while (ctrl->running && !(clock = clockRef(ctrl))) g_usleep(5000);
  // Stopped before any clock arrived; no worker exists yet.
  if (!clock) return;
  deviceStart(ctrl, clock);
  deviceWaitStarted(ctrl);
  // Reset before the start time becomes valid: a ring buffer starting on another thread checks the
  // start time first and must not pair it with the count of an earlier run.
  ctrl->cycle_count = 0;
  ctrl->start_time = gst_clock_get_time(clock);
  GstClockTime previous_end = GST_CLOCK_TIME_NONE;
  gint64 stats[12] = {};  // late, wait, late_from_wait, init, sink, process, src, aio x5 of the last cycle
  while (ctrl->running) {
    const guint k = ctrl->cycle_count;
    // Counted from the start and not from the previous cycle, so delays do not add up: cycle 300
    // is due 3 s after the start however late cycle 299 was.
    const GstClockTime target = ctrl->start_time + GstClockTime(k) * kCycle;
    // The column headers are logged again every 6000 cycles, which is once a minute.
    if (k % 6000 == 0)
      GST_CAT_INFO(duplex_audio_stats_debug,
                   "%s (headers):\tloop_number\tloop_end_time\tloop_duration\tlate_for_sync_time\twait\tlate_from_wait\t"
                   "init\tget_sink_buffer\tdevice_process\tset_src_buffer\taio_init\taio_capture\taio_process\t"
                   "aio_playout\taio_cleanup\n",
                   "duplex_audio_stats");
    const GstClockTime now = gst_clock_get_time(clock);
    if (k == 0) {
      previous_end = now;
    } else {
      const TimeParts p = parts(previous_end);
      GST_CAT_INFO(duplex_audio_stats_debug,
                   "%s:\t%d\t%u:%02u:%02u.%09u\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%lli\t%"
                   "lli\n",
                   "duplex_audio_stats", int(k - 1), p.h, p.m, p.s, p.ns, (long long)stats[11], (long long)stats[0],
                   (long long)stats[1], (long long)stats[2], (long long)stats[3], (long long)stats[4],
                   (long long)stats[5], (long long)stats[6], (long long)ctrl->settings.aio_init,
                   (long long)ctrl->settings.aio_capture, (long long)ctrl->settings.aio_process,
                   (long long)ctrl->settings.aio_playout, (long long)ctrl->settings.aio_cleanup);
    }
    // Cleared so that a cycle without an engine call logs zeros and not the timings of the one
    // before.
    ctrl->settings.aio_init = ctrl->settings.aio_capture = ctrl->settings.aio_process = 0;
    ctrl->settings.aio_playout = ctrl->settings.aio_cleanup = 0;
    const gint64 lateness = gint64(now) - gint64(target);
    bool skipped = false;
    gint64 waited = 0, late_after = 0;
    // An early cycle waits for its time. One that is late by no more than the threshold runs at
    // once, which lets the thread catch up. Beyond it the engine call is left out: by default a
    // cycle 12 ms late is processed, while one 25 ms late drops what the sinks played and gives
    // the sources silence.
    if (lateness <= 0) {
      GstClockID id;
      {
        std::lock_guard<std::mutex> guard(ctrl->wait_lock);
        id = ctrl->pending_wait = gst_clock_new_single_shot_id(clock, target);
      }
      // A stop clears `running` before it looks at `pending_wait`. So either it finds the id and
      // unschedules it, which ends the wait, or it looked too early and this test already sees the
      // stop.
      if (ctrl->running) gst_clock_id_wait(id, nullptr);
      const GstClockTime after = gst_clock_get_time(clock);
      waited = gint64(after) - gint64(now);
      late_after = std::max<gint64>(gint64(after) - gint64(target), 0);
      // The id is released and cleared under the lock, so a stop cannot unschedule one that is
      // gone.
      std::lock_guard<std::mutex> guard(ctrl->wait_lock);
      gst_clock_id_unref(id);
      ctrl->pending_wait = nullptr;
    } else if (ctrl->skip_threshold > 0 && lateness > ctrl->skip_threshold) {
      skipped = true;
      const TimeParts p = parts(GstClockTime(lateness));
      GST_WARNING("Duplex-thread is %u:%02u:%02u.%09u late, skipping process-call\n", p.h, p.m, p.s, p.ns);
    }
    // The wait may have ended because of a stop and not because the cycle is due.
    if (!ctrl->running) break;
    if (ctrl->sync_debug) {
      std::fprintf(ctrl->sync_debug, "%llu\n", (unsigned long long)gst_clock_get_time(clock));
      std::fflush(ctrl->sync_debug);
    }
    const bool ready = workerReady(ctrl);
    if (ready) gatherSettings(ctrl);
    const GstClockTime t_init = gst_clock_get_time(clock);
    int channels = 1;
    // Sinks are drained and sources filled even when the engine does not run, so the elements keep
    // moving in real time without a device.
    std::vector<float> mix = collectSinks(ctrl, channels);
    const GstClockTime t_sink = gst_clock_get_time(clock);
    float out[kSamples];
    const bool processed =
        ready && !skipped && deviceProcess(ctrl, mix.data(), out, kSamples, channels, kHeaderRows, &ctrl->settings);
    if (!processed) std::memset(out, 0, sizeof out);
    const GstClockTime t_process = gst_clock_get_time(clock);
    writeSources(ctrl, out);
    if (!ready) gatherSettings(ctrl);  // for the device names in the message
    reportMissingDevices(ctrl, !ctrl->settings.input_device_initialized, !ctrl->settings.output_device_initialized);
    const GstClockTime end = gst_clock_get_time(clock);
    stats[0] = std::max<gint64>(lateness, 0);
    stats[1] = waited;
    stats[2] = late_after;
    // The time since the last cycle's end that was not spent waiting: with an end at 103 ms, a
    // wait of 6 ms and this point at 110 ms it is 1 ms.
    stats[3] = gint64(t_init) - gint64(previous_end) - waited;
    stats[4] = gint64(t_sink - t_init);
    stats[5] = gint64(t_process - t_sink);
    stats[6] = gint64(end - t_process);
    stats[11] = gint64(end) - gint64(previous_end);
    previous_end = end;
    // Raised after the sinks and sources are done, since their calibration needs the number of the
    // cycle in progress. Skipped cycles count too, which keeps the count in step with the clock.
    ctrl->cycle_count = k + 1;
    if (ready) returnSettings(ctrl);
  }
  // The worker was given the clock without a reference of its own, so it has to end before the
  // clock is released.
  deviceStop(ctrl);
  gst_object_unref(clock);
}

GstAudioRingBuffer* newRingBuffer(GstDuplexAudioCtrl* ctrl, bool sink) {
  DuplexAudioRingBuffer* rb = duplex_audio_ring_buffer_new(sink);
  std::mutex& lock = sink ? ctrl->sink_lock : ctrl->src_lock;
  std::lock_guard<std::mutex> guard(lock);
  // The list holds a reference of its own. The floating one goes to the element's base class,
  // which sinks it when it makes itself the parent and drops it when it unparents the buffer.
  (sink ? ctrl->sinks : ctrl->srcs).push_back(GST_AUDIO_RING_BUFFER(gst_object_ref(rb)));
  return GST_AUDIO_RING_BUFFER(rb);
}

void removeRingBuffer(std::mutex& lock, std::vector<GstAudioRingBuffer*>& list, GstAudioRingBuffer* rb) {
  GstAudioRingBuffer* found = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto it = std::find(list.begin(), list.end(), rb);
    if (it != list.end()) {
      found = *it;
      list.erase(it);
    }
  }
  // Released outside the list lock, since this may be the last reference and finalise the buffer.
  // Removing a buffer that is not in the list does nothing.
  if (found) gst_object_unref(found);
}

// Called by the engine for each device. The default goes to the front and the others keep their
// order: A, B (default), C becomes B, A, C. Names are copied, and entries without one are left
// out.
void deviceList(const char* name, int is_default, void* user) {
  auto* list = static_cast<GList**>(user);
  if (!name) return;
  if (is_default)
    *list = g_list_prepend(*list, g_strdup(name));
  else
    *list = g_list_append(*list, g_strdup(name));
}

}  // namespace

// Affects controllers created afterwards. The table is kept by pointer, so it must outlive the
// controllers that use it.
void gst_duplex_audio_ctrl_set_engine(const GstDuplexAudioEngine* engine) {
  g_engine = engine ? engine : &kRealEngine;
}

// Returns the shared controller with a reference that the caller gives back through unref. The
// environment variables are read when the controller is created, so later changes wait for a new
// one.
GstDuplexAudioCtrl* gst_duplex_audio_ctrl_get(void) {
  ensureCategories();
  std::lock_guard<std::mutex> guard(g_ctrl_lock);
  if (g_ctrl) {
    ++g_ctrl->refcount;
    return g_ctrl;
  }
  auto* ctrl = new GstDuplexAudioCtrl();
  ctrl->engine = g_engine;
  ctrl->engine->get_default_settings(&ctrl->settings);
  if (std::getenv("RIVO_AUDIO_SYNC_DEBUG")) ctrl->sync_debug = std::fopen("duplexaudioctrl_sync_debug.txt", "w");
  // Text that does not begin with a number reads as 0, which turns skipping off.
  if (const char* skip = std::getenv("ZEL_AUDIO_SKIP_PROCESS_WHEN_LATE_NANOSECONDS"))
    ctrl->skip_threshold = g_ascii_strtoll(skip, nullptr, 10);
  g_ctrl = ctrl;
  return ctrl;
}

void gst_duplex_audio_ctrl_unref(GstDuplexAudioCtrl* ctrl) {
  if (!ctrl) {
    GST_WARNING("Unref with GstDuplexAudioCtrl == NULL !!!");
    return;
  }
  std::unique_lock<std::mutex> guard(g_ctrl_lock);
  if (--ctrl->refcount > 0) return;
  // Nothing can start the thread again: no element is left.
  ctrl->stopped.wait(guard, [ctrl] { return !ctrl->stopping; });
  if (ctrl->running) {
    ctrl->running = 0;
    {
      std::lock_guard<std::mutex> wait(ctrl->wait_lock);
      if (ctrl->pending_wait) gst_clock_id_unschedule(ctrl->pending_wait);
    }
    if (ctrl->thread.joinable()) ctrl->thread.join();
  }
  // The thread has ended, so the lists can be walked without their locks. What is left are buffers
  // that were not released.
  for (GstAudioRingBuffer* rb : ctrl->sinks) gst_object_unref(rb);
  for (GstAudioRingBuffer* rb : ctrl->srcs) gst_object_unref(rb);
  if (ctrl->clock) gst_object_unref(ctrl->clock);
  if (ctrl->sync_debug) std::fclose(ctrl->sync_debug);
  if (g_ctrl == ctrl) g_ctrl = nullptr;
  delete ctrl;
}

GstAudioRingBuffer* gst_duplex_audio_ctrl_get_sink_ring_buffer(GstDuplexAudioCtrl* ctrl) { return newRingBuffer(ctrl, true); }
GstAudioRingBuffer* gst_duplex_audio_ctrl_get_src_ring_buffer(GstDuplexAudioCtrl* ctrl) { return newRingBuffer(ctrl, false); }

void gst_duplex_audio_ctrl_remove_sink_ring_buffer(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb) {
  removeRingBuffer(ctrl->sink_lock, ctrl->sinks, rb);
}
void gst_duplex_audio_ctrl_remove_src_ring_buffer(GstDuplexAudioCtrl* ctrl, GstAudioRingBuffer* rb) {
  removeRingBuffer(ctrl->src_lock, ctrl->srcs, rb);
}

gboolean gst_duplex_audio_ctrl_set_clock(GstDuplexAudioCtrl* ctrl, GstClock* clock) {
  // A null clock is ignored and the one set earlier stays in use.
  if (!clock) return TRUE;
  std::lock_guard<std::mutex> guard(ctrl->clock_lock);
  gst_object_replace(reinterpret_cast<GstObject**>(&ctrl->clock), GST_OBJECT(clock));
  return TRUE;
}

static void ctrl_start_locked(GstDuplexAudioCtrl* ctrl) {
  if (ctrl->running) {
    GST_WARNING("duplex audio thread already started...");
    return;
  }
  // Assigning to a std::thread that is still joinable would terminate the process.
  if (ctrl->thread.joinable()) ctrl->thread.join();
  // Set before the thread exists, because the thread tests it straight away and would end if it
  // were still 0.
  ctrl->running = 1;
  ctrl->start_time = GST_CLOCK_TIME_NONE;
  ctrl->thread = std::thread(controllerThread, ctrl);
}

// Stops the thread and waits for it to end, with the controller lock released meanwhile: a
// cycle in progress may need an element's object lock, and GStreamer may hold that lock while
// it starts the element's ring buffer, whose start then takes the controller lock.
static void ctrl_stop_locked(GstDuplexAudioCtrl* ctrl, std::unique_lock<std::mutex>& guard) {
  if (!ctrl->running) {
    GST_WARNING("duplex audio thread already stopped...");
    return;
  }
  ctrl->running = 0;
  {
    std::lock_guard<std::mutex> wait(ctrl->wait_lock);
    if (ctrl->pending_wait) gst_clock_id_unschedule(ctrl->pending_wait);
  }
  std::thread thread = std::move(ctrl->thread);
  // While the controller lock is free for the join, this keeps others from starting a second
  // thread on the same state.
  ctrl->stopping = true;
  guard.unlock();
  if (thread.joinable()) thread.join();
  guard.lock();
  ctrl->stopping = false;
  // Ring buffers started again later calibrate against the new start time.
  ctrl->start_time = GST_CLOCK_TIME_NONE;
  for (auto [lock, list] :
       {std::make_pair(&ctrl->sink_lock, &ctrl->sinks), std::make_pair(&ctrl->src_lock, &ctrl->srcs)}) {
    // The controller thread, which takes element locks while holding a list, has ended, so taking
    // the lists under the controller lock cannot deadlock with it.
    std::lock_guard<std::mutex> list_guard(*lock);
    for (GstAudioRingBuffer* rb : *list) {
      GST_OBJECT_LOCK(rb);
      DUPLEX_AUDIO_RING_BUFFER(rb)->calibrated = 0;
      GST_OBJECT_UNLOCK(rb);
    }
  }
  ctrl->stopped.notify_all();
}

// Starts the thread whether or not a ring buffer is running, after any stop in progress. A later
// check that finds none running ends it again.
void gst_duplex_audio_ctrl_start(GstDuplexAudioCtrl* ctrl) {
  std::unique_lock<std::mutex> guard(g_ctrl_lock);
  ctrl->stopped.wait(guard, [ctrl] { return !ctrl->stopping; });
  ctrl_start_locked(ctrl);
}

void gst_duplex_audio_ctrl_stop(GstDuplexAudioCtrl* ctrl) {
  std::unique_lock<std::mutex> guard(g_ctrl_lock);
  ctrl->stopped.wait(guard, [ctrl] { return !ctrl->stopping; });
  ctrl_stop_locked(ctrl, guard);
}

// Tells what was last asked for: true before the first cycle begins, and false while a stop still
// waits for the thread to end.
gboolean gst_duplex_audio_ctrl_is_thread_running(GstDuplexAudioCtrl* ctrl) { return ctrl && ctrl->running ? TRUE : FALSE; }

guint gst_duplex_audio_ctrl_cycle_count(GstDuplexAudioCtrl* ctrl) { return ctrl->cycle_count; }

// Called with the ring buffer's object lock held. An unchanged flag leaves the count alone, so a
// pause followed by a stop subtracts one and not two.
void gst_duplex_audio_ctrl_set_running(GstDuplexAudioCtrl* ctrl, DuplexAudioRingBuffer* rb, gboolean running) {
  const gint now = running ? 1 : 0;
  if (rb->running == now) return;
  rb->running = now;
  ctrl->running_buffers += running ? 1 : -1;
}

// Reads only the count of running ring buffers, never the lists: a ring buffer's start may
// come with its element's object lock held, and the controller thread takes element locks
// while it holds a list. The count is read under the controller lock, after the caller changed
// it, so the last check to run decides on the last change. A stop in progress looks again once
// its thread has ended.
void gst_duplex_audio_ctrl_check_ringbuffers(GstDuplexAudioCtrl* ctrl) {
  std::unique_lock<std::mutex> guard(g_ctrl_lock);
  while (!ctrl->stopping) {
    const bool any = ctrl->running_buffers > 0;
    if (!ctrl->running && any) {
      ctrl_start_locked(ctrl);
      return;
    }
    if (!ctrl->running || any) return;
    // The lock was released during the stop, so a ring buffer may have started meanwhile and left
    // its check to this one; the loop looks again and restarts the thread if so.
    ctrl_stop_locked(ctrl, guard);
  }
}

void gst_duplex_audio_ctrl_calibrate(GstDuplexAudioCtrl* ctrl, DuplexAudioRingBuffer* rb) {
  // Returns without marking the buffer, so the cycle calibrates it when it handles its first
  // segment.
  if (!ctrl->running || !GST_CLOCK_TIME_IS_VALID(ctrl->start_time.load())) return;
  if (rb->is_sink)
    calibrateSink(ctrl, GST_AUDIO_RING_BUFFER(rb));
  else
    calibrateSrc(ctrl, GST_AUDIO_RING_BUFFER(rb), ctrl->cycle_count);
}

// Works without a controller too, using the engine installed at the time. The caller owns the list
// and the strings in it; an empty result is null.
GList* gst_duplex_audio_ctrl_list_input_devices(GstDuplexAudioCtrl* ctrl) {
  GList* list = nullptr;
  (ctrl ? ctrl->engine : g_engine.load())->enumerate_input(deviceList, &list);
  return list;
}

GList* gst_duplex_audio_ctrl_list_output_devices(GstDuplexAudioCtrl* ctrl) {
  GList* list = nullptr;
  (ctrl ? ctrl->engine : g_engine.load())->enumerate_output(deviceList, &list);
  return list;
}
