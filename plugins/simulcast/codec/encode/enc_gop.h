// Temporal levels of the GOP and the reference rules: hierarchical (no feedback),
// super-P and decide-reference-frames (receiver feedback on long-term pictures).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_dpb.h"
#include "plugins/simulcast/codec/encode/vekh264enc.h"

struct vek_h264_gop {
    uint8_t levels;
    uint8_t period[8];
    uint8_t counter[8];
};

struct vek_h264_ref_choice {
    int32_t ref_index;    // position in the list, -1 none
    int32_t lt_index_out; // long-term index for the current picture, -1 none
};

void vek_h264_reset_gop(vek_h264_gop *gop, int32_t gop_size, int32_t levels);
int32_t vek_h264_update_gop(vek_h264_gop *gop);
bool vek_h264_gop_is_equal(const vek_h264_gop *gop, int32_t gop_size);

bool vek_h264_hierarchical_reference_control(vek_h264_ref_meta *const *list, int32_t n, int32_t temporal_level,
                                             int32_t levels, vek_h264_ref_choice *out);
bool vek_h264_flux_super_p_control(vek_h264_ref_meta *const *list, int32_t n, int32_t R, vek_h264_ref_choice *out,
                                   const vek_h264_flux_feedback *feedback);
bool vek_h264_flux_decide_refframes(vek_h264_ref_meta *const *list, int32_t n, int32_t R, vek_h264_ref_choice *out,
                                    const vek_h264_flux_feedback *feedback, uint8_t acknowledged_only);
