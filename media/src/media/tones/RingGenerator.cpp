/*
 * Produces a cadence as PCM piece by piece. The place is kept in segment_ and in samplesLeft_, the
 * samples still due in that segment, and Read() moves both on, so successive buffers join without
 * a gap. A missing or empty cadence sets finished_, which keeps Read() from touching segments_.
 * Nothing here locks, so calls on one generator must not overlap.
 */
#include "media/src/media/tones/RingGenerator.h"

#include <algorithm>
#include <cstring>

#include "media/src/media/tones/CadenceTable.h"
#include "media/src/media/tones/SampleScale.h"

namespace nuv {
namespace ecc {

namespace {

constexpr unsigned kSamplesPerMs = 8;

// A mode outside the table gives null, which segmentCount counts as empty, so it is silent instead
// of reading past the table.
const RingSegment* cadenceOf(RingMode::Mode mode) {
  const int index = static_cast<int>(mode);
  return index >= 0 && index < kRingModeCount ? CadenceTable[index] : nullptr;
}

int segmentCount(const RingSegment* segments) {
  int count = 0;
  while (segments != nullptr && segments[count].durationMs != 0) ++count;
  return count;
}

}  // namespace

RingGenerator::RingGenerator(RingMode::Mode mode, bool once, int scalePercent)
    : segments_(cadenceOf(mode)), mode_(mode), once_(once), scalePercent_(scalePercent) {
  if (segmentCount(segments_) == 0) {
    finished_ = true;
    return;
  }
  samplesLeft_ = segments_[0].durationMs * kSamplesPerMs;
}

void RingGenerator::SetRingMode(RingMode::Mode mode) {
  mode_ = mode;
  segments_ = cadenceOf(mode);
  const int count = segmentCount(segments_);
  if (count == 0) {
    finished_ = true;
    return;
  }
  // Keep the place, but never past the end of the new cadence or of its current segment.
  if (segment_ >= count) {
    segment_ = 0;
    samplesLeft_ = segments_[0].durationMs * kSamplesPerMs;
  }
  // Switching from kInsideRing to kOutsideRing at the very start cuts 8,160 samples to 3,360.
  // Uncapped, the unsigned subtraction in Read() would wrap.
  samplesLeft_ = std::min(samplesLeft_, segments_[segment_].durationMs * kSamplesPerMs);
}

int RingGenerator::Read(void* buffer, int byteCount) {
  // Counts whole samples: a request for 5 bytes yields at most 2 samples, returned as 4.
  const int wanted = byteCount / 2;
  if (finished_ || wanted <= 0 || buffer == nullptr) return 0;
  int16_t* out = static_cast<int16_t*>(buffer);
  int produced = 0;
  while (!finished_ && produced < wanted) {
    const RingSegment& segment = segments_[segment_];
    unsigned chunk = std::min(samplesLeft_, static_cast<unsigned>(wanted - produced));
    if (segment.pcm != nullptr && segment.pcmLength != 0) {
      // Loop the burst: the position runs on from the segment's start.
      const unsigned position =
          (segment.durationMs * kSamplesPerMs - samplesLeft_) % segment.pcmLength;
      // Stops at the end of the burst; the next pass resumes at 0. At position 400 with 200
      // samples wanted, 80 are copied now and 120 after.
      chunk = std::min(chunk, segment.pcmLength - position);
      std::memcpy(out + produced, segment.pcm + position, chunk * sizeof(int16_t));
    } else {
      std::memset(out + produced, 0, chunk * sizeof(int16_t));
    }
    samplesLeft_ -= chunk;
    produced += static_cast<int>(chunk);
    if (samplesLeft_ != 0) continue;

    const bool endedSounding = segment.pcm != nullptr;
    ++segment_;
    if (segments_[segment_].durationMs != 0) {
      samplesLeft_ = segments_[segment_].durationMs * kSamplesPerMs;
      continue;
    }
    // The cadence is over: it starts again unless it plays once or ended with a ring.
    segment_ = 0;
    samplesLeft_ = segments_[0].durationMs * kSamplesPerMs;
    // Ends the loop, so this call may return less than was asked for; later calls return 0.
    if (once_ || endedSounding) finished_ = true;
  }
  scaleSamples(out, static_cast<unsigned>(produced), scalePercent_);
  return produced * 2;
}

}  // namespace ecc
}  // namespace nuv
