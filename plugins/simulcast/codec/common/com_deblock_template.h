// The deblocking filter written once: tables, edge-parameter building, the luma and
// chroma kernels over a geometry (fixed picture sizes or a size given at run time) and
// the border refresh. Each build's source file includes it and instantiates it.
//
// Everything here has internal linkage on purpose: the builds are compiled with different
// instruction-set flags, and a shared (weak) instantiation could let the linker hand one
// build's code to the other, running SSSE3 instructions on an SSE2-only processor.
//
// Lane layout: an edge is filtered as 16 independent lines held side by side, with
// branch-free per-line decisions, so the compiler can keep a whole edge in vector
// registers. Vertical edges run on a transposed copy of the macroblock (its left
// neighbour's last columns included) so that both directions share the row arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

#include "plugins/simulcast/codec/common/com_deblock.h"

namespace {

// Alpha' and beta' of Table 8-16, indexed by indexA + 12 (indexB + 12) for indices
// -12..63 with the clipping to 0..51 built in; entries 76..95 are padding.
constexpr uint8_t alpha_tab[96] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,                 // -12..-1
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, // 0..15
    4,   4,   5,   6,   7,   8,   9,   10,  12,  13,  15,  17,  20,  22,  25,  28, // 16..31
    32,  36,  40,  45,  50,  56,  63,  71,  80,  90,  101, 113, 127, 144, 162, 182, // 32..47
    203, 226, 255, 255,                                                        // 48..51
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,                // 52..63
};
constexpr uint8_t beta_tab[96] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,                             // -12..-1
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,             // 0..15
    2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  6,  6,  7,  7,  8,  8,             // 16..31
    9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16,            // 32..47
    17, 17, 18, 18,                                                            // 48..51
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18,                            // 52..63
};

// tC0 of Table 8-17 for bS 1, 2, 3 at indexA 0..51.
constexpr uint8_t tc0_std[52][3] = {
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 1},
    {0, 0, 1},   {0, 0, 1},   {0, 0, 1},    {0, 1, 1},    {0, 1, 1},    {1, 1, 1},
    {1, 1, 1},   {1, 1, 1},   {1, 1, 1},    {1, 1, 2},    {1, 1, 2},    {1, 1, 2},
    {1, 1, 2},   {1, 2, 3},   {1, 2, 3},    {2, 2, 3},    {2, 2, 4},    {2, 3, 4},
    {2, 3, 4},   {3, 3, 5},   {3, 4, 6},    {3, 4, 6},    {4, 5, 7},    {4, 5, 8},
    {4, 6, 9},   {5, 7, 10},  {6, 8, 11},   {6, 8, 13},   {7, 10, 14},  {8, 11, 16},
    {9, 12, 18}, {10, 13, 20}, {11, 15, 23}, {13, 17, 25},
};

// tc0_tab: row indexA + 12 (indexA -12..63, clipped to 0..51), column bS - 1, each value
// in both 16-bit halves of the word so that one word fills two 16-bit lanes.
struct tc0_table {
    uint32_t v[76][3];
};
constexpr tc0_table make_tc0_tab()
{
    tc0_table t{};
    for (int row = 0; row < 76; ++row) {
        int index = row - 12;
        index = index < 0 ? 0 : index > 51 ? 51 : index;
        for (int bs = 0; bs < 3; ++bs)
            t.v[row][bs] = tc0_std[index][bs] * 65537u;
    }
    return t;
}
constexpr tc0_table tc0_tab = make_tc0_tab();

// QPc of Table 8-15 for each luma QP (chroma_qp_index_offset 0).
constexpr uint8_t qp_scale_chroma[52] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 30, 31, 32, 32, 33,
    34, 34, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39,
};

// Stands in for a left or top neighbour outside the picture.
constexpr vek_h264_mbinfo no_deblock = {};

inline int clip3(int lo, int hi, int v)
{
    return v < lo ? lo : v > hi ? hi : v;
}
inline int clip1(int v)
{
    return clip3(0, 255, v);
}
inline int absdiff(int a, int b)
{
    return a > b ? a - b : b - a;
}

// ---------------------------------------------------------------------------------------
// Edge parameters (boundary strengths of clause 8.7.2.1 for P and I frame macroblocks).

inline bool mv_differ(const vek_h264_mv &a, const vek_h264_mv &b)
{
    return absdiff(a.mvx, b.mvx) >= 4 || absdiff(a.mvy, b.mvy) >= 4 || a.ref_id != b.ref_id;
}

inline void build_params(vek_h264_edge_params *out, const vek_h264_mbinfo *mbinfo,
                         const vek_h264_mv *mvs, int height_mbs, int width_mbs)
{
    const int count = height_mbs * width_mbs;
    for (int n = 0; n < count; ++n) {
        const vek_h264_mbinfo &m = mbinfo[n];
        vek_h264_edge_params &p = out[n];
        if (m.deblock_type == 3) {
            // Skipped between skipped neighbours with near-equal motion: bS 0 everywhere.
            p.filter_mask = 0;
            continue;
        }
        const bool has_left = m.flags & VEK_H264_MBINFO_LEFT;
        const bool has_top = m.flags & VEK_H264_MBINFO_TOP;
        const vek_h264_mbinfo &l = has_left ? mbinfo[n - 1] : no_deblock;
        const vek_h264_mbinfo &t = has_top ? mbinfo[n - width_mbs] : no_deblock;
        const vek_h264_mv *c = mvs + 16 * n;
        // Where a neighbour is intra or missing, comparing against our own motion finds
        // nothing that survives the intra and picture-edge rules below.
        const vek_h264_mv *ml = has_left && !(l.flags & VEK_H264_MBINFO_INTRA) ? c - 16 : c;
        const vek_h264_mv *mt =
            has_top && !(t.flags & VEK_H264_MBINFO_INTRA) ? c - 16 * width_mbs : c;

        uint32_t vert, horz;
        if (m.flags & VEK_H264_MBINFO_INTRA) {
            vert = has_left ? 0xFFFF : 0xEEEE;
            horz = has_top ? 0xFFFF : 0xFFF0;
            p.intra_vert = static_cast<uint16_t>(vert);
            p.intra_horz = static_cast<uint16_t>(horz);
            p.coef_vert = 0;
            p.coef_horz = 0;
        } else {
            const uint32_t b = m.coded_blocks, bl = l.coded_blocks, bt = t.coded_blocks;
            uint32_t coef_vert = (((b << 1) & 0xEEEE) | b | ((bl >> 3) & 0x1111)) & 0xFFFF;
            uint32_t coef_horz = (b | (b << 4) | (bt >> 12)) & 0xFFFF;
            vert = coef_vert;
            horz = coef_horz;

            const int lmode = has_left ? l.mode : 0;
            const int tmode = has_top ? t.mode : 0;
            if (m.mode <= 0 && lmode <= 0 && tmode <= 0) {
                // One vector per macroblock: one comparison per macroblock edge.
                if (mv_differ(c[0], mt[0]))
                    horz |= 0x000F;
                if (mv_differ(c[0], ml[0]))
                    vert |= 0x1111;
            } else if (m.mode < 3 && lmode < 3 && tmode < 3) {
                // Motion uniform within each 8x8 quadrant: two segments per comparison.
                if (mv_differ(c[0], ml[3]))
                    vert |= 0x0011;
                if (mv_differ(c[8], ml[11]))
                    vert |= 0x1100;
                if (mv_differ(c[2], c[1]))
                    vert |= 0x0044;
                if (mv_differ(c[10], c[9]))
                    vert |= 0x4400;
                if (mv_differ(c[0], mt[12]))
                    horz |= 0x0003;
                if (mv_differ(c[2], mt[14]))
                    horz |= 0x000C;
                if (mv_differ(c[8], c[4]))
                    horz |= 0x0300;
                if (mv_differ(c[10], c[6]))
                    horz |= 0x0C00;
            } else {
                for (int k = 0; k < 16; ++k) {
                    const int r = k >> 2, col = k & 3;
                    const vek_h264_mv &left = col == 0 ? ml[4 * r + 3] : c[k - 1];
                    const vek_h264_mv &above = r == 0 ? mt[12 + col] : c[k - 4];
                    if (mv_differ(c[k], left))
                        vert |= 1u << k;
                    if (mv_differ(c[k], above))
                        horz |= 1u << k;
                }
            }

            if (l.flags & VEK_H264_MBINFO_INTRA) {
                vert |= 0x1111;
                coef_vert &= 0xEEEE;
                p.intra_vert = 0x1111;
            } else {
                p.intra_vert = 0;
            }
            if (t.flags & VEK_H264_MBINFO_INTRA) {
                horz |= 0x000F;
                coef_horz &= 0xFFF0;
                p.intra_horz = 0x000F;
            } else {
                p.intra_horz = 0;
            }
            if (!has_left)
                vert &= ~0x1111u;
            if (!has_top)
                horz &= ~0x000Fu;
            p.coef_vert = static_cast<uint16_t>(coef_vert);
            p.coef_horz = static_cast<uint16_t>(coef_horz);
        }
        p.filter_mask = vert | (horz << 16);
        p.alpha_offset = m.filter_offset_a;
        p.beta_offset = m.filter_offset_b;
        const int qp = m.qp;
        p.qp = static_cast<uint8_t>(qp);
        p.qp_left = static_cast<uint8_t>((qp + l.qp + 1) >> 1);
        p.qp_top = static_cast<uint8_t>((qp + t.qp + 1) >> 1);
        const int qpc = qp_scale_chroma[qp];
        p.qpc = static_cast<uint8_t>(qpc);
        p.qpc_left = static_cast<uint8_t>((qpc + qp_scale_chroma[l.qp] + 1) >> 1);
        p.qpc_top = static_cast<uint8_t>((qpc + qp_scale_chroma[t.qp] + 1) >> 1);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry: fixed picture sizes have everything as constants, the generic kernel takes
// the size at run time.

template <int W, int H>
struct fixed_geometry {
    static constexpr int width_mbs() { return W; }
    static constexpr int height_mbs() { return H; }
    static constexpr ptrdiff_t luma_pitch() { return 16 * W + 64; }
    static constexpr ptrdiff_t chroma_pitch() { return 8 * W + 32; }
    static constexpr ptrdiff_t chroma_plane() { return (8 * H + 32) * chroma_pitch(); }
};

struct runtime_geometry {
    int w, h;
    int width_mbs() const { return w; }
    int height_mbs() const { return h; }
    ptrdiff_t luma_pitch() const { return 16 * w + 64; }
    ptrdiff_t chroma_pitch() const { return 8 * w + 32; }
    ptrdiff_t chroma_plane() const { return ptrdiff_t(8 * h + 32) * chroma_pitch(); }
};

// ---------------------------------------------------------------------------------------
// Sixteen lines across one edge, in two forms with identical results: plain C++ (the
// reference) and SSE2 vectors (SSSE3's absolute value where the build has it). `q0` points
// at the first sample past the edge of line 0; the lines are consecutive bytes and `pitch`
// steps across the edge. A lane whose tc0 is negative is left alone. Chroma edges carry U
// lines in lanes 0..7 and V lines in lanes 8..15; only p0 and q0 change there.

struct plain_lines {
    static void luma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                              const int16_t tc0[16])
    {
        uint8_t *p2p = q0p - 3 * pitch, *p1p = q0p - 2 * pitch, *p0p = q0p - pitch;
        uint8_t *q1p = q0p + pitch, *q2p = q0p + 2 * pitch;
        for (int i = 0; i < 16; ++i) {
            const int p2 = p2p[i], p1 = p1p[i], p0 = p0p[i];
            const int q0 = q0p[i], q1 = q1p[i], q2 = q2p[i];
            const int tc = tc0[i];
            if (tc < 0 || absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta ||
                absdiff(q1, q0) >= beta)
                continue;
            const bool ap = absdiff(p2, p0) < beta;
            const bool aq = absdiff(q2, q0) < beta;
            const int tcx = tc + ap + aq;
            const int delta = clip3(-tcx, tcx, ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3);
            const int avg = (p0 + q0 + 1) >> 1;
            p0p[i] = static_cast<uint8_t>(clip1(p0 + delta));
            q0p[i] = static_cast<uint8_t>(clip1(q0 - delta));
            if (ap)
                p1p[i] = static_cast<uint8_t>(p1 + clip3(-tc, tc, (p2 + avg - p1 * 2) >> 1));
            if (aq)
                q1p[i] = static_cast<uint8_t>(q1 + clip3(-tc, tc, (q2 + avg - q1 * 2) >> 1));
        }
    }

    static void luma_strong16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta)
    {
        uint8_t *p3p = q0p - 4 * pitch, *p2p = q0p - 3 * pitch, *p1p = q0p - 2 * pitch;
        uint8_t *p0p = q0p - pitch, *q1p = q0p + pitch, *q2p = q0p + 2 * pitch;
        uint8_t *q3p = q0p + 3 * pitch;
        const int near = (alpha >> 2) + 2;
        for (int i = 0; i < 16; ++i) {
            const int p3 = p3p[i], p2 = p2p[i], p1 = p1p[i], p0 = p0p[i];
            const int q0 = q0p[i], q1 = q1p[i], q2 = q2p[i], q3 = q3p[i];
            if (absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta || absdiff(q1, q0) >= beta)
                continue;
            const bool small = absdiff(p0, q0) < near;
            if (small && absdiff(p2, p0) < beta) {
                p0p[i] = static_cast<uint8_t>((p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
                p1p[i] = static_cast<uint8_t>((p2 + p1 + p0 + q0 + 2) >> 2);
                p2p[i] = static_cast<uint8_t>((2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
            } else {
                p0p[i] = static_cast<uint8_t>((2 * p1 + p0 + q1 + 2) >> 2);
            }
            if (small && absdiff(q2, q0) < beta) {
                q0p[i] = static_cast<uint8_t>((p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3);
                q1p[i] = static_cast<uint8_t>((p0 + q0 + q1 + q2 + 2) >> 2);
                q2p[i] = static_cast<uint8_t>((2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3);
            } else {
                q0p[i] = static_cast<uint8_t>((2 * q1 + q0 + p1 + 2) >> 2);
            }
        }
    }

    static void chroma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                                const int16_t tc0[16])
    {
        uint8_t *p1p = q0p - 2 * pitch, *p0p = q0p - pitch, *q1p = q0p + pitch;
        for (int i = 0; i < 16; ++i) {
            const int p1 = p1p[i], p0 = p0p[i], q0 = q0p[i], q1 = q1p[i];
            if (tc0[i] < 0 || absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta ||
                absdiff(q1, q0) >= beta)
                continue;
            const int tc = tc0[i] + 1;
            const int delta = clip3(-tc, tc, ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3);
            p0p[i] = static_cast<uint8_t>(clip1(p0 + delta));
            q0p[i] = static_cast<uint8_t>(clip1(q0 - delta));
        }
    }

    static void chroma_strong16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta)
    {
        uint8_t *p1p = q0p - 2 * pitch, *p0p = q0p - pitch, *q1p = q0p + pitch;
        for (int i = 0; i < 16; ++i) {
            const int p1 = p1p[i], p0 = p0p[i], q0 = q0p[i], q1 = q1p[i];
            if (absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta || absdiff(q1, q0) >= beta)
                continue;
            p0p[i] = static_cast<uint8_t>((2 * p1 + p0 + q1 + 2) >> 2);
            q0p[i] = static_cast<uint8_t>((2 * q1 + q0 + p1 + 2) >> 2);
        }
    }

    // Transposes 16x16 bytes: rows 0..7 of the source start at src_top, rows 8..15 at
    // src_bottom; destination rows likewise at dst_top and dst_bottom.
    static void transpose16(const uint8_t *src_top, const uint8_t *src_bottom, ptrdiff_t sp,
                            uint8_t *dst_top, uint8_t *dst_bottom, ptrdiff_t dp)
    {
        uint8_t tmp[16][16];
        for (int r = 0; r < 16; ++r) {
            const uint8_t *row = r < 8 ? src_top + r * sp : src_bottom + (r - 8) * sp;
            for (int c = 0; c < 16; ++c)
                tmp[c][r] = row[c];
        }
        for (int r = 0; r < 16; ++r)
            std::memcpy(r < 8 ? dst_top + r * dp : dst_bottom + (r - 8) * dp, tmp[r], 16);
    }
};

struct vector_lines {
    static __m128i abs16(__m128i x)
    {
#ifdef __SSSE3__
        return _mm_abs_epi16(x);
#else
        return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
#endif
    }
    static __m128i absdiff16(__m128i a, __m128i b) { return abs16(_mm_sub_epi16(a, b)); }
    static __m128i clip16(__m128i v, __m128i lo, __m128i hi)
    {
        return _mm_min_epi16(_mm_max_epi16(v, lo), hi);
    }
    // Lanes of `a` where the mask is set, of `b` elsewhere.
    static __m128i select(__m128i mask, __m128i a, __m128i b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static __m128i load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    // Lanes 0..7 (half 0) or 8..15 (half 1) of a byte row as 16-bit values.
    static __m128i widen(__m128i row, int half)
    {
        return half ? _mm_unpackhi_epi8(row, _mm_setzero_si128())
                    : _mm_unpacklo_epi8(row, _mm_setzero_si128());
    }
    // |p0 - q0| < alpha, |p1 - p0| < beta, |q1 - q0| < beta.
    static __m128i passes(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i alpha,
                          __m128i beta)
    {
        return _mm_and_si128(_mm_cmplt_epi16(absdiff16(p0, q0), alpha),
                             _mm_and_si128(_mm_cmplt_epi16(absdiff16(p1, p0), beta),
                                           _mm_cmplt_epi16(absdiff16(q1, q0), beta)));
    }
    // ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3, clipped to +-tc.
    static __m128i delta(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i tc)
    {
        const __m128i d = _mm_srai_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(_mm_sub_epi16(q0, p0), 2),
                                        _mm_sub_epi16(p1, q1)),
                          _mm_set1_epi16(4)),
            3);
        return clip16(d, _mm_sub_epi16(_mm_setzero_si128(), tc), tc);
    }

    static void luma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                              const int16_t tc0[16])
    {
        const __m128i va = _mm_set1_epi16(static_cast<int16_t>(alpha));
        const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(beta));
        const __m128i rp2 = load(q0p - 3 * pitch), rp1 = load(q0p - 2 * pitch);
        const __m128i rp0 = load(q0p - pitch), rq0 = load(q0p);
        const __m128i rq1 = load(q0p + pitch), rq2 = load(q0p + 2 * pitch);
        __m128i op1[2], op0[2], oq0[2], oq1[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i p2 = widen(rp2, h), p1 = widen(rp1, h), p0 = widen(rp0, h);
            const __m128i q0 = widen(rq0, h), q1 = widen(rq1, h), q2 = widen(rq2, h);
            const __m128i tc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tc0 + 8 * h));
            const __m128i filter = _mm_and_si128(_mm_cmpgt_epi16(tc, _mm_set1_epi16(-1)),
                                                 passes(p1, p0, q0, q1, va, vb));
            const __m128i ap = _mm_cmplt_epi16(absdiff16(p2, p0), vb); // all ones: -1
            const __m128i aq = _mm_cmplt_epi16(absdiff16(q2, q0), vb);
            const __m128i d = delta(p1, p0, q0, q1, _mm_sub_epi16(_mm_sub_epi16(tc, ap), aq));
            const __m128i avg = _mm_avg_epu16(p0, q0);
            const __m128i ntc = _mm_sub_epi16(_mm_setzero_si128(), tc);
            const __m128i dp1 = clip16(
                _mm_srai_epi16(_mm_sub_epi16(_mm_add_epi16(p2, avg), _mm_slli_epi16(p1, 1)), 1),
                ntc, tc);
            const __m128i dq1 = clip16(
                _mm_srai_epi16(_mm_sub_epi16(_mm_add_epi16(q2, avg), _mm_slli_epi16(q1, 1)), 1),
                ntc, tc);
            op0[h] = select(filter, _mm_add_epi16(p0, d), p0);
            oq0[h] = select(filter, _mm_sub_epi16(q0, d), q0);
            op1[h] = select(_mm_and_si128(filter, ap), _mm_add_epi16(p1, dp1), p1);
            oq1[h] = select(_mm_and_si128(filter, aq), _mm_add_epi16(q1, dq1), q1);
        }
        // Packing saturates to 0..255 (Clip1).
        store(q0p - 2 * pitch, _mm_packus_epi16(op1[0], op1[1]));
        store(q0p - pitch, _mm_packus_epi16(op0[0], op0[1]));
        store(q0p, _mm_packus_epi16(oq0[0], oq0[1]));
        store(q0p + pitch, _mm_packus_epi16(oq1[0], oq1[1]));
    }

    static void luma_strong16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta)
    {
        const __m128i va = _mm_set1_epi16(static_cast<int16_t>(alpha));
        const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(beta));
        const __m128i near = _mm_set1_epi16(static_cast<int16_t>((alpha >> 2) + 2));
        const __m128i two = _mm_set1_epi16(2), four = _mm_set1_epi16(4);
        const __m128i rp3 = load(q0p - 4 * pitch), rp2 = load(q0p - 3 * pitch);
        const __m128i rp1 = load(q0p - 2 * pitch), rp0 = load(q0p - pitch);
        const __m128i rq0 = load(q0p), rq1 = load(q0p + pitch);
        const __m128i rq2 = load(q0p + 2 * pitch), rq3 = load(q0p + 3 * pitch);
        __m128i o[6][2]; // p2 p1 p0 q0 q1 q2
        for (int h = 0; h < 2; ++h) {
            const __m128i p3 = widen(rp3, h), p2 = widen(rp2, h), p1 = widen(rp1, h);
            const __m128i p0 = widen(rp0, h), q0 = widen(rq0, h), q1 = widen(rq1, h);
            const __m128i q2 = widen(rq2, h), q3 = widen(rq3, h);
            const __m128i filter = passes(p1, p0, q0, q1, va, vb);
            const __m128i small =
                _mm_and_si128(filter, _mm_cmplt_epi16(absdiff16(p0, q0), near));
            const __m128i ps = _mm_and_si128(small, _mm_cmplt_epi16(absdiff16(p2, p0), vb));
            const __m128i qs = _mm_and_si128(small, _mm_cmplt_epi16(absdiff16(q2, q0), vb));
            const __m128i pq0 = _mm_add_epi16(p0, q0);
            // p side
            const __m128i sp0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(p2, _mm_slli_epi16(_mm_add_epi16(p1, pq0), 1)),
                              _mm_add_epi16(q1, four)),
                3);
            const __m128i sp1 =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p2, p1), _mm_add_epi16(pq0, two)), 2);
            const __m128i sp2 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p3, 1),
                                            _mm_add_epi16(p2, _mm_slli_epi16(p2, 1))),
                              _mm_add_epi16(_mm_add_epi16(p1, pq0), four)),
                3);
            const __m128i wp0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p1, 1), p0), _mm_add_epi16(q1, two)),
                2);
            // q side
            const __m128i sq0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(q2, _mm_slli_epi16(_mm_add_epi16(q1, pq0), 1)),
                              _mm_add_epi16(p1, four)),
                3);
            const __m128i sq1 =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(q2, q1), _mm_add_epi16(pq0, two)), 2);
            const __m128i sq2 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q3, 1),
                                            _mm_add_epi16(q2, _mm_slli_epi16(q2, 1))),
                              _mm_add_epi16(_mm_add_epi16(q1, pq0), four)),
                3);
            const __m128i wq0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 1), q0), _mm_add_epi16(p1, two)),
                2);
            o[0][h] = select(ps, sp2, p2);
            o[1][h] = select(ps, sp1, p1);
            o[2][h] = select(ps, sp0, select(filter, wp0, p0));
            o[3][h] = select(qs, sq0, select(filter, wq0, q0));
            o[4][h] = select(qs, sq1, q1);
            o[5][h] = select(qs, sq2, q2);
        }
        for (int k = 0; k < 6; ++k)
            store(q0p + (k - 3) * pitch, _mm_packus_epi16(o[k][0], o[k][1]));
    }

    static void chroma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                                const int16_t tc0[16])
    {
        const __m128i va = _mm_set1_epi16(static_cast<int16_t>(alpha));
        const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(beta));
        const __m128i rp1 = load(q0p - 2 * pitch), rp0 = load(q0p - pitch);
        const __m128i rq0 = load(q0p), rq1 = load(q0p + pitch);
        __m128i op0[2], oq0[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i p1 = widen(rp1, h), p0 = widen(rp0, h);
            const __m128i q0 = widen(rq0, h), q1 = widen(rq1, h);
            const __m128i tc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tc0 + 8 * h));
            const __m128i filter = _mm_and_si128(_mm_cmpgt_epi16(tc, _mm_set1_epi16(-1)),
                                                 passes(p1, p0, q0, q1, va, vb));
            const __m128i d = delta(p1, p0, q0, q1, _mm_add_epi16(tc, _mm_set1_epi16(1)));
            op0[h] = select(filter, _mm_add_epi16(p0, d), p0);
            oq0[h] = select(filter, _mm_sub_epi16(q0, d), q0);
        }
        store(q0p - pitch, _mm_packus_epi16(op0[0], op0[1]));
        store(q0p, _mm_packus_epi16(oq0[0], oq0[1]));
    }

    static void chroma_strong16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta)
    {
        const __m128i va = _mm_set1_epi16(static_cast<int16_t>(alpha));
        const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(beta));
        const __m128i two = _mm_set1_epi16(2);
        const __m128i rp1 = load(q0p - 2 * pitch), rp0 = load(q0p - pitch);
        const __m128i rq0 = load(q0p), rq1 = load(q0p + pitch);
        __m128i op0[2], oq0[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i p1 = widen(rp1, h), p0 = widen(rp0, h);
            const __m128i q0 = widen(rq0, h), q1 = widen(rq1, h);
            const __m128i filter = passes(p1, p0, q0, q1, va, vb);
            const __m128i np0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p1, 1), p0), _mm_add_epi16(q1, two)),
                2);
            const __m128i nq0 = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 1), q0), _mm_add_epi16(p1, two)),
                2);
            op0[h] = select(filter, np0, p0);
            oq0[h] = select(filter, nq0, q0);
        }
        store(q0p - pitch, _mm_packus_epi16(op0[0], op0[1]));
        store(q0p, _mm_packus_epi16(oq0[0], oq0[1]));
    }

    // Four rounds of pairing register i with register i + 8 and interleaving their bytes
    // rotate the 8-bit (row, column) index by four bits: a transpose.
    static void transpose16(const uint8_t *src_top, const uint8_t *src_bottom, ptrdiff_t sp,
                            uint8_t *dst_top, uint8_t *dst_bottom, ptrdiff_t dp)
    {
        __m128i a[16], b[16];
        for (int r = 0; r < 8; ++r) {
            a[r] = load(src_top + r * sp);
            a[r + 8] = load(src_bottom + r * sp);
        }
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 8; ++i) {
                b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
                b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
            }
            for (int i = 0; i < 16; ++i)
                a[i] = b[i];
        }
        for (int r = 0; r < 8; ++r) {
            store(dst_top + r * dp, a[r]);
            store(dst_bottom + r * dp, a[r + 8]);
        }
    }
};

// The four bits of one vertical edge e (bits e, 4+e, 8+e, 12+e) as segment bits 0..3.
inline unsigned vertical_segments(unsigned field, int e)
{
    field >>= e;
    return (field & 1) | ((field >> 3) & 2) | ((field >> 6) & 4) | ((field >> 9) & 8);
}

// Segment description of one edge: which of its four segments are filtered and how.
struct edge_segments {
    unsigned mask;   // segment s filtered
    unsigned coef;   // segment s has bS 2
    unsigned intra;  // segment s has bS 3 (bS 4 on the whole edge for a macroblock edge)
    bool mb_edge;
    int qp;
};

// tC0 of each segment (-1: not filtered). bS = 3 for an intra bit, else 2 for a coef bit,
// else 1.
inline void segment_tc0(const edge_segments &s, int index_a, int16_t tc0[4])
{
    for (int seg = 0; seg < 4; ++seg) {
        tc0[seg] = -1;
        if (s.mask >> seg & 1) {
            const int bs = (s.intra >> seg & 1) ? 3 : (s.coef >> seg & 1) ? 2 : 1;
            tc0[seg] = static_cast<int16_t>(tc0_tab.v[index_a][bs - 1] & 0xFFFF);
        }
    }
}

// One luma edge of 16 lines, four lines per segment.
template <class Lines>
void filter_luma_edge(uint8_t *q0p, ptrdiff_t pitch, const edge_segments &s,
                      const vek_h264_edge_params &prm)
{
    const int index_a = s.qp + prm.alpha_offset + 12;
    const int alpha = alpha_tab[index_a];
    const int beta = beta_tab[s.qp + prm.beta_offset + 12];
    if (alpha == 0 || beta == 0)
        return; // no line can pass |p0 - q0| < alpha
    if (s.mb_edge && (s.intra & 1)) {
        Lines::luma_strong16(q0p, pitch, alpha, beta);
        return;
    }
    int16_t seg[4], tc0[16];
    segment_tc0(s, index_a, seg);
    for (int i = 0; i < 16; ++i)
        tc0[i] = seg[i >> 2];
    Lines::luma_normal16(q0p, pitch, alpha, beta, tc0);
}

// One chroma edge: 8 lines of U in lanes 0..7 and of V in lanes 8..15, two lines per
// segment.
template <class Lines>
void filter_chroma_edge(uint8_t *q0p, ptrdiff_t pitch, const edge_segments &s,
                        const vek_h264_edge_params &prm)
{
    const int index_a = s.qp + prm.alpha_offset + 12;
    const int alpha = alpha_tab[index_a];
    const int beta = beta_tab[s.qp + prm.beta_offset + 12];
    if (alpha == 0 || beta == 0)
        return;
    if (s.mb_edge && (s.intra & 1)) {
        Lines::chroma_strong16(q0p, pitch, alpha, beta);
        return;
    }
    int16_t seg[4], tc0[16];
    segment_tc0(s, index_a, seg);
    for (int i = 0; i < 16; ++i)
        tc0[i] = seg[(i & 7) >> 1];
    Lines::chroma_normal16(q0p, pitch, alpha, beta, tc0);
}

// ---------------------------------------------------------------------------------------
// Border refresh: every border sample takes the value of the nearest visible sample.

inline void refresh_border(uint8_t *origin, ptrdiff_t pitch, int width, int height, int border)
{
    for (int row = 0; row < height; ++row) {
        uint8_t *line = origin + row * pitch;
        std::memset(line - border, line[0], border);
        std::memset(line + width, line[width - 1], border);
    }
    const uint8_t *first = origin - border;
    const uint8_t *last = origin + (height - 1) * pitch - border;
    const size_t row_bytes = static_cast<size_t>(width + 2 * border);
    for (int k = 1; k <= border; ++k) {
        std::memcpy(origin - k * pitch - border, first, row_bytes);
        std::memcpy(origin + (height - 1 + k) * pitch - border, last, row_bytes);
    }
}

// ---------------------------------------------------------------------------------------
// Kernels, over a geometry and a form of the line filters.

template <class Lines, class G>
void luma_kernel(const vek_h264_edge_params *params, uint8_t *y, const G &g)
{
    const ptrdiff_t pitch = g.luma_pitch();
    const int wmb = g.width_mbs(), hmb = g.height_mbs();
    // Transposed macroblock: rows 0..3 are columns -4..-1 (the left neighbour), rows
    // 4..19 the macroblock's columns; each row holds the 16 picture rows.
    alignas(16) uint8_t t[20 * 16];
    for (int my = 0; my < hmb; ++my) {
        for (int mx = 0; mx < wmb; ++mx, ++params) {
            const vek_h264_edge_params &prm = *params;
            if (prm.filter_mask == 0)
                continue;
            uint8_t *mb = y + my * 16 * pitch + mx * 16;

            unsigned vmask = prm.filter_mask & 0xFFFF;
            if (mx == 0)
                vmask &= ~0x1111u; // picture edge
            if (vmask) {
                Lines::transpose16(mb, mb + 8 * pitch, pitch, t + 64, t + 64 + 128, 16);
                if (mx > 0)
                    for (int r = 0; r < 16; ++r)
                        for (int c = -4; c < 0; ++c)
                            t[(c + 4) * 16 + r] = mb[r * pitch + c];
                for (int e = 0; e < 4; ++e) {
                    edge_segments s;
                    s.mask = vertical_segments(vmask, e);
                    if (!s.mask)
                        continue;
                    s.coef = vertical_segments(prm.coef_vert, e);
                    s.intra = vertical_segments(prm.intra_vert, e);
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qp_left : prm.qp;
                    filter_luma_edge<Lines>(t + (4 + 4 * e) * 16, 16, s, prm);
                }
                Lines::transpose16(t + 64, t + 64 + 128, 16, mb, mb + 8 * pitch, pitch);
                // Column -4 (p3 of the left edge) never changes.
                if (vmask & 0x1111)
                    for (int r = 0; r < 16; ++r)
                        for (int c = -3; c < 0; ++c)
                            mb[r * pitch + c] = t[(c + 4) * 16 + r];
            }

            unsigned hmask = prm.filter_mask >> 16;
            if (my == 0)
                hmask &= ~0x000Fu; // picture edge
            for (int e = 0; e < 4 && hmask; ++e) {
                edge_segments s;
                s.mask = (hmask >> (4 * e)) & 0xF;
                if (!s.mask)
                    continue;
                s.coef = (prm.coef_horz >> (4 * e)) & 0xF;
                s.intra = (prm.intra_horz >> (4 * e)) & 0xF;
                s.mb_edge = e == 0;
                s.qp = e == 0 ? prm.qp_top : prm.qp;
                filter_luma_edge<Lines>(mb + 4 * e * pitch, pitch, s, prm);
            }
        }
    }
    refresh_border(y, pitch, 16 * wmb, 16 * hmb, 32);
}

template <class Lines, class G>
void chroma_kernel(const vek_h264_edge_params *params, uint8_t *u, const G &g)
{
    const ptrdiff_t pitch = g.chroma_pitch();
    const ptrdiff_t to_v = g.chroma_plane();
    const int wmb = g.width_mbs(), hmb = g.height_mbs();
    // Sixteen lines of 16 lanes (8 U then 8 V): for the vertical edges columns -8..7
    // transposed, for the horizontal ones rows -2..7 in lines 0..9.
    alignas(16) uint8_t t[16 * 16];
    for (int my = 0; my < hmb; ++my) {
        for (int mx = 0; mx < wmb; ++mx, ++params) {
            const vek_h264_edge_params &prm = *params;
            if (prm.filter_mask == 0)
                continue;
            uint8_t *mbu = u + my * 8 * pitch + mx * 8;
            uint8_t *mbv = mbu + to_v;

            unsigned vmask = prm.filter_mask & 0x5555; // luma edges 0 and 2 only
            if (mx == 0)
                vmask &= ~0x1111u;
            if (vmask) {
                // Columns -8..-3 ride along unchanged (in the first column they are border).
                Lines::transpose16(mbu - 8, mbv - 8, pitch, t, t + 128, 16);
                for (int e = 0; e <= 2; e += 2) {
                    edge_segments s;
                    s.mask = vertical_segments(vmask, e);
                    if (!s.mask)
                        continue;
                    s.coef = vertical_segments(prm.coef_vert, e);
                    s.intra = vertical_segments(prm.intra_vert, e);
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qpc_left : prm.qpc;
                    filter_chroma_edge<Lines>(t + (8 + 2 * e) * 16, 16, s, prm);
                }
                Lines::transpose16(t, t + 128, 16, mbu - 8, mbv - 8, pitch);
            }

            unsigned hmask = (prm.filter_mask >> 16) & 0x0F0F; // luma rows 0 and 2 only
            if (my == 0)
                hmask &= ~0x000Fu;
            if (hmask) {
                const int first_row = my == 0 ? 0 : -2;
                for (int r = first_row; r < 8; ++r) {
                    std::memcpy(t + (r + 2) * 16, mbu + r * pitch, 8);
                    std::memcpy(t + (r + 2) * 16 + 8, mbv + r * pitch, 8);
                }
                for (int e = 0; e <= 2; e += 2) {
                    edge_segments s;
                    s.mask = (hmask >> (4 * e)) & 0xF;
                    if (!s.mask)
                        continue;
                    s.coef = (prm.coef_horz >> (4 * e)) & 0xF;
                    s.intra = (prm.intra_horz >> (4 * e)) & 0xF;
                    s.mb_edge = e == 0;
                    s.qp = e == 0 ? prm.qpc_top : prm.qpc;
                    filter_chroma_edge<Lines>(t + (2 + 2 * e) * 16, 16, s, prm);
                }
                const int back_row = my == 0 ? 0 : -1;
                for (int r = back_row; r < 8; ++r) {
                    std::memcpy(mbu + r * pitch, t + (r + 2) * 16, 8);
                    std::memcpy(mbv + r * pitch, t + (r + 2) * 16 + 8, 8);
                }
            }
        }
    }
    refresh_border(u, pitch, 8 * wmb, 8 * hmb, 16);
    refresh_border(u + to_v, pitch, 8 * wmb, 8 * hmb, 16);
}

} // namespace
