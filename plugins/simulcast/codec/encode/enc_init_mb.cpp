/*
 * Sets up one macroblock and decides how it is coded. Slice and picture limits give the neighbour
 * flags, from which the predicted and skip vectors follow; a cheap test on the skip prediction may
 * end the work there. Otherwise up to four start vectors go to the motion search, and its cost
 * competes with intra 16x16 and intra 4x4. The macroblock record, the current motion field and the
 * intra mode array are shared with the neighbours, so macroblocks must be handled in coding order
 * within a slice.
 */
#include "plugins/simulcast/codec/encode/enc_init_mb.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/common/com_interpolation.h"
#include "plugins/simulcast/codec/common/com_prediction.h"
#include "plugins/simulcast/codec/encode/enc.h"
#include "plugins/simulcast/codec/encode/enc_intra.h"
#include "plugins/simulcast/codec/encode/enc_tables.h"

namespace {

// The limit doubles every six QP steps, like the quantiser step. QP 26 gives 13 << 4 = 208, and a
// quarter of that is 52.
int early_threshold(int q)
{
    static const int tab[6] = {10, 11, 13, 14, 16, 18};
    return (int16_t)((tab[q % 6] << (q / 6)) / 4);
}

uint32_t sad16x16(const uint8_t *a, const uint8_t *b)
{
    uint32_t s = 0;
    for (int i = 0; i < 256; ++i)
        s += (uint32_t)std::abs(a[i] - b[i]);
    return s;
}

inline bool mv_eq(const vek_h264_mv &a, const vek_h264_mv &b)
{
    return a.mvx == b.mvx && a.mvy == b.mvy;
}

// Both planes sit side by side in rows of 16 bytes, with the second one 8 columns to the right.
// The difference is summed per 4x4 block, and the four sums are combined as in the chroma DC
// transform; each result must stay within tc.
bool chroma_passes(const uint8_t *src_c, const uint8_t *pred_c, int tc)
{
    for (int c = 0; c < 2; ++c) {
        int d[4] = {0, 0, 0, 0};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int i = y * 16 + 8 * c + x;
                d[(y >> 2) * 2 + (x >> 2)] += src_c[i] - pred_c[i];
            }
        const int v[4] = {d[0] + d[1] + d[2] + d[3], d[0] - d[1] + d[2] - d[3], d[0] + d[1] - d[2] - d[3],
                          d[0] - d[1] - d[2] + d[3]};
        for (int k = 0; k < 4; ++k)
            if (std::abs(v[k]) > tc)
                return false;
    }
    return true;
}

// Chroma half of the early-skip test on the record's current prediction.
bool chroma_quantises_to_zero(const vek_h264_mb *mb)
{
    return chroma_passes(mb->src_c, mb->pred_c, early_threshold(vek_h264_qp_scale_chroma[mb->qp]));
}

// Copies the border samples the intra predictors need. Only edges whose flag is set are read, so
// the other arrays keep their old content and must not be used.
void load_intra_neighbours(vek_h264_enc_context *ctx, vek_h264_mb *mb, int x, int y)
{
    const vek_h264_framebuf &fb = ctx->frame.cur_picture;
    const int ls = fb.luma_pitch, cs = fb.chroma_pitch;
    if (mb->flags & VEK_H264_MB_TOP) {
        // Sixteen samples above this macroblock plus four above its right neighbour.
        std::memcpy(mb->top, fb.y + (y - 1) * ls + x, 20);
        std::memcpy(mb->top_cb, fb.u + (y / 2 - 1) * cs + x / 2, 8);
        std::memcpy(mb->top_cr, fb.v + (y / 2 - 1) * cs + x / 2, 8);
    }
    if (mb->flags & VEK_H264_MB_LEFT) {
        for (int k = 0; k < 16; ++k)
            mb->left[k] = fb.y[(y + k) * ls + x - 1];
        for (int k = 0; k < 8; ++k) {
            mb->left_cb[k] = fb.u[(y / 2 + k) * cs + x / 2 - 1];
            mb->left_cr[k] = fb.v[(y / 2 + k) * cs + x / 2 - 1];
        }
    }
    if (mb->flags & VEK_H264_MB_TOPLEFT)
        mb->corner = fb.y[(y - 1) * ls + x - 1];
}

// Intra4x4 estimate on source neighbours: vertical, horizontal and DC per block.
uint32_t estimate_i4x4(vek_h264_mb *mb, uint8_t *modes)
{
    // These are the costs of one and four mode bits, the two lengths vek_h264_write_mb_header uses
    // for a 4x4 mode.
    const uint32_t cheap = (uint32_t)mb->lambda >> 6, dear = (uint32_t)(4 * mb->lambda) >> 6;
    const bool lm = mb->flags & VEK_H264_MB_LEFT, tm = mb->flags & VEK_H264_MB_TOP;
    const int wmb = mb->width_mbs;
    uint32_t total = 0;
    // Raster order matters: the modes of the blocks to the left and above must already be stored
    // when a block reads them.
    for (int r = 0; r < 16; ++r) {
        const int bx = r & 3, by = r >> 2, x = 4 * bx, y = 4 * by;
        const bool hl = bx > 0 || lm, ha = by > 0 || tm;
        // The predicted mode is the smaller of the two neighbouring modes, or DC (2) if either
        // block is missing.
        int pm = 2;
        if (hl && ha) {
            // modes points into the picture-wide array with 16 entries per macroblock, so negative
            // offsets reach the neighbours. For r 4 this is -9, entry 7 of the left macroblock.
            const int ml = bx > 0 ? modes[r - 1] : modes[-16 + r + 3];
            const int ma = by > 0 ? modes[r - 4] : modes[-16 * wmb + 12 + bx];
            pm = ml < ma ? ml : ma;
        }
        uint8_t above[4], left[4];
        for (int k = 0; k < 4; ++k) {
            // Inside the macroblock source samples stand in for reconstructed ones, so nothing has
            // to be encoded to get the estimate.
            above[k] = y == 0 ? mb->top[x + k] : mb->src[(y - 1) * 16 + x + k];
            left[k] = x == 0 ? mb->left[y + k] : mb->src[(y + k) * 16 + x - 1];
        }
        int dc = 128, st = above[0] + above[1] + above[2] + above[3], sl = left[0] + left[1] + left[2] + left[3];
        if (hl && ha)
            dc = (st + sl + 4) >> 3;
        else if (hl)
            dc = (sl + 2) >> 2;
        else if (ha)
            dc = (st + 2) >> 2;
        uint32_t sv = 0, sh = 0, sd = 0;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const int s = mb->src[(y + j) * 16 + x + i];
                sv += (uint32_t)std::abs(s - above[i]);
                sh += (uint32_t)std::abs(s - left[j]);
                sd += (uint32_t)std::abs(s - dc);
            }
        uint32_t best = 0xFFFFFFFFu;
        int mode = 2;
        const uint32_t cost[3] = {sv, sh, sd};
        for (int m = 0; m < 3; ++m) {
            // The sums were formed even where a neighbour is missing; such candidates are
            // discarded here. DC is always allowed, so best is always set.
            if ((m == 0 && !ha) || (m == 1 && !hl))
                continue;
            const uint32_t c = cost[m] + (m == pm ? cheap : dear);
            if (c < best) {
                best = c;
                mode = m;
            }
        }
        modes[r] = (uint8_t)mode;
        total += best;
    }
    // The modes found above only served the cost, and the array goes back to DC.
    std::memset(modes, 2, 16);
    return total;
}

// Motion records and predicted vectors of the final decision.
void finish_motion(vek_h264_mb *mb, vek_h264_mv *cur)
{
    const int stride = 16 * mb->width_mbs;
    const uint8_t fl = (mb->flags & VEK_H264_MB_LEFT) != 0, ft = (mb->flags & VEK_H264_MB_TOP) != 0;
    const uint8_t ftr = (mb->flags & VEK_H264_MB_TOPRIGHT) != 0, ftl = (mb->flags & VEK_H264_MB_TOPLEFT) != 0;
    switch (mb->mbtype) {
    case VEK_H264_MB_I4x4:
    case VEK_H264_MB_I16x16:
        // Later neighbours then see a null vector here, which marks an intra macroblock as having
        // no motion.
        for (int i = 0; i < 16; ++i)
            cur[i] = mv_null;
        break;
    case VEK_H264_MB_P16x8:
        for (int i = 0; i < 16; ++i)
            cur[i] = mb->mv[i < 8 ? 0 : 1];
        mb->mvp[0] = vek_h264_predict_motion_vector(cur, stride, 0, 8, 16, 0, fl, ft, ftr, ftl);
        // For the lower half the block above is the upper half and thus present, the block above
        // right is not decoded yet, and the one above left belongs to the left macroblock.
        mb->mvp[1] = vek_h264_predict_motion_vector(cur, stride, 8, 8, 16, 0, fl, 1, 0, fl);
        break;
    case VEK_H264_MB_P8x16:
        for (int i = 0; i < 16; ++i)
            cur[i] = mb->mv[(i & 3) < 2 ? 0 : 1];
        // The left half is only 8 wide, so the blocks above it and above right of it both lie in
        // the macroblock above.
        mb->mvp[0] = vek_h264_predict_motion_vector(cur, stride, 0, 16, 8, 0, fl, ft, ft, ftl);
        mb->mvp[1] = vek_h264_predict_motion_vector(cur, stride, 2, 16, 8, 0, 1, ft, ftr, ft);
        break;
    default:
        for (int i = 0; i < 16; ++i)
            cur[i] = mb->mv[0];
        mb->mvp[0] = vek_h264_predict_motion_vector(cur, stride, 0, 16, 16, 0, fl, ft, ftr, ftl);
        break;
    }
}

// Leaves luma in mb->pred and chroma in mb->pred_c. The added 32 skips the border of the reference
// planes, which lets vectors point outside the picture.
void build_skip_prediction(vek_h264_mb *mb, const vek_h264_meinfo *me, int luma_stride, int x, int y)
{
    const vek_h264_framebuf *rf = me->ref_planes[0];
    const int vx = mb->skip_mv.mvx, vy = mb->skip_mv.mvy;
    const int cs = luma_stride / 2;
    // A quarter-sample luma vector counts eighths of a chroma sample. For x 16 and vx -3 the
    // position is (48 - 1) >> 1 = 23 with fraction 5, which is 24 - 3/8.
    const int cxp = (x + 32 + (vx >> 2)) >> 1, cyp = (y + 32 + (vy >> 2)) >> 1;
    vek_h264_save_best_chroma_8x8(vx & 7, vy & 7, cs, rf->u + cyp * cs + cxp, rf->v + cyp * cs + cxp, mb->pred_c);
    const uint8_t *l = rf->y + (y + 32 + (vy >> 2)) * luma_stride + x + 32 + (vx >> 2);
    vek_h264_save_best_16x16(luma_stride, (unsigned)(4 * (vy & 3) + (vx & 3)), l, mb->pred);
}

// Costs compete in order: motion search unless intra_only, then the best intra 16x16 mode, then
// intra 4x4. Later candidates must be strictly cheaper, so ties stay with the earlier one.
void vek_h264_mb_mode_decision(vek_h264_enc_context *ctx, vek_h264_mb *mb, int luma_stride, int x, int y,
                               uint8_t intra_only, vek_h264_mv *cur, const vek_h264_mv *start, vek_h264_mv mvp16,
                               vek_h264_meinfo *me, uint8_t *modes, int32_t fast_flags)
{
    uint32_t best = 0xFFFFFFFFu;
    int type = VEK_H264_MB_I16x16;
    if (!intra_only) {
        int part = 0;
        const uint32_t c = vek_h264_motion_estimate(luma_stride, me, mb->qp, &mb->mv[0], &mb->mv[1], &part, mvp16,
                                                    start, mb->src, mb->pred, mb->pred_c);
        // Maps each 8x8 quadrant to its four 4x4 blocks in raster order.
        static const int qblk[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};
        int left = 4;
        for (int q = 0; q < 4; ++q)
            if (me->sad8x8[q] < 4 * mb->thr) {
                // A quadrant with a small enough SAD is marked as having no luma to code; left
                // counts the quadrants still in play.
                for (int k = 0; k < 4; ++k)
                    mb->code4x4[qblk[q][k]] = 0;
                --left;
            }
        // The luma cost alone cannot see chroma: a skip must also leave no chroma level
        // behind, or textured colour freezes whenever the early test did not run.
        if (part == 0 && mv_eq(mb->mv[0], mb->skip_mv) && left == 0 &&
            c < (uint32_t)((151 * mb->thr + 8) >> 4) && chroma_quantises_to_zero(mb)) {
            // Reached only for an unsplit block on the skip vector with no quadrant left and a low
            // cost: with thr 100 the limit is (15100 + 8) >> 4 = 944.
            mb->mbtype = VEK_H264_MB_P_SKIP;
            mb->mv[0] = mb->mv[1] = mb->skip_mv;
            finish_motion(mb, cur);
            std::memset(modes, 2, 16);
            return;
        }
        best = c;
        // The partition number is used directly as the macroblock type, so both numberings have to
        // match.
        type = part;
    }
    load_intra_neighbours(ctx, mb, x, y);
    const uint32_t built = vek_h264_build_i16_predictions(mb);
    uint32_t sad[4];
    // A mode without its neighbours has no bit in built and gets the largest cost, so it cannot
    // win the comparisons below.
    for (int m = 0; m < 4; ++m)
        sad[m] = (built & (1u << m)) ? sad16x16(mb->src, mb->i16pred[m]) : 0xFFFFFFFFu;
    // With strict comparisons the order of the tests settles ties: 3 before 1, then 0, then 2.
    int mode = 3;
    uint32_t msad = sad[3];
    if (sad[1] < msad) {
        mode = 1;
        msad = sad[1];
    }
    if (sad[0] < msad) {
        mode = 0;
        msad = sad[0];
    }
    if (sad[2] < msad) {
        mode = 2;
        msad = sad[2];
    }
    mb->i16mode = mode;
    if (msad < best) {
        best = msad;
        type = VEK_H264_MB_I16x16;
    }
    // Handicap for intra 4x4, which has to send many more mode bits. A lambda of 64 makes it 24.
    const uint32_t bonus = (uint32_t)(24 * mb->lambda) >> 6;
    if (!intra_only) {
        const uint32_t e = estimate_i4x4(mb, modes);
        mb->i4x4_cost = (int32_t)e;
        // The estimate used source neighbours, so the context's i4x4_cost_error is added before
        // comparing.
        if ((uint32_t)ctx->frame.i4x4_cost_error + e + bonus < best)
            type = VEK_H264_MB_I4x4;
    } else {
        // In intra pictures the 4x4 candidate is priced by the encoding routine itself rather than
        // by the estimate, and modes receives its choices.
        const uint32_t k = vek_h264_encode_i4x4_luma(1, mb, modes, fast_flags);
        mb->i4x4_cost = (int32_t)k;
        type = (k + bonus < msad) ? VEK_H264_MB_I4x4 : VEK_H264_MB_I16x16;
    }
    // Neighbours predict their 4x4 modes from this array, and H.264 counts other macroblock types
    // as DC.
    if (type != VEK_H264_MB_I4x4)
        std::memset(modes, 2, 16);
    mb->mbtype = type;
    finish_motion(mb, cur);
}

} // namespace

namespace {

// Judges each 4x4 block by the sums of its 2x2 quadrants and their four sign combinations, the
// lowest frequencies. A uniform difference of 3 gives 48 and passes the QP 26 limit of 52; a
// difference of 4 gives 64 and fails.
bool luma_passes_c(const uint8_t *src, const uint8_t *pred, int tl)
{
    for (int b = 0; b < 16; ++b) {
        const int x0 = 4 * (b & 3), y0 = 4 * (b >> 2);
        int q[4] = {0, 0, 0, 0};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const int i = (y0 + y) * 16 + x0 + x;
                q[(y >> 1) * 2 + (x >> 1)] += src[i] - pred[i];
            }
        const int v[4] = {q[0] + q[1] + q[2] + q[3], (q[0] + q[2]) - (q[1] + q[3]), (q[0] + q[1]) - (q[2] + q[3]),
                          (q[0] + q[3]) - (q[1] + q[2])};
        for (int k = 0; k < 4; ++k)
            if (std::abs(v[k]) > tl)
                return false;
    }
    return true;
}

} // namespace

// Bit 8 reports luma, 16 chroma and 2 both, so a full pass returns 26. Chroma uses its own QP from
// the scaling table.
int32_t vek_h264_check_early_skip_c(const uint8_t *src, const uint8_t *src_c, int32_t qp, const uint8_t *pred,
                                    const uint8_t *pred_c)
{
    const bool luma_ok = luma_passes_c(src, pred, early_threshold(qp));
    const bool chroma_ok = chroma_passes(src_c, pred_c, early_threshold(vek_h264_qp_scale_chroma[qp]));
    return (luma_ok ? 8 : 0) | (chroma_ok ? 16 : 0) | (luma_ok && chroma_ok ? 2 : 0);
}

namespace {

// Luma part of the early-skip test, eight 2x2 sums per row pair at a time: pairs of
// columns by multiply-add, pairs of rows by addition, then the four combinations of
// each 4x4 block's quadrants by multiply-add with (1, 1) and (1, -1).
bool luma_passes_sse2(const uint8_t *src, const uint8_t *pred, int threshold)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    // _mm_set_epi16 lists the highest lane first, so the even lanes get 1 and the odd ones -1.
    const __m128i plus_minus = _mm_set_epi16(-1, 1, -1, 1, -1, 1, -1, 1);
    const __m128i thr = _mm_set1_epi32(threshold);
    __m128i bad = zero;
    for (int R = 0; R < 4; ++R) {
        __m128i q[2];
        for (int k = 0; k < 2; ++k) {
            __m128i cells = zero;
            for (int j = 0; j < 2; ++j) {
                const int y = 4 * R + 2 * k + j;
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * y));
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pred + 16 * y));
                const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(p, zero));
                const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(p, zero));
                // Each pair sum lies within 510 either way, so the saturating pack loses nothing.
                // Lanes 2b and 2b + 1 then hold the left and right half of block b.
                const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones));
                cells = _mm_add_epi16(cells, pairs);
            }
            q[k] = cells;
        }
        const __m128i sum = _mm_add_epi16(q[0], q[1]);   // tl + bl (even lanes), tr + br (odd)
        const __m128i diff = _mm_sub_epi16(q[0], q[1]);  // tl - bl, tr - br
        const __m128i v[4] = {_mm_madd_epi16(sum, ones), _mm_madd_epi16(sum, plus_minus),
                              _mm_madd_epi16(diff, ones), _mm_madd_epi16(diff, plus_minus)};
        for (const __m128i &x : v) {
            // SSE2 has no absolute value for 32-bit lanes: xor with the sign mask and subtracting
            // it negates only the negative ones.
            const __m128i sign = _mm_srai_epi32(x, 31);
            const __m128i mag = _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
            // Failures are gathered over all blocks and tested once at the end, instead of leaving
            // the loop early.
            bad = _mm_or_si128(bad, _mm_cmpgt_epi32(mag, thr));
        }
    }
    return _mm_movemask_epi8(bad) == 0;
}

} // namespace

int32_t vek_h264_check_early_skip_sse2(const uint8_t *src, const uint8_t *src_c, int32_t qp, const uint8_t *pred,
                                       const uint8_t *pred_c)
{
    const bool luma_ok = luma_passes_sse2(src, pred, early_threshold(qp));
    // Chroma is a quarter of the work and stays in the plain form.
    const bool chroma_ok = chroma_passes(src_c, pred_c, early_threshold(vek_h264_qp_scale_chroma[qp]));
    return (luma_ok ? 8 : 0) | (chroma_ok ? 16 : 0) | (luma_ok && chroma_ok ? 2 : 0);
}

// Intra pictures go straight to the mode decision. In P pictures three stages can settle the
// macroblock: the skip test, a 16x16 shortcut on the skip vector, and the full search. cur, prev
// and modes are used as positions inside picture-wide arrays, so they must point at this
// macroblock's own 16 entries.
void vek_h264_init_mb(int32_t luma_stride, int32_t chroma_stride, int32_t qp, int32_t x, int32_t y, int32_t cx,
                      int32_t cy, int32_t width_mbs, int32_t height_mbs, int32_t pic_height, int32_t pic_width,
                      uint8_t intra, vek_h264_enc_context *ctx, vek_h264_mb *mb, int32_t row, int32_t col,
                      int32_t slice_first_mb, vek_h264_mv *cur, const vek_h264_mv *prev, vek_h264_meinfo *me,
                      int32_t fast_flags)
{
    (void)chroma_stride;
    (void)cx;
    (void)cy;
    const int addr = row * width_mbs + col;
    uint32_t flags = 0;
    // The first four flags respect the slice start, as prediction may not cross it; the HAS flags
    // look only at the picture edge.
    if (col > 0 && addr - 1 >= slice_first_mb)
        flags |= VEK_H264_MB_LEFT;
    if (addr - width_mbs >= slice_first_mb)
        flags |= VEK_H264_MB_TOP;
    if (col > 0 && addr - width_mbs - 1 >= slice_first_mb)
        flags |= VEK_H264_MB_TOPLEFT;
    // This one can be set without TOP: with 10 macroblocks per row and a slice starting at 15,
    // address 24 has 14 above it, outside the slice, but 15 above right, inside.
    if (col < width_mbs - 1 && addr - width_mbs + 1 >= slice_first_mb)
        flags |= VEK_H264_MB_TOPRIGHT;
    if (col > 0)
        flags |= VEK_H264_MB_HAS_LEFT;
    if (row > 0)
        flags |= VEK_H264_MB_HAS_TOP;
    if (col < width_mbs - 1)
        flags |= VEK_H264_MB_HAS_RIGHT;
    if (row < height_mbs - 1)
        flags |= VEK_H264_MB_HAS_BOTTOM;

    mb->mby = row;
    mb->mbx = col;
    mb->mbaddr = addr;
    mb->width_mbs = width_mbs;
    mb->flags = flags;
    for (auto &v : mb->mv)
        v.mvx = v.mvy = 0;
    mb->skip_mv.mvx = mb->skip_mv.mvy = 0;
    mb->qp = qp;
    // Intra pictures weigh bits at 80/128 of the table value, so 16 becomes 10.
    mb->lambda = intra ? (80 * vek_h264_qp2quant[qp]) >> 7 : vek_h264_qp2quant[qp];
    // Fast flag 2 halves the threshold, which makes the tests for uncoded blocks and early exits
    // stricter.
    mb->thr = (fast_flags & 2) ? vek_h264_thr_table[qp] / 2 : vek_h264_thr_table[qp];
    mb->mbtype = VEK_H264_MB_I4x4;
    mb->mvp[0] = mb->mvp[1] = vek_h264_mv{0, 0, 0};

    uint8_t *modes = ctx->frame.intra_modes + 16 * addr;
    if (intra) {
        vek_h264_mb_mode_decision(ctx, mb, luma_stride, x, y, 1, cur, nullptr, vek_h264_mv{0, 0, 0}, me, modes, fast_flags);
        return;
    }

    me->x = x;
    me->y = y;
    me->lambda = (uint32_t)mb->lambda;
    me->skip_thr = 6 * mb->thr;

    const int stride = 16 * width_mbs;
    const uint8_t fl = (flags & VEK_H264_MB_LEFT) != 0, ft = (flags & VEK_H264_MB_TOP) != 0;
    const uint8_t ftr = (flags & VEK_H264_MB_TOPRIGHT) != 0, ftl = (flags & VEK_H264_MB_TOPLEFT) != 0;
    const vek_h264_mv mvp16 = vek_h264_predict_motion_vector(cur, stride, 0, 16, 16, 0, fl, ft, ftr, ftl);
    // P_Skip vector (H.264 8.4.1.1).
    {
        // Offset -13 is entry 3 of the left macroblock, its top right block; 12 - stride is the
        // bottom left block of the one above.
        const vek_h264_mv A = fl ? cur[-13] : mv_null;
        const vek_h264_mv B = ft ? cur[12 - stride] : mv_null;
        // A missing neighbour or one at rest on reference 0 forces the zero vector. Decoders apply
        // the same rule, and since a skipped macroblock sends no vector, both sides must agree.
        if (!fl || !ft || (A.ref_id == 0 && A.mvx == 0 && A.mvy == 0) || (B.ref_id == 0 && B.mvx == 0 && B.mvy == 0))
            mb->skip_mv = vek_h264_mv{0, 0, 0};
        else
            mb->skip_mv = vek_h264_mv{mvp16.mvy, mvp16.mvx, 0};
    }

    // Limits are in quarter samples. At x 0 the lowest value is -76, 19 samples left of the
    // picture and inside the 32-sample border; at the last column the highest is 72. Both ends are
    // also held to 500.
    const int lo_x = std::max(-4 * x - 76, -500), lo_y = std::max(-4 * y - 76, -500);
    const int hi_x = std::min(4 * (pic_width - x) + 8, 500), hi_y = std::min(4 * (pic_height - y) + 8, 500);
    const int sx = mb->skip_mv.mvx, sy = mb->skip_mv.mvy;
    const bool skip_usable = sx >= lo_x && sy >= lo_y && sx + ((sx & 3) == 3) <= hi_x && sy + ((sy & 3) == 3) <= hi_y;

    mb->code_luma = mb->code_chroma = 1;
    bool skip_built = false;
    if (skip_usable) {
        build_skip_prediction(mb, me, luma_stride, x, y);
        skip_built = true;
        // With fast flag 8 the test is not run, and both code flags keep their initial 1.
        if (!(fast_flags & 8)) {
            const int r = vek_h264_check_early_skip_sse2(mb->src, mb->src_c, qp, mb->pred, mb->pred_c);
            mb->code_luma = !(r & 8);
            mb->code_chroma = !(r & 16);
            if ((r & 8) && (r & 16)) {
                mb->mbtype = VEK_H264_MB_P_SKIP;
                mb->mv[0] = mb->mv[1] = mb->skip_mv;
                std::memset(modes, 2, 16);
                return;
            }
            // Luma passes but chroma does not, so the macroblock cannot be skipped. If all four
            // 8x8 SADs are small, the search is saved by coding 16x16 with the skip vector. Fast
            // flag 4 turns this off.
            if ((r & 8) && !(fast_flags & 4)) {
                uint16_t q[4];
                vek_h264_split_sad_4x8x8(mb->pred, 16, mb->src, q);
                uint16_t mx = q[0];
                for (int i = 1; i < 4; ++i)
                    mx = q[i] > mx ? q[i] : mx;
                if (mx < 6 * mb->thr) {
                    mb->mbtype = VEK_H264_MB_P16x16;
                    mb->mv[0] = mb->mv[1] = mb->skip_mv;
                    for (int i = 0; i < 16; ++i)
                        cur[i] = mb->skip_mv;
                    mb->mvp[0] = vek_h264_predict_motion_vector(cur, stride, 0, 16, 16, 0, fl, ft, ftr, ftl);
                    std::memset(modes, 2, 16);
                    return;
                }
            }
        }
    }

    // Start vectors for the motion search.
    vek_h264_mv cand[16];
    const uint32_t f = flags;
    // The order is a ranking, as only the first four usable candidates are kept: spatial
    // neighbours first, then prev, then one-sample steps around the prediction.
    cand[0] = mvp16;
    cand[1] = mb->skip_mv;
    cand[2] = fl ? cur[-13] : mv_null;
    cand[3] = ft ? cur[12 - stride] : mv_null;
    cand[4] = cand[5] = vek_h264_mv{0, 0, 0};
    cand[6] = prev[0];
    // prev may be read to the right and below as well, where cur has no vectors yet. Positions
    // beyond the picture edge fall back to prev[0].
    cand[7] = (f & VEK_H264_MB_HAS_RIGHT) ? prev[16] : prev[0];
    cand[8] = (f & VEK_H264_MB_HAS_BOTTOM) ? prev[stride] : prev[0];
    cand[9] = (f & VEK_H264_MB_HAS_LEFT) ? prev[-13] : prev[0];
    cand[10] = (f & VEK_H264_MB_HAS_TOP) ? prev[12 - stride] : prev[0];
    cand[11] = vek_h264_mv{(int16_t)(mvp16.mvy - 4), mvp16.mvx, 0};
    cand[12] = vek_h264_mv{(int16_t)(mvp16.mvy + 4), mvp16.mvx, 0};
    cand[13] = vek_h264_mv{mvp16.mvy, (int16_t)(mvp16.mvx - 4), 0};
    cand[14] = vek_h264_mv{mvp16.mvy, (int16_t)(mvp16.mvx + 4), 0};
    cand[15] = vek_h264_mv{(int16_t)(mvp16.mvy + 4), (int16_t)(mvp16.mvx + 4), 0};
    vek_h264_mv start[4] = {};
    int ns = 0;
    uint32_t seen = 0;
    for (int i = 0; i < 16 && ns < 4; ++i) {
        int vx = cand[i].mvx < lo_x ? lo_x : cand[i].mvx > hi_x ? hi_x : cand[i].mvx;
        int vy = cand[i].mvy < lo_y ? lo_y : cand[i].mvy > hi_y ? hi_y : cand[i].mvy;
        // Rounds to full samples, the grid on which the search starts: 5 becomes 4, 6 becomes 8
        // and -3 becomes -4.
        vx = (int16_t)((vx + 2) & ~3);
        vy = (int16_t)((vy + 2) & ~3);
        // Rounding up may step past the bound: keep the full-sample vector inside it.
        while (vx > hi_x)
            vx -= 4;
        while (vy > hi_y)
            vy -= 4;
        while (vx < lo_x)
            vx += 4;
        while (vy < lo_y)
            vy += 4;
        // The zero vector takes up no slot here; entries left unfilled are zero anyway from the
        // initialisation.
        if (vx == 0 && vy == 0)
            continue;
        // A 32-bit mask filters duplicates cheaply. Different vectors can share a bit, such as (4,
        // 0) and (0, 16), and the later one is then dropped, which costs only a start point.
        const uint32_t bit = 1u << ((((uint32_t)(vy >> 2)) ^ (uint32_t)vx) & 31);
        if (seen & bit)
            continue;
        seen |= bit;
        start[ns].mvx = (int16_t)vx;
        start[ns].mvy = (int16_t)vy;
        ++ns;
    }

    vek_h264_mb_mode_decision(ctx, mb, luma_stride, x, y, 0, cur, start, mvp16, me, modes, fast_flags);

    if (mb->mbtype != VEK_H264_MB_I4x4 && mb->mbtype != VEK_H264_MB_I16x16) {
        // The search may have replaced the prediction, so the code flags are taken again from the
        // final one. If both vectors are still the skip vector, the flags set before the search
        // stay.
        if (!(skip_built && mv_eq(mb->mv[0], mb->skip_mv) && mv_eq(mb->mv[1], mb->skip_mv))) {
            const int r = vek_h264_check_early_skip_sse2(mb->src, mb->src_c, qp, mb->pred, mb->pred_c);
            mb->code_luma = !(r & 8);
            mb->code_chroma = !(r & 16);
        }
    }
}
