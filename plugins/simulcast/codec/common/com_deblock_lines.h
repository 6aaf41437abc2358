// The deblocking filter's per-line arithmetic (H.264 clauses 8.7.2.3 and 8.7.2.4) on 16
// lines across one edge at a time, in two forms that give identical bytes: plain C++, the
// reference, and SSE2 vectors (with SSSE3's absolute value where the build has SSSE3),
// which the kernels run and which tests compare against the plain form.
//
// Internal linkage on purpose, like com_deblock_template.h: each build compiles its own
// copy with its own instruction-set flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

namespace {

// The low bound is tested first, so lo must not exceed hi. The line filters meet this by passing
// -tc and tc only after lanes with a negative tc0 have been skipped.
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

// Sixteen lines across one edge, in two forms with identical results: plain C++ (the
// reference) and SSE2 vectors (SSSE3's absolute value where the build has it). `q0` points
// at the first sample past the edge of line 0; the lines are consecutive bytes and `pitch`
// steps across the edge. A lane whose tc0 is negative is left alone. Chroma edges carry U
// lines in lanes 0..7 and V lines in lanes 8..15; only p0 and q0 change there.

struct plain_lines {
    // Each lane's six samples are read before any is written, so p1 and q1 are computed from the
    // unfiltered p0 and q0. The rows p2 and q2 are only read; at most p1, p0, q0 and q1 change.
    static void luma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                              const int16_t tc0[16])
    {
        uint8_t *p2p = q0p - 3 * pitch, *p1p = q0p - 2 * pitch, *p0p = q0p - pitch;
        uint8_t *q1p = q0p + pitch, *q2p = q0p + 2 * pitch;
        for (int i = 0; i < 16; ++i) {
            const int p2 = p2p[i], p1 = p1p[i], p0 = p0p[i];
            const int q0 = q0p[i], q1 = q1p[i], q2 = q2p[i];
            const int tc = tc0[i];
            // The comparisons are strict, so an alpha or beta of 0 switches off every lane. A tc0
            // of 0 does not: such a lane still goes through the filter.
            if (tc < 0 || absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta ||
                absdiff(q1, q0) >= beta)
                continue;
            const bool ap = absdiff(p2, p0) < beta;
            const bool aq = absdiff(q2, q0) < beta;
            // Each smooth side adds 1 to the limit. With tc 0 and both sides smooth, p0 and q0 may
            // move by up to 2, while p1 and q1 stay put because their own limit is the bare tc.
            const int tcx = tc + ap + aq;
            // Example with p2 = p1 = p0 = 60, q0 = q1 = q2 = 70 and tc 2, both sides smooth: tcx
            // is 4, (40 - 10 + 4) >> 3 is 4, so p0 becomes 64 and q0 66. The average is 65, which
            // moves p1 to 62 and q1 to 68: the step turns into an even ramp. The shift rounds a
            // negative sum downwards, as the vector form's arithmetic shift does; dividing by 8
            // would give different bytes.
            const int delta = clip3(-tcx, tcx, ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3);
            const int avg = (p0 + q0 + 1) >> 1;
            // The clamp is needed because p1 and q1 also feed delta: p1 = p0 = q0 = 255 with q1 =
            // 247 gives delta 1, if beta and tcx let it through, and p0 would reach 256.
            p0p[i] = static_cast<uint8_t>(clip1(p0 + delta));
            q0p[i] = static_cast<uint8_t>(clip1(q0 - delta));
            // No clamp to 0..255 is needed here: the unclipped target is the mean of p2 and avg,
            // both valid samples, and clipping the step only stops p1 somewhere on the way there.
            if (ap)
                p1p[i] = static_cast<uint8_t>(p1 + clip3(-tc, tc, (p2 + avg - p1 * 2) >> 1));
            if (aq)
                q1p[i] = static_cast<uint8_t>(q1 + clip3(-tc, tc, (q2 + avg - q1 * 2) >> 1));
        }
    }

    // Strong filter, with no tc limit. Samples p3 and q3 are read but not changed, so up to three
    // samples on each side of the edge are rewritten, all from values read beforehand.
    static void luma_strong16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta)
    {
        uint8_t *p3p = q0p - 4 * pitch, *p2p = q0p - 3 * pitch, *p1p = q0p - 2 * pitch;
        uint8_t *p0p = q0p - pitch, *q1p = q0p + pitch, *q2p = q0p + 2 * pitch;
        uint8_t *q3p = q0p + 3 * pitch;
        // Limits the long filter to small steps across the edge. With alpha 40 it is 12: a gap of
        // 11 may take the strong branch, while a gap of 12 gets only the weak one.
        const int near = (alpha >> 2) + 2;
        for (int i = 0; i < 16; ++i) {
            const int p3 = p3p[i], p2 = p2p[i], p1 = p1p[i], p0 = p0p[i];
            const int q0 = q0p[i], q1 = q1p[i], q2 = q2p[i], q3 = q3p[i];
            if (absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta || absdiff(q1, q0) >= beta)
                continue;
            const bool small = absdiff(p0, q0) < near;
            // The two sides decide separately, so p may get the three-sample result while q gets
            // only its weak q0, or the other way round.
            if (small && absdiff(p2, p0) < beta) {
                // The weights add up to 8 or 4, so the results are averages that need no clamp.
                // With all p at 60 and all q at 70, p0, p1, p2 become 64, 63, 61 and q0, q1, q2
                // become 66, 68, 69. The weak branch would give p0 63 and q0 68 and leave the
                // rest.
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

    // There is no smoothness test here, so p2 and q2 are not read and two samples on each side of
    // the edge are enough.
    static void chroma_normal16(uint8_t *q0p, ptrdiff_t pitch, int alpha, int beta,
                                const int16_t tc0[16])
    {
        uint8_t *p1p = q0p - 2 * pitch, *p0p = q0p - pitch, *q1p = q0p + pitch;
        for (int i = 0; i < 16; ++i) {
            const int p1 = p1p[i], p0 = p0p[i], q0 = q0p[i], q1 = q1p[i];
            if (tc0[i] < 0 || absdiff(p0, q0) >= alpha || absdiff(p1, p0) >= beta ||
                absdiff(q1, q0) >= beta)
                continue;
            // The limit is always one above tc0, so a lane with tc0 0 can still move by 1.
            const int tc = tc0[i] + 1;
            const int delta = clip3(-tc, tc, ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3);
            p0p[i] = static_cast<uint8_t>(clip1(p0 + delta));
            q0p[i] = static_cast<uint8_t>(clip1(q0 - delta));
        }
    }

    // Uses the same formula as the weak branch of luma_strong16 for every lane that passes the
    // thresholds; the size of the gap below alpha makes no difference.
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
        // The whole block is gathered here before the first destination row is written, so source
        // and destination may be the same memory.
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

// Has the same five entry points as plain_lines, because the kernel templates take the struct as a
// type argument. Instead of skipping lanes, the filters compute all sixteen and pick old or new
// values by mask, so every output row is stored in full even when no lane passes.
struct vector_lines {
    static __m128i abs16(__m128i x)
    {
#ifdef __SSSE3__
        return _mm_abs_epi16(x);
#else
        // The larger of x and -x is the absolute value. It would fail only for -32768, which
        // differences of widened bytes, at most 255 either way, cannot reach.
        return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
#endif
    }
    static __m128i absdiff16(__m128i a, __m128i b) { return abs16(_mm_sub_epi16(a, b)); }
    static __m128i clip16(__m128i v, __m128i lo, __m128i hi)
    {
        // As with clip3, lo must not exceed hi. Lanes with a negative tc break that and give a
        // meaningless value, which the caller's filter mask then discards.
        return _mm_min_epi16(_mm_max_epi16(v, lo), hi);
    }
    // Lanes of `a` where the mask is set, of `b` elsewhere.
    static __m128i select(__m128i mask, __m128i a, __m128i b)
    {
        // Works bit by bit, so each mask lane must be all ones or all zeros, as the compare
        // instructions produce.
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static __m128i load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    // Lanes 0..7 (half 0) or 8..15 (half 1) of a byte row as 16-bit values.
    static __m128i widen(__m128i row, int half)
    {
        // Interleaving with zero bytes zero-extends. The 16-bit lanes then hold every
        // intermediate: the largest strong-filter sum is 8 * 255 + 4 = 2044.
        return half ? _mm_unpackhi_epi8(row, _mm_setzero_si128())
                    : _mm_unpacklo_epi8(row, _mm_setzero_si128());
    }
    // |p0 - q0| < alpha, |p1 - p0| < beta, |q1 - q0| < beta.
    static __m128i passes(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i alpha,
                          __m128i beta)
    {
        // Signed compares are correct here because the differences lie in 0..255. They are strict,
        // matching the >= rejections in the plain form.
        return _mm_and_si128(_mm_cmplt_epi16(absdiff16(p0, q0), alpha),
                             _mm_and_si128(_mm_cmplt_epi16(absdiff16(p1, p0), beta),
                                           _mm_cmplt_epi16(absdiff16(q1, q0), beta)));
    }
    // ((q0 - p0) * 4 + (p1 - q1) + 4) >> 3, clipped to +-tc.
    static __m128i delta(__m128i p1, __m128i p0, __m128i q0, __m128i q1, __m128i tc)
    {
        // The shift must be arithmetic, since the sum is negative whenever the edge steps down far
        // enough; a logical shift would turn it into a large positive value.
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
        // Widening doubles the size of a row, so each pass handles eight lanes, with tc0 advancing
        // by eight entries alongside. Results wait in the two-element arrays until both halves can
        // be packed.
        for (int h = 0; h < 2; ++h) {
            const __m128i p2 = widen(rp2, h), p1 = widen(rp1, h), p0 = widen(rp0, h);
            const __m128i q0 = widen(rq0, h), q1 = widen(rq1, h), q2 = widen(rq2, h);
            const __m128i tc = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tc0 + 8 * h));
            const __m128i filter = _mm_and_si128(_mm_cmpgt_epi16(tc, _mm_set1_epi16(-1)),
                                                 passes(p1, p0, q0, q1, va, vb));
            const __m128i ap = _mm_cmplt_epi16(absdiff16(p2, p0), vb); // all ones: -1
            const __m128i aq = _mm_cmplt_epi16(absdiff16(q2, q0), vb);
            // A set mask lane is -1, so subtracting it adds 1: tc 2 with both sides smooth gives 2
            // + 1 + 1 = 4, the plain form's tcx.
            const __m128i d = delta(p1, p0, q0, q1, _mm_sub_epi16(_mm_sub_epi16(tc, ap), aq));
            // This instruction rounds up, computing (p0 + q0 + 1) >> 1 exactly as the plain form
            // does.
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

    // All eight rows are loaded before any store, as every result depends on unfiltered samples
    // from both sides.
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
            // The filter mask is folded in here, so ps and qs already imply that the lane passed
            // the thresholds. The selects below for p1, p2, q1 and q2 rely on this.
            const __m128i small =
                _mm_and_si128(filter, _mm_cmplt_epi16(absdiff16(p0, q0), near));
            const __m128i ps = _mm_and_si128(small, _mm_cmplt_epi16(absdiff16(p2, p0), vb));
            const __m128i qs = _mm_and_si128(small, _mm_cmplt_epi16(absdiff16(q2, q0), vb));
            const __m128i pq0 = _mm_add_epi16(p0, q0);
            // One side's strong (s0..s2) and weak (w0) results; the other side mirrors it.
            struct side_values {
                __m128i s0, s1, s2, w0;
            };
            // The arguments run from the far sample x3 to x0 at the edge; y1 is the opposite
            // side's second sample. The sum p0 + q0 is the same from either side, so it is
            // captured rather than passed.
            const auto side = [&](__m128i x3, __m128i x2, __m128i x1, __m128i x0, __m128i y1) {
                side_values v;
                v.s0 = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(x2, _mm_slli_epi16(_mm_add_epi16(x1, pq0), 1)),
                                  _mm_add_epi16(y1, four)),
                    3);
                v.s1 = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(x2, x1), _mm_add_epi16(pq0, two)), 2);
                // Three times x2 is formed as x2 plus x2 shifted left by one. Logical shifts are
                // enough in this lambda because no term is negative.
                v.s2 = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(x3, 1),
                                                _mm_add_epi16(x2, _mm_slli_epi16(x2, 1))),
                                  _mm_add_epi16(_mm_add_epi16(x1, pq0), four)),
                    3);
                v.w0 = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(x1, 1), x0), _mm_add_epi16(y1, two)),
                    2);
                return v;
            };
            const side_values pv = side(p3, p2, p1, p0, q1), qv = side(q3, q2, q1, q0, p1);
            const __m128i sp0 = pv.s0, sp1 = pv.s1, sp2 = pv.s2, wp0 = pv.w0;
            const __m128i sq0 = qv.s0, sq1 = qv.s1, sq2 = qv.s2, wq0 = qv.w0;
            o[0][h] = select(ps, sp2, p2);
            o[1][h] = select(ps, sp1, p1);
            // A three-way choice: strong where ps is set, otherwise weak where the lane passed,
            // otherwise unchanged. The outer samples have no weak result and need only one select.
            o[2][h] = select(ps, sp0, select(filter, wp0, p0));
            o[3][h] = select(qs, sq0, select(filter, wq0, q0));
            o[4][h] = select(qs, sq1, q1);
            o[5][h] = select(qs, sq2, q2);
        }
        // Row k goes back to k - 3 rows from the edge, which covers p2 to q2; the order of o's
        // first index must therefore stay as it is.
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
            // A lane with tc0 -1 gets a limit of 0 here, but it is the filter mask, not this
            // limit, that keeps skipped lanes unchanged.
            const __m128i d = delta(p1, p0, q0, q1, _mm_add_epi16(tc, _mm_set1_epi16(1)));
            op0[h] = select(filter, _mm_add_epi16(p0, d), p0);
            oq0[h] = select(filter, _mm_sub_epi16(q0, d), q0);
        }
        store(q0p - pitch, _mm_packus_epi16(op0[0], op0[1]));
        store(q0p, _mm_packus_epi16(oq0[0], oq0[1]));
    }

    // Only p0 and q0 are stored. The neighbouring rows are read in full but never written back.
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
            // All sixteen rows are in registers before the first store, so transposing in place
            // works here too.
            a[r] = load(src_top + r * sp);
            a[r + 8] = load(src_bottom + r * sp);
        }
        // Each round moves the byte at index (row << 4) + column to that index rotated left by one
        // bit. The byte at row 1, column 2 goes 0x12, 0x24, 0x48, 0x90, 0x21 and ends at row 2,
        // column 1.
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 8; ++i) {
                b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
                b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
            }
            // The separate array is needed because pair i writes slots 2i and 2i + 1, which later
            // pairs still have to read.
            for (int i = 0; i < 16; ++i)
                a[i] = b[i];
        }
        for (int r = 0; r < 8; ++r) {
            store(dst_top + r * dp, a[r]);
            store(dst_bottom + r * dp, a[r + 8]);
        }
    }
};

} // namespace
