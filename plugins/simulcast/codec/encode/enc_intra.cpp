/*
 * Picks intra predictions for a macroblock by comparing candidates with the source, codes the
 * residual and leaves the result in mb->pred and mb->pred_c. The 4x4 path must finish each block
 * before the next, because later blocks predict from the samples rebuilt in mb->pred. The 16x16
 * path has two steps: vek_h264_build_i16_predictions fills mb->i16pred, then, with mb->i16mode set
 * to a built mode, vek_h264_encode_intra_16x16_luma codes against it. Both luma paths overwrite
 * mb->pred, mb->luma_coded and the luma levels, so the last one run is what stands.
 */
#include "plugins/simulcast/codec/encode/enc_intra.h"

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc_tables.h"
#include "plugins/simulcast/codec/encode/enc_transform.h"

namespace {

// 4x4 Hadamard transform (rows, then columns) with the rows (1, 1, 1, 1), (1, 1, -1, -1),
// (1, -1, -1, 1), (1, -1, 1, -1); unscaled. Used forwards on the DC array and inversely
// on its levels (the matrix is its own inverse up to scale).
template <class T>
void hadamard4x4(const T *in, int *out)
{
    int t[16];
    for (int y = 0; y < 4; ++y) {
        const T *d = in + 4 * y;
        t[4 * y + 0] = d[0] + d[1] + d[2] + d[3];
        t[4 * y + 1] = d[0] + d[1] - d[2] - d[3];
        t[4 * y + 2] = d[0] - d[1] - d[2] + d[3];
        t[4 * y + 3] = d[0] - d[1] + d[2] - d[3];
    }
    // The column pass works on the row sums. Sixteen equal inputs v give out[0] = 16 * v and zero
    // elsewhere.
    for (int x = 0; x < 4; ++x) {
        const int a = t[x], b = t[4 + x], c = t[8 + x], d = t[12 + x];
        out[x] = a + b + c + d;
        out[4 + x] = a + b - c - d;
        out[8 + x] = a - b - c + d;
        out[12 + x] = a - b + c - d;
    }
}

inline uint8_t clip255(int v)
{
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// pred is packed four bytes to a row, while src keeps its own pitch. The largest result is 16 *
// 255 = 4080.
uint32_t sad4x4(const uint8_t *src, int src_pitch, const uint8_t *pred)
{
    uint32_t s = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s += (uint32_t)std::abs(src[y * src_pitch + x] - pred[4 * y + x]);
    return s;
}

// H.264 8.3.1.2: samples P(x, -1) = above[x] (x = 0..7), P(-1, y) = left[y], P(-1, -1) = corner.
struct Edge {
    const uint8_t *above;
    const uint8_t *left;
    uint8_t corner;
    int operator()(int x, int y) const
    {
        // A negative y selects the row above, where x = -1 means the corner. For y >= 0 the left
        // column is returned whatever x is, so callers pass x = -1 there.
        if (y < 0)
            return x < 0 ? corner : above[x];
        return left[y];
    }
};

// Fills out as four packed rows. Apart from mode 2, it doesn't check availability, so the caller
// must rule out modes whose border samples are missing.
void predict4x4(int mode, const Edge &P, bool has_left, bool has_above, uint8_t out[16])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int v = 0;
            switch (mode) {
            case 0: v = P(x, -1); break;
            case 1: v = P(-1, y); break;
            case 2: {
                int s = 0;
                if (has_left && has_above) {
                    for (int k = 0; k < 4; ++k)
                        s += P(k, -1) + P(-1, k);
                    v = (s + 4) >> 3;
                } else if (has_left) {
                    for (int k = 0; k < 4; ++k)
                        s += P(-1, k);
                    v = (s + 2) >> 2;
                } else if (has_above) {
                    for (int k = 0; k < 4; ++k)
                        s += P(k, -1);
                    v = (s + 2) >> 2;
                } else {
                    v = 128;
                }
                break;
            }
            // At (3, 3) the three-tap filter would need above[8], so the last sample is repeated,
            // giving above[7] a weight of 3.
            case 3:
                if (x == 3 && y == 3)
                    v = (P(6, -1) + 3 * P(7, -1) + 2) >> 2;
                else
                    v = (P(x + y, -1) + 2 * P(x + y + 1, -1) + P(x + y + 2, -1) + 2) >> 2;
                break;
            // Samples on the main diagonal centre on the corner. Index -1 in either branch also
            // lands there: (1, 0) uses the corner, above[0] and above[1].
            case 4:
                if (x > y)
                    v = (P(x - y - 2, -1) + 2 * P(x - y - 1, -1) + P(x - y, -1) + 2) >> 2;
                else if (x < y)
                    v = (P(-1, y - x - 2) + 2 * P(-1, y - x - 1) + P(-1, y - x) + 2) >> 2;
                else
                    v = (P(0, -1) + 2 * P(-1, -1) + P(-1, 0) + 2) >> 2;
                break;
            // z runs from -3 to 6. Even values from 0 average two samples, odd ones filter three,
            // -1 bends round the corner, and -2 and -3 (x = 0, y = 2 or 3) run down the left
            // column.
            case 5: {
                const int z = 2 * x - y;
                if (z >= 0 && !(z & 1))
                    v = (P(x - (y >> 1) - 1, -1) + P(x - (y >> 1), -1) + 1) >> 1;
                else if (z >= 0)
                    v = (P(x - (y >> 1) - 2, -1) + 2 * P(x - (y >> 1) - 1, -1) + P(x - (y >> 1), -1) + 2) >> 2;
                else if (z == -1)
                    v = (P(-1, 0) + 2 * P(-1, -1) + P(0, -1) + 2) >> 2;
                else
                    v = (P(-1, y - 1) + 2 * P(-1, y - 2) + P(-1, y - 3) + 2) >> 2;
                break;
            }
            // This is mode 5 with x and y swapped, so the left column takes the part of the row
            // above.
            case 6: {
                const int z = 2 * y - x;
                if (z >= 0 && !(z & 1))
                    v = (P(-1, y - (x >> 1) - 1) + P(-1, y - (x >> 1)) + 1) >> 1;
                else if (z >= 0)
                    v = (P(-1, y - (x >> 1) - 2) + 2 * P(-1, y - (x >> 1) - 1) + P(-1, y - (x >> 1)) + 2) >> 2;
                else if (z == -1)
                    v = (P(-1, 0) + 2 * P(-1, -1) + P(0, -1) + 2) >> 2;
                else
                    v = (P(x - 1, -1) + 2 * P(x - 2, -1) + P(x - 3, -1) + 2) >> 2;
                break;
            }
            case 7:
                if (!(y & 1))
                    v = (P(x + (y >> 1), -1) + P(x + (y >> 1) + 1, -1) + 1) >> 1;
                else
                    v = (P(x + (y >> 1), -1) + 2 * P(x + (y >> 1) + 1, -1) + P(x + (y >> 1) + 2, -1) + 2) >> 2;
                break;
            // Mode 8 reads only the left column. Past z = 5 it has run out of samples and repeats
            // left[3]; at z = 5 the filter already gives left[3] a weight of 3.
            default: {
                const int z = x + 2 * y;
                if (z < 5 && !(z & 1))
                    v = (P(-1, y + (x >> 1)) + P(-1, y + (x >> 1) + 1) + 1) >> 1;
                else if (z < 5)
                    v = (P(-1, y + (x >> 1)) + 2 * P(-1, y + (x >> 1) + 1) + P(-1, y + (x >> 1) + 2) + 2) >> 2;
                else if (z == 5)
                    v = (P(-1, 2) + 3 * P(-1, 3) + 2) >> 2;
                else
                    v = P(-1, 3);
                break;
            }
            }
            out[4 * y + x] = (uint8_t)v;
        }
}

// Availability masks by raster block (bit r) given the macroblock's flags.
inline bool avail_left(int r, uint32_t flags)
{
    return (r & 3) != 0 || (flags & VEK_H264_MB_LEFT);
}
inline bool avail_above(int r, uint32_t flags)
{
    return r >= 4 || (flags & VEK_H264_MB_TOP);
}
inline bool avail_above_left(int r, uint32_t flags)
{
    // Block 0 touches the diagonal macroblock, the rest of the top row the one above, and the rest
    // of the left column the one to the left. Other blocks have the neighbour inside this
    // macroblock.
    if (r == 0)
        return flags & VEK_H264_MB_TOPLEFT;
    if (r < 4)
        return flags & VEK_H264_MB_TOP;
    if ((r & 3) == 0)
        return flags & VEK_H264_MB_LEFT;
    return true;
}
inline bool avail_above_right(int r, uint32_t flags)
{
    if (r < 3)
        return flags & VEK_H264_MB_TOP;
    if (r == 3)
        return flags & VEK_H264_MB_TOPRIGHT;
    // These blocks have an above-right neighbour that comes earlier in H.264 coding order. Block 5
    // is left out because its neighbour, block 2, is coded after it.
    return r == 4 || r == 6 || r == 8 || r == 9 || r == 10 || r == 12 || r == 14;
}

} // namespace

// Returns the lowest SAD plus mode cost and stores the mode in *chosen. Only the pred entries of
// modes tried are written, but mode 2 is always tried, so pred[*chosen] is valid. above[0..3] is
// read even when has_above is false.
uint32_t vek_h264_intra_4x4_pred_luma(const uint8_t *src, const uint8_t left[4], const uint8_t above[8],
                                      uint8_t corner, bool has_left, bool has_above, bool has_above_left,
                                      bool has_above_right, int32_t pred_mode, int32_t lambda, int32_t fast_flags,
                                      int32_t *chosen, uint8_t pred[9][16])
{
    uint8_t ab[8];
    std::memcpy(ab, above, 4);
    // Repeating above[3] stands in for a missing above-right block, so modes 3 and 7 need only
    // has_above.
    if (has_above_right)
        std::memcpy(ab + 4, above + 4, 4);
    else
        std::memset(ab + 4, above[3], 4);
    const Edge P{ab, left, corner};
    // lambda is in 1/64 units. The shift comes after the multiplication, so small values still
    // separate the costs: lambda = 40 gives cheap 0 and dear 2.
    const uint32_t cheap = (uint32_t)lambda >> 6, dear = (uint32_t)(4 * lambda) >> 6;
    uint32_t best = 0xFFFFFFFFu;
    int best_mode = 2;
    for (int m = 0; m < 9; ++m) {
        // Bit 0 of fast_flags limits the search to modes 0 to 2.
        if (m > 2 && (fast_flags & 1))
            break;
        bool ok;
        switch (m) {
        case 0: case 3: case 7: ok = has_above; break;
        case 1: case 8: ok = has_left; break;
        case 2: ok = true; break;
        default: ok = has_left && has_above && has_above_left; break;
        }
        if (!ok)
            continue;
        predict4x4(m, P, has_left, has_above, pred[m]);
        const uint32_t cost = sad4x4(src, 16, pred[m]) + (m == pred_mode ? cheap : dear);
        // The strict comparison gives a tie to the lower mode number.
        if (cost < best) {
            best = cost;
            best_mode = m;
        }
    }
    *chosen = best_mode;
    return best;
}

// Returns the sum of the sixteen winning costs. It only sets bits in mb->luma_coded, so the caller
// must clear that first. intra_modes must point into an array with 16 entries per macroblock,
// since neighbouring macroblocks are reached by negative offsets.
uint32_t vek_h264_encode_i4x4_luma_(uint8_t is_idr, vek_h264_mb *mb, uint8_t *intra_modes, int32_t fast_flags)
{
    const uint32_t flags = mb->flags;
    const int wmb = mb->width_mbs;
    uint32_t total = 0;
    for (int bi = 0; bi < 16; ++bi) {
        // bi is the coding order and indexes the stored levels; r is the raster position and
        // indexes modes, samples and luma_coded bits.
        const int r = vek_h264_zigzag_8x8[bi];
        const int bx = r & 3, by = r >> 2;
        const int x = 4 * bx, y = 4 * by;
        const bool hl = avail_left(r, flags), ha = avail_above(r, flags);
        const bool hal = avail_above_left(r, flags), har = avail_above_right(r, flags);

        int pm = 2;
        // The predicted mode is the smaller of the left and above modes, or 2 if either is
        // missing. For r = 4 the left one is intra_modes[-9], block 7 of the macroblock to the
        // left.
        if (hl && ha) {
            const int ml = bx > 0 ? intra_modes[r - 1] : intra_modes[-16 + r + 3];
            const int ma = by > 0 ? intra_modes[r - 4] : intra_modes[-16 * wmb + 12 + bx];
            pm = ml < ma ? ml : ma;
        }
        mb->i4x4_predmode[r] = pm;

        uint8_t above[8], left[4], corner;
        // Block 3 reads up to mb->top[19], so that row holds 16 samples plus 4 from the
        // above-right macroblock. Zeros past column 15, and samples of blocks not yet coded, do no
        // harm: har is false there and the search replaces them.
        for (int k = 0; k < 8; ++k) {
            if (y == 0)
                above[k] = mb->top[x + k < 20 ? x + k : 19];
            else
                above[k] = (x + k < 16) ? mb->pred[(y - 1) * 16 + x + k] : 0;
        }
        for (int k = 0; k < 4; ++k)
            left[k] = x == 0 ? mb->left[y + k] : mb->pred[(y + k) * 16 + x - 1];
        if (x == 0 && y == 0)
            corner = mb->corner;
        else if (x == 0)
            corner = mb->left[y - 1];
        else if (y == 0)
            corner = mb->top[x - 1];
        else
            corner = mb->pred[(y - 1) * 16 + x - 1];

        alignas(16) uint8_t preds[9][16];
        int mode;
        total += vek_h264_intra_4x4_pred_luma(mb->src + y * 16 + x, left, above, corner, hl, ha, hal, har, pm,
                                              mb->lambda, fast_flags, &mode, preds);
        intra_modes[r] = (uint8_t)mode;

        alignas(16) int16_t coef[16], level[16], dq[16];
        vek_h264_forward_4x4(mb->src + y * 16 + x, 16, preds[mode], 4, coef);
        const int nz = vek_h264_quant_4x4(coef, level, mb->qp, is_idr, 0);
        vek_h264_scan_block(level, &mb->coef.luma[bi], 0);
        // The prediction is copied even when no level survives, because later blocks take their
        // borders from mb->pred.
        uint8_t *dst = mb->pred + y * 16 + x;
        for (int k = 0; k < 4; ++k)
            std::memcpy(dst + 16 * k, preds[mode] + 4 * k, 4);
        if (nz) {
            mb->luma_coded |= (uint16_t)(1u << r);
            vek_h264_dequant_4x4(level, dq, mb->qp, 0);
            vek_h264_inverse_transform_4x4_x86_64(dq);
            vek_h264_add_residual_4x4(dst, 16, dq);
        }
    }
    return total;
}

uint32_t vek_h264_encode_i4x4_luma(uint8_t is_idr, vek_h264_mb *mb, uint8_t *intra_modes, int32_t fast_flags)
{
    mb->luma_coded = 0;
    return vek_h264_encode_i4x4_luma_(is_idr, mb, intra_modes, fast_flags);
}

// Returns a mask with bit m set for each mode m built: 5 with only the row above, 15 with all
// neighbours. Entries whose bit is clear keep their old contents and must not be chosen.
uint32_t vek_h264_build_i16_predictions(vek_h264_mb *mb)
{
    const bool hl = mb->flags & VEK_H264_MB_LEFT, ha = mb->flags & VEK_H264_MB_TOP;
    const bool hc = mb->flags & VEK_H264_MB_TOPLEFT;
    uint32_t built = 1u << 2;
    if (ha) {
        for (int y = 0; y < 16; ++y)
            std::memcpy(mb->i16pred[0] + 16 * y, mb->top, 16);
        built |= 1u;
    }
    if (hl) {
        for (int y = 0; y < 16; ++y)
            std::memset(mb->i16pred[1] + 16 * y, mb->left[y], 16);
        built |= 2u;
    }
    int dc = 128, st = 0, sl = 0;
    // Both borders are summed whatever the flags say, so they must be readable; the flags decide
    // which sums count.
    for (int k = 0; k < 16; ++k) {
        st += mb->top[k];
        sl += mb->left[k];
    }
    if (ha && hl)
        dc = (st + sl + 16) >> 5;
    else if (hl)
        dc = (sl + 8) >> 4;
    else if (ha)
        dc = (st + 8) >> 4;
    std::memset(mb->i16pred[2], dc, 256);
    if (ha && hl && hc) {
        auto T = [&](int x) { return x < 0 ? (int)mb->corner : (int)mb->top[x]; };
        auto L = [&](int y) { return y < 0 ? (int)mb->corner : (int)mb->left[y]; };
        int H = 0, V = 0;
        // At k = 7 the index 6 - k is -1, which picks the corner. That is why this mode also needs
        // the top-left macroblock.
        for (int k = 0; k < 8; ++k) {
            H += (k + 1) * (T(8 + k) - T(6 - k));
            V += (k + 1) * (L(8 + k) - L(6 - k));
        }
        // On a flat border of value v both slopes are 0 and a = 32 * v, so every sample becomes
        // (32 * v + 16) >> 5 = v. Steep slopes can leave 0..255, hence the clip.
        const int a = 16 * (L(15) + T(15));
        const int b = (5 * H + 32) >> 6, c = (5 * V + 32) >> 6;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                mb->i16pred[3][16 * y + x] = clip255((a + b * (x - 7) + c * (y - 7) + 16) >> 5);
        built |= 8u;
    }
    return built;
}

void vek_h264_encode_intra_16x16_luma(uint8_t is_idr, vek_h264_mb *mb)
{
    const int qp = mb->qp;
    // Divides by 6 without a division, exact over the H.264 range 0..51: qp 28 gives 4788 >> 10 =
    // 4, remainder 4.
    const int q6 = (qp * 171) >> 10, r6 = qp - 6 * q6;
    const uint8_t *pred = mb->i16pred[mb->i16mode];
    alignas(16) int16_t coef[16][16], dq[16][16];
    int dcarr[16];
    bool ac_nz[16];
    mb->luma_coded = 0;
    for (int r = 0; r < 16; ++r) {
        const int x = 4 * (r & 3), y = 4 * (r >> 2);
        int16_t level[16];
        vek_h264_forward_4x4(mb->src + y * 16 + x, 16, pred + y * 16 + x, 16, coef[r]);
        dcarr[r] = coef[r][0];
        // The block order is its own inverse (2 swaps with 4, 3 with 5), so the table that maps
        // coding order to raster in the 4x4 path also maps raster to coding order here.
        const int bi = vek_h264_zigzag_8x8[r];
        const int nz = vek_h264_quant_4x4(coef[r], level, qp, is_idr, 1);
        vek_h264_scan_block(level, &mb->coef.luma[bi], 1);
        vek_h264_dequant_4x4(level, dq[r], qp, 1);
        ac_nz[r] = nz != 0;
        // These bits record AC levels only; a block with nothing but DC stays clear.
        if (nz)
            mb->luma_coded |= (uint16_t)(1u << r);
    }
    // 4x4 Hadamard of the DC array, halved.
    int h[16];
    hadamard4x4(dcarr, h);
    for (int i = 0; i < 16; ++i)
        h[i] = (int16_t)(h[i] >> 1);
    const int mf0 = vek_h264_quant_mf[r6][0];
    // The offset is about a third of 1 << qbits for IDR and a sixth otherwise, so small values
    // fall to zero more readily outside IDR. The shift counts need q6 to be at most 8.
    const int f = is_idr ? 5592404 >> (8 - q6) : 5592404 >> (9 - q6);
    const int qbits = 16 + q6;
    int16_t lv[16];
    bool any_dc = false;
    for (int i = 0; i < 16; ++i) {
        const int p = h[i] * mf0;
        // Right-shifting a negative number rounds down, so 1 is added back. With qbits = 16 and f
        // = 21845, p = 50000 gives 1 and p = -50000 gives -2 + 1 = -1.
        int l;
        if (p > 0)
            l = (p + f) >> qbits;
        else if (p == 0)
            l = 0;
        else
            l = ((p - f) >> qbits) + 1;
        l = l > 255 ? 255 : l < -255 ? -255 : l;
        lv[i] = (int16_t)l;
        any_dc |= l != 0;
    }
    vek_h264_scan_block(lv, &mb->coef.luma_dc, 0);

    // Decoder side (H.264 8.5.10): inverse Hadamard, then scale.
    int z[16];
    hadamard4x4(lv, z);
    const int scale = vek_h264_dequant_v[r6][0] << q6;
    for (int r = 0; r < 16; ++r) {
        const int x = 4 * (r & 3), y = 4 * (r >> 2);
        uint8_t *dst = mb->pred + y * 16 + x;
        for (int k = 0; k < 4; ++k)
            std::memcpy(dst + 16 * k, pred + (y + k) * 16 + x, 4);
        // One DC level spreads over all sixteen blocks through the Hadamard, so a block may keep
        // its bare prediction only if the whole macroblock has no DC level and the block has no
        // AC.
        if (!any_dc && !ac_nz[r])
            continue;
        const int v = (z[r] * scale + 2) >> 2;
        // The DC goes into slot 0 beside the block's dequantised AC, and must be there before the
        // inverse transform.
        dq[r][0] = (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
        vek_h264_inverse_transform_4x4_x86_64(dq[r]);
        vek_h264_add_residual_4x4(dst, 16, dq[r]);
    }
}

// Chooses one mode for both chroma planes by their joint SAD. Candidates are eight rows of 16
// bytes, Cb in the left half and Cr in the right, matching mb->src_c and mb->pred_c.
void vek_h264_encode_intra_chroma(uint8_t is_idr, vek_h264_mb *mb)
{
    const bool hl = mb->flags & VEK_H264_MB_LEFT, ha = mb->flags & VEK_H264_MB_TOP;
    alignas(16) uint8_t cand[3][128];
    const uint8_t *tops[2] = {mb->top_cb, mb->top_cr};
    const uint8_t *lefts[2] = {mb->left_cb, mb->left_cr};
    for (int c = 0; c < 2; ++c) {
        const uint8_t *T = tops[c], *L = lefts[c];
        for (int b = 0; b < 4; ++b) {
            const int xo = 4 * (b & 1), yo = 4 * (b >> 1);
            int st = 0, sl = 0;
            for (int k = 0; k < 4; ++k) {
                st += T[xo + k];
                sl += L[yo + k];
            }
            int dc = 128;
            // The two diagonal quadrants average both borders. The top-right one prefers the row
            // above and the bottom-left one the left column, each falling back to the other
            // border, then to 128.
            if (b == 0 || b == 3) {
                if (ha && hl)
                    dc = (st + sl + 4) >> 3;
                else if (ha)
                    dc = (st + 2) >> 2;
                else if (hl)
                    dc = (sl + 2) >> 2;
            } else if (b == 1) {
                if (ha)
                    dc = (st + 2) >> 2;
                else if (hl)
                    dc = (sl + 2) >> 2;
            } else {
                if (hl)
                    dc = (sl + 2) >> 2;
                else if (ha)
                    dc = (st + 2) >> 2;
            }
            for (int y = 0; y < 4; ++y)
                std::memset(cand[0] + (yo + y) * 16 + 8 * c + xo, dc, 4);
        }
        for (int y = 0; y < 8; ++y) {
            std::memset(cand[1] + y * 16 + 8 * c, L[y], 8);
            std::memcpy(cand[2] + y * 16 + 8 * c, T, 8);
        }
    }
    int best_mode = 0;
    uint32_t best = 0xFFFFFFFFu;
    for (int m = 0; m < 3; ++m) {
        // Candidates 1 and 2 were filled whatever the flags say, so those without a real border
        // are dropped here. Mode 0 is always tried and wins ties.
        if ((m == 1 && !hl) || (m == 2 && !ha))
            continue;
        uint32_t s = 0;
        for (int i = 0; i < 128; ++i)
            s += (uint32_t)std::abs(mb->src_c[i] - cand[m][i]);
        if (s < best) {
            best = s;
            best_mode = m;
        }
    }
    // The winner must be in mb->pred_c before the call, which is handed only mb and not the
    // candidate.
    std::memcpy(mb->pred_c, cand[best_mode], 128);
    vek_h264_encode_chroma(is_idr, mb->qp, mb);
    mb->chroma_mode = best_mode;
}
