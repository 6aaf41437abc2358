// vekrtph224pay: one RTP packet per input buffer, payload copied unchanged.
#include "plugins/rtp/src/rtp/vekrtph224pay.h"

#include <gst/rtp/gstrtpbuffer.h>

struct _VekRtpH224Pay {
  GstRTPBasePayload parent;
};

G_DEFINE_TYPE(VekRtpH224Pay, vek_rtp_h224_pay, GST_TYPE_RTP_BASE_PAYLOAD)

static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/h224"));
static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtp, media = (string) application, payload = (int) [96, 127], clock-rate = (int) [1, MAX ], encoding-name = (string) h224"));

static gboolean vek_rtp_h224_pay_set_caps(GstRTPBasePayload* payload, GstCaps* caps) {
  gst_rtp_base_payload_set_outcaps(payload, NULL);
  return TRUE;
}

static GstFlowReturn vek_rtp_h224_pay_handle_buffer(GstRTPBasePayload* payload, GstBuffer* buffer) {
  gsize size = gst_buffer_get_size(buffer);
  GstBuffer* out = gst_rtp_buffer_new_allocate(guint(size), 0, 0);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  gst_rtp_buffer_map(out, GST_MAP_WRITE, &rtp);
  gst_buffer_extract(buffer, 0, gst_rtp_buffer_get_payload(&rtp), size);
  gst_rtp_buffer_set_marker(&rtp, TRUE);
  gst_rtp_buffer_unmap(&rtp);
  GST_BUFFER_PTS(out) = GST_BUFFER_PTS(buffer);
  GST_BUFFER_DTS(out) = GST_BUFFER_DTS(buffer);
  GST_BUFFER_DURATION(out) = GST_BUFFER_DURATION(buffer);
  gst_buffer_unref(buffer);
  return gst_rtp_base_payload_push(payload, out);
}

static void vek_rtp_h224_pay_class_init(VekRtpH224PayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "H224 RTP packet payloader", "Payloader/Network", "Payloads H.224 packets into RTP packets", "Morlund Telecom");
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->set_caps = vek_rtp_h224_pay_set_caps;
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->handle_buffer = vek_rtp_h224_pay_handle_buffer;
}

static void vek_rtp_h224_pay_init(VekRtpH224Pay* self) {
  gst_rtp_base_payload_set_options(GST_RTP_BASE_PAYLOAD(self), "application", TRUE, "h224", 4800);
}

gboolean vek_rtp_h224_pay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "vekrtph224pay", GST_RANK_NONE, VEK_TYPE_RTP_H224_PAY);
}
