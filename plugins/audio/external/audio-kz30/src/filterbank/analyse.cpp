/*
 * Turns a stream of sample blocks into spectra by pre-emphasising each block, writing it into a
 * ring, weighting and folding the ring to 768 values and transforming those in place in fftout.
 * The ring is never shifted; instead the coefficient pointer and the folded result are rotated to
 * match the write index. That index ties the steps together: analyse_loadAfir looks one block
 * ahead of it, so it must run before analyse_process advances it. A state needs analyse_init after
 * analyse_create before its first block.
 */
#include "plugins/audio/external/audio-kz30/src/filterbank/analyse.h"

#include <cstring>

#include "plugins/audio/external/audio-kz30/src/adjust/adjust.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_alloc.h"
#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"
#include "plugins/audio/external/audio-kz30/src/fft/fft.h"
#include "plugins/audio/external/audio-kz30/src/filterbank/prototypes48.h"
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

namespace kz30 {

analyse_state* analyse_create(int mode) {
    auto* state = static_cast<analyse_state*>(alignedCalloc(sizeof(analyse_state)));
    if (state == nullptr) {
        printErr("analyse_create: Could not allocate analysis struct\n");
        return nullptr;
    }
    state->inbufSDRAM = alignedNew<float>(kAnalysisLength);
    if (state->inbufSDRAM == nullptr) {
        printErr("analyse_create: Could not allocate analysis inbuf\n");
        alignedFree(state);
        return nullptr;
    }
    if (mode == 1) {
        state->fftout = alignedNew<float>(kFftReal);
        if (state->fftout == nullptr) {
            printErr("analyse_create: Could not allocate analysis fftout in iram\n");
            alignedFree(state->inbufSDRAM);
            alignedFree(state);
            return nullptr;
        }
    }
    return state;
}

// The mode must be the one given to analyse_create: with another value the fftout of a mode 1
// state is not freed.
void analyse_destroy(analyse_state* state, int mode) {
    if (state == nullptr) {
        return;
    }
    if (mode == 1) {
        alignedFree(state->fftout);
    }
    alignedFree(state->inbufSDRAM);
    alignedFree(state);
}

void analyse_init(analyse_state* state, int mode) {
    state->filtertype = 1;
    state->afir = afir48 + 2 * kAnalysisLength;
    state->prefiltCoef = -0.8125f;
    state->prefiltGain = 2.0f;
    state->inbufStart = 0;
    state->prefiltState = 0.0f;
    state->inbuf = state->inbufSDRAM;
    std::memset(state->inbufSDRAM, 0, sizeof(float) * kAnalysisLength);
    if (mode == 1) {
        std::memset(state->fftout, 0, sizeof(float) * kFftReal);
    }
}

void analyse_setFbPrototypefilt(analyse_state* state, int index) {
    if (index != 0 && index != 1) {
        printErr("analyse_setFbPrototypefilt: prototype filter index %d is invalid\n", index);
        return;
    }
    // Only the coefficient pointer moves; the ring keeps its samples, and the new prototype takes
    // effect with the next analyse_loadAfir.
    state->afir = afir48 + 2 * kAnalysisLength * index;
    state->filtertype = index;
    printOut("analyse_setFbPrototypefilt: filtertype is set to %d\n", index);
}

void analyse_loadInbuf(analyse_state* state) { state->inbuf = state->inbufSDRAM; }

const float* analyse_loadAfir(const analyse_state* state) {
    // Starting d entries before the second copy pairs ring position d, the oldest sample once the
    // block is written, with h[0]. For inbufStart = 4320, d = 4800 mod 4608 = 192 and the pointer
    // is afir + 4416, so position 192 reads afir[4608], the first entry of the second copy. The
    // doubled table lets the fold read 4608 coefficients in a row without wrapping.
    return state->afir + kAnalysisLength - ((state->inbufStart + kBlock) % kAnalysisLength);
}

void analyse_process(analyse_state* state, float* samples, const float* coef) {
    ecprefilt(samples, &state->prefiltState, state->prefiltCoef, state->prefiltGain);
    float* ring = state->inbuf;
    int start = state->inbufStart;
    // 4608 is not a multiple of 480, so a block can straddle the ring's end: from start 4320, 288
    // samples fit and the other 192 go to the front.
    int first = kAnalysisLength - start < kBlock ? kAnalysisLength - start : kBlock;
    std::memcpy(ring + start, samples, sizeof(float) * first);
    std::memcpy(ring, samples + first, sizeof(float) * (kBlock - first));
    int d = (start + kBlock) % kAnalysisLength;
    state->inbufStart = d;
    // Ring position m pairs with h[(m - d) mod 4608]; the fold of position n lands at
    // (n - d) mod 768, which puts the oldest sample of the window first.
    float* u = state->scratch;
    kernels().fold6(ring, coef, u);
    // With d = 192, u[192..767] goes to the front of out and u[0..191] behind it. This copy must
    // precede the transform, which reuses the same scratch as work space. It also needs a mode 1
    // state, as fftout is the target.
    int rot = d % kFftReal;
    float* out = state->fftout;
    std::memcpy(out, u + rot, sizeof(float) * (kFftReal - rot));
    std::memcpy(out + kFftReal - rot, u, sizeof(float) * rot);
    realfft_process(out, state->scratch, kFftReal);
}

void analyse_gainAdjust(analyse_state* state, float gain) {
    // A gain of 1e-7 or less, or NaN, leaves the frame unchanged instead of blowing it up; a gain
    // of 4 scales it by 0.25.
    float factor = gain > 1e-7f ? 1.0f / gain : 1.0f;
    for (int i = 0; i < kFftReal; ++i) {
        state->fftout[i] *= factor;
    }
}

// The index must lie in 0..4607, because analyse_process uses it directly as the write position.
void analyse_updateInbufStart(analyse_state* state, int index) { state->inbufStart = index; }

int analyse_getInbufStart(const analyse_state* state) { return state->inbufStart; }

void analyse_status(const analyse_state* state) {
    printOut("\rStatus: analyse");
    printOut("\r\n   inbufSDRAM     - %p", static_cast<const void*>(state->inbufSDRAM));
    printOut("\r\n   fftout         - %p", static_cast<const void*>(state->fftout));
    printOut("\r\n   filtertype     - %d", state->filtertype);
    printOut("\r\n   prefiltState   - %f", state->prefiltState);
    printOut("\r\n");
}

}  // namespace kz30
