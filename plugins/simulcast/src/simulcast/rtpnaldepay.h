#pragma once
// Depayloading of the temporal funnel: every RTP packet of a layer carries exactly one NAL
// unit (RFC 6184 single NAL unit mode, what the splitter's per-layer payloaders send), which
// becomes one byte-stream buffer with a start code in front. The packet is validated by
// GStreamer's RTP buffer mapping before any field is read.
#include <gst/gst.h>

#include <cstdint>

#include "plugins/simulcast/src/simulcast/h264nal.h"

namespace vek_simulcast {

struct RtpPacketInfo {
  uint32_t timestamp = 0;
  bool marker = false;
};

/// Reads timestamp and marker of a packet; false when the buffer is not a valid RTP packet.
bool readRtpPacket(GstBuffer* packet, RtpPacketInfo* info);

/// The byte-stream buffer of one packet's NAL unit, with the packet's flags and timestamps
/// and GST_BUFFER_FLAG_MARKER (last unit of the picture) when the RTP marker bit is set; null
/// for every other kind, which `kind` names (an invalid packet reads as kEmpty).
GstBuffer* depayloadNal(GstBuffer* packet, PayloadKind* kind);

}  // namespace vek_simulcast
