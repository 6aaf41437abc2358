#pragma once
// The SIP stack's XML event-body codec.
//
// Turns one XML body of a SIP message into one fixed-size record, sip_event_body_rec_t, and a
// record back into body text: RFC 4235 dialog information with the call-control server's
// call-information elements, RFC 4730 KPML requests and responses, PIDF presence, the
// configuration-application body, RFC 5168 media control, and the server's remote-call-
// control requests and responses. Peer bodies are parsed by libxml2 in recovery mode without
// network access; entities are never expanded into the tree.
//
// Threading: every caller runs on the SIP task; the codec takes no lock (the status-text
// scratch is process-wide).

#include <cstddef>
#include <cstdint>

#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccxml_configapp.h"
#include "sipstack/src-common/ccxml_dialog_info.h"
#include "sipstack/src-common/ccxml_kpml.h"
#include "sipstack/src-common/ccxml_media_info.h"
#include "sipstack/src-common/ccxml_presence.h"
#include "sipstack/src-common/ccxml_rcc_request.h"

/// Which member of a record's body is valid. The message layer attaches the content type.
typedef enum {
  EVT_BODY_INVALID = 0,
  EVT_BODY_KPML_REQUEST = 1,       // "kpml-request", application/kpml-request+xml
  EVT_BODY_KPML_RESPONSE = 2,      // "kpml-response", application/kpml-response+xml
  EVT_BODY_REMOTECC_REQUEST = 3,   // "x-kestrava-remotecc-request"
  EVT_BODY_REMOTECC_RESPONSE = 4,  // "x-kestrava-remotecc-response", also the options answer
  EVT_BODY_PRESENCE = 5,           // "presence", application/pidf+xml
  EVT_BODY_DIALOG_INFO = 6,        // "dialog-info", application/dialog-info+xml
  EVT_BODY_REMOTECC_CM_RAW = 7,    // opaque text, application/x-kestrava-remotecc-cm+xml
  EVT_BODY_CONFIGAPP = 8,          // "device", decoded only
  EVT_BODY_ALARM_RAW = 9,          // opaque text, application/x-kestrava-alarm+xml
  EVT_BODY_MEDIA_INFO = 10         // "media_control", decoded only
} sip_event_body_type_t;

/// Raw body (types 7 and 9): the text is the record's own, from the stack allocator.
typedef struct {
  char* data;
  uint32_t length;  // bytes of text, no terminator needed
} raw_body_rec_t;

/// One XML event body. Allocated zeroed with ccAllocXML at the size of the largest member;
/// the bodies of one message form a list through next. Released with free_event_data.
typedef struct sip_event_body_rec_t {
  struct sip_event_body_rec_t* next;
  int32_t type;  // sip_event_body_type_t
  union {
    kpml_request_t kpml_request;
    kpml_response_t kpml_response;
    rcc_request_rec_t rcc_request;
    rcc_response_t rcc_response;
    rcc_optionsind_resp_t rcc_optionsind_resp;  // type 4 decoded with the options-indication kind
    pres_rec_t presence;
    sip_dialog_info_t dialog_info;
    raw_body_rec_t raw;
    configapp_rec_t configapp;
    media_info_rec_t media_info;
  } u;
} sip_event_body_rec_t;

/// The raw status text of the last status-line request, 127 characters at most: the
/// decoder copies it from the body, the status-line reader from here.
extern char offenderText[128];

/// Start and stop of the codec: nothing to do (libxml2 keeps its own defaults); 0.
int xmlInit();
void xmlDeInit();
int libxmlInitialize();
void libxmlDeInitialize();

/// A zeroed block from the stack allocator, or null; released with ccFreeXML.
void* ccAllocXML(size_t size);
void ccFreeXML(void* block);

/// Decodes a body of the given event package (subs_event_package_t) into a new record: kinds
/// 2 dialog information, 4 KPML request, 5 presence, 6 remote call control (a request when
/// is_request is set, else a response), 7 the answer to the options indication, 8
/// configuration application, 10 media control. `body` holds `length` bytes. Returns 0 with
/// *out set, or -1 with *out null: an unknown kind, no memory, a body libxml2 cannot make a
/// document of, or a bulk update whose contact nodes cannot be allocated. A body whose root
/// element is not the kind's decodes to an empty record of the kind's type.
int xmlDecodeEventData(int kind, const char* body, int length, sip_event_body_rec_t** out,
                       uint8_t is_request);
/// The same; the context argument is not used.
int libxmlDecodeEventData(void* context, int kind, const char* body, int length, sip_event_body_rec_t** out,
                          uint8_t is_request);

/// The body text of this one record (not of those behind it), from the stack allocator and
/// terminated; the caller frees it with zpr_free. Null when the type has no writer (8, 10,
/// or a request of a type the phone never sends) or on failure.
char* xmlEncodeEventData(const sip_event_body_rec_t* record);
/// The tree and template writers of types 1 to 6; the context argument is not used.
char* libxmlEncodeEventData(void* context, const sip_event_body_rec_t* record);
