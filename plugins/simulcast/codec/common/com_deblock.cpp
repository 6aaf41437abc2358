// SSE2 build of the deblocking filter: the frame driver and its kernels, instances of the
// one algorithm in com_deblock_template.h.
#include "plugins/simulcast/codec/common/com_deblock.h"

#include "plugins/simulcast/codec/common/com_deblock_template.h"

namespace {
using cif_geometry = fixed_geometry<22, 18>;
using vga_geometry = fixed_geometry<40, 30>;
using hd720_geometry = fixed_geometry<80, 45>;
using hd1080_geometry = fixed_geometry<120, 68>;
} // namespace

// The picture size is part of the geometry type, so the kernel is built for 22 x 18 macroblocks,
// 352 x 288 pixels. The caller has to pass a plane of exactly that size, as no size is checked
// here.
void VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSE2(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_kernel<vector_lines>(params, y, cif_geometry());
}
// Built for 40 x 30 macroblocks, 640 x 480 pixels.
void VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSE2(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_kernel<vector_lines>(params, y, vga_geometry());
}
// Built for 80 x 45 macroblocks, 1280 x 720 pixels.
void VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSE2(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_kernel<vector_lines>(params, y, hd720_geometry());
}
// Built for 120 x 68 macroblocks. 1080 lines are 67.5 macroblock rows, rounded up to 68, so the
// filter works on 1088 lines and the plane has to contain them.
void VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSE2(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_kernel<vector_lines>(params, y, hd1080_geometry());
}

// Chroma kernels use the same geometry types as luma, because sizes are given in macroblocks and
// not in samples.
void VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSE2(const vek_h264_edge_params *params, uint8_t *u)
{
    chroma_kernel<vector_lines>(params, u, cif_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSE2(const vek_h264_edge_params *params, uint8_t *u)
{
    chroma_kernel<vector_lines>(params, u, vga_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSE2(const vek_h264_edge_params *params, uint8_t *u)
{
    chroma_kernel<vector_lines>(params, u, hd720_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSE2(const vek_h264_edge_params *params,
                                                  uint8_t *u)
{
    chroma_kernel<vector_lines>(params, u, hd1080_geometry());
}

namespace vek_h264_sse2 {
// For sizes without a build of their own: the same kernel, with width and height read at run time.
void VEK_H264_DEBLOCKING_FILTER_LUMA(const vek_h264_edge_params *params, uint8_t *y,
                                     int32_t width_mbs, int32_t height_mbs)
{
    luma_kernel<vector_lines>(params, y, runtime_geometry{width_mbs, height_mbs});
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA(const vek_h264_edge_params *params, uint8_t *u,
                                       int32_t width_mbs, int32_t height_mbs)
{
    chroma_kernel<vector_lines>(params, u, runtime_geometry{width_mbs, height_mbs});
}
void VEK_H264_16X16_TRANSPOSE(const uint8_t *src, uint8_t *dst)
{
    // Both blocks are 16 bytes wide without gaps. The second pointer of each pair is row 8, at 8 x
    // 16 = 128 bytes.
    vector_lines::transpose16(src, src + 128, 16, dst, dst + 128, 16);
}

// The same algorithm with plain_lines in place of vector_lines, and the same arguments as the
// vector kernel, so the two can be run on equal input and compared.
void deblock_luma_plain(const vek_h264_edge_params *params, uint8_t *y, int32_t width_mbs,
                        int32_t height_mbs)
{
    luma_kernel<plain_lines>(params, y, runtime_geometry{width_mbs, height_mbs});
}
void deblock_chroma_plain(const vek_h264_edge_params *params, uint8_t *u, int32_t width_mbs,
                          int32_t height_mbs)
{
    chroma_kernel<plain_lines>(params, u, runtime_geometry{width_mbs, height_mbs});
}
} // namespace vek_h264_sse2

// Takes height before width, while the luma and chroma kernels take width first. Both are int32_t,
// so the compiler won't notice a swap.
void vek_h264_build_edge_params(vek_h264_edge_params *params, const vek_h264_mbinfo *mbinfo,
                                const vek_h264_mv *mvs, int32_t height_mbs, int32_t width_mbs)
{
    build_params(params, mbinfo, mvs, height_mbs, width_mbs);
}

namespace {
// Filled by position: four luma kernels from the smallest size to the largest, four chroma kernels
// in the same order, then the two run-time sized ones. Kernels within a group share one signature,
// so a misplaced entry would still compile and filter with the wrong size.
const driver_kernels kernels_sse2 = {
    {VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSE2,
     VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSE2, VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSE2},
    {VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSE2, VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSE2,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSE2, VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSE2},
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_LUMA,
    vek_h264_sse2::VEK_H264_DEBLOCKING_FILTER_CHROMA,
};
} // namespace

// For callers that have no edge parameter storage of their own; otherwise it runs with the same
// kernels and arguments as the overload below.
void vek_h264_deblock_frame(const vek_h264_framebuf *framebuf,
                            const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                            int32_t height_mbs, int32_t width_mbs,
                            int32_t resolution_class)
{
    run_driver_on_stack(kernels_sse2, framebuf, mbinfo, mvs, height_mbs, width_mbs,
                        resolution_class);
}

// Here the caller supplies the edge parameters' storage, which has to stay valid for the whole
// call.
void vek_h264_deblock_frame(const vek_h264_framebuf *framebuf,
                            const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                            int32_t height_mbs, int32_t width_mbs,
                            int32_t resolution_class,
                            vek_h264_edge_params *params)
{
    run_driver(kernels_sse2, framebuf, mbinfo, mvs, height_mbs, width_mbs, resolution_class,
               params);
}
