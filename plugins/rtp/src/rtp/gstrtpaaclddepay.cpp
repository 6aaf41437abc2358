// rtpaaclddepay: RTP payload out as a sub-buffer, no copy.
#include "plugins/rtp/src/rtp/gstrtpaaclddepay.h"

#include "plugins/rtp/src/rtp/rtpsimplepayload.h"

struct _GstRtpAACLDDepay {
  GstRTPBaseDepayload parent;
};

G_DEFINE_TYPE(GstRtpAACLDDepay, gst_rtp_aacld_depay, GST_TYPE_RTP_BASE_DEPAYLOAD)

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/MP4A-LATM,rate = (int) 90000,bitrate = (int) 64000"));
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtp, media = (string) audio, bitrate = (int) 64000, payload = (int) [96, 127], clock-rate = (int) [1, MAX ], encoding-name = (string) MP4A-LATM"));

static void gst_rtp_aacld_depay_class_init(GstRtpAACLDDepayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "RTP packet depayloader", "Codec/Depayloader/Network", "Extracts AACLD audio from RTP packets", "Morlund Telecom");
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->set_caps = rtp_simple_depay_set_caps;
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->process_rtp_packet = rtp_simple_depay_process;
}

static void gst_rtp_aacld_depay_init(GstRtpAACLDDepay* self) {}

gboolean gst_rtp_aacld_depay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "rtpaaclddepay", GST_RANK_MARGINAL, GST_TYPE_RTP_AACLD_DEPAY);
}
