// In-loop deblocking filter, SSSE3 build: the same driver and kernels as the SSE2 build
// (com_deblock.h), compiled for processors with SSSE3, giving the same bytes. Inside
// this build every kernel also exists AVX-encoded; each kernel entry picks that form on
// every call when the processor and the operating system support AVX.
//
// Only call these on processors that report SSSE3 (the encoder decides once, at
// initialisation). Threading and layout rules are those of com_deblock.h.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_deblock.h"

// The SSSE3 twin of vek_h264_deblock_frame: same arguments, same result.
void vek_h264_deblock_frame_ssse3(const vek_h264_framebuf *framebuf,
                                  const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                  int32_t height_mbs, int32_t width_mbs,
                                  int32_t resolution_class);
void vek_h264_deblock_frame_ssse3(const vek_h264_framebuf *framebuf,
                                  const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                  int32_t height_mbs, int32_t width_mbs,
                                  int32_t resolution_class, vek_h264_edge_params *params);

// The SSSE3 build's copy of vek_h264_build_edge_params.
void vek_h264_build_edge_params_ssse3(vek_h264_edge_params *params,
                                      const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                      int32_t height_mbs, int32_t width_mbs);

void VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSSE3(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSSE3(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSSE3(const vek_h264_edge_params *params, uint8_t *y);
void VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *y);

void VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSSE3(const vek_h264_edge_params *params,
                                                  uint8_t *u);
void VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSSE3(const vek_h264_edge_params *params,
                                                   uint8_t *u);

namespace vek_h264_ssse3 {
void VEK_H264_DEBLOCKING_FILTER_LUMA(const vek_h264_edge_params *params, uint8_t *y,
                                     int32_t width_mbs, int32_t height_mbs);
void VEK_H264_DEBLOCKING_FILTER_CHROMA(const vek_h264_edge_params *params, uint8_t *u,
                                       int32_t width_mbs, int32_t height_mbs);
void VEK_H264_16X16_TRANSPOSE(const uint8_t *src, uint8_t *dst);

// Which encoding the kernel entries run. `automatic` (the default) follows the processor;
// tests pin a form to compare the two.
enum class kernel_form { automatic, plain, avx };
void set_kernel_form(kernel_form form);
} // namespace vek_h264_ssse3
