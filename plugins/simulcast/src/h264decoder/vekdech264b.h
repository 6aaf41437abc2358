#pragma once
// vekdec_h264b: the H.264 decoder element the simulcast decoder bin creates by name. This
// build's stand-in is a bin of GStreamer's "h264parse ! avdec_h264" with:
//   "sink"  H.264 (byte-stream NAL units from the temporal funnel, or any form h264parse takes)
//   "src"   raw I420
//   "width", "height"  the size of the negotiated output, 0 before the first picture
//   "error-state-changed" (gboolean)  TRUE when decoding runs into an error (a warning or
//        error from the decoder, or a picture the decoder marks corrupted), FALSE again at
//        the next picture decoded cleanly; emitted in the thread that notices the change.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_DEC_H264B (vek_dec_h264b_get_type())
G_DECLARE_FINAL_TYPE(VekDecH264B, vek_dec_h264b, VEK, DEC_H264B, GstBin)

G_END_DECLS
