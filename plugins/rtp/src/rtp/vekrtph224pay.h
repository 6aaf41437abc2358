#pragma once
// vekrtph224pay: H.224 data as "h224"; each input buffer becomes exactly one RTP packet with the marker bit set
// (RFC 4573 payload "h224", 4800 Hz).
#include <gst/rtp/gstrtpbasepayload.h>

G_BEGIN_DECLS

#define VEK_TYPE_RTP_H224_PAY (vek_rtp_h224_pay_get_type())
G_DECLARE_FINAL_TYPE(VekRtpH224Pay, vek_rtp_h224_pay, VEK, RTP_H224_PAY, GstRTPBasePayload)

gboolean vek_rtp_h224_pay_plugin_init(GstPlugin* plugin);

G_END_DECLS
