// SSE2 build of the kernels (every x86-64 processor has it).
#include <emmintrin.h>

#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

namespace kz30 {
namespace {

// Gives four-float SSE2 registers the operations that the shared template is written against, then
// includes that template under its own namespace and lists the resulting functions in a table.
// Loads and stores through caller pointers accept unaligned addresses.
struct V {
    using T = __m128;
    static constexpr int kWidth = 4;
    static T load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, T v) { _mm_storeu_ps(p, v); }
    static T zero() { return _mm_setzero_ps(); }
    static T broadcast(float v) { return _mm_set1_ps(v); }
    static T alternate(float even, float odd) { return _mm_setr_ps(even, odd, even, odd); }
    static T add(T a, T b) { return _mm_add_ps(a, b); }
    static T mul(T a, T b) { return _mm_mul_ps(a, b); }
    // SSE2 has no fused instruction, so the product is rounded before the addition.
    static T fma(T a, T b, T c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static T max(T a, T b) { return _mm_max_ps(a, b); }
    // The shuffle arguments run from the top lane down: lanes 0 to 3 take old lanes 1, 0, 3, 2,
    // which swaps re and im.
    static T swapPairs(T v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
    static float lane(T v, int i) {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return t[i];
    }
    static float sumAll(T v) {
        // _mm_store_ps requires a 16-byte aligned address, which a plain float array would not
        // guarantee.
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return (t[0] + t[1]) + (t[2] + t[3]);
    }
    static float sumEven(T v) {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return t[0] + t[2];
    }
    static float sumOdd(T v) {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        return t[1] + t[3];
    }
    static float maxAll(T v) {
        alignas(16) float t[4];
        _mm_store_ps(t, v);
        float a = t[0] > t[1] ? t[0] : t[1];
        float b = t[2] > t[3] ? t[2] : t[3];
        return a > b ? a : b;
    }
};

}  // namespace
}  // namespace kz30

// Has to be defined before the include, and the table below must use the same name.
#define KZ30_KERNEL_NS sse2
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels_template.h"

namespace kz30 {

const Kernels& kernelsSse2Table() {
    // The order follows the members of Kernels: the name, then fold6, filter2, corr and axpyConj.
    static const Kernels table{"sse2", sse2::fold6, sse2::filter2, sse2::corr, sse2::axpyConj};
    return table;
}

}  // namespace kz30
