/*
 * Keeps a running estimate of picture complexity and picks the next QP from it. After creation and
 * init, each picture runs start_frame, then one call per macroblock, then end_frame. The per-slot
 * bits and QP still hold the previous picture's results until a macroblock reports, so the window
 * swaps old cost for new step by step.
 */
#include "plugins/simulcast/codec/encode/enc_ratecontrol.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plugins/simulcast/codec/encode/enc_tables.h"

vek_h264_rate_control *vek_h264_rate_control_create(uint32_t num_mbs)
{
    auto *rc = static_cast<vek_h264_rate_control *>(std::aligned_alloc(16, (sizeof(vek_h264_rate_control) + 15) & ~size_t(15)));
    if (!rc)
        return nullptr;
    // Clearing first leaves both array pointers null, so the delete call below can release a
    // half-built object.
    std::memset(rc, 0, sizeof(*rc));
    rc->mb_qp = static_cast<uint8_t *>(std::aligned_alloc(16, (num_mbs + 15) & ~15u));
    rc->mb_bits = static_cast<uint32_t *>(std::aligned_alloc(16, ((size_t)num_mbs * 4 + 15) & ~size_t(15)));
    if (!rc->mb_qp || !rc->mb_bits) {
        vek_h264_rate_control_delete(rc);
        return nullptr;
    }
    rc->num_mbs = num_mbs;
    return rc;
}

void vek_h264_rate_control_delete(vek_h264_rate_control *rc)
{
    if (!rc)
        return;
    std::free(rc->mb_qp);
    std::free(rc->mb_bits);
    std::free(rc);
}

static int32_t target_of(int fps, int kbps)
{
    // Bits per picture: 500 kbps at 25 fps gives 20000. Zero inputs count as 1, which avoids a
    // division by zero.
    return (kbps > 0 ? kbps : 1) * 1000 / (fps > 0 ? fps : 1);
}

void vek_h264_rate_control_init(vek_h264_rate_control *rc, int32_t fps, int32_t kbps, int32_t initial_qp,
                                int32_t min_qp, int32_t max_qp, uint32_t num_mbs)
{
    rc->fps = (uint8_t)fps;
    rc->kbps = (uint16_t)kbps;
    rc->min_qp = (uint8_t)min_qp;
    rc->max_qp = (uint8_t)max_qp;
    rc->num_mbs = num_mbs;
    rc->target_bits = target_of(rc->fps, rc->kbps);
    rc->frame_bits = (uint32_t)rc->target_bits;
    // Seeding the complexity with budget times the initial QP's scale makes the first choices
    // start near that QP. The arrays are not resized here, so num_mbs must not exceed the count
    // given at creation.
    rc->window_complexity = rc->frame_complexity = (uint32_t)rc->target_bits * (uint32_t)vek_h264_rc_qp_scale_tab[initial_qp];
    rc->buffer = 0;
    rc->budget_ratio = 0x10000;
    for (uint32_t i = 0; i < num_mbs; ++i) {
        rc->mb_bits[i] = (uint32_t)rc->target_bits / num_mbs;
        rc->mb_qp[i] = (uint8_t)initial_qp;
    }
}

void vek_h264_rate_control_update_target(vek_h264_rate_control *rc, int32_t fps, int32_t kbps, int32_t min_qp,
                                         int32_t max_qp, uint32_t max_mbps, uint32_t max_static_mbps)
{
    rc->min_qp = (uint8_t)min_qp;
    rc->max_qp = (uint8_t)max_qp;
    rc->max_mbps = max_mbps;
    rc->max_static_mbps = max_static_mbps;
    // Compared after narrowing, as the fields are stored. The buffer and the per-slot history
    // survive a change of target.
    if ((uint8_t)fps != rc->fps || (uint16_t)kbps != rc->kbps) {
        rc->fps = (uint8_t)fps;
        rc->kbps = (uint16_t)kbps;
        rc->target_bits = target_of(rc->fps, rc->kbps);
    }
}

int32_t vek_h264_rate_control_start_frame(vek_h264_rate_control *rc)
{
    // Ratio of the budget to the last picture's size; 20000 against 40000 gives about half, 32767.
    // The small addend covers an empty picture. This must run before frame_bits is cleared.
    rc->budget_ratio = (uint64_t)((float)rc->target_bits * 65535.0f / ((float)rc->frame_bits + 0.001f));
    rc->window_complexity = rc->frame_complexity;
    rc->frame_bits = rc->frame_complexity = 0;
    return 1;
}

int32_t vek_h264_rate_control_mb(vek_h264_rate_control *rc, int32_t qp, uint32_t bits, uint32_t mb)
{
    const uint32_t b0 = rc->mb_bits[mb];
    const int q0 = rc->mb_qp[mb];
    const int qprev = qp < 0 ? 0 : qp > 51 ? 51 : qp;
    rc->mb_bits[mb] = bits;
    rc->mb_qp[mb] = (uint8_t)qprev;
    rc->frame_bits += bits;
    rc->frame_complexity += bits * (uint32_t)vek_h264_rc_qp_scale_tab[qprev];
    // The subtraction balances only if each slot reports once per picture.
    rc->window_complexity += bits * (uint32_t)vek_h264_rc_qp_scale_tab[qprev] - b0 * (uint32_t)vek_h264_rc_qp_scale_tab[q0];
    int32_t d = rc->target_bits - rc->buffer;
    if (d < 1)
        d = 1;
    // The scale at which the window would fit the remaining budget, less a sixteenth: 2000000 over
    // 20000 gives 100, then 94. The loop takes the lowest allowed QP reaching it.
    uint32_t need = rc->window_complexity / (uint32_t)d;
    need -= need >> 4;
    int q = rc->min_qp;
    while (q < rc->max_qp && need > (uint32_t)vek_h264_rc_qp_scale_tab[q])
        ++q;
    // A slot's allowance is its previous bits times the ratio, so 200 bits at one half allow 100,
    // and spending 150 adds 50. The new level affects only the next call.
    int64_t buf = (int64_t)rc->buffer + (int64_t)bits - (int64_t)(uint32_t)((b0 * rc->budget_ratio) >> 16);
    const int32_t lo = -(rc->target_bits >> 3), hi = rc->target_bits >> 1;
    rc->buffer = (int32_t)(buf < lo ? lo : buf > hi ? hi : buf);
    return q > 51 ? 51 : q;
}

int32_t vek_h264_rate_contol_end_frame(vek_h264_rate_control *rc, uint32_t skipped)
{
    int t = 0;
    if (rc->max_mbps > 0 && rc->max_static_mbps > 0) {
        // Estimated processing time in picture periods, beyond the first; skipped must not exceed
        // num_mbs.
        const float v = (float)rc->fps * ((float)skipped / (float)rc->max_static_mbps +
                                          (float)(rc->num_mbs - skipped) / (float)rc->max_mbps) - 1.0f;
        t = (int)std::ceil(v);
    }
    // Overshoot up to 10% drops nothing. For a target of 20000, 50000 bits give 2.27 - 1, rounded
    // up to 2.
    const int b = (int)std::ceil((float)rc->frame_bits / ((float)rc->target_bits * 1.1f) - 1.0f);
    const int r = t > b ? t : b;
    return r & 0xFF;
}
