#pragma once
// vekstunkeepalive: pushes a 20-byte STUN Binding Indication (RFC 5389, no attributes) at
// once and then every 7 s of pipeline clock time. Built into the plug-in but not registered
// by its entry point; vek_stun_keep_alive_plugin_init registers it on request.
#include <gst/base/gstpushsrc.h>
#include <gmodule.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_STUN_KEEP_ALIVE (vek_stun_keep_alive_get_type())
G_DECLARE_FINAL_TYPE(VekSTUNKeepAlive, vek_stun_keep_alive, VEK, STUN_KEEP_ALIVE, GstPushSrc)

#define STUN_KEEP_ALIVE_INTERVAL (G_GUINT64_CONSTANT(7000000000))

G_MODULE_EXPORT gboolean vek_stun_keep_alive_plugin_init(GstPlugin* plugin);

G_END_DECLS
