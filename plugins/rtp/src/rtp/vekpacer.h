#pragma once
// vekpacer: spreads a sending stream to a target "bitrate" (kbit/s): its source-pad task
// sends each buffer only when the previous one would have left at that rate, and skips the
// waits while more than "queue-limit" distinct timestamps are queued. Waits use the pipeline
// clock ("use-clock-id" TRUE) or a timed poll.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_PACER (vek_pacer_get_type())
G_DECLARE_FINAL_TYPE(VekPacer, vek_pacer, VEK, PACER, GstElement)

gboolean vek_pacer_plugin_init(GstPlugin* plugin);

G_END_DECLS
