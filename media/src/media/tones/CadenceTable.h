#pragma once
// The ring cadences of the ringer, one list of segments per RingMode value (indexed by the
// mode), and the stored ring burst that every sounding segment loops.
//
// Audio is 16-bit signed mono at 8,000 samples per second. A segment sounds its PCM from the
// start as often as its duration needs, or is silent when it has none; durations are in
// milliseconds (8 samples each), and a segment of duration 0 ends a list.

#include <cstdint>

namespace nuv {
namespace ecc {

struct RingSegment {
  const int16_t* pcm;  // null: silence
  unsigned pcmLength;  // samples
  unsigned durationMs;
};

/// Number of ring modes, and so of cadences.
constexpr int kRingModeCount = 10;

/// CadenceTable[mode] is the mode's segment list, ended by a segment of duration 0.
extern const RingSegment* const CadenceTable[kRingModeCount];

/// The ring burst: 480 samples (60 ms), of which samples 3 to 203 carry about 25 ms of 700 Hz
/// with a strong 2,100 Hz component, peak ±21,884; looped it pulses 16 2/3 times a second.
constexpr unsigned kRing1Length = 480;
extern const int16_t Ring1[kRing1Length];

}  // namespace ecc
}  // namespace nuv
