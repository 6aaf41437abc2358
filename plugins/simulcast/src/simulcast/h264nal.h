#pragma once
// H.264 NAL units as the simulcast elements carry them: one unit per buffer, in byte-stream
// form (start code, then the NAL header byte) on the sending side, and one unit per RTP
// payload (RFC 6184 single NAL unit packets) on the receiving side.
//
//   NAL header byte:  +---------------+
//                     |0|1|2|3|4|5|6|7|
//                     +-+-+-+-+-+-+-+-+
//                     |F|NRI|  Type   |
//                     +---------------+
//
// The encoder marks temporal layers through NRI: temporal id = 3 - NRI. The temporal
// splitter keeps every layer's stream at one packet per picture with a filler unit of type
// 31 whose header byte is 0x7F. All functions are pure; they read only the bytes given.
#include <cstddef>
#include <cstdint>

namespace vek_simulcast {

/// The filler unit the splitter sends on the other layers' pads: start code, header 0x7F, 08.
constexpr uint8_t kFillerUnit[6] = {0x00, 0x00, 0x00, 0x01, 0x7F, 0x08};
/// First payload byte by which a receiver recognises the filler unit.
constexpr uint8_t kFillerHeader = 0x7F;

/// Length of the start code at the head of `data`: 3 for 00 00 01, 4 for 00 00 00 01, 0 when
/// the unit starts with its header, -1 when there is no byte at all. Reads at most 4 bytes.
int startCodeLength(const uint8_t* data, size_t size);

/// Result of reading the NAL header of a byte-stream unit.
enum class NalHeaderResult {
  kOk,            // header byte present, forbidden bit clear
  kEmpty,         // no byte at all
  kNoHeader,      // a start code and nothing after it
  kForbiddenBit,  // the header's forbidden bit (0x80) is set
};

struct NalHeader {
  NalHeaderResult result = NalHeaderResult::kEmpty;
  int startCode = 0;   // bytes before the header
  uint8_t header = 0;  // the header byte (valid with kOk)
  int temporalId() const { return 3 - ((header >> 5) & 3); }
  int type() const { return header & 31; }
};

/// Reads the header of one byte-stream unit without reading beyond `size`.
NalHeader readNalHeader(const uint8_t* data, size_t size);

/// What a receiver does with one RTP payload.
enum class PayloadKind {
  kSingleNal,    // one NAL unit: emitted with a start code in front
  kFiller,       // the splitter's filler unit: dropped silently
  kAggregation,  // STAP-A (type 24): several whole units
  kFragment,     // FU-A (type 28): a piece of one unit
  kUnsupported,  // STAP-B, MTAP16/24, FU-B, type 30 (interleaved mode): dropped and counted
  kEmpty,        // no payload byte: dropped and counted
  kForbiddenBit, // corrupt header: dropped and counted
};

PayloadKind classifyPayload(const uint8_t* payload, size_t size);

/// RFC 1982 serial-number order of 32-bit RTP timestamps: true when `a` comes before `b`
/// (the distance is taken modulo 2^32, so the order survives wrap-around).
inline bool rtpTimestampBefore(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

}  // namespace vek_simulcast
