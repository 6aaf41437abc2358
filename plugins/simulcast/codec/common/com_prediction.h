// Motion-vector prediction of 16x16, 16x8 and 8x16 partitions (H.264 8.4.1.3).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_mbinfo.h"

// mvs: element 0 of the current macroblock in the picture's motion array (16 per MB,
// raster 4x4 order); stride: 16 * width in macroblocks; blk: raster index of the
// partition's top-left 4x4 block; height/width of the partition in luma samples;
// ref: the partition's reference index; avail_*: neighbour A (left), B (above),
// C (above-right), D (above-left) available. Earlier partitions of the macroblock
// must already be stored in mvs.
vek_h264_mv vek_h264_predict_motion_vector(const vek_h264_mv *mvs, int32_t stride, int32_t blk, int32_t height,
                                           int32_t width, int32_t ref, uint8_t avail_a, uint8_t avail_b,
                                           uint8_t avail_c, uint8_t avail_d);
