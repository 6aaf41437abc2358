// vekpacketloss: a thin shell around the concealer of plugins/packetloss/concealer.
#include "plugins/packetloss/src/packetloss/vekpacketloss.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Everything the element logs goes to GStreamer's default debug category.

namespace {

// Keeps a mono 48 kHz float stream continuous across losses. Received buffers are processed in
// place, one 10 ms frame at a time, and pushed on, while a GAP event is turned into a buffer of
// predicted audio. Both paths run the same concealer and share the private record of the last
// buffer's start and length, from which the start and size limit of the next concealment buffer
// are derived. That record first becomes valid in the chain function, and only with a concealer
// present, so the gap path can use the concealer without a null test.
constexpr int kFsKHz = 48;
constexpr int kFrameMs = 10;
constexpr gsize kBytesPerMs = 192;        // 48 samples of 4 bytes
constexpr gsize kFrameBytes = 1920;       // 10 ms
constexpr GstClockTime kFrameNs = 10 * GST_MSECOND;
constexpr gint64 kMaxFramesPerGap = 4;    // beyond this the sanity check gives two
constexpr gint64 kSanityFrames = 2;
constexpr int kCodeStd = 3;               // concealment on, 5 ms look-ahead

}  // namespace

// Both pads offer this one fixed format, so the byte constants above hold for the negotiated
// stream and no caps event has to be parsed.
#define VEK_PACKETLOSS_CAPS "audio/x-raw, format = (string) F32LE, layout = (string) interleaved, rate = (int) 48000, channels = (int) 1"

static GstStaticPadTemplate vek_packetloss_src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_PACKETLOSS_CAPS));
static GstStaticPadTemplate vek_packetloss_sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_PACKETLOSS_CAPS));

struct VekPacketLossPrivate {
  packetloss_state* concealer;   // owned; null only when it could not be created
  GstClockTime last_timestamp;   // of the last buffer accounted for, received or made
  // Counted from the samples, not read from the buffer's own duration field; it also caps how much
  // the next gap may produce.
  GstClockTime last_duration;    // its whole 10 ms frames, in ns
  gboolean concealed;            // from a concealment buffer to the next processed buffer
};

struct _VekPacketLoss {
  GstElement parent;
  GstPad* sinkpad;
  GstPad* srcpad;
  VekPacketLossPrivate* priv;
};

// Generates the type function, the parent class pointer and the private-data accessor used below.
// The private data lives and dies with the instance.
G_DEFINE_TYPE_WITH_PRIVATE(VekPacketLoss, vek_packetloss, GST_TYPE_ELEMENT)

static GstFlowReturn vek_packetloss_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer);
static gboolean vek_packetloss_sink_event(GstPad* pad, GstObject* parent, GstEvent* event);
static GstFlowReturn vek_packetloss_conceal(VekPacketLoss* self, GstClockTime time_to_fill_to);

// The concealer's messages (rare: refused arguments) join the element's log.
static void vek_packetloss_print(const char* text, void* user) {
  // One trailing newline is cut because the GStreamer log ends its own lines; the n > 0 test keeps
  // an empty text from being read before its start.
  const size_t n = strlen(text);
  GST_WARNING_OBJECT(user, "%.*s", int(n > 0 && text[n - 1] == '\n' ? n - 1 : n), text);
}

static packetloss_state* vek_packetloss_create_concealer(VekPacketLoss* self) {
  // Two channel slots, of which the element uses the first.
  packetloss_state* concealer = packetloss_create(kFsKHz, 2);
  if (!concealer) return nullptr;
  packetloss_setCodeStd(concealer, kCodeStd, kFsKHz);
  // The hook receives self without a reference being taken, which works because finalize destroys
  // the concealer while the instance still exists.
  packetloss_set_state_print_hook(concealer, vek_packetloss_print, self);
  return concealer;
}

// Goes back to the state before the first buffer: with no valid timestamp a GAP is forwarded, not
// filled. The concealer's own history is not touched here.
static void vek_packetloss_reset_stream(VekPacketLossPrivate* priv) {
  priv->last_timestamp = GST_CLOCK_TIME_NONE;
  priv->last_duration = GST_CLOCK_TIME_NONE;
  priv->concealed = FALSE;
}

static void vek_packetloss_finalize(GObject* object) {
  VekPacketLoss* self = VEK_PACKETLOSS(object);
  if (self->priv->concealer) {
    packetloss_destroy(self->priv->concealer);
    // The context block itself is released in a second step, after packetloss_destroy has run on
    // it.
    std::free(self->priv->concealer);
    self->priv->concealer = nullptr;
  }
  // The parent's finalize comes last, since the instance must stay usable until the concealer is
  // gone.
  G_OBJECT_CLASS(vek_packetloss_parent_class)->finalize(object);
}

// Repeats the creation tried in init if that one failed, and otherwise keeps the existing
// concealer. The setup precedes chaining up, so the concealer exists before the pads are activated
// on the way to PAUSED, and a failure refuses the transition.
static GstStateChangeReturn vek_packetloss_change_state(GstElement* element, GstStateChange transition) {
  VekPacketLoss* self = VEK_PACKETLOSS(element);
  if (transition == GST_STATE_CHANGE_NULL_TO_READY) {
    if (!self->priv->concealer) self->priv->concealer = vek_packetloss_create_concealer(self);
    if (!self->priv->concealer) {
      GST_ELEMENT_ERROR(self, RESOURCE, FAILED, ("Could not create the packet-loss concealer"),
                        ("packetloss_create(%d, 2) failed: out of memory", kFsKHz));
      return GST_STATE_CHANGE_FAILURE;
    }
    vek_packetloss_reset_stream(self->priv);
  }
  return GST_ELEMENT_CLASS(vek_packetloss_parent_class)->change_state(element, transition);
}

static void vek_packetloss_class_init(VekPacketLossClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM Packetloss Concealer", "Processing/Audio",
                                        "Conceals packetloss", "Morlund Telecom");
  gst_element_class_add_static_pad_template(element_class, &vek_packetloss_src_template);
  gst_element_class_add_static_pad_template(element_class, &vek_packetloss_sink_template);
  gobject_class->finalize = vek_packetloss_finalize;
  element_class->change_state = GST_DEBUG_FUNCPTR(vek_packetloss_change_state);
}

static void vek_packetloss_init(VekPacketLoss* self) {
  self->sinkpad = gst_pad_new_from_static_template(&vek_packetloss_sink_template, "sink");
  gst_pad_set_event_function(self->sinkpad, GST_DEBUG_FUNCPTR(vek_packetloss_sink_event));
  gst_pad_set_chain_function(self->sinkpad, GST_DEBUG_FUNCPTR(vek_packetloss_chain));
  // The element takes over the pad's floating reference, so the stored pad pointers are borrowed
  // and finalize has nothing to unref.
  gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
  self->srcpad = gst_pad_new_from_static_template(&vek_packetloss_src_template, "src");
  gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
  self->priv = static_cast<VekPacketLossPrivate*>(vek_packetloss_get_instance_private(self));
  // A failure here is reported when the element leaves NULL, where it can post an error.
  self->priv->concealer = vek_packetloss_create_concealer(self);
  vek_packetloss_reset_stream(self->priv);
}

// The pointer stays owned by the element and must not be used after the element is finalized.
packetloss_state* vek_packetloss_get_concealer(VekPacketLoss* self) { return self->priv->concealer; }

static GstFlowReturn vek_packetloss_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer) {
  VekPacketLoss* self = VEK_PACKETLOSS(parent);
  VekPacketLossPrivate* priv = self->priv;
  // Samples and flags are changed below, so a buffer shared with other holders is copied first.
  buffer = gst_buffer_make_writable(buffer);
  // Integer division to whole milliseconds: 3840 bytes give 20 ms, so two frames; 2880 bytes give
  // 15 ms, which is passed on and leaves the record at the previous buffer. An empty buffer gives
  // no frames, yet is recorded with length 0.
  const gsize ms = gst_buffer_get_size(buffer) / kBytesPerMs;
  if (ms % kFrameMs != 0 || !priv->concealer) {
    // Not whole 10 ms frames: passed on as it is and not accounted for.
    return gst_pad_push(self->srcpad, buffer);
  }
  const gsize frames = ms / kFrameMs;
  GST_LOG_OBJECT(self, "buffer at %" GST_TIME_FORMAT ", %" G_GSIZE_FORMAT " frames", GST_TIME_ARGS(GST_BUFFER_PTS(buffer)),
                 frames);
  if (frames > 0) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
      GST_ELEMENT_ERROR(self, STREAM, FAILED, ("Could not map a received buffer"), (nullptr));
      gst_buffer_unref(buffer);
      return GST_FLOW_ERROR;
    }
    for (gsize f = 0; f < frames; ++f) {
      float* frame = reinterpret_cast<float*>(map.data + f * kFrameBytes);
      // The concealer takes an array of channel pointers, and &frame serves as that array for the
      // single channel. The output overwrites the input.
      packetloss_doProcess(priv->concealer, &frame, kFsKHz, kFrameMs, 1, false);
    }
    gst_buffer_unmap(buffer, &map);
  }
  // Recorded before the push, which gives the buffer away. A buffer without a timestamp makes the
  // record invalid, so a GAP after it is forwarded.
  priv->last_timestamp = GST_BUFFER_PTS(buffer);
  priv->last_duration = frames * kFrameNs;
  // The hole before this buffer has been filled with concealment audio, so downstream must not
  // treat it as a discontinuity.
  if (priv->concealed) {
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
    priv->concealed = FALSE;
  }
  return gst_pad_push(self->srcpad, buffer);
}

// Owns the event, so each path either pushes it on or unrefs it. For a gap that is filled, FALSE
// means that the concealment buffer could not be made or that downstream did not accept it.
static gboolean vek_packetloss_sink_event(GstPad* pad, GstObject* parent, GstEvent* event) {
  if (!parent) {
    gst_event_unref(event);
    return FALSE;
  }
  VekPacketLoss* self = VEK_PACKETLOSS(parent);
  VekPacketLossPrivate* priv = self->priv;
  if (GST_EVENT_TYPE(event) != GST_EVENT_GAP) return gst_pad_push_event(self->srcpad, event);

  GstClockTime timestamp, duration;
  gst_event_parse_gap(event, &timestamp, &duration);
  const GstClockTime fill_to =
      GST_CLOCK_TIME_IS_VALID(duration) ? timestamp + duration : timestamp;  // the timestamp alone without duration
  GST_LOG_OBJECT(self, "gap at %" GST_TIME_FORMAT " for %" GST_TIME_FORMAT ", last buffer at %" GST_TIME_FORMAT,
                 GST_TIME_ARGS(timestamp), GST_TIME_ARGS(duration), GST_TIME_ARGS(priv->last_timestamp));
  if (!GST_CLOCK_TIME_IS_VALID(priv->last_timestamp) || !GST_CLOCK_TIME_IS_VALID(priv->last_duration)) {
    // Nothing to continue from yet: downstream still needs the gap to preroll.
    GST_DEBUG_OBJECT(self, "gap to %" GST_TIME_FORMAT " before any buffer: passed on", GST_TIME_ARGS(fill_to));
    return gst_pad_push_event(self->srcpad, event);
  }
  gst_event_unref(event);
  // Compared with the start of the last buffer, not its end. After a 10 ms buffer at 100 ms, a gap
  // reaching to 100 ms is dropped, while one reaching to 105 ms goes on and yields one frame.
  if (!GST_CLOCK_TIME_IS_VALID(fill_to) || priv->last_timestamp >= fill_to) {
    GST_DEBUG_OBJECT(self, "gap to %" GST_TIME_FORMAT " is not after the last buffer: dropped", GST_TIME_ARGS(fill_to));
    return TRUE;
  }
  return vek_packetloss_conceal(self, fill_to) == GST_FLOW_OK;
}

// Starts the new buffer where the last one ended, whatever start the GAP named; only the gap's end
// matters, as it sets the length.
static GstFlowReturn vek_packetloss_conceal(VekPacketLoss* self, GstClockTime time_to_fill_to) {
  VekPacketLossPrivate* priv = self->priv;
  if (!GST_CLOCK_TIME_IS_VALID(priv->last_duration)) return GST_FLOW_OK;
  const gint64 max_frames = gint64(priv->last_duration / kFrameNs);  // never more than the last buffer held
  const GstClockTime expected = priv->last_timestamp + priv->last_duration;
  if (expected > time_to_fill_to)
    GST_WARNING_OBJECT(self, "Time going backwards? timestamp = %" G_GUINT64_FORMAT ",  time_to_fill_to = %" G_GUINT64_FORMAT,
                       guint64(expected), guint64(time_to_fill_to));
  // If the end lies before expected, the unsigned difference wraps and the cast makes it negative,
  // which leads to one frame below. With expected at 110 ms, an end at 135 ms gives 25 ms and
  // three frames, an end at 124 ms gives one.
  const gint64 gap = gint64(time_to_fill_to - expected);
  // A gap rounds to the nearest whole frame, halves up; one frame at least.
  gint64 frames = gap > gint64(kFrameNs) ? gint64(std::floor(double(gap) / double(kFrameNs) + 0.5)) : 1;
  if (frames > max_frames) {
    GST_WARNING_OBJECT(self, "Asked to make %" G_GINT64_FORMAT " frames of audio / will only make %" G_GINT64_FORMAT " frames",
                       frames, max_frames);
    frames = max_frames;
  }
  // After a 60 ms buffer, a 50 ms gap asks for five frames, passes the limit above and is cut to
  // two, while a 40 ms gap keeps its four.
  if (frames > kMaxFramesPerGap) {
    GST_WARNING_OBJECT(self, "Extra Sanity Check: Asked to make %" G_GINT64_FORMAT " frames of audio. Only giving out 2",
                       frames);
    frames = kSanityFrames;
  }
  GST_DEBUG_OBJECT(self, "Generating %" G_GINT64_FORMAT " x 10ms worth of audio data", frames);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(frames) * kFrameBytes, nullptr);
  if (!buffer) {
    GST_WARNING_OBJECT(self, "gst_buffer_new_allocate returned %s", gst_flow_get_name(GST_FLOW_ERROR));
    return GST_FLOW_ERROR;
  }
  // Zero frames occur when the last buffer was empty, as the limit is then 0; an empty buffer is
  // still pushed.
  if (frames > 0) {
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    // Newly allocated memory has undefined content; zeroing it means that samples the concealer
    // leaves alone play as silence.
    std::memset(map.data, 0, map.size);
    for (gint64 f = 0; f < frames; ++f) {
      float* frame = reinterpret_cast<float*>(map.data + f * kFrameBytes);
      // Successive calls extend the same run of losses, so the frames have to be made in time
      // order.
      packetloss_doProcess(priv->concealer, &frame, kFsKHz, kFrameMs, 1, true);
    }
    gst_buffer_unmap(buffer, &map);
  }
  GST_DEBUG_OBJECT(self, "Made %" G_GINT64_FORMAT " frames of concealed audio", frames);
  GST_BUFFER_PTS(buffer) = expected;
  GST_BUFFER_DURATION(buffer) = GstClockTime(frames) * kFrameNs;
  // The made audio becomes the last buffer, so a following gap continues from its end. It also
  // sets that gap's limit, which therefore cannot grow until a received buffer is processed: after
  // one made frame, the next gap gets at most one.
  priv->last_timestamp = expected;
  priv->last_duration = GstClockTime(frames) * kFrameNs;
  priv->concealed = TRUE;
  return gst_pad_push(self->srcpad, buffer);
}

// With rank none, autopluggers pass the element over, so a pipeline has to name it.
gboolean plugin_init_vekpacketloss(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekpacketloss", GST_RANK_NONE, VEK_TYPE_PACKETLOSS);
}
