// rtpg7221pay: frame-based G.722.1 payloader.
#include "plugins/rtp/src/rtp/gstrtpg7221pay.h"

struct _GstRtpG7221Pay {
  GstRTPBaseAudioPayload parent;
  gint bitrate;
  gint frame_ms;
};

G_DEFINE_TYPE(GstRtpG7221Pay, gst_rtp_g7221_pay, GST_TYPE_RTP_BASE_AUDIO_PAYLOAD)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-adpcm,layout = (string) g7221,rate = (int) 16000,bitrate = (int) { 24000, 32000 },"
                    "channels = (int) 1"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("application/x-rtp, media = (string) \"audio\", payload = (int) [96, 127], clock-rate = (int) "
                    "16000, encoding-name = (string) \"G7221\""));

void gst_rtp_g7221_set_frame_options(GstRTPBaseAudioPayload* payload, gint bitrate, gint frame_ms) {
  gint frame_size = bitrate / (1000 / frame_ms) / 8;
  gst_rtp_base_audio_payload_set_frame_options(payload, frame_ms, frame_size);
}

static gboolean gst_rtp_g7221_pay_set_caps(GstRTPBasePayload* payload, GstCaps* caps) {
  GstRtpG7221Pay* self = GST_RTP_G7221_PAY(payload);
  gst_rtp_base_payload_set_options(payload, "audio", FALSE, "G7221", 16000);
  gint bitrate = 0;
  if (gst_structure_get_int(gst_caps_get_structure(caps, 0), "bitrate", &bitrate)) self->bitrate = bitrate;
  gboolean ok = gst_rtp_base_payload_set_outcaps(payload, "bitrate", G_TYPE_INT, self->bitrate, NULL);
  gst_rtp_g7221_set_frame_options(GST_RTP_BASE_AUDIO_PAYLOAD(payload), self->bitrate, self->frame_ms);
  return ok;
}

static void gst_rtp_g7221_pay_class_init(GstRtpG7221PayClass* klass) {
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element_class, &sink_template);
  gst_element_class_add_static_pad_template(element_class, &src_template);
  gst_element_class_set_static_metadata(element_class, "RTP packet payloader", "Codec/Payloader/Network",
                                        "Payload-encodes G7221 audio into a RTP packet", "Morlund Telecom");
  GST_RTP_BASE_PAYLOAD_CLASS(klass)->set_caps = gst_rtp_g7221_pay_set_caps;
}

static void gst_rtp_g7221_pay_init(GstRtpG7221Pay* self) {
  GST_RTP_BASE_PAYLOAD(self)->clock_rate = 16000;
  self->bitrate = 32000;
  self->frame_ms = 20;
  gst_rtp_base_audio_payload_set_frame_based(GST_RTP_BASE_AUDIO_PAYLOAD(self));
  gst_rtp_g7221_set_frame_options(GST_RTP_BASE_AUDIO_PAYLOAD(self), 32000, 20);
  // Caps without "bitrate" are accepted (the payloader keeps its 32000), as by intersection.
  GST_PAD_SET_ACCEPT_INTERSECT(GST_RTP_BASE_PAYLOAD_SINKPAD(self));
}

gboolean gst_rtp_g7221_pay_plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "rtpg7221pay", GST_RANK_NONE, GST_TYPE_RTP_G7221_PAY);
}
