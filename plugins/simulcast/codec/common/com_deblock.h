// In-loop deblocking filter of the H.264 encoder (ITU-T H.264 clause 8.7), SSE2 build.
//
// The frame driver turns the picture's macroblock and motion records into one
// vek_h264_edge_params record per macroblock (boundary strengths as bit masks, averaged
// QPs, filter offsets), then runs the luma kernel and the chroma kernel of the picture's
// size class over the whole picture. The kernels filter in place and then refill the
// 32-sample luma and 16-sample chroma borders from the edge samples, because motion
// search and compensation of later pictures read those borders unchecked.
//
// Plane layout the kernels rely on (they derive it from the size in macroblocks and never
// read pitches from the frame buffer record): luma 16*width_mbs x 16*height_mbs visible
// inside a 32-sample border, pitch 16*width_mbs + 64; chroma 8*width_mbs x 8*height_mbs
// inside a 16-sample border, pitch 8*width_mbs + 32; V's visible origin lies
// (8*height_mbs + 32) * (8*width_mbs + 32) bytes after U's; origins 16-byte aligned.
//
// Threading: none. A call works on the picture it is given and on constant tables, so
// several encoder instances may deblock at the same time. Every build of every kernel
// gives identical bytes; the builds differ only in speed.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_framebuf.h"
#include "plugins/simulcast/codec/common/com_mbinfo.h"

// Filtering parameters of one macroblock, built by the frame driver for the kernels.
// Bit k of a vertical field is the left edge of 4x4 block k = 4*row + column; bit k of a
// horizontal field the top edge of block k.
struct vek_h264_edge_params {
    // Bits 0..15: left edge of block k filtered (bS >= 1); bits 16..31: top edge of block
    // k filtered. 0: the macroblock is left alone and no other field is read.
    uint32_t filter_mask;
    uint16_t coef_vert;   // bS 2 on the left edge of block k
    uint16_t intra_vert;  // bS 4 on the macroblock edge (column 0), bS 3 inside
    uint16_t coef_horz;   // bS 2 on the top edge of block k
    uint16_t intra_horz;  // bS 4 on the macroblock edge (row 0), bS 3 inside
    int8_t alpha_offset;  // FilterOffsetA
    int8_t beta_offset;   // FilterOffsetB
    uint8_t qp;           // luma QP of the macroblock (inner edges)
    uint8_t qp_left;      // (qp + left qp + 1) >> 1
    uint8_t qp_top;       // (qp + top qp + 1) >> 1
    uint8_t qpc;          // chroma QP of the macroblock (inner chroma edges)
    uint8_t qpc_left;     // (qpc + left chroma qp + 1) >> 1
    uint8_t qpc_top;      // (qpc + top chroma qp + 1) >> 1
};

// Deblocks one reconstructed picture in place and refreshes its borders. `framebuf` is
// the view moved to the visible area (only its y and u pointers are read); `mbinfo` and
// `mvs` hold height_mbs * width_mbs macroblocks (16 motion records each). Note the order:
// height before width. Fixed-size kernels serve classes 4, 7, 14 and 15, the generic
// kernels every other class. No failure path; the arguments are trusted.
void vek_h264_deblock_frame(const vek_h264_framebuf *framebuf, const vek_h264_mbinfo *mbinfo,
                            const vek_h264_mv *mvs, int32_t height_mbs, int32_t width_mbs,
                            int32_t resolution_class);

// Same, with the record array supplied by the caller (height_mbs * width_mbs records,
// 16-byte aligned), so a long-lived encoder reuses one buffer instead of the stack.
void vek_h264_deblock_frame(const vek_h264_framebuf *framebuf, const vek_h264_mbinfo *mbinfo,
                            const vek_h264_mv *mvs, int32_t height_mbs, int32_t width_mbs,
                            int32_t resolution_class, vek_h264_edge_params *params);

// Builds the edge-parameter records of a picture (what the driver hands to the kernels);
// `params` receives height_mbs * width_mbs records. Records of macroblocks that need no
// filtering get filter_mask 0 and their other fields are left unwritten.
void vek_h264_build_edge_params(vek_h264_edge_params *params, const vek_h264_mbinfo *mbinfo,
                                const vek_h264_mv *mvs, int32_t height_mbs, int32_t width_mbs);

// Luma kernels: filter the luma plane, then refresh its 32-sample border.
void VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSE2(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSE2(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSE2(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSE2(const vek_h264_edge_params *params, uint8_t *y);

// Chroma kernels: filter U and V (V found after U by the layout above), then refresh both
// 16-sample borders.
void VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSE2(const vek_h264_edge_params *params, uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSE2(const vek_h264_edge_params *params, uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSE2(const vek_h264_edge_params *params, uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSE2(const vek_h264_edge_params *params,
                                                  uint8_t *u);

// The SSE2 build's generic kernels and transpose. The SSSE3 build has kernels of the same
// names; the namespace keeps each build's own copy apart.
namespace vek_h264_sse2 {
void VEK_H264_DEBLOCKING_FILTER_LUMA(const vek_h264_edge_params *params, uint8_t *y,
                                     int32_t width_mbs, int32_t height_mbs);
void VEK_H264_DEBLOCKING_FILTER_CHROMA(const vek_h264_edge_params *params, uint8_t *u,
                                       int32_t width_mbs, int32_t height_mbs);
// dst row i, column j := src row j, column i; both 16 rows of 16 bytes, pitch 16.
void VEK_H264_16X16_TRANSPOSE(const uint8_t *src, uint8_t *dst);

// The generic kernels with the line filters in plain C++: the reference form that the
// vector form every entry point runs is tested against. Same arguments and bytes.
void deblock_luma_plain(const vek_h264_edge_params *params, uint8_t *y, int32_t width_mbs,
                        int32_t height_mbs);
void deblock_chroma_plain(const vek_h264_edge_params *params, uint8_t *u, int32_t width_mbs,
                          int32_t height_mbs);
} // namespace vek_h264_sse2
