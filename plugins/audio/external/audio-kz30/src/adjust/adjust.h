// Signal adjustments around the sub-band analysis: the microphone high-pass filter, the
// pre-emphasis before the analysis and the de-emphasis after the synthesis (exact inverses),
// and a block DC remover. All work on 480-sample blocks.
#pragma once

namespace kz30 {

constexpr int kBlock = 480;

// Second-order high-pass (transposed direct form II): -3 dB near 185 Hz, -16 dB at 50 Hz.
// `state` holds 2 floats carried from block to block (0 at start).
void noiredHPfilt(float* state, const float* in, float* out);

// y[n] = (x[n] + c x[n-1]) d in place; *state holds the last input sample.
void ecprefilt(float* block, float* state, float c, float d);
// y[n] = d x[n] - c y[n-1] in place; *state holds the last output sample.
void ecpostfilt(float* block, float* state, float c, float d);

// Subtracts dc from the block; returns dc + (sum of the input - 480 dc) * rate.
float dcremove(float* block, float dc, float rate);

}  // namespace kz30
