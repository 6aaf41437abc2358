// Pitch analysis and linear prediction of the concealer.
//
// At the first lost frame of a run, pitch_predict analyses the last 30 ms of a channel: the
// pitch period (searched at 8 kHz, refined at the stream rate), whether the signal is
// noise-like or holds a transient, and for noise-like signal a second-order predictor.
// predict then extends the history by repeating its last period with a cross-faded seam,
// optionally coloured with predictor-shaped noise or smoothed by a fixed low-pass.
//
// F = fsKHz samples per ms, D = delayMS. No routine here allocates; the 8 kHz signal and the
// seam live on the stack.
#pragma once

#include <cstdint>

#include "plugins/packetloss/concealer/packetloss.h"

// One pass of the decimator's current filter over `in` (its taps - 1 history samples, then the
// 30 ms window), 240 samples at 8 kHz into `out`. False, with nothing written, in mode 0 or an
// unknown mode (which prints "packetloss_decimator_process unknown decim factor %d\n").
bool packetloss_decimator_process(decimator_state* decimator, const float* in, float* out);

// Analyses channel ch: x holds the decimator's filter history (pos samples; 0 at 8 kHz) and
// the 30 ms window s = x + pos. acf is scratch of at least max(232, 20 F) floats. Sets
// transient, noiseLike, noiseMix and, unless the level jumped more than fivefold, levelRatio,
// pitchLag and, for noise-like signal, predCoef, resEnergy and fadeLenMS = 5. When no 8 kHz
// signal can be made (no decimation mode for F) the run is marked transient: silence.
void pitch_predict(packetloss_state* ctx, const float* x, float* acf, int pos, int fsKHz, int ch);

// Levinson-Durbin of order 1..5: a[0 .. order) from r[0 .. order]; returns the prediction
// error energy. An unstable step prints "Packetloss calcdurbin unstable, clearing filter \n"
// and keeps the lower-order solution.
float calcdurbin(const float* r, int order, float* a);

// Writes max(count, period) samples of prediction into out: the last `period` samples before
// the point D ms before the end of the history, with a seam of min(0.2 period, F) samples,
// repeated. `history` (30 F samples, oldest first) is read when fromRing is 0, else the
// channel's ring. With `shape`: noise colouring for noise-like signal, else the low-pass
// (F > 8). A period that does not fit the history gives silence and a message.
void predict(packetloss_state* ctx, const float* history, float* out, int fsKHz, int period, int count,
             uint8_t fromRing, uint8_t shape, int ch);

// Noise colouring in place: e_i = 0.5 sqrt(resEnergy) (noise[i] + y[i]) - a1 e_{i-1} - a2 e_{i-2},
// y[i] = m e_i + (1 - m) y[i] with m = min(mix, 0.6) above 8 kHz, else min(mix, 1).
void lpc_filter(const float* coef, float* y, const float* noise, float resEnergy, float mix, int n, int fsKHz);
