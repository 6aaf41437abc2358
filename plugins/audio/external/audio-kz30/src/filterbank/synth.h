// Sub-band synthesis: one frame of 384 complex bins back to 480 samples (inverse transform,
// periodic extension, 3072-point window, overlap-add with hop 480, de-emphasis).
// Per block: synth_loadSfir, then synth_process. Single-threaded per state.
#pragma once

#include <cstdint>

namespace kz30 {

struct synth_state {
    float* fftst;            // 768 rows x 7 columns, row after row, owned
    int16_t colIndex;        // column of the newest frame
    int16_t rowIndex;        // row at which the newest frame starts
    float postfiltState;     // last output sample of the de-emphasis
    int numCols;             // 7
    int numRows;             // 768
    int delayLen;            // 5376
    int synthBuildLen;       // 3360
    const float* sfir;       // chosen prototype
    int filtertype;          // 0 or 1
    const float* sfirLoaded; // working copy of sfir for this block
    float postfiltCoef;      // -0.8125
    float postfiltGain;      // 0.5
    float scratch[768];
};

synth_state* synth_create();
void synth_destroy(synth_state* state);
void synth_init(synth_state* state);
void synth_setFbPrototypefilt(synth_state* state, int index);
inline synth_state* synth_loadSynth(synth_state* state) { return state; }
inline void synth_loadfftst(synth_state*) {}
inline void synth_flushSynth(synth_state*) {}
void synth_loadSfir(synth_state* state);
// `frame` (768 floats) is used as work space and overwritten; 480 samples go to `out`.
void synth_process(synth_state* state, float* frame, float* out);
void synth_status(const synth_state* state);

}  // namespace kz30
