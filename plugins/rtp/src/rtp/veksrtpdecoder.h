#pragma once
// veksrtpdecoder: checks and decrypts incoming SRTP (or SRTCP, "packet-type" 1) with
// per-SSRC contexts created when a first packet authenticates. Posts the element messages
// "consecutive-authentication-failure" (field "failed-packets") when the failure count reaches
// the threshold, and "replay_detection" for replayed or too old packets. Drops STUN
// keep-alives silently. Bad packets are dropped with GST_FLOW_OK.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_SRTP_DECODER (vek_srtp_decoder_get_type())
G_DECLARE_FINAL_TYPE(VekSRTPDecoder, vek_srtp_decoder, VEK, SRTP_DECODER, GstElement)

gboolean vek_srtp_decoder_plugin_init(GstPlugin* plugin);

G_END_DECLS
