/*
 * Computes autocorrelation lags four at a time, fills exponent and power tables at run time, and
 * emulates saturating fixed-point operations in plain C++. The pieces share no state. The three
 * writable tables hold zeros until mathfunInit has run, so it must come before they are read.
 */
#include "plugins/packetloss/concealer/mathfun_ti.h"

#include <cmath>

#include "plugins/packetloss/concealer/packetloss_private.h"

float expIntQTab[257];
float expIntTab[257];
float pow43Tab[8192];
const float expIntFrac[16] = {1.0f,        1.04427378f, 1.09050773f, 1.13878863f, 1.18920712f, 1.24185781f,
                              1.29683955f, 1.35425555f, 1.41421356f, 1.47682615f, 1.54221083f, 1.61049033f,
                              1.68179283f, 1.75625216f, 1.83400809f, 1.91520656f};
const float expIntFracQ[8] = {1.0f, 1.18920712f, 1.41421356f, 1.68179283f, 0.0f, 0.0f, 0.0f, 0.0f};

bool calcAutocorr(const float* x, int n0, int N, int m0, int M, float* r) {
  if ((N & 1) != 0 || (n0 & 1) != 0) {
    packetloss_print(nullptr, "calcAutocorr: precondition (N&1)==0 && (n0&1)==0 not met (N %d, n0 %d)\n", N, n0);
    return false;
  }
  if ((M & 3) != 0 || (m0 & 3) != 0 || M > N - n0) {
    packetloss_print(nullptr, "calcAutocorr: precondition (M&3)==0 && (m0&3)==0 not met (M %d, m0 %d, N %d)\n", M, m0,
                     N);
    return false;
  }
  for (int m = m0; m < M; m += 4) {
    // Four lags per pass: each loaded sample feeds four products.
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    int n = n0 + m;
    // Lag m + j has its first product at n = n0 + m + j, so the first three samples feed fewer
    // lags. Feeding all four from the start would read back to x[n0 - 3].
    for (; n < n0 + m + 3 && n < N; ++n) {
      a0 += x[n] * x[n - m];
      if (n >= n0 + m + 1) a1 += x[n] * x[n - m - 1];
      if (n >= n0 + m + 2) a2 += x[n] * x[n - m - 2];
    }
    for (; n < N; ++n) {
      const float v = x[n];
      a0 += v * x[n - m];
      a1 += v * x[n - m - 1];
      a2 += v * x[n - m - 2];
      a3 += v * x[n - m - 3];
    }
    float* out = r + (m - m0);
    out[0] = a0;
    out[1] = a1;
    out[2] = a2;
    out[3] = a3;
  }
  return true;
}

void mathfunInit() {
  for (int i = 0; i < 257; ++i) {
    const float f = float(i);
    expIntQTab[i] = std::exp2((f - 100.0f) * 0.25f);
    expIntTab[i] = std::exp2((f - 156.0f) * 0.1875f);
  }
  for (int i = 0; i < 8192; ++i) {
    const float f = float(i);
    pow43Tab[i] = std::cbrt(f) * f;
  }
}

namespace mathfun_ti {

int _norm(int32_t v) {
  // Negative values are inverted, so -2 folds to 1 and both give 30; zero is split off because
  // __builtin_clz(0) is undefined.
  const uint32_t folded = uint32_t(v ^ (v >> 31));
  return folded == 0 ? 31 : __builtin_clz(folded) - 1;
}

int32_t _sadd(int32_t a, int32_t b) {
  // Added as unsigned because signed overflow is undefined; only operands of equal sign can
  // overflow, which flips the sign of the sum.
  const int32_t sum = int32_t(uint32_t(a) + uint32_t(b));
  if ((a >= 0) == (b >= 0) && (sum >= 0) != (a >= 0)) return a >= 0 ? INT32_MAX : INT32_MIN;
  return sum;
}

int32_t _smpy(int32_t a, int32_t b) {
  const int32_t x = int16_t(a & 0xFFFF), y = int16_t(b & 0xFFFF);
  // This product doubled is 2^31, one more than INT32_MAX.
  if (x == -32768 && y == -32768) return INT32_MAX;
  return (x * y) * 2;
}

}  // namespace mathfun_ti
