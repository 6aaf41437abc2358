// Call-control SDP wrappers. A call's SDP handle points at its sdp_src_dest_pair_t: writing
// wrappers (Set, Add, Delete) act on the local description, reading wrappers (Get, Is, Does,
// Num) on the remote one. A wrapper whose description is absent answers without calling the
// library: SDP_INVALID_PARAMETER for writers, the value named per wrapper for readers.
#ifndef SIPSTACK_SDP_CCSDP_H
#define SIPSTACK_SDP_CCSDP_H

#include "sipstack/sdp/sdp.h"
#include "sipstack/sipstack/sdp_src_dest_pair.h"

#define CCSDP_H void *sdp_handle, uint16_t level, uint8_t cap_num, uint16_t inst_num

sdp_result_code_e ccsdpAddNewAttr(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t *inst_num);
bool ccsdpIsAttrAdded(CCSDP_H, sdp_attr_e attr_type);
sdp_result_code_e ccsdpDeleteThisLocalAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_result_code_e ccsdpDeleteThisRemoteAttrInstInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
uint16_t ccsdpGetNumOfInstOfAttrInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type);
uint16_t ccsdpGetNumOfInstOfAttrInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type);
sdp_result_code_e ccsdpFindThisLocalAttrInstInRemoteSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_result_code_e ccsdpFindThisRemoteAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
sdp_result_code_e ccsdpDeleteThisRemoteAttrInstInLocalSdp(void *sdp_handle, uint16_t level, uint8_t cap_num, sdp_attr_e attr_type, uint16_t inst_num);
bool ccsdpIsAttrRtcpMuxPresent(CCSDP_H);
bool ccsdpIsAttrRtcpRSizePresent(CCSDP_H);
uint32_t ccsdpAttrGetUserid(CCSDP_H);
sdp_result_code_e ccsdpAttrSetUserid(CCSDP_H, uint32_t userid);
uint32_t ccsdpAttrGetConfid(CCSDP_H);
sdp_result_code_e ccsdpAttrSetConfid(CCSDP_H, uint32_t confid);
uint32_t ccsdpAttrGetLabelValueNumeric(CCSDP_H);
sdp_result_code_e ccsdpAttrSetLabelValueNumeric(CCSDP_H, uint32_t value);
sdp_result_code_e ccsdpAttrGetRtcpFeedbackCombined(CCSDP_H, uint32_t *flags);
uint32_t ccsdpAttrGetRtcpFeedbackCcm(CCSDP_H, uint32_t *smaxpr, uint16_t *count, uint16_t *list, uint16_t capacity);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackCcm(CCSDP_H, uint32_t type, uint32_t smaxpr, uint16_t count, const uint16_t *list);
uint32_t ccsdpAttrGetRtcpFeedbackTrrInt(CCSDP_H);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackTrrInt(CCSDP_H, int32_t interval);
uint32_t ccsdpAttrGetRtcpFeedbackNack(CCSDP_H, char *app, uint16_t app_size);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackNack(CCSDP_H, uint32_t type, const char *app);
uint32_t ccsdpAttrGetRtcpFeedbackAck(CCSDP_H, char *app, uint16_t app_size);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackAck(CCSDP_H, uint32_t type, const char *app);
uint32_t ccsdpAttrGetRtcpFeedbackMsgType(CCSDP_H);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackMsgType(CCSDP_H, uint32_t type);
uint16_t ccsdpAttrGetRtcpFeedbackPayload(CCSDP_H);
sdp_result_code_e ccsdpAttrSetRtcpFeedbackPayload(CCSDP_H, uint16_t payload);
uint16_t ccsdpAttrGetFlooridValue(CCSDP_H);
sdp_result_code_e ccsdpAttrSetFlooridValue(CCSDP_H, uint16_t floor_id);
uint16_t ccsdpAttrGetFlooridNumAssocMediaStream(CCSDP_H);
uint16_t ccsdpAttrGetFlooridMediaStream(CCSDP_H, uint16_t index);
sdp_result_code_e ccsdpAttrAddFlooridMediaStream(CCSDP_H, uint16_t label);
bool ccsdpAttrDoesFlooridHaveAssocMediaStream(CCSDP_H);
sdp_result_code_e ccsdpAttrSetFlooridAssocMediaStream(CCSDP_H, bool flag);
uint16_t ccsdpAttrGetFloorctrlNumFloorctrlRole(CCSDP_H);
uint32_t ccsdpAttrGetFloorctrlRole(CCSDP_H, uint16_t index);
sdp_result_code_e ccsdpAttrAddFloorctrlRole(CCSDP_H, uint32_t role);
uint16_t ccsdpAttrGetContentNumContentType(CCSDP_H);
uint32_t ccsdpAttrGetContentType(CCSDP_H, uint16_t index);
sdp_result_code_e ccsdpAttrAddContentType(CCSDP_H, uint32_t type);
uint32_t ccsdpAttrGetConnectionType(CCSDP_H);
sdp_result_code_e ccsdpAttrSetConnectionType(CCSDP_H, uint32_t type);
uint32_t ccsdpAttrGetSetupRole(CCSDP_H);
sdp_result_code_e ccsdpAttrSetSetupRole(CCSDP_H, uint32_t role);
sdp_image_attribute_t ccsdpGetImageAttribute(void *sdp_handle, uint16_t level);
sdp_result_code_e ccsdpSetImageAttribute(CCSDP_H, sdp_image_attribute_t image_attr);
sdp_result_code_e ccsdpSetBandwidth(void *sdp_handle, uint16_t level, uint16_t inst_num, sdp_bw_modifier_e modifier, int32_t value);
sdp_result_code_e ccsdpAddNewBandwidthLine(void *sdp_handle, uint16_t level, sdp_bw_modifier_e modifier, uint16_t *inst_num);
// Both answer -2 (absent) when there is no remote description, as their callers expect.
int32_t ccsdpGetBandwidthValue(void *sdp_handle, uint16_t level, uint16_t inst_num);
int32_t ccsdpGetBandwidthModifier(void *sdp_handle, uint16_t level, uint16_t inst_num);
// The value of a b= line of this modifier in bit/s; SDP_MAX_BW_VALUE ("more than any budget")
// where the product does not fit 32 bits.
int32_t ccsdpGetAdjustedBandwidth(int32_t modifier, int32_t value);
const char *ccsdpAttrGetFmtpParamSets(CCSDP_H);
const char *ccsdpAttrGetFmtpProfileLevelId(CCSDP_H);
sdp_result_code_e ccsdpAttrGetFmtpPackMode(CCSDP_H, uint16_t *val);
sdp_result_code_e ccsdpAttrGetFmtpLevelAsymmetryAllowed(CCSDP_H, uint16_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxMbps(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxFs(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxCpb(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxDpb(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxBr(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxFps(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrGetFmtpMaxRcmdNaluSize(CCSDP_H, uint32_t *val);
sdp_result_code_e ccsdpAttrSetFmtpPayloadType(CCSDP_H, uint16_t payload_type);
sdp_result_code_e ccsdpAttrSetFmtpPackMode(CCSDP_H, uint16_t pack_mode);
sdp_result_code_e ccsdpAttrSetFmtpLevelAsymmetryAllowed(CCSDP_H, uint16_t v);
sdp_result_code_e ccsdpAttrSetFmtpProfileLevelId(CCSDP_H, const char *profile_level_id);
sdp_result_code_e ccsdpAttrSetFmtpParameterSets(CCSDP_H, const char *parameter_sets);
sdp_result_code_e ccsdpAttrSetFmtpMaxMbps(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxFs(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxCpb(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxDbp(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxBr(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxFps(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpMaxRcmdNaluSize(CCSDP_H, uint32_t v);
sdp_result_code_e ccsdpAttrSetFmtpQcif(CCSDP_H, uint16_t v);
sdp_result_code_e ccsdpAttrSetFmtpSqcif(CCSDP_H, uint16_t v);

#undef CCSDP_H
#endif
