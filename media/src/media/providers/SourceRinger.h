#pragma once
// The PCM source of a ringer playout: the ring cadence of one mode from RingGenerator, read by
// the PCM player on its own thread. The volume is one atomic store away from the next read.

#include <atomic>

#include "media/src/media/tones/RingGenerator.h"
#include "platform/qdm/Source.h"

namespace nuv {
namespace qdm {

class SourceRinger : public Source {
 public:
  SourceRinger(ecc::RingMode::Mode mode, bool once, int scalePercent)
      : generator_(mode, once, scalePercent), scale_(scalePercent) {}
  /// 0 once a play-once ring has ended.
  int read(void* buffer, int bytes) override {
    generator_.SetScaleFactor(scale_.load());
    return generator_.Read(buffer, bytes);
  }
  void SetScaleFactor(int percent) { scale_ = percent; }

 private:
  ecc::RingGenerator generator_;  // the player's thread only
  std::atomic<int> scale_;
};

}  // namespace qdm
}  // namespace nuv
