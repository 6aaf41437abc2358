/*
 * Wraps libbcg729 as a GStreamer audio encoder element. The base class drives it through the four
 * callbacks set in class_init: start opens a codec channel, set_format fixes the output caps and
 * the 80-sample framing, handle_frame encodes, and stop closes the channel. The channel context
 * carries the codec's history from one frame to the next, so frames must be encoded in stream
 * order on one context between start and stop.
 */
#include "plugins/audio/src/audio/g729/vekg729aenc.h"

// libbcg729's headers declare C functions without a C++ guard.
extern "C" {
#include <bcg729/encoder.h>
}

GST_DEBUG_CATEGORY_STATIC(vek_g729a_enc_debug);
#define GST_CAT_DEFAULT vek_g729a_enc_debug

namespace {
constexpr int kFrameSamples = 80;  // 10 ms at 8 kHz
constexpr int kFrameBytes = 10;    // one G.729 frame
}  // namespace

struct _VekG729AEnc {
  GstAudioEncoder parent;
  bcg729EncoderChannelContextStruct* context;
};

G_DEFINE_TYPE(VekG729AEnc, vek_g729a_enc, GST_TYPE_AUDIO_ENCODER)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) S16LE, layout = (string) interleaved, rate = (int) 8000, "
                    "channels = (int) 1"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/G729, rate = (int) 8000, channels = (int) 1"));

static gboolean vek_g729a_enc_start(GstAudioEncoder* encoder) {
  VekG729AEnc* self = VEK_G729A_ENC(encoder);
  // The 0 keeps the library's own voice detection off. A null context makes start fail, so
  // handle_frame is not reached without a channel.
  self->context = initBcg729EncoderChannel(0);
  return self->context != nullptr;
}

static gboolean vek_g729a_enc_stop(GstAudioEncoder* encoder) {
  VekG729AEnc* self = VEK_G729A_ENC(encoder);
  // Clearing the pointer afterwards lets stop run twice without a double close; the next start
  // begins with fresh codec history.
  if (self->context) closeBcg729EncoderChannel(self->context);
  self->context = nullptr;
  return TRUE;
}

static gboolean vek_g729a_enc_set_format(GstAudioEncoder* encoder, GstAudioInfo*) {
  GstCaps* caps = gst_static_pad_template_get_caps(&src_template);
  gboolean ok = gst_audio_encoder_set_output_format(encoder, caps);
  gst_caps_unref(caps);
  // Whole frames only; the base class holds the rest back until the next buffer.
  gst_audio_encoder_set_frame_samples_min(encoder, kFrameSamples);
  // Equal minimum and maximum plus one frame per call mean a full input is 160 bytes and leaves as
  // one 10-byte packet.
  gst_audio_encoder_set_frame_samples_max(encoder, kFrameSamples);
  gst_audio_encoder_set_frame_max(encoder, 1);
  return ok;
}

static GstFlowReturn vek_g729a_enc_handle_frame(GstAudioEncoder* encoder, GstBuffer* buffer) {
  VekG729AEnc* self = VEK_G729A_ENC(encoder);
  if (!buffer) return GST_FLOW_OK;  // drain: a partial frame is dropped, G.729 has no short frame
  GstMapInfo in;
  if (!gst_buffer_map(buffer, &in, GST_MAP_READ)) return GST_FLOW_ERROR;
  // Samples are two bytes wide, so 160 bytes give frames = 1 and a 10-byte output buffer.
  const gsize frames = in.size / (kFrameSamples * 2);
  GstBuffer* out = gst_buffer_new_allocate(nullptr, frames * kFrameBytes, nullptr);
  GstMapInfo o;
  gst_buffer_map(out, &o, GST_MAP_WRITE);
  gsize written = 0;
  for (gsize f = 0; f < frames; ++f) {
    uint8_t length = 0;
    bcg729Encoder(self->context, reinterpret_cast<const int16_t*>(in.data) + f * kFrameSamples, o.data + written,
                  &length);
    // Advancing by the reported length, not by kFrameBytes, keeps the output contiguous if a frame
    // comes back shorter.
    written += length;
  }
  gst_buffer_unmap(out, &o);
  gst_buffer_unmap(buffer, &in);
  // The allocation was an upper bound; this trims it to the bytes actually produced.
  gst_buffer_set_size(out, written);
  // Passes ownership of out to the base class, which uses the sample count (80 per frame) to
  // advance its timestamps.
  return gst_audio_encoder_finish_frame(encoder, out, static_cast<gint>(frames * kFrameSamples));
}

static void vek_g729a_enc_class_init(VekG729AEncClass* klass) {
  GST_DEBUG_CATEGORY_INIT(vek_g729a_enc_debug, "vekg729aenc", 0, "G.729 Annex A encoder");
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstAudioEncoderClass* encoder_class = GST_AUDIO_ENCODER_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "G.729 Annex A encoder", "Codec/Encoder/Audio",
                                        "Encodes 8 kHz speech as G.729 Annex A (libbcg729)", "Sprocall audio team");
  encoder_class->start = GST_DEBUG_FUNCPTR(vek_g729a_enc_start);
  encoder_class->stop = GST_DEBUG_FUNCPTR(vek_g729a_enc_stop);
  encoder_class->set_format = GST_DEBUG_FUNCPTR(vek_g729a_enc_set_format);
  encoder_class->handle_frame = GST_DEBUG_FUNCPTR(vek_g729a_enc_handle_frame);
}

static void vek_g729a_enc_init(VekG729AEnc* self) { self->context = nullptr; }
