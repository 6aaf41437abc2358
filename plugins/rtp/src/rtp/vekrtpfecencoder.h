#pragma once
// vekrtpfecencoder: forwards every RTP packet unchanged and, when "enabled", adds an RFC 5109
// FEC packet behind each group of up to "max-interval" protected packets. Custom downstream
// events "frame-type-i", "-p", "-long-term", "-super-p" and "-discardable" tell the kind of
// the frame that follows (consumed, not forwarded).
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_RTP_FEC_ENCODER (vek_rtp_fec_encoder_get_type())
G_DECLARE_FINAL_TYPE(VekRtpFecEncoder, vek_rtp_fec_encoder, VEK, RTP_FEC_ENCODER, GstElement)

gboolean vek_rtp_fec_encoder_plugin_init(GstPlugin* plugin);

G_END_DECLS
