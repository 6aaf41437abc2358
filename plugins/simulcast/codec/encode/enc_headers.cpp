/*
 * Serialises H.264 parameter sets, slice headers and macroblock headers as fixed-width fields and
 * Exp-Golomb codes. Each writer appends to the same bit writer and adds up the sizes returned by
 * the calls below it. Several fields are only valid as a set across functions: the frame_num
 * width, the single active reference, the initial QP and the deblocking flag are announced in the
 * parameter sets and relied on in the slice and macroblock headers. None of these writers adds the
 * RBSP trailing bits.
 */
#include "plugins/simulcast/codec/encode/enc_headers.h"

#include "plugins/simulcast/codec/encode/enc_tables.h"

void vek_h264_set_deblocking_disabled_(vek_h264_seq_params *sp, bool disabled)
{
    sp->deblocking_disabled = disabled ? 1 : 0;
}

bool vek_h264_deblocking_disabled_(const vek_h264_seq_params *sp)
{
    return sp->deblocking_disabled != 0;
}

// __builtin_clz is undefined for 0, hence the separate case.
static inline int bit_length(uint32_t v)
{
    return v ? 32 - __builtin_clz(v) : 0;
}

// An unsigned Exp-Golomb code is v + 1 in binary behind one zero fewer than it has digits. For v 3
// the value is 100, so the length is 5. v must stay below 0xFFFFFFFF, or v + 1 wraps to 0.
int32_t vek_h264_quote_uvlc(uint32_t v)
{
    return 2 * bit_length(v + 1) - 1;
}

int32_t vek_h264_put_uvlc(vek_h264_bitwriter *w, uint32_t v)
{
    // Writing v + 1 in the full code width yields the leading zeros by itself: 3 becomes 00100.
    return vek_h264_write_bits(w, vek_h264_quote_uvlc(v), v + 1);
}

// Positive values take the odd codes and the rest the even ones: 0, 1, -1, 2 map to 0, 1, 2, 3.
static inline uint32_t se_code(int32_t v)
{
    return v > 0 ? (uint32_t)(2 * v - 1) : (uint32_t)(-2 * v);
}

int32_t vek_h264_quote_level(int32_t v)
{
    return vek_h264_quote_uvlc(se_code(v));
}

int32_t vek_h264_put_level(vek_h264_bitwriter *w, int32_t v)
{
    return vek_h264_put_uvlc(w, se_code(v));
}

int32_t vek_h264_get_priority(int32_t nal_unit_type, int32_t temporal_level)
{
    switch (nal_unit_type) {
    case 1:
    case 6:
        // Levels 0, 1 and 2 give 3, 2 and 1, and higher levels stay at 1. A slice must not get 0,
        // because the slice header always contains reference marking, which H.264 allows only with
        // a nonzero nal_ref_idc.
        return 3 - temporal_level > 0 ? 3 - temporal_level : 1;
    case 5:
    case 7:
    case 8:
        return 3;
    default:
        return 1;
    }
}

// These bytes must reach the stream exactly as 0, 0, 0, 1; an emulation prevention byte among them
// would hide the NAL unit boundary.
static void start_code(vek_h264_bitwriter *w)
{
    vek_h264_write_byte_no_check(w, 0);
    vek_h264_write_byte_no_check(w, 0);
    vek_h264_write_byte_no_check(w, 0);
    vek_h264_write_byte_no_check(w, 1);
}

int32_t vek_h264_write_nalu_header(vek_h264_bitwriter *w, int32_t nal_ref_idc, int32_t nal_unit_type,
                                   bool long_start_code)
{
    start_code(w);
    // nal_ref_idc must lie in 0..3, or it would spill into the forbidden top bit. An SPS gives 3
    // << 5 | 7, which is 0x67.
    vek_h264_write_bits(w, 8, (uint32_t)((nal_ref_idc << 5) | nal_unit_type));
    return 8 + (long_start_code ? 32 : 24);
}

int32_t vek_h264_write_sequence_parameter_set(vek_h264_bitwriter *w, const vek_h264_seq_params *sp,
                                              int32_t width16, int32_t height16)
{
    int bits = vek_h264_write_nalu_header(w, 3, 7, true);
    bits += vek_h264_write_bits(w, 8, 66);                 // profile_idc: Baseline
    bits += vek_h264_write_bits(w, 8, 0x80);               // constraint_set0_flag, reserved
    bits += vek_h264_write_bits(w, 8, (uint32_t)sp->level_idc);  // level_idc
    bits += vek_h264_put_uvlc(w, sp->sps_id);              // seq_parameter_set_id
    // 11 + 4 makes frame_num 15 bits wide. The slice header writes exactly that width and the
    // picture buffer counts modulo 32768, so the three must change together.
    bits += vek_h264_put_uvlc(w, 11);                      // log2_max_frame_num_minus4
    // Type 2 derives output order from decoding order, which is why the slice header has no
    // picture order count field.
    bits += vek_h264_put_uvlc(w, 2);                       // pic_order_cnt_type
    bits += vek_h264_put_uvlc(w, sp->num_ref_frames);      // num_ref_frames
    bits += vek_h264_write_bits(w, 1, 0);                  // gaps_in_frame_num_value_allowed_flag
    // The size is sent in macroblocks, so width16 and height16 must be multiples of 16: 640 is
    // sent as 39.
    bits += vek_h264_put_uvlc(w, (uint32_t)(width16 / 16 - 1));   // pic_width_in_mbs_minus1
    bits += vek_h264_put_uvlc(w, (uint32_t)(height16 / 16 - 1));  // pic_height_in_map_units_minus1
    bits += vek_h264_write_bits(w, 1, 1);                  // frame_mbs_only_flag
    bits += vek_h264_write_bits(w, 1, 0);                  // direct_8x8_inference_flag
    if (sp->crop_right || sp->crop_bottom) {
        bits += vek_h264_write_bits(w, 1, 1);              // frame_cropping_flag
        bits += vek_h264_put_uvlc(w, 0);                   // frame_crop_left_offset
        // Crop offsets count in units of two luma samples for 4:2:0 frames. A height of 1080 coded
        // as 1088 has crop_bottom 8 and sends 4.
        bits += vek_h264_put_uvlc(w, sp->crop_right / 2u); // frame_crop_right_offset
        bits += vek_h264_put_uvlc(w, 0);                   // frame_crop_top_offset
        bits += vek_h264_put_uvlc(w, sp->crop_bottom / 2u);// frame_crop_bottom_offset
    } else {
        bits += vek_h264_write_bits(w, 1, 0);
    }
    if (sp->sar_width && sp->sar_height) {
        bits += vek_h264_write_bits(w, 1, 1);              // vui_parameters_present_flag
        bits += vek_h264_write_bits(w, 1, 1);              // aspect_ratio_info_present_flag
        bits += vek_h264_write_bits(w, 8, 255);            // aspect_ratio_idc: Extended_SAR
        bits += vek_h264_write_bits(w, 16, sp->sar_width); // sar_width
        bits += vek_h264_write_bits(w, 16, sp->sar_height);// sar_height
        // One write covers the eight remaining VUI presence flags, all zero, so none of their
        // optional fields may follow.
        bits += vek_h264_write_bits(w, 8, 0);              // overscan .. bitstream_restriction flags
    } else {
        bits += vek_h264_write_bits(w, 1, 0);
    }
    return bits;
}

int32_t vek_h264_write_picture_parameter_set(vek_h264_bitwriter *w, const vek_h264_seq_params *sp)
{
    int bits = vek_h264_write_nalu_header(w, 3, 8, true);
    bits += vek_h264_put_uvlc(w, sp->pps_id);              // pic_parameter_set_id
    bits += vek_h264_put_uvlc(w, sp->sps_id);              // seq_parameter_set_id
    bits += vek_h264_write_bits(w, 1, 0);                  // entropy_coding_mode_flag
    bits += vek_h264_write_bits(w, 1, 0);                  // pic_order_present_flag
    bits += vek_h264_put_uvlc(w, 0);                       // num_slice_groups_minus1
    // One active reference means that macroblock headers need no ref_idx and that a P slice can
    // only predict from list entry 0. Any other picture has to be moved there by the reordering
    // commands.
    bits += vek_h264_put_uvlc(w, 0);                       // num_ref_idx_l0_active_minus1
    bits += vek_h264_put_uvlc(w, 0);                       // num_ref_idx_l1_active_minus1
    bits += vek_h264_write_bits(w, 1, 0);                  // weighted_pred_flag
    bits += vek_h264_write_bits(w, 2, 0);                  // weighted_bipred_idc
    bits += vek_h264_put_level(w, sp->pic_init_qp - 26);   // pic_init_qp_minus26
    bits += vek_h264_put_level(w, 0);                      // pic_init_qs_minus26
    bits += vek_h264_put_level(w, 0);                      // chroma_qp_index_offset
    // This flag decides whether a decoder expects deblocking fields in slice headers, so it has to
    // follow the same setting that vek_h264_write_slice_header tests.
    bits += vek_h264_write_bits(w, 1, vek_h264_deblocking_disabled_(sp) ? 1 : 0);  // deblocking_filter_control_present_flag
    bits += vek_h264_write_bits(w, 1, 0);                  // constrained_intra_pred_flag
    bits += vek_h264_write_bits(w, 1, 0);                  // redundant_pic_cnt_present_flag
    return bits;
}

int32_t vek_h264_write_ref_pic_marking(vek_h264_bitwriter *w, const vek_h264_ref_meta *meta)
{
    int bits = 0;
    if (meta->is_idr) {
        // An IDR picture has two plain flags in place of a command list; the first marking entry
        // only tells whether it is kept as long-term.
        bits += vek_h264_write_bits(w, 1, 0);                            // no_output_of_prior_pics_flag
        bits += vek_h264_write_bits(w, 1, meta->marking[0].op != 0);     // long_term_reference_flag
        return bits;
    }
    const bool adaptive = meta->marking[0].op != 0;
    bits += vek_h264_write_bits(w, 1, adaptive);                         // adaptive_ref_pic_marking_mode_flag
    if (!adaptive)
        return bits;
    // The closing op 0 is itself written before the loop ends. Storing into index 0 with no range
    // set yet gives the codes 4, 1, 6, 0, 0.
    for (int i = 0; i < 16; ++i) {
        const vek_h264_mmco &m = meta->marking[i];
        bits += vek_h264_put_uvlc(w, (uint32_t)m.op);                    // memory_management_control_operation
        if (m.op == 0)
            break;
        // Op 5 has no operand, op 3 has two and the others have one; a wrong count would shift
        // every later field.
        if (m.op != 5)
            bits += vek_h264_put_uvlc(w, (uint32_t)m.value1);
        if (m.op == 3)
            bits += vek_h264_put_uvlc(w, (uint32_t)m.value2);            // long_term_frame_idx
    }
    return bits;
}

// nal_unit_type 5, is_idr and meta->is_idr have to agree, since each controls a different part of
// the syntax.
int32_t vek_h264_write_slice_header(vek_h264_bitwriter *w, const vek_h264_seq_params *sp, int32_t nal_unit_type,
                                    uint8_t is_idr, int32_t frame_num, int32_t first_mb, int32_t slice_qp,
                                    int32_t temporal_level, const vek_h264_ref_meta *meta,
                                    const vek_h264_rplr *rplr)
{
    int bits = vek_h264_write_nalu_header(w, vek_h264_get_priority(nal_unit_type, temporal_level), nal_unit_type,
                                          first_mb == 0);
    bits += vek_h264_put_uvlc(w, (uint32_t)first_mb);      // first_mb_in_slice
    bits += vek_h264_put_uvlc(w, is_idr ? 7 : 5);          // slice_type
    bits += vek_h264_put_uvlc(w, sp->pps_id);              // pic_parameter_set_id
    bits += vek_h264_write_bits(w, 15, (uint32_t)frame_num);  // frame_num
    if (nal_unit_type == 5)
        bits += vek_h264_put_uvlc(w, sp->idr_pic_id);      // idr_pic_id
    if (!is_idr) {
        bits += vek_h264_write_bits(w, 1, 0);              // num_ref_idx_active_override_flag
        // A null list or a leading op 3 means the default order already has the wanted picture in
        // front.
        const bool reorder = rplr && rplr[0].op != 3;
        bits += vek_h264_write_bits(w, 1, reorder);        // ref_pic_list_reordering_flag_l0
        if (reorder) {
            for (int i = 0; i < 8; ++i) {
                bits += vek_h264_put_uvlc(w, (uint32_t)rplr[i].op);   // reordering_of_pic_nums_idc
                if (rplr[i].op == 3)
                    break;
                bits += vek_h264_put_uvlc(w, (uint32_t)rplr[i].value);
            }
        }
    }
    bits += vek_h264_write_ref_pic_marking(w, meta);
    // Sent relative to the PPS value, so both headers must be written from the same pic_init_qp.
    bits += vek_h264_put_level(w, slice_qp - sp->pic_init_qp);  // slice_qp_delta
    if (vek_h264_deblocking_disabled_(sp))
        bits += vek_h264_put_uvlc(w, 1);                   // disable_deblocking_filter_idc
    return bits;
}

// luma_coded has one bit per 4x4 block in raster order, and each mask gathers the four blocks of
// one 8x8 quadrant. Block 10 alone is 0x0400, which falls in 0xCC00 and gives 8. Intra 16x16 can
// only signal all or nothing, so its result is merely tested for zero.
int32_t vek_h264_get_cbp_luma(const vek_h264_mb *mb)
{
    const unsigned m = mb->luma_coded;
    if (mb->mbtype == VEK_H264_MB_I16x16)
        return m ? 255 : 0;
    return ((m & 0x0033) ? 1 : 0) | ((m & 0x00CC) ? 2 : 0) | ((m & 0x3300) ? 4 : 0) | ((m & 0xCC00) ? 8 : 0);
}

int32_t vek_h264_get_cbp_chroma(const vek_h264_mb *mb)
{
    if (!mb->chroma_coded)
        return 0;
    return (mb->chroma_coded & 2) ? 2 : 1;
}

// cbp_luma must be 0..15 and cbp_chroma 0..2, giving rows 0 to 47. The 255 of an intra 16x16
// macroblock would run past them, and the header writer does not call this for that type.
int32_t vek_h264_quote_cbp(int32_t cbp_luma, int32_t cbp_chroma, bool inter)
{
    return vek_h264_cbp_code_tab[cbp_chroma * 16 + cbp_luma][inter ? 1 : 0];
}

int32_t vek_h264_write_mb_header(const vek_h264_mb *mb, vek_h264_bitwriter *w, const uint8_t *intra_modes,
                                 int32_t mb_skip_run, uint8_t intra_picture, uint8_t *last_qp)
{
    int bits = 0;
    if (!intra_picture)
        bits += vek_h264_put_uvlc(w, (uint32_t)mb_skip_run);          // mb_skip_run
    const int cbp_l = vek_h264_get_cbp_luma(mb);
    const int cbp_c = vek_h264_get_cbp_chroma(mb);
    // In P slices five inter types come before the intra ones, so intra numbers are 5 lower in an
    // intra picture.
    const int base = intra_picture ? -5 : 0;
    switch (mb->mbtype) {
    case VEK_H264_MB_I16x16:
        // Mode and both coded block patterns are packed into the type. In an intra picture mode 2,
        // chroma 1 and coded luma give 1 + 2 + 4 + 12 = 19.
        bits += vek_h264_put_uvlc(w, (uint32_t)(6 + base + mb->i16mode + 4 * cbp_c + (cbp_l ? 12 : 0)));  // mb_type
        break;
    default:
        bits += vek_h264_put_uvlc(w, (uint32_t)(mb->mbtype + (mb->mbtype == VEK_H264_MB_I4x4 ? base : 0)));
        break;
    }
    if (mb->mbtype == VEK_H264_MB_I4x4) {
        for (int bi = 0; bi < 16; ++bi) {
            // The bitstream visits the blocks in its own order, while both mode arrays are indexed
            // by r.
            const int r = vek_h264_zigzag_8x8[bi];
            const int chosen = intra_modes[r], pred = mb->i4x4_predmode[r];
            if (chosen == pred) {
                bits += vek_h264_write_bits(w, 1, 1);                 // prev_intra4x4_pred_mode_flag
            } else {
                // prev_intra4x4_pred_mode_flag 0, rem_intra4x4_pred_mode
                bits += vek_h264_write_bits(w, 4, (uint32_t)(chosen > pred ? chosen - 1 : chosen));
            }
        }
    }
    if (mb->mbtype == VEK_H264_MB_I4x4 || mb->mbtype == VEK_H264_MB_I16x16) {
        bits += vek_h264_put_uvlc(w, (uint32_t)mb->chroma_mode);      // intra_chroma_pred_mode
    } else {
        const int parts = mb->mbtype == VEK_H264_MB_P16x16 ? 1 : 2;
        for (int p = 0; p < parts; ++p) {
            bits += vek_h264_put_level(w, mb->mv[p].mvx - mb->mvp[p].mvx);  // mvd_l0[0]
            bits += vek_h264_put_level(w, mb->mv[p].mvy - mb->mvp[p].mvy);  // mvd_l0[1]
        }
    }
    // Intra 16x16 already carries its pattern in mb_type.
    if (mb->mbtype != VEK_H264_MB_I16x16)
        bits += vek_h264_put_uvlc(w, (uint32_t)vek_h264_quote_cbp(cbp_l, cbp_c, mb->mbtype != VEK_H264_MB_I4x4));
    // Without residual no QP is sent, and *last_qp must then stay as it was, because the decoder's
    // QP does not change either.
    if (cbp_l > 0 || cbp_c > 0 || mb->mbtype == VEK_H264_MB_I16x16) {
        int d = mb->qp - *last_qp;
        // QP wraps modulo 52, which keeps the delta within -26..25. Going from 10 to 51 gives 41,
        // sent as -11.
        if (d < -26)
            d += 52;
        else if (d > 25)
            d -= 52;
        bits += vek_h264_put_level(w, d);                             // mb_qp_delta
        *last_qp = (uint8_t)mb->qp;
    }
    return bits;
}
