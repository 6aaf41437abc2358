#pragma once
// Actions on calls. Each posts one feature request to the stack's application task and
// returns 0 when it was posted, -1 when it was refused or could not be posted; the outcome
// arrives later as call events. "vp" is the video preference (cc_sdp_direction_t; 4 none).
// Callable from any thread of the program.
//
// A call handle is made with CCAPI_Device_CreateCall or CCAPI_Line_CreateCall; the call's
// session exists once the first call event for it has come.

#include "sipstack/ccapp/ccapi_types.h"

/// Dials the digits (a text of digits, '*', '#' and '+' is a directory number; anything else
/// a URI, completed with the configured domain when it has none; "DIAL" dials what was collected).
int CCAPI_Call_originateCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* digits);
/// Dials a URI as given (-1 for an empty one).
int CCAPI_Call_originateUriCall(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* uri);
int CCAPI_Call_abbreviatedDial(cc_call_handle_t handle, cc_sdp_direction_t vp, unsigned int speed_dial_index);
int CCAPI_Call_dialVoicemail(cc_call_handle_t handle);
/// The dialled character '0'-'9', '*', '#', 'A'-'D'.
int CCAPI_Call_sendDigit(cc_call_handle_t handle, cc_digit_t digit);
int CCAPI_Call_backspace(cc_call_handle_t handle);
int CCAPI_Call_answerCall(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_redial(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_hold(cc_call_handle_t handle, cc_hold_reason_t reason);
int CCAPI_Call_resume(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_endCall(cc_call_handle_t handle);
/// Ends the consultation leg of a transfer or conference (-1 for any other call).
int CCAPI_Call_endConsultativeCall(cc_call_handle_t handle);
int CCAPI_Call_transferStart(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_transferComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp);
int CCAPI_Call_directTransfer(cc_call_handle_t handle, cc_call_handle_t target);
int CCAPI_Call_cancelTransferOrConferenceFeature(cc_call_handle_t handle);
int CCAPI_Call_conferenceStart(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_conferenceComplete(cc_call_handle_t handle, cc_call_handle_t target, cc_sdp_direction_t vp);
int CCAPI_Call_joinAcrossLine(cc_call_handle_t handle, cc_call_handle_t target);
int CCAPI_Call_initiateMeetMeConference(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_conferenceList(cc_call_handle_t handle);
int CCAPI_Call_removeLastConfParticipant(cc_call_handle_t handle);
int CCAPI_Call_callPark(cc_call_handle_t handle);
int CCAPI_Call_directedCallPark(cc_call_handle_t handle, const char* park_slot);
int CCAPI_Call_callPickup(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_groupCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_otherCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_blfCallPickup(cc_call_handle_t handle, cc_sdp_direction_t vp, const char* target);
int CCAPI_Call_barge(cc_call_handle_t handle);
int CCAPI_Call_conferenceBarge(cc_call_handle_t handle, cc_sdp_direction_t vp);
int CCAPI_Call_startRecord(cc_call_handle_t handle);
int CCAPI_Call_stopRecord(cc_call_handle_t handle);
int CCAPI_Call_invokeMCID(cc_call_handle_t handle);
int CCAPI_Call_callback(cc_call_handle_t handle);
int CCAPI_Call_invokeWAMB(cc_call_handle_t handle);
int CCAPI_Call_immediateDivert(cc_call_handle_t handle);
int CCAPI_Call_initiateCallForwardAll(cc_call_handle_t handle);
/// Calls the intercom line of the handle with its configured intercom code.
int CCAPI_Call_intercom(cc_call_handle_t handle);
int CCAPI_Call_updateVideoCapability(cc_call_handle_t handle, cc_sdp_direction_t vp);
/// Reason 1: bandwidth update of the capability; 2: general capability update; else -1.
int CCAPI_Call_renegotiateMediaCapability(cc_call_handle_t handle, int reason, int cap_index);
int CCAPI_Call_mlppStart(cc_call_handle_t handle);
/// Precedence index 0-4 (else -1).
int CCAPI_Call_mlppLevel(cc_call_handle_t handle, int precedence_index);
/// "user password" (blank-separated) for a challenged precedence call; never logged.
int CCAPI_Call_mlppAuthInfo(cc_call_handle_t handle, const char* text);
/// A SIP INFO on the call (sent only while it is connected); always 0.
int CCAPI_Call_sendInfo(cc_call_handle_t handle, const char* info_package, const char* content_type,
                        const char* body);
/// Records the mute states in the stack's record of the call; always 0.
int CCAPI_Call_storeAudioMute(cc_call_handle_t handle, boolean mute);
int CCAPI_Call_storeVideoMute(cc_call_handle_t handle, boolean mute);
/// The line of a call handle (bits 16-27).
cc_lineid_t CCAPI_Call_getLine(cc_call_handle_t handle);
/// Asks the conference server to drop a participant (true when posted).
boolean CCAPI_Call_removeConfParticipant(cc_call_handle_t handle, cc_participant_ref_t participant);

/// A new snapshot (count 1) of the call's record, or null when the stack has none.
cc_callinfo_ref_t CCAPI_Call_getCallInfo(cc_call_handle_t handle);
void CCAPI_Call_retainCallInfo(cc_callinfo_ref_t ref);
void CCAPI_Call_releaseCallInfo(cc_callinfo_ref_t ref);
