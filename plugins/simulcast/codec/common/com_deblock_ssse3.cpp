// SSSE3 build of the deblocking filter (compiled with -mssse3): the frame driver and its
// kernels, instances of the one algorithm in com_deblock_template.h. Each kernel entry
// runs an AVX-encoded instance when AVX is usable and the plain SSSE3 instance otherwise.
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"

#include <atomic>

#include "plugins/simulcast/codec/common/com_cpuinfo.h"
#include "plugins/simulcast/codec/common/com_deblock_template.h"

namespace {

using cif_geometry = fixed_geometry<22, 18>;
using vga_geometry = fixed_geometry<40, 30>;
using hd720_geometry = fixed_geometry<80, 45>;
using hd1080_geometry = fixed_geometry<120, 68>;

// One setting for the whole process, shared by all encoder instances. It is atomic because kernels
// on other threads may read it during a change; relaxed order is enough since no other data
// depends on it.
std::atomic<int> pinned_form{static_cast<int>(vek_h264_ssse3::kernel_form::automatic)};

bool use_avx()
{
    switch (static_cast<vek_h264_ssse3::kernel_form>(pinned_form.load(std::memory_order_relaxed))) {
    case vek_h264_ssse3::kernel_form::plain:
        return false;
    case vek_h264_ssse3::kernel_form::avx:
        // Pinning AVX still asks the processor, so without AVX the SSSE3 form runs instead of
        // faulting. A comparison of the two forms on such a machine compares SSSE3 with itself.
        return vek_h264_cpu_has_avx();
    case vek_h264_ssse3::kernel_form::automatic:
        break;
    }
    return vek_h264_cpu_has_avx(); // the feature word is read once, on first use
}

// The AVX-encoded forms: `flatten` pulls the whole template into these functions, so it
// is compiled with the VEX encoding of the same operations.
template <class G>
[[gnu::target("avx"), gnu::flatten, gnu::noinline]] void luma_avx_form(
    const vek_h264_edge_params *params, uint8_t *y, const G &g)
{
    // Anything left out of line would be compiled with the file's own flags, hence flatten. The
    // noinline attribute keeps the AVX code in a function of its own, reached only after use_avx()
    // has agreed.
    luma_kernel<vector_lines>(params, y, g);
}
template <class G>
[[gnu::target("avx"), gnu::flatten, gnu::noinline]] void chroma_avx_form(
    const vek_h264_edge_params *params, uint8_t *u, const G &g)
{
    chroma_kernel<vector_lines>(params, u, g);
}
// Has no target attribute, so it is built with the file's SSSE3 flags from the same template and
// line filters as the AVX form.
template <class G>
[[gnu::noinline]] void luma_ssse3_form(const vek_h264_edge_params *params, uint8_t *y, const G &g)
{
    luma_kernel<vector_lines>(params, y, g);
}
template <class G>
[[gnu::noinline]] void chroma_ssse3_form(const vek_h264_edge_params *params, uint8_t *u,
                                    const G &g)
{
    chroma_kernel<vector_lines>(params, u, g);
}

// The form is chosen once per call, that is per plane pass and not per macroblock. A change of the
// pinned form between the luma and chroma calls does not alter the picture, since both forms give
// identical bytes.
template <class G>
void luma_entry(const vek_h264_edge_params *params, uint8_t *y, const G &g)
{
    if (use_avx())
        luma_avx_form(params, y, g);
    else
        luma_ssse3_form(params, y, g);
}
template <class G>
void chroma_entry(const vek_h264_edge_params *params, uint8_t *u, const G &g)
{
    if (use_avx())
        chroma_avx_form(params, u, g);
    else
        chroma_ssse3_form(params, u, g);
}

} // namespace

// Takes effect at the next kernel entry; a kernel already running finishes in the form it started
// with.
void vek_h264_ssse3::set_kernel_form(kernel_form form)
{
    pinned_form.store(static_cast<int>(form), std::memory_order_relaxed);
}

// The size is part of the geometry type and is not checked against the buffers: `params` must hold
// 22 * 18 = 396 records and `y` must have the matching pitch of 16 * 22 + 64 = 416.
void VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSSE3(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_entry(params, y, cif_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSSE3(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_entry(params, y, vga_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSSE3(const vek_h264_edge_params *params, uint8_t *y)
{
    luma_entry(params, y, hd720_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *y)
{
    // 68 macroblock rows are 1088 lines, because 1080 is not a multiple of 16; the plane must have
    // room for all of them.
    luma_entry(params, y, hd1080_geometry());
}

void VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *u)
{
    chroma_entry(params, u, cif_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSSE3(const vek_h264_edge_params *params,
                                                 uint8_t *u)
{
    chroma_entry(params, u, vga_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSSE3(const vek_h264_edge_params *params,
                                                  uint8_t *u)
{
    chroma_entry(params, u, hd720_geometry());
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSSE3(const vek_h264_edge_params *params,
                                                   uint8_t *u)
{
    chroma_entry(params, u, hd1080_geometry());
}

namespace vek_h264_ssse3 {
// Takes width before height, the reverse of the frame driver and the parameter builder. Both are
// int32_t, so the compiler will not notice a swap.
void VEK_H264_DEBLOCKING_FILTER_LUMA(const vek_h264_edge_params *params, uint8_t *y,
                                     int32_t width_mbs, int32_t height_mbs)
{
    luma_entry(params, y, runtime_geometry{width_mbs, height_mbs});
}
void VEK_H264_DEBLOCKING_FILTER_CHROMA(const vek_h264_edge_params *params, uint8_t *u,
                                       int32_t width_mbs, int32_t height_mbs)
{
    chroma_entry(params, u, runtime_geometry{width_mbs, height_mbs});
}
void VEK_H264_16X16_TRANSPOSE(const uint8_t *src, uint8_t *dst)
{
    // Offset 128 is row 8 at pitch 16. This calls the line code directly, so the pinned form has
    // no effect on it.
    vector_lines::transpose16(src, src + 128, 16, dst, dst + 128, 16);
}
} // namespace vek_h264_ssse3

void vek_h264_build_edge_params_ssse3(vek_h264_edge_params *params,
                                      const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                      int32_t height_mbs, int32_t width_mbs)
{
    build_params(params, mbinfo, mvs, height_mbs, width_mbs);
}

namespace {
// Both arrays list the sizes in the same order, CIF, VGA, 720P, 1080P. An entry out of place would
// filter a picture with another size's pitch.
const driver_kernels kernels_ssse3 = {
    {VEK_H264_DEBLOCKING_FILTER_LUMA_CIF_SSSE3, VEK_H264_DEBLOCKING_FILTER_LUMA_VGA_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_LUMA_720P_SSSE3, VEK_H264_DEBLOCKING_FILTER_LUMA_1080P_SSSE3},
    {VEK_H264_DEBLOCKING_FILTER_CHROMA_CIF_SSSE3, VEK_H264_DEBLOCKING_FILTER_CHROMA_VGA_SSSE3,
     VEK_H264_DEBLOCKING_FILTER_CHROMA_720P_SSSE3, VEK_H264_DEBLOCKING_FILTER_CHROMA_1080P_SSSE3},
    vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_LUMA,
    vek_h264_ssse3::VEK_H264_DEBLOCKING_FILTER_CHROMA,
};
} // namespace

// A record takes 20 bytes, so a picture of 120 x 68 macroblocks needs 163,200 bytes of stack for
// them. Threads with small stacks should use the overload that takes `params`.
void vek_h264_deblock_frame_ssse3(const vek_h264_framebuf *framebuf,
                                  const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                  int32_t height_mbs, int32_t width_mbs,
                                  int32_t resolution_class)
{
    run_driver_on_stack(kernels_ssse3, framebuf, mbinfo, mvs, height_mbs, width_mbs,
                        resolution_class);
}

void vek_h264_deblock_frame_ssse3(const vek_h264_framebuf *framebuf,
                                  const vek_h264_mbinfo *mbinfo, const vek_h264_mv *mvs,
                                  int32_t height_mbs, int32_t width_mbs,
                                  int32_t resolution_class,
                                  vek_h264_edge_params *params)
{
    run_driver(kernels_ssse3, framebuf, mbinfo, mvs, height_mbs, width_mbs, resolution_class,
               params);
}
