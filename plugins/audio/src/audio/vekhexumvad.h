// vekhexumvad: measures the voice level (0-99) of a 48 kHz mono float stream per buffer and
// sends it downstream in a "ZelAudioMetaData" event before the buffer. Only the first 480
// samples of a buffer are measured; shorter buffers are measured as far as they go.
#pragma once

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS
#define VEK_TYPE_HEXUM_VAD (vek_hexum_vad_get_type())
G_DECLARE_FINAL_TYPE(VekHexumVad, vek_hexum_vad, VEK, HEXUM_VAD, GstBaseTransform)
G_END_DECLS
