// vekaudioconvert: 16-bit integer <-> 32-bit float, mono <-> stereo, and 8/16/32/48 kHz, in
// 5 ms blocks through the rate converter's decimator and interpolator. Stereo input is mixed
// to mono first; stereo output repeats the mono signal. Float to 16 bits saturates.
#pragma once

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS
#define VEK_TYPE_AUDIOCONVERT (vek_audioconvert_get_type())
G_DECLARE_FINAL_TYPE(VekAudioconvert, vek_audioconvert, VEK, AUDIOCONVERT, GstBaseTransform)
G_END_DECLS
