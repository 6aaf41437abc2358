/*
 * Chooses the type, temporal level and QP source of a picture, on top of the GOP and rate control
 * modules. Per picture, the frame type call comes first because it advances the GOP whose period
 * the start call uses to split the bitrate. QP is then asked for per macroblock, and the end call
 * stores how many coming pictures to drop.
 */
#include "plugins/simulcast/codec/encode/enc_control.h"

#include <cstdlib>
#include <cstring>

vek_h264_control *vek_h264_control_create(int32_t temporal_levels, uint32_t num_mbs)
{
    // aligned_alloc needs a size that is a multiple of the alignment, so the size is rounded up to
    // 16: 100 would become 112.
    auto *c = static_cast<vek_h264_control *>(std::aligned_alloc(16, (sizeof(vek_h264_control) + 15) & ~size_t(15)));
    if (!c)
        return nullptr;
    std::memset(c, 0, sizeof(*c));
    c->temporal_levels = (uint8_t)temporal_levels;
    c->rate = vek_h264_rate_control_create(num_mbs);
    if (!c->rate) {
        std::free(c);
        return nullptr;
    }
    return c;
}

void vek_h264_control_delete(vek_h264_control *c)
{
    if (!c)
        return;
    vek_h264_rate_control_delete(c->rate);
    std::free(c);
}

void vek_h264_control_init(vek_h264_control *c, int32_t gop_size, int32_t fps, int32_t kbps, int32_t initial_qp,
                           int32_t min_qp, int32_t max_qp, uint32_t num_mbs)
{
    vek_h264_rate_control_init(c->rate, fps, kbps, initial_qp, min_qp, max_qp, num_mbs);
    c->skip_count = 0;
    c->fixed_qp_mode = 0;
    c->intra_period = 0;
    c->frames_since_intra = 0;
    vek_h264_reset_gop(&c->gop, gop_size, c->temporal_levels);
}

int32_t vek_h264_control_frame_type(vek_h264_control *c, uint8_t allow_skip, uint8_t intra_request,
                                    int32_t intra_period, int32_t gop_size, int32_t active_temporal_levels,
                                    uint8_t *skip, uint8_t *intra)
{
    c->intra_period = intra_period;
    // A drop owed to rate control returns before the GOP and intra counters move, so the pattern
    // resumes where it stopped.
    if (c->skip_count > 0 && allow_skip) {
        c->skip_count--;
        *skip = 1;
        *intra = 0;
        return 0;
    }
    *skip = 0;
    *intra = (intra_period > 0 && c->frames_since_intra >= intra_period) ? 1 : (intra_request ? 1 : 0);
    int level;
    if (*intra) {
        // The intra picture counts itself: with a period of 30, 29 inter pictures follow before
        // the next one.
        c->frames_since_intra = 1;
        vek_h264_reset_gop(&c->gop, gop_size, c->temporal_levels);
        level = 0;
    } else {
        c->frames_since_intra++;
        if (vek_h264_gop_is_equal(&c->gop, gop_size)) {
            level = vek_h264_update_gop(&c->gop);
        } else {
            vek_h264_reset_gop(&c->gop, gop_size, c->temporal_levels);
            level = 0;
        }
    }
    // Drops by level happen after the counters have advanced; a negative limit turns them off.
    if (active_temporal_levels >= 0 && level >= active_temporal_levels)
        *skip = 1;
    return level;
}

void vek_h264_control_start_frame(vek_h264_control *c, int32_t temporal_level, int32_t forced_qp, int32_t fps,
                                  int32_t kbps, int32_t min_qp, int32_t max_qp, uint32_t max_mbps,
                                  uint32_t max_static_mbps)
{
    static const int offset[8] = {0, 3, 4, 5, 6, 7, 8, 9};
    // 52 selects rate control; other values fix the QP, raised by level: 48 at level 2 gives 52,
    // clamped to 51.
    c->fixed_qp_mode = forced_qp != 52;
    if (c->fixed_qp_mode) {
        const int q = forced_qp + offset[temporal_level < 7 ? temporal_level : 7];
        // The QP tables stop at 51.
        c->fixed_qp = (uint8_t)(q > 51 ? 51 : q);
        return;
    }
    const int g = c->gop.period[0];
    // A period of 1 would divide by zero below.
    if (c->temporal_levels != 1 && g != 1) {
        float x = 1.0f + (float)(g - 1) / 7.0f;
        if (x > 3.0f)
            x = 3.0f;
        // Shares average to one over a period: with g = 8 and 1000 kbps, level 0 gets 2000 and the
        // others 857.
        const float share = temporal_level == 0 ? x : ((float)g - x) / (float)(g - 1);
        kbps = (uint16_t)(int)((float)kbps * share);
    }
    vek_h264_rate_control_update_target(c->rate, fps, kbps, min_qp, max_qp, max_mbps, max_static_mbps);
    vek_h264_rate_control_start_frame(c->rate);
}

int32_t vek_h264_control_mb(vek_h264_control *c, int32_t last_qp, uint32_t prev_mb_bits, uint32_t mb)
{
    if (c->fixed_qp_mode)
        return c->fixed_qp;
    return vek_h264_rate_control_mb(c->rate, last_qp, prev_mb_bits, mb);
}

void vek_h264_control_end_frame(vek_h264_control *c, uint32_t skipped)
{
    if (c->fixed_qp_mode)
        return;
    c->skip_count = vek_h264_rate_contol_end_frame(c->rate, skipped);
}
