// Plain reference builds of the kernels: the definition the vector builds are tested against.
#include "plugins/audio/external/audio-kz30/src/simd/kz30_kernels.h"

namespace kz30 {
namespace {

// Scalar loops that spell out the arithmetic of the four kernels and are gathered into one table.
// They work on separate real and imaginary sums in index order, and the length may be zero in
// those that take one.
void fold6(const float* ring, const float* coef, float* u) {
    for (int n = 0; n < 768; ++n) {
        float s = 0.0f;
        for (int k = 0; k < 6; ++k) {
            s += ring[n + 768 * k] * coef[n + 768 * k];
        }
        u[n] = s;
    }
}

// A plain complex product: a = 1 + 2i and x = 3 + 4i add -5 + 10i. Only a feeds the returned peak
// (5 here), not f.
float filter2(const float* x, const float* a, const float* f, int len, float out[4]) {
    float ar = 0, ai = 0, fr = 0, fi = 0, peak = 0;
    for (int j = 0; j < len; ++j) {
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

// Each step pairs an element with its successor, so x must hold len + 1 complex values. For 1 + 2i
// followed by 3 + 4i the cross term is 11 + 2i.
void corr(const float* x, const float* mu2, int len, float out[4]) {
    float r11 = 0, r22 = 0, r12r = 0, r12i = 0;
    for (int j = 0; j < len; ++j) {
        float m = mu2[2 * j];
        float xr = x[2 * j], xi = x[2 * j + 1];
        float yr = x[2 * j + 2], yi = x[2 * j + 3];
        r11 += m * (xr * xr + xi * xi);
        r22 += m * (yr * yr + yi * yi);
        r12r += m * (xr * yr + xi * yi);
        r12i += m * (xi * yr - xr * yi);
    }
    out[0] = r11;
    out[1] = r22;
    out[2] = r12r;
    out[3] = r12i;
}

void axpyConj(float* a, const float* y, const float* mu2, float cr, float ci, int len) {
    for (int j = 0; j < len; ++j) {
        // The step size is stored twice per element, so reading the even slot is enough.
        float m = mu2[2 * j];
        float yr = y[2 * j], yi = y[2 * j + 1];
        // With c = 1 + 2i, y = 3 + 4i and m = 0.5 this adds 5.5 to the real part and the next line
        // adds 1 to the imaginary part.
        a[2 * j] += m * (cr * yr + ci * yi);
        a[2 * j + 1] += m * (ci * yr - cr * yi);
    }
}

const Kernels kTable{"reference", fold6, filter2, corr, axpyConj};

}  // namespace

const Kernels& kernelsReference() { return kTable; }

}  // namespace kz30
