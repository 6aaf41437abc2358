/*
 * Holds the cadences as constant data: one burst of samples, lists of segments that loop it or
 * stay silent, and a table from ring mode to list. Readers walk a list up to the first duration of
 * 0, so each list has to close with kEnd. The segment before kEnd matters as well: RingGenerator
 * repeats a cadence that closes with silence, unless asked to play once, but finishes after one
 * that closes with a ring.
 */
#include "media/src/media/tones/CadenceTable.h"

#include "media/src/media/contract/RingMode.h"

namespace nuv {
namespace ecc {

// Samples 3 to 203 are sin(2π·700·t) + 0.5·sin(2π·2100·t), t = (n − 2.5) / 8000 s, scaled so
// that the highest and the lowest sample are +21,884 and −21,884; all other samples are 0.
const int16_t Ring1[kRing1Length] = {
    0, 0, 0,
    13022, 21287, 11523, 14150, 21884, 5926, -18351, -18944, -10251, -17392,
    -20152, 1999, 21329, 15751, 10685, 20283, 15954, -9643, -21849, -12705,
    -12705, -21849, -9643, 15954, 20283, 10685, 15751, 21329, 1999, -20152,
    -17392, -10251, -18944, -18351, 5926, 21884, 14150, 11523, 21287, 13022,
    -13022, -21287, -11523, -14150, -21884, -5926, 18351, 18944, 10251, 17392,
    20152, -1999, -21329, -15751, -10685, -20283, -15954, 9643, 21849, 12705,
    12705, 21849, 9643, -15954, -20283, -10685, -15751, -21329, -1999, 20152,
    17392, 10251, 18944, 18351, -5926, -21884, -14150, -11523, -21287, -13022,
    13022, 21287, 11523, 14150, 21884, 5926, -18351, -18944, -10251, -17392,
    -20152, 1999, 21329, 15751, 10685, 20283, 15954, -9643, -21849, -12705,
    -12705, -21849, -9643, 15954, 20283, 10685, 15751, 21329, 1999, -20152,
    -17392, -10251, -18944, -18351, 5926, 21884, 14150, 11523, 21287, 13022,
    -13022, -21287, -11523, -14150, -21884, -5926, 18351, 18944, 10251, 17392,
    20152, -1999, -21329, -15751, -10685, -20283, -15954, 9643, 21849, 12705,
    12705, 21849, 9643, -15954, -20283, -10685, -15751, -21329, -1999, 20152,
    17392, 10251, 18944, 18351, -5926, -21884, -14150, -11523, -21287, -13022,
    13022, 21287, 11523, 14150, 21884, 5926, -18351, -18944, -10251, -17392,
    -20152, 1999, 21329, 15751, 10685, 20283, 15954, -9643, -21849, -12705,
    -12705, -21849, -9643, 15954, 20283, 10685, 15751, 21329, 1999, -20152,
    -17392, -10251, -18944, -18351, 5926, 21884, 14150, 11523, 21287, 13022,
    -13022,
    // samples 204 to 479: 0
};

namespace {

// The durations used below are multiples of the 60 ms burst, so each ring ends on a whole pass:
// 420 ms is 3,360 samples, or 7 passes of 480. Another duration would cut the last pass short.
constexpr RingSegment ring(unsigned ms) { return RingSegment{Ring1, kRing1Length, ms}; }
// The null pcm is what makes RingGenerator write zeros and not take the segment for a ring when it
// ends.
constexpr RingSegment quiet(unsigned ms) { return RingSegment{nullptr, 0, ms}; }
constexpr RingSegment kEnd = {nullptr, 0, 0};

const RingSegment kInsideRing[] = {ring(1020), quiet(3000), kEnd};
const RingSegment kOutsideRing[] = {ring(420), quiet(200), ring(420), quiet(3000), kEnd};
const RingSegment kFeatureRing[] = {ring(240), quiet(150), ring(120),
                                    quiet(150), ring(360), quiet(3000), kEnd};
// The lists up to kBellcoreDr4 close with 4,000 ms of silence, which makes their rounds 5,980,
// 5,960, 5,900 and 6,020 ms long.
const RingSegment kBellcoreDr1[] = {ring(1980), quiet(4000), kEnd};
const RingSegment kBellcoreDr2[] = {ring(780), quiet(400), ring(780), quiet(4000), kEnd};
const RingSegment kBellcoreDr3[] = {ring(420), quiet(200), ring(300),
                                    quiet(200), ring(780), quiet(4000), kEnd};
const RingSegment kBellcoreDr4[] = {ring(300), quiet(200), ring(1020),
                                    quiet(200), ring(300), quiet(4000), kEnd};
const RingSegment kBellcoreDr5[] = {ring(480), kEnd};  // ends with a ring: plays once
const RingSegment kFlashOnlyRing[] = {kEnd};            // nothing to hear
const RingSegment kPrecedenceRing[] = {ring(1680), quiet(360), kEnd};

}  // namespace

// The entries must stand in the order of the RingMode values. The array size is fixed by
// kRingModeCount, so an entry left out would still compile and leave a null pointer at the end.
const RingSegment* const CadenceTable[kRingModeCount] = {
    kInsideRing,  kOutsideRing, kFeatureRing,   kBellcoreDr1,   kBellcoreDr2,
    kBellcoreDr3, kBellcoreDr4, kBellcoreDr5,   kFlashOnlyRing, kPrecedenceRing,
};

// Compares the count only; the order of the entries is not checked.
static_assert(RingMode::PRECEDENCE_RING + 1 == kRingModeCount, "one cadence per ring mode");

}  // namespace ecc
}  // namespace nuv
