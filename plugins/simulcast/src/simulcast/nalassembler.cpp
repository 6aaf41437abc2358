// Joining and splitting RTP payloads into H.264 NAL units.
#include "plugins/simulcast/src/simulcast/nalassembler.h"

#include <algorithm>

#include "plugins/simulcast/src/simulcast/h264nal.h"

namespace vek_simulcast {

namespace {

// Turns RTP payloads into whole NAL units, keeping at most one open fragmented unit per SSRC
// between calls. push classifies the payload, drops an open unit that a non-fragment interrupts,
// then copies, splits or joins. Because a join relies on consecutive sequence numbers, packets of
// a stream must arrive in order. Refused payloads go through refuse, which counts them.
constexpr uint8_t kForbidden = 0x80;
constexpr uint8_t kFuStart = 0x80;
constexpr uint8_t kFuEnd = 0x40;

}  // namespace

NalVerdict NalAssembler::refuse(NalVerdict verdict) {
  switch (verdict) {
    case NalVerdict::kEmpty: ++counters_.empty; break;
    case NalVerdict::kForbiddenBit: ++counters_.forbidden; break;
    case NalVerdict::kUnsupported: ++counters_.unsupported; break;
    case NalVerdict::kMalformedAggregation: ++counters_.malformedAggregations; break;
    case NalVerdict::kBrokenFragment: ++counters_.brokenFragments; break;
    case NalVerdict::kOversize: ++counters_.oversize; break;
    case NalVerdict::kUnits:
    case NalVerdict::kFiller: break;
  }
  return verdict;
}

std::vector<NalAssembler::OpenUnit>::iterator NalAssembler::findOpen(uint32_t ssrc) {
  return std::find_if(open_.begin(), open_.end(), [ssrc](const OpenUnit& u) { return u.ssrc == ssrc; });
}

NalVerdict NalAssembler::push(const RtpPayloadView& p, std::vector<Unit>& out) {
  const PayloadKind kind = classifyPayload(p.data, p.size);
  if (kind != PayloadKind::kFragment) {
    // Anything else from a stream ends the unit it had open: the unit's end is lost.
    auto it = findOpen(p.ssrc);
    if (it != open_.end()) {
      open_.erase(it);
      // Counted apart from the payload's own verdict: an empty payload that interrupts a unit
      // raises both brokenFragments and empty.
      ++counters_.brokenFragments;
    }
  }
  switch (kind) {
    case PayloadKind::kSingleNal:
      out.push_back(Unit{std::vector<uint8_t>(p.data, p.data + p.size), true});
      return NalVerdict::kUnits;
    case PayloadKind::kFiller: return NalVerdict::kFiller;
    case PayloadKind::kAggregation: return pushAggregation(p, out);
    case PayloadKind::kFragment: return pushFragment(p, out);
    case PayloadKind::kUnsupported: return refuse(NalVerdict::kUnsupported);
    case PayloadKind::kEmpty: return refuse(NalVerdict::kEmpty);
    case PayloadKind::kForbiddenBit: return refuse(NalVerdict::kForbiddenBit);
  }
  return refuse(NalVerdict::kUnsupported);
}

NalVerdict NalAssembler::pushAggregation(const RtpPayloadView& p, std::vector<Unit>& out) {
  // Check every size first: a packet whose sizes do not add up is dropped whole.
  size_t at = 1, units = 0;
  while (at < p.size) {
    if (p.size - at < 2) return refuse(NalVerdict::kMalformedAggregation);
    // The size is big-endian: bytes 01 2C give 300.
    const size_t n = size_t(p.data[at]) << 8 | p.data[at + 1];
    at += 2;
    // Comparing with the bytes left keeps the unit inside the payload, and refusing zero ensures
    // that the header byte read next exists.
    if (n == 0 || n > p.size - at) return refuse(NalVerdict::kMalformedAggregation);
    if (p.data[at] & kForbidden) return refuse(NalVerdict::kForbiddenBit);
    at += n;
    ++units;
  }
  // A lone STAP-A header holds no unit; going on would make out.back() touch an earlier packet's
  // unit or an empty vector.
  if (units == 0) return refuse(NalVerdict::kMalformedAggregation);
  // The first pass has proved every size, so this one needs no checks, and a refused packet leaves
  // out untouched.
  for (at = 1; at < p.size;) {
    const size_t n = size_t(p.data[at]) << 8 | p.data[at + 1];
    at += 2;
    out.push_back(Unit{std::vector<uint8_t>(p.data + at, p.data + at + n), false});
    at += n;
  }
  out.back().endsPacket = true;
  return NalVerdict::kUnits;
}

NalVerdict NalAssembler::pushFragment(const RtpPayloadView& p, std::vector<Unit>& out) {
  auto it = findOpen(p.ssrc);
  // Without both the FU indicator and the FU header the piece cannot be placed, so the stream's
  // open unit is lost with it.
  if (p.size < 2) {
    if (it != open_.end()) open_.erase(it);
    return refuse(NalVerdict::kBrokenFragment);
  }
  const uint8_t fuHeader = p.data[1];
  const uint8_t* piece = p.data + 2;
  const size_t pieceSize = p.size - 2;
  if (fuHeader & kFuStart) {
    NalVerdict verdict = NalVerdict::kUnits;
    if (it != open_.end()) {
      open_.erase(it);  // a new start before the old unit's end
      // Only the old unit is lost. The new fragment is still taken, so this verdict can come back
      // together with a completed unit in out.
      verdict = refuse(NalVerdict::kBrokenFragment);
    }
    // New units are appended at the back, so the front is the oldest. Its loss is only counted,
    // since the verdict describes the current packet.
    if (open_.size() >= kMaxOpenUnits) {
      open_.erase(open_.begin());
      ++counters_.brokenFragments;
    }
    OpenUnit unit;
    unit.ssrc = p.ssrc;
    unit.timestamp = p.timestamp;
    // The cast wraps the sequence number, so 65535 is followed by 0.
    unit.nextSequence = uint16_t(p.sequence + 1);
    unit.bytes.reserve(pieceSize + 1);
    // Rebuilds the original NAL header from the indicator's top three bits and the FU header's
    // type: 0x7C and 0x85 give 0x60 | 0x05 = 0x65.
    unit.bytes.push_back(uint8_t((p.data[0] & 0xE0) | (fuHeader & 0x1F)));
    unit.bytes.insert(unit.bytes.end(), piece, piece + pieceSize);
    if (fuHeader & kFuEnd) {  // start and end in one packet: a whole unit after all
      out.push_back(Unit{std::move(unit.bytes), true});
      return verdict;
    }
    open_.push_back(std::move(unit));
    return verdict;
  }
  if (it == open_.end()) return refuse(NalVerdict::kBrokenFragment);  // its start was lost
  // A repeated fragment fails this test just as a gap does, and the unit's remaining fragments are
  // then refused for lack of an open unit.
  if (it->timestamp != p.timestamp || it->nextSequence != p.sequence) {
    open_.erase(it);
    return refuse(NalVerdict::kBrokenFragment);
  }
  // Tested before the insert, so joining never grows a unit past the limit; exactly kMaxUnitBytes
  // still passes.
  if (it->bytes.size() + pieceSize > kMaxUnitBytes) {
    open_.erase(it);
    return refuse(NalVerdict::kOversize);
  }
  it->bytes.insert(it->bytes.end(), piece, piece + pieceSize);
  it->nextSequence = uint16_t(p.sequence + 1);
  if (fuHeader & kFuEnd) {
    out.push_back(Unit{std::move(it->bytes), true});
    open_.erase(it);
  }
  return NalVerdict::kUnits;
}

}  // namespace vek_simulcast
