/*
 * Sorts a 48 kHz float stream, buffer by buffer, onto two source pads. The chain function asks the
 * process step for a state and acts on it: the audio goes on, a noise description goes out in its
 * place, or neither pad gets a buffer. A pad left without a buffer is sent a gap event if the
 * input has a timestamp. The state, the counters and the last level sent stay in the element
 * between buffers, so buffers must come in stream order. The comfort-noise pad's opening events go
 * out once per stream, ahead of its first buffer or gap.
 */
#include "plugins/audio/src/audio/vad/mavovad.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <cmath>
#include <cstring>

#include "plugins/audio/src/audio/duplexaudio/duplexaudiocaps.h"
#include "plugins/audio/src/audio/vad/g729vad.h"

GST_DEBUG_CATEGORY_STATIC(mavo_vad_debug);
#define GST_CAT_DEFAULT mavo_vad_debug

namespace {
constexpr int kSamples = 480;
// Non-speech frames still passed on as audio after speech: 20 frames of 10 ms are 200 ms, so a
// shorter pause does not interrupt the audio.
constexpr int kHangover = 20;
constexpr int kRefresh = 500;  // frames between descriptions of an unchanged level
// Speech is 0, so a new instance, which GObject fills with zeros, starts out passing audio on.
enum { STATE_SPEECH = 0, STATE_SEND_CN = 1, STATE_SILENT = 2 };
}  // namespace

enum { PROP_0, PROP_ENABLED };

struct _MavoVad {
  GstElement parent;
  // Atomic because an application thread may set the property while the streaming thread reads it
  // for each buffer.
  std::atomic<int> enabled;
  // Set while audio is withheld, so that the next buffer leaving on "src" is marked as a
  // discontinuity.
  int in_nonspeech;
  GstPad* src;
  GstPad* src_nonspeech;
  GstPad* sink;
  int16_t frame[160];
  // Place in the refresh cycle: 0 after speech makes a description due at once, 1 means one has
  // just been chosen.
  int cn_counter;
  int hangover;
  // Only the level byte is remembered, so a change in the other ten bytes alone sends nothing
  // before the refresh.
  int last_sent_level;
  int state;
  G729Vad* detector;
  uint8_t description[11];
  gboolean nonspeech_started;
};

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIO_F32_CAPS));
static GstStaticPadTemplate cn_template = GST_STATIC_PAD_TEMPLATE("src_nonspeech", GST_PAD_SRC, GST_PAD_ALWAYS,
                                                                  GST_STATIC_CAPS("audio/CN, width = (int) 8, rate = (int) 8000"));

G_DEFINE_TYPE(MavoVad, mavo_vad, GST_TYPE_ELEMENT)

// One 10 ms buffer through the detector, the hangover and the pacing; returns the new state.
static int mavo_vad_process(MavoVad* self, const float* samples, gsize count) {
  // The highest index read below is 79 * 6 = 474, so 480 samples are enough; a longer buffer is
  // judged by its first 480 alone.
  if (count < gsize(kSamples)) return self->state;
  float peak = 0;
  for (int i = 0; i < 80; ++i) peak = std::max(peak, std::fabs(samples[i * 6]));
  if (peak == 0.0f) return self->state;  // digital silence: no decision
  for (int i = 0; i < 80; ++i) {
    // Full scale 1.0 becomes 32768 and is clamped to 32767, while -1.0 fits as -32768. Without the
    // clamp, converting an out-of-range float to an integer would be undefined.
    const float v = std::nearbyint(samples[i * 6] * 32768.0f);
    self->frame[i] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
  }
  int type = 0;
  // A local copy, because the detector fills it for non-speech only; a speech frame leaves the
  // stored description as it was.
  uint8_t description[11];
  MavoIPPVAD_G729FP(0, self->detector, self->frame, description, &type);
  if (type == 1) {
    std::memcpy(self->description, description, sizeof description);
    // After speech, frames 1 to 20 of non-speech only raise the hangover and the state stays
    // speech; frame 21 finds it at 20 and gets through. Once out of speech, the hangover is no
    // longer looked at.
    if (self->state != STATE_SPEECH || self->hangover >= kHangover) {
      const int n = self->cn_counter++;
      // The first frame past the hangover has n = 0 and sends. The counter then restarts at 1, so
      // with an unchanged level n = 1 to 499 are silent and n = 500 sends again, 5 s later.
      if (n % kRefresh != 0 && self->last_sent_level == self->description[0]) {
        self->state = STATE_SILENT;
      } else {
        self->state = STATE_SEND_CN;
        self->cn_counter = 1;
      }
    } else {
      ++self->hangover;
    }
  } else {
    self->state = STATE_SPEECH;
    self->cn_counter = 0;
    self->hangover = 0;
  }
  return self->state;
}

// Stream-start, caps and segment on the comfort-noise pad before anything else goes out on it:
// the upstream segment when there is one, else a default TIME segment.
static void mavo_vad_start_nonspeech(MavoVad* self, const GstSegment* upstream) {
  if (self->nonspeech_started) return;
  // Set before the pushes, so each later call returns at once until a new stream or a restart
  // clears it.
  self->nonspeech_started = TRUE;
  gchar* id = gst_pad_create_stream_id(self->src_nonspeech, GST_ELEMENT(self), "nonspeech");
  gst_pad_push_event(self->src_nonspeech, gst_event_new_stream_start(id));
  g_free(id);
  GstCaps* caps = gst_static_pad_template_get_caps(&cn_template);
  gst_pad_push_event(self->src_nonspeech, gst_event_new_caps(caps));
  gst_caps_unref(caps);
  GstSegment segment;
  gst_segment_init(&segment, GST_FORMAT_TIME);
  gst_pad_push_event(self->src_nonspeech, gst_event_new_segment(upstream ? upstream : &segment));
}

// Tells the pad's downstream that the buffer's stretch of time holds nothing for it, so that a
// sink there prerolls and keeps time while the other pad has the stream.
static void mavo_vad_push_gap(MavoVad* self, GstPad* pad, GstBuffer* buffer, gsize bytes) {
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  // A gap event needs a valid start time, so a buffer without a timestamp yields none.
  if (!GST_CLOCK_TIME_IS_VALID(pts)) return;
  GstClockTime duration = GST_BUFFER_DURATION(buffer);
  // Derived from the size at 4 bytes a sample: 1920 bytes are 480 samples, or 10 ms.
  if (!GST_CLOCK_TIME_IS_VALID(duration)) duration = gst_util_uint64_scale(bytes / 4, GST_SECOND, 48000);
  if (pad == self->src_nonspeech) mavo_vad_start_nonspeech(self, nullptr);
  gst_pad_push_event(pad, gst_event_new_gap(pts, duration));
}

// Owns the buffer it is given: each path either unrefs it or hands it to a push. When the detector
// is disabled or the buffer cannot be mapped, the state stays speech and the audio goes through.
static GstFlowReturn mavo_vad_chain(GstPad*, GstObject* parent, GstBuffer* buffer) {
  MavoVad* self = MAVO_VAD(parent);
  int state = STATE_SPEECH;
  const gsize bytes = gst_buffer_get_size(buffer);
  if (self->enabled) {
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      state = mavo_vad_process(self, reinterpret_cast<const float*>(map.data), map.size / 4);
      gst_buffer_unmap(buffer, &map);
    }
  }
  if (state == STATE_SEND_CN) {
    self->in_nonspeech = 1;
    mavo_vad_start_nonspeech(self, nullptr);
    mavo_vad_push_gap(self, self->src, buffer, bytes);
    GstBuffer* cn = gst_buffer_new_memdup(self->description, sizeof self->description);
    self->last_sent_level = self->description[0];
    GST_BUFFER_OFFSET(cn) = GST_BUFFER_OFFSET(buffer);
    GST_BUFFER_PTS(cn) = GST_BUFFER_PTS(buffer);
    GST_BUFFER_DURATION(cn) = GST_BUFFER_DURATION(buffer);
    GST_BUFFER_FLAG_SET(cn, GST_BUFFER_FLAG_DISCONT);
    gst_buffer_unref(buffer);
    return gst_pad_push(self->src_nonspeech, cn);
  }
  if (state == STATE_SILENT) {
    self->in_nonspeech = 1;
    mavo_vad_push_gap(self, self->src, buffer, bytes);
    mavo_vad_push_gap(self, self->src_nonspeech, buffer, bytes);
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  }
  if (self->in_nonspeech) {
    // Flags may only be changed on a buffer with a single owner; this makes a copy if others hold
    // it.
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    self->in_nonspeech = 0;
  }
  // The gap reads the buffer's times, so it must come before the push that gives the buffer away.
  mavo_vad_push_gap(self, self->src_nonspeech, buffer, bytes);
  return gst_pad_push(self->src, buffer);
}

static gboolean mavo_vad_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  MavoVad* self = MAVO_VAD(parent);
  switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_STREAM_START:
      self->nonspeech_started = FALSE;  // a new stream: the comfort-noise pad starts one too
      return gst_pad_push_event(self->src, event);
    case GST_EVENT_CAPS:
      // The audio's caps go to "src"; the comfort-noise pad has caps of its own.
      return gst_pad_push_event(self->src, event);
    case GST_EVENT_SEGMENT: {
      // Both pads share the stream's timeline.
      const GstSegment* segment = nullptr;
      // The parsed segment belongs to the event, so the comfort-noise pad is served before the
      // event is pushed on and given up.
      gst_event_parse_segment(event, &segment);
      if (self->nonspeech_started)
        gst_pad_push_event(self->src_nonspeech, gst_event_new_segment(segment));
      else
        mavo_vad_start_nonspeech(self, segment);
      return gst_pad_push_event(self->src, event);
    }
    case GST_EVENT_EOS:
      mavo_vad_start_nonspeech(self, nullptr);  // so that its sink learns of the end
      // The default handler forwards the event to both source pads, unlike the cases above that
      // push to "src" alone.
      return gst_pad_event_default(pad, parent, event);
    default: return gst_pad_event_default(pad, parent, event);
  }
}

static void mavo_vad_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (id == PROP_ENABLED)
    MAVO_VAD(object)->enabled = g_value_get_boolean(value) ? 1 : 0;
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static void mavo_vad_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id == PROP_ENABLED)
    g_value_set_boolean(value, MAVO_VAD(object)->enabled != 0);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

static GstStateChangeReturn mavo_vad_change_state(GstElement* element, GstStateChange transition) {
  // Cleared before the parent class activates the pads, since data may flow from then on.
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) MAVO_VAD(element)->nonspeech_started = FALSE;
  return GST_ELEMENT_CLASS(mavo_vad_parent_class)->change_state(element, transition);
}

static void mavo_vad_finalize(GObject* object) {
  MavoVad* self = MAVO_VAD(object);
  // The detector is made in init and kept through state changes, so its noise estimate outlasts a
  // stop and restart.
  MavoIPPVAD_G729FP_Cleanup(self->detector);
  G_OBJECT_CLASS(mavo_vad_parent_class)->finalize(object);
}

static void mavo_vad_class_init(MavoVadClass* klass) {
  GST_DEBUG_CATEGORY_INIT(mavo_vad_debug, "mavovad", 0, "VAD");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gobject_class->set_property = mavo_vad_set_property;
  gobject_class->get_property = mavo_vad_get_property;
  gobject_class->finalize = mavo_vad_finalize;
  g_object_class_install_property(gobject_class, PROP_ENABLED,
                                  g_param_spec_boolean("enabled", "Enables or disable VAD",
                                                       "Enables (TRUE) or Disables (FALSE) the use of VAD", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  gst_element_class_set_static_metadata(element_class, "MAVO Voice Activity Detector", "Filter",
                                        "Splits speech and non-speech onto two source pads", "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &cn_template);
  element_class->change_state = GST_DEBUG_FUNCPTR(mavo_vad_change_state);
}

static void mavo_vad_init(MavoVad* self) {
  // GObject hands out zeroed memory without running C++ constructors, so the atomic has to be
  // constructed in place.
  new (&self->enabled) std::atomic<int>(1);
  self->detector = MavoIPPVAD_G729FP_Init();
  self->sink = gst_pad_new_from_static_template(&sink_template, "sink");
  gst_pad_set_chain_function(self->sink, GST_DEBUG_FUNCPTR(mavo_vad_chain));
  gst_pad_set_event_function(self->sink, GST_DEBUG_FUNCPTR(mavo_vad_sink_event));
  GST_PAD_SET_PROXY_CAPS(self->sink);
  gst_element_add_pad(GST_ELEMENT(self), self->sink);
  self->src = gst_pad_new_from_static_template(&src_template, "src");
  GST_PAD_SET_PROXY_CAPS(self->src);
  gst_element_add_pad(GST_ELEMENT(self), self->src);
  self->src_nonspeech = gst_pad_new_from_static_template(&cn_template, "src_nonspeech");
  gst_element_add_pad(GST_ELEMENT(self), self->src_nonspeech);
}
