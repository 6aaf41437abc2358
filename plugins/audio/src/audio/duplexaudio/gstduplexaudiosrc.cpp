/*
 * Delivers the engine's processed capture to a pipeline through an audio base source. The element
 * takes a controller reference at init and gets its ring buffer from that controller; the base
 * class reads samples out of the buffer, and the create override then restamps each buffer from
 * its sample position. The offset needed for this arrives through
 * gst_duplex_audio_src_set_ts_offset and is discarded on each change from READY to PAUSED. Until a
 * new one is set, the base class's timestamps stand. Offset and properties share the object lock,
 * as several threads use them.
 */
#include "plugins/audio/src/audio/duplexaudio/gstduplexaudiosrc.h"

#include <cfloat>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"

GST_DEBUG_CATEGORY_STATIC(gst_duplex_audio_src_debug);
#define GST_CAT_DEFAULT gst_duplex_audio_src_debug

// These ids tie the specs installed in class_init to the switches in set_property and
// get_property, so a new property needs an entry in all of them.
enum {
  PROP_0,
  PROP_DEVICE_NAME,
  PROP_MIC_GAIN,
  PROP_MIC_DELAY,
  PROP_ENABLE_AEC,
  PROP_ENABLE_AGC,
  PROP_ENABLE_ACC,
  PROP_USE_TEST_DEVICE,
  PROP_CONVERSE_DEVICE_NAME,
};

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));

// Also defines gst_duplex_audio_src_parent_class, through which set_clock, change_state and
// finalize reach the base class.
G_DEFINE_TYPE(GstDuplexAudioSrc, gst_duplex_audio_src, GST_TYPE_AUDIO_BASE_SRC)

static GstFlowReturn (*parent_create)(GstBaseSrc*, guint64, guint, GstBuffer**) = nullptr;

// Offset and flag change together under the lock, so create cannot see the flag set with an old
// offset. A later call simply replaces the offset, and buffers created from then on use the new
// one.
void gst_duplex_audio_src_set_ts_offset(GstDuplexAudioSrc* src, gint64 offset) {
  GST_OBJECT_LOCK(src);
  src->ts_offset = offset;
  src->ts_offset_valid = TRUE;
  GST_OBJECT_UNLOCK(src);
  GST_DEBUG_OBJECT(src, "timestamp offset %" G_GINT64_FORMAT, offset);
}

// The capture of a cycle carries the running time at which that cycle was due: the ring
// buffer's sample position plus the offset fixed when the ring buffer joined the cycles.
static GstFlowReturn gst_duplex_audio_src_create(GstBaseSrc* base, guint64 offset, guint length, GstBuffer** buffer) {
  GstFlowReturn ret = parent_create(base, offset, length, buffer);
  // On a failed or flushing read there may be no buffer to stamp, so the result goes back
  // unchanged.
  if (ret != GST_FLOW_OK || !*buffer) return ret;
  GstDuplexAudioSrc* self = GST_DUPLEX_AUDIO_SRC(base);
  // Both values are copied in one locked step and the lock is released before the buffer work.
  GST_OBJECT_LOCK(self);
  const gboolean valid = self->ts_offset_valid;
  const gint64 ts_offset = self->ts_offset;
  GST_OBJECT_UNLOCK(self);
  // Making the buffer writable may replace it with a copy and uses up the old reference, which is
  // why the result is stored back into *buffer before the timestamp is written.
  if (valid && GST_BUFFER_OFFSET_IS_VALID(*buffer)) {
    // The buffer offset counts samples, and 48000 must match the rate in the caps. Sample 480 is
    // 10000000 ns, so with an offset of 2000000000 the timestamp is 2010000000. The scale function
    // keeps the intermediate product from overflowing, which a plain 64-bit multiplication would
    // do after about 4.4 days of samples.
    const gint64 pts = ts_offset + gint64(gst_util_uint64_scale_int(GST_BUFFER_OFFSET(*buffer), GST_SECOND, 48000));
    *buffer = gst_buffer_make_writable(*buffer);
    // The offset is signed and the sum can fall below zero, which an unsigned clock time cannot
    // hold. With an offset of -15000000, sample 480 gives -5000000 and is stamped 0.
    GST_BUFFER_PTS(*buffer) = pts > 0 ? GstClockTime(pts) : 0;
  }
  return ret;
}

// Called by the base class on its way to READY. The controller must therefore exist by then, which
// init ensures.
static GstAudioRingBuffer* gst_duplex_audio_src_create_ringbuffer(GstAudioBaseSrc* base) {
  GST_INFO_OBJECT(base, "Creating DuplexAudioSrc Ringbuffer");
  return gst_duplex_audio_ctrl_get_src_ring_buffer(GST_DUPLEX_AUDIO_SRC(base)->ctrl);
}

static gboolean gst_duplex_audio_src_set_clock(GstElement* element, GstClock* clock) {
  GST_INFO_OBJECT(element, "Give Clock to DuplexAudioControl");
  // The controller's result is not used; the caller learns only whether the base class accepted
  // the clock.
  gst_duplex_audio_ctrl_set_clock(GST_DUPLEX_AUDIO_SRC(element)->ctrl, clock);
  // GStreamer 1.x keeps the element's clock in the base implementation: without it the base
  // class could not synchronise to the pipeline clock at all.
  return GST_ELEMENT_CLASS(gst_duplex_audio_src_parent_class)->set_clock(element, clock);
}

static GstStateChangeReturn gst_duplex_audio_src_change_state(GstElement* element, GstStateChange transition) {
  static const struct {
    GstStateChange t;
    const char* text;
  } names[] = {
      {GST_STATE_CHANGE_NULL_TO_READY, "gst_duplex_audio_src: GST_STATE_CHANGE_NULL_TO_READY"},
      {GST_STATE_CHANGE_READY_TO_PAUSED, "gst_duplex_audio_src: GST_STATE_CHANGE_READY_TO_PAUSED"},
      {GST_STATE_CHANGE_PAUSED_TO_PLAYING, "gst_duplex_audio_src: GST_STATE_CHANGE_PAUSED_TO_PLAYING"},
      {GST_STATE_CHANGE_PLAYING_TO_PAUSED, "gst_duplex_audio_src: GST_STATE_CHANGE_PLAYING_TO_PAUSED"},
      {GST_STATE_CHANGE_PAUSED_TO_READY, "gst_duplex_audio_src: GST_STATE_CHANGE_PAUSED_TO_READY"},
      {GST_STATE_CHANGE_READY_TO_NULL, "gst_duplex_audio_src: GST_STATE_CHANGE_READY_TO_NULL"},
  };
  const char* text = "gst_duplex_audio_src: UNKNOWN STATE TRANSITION";
  for (const auto& n : names)
    if (n.t == transition) text = n.text;
  GST_INFO_OBJECT(element, "%s", text);
  // Cleared before the parent runs, because the parent's transition can set streaming going and a
  // fresh offset may arrive from then on; clearing afterwards could wipe it out. An offset kept
  // from an earlier run would shift the new timestamps. Pausing and resuming does not pass through
  // here, so the offset survives that.
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    GST_OBJECT_LOCK(element);
    GST_DUPLEX_AUDIO_SRC(element)->ts_offset_valid = FALSE;
    GST_OBJECT_UNLOCK(element);
  }
  return GST_ELEMENT_CLASS(gst_duplex_audio_src_parent_class)->change_state(element, transition);
}

static void gst_duplex_audio_src_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  GstDuplexAudioSrc* self = GST_DUPLEX_AUDIO_SRC(object);
  // One lock can cover the whole switch, as no case calls back into code that locks the element.
  // The values are merely stored here; nothing is applied to the ring buffer or the base class.
  GST_OBJECT_LOCK(self);
  switch (id) {
    case PROP_DEVICE_NAME:
      g_free(self->device_name);
      self->device_name = g_value_dup_string(value);
      break;
    case PROP_CONVERSE_DEVICE_NAME:
      g_free(self->converse_device_name);
      self->converse_device_name = g_value_dup_string(value);
      break;
    case PROP_MIC_GAIN: self->mic_gain = g_value_get_float(value); break;
    case PROP_MIC_DELAY: self->mic_delay = g_value_get_float(value); break;
    case PROP_ENABLE_AEC: self->use_aec = g_value_get_boolean(value); break;
    case PROP_ENABLE_AGC: self->use_agc = g_value_get_boolean(value); break;
    case PROP_ENABLE_ACC: self->use_acc = g_value_get_boolean(value); break;
    case PROP_USE_TEST_DEVICE: self->use_test_device = g_value_get_boolean(value); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_duplex_audio_src_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  GstDuplexAudioSrc* self = GST_DUPLEX_AUDIO_SRC(object);
  GST_OBJECT_LOCK(self);
  switch (id) {
    // g_value_set_string copies, so the caller never holds a pointer that a later set could free.
    case PROP_DEVICE_NAME: g_value_set_string(value, self->device_name); break;
    case PROP_CONVERSE_DEVICE_NAME: g_value_set_string(value, self->converse_device_name); break;
    case PROP_MIC_GAIN: g_value_set_float(value, self->mic_gain); break;
    case PROP_MIC_DELAY: g_value_set_float(value, self->mic_delay); break;
    case PROP_ENABLE_AEC: g_value_set_boolean(value, self->use_aec); break;
    case PROP_ENABLE_AGC: g_value_set_boolean(value, self->use_agc); break;
    case PROP_ENABLE_ACC: g_value_set_boolean(value, self->use_acc); break;
    case PROP_USE_TEST_DEVICE: g_value_set_boolean(value, self->use_test_device); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  GST_OBJECT_UNLOCK(self);
}

static void gst_duplex_audio_src_finalize(GObject* object) {
  GstDuplexAudioSrc* self = GST_DUPLEX_AUDIO_SRC(object);
  // Chaining up first is possible because the instance memory outlives the finalize chain. The
  // controller reference is given up at the very end, when the base class no longer holds its ring
  // buffer.
  G_OBJECT_CLASS(gst_duplex_audio_src_parent_class)->finalize(object);
  g_free(self->device_name);
  g_free(self->converse_device_name);
  gst_duplex_audio_ctrl_unref(self->ctrl);
}

static void gst_duplex_audio_src_class_init(GstDuplexAudioSrcClass* klass) {
  GST_DEBUG_CATEGORY_INIT(gst_duplex_audio_src_debug, "Duplex Audiosrc", 0, "Duplex Audio Src Element");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = gst_duplex_audio_src_set_property;
  gobject_class->get_property = gst_duplex_audio_src_get_property;
  gobject_class->finalize = gst_duplex_audio_src_finalize;
  // The static-strings flag lets GObject keep the name, nick and description pointers without
  // copying them, so they have to be literals or otherwise live as long as the process.
  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_DEVICE_NAME,
                                  g_param_spec_string("device-name", "Device name", "Name of the sound device", nullptr, rw));
  g_object_class_install_property(gobject_class, PROP_CONVERSE_DEVICE_NAME,
                                  g_param_spec_string("converse-device-name", "Converse device name",
                                                      "Name of the converse sound device", nullptr, rw));
  g_object_class_install_property(gobject_class, PROP_MIC_GAIN,
                                  g_param_spec_float("micgain", "Microphone Gain", "The gain on the microphone signal", 0,
                                                     10, 1.0f, rw));
  // The range admits negative delays, unlike the sink's speakerdelay, which starts at 0.
  g_object_class_install_property(
      gobject_class, PROP_MIC_DELAY,
      g_param_spec_float("micdelay", "Microphone Delay",
                         "The delay from a sound is recorded, until it is available as a buffer (ms)", -FLT_MAX, FLT_MAX,
                         40.0f, rw));
  g_object_class_install_property(gobject_class, PROP_ENABLE_AEC,
                                  g_param_spec_boolean("enable-aec", "Enable AEC", "Enabeling Acoustic Echo Cancelling",
                                                       TRUE, rw));
  g_object_class_install_property(gobject_class, PROP_ENABLE_AGC,
                                  g_param_spec_boolean("enable-agc", "Enable AGC", "Enabeling Acoustic Gain Control", TRUE,
                                                       rw));
  g_object_class_install_property(gobject_class, PROP_ENABLE_ACC,
                                  g_param_spec_boolean("enable-acc", "Enable ACC",
                                                       "Enabeling Automatic Clockdrift Compensation", TRUE, rw));
  g_object_class_install_property(gobject_class, PROP_USE_TEST_DEVICE,
                                  g_param_spec_boolean("use-test-device", "Enable TestDevice",
                                                       "Using a test-device instead of hardware-devices", FALSE, rw));
  gst_element_class_set_static_metadata(element_class, "Duplex Audio Source", "Source/Audio", "Audio Source",
                                        "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &src_template);
  element_class->set_clock = GST_DEBUG_FUNCPTR(gst_duplex_audio_src_set_clock);
  element_class->change_state = GST_DEBUG_FUNCPTR(gst_duplex_audio_src_change_state);
  GST_AUDIO_BASE_SRC_CLASS(klass)->create_ringbuffer = GST_DEBUG_FUNCPTR(gst_duplex_audio_src_create_ringbuffer);
  // Must be read before the next line replaces the slot, which until then holds the handler
  // inherited from the base class. In the other order create would call itself.
  parent_create = GST_BASE_SRC_CLASS(klass)->create;
  GST_BASE_SRC_CLASS(klass)->create = GST_DEBUG_FUNCPTR(gst_duplex_audio_src_create);
}

static void gst_duplex_audio_src_init(GstDuplexAudioSrc* self) {
  self->ctrl = gst_duplex_audio_ctrl_get();
  // Allocated on the heap, since set_property and finalize both release this field with g_free.
  self->device_name = g_strdup("");
  // Gain, delay and the three switches repeat the defaults in their specs (1, 40 and TRUE),
  // because GObject does not apply those itself without a construct flag. Fields not set here
  // start as zero or null, as GObject clears the instance.
  self->mic_gain = 1.0f;
  self->mic_delay = 40.0f;
  self->use_aec = self->use_agc = self->use_acc = TRUE;
  // The source must not be chosen as pipeline clock, because the cycles that fill its buffer run
  // on that clock. Without slaving, the base class leaves the sample positions alone, and create
  // can count on them for its timestamps.
  g_object_set(self, "provide-clock", FALSE, "slave-method", GST_AUDIO_BASE_SRC_SLAVE_NONE, nullptr);
}
