#include "plugins/audio/external/audio-kz30/src/fft/fft.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugins/audio/external/audio-kz30/src/common/kz30_print.h"

namespace kz30 {
namespace {

constexpr int kRadix2Table = 2048;

struct FftTables {
    float tw768[kFftComplex];
    // Entry (2048 - M + k) holds e^{-i 2 pi k / M} for M = 2048, 1024, ..., 2 and k < M/2.
    float radix2[2 * kRadix2Table];
    // Good-Thomas maps: input element n -> work position 128 r + q with n = (128 r + 3 q)
    // mod 384; work element 3 k2 + k1 -> output f with f = k1 mod 3, f = k2 mod 128.
    uint16_t ktab384[kFftComplex];
    uint16_t ntab384[kFftComplex];

    FftTables() {
        tw_gen_realfft(tw768, kFftReal);
        std::memset(radix2, 0, sizeof radix2);
        for (int m = kRadix2Table; m >= 2; m /= 2) {
            for (int k = 0; k < m / 2; ++k) {
                double angle = -2.0 * M_PI * k / m;
                radix2[2 * (kRadix2Table - m + k)] = static_cast<float>(std::cos(angle));
                radix2[2 * (kRadix2Table - m + k) + 1] = static_cast<float>(std::sin(angle));
            }
        }
        for (int r = 0; r < 3; ++r) {
            for (int q = 0; q < 128; ++q) {
                ktab384[(128 * r + 3 * q) % kFftComplex] = static_cast<uint16_t>(128 * r + q);
            }
        }
        for (int f = 0; f < kFftComplex; ++f) {
            ntab384[3 * (f % 128) + f % 3] = static_cast<uint16_t>(f);
        }
    }
};

const FftTables& tables() {
    static const FftTables instance;
    return instance;
}

bool refuseSize(const char* function, int n) {
    if (n == kFftReal) {
        return false;
    }
    printErr("%s: transform size %d refused, only 768 is supported\n", function, n);
    return true;
}

}  // namespace

void fft_init() { (void)tables(); }

const float* fft_tw768_real() { return tables().tw768; }

void tw_gen_realfft(float* table, int c) {
    for (int i = 0; i < c / 2; ++i) {
        table[i] = static_cast<float>(0.5 * std::cos(i * 6.2831853071796 / c));
    }
}

void complete_fft(int n, float* x, float* destination) {
    const float* w = tables().radix2;
    for (int h = n / 2; h >= 1; h /= 2) {
        const float* tw = w + 2 * (kRadix2Table - 2 * h);
        for (int block = 0; block < n; block += 2 * h) {
            float* a = x + 2 * block;
            float* b = a + 2 * h;
            for (int k = 0; k < h; ++k) {
                float ar = a[2 * k], ai = a[2 * k + 1];
                float br = b[2 * k], bi = b[2 * k + 1];
                float dr = ar - br, di = ai - bi;
                float wr = tw[2 * k], wi = tw[2 * k + 1];
                a[2 * k] = ar + br;
                a[2 * k + 1] = ai + bi;
                b[2 * k] = dr * wr - di * wi;
                b[2 * k + 1] = dr * wi + di * wr;
            }
        }
    }
    int bits = 0;
    while ((1 << bits) < n) {
        ++bits;
    }
    for (int i = 0; i < n; ++i) {
        unsigned r = 0;
        for (int b = 0; b < bits; ++b) {
            r |= ((static_cast<unsigned>(i) >> b) & 1u) << (bits - 1 - b);
        }
        destination[2 * r] = x[2 * i];
        destination[2 * r + 1] = x[2 * i + 1];
    }
}

void gt384(float* data, float* scratch) {
    const FftTables& t = tables();
    // Scatter into three rows of 128.
    for (int n = 0; n < kFftComplex; ++n) {
        int pos = t.ktab384[n];
        scratch[2 * pos] = data[2 * n];
        scratch[2 * pos + 1] = data[2 * n + 1];
    }
    // Row transforms; each lands in natural order in `data`, rows side by side.
    for (int r = 0; r < 3; ++r) {
        complete_fft(128, scratch + 2 * 128 * r, data + 2 * 128 * r);
    }
    // Three-point DFTs down the columns, gathered straight to the output order.
    constexpr float kHalf = -0.5f;
    constexpr float kSin = 0.8660254f;
    for (int q = 0; q < 128; ++q) {
        const float* a = data + 2 * q;
        const float* b = data + 2 * (128 + q);
        const float* c = data + 2 * (256 + q);
        float sr = b[0] + c[0], si = b[1] + c[1];
        float dr = b[0] - c[0], di = b[1] - c[1];
        float x0r = a[0] + sr, x0i = a[1] + si;
        float mr = a[0] + kHalf * sr, mi = a[1] + kHalf * si;
        float x1r = mr + kSin * di, x1i = mi - kSin * dr;
        float x2r = mr - kSin * di, x2i = mi + kSin * dr;
        int f0 = t.ntab384[3 * q], f1 = t.ntab384[3 * q + 1], f2 = t.ntab384[3 * q + 2];
        scratch[2 * f0] = x0r;
        scratch[2 * f0 + 1] = x0i;
        scratch[2 * f1] = x1r;
        scratch[2 * f1 + 1] = x1i;
        scratch[2 * f2] = x2r;
        scratch[2 * f2 + 1] = x2i;
    }
    std::memcpy(data, scratch, sizeof(float) * 2 * kFftComplex);
}

float gt_real(int c, float* buffer, float* scratch, const float* tw, ComplexTransform transform,
              int flag) {
    int half = c / 2;
    if (scratch != nullptr) {
        transform(buffer, scratch);
    } else {
        transform(buffer, nullptr);
    }
    float* z = (flag != 0 && scratch != nullptr) ? scratch : buffer;
    float z0r = z[0], z0i = z[1];
    float nyquist = z0r - z0i;
    for (int k = 1; k < half / 2; ++k) {
        float ar = z[2 * k], ai = z[2 * k + 1];
        float br = z[2 * (half - k)], bi = z[2 * (half - k) + 1];
        float h = tw[k];
        float l = tw[half / 2 - k];
        float u = 0.5f * (ar + br);
        float g = ar - br;
        float t = ai + bi;
        float v = 0.5f * (ai - bi);
        buffer[2 * k] = u + h * t - l * g;
        buffer[2 * k + 1] = v - h * g - l * t;
        buffer[2 * (half - k)] = u - h * t + l * g;
        buffer[2 * (half - k) + 1] = -v - h * g - l * t;
    }
    buffer[2 * (half / 2)] = z[2 * (half / 2)];
    buffer[2 * (half / 2) + 1] = -z[2 * (half / 2) + 1];
    buffer[0] = z0r + z0i;
    buffer[1] = 0.0f;
    return nyquist;
}

namespace {

// Writes 2 conj(Z[k]) of the half-size spectrum Z = E + iO into `out` (may alias `in`).
void splitForInverse(int c, const float* in, float* out, const float* tw, float nyquist,
                     float scale) {
    int half = c / 2;
    float x0 = in[0];
    float xn = nyquist - in[1];
    // k = 0: E = (X0 + Xn)/2, O = (X0 - Xn)/2.
    float e0 = 0.5f * (x0 + xn), o0 = 0.5f * (x0 - xn);
    float r192 = in[2 * (half / 2)], i192 = in[2 * (half / 2) + 1];
    for (int k = 1; k < half / 2; ++k) {
        float ar = in[2 * k], ai = in[2 * k + 1];
        float br = in[2 * (half - k)], bi = in[2 * (half - k) + 1];
        float h = tw[k];
        float l = tw[half / 2 - k];
        // E[k] = (X[k] + conj X[half-k]) / 2, O[k] = e^{+i 2 pi k / c} (X[k] - conj X[half-k]) / 2.
        float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        float dr = ar - br, di = ai + bi;  // X[k] - conj X[half-k]
        float orr = h * dr - l * di, oi = h * di + l * dr;
        // Z = E + iO -> (er - oi) + i(ei + orr); stored conjugated and doubled.
        float zr = er - oi, zi = ei + orr;
        // The partner bin half-k: E' = conj(E), O' = e^{i 2 pi (half-k)/c}(X[half-k] - conj X[k])/2.
        float er2 = er, ei2 = -ei;
        float dr2 = br - ar, di2 = bi + ai;
        // e^{i 2 pi (half-k)/c} = -e^{-i 2 pi k / c} ... = -(h - i l)*2 scaled: cos(pi - t) = -cos t, sin = sin t
        float orr2 = -h * dr2 - l * di2, oi2 = -h * di2 + l * dr2;
        float zr2 = er2 - oi2, zi2 = ei2 + orr2;
        // Twice the half-table values above (h, l are halves), hence the factor 2 below folds
        // into the stored 2 conj(Z).
        out[2 * k] = scale * zr;
        out[2 * k + 1] = -scale * zi;
        out[2 * (half - k)] = scale * zr2;
        out[2 * (half - k) + 1] = -scale * zi2;
    }
    // Bin half/2 is simply doubled.
    out[2 * (half / 2)] = scale * r192;
    out[2 * (half / 2) + 1] = scale * i192;
    out[0] = scale * (e0 - 0.0f);
    out[1] = -scale * o0;
}

}  // namespace

void gt_real_inv_noDivide(int c, float* buffer, float* scratch, const float* tw,
                          ComplexTransform transform, int flag, float nyquist) {
    splitForInverse(c, buffer, buffer, tw, nyquist, 2.0f);
    transform(buffer, scratch);
    float* z = (flag != 0 && scratch != nullptr) ? scratch : buffer;
    for (int k = 0; k < c / 2; ++k) {
        buffer[2 * k] = z[2 * k];
        buffer[2 * k + 1] = -z[2 * k + 1];
    }
}

void gt_real_inv(int c, float* buffer, float* scratch, const float* tw,
                 ComplexTransform transform, int flag, float nyquist) {
    gt_real_inv_noDivide(c, buffer, scratch, tw, transform, flag, nyquist);
    float scale = 1.0f / static_cast<float>(c);
    for (int i = 0; i < c; ++i) {
        buffer[i] *= scale;
    }
}

float realfft_process(float* buffer, float* scratch, int n) {
    if (refuseSize("realfft_process", n)) {
        return 0.0f;
    }
    return gt_real(kFftReal, buffer, scratch, tables().tw768, gt384, 0);
}

bool realIfft_process(float* buffer, float* scratch, float nyquist, int n) {
    if (refuseSize("realIfft_process", n)) {
        return false;
    }
    gt_real_inv_noDivide(kFftReal, buffer, scratch, tables().tw768, gt384, 0, nyquist);
    return true;
}

}  // namespace kz30
