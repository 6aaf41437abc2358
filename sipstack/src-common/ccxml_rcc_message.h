#pragma once
// Remote-call-control messages the stack sends and responses it receives.
//
// Sent under the root "x-kestrava-remotecc-request": the options indication that advertises
// the phone's remote-control capabilities (in REGISTER), line-key events, softkey events and
// data pass-through requests. Sent under "x-kestrava-remotecc-response": the answer to a
// request the phone executed. Received: the server's responses to the phone's REFERs and its
// answer to the options indication. Every writer returns a new body text from ccAllocXML, or
// null; every field with text is written as an element even when it is empty.

#include <cstdint>

#include "sipstack/src-common/ccxml_rcc_line_request.h"

/// The usage block of one event package in the options indication.
typedef struct {
  char usage[64];
  char unot[16];  // unsolicited NOTIFY
  char sub[16];   // SUBSCRIBE
} rcc_options_usage_t;

/// The options indication, written with REGISTER (request type 34) and read when the
/// server sends one (request type 1).
typedef struct {
  int16_t max;  // "max" attribute of "combine"
  char status[16];
  char service_control[16];
  rcc_options_usage_t dialog1;  // first "dialog"
  rcc_options_usage_t dialog2;  // second "dialog"
  rcc_options_usage_t presence;
  char joinreq[16];
  char cfwdall_anyline[16];
  char bfcp[16];
  char coaching[16];
  char join_dxfer_policy[40];  // written only when not empty
  char oosalarm[16];
  char rpid_orig_called[16];  // read only
  char number[16];            // "x-kestrava-number", read only
  uint8_t mobility_refresh;   // 1 writes "mobile-connect-status-refresh", written only
} rcc_optionsind_t;

/// A remote-call-control response (type 4), written for an executed request and read from
/// the server's NOTIFY.
typedef struct {
  int16_t code;
  char reason[128];
  int32_t applicationid;
  uint32_t transactionid;
  int32_t stationsequence;  // stationSequence
  int16_t displaypriority;
  int16_t appinstance;
  int16_t linenumber;
  uint32_t routingid;
  uint32_t confid;
  char callid[128];
  int16_t max;
  char status[16];
  char service_control[16];
  char dialog_usage[64];
  char dialog_unot[12];
  char dialog_sub[12];
  char presence_usage[64];
  char presence_unot[12];
  char presence_sub[12];
} rcc_response_t;

/// Markers of the server's answer to the options indication: each holds "unot" when the
/// server answered that usage with an unsolicited-NOTIFY element, else it is empty.
enum {
  RCC_OPTIONSIND_MARKER_LAST = 0,        // the last "unot" seen anywhere
  RCC_OPTIONSIND_MARKER_HOOK_STATUS = 1,  // dialog usage "hook status"
  RCC_OPTIONSIND_MARKER_SHARED_LINE = 2,  // dialog usage "shared line"
  RCC_OPTIONSIND_MARKER_BLF_SPEED_DIAL = 3,  // presence usage "blf speed dial"
  RCC_OPTIONSIND_MARKER_COUNT = 4
};

/// The server's answer to the options indication (type 4 from the options-indication kind).
typedef struct {
  char markers[RCC_OPTIONSIND_MARKER_COUNT][16];
  uint8_t bfcp;     // a "bfcp" element occurs
  uint8_t b2bconf;  // a "b2bconf" element occurs
  rcc_response_t response;
} rcc_optionsind_resp_t;

// Writers.
char* frame_rcc_options_ind(const rcc_optionsind_t* options);
char* frame_rcc_linekey_event_msg(const rcc_linekeyeventmsg_t* event);
char* frame_rcc_datapassthrough_req(const rcc_datapassthroughreq_t* request);
char* frame_rcc_softkey_event_msg(const rcc_softkeyeventmsg_t* event);
/// The response writer (type 4); logs its failures with the event type 4.
char* frame_rcc_response(const rcc_response_t* response);

// Readers.
void parse_rcc_req_optionsind(struct _xmlNode* start, struct _xmlDoc* doc, rcc_optionsind_t* options);
void parse_rcc_response(struct _xmlNode* root, struct _xmlDoc* doc, rcc_response_t* response);
void parse_rcc_resp_optionsind(struct _xmlNode* root, struct _xmlDoc* doc, rcc_optionsind_resp_t* response);
