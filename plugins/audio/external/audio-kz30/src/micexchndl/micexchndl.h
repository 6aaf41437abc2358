// Microphone side of exception handling: detects echo that passes the echo compensator (as
// after an echo-path change) by the coherence of the residual with the last ten loudspeaker
// blocks in bins 6..17, and drives the exception gain excgain from 1 towards 0 while it lasts.
#pragma once

#include <cstdint>

#include "plugins/audio/external/audio-kz30/src/lsexchndl/lsexchndl.h"

namespace kz30 {

struct Micexchndl {
    int channels;          // loudspeaker channels, 1 or 2
    float excgain;         // gain handed out
    float micPower;        // smoothed microphone power over the band
    float errPower;        // smoothed residual power over the band
    float noException;     // 1.0 when the last block found no exception
    float smoothedGain;
    short lsIndex;         // snapshot slot of the current block
    float cross[2][kExcHistory][2 * kExcBins];
    uint8_t micexchndl;    // on/off
};

Micexchndl* micexchndl_create();
void micexchndl_destroy(Micexchndl* m);
void micexchndl_init(Micexchndl* m, int channels);
// loaded[c]: channel c's record after this block's lsexchndl_process; X and echo are full
// spectra (bin 0 first).
void micexchndl_process(Lsexchndl** loaded, Micexchndl* m, const float* X, const float* echo);
float micexchndl_getExcgain(const Micexchndl* m);
void micexchndl_set(Micexchndl* m, unsigned on);
void micexchndl_statusMicexchndl(const Micexchndl* m);
inline Micexchndl* micexchndl_load(Micexchndl* m) { return m; }
inline void micexchndl_flush(Micexchndl*) {}

}  // namespace kz30
