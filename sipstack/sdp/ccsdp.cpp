// Call-control SDP wrappers over a call's pair of descriptions.
#include "sipstack/sdp/ccsdp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
sdp_description_t *local_of(void *h) { return h ? static_cast<sdp_src_dest_pair_t *>(h)->src_sdp : nullptr; }
sdp_description_t *remote_of(void *h) { return h ? static_cast<sdp_src_dest_pair_t *>(h)->dest_sdp : nullptr; }
}  // namespace

#define CCSDP_H void *sdp_handle, uint16_t level, uint8_t cap_num, uint16_t inst_num
#define LOCAL_OR_5                                  \
    sdp_description_t *sdp_p = local_of(sdp_handle); \
    if (sdp_p == nullptr) return SDP_INVALID_PARAMETER;
#define REMOTE_OR(v)                                  \
    sdp_description_t *sdp_p = remote_of(sdp_handle); \
    if (sdp_p == nullptr) return v;

sdp_result_code_e ccsdpAddNewAttr(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t *inst_num) {
    if (inst_num) *inst_num = 0;
    LOCAL_OR_5
    return sdp_add_new_attr(sdp_p, level, cap_num, attr_type, inst_num);
}
bool ccsdpIsAttrAdded(CCSDP_H, sdp_attr_e attr_type) {
    sdp_description_t *sdp_p = local_of(sdp_handle);
    if (sdp_p == nullptr) return false;
    return sdp_attr_valid(sdp_p, attr_type, level, cap_num, inst_num);
}
sdp_result_code_e ccsdpDeleteThisLocalAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    LOCAL_OR_5
    return sdp_delete_attr(sdp_p, level, cap_num, attr_type, inst_num);
}
sdp_result_code_e ccsdpDeleteThisRemoteAttrInstInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    REMOTE_OR(SDP_INVALID_PARAMETER)
    return sdp_delete_attr(sdp_p, level, cap_num, attr_type, inst_num);
}
uint16_t ccsdpGetNumOfInstOfAttrInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type) {
    sdp_description_t *sdp_p = local_of(sdp_handle);
    uint16_t n = 0;
    if (sdp_p == nullptr || sdp_attr_num_instances(sdp_p, level, cap_num, attr_type, &n) != SDP_SUCCESS) return 0;
    return n;
}
uint16_t ccsdpGetNumOfInstOfAttrInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type) {
    sdp_description_t *sdp_p = remote_of(sdp_handle);
    uint16_t n = 0;
    if (sdp_p == nullptr || sdp_attr_num_instances(sdp_p, level, cap_num, attr_type, &n) != SDP_SUCCESS) return 0;
    return n;
}
sdp_result_code_e ccsdpFindThisLocalAttrInstInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    sdp_description_t *l = local_of(sdp_handle), *r = remote_of(sdp_handle);
    if (l == nullptr || r == nullptr) return SDP_INVALID_PARAMETER;
    return sdp_find_this_attr_inst_in_other_sdp_buf(l, r, level, cap_num, attr_type, inst_num);
}
sdp_result_code_e ccsdpFindThisRemoteAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    sdp_description_t *l = local_of(sdp_handle), *r = remote_of(sdp_handle);
    if (l == nullptr || r == nullptr) return SDP_INVALID_PARAMETER;
    return sdp_find_this_attr_inst_in_other_sdp_buf(r, l, level, cap_num, attr_type, inst_num);
}
sdp_result_code_e ccsdpDeleteThisRemoteAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num) {
    sdp_description_t *l = local_of(sdp_handle), *r = remote_of(sdp_handle);
    if (l == nullptr || r == nullptr) return SDP_INVALID_PARAMETER;
    return sdp_delete_this_attr_inst_in_other_sdp_buf(r, l, level, cap_num, attr_type, inst_num);
}
bool ccsdpIsAttrRtcpMuxPresent(CCSDP_H) {
    REMOTE_OR(false)
    return sdp_attr_valid(sdp_p, SDP_ATTR_RTCP_MUX, level, cap_num, inst_num);
}
bool ccsdpIsAttrRtcpRSizePresent(CCSDP_H) {
    REMOTE_OR(false)
    return sdp_attr_valid(sdp_p, SDP_ATTR_RTCP_RSIZE, level, cap_num, inst_num);
}
uint32_t ccsdpAttrGetUserid(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_attr_get_simple_u32(sdp_p, SDP_ATTR_USERID, level, cap_num, inst_num);
}
sdp_result_code_e ccsdpAttrSetUserid(CCSDP_H, uint32_t v) {
    LOCAL_OR_5
    return sdp_attr_set_simple_u32(sdp_p, SDP_ATTR_USERID, level, cap_num, inst_num, v);
}
uint32_t ccsdpAttrGetConfid(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_attr_get_simple_u32(sdp_p, SDP_ATTR_CONFID, level, cap_num, inst_num);
}
sdp_result_code_e ccsdpAttrSetConfid(CCSDP_H, uint32_t v) {
    LOCAL_OR_5
    return sdp_attr_set_simple_u32(sdp_p, SDP_ATTR_CONFID, level, cap_num, inst_num, v);
}
uint32_t ccsdpAttrGetLabelValueNumeric(CCSDP_H) {
    REMOTE_OR(0)
    const char *text = sdp_attr_get_simple_string(sdp_p, SDP_ATTR_LABEL, level, cap_num, inst_num);
    if (text == nullptr) return 0;
    long v = strtol(text, nullptr, 10);
    return v < 0 ? 0 : (uint32_t)v;
}
sdp_result_code_e ccsdpAttrSetLabelValueNumeric(CCSDP_H, uint32_t value) {
    LOCAL_OR_5
    char text[11];
    int n = snprintf(text, sizeof text, "%u", value);
    if (n <= 0 || n >= (int)sizeof text) return SDP_INVALID_PARAMETER;
    return sdp_attr_set_simple_string(sdp_p, SDP_ATTR_LABEL, level, cap_num, inst_num, text);
}
sdp_result_code_e ccsdpAttrGetRtcpFeedbackCombined(CCSDP_H, uint32_t *flags) {
    if (flags) *flags = 0;
    REMOTE_OR((sdp_result_code_e)0)
    return sdp_get_attr_rtcp_fb_combined(sdp_p, level, cap_num, inst_num, flags);
}
static uint32_t in_range(uint32_t v, uint32_t lo, uint32_t hi) { return (v >= lo && v <= hi) ? v : 0; }
uint32_t ccsdpAttrGetRtcpFeedbackCcm(CCSDP_H, uint32_t *smaxpr, uint16_t *count, uint16_t *list, uint16_t capacity) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_rtcp_fb_ccm(sdp_p, level, cap_num, inst_num, smaxpr, count, list, capacity), 1, 4);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackCcm(CCSDP_H, uint32_t type, uint32_t smaxpr, uint16_t count, const uint16_t *list) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_ccm(sdp_p, level, cap_num, inst_num, type, smaxpr, count, list);
}
uint32_t ccsdpAttrGetRtcpFeedbackTrrInt(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_get_attr_rtcp_fb_trr_int(sdp_p, level, cap_num, inst_num);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackTrrInt(CCSDP_H, int32_t interval) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_trr_int(sdp_p, level, cap_num, inst_num, interval);
}
uint32_t ccsdpAttrGetRtcpFeedbackNack(CCSDP_H, char *app, uint16_t app_size) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_rtcp_fb_nack(sdp_p, level, cap_num, inst_num, app, app_size), 1, 5);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackNack(CCSDP_H, uint32_t type, const char *app) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_nack(sdp_p, level, cap_num, inst_num, type, app);
}
uint32_t ccsdpAttrGetRtcpFeedbackAck(CCSDP_H, char *app, uint16_t app_size) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_rtcp_fb_ack(sdp_p, level, cap_num, inst_num, app, app_size), 1, 4);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackAck(CCSDP_H, uint32_t type, const char *app) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_ack(sdp_p, level, cap_num, inst_num, type, app);
}
uint32_t ccsdpAttrGetRtcpFeedbackMsgType(CCSDP_H) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_rtcp_fb_msg_type(sdp_p, level, cap_num, inst_num), 1, 5);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackMsgType(CCSDP_H, uint32_t type) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_msg_type(sdp_p, level, cap_num, inst_num, type);
}
uint16_t ccsdpAttrGetRtcpFeedbackPayload(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_get_attr_rtcp_fb_payload_num(sdp_p, level, cap_num, inst_num);
}
sdp_result_code_e ccsdpAttrSetRtcpFeedbackPayload(CCSDP_H, uint16_t payload) {
    LOCAL_OR_5
    return sdp_set_attr_rtcp_fb_payload_num(sdp_p, level, cap_num, inst_num, payload);
}
uint16_t ccsdpAttrGetFlooridValue(CCSDP_H) {
    REMOTE_OR(0)
    int32_t v = sdp_get_attr_floorid_floor_id(sdp_p, level, cap_num, inst_num);
    return v < 0 ? 0 : (uint16_t)v;
}
sdp_result_code_e ccsdpAttrSetFlooridValue(CCSDP_H, uint16_t floor_id) {
    LOCAL_OR_5
    return sdp_set_attr_floorid_floor_id(sdp_p, level, cap_num, inst_num, floor_id);
}
uint16_t ccsdpAttrGetFlooridNumAssocMediaStream(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_get_attr_floorid_num_associate_mstream(sdp_p, level, cap_num, inst_num);
}
uint16_t ccsdpAttrGetFlooridMediaStream(CCSDP_H, uint16_t index) {
    REMOTE_OR(0)
    uint16_t v = sdp_get_attr_floorid_mstream(sdp_p, level, cap_num, inst_num, index);
    return v >= 0x8000 ? 0 : v;
}
sdp_result_code_e ccsdpAttrAddFlooridMediaStream(CCSDP_H, uint16_t label) {
    LOCAL_OR_5
    return sdp_set_attr_floorid_mstream(sdp_p, level, cap_num, inst_num, label);
}
bool ccsdpAttrDoesFlooridHaveAssocMediaStream(CCSDP_H) {
    REMOTE_OR(false)
    return sdp_get_attr_floorid_associate_mstream(sdp_p, level, cap_num, inst_num) == 1;
}
sdp_result_code_e ccsdpAttrSetFlooridAssocMediaStream(CCSDP_H, bool flag) {
    LOCAL_OR_5
    return sdp_set_attr_floorid_associate_mstream(sdp_p, level, cap_num, inst_num, flag ? 1 : 0);
}
uint16_t ccsdpAttrGetFloorctrlNumFloorctrlRole(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_get_attr_floorctrl_num_floorctrl_role(sdp_p, level, cap_num, inst_num);
}
uint32_t ccsdpAttrGetFloorctrlRole(CCSDP_H, uint16_t index) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_floorctrl_role(sdp_p, level, cap_num, inst_num, index), 1, 3);
}
sdp_result_code_e ccsdpAttrAddFloorctrlRole(CCSDP_H, uint32_t role) {
    LOCAL_OR_5
    return sdp_set_attr_floorctrl_role(sdp_p, level, cap_num, inst_num, role);
}
uint16_t ccsdpAttrGetContentNumContentType(CCSDP_H) {
    REMOTE_OR(0)
    return sdp_get_attr_content_num_content_type(sdp_p, level, cap_num, inst_num);
}
uint32_t ccsdpAttrGetContentType(CCSDP_H, uint16_t index) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_content_type(sdp_p, level, cap_num, inst_num, index), 1, 5);
}
sdp_result_code_e ccsdpAttrAddContentType(CCSDP_H, uint32_t type) {
    LOCAL_OR_5
    return sdp_set_attr_content_type(sdp_p, level, cap_num, inst_num, type);
}
uint32_t ccsdpAttrGetConnectionType(CCSDP_H) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_connection_type(sdp_p, level, cap_num, inst_num), 1, 2);
}
sdp_result_code_e ccsdpAttrSetConnectionType(CCSDP_H, uint32_t type) {
    LOCAL_OR_5
    return sdp_set_attr_connection_type(sdp_p, level, cap_num, inst_num, type);
}
uint32_t ccsdpAttrGetSetupRole(CCSDP_H) {
    REMOTE_OR(0)
    return in_range(sdp_get_attr_setup_role(sdp_p, level, cap_num, inst_num), 1, 4);
}
sdp_result_code_e ccsdpAttrSetSetupRole(CCSDP_H, uint32_t role) {
    LOCAL_OR_5
    return sdp_set_attr_setup_role(sdp_p, level, cap_num, inst_num, role);
}
sdp_image_attribute_t ccsdpGetImageAttribute(void *sdp_handle, uint16_t level) {
    sdp_image_attribute_t result;
    memset(&result, 0, sizeof result);
    sdp_description_t *sdp_p = remote_of(sdp_handle);
    if (sdp_p == nullptr) return result;
    uint16_t total = 0;
    if (sdp_get_total_attrs(sdp_p, level, 0, &total) != SDP_SUCCESS) return result;
    for (uint16_t i = 1; i <= total; ++i) {
        sdp_attr_e type;
        uint16_t inst;
        if (sdp_get_attr_type(sdp_p, level, 0, i, &type, &inst) != SDP_SUCCESS) break;
        if (type == SDP_ATTR_IMAGEATTR) result = sdp_attr_get_image_attr(sdp_p, level, 0, inst);
    }
    return result;
}
sdp_result_code_e ccsdpSetImageAttribute(CCSDP_H, sdp_image_attribute_t image_attr) {
    LOCAL_OR_5
    return sdp_attr_set_image_attr(sdp_p, level, cap_num, inst_num, image_attr);
}
sdp_result_code_e ccsdpSetBandwidth(void *sdp_handle, uint16_t level, uint16_t inst_num, sdp_bw_modifier_e modifier, int32_t value) {
    LOCAL_OR_5
    return sdp_set_bw(sdp_p, level, inst_num, modifier, value);
}
sdp_result_code_e ccsdpAddNewBandwidthLine(void *sdp_handle, uint16_t level, sdp_bw_modifier_e modifier, uint16_t *inst_num) {
    if (inst_num) *inst_num = 0;
    LOCAL_OR_5
    return sdp_add_new_bw_line(sdp_p, level, modifier, inst_num);
}
int32_t ccsdpGetBandwidthValue(void *sdp_handle, uint16_t level, uint16_t inst_num) {
    REMOTE_OR(SDP_INVALID_VALUE)
    return sdp_get_bw_value(sdp_p, level, inst_num);
}
int32_t ccsdpGetBandwidthModifier(void *sdp_handle, uint16_t level, uint16_t inst_num) {
    REMOTE_OR(SDP_INVALID_VALUE)
    return sdp_get_bw_modifier(sdp_p, level, inst_num);
}
int32_t ccsdpGetAdjustedBandwidth(int32_t modifier, int32_t value) {
    // AS and CT carry kbit/s, TIAS bit/s. More bit/s than 32 bits hold is more than any budget:
    // it saturates, never wraps.
    if (modifier != SDP_BW_MODIFIER_AS && modifier != SDP_BW_MODIFIER_CT) return value;
    const int64_t bps = static_cast<int64_t>(value) * 1000;
    if (bps >= SDP_MAX_BW_VALUE) return SDP_MAX_BW_VALUE;
    if (bps < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(bps);
}
const char *ccsdpAttrGetFmtpParamSets(CCSDP_H) {
    REMOTE_OR(nullptr)
    return sdp_attr_get_fmtp_param_sets(sdp_p, level, cap_num, inst_num);
}
const char *ccsdpAttrGetFmtpProfileLevelId(CCSDP_H) {
    REMOTE_OR(nullptr)
    return sdp_attr_get_fmtp_profile_id(sdp_p, level, cap_num, inst_num);
}
#define CC_GET_OUT(wrapper, lib, type)                              \
    sdp_result_code_e wrapper(CCSDP_H, type *val) {                 \
        REMOTE_OR(SDP_INVALID_PARAMETER)                            \
        return lib(sdp_p, level, cap_num, inst_num, val);           \
    }
CC_GET_OUT(ccsdpAttrGetFmtpPackMode, sdp_attr_get_fmtp_pack_mode, uint16_t)
CC_GET_OUT(ccsdpAttrGetFmtpLevelAsymmetryAllowed, sdp_attr_get_fmtp_level_asymmetry_allowed, uint16_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxMbps, sdp_attr_get_fmtp_max_mbps, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxFs, sdp_attr_get_fmtp_max_fs, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxCpb, sdp_attr_get_fmtp_max_cpb, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxDpb, sdp_attr_get_fmtp_max_dpb, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxBr, sdp_attr_get_fmtp_max_br, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxFps, sdp_attr_get_fmtp_max_fps, uint32_t)
CC_GET_OUT(ccsdpAttrGetFmtpMaxRcmdNaluSize, sdp_attr_get_fmtp_max_rcmd_nalu_size, uint32_t)
#define CC_SET(wrapper, lib, type)                                  \
    sdp_result_code_e wrapper(CCSDP_H, type v) {                    \
        LOCAL_OR_5                                                  \
        return lib(sdp_p, level, cap_num, inst_num, v);             \
    }
CC_SET(ccsdpAttrSetFmtpPayloadType, sdp_attr_set_fmtp_payload_type, uint16_t)
CC_SET(ccsdpAttrSetFmtpPackMode, sdp_attr_set_fmtp_pack_mode, uint16_t)
CC_SET(ccsdpAttrSetFmtpLevelAsymmetryAllowed, sdp_attr_set_fmtp_level_asymmetry_allowed, uint16_t)
CC_SET(ccsdpAttrSetFmtpProfileLevelId, sdp_attr_set_fmtp_profile_level_id, const char *)
CC_SET(ccsdpAttrSetFmtpParameterSets, sdp_attr_set_fmtp_parameter_sets, const char *)
CC_SET(ccsdpAttrSetFmtpMaxMbps, sdp_attr_set_fmtp_max_mbps, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxFs, sdp_attr_set_fmtp_max_fs, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxCpb, sdp_attr_set_fmtp_max_cpb, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxDbp, sdp_attr_set_fmtp_max_dpb, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxBr, sdp_attr_set_fmtp_max_br, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxFps, sdp_attr_set_fmtp_max_fps, uint32_t)
CC_SET(ccsdpAttrSetFmtpMaxRcmdNaluSize, sdp_attr_set_fmtp_max_rcmd_nalu_size, uint32_t)
CC_SET(ccsdpAttrSetFmtpQcif, sdp_attr_set_fmtp_qcif, uint16_t)
CC_SET(ccsdpAttrSetFmtpSqcif, sdp_attr_set_fmtp_sqcif, uint16_t)
