// rtpg7221depay: G.722.1 depayloader; logs into GStreamer's default category.
#include "plugins/rtp/src/rtp/gstrtpg7221depay.h"

#include <gst/rtp/gstrtpbuffer.h>

struct _GstRtpG7221Depay {
  GstRTPBaseDepayload parent;
  gint bitrate;
};

G_DEFINE_TYPE(GstRtpG7221Depay, gst_rtp_g7221_depay, GST_TYPE_RTP_BASE_DEPAYLOAD)

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-adpcm,layout = (string) g7221,rate = (int) 16000,bitrate = (int) { 24000, 32000 },"
                    "channels = (int) 1"));
static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("application/x-rtp, media = (string) \"audio\", payload = (int) [96, 127], bitrate = (int) { "
                    "24000, 32000 },clock-rate = (int) 16000, encoding-name = (string) \"G7221\""));

static gboolean gst_rtp_g7221_depay_set_caps(GstRTPBaseDepayload* depayload, GstCaps* caps) {
  GstRtpG7221Depay* self = GST_RTP_G7221_DEPAY(depayload);
  gint bitrate = 0;
  if (gst_structure_get_int(gst_caps_get_structure(caps, 0), "bitrate", &bitrate)) self->bitrate = bitrate;
  GstCaps* out = gst_static_pad_template_get_caps(&src_template);
  out = gst_caps_make_writable(out);
  gst_structure_fixate_field_nearest_int(gst_caps_get_structure(out, 0), "bitrate", self->bitrate);
  gboolean ok = gst_pad_set_caps(GST_RTP_BASE_DEPAYLOAD_SRCPAD(depayload), out);
  gst_caps_unref(out);
  return ok;
}

static GstBuffer* gst_rtp_g7221_depay_process(GstRTPBaseDepayload* depayload, GstRTPBuffer* rtp) {
  GstRtpG7221Depay* self = GST_RTP_G7221_DEPAY(depayload);
  GST_DEBUG("process : got %d bytes, mark %d ts %u seqn %d", gint(gst_buffer_get_size(rtp->buffer)),
            gst_rtp_buffer_get_marker(rtp), gst_rtp_buffer_get_timestamp(rtp), gst_rtp_buffer_get_seq(rtp));
  guint len = gst_rtp_buffer_get_payload_len(rtp);
  if (len == 0) return nullptr;
  GstBuffer* out = gst_rtp_buffer_get_payload_buffer(rtp);
  if (self->bitrate > 0) GST_BUFFER_DURATION(out) = gint64(len) * 8000000000LL / self->bitrate;
  return out;
}

static void gst_rtp_g7221_depay_class_init(GstRtpG7221DepayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_set_static_metadata(element_class, "RTP packet depayloader", "Codec/Depayloader/Network",
                                        "Extracts G7221 audio from RTP packets", "Morlund Telecom");
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->set_caps = gst_rtp_g7221_depay_set_caps;
  GST_RTP_BASE_DEPAYLOAD_CLASS(klass)->process_rtp_packet = gst_rtp_g7221_depay_process;
}

static void gst_rtp_g7221_depay_init(GstRtpG7221Depay* self) {
  self->bitrate = 32000;
  GST_RTP_BASE_DEPAYLOAD(self)->clock_rate = 16000;
}

gboolean gst_rtp_g7221_depay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "rtpg7221depay", GST_RANK_MARGINAL, GST_TYPE_RTP_G7221_DEPAY);
}
