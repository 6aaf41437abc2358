// The macroblock working record and macroblock coding (residual of every analysed
// macroblock: intra kinds, inter luma with its cost rules, chroma, skip conversion).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_mbinfo.h"

// Non-zero levels of one 4x4 block in increasing zig-zag position. AC-only blocks
// (15 coefficients) list from entry 1; entry 0 is then unused.
struct vek_h264_coeff_block {
    int32_t total;
    uint8_t sign[16];   // 1 = negative
    uint8_t run[16];    // zeros before the level in scan order
    uint16_t level[16]; // magnitude >= 1
};

struct vek_h264_chroma_dc_block {
    int32_t total;
    uint8_t sign[4];
    uint8_t run[4];
    uint16_t level[4];
};

struct vek_h264_coef_store {
    vek_h264_coeff_block luma[16];      // H.264 block index order
    vek_h264_coeff_block chroma_ac[8];  // Cb 0-3, Cr 0-3 (raster)
    vek_h264_coeff_block luma_dc;       // Intra16x16 DC
    vek_h264_chroma_dc_block chroma_dc[2];
};

// mbtype values (P-slice mb_type numbering).
constexpr int32_t VEK_H264_MB_P_SKIP = -1;
constexpr int32_t VEK_H264_MB_P16x16 = 0;
constexpr int32_t VEK_H264_MB_P16x8 = 1;
constexpr int32_t VEK_H264_MB_P8x16 = 2;
constexpr int32_t VEK_H264_MB_I4x4 = 5;
constexpr int32_t VEK_H264_MB_I16x16 = 6;

// flags bits of the working record.
constexpr uint32_t VEK_H264_MB_LEFT = 1u << 0;       // left MB available (same slice)
constexpr uint32_t VEK_H264_MB_TOP = 1u << 1;
constexpr uint32_t VEK_H264_MB_TOPLEFT = 1u << 2;
constexpr uint32_t VEK_H264_MB_TOPRIGHT = 1u << 3;
constexpr uint32_t VEK_H264_MB_HAS_LEFT = 1u << 9;   // exists in the picture
constexpr uint32_t VEK_H264_MB_HAS_TOP = 1u << 10;
constexpr uint32_t VEK_H264_MB_HAS_RIGHT = 1u << 11;
constexpr uint32_t VEK_H264_MB_HAS_BOTTOM = 1u << 12;

struct alignas(16) vek_h264_mb {
    int32_t mby;
    int32_t mbx;
    int32_t mbaddr;
    int32_t width_mbs;
    vek_h264_mv mv[2];
    vek_h264_mv mvp[2];
    vek_h264_mv skip_mv;
    vek_h264_coef_store coef;
    uint16_t chroma_coded;  // bit 0 DC, bit 1 AC
    uint16_t luma_coded;    // bit 4*r+c (raster); Intra16x16: AC present
    int32_t qp;
    int32_t lambda;
    int32_t thr;
    int32_t mbtype;
    int32_t i4x4_cost;
    alignas(16) uint8_t src[256];
    alignas(16) uint8_t pred[256];   // prediction, then reconstruction
    uint8_t code4x4[16];
    alignas(16) uint8_t src_c[128];  // rows of 8 Cb + 8 Cr
    alignas(16) uint8_t pred_c[128];
    uint8_t top[20];
    uint8_t left[16];
    uint8_t top_cb[8];
    uint8_t left_cb[8];
    uint8_t top_cr[8];
    uint8_t left_cr[8];
    uint8_t corner;
    alignas(16) uint8_t i16pred[4][256];  // vertical, horizontal, DC, plane
    uint32_t flags;
    int32_t i4x4_predmode[16];
    int32_t i16mode;
    int32_t chroma_mode;
    uint8_t code_luma;
    uint8_t code_chroma;
};

struct vek_h264_frame_ctx;

// Codes the residual of an analysed macroblock; may turn a 16x16 macroblock at the
// skip vector without coefficients into P_Skip.
void vek_h264_encode_mb(vek_h264_frame_ctx *frame, vek_h264_mb *mb, uint8_t is_idr, int32_t fast_flags);
// SSSE3 entry: identical output.
void vek_h264_encode_mb_ssse3(vek_h264_frame_ctx *frame, vek_h264_mb *mb, uint8_t is_idr, int32_t fast_flags);

// Inter luma residual with the per-quadrant and per-macroblock cost rules.
void vek_h264_encode_inter_luma(uint8_t is_idr, int32_t qp, vek_h264_mb *mb);
