// Exp-Golomb codes, NAL unit header, SPS, PPS, slice header and macroblock header
// (H.264 7.3.2.1, 7.3.2.2, 7.3.3, 7.3.5). Every writer returns the bits it queued;
// writers that begin a NAL unit count their start code (32 bits, or 24 for slices
// after the first of a picture).
#pragma once

#include <cstdint>

#include "plugins/simulcast/codec/common/com_dpb.h"
#include "plugins/simulcast/codec/encode/enc_mb.h"
#include "plugins/simulcast/codec/encode/enc_writebits.h"

struct vek_h264_seq_params {
    int32_t level_idc;
    uint8_t num_ref_frames;
    uint8_t sps_id;
    uint8_t pps_id;
    uint8_t idr_pic_id;
    uint8_t pic_init_qp;
    uint8_t crop_right;
    uint8_t crop_bottom;
    uint16_t sar_width;
    uint16_t sar_height;
    uint8_t deblocking_disabled;  // test-only: signal disable_deblocking_filter_idc 1
};

int32_t vek_h264_put_uvlc(vek_h264_bitwriter *w, uint32_t v);
int32_t vek_h264_quote_uvlc(uint32_t v);
int32_t vek_h264_put_level(vek_h264_bitwriter *w, int32_t v);
int32_t vek_h264_quote_level(int32_t v);

// nal_ref_idc carrying the temporal layer.
int32_t vek_h264_get_priority(int32_t nal_unit_type, int32_t temporal_level);
int32_t vek_h264_write_nalu_header(vek_h264_bitwriter *w, int32_t nal_ref_idc, int32_t nal_unit_type,
                                   bool long_start_code);

int32_t vek_h264_write_sequence_parameter_set(vek_h264_bitwriter *w, const vek_h264_seq_params *sp,
                                              int32_t width16, int32_t height16);
int32_t vek_h264_write_picture_parameter_set(vek_h264_bitwriter *w, const vek_h264_seq_params *sp);
int32_t vek_h264_write_slice_header(vek_h264_bitwriter *w, const vek_h264_seq_params *sp, int32_t nal_unit_type,
                                    uint8_t is_idr, int32_t frame_num, int32_t first_mb, int32_t slice_qp,
                                    int32_t temporal_level, const vek_h264_ref_meta *meta,
                                    const vek_h264_rplr *rplr);
int32_t vek_h264_write_ref_pic_marking(vek_h264_bitwriter *w, const vek_h264_ref_meta *meta);

// Test-only switch: slices carry disable_deblocking_filter_idc 1 (PPS signals the
// deblocking fields). Used only where the in-loop filter is not built in.
void vek_h264_set_deblocking_disabled_(vek_h264_seq_params *sp, bool disabled);
bool vek_h264_deblocking_disabled_(const vek_h264_seq_params *sp);

int32_t vek_h264_get_cbp_luma(const vek_h264_mb *mb);
int32_t vek_h264_get_cbp_chroma(const vek_h264_mb *mb);
int32_t vek_h264_quote_cbp(int32_t cbp_luma, int32_t cbp_chroma, bool inter);
// Writes mb_skip_run (P pictures), mb_type, prediction info, cbp and mb_qp_delta;
// updates *last_qp when mb_qp_delta is written.
int32_t vek_h264_write_mb_header(const vek_h264_mb *mb, vek_h264_bitwriter *w, const uint8_t *intra_modes,
                                 int32_t mb_skip_run, uint8_t intra_picture, uint8_t *last_qp);
