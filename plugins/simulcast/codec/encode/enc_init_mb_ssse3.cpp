// The SSSE3 build of macroblock set-up and the early-skip test. Every build gives the
// same decisions; this one runs the plain implementation.
#include "plugins/simulcast/codec/encode/enc_init_mb.h"

void vek_h264_init_mb_ssse3(int32_t luma_stride, int32_t chroma_stride, int32_t qp, int32_t x, int32_t y,
                            int32_t cx, int32_t cy, int32_t width_mbs, int32_t height_mbs, int32_t pic_height,
                            int32_t pic_width, uint8_t intra, vek_h264_enc_context *ctx, vek_h264_mb *mb,
                            int32_t row, int32_t col, int32_t slice_first_mb, vek_h264_mv *cur_mvs,
                            const vek_h264_mv *prev_mvs, vek_h264_meinfo *meinfo, int32_t fast_flags)
{
    vek_h264_init_mb(luma_stride, chroma_stride, qp, x, y, cx, cy, width_mbs, height_mbs, pic_height, pic_width,
                     intra, ctx, mb, row, col, slice_first_mb, cur_mvs, prev_mvs, meinfo, fast_flags);
}

int32_t vek_h264_check_early_skip_ssse3(const uint8_t *src, const uint8_t *src_c, int32_t qp, const uint8_t *pred,
                                        const uint8_t *pred_c)
{
    return vek_h264_check_early_skip_sse2(src, src_c, qp, pred, pred_c);
}
