#pragma once
// rtpaaclddepay: AAC-LD audio out of RTP; the output is the RTP payload as a sub-buffer, clock rate from the caps.
#include <gst/rtp/gstrtpbasedepayload.h>

G_BEGIN_DECLS

#define GST_TYPE_RTP_AACLD_DEPAY (gst_rtp_aacld_depay_get_type())
G_DECLARE_FINAL_TYPE(GstRtpAACLDDepay, gst_rtp_aacld_depay, GST, RTP_AACLD_DEPAY, GstRTPBaseDepayload)

gboolean gst_rtp_aacld_depay_plugin_init(GstPlugin* plugin);

G_END_DECLS
