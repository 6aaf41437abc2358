#pragma once
// Getters over a call snapshot (CCAPI_Call_getCallInfo, or the snapshot of a call event).
// A getter given a null, unknown or released snapshot returns its default and logs
// "SNAPSHOT-failed"; texts point into the snapshot and are valid while the caller holds it.
// The conference functions read the snapshot's roster (empty results for a call that is not
// a conference).

#include "sipstack/ccapp/ccapi_types.h"

cc_lineid_t CCAPI_CallInfo_getLine(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getCallInstance(cc_callinfo_ref_t ref);
cc_call_state_t CCAPI_CallInfo_getCallState(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getCallAttr(cc_callinfo_ref_t ref);
cc_call_type_t CCAPI_CallInfo_getCallType(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getPrivacy(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getSecurity(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getPolicy(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_isCallSelected(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_getSelectionStatus(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCallingPartyName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCallingPartyNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCallingPartyUri(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCalledPartyName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCalledPartyNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getCalledPartyUri(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getCalledPartyNameStringId(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getAlternateNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getOriginalCalledPartyName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getOriginalCalledPartyNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getOriginalCalledPartyUri(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getLastRedirectingPartyName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getLastRedirectingPartyNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getLastRedirectingPartyUri(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getPlacedCallPartyName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getPlacedCallPartyNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getPlacedCallPartyUri(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getHuntName(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getHuntNumber(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getStatus(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getStatusStringId(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getDisplayTimeout(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getDisplayPriority(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getGCID(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getParkSlot(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getOnhookReason(cc_callinfo_ref_t ref);
cc_sdp_direction_t CCAPI_CallInfo_getVideoDirection(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_isFarVideoIndicated(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_getIsConference(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_getRingerState(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getRingerMode(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_getIsRingOnce(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_isRecordingStarted(cc_callinfo_ref_t ref);
int CCAPI_CallInfo_getFACCMCDialMode(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getINFOPack(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getINFOType(cc_callinfo_ref_t ref);
const char* CCAPI_CallInfo_getINFOBody(cc_callinfo_ref_t ref);
/// The call-log record inside the snapshot (ccapi_call_log.h); valid while it is held.
cc_calllog_ref_t CCAPI_CallInfo_getCallLogRef(cc_callinfo_ref_t ref);
/// Capabilities 0-27 of the call in its state; false for any other index.
boolean CCAPI_CallInfo_hasCapability(cc_callinfo_ref_t ref, int capability);
/// Copies the 28 flags (0), or -1 for an unknown snapshot.
int CCAPI_CallInfo_getCapabilitySet(cc_callinfo_ref_t ref, int capabilities[CCAPI_CALL_CAP_MAX]);
/// Whether the program must play DTMF itself (no RFC 2833 nor KPML for the call).
boolean CCAPI_CallInfo_isAppDTMFNeeded(cc_callinfo_ref_t ref);
/// The mute flags stored in the live record of the call (false once it has ended).
boolean CCAPI_CallInfo_isAudioMuted(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_isVideoMuted(cc_callinfo_ref_t ref);

// The conference roster of the call (from the server's conference-info INFO).
void CCAPI_CallInfo_getConfParticipants(cc_callinfo_ref_t ref, cc_participant_ref_t participants[], int* count);
const char* CCAPI_CallInfo_getConfParticipantName(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
const char* CCAPI_CallInfo_getConfParticipantNumber(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
const char* CCAPI_CallInfo_getConfParticipantUri(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
/// 0 unknown, 1 dialing-out, 2 alerting, 3 connected, 4 on-hold, 5 disconnected.
int CCAPI_CallInfo_getConfParticipantStatus(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
/// cc_call_security_t of the participant's leg.
int CCAPI_CallInfo_getConfParticipantSecurity(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
cc_participant_ref_t CCAPI_CallInfo_getConfHostParticipant(cc_callinfo_ref_t ref);
cc_participant_ref_t CCAPI_CallInfo_getConfSelfParticipant(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_isConfHostParticipant(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
boolean CCAPI_CallInfo_isConfSelfParticipant(cc_callinfo_ref_t ref, cc_participant_ref_t participant);
uint16_t CCAPI_CallInfo_getConfParticipantMax(cc_callinfo_ref_t ref);
boolean CCAPI_CallInfo_selfHasRemoveConfParticipantCapability(cc_callinfo_ref_t ref);
