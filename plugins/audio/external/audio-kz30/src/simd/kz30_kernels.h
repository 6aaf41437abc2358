// The library's hot loops, in a plain reference build and vector builds.
//
// The build for the processor is chosen once, on first use: AVX2 with FMA where the
// processor and the operating system support it, else SSE2 (always present on x86-64).
// KZ30_KERNELS=reference|sse2|avx2 in the environment forces a build (a build the machine
// cannot run is ignored). Builds differ only in summation order, so results agree within
// rounding, not bit for bit.
//
// Complex arrays are interleaved (re, im). `mu2` holds one real step size per complex
// element, written twice (mu_j at 2j and 2j+1).
#pragma once

namespace kz30 {

struct Kernels {
    const char* name;
    // u[n] = sum_{k<6} ring[n + 768k] * coef[n + 768k] for n < 768.
    void (*fold6)(const float* ring, const float* coef, float* u);
    // out = {Re, Im} of sum_j a_j x_j and {Re, Im} of sum_j f_j x_j over len complex taps
    // (no conjugation); returns the largest |a_j|^2 (0 when len is 0).
    float (*filter2)(const float* x, const float* a, const float* f, int len, float out[4]);
    // out = {sum mu_j |x_j|^2, sum mu_j |x_{j+1}|^2, Re and Im of sum mu_j x_j conj(x_{j+1})}.
    void (*corr)(const float* x, const float* mu2, int len, float out[4]);
    // a_j += mu_j * c * conj(y_j) for j < len.
    void (*axpyConj)(float* a, const float* y, const float* mu2, float cr, float ci, int len);
};

// The build chosen for this process.
const Kernels& kernels();
// Every build, for tests and benchmarks; null where the machine cannot run it.
const Kernels& kernelsReference();
const Kernels* kernelsSse2();
const Kernels* kernelsAvx2();

}  // namespace kz30
