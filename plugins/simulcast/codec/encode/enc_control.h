// Control layer: per picture, drop / IDR / P of a temporal level, and forced QP or the
// rate layer for each macroblock.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/encode/enc_gop.h"
#include "plugins/simulcast/codec/encode/enc_ratecontrol.h"

// Control state that lasts from one picture to the next. By their parameters the functions work at
// two scopes: frame type, start and end serve a whole picture, while vek_h264_control_mb serves
// one macroblock, given the last QP and the previous macroblock's bits.
struct vek_h264_control {
    uint8_t temporal_levels;
    int32_t skip_count;
    // Held by value, so a copy of the struct gets its own level counters, which
    // vek_h264_update_gop changes on each call.
    vek_h264_gop gop;
    uint8_t fixed_qp_mode;
    uint8_t fixed_qp;
    int32_t intra_period;
    int32_t frames_since_intra;
    // Held by pointer, unlike gop: a plain copy of the struct would share this rate state.
    vek_h264_rate_control *rate;
};

vek_h264_control *vek_h264_control_create(int32_t temporal_levels, uint32_t num_mbs);
void vek_h264_control_delete(vek_h264_control *c);
void vek_h264_control_init(vek_h264_control *c, int32_t gop_size, int32_t fps, int32_t kbps, int32_t initial_qp,
                           int32_t min_qp, int32_t max_qp, uint32_t num_mbs);
int32_t vek_h264_control_frame_type(vek_h264_control *c, uint8_t allow_skip, uint8_t intra_request,
                                    int32_t intra_period, int32_t gop_size, int32_t active_temporal_levels,
                                    uint8_t *skip, uint8_t *intra);
void vek_h264_control_start_frame(vek_h264_control *c, int32_t temporal_level, int32_t forced_qp, int32_t fps,
                                  int32_t kbps, int32_t min_qp, int32_t max_qp, uint32_t max_mbps,
                                  uint32_t max_static_mbps);
int32_t vek_h264_control_mb(vek_h264_control *c, int32_t last_qp, uint32_t prev_mb_bits, uint32_t mb);
void vek_h264_control_end_frame(vek_h264_control *c, uint32_t skipped);
