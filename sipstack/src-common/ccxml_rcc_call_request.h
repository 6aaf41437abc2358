#pragma once
// Remote-call-control call requests: the sub-records of the request record that the call
// requests of the call-control server fill, and their readers.
//
// Each field is named after the XML element it comes from. Every reader walks the whole
// request body from the first request element (the element, its following siblings and all
// their descendants) and stores what it finds by element name; a later element overwrites
// an earlier one, over-long texts are cut to the field, and absent elements leave the
// field empty or 0. Numbers are read like atoi and kept in the field's width.

#include <cstdint>

struct _xmlNode;
struct _xmlDoc;

/// The identifiers of a SIP dialog: elements "callid", "localtag" and "remotetag".
typedef struct {
  char callid[128];
  char localtag[64];
  char remotetag[64];
} sip_dialog_ids_t;

typedef struct {
  char dialstring[256];  // %-escapes turned into characters
  char dialstringtype[50];
  int16_t linenumber;
  char globalcallid[128];
  char userdata[32];
} rcc_initcallreq_t;

typedef struct {
  char agentDN[128];
  int16_t linenumber;
  char globalcallid[128];
  int32_t mode;  // rccMonitorMode: 1 silent, 2 coaching
} rcc_monitorcallreq_t;

typedef struct {
  int16_t linenumber;
  char dialstring[256];  // %-escapes turned into characters
  char dialstringtype[50];
} rcc_dialcallreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  char dialstring[50];  // the digits, as written
} rcc_dialdtmfreq_t;

/// Answer, disconnect, hold, hold retrieve, park, talkback and record: a dialog alone.
typedef struct {
  sip_dialog_ids_t dialogid;
} rcc_dialogreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  char dialstring[50];
  char globalcallid[128];
  char userdata[32];
  uint8_t nomedia;  // "true" 1, else 0
} rcc_transfersetupreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  char dialstring[50];
  char globalcallid[128];
  char userdata[32];
} rcc_confsetupreq_t;

/// Transfer complete and conference complete: identifiers taken only from the children of
/// "dialogid" and "consultdialogid".
typedef struct {
  sip_dialog_ids_t dialogid;
  sip_dialog_ids_t consultdialogid;
} rcc_completereq_t;

typedef struct {
  sip_dialog_ids_t dialogid;      // children of "dialogid"
  sip_dialog_ids_t joindialogid;  // children of "joindialogid"
} rcc_joinreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  int32_t revertinterval;
} rcc_holdreversionreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  uint8_t status;  // "true" 1
} rcc_selectreq_t;

typedef struct {
  uint8_t status;  // "true" 1
} rcc_privacyreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  int32_t tonetype;   // rccToneType: the media interface's tone number
  int32_t direction;  // rccToneDirection: 1 user, 2 network, 3 all
  int32_t duration;
} rcc_playtonereq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  int32_t tonetype;
  int32_t direction;
} rcc_stoptonereq_t;

typedef struct {
  int32_t pickuptype;  // pickupType: 1 pickup, 2 group pickup, 3 other pickup
  char dialstring[50];
  int16_t linenumber;
  char globalcallid[128];
} rcc_pickupreq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  int32_t mode;  // rccMonitorMode
} rcc_monitorupdatereq_t;

typedef struct {
  sip_dialog_ids_t dialogid;
  char dialednumber[50];
  int32_t hidecode;  // "true" 1
} rcc_digitcodereq_t;

// Readers, each started at the first request element of the body.
void parse_rcc_initcallreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_initcallreq_t* req);
void parse_rcc_monitorcallreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_monitorcallreq_t* req);
void parse_rcc_dialcallreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialcallreq_t* req);
void parse_rcc_dialdtmfreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialdtmfreq_t* req);
void parse_rcc_anscallreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_disccallreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_transfersetupreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_transfersetupreq_t* req);
void parse_rcc_transfercompletereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_completereq_t* req);
void parse_rcc_confsetupreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_confsetupreq_t* req);
void parse_rcc_confcompletereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_completereq_t* req);
void parse_rcc_holdreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_holdretrievereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_holdreversionreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_holdreversionreq_t* req);
void parse_rcc_selectreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_selectreq_t* req);
void parse_rcc_joinreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_joinreq_t* req);
void parse_rcc_privacyreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_privacyreq_t* req);
void parse_rcc_playtonereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_playtonereq_t* req);
void parse_rcc_stoptonereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_stoptonereq_t* req);
void parse_rcc_parkreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_talkbackreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_recordreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_dialogreq_t* req);
void parse_rcc_pickupreq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_pickupreq_t* req);
void parse_rcc_monitorupdatereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_monitorupdatereq_t* req);
void parse_rcc_digitcodereq(struct _xmlNode* start, struct _xmlDoc* doc, rcc_digitcodereq_t* req);
