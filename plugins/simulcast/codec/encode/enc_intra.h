// Intra macroblock coding: Intra4x4 luma (mode choice per block, H.264 8.3.1),
// Intra16x16 luma with its DC transform (8.3.3, 8.5.10), intra chroma (8.3.4).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/enc_mb.h"

// Builds the four Intra16x16 predictions into mb->i16pred (missing modes untouched);
// returns a mask of the modes built (bit m).
uint32_t vek_h264_build_i16_predictions(vek_h264_mb *mb);

// Predicts one 4x4 block in every allowed mode; returns the cheapest cost and the mode.
uint32_t vek_h264_intra_4x4_pred_luma(const uint8_t *src, const uint8_t left[4], const uint8_t above[8],
                                      uint8_t corner, bool avail_left, bool avail_above, bool avail_above_left,
                                      bool avail_above_right, int32_t pred_mode, int32_t lambda,
                                      int32_t fast_flags, int32_t *chosen, uint8_t pred[9][16]);

// Clears luma_coded and codes the luma of an Intra4x4 macroblock; returns its cost.
uint32_t vek_h264_encode_i4x4_luma(uint8_t is_idr, vek_h264_mb *mb, uint8_t *intra_modes, int32_t fast_flags);
// The body: leaves luma_coded as it finds it except for the bits it sets.
uint32_t vek_h264_encode_i4x4_luma_(uint8_t is_idr, vek_h264_mb *mb, uint8_t *intra_modes, int32_t fast_flags);

void vek_h264_encode_intra_16x16_luma(uint8_t is_idr, vek_h264_mb *mb);
void vek_h264_encode_intra_chroma(uint8_t is_idr, vek_h264_mb *mb);
