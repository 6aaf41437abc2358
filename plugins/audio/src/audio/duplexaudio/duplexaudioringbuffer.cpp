/*
 * Adapts GStreamer's audio ring buffer to a controller that moves the samples itself, so no device
 * is touched here. Acquire allocates the segments, start and stop change the running flag and then
 * have the controller check whether its thread is needed, and release takes the buffer off the
 * controller's list before freeing the memory. The base class calls these hooks with the buffer's
 * object lock held; they drop it around calls that may wait for the controller thread, which takes
 * the same lock in its cycle.
 */
#include "plugins/audio/src/audio/duplexaudio/duplexaudioringbuffer.h"

GST_DEBUG_CATEGORY_STATIC(duplex_audio_device_debug);
#define GST_CAT_DEFAULT duplex_audio_device_debug

namespace {
constexpr guint kSegmentBytes = 1920;  // 10 ms of 48 kHz mono float
}

G_DEFINE_TYPE_WITH_CODE(DuplexAudioRingBuffer, duplex_audio_ring_buffer, GST_TYPE_AUDIO_RING_BUFFER,
                        GST_DEBUG_CATEGORY_INIT(duplex_audio_device_debug, "Duplex Audio Device", 0,
                                                "Duplex Audio Class"))

#include "plugins/audio/src/audio/duplexaudio/gstduplexaudioctrl.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosink.h"
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosrc.h"

static GstDuplexAudioCtrl* ctrl_of(GstAudioRingBuffer* rb) {
  // Null before the buffer has a parent, after it is unparented, or under another type of element,
  // so callers check the result.
  GstObject* parent = GST_OBJECT_PARENT(rb);
  if (!parent) return nullptr;
  if (GST_IS_DUPLEX_AUDIO_SINK(parent)) return GST_DUPLEX_AUDIO_SINK(parent)->ctrl;
  if (GST_IS_DUPLEX_AUDIO_SRC(parent)) return GST_DUPLEX_AUDIO_SRC(parent)->ctrl;
  return nullptr;
}

static gboolean duplex_rb_open_device(GstAudioRingBuffer*) { return TRUE; }
static gboolean duplex_rb_close_device(GstAudioRingBuffer*) { return TRUE; }

static gboolean duplex_rb_acquire(GstAudioRingBuffer* rb, GstAudioRingBufferSpec* layout) {
  DuplexAudioRingBuffer* self = DUPLEX_AUDIO_RING_BUFFER(rb);
  layout->segsize = kSegmentBytes;
  // A sink gets 200 segments, 384000 bytes or 2 s; a source gets 50, 96000 bytes or 0.5 s. The
  // memory starts zeroed, which as float samples is silence.
  layout->segtotal = self->is_sink ? 200 : 50;
  layout->seglatency = self->is_sink ? 2 : 1;
  rb->size = layout->segtotal * layout->segsize;
  rb->memory = static_cast<guint8*>(g_malloc0(rb->size));
  self->device_missing_reported = 0;
  return TRUE;
}

static gboolean duplex_rb_release(GstAudioRingBuffer* rb) {
  DuplexAudioRingBuffer* self = DUPLEX_AUDIO_RING_BUFFER(rb);
  GstDuplexAudioCtrl* ctrl = ctrl_of(rb);
  // Removal takes the list lock, which the controller thread holds while it takes this object
  // lock, so keeping it here could deadlock. Once off the list, the buffer is out of the cycle's
  // reach and its memory can be freed.
  GST_OBJECT_UNLOCK(rb);
  if (ctrl) {
    if (self->is_sink)
      gst_duplex_audio_ctrl_remove_sink_ring_buffer(ctrl, rb);
    else
      gst_duplex_audio_ctrl_remove_src_ring_buffer(ctrl, rb);
  }
  GST_OBJECT_LOCK(rb);
  g_free(rb->memory);
  rb->memory = nullptr;
  return TRUE;
}

// Sets `running`, and the controller's count with it.
static void set_running(GstAudioRingBuffer* rb, GstDuplexAudioCtrl* ctrl, gboolean running) {
  DuplexAudioRingBuffer* self = DUPLEX_AUDIO_RING_BUFFER(rb);
  if (ctrl)
    gst_duplex_audio_ctrl_set_running(ctrl, self, running);
  else
    self->running = running ? 1 : 0;
}

// GstAudioRingBuffer calls start and stop with the ring buffer's object lock held; the
// controller thread reads `running` under that lock too. The audio base sink may also hold
// its own object lock around a start. (A GStreamer tool process has no ThreadSanitizer view
// of GLib's futex mutexes, so it reports this pair falsely.)
static gboolean duplex_rb_start(GstAudioRingBuffer* rb) {
  DuplexAudioRingBuffer* self = DUPLEX_AUDIO_RING_BUFFER(rb);
  GstDuplexAudioCtrl* ctrl = ctrl_of(rb);
  set_running(rb, ctrl, TRUE);
  GST_OBJECT_UNLOCK(rb);
  if (ctrl) {
    // If the cycles already run, the buffer is aligned with them here; if not, this returns at
    // once and the first cycle aligns it.
    gst_duplex_audio_ctrl_calibrate(ctrl, self);
    gst_duplex_audio_ctrl_check_ringbuffers(ctrl);
  }
  GST_OBJECT_LOCK(rb);
  return TRUE;
}

static gboolean duplex_rb_stop(GstAudioRingBuffer* rb) {
  GstDuplexAudioCtrl* ctrl = ctrl_of(rb);
  set_running(rb, ctrl, FALSE);
  GST_OBJECT_UNLOCK(rb);
  if (ctrl) gst_duplex_audio_ctrl_check_ringbuffers(ctrl);
  GST_OBJECT_LOCK(rb);
  return TRUE;
}

static guint duplex_rb_delay(GstAudioRingBuffer*) { return 0; }

static void duplex_audio_ring_buffer_finalize(GObject* object) {
  g_cond_clear(&DUPLEX_AUDIO_RING_BUFFER(object)->cond);
  G_OBJECT_CLASS(duplex_audio_ring_buffer_parent_class)->finalize(object);
}

static void duplex_audio_ring_buffer_class_init(DuplexAudioRingBufferClass* klass) {
  GstAudioRingBufferClass* rb_class = GST_AUDIO_RING_BUFFER_CLASS(klass);
  G_OBJECT_CLASS(klass)->finalize = duplex_audio_ring_buffer_finalize;
  rb_class->open_device = GST_DEBUG_FUNCPTR(duplex_rb_open_device);
  rb_class->close_device = GST_DEBUG_FUNCPTR(duplex_rb_close_device);
  rb_class->acquire = GST_DEBUG_FUNCPTR(duplex_rb_acquire);
  rb_class->release = GST_DEBUG_FUNCPTR(duplex_rb_release);
  rb_class->start = GST_DEBUG_FUNCPTR(duplex_rb_start);
  // Resume shares its hook with start and pause with stop, so a paused buffer no longer counts
  // towards keeping the thread alive.
  rb_class->resume = GST_DEBUG_FUNCPTR(duplex_rb_start);
  rb_class->pause = GST_DEBUG_FUNCPTR(duplex_rb_stop);
  rb_class->stop = GST_DEBUG_FUNCPTR(duplex_rb_stop);
  rb_class->delay = GST_DEBUG_FUNCPTR(duplex_rb_delay);
}

static void duplex_audio_ring_buffer_init(DuplexAudioRingBuffer* self) { g_cond_init(&self->cond); }

DuplexAudioRingBuffer* duplex_audio_ring_buffer_new(gboolean is_sink) {
  auto* rb = static_cast<DuplexAudioRingBuffer*>(g_object_new(DUPLEX_TYPE_AUDIO_RING_BUFFER, nullptr));
  rb->is_sink = is_sink;
  return rb;
}
