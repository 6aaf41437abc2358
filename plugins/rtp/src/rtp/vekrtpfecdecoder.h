#pragma once
// vekrtpfecdecoder: for every media SSRC switched on through "fec-states" (a GHashTable of
// SSRC -> gboolean, both as GINT_TO_POINTER values), stores media packets, consumes the SSRC's
// FEC packets and pushes a recovered packet (flag VEK_BUFFER_FLAG_FEC_RECOVERED) when a FEC
// packet covers exactly one missing packet. Everything else passes unchanged.
#include <gst/gst.h>

G_BEGIN_DECLS

#define VEK_TYPE_RTP_FEC_DECODER (vek_rtp_fec_decoder_get_type())
G_DECLARE_FINAL_TYPE(VekRtpFecDecoder, vek_rtp_fec_decoder, VEK, RTP_FEC_DECODER, GstElement)

/// Marks a media packet rebuilt from FEC (a custom flag above the core flags).
#define VEK_BUFFER_FLAG_FEC_RECOVERED (GstBufferFlags(GST_BUFFER_FLAG_LAST << 1))

gboolean vek_rtp_fec_decoder_plugin_init(GstPlugin* plugin);

G_END_DECLS
