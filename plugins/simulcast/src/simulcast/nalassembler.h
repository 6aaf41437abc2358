#pragma once
// H.264 NAL units out of RTP payloads (RFC 6184, non-interleaved mode), for the temporal
// funnel. Our own sender puts one unit into each packet, but a stock payloader (and any peer)
// cuts a unit larger than its MTU into FU-A fragments and may bundle small units into one
// STAP-A packet; both must reach the decoder whole.
//
//   Single NAL unit packet:  [NAL header][NAL payload]                      (types 1-23)
//   STAP-A (type 24):        [STAP-A header]{[16-bit size][NAL unit]}...
//   FU-A (type 28):          [FU indicator F|NRI|28][FU header S|E|R|type][fragment]
//
// A fragmented unit is joined from fragments of one SSRC and one RTP timestamp with
// consecutive sequence numbers; a gap, a fragment without its start, or a unit above
// kMaxUnitBytes drops the unit, never a half of it. The splitter's filler unit (header 0x7F)
// is recognised and dropped. Interleaved-mode packets (STAP-B, MTAP, FU-B) are refused.
//
// Pure and not thread-safe: one owner feeds packets in the order they are released.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vek_simulcast {

/// One RTP packet's payload and the header fields the assembly needs.
struct RtpPayloadView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint32_t ssrc = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  bool marker = false;
};

/// What became of one payload.
enum class NalVerdict {
  kUnits,                 // fine: zero or more units completed (a fragment may still be open)
  kFiller,                // the splitter's filler unit: dropped silently
  kEmpty,                 // no payload byte
  kForbiddenBit,          // a NAL header with the forbidden bit set
  kUnsupported,           // STAP-B, MTAP16/24, FU-B or reserved type 30 (interleaved mode)
  kMalformedAggregation,  // a STAP-A whose sizes do not add up: the whole packet is dropped
  kBrokenFragment,        // a fragment that cannot complete its unit (gap, no start, too short)
  kOversize,              // a fragmented unit above kMaxUnitBytes
};

class NalAssembler {
 public:
  /// Largest unit joined from fragments: far above any coded picture of a call.
  static constexpr size_t kMaxUnitBytes = 4u << 20;
  /// Streams (SSRCs) with an open fragmented unit at a time; the oldest gives way.
  static constexpr size_t kMaxOpenUnits = 8;

  struct Unit {
    std::vector<uint8_t> bytes;  // the NAL unit from its header on, without a start code
    bool endsPacket = false;     // the last unit the payload completed: the marker bit applies
  };

  struct Counters {
    uint64_t empty = 0;
    uint64_t forbidden = 0;
    uint64_t unsupported = 0;
    uint64_t malformedAggregations = 0;
    uint64_t brokenFragments = 0;  // units lost to a gap, a missing start or a missing end
    uint64_t oversize = 0;
  };

  /// Appends the units that `payload` completes to `out`, in stream order.
  NalVerdict push(const RtpPayloadView& payload, std::vector<Unit>& out);

  /// Forgets every open fragmented unit (after a flush or a restart); counters stay.
  void reset() { open_.clear(); }

  const Counters& counters() const { return counters_; }

 private:
  struct OpenUnit {
    uint32_t ssrc = 0;
    uint32_t timestamp = 0;
    uint16_t nextSequence = 0;
    std::vector<uint8_t> bytes;
  };

  NalVerdict pushAggregation(const RtpPayloadView& p, std::vector<Unit>& out);
  NalVerdict pushFragment(const RtpPayloadView& p, std::vector<Unit>& out);
  std::vector<OpenUnit>::iterator findOpen(uint32_t ssrc);
  NalVerdict refuse(NalVerdict verdict);

  std::vector<OpenUnit> open_;  // oldest first
  Counters counters_;
};

}  // namespace vek_simulcast
