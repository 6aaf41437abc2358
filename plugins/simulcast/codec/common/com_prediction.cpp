/*
 * Predicts a partition's motion vector from its left, upper and upper-right neighbours, with the
 * upper-left one standing in for a missing upper-right. It fetches them from the picture-wide
 * motion array, then takes one neighbour outright if the reference or partition shape singles it
 * out, and otherwise the median of each component.
 */
#include "plugins/simulcast/codec/common/com_prediction.h"

static inline int16_t median3(int16_t a, int16_t b, int16_t c)
{
    int16_t mx = a > b ? a : b;
    int16_t mn = a > b ? b : a;
    if (c > mx)
        return mx;
    if (c < mn)
        return mn;
    return c;
}

vek_h264_mv vek_h264_predict_motion_vector(const vek_h264_mv *mvs, int32_t stride, int32_t blk, int32_t height,
                                           int32_t width, int32_t ref, uint8_t avail_a, uint8_t avail_b,
                                           uint8_t avail_c, uint8_t avail_d)
{
    const int c = blk & 3, r = blk >> 2;
    const int e = blk + width / 4 - 1;

    vek_h264_mv A = mv_null, B = mv_null, C = mv_null;
    // Macroblocks are 16 entries apart, so column 3 of the left one in the same row is blk - 16 +
    // 3.
    if (avail_a)
        A = c > 0 ? mvs[blk - 1] : mvs[blk - 13];
    if (avail_b)
        B = r > 0 ? mvs[blk - 4] : mvs[blk + 12 - stride];
    if (avail_c) {
        // e is the top-right block of the partition; at 3, the neighbour is block 12 of the
        // macroblock above and to the right, 16 + 12 - stride.
        if (e == 3)
            C = mvs[28 - stride];
        else if (e < 4)
            C = mvs[e + 13 - stride];
        else
            C = mvs[e - 3];
    } else if (avail_d) {
        // C missing: D stands in (H.264 6.4.11.7).
        if (blk == 0)
            C = mvs[-stride - 1];
        else if (r == 0)
            C = mvs[blk + 11 - stride];
        else if (c == 0)
            C = mvs[blk - 17];
        else
            C = mvs[blk - 5];
        avail_c = 1;
    }

    const bool ma = avail_a && A.ref_id == ref;
    const bool mb = avail_b && B.ref_id == ref;
    const bool mc = avail_c && C.ref_id == ref;
    const vek_h264_mv *chosen = nullptr;
    if ((int)ma + (int)mb + (int)mc == 1)
        chosen = ma ? &A : mb ? &B : &C;
    else if (width == 16 && height == 8)
        chosen = blk == 0 ? (mb ? &B : nullptr) : (ma ? &A : nullptr);
    else if (width == 8 && height == 16)
        chosen = blk == 0 ? (ma ? &A : nullptr) : (mc ? &C : nullptr);

    // With only the left neighbour present, its vector is taken whatever its reference, instead of
    // a median with two zero vectors.
    if (!avail_b && !avail_c && avail_a && A.ref_id >= 0 && !chosen)
        chosen = &A;
    if (chosen)
        return *chosen;

    vek_h264_mv out;
    out.mvx = median3(A.mvx, B.mvx, C.mvx);
    out.mvy = median3(A.mvy, B.mvy, C.mvy);
    out.ref_id = (int8_t)ref;
    return out;
}
