#pragma once
// The call-log record a call carries (one in each call snapshot, CCAPI_CallInfo_getCallLogRef)
// and the conference roster inside it. The stack keeps the record current while the call
// runs; the program reads its copy and files the entry. Texts are the stack's reference-
// counted strings: never null, the empty string when unknown.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/sll_lite.h"
#include "sipstack/common/strlib.h"

/// One conference participant, in document order on the roster's list.
typedef struct ccapp_conf_participant_t {
  sll_lite_node_t link;
  string_t participantId;      // the SIP Call-ID of its call leg
  string_t participantName;    // display-text
  string_t participantUri;     // address part of the entity when it carries a number parameter
  string_t participantNumber;
  int32_t participantStatus;   // 0 unknown, 1 dialing-out, 2 alerting, 3 connected, 4 on-hold, 5 disconnected
  int32_t participantSecurity;  // cc_call_security_t
  string_t endpointUri;        // the user element's entity, whole
  boolean canRemoveOthers;
} ccapp_conf_participant_t;

typedef struct {
  uint32_t maxParticipantCount;
  uint32_t participantCount;
  string_t selfParticipantId;
  string_t hostParticipantId;
  slist_lite_rec_t participants;
} ccapp_conf_roster_t;

struct ccapp_call_log_rec_t {
  string_t localPartyName;
  string_t localPartyNumber;
  string_t localPartyUri;
  string_t remotePartyName[2];
  string_t remotePartyNumber[2];
  string_t remotePartyUri[2];
  string_t altPartyNumber[2];
  string_t huntPilotNumber;
  string_t huntPilotName;
  int32_t logDisposition;  // cc_log_disposition_t
  int32_t callState;       // cc_call_state_t seen last
  uint32_t startTime;      // seconds since 1970; 0 not started
  uint32_t duration;       // seconds
  ccapp_conf_roster_t conferenceRoster;  // every participant ever connected, once each
};

// The roster of a call-log record (null log: empty results).
void CCAPI_CallLog_getConfParticipants(cc_calllog_ref_t log, cc_participant_ref_t participants[], int* count);
const char* CCAPI_CallLog_getConfParticipantName(cc_calllog_ref_t log, cc_participant_ref_t participant);
const char* CCAPI_CallLog_getConfParticipantNumber(cc_calllog_ref_t log, cc_participant_ref_t participant);
const char* CCAPI_CallLog_getConfParticipantUri(cc_calllog_ref_t log, cc_participant_ref_t participant);
cc_participant_ref_t CCAPI_CallLog_getConfHostParticipant(cc_calllog_ref_t log);
cc_participant_ref_t CCAPI_CallLog_getConfSelfParticipant(cc_calllog_ref_t log);
boolean CCAPI_CallLog_isConfHostParticipant(cc_calllog_ref_t log, cc_participant_ref_t participant);
boolean CCAPI_CallLog_isConfSelfParticipant(cc_calllog_ref_t log, cc_participant_ref_t participant);
