#pragma once
// rtpaacldpay: AAC-LD audio as "MP4A-LATM"; each input buffer becomes exactly one RTP packet with the marker bit set
// (RFC 3016 payload "MP4A-LATM", 90000 Hz).
#include <gst/rtp/gstrtpbasepayload.h>

G_BEGIN_DECLS

#define GST_TYPE_RTP_AACLD_PAY (gst_rtp_aacld_pay_get_type())
G_DECLARE_FINAL_TYPE(GstRtpAACLDPay, gst_rtp_aacld_pay, GST, RTP_AACLD_PAY, GstRTPBasePayload)

gboolean gst_rtp_aacld_pay_plugin_init(GstPlugin* plugin);

G_END_DECLS
