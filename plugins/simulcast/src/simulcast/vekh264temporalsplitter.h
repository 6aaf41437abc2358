#pragma once
// vek_h264temporalsplitter: splits one encoder pad's H.264 byte-stream (one NAL unit per
// buffer) by temporal layer onto request source pads "src_%d" (%d = temporal id), so that
// each layer can travel as its own RTP stream. A unit goes to the pad with the highest id
// not above its own temporal id (3 - nal_ref_idc). When the last unit of a picture passes
// (GST_BUFFER_FLAG_MARKER), every other pad first gets a 6-byte filler unit with the same
// timestamps, so that every layer carries one packet per picture and the receiver's funnel
// can merge them again. Intra requests ("GstForceKeyUnit") travel upstream only from the
// base layer's pad.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_H264_TEMPORAL_SPLITTER (vek_h264_temporal_splitter_get_type())
G_DECLARE_FINAL_TYPE(VekH264TemporalSplitter, vek_h264_temporal_splitter, VEK, H264_TEMPORAL_SPLITTER, GstElement)

G_END_DECLS
