#pragma once
// vekrtcpdemux: splits compound RTCP by SSRC. For each requested pad "src_<ssrc>", PSFB and
// APP packets aimed at that SSRC leave on it (behind an empty RR when needed), and every RR is
// copied to all requested pads; everything else continues on "src". Reduced-size RTCP
// (RFC 5506, e.g. a PLI alone) is accepted.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_RTCP_DEMUX (vek_rtcp_demux_get_type())
G_DECLARE_FINAL_TYPE(VekRtcpDemux, vek_rtcp_demux, VEK, RTCP_DEMUX, GstElement)

gboolean vek_rtcp_demux_plugin_init(GstPlugin* plugin);

G_END_DECLS
