#pragma once
// The conference roster: the participants of a conference hosted by the call-control server,
// decoded from the conference-information XML (RFC 4575) the server sends in SIP INFO.
// Records are changed on "CCAPP Task"; the API reads snapshot and call-log copies.

#include "sipstack/ccapp/ccapi_call_log.h"

struct ccapp_session_record_t;

void conf_roster_init_call_conference(ccapp_conf_roster_t* roster);
void conf_roster_copy_call_conference(ccapp_conf_roster_t* destination, const ccapp_conf_roster_t* source);
void conf_roster_free_call_conference(ccapp_conf_roster_t* roster);
/// Decodes a body into the (empty) roster. Only a document whose root element is
/// "conference-info" is decoded; true when it was one. libxml2 reads it without network
/// access, entity expansion or DTD loading.
boolean decodeInfoXML(const char* body, int length, ccapp_conf_roster_t* roster);
/// Merges the live roster's connected participants into the call log's roster.
void conf_roster_log_connected_participants(ccapp_session_record_t* session);
void print_conference_list_participants(const ccapp_conf_roster_t* roster);
/// The participant with that id, or null.
ccapp_conf_participant_t* conf_roster_find(const ccapp_conf_roster_t* roster, const char* participant_id);
