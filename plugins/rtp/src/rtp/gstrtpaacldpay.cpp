// rtpaacldpay: one RTP packet per input buffer, payload copied unchanged.
#include "plugins/rtp/src/rtp/gstrtpaacldpay.h"

#include "plugins/rtp/src/rtp/rtpsimplepayload.h"

struct _GstRtpAACLDPay {
  GstRTPBasePayload parent;
};

G_DEFINE_TYPE(GstRtpAACLDPay, gst_rtp_aacld_pay, GST_TYPE_RTP_BASE_PAYLOAD)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("audio/MP4A-LATM,rate = (int) 90000,bitrate = (int) 64000"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtp, media = (string) audio, payload = (int) [96, 127], clock-rate = (int) [1, MAX ],encoding-name = (string) MP4A-LATM"));

static void gst_rtp_aacld_pay_class_init(GstRtpAACLDPayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "RTP packet payloader", "Codec/Payloader/Network", "Payload-encodes AACLD audio into a RTP packet", "Morlund Telecom");
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->set_caps = rtp_simple_pay_set_caps;
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->handle_buffer = rtp_simple_pay_handle_buffer;
}

static void gst_rtp_aacld_pay_init(GstRtpAACLDPay* self) {
  gst_rtp_base_payload_set_options(GST_RTP_BASE_PAYLOAD(self), "audio", TRUE, "MP4A-LATM", 90000);
}

gboolean gst_rtp_aacld_pay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "rtpaacldpay", GST_RANK_NONE, GST_TYPE_RTP_AACLD_PAY);
}
