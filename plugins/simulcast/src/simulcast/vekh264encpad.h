#pragma once
// VekH264EncPad: one request source pad of vekenc_h264bs with its own H.264 encoder.
//
// The pad negotiates its own output size with its peer (caps query, renegotiated whenever
// downstream asks for reconfiguration), creates its encoder when the size is accepted and
// re-creates it when the size changes (the new encoder starts with an intra picture). Its
// properties are the encoder's settings: creation values take effect at the next encoder
// creation, per-picture values at the next picture. Properties may be set from any thread;
// each picture encodes with one consistent snapshot of them. An upstream "GstForceKeyUnit"
// event makes the pad's next picture intra and goes no further.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_H264ENC_PAD (vek_h264enc_pad_get_type())
G_DECLARE_FINAL_TYPE(VekH264EncPad, vek_h264enc_pad, VEK, H264ENC_PAD, GstPad)

G_END_DECLS

/// Encodes one picture (contiguous aligned I420 at the bin's input size) on this pad, in
/// the bin's streaming thread. An unlinked pad skips the picture and succeeds. On failure
/// the bin's lastFlow holds the flow the pad recorded.
gboolean vek_h264enc_pad_process(VekH264EncPad* pad, const guint8* picture);

/// Destroys the pad's encoder, if any.
void vek_h264enc_pad_free_encoder(VekH264EncPad* pad);

/// Stream events of the bin's input, passed on in stream order: segments, EOS and flushes
/// wait until the pad has started its own stream where they must follow it.
void vek_h264enc_pad_forward_event(VekH264EncPad* pad, GstEvent* event);
