#pragma once
// Remote-call-control line, device and application requests: line keys, do-not-disturb,
// call forwarding, status line, lamps, ringer, bulk registration and bulk update, data
// pass-through and softkey events. The sub-records of the request record and their readers;
// the conventions are those of the call requests (ccxml_rcc_call_request.h).

#include <cstdint>

#include "sipstack/common/sll_lite.h"
#include "sipstack/src-common/ccxml_rcc_call_request.h"

typedef struct {
  int16_t linenumber;
  int16_t featureid;
  char featurelabel[64];
  char subscribeuserpart[128];
  char speeddial[64];
} rcc_linekeyupdate_t;

typedef struct {
  int32_t linekeyevent;  // linekeyEvent: 0 line, 1 speeddial, 2 privacy
  int32_t status;        // onOroff
  sip_dialog_ids_t dialogid;
  int16_t linekeynumber;
} rcc_linekeyeventmsg_t;

typedef struct {
  char state[16];
  char option[16];
} rcc_dndupdate_t;

typedef struct {
  int32_t linenumber;  // 1 unless the body names another line
  char fwdaddress[256];
  int32_t tovoicemail;  // onOroff
} rcc_cfwdallupdate_t;

typedef struct {
  char action[16];
  sip_dialog_ids_t dialogid;
  int16_t requesttype;
  char statustext[128];  // the body's characters as written, entities not replaced
  int16_t displaytimeout;
  int16_t priority;
  int16_t linenumber;
} rcc_statuslineupdatereq_t;

typedef struct {
  char idlePromptBOCQ[128];
} rcc_setidlestatuspromptreq_t;

typedef struct {
  int32_t status;  // rccLampStatus: 0 off, 1 on, 2 blink, 3 flash
} rcc_lampcontrolreq_t;

typedef struct {
  int32_t status;  // rccHlogStatus: 1 on, 0 off
} rcc_hlogupdate_t;

typedef struct {
  int32_t ringmode;  // rccRingMode: 0 default, 1 enable, 2 disable
  int16_t linenumber;
} rcc_lineringersetreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  char feature[256];
  int32_t status;  // 1 when a "status" element has text
} rcc_notifyreq_t;

/// Bulk registration: the "register" and "unregister" children of "contact" ("na" when
/// empty) and the attributes of the last "contact".
typedef struct {
  char reg[16];
  char unreg[16];
  int32_t line;
  int32_t low;
  int32_t high;
  int32_t all;  // trueOrfalse
} rcc_bulkregisterreq_t;

typedef struct {
  int32_t applicationid;
  uint32_t transactionid;
  int32_t stationsequence;  // stationSequence: 0 first, 1 more, 2 last
  int16_t displaypriority;
  int16_t appinstance;
  uint32_t routingid;
  uint32_t confid;
  // The "featuredata" text in a block from ccAllocXML that the receiver of the request keeps
  // (free_event_data does not release it); the shared empty string when the body has none,
  // null when the block could not be allocated.
  char* featuredata;
  uint16_t featuredata_len;  // the text's length modulo 65536
} rcc_datapassthroughreq_t;

typedef struct {
  int32_t invocationtype;  // softkeyInvokeType: 0 explicit, 1 implicit
  char userdata[32];
} rcc_softkey_eventdata_t;

typedef struct {
  char softkeyevent[256];  // the event name ("Park", "CallBack", "Select", ...)
  sip_dialog_ids_t dialogid;         // children of "dialogid"
  int16_t linenumber;
  int16_t participantnum;
  sip_dialog_ids_t consultdialogid;  // children of "consultdialogid"
  uint8_t state;                     // trueOrfalse
  sip_dialog_ids_t joindialogid;     // children of "joindialogid"
  rcc_softkey_eventdata_t eventdata;
  int16_t softkeyid;
  int16_t applicationid;
} rcc_softkeyeventmsg_t;

/// One contact of a bulk update. Counts are -1 when the body gives none.
typedef struct {
  int32_t line;
  int32_t high;
  int32_t low;
  int32_t all;
  int32_t mwi;  // yesOrno: 0 no, 1 yes, 2 other
  int32_t voice_msg_new;
  int32_t voice_msg_old;
  int32_t voice_msg_hp_new;
  int32_t voice_msg_hp_old;
  int32_t fax_msg_new;
  int32_t fax_msg_old;
  int32_t fax_msg_hp_new;
  int32_t fax_msg_hp_old;
  char fwdaddress[256];
  int32_t tovoicemail;
} rcc_bulkupdate_contact_t;

/// A node of the request record's bulk-update contact list, from zpr_malloc; the list
/// link comes first.
typedef struct {
  sll_lite_node_t link;
  rcc_bulkupdate_contact_t contact;
  uint8_t cfwdallupdate;  // the contact carried a "cfwdallupdate" element
} rcc_bulkupdate_node_t;

void parse_rcc_linekeyupdate(struct _xmlNode* start, struct _xmlDoc* doc, rcc_linekeyupdate_t* req);
void parse_rcc_linekeyeventmsg(struct _xmlNode* start, struct _xmlDoc* doc, rcc_linekeyeventmsg_t* req);
void parse_rcc_dndupdate(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dndupdate_t* req);
void parse_rcc_cfwdallupdate(struct _xmlNode* start, struct _xmlDoc* doc, rcc_cfwdallupdate_t* req);
void parse_rcc_statuslineupdatereq(struct _xmlNode* start, struct _xmlDoc* doc,
                                   rcc_statuslineupdatereq_t* req);
void parse_rcc_setidlestatuspromptreq(struct _xmlNode* start, struct _xmlDoc* doc,
                                      rcc_setidlestatuspromptreq_t* req);
void parse_rcc_lampcontrolreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_lampcontrolreq_t* req);
void parse_rcc_hlogupdatereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_hlogupdate_t* req);
void parse_rcc_lineringersetreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_lineringersetreq_t* req);
void parse_rcc_notifyreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_notifyreq_t* req);
void parse_rcc_req_bulkregistration(struct _xmlNode* start, struct _xmlDoc* doc, rcc_bulkregisterreq_t* req);
void parse_rcc_datapassthroughreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_datapassthroughreq_t* req);
void parse_rcc_softkeyeventmsg(struct _xmlNode* start, struct _xmlDoc* doc, rcc_softkeyeventmsg_t* req);

struct rcc_request_rec_t;

/// Reads the "contact" elements among `start` and its following siblings into nodes linked
/// at the tail of the request's bulk-update list, carrying the request's working contact
/// from one contact to the next. 1, or 0 when a node cannot be allocated (the nodes linked
/// so far stay on the list and go with the record).
int parse_bulkupdate_contactList(struct _xmlNode* start, struct _xmlDoc* doc, struct rcc_request_rec_t* req);
/// Reads one contact's content, walking from its first child element, into the working
/// contact; sets the flag when the contact carries a "cfwdallupdate" element.
void parse_each_bulkupdate_contact(struct _xmlNode* start, struct _xmlDoc* doc, struct rcc_request_rec_t* req,
                                   uint8_t* cfwdallupdate);
