#pragma once
// Remote-call-control requests: the request kinds, the request record and the dispatcher
// that recognises a request element and runs its reader.
//
// The call-control server drives the phone with REFERs whose body is an
// "x-kestrava-remotecc-request" holding one request element ("holdreq", "initiatecallreq",
// ...). The record holds one sub-record per request kind side by side; the dispatcher fills
// the sub-record of each recognised request element from the whole body and sets the
// request type to that of the last one recognised.

#include <cstdint>

#include "sipstack/common/sll_lite.h"
#include "sipstack/src-common/ccxml_rcc_call_request.h"
#include "sipstack/src-common/ccxml_rcc_line_request.h"
#include "sipstack/src-common/ccxml_rcc_message.h"

/// The kind of a remote-call-control request, named by its request element.
typedef enum {
  RCC_SOFTKEY_EVENT_MSG = 0,      // "softkeyeventmsg" received
  RCC_INITIATE_CALL_REQ = 1,      // "initiatecallreq"; also a received "optionsind"
  RCC_MONITOR_CALL_REQ = 2,       // "monitorcallreq"
  RCC_DIAL_CALL_REQ = 3,          // "dialcallreq"
  RCC_DIAL_DTMF_REQ = 4,          // "dialdtmfreq"
  RCC_ANSWER_CALL_REQ = 5,        // "answercallreq"
  RCC_DISCONNECT_CALL_REQ = 6,    // "disconnectcallreq"
  RCC_TRANSFER_SETUP_REQ = 7,     // "transfersetupreq"
  RCC_TRANSFER_COMPLETE_REQ = 8,  // "transfercompletereq"
  RCC_CONF_SETUP_REQ = 9,         // "conferencesetupreq"
  RCC_CONF_COMPLETE_REQ = 10,     // "conferencecompletereq"
  RCC_HOLD_REQ = 11,              // "holdreq"
  RCC_HOLD_RETRIEVE_REQ = 12,     // "holdretrievereq"
  RCC_DATA_PASSTHROUGH_REQ = 13,  // "datapassthroughreq", received and sent
  RCC_CFWDALL_UPDATE = 14,        // "cfwdallupdate"
  RCC_LINEKEY_EVENT_MSG = 15,     // "linekeyeventmsg", received and sent
  RCC_STATUSLINE_UPDATE_REQ = 16,      // "statuslineupdatereq"
  RCC_SET_IDLE_STATUS_PROMPT_REQ = 17,  // "setidlestatuspromptreq"
  RCC_PLAY_TONE_REQ = 18,         // "playtonereq"
  RCC_STOP_TONE_REQ = 19,         // "stoptonereq"
  RCC_SELECT_REQ = 20,            // "selectreq"
  RCC_SOFTKEY_EVENT_MSG_SENT = 21,  // "softkeyeventmsg" written by the phone
  RCC_PRIVACY_REQ = 23,           // "privacyreq"
  RCC_LINE_RINGER_SET_REQ = 24,   // "lineringersetreq"
  RCC_HOLD_REVERSION_REQ = 25,    // "holdreversionreq"
  RCC_LAMP_CONTROL_REQ = 26,      // "lampcontrolreq"
  RCC_HLOG_UPDATE = 27,           // "hlogupdate"
  RCC_PARK_REQ = 28,              // "parkreq"
  RCC_DND_REQ = 29,               // the do-not-disturb toggle; never decoded
  RCC_DND_UPDATE = 30,            // "dndupdate"
  RCC_TALKBACK_REQ = 31,          // "talkbackreq"
  RCC_LINEKEY_UPDATE = 32,        // "linekeyupdate"
  RCC_BULK_REGISTER_REQ = 33,     // "bulkregisterreq"
  RCC_OPTIONS_IND = 34,           // "optionsind" written by the phone
  RCC_BULK_UPDATE = 35,           // "bulkupdate"
  RCC_JOIN_REQ = 36,              // "joinreq"
  RCC_NOTIFY_REQ = 37,            // "notifyreq"
  RCC_PICKUP_REQ = 38,            // "pickupreq"
  RCC_RECORD_REQ = 39,            // "recordreq"
  RCC_MONITOR_UPDATE_REQ = 40,    // "monitorupdatecallreq"
  RCC_DIGIT_CODE_REQ = 41,        // "digitcodereq"
  RCC_MAX_REQUEST = 42
} rcc_request_type_t;

/// A remote-call-control request (type 3). Zeroed before decoding.
typedef struct rcc_request_rec_t {
  slist_lite_rec_t bulkupdate_list;  // rcc_bulkupdate_node_t, released by free_event_data
  rcc_initcallreq_t initcallreq;
  rcc_monitorcallreq_t monitorcallreq;
  rcc_dialcallreq_t dialcallreq;
  rcc_dialdtmfreq_t dialdtmfreq;
  rcc_dialogreq_t answercallreq;
  rcc_dialogreq_t disconnectcallreq;
  rcc_transfersetupreq_t transfersetupreq;
  rcc_completereq_t transfercompletereq;
  rcc_confsetupreq_t conferencesetupreq;
  rcc_completereq_t conferencecompletereq;
  rcc_dialogreq_t holdreq;
  rcc_dialogreq_t holdretrievereq;
  rcc_datapassthroughreq_t datapassthroughreq;
  rcc_cfwdallupdate_t cfwdallupdate;
  rcc_linekeyeventmsg_t linekeyeventmsg;
  rcc_statuslineupdatereq_t statuslineupdatereq;
  rcc_setidlestatuspromptreq_t setidlestatuspromptreq;
  rcc_playtonereq_t playtonereq;
  rcc_stoptonereq_t stoptonereq;
  rcc_selectreq_t selectreq;
  rcc_joinreq_t joinreq;
  rcc_privacyreq_t privacyreq;
  rcc_softkeyeventmsg_t softkeyeventmsg;
  rcc_lineringersetreq_t lineringersetreq;
  rcc_holdreversionreq_t holdreversionreq;
  rcc_lampcontrolreq_t lampcontrolreq;
  rcc_hlogupdate_t hlogupdate;
  rcc_dialogreq_t parkreq;
  rcc_dialogreq_t talkbackreq;
  rcc_linekeyupdate_t linekeyupdate;
  rcc_dndupdate_t dndupdate;
  rcc_bulkregisterreq_t bulkregisterreq;
  rcc_optionsind_t optionsind;
  rcc_bulkupdate_contact_t bulkupdate;  // the working contact of a bulk update
  rcc_notifyreq_t notifyreq;
  rcc_dialogreq_t recordreq;
  rcc_pickupreq_t pickupreq;
  rcc_monitorupdatereq_t monitorupdatecallreq;
  rcc_digitcodereq_t digitcodereq;
  // Filled by the remote-call-control application and the REFER sender; left 0 by decoding.
  uint16_t line;
  uint16_t call_id;
  int32_t rcc_request_type;  // rcc_request_type_t
  // The calls the subscription manager resolves from the consultation and join dialogs;
  // left 0 by decoding.
  uint16_t consult_call_id;
  uint16_t join_call_id;
} rcc_request_rec_t;

/// Runs the reader of each request element among `first` and its following siblings; `first`
/// is the root's first child element. 1, or 0 when a bulk-update contact node cannot be
/// allocated.
int parse_rcc_request(struct _xmlNode* first, struct _xmlDoc* doc, rcc_request_rec_t* req);
