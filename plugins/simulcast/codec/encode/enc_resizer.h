// Resizer record: coefficient tables of the two resampling ways for the current
// scale ratio (13.19 fixed point), recomputed only when the ratio changes.
#pragma once

#include <cstdint>

struct alignas(16) vek_h264_resizer {
    int8_t octave_coeffs[64][8];          // 8 taps, Q7, rows sum to 128
    int8_t octave_coeffs_paired[64][64];  // per phase: 4 groups of (tap 2g, 2g+1) x 8
    uint8_t cubic_coeffs[64][8];          // 4 taps (x2), Q6, rows sum to 64
    uint32_t ratio;                       // all ones until the first initialisation
};

vek_h264_resizer *vek_h264_resizer_create();
void vek_h264_resizer_delete(vek_h264_resizer *r);
void vek_h264_resizer_init(vek_h264_resizer *r, uint32_t ratio);

// Cubic-convolution (a = -1/2) coefficients widened by the ratio; 0, or -1 for
// unsupported parameters (nothing written).
int32_t generate_coeffs(int8_t *dst, int32_t taps, int32_t phases, uint32_t ratio, int32_t one);
