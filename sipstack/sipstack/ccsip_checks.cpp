// Checks of received requests and responses.

#include "sipstack/sipstack/ccsip_checks.h"

#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_request_senders.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

const char kFuncError[] = "TOVAK-FUNC_CALL: %s: Error: %s returned error.\n";

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

sip_location_hdr_rec_t* parse_header(const char* text) {
  return text ? sippmh_parse_from_or_to(const_cast<char*>(text), TRUE) : nullptr;
}

bool tags_differ(const char* received, const char* stored) {
  if (!stored || !stored[0]) return false;  // an empty stored tag is not compared
  return strcasecmp_ignorewhitespace(received ? received : "", stored) != 0;
}

bool is_literal_address(const char* host) {
  uint8_t bytes[16];
  return zpr_inet_pton(AF_INET, host, bytes) == 1 || zpr_inet_pton(AF_INET6, host, bytes) == 1;
}

// Fills the identity fields of a reliable-delivery record from To and From.
bool fill_identity(const sip_message_rec_t* message, sip_rel_dev_rec_t* record, const char** to_tag_out) {
  sip_location_hdr_rec_t* to = parse_header(httpish_msg_get_cached_header_val(message, CACHED_TO));
  if (!to) return false;
  if (to->tag) sstrncpy(record->to_tag, sip_sm_purify_tag(to->tag), sizeof(record->to_tag));
  if (to->genUrl && to->genUrl->schema == URL_TYPE_SIP && to->genUrl->u.sip.user) {
    sstrncpy(record->to_user, to->genUrl->u.sip.user, sizeof(record->to_user));
  }
  sippmh_free_location(to);
  if (to_tag_out) *to_tag_out = record->to_tag;
  sip_location_hdr_rec_t* from = parse_header(httpish_msg_get_cached_header_val(message, CACHED_FROM));
  if (from) {
    if (from->genUrl && from->genUrl->schema == URL_TYPE_SIP) {
      if (from->genUrl->u.sip.user) sstrncpy(record->from_user, from->genUrl->u.sip.user, sizeof(record->from_user));
      if (from->genUrl->u.sip.host) sstrncpy(record->from_host, from->genUrl->u.sip.host, sizeof(record->from_host));
    }
    sippmh_free_location(from);
  }
  return true;
}

// An Accept header, by its exact name (not Accept-Encoding or Accept-Language), without value.
bool has_empty_accept(const sip_message_rec_t* message) {
  for (auto* node = reinterpret_cast<const httpish_header_node_t*>(message->headers.head); node; node = node->next) {
    const char* line = node->line;
    if (!line) continue;
    while (*line == ' ' || *line == '\t') ++line;
    if (zpr_strncasecmp(line, "Accept", 6) != 0) continue;
    line += 6;
    while (*line == ' ' || *line == '\t') ++line;
    if (*line != ':') continue;
    ++line;
    while (*line == ' ' || *line == '\t') ++line;
    if (!*line) return true;
  }
  return false;
}

}  // namespace

int is_good_header_length(const char* text, int header) {
  if (!text) return 0;
  size_t length = strlen(text);
  if (header == CACHED_FROM || header == CACHED_TO) return length > 0 && length < 512;
  if (header == CACHED_CALL_ID) return length > 0 && length < 128;
  return 1;
}

int getCSeqInfo(const sip_message_rec_t* message, sip_cseq_hdr_rec_t** cseq) {
  if (cseq) *cseq = nullptr;
  const char* value = message ? httpish_msg_get_cached_header_val(message, CACHED_CSEQ) : nullptr;
  if (!value) {
    err_msg(kFuncError, "AddCSeq in Factory", "sippmh_get_cached_header_val()");
    return 0;
  }
  sip_cseq_hdr_rec_t* parsed = sippmh_parse_cseq(value);
  if (!parsed) {
    err_msg(kFuncError, "AddCSeq in Factory", "sippmh_parse_cseq()");
    return 0;
  }
  if (cseq) *cseq = parsed;
  else zpr_free(parsed);
  return 1;
}

int sipGetMessageCSeq(const sip_message_rec_t* message, uint32_t* number, int* method) {
  const char* value = message ? httpish_msg_get_cached_header_val(message, CACHED_CSEQ) : nullptr;
  sip_cseq_hdr_rec_t* cseq = value ? sippmh_parse_cseq(value) : nullptr;
  if (!cseq) return -1;
  if (number) *number = cseq->number;
  if (method) *method = cseq->method;
  zpr_free(cseq);
  return 0;
}

void sipGetMessageToTag(const sip_message_rec_t* message, char* text, int size) {
  if (!text || size <= 0) return;
  text[0] = '\0';
  if (!message) return;
  const char* value = httpish_msg_get_cached_header_val(message, CACHED_TO);
  if (!value) value = httpish_msg_get_header_val(message, "To", "t");
  sip_location_hdr_rec_t* to = parse_header(value);
  if (!to) return;
  if (to->tag) sstrncpy(text, sip_sm_purify_tag(to->tag), static_cast<size_t>(size));
  sippmh_free_location(to);
}

int sipGetResponseCode(const sip_message_rec_t* message, int* code) {
  sip_resp_line_t* line = message ? httpish_msg_get_respline(message) : nullptr;
  if (!line) {
    err_msg(kFuncError, "SIPGetResponseCode", "sippmh_get_response_line()");
    return -1;
  }
  if (code) *code = line->status_code;
  httpish_msg_free_respline(line);
  zpr_free(line);
  return 0;
}

int sipGetResponseMethod(const sip_message_rec_t* message, int* method) {
  sip_resp_line_t* line = message ? httpish_msg_get_respline(message) : nullptr;
  if (!line) {
    err_msg(kFuncError, "SIPGetResponseMethod", "sippmh_get_response_line()");
    return -1;
  }
  httpish_msg_free_respline(line);
  zpr_free(line);
  const char* value = httpish_msg_get_cached_header_val(message, CACHED_CSEQ);
  if (!value) {
    err_msg(kFuncError, "SIPGetResponseMethod", "sippmh_get_cached_header_val(CSEQ)");
    return -1;
  }
  sip_cseq_hdr_rec_t* cseq = sippmh_parse_cseq(value);
  if (!cseq) {
    err_msg(kFuncError, "SIPGetResponseMethod", "sippmh_parse_cseq()");
    return -1;
  }
  if (method) *method = cseq->method;
  zpr_free(cseq);
  return 0;
}

int sipGetRequestMethod(const sip_message_rec_t* message, int* method) {
  if (method) *method = 0;
  sip_req_line_t* line = message ? httpish_msg_get_reqline(message) : nullptr;
  if (!line) {
    err_msg(kFuncError, "SIPGetRequestMethod", "sippmh_get_request_line()");
    return 0;
  }
  if (!line->method) {
    err_msg("%s: Error: No recognizable method in Req-URI!\n", "SIPGetRequestMethod");
  } else if (method) {
    *method = sippmh_get_method_code(line->method);
  }
  httpish_msg_free_reqline(line);
  zpr_free(line);
  return 0;
}

int validateHostName(const char* host, const char* user) {
  if (!host || !user) return 0;
  int mode = sip_regmgr_get_cc_mode();
  for (int line = 1; line <= MAX_REG_LINES; ++line) {
    char name[MAX_SIP_URL_LENGTH];
    config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
    if (!name[0] || zpr_strcasecmp(name, user) != 0) continue;
    if (mode == 2) {
      char proxy[MAX_SIP_URL_LENGTH];
      config_get_line_string(CFGID_LINE_ProxyAddr, proxy, line, sizeof(proxy));
      if (strncmp(proxy, host, 512) == 0) return 1;
    } else {
      for (int id : {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address, CFGID_brixaBocqIpAddr}) {
        char server[MAX_SIP_URL_LENGTH];
        config_get_string(id, server, sizeof(server));
        if (server[0] && strncmp(server, host, 512) == 0) return 1;
      }
    }
  }
  return 0;
}

int sipCheckRequestURI(sip_ccb_rec_t* ccb, const sip_message_rec_t* request) {
  sip_req_line_t* line = request ? httpish_msg_get_reqline(request) : nullptr;
  if (!line || !line->url) {
    if (line) {
      httpish_msg_free_reqline(line);
      zpr_free(line);
    }
    return 1;
  }
  sip_url_rec_t* url = sippmh_parse_url(line->url, TRUE);
  httpish_msg_free_reqline(line);
  zpr_free(line);
  if (!url) return SIP_CHECK_NOT_FOR_US;
  int result = SIP_CHECK_OK;
  if (url->schema == URL_TYPE_SIP && url->u.sip.user) {
    const sip_sipurl_rec_t& sip = url->u.sip;
    if (sip.host && sip.host[0]) {
      bool accepted = false;
      if (is_literal_address(sip.host)) {
        zpr_ip_addr_t own;
        if (config_int(CFGID_natEnable)) sip_config_get_nat_ipaddr(&own);
        else sip_config_get_net_device_ipaddr(&own);
        char dotted[MAX_IPADDR_STR_LEN];
        ipaddr2dotted(dotted, &own);
        accepted = strcmp(dotted, sip.host) == 0 || validateHostName(sip.host, sip.user);
      } else {
        accepted = validateHostName(sip.host, sip.user);
      }
      if (!accepted) {
        err_msg("Unknown address in Request URI\n");
        result = SIP_CHECK_NOT_FOR_US;
      }
    }
    if (result == SIP_CHECK_OK && sip.port_given && ccb) {
      const char* transport = sipTransportGetTransportType(ccb->dn_line, TRUE, ccb);
      if (transport && zpr_strcasecmp(transport, "UDP") == 0 && sip.port != ccb->local_port) {
        err_msg("Port Mismatch(UDP), URL Port: %d, Port Used: %d\n", sip.port, static_cast<int>(ccb->local_port));
        result = SIP_CHECK_NOT_FOR_US;
      }
    }
    if (result == SIP_CHECK_OK && !sip.user[0]) result = SIP_CHECK_NOT_FOR_US;
    if (result == SIP_CHECK_OK && ccb) sstrncpy(ccb->req_uri, sip.user, sizeof(ccb->req_uri));
  }
  sippmh_genurl_free(url);
  return result;
}

int sipSPICheckContact(const char* contact) {
  sip_contact_hdr_rec_t* parsed = contact ? sippmh_parse_contact(contact) : nullptr;
  if (!parsed) return 0;
  int result = 0;
  if (parsed->num_locations > 0) {
    const sip_location_hdr_rec_t* first = parsed->locations[0];
    if (first && first->genUrl && first->genUrl->schema != URL_TYPE_SIP) {
      err_msg("TOVAK-%s: Error: URL is not SIP.\n", "sipSPICheckContact");
      result = -1;
    }
  }
  sippmh_free_contact(parsed);
  return result;
}

int sipSPICheckContentHeaders(const sip_message_rec_t* message) {
  if (!message) return 1;
  bool request = message->mesg_line && strncmp(message->mesg_line, "SIP/", 4) != 0;
  if (request && has_empty_accept(message)) {
    int method = 0;
    sipGetRequestMethod(message, &method);
    if (method == sipMethodInvite) return SIP_CHECK_EMPTY_ACCEPT;
  }
  const char* encoding = httpish_msg_get_header_val(message, SIP_HEADER_CONTENT_ENCODING, "e");
  const char* disposition_text = httpish_msg_get_header_val(message, SIP_HEADER_CONTENT_DISP, nullptr);
  const char* accept_encoding = httpish_msg_get_header_val(message, "Accept-Encoding", nullptr);
  sip_content_disposition_hdr_rec_t* disposition =
      disposition_text ? sippmh_parse_content_disposition(disposition_text) : nullptr;
  int result = 0;
  if (encoding && zpr_strcasecmp(encoding, "identity") != 0 && (!disposition || disposition->required_handling)) {
    result = SIP_CHECK_UNSUPPORTED_CONTENT;
  }
  if (!result && disposition && disposition->disposition != SIP_CONTENT_DISPOSITION_SESSION &&
      disposition->required_handling) {
    result = SIP_CHECK_UNSUPPORTED_CONTENT;
  }
  zpr_free(disposition);
  if (!result && accept_encoding) {
    char* copy = zpr_strdup(accept_encoding);
    if (!copy) {
      err_msg("%s: Error: zpr_strdup() failed for accepted_enc_str_dup\n", "sipSPICheckContentHeaders");
      return 500;
    }
    bool identity = false;
    char* save = nullptr;
    for (char* token = strtok_r(copy, ", \t", &save); token; token = strtok_r(nullptr, ", \t", &save)) {
      if (strcmp(token, "identity") == 0) identity = true;
    }
    zpr_free(copy);
    if (!identity) result = SIP_CHECK_UNSUPPORTED_CONTENT;
  }
  for (int i = 0; !result && i < message->num_body_parts; ++i) {
    const sip_msg_body_part_t& part = message->body_parts[i];
    if (part.content_type == SIP_CONTENT_TYPE_UNKNOWN && SipDebugMessage) {
      buginf("TOVAK-%s: %s: Pass-through \"%s\"\n", "SIP_CONTENT_TYPE", "sipSPICheckContentHeaders",
             part.content_type_text ? part.content_type_text : "");
    }
    if (part.required_handling && (part.encoded || part.disposition != SIP_CONTENT_DISPOSITION_SESSION)) {
      result = SIP_CHECK_UNSUPPORTED_CONTENT;
    }
  }
  return result;
}

int sipSPICheckRequest(sip_ccb_rec_t* ccb, sip_message_rec_t* request) {
  static const char fname[] = "sipSPICheckRequest";
  if (!request) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", fname, "request");
    return SIP_CHECK_MALFORMED;
  }
  if (!httpish_msg_is_complete(request)) {
    err_msg(kFuncError, fname, "sippmh_is_message_complete()");
    return SIP_CHECK_MALFORMED;
  }
  int uri = sipCheckRequestURI(ccb, request);
  if (uri != 0) {
    err_msg("%s: Request URI Not Found\n", fname);
    return uri;
  }
  struct {
    int index;
    const char* name;
  } required[] = {{CACHED_FROM, "sippmh_get_cached_header_val(FROM)"},
                  {CACHED_TO, "sippmh_get_cached_header_val(TO)"},
                  {CACHED_VIA, "sippmh_get_cached_header_val(VIA)"},
                  {CACHED_CALL_ID, "sippmh_get_cached_header_val(CALLID)"}};
  for (const auto& header : required) {
    if (!is_good_header_length(httpish_msg_get_cached_header_val(request, header.index), header.index)) {
      err_msg(kFuncError, fname, header.name);
      return SIP_CHECK_MALFORMED;
    }
  }
  if (const char* contact = httpish_msg_get_cached_header_val(request, CACHED_CONTACT)) {
    if (sipSPICheckContact(contact) != 0) {
      err_msg(kFuncError, fname, "sipSPICheckContact()");
      return SIP_CHECK_CONTACT_NOT_SIP;
    }
  }
  int content = sipSPICheckContentHeaders(request);
  if (content != 0) {
    err_msg("%s: Content header value not supported\n", fname);
    return content;
  }
  const char* call_id = httpish_msg_get_cached_header_val(request, CACHED_CALL_ID);
  int result = SIP_CHECK_OK;
  if (ccb && ccb->sip_call_id[0] && strcmp(ccb->sip_call_id, call_id) != 0) {
    result = SIP_CHECK_NEW_CALL_ID;
    if (SipDebugState) buginf("TOVAK-%s: %s: Call ID match: new call id.\n", "SIP_CALL_ID", fname);
  }
  uint32_t cseq_number = 0;
  int cseq_method = 0;
  if (sipGetMessageCSeq(request, &cseq_number, &cseq_method) != 0) return SIP_CHECK_MALFORMED;
  if (ccb && cseq_method != sipMethodCancel && cseq_method != sipMethodAck) {
    if (cseq_number < ccb->last_recv_cseq) {
      if (SipDebugState) {
        buginf("TOVAK-%s: %s: Inconsistent CSEQ number. current= %d, last= %d.\n", "SIP_CSEQ", fname, cseq_number,
               ccb->last_recv_cseq);
      }
      return 400;
    }
    if (cseq_number == ccb->last_recv_cseq && ccb->last_recv_method &&
        static_cast<uint32_t>(cseq_method) != ccb->last_recv_method) {
      if (SipDebugState) buginf("TOVAK-%s: %s: Inconsistent CSEQ method.\n", "SIP_CSEQ", fname);
      return 400;
    }
  }
  if (request->mesg_line && strlen(request->mesg_line) >= 512) {
    err_msg("%s: Request URI length exceeds acceptable value\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  int method = 0;
  sipGetRequestMethod(request, &method);
  if (method != cseq_method) {
    err_msg(kFuncError, fname, "Method in RURI != method in CSeq");
    return SIP_CHECK_MALFORMED;
  }
  const char* replaces[2] = {};
  uint16_t replaces_count = httpish_msg_get_num_particular_headers(request, "Replaces", nullptr, replaces, 2);
  if (method == sipMethodInvite && replaces_count >= 2) {
    err_msg("%s: Error: More than one replaces header in this request\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  if (method != sipMethodInvite && replaces_count >= 1) {
    err_msg("%s: Error: Replace header is not valid for this request\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  if (!SipRelDevEnabled) return result;

  sip_rel_dev_rec_t record = {};
  record.is_request = 1;
  sip_location_hdr_rec_t* to = parse_header(httpish_msg_get_cached_header_val(request, CACHED_TO));
  if (!to) {
    err_msg(kFuncError, fname, "TOVAK-FUNC_NAME: sippmh_parse_from_or_to(TO)");
    return SIP_CHECK_MALFORMED;
  }
  bool to_is_sip = to->genUrl && to->genUrl->schema == URL_TYPE_SIP;
  sippmh_free_location(to);
  if (!to_is_sip) {
    err_msg("TOVAK-%s: Error: URL is not SIP.\n", fname);
    return 403;
  }
  fill_identity(request, &record, nullptr);
  char from_tag[MAX_SIP_TAG_LENGTH] = "";
  if (sip_location_hdr_rec_t* from = parse_header(httpish_msg_get_cached_header_val(request, CACHED_FROM))) {
    if (from->tag) sstrncpy(from_tag, sip_sm_purify_tag(from->tag), sizeof(from_tag));
    sippmh_free_location(from);
  }
  if (ccb) {
    // Tags are checked on every in-dialog request: a request with the dialog's Call-ID but
    // foreign tags must not act on the call.
    bool incoming = (ccb->flags & INCOMING) != 0;
    const char* stored_for_to = incoming ? ccb->to_tag : ccb->from_tag;
    const char* stored_for_from = incoming ? ccb->from_tag : ccb->to_tag;
    bool early_state = ccb->state >= SIP_STATE_RECV_INVITE && ccb->state <= SIP_STATE_RECV_INVITE_CONNECTED;
    bool no_to_tag = record.to_tag[0] == '\0';
    if (tags_differ(record.to_tag, stored_for_to)) {
      if (no_to_tag && early_state && method == sipMethodBye) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Allow early call termination BYE.\n", "SIP_TAG", fname);
      } else if (no_to_tag && early_state && method == sipMethodInvite) {
        if (SipDebugState) buginf("TOVAK-%s: %s: Allow crossed response and INVITE.\n", "SIP_TAG", fname);
      } else if (!(no_to_tag && method == sipMethodCancel)) {
        err_msg("%s: To-Tag mismatch detected!\n", fname);
        return 481;
      }
    }
    if (tags_differ(from_tag, stored_for_from)) {
      err_msg("%s: From-Tag mismatch detected!\n", fname);
      return 481;
    }
  }
  sstrncpy(record.call_id, call_id, sizeof(record.call_id));
  record.cseq = cseq_number;
  record.method = static_cast<uint32_t>(cseq_method);
  if (method == sipMethodInvite && ccb && ccb->state == SIP_STATE_IDLE) {
    sipRelDevMessagesClear(record.call_id, record.from_user, record.from_host, record.to_user);
  }
  int index = -1;
  if (!sipRelDevMessageIsDuplicate(&record, &index)) {
    sipRelDevMessageStore(&record);
    return result;
  }
  if (SipDebugMessage) buginf("TOVAK-%s: %s: Duplicate request detected...\n", "SIP_RESP", fname);
  if (method != sipMethodAck && sipRelDevCoupledMessageSend(index) != 0) {
    err_msg(kFuncError, fname, "sipRelDevCoupledMessageSend()");
  }
  return SIP_CHECK_RETRANSMISSION;
}

int sipSPICheckResponse(sip_ccb_rec_t* ccb, sip_message_rec_t* response) {
  static const char fname[] = "sipSPICheckResponse";
  if (!ccb || !response || !httpish_msg_is_complete(response)) return SIP_CHECK_MALFORMED;
  for (int header : {CACHED_FROM, CACHED_TO, CACHED_CALL_ID}) {
    if (!is_good_header_length(httpish_msg_get_cached_header_val(response, header), header)) {
      err_msg(kFuncError, fname, "sippmh_get_cached_header_val()");
      return SIP_CHECK_MALFORMED;
    }
  }
  if (!httpish_msg_get_cached_header_val(response, CACHED_CSEQ)) return SIP_CHECK_MALFORMED;
  const char* via = httpish_msg_get_cached_header_val(response, CACHED_VIA);
  if (via && strchr(via, ',')) {
    err_msg("%s: Multiple Via headers found in response\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  if (sipSPICheckContentHeaders(response) != 0) {
    err_msg("%s: Content header value not supported\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  int code = 0;
  uint32_t cseq_number = 0;
  int cseq_method = 0;
  if (sipGetResponseCode(response, &code) != 0 || sipGetMessageCSeq(response, &cseq_number, &cseq_method) != 0) {
    return SIP_CHECK_MALFORMED;
  }
  if ((code == 401 || code == 407) && cseq_method == sipMethodAck) return SIP_CHECK_OK;
  if (httpish_msg_header_present(response, "Replaces")) {
    err_msg("%s: Error: Replace header is not valid in a response\n", fname);
    return SIP_CHECK_MALFORMED;
  }
  const char* call_id = httpish_msg_get_cached_header_val(response, CACHED_CALL_ID);
  if (SipRelDevEnabled) {
    sip_rel_dev_rec_t record = {};
    if (!fill_identity(response, &record, nullptr)) return SIP_CHECK_MALFORMED;
    sip_location_hdr_rec_t* from = parse_header(httpish_msg_get_cached_header_val(response, CACHED_FROM));
    if (!from) return SIP_CHECK_MALFORMED;
    if (from->tag && from->tag[0]) {
      bool incoming = (ccb->flags & INCOMING) != 0;
      const char* stored = incoming ? ccb->to_tag : ccb->from_tag;
      if (stored && stored[0] && strcasecmp_ignorewhitespace(sip_sm_purify_tag(from->tag), stored) != 0) {
        err_msg(incoming ? "%s: Incoming: From tag in response does not match stored value\n"
                         : "%s: Outgoing: From tag in response does not match stored value\n",
                fname);
        sippmh_free_location(from);
        return SIP_CHECK_MALFORMED;
      }
    }
    sippmh_free_location(from);
    sstrncpy(record.call_id, call_id, sizeof(record.call_id));
    record.cseq = cseq_number;
    record.method = static_cast<uint32_t>(cseq_method);
    record.code = static_cast<uint32_t>(code);
    int index = -1;
    if (sipRelDevMessageIsDuplicate(&record, &index)) {
      if (!(code < 200 && cseq_method == sipMethodInvite)) {
        if (SipDebugMessage) buginf("TOVAK-%s: %s: Duplicate response detected...\n", "SIP_RESP", fname);
        sipRelDevCoupledMessageSend(index);
        return SIP_CHECK_RETRANSMISSION;
      }
      if (SipDebugMessage) buginf("TOVAK-%s: %s: Allowed duplicate provisional response\n", "SIP_RESP", fname);
    } else {
      sipRelDevMessageStore(&record);
    }
  }
  int16_t slot = get_method_request_trx_index(ccb, cseq_method, TRUE);
  if (slot < 0) {
    if (SipDebugState) {
      buginf("TOVAK-%s: %s: No Matching Request Found!:\n(Response: cseq=%u, trx_method=%s)\n", "SIP_CALL_STATUS",
             fname, cseq_number, sipGetMethodString(cseq_method) ? sipGetMethodString(cseq_method) : "");
    }
    return SIP_CHECK_NO_MATCHING_REQUEST;
  }
  if (ccb->sent_trx[slot].cseq_number == cseq_number && ccb->sent_trx[slot].method == cseq_method &&
      strcmp(ccb->sip_call_id, call_id) == 0) {
    return SIP_CHECK_OK;
  }
  if (cseq_method != sipMethodInvite) return SIP_CHECK_STALE_RESPONSE;
  int klass = code / 100;
  if (klass >= 4 && klass <= 6) {
    sip_via_hdr_rec_t* top = via ? sippmh_parse_via(via) : nullptr;
    int16_t last = get_last_request_trx_index(ccb, TRUE);
    const char* ours = last >= 0 && ccb->sent_trx[last].text ? ccb->sent_trx[last].text : "";
    bool stray = top && top->branch_param && strncmp(top->branch_param, "z9hG4bK", 7) == 0 &&
                 strncmp(top->branch_param, ours, 16) != 0;
    if (top) sippmh_free_via(top);
    if (stray) return SIP_CHECK_STALE_RESPONSE;
    sipSPISendFailureResponseAck(ccb, response, FALSE, 255);
    return SIP_CHECK_STALE_RESPONSE;
  }
  if (klass == 2) {
    bool cancelled = (ccb->sent_trx[1].method == sipMethodCancel) || (ccb->sent_trx[2].method == sipMethodCancel);
    if (!cancelled) return SIP_CHECK_MALFORMED;
    const char* to = httpish_msg_get_cached_header_val(response, CACHED_TO);
    const char* from = httpish_msg_get_cached_header_val(response, CACHED_FROM);
    if (to) ccb->to = STRLIB_UPDATE(ccb->to, to);
    if (from) ccb->from = STRLIB_UPDATE(ccb->from, from);
    if (const char* contact = httpish_msg_get_cached_header_val(response, CACHED_CONTACT)) {
      if (sip_contact_hdr_rec_t* parsed = sippmh_parse_contact(contact)) {
        if (ccb->contact_info) sippmh_free_contact(ccb->contact_info);
        ccb->contact_info = parsed;
      }
    }
    sipSPISendAck(ccb, response);
    sipSPISendBye(ccb, nullptr, nullptr);
    return SIP_CHECK_STALE_RESPONSE;
  }
  sipSPISendFailureResponseAck(ccb, response, FALSE, 255);
  return SIP_CHECK_STALE_RESPONSE;
}
