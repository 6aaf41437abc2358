// Accessors of the attribute families, each addressed by description, level, capability number
// and instance (from 1). Setters answer an sdp_result_code_e; getters the value or the family's
// failure value. Included by sdp.h.
#ifndef SIPSTACK_SDP_SDP_ATTR_ACCESS_H
#define SIPSTACK_SDP_SDP_ATTR_ACCESS_H

// A parameter list, not a type: pasted into a declaration it supplies the four address parameters,
// and the accessor's own parameters follow. Definitions such as those in sdp_attr_cap.cpp spell
// the four out, so changing a type or the order here without changing the definitions declares a
// different overload, and callers then fail at link time. The names sdp_p, level, cap_num and
// inst_num are taken in a declaration that uses it. It is undefined at the end of the header so
// that it doesn't leak into includers.
#define SDP_AA sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t inst_num

// rtpmap / sprtmap, group, X-sidin/X-sidout, source-filter, rtcp-unicast, mptime, maxprate
sdp_result_code_e sdp_attr_set_rtpmap_payload_type(SDP_AA, uint16_t payload_type);
// The number comes back without a status, so a failure can show only as one of the 16-bit results.
// Compare with the failure value before using the result as a payload type.
uint16_t sdp_attr_get_rtpmap_payload_type(SDP_AA);
sdp_result_code_e sdp_attr_set_rtpmap_encname(SDP_AA, const char *encname);
const char *sdp_attr_get_rtpmap_encname(SDP_AA);
sdp_result_code_e sdp_attr_set_rtpmap_clockrate(SDP_AA, uint32_t clockrate);
uint32_t sdp_attr_get_rtpmap_clockrate(SDP_AA);
sdp_result_code_e sdp_attr_set_rtpmap_num_chan(SDP_AA, uint16_t num_chan);
uint16_t sdp_attr_get_rtpmap_num_chan(SDP_AA);
// Searches by payload type instead of by instance. inst_num is a pointer here, which lets the call
// hand back an instance number for the accessors that take one by value; that is why the
// parameters are spelled out instead of using SDP_AA.
bool sdp_attr_rtpmap_payload_valid(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *inst_num, uint16_t payload_type);
sdp_result_code_e sdp_attr_set_sprtmap_payload_type(SDP_AA, uint16_t payload_type);
uint16_t sdp_attr_get_sprtmap_payload_type(SDP_AA);
sdp_result_code_e sdp_attr_set_sprtmap_encname(SDP_AA, const char *encname);
const char *sdp_attr_get_sprtmap_encname(SDP_AA);
sdp_result_code_e sdp_attr_set_sprtmap_clockrate(SDP_AA, uint16_t clockrate);
uint32_t sdp_attr_get_sprtmap_clockrate(SDP_AA);
sdp_result_code_e sdp_attr_set_sprtmap_num_chan(SDP_AA, uint16_t num_chan);
uint16_t sdp_attr_get_sprtmap_num_chan(SDP_AA);
bool sdp_attr_sprtmap_payload_valid(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *inst_num, uint16_t payload_type);
sdp_result_code_e sdp_set_group_attr(SDP_AA, sdp_group_attr_e group_attr);
sdp_group_attr_e sdp_get_group_attr(SDP_AA);
sdp_result_code_e sdp_set_group_num_id(SDP_AA, uint16_t num_id);
uint16_t sdp_get_group_num_id(SDP_AA);
sdp_result_code_e sdp_set_group_id(SDP_AA, uint16_t group_id);
// id_num picks one id of the group line. Ids are set as 16-bit values but answered as int32_t, so
// a result outside 0..65535 can't be mistaken for an id that was set.
int32_t sdp_get_group_id(SDP_AA, uint16_t id_num);
sdp_result_code_e sdp_attr_set_x_sidin(SDP_AA, const char *sidin);
const char *sdp_attr_get_x_sidin(SDP_AA);
sdp_result_code_e sdp_attr_set_x_sidout(SDP_AA, const char *sidout);
const char *sdp_attr_get_x_sidout(SDP_AA);
// Takes one source address along with the destination. Further sources of the same filter go in
// one at a time through sdp_include_new_filter_src_addr.
sdp_result_code_e sdp_set_source_filter(SDP_AA, sdp_src_filter_mode_e mode, sdp_nettype_e nettype, sdp_addrtype_e addrtype,
                                        const char *dest_addr, const char *src_addr);
sdp_result_code_e sdp_include_new_filter_src_addr(SDP_AA, const char *src_addr);
sdp_src_filter_mode_e sdp_get_source_filter_mode(SDP_AA);
// The result is only a status; the three values come back through the pointers. No buffer length
// is passed, so dest_addr must already have room for the longest address the record can hold.
sdp_result_code_e sdp_get_filter_destination_attributes(SDP_AA, sdp_nettype_e *nettype, sdp_addrtype_e *addrtype, char *dest_addr);
int32_t sdp_get_filter_source_address_count(SDP_AA);
// src_addr_id picks one of the addresses counted by sdp_get_filter_source_address_count. As with
// the destination, the caller answers for the size of the buffer.
sdp_result_code_e sdp_get_filter_source_address(SDP_AA, uint16_t src_addr_id, char *src_addr);
sdp_result_code_e sdp_set_rtcp_unicast_mode(SDP_AA, sdp_rtcp_unicast_mode_e mode);
sdp_rtcp_unicast_mode_e sdp_get_rtcp_unicast_mode(SDP_AA);
// Adds one interval per call, so the order of the calls matters to a reader that goes by
// interval_num.
sdp_result_code_e sdp_attr_add_mptime_interval(SDP_AA, uint16_t interval);
uint16_t sdp_attr_get_mptime_num_intervals(SDP_AA);
uint16_t sdp_attr_get_mptime_interval(SDP_AA, uint16_t interval_num);
bool sdp_validate_maxprate(const char *string_parm);
// Takes no capability number, unlike the rtpmap accessors, so a caller can't point it at an
// attribute carried inside a capability. The rate is passed as text, in the form that
// sdp_validate_maxprate checks.
sdp_result_code_e sdp_attr_set_maxprate(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, const char *string_parm);
const char *sdp_attr_get_maxprate(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);

// subnet, rtr, silenceSupp, direction, T.38
sdp_result_code_e sdp_attr_set_subnet_nettype(SDP_AA, sdp_nettype_e nettype);
sdp_nettype_e sdp_attr_get_subnet_nettype(SDP_AA);
sdp_result_code_e sdp_attr_set_subnet_addrtype(SDP_AA, sdp_addrtype_e addrtype);
sdp_addrtype_e sdp_attr_get_subnet_addrtype(SDP_AA);
sdp_result_code_e sdp_attr_set_subnet_addr(SDP_AA, const char *addr);
const char *sdp_attr_get_subnet_addr(SDP_AA);
sdp_result_code_e sdp_attr_set_subnet_prefix(SDP_AA, int32_t prefix);
int32_t sdp_attr_get_subnet_prefix(SDP_AA);
sdp_result_code_e sdp_attr_set_rtr_confirm(SDP_AA, bool confirm);
bool sdp_attr_get_rtr_confirm(SDP_AA);
sdp_result_code_e sdp_attr_set_silencesupp_enabled(SDP_AA, bool enable);
bool sdp_attr_get_silencesupp_enabled(SDP_AA);
// null_ind travels beside the number so that a null timer can be told from a timer of 0, which the
// 16 bits alone couldn't express.
sdp_result_code_e sdp_attr_set_silencesupp_timer(SDP_AA, uint16_t timer, bool null_ind);
// Look at *null_ind before using the result: the number has no meaning of its own when the timer
// is null.
uint16_t sdp_attr_get_silencesupp_timer(SDP_AA, bool *null_ind);
sdp_result_code_e sdp_attr_set_silencesupp_pref(SDP_AA, sdp_silencesupp_pref_e pref);
sdp_silencesupp_pref_e sdp_attr_get_silencesupp_pref(SDP_AA);
sdp_result_code_e sdp_attr_set_silencesupp_siduse(SDP_AA, sdp_silencesupp_siduse_e siduse);
sdp_silencesupp_siduse_e sdp_attr_get_silencesupp_siduse(SDP_AA);
// Uses the same pairing of number and null flag as the timer, for a level that fits 8 bits.
sdp_result_code_e sdp_attr_set_silencesupp_fxnslevel(SDP_AA, uint8_t fxnslevel, bool null_ind);
uint8_t sdp_attr_get_silencesupp_fxnslevel(SDP_AA, bool *null_ind);
sdp_result_code_e sdp_attr_set_comediadir_role(SDP_AA, sdp_mediadir_role_e role);
sdp_mediadir_role_e sdp_attr_get_comediadir_role(SDP_AA);
sdp_result_code_e sdp_attr_set_t38ratemgmt(SDP_AA, sdp_t38_ratemgmt_e rate);
sdp_t38_ratemgmt_e sdp_attr_get_t38ratemgmt(SDP_AA);
sdp_result_code_e sdp_attr_set_t38udpec(SDP_AA, sdp_t38_udpec_e udpec);
sdp_t38_udpec_e sdp_attr_get_t38udpec(SDP_AA);

// fmtp
sdp_fmtp_format_e sdp_attr_fmtp_get_fmtp_format(SDP_AA);
uint16_t sdp_attr_get_fmtp_payload_type(SDP_AA);
// The picture-size and H.263 number getters answer int32_t while their setters take uint16_t. A
// result outside 0..65535 therefore can't be a number that went in through a setter, which leaves
// room for a failure value beside the full 16-bit range.
int32_t sdp_attr_get_fmtp_qcif(SDP_AA);
int32_t sdp_attr_get_fmtp_cif(SDP_AA);
int32_t sdp_attr_get_fmtp_sqcif(SDP_AA);
int32_t sdp_attr_get_fmtp_cif4(SDP_AA);
int32_t sdp_attr_get_fmtp_cif16(SDP_AA);
int32_t sdp_attr_get_fmtp_maxbr(SDP_AA);
int32_t sdp_attr_get_fmtp_custom_x(SDP_AA);
int32_t sdp_attr_get_fmtp_custom_y(SDP_AA);
int32_t sdp_attr_get_fmtp_custom_mpi(SDP_AA);
int32_t sdp_attr_get_fmtp_par_width(SDP_AA);
int32_t sdp_attr_get_fmtp_par_height(SDP_AA);
int32_t sdp_attr_get_fmtp_cpcf(SDP_AA);
int32_t sdp_attr_get_fmtp_bpp(SDP_AA);
int32_t sdp_attr_get_fmtp_hrd(SDP_AA);
int32_t sdp_attr_get_fmtp_annex_k_val(SDP_AA);
int32_t sdp_attr_get_fmtp_annex_n_val(SDP_AA);
int32_t sdp_attr_get_fmtp_annex_p_picture_resize(SDP_AA);
int32_t sdp_attr_get_fmtp_annex_p_warp(SDP_AA);
int32_t sdp_attr_get_fmtp_profile(SDP_AA);
int32_t sdp_attr_get_fmtp_level(SDP_AA);
int32_t sdp_attr_get_fmtp_bitrate_type(SDP_AA);
// A bool has no spare value, so a failed lookup looks like one of the two normal answers. Where
// the difference matters, first make sure that the instance exists.
bool sdp_attr_get_fmtp_interlace(SDP_AA);
bool sdp_attr_get_fmtp_annex_d(SDP_AA);
bool sdp_attr_get_fmtp_annex_f(SDP_AA);
bool sdp_attr_get_fmtp_annex_i(SDP_AA);
bool sdp_attr_get_fmtp_annex_j(SDP_AA);
bool sdp_attr_get_fmtp_annex_t(SDP_AA);
bool sdp_attr_fmtp_is_parameter_add(SDP_AA);
bool sdp_attr_fmtp_is_redundant_pic_cap(SDP_AA);
bool sdp_attr_fmtp_is_annexa_set(SDP_AA);
bool sdp_attr_fmtp_is_annexb_set(SDP_AA);
const char *sdp_attr_get_fmtp_profile_id(SDP_AA);
const char *sdp_attr_get_fmtp_param_sets(SDP_AA);
// These parameters may use all 32 bits, which leaves no number free to mean failure. The status is
// therefore the result and the number goes to *val; test the status before reading *val.
sdp_result_code_e sdp_attr_get_fmtp_max_mbps(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_fs(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_cpb(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_dpb(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_br(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_fps(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_don_diff(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_deint_buf_req(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_init_buf_time(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_deint_buf_cap(SDP_AA, uint32_t *val);
sdp_result_code_e sdp_attr_get_fmtp_max_rcmd_nalu_size(SDP_AA, uint32_t *val);
// From here on val points to 16 bits, not 32. The pointer types don't convert, so a caller's
// variable has to match the parameter it asks for.
sdp_result_code_e sdp_attr_get_fmtp_interleaving_depth(SDP_AA, uint16_t *val);
sdp_result_code_e sdp_attr_get_fmtp_level_asymmetry_allowed(SDP_AA, uint16_t *val);
sdp_result_code_e sdp_attr_get_fmtp_pack_mode(SDP_AA, uint16_t *val);
sdp_result_code_e sdp_attr_set_fmtp_payload_type(SDP_AA, uint16_t payload_type);
sdp_result_code_e sdp_attr_set_fmtp_mode(SDP_AA, uint32_t mode);
sdp_result_code_e sdp_attr_set_fmtp_bitrate_type(SDP_AA, uint32_t bitrate);
sdp_result_code_e sdp_attr_set_fmtp_annexa(SDP_AA, bool annexa);
sdp_result_code_e sdp_attr_set_fmtp_annexb(SDP_AA, bool annexb);
sdp_result_code_e sdp_attr_set_fmtp_qcif(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_cif(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_sqcif(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_cif4(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_cif16(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_maxbr(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_cpcf(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_bpp(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_hrd(SDP_AA, uint16_t v);
// Width, height and picture interval belong to one custom format and are set in one call, though
// they are read back through three getters.
sdp_result_code_e sdp_attr_set_fmtp_custom(SDP_AA, uint16_t x, uint16_t y, uint16_t mpi);
// The two halves of the pixel aspect ratio go in together, because neither means anything without
// the other.
sdp_result_code_e sdp_attr_set_fmtp_par(SDP_AA, uint16_t width, uint16_t height);
// The H.263 level is called level_val because SDP_AA already brings in a parameter named level,
// the media level; a second one of that name wouldn't compile.
sdp_result_code_e sdp_attr_set_fmtp_h263_num_params(SDP_AA, uint16_t profile, uint16_t level_val, uint8_t interlace);
sdp_result_code_e sdp_attr_set_fmtp_h261_annex_params(SDP_AA, bool annex_d);
// One call carries all eight annex values, so a caller that wants to change a single one has to
// supply the other seven as well. They are read back separately through the annex getters.
sdp_result_code_e sdp_attr_set_fmtp_h263_annex_params(SDP_AA, bool annex_f, bool annex_i, bool annex_j, bool annex_t, uint16_t annex_k,
                                                      uint16_t annex_n, uint16_t p_resize, uint16_t p_warp);
sdp_result_code_e sdp_attr_set_fmtp_profile_level_id(SDP_AA, const char *profile_level_id);
sdp_result_code_e sdp_attr_set_fmtp_parameter_sets(SDP_AA, const char *parameter_sets);
sdp_result_code_e sdp_attr_set_fmtp_pack_mode(SDP_AA, uint16_t pack_mode);
sdp_result_code_e sdp_attr_set_fmtp_level_asymmetry_allowed(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_interleaving_depth(SDP_AA, uint16_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_don_diff(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_deint_buf_req(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_init_buf_time(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_deint_buf_cap(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_rcmd_nalu_size(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_mbps(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_fs(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_cpb(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_dpb(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_br(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_max_fps(SDP_AA, uint32_t v);
sdp_result_code_e sdp_attr_set_fmtp_redundant_pic_cap(SDP_AA, uint8_t v);
sdp_result_code_e sdp_attr_set_fmtp_h264_parameter_add(SDP_AA, bool v);
// Event numbers are 0..255; anything above is refused, never wrapped.
sdp_result_code_e sdp_attr_set_fmtp_range(SDP_AA, uint32_t low_val, uint32_t high_val);
// Takes the same pair of bounds as sdp_attr_set_fmtp_range, so a range can be punched out of a
// wider one: after setting 0..15, clearing 10..11 is meant to leave 0..9 and 12..15.
sdp_result_code_e sdp_attr_clear_fmtp_range(SDP_AA, uint32_t low_val, uint32_t high_val);
// With one bit per event, the numbers 0..255 fill 256 / 32 = 8 words. The call gets no array
// length, so providing that room is up to the caller.
sdp_result_code_e sdp_attr_get_fmtp_range(SDP_AA, uint32_t *bmap);
sdp_result_code_e sdp_attr_set_fmtp_bitmap(SDP_AA, const uint32_t *bmap, uint32_t maxval);
// Answers a match kind instead of a bool because a range can be covered in part: with 0..15 set, a
// query for 10..20 finds 10..15 but not 16..20.
sdp_range_match_e sdp_attr_fmtp_is_range_set(SDP_AA, uint32_t low_val, uint32_t high_val);
// The parameters are paired by role: both descriptions, both levels, both capability numbers, both
// instances, with the source first in each pair. It isn't one whole address after the other, and
// since levels and instances share a type, a mixed-up order would still compile.
sdp_result_code_e sdp_attr_copy_fmtp_ranges(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level,
                                            uint16_t dst_level, uint8_t src_cap_num, uint8_t dst_cap_num, uint16_t src_inst_num,
                                            uint16_t dst_inst_num);
// Uses the same paired order as the copy. The result is a match kind, since two event sets may
// overlap without being equal.
sdp_range_match_e sdp_attr_compare_fmtp_ranges(sdp_description_t *src_sdp_p, sdp_description_t *dst_sdp_p, uint16_t src_level,
                                               uint16_t dst_level, uint8_t src_cap_num, uint8_t dst_cap_num, uint16_t src_inst_num,
                                               uint16_t dst_inst_num);
bool sdp_attr_fmtp_valid(SDP_AA, uint16_t appl_maxval, const uint32_t *evt_array);
// Works like sdp_attr_rtpmap_payload_valid: the search key is the payload type, and inst_num is a
// pointer so that an instance can be handed back.
bool sdp_attr_fmtp_payload_valid(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint16_t *inst_num, uint16_t payload_type);
// Saves the caller from finding the instance first: the fmtp line is chosen by its payload type
// within the level and capability.
uint32_t sdp_attr_get_fmtp_mode_for_payload_type(sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, uint32_t payload_type);

// imageattr
// Reads up to five "[...]" sets at text into list; answers the position after the last set.
const char *sdp_process_image_attribute_lists(sdp_description_t *sdp_p, const char *text, sdp_image_attribute_list_t *list);
// The "]" closing the "[" that text starts with (nested brackets counted), or none.
const char *sdp_find_image_attribute_corresponding_square_bracket(const char *text);
sdp_result_code_e sdp_attr_set_image_attr(SDP_AA, sdp_image_attribute_t image_attr);
// The whole record is returned by value, so changing the result leaves the description as it was;
// hand the changed record to sdp_attr_set_image_attr to store it.
sdp_image_attribute_t sdp_attr_get_image_attr(SDP_AA);

// rtcp-fb
sdp_result_code_e sdp_set_attr_rtcp_fb_payload_num(SDP_AA, uint16_t payload_num);
uint16_t sdp_get_attr_rtcp_fb_payload_num(SDP_AA);
sdp_result_code_e sdp_set_attr_rtcp_fb_msg_type(SDP_AA, uint32_t type);
uint32_t sdp_get_attr_rtcp_fb_msg_type(SDP_AA);
sdp_result_code_e sdp_set_attr_rtcp_fb_ack(SDP_AA, uint32_t type, const char *app);
// The feedback type is the result, while the application text goes to app_buf, whose size in bytes
// is app_buf_size.
uint32_t sdp_get_attr_rtcp_fb_ack(SDP_AA, char *app_buf, uint16_t app_buf_size);
sdp_result_code_e sdp_set_attr_rtcp_fb_nack(SDP_AA, uint32_t type, const char *app);
uint32_t sdp_get_attr_rtcp_fb_nack(SDP_AA, char *app_buf, uint16_t app_buf_size);
sdp_result_code_e sdp_set_attr_rtcp_fb_trr_int(SDP_AA, int32_t interval);
uint32_t sdp_get_attr_rtcp_fb_trr_int(SDP_AA);
sdp_result_code_e sdp_set_attr_rtcp_fb_ccm(SDP_AA, uint32_t type, uint32_t smaxpr, uint16_t count, const uint16_t *list);
// capacity says how many uint16_t entries list can take, which is a number of elements and not of
// bytes; the count that belongs to the line comes back separately in *count.
uint32_t sdp_get_attr_rtcp_fb_ccm(SDP_AA, uint32_t *smaxpr, uint16_t *count, uint16_t *list, uint16_t capacity);
sdp_result_code_e sdp_get_attr_rtcp_fb_combined(SDP_AA, uint32_t *flags);

// floorctrl, floorid, X-confid, content, setup, connection
sdp_result_code_e sdp_set_attr_floorctrl_role(SDP_AA, uint32_t role);
// One line can carry several roles although the setter takes one per call. index picks one of
// them, and sdp_get_attr_floorctrl_num_floorctrl_role tells how many there are.
uint32_t sdp_get_attr_floorctrl_role(SDP_AA, uint16_t index);
uint16_t sdp_get_attr_floorctrl_num_floorctrl_role(SDP_AA);
sdp_result_code_e sdp_set_attr_floorid_floor_id(SDP_AA, uint16_t floor_id);
// A floor id may be any 16-bit number, 0 included, so the wider signed result keeps failure apart
// from a real id.
int32_t sdp_get_attr_floorid_floor_id(SDP_AA);
sdp_result_code_e sdp_set_attr_floorid_associate_mstream(SDP_AA, uint8_t flag);
uint8_t sdp_get_attr_floorid_associate_mstream(SDP_AA);
sdp_result_code_e sdp_set_attr_floorid_mstream(SDP_AA, uint16_t label);
// Labels are set one per call and read by index, up to the number that
// sdp_get_attr_floorid_num_associate_mstream answers.
uint16_t sdp_get_attr_floorid_mstream(SDP_AA, uint16_t index);
uint16_t sdp_get_attr_floorid_num_associate_mstream(SDP_AA);
sdp_result_code_e sdp_attr_set_x_confid(SDP_AA, const char *confid);
const char *sdp_attr_get_x_confid(SDP_AA);
sdp_result_code_e sdp_set_attr_content_type(SDP_AA, uint32_t type);
// Content types follow the floor roles: one per setter call, then read by index against the count
// below.
uint32_t sdp_get_attr_content_type(SDP_AA, uint16_t index);
uint16_t sdp_get_attr_content_num_content_type(SDP_AA);
sdp_result_code_e sdp_set_attr_setup_role(SDP_AA, uint32_t role);
uint32_t sdp_get_attr_setup_role(SDP_AA);
sdp_result_code_e sdp_set_attr_connection_type(SDP_AA, uint32_t type);
uint32_t sdp_get_attr_connection_type(SDP_AA);

// crypto / X-crypto ("both" accessors look at X-crypto first, then crypto)
sdp_result_code_e sdp_attr_set_sdescriptions_tag(SDP_AA, uint32_t tag);
// A crypto tag has at most nine decimal digits, so the largest, 999999999, still fits the signed
// result, and negative numbers stay free for failure.
int32_t sdp_attr_get_sdescriptions_tag(SDP_AA);
sdp_result_code_e sdp_attr_set_sdescriptions_crypto_suite(SDP_AA, sdp_crypto_suite_e suite);
sdp_crypto_suite_e sdp_attr_get_sdescriptions_crypto_suite(SDP_AA);
// Key and salt are raw bytes that may contain zeros, so their length can't be found as for a
// string. It is kept through the separate size setters; set the size along with the bytes.
sdp_result_code_e sdp_attr_set_sdescriptions_key(SDP_AA, const unsigned char *key);
const unsigned char *sdp_attr_get_sdescriptions_key(SDP_AA);
sdp_result_code_e sdp_attr_set_sdescriptions_salt(SDP_AA, const unsigned char *salt);
const unsigned char *sdp_attr_get_sdescriptions_salt(SDP_AA);
sdp_result_code_e sdp_attr_set_sdescriptions_key_size(SDP_AA, uint8_t key_size);
uint8_t sdp_attr_get_sdescriptions_key_size(SDP_AA);
sdp_result_code_e sdp_attr_set_sdescriptions_salt_size(SDP_AA, uint8_t salt_size);
uint8_t sdp_attr_get_sdescriptions_salt_size(SDP_AA);
// The lifetime is text because the standard lets it be written either as a plain number or as a
// power such as 2^20.
sdp_result_code_e sdp_attr_set_sdescriptions_lifetime(SDP_AA, const char *lifetime);
const char *sdp_attr_get_sdescriptions_lifetime(SDP_AA);
sdp_result_code_e sdp_attr_set_sdescriptions_mki(SDP_AA, const char *mki_value, uint16_t mki_length);
// Two values come back, so both use pointers and the result is only a status. The MKI's length is
// a part of the attribute in its own right, not the length of the text.
sdp_result_code_e sdp_attr_get_sdescriptions_mki(SDP_AA, const char **mki_value, uint16_t *mki_length);
const char *sdp_attr_get_sdescriptions_session_params(SDP_AA);
// Mind the direction of the flag: true means that SRTCP goes unencrypted.
sdp_result_code_e sdp_attr_set_sdescriptions_unencrypted_srtcp(SDP_AA, bool on);
bool sdp_attr_get_sdescriptions_unencrypted_srtcp(SDP_AA);
uint32_t sdp_attr_get_srtp_crypto_selection_flags(SDP_AA);
bool verify_sdescriptions_lifetime(const char *buf);
bool verify_sdescriptions_mki(const char *buf, char *mkiVal, uint16_t *mkiLen);
// After the key, the lifetime and the MKI are both optional, so a field can't be identified by its
// position. The form decides: an MKI has a colon before its length, as in 1:4, and a lifetime has
// none.
bool verify_sdescriptions_mki_or_lifetime(const char *buf, sdp_attr_t *attr_p, bool store);
// The parse helpers get the record itself instead of an address, which suits a line that is still
// being read.
bool sdp_parse_context_crypto_suite(const char *str, sdp_attr_t *attr_p, sdp_description_t *sdp_p);
bool sdp_parse_sdescriptions_key_param(const char *str, sdp_attr_t *attr_p, sdp_description_t *sdp_p);
bool sdp_parse_sdescriptions_session_param(const char *str, sdp_attr_t *attr_p);

// QoS preconditions (the kind selects among qos, secure, X-pc-qos, X-qos, curr, des, conf)
#define SDP_QA sdp_description_t *sdp_p, uint16_t level, uint8_t cap_num, sdp_attr_e qos_attr, uint16_t inst_num
// The QoS accessors get the kind from the caller, and sdp_attr_e also has values that are no
// precondition, such as SDP_ATTR_CDSC. This tells the two groups apart.
bool sdp_validate_qos_attr(sdp_attr_e qos_attr);
sdp_result_code_e sdp_attr_set_qos_strength(SDP_QA, sdp_qos_strength_e strength);
sdp_qos_strength_e sdp_attr_get_qos_strength(SDP_QA);
sdp_result_code_e sdp_attr_set_qos_direction(SDP_QA, sdp_qos_dir_e direction);
sdp_qos_dir_e sdp_attr_get_qos_direction(SDP_QA);
sdp_result_code_e sdp_attr_set_qos_status_type(SDP_QA, sdp_qos_status_types_e status_type);
sdp_qos_status_types_e sdp_attr_get_qos_status_type(SDP_QA);
sdp_result_code_e sdp_attr_set_qos_confirm(SDP_QA, bool confirm);
bool sdp_attr_get_qos_confirm(SDP_QA);
sdp_result_code_e sdp_attr_set_curr_type(SDP_QA, sdp_curr_type_e curr_type);
sdp_curr_type_e sdp_attr_get_curr_type(SDP_QA);
sdp_result_code_e sdp_attr_set_des_type(SDP_QA, sdp_des_type_e des_type);
sdp_des_type_e sdp_attr_get_des_type(SDP_QA);
sdp_result_code_e sdp_attr_set_conf_type(SDP_QA, sdp_conf_type_e conf_type);
sdp_conf_type_e sdp_attr_get_conf_type(SDP_QA);
#undef SDP_QA

// X-cap / cdsc / X-pc-codec
uint16_t sdp_attr_get_xcap_first_cap_num(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
// Counts in the same way over the cdsc lines alone.
uint16_t sdp_attr_get_cdsc_first_cap_num(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);
// Declares the seven accessors of one capability family, with pfx pasted into their names.
// CAP_FAMILY in sdp_attr_cap.cpp defines the same seven, so a signature changed here must change
// there too. No capability number is taken, because the capability line itself sits in the level's
// own list.
#define SDP_CAP_DECL(pfx)                                                                                                        \
    sdp_result_code_e sdp_attr_set_##pfx##_media_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, sdp_media_e v); \
    sdp_media_e sdp_attr_get_##pfx##_media_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);                    \
    sdp_result_code_e sdp_attr_set_##pfx##_transport_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num,           \
                                                         sdp_transport_e v);                                                    \
    sdp_transport_e sdp_attr_get_##pfx##_transport_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);            \
    sdp_result_code_e sdp_attr_add_##pfx##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num,             \
                                                       uint16_t payload_type, sdp_payload_ind_e indicator);                     \
    uint16_t sdp_attr_get_##pfx##_num_payload_types(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num);                \
    uint16_t sdp_attr_get_##pfx##_payload_type(sdp_description_t *sdp_p, uint16_t level, uint16_t inst_num, uint16_t payload_num, \
                                               sdp_payload_ind_e *indicator);
SDP_CAP_DECL(xcap)
SDP_CAP_DECL(cdsc)
#undef SDP_CAP_DECL
sdp_result_code_e sdp_attr_add_pccodec_payload_type(SDP_AA, uint16_t payload_type);
uint16_t sdp_attr_get_pccodec_num_payload_types(SDP_AA);
// payload_num runs from 1 to the count above. The failure value 0 is also a valid payload type, so
// stay within the count instead of testing the result.
uint16_t sdp_attr_get_pccodec_payload_type(SDP_AA, uint16_t payload_num);

#undef SDP_AA

#endif
