// Constant tables of the encoder (H.264 tables 8-13, 8-15, 9-4, 9-5, 9-7 to 9-10 and
// the encoder's own cost tables).
#pragma once

#include <cstdint>

extern const uint8_t vek_h264_qp_scale_chroma[52];   // QPc by QP (Table 8-15)
extern const uint8_t vek_h264_zagzig[16];            // scan position -> raster position
extern const uint8_t vek_h264_zigzag_8x8[16];        // raster 4x4 index <-> block index
extern const int16_t vek_h264_quant_mf[6][3];        // MF for classes a, b, c
extern const int16_t vek_h264_dequant_v[6][3];       // V for classes a, b, c
extern const uint8_t vek_h264_coef_class[16];        // raster position -> class 0 a, 1 b, 2 c
extern const int32_t vek_h264_coeff_cost_tab[16];
extern const int32_t vek_h264_qp2quant[52];
extern const int32_t vek_h264_thr_table[52];
extern const int32_t vek_h264_rc_qp_scale_tab[52];

// CAVLC: [nC class][TotalCoeff*4 + TrailingOnes]
extern const uint8_t vek_h264_coeff_token_len[3][68];
extern const uint8_t vek_h264_coeff_token_code[3][68];
extern const uint8_t vek_h264_coeff_token_chroma_dc_len[20];
extern const uint8_t vek_h264_coeff_token_chroma_dc_code[20];
extern const uint8_t vek_h264_total_zeros_len[15][16];
extern const uint8_t vek_h264_total_zeros_code[15][16];
extern const uint8_t vek_h264_total_zeros_chroma_dc_len[3][4];
extern const uint8_t vek_h264_total_zeros_chroma_dc_code[3][4];
extern const uint8_t vek_h264_run_before_len[7][16];
extern const uint8_t vek_h264_run_before_code[7][16];
extern const int32_t vek_h264_vlc_threshold_tab[7];
// coded_block_pattern codeNum by [cbp chroma * 16 + cbp luma][0 intra, 1 inter]
extern const uint8_t vek_h264_cbp_code_tab[48][2];
