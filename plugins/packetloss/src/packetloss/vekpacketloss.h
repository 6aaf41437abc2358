#pragma once
// vekpacketloss: packet-loss concealment for received call audio (32-bit float, 48 kHz,
// mono). Every buffer of whole 10 ms frames goes through the concealer, which writes it back
// 5 ms late (cross-faded with predicted audio while the stream recovers from a loss). A
// GST_EVENT_GAP after a buffer is filled with up to two or four 10 ms frames of concealment
// audio, stamped where the stream left off, and consumed; a GAP before any buffer is passed on
// so that sinks still preroll. No properties, signals, queries or custom events.
//
// Threading: the chain function and the serialized events run on the upstream streaming
// thread, one at a time; the concealer is touched nowhere else, so the element takes no locks.
#include <gst/gst.h>

#include "plugins/packetloss/concealer/packetloss.h"

G_BEGIN_DECLS

#define VEK_TYPE_PACKETLOSS (vek_packetloss_get_type())
G_DECLARE_FINAL_TYPE(VekPacketLoss, vek_packetloss, VEK, PACKETLOSS, GstElement)

// Registers the element factory "vekpacketloss" (rank none).
gboolean plugin_init_vekpacketloss(GstPlugin* plugin);

// The concealer an element drives (null when it could not be created): for tests.
packetloss_state* vek_packetloss_get_concealer(VekPacketLoss* self);

G_END_DECLS
