// Rate layer: QP per macroblock from a complexity model (bits x step size is about
// constant for given content) against the per-picture budget, and the number of
// pictures to drop after an overshoot.
#pragma once

#include <cstdint>

struct vek_h264_rate_control {
    uint8_t min_qp;
    uint8_t max_qp;
    uint8_t fps;
    uint16_t kbps;
    uint8_t *mb_qp;       // per macroblock slot
    uint32_t *mb_bits;    // per macroblock slot
    uint32_t window_complexity;
    uint32_t frame_bits;
    uint32_t frame_complexity;
    int32_t target_bits;
    int32_t buffer;
    uint64_t budget_ratio;  // 16.16
    uint32_t num_mbs;
    uint32_t max_mbps;
    uint32_t max_static_mbps;
};

vek_h264_rate_control *vek_h264_rate_control_create(uint32_t num_mbs);
void vek_h264_rate_control_delete(vek_h264_rate_control *rc);
void vek_h264_rate_control_init(vek_h264_rate_control *rc, int32_t fps, int32_t kbps, int32_t initial_qp,
                                int32_t min_qp, int32_t max_qp, uint32_t num_mbs);
void vek_h264_rate_control_update_target(vek_h264_rate_control *rc, int32_t fps, int32_t kbps, int32_t min_qp,
                                         int32_t max_qp, uint32_t max_mbps, uint32_t max_static_mbps);
int32_t vek_h264_rate_control_start_frame(vek_h264_rate_control *rc);
int32_t vek_h264_rate_control_mb(vek_h264_rate_control *rc, int32_t qp, uint32_t bits, uint32_t mb);
int32_t vek_h264_rate_contol_end_frame(vek_h264_rate_control *rc, uint32_t skipped);
