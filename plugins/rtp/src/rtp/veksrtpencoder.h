#pragma once
// veksrtpencoder: protects outgoing RTP as SRTP (or RTCP as SRTCP, "packet-type" 1) with
// per-SSRC contexts, keyed by the "crypto-settings" string (see veksrtpcommon.h). Answers the
// custom element query "packet-payload-overhead" with the tag length.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_SRTP_ENCODER (vek_srtp_encoder_get_type())
G_DECLARE_FINAL_TYPE(VekSRTPEncoder, vek_srtp_encoder, VEK, SRTP_ENCODER, GstElement)

gboolean vek_srtp_encoder_plugin_init(GstPlugin* plugin);

G_END_DECLS
