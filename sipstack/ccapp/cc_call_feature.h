#pragma once
// The feature layer under the call API: cc_invokeFeature builds and posts one feature request
// (CCAPP_INVOKE_FEATURE) to the application task; each CC_CallFeature_* function fixes the
// feature id, its default video preference and its data text. Runs on the caller's thread.
// Results: 0 posted, -1 refused or not posted.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

/// Optional input of a request: the parameter of features 99 and 100 and a text for the log.
typedef struct {
  int32_t int_param;
  const char* info;
} cc_feature_data_param_t;

int cc_invokeFeature(uint32_t feature_id, cc_call_handle_t handle, uint32_t video_pref, const char* data,
                     const cc_feature_data_param_t* feature_data, uint32_t dialed_type);
cc_call_handle_t cc_createCallHandle(uint16_t line, uint16_t call_id);
void cc_getLineIdAndCallId(uint16_t* line, uint16_t* call_id);
/// A new call handle on the line (0 or 255: the first line with room), or 0.
cc_call_handle_t CC_createCall(uint16_t line);
/// Posts CCAPP_SEND_INFO with copies of the three texts (a failed post is only logged).
int CC_Info_sendInfo(cc_call_handle_t handle, const char* info_package, const char* content_type, const char* body);

int CC_CallFeature_originateCall(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_dial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type);
int CC_CallFeature_answerCall(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_terminateCall(cc_call_handle_t handle);
int CC_CallFeature_holdCall(cc_call_handle_t handle, int reason);
int CC_CallFeature_resume(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_redial(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_sendDigit(cc_call_handle_t handle, char digit);
int CC_CallFeature_backSpace(cc_call_handle_t handle);
int CC_CallFeature_speedDial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type);
int CC_CallFeature_abbreviateDial(cc_call_handle_t handle, uint32_t vp, const char* number, uint32_t dialed_type);
int CC_CallFeature_callForwardAll(cc_call_handle_t handle);
int CC_CallFeature_endConsultativeCall(cc_call_handle_t handle);
int CC_CallFeature_transfer(cc_call_handle_t handle, cc_call_handle_t target, uint32_t vp);
int CC_CallFeature_directTransfer(cc_call_handle_t handle, cc_call_handle_t target);
int CC_CallFeature_conference(cc_call_handle_t handle, boolean local, cc_call_handle_t target, uint32_t vp);
int CC_CallFeature_joinAcrossLine(cc_call_handle_t handle, cc_call_handle_t target);
int CC_CallFeature_cancelXfrerCnf(cc_call_handle_t handle);
int CC_CallFeature_b2bJoin(cc_call_handle_t handle);
int CC_CallFeature_meetmeConference(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_confList(cc_call_handle_t handle);
int CC_CallFeature_removeLastConfParticipant(cc_call_handle_t handle);
int CC_CallFeature_select(cc_call_handle_t handle);
int CC_CallFeature_callPark(cc_call_handle_t handle);
int CC_CallFeature_directedCallPark(cc_call_handle_t handle, const char* park_slot);
int CC_CallFeature_callPickup(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_groupCallPickup(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_otherCallPickup(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_blfCallPickup(cc_call_handle_t handle, uint32_t vp, const char* target);
int CC_CallFeature_barge(cc_call_handle_t handle);
int CC_CallFeature_cBarge(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_callRecord(cc_call_handle_t handle);
int CC_CallFeature_stopRecord(cc_call_handle_t handle);
int CC_CallFeature_mcid(cc_call_handle_t handle);
int CC_CallFeature_callBack(cc_call_handle_t handle);
int CC_CallFeature_wamb(cc_call_handle_t handle);
int CC_CallFeature_iDivert(cc_call_handle_t handle);
int CC_CallFeature_interCom(cc_call_handle_t handle, const char* code);
int CC_CallFeature_updateCallMediaCapability(cc_call_handle_t handle, uint32_t vp);
int CC_CallFeature_updateCallMediaBandwidth(cc_call_handle_t handle, int cap_index, int bandwidth);
int CC_CallFeature_generalUpdateCallMediaCapability(cc_call_handle_t handle, int reason, int cap_index);
int CC_CallFeature_MLPP_start(cc_call_handle_t handle);
int CC_CallFeature_MLPP_level(cc_call_handle_t handle, uint32_t feature_id);
int CC_CallFeature_Auth_Info(cc_call_handle_t handle, const char* text);
cc_call_handle_t CC_CallFeature_getConnectedCall();
int CC_CallFeature_speaker(cc_call_handle_t handle, int value);
int CC_CallFeature_mute(cc_call_handle_t handle, int value);

/// The dial string the way the call API sends it: the configured default domain added to a
/// text that is not a plain number ("%s@%s"), or to a text that ends in '@'.
void updateDialString(const char* text, char* buffer, size_t size);
/// CC_DIALED_TYPE_DN for an absent text or one of digits, '*', '#' and '+'; else URI.
uint32_t ccapp_dialed_type_of(const char* text);
/// The one conference flag of the stack (1 while a conference started with
/// CCAPI_Call_conferenceStart waits for its completion).
int ccapp_conference_flag();
/// Sets the conference flag and returns its previous value.
int ccapp_conference_flag_exchange(int value);
/// Sets the flag for a conference started on the call.
void ccapp_conference_started(cc_call_handle_t handle);
/// The call ended: a conference it started can no longer complete, so its flag clears (a
/// later conference of another call would otherwise lose its target).
void ccapp_conference_call_ended(cc_call_handle_t handle);
