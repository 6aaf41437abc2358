// vekdetect: a pass-through probe writing one line per buffer (counter, offset, running time
// and timestamp in ms, or RTP sequence number, payload length, running time and RTP
// timestamp) to a log file, and the buffer bytes to a data file.
#pragma once

#include <gst/base/gstbasetransform.h>

G_BEGIN_DECLS
#define VEK_TYPE_DETECT (vek_detect_get_type())
G_DECLARE_FINAL_TYPE(VekDetect, vek_detect, VEK, DETECT, GstBaseTransform)
G_END_DECLS
