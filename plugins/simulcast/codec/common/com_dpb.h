// Decoded picture buffer with H.264 reference marking (8.2.5), picture numbers
// (8.2.4.1) and the initial P reference list with reordering (8.2.4.2.1, 8.2.4.3).
//
// Pictures live in one frame-memory block laid out by the encoder; each slot holds a
// bordered view of one picture. The marking follows what a decoder derives from the
// stream, so the encoder predicts only from pictures the decoder also holds.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_error.h"
#include "plugins/simulcast/codec/common/com_framebuf.h"

constexpr int VEK_H264_DPB_SLOTS = 17;

// One memory_management_control_operation.
struct vek_h264_mmco {
    int32_t op;      // 0 end .. 6
    int32_t value1;  // difference_of_pic_nums_minus1 (1, 3), long_term_pic_num (2),
                     // max_long_term_frame_idx_plus1 (4), long_term_frame_idx (6)
    int32_t value2;  // long_term_frame_idx (3)
};

// One modification_of_pic_nums_idc command.
struct vek_h264_rplr {
    int32_t op;     // 0 subtract, 1 add, 2 long-term, 3 end
    int32_t value;  // abs_diff_pic_num_minus1 or long_term_pic_num
};

// What the encoder remembers about the picture in a slot.
struct vek_h264_ref_meta {
    uint8_t is_idr;
    int32_t frame_num;
    vek_h264_mmco marking[16];  // as sent in its slice headers, ended by op 0
    uint8_t age;                // pictures coded since; wraps at 256
    uint8_t temporal_level;
    int32_t lt_index;           // long-term frame index, -1 when short-term
};

struct vek_h264_dpb_picture {
    vek_h264_framebuf views[4];  // only the first holds samples
    uint8_t is_reference;
    uint8_t is_long_term;
    int32_t pic_num;  // FrameNumWrap (short-term) or LongTermFrameIdx (long-term)
    vek_h264_ref_meta *meta;
    int32_t frame_num;
};

struct vek_h264_dpb {
    vek_h264_dpb_picture pictures[VEK_H264_DPB_SLOTS];
    vek_h264_dpb_picture *ref_list[16];
    uint8_t num_ref_frames;
    uint8_t num_in_use;
    uint8_t max_lt_idx_plus1;
    uint8_t num_long_term;
    uint8_t current;
    uint8_t previous;
    vek_h264_error_handler *error_handler;
    uint8_t *frame_memory;
    int32_t mem_width16;
    int32_t mem_height16;
    int32_t prev_frame_num;
    int32_t max_frame_num;
};

bool vek_h264_dpb_init(vek_h264_dpb *dpb, int32_t max_ref_frames, int32_t width16, int32_t height16,
                       int32_t max_frame_num, uint8_t four_planes, vek_h264_error_handler *error_handler);
void vek_h264_dpb_reset(vek_h264_dpb *dpb);
void vek_h264_dpb_get_current_framebuf(const vek_h264_dpb *dpb, vek_h264_framebuf *out);

// Builds the initial P list (short-term by descending pic_num, then long-term by
// ascending index), optionally reordered; returns its length or -1.
int32_t vek_h264_dpb_set_ref_list(vek_h264_dpb *dpb, uint8_t apply_reordering, const vek_h264_rplr *reordering,
                                  int32_t curr_pic_num, vek_h264_framebuf **out_pictures,
                                  vek_h264_ref_meta **out_metas);

// Slot of the short-term reference with the smallest pic_num, or -1.
int32_t vek_h264_dpb_find_oldest_short_term(const vek_h264_dpb *dpb);
vek_h264_dpb_picture *vek_h264_dpb_find_picture(vek_h264_dpb *dpb, int32_t pic_num, uint8_t long_term);
void vek_h264_dpb_set_short_term_unused(vek_h264_dpb *dpb, int32_t pic_num);
void vek_h264_dpb_set_long_term_unused(vek_h264_dpb *dpb, int32_t lt_idx);
void vek_h264_dpb_set_long_term(vek_h264_dpb *dpb, vek_h264_dpb_picture *pic, int32_t lt_idx);
void vek_h264_dpb_update_picnums(vek_h264_dpb *dpb, int32_t frame_num);

// Marks the current picture and chooses the next slot. frame_num may be set to 0
// (operation 5). Returns false only when no slot is left for the next picture.
bool vek_h264_dpb_update(vek_h264_dpb *dpb, int32_t *frame_num, uint8_t is_reference, uint8_t is_idr,
                         uint8_t long_term_reference_flag, uint8_t adaptive, const vek_h264_mmco *marking);
