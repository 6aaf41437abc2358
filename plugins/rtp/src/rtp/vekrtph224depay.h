#pragma once
// vekrtph224depay: H.224 data out of RTP; the output is the RTP payload as a sub-buffer, clock rate from the caps.
#include <gst/rtp/gstrtpbasedepayload.h>

G_BEGIN_DECLS

#define VEK_TYPE_RTP_H224_DEPAY (vek_rtp_h224_depay_get_type())
G_DECLARE_FINAL_TYPE(VekRtpH224Depay, vek_rtp_h224_depay, VEK, RTP_H224_DEPAY, GstRTPBaseDepayload)

gboolean vek_rtp_h224_depay_plugin_init(GstPlugin* plugin);

G_END_DECLS
