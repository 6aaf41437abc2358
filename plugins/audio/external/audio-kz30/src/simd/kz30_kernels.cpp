/*
 * Picks one table of kernel functions for the whole process and hands out the individual builds on
 * request.
 */
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

#include <cstdlib>
#include <cstring>

namespace kz30 {

const Kernels& kernelsSse2Table();
const Kernels& kernelsAvx2Table();

const Kernels* kernelsSse2() { return &kernelsSse2Table(); }

const Kernels* kernelsAvx2() {
    static const bool usable = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return usable ? &kernelsAvx2Table() : nullptr;
}

namespace {

const Kernels& choose() {
    const char* forced = std::getenv("KZ30_KERNELS");
    // The name avx2 has no test of its own: like an unknown name it falls through to the automatic
    // choice, which takes AVX2 where usable.
    if (forced != nullptr) {
        if (std::strcmp(forced, "reference") == 0) {
            return kernelsReference();
        }
        if (std::strcmp(forced, "sse2") == 0) {
            return *kernelsSse2();
        }
    }
    if (const Kernels* avx2 = kernelsAvx2()) {
        return *avx2;
    }
    return *kernelsSse2();
}

}  // namespace

const Kernels& kernels() {
    // The environment is read on the first call only; later changes have no effect.
    static const Kernels& chosen = choose();
    return chosen;
}

}  // namespace kz30
