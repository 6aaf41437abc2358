#pragma once
// Depayloading of the temporal funnel: RTP packets of RFC 6184's non-interleaved mode become
// H.264 byte-stream buffers, one NAL unit each with a start code in front. Our own sender puts
// one unit into every packet; fragments and aggregates of other payloaders are joined and
// split by a NalAssembler. Every packet is validated by GStreamer's RTP buffer mapping before
// any field is read.
#include <gst/gst.h>

#include <cstdint>
#include <vector>

#include "plugins/simulcast/src/simulcast/nalassembler.h"

namespace vek_simulcast {

struct RtpPacketInfo {
  uint32_t timestamp = 0;
  bool marker = false;
};

/// Reads timestamp and marker of a packet; false when the buffer is not a valid RTP packet.
bool readRtpPacket(GstBuffer* packet, RtpPacketInfo* info);

/// Not thread-safe: one owner feeds the packets in stream order.
class RtpNalDepayloader {
 public:
  /// Appends to `out` (one new reference each) the byte-stream buffers of the units that
  /// `packet` completes. Each carries the flags and timestamps of `packet`, and
  /// GST_BUFFER_FLAG_MARKER (last unit of its picture) when it is the packet's last unit and
  /// the RTP marker bit is set. A buffer that is not valid RTP reads as kEmpty.
  NalVerdict depayload(GstBuffer* packet, std::vector<GstBuffer*>& out);

  /// Forgets open fragmented units (after a flush or a restart).
  void reset() { assembler_.reset(); }
  const NalAssembler::Counters& counters() const { return assembler_.counters(); }

 private:
  NalAssembler assembler_;
  std::vector<NalAssembler::Unit> units_;  // reused between packets
};

}  // namespace vek_simulcast
