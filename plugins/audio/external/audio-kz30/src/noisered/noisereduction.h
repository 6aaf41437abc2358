// Noise reduction: once per block, one real gain per bin (bins 1..320) for the microphone
// signal after echo compensation, and a comfort-noise spectrum for what the gains remove.
// The gain is the smaller of a noise gain (spectral subtraction against a running noise
// estimate, with a floor) and a non-linear-processing gain that suppresses residual echo by
// comparing the microphone level with the level left after echo compensation.
// Element i of every per-bin array belongs to bin i + 1. Single-threaded per state.
#pragma once

#include <cstdint>

#include "plugins/audio/external/audio-kz30/src/dereverb/dereverb.h"

namespace kz30 {

constexpr int kNrBins = 320;

struct Noired {
    float micLevel[kNrBins];
    float errLevel[kNrBins];
    float echoLevel[kNrBins];
    float noiseLevel[kNrBins];
    float noiseInputLevel[kNrBins];
    float noiseGain[kNrBins];
    float micSum, errSum, echoSum, noiseSum, noiseInputSum;
    float prevNlp[kNrBins];
    float lowGainState, lowPrev2, lowPrev1;
    float hiGainState, hiPrev2, hiPrev1;
    float gainLimit;
    float gainFloor;
    float refLevel;
    float comNoiseAmp;
    int16_t stableCount, stableNeeded, ncntBoot;
    int noiseSeed;
    float levelAlpha;
    float nlpFullGain;
    uint8_t nlp, dereverb, comNoise, noiseRed, nlpSub, nlpHi, fullgNlp, fullgNlpHi, extragain;
    int nlpSubusedEndHi;
    int fullgNlpTransition;
    int debug;
    // Work areas of one block.
    float nlpGain[kNrBins];
    float comfortScratch[kNrBins];
    DereverbView dereverbView;
};

Noired* noisereduction_create();
void noisereduction_destroy(Noired* nr);
void noisereduction_init(Noired* nr, int micChannels);
inline Noired* noisereduction_loadNoired(Noired* nr) { return nr; }
inline float* noisereduction_loadGain(float* g) { return g; }
inline void noisereduction_flushNoired(Noired*) {}
// X, echo: full spectra. G: 320 gains out. C: 320 complex comfort-noise values out.
// Returns 1 when the block was judged noise-only.
int noisereduction_process(const float* X, float excgain, Noired* nr, Dereverb* dereverbState, const float* echo,
                           float* G, float* C, float over, bool enabled, float* dereverbGains);
int noisereduction_noise(float scale, int seed, float floor2, float amplitude, const float* G, const float* noise,
                         float* out, float* scratch);
float noisereduction_measureLevel1(float alpha, float* level, const float* S);
float noisereduction_measureLevel2(float alpha, float* level, const float* S, const float* T);
int noisereduction_checknoise(Noired* nr);
void noisereduction_calcnlpgain(Noired* nr, float excgain, float* nlp, float over);
void noisereduction_calccomfortnoise(Noired* nr, const float* G, float* C, float* scratch);
void noisereduction_status(const Noired* nr);
void noisereduction_ZerodelayStatus(const Noired* nr);

void noisereduction_setNlp(Noired* nr, unsigned on);
void noisereduction_setDereverb(Noired* nr, unsigned on);
void noisereduction_setComNoise(Noired* nr, unsigned on);
void noisereduction_setComNoiseAmp(Noired* nr, float v);
void noisereduction_setNoiseRed(Noired* nr, unsigned on);
void noisereduction_setNlpSub(Noired* nr, unsigned on);
void noisereduction_setNlpHi(Noired* nr, unsigned on);
void noisereduction_setNlpfullg(Noired* nr, unsigned on);
void noisereduction_setNlpfullgHi(Noired* nr, unsigned on);
void noisereduction_setNlpExtragain(Noired* nr, unsigned on);
void noisereduction_setNlpSubusedEndHi(Noired* nr, int v);
void noisereduction_setNlpTransition(Noired* nr, int v);
void noisereduction_setDebug(Noired* nr, int v);
void noisereduction_setNcntBoot(Noired* nr, int v);

}  // namespace kz30
