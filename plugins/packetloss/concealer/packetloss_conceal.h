// Concealment synthesis: the audio that replaces a lost frame, and the fade back to received
// audio after a loss.
//
// F = fsKHz, FL = F * indatalenMS samples per frame, D = delayMS, OL = max(1, D) * F samples
// made beyond the frame, SL = FL + OL. With D > 0 the output lags the history by D ms: the last
// D * F samples of the newest history slot (the pending tail) have not been played, and the
// frame being made starts D ms before the end of the history.
#pragma once

#include "plugins/packetloss/concealer/packetloss.h"

// Writes the replacement frame into each channel's buffer (which holds silence from the
// element), records it in the history and raises nLostInRow. The first frame of a run
// analyses the history; later frames continue the prediction and fade it once lostMS reaches
// 20.
void packetloss_conceal(packetloss_state* state, float** frames, int fsKHz, int indatalenMS, int nChannels);
// Mixes each received frame with the continuing prediction over fadeLenMS, records it in the
// history and applies the output delay; advances recvSinceLossMS and fadeWeight.
void packetloss_conceal_fade(packetloss_state* state, float** frames, int fsKHz, int indatalenMS, int nChannels);

// The join of a made frame: with D > 0 the last D ms of `old` (a 10 ms history frame) fade
// out over D * F samples while `fresh` fades in; with D = 0 out's own first F samples fade out.
// Then out[n .. F * indatalenMS) = fresh[n ..). Returns out + n. The incoming weight of join
// sample i is (i + 1) / n.
float* overlapp_add(float* out, const float* fresh, const float* old, int fsKHz, int delayMS, int indatalenMS);
// dst[i] = w_i dst[i] + (1 - w_i) src[i], w_i = (i + 1) / n; nothing when n < 1.
void overlapp_add_store(float* dst, const float* src, int n);
