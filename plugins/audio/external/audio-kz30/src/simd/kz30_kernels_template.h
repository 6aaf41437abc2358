// Vector kernels written once over a small abstraction of the register width (4 floats for
// SSE2, 8 for AVX2); each build includes this file with its own `V` type.
// Included only by kz30_kernels_sse2.cpp and kz30_kernels_avx2.cpp.
#pragma once

namespace kz30 {
namespace KZ30_KERNEL_NS {

// Computes the dot products and updates an adaptive complex filter needs, on interleaved real and
// imaginary floats. fold6 folds six weighted segments into one, filter2 runs two filters over one
// input, corr correlates a sequence with its next element, and axpyConj adds a scaled conjugate to
// the taps. The last three work through whole registers first and finish the remaining values in a
// scalar loop, so both loops must compute the same formula. fold6 has no such loop and needs 768
// to be a multiple of W.
constexpr int W = V::kWidth;  // floats per register
constexpr int C = W / 2;       // complex values per register

inline void fold6(const float* ring, const float* coef, float* u) {
    for (int n = 0; n < 768; n += W) {
        typename V::T s = V::mul(V::load(ring + n), V::load(coef + n));
        for (int k = 1; k < 6; ++k) {
            s = V::fma(V::load(ring + n + 768 * k), V::load(coef + n + 768 * k), s);
        }
        V::store(u + n, s);
    }
}

inline float filter2(const float* x, const float* a, const float* f, int len, float out[4]) {
    typename V::T a1 = V::zero(), a2 = V::zero(), f1 = V::zero(), f2 = V::zero(), pk = V::zero();
    int j = 0;
    for (; j + C <= len; j += C) {
        typename V::T xv = V::load(x + 2 * j);
        // Products with the swapped input give ar*xi and ai*xr, whose plain sum is the imaginary
        // part.
        typename V::T xs = V::swapPairs(xv);
        typename V::T av = V::load(a + 2 * j);
        typename V::T fv = V::load(f + 2 * j);
        a1 = V::fma(av, xv, a1);
        a2 = V::fma(av, xs, a2);
        f1 = V::fma(fv, xv, f1);
        f2 = V::fma(fv, xs, f2);
        typename V::T p = V::mul(av, av);
        pk = V::max(pk, V::add(p, V::swapPairs(p)));
    }
    // Even lanes hold ar*xr and odd lanes ai*xi, so their difference is the real part. With a =
    // (1, 2) and x = (3, 4) that gives 3 - 8 = -5.
    float ar = V::sumEven(a1) - V::sumOdd(a1);
    float ai = V::sumAll(a2);
    float fr = V::sumEven(f1) - V::sumOdd(f1);
    float fi = V::sumAll(f2);
    float peak = V::maxAll(pk);
    for (; j < len; ++j) {
        float xr = x[2 * j], xi = x[2 * j + 1];
        float tr = a[2 * j], ti = a[2 * j + 1];
        ar += tr * xr - ti * xi;
        ai += tr * xi + ti * xr;
        fr += f[2 * j] * xr - f[2 * j + 1] * xi;
        fi += f[2 * j] * xi + f[2 * j + 1] * xr;
        float p = tr * tr + ti * ti;
        if (p > peak) {
            peak = p;
        }
    }
    out[0] = ar;
    out[1] = ai;
    out[2] = fr;
    out[3] = fi;
    return peak;
}

inline void corr(const float* x, const float* mu2, int len, float out[4]) {
    typename V::T r11 = V::zero(), r22 = V::zero(), rr = V::zero(), ri = V::zero();
    int j = 0;
    for (; j + C <= len; j += C) {
        typename V::T m = V::load(mu2 + 2 * j);
        typename V::T xv = V::load(x + 2 * j);
        // y is x one complex value later, so x must hold len + 1 complex values.
        typename V::T yv = V::load(x + 2 * j + 2);
        typename V::T mx = V::mul(m, xv);
        r11 = V::fma(mx, xv, r11);
        r22 = V::fma(V::mul(m, yv), yv, r22);
        rr = V::fma(mx, yv, rr);
        ri = V::fma(mx, V::swapPairs(yv), ri);
    }
    float s11 = V::sumAll(r11), s22 = V::sumAll(r22), sr = V::sumAll(rr);
    // Even lanes hold xr*yi and odd lanes xi*yr, which makes this the imaginary part of x times
    // conjugate y.
    float si = V::sumOdd(ri) - V::sumEven(ri);
    for (; j < len; ++j) {
        // Each weight is stored twice, once per lane. This loop reads the first copy, so unequal
        // copies would make the result depend on W.
        float mj = mu2[2 * j];
        float xr = x[2 * j], xi = x[2 * j + 1];
        float yr = x[2 * j + 2], yi = x[2 * j + 3];
        s11 += mj * (xr * xr + xi * xi);
        s22 += mj * (yr * yr + yi * yi);
        sr += mj * (xr * yr + xi * yi);
        si += mj * (xi * yr - xr * yi);
    }
    out[0] = s11;
    out[1] = s22;
    out[2] = sr;
    out[3] = si;
}

inline void axpyConj(float* a, const float* y, const float* mu2, float cr, float ci, int len) {
    // The sign flip on odd lanes conjugates y, so r becomes c times conjugate y.
    typename V::T cv = V::alternate(cr, -cr);
    typename V::T dv = V::broadcast(ci);
    int j = 0;
    for (; j + C <= len; j += C) {
        typename V::T yv = V::load(y + 2 * j);
        typename V::T r = V::fma(V::swapPairs(yv), dv, V::mul(yv, cv));
        V::store(a + 2 * j, V::fma(V::load(mu2 + 2 * j), r, V::load(a + 2 * j)));
    }
    for (; j < len; ++j) {
        float m = mu2[2 * j];
        float yr = y[2 * j], yi = y[2 * j + 1];
        a[2 * j] += m * (cr * yr + ci * yi);
        a[2 * j + 1] += m * (ci * yr - cr * yi);
    }
}

}  // namespace KZ30_KERNEL_NS
}  // namespace kz30
