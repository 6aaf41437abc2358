/*
 * Feeds audio to the shared duplex engine through an audio base sink that opens no device itself.
 * The element takes a controller reference at init, gets its ring buffer from that controller and
 * passes it the pipeline clock; the base class then writes incoming samples into the buffer.
 * Properties are kept under the object lock, because other threads read them too. The ring buffer
 * is started either on the change to PLAYING or when caps arrive later, whichever finds it
 * acquired. The speaker delay also feeds the base sink's render delay, and so its synchronisation.
 */
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosink.h"

#include <cfloat>
#include <cmath>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"

GST_DEBUG_CATEGORY_STATIC(gst_duplex_audio_sink_debug);
#define GST_CAT_DEFAULT gst_duplex_audio_sink_debug

// GObject reserves property id 0, so PROP_0 just occupies that value and the real ids begin at 1.
enum {
  PROP_0,
  PROP_DEVICE_NAME,
  PROP_SPEAKER_GAIN,
  PROP_SPEAKER_DELAY,
  PROP_USE_TEST_DEVICE,
  PROP_X,
  PROP_Y,
  PROP_Z,
  PROP_IS_THREAD_RUNNING,
  PROP_CONVERSE_DEVICE_NAME,
};

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));

G_DEFINE_TYPE(GstDuplexAudioSink, gst_duplex_audio_sink, GST_TYPE_AUDIO_BASE_SINK)

void gst_duplex_audio_sink_set_speaker_delay(GstDuplexAudioSink* sink, gfloat delay_ms) {
  GST_OBJECT_LOCK(sink);
  sink->speaker_delay = delay_ms;
  // The comparison is with the delay last applied, not the one last stored, so small steps add up.
  // With 20 applied, 28 is stored but not applied (difference 8), and a following 31 is applied
  // (difference 11). A difference of exactly 10 is not applied.
  const bool apply = std::fabs(delay_ms - sink->applied_render_delay) > 10.0f;
  if (apply) sink->applied_render_delay = delay_ms;
  GST_OBJECT_UNLOCK(sink);
  // The object lock must be free here, since the base sink takes it itself and it is not
  // recursive. Milliseconds become nanoseconds: 20 gives 20000000.
  if (apply) gst_base_sink_set_render_delay(GST_BASE_SINK(sink), guint64(delay_ms * 1000000.0f));
}

// Filled in class_init with the base class's handler, which parses the caps and acquires the ring
// buffer.
static gboolean (*parent_set_caps)(GstBaseSink*, GstCaps*) = nullptr;

// Caps that arrive while PLAYING acquire the ring buffer after the state change: start it then.
static gboolean gst_duplex_audio_sink_set_caps(GstBaseSink* base, GstCaps* caps) {
  if (!parent_set_caps(base, caps)) return FALSE;
  GstAudioRingBuffer* rb = GST_AUDIO_BASE_SINK(base)->ringbuffer;
  // Before PLAYING nothing is started here; change_state does it then. Starting a ring buffer that
  // already runs does no harm, so renewed caps may come through here as well.
  if (GST_STATE(base) == GST_STATE_PLAYING && rb && gst_audio_ring_buffer_is_acquired(rb))
    gst_audio_ring_buffer_start(rb);
  return TRUE;
}

// The base class calls this on its way to READY and keeps the result as its ringbuffer, the field
// that set_caps and change_state look at.
static GstAudioRingBuffer* gst_duplex_audio_sink_create_ringbuffer(GstAudioBaseSink* base) {
  GST_INFO_OBJECT(base, "Creating DuplexAudioSink Ringbuffer");
  return gst_duplex_audio_ctrl_get_sink_ring_buffer(GST_DUPLEX_AUDIO_SINK(base)->ctrl);
}

static gboolean gst_duplex_audio_sink_set_clock(GstElement* element, GstClock* clock) {
  GST_INFO_OBJECT(element, "Give Clock to DuplexAudioControl");
  gst_duplex_audio_ctrl_set_clock(GST_DUPLEX_AUDIO_SINK(element)->ctrl, clock);
  // GStreamer 1.x keeps the element's clock in the base implementation: without it the base
  // class could not synchronise to the pipeline clock at all.
  return GST_ELEMENT_CLASS(gst_duplex_audio_sink_parent_class)->set_clock(element, clock);
}

static GstStateChangeReturn gst_duplex_audio_sink_change_state(GstElement* element, GstStateChange transition) {
  static const struct {
    GstStateChange t;
    const char* text;
  } names[] = {
      {GST_STATE_CHANGE_NULL_TO_READY, "gst_duplex_audio_sink: GST_STATE_CHANGE_NULL_TO_READY"},
      {GST_STATE_CHANGE_READY_TO_PAUSED, "gst_duplex_audio_sink: GST_STATE_CHANGE_READY_TO_PAUSED"},
      {GST_STATE_CHANGE_PAUSED_TO_PLAYING, "gst_duplex_audio_sink: GST_STATE_CHANGE_PAUSED_TO_PLAYING"},
      {GST_STATE_CHANGE_PLAYING_TO_PAUSED, "gst_duplex_audio_sink: GST_STATE_CHANGE_PLAYING_TO_PAUSED"},
      {GST_STATE_CHANGE_PAUSED_TO_READY, "gst_duplex_audio_sink: GST_STATE_CHANGE_PAUSED_TO_READY"},
      {GST_STATE_CHANGE_READY_TO_NULL, "gst_duplex_audio_sink: GST_STATE_CHANGE_READY_TO_NULL"},
  };
  // Stays in use for a transition outside the table, such as one from a state to itself.
  const char* text = "gst_duplex_audio_sink: UNKNOWN STATE TRANSITION";
  for (const auto& n : names)
    if (n.t == transition) text = n.text;
  GST_INFO_OBJECT(element, "%s", text);
  const GstStateChangeReturn ret = GST_ELEMENT_CLASS(gst_duplex_audio_sink_parent_class)->change_state(element, transition);
  // The duplex cycles consume a segment every 10 ms from PLAYING on, whether or not data
  // came yet: the ring buffer runs like a sound card's.
  GstAudioRingBuffer* rb = GST_AUDIO_BASE_SINK(element)->ringbuffer;
  // This has to follow the parent's change_state, because the base class refuses to start a ring
  // buffer until its own handling of this transition has allowed it. If no caps have come yet, the
  // buffer is not acquired and the start is left to set_caps.
  if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING && ret != GST_STATE_CHANGE_FAILURE && rb &&
      gst_audio_ring_buffer_is_acquired(rb))
    gst_audio_ring_buffer_start(rb);
  return ret;
}

static void gst_duplex_audio_sink_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  GstDuplexAudioSink* self = GST_DUPLEX_AUDIO_SINK(object);
  // Handled before the lock is taken, since the setter locks the object itself and would deadlock
  // inside the switch.
  if (id == PROP_SPEAKER_DELAY) {
    gst_duplex_audio_sink_set_speaker_delay(self, g_value_get_float(value));
    return;
  }
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_DEVICE_NAME:
      // The old string is freed and replaced under the lock, so a reader must hold the lock for as
      // long as it uses the pointer. A null value is stored as null.
      g_free(self->device_name);
      self->device_name = g_value_dup_string(value);
      break;
    case PROP_CONVERSE_DEVICE_NAME:
      g_free(self->converse_device_name);
      self->converse_device_name = g_value_dup_string(value);
      break;
    case PROP_SPEAKER_GAIN: self->speaker_gain = g_value_get_float(value); break;
    case PROP_USE_TEST_DEVICE: self->use_test_device = g_value_get_boolean(value); break;
    case PROP_X: self->x = g_value_get_float(value); break;
    case PROP_Y: self->y = g_value_get_float(value); break;
    case PROP_Z: self->z = g_value_get_float(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_duplex_audio_sink_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  GstDuplexAudioSink* self = GST_DUPLEX_AUDIO_SINK(object);
  // Asked without the object lock: the controller's threads take element locks after their own, so
  // calling into the controller with this one held could reverse that order.
  if (id == PROP_IS_THREAD_RUNNING) {
    g_value_set_boolean(value, gst_duplex_audio_ctrl_is_thread_running(self->ctrl));
    return;
  }
  GST_OBJECT_LOCK(self);
  switch (id) {
    // The GValue gets its own copy, so it stays valid after a later set frees the field.
    case PROP_DEVICE_NAME: g_value_set_string(value, self->device_name); break;
    case PROP_CONVERSE_DEVICE_NAME: g_value_set_string(value, self->converse_device_name); break;
    case PROP_SPEAKER_GAIN: g_value_set_float(value, self->speaker_gain); break;
    case PROP_SPEAKER_DELAY: g_value_set_float(value, self->speaker_delay); break;
    case PROP_USE_TEST_DEVICE: g_value_set_boolean(value, self->use_test_device); break;
    case PROP_X: g_value_set_float(value, self->x); break;
    case PROP_Y: g_value_set_float(value, self->y); break;
    case PROP_Z: g_value_set_float(value, self->z); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_duplex_audio_sink_finalize(GObject* object) {
  GstDuplexAudioSink* self = GST_DUPLEX_AUDIO_SINK(object);
  // The fields can still be used after the parent's finalize, because GObject frees the instance
  // memory only when the whole chain has returned. The controller goes last, after the base class
  // has let go of the ring buffer that came from it.
  G_OBJECT_CLASS(gst_duplex_audio_sink_parent_class)->finalize(object);
  g_free(self->device_name);
  g_free(self->converse_device_name);
  gst_duplex_audio_ctrl_unref(self->ctrl);
}

static void gst_duplex_audio_sink_class_init(GstDuplexAudioSinkClass* klass) {
  GST_DEBUG_CATEGORY_INIT(gst_duplex_audio_sink_debug, "Duplex Audiosink", 0, "Duplex Audio Sink Element");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = gst_duplex_audio_sink_set_property;
  gobject_class->get_property = gst_duplex_audio_sink_get_property;
  gobject_class->finalize = gst_duplex_audio_sink_finalize;
  // There is no construct flag, so GObject does not write the spec defaults into the element; the
  // starting values come from init.
  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_DEVICE_NAME,
                                  g_param_spec_string("device-name", "Device name", "Name of the sound device", nullptr, rw));
  g_object_class_install_property(gobject_class, PROP_CONVERSE_DEVICE_NAME,
                                  g_param_spec_string("converse-device-name", "Converse device name",
                                                      "Name of the converse sound device", nullptr, rw));
  g_object_class_install_property(gobject_class, PROP_SPEAKER_GAIN,
                                  g_param_spec_float("speakergain", "Speaker Gain", "The gain on the speaker signal", 0,
                                                     10, 1.0f, rw));
  g_object_class_install_property(
      gobject_class, PROP_SPEAKER_DELAY,
      g_param_spec_float("speakerdelay", "Speaker Delay",
                         "The delay from a sound is available as buffer, until it is heard (ms)", 0, FLT_MAX, 20.0f, rw));
  g_object_class_install_property(gobject_class, PROP_USE_TEST_DEVICE,
                                  g_param_spec_boolean("use-test-device", "Enable TestDevice",
                                                       "Using a test-device instead of hardware-devices", FALSE, rw));
  g_object_class_install_property(gobject_class, PROP_X,
                                  g_param_spec_float("x", "X", "The x position the sound will come from", -FLT_MAX,
                                                     FLT_MAX, 0, rw));
  g_object_class_install_property(gobject_class, PROP_Y,
                                  g_param_spec_float("y", "Y", "The y position the sound will come from", -FLT_MAX,
                                                     FLT_MAX, 0, rw));
  g_object_class_install_property(gobject_class, PROP_Z,
                                  g_param_spec_float("z", "Z", "The z position the sound will come from", -FLT_MAX,
                                                     FLT_MAX, 0, rw));
  g_object_class_install_property(gobject_class, PROP_IS_THREAD_RUNNING,
                                  g_param_spec_boolean("is-thread-running", "Is DuplexThread Running",
                                                       "Return if the DuplexThread is running", TRUE,
                                                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  gst_element_class_set_static_metadata(element_class, "Duplex Audio Sink", "Sink/Audio", "Audio Sink",
                                        "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  element_class->set_clock = GST_DEBUG_FUNCPTR(gst_duplex_audio_sink_set_clock);
  element_class->change_state = GST_DEBUG_FUNCPTR(gst_duplex_audio_sink_change_state);
  // The class structure starts as a copy of the parent's, so the slot still holds the base handler
  // here. Saving it after the override would make set_caps call itself without end.
  parent_set_caps = GST_BASE_SINK_CLASS(klass)->set_caps;
  GST_BASE_SINK_CLASS(klass)->set_caps = GST_DEBUG_FUNCPTR(gst_duplex_audio_sink_set_caps);
  GST_AUDIO_BASE_SINK_CLASS(klass)->create_ringbuffer = GST_DEBUG_FUNCPTR(gst_duplex_audio_sink_create_ringbuffer);
}

static void gst_duplex_audio_sink_init(GstDuplexAudioSink* self) {
  self->ctrl = gst_duplex_audio_ctrl_get();
  self->device_name = g_strdup("");
  self->speaker_gain = 0.0f;
  self->speaker_delay = 20.0f;
  self->applied_render_delay = 0.0f;
  // The sink offers no clock, as the cycles that drain its buffer are themselves timed by the
  // pipeline clock. With slaving off, the base class does not resample or skew to follow a clock.
  // The drift tolerance is in microseconds, so 225 ms, and needs the cast because a variadic call
  // does not convert it to 64 bits.
  g_object_set(self, "provide-clock", FALSE, "slave-method", GST_AUDIO_BASE_SINK_SLAVE_NONE, "drift-tolerance",
               gint64(225000), nullptr);
  // As the applied delay is still 0, the difference of 20 passes the threshold and the base sink
  // gets a 20 ms render delay from the outset.
  gst_duplex_audio_sink_set_speaker_delay(self, 20.0f);
}
