#pragma once
// vekdec_h264simulcastbin: the receiver's decoder for simulcast and temporal-layer H.264.
// Each incoming RTP stream arrives on a request sink pad "sink_%d" and gets a temporal
// container; each resolution (a group of streams) gets a spatial container with a temporal
// funnel and an H.264 decoder ("vekdec_h264b"). One resolution at a time is shown on "src"
// (raw I420), chosen with the action signal "request-decoder".
//
// Application interface (all from the application thread):
//   "set-sink-pad-group" (uint sink id, uint group)  puts a stream into a resolution group
//   "request-decoder" (VekSpatialContainer*)          shows that container's resolution
//   "use-sink-pad-map"                                 group new pads by the recorded groups
// and, after the bin's lock is released, the notifications "on-spatial-decoder-added",
// "on-temporal-to-spatial-link", "on-spatial-decoder-removed" and, from the decoder's
// thread, "on-spatial-decoder-state-changed".
#include <gst/gst.h>

#include "plugins/simulcast/src/simulcast/vekspatialcontainer.h"

G_BEGIN_DECLS

#define VEK_TYPE_H264_SIMULCAST_DEC_BIN (vek_h264_simulcast_dec_bin_get_type())
G_DECLARE_DERIVABLE_TYPE(VekH264SimulcastDecBin, vek_h264_simulcast_dec_bin, VEK, H264_SIMULCAST_DEC_BIN, GstBin)

struct _VekH264SimulcastDecBinClass {
  GstBinClass parent_class;
  /// Class handler of "request-decoder".
  void (*request_resolution)(VekH264SimulcastDecBin* bin, VekSpatialContainer* container);
  /// Class handler of "set-sink-pad-group".
  void (*set_sink_pad_group)(VekH264SimulcastDecBin* bin, guint sink_id, guint group);
};

G_END_DECLS
