// RTP packets to H.264 byte-stream NAL units.
#include "plugins/simulcast/src/simulcast/rtpnaldepay.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>

namespace vek_simulcast {

// Maps RTP packets to read their header fields, and turns their payloads into start-code-prefixed
// buffers. depayload passes a view of the mapped packet to assembler_, which holds fragments
// between calls, then wraps each completed unit in a new buffer that the caller must unref.
bool readRtpPacket(GstBuffer* packet, RtpPacketInfo* info) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!packet || !gst_rtp_buffer_map(packet, GST_MAP_READ, &rtp)) return false;
  info->timestamp = gst_rtp_buffer_get_timestamp(&rtp);
  info->marker = gst_rtp_buffer_get_marker(&rtp);
  gst_rtp_buffer_unmap(&rtp);
  return true;
}

NalVerdict RtpNalDepayloader::depayload(GstBuffer* packet, std::vector<GstBuffer*>& out) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // Such a packet never reaches the assembler, so its counters and open units stay as they were.
  if (!packet || !gst_rtp_buffer_map(packet, GST_MAP_READ, &rtp)) return NalVerdict::kEmpty;
  RtpPayloadView view;
  view.data = static_cast<const uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
  view.size = gst_rtp_buffer_get_payload_len(&rtp);
  view.ssrc = gst_rtp_buffer_get_ssrc(&rtp);
  view.sequence = gst_rtp_buffer_get_seq(&rtp);
  view.timestamp = gst_rtp_buffer_get_timestamp(&rtp);
  view.marker = gst_rtp_buffer_get_marker(&rtp);
  units_.clear();
  const NalVerdict verdict = assembler_.push(view, units_);
  // Unmapping here is fine because the units own copies of their bytes.
  gst_rtp_buffer_unmap(&rtp);
  static const uint8_t kStartCode[4] = {0, 0, 0, 1};
  for (const NalAssembler::Unit& unit : units_) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, unit.bytes.size() + 4, nullptr);
    gst_buffer_fill(buffer, 0, kStartCode, 4);
    gst_buffer_fill(buffer, 4, unit.bytes.data(), unit.bytes.size());
    // Copies the packet's flags too, so the marker has to be set or cleared afterwards; otherwise
    // every unit of a marked aggregate would carry it.
    gst_buffer_copy_into(buffer, packet, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS | GST_BUFFER_COPY_TIMESTAMPS), 0,
                         -1);
    if (unit.endsPacket && view.marker)
      gst_buffer_set_flags(buffer, GST_BUFFER_FLAG_MARKER);
    else
      gst_buffer_unset_flags(buffer, GST_BUFFER_FLAG_MARKER);
    out.push_back(buffer);
  }
  return verdict;
}

}  // namespace vek_simulcast
