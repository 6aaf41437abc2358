/*
 * Turns prediction differences into quantised levels and rebuilds the picture from them. The
 * forward transform feeds the quantiser, whose levels go two ways: into run and level lists for
 * entropy coding, and through dequantisation and the inverse transform back onto the prediction.
 * The chroma routine runs the whole chain for both planes of a macroblock, with the DC values
 * split off into a 2x2 transform of their own. The same value of first must be passed through all
 * steps of a block.
 */
#include "plugins/simulcast/codec/encode/enc_transform.h"

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc_tables.h"

static inline int16_t sat16(int v)
{
    return (int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

void vek_h264_forward_4x4(const uint8_t *src, int32_t src_pitch, const uint8_t *pred, int32_t pred_pitch,
                          int16_t out[16])
{
    // Rows, then columns, are multiplied by the integer core matrix. A flat difference of 10 gives
    // 160 at position 0 and zero elsewhere. With 8-bit samples no result exceeds 9180 in
    // magnitude, so the saturation does not alter values.
    int d[16], t[16];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            d[4 * y + x] = src[y * src_pitch + x] - pred[y * pred_pitch + x];
    for (int y = 0; y < 4; ++y) {
        const int *r = d + 4 * y;
        const int s03 = r[0] + r[3], d03 = r[0] - r[3], s12 = r[1] + r[2], d12 = r[1] - r[2];
        t[4 * y + 0] = sat16(s03 + s12);
        t[4 * y + 1] = sat16(2 * d03 + d12);
        t[4 * y + 2] = sat16(s03 - s12);
        t[4 * y + 3] = sat16(d03 - 2 * d12);
    }
    for (int x = 0; x < 4; ++x) {
        const int s03 = t[x] + t[12 + x], d03 = t[x] - t[12 + x], s12 = t[4 + x] + t[8 + x], d12 = t[4 + x] - t[8 + x];
        out[x] = sat16(s03 + s12);
        out[4 + x] = sat16(2 * d03 + d12);
        out[8 + x] = sat16(s03 - s12);
        out[12 + x] = sat16(d03 - 2 * d12);
    }
}

static inline int quant_one(int w, int mf, int f, int qbits)
{
    const int p = w * mf;
    int level;
    if (p > 0)
        level = (p + f) >> qbits;
    else if (p == 0)
        level = 0;
    else
        level = ((p - f) >> qbits) + 1;
    return level > 255 ? 255 : level < -255 ? -255 : level;
}

int32_t vek_h264_quant_4x4(const int16_t coef[16], int16_t level[16], int32_t qp, uint8_t is_idr, int32_t first)
{
    // Divides by 6 without a division, exact over the qp range 0 to 51: 47 gives 7 and 48 gives 8.
    const int q6 = (qp * 171) >> 10, r6 = qp - 6 * q6;
    const int qbits = 15 + q6;
    // The rounding offset is a third of a quantiser step when is_idr is set and a sixth otherwise,
    // so small coefficients fall to zero more readily in the second case. At qp 24 qbits is 19 and
    // the larger offset is 174762, a third of 1 << 19.
    const int f = is_idr ? 2796202 >> (8 - q6) : 2796202 >> (9 - q6);
    int nz = 0;
    if (first)
        level[0] = 0;
    for (int i = first; i < 16; ++i) {
        level[i] = (int16_t)quant_one(coef[i], vek_h264_quant_mf[r6][vek_h264_coef_class[i]], f, qbits);
        nz += level[i] != 0;
    }
    return nz;
}

// With first = 1, out[0] is left unwritten; the caller must set it before the inverse transform.
void vek_h264_dequant_4x4(const int16_t level[16], int16_t out[16], int32_t qp, int32_t first)
{
    const int q6 = (qp * 171) >> 10, r6 = qp - 6 * q6;
    for (int i = first; i < 16; ++i)
        out[i] = (int16_t)((level[i] * vek_h264_dequant_v[r6][vek_h264_coef_class[i]]) << q6);
}

void vek_h264_scan_block(const int16_t level[16], vek_h264_coeff_block *blk, int32_t first)
{
    // Entries start at index first, not 0, while total counts only the non-zero levels. Scan
    // values 0, 3, 0, 0, -1 from position 0 give level 3 with run 1, then level 1 with its sign
    // set and run 2. Zeros after the last level are not recorded.
    int n = first, run = 0;
    for (int s = first; s < 16; ++s) {
        const int v = level[vek_h264_zagzig[s]];
        if (!v) {
            ++run;
            continue;
        }
        blk->sign[n] = v < 0;
        blk->level[n] = (uint16_t)std::abs(v);
        blk->run[n] = (uint8_t)run;
        ++n;
        run = 0;
    }
    blk->total = n - first;
}

int32_t vek_h264_block_cost(const vek_h264_coeff_block *blk, int32_t first)
{
    int cost = 0;
    for (int i = first; i < first + blk->total; ++i) {
        if (blk->level[i] > 1)
            return 99999;
        cost += vek_h264_coeff_cost_tab[blk->run[i]];
    }
    return cost;
}

// Rows go first and columns second; the halving shifts drop bits, so another order could give
// other results than a decoder. A lone 64 at position 0 becomes a residual of 1 everywhere, as (64
// + 32) >> 6 is 1.
void vek_h264_inverse_transform_4x4_x86_64(int16_t b[16])
{
    int t[16];
    for (int y = 0; y < 4; ++y) {
        const int16_t *r = b + 4 * y;
        const int e0 = r[0] + r[2], e1 = r[0] - r[2];
        const int e2 = (r[1] >> 1) - r[3], e3 = r[1] + (r[3] >> 1);
        t[4 * y + 0] = e0 + e3;
        t[4 * y + 1] = e1 + e2;
        t[4 * y + 2] = e1 - e2;
        t[4 * y + 3] = e0 - e3;
    }
    for (int x = 0; x < 4; ++x) {
        const int e0 = t[x] + t[8 + x], e1 = t[x] - t[8 + x];
        const int e2 = (t[4 + x] >> 1) - t[12 + x], e3 = t[4 + x] + (t[12 + x] >> 1);
        b[x] = (int16_t)((e0 + e3 + 32) >> 6);
        b[4 + x] = (int16_t)((e1 + e2 + 32) >> 6);
        b[8 + x] = (int16_t)((e1 - e2 + 32) >> 6);
        b[12 + x] = (int16_t)((e0 - e3 + 32) >> 6);
    }
}

void vek_h264_add_residual_4x4(uint8_t *pred, int32_t pitch, const int16_t res[16])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int v = pred[y * pitch + x] + res[4 * y + x];
            pred[y * pitch + x] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
}

void vek_h264_encode_chroma(uint8_t is_idr, int32_t qp, vek_h264_mb *mb)
{
    const int qpc = vek_h264_qp_scale_chroma[qp];
    const int q6 = (qpc * 171) >> 10, r6 = qpc - 6 * q6;
    // Twice the AC offset, to match a shift that is one bit longer.
    const int f_dc = is_idr ? 5592404 >> (8 - q6) : 5592404 >> (9 - q6);
    const int mf0 = vek_h264_quant_mf[r6][0];
    const int v0 = vek_h264_dequant_v[r6][0];

    int16_t dq[2][4][16];
    bool ac_marked[2][4];
    bool any_dc = false;
    int total_cost = 0;
    bool any_marked = false;

    for (int c = 0; c < 2; ++c) {
        int16_t coef[4][16];
        for (int b = 0; b < 4; ++b) {
            // The planes lie side by side in rows of 16 bytes, 8 bytes each. Block 3 of the second
            // plane starts at 64 + 4 + 8 = 76, which is row 4, column 12.
            const int off = (b >> 1) * 4 * 16 + (b & 1) * 4 + 8 * c;
            vek_h264_forward_4x4(mb->src_c + off, 16, mb->pred_c + off, 16, coef[b]);
        }
        // 2x2 DC Hadamard, quantised without the +-255 limit.
        const int c0 = coef[0][0], c1 = coef[1][0], c2 = coef[2][0], c3 = coef[3][0];
        int16_t f[4] = {(int16_t)(c0 + c1 + c2 + c3), (int16_t)(c0 - c1 + c2 - c3), (int16_t)(c0 + c1 - c2 - c3),
                        (int16_t)(c0 - c1 - c2 + c3)};
        int lv[4];
        vek_h264_chroma_dc_block *dcb = &mb->coef.chroma_dc[c];
        dcb->total = 0;
        int run = 0;
        for (int i = 0; i < 4; ++i) {
            const int a = std::abs((int)f[i]);
            // Quantising the magnitude and restoring the sign afterwards makes this rounding
            // symmetric, unlike quant_one.
            int l = (a * mf0 + f_dc) >> (16 + q6);
            // Keep the level within what the CAVLC level escape can carry.
            if (l > 2063)
                l = 2063;
            lv[i] = f[i] < 0 ? -l : l;
            if (l) {
                dcb->sign[dcb->total] = f[i] < 0;
                dcb->level[dcb->total] = (uint16_t)l;
                dcb->run[dcb->total] = (uint8_t)run;
                dcb->total++;
                run = 0;
                any_dc = true;
            } else {
                ++run;
            }
        }
        // Dequantise and inverse-transform the DC (H.264 8.5.11).
        int s[4];
        for (int i = 0; i < 4; ++i)
            s[i] = (lv[i] * v0) << q6;
        const int g0 = s[0] + s[1] + s[2] + s[3], g1 = s[0] - s[1] + s[2] - s[3];
        const int g2 = s[0] + s[1] - s[2] - s[3], g3 = s[0] - s[1] - s[2] + s[3];
        // The halving comes after the sums, so the bit it drops is that of the total and not of
        // each term.
        const int dc[4] = {g0 >> 1, g1 >> 1, g2 >> 1, g3 >> 1};

        for (int b = 0; b < 4; ++b) {
            int16_t level[16];
            vek_h264_coeff_block *blk = &mb->coef.chroma_ac[4 * c + b];
            const int nz = vek_h264_quant_4x4(coef[b], level, qpc, is_idr, 1);
            vek_h264_scan_block(level, blk, 1);
            vek_h264_dequant_4x4(level, dq[c][b], qpc, 1);
            // The dequantiser skipped position 0; the rebuilt DC goes there so that one inverse
            // transform covers DC and AC.
            dq[c][b][0] = (int16_t)dc[b];
            ac_marked[c][b] = nz != 0;
            if (nz) {
                any_marked = true;
                total_cost += vek_h264_block_cost(blk, 1);
            }
        }
    }

    // Sparse chroma AC costs more bits than it brings: drop it all.
    if (any_marked && total_cost <= 3) {
        any_marked = false;
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 4; ++b) {
                ac_marked[c][b] = false;
                // Starts at index 1 so that the DC value survives.
                std::memset(dq[c][b] + 1, 0, 15 * sizeof(int16_t));
            }
    }

    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 4; ++b) {
            // Without any DC or AC the residual is zero and the prediction already is the result.
            // any_dc covers both planes, so a block may also pass through here with zeros, which
            // changes nothing.
            if (!ac_marked[c][b] && !any_dc)
                continue;
            const int off = (b >> 1) * 4 * 16 + (b & 1) * 4 + 8 * c;
            vek_h264_inverse_transform_4x4_x86_64(dq[c][b]);
            vek_h264_add_residual_4x4(mb->pred_c + off, 16, dq[c][b]);
        }
    // 1 stands for DC and 2 for AC, so both together give 3.
    mb->chroma_coded = (uint16_t)((any_dc ? 1 : 0) | (any_marked ? 2 : 0));
}
