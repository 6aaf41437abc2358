// AVX2 + FMA build of the kernels (compiled with -mavx2 -mfma; run only where supported).
#include <immintrin.h>

#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

namespace kz30 {
namespace {

// Wraps eight-float AVX2 registers in a small set of operations under the names the SSE2 build
// also uses, so that one template can supply the loops for both. The macro below names the
// namespace from which the table takes its four functions, and it must be defined before the
// template is included. Loads and stores accept unaligned addresses.
struct V {
    using T = __m256;
    static constexpr int kWidth = 8;
    static T load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, T v) { _mm256_storeu_ps(p, v); }
    static T zero() { return _mm256_setzero_ps(); }
    static T broadcast(float v) { return _mm256_set1_ps(v); }
    static T alternate(float even, float odd) {
        return _mm256_setr_ps(even, odd, even, odd, even, odd, even, odd);
    }
    static T add(T a, T b) { return _mm256_add_ps(a, b); }
    static T mul(T a, T b) { return _mm256_mul_ps(a, b); }
    // a * b + c with a single rounding, unlike a separate multiply and add.
    static T fma(T a, T b, T c) { return _mm256_fmadd_ps(a, b, c); }
    static T max(T a, T b) { return _mm256_max_ps(a, b); }
    // Swaps neighbours, so (re, im) becomes (im, re) for each complex element.
    static T swapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
    static void spill(T v, float* t) { _mm256_storeu_ps(t, v); }
    static float sumAll(T v) {
        float t[8];
        spill(v, t);
        return ((t[0] + t[1]) + (t[2] + t[3])) + ((t[4] + t[5]) + (t[6] + t[7]));
    }
    // Even lanes hold the real parts of interleaved data and odd lanes the imaginary parts, so
    // this and sumOdd reduce them separately.
    static float sumEven(T v) {
        float t[8];
        spill(v, t);
        return (t[0] + t[2]) + (t[4] + t[6]);
    }
    static float sumOdd(T v) {
        float t[8];
        spill(v, t);
        return (t[1] + t[3]) + (t[5] + t[7]);
    }
    static float maxAll(T v) {
        float t[8];
        spill(v, t);
        float m = t[0];
        for (int i = 1; i < 8; ++i) {
            m = t[i] > m ? t[i] : m;
        }
        return m;
    }
};

}  // namespace
}  // namespace kz30

#define KZ30_KERNEL_NS avx2
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels_template.h"

namespace kz30 {

// The table is built on the first call; kernelsAvx2 asks for it only after its processor check.
const Kernels& kernelsAvx2Table() {
    static const Kernels table{"avx2", avx2::fold6, avx2::filter2, avx2::corr, avx2::axpyConj};
    return table;
}

}  // namespace kz30
