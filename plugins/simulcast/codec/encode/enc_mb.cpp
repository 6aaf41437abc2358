/*
 * Turns an analysed macroblock into coefficient lists, coded-block masks and reconstructed
 * samples. vek_h264_encode_mb clears the masks, branches on the macroblock type, and for inter
 * types may finally relabel a 16x16 block as skipped. Inter luma is quantised completely before
 * anything is added to pred, so cheap blocks can still be dropped while pred holds the pure
 * prediction.
 */
#include "plugins/simulcast/codec/encode/enc_mb.h"

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc.h"
#include "plugins/simulcast/codec/encode/enc_intra.h"
#include "plugins/simulcast/codec/encode/enc_tables.h"
#include "plugins/simulcast/codec/encode/enc_transform.h"

void vek_h264_encode_inter_luma(uint8_t is_idr, int32_t qp, vek_h264_mb *mb)
{
    alignas(16) int16_t dq[16][16];
    int cost[16];
    bool marked[16];
    for (int r = 0; r < 16; ++r) {
        cost[r] = 0;
        marked[r] = false;
        if (!mb->code4x4[r])
            continue;
        const int x = 4 * (r & 3), y = 4 * (r >> 2);
        // r counts blocks in raster order, as the luma_coded bits do, while the coefficient store
        // uses H.264 block order; bi converts between them.
        const int bi = vek_h264_zigzag_8x8[r];
        int16_t coef[16], level[16];
        vek_h264_forward_4x4(mb->src + y * 16 + x, 16, mb->pred + y * 16 + x, 16, coef);
        const int nz = vek_h264_quant_4x4(coef, level, qp, is_idr, 0);
        vek_h264_scan_block(level, &mb->coef.luma[bi], 0);
        vek_h264_dequant_4x4(level, dq[r], qp, 0);
        cost[r] = vek_h264_block_cost(&mb->coef.luma[bi], 0);
        marked[r] = nz != 0;
    }
    static const int qblk[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};
    int total = 0;
    for (int q = 0; q < 4; ++q) {
        int qc = 0;
        for (int k = 0; k < 4; ++k)
            qc += cost[qblk[q][k]];
        // A quadrant costing under 4 is dropped and counts as 0 in the macroblock total, which
        // must then reach 5. Quadrant costs 3, 5, 0, 0 keep only the second; a lone quadrant of 4
        // survives here but fails the total.
        if (qc < 4) {
            for (int k = 0; k < 4; ++k)
                marked[qblk[q][k]] = false;
            qc = 0;
        }
        total += qc;
    }
    mb->luma_coded = 0;
    if (total < 5)
        return;
    for (int r = 0; r < 16; ++r) {
        if (!marked[r])
            continue;
        mb->luma_coded |= (uint16_t)(1u << r);
        const int x = 4 * (r & 3), y = 4 * (r >> 2);
        vek_h264_inverse_transform_4x4_x86_64(dq[r]);
        vek_h264_add_residual_4x4(mb->pred + y * 16 + x, 16, dq[r]);
    }
    // A coded quadrant writes all four of its blocks: unmarked blocks must list nothing.
    for (int q = 0; q < 4; ++q) {
        bool any = false;
        for (int k = 0; k < 4; ++k)
            any |= marked[qblk[q][k]];
        if (!any)
            continue;
        for (int k = 0; k < 4; ++k) {
            const int r = qblk[q][k];
            if (!marked[r])
                mb->coef.luma[vek_h264_zigzag_8x8[r]].total = 0;
        }
    }
}

void vek_h264_encode_mb(vek_h264_frame_ctx *frame, vek_h264_mb *mb, uint8_t is_idr, int32_t fast_flags)
{
    mb->chroma_coded = 0;
    // Luma of an IDR Intra4x4 macroblock is not coded in this function, so the mask already in the
    // record has to survive.
    if (!(mb->mbtype == VEK_H264_MB_I4x4 && is_idr))
        mb->luma_coded = 0;
    uint8_t *modes = frame->intra_modes + 16 * mb->mbaddr;
    switch (mb->mbtype) {
    case VEK_H264_MB_I4x4:
        if (!is_idr) {
            const uint32_t actual = vek_h264_encode_i4x4_luma_(is_idr, mb, modes, fast_flags);
            const int err = std::abs(mb->i4x4_cost - (int32_t)actual);
            // Moves the running estimate error halfway to the newest one: from 100, a new error of
            // 40 gives 70.
            frame->i4x4_cost_error += (err - frame->i4x4_cost_error) >> 1;
        }
        vek_h264_encode_intra_chroma(is_idr, mb);
        break;
    case VEK_H264_MB_I16x16:
        vek_h264_encode_intra_16x16_luma(is_idr, mb);
        vek_h264_encode_intra_chroma(is_idr, mb);
        break;
    default:
        if (mb->code_luma)
            vek_h264_encode_inter_luma(is_idr, mb->qp, mb);
        if (mb->code_chroma)
            vek_h264_encode_chroma(is_idr, mb->qp, mb);
        // Must follow residual coding, since both masks have to be final and empty.
        if (mb->mbtype == VEK_H264_MB_P16x16 && !mb->luma_coded && !mb->chroma_coded &&
            mb->mv[0].mvx == mb->skip_mv.mvx && mb->mv[0].mvy == mb->skip_mv.mvy &&
            mb->mv[0].ref_id == mb->skip_mv.ref_id)
            mb->mbtype = VEK_H264_MB_P_SKIP;
        break;
    }
}

void vek_h264_encode_mb_ssse3(vek_h264_frame_ctx *frame, vek_h264_mb *mb, uint8_t is_idr, int32_t fast_flags)
{
    vek_h264_encode_mb(frame, mb, is_idr, fast_flags);
}
