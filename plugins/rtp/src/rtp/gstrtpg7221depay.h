#pragma once
// rtpg7221depay: G.722.1 out of RTP ("G7221", 16000 Hz); stamps each output with the
// duration its bytes last at the negotiated "bitrate".
#include <gst/rtp/gstrtpbasedepayload.h>

G_BEGIN_DECLS

#define GST_TYPE_RTP_G7221_DEPAY (gst_rtp_g7221_depay_get_type())
G_DECLARE_FINAL_TYPE(GstRtpG7221Depay, gst_rtp_g7221_depay, GST, RTP_G7221_DEPAY, GstRTPBaseDepayload)

gboolean gst_rtp_g7221_depay_plugin_init(GstPlugin* plugin);

G_END_DECLS
