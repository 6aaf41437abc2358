// Motion estimation for one P macroblock: predictive cross search at full-sample
// precision, half- and quarter-sample refinement on averaged predictions, choice of
// 16x16 / 16x8 / 8x16, and the exact prediction of the winner.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_framebuf.h"
#include "plugins/simulcast/codec/common/com_mbinfo.h"

struct alignas(64) vek_h264_meinfo {
    int32_t x, y;            // luma position of the macroblock
    int32_t width, height;   // picture size in luma samples (multiples of 16)
    uint32_t cost;
    int32_t partition;       // 0 16x16, 1 16x8, 2 8x16
    int32_t mv0x, mv0y, mv1x, mv1y;
    uint32_t lambda;
    int32_t skip_thr;
    const vek_h264_framebuf *ref_planes[4];  // padded views; only the first is read
    int32_t ref_id;
    uint16_t sad8x8[4];
};

vek_h264_meinfo *vek_h264_meinfo_create();
void vek_h264_meinfo_delete(vek_h264_meinfo *me);
void vek_h264_meinfo_init_frame(vek_h264_meinfo *me, int32_t width, int32_t height, const vek_h264_framebuf *v0,
                                const vek_h264_framebuf *v1, const vek_h264_framebuf *v2,
                                const vek_h264_framebuf *v3, int32_t ref_id);

// Rate term of a vector difference (quarter samples).
uint32_t vek_h264_mv_rate(uint32_t lambda, int32_t dx, int32_t dy);

// SAD of a 16x16 block (rows of `stride`) against src (pitch 16), total and per 8x8.
// The SSE2 form (used) and the plain form it is tested against give the same sums.
uint32_t vek_h264_split_sad_4x8x8(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4]);
// The same for 16-byte aligned reference rows (the finished prediction).
uint32_t vek_h264_split_sad_aligned_4x8x8(const uint8_t *ref, int32_t stride, const uint8_t *src,
                                          uint16_t sad[4]);
uint32_t vek_h264_split_sad_4x8x8_c(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4]);
uint32_t vek_h264_split_sad_4x8x8_sse2(const uint8_t *ref, int32_t stride, const uint8_t *src, uint16_t sad[4]);

// Searches; writes the winner's prediction into pred / pred_c. Returns its cost.
uint32_t vek_h264_motion_estimate(int32_t stride, vek_h264_meinfo *me, int32_t qp, vek_h264_mv *mv0,
                                  vek_h264_mv *mv1, int32_t *partition, vek_h264_mv mvp16,
                                  const vek_h264_mv start[4], const uint8_t *src, uint8_t *pred, uint8_t *pred_c);
