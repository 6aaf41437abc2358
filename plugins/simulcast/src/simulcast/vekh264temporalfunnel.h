#pragma once
// vek_h264temporalfunnel: merges the temporal-layer RTP streams of one resolution (one
// request sink pad "sink%d" per layer) back into one H.264 byte-stream on "src", one NAL
// unit per buffer, the last unit of a picture marked with GST_BUFFER_FLAG_MARKER. Pictures
// go out in RTP timestamp order once every active pad holds a packet of theirs (the
// splitter's fillers see to that); fillers are dropped. The source pad is driven by a task
// of its own.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_H264_TEMPORAL_FUNNEL (vek_h264_temporal_funnel_get_type())
G_DECLARE_FINAL_TYPE(VekH264TemporalFunnel, vek_h264_temporal_funnel, VEK, H264_TEMPORAL_FUNNEL, GstElement)

G_END_DECLS
