// vekaudioconvert: 16-bit integer <-> 32-bit float, mono <-> stereo, and 8/16/32/48 kHz, in
// 5 ms blocks through the rate converter's decimator and interpolator. Stereo input is mixed
// to mono first; stereo output repeats the mono signal. Float to 16 bits saturates.
//
// Buffers need not hold whole blocks (a stock source sends 1024 samples): what is left over
// waits for the next buffer, each output buffer holds the whole blocks that are complete, and
// its timestamp is that of its first sample. A discontinuity, new caps and the end of the
// stream finish a partial block with silence, so no audio is held back; so the element adds at
// most one block (5 ms) of latency.
#pragma once

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS
#define VEK_TYPE_AUDIOCONVERT (vek_audioconvert_get_type())
G_DECLARE_FINAL_TYPE(VekAudioconvert, vek_audioconvert, VEK, AUDIOCONVERT, GstBaseTransform)
G_END_DECLS
