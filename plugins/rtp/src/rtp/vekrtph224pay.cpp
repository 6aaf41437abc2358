// vekrtph224pay: one RTP packet per input buffer, payload copied unchanged.
#include "plugins/rtp/src/rtp/vekrtph224pay.h"

#include "plugins/rtp/src/rtp/rtpsimplepayload.h"

// Defines a payloader class that supplies caps templates, stream options and two shared callbacks.
// GstRTPBasePayload drives it, passing the input caps to set_caps and each input buffer to
// handle_buffer, and looks after sequence numbers and timestamps. The instance adds no state of
// its own.
struct _VekRtpH224Pay {
  GstRTPBasePayload parent;
};

G_DEFINE_TYPE(VekRtpH224Pay, vek_rtp_h224_pay, GST_TYPE_RTP_BASE_PAYLOAD)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/h224"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtp, media = (string) application, payload = (int) [96, 127], clock-rate = (int) [1, MAX ], encoding-name = (string) h224"));

static void vek_rtp_h224_pay_class_init(VekRtpH224PayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "H224 RTP packet payloader", "Payloader/Network", "Payloads H.224 packets into RTP packets", "Morlund Telecom");
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->set_caps = rtp_simple_pay_set_caps;
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->handle_buffer = rtp_simple_pay_handle_buffer;
}

static void vek_rtp_h224_pay_init(VekRtpH224Pay* self) {
  // TRUE declares the payload number dynamic, in line with the 96 to 127 of the source template.
  // The clock rate of 4800 scales buffer times to RTP timestamps: 20 ms advance them by 96.
  gst_rtp_base_payload_set_options(GST_RTP_BASE_PAYLOAD(self), "application", TRUE, "h224", 4800);
}

gboolean vek_rtp_h224_pay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekrtph224pay", GST_RANK_NONE, VEK_TYPE_RTP_H224_PAY);
}
