// Accessors of a=fmtp records and the operations on their named-event sets.
#include <cstring>

#include "sipstack/sdp/sdp_private.h"

// Reads and writes the fields of a=fmtp records, found by level, capability number and instance,
// and works on the named-event bitmaps such a record carries. Accessors for one record go through
// FMTP_LOOKUP, which checks the description's magic number, has sdp_fmtp_find fetch the record and
// returns from the accessor if either step fails. Macros stamp out the plain getters and setters,
// and the codec setters also mark the record's format. The event functions share event_bits, one
// bit per event, and event_max, a ceiling kept separately, so a change to one has to consider the
// other. A record that can't be found is logged and counted against the description.
static sdp_fmtp_params_t *sdp_fmtp_find(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num) {
    sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_FMTP, inst_num);
    if (a == nullptr) {
        SDP_ERROR(sdp_p, "%s fmtp attribute, level %u instance %u not found.", sdp_p->debug_str, (unsigned)level, (unsigned)inst_num);
        sdp_count_param(sdp_p);
        return nullptr;
    }
    return &a->attr.fmtp;
}

// Functions built on this list already have a parameter named level, the position in the
// description, so a codec level passed in as well needs another name, as lvl has in
// sdp_attr_set_fmtp_h263_num_params.
#define FMTP_ARGS sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num
// Expands to whole statements: it declares f in the calling function and may return from it, so
// use it once, at the top level of a body. The bad result covers a null pointer or a wrong magic
// number and is returned before debug_str is read, as a description that fails this test can't
// supply it. The notfound result is for a valid description that lacks the instance.
#define FMTP_LOOKUP(bad, notfound)                                              \
    if (sdp_p == nullptr || sdp_p->magic != SDP_MAGIC_NUM) return bad;          \
    sdp_fmtp_params_t *f = sdp_fmtp_find(sdp_p, level, cap_num, inst_num);      \
    if (f == nullptr) return notfound;

// SDP_FMTP_FORMAT_NONE also stands for a failed lookup, so the result alone can't tell a missing
// record from one whose format is NONE.
sdp_fmtp_format_e sdp_attr_fmtp_get_fmtp_format(FMTP_ARGS) {
    FMTP_LOOKUP(SDP_FMTP_FORMAT_NONE, SDP_FMTP_FORMAT_NONE)
    return f->format;
}
// A failed lookup gives 0, which is also a valid RTP payload type; a caller that must tell them
// apart has to know that the record exists.
uint16_t sdp_attr_get_fmtp_payload_type(FMTP_ARGS) {
    FMTP_LOOKUP(0, 0)
    return f->payload_type;
}

// Widening the field to int32_t leaves room for SDP_INVALID_VALUE to report a failed lookup. The
// two arguments differ where the public name and the member differ, as with annex_k_val, which
// reads annex_k, and bitrate_type, which reads bitrate.
#define FMTP_GET_U16(name, field)             \
    int32_t sdp_attr_get_fmtp_##name(FMTP_ARGS) { \
        FMTP_LOOKUP(SDP_INVALID_VALUE, SDP_INVALID_VALUE) \
        return (int32_t)f->field;             \
    }
FMTP_GET_U16(qcif, qcif)
FMTP_GET_U16(cif, cif)
FMTP_GET_U16(sqcif, sqcif)
FMTP_GET_U16(cif4, cif4)
FMTP_GET_U16(cif16, cif16)
FMTP_GET_U16(maxbr, maxbr)
FMTP_GET_U16(custom_x, custom_x)
FMTP_GET_U16(custom_y, custom_y)
FMTP_GET_U16(custom_mpi, custom_mpi)
FMTP_GET_U16(par_width, par_width)
FMTP_GET_U16(par_height, par_height)
FMTP_GET_U16(cpcf, cpcf)
FMTP_GET_U16(bpp, bpp)
FMTP_GET_U16(hrd, hrd)
FMTP_GET_U16(annex_k_val, annex_k)
FMTP_GET_U16(annex_n_val, annex_n)
FMTP_GET_U16(annex_p_picture_resize, annex_p_picture_resize)
FMTP_GET_U16(annex_p_warp, annex_p_warp)
FMTP_GET_U16(profile, profile)
FMTP_GET_U16(level, level)
FMTP_GET_U16(bitrate_type, bitrate)

#define FMTP_GET_BOOL(name, field)        \
    bool name(FMTP_ARGS) {                \
        FMTP_LOOKUP(false, false)         \
        return f->field;                  \
    }
FMTP_GET_BOOL(sdp_attr_get_fmtp_interlace, interlace)
FMTP_GET_BOOL(sdp_attr_get_fmtp_annex_d, annex_d)
FMTP_GET_BOOL(sdp_attr_get_fmtp_annex_f, annex_f)
FMTP_GET_BOOL(sdp_attr_get_fmtp_annex_i, annex_i)
FMTP_GET_BOOL(sdp_attr_get_fmtp_annex_j, annex_j)
FMTP_GET_BOOL(sdp_attr_get_fmtp_annex_t, annex_t)
FMTP_GET_BOOL(sdp_attr_fmtp_is_parameter_add, parameter_add)
FMTP_GET_BOOL(sdp_attr_fmtp_is_redundant_pic_cap, redundant_pic_cap)
FMTP_GET_BOOL(sdp_attr_fmtp_is_annexa_set, annexa)
FMTP_GET_BOOL(sdp_attr_fmtp_is_annexb_set, annexb)

const char *sdp_attr_get_fmtp_profile_id(FMTP_ARGS) {
    // The pointer leads into the record itself, so it lasts no longer than the attribute, and its
    // text changes when the profile_level_id setter runs. Null means that the lookup failed.
    FMTP_LOOKUP(nullptr, nullptr)
    return f->profile_level_id;
}
// The same lifetime rule applies as for sdp_attr_get_fmtp_profile_id: copy the text if it must
// outlive a change to the record.
const char *sdp_attr_get_fmtp_param_sets(FMTP_ARGS) {
    FMTP_LOOKUP(nullptr, nullptr)
    return f->parameter_sets;
}

// *val is written on success alone, so a caller's preset survives a failed lookup. These getters
// don't consult present_flags: a parameter that nobody set still gives SDP_SUCCESS with whatever
// the record holds. The FMTP_GET_FLAGGED variants return SDP_FAILURE in that case.
#define FMTP_GET_OUT(name, type, field)                             \
    sdp_result_code_e sdp_attr_get_fmtp_##name(FMTP_ARGS, type *val) { \
        FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)     \
        *val = f->field;                                            \
        return SDP_SUCCESS;                                         \
    }
FMTP_GET_OUT(max_mbps, uint32_t, max_mbps)
FMTP_GET_OUT(max_fs, uint32_t, max_fs)
FMTP_GET_OUT(max_cpb, uint32_t, max_cpb)
FMTP_GET_OUT(max_dpb, uint32_t, max_dpb)
FMTP_GET_OUT(max_br, uint32_t, max_br)
FMTP_GET_OUT(max_fps, uint32_t, max_fps)
FMTP_GET_OUT(max_don_diff, uint32_t, max_don_diff)
FMTP_GET_OUT(interleaving_depth, uint16_t, interleaving_depth)
FMTP_GET_OUT(level_asymmetry_allowed, uint16_t, level_asymmetry_allowed)
FMTP_GET_OUT(pack_mode, uint16_t, packetization_mode)

#define FMTP_GET_FLAGGED(name, field, flag)                              \
    sdp_result_code_e sdp_attr_get_fmtp_##name(FMTP_ARGS, uint32_t *val) { \
        FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)          \
        if ((f->present_flags & (flag)) == 0) return SDP_FAILURE;        \
        *val = f->field;                                                 \
        return SDP_SUCCESS;                                              \
    }
FMTP_GET_FLAGGED(deint_buf_req, deint_buf_req, SDP_FMTP_HAS_DEINT_BUF_REQ)
FMTP_GET_FLAGGED(init_buf_time, init_buf_time, SDP_FMTP_HAS_INIT_BUF_TIME)
FMTP_GET_FLAGGED(deint_buf_cap, deint_buf_cap, SDP_FMTP_HAS_DEINT_BUF_CAP)
FMTP_GET_FLAGGED(max_rcmd_nalu_size, max_rcmd_nalu_size, SDP_FMTP_HAS_MAX_RCMD_NALU_SIZE)

// --- setters: value checks come first and change nothing ---

sdp_result_code_e sdp_attr_set_fmtp_payload_type(FMTP_ARGS, uint16_t payload_type) {
    // The payload type has no bearing on the kind of parameters held, so format stays as it is.
    FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    f->payload_type = payload_type;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_mode(FMTP_ARGS, uint32_t mode) {
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->mode = mode;
    // sdp_attr_get_fmtp_mode_for_payload_type skips records whose format isn't MODE, so without
    // this line the stored mode would not be found there.
    f->format = SDP_FMTP_FORMAT_MODE;
    return SDP_SUCCESS;
}

// The check runs before the lookup, so a refused value leaves the record untouched and gives
// SDP_INVALID_PARAMETER even when the pointer is bad too. A stmt with two assignments must be
// wrapped in parentheses, or its comma would split the macro arguments.
#define FMTP_SET_CHECKED(name, type, check, stmt)           \
    sdp_result_code_e sdp_attr_set_fmtp_##name(FMTP_ARGS, type v) { \
        if (!(check)) return SDP_INVALID_PARAMETER;         \
        FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER) \
        f->format = SDP_FMTP_FORMAT_CODEC;                  \
        stmt;                                               \
        return SDP_SUCCESS;                                 \
    }
// A check of plain true accepts every value of the type. The picture-size intervals take 1 to 32:
// 32 is stored, while 0 and 33 are refused. For the two string setters null is no error; it keeps
// the old text but still marks the record as CODEC. Setters whose getter tests present_flags must
// set the flag along with the value.
FMTP_SET_CHECKED(bitrate_type, uint32_t, v != 0, f->bitrate = v)
FMTP_SET_CHECKED(annexa, bool, true, (f->annexa = v, f->annexa_present = true))
FMTP_SET_CHECKED(annexb, bool, true, (f->annexb = v, f->annexb_present = true))
FMTP_SET_CHECKED(qcif, uint16_t, v >= 1 && v <= 32, f->qcif = v)
FMTP_SET_CHECKED(cif, uint16_t, v >= 1 && v <= 32, f->cif = v)
FMTP_SET_CHECKED(sqcif, uint16_t, v >= 1 && v <= 32, f->sqcif = v)
FMTP_SET_CHECKED(cif4, uint16_t, v >= 1 && v <= 32, f->cif4 = v)
FMTP_SET_CHECKED(cif16, uint16_t, v >= 1 && v <= 32, f->cif16 = v)
FMTP_SET_CHECKED(maxbr, uint16_t, v != 0, f->maxbr = v)
FMTP_SET_CHECKED(cpcf, uint16_t, v != 0, f->cpcf = v)
FMTP_SET_CHECKED(bpp, uint16_t, v != 0, f->bpp = v)
FMTP_SET_CHECKED(hrd, uint16_t, v != 0, f->hrd = v)
FMTP_SET_CHECKED(h261_annex_params, bool, true, f->annex_d = v)
FMTP_SET_CHECKED(profile_level_id, const char *, true, if (v) sstrncpy(f->profile_level_id, v, sizeof f->profile_level_id))
FMTP_SET_CHECKED(parameter_sets, const char *, true, if (v) sstrncpy(f->parameter_sets, v, sizeof f->parameter_sets))
FMTP_SET_CHECKED(pack_mode, uint16_t, v <= 2, (f->packetization_mode = v, f->present_flags |= SDP_FMTP_HAS_PACK_MODE))
FMTP_SET_CHECKED(level_asymmetry_allowed, uint16_t, true, (f->level_asymmetry_allowed = v, f->present_flags |= SDP_FMTP_HAS_LEVEL_ASYMMETRY))
FMTP_SET_CHECKED(interleaving_depth, uint16_t, true, f->interleaving_depth = v)
FMTP_SET_CHECKED(max_don_diff, uint32_t, true, f->max_don_diff = v)
FMTP_SET_CHECKED(deint_buf_req, uint32_t, true, (f->deint_buf_req = v, f->present_flags |= SDP_FMTP_HAS_DEINT_BUF_REQ))
FMTP_SET_CHECKED(init_buf_time, uint32_t, true, (f->init_buf_time = v, f->present_flags |= SDP_FMTP_HAS_INIT_BUF_TIME))
FMTP_SET_CHECKED(deint_buf_cap, uint32_t, true, (f->deint_buf_cap = v, f->present_flags |= SDP_FMTP_HAS_DEINT_BUF_CAP))
FMTP_SET_CHECKED(max_rcmd_nalu_size, uint32_t, true, (f->max_rcmd_nalu_size = v, f->present_flags |= SDP_FMTP_HAS_MAX_RCMD_NALU_SIZE))
FMTP_SET_CHECKED(h264_parameter_add, bool, true, f->parameter_add = v)

#define FMTP_SET_NONZERO_FAILS(name, field)                          \
    sdp_result_code_e sdp_attr_set_fmtp_##name(FMTP_ARGS, uint32_t v) { \
        FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)    \
        f->format = SDP_FMTP_FORMAT_CODEC;                           \
        if (v == 0) return SDP_FAILURE;                              \
        f->field = v;                                                \
        return SDP_SUCCESS;                                          \
    }
FMTP_SET_NONZERO_FAILS(max_mbps, max_mbps)
FMTP_SET_NONZERO_FAILS(max_fs, max_fs)
FMTP_SET_NONZERO_FAILS(max_cpb, max_cpb)
FMTP_SET_NONZERO_FAILS(max_dpb, max_dpb)
FMTP_SET_NONZERO_FAILS(max_br, max_br)
FMTP_SET_NONZERO_FAILS(max_fps, max_fps)

sdp_result_code_e sdp_attr_set_fmtp_redundant_pic_cap(FMTP_ARGS, uint8_t v) {
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->format = SDP_FMTP_FORMAT_CODEC;
    // Like the max_ setters above, this tests the value after the lookup and after format is set.
    // A value of 2 therefore gives SDP_FAILURE, leaves the flag as it was, and the record is
    // marked CODEC.
    if (v > 1) return SDP_FAILURE;
    f->redundant_pic_cap = v == 1;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_custom(FMTP_ARGS, uint16_t x, uint16_t y, uint16_t mpi) {
    // The three numbers belong together, so one zero refuses them all: 352, 0, 1 leaves the
    // previous triple intact instead of a half-updated one.
    if (x == 0 || y == 0 || mpi == 0) return SDP_INVALID_PARAMETER;
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->format = SDP_FMTP_FORMAT_CODEC;
    f->custom_x = x;
    f->custom_y = y;
    f->custom_mpi = mpi;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_par(FMTP_ARGS, uint16_t width, uint16_t height) {
    // As with the custom size, both halves of the ratio must be nonzero before either is stored.
    if (width == 0 || height == 0) return SDP_INVALID_PARAMETER;
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->format = SDP_FMTP_FORMAT_CODEC;
    f->par_width = width;
    f->par_height = height;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_h263_num_params(FMTP_ARGS, uint16_t profile, uint16_t lvl, uint8_t interlace) {
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->format = SDP_FMTP_FORMAT_CODEC;
    // Profile and level are judged separately, and one out of range is skipped without an error.
    // Profile 11 with level 40 keeps the old profile, stores 40 and still returns SDP_SUCCESS, so
    // read the values back if it matters.
    if (profile <= 10) f->profile = (int16_t)profile;
    if (lvl <= 100) f->level = (int16_t)lvl;
    f->interlace = interlace != 0;
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_h263_annex_params(FMTP_ARGS, bool annex_f, bool annex_i, bool annex_j, bool annex_t,
                                                      uint16_t annex_k, uint16_t annex_n, uint16_t p_resize, uint16_t p_warp) {
    FMTP_LOOKUP(SDP_INVALID_PARAMETER, SDP_INVALID_PARAMETER)
    f->format = SDP_FMTP_FORMAT_CODEC;
    // All eight annex values are replaced together and unchecked, so a caller that wants to change
    // one has to pass the current values of the others.
    f->annex_f = annex_f;
    f->annex_i = annex_i;
    f->annex_j = annex_j;
    f->annex_t = annex_t;
    f->annex_k = annex_k;
    f->annex_n = annex_n;
    f->annex_p_picture_resize = p_resize;
    f->annex_p_warp = p_warp;
    return SDP_SUCCESS;
}

// --- named-event ranges ---

static void sdp_fmtp_bits(sdp_fmtp_params_t *f, unsigned low, unsigned high, bool set) {
    // Callers must ensure that high is at most SDP_NE_MAX_EVENT, as the word index isn't checked
    // here. With 32 bits to a word, event 35 lands in word 35 / 32 = 1 at bit 35 % 32 = 3.
    for (unsigned ev = low; ev <= high; ++ev) {
        uint32_t bit = 1u << (ev % SDP_NE_BITS_PER_WORD);
        if (set) f->event_bits[ev / SDP_NE_BITS_PER_WORD] |= bit;
        else f->event_bits[ev / SDP_NE_BITS_PER_WORD] &= ~bit;
    }
}
static bool sdp_fmtp_has(const sdp_fmtp_params_t *f, unsigned ev) {
    // Uses the same word and bit mapping as sdp_fmtp_bits; the two must change together. The
    // result counts as 0 or 1, which lets callers add it up.
    return (f->event_bits[ev / SDP_NE_BITS_PER_WORD] >> (ev % SDP_NE_BITS_PER_WORD)) & 1u;
}

// Event numbers above 255 are refused before anything is narrowed to 8 bits.
sdp_result_code_e sdp_attr_set_fmtp_range(FMTP_ARGS, uint32_t low, uint32_t high) {
    FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (low > SDP_NE_MAX_EVENT || high > SDP_NE_MAX_EVENT) {
        SDP_ERROR(sdp_p, "%s fmtp event range %u-%u outside 0-255.", sdp_p->debug_str, (unsigned)low, (unsigned)high);
        return sdp_fail_param(sdp_p);
    }
    if (low <= high) sdp_fmtp_bits(f, low, high, true);
    // The ceiling can rise here but not fall: setting 0-15, then 32-36, then 0-5 leaves event_max
    // at 36.
    if (high > f->event_max) f->event_max = high;
    f->format = SDP_FMTP_FORMAT_EVENTS;
    return SDP_SUCCESS;
}
// Clearing leaves event_max alone. After setting 0-15 and clearing 10-15 it is still 15, and
// sdp_attr_fmtp_valid goes on comparing that 15 with the application's limit.
sdp_result_code_e sdp_attr_clear_fmtp_range(FMTP_ARGS, uint32_t low, uint32_t high) {
    FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (low > SDP_NE_MAX_EVENT || high > SDP_NE_MAX_EVENT) {
        return sdp_fail_param(sdp_p);
    }
    if (low <= high) sdp_fmtp_bits(f, low, high, false);
    return SDP_SUCCESS;
}
// Copies the whole bitmap, so bmap must have room for as many words as event_bits has, whatever
// the highest event is.
sdp_result_code_e sdp_attr_get_fmtp_range(FMTP_ARGS, uint32_t *bmap) {
    FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    memcpy(bmap, f->event_bits, sizeof f->event_bits);
    return SDP_SUCCESS;
}
sdp_result_code_e sdp_attr_set_fmtp_bitmap(FMTP_ARGS, const uint32_t *bmap, uint32_t maxval) {
    FMTP_LOOKUP(SDP_INVALID_SDP_PTR, SDP_INVALID_PARAMETER)
    if (maxval > SDP_NE_MAX_EVENT) {
        return sdp_fail_param(sdp_p);
    }
    // Replaces the entire set instead of merging, so bmap must supply all the words of event_bits.
    memcpy(f->event_bits, bmap, sizeof f->event_bits);
    // The ceiling is taken from the caller as given and isn't derived from the bits, so maxval
    // should match the highest event in bmap. Unlike sdp_attr_set_fmtp_range, this can lower it.
    f->event_max = maxval;
    return SDP_SUCCESS;
}
sdp_range_match_e sdp_attr_fmtp_is_range_set(FMTP_ARGS, uint32_t low, uint32_t high) {
    FMTP_LOOKUP(SDP_RANGE_MATCH_NONE, SDP_RANGE_MATCH_NONE)
    if (high < low) return SDP_RANGE_MATCH_FULL;
    // The reversed-range test above has to come before this clamp. For 300-310 high becomes 255,
    // below low, and the next line answers NONE; tested in the other order, that range would pass
    // as reversed and answer FULL.
    if (high > SDP_NE_MAX_EVENT) high = SDP_NE_MAX_EVENT;
    if (low > high) return SDP_RANGE_MATCH_NONE;
    unsigned present = 0, total = high - low + 1;
    // With events 0-10 set, a query for 0-15 finds 11 of 16 and gives PARTIAL; 0-10 gives FULL and
    // 20-30 gives NONE.
    for (unsigned ev = low; ev <= high; ++ev) present += sdp_fmtp_has(f, ev);
    if (present == total) return SDP_RANGE_MATCH_FULL;
    return present ? SDP_RANGE_MATCH_PARTIAL : SDP_RANGE_MATCH_NONE;
}

static bool sdp_fmtp_pair(sdp_description_t *src, sdp_description_t *dst, uint16_t src_level, uint16_t dst_level, uint8_t src_cap,
                          uint8_t dst_cap, uint16_t src_inst, uint16_t dst_inst, const char *what, sdp_fmtp_params_t **s,
                          sdp_fmtp_params_t **d) {
    sdp_attr_t *a = sdp_find_attr(src, src_level, src_cap, SDP_ATTR_FMTP, src_inst);
    sdp_attr_t *b = sdp_find_attr(dst, dst_level, dst_cap, SDP_ATTR_FMTP, dst_inst);
    // Whichever side is missing, the error is logged and counted on the source description. *s and
    // *d are not written then, so callers must not use them after false.
    if (a == nullptr || b == nullptr) {
        SDP_ERROR(src, "%s source or destination fmtp attribute for %s not found.", src->debug_str, what);
        sdp_count_param(src);
        return false;
    }
    *s = &a->attr.fmtp;
    *d = &b->attr.fmtp;
    return true;
}

// Copies the event set and its ceiling and nothing else: the destination keeps its own payload
// type and format. Both records must exist already, as none is created here.
sdp_result_code_e sdp_attr_copy_fmtp_ranges(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level,
                                            uint16_t dst_level, uint8_t src_cap_num, uint8_t dst_cap_num, uint16_t src_inst_num,
                                            uint16_t dst_inst_num) {
    if (!sdp_verify_sdp_ptr(src_sdp_p) || !sdp_verify_sdp_ptr(dst_sdp_p)) return SDP_INVALID_SDP_PTR;
    sdp_fmtp_params_t *s, *d;
    if (!sdp_fmtp_pair(src_sdp_p, dst_sdp_p, src_level, dst_level, src_cap_num, dst_cap_num, src_inst_num, dst_inst_num, "copy", &s, &d))
        return SDP_INVALID_PARAMETER;
    d->event_max = s->event_max;
    memcpy(d->event_bits, s->event_bits, sizeof d->event_bits);
    return SDP_SUCCESS;
}

sdp_range_match_e sdp_attr_compare_fmtp_ranges(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level,
                                               uint16_t dst_level, uint8_t src_cap_num, uint8_t dst_cap_num, uint16_t src_inst_num,
                                               uint16_t dst_inst_num) {
    if (src_sdp_p == nullptr || src_sdp_p->magic != SDP_MAGIC_NUM || dst_sdp_p == nullptr || dst_sdp_p->magic != SDP_MAGIC_NUM)
        return SDP_RANGE_MATCH_NONE;
    sdp_fmtp_params_t *s, *d;
    if (!sdp_fmtp_pair(src_sdp_p, dst_sdp_p, src_level, dst_level, src_cap_num, dst_cap_num, src_inst_num, dst_inst_num, "compare", &s, &d))
        return SDP_RANGE_MATCH_NONE;
    // Counts the events on which both sets say the same, whether present or absent. If one has
    // 0-15 and the other 0-11, they differ on 12-15, so 252 of 256 agree and the answer is
    // PARTIAL. Two empty sets give FULL, and NONE needs a difference on all 256 events.
    unsigned agree = 0;
    for (unsigned ev = 0; ev <= SDP_NE_MAX_EVENT; ++ev) agree += sdp_fmtp_has(s, ev) == sdp_fmtp_has(d, ev);
    if (agree == SDP_NE_MAX_EVENT + 1) return SDP_RANGE_MATCH_FULL;
    return agree ? SDP_RANGE_MATCH_PARTIAL : SDP_RANGE_MATCH_NONE;
}

// Tells whether the record's events are a subset of those the application supports. evt_array must
// hold the words up to the one containing appl_maxval, or the full bitmap if that limit lies
// beyond it.
bool sdp_attr_fmtp_valid(FMTP_ARGS, uint16_t appl_maxval, const uint32_t *evt_array) {
    FMTP_LOOKUP(false, false)
    if (f->event_max > appl_maxval) return false;
    unsigned last_word = appl_maxval / SDP_NE_BITS_PER_WORD;
    // appl_maxval is a full 16-bit number and may exceed the last event, so the index is held
    // within event_bits.
    if (last_word >= SDP_NE_NUM_BMAP_WORDS) last_word = SDP_NE_NUM_BMAP_WORDS - 1;
    for (unsigned w = 0; w <= last_word; ++w) {
        // The mask keeps events that the record has and the application lacks; one such bit is
        // enough to refuse. Events that the application alone supports don't matter.
        if ((f->event_bits[w] & ~evt_array[w]) != 0) return false;
    }
    return true;
}

bool sdp_attr_fmtp_payload_valid(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *inst_num, uint16_t payload_type) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return false;
    uint16_t count = 0;
    if (sdp_attr_num_instances(sdp_p, level, cap_num, SDP_ATTR_FMTP, &count) != SDP_SUCCESS) return false;
    // Instances are numbered from 1, and the first match wins. *inst_num is written on a match
    // alone, so it keeps its old value when the result is false.
    for (uint16_t i = 1; i <= count; ++i) {
        sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_FMTP, i);
        if (a != nullptr && a->attr.fmtp.payload_type == payload_type) {
            *inst_num = i;
            return true;
        }
    }
    return false;
}

uint32_t sdp_attr_get_fmtp_mode_for_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint32_t payload_type) {
    if (!sdp_verify_sdp_ptr(sdp_p)) return 0;
    uint16_t count = 0;
    if (sdp_attr_num_instances(sdp_p, level, cap_num, SDP_ATTR_FMTP, &count) != SDP_SUCCESS) return 0;
    for (uint16_t i = 1; i <= count; ++i) {
        sdp_attr_t *a = sdp_find_attr(sdp_p, level, cap_num, SDP_ATTR_FMTP, i);
        // The payload type is not enough: a record with the same number but another format is
        // passed over and the search goes on. A result of 0 may mean no match or a stored mode of
        // 0.
        if (a != nullptr && a->attr.fmtp.payload_type == payload_type && a->attr.fmtp.format == SDP_FMTP_FORMAT_MODE)
            return a->attr.fmtp.mode;
    }
    return 0;
}
