// Loudspeaker processor: per loudspeaker channel, the sub-band analysis of exactly what was
// played (sharing the microphone analysis's coefficient pointer, since all analyses advance
// in lockstep), the history buffers the echo compensator uses, and the exception records.
#pragma once

#include <cstdint>

#include "plugins/audio/external/audio-kz30/src/common/kz30_debug.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/analyse.h"
#include "plugins/audio/external/audio-kz30/src/lsexchndl/lsexchndl.h"

namespace kz30 {

constexpr int kLsMaxChannels = 2;
constexpr int kBandBufferFloats = 14720;

struct Ls {
    analyse_state* loadedAnalysis[kLsMaxChannels];
    analyse_state* analysis[kLsMaxChannels];  // output spectrum = the loudspeaker spectrum
    Lsexchndl* loadedRecord[kLsMaxChannels];
    Lsexchndl* record[kLsMaxChannels];
    float* block[kLsMaxChannels];             // this block's 480 loudspeaker samples
    float* delayLine[kLsMaxChannels];         // band histories for the echo compensator
    float loudsGain;
    uint8_t lsGainAdjust;
    int channels;
    int debug;
    Debug12Accumulator debug12;
};

// Null (with an error line, and everything already allocated released) on failure.
Ls* lsprocess_create(int micChannels, int channels);
void lsprocess_init(Ls* ls, int micChannels);
void lsprocess_destroy(Ls* ls, int micChannels);
// Channel c's block = samples + 480 c; prepares each analysis input ring.
void lsprocess_load(Ls* ls, float* samples);
// Analyses each channel's block (in place: the block is pre-emphasised) into its spectrum.
void lsprocess_process(Ls* ls, const float* afir);
void lsprocess_setloudsGain(Ls* ls, float gain);
void lsprocess_setlsGainAdjust(Ls* ls, unsigned on);
void lsprocess_setDebug(Ls* ls, int level);
void lsprocess_status(const Ls* ls);
// Spectrum (768 floats) of loudspeaker channel c.
inline float* lsprocess_spectrum(Ls* ls, int c) { return ls->analysis[c]->fftout; }

}  // namespace kz30
