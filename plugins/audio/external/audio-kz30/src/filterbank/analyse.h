// Sub-band analysis: each 480-sample block becomes one frame of 384 complex bins of 62.5 Hz
// (768 channels, hop 480, a 4608-sample window over the pre-emphasised signal).
//
// Per block: analyse_loadInbuf and analyse_loadAfir before the block's processing (the
// coefficient pointer is valid for that block and is shared by every analysis that advances
// in lockstep), then analyse_process. Single-threaded per state; no allocation after create.
#pragma once

namespace kz30 {

struct analyse_state {
    int inbufStart;        // write index of the input ring, 0..4607
    float prefiltState;    // last unfiltered input sample
    float* inbuf;          // working pointer to the ring (set by analyse_loadInbuf)
    float* inbufSDRAM;     // 4608 samples after pre-emphasis, owned
    float* fftout;         // 768 floats, 64-byte aligned, owned (mode 1 only)
    const float* afir;     // chosen prototype: start of its doubled copy
    int filtertype;        // prototype pair 0 or 1
    float prefiltCoef;     // -0.8125
    float prefiltGain;     // 2.0
    float scratch[768];    // work area of the transform
};

// Returns null (with an error line) when an allocation fails; mode 1 adds `fftout`.
analyse_state* analyse_create(int mode);
void analyse_destroy(analyse_state* state, int mode);
void analyse_init(analyse_state* state, int mode);
// Index 0 or 1; any other value prints an error and changes nothing.
void analyse_setFbPrototypefilt(analyse_state* state, int index);
void analyse_loadInbuf(analyse_state* state);
const float* analyse_loadAfir(const analyse_state* state);
inline analyse_state* analyse_loadAnalyse(analyse_state* state) { return state; }
// One analysis step: `samples` (480) is pre-emphasised in place; the frame lands in fftout.
void analyse_process(analyse_state* state, float* samples, const float* coef);
inline void analyse_flushAnalyse(analyse_state*, analyse_state*) {}
// fftout *= 1/gain when gain > 1e-7.
void analyse_gainAdjust(analyse_state* state, float gain);
void analyse_updateInbufStart(analyse_state* state, int index);
int analyse_getInbufStart(const analyse_state* state);
void analyse_status(const analyse_state* state);

}  // namespace kz30
