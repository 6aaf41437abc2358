// One buffer, one RTP packet: the shared payloader and depayloader steps.
#include "plugins/rtp/src/rtp/rtpsimplepayload.h"

#include <gst/rtp/gstrtpbuffer.h>

gboolean rtp_simple_pay_set_caps(GstRTPBasePayload* payload, GstCaps*) {
  gst_rtp_base_payload_set_outcaps(payload, NULL);
  return TRUE;
}

GstFlowReturn rtp_simple_pay_handle_buffer(GstRTPBasePayload* payload, GstBuffer* buffer) {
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

gboolean rtp_simple_depay_set_caps(GstRTPBaseDepayload* depayload, GstCaps* caps) {
  gint clock_rate = 0;
  if (gst_structure_get_int(gst_caps_get_structure(caps, 0), "clock-rate", &clock_rate))
    depayload->clock_rate = guint(clock_rate);
  GstPad* srcpad = GST_RTP_BASE_DEPAYLOAD_SRCPAD(depayload);
  GstCaps* out = gst_pad_get_pad_template_caps(srcpad);
  gboolean ok = gst_pad_set_caps(srcpad, out);
  gst_caps_unref(out);
  return ok;
}

GstBuffer* rtp_simple_depay_process(GstRTPBaseDepayload*, GstRTPBuffer* rtp) {
  if (gst_rtp_buffer_get_payload_len(rtp) == 0) return nullptr;
  return gst_rtp_buffer_get_payload_buffer(rtp);
}
