#pragma once
// vekenc_h264bs: the simulcast H.264 encoder. One I420 input on "sink" is encoded once per
// request source pad "src_%d", each pad at the size its downstream accepts (never larger
// than the input, same aspect ratio), one NAL unit per output buffer, the last unit of a
// picture marked with GST_BUFFER_FLAG_MARKER. Its children (GstChildProxy) are its source
// pads, which carry the per-stream encoder settings as properties (vekh264encpad.h).
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_H264ENCBS (vek_h264encbs_get_type())
G_DECLARE_FINAL_TYPE(VekH264EncBS, vek_h264encbs, VEK, H264ENCBS, GstElement)

G_END_DECLS
