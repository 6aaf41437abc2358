/*
 * Feeds passing audio to a level meter and reports one value per buffer, leaving the samples
 * untouched. Properties switch the meter on, choose between a fixed, smoothed or plain value and
 * name an optional dump file. For each buffer the streaming thread measures, picks the value and
 * writes the dump under the element's mutex, then sends the event after releasing it. While the
 * meter is disabled, nothing is measured, dumped or sent.
 */
#include "plugins/audio/src/audio/vekhexumvad.h"

#include <algorithm>
#include <cstdio>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"
#include "plugins/audio/src/audio/hexumAudioLevel.h"

GST_DEBUG_CATEGORY_STATIC(vek_hexum_vad_debug);
#define GST_CAT_DEFAULT vek_hexum_vad_debug

enum { PROP_0, PROP_ENABLE, PROP_VAD_LEVEL, PROP_CONST_VAD_LEVEL, PROP_SMOOTHED, PROP_DUMP_FILE };

// Block length in samples: the meter is initialised with it, and no buffer hands the meter more
// than this.
constexpr unsigned kBlock = 480;

struct _VekHexumVad {
  GstBaseTransform parent;
  hexumAudioLevel* meter;
  // Guards the meter, the smoothed flag and the dump path and file, which the property functions
  // and the streaming thread both use.
  GMutex lock;
  gboolean smoothed;
  gchar* dump_path;
  FILE* dump_file;
};

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));

G_DEFINE_TYPE(VekHexumVad, vek_hexum_vad, GST_TYPE_BASE_TRANSFORM)

static void vek_hexum_vad_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  VekHexumVad* self = VEK_HEXUM_VAD(object);
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_ENABLE:
      if (g_value_get_boolean(value))
        hexumAudioLevel_enable(self->meter);
      else
        hexumAudioLevel_disable(self->meter);
      break;
    case PROP_CONST_VAD_LEVEL: {
      const int v = g_value_get_int(value);
      // The property's declared range limits v to -1 through 100. The value -1 is not a level but
      // returns the element to reporting the measured one.
      if (v == -1)
        hexumAudioLevel_disableConstantVad(self->meter);
      else
        hexumAudioLevel_enableConstantVad(self->meter, v);
      break;
    }
    case PROP_SMOOTHED: self->smoothed = g_value_get_boolean(value); break;
    case PROP_DUMP_FILE: {
      g_free(self->dump_path);
      self->dump_path = nullptr;
      // The old file is closed before the new one is opened, and a null or empty path just ends
      // the dump. Mode "w" truncates, so naming the same file again starts it afresh. If the open
      // fails, the path can still be read back but nothing is dumped.
      if (self->dump_file) std::fclose(self->dump_file);
      self->dump_file = nullptr;
      const gchar* path = g_value_get_string(value);
      if (path && *path) {
        self->dump_path = g_strdup(path);
        self->dump_file = std::fopen(path, "w");
        if (!self->dump_file) GST_WARNING_OBJECT(self, "could not open %s", path);
      }
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  g_mutex_unlock(&self->lock);
}

static void vek_hexum_vad_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  VekHexumVad* self = VEK_HEXUM_VAD(object);
  g_mutex_lock(&self->lock);
  switch (id) {
    case PROP_ENABLE: g_value_set_boolean(value, hexumAudioLevel_isEnabled(self->meter)); break;
    // Reads the meter's unsmoothed value, so it can differ from the level in the event when
    // smoothing or a constant level is in force.
    case PROP_VAD_LEVEL: g_value_set_uint(value, guint(hexumAudioLevel_getVadValue(self->meter))); break;
    case PROP_CONST_VAD_LEVEL:
      // Mirrors the setter: -1 is returned while the computed level is being sent, and the
      // constant otherwise.
      g_value_set_int(value, hexumAudioLevel_sendComputedVad(self->meter) ? -1
                                                                          : hexumAudioLevel_getConstantVadValue(self->meter));
      break;
    case PROP_SMOOTHED: g_value_set_boolean(value, self->smoothed); break;
    case PROP_DUMP_FILE: g_value_set_string(value, self->dump_path); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
  g_mutex_unlock(&self->lock);
}

static GstFlowReturn vek_hexum_vad_transform_ip(GstBaseTransform* trans, GstBuffer* buffer) {
  VekHexumVad* self = VEK_HEXUM_VAD(trans);
  g_mutex_lock(&self->lock);
  // Read once under the lock, so measuring and sending agree for this buffer even if the property
  // changes in between.
  const bool enabled = hexumAudioLevel_isEnabled(self->meter);
  int reported = 0;
  if (enabled) {
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // Samples are 4-byte floats: 1280 bytes give 320 samples, while 3840 bytes give 960 and are
      // cut to 480.
      const unsigned n = std::min<unsigned>(unsigned(map.size / 4), kBlock);
      hexumAudioLevel_process(self->meter, reinterpret_cast<const float*>(map.data), n);
      gst_buffer_unmap(buffer, &map);
    }
    // A constant level takes precedence over the smoothed flag, which only chooses between the two
    // measured values. The meter has processed the buffer in either case, so it goes on following
    // the signal while a constant is reported.
    if (!hexumAudioLevel_sendComputedVad(self->meter))
      reported = hexumAudioLevel_getConstantVadValue(self->meter);
    else if (self->smoothed)
      reported = hexumAudioLevel_getSmoothedVadValue(self->meter);
    else
      reported = hexumAudioLevel_getVadValue(self->meter);
    if (self->dump_file) {
      // Splits the nanosecond timestamp into hours, minutes, seconds and remainder: 3723500000000
      // with level 42 is written as "1:02:03.500000000, 42". A buffer without a timestamp gets
      // 99:99:99.999999999, which no real time can produce because minutes and seconds stay below
      // 60.
      const GstClockTime t = GST_BUFFER_PTS(buffer);
      const bool valid = GST_CLOCK_TIME_IS_VALID(t);
      std::fprintf(self->dump_file, "%u:%02u:%02u.%09u, %d\n", valid ? unsigned(t / (3600 * GST_SECOND)) : 99u,
                   valid ? unsigned(t / (60 * GST_SECOND) % 60) : 99u, valid ? unsigned(t / GST_SECOND % 60) : 99u,
                   valid ? unsigned(t % GST_SECOND) : 999999999u, reported);
      std::fflush(self->dump_file);
    }
  }
  g_mutex_unlock(&self->lock);
  // The event is pushed only after the mutex is released, because downstream handlers run inside
  // the push and would deadlock if they touched this element's properties. The base class pushes
  // the buffer after this function returns, and a custom downstream event is serialized with the
  // data, so the level arrives ahead of its buffer. The push takes ownership of the event, and the
  // event owns the structure.
  if (enabled) {
    GST_INFO_OBJECT(self, "Sending VAD level event, vad: %d", reported);
    GstStructure* s = gst_structure_new("ZelAudioMetaData", "vad-level", G_TYPE_UINT, guint(reported), nullptr);
    gst_pad_push_event(GST_BASE_TRANSFORM_SRC_PAD(trans), gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, s));
  }
  return GST_FLOW_OK;
}

static void vek_hexum_vad_finalize(GObject* object) {
  VekHexumVad* self = VEK_HEXUM_VAD(object);
  // Nothing else can hold the lock by now, as the last reference is gone; the base class finalizer
  // comes last.
  hexumAudioLevel_destroy(self->meter);
  g_mutex_clear(&self->lock);
  g_free(self->dump_path);
  if (self->dump_file) std::fclose(self->dump_file);
  G_OBJECT_CLASS(vek_hexum_vad_parent_class)->finalize(object);
}

static void vek_hexum_vad_class_init(VekHexumVadClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vek_hexum_vad_debug, "VekHexumVad", 0, "HEXUM Voice Activity Detector");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = vek_hexum_vad_set_property;
  gobject_class->get_property = vek_hexum_vad_get_property;
  gobject_class->finalize = vek_hexum_vad_finalize;
  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_ENABLE,
                                  g_param_spec_boolean("enable", "Enable VAD", "Start VAD processing", FALSE, rw));
  // Read-only, hence no case for it in the setter.
  g_object_class_install_property(gobject_class, PROP_VAD_LEVEL,
                                  g_param_spec_uint("vad-level", "VAD level", "Current VAD level", 0, 100, 0,
                                                    GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(gobject_class, PROP_CONST_VAD_LEVEL,
                                  g_param_spec_int("const-vad-level", "Const VAD level",
                                                   "Sets a constant VAD level (-1) to clear", -1, 100, -1, rw));
  g_object_class_install_property(gobject_class, PROP_SMOOTHED,
                                  g_param_spec_boolean("smoothed", "Smoothed VAD Level", "Use smoothed VAD levels", TRUE, rw));
  g_object_class_install_property(gobject_class, PROP_DUMP_FILE,
                                  g_param_spec_string("dump-file", "Dump file", "If set VAD values dumped to file", nullptr, rw));
  gst_element_class_set_static_metadata(element_class, "HEXUM Voice Activity Detection", "Processing/Audio",
                                        "Detecting voice activity in an audio-stream", "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  GST_BASE_TRANSFORM_CLASS(klass)->transform_ip = GST_DEBUG_FUNCPTR(vek_hexum_vad_transform_ip);
}

static void vek_hexum_vad_init(VekHexumVad* self) {
  self->meter = hexumAudioLevel_create();
  // The meter is created and sized here, before any property or buffer can reach it, so the other
  // functions use it without a null check.
  hexumAudioLevel_init(self->meter, kBlock);
  g_mutex_init(&self->lock);
  // Set by hand to match the default declared for the property: GObject does not apply declared
  // defaults to properties that are not construct properties.
  self->smoothed = TRUE;
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}
