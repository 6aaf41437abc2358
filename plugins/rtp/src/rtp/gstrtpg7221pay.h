#pragma once
// rtpg7221pay: G.722.1 frames (RFC 3047 "G7221", 16000 Hz) packed whole into RTP by the base
// audio payloader; frame size follows the negotiated "bitrate" (60 bytes at 24000, 80 at 32000).
#include <gst/rtp/gstrtpbaseaudiopayload.h>

G_BEGIN_DECLS

#define GST_TYPE_RTP_G7221_PAY (gst_rtp_g7221_pay_get_type())
G_DECLARE_FINAL_TYPE(GstRtpG7221Pay, gst_rtp_g7221_pay, GST, RTP_G7221_PAY, GstRTPBaseAudioPayload)

void gst_rtp_g7221_set_frame_options(GstRTPBaseAudioPayload* payload, gint bitrate, gint frame_ms);
gboolean gst_rtp_g7221_pay_plugin_init(GstPlugin* plugin);

G_END_DECLS
