// vekrtph224depay: RTP payload out as a sub-buffer, no copy.
#include "plugins/rtp/src/rtp/vekrtph224depay.h"

#include "plugins/rtp/src/rtp/rtpsimplepayload.h"

// Defines a depayloader class that supplies only caps templates and two shared callbacks.
// GstRTPBaseDepayload drives it: it calls set_caps when input caps arrive, process_rtp_packet for
// the RTP packets that follow, and pushes the buffer which that returns. The instance has no state
// of its own, so its init function is empty.
struct _VekRtpH224Depay {
  GstRTPBaseDepayload parent;
};

G_DEFINE_TYPE(VekRtpH224Depay, vek_rtp_h224_depay, GST_TYPE_RTP_BASE_DEPAYLOAD)

static GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/h224"));
// 96 to 127 is RTP's dynamic payload range, so the encoding-name identifies the stream, not the
// number.
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("application/x-rtp, media = (string) application, payload = (int) [96, 127], clock-rate = (int) [1, MAX ], encoding-name = (string) h224"));

static void vek_rtp_h224_depay_class_init(VekRtpH224DepayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "RTP packet depayloader", "Codec/Depayloader/Network", "Extracts H.224 data from RTP packets", "Morlund Telecom");
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->set_caps = rtp_simple_depay_set_caps;
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->process_rtp_packet = rtp_simple_depay_process;
}

static void vek_rtp_h224_depay_init(VekRtpH224Depay* self) {}

gboolean vek_rtp_h224_depay_plugin_init(GstPlugin* plugin) {
  // The marginal rank leaves the element open to autoplugging, behind higher-ranked candidates.
  return gst_element_register(plugin, "vekrtph224depay", GST_RANK_MARGINAL, VEK_TYPE_RTP_H224_DEPAY);
}
