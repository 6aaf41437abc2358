/*
 * Fills parameter records with defaults and wraps the encoder core behind a handle that owns one
 * separately allocated context. Creation allocates both blocks, stores the callbacks in each and
 * then initialises the core. Every execute call copies the callbacks from the handle to the
 * context again before it unpacks the record into the core's argument list. Destroy releases what
 * the core holds first, then the two blocks.
 */
#include "plugins/simulcast/codec/encode/vekh264enc.h"

#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc.h"

void vek_h264_enc_default_create_params(vek_h264_enc_create_params *p)
{
    p->width = 352;
    p->height = 288;
    p->sar_width = 0;
    p->sar_height = 0;
    p->max_ref_frames = 1;
    p->temporal_levels = 1;
    p->level = 40;
    p->user_data = nullptr;
    p->error_callback = nullptr;
    p->nal_callback = nullptr;
}

void vek_h264_enc_default_exec_params(vek_h264_enc_exec_params *p)
{
    p->input = nullptr;
    p->input_width = 0;
    p->input_height = 0;
    p->intra_request = 0;
    p->intra_period = 0;
    p->fast_flags = 0;
    p->min_qp = 23;
    p->max_qp = 43;
    p->max_qp_intra = 52;
    p->qp = 52;
    p->allow_skip = 0;
    p->bitrate = 768;
    p->framerate = 30;
    p->max_mbps = 0;
    p->max_static_mbps = 0;
    p->gop_size = 1;
    p->active_temporal_levels = -1;
    p->max_bytes_per_packet = 1344;
    p->output_buffer = nullptr;
    p->feedback = nullptr;
}

vek_h264_enc_handle *vek_h264_enc_create(const vek_h264_enc_create_params *params)
{
    if (!params)
        return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 40
    // bytes become (40 + 15) & ~15 = 48.
    auto *h = static_cast<vek_h264_enc_handle *>(std::aligned_alloc(16, (sizeof(vek_h264_enc_handle) + 15) & ~size_t(15)));
    auto *ctx = static_cast<vek_h264_enc_context *>(std::aligned_alloc(16, (sizeof(vek_h264_enc_context) + 15) & ~size_t(15)));
    if (!h || !ctx) {
        // free accepts null, so this covers either allocation failing alone.
        std::free(h);
        std::free(ctx);
        return nullptr;
    }
    std::memset(h, 0, sizeof(*h));
    std::memset(ctx, 0, sizeof(*ctx));
    h->context = ctx;
    // Set before the core is initialised, so that a failure in there can already reach the error
    // callback.
    h->user_data = ctx->user_data = params->user_data;
    h->error_callback = ctx->error_callback = params->error_callback;
    h->nal_callback = ctx->nal_callback = params->nal_callback;
    if (!vek_h264_enc_init(ctx, params->width, params->height, params->sar_width, params->sar_height,
                           params->max_ref_frames, params->temporal_levels, params->level)) {
        std::free(ctx);
        std::free(h);
        return nullptr;
    }
    return h;
}

int32_t vek_h264_enc_execute(vek_h264_enc_handle *handle, const vek_h264_enc_exec_params *p)
{
    if (!handle || !handle->context || !p)
        return 0;
    vek_h264_enc_context *ctx = handle->context;
    // The handle's fields are the ones that count: a callback replaced there takes effect with the
    // next picture.
    ctx->user_data = handle->user_data;
    ctx->error_callback = handle->error_callback;
    ctx->nal_callback = handle->nal_callback;
    return vek_h264_process_frame(ctx, p->input, p->input_width, p->input_height, p->intra_period, p->gop_size,
                                  p->intra_request, p->min_qp, p->max_qp, p->max_qp_intra, p->qp, p->bitrate,
                                  p->framerate, p->max_mbps == 0xFFFFFFFFu ? 0 : p->max_mbps,
                                  p->max_static_mbps == 0xFFFFFFFFu ? 0 : p->max_static_mbps, p->allow_skip,
                                  p->active_temporal_levels, p->feedback, p->max_bytes_per_packet, p->fast_flags,
                                  p->output_buffer);
}

void vek_h264_enc_destroy(vek_h264_enc_handle *handle)
{
    if (!handle)
        return;
    if (handle->context) {
        // Must come before the context block goes, since it still reads the context.
        vek_h264_enc_free(handle->context);
        std::free(handle->context);
    }
    std::free(handle);
}
