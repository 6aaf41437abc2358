// The maths module of the concealer: the autocorrelation kernel its analysis uses, and the
// module's tables and saturating fixed-point helpers (after the TI C6000 intrinsics of the
// same names), which the concealer itself does not use.
#pragma once

#include <cstdint>

// r[m - m0] = sum_{n = n0 + m}^{N - 1} x[n] x[n - m] for m0 <= m < M, four lags per pass.
// Preconditions: N and n0 even, M and m0 multiples of 4, M <= N - n0. A broken one writes
// nothing, prints "calcAutocorr: ... not met" through the print hook and returns false.
bool calcAutocorr(const float* x, int n0, int N, int m0, int M, float* r);

// Tables filled by mathfunInit: 2^(0.25 (i - 100)), 2^(0.1875 (i - 156)), i^(4/3).
extern float expIntQTab[257];
extern float expIntTab[257];
extern float pow43Tab[8192];
// Constant tables: 2^(i/16), and 2^(i/4) for i < 4 followed by four zeros.
extern const float expIntFrac[16];
extern const float expIntFracQ[8];
void mathfunInit();

namespace mathfun_ti {
// Redundant sign bits: 31 for 0 and -1.
int _norm(int32_t v);
// 32-bit sum saturated to INT32_MAX / INT32_MIN.
int32_t _sadd(int32_t a, int32_t b);
// Low 16 bits of each as Q15, product as Q31; -1 * -1 saturates to INT32_MAX.
int32_t _smpy(int32_t a, int32_t b);
}  // namespace mathfun_ti
