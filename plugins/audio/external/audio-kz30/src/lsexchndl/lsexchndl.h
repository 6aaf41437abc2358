// Loudspeaker side of exception handling: per channel, the last ten blocks' low-band power
// (smoothed) and spectra in bins 6..17 (375 to 1062.5 Hz), which the microphone side
// correlates with the echo compensator's residual.
#pragma once

namespace kz30 {

constexpr int kExcBins = 12;  // bins 6..17
constexpr int kExcFirstBin = 6;
constexpr int kExcHistory = 10;

struct Lsexchndl {
    short snapIndex;                             // next snapshot slot
    short powIndex;                              // slot of the newest power value
    float power[kExcHistory];
    float snapshots[kExcHistory][2 * kExcBins];  // complex, interleaved
};

Lsexchndl* lsexchndl_create();
void lsexchndl_destroy(Lsexchndl* r);
void lsexchndl_init(Lsexchndl* r);
// Takes bins 6..17 of the full spectrum, each times `gain`.
void lsexchndl_process(Lsexchndl* r, const float* spectrum, float gain);
inline Lsexchndl* lsexchndl_load(Lsexchndl* r) { return r; }
inline void lsexchndl_flush(Lsexchndl*) {}
// The two halves of lsexchndl_process on an already extracted 12-bin block.
void lsexchndl_dlpow(Lsexchndl* r, const float* bins);
void lsexchndl_shift(Lsexchndl* r, const float* bins);

}  // namespace kz30
