// CAVLC residual coding (H.264 7.3.5.3.2 with the code tables of 9.2).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/enc_mb.h"
#include "plugins/simulcast/codec/encode/enc_writebits.h"

// Block kinds.
constexpr int32_t VEK_H264_BLOCK_LUMA4x4 = 0;
constexpr int32_t VEK_H264_BLOCK_I16_DC = 1;
constexpr int32_t VEK_H264_BLOCK_I16_AC = 2;
constexpr int32_t VEK_H264_BLOCK_CHROMA_AC = 4;

int32_t vek_h264_put_coeff_token(vek_h264_bitwriter *w, int32_t nc_class, int32_t total, int32_t trailing_ones);
int32_t vek_h264_encode_coeffs_4x4_cavlc(vek_h264_bitwriter *w, const vek_h264_coeff_block *blk, int32_t kind,
                                         int32_t nc, uint8_t *total_out);
int32_t vek_h264_encode_chroma_dc_cavlc(vek_h264_bitwriter *w, const vek_h264_chroma_dc_block *blk);

// nz_luma: the macroblock's 16 counts (raster); the neighbours' counts are found at
// nz_luma - 16 (left) and nz_luma - 16 * width_mbs (above).
int32_t vek_h264_encode_coeffs_luma_cavlc(const vek_h264_mb *mb, uint8_t *nz_luma, vek_h264_bitwriter *w);
int32_t vek_h264_encode_coeffs_chroma_cavlc(const vek_h264_mb *mb, uint8_t *nz_chroma, vek_h264_bitwriter *w,
                                            int32_t cbp_chroma);
