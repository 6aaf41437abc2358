#include "plugins/audio/src/audio/vekaudioconvert.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/rateconv/decimator.h"
#include "plugins/audio/external/audio-kz30/src/rateconv/interpolator.h"
#include "plugins/audio/platform/audio/code/audioio/SampleTypeConverter.h"

GST_DEBUG_CATEGORY_STATIC(vek_audioconvert_debug);
#define GST_CAT_DEFAULT vek_audioconvert_debug

namespace {

constexpr int kScratch = 5760;
constexpr int kBlockMs = 5;

enum { FORMAT_INT16 = 1, FORMAT_FLOAT = 2 };

}  // namespace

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
  int in_rate, out_rate, in_width, out_width, in_format, out_format, in_channels, out_channels;
  GstCaps* in_caps;
  GstCaps* out_caps;
  float in_scratch[kScratch];
  float out_scratch[kScratch];
};

G_DEFINE_TYPE(VekAudioconvert, vek_audioconvert, GST_TYPE_BASE_TRANSFORM)

static gboolean read_side(GstCaps* caps, int& rate, int& width, int& channels) {
  GstStructure* s = gst_caps_get_structure(caps, 0);
  const gchar* format = gst_structure_get_string(s, "format");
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
  channels = 1;
  gst_structure_get_int(s, "channels", &channels);
  if (width != 16 && width != 32) {
    GST_WARNING("wrong width from caps");
    return FALSE;
  }
  return TRUE;
}

static gboolean vek_audioconvert_configure(VekAudioconvert* self, GstCaps* incaps, GstCaps* outcaps) {
  int in_rate, out_rate, in_width, out_width, in_ch, out_ch;
  if (!read_side(incaps, in_rate, in_width, in_ch) || !read_side(outcaps, out_rate, out_width, out_ch)) return FALSE;
  if (in_rate <= 0 || out_rate <= 0 || in_ch < 1 || in_ch > 2 || out_ch < 1 || out_ch > 2) return FALSE;
  const int direction = out_rate < in_rate ? 1 : out_rate > in_rate ? 2 : 0;
  int mode = 0;
  if (direction != 0) {
    const int g = direction == 1 ? in_rate * 10 / out_rate : out_rate * 10 / in_rate;
    switch (g) {
      case 15: mode = 1; break;
      case 20: mode = 2; break;
      case 30: mode = 3; break;
      case 40: mode = 4; break;
      case 60: mode = 5; break;
      default: GST_WARNING_OBJECT(self, "wrong rate_factor"); return FALSE;
    }
  }
  const int block = in_rate / 1000 * kBlockMs;
  // Sizes may be asked before start: the filters then come into being here.
  if (!self->decimator) self->decimator = decimator_create();
  if (!self->interpolator) self->interpolator = interpolator_create();
  if (!self->decimator || !self->interpolator) return FALSE;
  if (direction == 1 && !decimator_init(self->decimator, mode, block)) return FALSE;
  if (direction == 2 && !interpolator_init(self->interpolator, mode, block)) return FALSE;
  self->in_rate = in_rate, self->out_rate = out_rate;
  self->in_width = in_width, self->out_width = out_width;
  self->in_format = in_width == 16 ? FORMAT_INT16 : FORMAT_FLOAT;
  self->out_format = out_width == 16 ? FORMAT_INT16 : FORMAT_FLOAT;
  self->in_channels = in_ch, self->out_channels = out_ch;
  self->direction = direction;
  gst_caps_replace(&self->in_caps, incaps);
  gst_caps_replace(&self->out_caps, outcaps);
  return TRUE;
}

static gboolean vek_audioconvert_start(GstBaseTransform* trans) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  if (!self->decimator) self->decimator = decimator_create();
  if (!self->interpolator) self->interpolator = interpolator_create();
  if (!self->decimator || !self->interpolator) return FALSE;
  decimator_init(self->decimator, 0, 480);
  interpolator_init(self->interpolator, 0, 480);
  return TRUE;
}

static gboolean vek_audioconvert_stop(GstBaseTransform* trans) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  decimator_destroy(self->decimator);
  interpolator_destroy(self->interpolator);
  self->decimator = nullptr;
  self->interpolator = nullptr;
  gst_caps_replace(&self->in_caps, nullptr);
  gst_caps_replace(&self->out_caps, nullptr);
  return TRUE;
}

static GstCaps* vek_audioconvert_transform_caps(GstBaseTransform* trans, GstPadDirection, GstCaps*, GstCaps* filter) {
  GstCaps* all = gst_static_pad_template_get_caps(&src_template);
  if (!filter) return all;
  GstCaps* result = gst_caps_intersect_full(filter, all, GST_CAPS_INTERSECT_FIRST);
  gst_caps_unref(all);
  return result;
}

static gboolean vek_audioconvert_set_caps(GstBaseTransform* trans, GstCaps* incaps, GstCaps* outcaps) {
  GST_INFO_OBJECT(trans, "incaps %p, outcaps %p", static_cast<void*>(incaps), static_cast<void*>(outcaps));
  return vek_audioconvert_configure(VEK_AUDIOCONVERT(trans), incaps, outcaps);
}

static gboolean vek_audioconvert_transform_size(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                                                gsize size, GstCaps* othercaps, gsize* othersize) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  GstCaps* incaps = direction == GST_PAD_SINK ? caps : othercaps;
  GstCaps* outcaps = direction == GST_PAD_SINK ? othercaps : caps;
  if (!self->in_caps || !self->out_caps || !gst_caps_is_equal(incaps, self->in_caps) ||
      !gst_caps_is_equal(outcaps, self->out_caps)) {
    GST_DEBUG_OBJECT(self, "caps are not the set caps, reconfiguring");
    if (!vek_audioconvert_configure(self, incaps, outcaps)) return FALSE;
  }
  // Sizes follow whole milliseconds of the given side.
  const guint in_bytes = guint(self->in_width / 8 * self->in_channels);
  const guint out_bytes = guint(self->out_width / 8 * self->out_channels);
  if (direction == GST_PAD_SINK) {
    const guint ms = guint(size / in_bytes * 1000 / guint(self->in_rate));
    *othersize = gsize(guint(self->out_rate) * ms / 1000 * out_bytes);
  } else {
    const guint ms = guint(size / out_bytes * 1000 / guint(self->out_rate));
    *othersize = gsize(guint(self->in_rate) * ms / 1000 * in_bytes);
  }
  return TRUE;
}

static GstFlowReturn vek_audioconvert_transform(GstBaseTransform* trans, GstBuffer* inbuf, GstBuffer* outbuf) {
  VekAudioconvert* self = VEK_AUDIOCONVERT(trans);
  GstMapInfo in, out;
  if (!gst_buffer_map(inbuf, &in, GST_MAP_READ)) return GST_FLOW_ERROR;
  if (!gst_buffer_map(outbuf, &out, GST_MAP_WRITE)) {
    gst_buffer_unmap(inbuf, &in);
    return GST_FLOW_ERROR;
  }
  const int in_frames = int(in.size / gsize(self->in_width / 8) / gsize(self->in_channels));
  const int out_frames = int(out.size / gsize(self->out_width / 8) / gsize(self->out_channels));
  const int in_ms = in_frames / (self->in_rate / 1000);
  const int in_per_block = self->in_rate / 1000 * kBlockMs;
  const int out_per_block = self->out_rate / 1000 * kBlockMs;
  if (in_ms <= 4)
    GST_WARNING_OBJECT(self, "audioconvert: received a short buffer (%d ms) @ %d ms resolution). Outputting silence.",
                       in_ms, kBlockMs);
  if (in_ms % kBlockMs != 0 || in_ms == 0) {
    GST_WARNING_OBJECT(self,
                       "audioconvert: received an incompatible buffer length (%d ms, %d ms excess @ %d ms resolution). "
                       "Outputting silence.",
                       in_ms, in_ms % kBlockMs, kBlockMs);
    std::memset(out.data, 0, out.size);
    gst_buffer_unmap(inbuf, &in);
    gst_buffer_unmap(outbuf, &out);
    return GST_FLOW_OK;
  }
  // One 5 ms block at a time through the scratch arrays: any buffer length fits them.
  const int blocks = std::min(in_ms / kBlockMs, out_frames / std::max(out_per_block, 1));
  for (int b = 0; b < blocks; ++b) {
    float* mono = self->in_scratch;
    for (int j = 0; j < in_per_block; ++j) {
      const int frame = b * in_per_block + j;
      float v[2] = {0, 0};
      for (int c = 0; c < self->in_channels; ++c) {
        const gsize idx = gsize(frame) * self->in_channels + c;
        if (self->in_format == FORMAT_INT16) {
          gint16 s;
          std::memcpy(&s, in.data + idx * 2, 2);
          v[c] = float(s) / 32767.0f;
        } else {
          std::memcpy(&v[c], in.data + idx * 4, 4);
        }
      }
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
      for (int c = 0; c < self->out_channels; ++c) {
        const gsize idx = gsize(frame) * self->out_channels + c;
        if (self->out_format == FORMAT_INT16) {
          short s;
          SampleTypeConverter::float2short(&dest[j], &s, 1);
          std::memcpy(out.data + idx * 2, &s, 2);
        } else {
          std::memcpy(out.data + idx * 4, &dest[j], 4);
        }
      }
    }
  }
  gst_buffer_unmap(inbuf, &in);
  gst_buffer_unmap(outbuf, &out);
  return GST_FLOW_OK;
}

static void vek_audioconvert_finalize(GObject* object) {
  vek_audioconvert_stop(GST_BASE_TRANSFORM(object));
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
  bt->passthrough_on_same_caps = TRUE;
}

static void vek_audioconvert_init(VekAudioconvert*) {}
