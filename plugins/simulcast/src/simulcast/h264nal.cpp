// H.264 NAL unit header reading for the simulcast elements.
#include "plugins/simulcast/src/simulcast/h264nal.h"

namespace vek_simulcast {

// Reads only the leading bytes of a unit and keeps no state. readNalHeader skips the start code
// measured by startCodeLength, while classifyPayload expects its input to begin at the header
// itself.
int startCodeLength(const uint8_t* data, size_t size) {
  if (!data || size == 0) return -1;
  const size_t window = size < 4 ? size : 4;
  size_t zeros = 0;
  while (zeros < window && data[zeros] == 0) ++zeros;
  if (zeros > 0 && zeros < window && data[zeros] == 1) return int(zeros + 1);
  return 0;
}

NalHeader readNalHeader(const uint8_t* data, size_t size) {
  NalHeader h;
  h.startCode = startCodeLength(data, size);
  if (h.startCode < 0) {
    h.result = NalHeaderResult::kEmpty;
    h.startCode = 0;
    return h;
  }
  // A unit of just 00 00 00 01 has startCode 4 and size 4, so there is no data[4] to read.
  if (size_t(h.startCode) >= size) {
    h.result = NalHeaderResult::kNoHeader;
    return h;
  }
  h.header = data[h.startCode];
  h.result = (h.header & 0x80) ? NalHeaderResult::kForbiddenBit : NalHeaderResult::kOk;
  return h;
}

PayloadKind classifyPayload(const uint8_t* payload, size_t size) {
  if (!payload || size == 0) return PayloadKind::kEmpty;
  // Must precede the type checks: 0x7F has a clear forbidden bit and type 31, so it would
  // otherwise pass as kSingleNal.
  if (payload[0] == kFillerHeader) return PayloadKind::kFiller;
  if (payload[0] & 0x80) return PayloadKind::kForbiddenBit;
  const int type = payload[0] & 31;
  if (type == 24) return PayloadKind::kAggregation;
  if (type == 28) return PayloadKind::kFragment;
  if (type >= 25 && type <= 30) return PayloadKind::kUnsupported;
  return PayloadKind::kSingleNal;
}

}  // namespace vek_simulcast
