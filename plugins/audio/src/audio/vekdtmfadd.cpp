/*
 * Overwrites passing audio with a two-frequency tone while a key is held. The control side
 * receives upstream custom events and only stores key, level and on/off state in atomics. The
 * streaming side reads them at the start of each buffer and computes the samples, so a key press
 * or release takes effect at a buffer boundary. While no key is held, buffers pass unchanged.
 */
#include "plugins/audio/src/audio/vekdtmfadd.h"

#include <atomic>
#include <new>
#include <cmath>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"

GST_DEBUG_CATEGORY_STATIC(vek_dtmfadd_debug);
#define GST_CAT_DEFAULT vek_dtmfadd_debug

const VekDtmfKey DTMF_KEYS[16] = {
    {"DTMF_KEY_EVENT_0", 0, 941, 1336},  {"DTMF_KEY_EVENT_1", 1, 697, 1209},  {"DTMF_KEY_EVENT_2", 2, 697, 1336},
    {"DTMF_KEY_EVENT_3", 3, 697, 1477},  {"DTMF_KEY_EVENT_4", 4, 770, 1209},  {"DTMF_KEY_EVENT_5", 5, 770, 1336},
    {"DTMF_KEY_EVENT_6", 6, 770, 1477},  {"DTMF_KEY_EVENT_7", 7, 852, 1209},  {"DTMF_KEY_EVENT_8", 8, 852, 1336},
    {"DTMF_KEY_EVENT_9", 9, 852, 1477},  {"DTMF_KEY_EVENT_S", 10, 941, 1209}, {"DTMF_KEY_EVENT_P", 11, 941, 1477},
    {"DTMF_KEY_EVENT_A", 12, 697, 1633}, {"DTMF_KEY_EVENT_B", 13, 770, 1633}, {"DTMF_KEY_EVENT_C", 14, 852, 1633},
    {"DTMF_KEY_EVENT_D", 15, 941, 1633},
};

struct _VekDTMFAdd {
  GstBaseTransform parent;
  // Samples generated since the key went down. It is not atomic because, after init, only the
  // streaming thread touches it.
  double sample_counter;
  std::atomic<guint16> volume;
  std::atomic<gint32> tone;
  std::atomic<gint32> active;
  std::atomic<bool> restart;  // the streaming thread resets the counter at the next buffer
};

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));

G_DEFINE_TYPE(VekDTMFAdd, vek_dtmfadd, GST_TYPE_BASE_TRANSFORM)

static gboolean vek_dtmfadd_src_event(GstBaseTransform* trans, GstEvent* event) {
  VekDTMFAdd* self = VEK_DTMFADD(trans);
  GstState state = GST_STATE_NULL;
  // The timeout of 0 asks for the state without waiting. While an asynchronous state change is
  // pending the result is not SUCCESS, and the event goes to the base class like any unrelated
  // one.
  const bool playing = gst_element_get_state(GST_ELEMENT(self), &state, nullptr, 0) == GST_STATE_CHANGE_SUCCESS &&
                       state == GST_STATE_PLAYING;
  const GstStructure* s = gst_event_get_structure(event);
  if (!playing || GST_EVENT_TYPE(event) != GST_EVENT_CUSTOM_UPSTREAM || !s || !gst_structure_has_name(s, "dtmf-event"))
    return GST_BASE_TRANSFORM_CLASS(vek_dtmfadd_parent_class)->src_event(trans, event);
  gint type = 0, number = 0, volume = 0;
  gboolean start = FALSE;
  const bool ok = gst_structure_get_int(s, "type", &type) && gst_structure_get_boolean(s, "start", &start) &&
                  gst_structure_get_int(s, "number", &number) && gst_structure_get_int(s, "volume", &volume);
  // The structure belongs to the event, so its fields are copied out before this unref. From here
  // on the event is consumed: even a refused one is not forwarded upstream.
  gst_event_unref(event);
  if (!ok || type != 1) return FALSE;
  if (start) {
    if (number < 0 || number > 15) {
      GST_WARNING_OBJECT(self, "dtmf-event number %d is not a DTMF key: ignored", number);
      return FALSE;
    }
    // Key, level and restart flag are stored before active is set, so a streaming thread that sees
    // the tone switched on by this event also sees its values. The range check above keeps tone a
    // valid index into the 16 keys.
    self->tone = number;
    self->volume = guint16(volume);
    self->restart = true;
    self->active = 1;
  } else {
    self->active = 0;
  }
  return TRUE;
}

static GstFlowReturn vek_dtmfadd_transform_ip(GstBaseTransform* trans, GstBuffer* buffer) {
  VekDTMFAdd* self = VEK_DTMFADD(trans);
  if (!self->active) return GST_FLOW_OK;
  // Reads and clears the request in one step, so the tone starts at phase zero and a request
  // arriving meanwhile is kept for the next buffer.
  if (self->restart.exchange(false)) self->sample_counter = 0;
  const VekDtmfKey& key = DTMF_KEYS[self->tone.load()];
  // The volume is an attenuation in dB: 0 gives a gain of 1, and 20 gives 0.1.
  const double gain = std::pow(10.0, -double(self->volume.load()) / 20.0);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_FLOW_ERROR;
  float* samples = reinterpret_cast<float*>(map.data);
  const gsize n = map.size / 4;
  for (gsize i = 0; i < n; ++i) {
    const double t = self->sample_counter / 48000.0;
    // Halving the sum of the two sines keeps it within -1 to 1 before the gain. The counter runs
    // on across buffers, so the phase does not jump at their edges; at 48000 samples t is 1
    // second.
    samples[i] = float((std::sin(2 * M_PI * key.low * t) + std::sin(2 * M_PI * key.high * t)) / 2 * gain);
    self->sample_counter += 1;
  }
  gst_buffer_unmap(buffer, &map);
  return GST_FLOW_OK;
}

static void vek_dtmfadd_class_init(VekDTMFAddClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vek_dtmfadd_debug, "vekdtmfadder", 0, "MORLUND TELECOM DTMF Adder");
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM DTMFAdder", "Probing / ", " DTMFAdder",
                                        "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  GST_BASE_TRANSFORM_CLASS(klass)->transform_ip = GST_DEBUG_FUNCPTR(vek_dtmfadd_transform_ip);
  GST_BASE_TRANSFORM_CLASS(klass)->src_event = GST_DEBUG_FUNCPTR(vek_dtmfadd_src_event);
}

static void vek_dtmfadd_init(VekDTMFAdd* self) {
  // GObject allocates the instance as raw memory and runs no C++ constructors, so the atomics are
  // constructed in place before use.
  new (&self->volume) std::atomic<guint16>(0);
  new (&self->tone) std::atomic<gint32>(0);
  new (&self->active) std::atomic<gint32>(0);
  new (&self->restart) std::atomic<bool>(false);
  self->sample_counter = 0;
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}
