// Voice-activity detector after ITU-T G.729 Annex B, floating-point form, on 10 ms frames of
// 80 16-bit samples at 8 kHz.
//
// Per frame: G.729 pre-processing (140 Hz high-pass, halved), a 240-sample LP analysis window
// ending with the new frame, autocorrelation of order 12 with the G.729 window and lag window,
// Levinson-Durbin of order 10 (an unstable result reuses the previous frame's coefficients),
// line spectral frequencies, then the Annex B features (full- and low-band energy, spectral
// distortion, zero-crossing rate), the multi-boundary decision, its smoothing and the
// background-noise update. Non-speech frames also give the 11-byte comfort-noise description
// of RFC 3389 (level, then ten reflection coefficients).
//
// One object per stream, one thread at a time; nothing allocates after creation.
#pragma once

#include <cstdint>

struct G729Vad;

G729Vad* MavoIPPVAD_G729FP_Init();
// mode 0; returns 0 and sets `type`: 0 speech, 1 non-speech (then `description` holds 11 bytes).
int MavoIPPVAD_G729FP(int mode, G729Vad* vad, const int16_t* frame, uint8_t* description, int* type);
void MavoIPPVAD_G729FP_Cleanup(G729Vad* vad);

// The background-noise energy estimate (dB), for tests.
float g729vad_mean_energy(const G729Vad* vad);
