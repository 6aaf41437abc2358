#include "platform/mediaengine/RtpTimeline.h"

#include <sys/random.h>
#include <time.h>

namespace Zel {
namespace {

uint32_t randomStart() {
  uint32_t v = 0;
  if (getrandom(&v, sizeof v, 0) != sizeof v) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    v = static_cast<uint32_t>(t.tv_nsec) ^ static_cast<uint32_t>(t.tv_sec);
  }
  return v;
}

}  // namespace

RtpTimeline::RtpTimeline() : start_(randomStart()) {}

void RtpTimeline::begin_chain(int clockRate) {
  std::lock_guard<std::mutex> lock(mutex_);
  clockRate_ = clockRate > 0 ? clockRate : 8000;
  chainPlaced_ = false;
}

uint32_t RtpTimeline::place(uint32_t chainTimestamp, uint64_t durationNs, int64_t nowUs) {
  std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t rate = static_cast<uint64_t>(clockRate_);
  if (!chainPlaced_) {
    uint32_t at = start_;
    if (sent_) {
      // Wrapping at 32 bits is the RTP timestamp's own arithmetic.
      const uint64_t elapsedUs = nowUs > endUs_ ? static_cast<uint64_t>(nowUs - endUs_) : 0;
      at = end_ + static_cast<uint32_t>(elapsedUs * rate / 1000000);
    }
    shift_ = at - chainTimestamp;
    chainPlaced_ = true;
  }
  const uint32_t placed = chainTimestamp + shift_;
  const uint32_t end = placed + static_cast<uint32_t>(durationNs * rate / 1000000000);
  // Packets that repeat a timestamp (the updates of one telephone event) leave the end where it
  // is; only one that reaches past it moves it on, with its sending time.
  if (!sent_ || static_cast<int32_t>(end - end_) > 0) {
    end_ = end;
    endUs_ = nowUs;
  }
  sent_ = true;
  return placed;
}

}  // namespace Zel
