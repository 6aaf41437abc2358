/*
 * Fills the coefficient tables of a resizer record for one scale ratio. A record is created once
 * and can then be initialised again for each new ratio; a repeated ratio returns at once.
 * Initialising computes a signed 8-tap, 64-phase table in integer arithmetic, spreads it into a
 * pairwise layout, and builds an unsigned 4-tap table in floating point. Both tables round their
 * weights first and then adjust them towards a fixed row total.
 */
#include "plugins/simulcast/codec/encode/enc_resizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

vek_h264_resizer *vek_h264_resizer_create()
{
    // aligned_alloc wants a size that is a multiple of the alignment; alignas(16) on the struct
    // pads its 5124 bytes of fields to 5136.
    auto *r = static_cast<vek_h264_resizer *>(std::aligned_alloc(16, sizeof(vek_h264_resizer)));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof(*r));
    // A zeroed ratio could equal one passed to init, which would then return with blank tables.
    r->ratio = 0xFFFFFFFFu;
    return r;
}

void vek_h264_resizer_delete(vek_h264_resizer *r)
{
    std::free(r);
}

static inline int64_t mul24(int64_t a, int64_t b)
{
    return (a * b + (1ll << 23)) >> 24;
}

// Works in Q24, where 1 << 24 is 1.0. Phases must be a power of two and taps even; 8 taps by 64
// phases just reaches the limit of 512.
int32_t generate_coeffs(int8_t *dst, int32_t taps, int32_t phases, uint32_t ratio, int32_t one)
{
    if (phases <= 0 || (phases & (phases - 1)) || (taps & 1) || taps <= 0 || (int64_t)taps * phases > 512)
        return -1;
    int b = 0;
    while ((1 << b) < one)
        ++b;
    const int z = 24 - b;
    // Ratios below 1.0 (1 << 19) use the unwidened kernel.
    const uint32_t rc = ratio > (1u << 19) ? ratio : (1u << 19);
    // Finds s = 1 / (2 * phases * ratio), half a phase step in kernel units, from a coarse
    // quotient and one Newton step. With 64 phases and ratio 1.0, i0 is 1 << 19, i2 is 1 << 24 and
    // s is 1 << 17, or 1/128.
    const int64_t i0 = (int64_t)((1ull << 30) / (((uint64_t)phases * rc) >> 14));
    const int64_t i1 = 32 * i0;
    const int64_t e = (1ll << 25) - 16 * mul24((int64_t)phases * (rc >> 5), i1);
    const int64_t i2 = mul24(i1, e);
    const int64_t s = i2 >> 7;

    for (int p = 0; p < phases / 2; ++p) {
        int64_t v[64];
        int64_t sum = 0;
        for (int k = 0; k < taps; ++k) {
            // Phases are sampled at their centres, so at ratio 1.0 phase 0 lies 1/128 from tap 3
            // and 127/128 from tap 4.
            const int64_t d = s * (2 * phases * (k + 1 - taps / 2) - 2 * p - 1);
            const int64_t a = d < 0 ? -d : d;
            const int64_t d2 = mul24(d, d), d3 = mul24(d2, a);
            int64_t val;
            if (a < (1ll << 24))
                val = d3 + (d3 >> 1) - mul24(5ll << 23, d2) + (1ll << 24);
            else if (a == (1ll << 24))
                val = 0;
            else if (a < (1ll << 25))
                val = mul24(-(1ll << 23), d3) + mul24(5ll << 23, d2) - 4 * a + (1ll << 25);
            else
                val = 0;
            v[k] = val;
            sum += val;
        }
        const uint32_t S = sum ? (uint32_t)sum : 1u;
        const int n = __builtin_clz(S);
        // Estimates 1 / S and refines it with two Newton steps, so the weights can be normalised
        // by multiplying. For S = 1 << 24 the estimate is 16777088, and the first step already
        // gives 1 << 24.
        const int64_t y0 = (int64_t)((2147483647ull / ((uint64_t)((uint64_t)S << (n - 1)) >> 16)) << n);
        const int64_t y1 = mul24(y0, (1ll << 25) - mul24(S, y0));
        const int64_t y2 = mul24(y1, (1ll << 25) - mul24(S, y1));
        int64_t t[64];
        for (int k = 0; k < taps; ++k)
            t[k] = mul24(v[k], y2);
        int q[64];
        // R is the rounding offset, at first one half. It is halved while the rounded weights add
        // up to more than one.
        int64_t R = 1ll << (z - 1);
        int qs;
        for (;;) {
            qs = 0;
            for (int k = 0; k < taps; ++k) {
                int64_t qq = (t[k] + R) >> z;
                q[k] = (int)(qq > 127 ? 127 : qq);
                qs += q[k];
            }
            if (qs <= one || R <= 1)
                break;
            R >>= 1;
        }
        // Hands out the shortfall one unit at a time to the tap that lost most in rounding. Taps
        // at 127 are passed over because int8_t cannot hold 128.
        while (qs < one) {
            int best = -1;
            int64_t best_rem = 0;
            for (int k = 0; k < taps; ++k) {
                if (q[k] >= 127)
                    continue;
                const int64_t rem = t[k] - ((int64_t)q[k] << z);
                if (rem > 0 && (best < 0 || rem > best_rem)) {
                    best = k;
                    best_rem = rem;
                }
            }
            if (best < 0)
                best = 0;
            q[best]++;
            qs++;
        }
        for (int k = 0; k < taps; ++k) {
            dst[p * taps + k] = (int8_t)q[k];
            // The kernel is symmetric, so the opposite phase takes the same weights reversed. At
            // ratio 1.0 phase 0 has 127 and 1 at taps 3 and 4, and phase 63 has 1 and 127.
            dst[(phases - 1 - p) * taps + (taps - 1 - k)] = (int8_t)q[k];
        }
    }
    return 0;
}

// Weights are those of the uniform cubic B-spline, which do not depend on the ratio.
static void make_cubic(uint8_t out[64][8])
{
    for (int i = 0; i < 64; ++i) {
        const float x = (float)i / 64.0f;
        const float a = 1.0f - x, b2 = 2.0f - x, c3 = 3.0f - x, d4 = 4.0f - x;
        float w[4];
        w[0] = a * a * a / 6.0f;
        w[1] = (b2 * b2 * b2 - 4.0f * a * a * a) / 6.0f;
        w[2] = (c3 * c3 * c3 - 4.0f * b2 * b2 * b2 + 6.0f * a * a * a) / 6.0f;
        w[3] = (d4 * d4 * d4 - 4.0f * c3 * c3 * c3 + 6.0f * b2 * b2 * b2 - 4.0f * a * a * a) / 6.0f;
        const float sum = w[0] + w[1] + w[2] + w[3];
        int q[4], qs = 0;
        for (int k = 0; k < 4; ++k) {
            w[k] /= sum;
            q[k] = ((int)(w[k] * 65536.0f) + 512) >> 10;
            qs += q[k];
        }
        // Rounding can miss 64: row 0 gives 11, 43, 11, 0, which is 65. Each pass moves the tap
        // that ends up closest to its unrounded weight.
        while (qs != 64) {
            const int delta = qs > 64 ? -1 : 1;
            int best = 0;
            float bd = 1e9f;
            for (int k = 0; k < 4; ++k) {
                const float d = std::fabs((float)(q[k] + delta) - 64.0f * w[k]);
                if (d < bd) {
                    bd = d;
                    best = k;
                }
            }
            q[best] += delta;
            qs += delta;
        }
        for (int k = 0; k < 4; ++k)
            out[i][k] = out[i][k + 4] = (uint8_t)q[k];
    }
}

void vek_h264_resizer_init(vek_h264_resizer *r, uint32_t ratio)
{
    if (ratio == r->ratio)
        return;
    r->ratio = ratio;
    generate_coeffs(&r->octave_coeffs[0][0], 8, 64, ratio, 128);
    for (int p = 0; p < 64; ++p)
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 8; ++k) {
                // Each 16-byte group repeats one tap pair eight times; group 1 alternates taps 2
                // and 3.
                r->octave_coeffs_paired[p][16 * g + 2 * k] = r->octave_coeffs[p][2 * g];
                r->octave_coeffs_paired[p][16 * g + 2 * k + 1] = r->octave_coeffs[p][2 * g + 1];
            }
    make_cubic(r->cubic_coeffs);
}
