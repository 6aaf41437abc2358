#pragma once
// Sample generator of the ringer: plays the ring cadence of a RingMode from the stored ring
// burst (CadenceTable), pulled by the PCM player block by block.
//
// Output is 16-bit signed mono at 8 kHz, scaled by a percentage. A cadence that ends with
// silence repeats until the player stops; one that ends with a ring, or any cadence played
// once, finishes after one pass. A finished generator answers every read with 0 bytes, which
// ends the playout. A mode outside the table has no segments and is finished at once.
// Not thread-safe: one player thread reads it.

#include <cstdint>

#include "media/src/media/contract/RingMode.h"

namespace nuv {
namespace ecc {

struct RingSegment;

class RingGenerator {
 public:
  RingGenerator(RingMode::Mode mode, bool once, int scalePercent);

  /// Used from the next Read on.
  void SetScaleFactor(int percent) { scalePercent_ = percent; }
  /// Replaces the cadence but keeps the position in it (as far as the new cadence has one).
  void SetRingMode(RingMode::Mode mode);
  /// Fills up to byteCount / 2 samples; returns the bytes produced (0 once finished).
  int Read(void* buffer, int byteCount);

  bool isFinished() const { return finished_; }

 private:
  const RingSegment* segments_;  // null: no cadence
  RingMode::Mode mode_;
  bool once_;
  int segment_ = 0;
  unsigned samplesLeft_ = 0;
  bool finished_ = false;
  int scalePercent_;
};

}  // namespace ecc
}  // namespace nuv
