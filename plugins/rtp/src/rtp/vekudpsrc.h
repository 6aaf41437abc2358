#pragma once
// vekudpsrc: the receiving start of every pipeline. The engine injects each received
// datagram with the action signal "receive-buffer" (from any thread; the source takes the
// reference); the streaming thread pushes them downstream in arrival order. The queue is
// capped: beyond VEK_UDP_SRC_MAX_QUEUED buffers the oldest is dropped and counted.
#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_UDP_SRC (vek_udp_src_get_type())
G_DECLARE_FINAL_TYPE(VekUdpSrc, vek_udp_src, VEK, UDP_SRC, GstPushSrc)

#define VEK_UDP_SRC_MAX_QUEUED 1000

gboolean vek_udp_src_plugin_init(GstPlugin* plugin);
/// Buffers dropped because the queue was full (for tests and diagnostics).
guint64 vek_udp_src_get_dropped(VekUdpSrc* self);

G_END_DECLS
