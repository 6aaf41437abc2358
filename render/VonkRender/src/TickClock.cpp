/*
 * Answers from the replacement source when one is set, else from the monotonic clock cut to 32
 * bits, or 0 if that clock cannot be read.
 */
#include "render/VonkRender/src/TickClock.h"

#include <time.h>

namespace {
std::function<uint32_t()>& source() {
  static std::function<uint32_t()> s;
  return s;
}
}  // namespace

uint32_t GetTickCount() {
  if (source()) return source()();
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SetTickSourceForTesting(std::function<uint32_t()> s) { source() = std::move(s); }
