/*
 * Converts sample format, channel count and rate between two caps, one 5 ms block at a time. Input
 * collects in an adapter; when the base class asks for output, the whole blocks there become mono
 * float, are copied or run through one of two rate filters, and are written in the output format.
 * A running timestamp moves on by the length of each output buffer. New caps, a discontinuity and
 * the end of the stream fill up the remainder with silence, while a flush drops it. In passthrough
 * the base class handles the buffers and the adapter is not used.
 */
#include "plugins/audio/src/audio/vekaudioconvert.h"

#include <gst/audio/audio.h>

#include <gst/base/gstadapter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/interpolator.h"
#include "plugins/audio/platform/audio/code/audioio/SampleTypeConverter.h"

GST_DEBUG_CATEGORY_STATIC(vek_audioconvert_debug);
#define GST_CAT_DEFAULT vek_audioconvert_debug

namespace {

constexpr int kBlockMs = 5;
// 48 * 5 = 240 samples. The scratch buffers hold mono, so the channel count does not enter here.
constexpr int kMaxBlock = 48000 / 1000 * kBlockMs;  // samples of one block at the highest rate

enum { FORMAT_INT16 = 1, FORMAT_FLOAT = 2 };

}  // namespace

// Float is offered at 32 and 48 kHz only, 16-bit integers at all four rates. Both are in native
// byte order, which lets the conversion copy samples without swapping bytes.
#define VEK_AUDIOCONVERT_CAPS                                                                                  \
  "audio/x-raw, format = (string) " GST_AUDIO_NE(F32) ", layout = (string) interleaved, rate = (int) { 32000, " \
  "48000 }, channels = (int) [ 1, 2 ]; audio/x-raw, format = (string) " GST_AUDIO_NE(S16) ", layout = (string) "  \
  "interleaved, rate = (int) { 8000, 16000, 32000, 48000 }, channels = (int) [ 1, 2 ]"

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIOCONVERT_CAPS));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(VEK_AUDIOCONVERT_CAPS));

struct _VekAudioconvert {
  GstBaseTransform parent;
  decimator_state* decimator;
  interpolator_state* interpolator;
  int direction;  // 0 copy, 1 decimate, 2 interpolate
  // Zero until the first caps are accepted; the block size in bytes is then 0 too, which the
  // adapter code checks before dividing.
  int in_rate, out_rate, in_width, out_width, in_format, out_format, in_channels, out_channels;
  GstCaps* in_caps;
  GstCaps* out_caps;
  GstAdapter* adapter;      // input not yet converted: less than a block between buffers
  GstClockTime next_pts;    // timestamp of the first sample in the adapter
  // Holds at most one buffer. While it is set, the adapter contains only whole blocks of the
  // stretch before it.
  GstBuffer* pending;       // input after a discontinuity, taken once the adapter is empty
  gboolean discont;         // the next output buffer starts after a discontinuity
  float in_scratch[kMaxBlock];
  float out_scratch[kMaxBlock];
};

G_DEFINE_TYPE(VekAudioconvert, vek_audioconvert, GST_TYPE_BASE_TRANSFORM)

static gboolean read_side(GstCaps* caps, int& rate, int& width, int& channels) {
  GstStructure* s = gst_caps_get_structure(caps, 0);
  const gchar* format = gst_structure_get_string(s, "format");
  // Any other format leaves the width at 0 and is refused by the check at the end.
  width = 0;
  if (format && !std::strcmp(format, GST_AUDIO_NE(S16))) width = 16;
  if (format && !std::strcmp(format, GST_AUDIO_NE(F32))) width = 32;
  if (!format) {
    GST_WARNING("failed to get width from caps");
    return FALSE;
  }
  if (!gst_structure_get_int(s, "rate", &rate)) {
    GST_WARNING("failed to get rate from caps");
    return FALSE;
  }
  // The channels field is optional: a failed lookup leaves the 1 in place.
  channels = 1;
  gst_structure_get_int(s, "channels", &channels);
  if (width != 16 && width != 32) {
    GST_WARNING("wrong width from caps");
    return FALSE;
  }
  return TRUE;
}

// What a pair of caps asks for; false (with the reason logged) for caps the element refuses.
struct Format {
  int in_rate, out_rate, in_width, out_width, in_channels, out_channels;
  int direction;  // 0 copy, 1 decimate, 2 interpolate
  int mode;       // the rate converter's conversion mode
};

// Reads both caps into `f` and touches no element state, so it can serve size questions as well as
// configuration. On success widths are 16 or 32, rates are positive and channels are 1 or 2, so
// callers may divide by them.
static gboolean parse_format(GstObject* self, GstCaps* incaps, GstCaps* outcaps, Format& f) {
  if (!read_side(incaps, f.in_rate, f.in_width, f.in_channels) ||
      !read_side(outcaps, f.out_rate, f.out_width, f.out_channels))
    return FALSE;
  if (f.in_rate <= 0 || f.out_rate <= 0 || f.in_channels < 1 || f.in_channels > 2 || f.out_channels < 1 ||
      f.out_channels > 2)
    return FALSE;
  f.direction = f.out_rate < f.in_rate ? 1 : f.out_rate > f.in_rate ? 2 : 0;
  f.mode = 0;
  if (f.direction != 0) {
    // The ratio is taken times ten so that 1.5 stays an integer: 48000 to 32000 gives 15, 48000 to
    // 16000 gives 30, 8000 to 48000 gives 60. Every pair of different rates in the pad templates
    // lands on one of the five cases.
    const int g = f.direction == 1 ? f.in_rate * 10 / f.out_rate : f.out_rate * 10 / f.in_rate;
    switch (g) {
      case 15: f.mode = 1; break;
      case 20: f.mode = 2; break;
      case 30: f.mode = 3; break;
      case 40: f.mode = 4; break;
      case 60: f.mode = 5; break;
      default: GST_WARNING_OBJECT(self, "wrong rate_factor"); return FALSE;
    }
  }
  return TRUE;
}

// Bytes of one input block over all channels: 48 kHz stereo float gives 240 * 32 / 8 * 2 = 1920, 8
// kHz mono 16-bit gives 40 * 16 / 8 = 80.
static int in_block_bytes(const VekAudioconvert* self) {
  return self->in_rate / 1000 * kBlockMs * self->in_width / 8 * self->in_channels;
}

static gboolean vek_audioconvert_configure(VekAudioconvert* self, GstCaps* incaps, GstCaps* outcaps) {
  Format f;
  if (!parse_format(GST_OBJECT(self), incaps, outcaps, f)) return FALSE;
  const int block = f.in_rate / 1000 * kBlockMs;
  // Sizes may be asked before start: the filters then come into being here.
  if (!self->decimator) self->decimator = decimator_create();
  if (!self->interpolator) self->interpolator = interpolator_create();
  if (!self->decimator || !self->interpolator) return FALSE;
  // Only the filter for the chosen direction is set up, with the input block length in samples;
  // equal rates need neither.
  if (f.direction == 1 && !decimator_init(self->decimator, f.mode, block)) return FALSE;
  if (f.direction == 2 && !interpolator_init(self->interpolator, f.mode, block)) return FALSE;
  // The fields change only after every check has passed, so refused caps leave the recorded
  // formats as they were.
  self->in_rate = f.in_rate, self->out_rate = f.out_rate;
  self->in_width = f.in_width, self->out_width = f.out_width;
  self->in_format = f.in_width == 16 ? FORMAT_INT16 : FORMAT_FLOAT;
  self->out_format = f.out_width == 16 ? FORMAT_INT16 : FORMAT_FLOAT;
  self->in_channels = f.in_channels, self->out_channels = f.out_channels;
  self->direction = f.direction;
  gst_caps_replace(&self->in_caps, incaps);
  gst_caps_replace(&self->out_caps, outcaps);
  return TRUE;
}

// Drops the adapter's content and the pending buffer unconverted, and marks the next output as a
// discontinuity. The adapter must exist, so this may run only between init and the unref in
// finalize.
static void clear_input(VekAudioconvert* self) {
  gst_adapter_clear(self->adapter);
  gst_buffer_replace(&self->pending, nullptr);
  self->next_pts = GST_CLOCK_TIME_NONE;
  self->discont = TRUE;
}

static gboolean vek_audioconvert_start(GstBaseTransform* trans) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  if (!self->decimator) self->decimator = decimator_create();
  if (!self->interpolator) self->interpolator = interpolator_create();
  if (!self->decimator || !self->interpolator) return FALSE;
  // A neutral setup until the caps are known; configuration then sets the mode and block length
  // for the direction in use.
  decimator_init(self->decimator, 0, 480);
  interpolator_init(self->interpolator, 0, 480);
  clear_input(self);
  return TRUE;
}

static gboolean vek_audioconvert_stop(GstBaseTransform* trans) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  decimator_destroy(self->decimator);
  interpolator_destroy(self->interpolator);
  // The pointers must be cleared: start and configure create a filter only when its pointer is
  // null, and finalize runs this function again.
  self->decimator = nullptr;
  self->interpolator = nullptr;
  gst_caps_replace(&self->in_caps, nullptr);
  gst_caps_replace(&self->out_caps, nullptr);
  clear_input(self);
  return TRUE;
}

// Ignores the caps and direction it is given, since each format in the template can be turned into
// each other one. With a filter, the result keeps the filter's order of preference.
static GstCaps* vek_audioconvert_transform_caps(GstBaseTransform* trans, GstPadDirection, GstCaps*, GstCaps* filter) {
  GstCaps* all = gst_static_pad_template_get_caps(&src_template);
  if (!filter) return all;
  GstCaps* result = gst_caps_intersect_full(filter, all, GST_CAPS_INTERSECT_FIRST);
  gst_caps_unref(all);
  return result;
}

static GstFlowReturn drain(VekAudioconvert* self);

static gboolean vek_audioconvert_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps) {
  GST_INFO_OBJECT(trans, "incaps %p, outcaps %p", static_cast<void*>(incaps), static_cast<void*>(outcaps));
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  // Compares contents, not pointers, so equal caps in a new object also count as a repeat.
  const gboolean same = self->in_caps && self->out_caps && gst_caps_is_equal(incaps, self->in_caps) &&
                        gst_caps_is_equal(outcaps, self->out_caps);
  if (same) return TRUE;  // a repeated caps event: the stream and its filters go on
  // What is left of the old format goes out in it, before the new caps do.
  if (self->in_caps) drain(self);
  return vek_audioconvert_configure(self, incaps, outcaps);
}

static gboolean vek_audioconvert_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                gsize size, GstCaps* othercaps, gsize* othersize) {
  // Worked out from the caps given, without touching the running configuration.
  GstCaps* incaps = direction == GST_PAD_SINK ? caps : othercaps;
  GstCaps* outcaps = direction == GST_PAD_SINK ? othercaps : caps;
  Format f;
  if (!parse_format(GST_OBJECT(trans), incaps, outcaps, f)) return FALSE;
  // Sizes follow whole milliseconds of the given side.
  const guint in_bytes = guint(f.in_width / 8 * f.in_channels);
  const guint out_bytes = guint(f.out_width / 8 * f.out_channels);
  if (direction == GST_PAD_SINK) {
    // Rounds down to whole milliseconds: 1024 samples at 48 kHz count as 21 ms. For 1920 bytes of
    // mono float at 48 kHz, 10 ms, a 16 kHz stereo 16-bit side gives 160 * 4 = 640 bytes. Output
    // buffers do not depend on this; they are sized from whole blocks when taken.
    const guint ms = guint(size / in_bytes * 1000 / guint(f.in_rate));
    *othersize = gsize(guint(f.out_rate) * ms / 1000 * out_bytes);
  } else {
    const guint ms = guint(size / out_bytes * 1000 / guint(f.out_rate));
    *othersize = gsize(guint(f.in_rate) * ms / 1000 * in_bytes);
  }
  return TRUE;
}

// Converts `blocks` whole 5 ms blocks from `in` into `out`, which holds exactly their output.
static void convert_blocks(VekAudioconvert* self, const guint8* in, guint8* out, int blocks) {
  // Going from 48 to 16 kHz, a block is 240 samples in and 80 out. Without a rate change both
  // counts are equal, which the plain copy below relies on.
  const int in_per_block = self->in_rate / 1000 * kBlockMs;
  const int out_per_block = self->out_rate / 1000 * kBlockMs;
  for (int b = 0; b < blocks; ++b) {
    float* mono = self->in_scratch;
    for (int j = 0; j < in_per_block; ++j) {
      const int frame = b * in_per_block + j;
      float v[2] = {0, 0};
      for (int c = 0; c < self->in_channels; ++c) {
        const gsize idx = gsize(frame) * self->in_channels + c;
        if (self->in_format == FORMAT_INT16) {
          gint16 s;
          // Copied bytewise because a pointer into the adapter need not be aligned for the sample
          // type.
          std::memcpy(&s, in + idx * 2, 2);
          v[c] = float(s) / 32767.0f;
        } else {
          std::memcpy(&v[c], in + idx * 4, 4);
        }
      }
      // Averaging rather than adding keeps two full-scale channels within full scale.
      mono[j] = self->in_channels == 2 ? (v[0] + v[1]) / 2 : v[0];
    }
    float* dest = self->out_scratch;
    if (self->direction == 0)
      std::memcpy(dest, mono, sizeof(float) * gsize(in_per_block));
    else if (self->direction == 1)
      decimator_process(self->decimator, mono, dest);
    else
      interpolator_process(self->interpolator, mono, dest);
    for (int j = 0; j < out_per_block; ++j) {
      const int frame = b * out_per_block + j;
      // Each output channel gets the same mono sample.
      for (int c = 0; c < self->out_channels; ++c) {
        const gsize idx = gsize(frame) * self->out_channels + c;
        if (self->out_format == FORMAT_INT16) {
          short s;
          SampleTypeConverter::float2short(&dest[j], &s, 1);
          std::memcpy(out + idx * 2, &s, 2);
        } else {
          std::memcpy(out + idx * 4, &dest[j], 4);
        }
      }
    }
  }
}

// One output buffer of every whole block in the adapter; null when there is none.
static GstBuffer* take_blocks(VekAudioconvert* self) {
  const gsize block_bytes = gsize(in_block_bytes(self));
  // Mono float at 48 kHz has blocks of 960 bytes. A buffer of 1024 samples is 4096 bytes: 4 blocks
  // go out as 20 ms and 256 bytes stay. With the next such buffer there are 4352 bytes, again 4
  // blocks, and 512 stay.
  const int blocks = block_bytes ? int(gst_adapter_available(self->adapter) / block_bytes) : 0;
  if (blocks == 0) return nullptr;
  const gsize in_size = gsize(blocks) * block_bytes;
  const gsize out_size =
      gsize(blocks) * gsize(self->out_rate / 1000 * kBlockMs) * gsize(self->out_width / 8 * self->out_channels);
  GstBuffer* out = gst_buffer_new_allocate(nullptr, out_size, nullptr);
  GstMapInfo map;
  gst_buffer_map(out, &map, GST_MAP_WRITE);
  // The mapped pointer is valid only until the unmap, so the conversion comes first and the bytes
  // are flushed last.
  convert_blocks(self, static_cast<const guint8*>(gst_adapter_map(self->adapter, in_size)), map.data, blocks);
  gst_adapter_unmap(self->adapter);
  gst_adapter_flush(self->adapter, in_size);
  gst_buffer_unmap(out, &map);
  const GstClockTime duration = GstClockTime(blocks) * kBlockMs * GST_MSECOND;
  GST_BUFFER_PTS(out) = self->next_pts;
  GST_BUFFER_DURATION(out) = duration;
  if (self->discont) GST_BUFFER_FLAG_SET(out, GST_BUFFER_FLAG_DISCONT);
  self->discont = FALSE;
  // Time advances by what was sent, so it stays that of the first sample left in the adapter. An
  // unknown timestamp stays unknown.
  if (GST_CLOCK_TIME_IS_VALID(self->next_pts)) self->next_pts += duration;
  return out;
}

// Completes a partial block with silence, so that it can go out.
static void pad_partial_block(VekAudioconvert* self) {
  const gsize block_bytes = gsize(in_block_bytes(self));
  // With 256 bytes left of a 960-byte block, 704 bytes of silence follow. An empty adapter or one
  // holding whole blocks gets nothing.
  const gsize partial = block_bytes ? gst_adapter_available(self->adapter) % block_bytes : 0;
  if (partial == 0) return;
  GST_DEBUG_OBJECT(self, "finishing a partial block of %" G_GSIZE_FORMAT " bytes with silence", partial);
  GstBuffer* silence = gst_buffer_new_allocate(nullptr, block_bytes - partial, nullptr);
  // Zero bytes are silence in both the 16-bit and the float format.
  gst_buffer_memset(silence, 0, 0, block_bytes - partial);
  gst_adapter_push(self->adapter, silence);
}

// Sends what is held back, a partial block finished with silence (end of stream, new caps).
static GstFlowReturn drain(VekAudioconvert* self) {
  GstBaseTransform* trans = GST_BASE_TRANSFORM(self);
  GstFlowReturn ret = GST_FLOW_OK;
  // Without accepted caps there is no block size, and in passthrough the adapter is not filled.
  if (!self->in_caps || gst_base_transform_is_passthrough(trans)) return ret;
  // Runs at most twice: once for the adapter's content, then once for the pending buffer with its
  // own timestamp. A failed push ends it early, and the clearing below drops whatever is left.
  for (;;) {
    pad_partial_block(self);
    GstBuffer* out = take_blocks(self);
    if (out) ret = gst_pad_push(GST_BASE_TRANSFORM_SRC_PAD(trans), out);
    if (ret != GST_FLOW_OK || !self->pending) break;
    self->next_pts = GST_BUFFER_PTS(self->pending);
    self->discont = TRUE;
    gst_adapter_push(self->adapter, self->pending);
    // The adapter has taken over the reference, so the pointer is cleared without an unref.
    self->pending = nullptr;
  }
  clear_input(self);
  return ret;
}

// Takes over the input's reference and only stores it; conversion happens in generate_output.
static GstFlowReturn vek_audioconvert_submit_input_buffer(GstBaseTransform* trans, gboolean discont,
                                                          GstBuffer* input) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  if (gst_base_transform_is_passthrough(trans))
    return GST_BASE_TRANSFORM_CLASS(vek_audioconvert_parent_class)->submit_input_buffer(trans, discont, input);
  if (gst_adapter_available(self->adapter) == 0) {
    // Only an empty adapter adopts the input's timestamp. Otherwise the running time already
    // belongs to older samples, and the new ones follow on from them.
    self->next_pts = GST_BUFFER_PTS(input);
    gst_adapter_push(self->adapter, input);
  } else if (discont || GST_BUFFER_IS_DISCONT(input)) {
    // The rest of the old stretch goes out first, finished with silence; this buffer follows.
    pad_partial_block(self);
    gst_buffer_replace(&self->pending, nullptr);
    // Kept out of the adapter so that its samples do not join a block with those from before the
    // break, and so that its own timestamp is used.
    self->pending = input;
  } else {
    gst_adapter_push(self->adapter, input);
  }
  return GST_FLOW_OK;
}

static GstFlowReturn vek_audioconvert_generate_output(GstBaseTransform* trans, GstBuffer** outbuf) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  if (gst_base_transform_is_passthrough(trans))
    return GST_BASE_TRANSFORM_CLASS(vek_audioconvert_parent_class)->generate_output(trans, outbuf);
  // The base class calls this again until it gets no buffer. After a discontinuity the first call
  // returns the finished old stretch; the next finds the adapter empty, moves the pending buffer
  // in and converts that. A null buffer with an OK result means that more input is needed.
  for (;;) {
    *outbuf = take_blocks(self);
    if (*outbuf || !self->pending) break;
    self->discont = TRUE;
    self->next_pts = GST_BUFFER_PTS(self->pending);
    gst_adapter_push(self->adapter, self->pending);
    self->pending = nullptr;
  }
  if (!*outbuf && gst_adapter_available(self->adapter) > 0)
    GST_LOG_OBJECT(self, "carrying %" G_GSIZE_FORMAT " bytes over to the next buffer",
                   gst_adapter_available(self->adapter));
  return GST_FLOW_OK;
}

// Never called (generate_output converts); without a transform function the base class would
// take the element for one that passes buffers through unchanged.
static GstFlowReturn vek_audioconvert_transform(GstBaseTransform*, GstBuffer*, GstBuffer*) {
  return GST_FLOW_NOT_SUPPORTED;
}

static gboolean vek_audioconvert_sink_event(GstBaseTransform* trans, GstEvent* event) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  switch (GST_EVENT_TYPE(event)) {
    // Drained before the parent class forwards the event, as pads refuse buffers after the end of
    // the stream.
    case GST_EVENT_EOS: drain(self); break;
    case GST_EVENT_FLUSH_STOP: clear_input(self); break;
    default: break;
  }
  return GST_BASE_TRANSFORM_CLASS(vek_audioconvert_parent_class)->sink_event(trans, event);
}

static gboolean vek_audioconvert_query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* query) {
  // The parent class fills in the upstream latency first; the block is added on top of it.
  const gboolean ok = GST_BASE_TRANSFORM_CLASS(vek_audioconvert_parent_class)->query(trans, direction, query);
  if (ok && direction == GST_PAD_SRC && GST_QUERY_TYPE(query) == GST_QUERY_LATENCY &&
      !gst_base_transform_is_passthrough(trans)) {
    // A block waits for its last sample, which may come with the next buffer.
    gboolean live = FALSE;
    GstClockTime min = 0, max = GST_CLOCK_TIME_NONE;
    gst_query_parse_latency(query, &live, &min, &max);
    const GstClockTime block = kBlockMs * GST_MSECOND;
    // A minimum of 20 ms becomes 25 ms. An unlimited maximum is left alone, since adding to the
    // "none" value would turn it into a wrong finite time.
    gst_query_set_latency(query, live, min + block, GST_CLOCK_TIME_IS_VALID(max) ? max + block : max);
  }
  return ok;
}

static void vek_audioconvert_finalize(GObject* object) {
  // Comes before the unref because stopping also clears the adapter.
  vek_audioconvert_stop(GST_BASE_TRANSFORM(object));
  g_object_unref(VEK_AUDIOCONVERT(object)->adapter);
  G_OBJECT_CLASS(vek_audioconvert_parent_class)->finalize(object);
}

static void vek_audioconvert_class_init(VekAudioconvertClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vek_audioconvert_debug, "vek_audioconvert", 0, "VEK audio resampling and conversion element");
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBaseTransformClass* bt = GST_BASE_TRANSFORM_CLASS(klass);
  G_OBJECT_CLASS(klass)->finalize = vek_audioconvert_finalize;
  gst_element_class_set_static_metadata(element_class, "MORLUND TELECOM Audio Converter and Resampler",
                                        "Processing/Audio",
                                        "Converting and Resampling to and from 48, 16 and 8 KHz, int and float",
                                        "Sprocall audio team");
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  bt->start = GST_DEBUG_FUNCPTR(vek_audioconvert_start);
  bt->stop = GST_DEBUG_FUNCPTR(vek_audioconvert_stop);
  bt->set_caps = GST_DEBUG_FUNCPTR(vek_audioconvert_set_caps);
  bt->transform_caps = GST_DEBUG_FUNCPTR(vek_audioconvert_transform_caps);
  bt->transform_size = GST_DEBUG_FUNCPTR(vek_audioconvert_transform_size);
  bt->transform = GST_DEBUG_FUNCPTR(vek_audioconvert_transform);
  bt->submit_input_buffer = GST_DEBUG_FUNCPTR(vek_audioconvert_submit_input_buffer);
  bt->generate_output = GST_DEBUG_FUNCPTR(vek_audioconvert_generate_output);
  bt->sink_event = GST_DEBUG_FUNCPTR(vek_audioconvert_sink_event);
  bt->query = GST_DEBUG_FUNCPTR(vek_audioconvert_query);
  // Equal caps on both sides switch the base class to passthrough, which the input, output, drain
  // and latency functions each test for.
  bt->passthrough_on_same_caps = TRUE;
}

static void vek_audioconvert_init(VekAudioconvert* self) {
  // The adapter lives from here to finalize, across any number of starts and stops; the filters
  // are created later, on start or with the first caps.
  self->adapter = gst_adapter_new();
  self->next_pts = GST_CLOCK_TIME_NONE;
  self->pending = nullptr;
  self->discont = TRUE;
}
