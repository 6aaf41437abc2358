/*
 * Creates and frees an encoder instance and turns raw 4:2:0 pictures into H.264 packets. For each
 * picture, the first stage checks the arguments, lets rate control settle the picture type, picks
 * one reference and prepares the frame state; the second codes the macroblocks in raster order,
 * cuts slices to the packet budget, filters the reconstruction and moves the picture buffer on.
 * Frame number, last QP, both motion arrays and the long-term table live in the context and carry
 * over between pictures, so calls on one instance must follow each other and not overlap.
 */
#include "plugins/simulcast/codec/encode/enc.h"

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc_dpb.h"
#include "plugins/simulcast/codec/encode/enc_gop.h"
#include "plugins/simulcast/codec/encode/enc_init_mb.h"
#include "plugins/simulcast/codec/encode/enc_putvlc.h"
#include "plugins/simulcast/codec/encode/enc_sei.h"

#if VEK_H264_HAVE_DEBLOCK
#include "plugins/simulcast/codec/common/com_deblock.h"
#include "plugins/simulcast/codec/common/com_deblock_ssse3.h"
#endif

static const char kFile[] = "src/codec/encode/enc";

namespace {

void *alloc_zeroed(size_t size, size_t align)
{
    // aligned_alloc wants a size that is a multiple of the alignment, and the mask works only for
    // powers of two: 100 bytes at 64 become 128. A size of 0 still asks for one aligned block, so
    // null means failure.
    const size_t rounded = (size + align - 1) & ~(align - 1);
    void *p = std::aligned_alloc(align, rounded ? rounded : align);
    if (p)
        std::memset(p, 0, rounded);
    return p;
}

bool valid_level(int level)
{
    static const int levels[] = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51};
    for (int l : levels)
        if (l == level)
            return true;
    return false;
}

// Refills the 32/16-sample borders from the edge samples (the deblocking kernels do
// this as part of filtering; builds without them need it done here).
void extend_borders(const vek_h264_framebuf &fb, int width16, int height16)
{
    struct Plane {
        uint8_t *p;
        int w, h, pitch, border;
    } planes[3] = {{fb.y, width16, height16, fb.luma_pitch, 32},
                   {fb.u, width16 / 2, height16 / 2, fb.chroma_pitch, 16},
                   {fb.v, width16 / 2, height16 / 2, fb.chroma_pitch, 16}};
    for (const Plane &pl : planes) {
        for (int y = 0; y < pl.h; ++y) {
            uint8_t *row = pl.p + y * pl.pitch;
            std::memset(row - pl.border, row[0], (size_t)pl.border);
            std::memset(row + pl.w, row[pl.w - 1], (size_t)pl.border);
        }
        // This pass must come second: it copies the first and last rows with their side borders
        // already filled, which is how the corners get their samples. For a 176-sample luma row it
        // copies 240 bytes, 32 times upwards and 32 times downwards.
        for (int k = 1; k <= pl.border; ++k) {
            std::memcpy(pl.p - k * pl.pitch - pl.border, pl.p - pl.border, (size_t)(pl.w + 2 * pl.border));
            std::memcpy(pl.p + (pl.h - 1 + k) * pl.pitch - pl.border, pl.p + (pl.h - 1) * pl.pitch - pl.border,
                        (size_t)(pl.w + 2 * pl.border));
        }
    }
}

// Finishes the reconstruction so that later pictures can predict from it. Both ways leave the
// borders filled, by the filter kernels or by extend_borders. The motion and mbinfo arrays must be
// complete for the whole picture by now.
void deblock(vek_h264_enc_context *ctx)
{
    vek_h264_frame_ctx &f = ctx->frame;
    const int wmb = f.width16 / 16, hmb = f.height16 / 16;
#if VEK_H264_HAVE_DEBLOCK
    if (!ctx->seq.deblocking_disabled) {
        if (ctx->cpuinfo.ssse3)
            vek_h264_deblock_frame_ssse3(&f.cur_picture, f.mbinfo, f.mvs, hmb, wmb, f.resolution_class,
                                         f.edge_params);
        else
            vek_h264_deblock_frame(&f.cur_picture, f.mbinfo, f.mvs, hmb, wmb, f.resolution_class, f.edge_params);
        return;
    }
#else
    (void)wmb;
    (void)hmb;
#endif
    extend_borders(f.cur_picture, f.width16, f.height16);
}

} // namespace

// Sizes are checked before memory is taken, and a failure after the frame memory exists goes
// through vek_h264_enc_free. That can happen while most pointers are still unassigned, so the
// context must arrive zeroed.
bool vek_h264_enc_init(vek_h264_enc_context *ctx, int32_t width, int32_t height, uint16_t sar_width,
                       uint16_t sar_height, int32_t max_ref_frames, int32_t temporal_levels, int32_t level)
{
    vek_h264_error_handler *eh = &ctx->error_handler;
    eh->callback = ctx->error_callback;
    eh->user_data = ctx->user_data;
    vek_h264_get_cpuinfo(&ctx->cpuinfo);
    if ((width & 1) || (height & 1) || width <= 0 || height <= 0) {
        vek_h264_error_(eh, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 1);
        return false;
    }
    if (width > 4096 || height > 4096 || (int64_t)width * height > 9437184) {
        vek_h264_error_(eh, kFile, __LINE__, VEK_H264_UNSUPPORTED_RESOLUTION, 1);
        return false;
    }
    if (max_ref_frames < 1)
        max_ref_frames = 1;
    if (max_ref_frames > 16)
        max_ref_frames = 16;
    ctx->width = width;
    ctx->height = height;
    const int w16 = (width + 15) & ~15, h16 = (height + 15) & ~15;
    const int n = w16 * h16 / 256;
    // Starting idr_pic_id at 255 makes the first IDR picture use (255 + 1) % 2 = 0.
    ctx->seq.sps_id = ctx->seq.pps_id = ctx->seq.idr_pic_id = 255;
    ctx->seq.num_ref_frames = (uint8_t)max_ref_frames;
    ctx->seq.level_idc = valid_level(level) ? level : 40;
    ctx->seq.pic_init_qp = 30;
    // Coding works on whole macroblocks and the crop hides the rest: height 1080 is coded as 1088
    // with a crop of 8. Sizes are even, so the crop cannot exceed 14.
    ctx->seq.crop_right = (uint8_t)(w16 - width);
    ctx->seq.crop_bottom = (uint8_t)(h16 - height);
    ctx->seq.sar_width = sar_width;
    ctx->seq.sar_height = sar_height;
#if !VEK_H264_HAVE_DEBLOCK
    ctx->seq.deblocking_disabled = 1;
#endif
    ctx->temporal_levels = temporal_levels <= 0 ? 1 : temporal_levels > 8 ? 8 : temporal_levels;
    ctx->last_qp = 30;

    // Frame memory: zero-filled so that nothing uninitialised is ever read from it.
    const size_t frame = (size_t)(w16 + 64) * (h16 + 64) * 3 / 2;
    // There is room for one picture more than the references, so the current picture has a place
    // while every reference is still held. At 640x480, one bordered picture takes 704 * 544 * 3 /
    // 2 = 574464 bytes.
    ctx->dpb.frame_memory = static_cast<uint8_t *>(alloc_zeroed(frame * (size_t)(max_ref_frames + 1), 64));
    if (!ctx->dpb.frame_memory) {
        vek_h264_error_(eh, kFile, __LINE__, VEK_H264_ALLOCATION_ERROR, 2);
        return false;
    }
    ctx->dpb.mem_width16 = w16;
    ctx->dpb.mem_height16 = h16;
    if (!vek_h264_enc_dpb_init(&ctx->dpb, ctx->metas, max_ref_frames, w16, h16, 0, eh)) {
        vek_h264_enc_free(ctx);
        return false;
    }

    vek_h264_frame_ctx &f = ctx->frame;
    f.width16 = w16;
    f.height16 = h16;
    f.i4x4_cost_error = 0;
    f.resolution_class = vek_h264_resolution_class_of(w16, h16);
    std::memset(f.lt_table, 0, sizeof(f.lt_table));
    // Every per-macroblock array gets a guard of one macroblock row plus one
    // macroblock in front, so neighbour lookups at the picture's first row and column
    // (whose results are never used) stay inside the allocation.
    const int wmb = w16 / 16;
    const size_t guard = (size_t)wmb + 2;
    f.nz_luma = static_cast<uint8_t *>(alloc_zeroed(16 * (n + guard), 16));
    f.nz_chroma = static_cast<uint8_t *>(alloc_zeroed(8 * (n + guard), 16));
    f.intra_modes = static_cast<uint8_t *>(alloc_zeroed(16 * (n + guard), 16));
    f.mb_types = static_cast<int32_t *>(alloc_zeroed(sizeof(int32_t) * n, 16));
    f.mvs = static_cast<vek_h264_mv *>(alloc_zeroed(sizeof(vek_h264_mv) * 16 * (n + 2 * guard), 16));
    f.mvs_prev = static_cast<vek_h264_mv *>(alloc_zeroed(sizeof(vek_h264_mv) * 16 * (n + 2 * guard), 16));
    f.mbinfo = static_cast<vek_h264_mbinfo *>(alloc_zeroed(sizeof(vek_h264_mbinfo) * n, 16));
#if VEK_H264_HAVE_DEBLOCK
    // Kept here rather than on the stack: it reaches several hundred KB for the largest pictures.
    f.edge_params = static_cast<vek_h264_edge_params *>(alloc_zeroed(sizeof(vek_h264_edge_params) * n, 16));
    const bool edge_params_ok = f.edge_params != nullptr;
#else
    const bool edge_params_ok = true;
#endif
    // From here the pointers name macroblock 0, not the start of the allocation, so guard entries
    // have negative indices. vek_h264_enc_free has to step back by the same amount before freeing.
    if (f.nz_luma)
        f.nz_luma += 16 * guard;
    if (f.nz_chroma)
        f.nz_chroma += 8 * guard;
    if (f.intra_modes)
        f.intra_modes += 16 * guard;
    if (f.mvs)
        f.mvs += 16 * guard;
    if (f.mvs_prev)
        f.mvs_prev += 16 * guard;
    f.meinfo = vek_h264_meinfo_create();
    ctx->writer = vek_h264_bitwriter_create();
    ctx->resizer = vek_h264_resizer_create();
    ctx->load_scratch = static_cast<vek_h264_load_scratch *>(alloc_zeroed(sizeof(vek_h264_load_scratch), 16));
    ctx->mb = static_cast<vek_h264_mb *>(alloc_zeroed(sizeof(vek_h264_mb), 16));
    ctx->control = vek_h264_control_create(ctx->temporal_levels, (uint32_t)n);
    if (!f.nz_luma || !f.nz_chroma || !f.intra_modes || !f.mb_types || !f.mvs || !f.mvs_prev || !f.mbinfo || !edge_params_ok ||
        !f.meinfo || !ctx->writer || !ctx->resizer || !ctx->load_scratch || !ctx->mb || !ctx->control) {
        vek_h264_error_(eh, kFile, __LINE__, VEK_H264_ALLOCATION_ERROR, 2);
        vek_h264_enc_free(ctx);
        return false;
    }
    // Zeroed memory would read as a valid vector for reference 0, so the guards need an explicit
    // ref_id of -1. The loop below then resets the picture area itself to zero motion on reference
    // 0.
    for (int i = -(int)(16 * guard); i < 16 * (n + (int)guard); ++i)
        f.mvs[i] = f.mvs_prev[i] = mv_null;
    for (int i = 0; i < 16 * n; ++i)
        f.mvs[i] = f.mvs_prev[i] = vek_h264_mv{0, 0, 0};
    const int kbps = (int)((float)((float)w16 * 30.0f * (float)h16) * 4.003906e-05f);
    vek_h264_control_init(ctx->control, 1, 30, kbps, 43, 23, 43, (uint32_t)n);
    return true;
}

// Copes with a partly built instance, since pointers with a guard are moved back only when set.
// The guard is worked out again from width16, so that field must not change during the instance's
// life.
void vek_h264_enc_free(vek_h264_enc_context *ctx)
{
    vek_h264_frame_ctx &f = ctx->frame;
    const int wmb = f.width16 / 16;
    const size_t guard = (size_t)wmb + 2;
    if (f.nz_luma)
        std::free(f.nz_luma - 16 * guard);
    if (f.nz_chroma)
        std::free(f.nz_chroma - 8 * guard);
    if (f.intra_modes)
        std::free(f.intra_modes - 16 * guard);
    std::free(f.mb_types);
    if (f.mvs)
        std::free(f.mvs - 16 * guard);
    if (f.mvs_prev)
        std::free(f.mvs_prev - 16 * guard);
    std::free(f.mbinfo);
    std::free(f.edge_params);
    std::free(ctx->dpb.frame_memory);
    vek_h264_meinfo_delete(f.meinfo);
    vek_h264_control_delete(ctx->control);
    vek_h264_bitwriter_delete(ctx->writer);
    vek_h264_resizer_delete(ctx->resizer);
    std::free(ctx->load_scratch);
    std::free(ctx->mb);
    f.nz_luma = f.nz_chroma = f.intra_modes = nullptr;
    f.mb_types = nullptr;
    f.mvs = f.mvs_prev = nullptr;
    f.mbinfo = nullptr;
    f.edge_params = nullptr;
    f.meinfo = nullptr;
    ctx->dpb.frame_memory = nullptr;
    ctx->control = nullptr;
    ctx->writer = nullptr;
    ctx->resizer = nullptr;
    ctx->load_scratch = nullptr;
    ctx->mb = nullptr;
}

static void send_nonslice(vek_h264_enc_context *ctx, int32_t max_bytes)
{
    if (vek_h264_send_nonslice(ctx->writer, ctx->nal_callback, ctx->user_data, max_bytes, &ctx->packet_budget) < 0)
        vek_h264_error_(&ctx->error_handler, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 1);
}

// Returns 0 when the arguments are refused, 3 when rate control drops the picture and 1 when it
// was coded. A larger input is scaled down to the coded size while loading; 0 for its width or
// height means the coded size.
int32_t vek_h264_process_frame(vek_h264_enc_context *ctx, const uint8_t *input, int32_t input_width,
                               int32_t input_height, int32_t intra_period, int32_t gop_size, uint8_t intra_request,
                               int32_t min_qp, int32_t max_qp, int32_t max_qp_intra, int32_t qp, int32_t bitrate,
                               int32_t framerate, uint32_t max_mbps, uint32_t max_static_mbps, uint8_t allow_skip,
                               int32_t active_temporal_levels, const vek_h264_flux_feedback *feedback,
                               int32_t max_bytes_per_packet, int32_t fast_flags, uint8_t *output_buffer)
{
    vek_h264_error_handler *eh = &ctx->error_handler;
    eh->callback = ctx->error_callback;
    eh->user_data = ctx->user_data;

    // Check everything that can refuse the picture before any state moves.
    const int iw = input_width ? input_width : ctx->width;
    const int ih = input_height ? input_height : ctx->height;
    bool ok = input && output_buffer && ctx->nal_callback && max_bytes_per_packet > 0 && iw >= ctx->width &&
              ih >= ctx->height && iw <= 4096 && ih <= 4096 && !(iw & 1) && !(ih & 1);
    uint32_t ratio = 0;
    if (ok) {
        // Scales have 19 fractional bits, and 4096 << 19 still fits 32 bits. Both directions must
        // agree exactly: 1280x720 into 640x360 gives 1048576 twice, while into 640x480 the
        // vertical scale is 786432 and the picture is refused.
        const uint32_t sx = ((uint32_t)iw << 19) / (uint32_t)ctx->width;
        const uint32_t sy = ((uint32_t)ih << 19) / (uint32_t)ctx->height;
        ok = sx == sy && sy <= VEK_H264_MAX_RATIO;
        ratio = sy;
    }
    if (!ok) {
        vek_h264_error_(eh, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 1);
        return 0;
    }
    (void)ratio;

    // QP parameters use their low 8 bits; tables stop at 51.
    auto qp8 = [](int32_t v) { return (v & 0xFF) > 51 ? 51 : (v & 0xFF); };
    min_qp = qp8(min_qp);
    max_qp = qp8(max_qp);
    const int mqi = max_qp_intra & 0xFF;
    if (max_qp < min_qp)
        max_qp = min_qp;
    int forced = qp & 0xFF;
    if (forced > 52)
        forced = 51;

    ctx->fast_flags = fast_flags;
    ctx->packet_budget = max_bytes_per_packet;
    vek_h264_reset_writer(ctx->writer, output_buffer, false);
    vek_h264_set_writer_capacity(ctx->writer, max_bytes_per_packet + VEK_H264_OUTPUT_SLACK);

    // Emulation prevention can add a byte for every two of payload, so 1000 bytes are counted as
    // 1000 + 32 + 500 = 1532. A refusal has severity 0: the picture is still coded, without the
    // payload.
    if (feedback && feedback->sei_data && feedback->sei_length > 0) {
        // A payload that cannot fit the output buffer is refused, not truncated.
        if ((int64_t)feedback->sei_length + 32 + feedback->sei_length / 2 > max_bytes_per_packet + VEK_H264_OUTPUT_SLACK) {
            vek_h264_error_(eh, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 0);
        } else {
            vek_h264_write_user_data_sei(ctx->writer, feedback->sei_data, feedback->sei_length);
            send_nonslice(ctx, max_bytes_per_packet);
        }
    }

    uint8_t skip = 0, is_idr = 0;
    int level = vek_h264_control_frame_type(ctx->control, allow_skip, intra_request, intra_period, gop_size & 0xFF,
                                            active_temporal_levels, &skip, &is_idr);
    // Leaves before the frame number, motion arrays or picture buffer change, so the next picture
    // still predicts from the same state.
    if (skip)
        return 3;
    // Without a coded picture there is nothing to predict from, so the type is asked for again
    // with skipping off and an intra request on.
    if (!ctx->has_picture && !is_idr)
        level = vek_h264_control_frame_type(ctx->control, 0, 1, intra_period, gop_size & 0xFF,
                                            active_temporal_levels, &skip, &is_idr);

    vek_h264_frame_ctx &f = ctx->frame;
    vek_h264_ref_choice choice{-1, -1};
    vek_h264_ref_meta *metas[16] = {};
    vek_h264_framebuf *pics[16] = {};
    int nrefs = 0;
    if (!is_idr) {
        // The list is built for the number this picture will get, while f.frame_num still holds
        // the previous one.
        nrefs = vek_h264_dpb_set_ref_list(&ctx->dpb, 0, nullptr, f.frame_num + 1, pics, metas);
        bool found = false;
        if (nrefs > 0) {
            if (feedback && feedback->super_p)
                found = vek_h264_flux_super_p_control(metas, nrefs, ctx->dpb.num_ref_frames, &choice, feedback);
            else if (feedback && feedback->decide_refframes)
                found = vek_h264_flux_decide_refframes(metas, nrefs, ctx->dpb.num_ref_frames, &choice, feedback, 0);
            else
                found = vek_h264_hierarchical_reference_control(metas, nrefs, level, ctx->temporal_levels, &choice);
        }
        // A long-term index needs room beside one short-term picture.
        if (found && choice.lt_index_out >= 0 && choice.lt_index_out > ctx->dpb.num_ref_frames - 2)
            choice.lt_index_out = -1;
        // Without a usable reference the picture becomes an IDR picture. Rate control is told
        // through a second request, but is_idr is set here whatever it answers.
        if (!found || choice.ref_index < 0) {
            level = vek_h264_control_frame_type(ctx->control, 0, 1, intra_period, gop_size & 0xFF,
                                                active_temporal_levels, &skip, &is_idr);
            is_idr = 1;
        }
    }

    // An intra limit of 52 means no separate limit. With max_qp 40, an intra limit of 35 and
    // min_qp 20, an IDR picture is held to 35 and others to 40; a limit below min_qp is raised to
    // it in the call below.
    const int upper = (is_idr && mqi != 52) ? qp8(mqi) : max_qp;
    vek_h264_control_start_frame(ctx->control, level, forced, framerate & 0xFF, bitrate & 0xFFFF, min_qp,
                                 upper < min_qp ? min_qp : upper, max_mbps, max_static_mbps);

    // Frame state.
    vek_h264_dpb_get_current_framebuf(&ctx->dpb, &f.cur_picture);
    // Only the view in f.cur_picture is trimmed; the slot keeps its bordered view for later use as
    // a reference.
    vek_h264_unpad_framebuf(&f.cur_picture);
    f.cur_meta = vek_h264_enc_dpb_curr_ref_meta(&ctx->dpb);
    f.cur_meta->is_idr = 0;
    f.cur_meta->marking[0] = vek_h264_mmco{0, 0, 0};
    // The motion of the last coded picture becomes mvs_prev and the older array is reused for this
    // one. Swapping the pointers avoids a copy, and both arrays keep their guards.
    vek_h264_mv *tmp = f.mvs;
    f.mvs = f.mvs_prev;
    f.mvs_prev = tmp;
    f.rplr[0] = vek_h264_rplr{3, 0};
    const int n = f.width16 * f.height16 / 256;
    std::memset(f.nz_luma, 0, 16 * (size_t)n);
    std::memset(f.nz_chroma, 0, 8 * (size_t)n);
    std::memset(f.intra_modes, 2, 16 * (size_t)n);
    if (is_idr) {
        f.frame_num = 0;
        f.temporal_level = 0;
        f.long_term_index = 0;
        // A long-term IDR picture would fill a buffer of one reference and leave no room for a
        // short-term picture, so it is marked only when there are at least two.
        f.mark_long_term = ctx->dpb.num_ref_frames > 1;
        if (f.mark_long_term) {
            std::memset(f.lt_table, 0, sizeof(f.lt_table));
            f.lt_table[0] = f.cur_meta;
        }
    } else {
        f.frame_num = (f.frame_num + 1) % 32768;
        f.temporal_level = (uint8_t)level;
        f.mark_long_term = choice.lt_index_out >= 0;
        f.long_term_index = (uint8_t)(choice.lt_index_out >= 0 ? choice.lt_index_out : 255);
        f.ref_picture = pics[choice.ref_index];
        // The search works with reference index 0, so a picture further down the list needs
        // commands that bring it to the front.
        if (choice.ref_index > 0)
            vek_h264_generate_rplr(&ctx->dpb, f.frame_num, choice.ref_index, f.rplr);
        if (choice.lt_index_out >= 0) {
            vek_h264_generate_mmco_curr_to_long(&ctx->dpb, choice.lt_index_out, f.cur_meta->marking);
            f.lt_table[choice.lt_index_out] = f.cur_meta;
        }
        // The reference's padded view (the DPB slot's own record, not a copy).
        const vek_h264_framebuf *rv = &ctx->dpb.ref_list[choice.ref_index]->views[0];
        vek_h264_meinfo_init_frame(f.meinfo, f.width16, f.height16, rv, rv + 1, rv + 2, rv + 3, 0);
        f.search_ref_id = 0;
    }

    uint32_t skipped = 0;
    const int32_t r = vek_h264_process_frame2(ctx, input, iw, ih, is_idr, feedback, max_bytes_per_packet, &skipped);
    vek_h264_control_end_frame(ctx->control, skipped);
    return r;
}

namespace {

// Bit counts and addresses for the slice being written. Together with the saved writer state they
// let a macroblock be withdrawn and coded again.
struct LoopState {
    int32_t slice_bits;
    // slice_bits after the last accepted macroblock; 0 at a slice start, so the first macroblock's
    // share includes the header.
    int32_t slice_bits_after_prev;
    int32_t prev_mb_bits;
    // Skipped macroblocks since the last coded one, not yet in the stream.
    int32_t skip_run;
    // Address of the last coded macroblock, or the one before the slice when it has none yet.
    int32_t last_coded;
    int32_t slice_first_mb;
};

// The header is written with ctx->last_qp, from which the first macroblock's delta starts, so a
// withdrawn macroblock's QP must be undone before this runs.
int32_t write_slice_header(vek_h264_enc_context *ctx, uint8_t is_idr, int first_mb)
{
    const vek_h264_frame_ctx &f = ctx->frame;
    return vek_h264_write_slice_header(ctx->writer, &ctx->seq, is_idr ? 5 : 1, is_idr, f.frame_num, first_mb,
                                       ctx->last_qp, f.temporal_level, f.cur_meta, f.rplr);
}

// After coding, mb->pred and mb->pred_c hold the finished samples, not just the prediction. Chroma
// rows are 16 bytes, 8 of Cb and then 8 of Cr.
void copy_reconstruction(vek_h264_enc_context *ctx, const vek_h264_mb *mb, int x, int y)
{
    const vek_h264_framebuf &fb = ctx->frame.cur_picture;
    for (int r = 0; r < 16; ++r)
        std::memcpy(fb.y + (y + r) * fb.luma_pitch + x, mb->pred + 16 * r, 16);
    for (int r = 0; r < 8; ++r) {
        std::memcpy(fb.u + (y / 2 + r) * fb.chroma_pitch + x / 2, mb->pred_c + 16 * r, 8);
        std::memcpy(fb.v + (y / 2 + r) * fb.chroma_pitch + x / 2, mb->pred_c + 16 * r + 8, 8);
    }
}

void fill_mbinfo(vek_h264_enc_context *ctx, const vek_h264_mb *mb, int addr, int row, int col)
{
    vek_h264_frame_ctx &f = ctx->frame;
    vek_h264_mbinfo &mi = f.mbinfo[addr];
    const int wmb = f.width16 / 16;
    const bool skip = mb->mbtype == VEK_H264_MB_P_SKIP;
    // The QP a decoder gives the macroblock: the predictor when no mb_qp_delta was coded.
    const uint8_t qp = ctx->last_qp;
    // Bit 0 is set in types 1 and 3, so a neighbour that was itself found to need no filtering
    // still counts as skipped.
    if (skip && (mb->flags & VEK_H264_MB_LEFT) && (mb->flags & VEK_H264_MB_TOP) &&
        (f.mbinfo[addr - 1].deblock_type & 1) && (f.mbinfo[addr - wmb].deblock_type & 1)) {
        const vek_h264_mv &c = f.mvs[16 * addr], &l = f.mvs[16 * (addr - 1)], &t = f.mvs[16 * (addr - wmb)];
        // H.264 filters a motion edge from a difference of 4 quarter samples, so 3 is the largest
        // that needs none. A skipped macroblock has one vector for all 16 blocks, so comparing the
        // first block is enough.
        if (std::abs(c.mvx - l.mvx) <= 3 && std::abs(c.mvy - l.mvy) <= 3 && std::abs(c.mvx - t.mvx) <= 3 &&
            std::abs(c.mvy - t.mvy) <= 3 && c.ref_id == l.ref_id && c.ref_id == t.ref_id) {
            mi.deblock_type = 3;
            mi.flags = mb->flags;
            mi.coded_blocks = 0;
            mi.qp = qp;
            mi.mode = mb->mbtype;
            return;
        }
    }
    mi.deblock_type = skip ? 1 : 0;
    mi.mode = mb->mbtype;
    // These bits are rebuilt from the position in the picture, not from availability: the first
    // macroblock of a slice may lack a usable left neighbour, yet that neighbour still exists for
    // the filter.
    uint32_t fl = mb->flags & ~(VEK_H264_MBINFO_LEFT | VEK_H264_MBINFO_TOP);
    if (mb->mbtype == VEK_H264_MB_I4x4 || mb->mbtype == VEK_H264_MB_I16x16)
        fl |= VEK_H264_MBINFO_INTRA;
    if (col > 0)
        fl |= VEK_H264_MBINFO_LEFT;
    if (row > 0)
        fl |= VEK_H264_MBINFO_TOP;
    mi.flags = fl;
    mi.qp = qp;
    mi.coded_blocks = skip ? 0 : mb->luma_coded;
    if (mb->mbtype == VEK_H264_MB_I16x16)
        mi.coded_blocks = mb->luma_coded ? mb->luma_coded : 0;
    mi.filter_offset_a = 0;
    mi.filter_offset_b = 0;
}

} // namespace

// Each macroblock is loaded, analysed, coded and written, and then either kept, coded again at a
// higher QP, or withdrawn to open a new slice. The caller must have set up the frame state,
// picture type and reference first. Send failures are reported but the picture still counts as
// coded, and the result is 1.
int32_t vek_h264_process_frame2(vek_h264_enc_context *ctx, const uint8_t *input, int32_t input_width,
                                int32_t input_height, uint8_t is_idr, const vek_h264_flux_feedback *feedback,
                                int32_t max_bytes_per_packet, uint32_t *skipped_count)
{
    vek_h264_frame_ctx &f = ctx->frame;
    vek_h264_bitwriter *w = ctx->writer;
    *skipped_count = 0;

    if (!is_idr && feedback && feedback->lt_status && feedback->repeat_marking) {
        vek_h264_ref_meta *rep[16];
        const int nrep = vek_h264_ref_pic_marking_repetition(&ctx->dpb, feedback->lt_status, f.lt_table, rep);
        if (nrep > 0) {
            vek_h264_write_ref_pic_marking_sei(w, rep, nrep, f.temporal_level);
            send_nonslice(ctx, max_bytes_per_packet);
        }
    }

    f.cur_meta->frame_num = f.frame_num;
    f.cur_meta->is_idr = is_idr;
    if (is_idr) {
        ctx->seq.sps_id = ctx->seq.pps_id = 0;
        // Two IDR pictures in a row must carry different ids, so the value alternates between 0
        // and 1.
        ctx->seq.idr_pic_id = (uint8_t)((ctx->seq.idr_pic_id + 1) % 2);
        ctx->seq.pic_init_qp = 30;
        vek_h264_write_sequence_parameter_set(w, &ctx->seq, f.width16, f.height16);
        send_nonslice(ctx, max_bytes_per_packet);
        vek_h264_write_picture_parameter_set(w, &ctx->seq);
        send_nonslice(ctx, max_bytes_per_packet);
        // The picture starts from the QP just sent in the picture parameter set, as the slice
        // header and first delta build on it.
        ctx->last_qp = ctx->seq.pic_init_qp;
        if (f.mark_long_term) {
            f.cur_meta->marking[0] = vek_h264_mmco{6, 0, 0};
            f.cur_meta->marking[1] = vek_h264_mmco{0, 0, 0};
        }
    }

    const uint32_t ratio = ((uint32_t)input_width << 19) / (uint32_t)ctx->width;
    vek_h264_resizer_init(ctx->resizer, ratio);
    const uint8_t *in_y = input;
    const uint8_t *in_u = input + (size_t)input_width * input_height;
    const uint8_t *in_v = in_u + (size_t)input_width * input_height / 4;

    const int wmb = f.width16 / 16, hmb = f.height16 / 16, nmb = wmb * hmb;
    const int lstride = f.cur_picture.luma_pitch, cstride = f.cur_picture.chroma_pitch;
    vek_h264_mb *mb = ctx->mb;
    // Bits held back in each packet for what is not counted, such as the skip run written when a
    // slice is closed.
    const int32_t limit_slack = 64;

    LoopState s{};
    s.slice_bits = write_slice_header(ctx, is_idr, 0);
    s.slice_bits_after_prev = 0;
    s.prev_mb_bits = 0;
    s.last_coded = -1;
    s.slice_first_mb = 0;
    // The first restore point lies after the header, so withdrawing the first macroblock keeps it.
    vek_h264_save_writer_state(w);

    const bool is_4to1ish = (ratio & ~0x7FFFu) == (4u << 19);
    for (int row = 0; row < hmb; ++row) {
        for (int col = 0; col < wmb; ++col) {
            const int addr = row * wmb + col;
            const int x = 16 * col, y = 16 * row;
            int qp_floor = -1;
            for (;;) {
                // 1. Source samples.
                const uint32_t yq = (uint32_t)(32 * row + 1) * ratio - (1u << 19);
                // Positions have 20 fractional bits and line up sample centres. At a scale of 2,
                // column 1 gives (33 << 20) - (1 << 19), which is 32.5, so loading starts at
                // sample 32; at a scale of 1 it is exactly 16.
                const uint32_t xq = (uint32_t)(32 * col + 1) * ratio - (1u << 19);
                const int sy0 = is_4to1ish ? 64 * row : (int)(yq >> 20);
                const int sx0 = is_4to1ish ? 64 * col : (int)(xq >> 20);
                vek_h264_load_resized_mb(ctx->resizer, &ctx->cpuinfo, ctx->load_scratch, in_y, in_u, in_v, mb->src,
                                         mb->src_c, input_width, input_height, sx0, sy0, xq, yq);
                // 2. QP.
                std::memset(mb->code4x4, 0xFF, 16);
                // Uses the bits of the last accepted macroblock. On a repeat after an oversized
                // result, qp_floor wins over a lower answer.
                int qp = vek_h264_control_mb(ctx->control, ctx->last_qp, (uint32_t)s.prev_mb_bits, (uint32_t)addr);
                if (qp < qp_floor)
                    qp = qp_floor;
                // 3. Set-up and analysis.
                vek_h264_mv *cur = f.mvs + 16 * addr;
                if (ctx->cpuinfo.ssse3)
                    vek_h264_init_mb_ssse3(lstride, cstride, qp, x, y, x / 2, y / 2, wmb, hmb, f.height16,
                                           f.width16, is_idr, ctx, mb, row, col, s.slice_first_mb, cur,
                                           f.mvs_prev + 16 * addr, f.meinfo, ctx->fast_flags);
                else
                    vek_h264_init_mb(lstride, cstride, qp, x, y, x / 2, y / 2, wmb, hmb, f.height16, f.width16,
                                     is_idr, ctx, mb, row, col, s.slice_first_mb, cur, f.mvs_prev + 16 * addr,
                                     f.meinfo, ctx->fast_flags);
                // 4. Coding.
                if (mb->mbtype == VEK_H264_MB_P_SKIP) {
                    // All 16 blocks get the vector, because motion prediction of later neighbours
                    // reads single blocks from this array.
                    for (int i = 0; i < 16; ++i)
                        cur[i] = mb->skip_mv;
                } else {
                    if (ctx->cpuinfo.ssse3)
                        vek_h264_encode_mb_ssse3(&f, mb, is_idr, ctx->fast_flags);
                    else
                        vek_h264_encode_mb(&f, mb, is_idr, ctx->fast_flags);
                    if (mb->mbtype == VEK_H264_MB_P_SKIP)
                        for (int i = 0; i < 16; ++i)
                            cur[i] = mb->skip_mv;
                }
                // 5. Type and reconstruction.
                f.mb_types[addr] = mb->mbtype;
                copy_reconstruction(ctx, mb, x, y);
                // 6. Write.
                const uint8_t qp_before = ctx->last_qp;
                const bool skip = mb->mbtype == VEK_H264_MB_P_SKIP;
                const bool last_mb = addr == nmb - 1;
                int bits = 0;
                if (skip) {
                    ++s.skip_run;
                    ++*skipped_count;
                    // The run normally travels in the next coded macroblock's header; after the
                    // last macroblock there is none, so it is written here.
                    if (last_mb)
                        bits += vek_h264_put_uvlc(w, (uint32_t)s.skip_run);  // mb_skip_run
                } else {
                    // The skip run is the gap to the last coded macroblock: at address 12 with
                    // last_coded 9 it is 2. The call can also move ctx->last_qp.
                    bits += vek_h264_write_mb_header(mb, w, f.intra_modes + 16 * addr, addr - s.last_coded - 1,
                                                     is_idr, &ctx->last_qp);
                    bits += vek_h264_encode_coeffs_luma_cavlc(mb, f.nz_luma + 16 * addr, w);
                    const int cbp_c = vek_h264_get_cbp_chroma(mb);
                    if (cbp_c)
                        bits += vek_h264_encode_coeffs_chroma_cavlc(mb, f.nz_chroma + 8 * addr, w, cbp_c);
                }
                s.slice_bits += bits;
                // 7. Slice cut against the packet budget, emulation prevention included.
                vek_h264_flush_code_buffer(w);
                // Each emulation prevention byte costs 8 bits. With a budget of 1200 bytes the
                // limit is 9600 - 64 = 9536, so 9500 bits with 5 such bytes come to 9540 and do
                // not fit.
                const int32_t counted = s.slice_bits + 8 * vek_h264_nal_emulation_count(w);
                const bool alone = addr == s.slice_first_mb;
                // A macroblock alone in its slice at QP 51 stays, whatever its size.
                const bool fits = counted <= ctx->packet_budget * 8 - limit_slack || (last_mb && skip) ||
                                  (alone && mb->qp >= 51);
                if (!fits) {
                    // Takes back what the macroblock wrote and counted. last_qp goes back too, as
                    // the decoder will not see this QP and takes the next delta from the one
                    // before.
                    vek_h264_load_writer_state(w);
                    ctx->last_qp = qp_before;
                    s.slice_bits -= bits;
                    if (skip) {
                        --s.skip_run;
                        --*skipped_count;
                    }
                    // Later blocks choose their coefficient tables from neighbouring counts, so
                    // those of a withdrawn macroblock must not remain.
                    std::memset(f.nz_luma + 16 * addr, 0, 16);
                    std::memset(f.nz_chroma + 8 * addr, 0, 8);
                    if (alone) {
                        // Does not fit an empty slice: code it coarser (bounded: QP rises
                        // by 6 each time until 51).
                        qp_floor = mb->qp + 6 > 51 ? 51 : mb->qp + 6;
                        // Stays on the same address and the same empty slice: a QP of 30 is
                        // followed by 36, 42, 48 and at last 51, where any size is accepted.
                        continue;
                    }
                    // Skips before the cut belong to the slice being closed, so their run has to
                    // be written before it is sent.
                    if (s.skip_run > 0)
                        vek_h264_put_uvlc(w, (uint32_t)s.skip_run);  // mb_skip_run
                    if (vek_h264_send_slice(w, ctx->nal_callback, f.long_term_index, f.frame_num, 0, ctx->user_data,
                                            max_bytes_per_packet, &ctx->packet_budget) < 0)
                        vek_h264_error_(&ctx->error_handler, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 1);
                    // Forget what this macroblock left for its neighbours.
                    if (mb->mbtype == VEK_H264_MB_I4x4 || mb->mbtype == VEK_H264_MB_I16x16)
                        std::memset(f.intra_modes + 16 * addr, 2, 16);
                    else
                        for (int i = 0; i < 16; ++i)
                            cur[i] = mv_null;
                    // The same macroblock opens the new slice and is analysed afresh, since
                    // neighbours in the old slice are no longer available for prediction.
                    s.slice_first_mb = addr;
                    s.slice_bits = write_slice_header(ctx, is_idr, addr);
                    s.slice_bits_after_prev = 0;
                    s.skip_run = 0;
                    // Makes addr - last_coded - 1 come out as 0 for the slice's first macroblock.
                    s.last_coded = addr - 1;
                    vek_h264_save_writer_state(w);
                    qp_floor = -1;
                    continue;
                }
                if (!skip) {
                    s.last_coded = addr;
                    s.skip_run = 0;
                }
                s.prev_mb_bits = s.slice_bits - s.slice_bits_after_prev;
                s.slice_bits_after_prev = s.slice_bits;
                vek_h264_save_writer_state(w);
                fill_mbinfo(ctx, mb, addr, row, col);
                break;
            }
        }
    }
    if (vek_h264_send_slice(w, ctx->nal_callback, f.long_term_index, f.frame_num, 1, ctx->user_data,
                            max_bytes_per_packet, &ctx->packet_budget) < 0)
        vek_h264_error_(&ctx->error_handler, kFile, __LINE__, VEK_H264_INVALID_ARGUMENT, 1);

    // Filtering waits until all macroblocks are coded, since H.264 intra prediction works from
    // unfiltered samples, and comes before the buffer update, so that later pictures refer to
    // filtered ones.
    deblock(ctx);
    int32_t fn = f.frame_num;
    // Marking may set the number to 0, so it is passed as a copy and read back.
    vek_h264_enc_dpb_update(&ctx->dpb, &fn, f.temporal_level);
    f.frame_num = fn;
    ctx->has_picture = 1;
    return 1;
}

vek_h264_enc_context *vek_h264_enc_context_of(vek_h264_enc_handle *handle)
{
    return handle ? handle->context : nullptr;
}

// Hands out a view, not a copy: the samples stay in the picture buffer and last until that slot is
// used again. When it returns false, out is left unchanged.
bool vek_h264_enc_last_reconstruction(const vek_h264_enc_handle *handle, vek_h264_framebuf *out)
{
    if (!handle || !handle->context || !handle->context->has_picture)
        return false;
    const vek_h264_dpb &dpb = handle->context->dpb;
    if (dpb.previous == 255)
        return false;
    *out = dpb.pictures[dpb.previous].views[0];
    vek_h264_unpad_framebuf(out);
    return true;
}
