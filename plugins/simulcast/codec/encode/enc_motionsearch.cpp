/*
 * Finds the motion of one 16x16 macroblock in a reference picture and writes its prediction.
 * Whole-sample candidates are scored first and kept in a table with their four 8x8 SADs, so the
 * best vectors for the 16x8 and 8x16 halves can be picked without reading the reference again.
 * Half-sample refinement, the choice of partitioning and quarter-sample refinement follow, using
 * cheap averaged samples; the chosen vectors are then predicted with the interpolation routines
 * and the reported cost is measured on that result. The vek_h264_meinfo object carries the frame
 * setup, position and lambda in and the results out, so vek_h264_meinfo_init_frame must run before
 * a search.
 */
#include "plugins/simulcast/codec/encode/enc_motionsearch.h"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/common/com_interpolation.h"

vek_h264_meinfo *vek_h264_meinfo_create()
{
    // The size is rounded up to a multiple of 64 because C11 aligned_alloc asks for a multiple of
    // the alignment. On failure the function returns null; otherwise the object starts zeroed and
    // is released through vek_h264_meinfo_delete.
    void *p = std::aligned_alloc(64, (sizeof(vek_h264_meinfo) + 63) & ~size_t(63));
    if (p)
        std::memset(p, 0, sizeof(vek_h264_meinfo));
    return static_cast<vek_h264_meinfo *>(p);
}

void vek_h264_meinfo_delete(vek_h264_meinfo *me)
{
    std::free(me);
}

void vek_h264_meinfo_init_frame(vek_h264_meinfo *me, int32_t width, int32_t height, const vek_h264_framebuf *v0,
                                const vek_h264_framebuf *v1, const vek_h264_framebuf *v2,
                                const vek_h264_framebuf *v3, int32_t ref_id)
{
    me->width = width;
    me->height = height;
    // The frame buffers are kept by pointer, so they must stay valid while searches use me. The
    // search here reads only entry 0.
    me->ref_planes[0] = v0;
    me->ref_planes[1] = v1;
    me->ref_planes[2] = v2;
    me->ref_planes[3] = v3;
    me->ref_id = ref_id;
}

static inline uint32_t lz(uint32_t n)
{
    // __builtin_clz is undefined for 0, so zero is given 32 leading zeros explicitly, meaning no
    // significant bits.
    return n ? (uint32_t)__builtin_clz(n) : 32u;
}

uint32_t vek_h264_mv_rate(uint32_t lambda, int32_t dx, int32_t dy)
{
    // Equals 2 plus twice the number of significant bits in both differences, scaled by lambda /
    // 64. For dx = 4, dy = 0 and lambda 64, the leading zeros are 29 and 32, so the rate is 130 -
    // 122 = 8; a zero difference costs 2.
    return (lambda * (130u - 2u * (lz((uint32_t)std::abs(dx)) + lz((uint32_t)std::abs(dy))))) >> 6;
}

uint32_t vek_h264_split_sad_4x8x8_c(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4])
{
    uint32_t q[4] = {0, 0, 0, 0};
    for (int y = 0; y < 16; ++y) {
        const uint8_t *r = ref + y * stride, *s = src + 16 * y;
        uint32_t a = 0, b = 0;
        for (int x = 0; x < 8; ++x)
            a += (uint32_t)std::abs(r[x] - s[x]);
        for (int x = 8; x < 16; ++x)
            b += (uint32_t)std::abs(r[x] - s[x]);
        // Rows 0 to 7 go to entries 0 and 1 and rows 8 to 15 to entries 2 and 3, giving the order
        // top left, top right, bottom left, bottom right that the half-partition sums rely on.
        q[(y >> 3) * 2] += a;
        q[(y >> 3) * 2 + 1] += b;
    }
    for (int i = 0; i < 4; ++i)
        sad[i] = (uint16_t)q[i];
    return q[0] + q[1] + q[2] + q[3];
}

// psadbw sums each 8-byte half of a row separately, which is exactly the left and
// right quadrant split.
uint32_t vek_h264_split_sad_4x8x8_sse2(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4])
{
    __m128i top = _mm_setzero_si128(), bottom = _mm_setzero_si128();
    for (int y = 0; y < 8; ++y) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ref + y * stride));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * y));
        top = _mm_add_epi64(top, _mm_sad_epu8(r, s));
    }
    for (int y = 8; y < 16; ++y) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ref + y * stride));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * y));
        bottom = _mm_add_epi64(bottom, _mm_sad_epu8(r, s));
    }
    // Each lane holds the SAD of 64 samples, at most 64 * 255 = 16320, so narrowing to 16 bits
    // loses nothing.
    sad[0] = (uint16_t)_mm_cvtsi128_si32(top);
    sad[1] = (uint16_t)_mm_cvtsi128_si32(_mm_srli_si128(top, 8));
    sad[2] = (uint16_t)_mm_cvtsi128_si32(bottom);
    sad[3] = (uint16_t)_mm_cvtsi128_si32(_mm_srli_si128(bottom, 8));
    return (uint32_t)sad[0] + sad[1] + sad[2] + sad[3];
}

uint32_t vek_h264_split_sad_4x8x8(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4])
{
    return vek_h264_split_sad_4x8x8_sse2(ref, stride, src, sad);
}

uint32_t vek_h264_split_sad_aligned_4x8x8(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4])
{
    // The unaligned form reads aligned rows just as well; the name marks the call site.
    return vek_h264_split_sad_4x8x8(ref, stride, src, sad);
}

namespace {

inline int avg(int a, int b)
{
    return (a + b + 1) >> 1;
}

// Averaged prediction of a quarter-sample position, used only to score candidates.
template <int F>
inline int approx_t(const uint8_t *p, int stride)
{
    // All four neighbours are loaded whatever the fraction is, so scoring a region needs one more
    // readable column to its right and one more row below it.
    const int G = p[0], R = p[1], B = p[stride], BR = p[stride + 1];
    switch (F) {
    case 0: return G;
    case 2: return avg(G, R);
    case 8: return avg(G, B);
    // Quarter positions average a half position with its nearer neighbour, rounding up each time.
    // With G = 10 and R = 20 the half sample is 15 and the quarter sample 13.
    case 1: return avg(G, avg(G, R));
    case 3: return avg(avg(G, R), R);
    case 4: return avg(G, avg(G, B));
    case 12: return avg(avg(G, B), B);
    case 5: return avg(avg(G, B), avg(G, R));
    case 7: return avg(avg(G, R), avg(R, BR));
    case 13: return avg(avg(G, B), avg(B, BR));
    case 15: return avg(avg(BR, R), avg(BR, B));
    case 10: return avg(avg(G, R), avg(B, BR));
    case 6: return avg(avg(G, R), avg(avg(G, R), avg(B, BR)));
    case 9: return avg(avg(G, B), avg(avg(G, R), avg(B, BR)));
    case 11: return avg(avg(R, BR), avg(avg(G, R), avg(B, BR)));
    default: return avg(avg(B, BR), avg(avg(G, R), avg(B, BR)));
    }
}

// SAD of a w x h region against src (pitch 16) for one fraction; rows of fixed
// width so that the compiler can keep them in vector registers.
template <int F, int W>
uint32_t sad_frac(const uint8_t *base, int stride, const uint8_t *src, int h)
{
    uint32_t s = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t *p = base + y * stride;
        const uint8_t *q = src + y * 16;
        for (int x = 0; x < W; ++x) {
            const int d = approx_t<F>(p + x, stride) - q[x];
            s += (uint32_t)(d < 0 ? -d : d);
        }
    }
    return s;
}

typedef uint32_t (*sad_fn)(const uint8_t *, int, const uint8_t *, int);

template <int W>
struct SadTable {
    // The index is 4 * (vertical fraction) + (horizontal fraction), the same numbering as the
    // cases of approx_t, so the entries must stay in this order.
    sad_fn f[16] = {sad_frac<0, W>,  sad_frac<1, W>,  sad_frac<2, W>,  sad_frac<3, W>,
                    sad_frac<4, W>,  sad_frac<5, W>,  sad_frac<6, W>,  sad_frac<7, W>,
                    sad_frac<8, W>,  sad_frac<9, W>,  sad_frac<10, W>, sad_frac<11, W>,
                    sad_frac<12, W>, sad_frac<13, W>, sad_frac<14, W>, sad_frac<15, W>};
};
const SadTable<16> sad16;
const SadTable<8> sad8;

struct Search {
    const uint8_t *ref;  // luma at the macroblock's position
    int stride;
    const uint8_t *src;
    uint32_t lambda;
    int px, py;  // predicted vector (quarter samples)

    // SAD of the w x h region at (ox, oy) of the macroblock for quarter vector (vx, vy).
    uint32_t sad_q(int vx, int vy, int ox, int oy, int w, int h) const
    {
        // The arithmetic shift floors and the mask keeps the matching positive fraction. A vx of
        // -3 gives whole sample -1 and fraction 1, which is -0.75.
        const uint8_t *base = ref + (oy + (vy >> 2)) * stride + ox + (vx >> 2);
        const int f = 4 * (vy & 3) + (vx & 3);
        return (w == 16 ? sad16.f[f] : sad8.f[f])(base, stride, src + oy * 16 + ox, h);
    }
    uint32_t rate(int vx, int vy) const
    {
        // Every partition is charged against the same predicted vector, so costs of different
        // shapes can be compared.
        return vek_h264_mv_rate(lambda, vx - px, vy - py);
    }
};

// A scored whole-sample candidate. The rate is stored beside the SADs so that step 5 can rebuild
// the cost of any half from two SADs and this rate.
struct Entry {
    int x, y;  // full samples
    uint32_t rate;
    uint16_t sad[4];
};

// Scores the n candidates (vx + dx[i], vy + dy[i]) around the current vector in order;
// a strictly cheaper one replaces the vector and its cost.
void try_offsets(const Search &s, int &vx, int &vy, uint32_t &cost, const int *dx, const int *dy, int n, int ox,
                 int oy, int w, int h)
{
    // The centre is frozen before the loop. Without this, an early winner would shift the
    // remaining offsets of the pattern.
    const int cx = vx, cy = vy;
    for (int i = 0; i < n; ++i) {
        const int qx = cx + dx[i], qy = cy + dy[i];
        const uint32_t c = s.sad_q(qx, qy, ox, oy, w, h) + s.rate(qx, qy);
        // cost must come in as the cost of the current vector for the same region, as that vector
        // is not scored again. On a tie the earlier candidate stays.
        if (c < cost) {
            cost = c;
            vx = qx;
            vy = qy;
        }
    }
}

// Quarter-sample step around vector (vx, vy) for a region; updates the vector and cost.
void quarter_step(const Search &s, int &vx, int &vy, uint32_t &cost, int ox, int oy, int w, int h)
{
    static const int full_dx[8] = {0, 0, -1, 1, -1, 1, -1, 1}, full_dy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
    static const int hh_dx[6] = {-1, 1, -1, 1, -1, 1}, hh_dy[6] = {0, 0, -1, -1, 1, 1};
    static const int hv_dx[6] = {-1, -1, 1, 1, 0, 0}, hv_dy[6] = {-1, 1, -1, 1, -1, 1};
    // The pattern depends on where the half-sample step ended. From a whole position all eight
    // neighbours are tried; from a half position the two neighbours straight along the other axis
    // are left out. Starting at (2, 0), for example, (2, -1) and (2, 1) are skipped.
    const int fx = vx & 3, fy = vy & 3;
    const int *dx, *dy;
    int n;
    if (fx == 0 && fy == 0) {
        dx = full_dx, dy = full_dy, n = 8;
    } else if (fy == 0) {
        dx = hh_dx, dy = hh_dy, n = 6;
    } else if (fx == 0) {
        dx = hv_dx, dy = hv_dy, n = 6;
    } else {
        // half_step moves along one axis only, so a vector coming from it does not get here; a
        // vector with both parts fractional is left as it is.
        return;
    }
    try_offsets(s, vx, vy, cost, dx, dy, n, ox, oy, w, h);
}

// Half-sample step: full position first, then up, down, left, right.
void half_step(const Search &s, int &vx, int &vy, uint32_t &cost, int ox, int oy, int w, int h)
{
    // Offsets are in quarter samples, so 2 is half a sample. There are no diagonals, which keeps
    // at least one component whole for quarter_step.
    static const int dx[4] = {0, 0, -2, 2}, dy[4] = {-2, 2, 0, 0};
    try_offsets(s, vx, vy, cost, dx, dy, 4, ox, oy, w, h);
}

// The per-shape steps: a 16x8 half at row oy (0 or 8), an 8x16 half at column ox (0 or 8).
void vek_h264_half_search_16x8(const Search &s, int &vx, int &vy, uint32_t &cost, int oy)
{
    half_step(s, vx, vy, cost, 0, oy, 16, 8);
}
void vek_h264_half_search_8x16(const Search &s, int &vx, int &vy, uint32_t &cost, int ox)
{
    half_step(s, vx, vy, cost, ox, 0, 8, 16);
}
void vek_h264_quarter_search_16x16(const Search &s, int &vx, int &vy, uint32_t &cost)
{
    quarter_step(s, vx, vy, cost, 0, 0, 16, 16);
}
void vek_h264_quarter_search_16x8(const Search &s, int &vx, int &vy, uint32_t &cost, int oy)
{
    quarter_step(s, vx, vy, cost, 0, oy, 16, 8);
}
void vek_h264_quarter_search_8x16(const Search &s, int &vx, int &vy, uint32_t &cost, int ox)
{
    quarter_step(s, vx, vy, cost, ox, 0, 8, 16);
}

void build_prediction(const vek_h264_meinfo *me, const uint8_t *luma, const uint8_t *cb, const uint8_t *cr,
                      int stride, int part, int vx, int vy, uint8_t *pred, uint8_t *pred_c)
{
    // part 0: 16x16; 1/2: upper/lower 16x8; 3/4: left/right 8x16.
    static const int ox[5] = {0, 0, 0, 0, 8}, oy[5] = {0, 0, 8, 0, 0};
    const int cstride = stride / 2;
    // The planes start at their padded origin, with 32 luma samples before the picture on each
    // side, so 32 is added to the position in both directions.
    const uint8_t *l = luma + (me->y + 32 + oy[part] + (vy >> 2)) * stride + me->x + 32 + ox[part] + (vx >> 2);
    const unsigned index = (unsigned)(4 * (vy & 3) + (vx & 3));
    // Chroma integer position from the bordered luma position (always even there).
    const int bx = me->x + 32 + ox[part], by = me->y + 32 + oy[part];
    // A luma quarter sample is a chroma eighth: the whole chroma part is the luma whole part
    // halved, and vx & 7 is the remainder. For vx = 9, vx >> 2 is 2, moving chroma by one sample,
    // and 9 & 7 leaves one eighth.
    const int cxp = (bx + (vx >> 2)) >> 1, cyp = (by + (vy >> 2)) >> 1;
    const uint8_t *pcb = cb + cyp * cstride + cxp, *pcr = cr + cyp * cstride + cxp;
    uint8_t *p = pred + oy[part] * 16 + ox[part];
    // Each chroma row holds 8 Cb and then 8 Cr samples, so a right half starts at column 4 of its
    // component and a lower half at row 4.
    uint8_t *pc = pred_c + (oy[part] / 2) * 16 + ox[part] / 2;
    switch (part) {
    case 0:
        vek_h264_save_best_16x16(stride, index, l, p);
        vek_h264_save_best_chroma_8x8(vx & 7, vy & 7, cstride, pcb, pcr, pc);
        break;
    case 1:
    case 2:
        vek_h264_save_best_16x8(stride, index, l, p);
        vek_h264_save_best_chroma_8x4(vx & 7, vy & 7, cstride, pcb, pcr, pc);
        break;
    default:
        vek_h264_save_best_8x16(stride, index, l, p);
        vek_h264_save_best_chroma_4x8(vx & 7, vy & 7, cstride, pcb, pcr, pc);
        break;
    }
}

} // namespace

namespace {

// The search proper: writes the winner's cost, partitioning, vectors and 8x8 SADs into
// `me` and its prediction into pred / pred_c.
void vek_h264_motion_estimate_mb(int stride, vek_h264_meinfo *me, const uint8_t *luma, const uint8_t *luma_mb,
                                 const uint8_t *cb, const uint8_t *cr, const uint8_t *src,
                                 const vek_h264_mv start[4], vek_h264_mv mvp16, uint8_t *pred, uint8_t *pred_c)
{
    Search s{luma_mb, stride, src, me->lambda, mvp16.mvx, mvp16.mvy};
    // One zero vector, four starts and at most four candidates in each of 32 rounds, so n cannot
    // pass the end. Raising the round limit or adding starts means enlarging this array.
    Entry table[5 + 4 * 32];
    int n = 0;
    int best = 0;
    uint32_t best_cost = 0xFFFFFFFFu;
    // Appends a candidate and tracks the cheapest one for the whole macroblock. Since only a
    // strictly lower cost wins, the zero vector, scored first, keeps ties.
    auto score_full = [&](int fx, int fy) {
        Entry &e = table[n];
        e.x = fx;
        e.y = fy;
        e.rate = s.rate(4 * fx, 4 * fy);
        const uint32_t sad = vek_h264_split_sad_4x8x8(luma_mb + fy * stride + fx, stride, src, e.sad);
        const uint32_t c = sad + e.rate;
        if (c < best_cost) {
            best_cost = c;
            best = n;
        }
        ++n;
    };

    // 1. Zero vector and the start list.
    score_full(0, 0);
    for (int i = 0; i < 4; ++i)
        score_full(start[i].mvx >> 2, start[i].mvy >> 2);

    // 2. Early stop at the zero vector on flat content.
    const bool plain_start = start[0].mvx == 0 && start[0].mvy == -4 && start[1].mvx == 0 && start[1].mvy == 4 &&
                             start[2].mvx == -4 && start[2].mvy == 0 && start[3].mvx == 4 && start[3].mvy == 0;
    // Applies only when the start list is the four whole-sample neighbours of zero and none of
    // them beat it. The largest 8x8 SAD is tested rather than the sum, so one badly matching
    // quadrant is enough to continue the search. This exit fills the same result fields as the
    // full path.
    if (plain_start && best == 0) {
        const uint16_t *q = table[0].sad;
        uint16_t mx = q[0];
        for (int i = 1; i < 4; ++i)
            mx = q[i] > mx ? q[i] : mx;
        if ((int32_t)mx < me->skip_thr) {
            build_prediction(me, luma, cb, cr, stride, 0, 0, 0, pred, pred_c);
            me->cost = best_cost;
            std::memcpy(me->sad8x8, table[0].sad, sizeof(me->sad8x8));
            me->mv0x = me->mv0y = me->mv1x = me->mv1y = 0;
            me->partition = 0;
            return;
        }
    }

    // 3. Step size from the distance of the best start to the predicted vector.
    int bx = table[best].x, by = table[best].y;
    {
        const int dx = mvp16.mvx - 4 * bx, dy = mvp16.mvy - 4 * by;
        const int d2 = dx * dx + dy * dy;
        // The distance is in quarter samples, so the limits 64, 256 and 1024 are distances of 2, 4
        // and 8 whole samples. With a prediction of (12, 0) and the best start at zero, d2 is 144
        // and the step is 2.
        int step = d2 < 65 ? 1 : d2 < 257 ? 2 : d2 <= 1024 ? 4 : 8;
        // Keeps the block's left column between -19 and width + 2, and likewise for rows, so that
        // candidates stay within the padding. The limits apply to the candidates of this loop;
        // start vectors are scored as given.
        const int lo_x = -19 - me->x, hi_x = me->width - me->x + 2;
        const int lo_y = -19 - me->y, hi_y = me->height - me->y + 2;
        int cx = bx, cy = by;
        for (int round = 0; round < 32; ++round) {
            static const int ddx[4] = {0, 0, -1, 1}, ddy[4] = {-1, 1, 0, 0};
            const int before = best;
            for (int i = 0; i < 4; ++i) {
                const int qx = cx + ddx[i] * step, qy = cy + ddy[i] * step;
                if (qx < lo_x || qx > hi_x || qy < lo_y || qy > hi_y)
                    continue;
                score_full(qx, qy);
            }
            // After an improvement the cross moves to the new best with the same step; otherwise
            // the step is halved, and a round at step 1 without improvement ends the search.
            // Positions visited again cannot win, because a win needs a strictly lower cost.
            if (best != before) {
                cx = table[best].x;
                cy = table[best].y;
            } else {
                if (step == 1)
                    break;
                step >>= 1;
            }
        }
        bx = table[best].x;
        by = table[best].y;
    }

    // 5. Half-partition winners from the scored positions.
    int win[4] = {0, 0, 0, 0};  // top, bottom, left, right
    uint32_t win_cost[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Pairs of 8x8 SADs that make up each half: top 0 + 1, bottom 2 + 3, left 0 + 2, right 1 + 3.
    static const int qa[4] = {0, 2, 0, 1}, qb[4] = {1, 3, 2, 3};
    for (int i = 0; i < n; ++i)
        for (int h = 0; h < 4; ++h) {
            // A half pays the full rate of its vector, so each half's winner can differ from the
            // macroblock's best. Among equal costs the earliest scored position stays.
            const uint32_t c = (uint32_t)table[i].sad[qa[h]] + table[i].sad[qb[h]] + table[i].rate;
            if (c < win_cost[h]) {
                win_cost[h] = c;
                win[h] = i;
            }
        }

    // 6. Half-sample step for 16x16.
    int v16x = 4 * bx, v16y = 4 * by;
    // A whole-sample SAD equals what sad_q returns for fraction 0, so best_cost can serve directly
    // as the starting cost of the refinement.
    uint32_t cost16 = best_cost;
    half_step(s, v16x, v16y, cost16, 0, 0, 16, 16);

    // 7. Half-sample step for each half.
    int hvx[4], hvy[4];
    uint32_t hcost[4];
    for (int h = 0; h < 4; ++h) {
        hvx[h] = 4 * table[win[h]].x;
        hvy[h] = 4 * table[win[h]].y;
        hcost[h] = win_cost[h];
        if (h < 2)
            vek_h264_half_search_16x8(s, hvx[h], hvy[h], hcost[h], 8 * h);
        else
            vek_h264_half_search_8x16(s, hvx[h], hvy[h], hcost[h], 8 * (h - 2));
    }

    // 8. Partitioning; ties keep the simpler shape.
    int part = 0;
    uint32_t chosen = cost16;
    // The sum contains two vector rates, so a split has to save more distortion than its second
    // vector costs. The shapes are compared at half-sample precision, and only the chosen one gets
    // the quarter-sample step.
    if (hcost[0] + hcost[1] < chosen) {
        part = 1;
        chosen = hcost[0] + hcost[1];
    }
    // The 8x16 shape has to beat the cheaper of the other two, because chosen was lowered when
    // 16x8 won.
    if (hcost[2] + hcost[3] < chosen)
        part = 2;

    // 9. Quarter-sample step and 10. exact prediction.
    int v[2][2];
    if (part == 0) {
        vek_h264_quarter_search_16x16(s, v16x, v16y, cost16);
        // Both vector slots get the same value for a 16x16 block, so mv1 never holds a stale
        // vector.
        v[0][0] = v[1][0] = v16x;
        v[0][1] = v[1][1] = v16y;
        build_prediction(me, luma, cb, cr, stride, 0, v16x, v16y, pred, pred_c);
    } else {
        // Halves 0 and 1 are top and bottom, 2 and 3 left and right; h0 selects the pair and k the
        // member.
        const int h0 = part == 1 ? 0 : 2;
        for (int k = 0; k < 2; ++k) {
            const int h = h0 + k;
            if (part == 1)
                vek_h264_quarter_search_16x8(s, hvx[h], hvy[h], hcost[h], 8 * k);
            else
                vek_h264_quarter_search_8x16(s, hvx[h], hvy[h], hcost[h], 8 * k);
            v[k][0] = hvx[h];
            v[k][1] = hvy[h];
            build_prediction(me, luma, cb, cr, stride, part == 1 ? 1 + k : 3 + k, hvx[h], hvy[h], pred, pred_c);
        }
    }
    // Measured again on the finished prediction, since the refinement costs came from averaged
    // samples. Both halves must be in pred by now, because the SAD covers all 16 rows and also
    // refills me->sad8x8.
    const uint32_t sad = vek_h264_split_sad_aligned_4x8x8(pred, 16, src, me->sad8x8);
    uint32_t cost = sad + s.rate(v[0][0], v[0][1]);
    if (part != 0)
        cost += s.rate(v[1][0], v[1][1]);
    me->cost = cost;
    me->partition = part;
    me->mv0x = v[0][0];
    me->mv0y = v[0][1];
    me->mv1x = v[1][0];
    me->mv1y = v[1][1];
}

} // namespace


uint32_t vek_h264_motion_estimate(int32_t stride, vek_h264_meinfo *me, int32_t qp, vek_h264_mv *mv0,
                                  vek_h264_mv *mv1, int32_t *partition, vek_h264_mv mvp16,
                                  const vek_h264_mv start[4], const uint8_t *src, uint8_t *pred, uint8_t *pred_c)
{
    (void)qp;
    const vek_h264_framebuf *rf = me->ref_planes[0];
    // Points at the macroblock at zero motion inside the padded plane. It is passed along with the
    // plane origin because the search scores relative to this pointer, while build_prediction adds
    // the position itself.
    const uint8_t *luma_mb = rf->y + (me->y + 32) * stride + me->x + 32;
    // Chroma planes at the padded origin; the predictions add the position.
    vek_h264_motion_estimate_mb(stride, me, rf->y, luma_mb, rf->u, rf->v, src, start, mvp16, pred, pred_c);
    *partition = me->partition;
    // The results are narrowed to 16 bits in quarter samples. Both vectors receive the reference
    // id set by vek_h264_meinfo_init_frame.
    mv0->mvx = (int16_t)me->mv0x;
    mv0->mvy = (int16_t)me->mv0y;
    mv1->mvx = (int16_t)me->mv1x;
    mv1->mvy = (int16_t)me->mv1y;
    mv0->ref_id = mv1->ref_id = (int8_t)me->ref_id;
    return me->cost;
}
