// The event-body codec's envelope: allocation, decoding by event package, encoding by body
// type, and the log lines of both.

#include "sipstack/src-common/ccxml.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/src-common/ccxml_text.h"

using namespace ccxml;

char offenderText[128] = "";

namespace {

constexpr const char* kDocumentName = "noname.xml";
// Recovery builds a tree where it can; no network access. Entities are never substituted
// into the tree and no external DTD is loaded, so libxml2's amplification limits hold.
constexpr int kParseOptions = XML_PARSE_RECOVER | XML_PARSE_NONET;
constexpr const char* kRequestRoot = "x-kestrava-remotecc-request";
constexpr const char* kResponseRoot = "x-kestrava-remotecc-response";

// The record type each event package decodes to; 0 for a package the codec does not decode.
int32_t type_of_kind(int kind, uint8_t is_request) {
  switch (kind) {
    case CC_SUBSCRIPTIONS_DIALOG_EXT: return EVT_BODY_DIALOG_INFO;
    case CC_SUBSCRIPTIONS_KPML_EXT: return EVT_BODY_KPML_REQUEST;
    case CC_SUBSCRIPTIONS_PRESENCE_EXT: return EVT_BODY_PRESENCE;
    case CC_SUBSCRIPTIONS_REMOTECC_EXT: return is_request ? EVT_BODY_REMOTECC_REQUEST : EVT_BODY_REMOTECC_RESPONSE;
    case CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT: return EVT_BODY_REMOTECC_RESPONSE;
    case CC_SUBSCRIPTIONS_CONFIGAPP_EXT: return EVT_BODY_CONFIGAPP;
    case CC_SUBSCRIPTIONS_MEDIA_INFO_EXT: return EVT_BODY_MEDIA_INFO;
    default: return EVT_BODY_INVALID;
  }
}

// libxml2's parse and encoding errors go to the stack's log (SIP message debugging), never
// to stderr.
void log_parse_error(void*, xmlError* error) {
  if (!error || !SipDebugMessage) return;
  buginf("TOVAK-%s: %s: line %d: %s", "SIP_TAG", "ccxmlDecodeEventData", error->line,
         error->message ? error->message : "\n");
}

// Points this thread's libxml2 error handler at the log while a body is parsed, and back at
// what it was (another module's handler, or none) afterwards.
class parse_error_redirect {
 public:
  parse_error_redirect() : saved_(xmlStructuredError), saved_context_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, log_parse_error);
  }
  ~parse_error_redirect() { xmlSetStructuredErrorFunc(saved_context_, saved_); }
  parse_error_redirect(const parse_error_redirect&) = delete;
  parse_error_redirect& operator=(const parse_error_redirect&) = delete;

 private:
  xmlStructuredErrorFunc saved_;
  void* saved_context_;
};

// The raw text after the body's first "<statustext>", up to the next "<", at most 127
// characters: the status line shows exactly what the server wrote.
void copy_status_text(std::string_view body) {
  static constexpr std::string_view kOpen = "<statustext>";
  offenderText[0] = '\0';
  const size_t at = body.find(kOpen);
  if (at == std::string_view::npos) return;
  std::string_view rest = body.substr(at + kOpen.size());
  rest = rest.substr(0, std::min(rest.find('<'), sizeof offenderText - 1));
  memcpy(offenderText, rest.data(), rest.size());
  offenderText[rest.size()] = '\0';
}

void free_bulkupdate_list(rcc_request_rec_t* request) {
  while (sll_lite_node_t* node = sll_lite_unlink_head(&request->bulkupdate_list)) zpr_free(node);
}

// Request decoding; false only when a bulk-update contact node cannot be allocated.
bool decode_request(xmlNode* root, xmlDoc* doc, std::string_view body, rcc_request_rec_t* request) {
  sll_lite_init(&request->bulkupdate_list);
  xmlNode* first = first_child_element(root);
  if (!first) return true;  // nothing to dispatch: an empty request of type 0
  if (SipDebugTask) {
    buginf("TOVAK-%s: %s: child node : %s\n", "SIP_REG", "ccxmlDecodeEventData",
           reinterpret_cast<const char*>(first->name));
  }
  if (name_is(first, "statuslineupdatereq")) copy_status_text(body);
  if (!name_is(root, kRequestRoot)) return true;
  if (parse_rcc_request(first, doc, request)) return true;
  if (g_DEFDebug) notice_msg("TOVAK-%s: %s: parse_rcc_request failed\n", "SIP_TAG", "ccxmlDecodeEventData");
  free_bulkupdate_list(request);
  return false;
}

// Fills the record from the document by event package; false when the record must go.
bool decode_document(int kind, uint8_t is_request, xmlDoc* doc, std::string_view body, sip_event_body_rec_t* rec) {
  xmlNode* root = xmlDocGetRootElement(doc);
  switch (kind) {
    case CC_SUBSCRIPTIONS_DIALOG_EXT:
      if (name_is(root, "dialog-info")) {
        rec->u.dialog_info.dialog_count = 0;
        parse_dialog_info(root, doc, &rec->u.dialog_info);
      }
      break;
    case CC_SUBSCRIPTIONS_KPML_EXT:
      if (name_is(root, "kpml-request")) parse_kpml_request(root, doc, &rec->u.kpml_request);
      break;
    case CC_SUBSCRIPTIONS_PRESENCE_EXT:
      if (name_is(root, "presence")) parse_presence_body(root, doc, &rec->u.presence);
      break;
    case CC_SUBSCRIPTIONS_REMOTECC_EXT:
      if (is_request) return decode_request(root, doc, body, &rec->u.rcc_request);
      if (name_is(root, kResponseRoot)) parse_rcc_response(root, doc, &rec->u.rcc_response);
      break;
    case CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT:
      if (name_is(root, kResponseRoot)) parse_rcc_resp_optionsind(root, doc, &rec->u.rcc_optionsind_resp);
      break;
    case CC_SUBSCRIPTIONS_CONFIGAPP_EXT:
      if (name_is(root, "device")) parse_configapp_request(root, doc, &rec->u.configapp);
      break;
    case CC_SUBSCRIPTIONS_MEDIA_INFO_EXT:
      if (name_is(root, "media_control")) parse_media_info(root, doc, &rec->u.media_info);
      break;
    default:
      break;
  }
  return true;
}

// Logs an encoded body. The digits of a KPML response are masked with "x" in a copy, up to
// the closing quote; the body itself keeps them.
void log_encoded(const char* text) {
  if (!g_DEFDebug) return;
  const char* digits = strstr(text, "digits=");
  if (!strstr(text, "kpml-response") || !digits) {
    notice_msg("TOVAK-%s: %s: returned content after encoding:\n%s\n", "SIP_REG", "xmlEncodeEventData", text);
    return;
  }
  const size_t length = strlen(text);
  char* copy = static_cast<char*>(zpr_malloc(length + 1));
  if (!copy) {
    notice_msg("TOVAK-%s: %s: content could not be filtered for logging after encoding.\n", "SIP_REG",
               "xmlEncodeEventData");
    return;
  }
  memcpy(copy, text, length + 1);
  size_t at = static_cast<size_t>(digits - text) + strlen("digits=");
  if (at < length) {
    const char quote = copy[at++];
    for (; at < length && copy[at] != quote; ++at) copy[at] = 'x';
  }
  notice_msg("TOVAK-%s: %s: returned content after encoding:\n%s\n", "SIP_REG", "xmlEncodeEventData", copy);
  zpr_free(copy);
}

char* encode_raw(const raw_body_rec_t& raw) {
  if (!raw.data && raw.length > 0) return nullptr;  // a length without text to copy
  char* copy = static_cast<char*>(zpr_calloc(static_cast<size_t>(raw.length) + 1, 1));
  if (!copy) return nullptr;
  if (raw.length) memcpy(copy, raw.data, raw.length);
  if (SipDebugMessage) {
    buginf("TOVAK-%s: %s: Framed raw buffer: length = %d,\n", "SIP_SUB", "xmlEncodeEventData",
           static_cast<int>(raw.length));
  }
  return copy;
}

char* encode_request(const sip_event_body_rec_t* record) {
  const rcc_request_rec_t& request = record->u.rcc_request;
  switch (request.rcc_request_type) {
    case RCC_DATA_PASSTHROUGH_REQ:
      return frame_rcc_datapassthrough_req(&request.datapassthroughreq);
    case RCC_LINEKEY_EVENT_MSG:
      return frame_rcc_linekey_event_msg(&request.linekeyeventmsg);
    case RCC_SOFTKEY_EVENT_MSG_SENT: {
      const rcc_softkeyeventmsg_t& event = request.softkeyeventmsg;
      if (SipDebugMessage && request.call_id != 0) {
        buginf("SIP : %s : Dialogid: callid=%s, localtag=%s, remotetag=%s\n", "ccxmlEncodeEventData",
               field_text(event.dialogid.callid).c_str(), field_text(event.dialogid.localtag).c_str(),
               field_text(event.dialogid.remotetag).c_str());
        buginf("SIP : %s : Consultative Dialogid: callid=%s, localtag=%s, remotetag=%s\n", "ccxmlEncodeEventData",
               field_text(event.consultdialogid.callid).c_str(), field_text(event.consultdialogid.localtag).c_str(),
               field_text(event.consultdialogid.remotetag).c_str());
      }
      return frame_rcc_softkey_event_msg(&event);
    }
    case RCC_OPTIONS_IND:
      return frame_rcc_options_ind(&request.optionsind);
    default:
      if (SipDebugTask) {
        buginf("TOVAK-%s: %s:  rcc request type not supported!\n", "SIP_SUB", "ccxmlEncodeEventData");
      }
      return nullptr;
  }
}

}  // namespace

int xmlInit() { return 0; }
void xmlDeInit() {}
int libxmlInitialize() { return 0; }
void libxmlDeInitialize() {}

void* ccAllocXML(size_t size) { return zpr_calloc(1, size); }
void ccFreeXML(void* block) { zpr_free(block); }

int xmlDecodeEventData(int kind, const char* body, int length, sip_event_body_rec_t** out, uint8_t is_request) {
  if (SipDebugMessage) buginf("TOVAK-%s: %s: Decode event data: entered,\n", "SIP_SUB", "xmlDecodeEventData");
  return libxmlDecodeEventData(nullptr, kind, body, length, out, is_request);
}

int libxmlDecodeEventData(void*, int kind, const char* body, int length, sip_event_body_rec_t** out,
                          uint8_t is_request) {
  if (!out) return -1;
  *out = nullptr;
  // The status text of one request never reaches the next.
  offenderText[0] = '\0';
  auto* record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!record) {
    err_msg("SIP : %s : :malloc failed\n", "ccxmlDecodeEventData");
    return -1;
  }
  const int32_t type = type_of_kind(kind, is_request);
  if (type == EVT_BODY_INVALID) {
    err_msg("SIP : %s : %s: unknown event type\n", "ccxmlDecodeEventData", "ccxmlDecodeEventData");
    ccFreeXML(record);
    return -1;
  }
  record->type = type;

  const parse_error_redirect redirect;
  xmlParserCtxt* context = xmlNewParserCtxt();
  xmlDoc* doc = nullptr;
  if (context && body && length > 0) {
    doc = xmlCtxtReadMemory(context, body, length, kDocumentName, nullptr, kParseOptions);
  }
  if (!doc) {
    if (g_DEFDebug) {
      notice_msg("TOVAK-%s: %s: Failed to create DOM tree from the sip msgbody\n", "SIP_TAG", "ccxmlDecodeEventData");
    }
    if (context) xmlFreeParserCtxt(context);
    ccFreeXML(record);
    return -1;
  }
  if (SipDebugTask) buginf("TOVAK-%s: %s: DOM tree created successfully\n", "SIP_TAG", "ccxmlDecodeEventData");

  // The body is a terminated text; the raw status text is looked for up to its end.
  const std::string_view text(body, strnlen(body, static_cast<size_t>(length)));
  const bool kept = decode_document(kind, is_request, doc, text, record);
  xmlFreeParserCtxt(context);
  xmlFreeDoc(doc);
  if (!kept) {
    ccFreeXML(record);
    return -1;
  }
  *out = record;
  return 0;
}

char* xmlEncodeEventData(const sip_event_body_rec_t* record) {
  if (SipDebugMessage) buginf("TOVAK-%s: %s: Encode event data: entered,\n", "SIP_SUB", "xmlEncodeEventData");
  if (!record) return nullptr;
  char* text = nullptr;
  if (record->type == EVT_BODY_REMOTECC_CM_RAW || record->type == EVT_BODY_ALARM_RAW) {
    text = encode_raw(record->u.raw);
  } else {
    text = libxmlEncodeEventData(nullptr, record);
  }
  if (text) log_encoded(text);
  return text;
}

char* libxmlEncodeEventData(void*, const sip_event_body_rec_t* record) {
  if (!record) return nullptr;
  switch (record->type) {
    case EVT_BODY_KPML_REQUEST:
      return frame_kpml_request(&record->u.kpml_request);
    case EVT_BODY_KPML_RESPONSE:
      return frame_kpml_response(&record->u.kpml_response);
    case EVT_BODY_REMOTECC_REQUEST:
      return encode_request(record);
    case EVT_BODY_REMOTECC_RESPONSE:
      return frame_rcc_response(&record->u.rcc_response);
    case EVT_BODY_PRESENCE:
      return frame_presence(&record->u.presence);
    case EVT_BODY_DIALOG_INFO:
      return frame_dialog_info(&record->u.dialog_info);
    default:
      if (SipDebugTask) buginf("TOVAK-%s: %s:  Data type not supported!\n", "SIP_SUB", "ccxmlEncodeEventData");
      return nullptr;
  }
}
