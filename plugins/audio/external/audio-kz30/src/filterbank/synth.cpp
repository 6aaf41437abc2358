/*
 * Rebuilds 480 output samples per frame by inverse transforming it, storing the result in a delay
 * line of the last seven frames, and summing seven weighted values per sample before the post
 * filter. The delay line holds 768 rows of seven columns, one column per frame, and both its
 * column and row origins move with each call instead of the data. synth_init must run before the
 * first frame. A newly chosen prototype is used only after synth_loadSfir copies its pointer to
 * sfirLoaded.
 */
#include "plugins/audio/external/audio-kz30/src/filterbank/synth.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/adjust/adjust.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/prototypes48.h"

namespace kz30 {

namespace {
constexpr int kCols = 7;
constexpr int kRows = 768;
}  // namespace

synth_state* synth_create() {
    auto* state = static_cast<synth_state*>(alignedCalloc(sizeof(synth_state)));
    if (state == nullptr) {
        printErr("synth_create: Could not allocate synthese buffer \n");
        return nullptr;
    }
    state->fftst = alignedNew<float>(kCols * kRows);
    if (state->fftst == nullptr) {
        printErr("synth_create: Could not allocate synthese delay line \n");
        alignedFree(state);
        return nullptr;
    }
    return state;
}

void synth_destroy(synth_state* state) {
    if (state == nullptr) {
        return;
    }
    alignedFree(state->fftst);
    alignedFree(state);
}

void synth_init(synth_state* state) {
    state->colIndex = 0;
    state->rowIndex = 0;
    state->postfiltState = 0.0f;
    state->numCols = kCols;
    state->numRows = kRows;
    state->delayLen = kCols * kRows;
    state->synthBuildLen = kSynthBuildLen;
    state->sfir = sfir48 + kSynthBuildLen;
    state->sfirLoaded = state->sfir;
    state->filtertype = 1;
    state->postfiltCoef = -0.8125f;
    state->postfiltGain = 0.5f;
    std::memset(state->fftst, 0, sizeof(float) * kCols * kRows);
}

void synth_setFbPrototypefilt(synth_state* state, int index) {
    if (index != 0 && index != 1) {
        printErr("synth_setFbPrototypefilt: prototype filter index %d is invalid\n", index);
        return;
    }
    state->sfir = sfir48 + kSynthBuildLen * index;
    state->filtertype = index;
    printOut("synth_setFbPrototypefilt: filtertype is set to %d \n", index);
}

void synth_loadSfir(synth_state* state) { state->sfirLoaded = state->sfir; }

void synth_process(synth_state* state, float* frame, float* out) {
    // Overwrites the caller's frame with time samples, 768 times the exact inverse. The size is
    // fixed, so the transform cannot refuse it.
    realIfft_process(frame, state->scratch, 0.0f, kFftReal);
    // Columns are filled downwards, 6, 5, ..., 0, then 6 again, so the new frame replaces the one
    // from seven calls ago and nothing needs clearing.
    int c = (state->colIndex <= 0 ? kCols : state->colIndex) - 1;
    int r = (state->rowIndex + kBlock) % kRows;
    state->colIndex = static_cast<int16_t>(c);
    state->rowIndex = static_cast<int16_t>(r);
    float* line = state->fftst;
    for (int i = 0; i < kRows; ++i) {
        // Storing each frame rotated by its own r lines up the overlap: row r + n holds sample n
        // of this frame and sample (n + 480 a) mod 768 of the frame a calls ago. For n = 0 those
        // are samples 0, 480 and 192 for a = 0, 1 and 2.
        line[((r + i) % kRows) * kCols + c] = frame[i];
    }
    // Column (c + a) mod 7 holds the frame of a cycles ago; rotate the 7 coefficients of each
    // output sample instead of the columns.
    const float* w = state->sfirLoaded;
    // Coefficients are grouped by output sample, seven in a row from newest frame to oldest, so
    // one block reads 7 * 480 = 3360 of them.
    for (int n = 0; n < kBlock; ++n) {
        const float* row = line + ((r + n) % kRows) * kCols;
        const float* coef = w + kCols * n;
        float s = 0.0f;
        for (int a = 0; a < kCols; ++a) {
            int col = c + a;
            // One subtraction is enough, as c + a is at most 12: c = 5 and a = 3 give column 1.
            col -= col >= kCols ? kCols : 0;
            s += coef[a] * row[col];
        }
        out[n] = s;
    }
    // postfiltState carries over between calls, so blocks must be processed in stream order.
    ecpostfilt(out, &state->postfiltState, state->postfiltCoef, state->postfiltGain);
}

void synth_status(const synth_state* state) {
    printOut("\rStatus: synthesis");
    printOut("\r\n   fftst          - %p", static_cast<const void*>(state->fftst));
    printOut("\r\n   filtertype     - %d", state->filtertype);
    printOut("\r\n   synthBuildLen  - %d", state->synthBuildLen);
    printOut("\r\n");
}

}  // namespace kz30
