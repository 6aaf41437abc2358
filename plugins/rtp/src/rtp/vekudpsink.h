#pragma once
// vekudpsink: hands every rendered buffer to the media engine's network stack through the
// "send-buffer" signal, with the socket identifier set in "socket-id". Handlers run on the
// sink's streaming thread; the buffer stays owned by the sink (take a reference to keep it).
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_UDP_SINK (vek_udp_sink_get_type())
G_DECLARE_FINAL_TYPE(VekUdpSink, vek_udp_sink, VEK, UDP_SINK, GstBaseSink)

gboolean vek_udp_sink_plugin_init(GstPlugin* plugin);

G_END_DECLS
