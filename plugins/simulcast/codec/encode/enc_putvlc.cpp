/*
 * Turns quantised coefficient lists into CAVLC bits, block by block, and returns the number of
 * bits written. The luma and chroma entry points walk a macroblock's blocks, derive each context
 * from the counts of the left and upper blocks, and pass it to the 4x4 coder. That coder emits the
 * token, then the levels, total zeros and runs. Each count is stored in nz as soon as its block is
 * coded, and later blocks read it, so coding order matters both inside a macroblock and across the
 * picture.
 */
#include "plugins/simulcast/codec/encode/enc_putvlc.h"

#include "plugins/simulcast/codec/encode/enc_headers.h"
#include "plugins/simulcast/codec/encode/enc_tables.h"

int32_t vek_h264_put_coeff_token(vek_h264_bitwriter *w, int32_t nc_class, int32_t total, int32_t t1)
{
    // Class 3 is a fixed 6-bit code. With t1 never above total, a total of 1 gives at most 1, so
    // the value 3 is free to mean an empty block. Total 5 with two trailing ones gives 4 * 4 + 2 =
    // 18.
    if (nc_class == 3)
        return vek_h264_write_bits(w, 6, total == 0 ? 3u : (uint32_t)((total - 1) * 4 + t1));
    const int i = total * 4 + t1;
    return vek_h264_write_bits(w, vek_h264_coeff_token_len[nc_class][i], vek_h264_coeff_token_code[nc_class][i]);
}

namespace {

// Levels, total_zeros and runs shared by 4x4 and chroma DC blocks. lv/sg/rn are the
// listed coefficients in increasing scan order, n of them.
int32_t write_levels_and_runs(vek_h264_bitwriter *w, int n, int t1, const uint16_t *lv, const uint8_t *sg,
                              const uint8_t *rn, int max_coeff, bool chroma_dc)
{
    int bits = 0;
    // Coefficients go out from the highest frequency down, and trailing ones need only their sign
    // bit.
    for (int i = n - 1; i >= n - t1; --i)
        bits += vek_h264_write_bits(w, 1, sg[i]);
    int suffix = (n > 10 && t1 < 3) ? 1 : 0;
    bool first = true;
    for (int i = n - 1 - t1; i >= 0; --i) {
        int g = lv[i];
        // With fewer than three trailing ones, the next level cannot have magnitude 1, or it would
        // have been counted among them. Coding it one smaller shortens the code: a first level of
        // +2 becomes code 0, a single bit.
        if (first && t1 < 3)
            --g;
        const int code = 2 * (g - 1) + sg[i];
        // Without a suffix, the code is a run of zeros closed by a one. Codes 14 to 29 use 14
        // zeros and a 4-bit remainder (19 bits), and larger ones 15 zeros and a 12-bit remainder
        // (28 bits).
        if (suffix == 0) {
            if (code < 14)
                bits += vek_h264_write_bits(w, code + 1, 1);
            else if (code < 30)
                bits += vek_h264_write_bits(w, 19, (uint32_t)(0x10 | (code - 14)));
            else
                bits += vek_h264_write_bits(w, 28, (uint32_t)(0x1000 | (code - 30)));
        } else {
            // The high part is sent as zeros and the low part as suffix bits. With suffix 2, code
            // 9 has prefix 2 and remainder 1, so 5 bits carry 00101.
            const int prefix = code >> suffix;
            if (prefix < 15)
                bits += vek_h264_write_bits(w, prefix + 1 + suffix,
                                            (uint32_t)((1 << suffix) | (code & ((1 << suffix) - 1))));
            else
                bits += vek_h264_write_bits(w, 28, (uint32_t)(0x1000 | (code - (15 << suffix))));
        }
        // The suffix adapts on the true magnitude, not on the reduced one, because a decoder does
        // the same after undoing the reduction.
        const int mag = lv[i];
        if (first) {
            first = false;
            if (suffix == 0)
                suffix = 1;
            if (mag > 3 && suffix == 1)
                suffix = 2;
        } else if (mag > vek_h264_vlc_threshold_tab[suffix] && suffix < 6) {
            ++suffix;
        }
    }
    int zeros = 0;
    for (int i = 0; i < n; ++i)
        zeros += rn[i];
    // A full block has no room for zeros, so their total is implied and must not be written.
    if (n < max_coeff) {
        if (chroma_dc)
            bits += vek_h264_write_bits(w, vek_h264_total_zeros_chroma_dc_len[n - 1][zeros],
                                        vek_h264_total_zeros_chroma_dc_code[n - 1][zeros]);
        else
            bits += vek_h264_write_bits(w, vek_h264_total_zeros_len[n - 1][zeros],
                                        vek_h264_total_zeros_code[n - 1][zeros]);
    }
    // Runs stop once no zeros are left, and the lowest coefficient's run is never sent because it
    // is whatever remains. For runs {2, 0, 1} the total is 3: the loop writes 1, then 0, and the
    // last 2 is implied.
    for (int i = n - 1; i > 0 && zeros > 0; --i) {
        const int row = (zeros < 7 ? zeros : 7) - 1;
        bits += vek_h264_write_bits(w, vek_h264_run_before_len[row][rn[i]], vek_h264_run_before_code[row][rn[i]]);
        zeros -= rn[i];
    }
    return bits;
}

int trailing_ones(int n, const uint16_t *lv)
{
    // Counting starts at the high-frequency end and stops at the first other magnitude: {1, 2, 1}
    // gives 1, and {5, 1, 1, 1, 1} is capped at 3.
    int t1 = 0;
    for (int i = n - 1; i >= 0 && t1 < 3; --i) {
        if (lv[i] != 1)
            break;
        ++t1;
    }
    return t1;
}

} // namespace

int32_t vek_h264_encode_coeffs_4x4_cavlc(vek_h264_bitwriter *w, const vek_h264_coeff_block *blk, int32_t kind,
                                         int32_t nc, uint8_t *total_out)
{
    // AC blocks leave out the DC position, so their lists are read from entry 1 and hold at most
    // 15 coefficients. The total must count only the entries from there on.
    const int first = (kind == VEK_H264_BLOCK_I16_AC || kind == VEK_H264_BLOCK_CHROMA_AC) ? 1 : 0;
    const int max_coeff = 16 - first;
    const int n = blk->total;
    const uint16_t *lv = blk->level + first;
    const uint8_t *sg = blk->sign + first;
    const uint8_t *rn = blk->run + first;
    const int t1 = trailing_ones(n, lv);
    // Stored before the early return, so an empty block also leaves its zero for neighbouring
    // contexts.
    if (total_out)
        *total_out = (uint8_t)n;
    const int cls = nc < 2 ? 0 : nc < 4 ? 1 : nc < 8 ? 2 : 3;
    int bits = vek_h264_put_coeff_token(w, cls, n, t1);
    if (n == 0)
        return bits;
    return bits + write_levels_and_runs(w, n, t1, lv, sg, rn, max_coeff, false);
}

int32_t vek_h264_encode_chroma_dc_cavlc(vek_h264_bitwriter *w, const vek_h264_chroma_dc_block *blk)
{
    // Chroma DC has its own token table and takes no neighbour context. Its limit of 4
    // coefficients decides when total zeros can be left out.
    const int n = blk->total;
    const int t1 = trailing_ones(n, blk->level);
    const int i = n * 4 + t1;
    int bits = vek_h264_write_bits(w, vek_h264_coeff_token_chroma_dc_len[i], vek_h264_coeff_token_chroma_dc_code[i]);
    if (n == 0)
        return bits;
    return bits + write_levels_and_runs(w, n, t1, blk->level, blk->sign, blk->run, 4, true);
}

static int nc_of(bool has_a, int na, bool has_b, int nb)
{
    // Two neighbours are averaged with rounding up, so 3 and 4 give 4. A single one is used as it
    // is.
    if (has_a && has_b)
        return (na + nb + 1) >> 1;
    if (has_a)
        return na;
    if (has_b)
        return nb;
    return 0;
}

int32_t vek_h264_encode_coeffs_luma_cavlc(const vek_h264_mb *mb, uint8_t *nz, vek_h264_bitwriter *w)
{
    const bool left_mb = mb->flags & VEK_H264_MB_LEFT, top_mb = mb->flags & VEK_H264_MB_TOP;
    const uint8_t *nz_left = nz - 16, *nz_top = nz - 16 * mb->width_mbs;
    // For raster index r, blocks on the left edge look at column 3 of the left macroblock, and
    // those on the top edge at row 3 of the one above. Block 4, for instance, takes nz_left[7] and
    // nz[0].
    auto nc_at = [&](int r) {
        const int c = r & 3, row = r >> 2;
        const bool ha = c > 0 || left_mb, hb = row > 0 || top_mb;
        const int na = ha ? (c > 0 ? nz[r - 1] : nz_left[r + 3]) : 0;
        const int nb = hb ? (row > 0 ? nz[r - 4] : nz_top[12 + c]) : 0;
        return nc_of(ha, na, hb, nb);
    };
    int bits = 0;
    int cbp = vek_h264_get_cbp_luma(mb);
    int kind = VEK_H264_BLOCK_LUMA4x4;
    // The DC block borrows the context of block 0 but passes no count pointer, so it never
    // disturbs nz. AC is all or nothing here, hence a pattern of 15 or 0.
    if (mb->mbtype == VEK_H264_MB_I16x16) {
        vek_h264_flush_code_buffer_if_needed(w, 32);
        bits += vek_h264_encode_coeffs_4x4_cavlc(w, &mb->coef.luma_dc, VEK_H264_BLOCK_I16_DC, nc_at(0), nullptr);
        kind = VEK_H264_BLOCK_I16_AC;
        cbp = mb->luma_coded ? 15 : 0;
    }
    for (int q = 0; q < 4; ++q) {
        // The nz entries of a quadrant left out here are not touched, so later contexts see
        // whatever they already held.
        if (!(cbp & (1 << q)))
            continue;
        for (int k = 0; k < 4; ++k) {
            const int bi = 4 * q + k;
            const int r = vek_h264_zigzag_8x8[bi];
            vek_h264_flush_code_buffer_if_needed(w, 32);
            bits += vek_h264_encode_coeffs_4x4_cavlc(w, &mb->coef.luma[bi], kind, nc_at(r), &nz[r]);
        }
    }
    return bits;
}

int32_t vek_h264_encode_coeffs_chroma_cavlc(const vek_h264_mb *mb, uint8_t *nz, vek_h264_bitwriter *w,
                                            int32_t cbp_chroma)
{
    int bits = 0;
    // Both DC blocks are written whatever cbp_chroma is, so deciding that a macroblock has no
    // chroma at all is up to the caller.
    for (int c = 0; c < 2; ++c) {
        vek_h264_flush_code_buffer_if_needed(w, 8);
        bits += vek_h264_encode_chroma_dc_cavlc(w, &mb->coef.chroma_dc[c]);
    }
    if (cbp_chroma < 2)
        return bits;
    const bool left_mb = mb->flags & VEK_H264_MB_LEFT, top_mb = mb->flags & VEK_H264_MB_TOP;
    const uint8_t *nz_left = nz - 8, *nz_top = nz - 8 * mb->width_mbs;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < 4; ++b) {
            // Each component owns four counts in 2x2 order, and the edge tests keep the two apart.
            // Entry 5 uses entry 4 on its left and nz_top[7] above.
            const int i = 4 * c + b, col = b & 1, row = b >> 1;
            const bool ha = col > 0 || left_mb, hb = row > 0 || top_mb;
            const int na = ha ? (col > 0 ? nz[i - 1] : nz_left[i + 1]) : 0;
            const int nb = hb ? (row > 0 ? nz[i - 2] : nz_top[i + 2]) : 0;
            vek_h264_flush_code_buffer_if_needed(w, 32);
            bits += vek_h264_encode_coeffs_4x4_cavlc(w, &mb->coef.chroma_ac[i], VEK_H264_BLOCK_CHROMA_AC,
                                                     nc_of(ha, na, hb, nb), &nz[i]);
        }
    return bits;
}
