/*
 * Each routine runs over one 480-sample block and keeps its memory with the caller, so consecutive
 * blocks join without a seam.
 */
#include "plugins/audio/external/audio-kz30/src/adjust/adjust.h"

namespace kz30 {

void noiredHPfilt(float* state, const float* in, float* out) {
    constexpr float b0 = 0.98463833f, b1 = -1.9692767f, b2 = 0.98463833f;
    constexpr float a1 = -1.9691578f, a2 = 0.9693956f;
    float s0 = state[0], s1 = state[1];
    for (int n = 0; n < kBlock; ++n) {
        float x = in[n];
        float y = b0 * x + s0;
        // s0 needs the old s1, so it is updated before s1 is overwritten.
        s0 = b1 * x - a1 * y + s1;
        s1 = b2 * x - a2 * y;
        out[n] = y;
    }
    state[0] = s0;
    state[1] = s1;
}

void ecprefilt(float* block, float* state, float c, float d) {
    float previous = *state;
    for (int n = 0; n < kBlock; ++n) {
        float x = block[n];
        // The write is in place, so the unfiltered x is kept for the next step.
        block[n] = (x + c * previous) * d;
        previous = x;
    }
    *state = previous;
}

void ecpostfilt(float* block, float* state, float c, float d) {
    float previous = *state;
    for (int n = 0; n < kBlock; ++n) {
        previous = d * block[n] - c * previous;
        block[n] = previous;
    }
    *state = previous;
}

float dcremove(float* block, float dc, float rate) {
    float sum = 0.0f;
    for (int n = 0; n < kBlock; ++n) {
        sum += block[n];
        block[n] -= dc;
    }
    // With rate 1/480 the old dc cancels out and the result is the mean of the block.
    return dc + (sum - kBlock * dc) * rate;
}

}  // namespace kz30
