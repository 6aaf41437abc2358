// The encoder's use of the decoded picture buffer: binding metas to slots, the
// reordering and marking commands it sends, the after-picture update, and the
// long-term pictures whose marking a receiver has not acknowledged yet.
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_dpb.h"

bool vek_h264_enc_dpb_init(vek_h264_dpb *dpb, vek_h264_ref_meta *metas, int32_t max_ref_frames, int32_t width16,
                           int32_t height16, uint8_t four_planes, vek_h264_error_handler *error_handler);
vek_h264_ref_meta *vek_h264_enc_dpb_curr_ref_meta(vek_h264_dpb *dpb);

// Command moving list entry `index` (> 0) to the front; ends with op 3.
void vek_h264_generate_rplr(vek_h264_dpb *dpb, int32_t frame_num, int32_t index, vek_h264_rplr *out);
// Commands storing the current picture as long-term index lt_index; ends with op 0.
void vek_h264_generate_mmco_curr_to_long(vek_h264_dpb *dpb, int32_t lt_index, vek_h264_mmco *out);
// After each coded picture: marking, slot choice, ages.
bool vek_h264_enc_dpb_update(vek_h264_dpb *dpb, int32_t *frame_num, uint8_t temporal_level);

// Metas of the long-term pictures in the current reference list whose receiver status
// is 0 (unknown), oldest first; returns their number.
int32_t vek_h264_ref_pic_marking_repetition(vek_h264_dpb *dpb, const int32_t *lt_status,
                                            vek_h264_ref_meta *const *lt_table, vek_h264_ref_meta **out);
int32_t vek_h264_ref_pic_marking_repetition_all_lt_frames(vek_h264_dpb *dpb, vek_h264_ref_meta *const *lt_table,
                                                          vek_h264_ref_meta **out);
