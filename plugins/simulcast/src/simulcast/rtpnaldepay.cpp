// One RTP packet to one H.264 byte-stream NAL unit.
#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>

namespace vek_simulcast {

bool readRtpPacket(GstBuffer* packet, RtpPacketInfo* info) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!packet || !gst_rtp_buffer_map(packet, GST_MAP_READ, &rtp)) return false;
  info->timestamp = gst_rtp_buffer_get_timestamp(&rtp);
  info->marker = gst_rtp_buffer_get_marker(&rtp);
  gst_rtp_buffer_unmap(&rtp);
  return true;
}

GstBuffer* depayloadNal(GstBuffer* packet, PayloadKind* kind) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!packet || !gst_rtp_buffer_map(packet, GST_MAP_READ, &rtp)) {
    *kind = PayloadKind::kEmpty;
    return nullptr;
  }
  const auto* payload = static_cast<const uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
  const guint size = gst_rtp_buffer_get_payload_len(&rtp);
  *kind = classifyPayload(payload, size);
  GstBuffer* out = nullptr;
  if (*kind == PayloadKind::kSingleNal) {
    out = gst_buffer_new_allocate(nullptr, size + 4, nullptr);
    GstMapInfo map;
    gst_buffer_map(out, &map, GST_MAP_WRITE);
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    std::memcpy(map.data, kStartCode, 4);
    std::memcpy(map.data + 4, payload, size);
    gst_buffer_unmap(out, &map);
    gst_buffer_copy_into(out, packet, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0, -1);
    if (gst_rtp_buffer_get_marker(&rtp))
      gst_buffer_set_flags(out, GST_BUFFER_FLAG_MARKER);
    else
      gst_buffer_unset_flags(out, GST_BUFFER_FLAG_MARKER);
  }
  gst_rtp_buffer_unmap(&rtp);
  return out;
}

}  // namespace vek_simulcast
