// The SIP messages of the subscription manager and the event bodies they carry.

#include "sipstack/sipstack/ccsip_subs_messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_subs_private.h"
#include "sipstack/sipstack/ccsip_subs_unsolicited.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// Fixed texts of the headers these messages carry.
const char kAllow[] = "ACK,BYE,CANCEL,INVITE,NOTIFY,OPTIONS,REFER,REGISTER,UPDATE,SUBSCRIBE";

struct ContentName {
  int32_t type;  // sip_event_body_type_t
  const char* name;
};
constexpr ContentName kContentNames[] = {
    {EVT_BODY_KPML_REQUEST, "application/kpml-request+xml"},
    {EVT_BODY_KPML_RESPONSE, "application/kpml-response+xml"},
    {EVT_BODY_REMOTECC_REQUEST, "application/x-kestrava-remotecc-request+xml"},
    {EVT_BODY_REMOTECC_RESPONSE, "application/x-kestrava-remotecc-response+xml"},
    {EVT_BODY_PRESENCE, "application/pidf+xml"},
    {EVT_BODY_DIALOG_INFO, "application/dialog-info+xml"},
    {EVT_BODY_REMOTECC_CM_RAW, "application/x-kestrava-remotecc-cm+xml"},
    {EVT_BODY_ALARM_RAW, "application/x-kestrava-alarm+xml"},
};

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

std::string line_text(int base, int line) {
  char text[MAX_SIP_URL_LENGTH] = "";
  config_get_line_string(base, text, line >= 1 && line <= MAX_REG_LINES ? line : 1, sizeof(text));
  return text;
}

std::string url_escaped(const std::string& text) {
  char out[MAX_SIP_URL_LENGTH * 3 + 1] = "";
  sippmh_convertURLCharToEscChar(text.c_str(), static_cast<int>(text.size()), out, sizeof(out), TRUE);
  return out;
}

std::string quoted_escaped(const std::string& text) {
  char out[MAX_SIP_URL_LENGTH * 3 + 1] = "";
  sippmh_converQuotedStrToEscStr(text.c_str(), static_cast<int>(text.size()), out, sizeof(out), TRUE);
  return out;
}

std::string dotted(const zpr_ip_addr_t& address) {
  char text[MAX_IPADDR_STR_LEN] = "";
  ipaddr2dotted(text, &address);
  return text;
}

std::string hex8(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "%.8x", value);
  return text;
}

uint16_t line_of(const sip_subs_common_t* record) {
  return record->line >= 1 && record->line <= MAX_REG_LINES ? record->line : 1;
}

// A header adder that remembers the first failure and logs it with the header's name.
class Headers {
 public:
  Headers(sip_message_rec_t* message, const char* fname) : message_(message), fname_(fname) {}
  Headers& text(const char* name, const std::string& value) {
    if (ok_ && httpish_msg_add_text_header(message_, name, value.c_str()) != HSTATUS_SUCCESS) fail(name);
    return *this;
  }
  Headers& number(const char* name, int32_t value) {
    if (ok_ && httpish_msg_add_int_header(message_, name, value) != HSTATUS_SUCCESS) fail(name);
    return *this;
  }
  Headers& check(bool done, const char* name) {
    if (ok_ && !done) fail(name);
    return *this;
  }
  bool ok() const { return ok_; }

 private:
  void fail(const char* name) {
    ok_ = false;
    err_msg("SIP : %s : Error in adding %s header\n", fname_, name);
  }
  sip_message_rec_t* message_;
  const char* fname_;
  bool ok_ = true;
};

std::string via_value(const sip_subs_common_t* record) {
  const char* transport = sipTransportGetTransportType(line_of(record), TRUE, nullptr);
  char text[160];
  snprintf(text, sizeof(text), "SIP/2.0/%s %s:%d;branch=z9hG4bK%.8x", transport ? transport : "UDP",
           dotted(record->local_ip).c_str(), static_cast<int>(record->local_port), sip_random_u32());
  return text;
}

// The CSeq of the next request of a subscription: the call's next one for a linked record,
// else the record's own (1000 first).
uint32_t next_cseq(sip_scb_rec_t* scb) {
  if (scb->ccb) {
    scb->local_cseq = ++scb->ccb->cseq;
  } else {
    scb->local_cseq = scb->local_cseq == 0 ? 1000 : scb->local_cseq + 1;
  }
  return scb->local_cseq;
}

// The identity of a new subscription not linked to a call.
void new_identity(sip_scb_rec_t* scb) {
  sip_subs_common_t& c = scb->common;
  std::string local = dotted(c.local_ip);
  bool v6 = c.local_ip.type == ZPR_IP_ADDR_IPV6;
  char bare[MAX_IPADDR_STR_LEN] = "";
  ccsip_common_util_local_dotted(&c, bare, sizeof(bare));
  std::string host = v6 ? std::string("[") + bare + "]" : std::string(bare);
  std::string from;
  if (scb->subscriber[0]) {
    from = "<sip:" + std::string(scb->subscriber) + "@" + host + ">";
  } else if (scb->use_mac_contact) {
    uint16_t mac[3];
    ccsip_common_util_mac_words(mac);
    char user[16];
    snprintf(user, sizeof(user), "%.4x%.4x%.4x", mac[0], mac[1], mac[2]);
    from = "<sip:" + std::string(user) + "@" + host + ">";
  } else {
    char display[MAX_SIP_URL_LENGTH] = "";
    sip_config_get_display_name(line_of(&c), display, sizeof(display));
    from = "\"" + std::string(display) + "\" <sip:" + line_text(CFGID_LINE_Name, c.line) + "@" + host + ">";
  }
  char tag[MAX_SIP_TAG_LENGTH] = "";
  sip_util_make_tag(tag);
  scb->from_tag = STRLIB_UPDATE(scb->from_tag, tag);
  scb->from = STRLIB_UPDATE(scb->from, (from + ";tag=" + tag).c_str());
  static uint16_t subscription_counter = 0;
  uint16_t mac[3];
  ccsip_common_util_mac_words(mac);
  snprintf(c.call_id, sizeof(c.call_id), "%.4x%.4x-%.4x%.4x-%.8x-%.8x@%s", mac[0], mac[1], mac[2],
           ++subscription_counter, sip_random_u32(), sip_random_u32(), local.c_str());
  sstrncpy(scb->request_uri, sm_target_uri(scb->target, c.dest_ip).c_str(), sizeof(scb->request_uri));
  scb->to = STRLIB_UPDATE(scb->to, (std::string("<") + scb->request_uri + ">").c_str());
  scb->to_tag = STRLIB_UPDATE(scb->to_tag, "");
}

// The identity of a subscription that lives in a call's dialog.
void call_identity(sip_scb_rec_t* scb) {
  const sip_ccb_rec_t* ccb = scb->ccb;
  bool incoming = (ccb->flags & INCOMING) != 0;
  const char* local = incoming ? ccb->to : ccb->from;
  const char* remote = incoming ? ccb->from : ccb->to;
  const char* local_tag = incoming ? ccb->to_tag : ccb->from_tag;
  const char* remote_tag = incoming ? ccb->from_tag : ccb->to_tag;
  scb->from = STRLIB_UPDATE(scb->from, local ? local : "");
  scb->to = STRLIB_UPDATE(scb->to, remote ? remote : "");
  scb->from_tag = STRLIB_UPDATE(scb->from_tag, local_tag ? local_tag : "");
  scb->to_tag = STRLIB_UPDATE(scb->to_tag, remote_tag ? remote_tag : "");
  sstrncpy(scb->common.call_id, ccb->sip_call_id, sizeof(scb->common.call_id));
  char target[MAX_SIP_URL_LENGTH] = "";
  if (ccb->state > SIP_STATE_SENT_INVITE && ccb->contact_info && ccb->contact_info->num_locations > 0) {
    sm_contact_uri(ccb->contact_info->locations[0], target, sizeof(target));
  }
  if (!target[0]) snprintf(target, sizeof(target), "sip:%s", dotted(scb->common.dest_ip).c_str());
  sstrncpy(scb->request_uri, target, sizeof(scb->request_uri));
}

const char* accept_of(const sip_scb_rec_t* scb) {
  if (scb->accept_package == CC_SUBSCRIPTIONS_DIALOG_EXT) return "application/dialog-info+xml";
  switch (scb->common.event_package) {
    case CC_SUBSCRIPTIONS_DIALOG_EXT: return "application/dialog-info+xml";
    case CC_SUBSCRIPTIONS_KPML_EXT: return "application/kpml-response+xml";
    case CC_SUBSCRIPTIONS_PRESENCE_EXT: return "application/cpim-pidf+xml";
    case CC_SUBSCRIPTIONS_REMOTECC_EXT: return "application/x-kestrava-remotecc-response+xml";
    default: return nullptr;
  }
}

bool add_body_or_length(Headers& headers, const sip_event_body_rec_t* data, sip_message_rec_t* message,
                        const char* fname) {
  if (!headers.ok()) return false;
  if (data) {
    if (!add_content(data, message, fname)) {
      err_msg("SIP : %s : Error in adding Content\n", fname);
      return false;
    }
    return true;
  }
  return headers.number(SIP_HEADER_CONTENT_LENGTH, 0).ok();
}

bool send(sip_message_rec_t* message, int method, sip_subs_common_t* record, int interval, const char* fname) {
  if (sipTransportCreateSendMessage(nullptr, message, method, &record->dest_ip, static_cast<uint16_t>(record->dest_port),
                                    FALSE, TRUE, interval, record, -1) < 0) {
    err_msg("SIP : %s : failed to send message\n", fname);
    return false;
  }
  return true;
}

// The Request-URI of a subscription's NOTIFY: the subscriber's Contact, else its From.
bool notify_request_uri(const sip_scb_rec_t* scb, std::string& uri, const char* fname) {
  if (scb->contact && scb->contact->num_locations > 0) {
    char text[MAX_SIP_URL_LENGTH] = "";
    sm_contact_uri(scb->contact->locations[0], text, sizeof(text));
    if (!text[0]) {
      err_msg("SIP : %s : URL is not SIP\n", fname);
      return false;
    }
    uri = text;
    return true;
  }
  SUBS_DEBUG("TOVAK-%s: %s: Forming Req-URI (Caller): using original Req-URI\n", "SIP_SUB", fname);
  char* copy = zpr_strdup(scb->from ? scb->from : "");
  sip_location_hdr_rec_t* from = copy ? sippmh_parse_from_or_to(copy, TRUE) : nullptr;
  zpr_free(copy);
  bool ok = from && from->genUrl && from->genUrl->schema == URL_TYPE_SIP && sippmh_valid_url(from->genUrl);
  if (ok) {
    const sip_sipurl_rec_t& sip = from->genUrl->u.sip;
    uri = "sip:";
    if (sip.user && sip.user[0]) uri += std::string(sip.user) + "@";
    uri += sip.host ? sip.host : "";
    if (sip.is_phone) uri += ";user=phone";
  } else {
    err_msg("SIP : %s : URL is not SIP\n", fname);
  }
  sippmh_free_location(from);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Addresses
// ---------------------------------------------------------------------------------------------

std::string sm_target_uri(const char* target, const zpr_ip_addr_t& destination) {
  std::string text = target ? target : "";
  // A target configured as a whole URI is the Request-URI as it stands; prefixing it again
  // would address "sip:sip:...".
  if (zpr_strncasecmp(text.c_str(), "sip:", 4) == 0 || zpr_strncasecmp(text.c_str(), "sips:", 5) == 0) {
    if (text.size() > 511) text.resize(511);
    return text;
  }
  std::string uri = "sip:";
  if (text.size() > 507) text.resize(507);
  uri += text;
  if (text.find('@') == std::string::npos && uri.size() <= 510) {
    if (!text.empty()) uri += "@";
    uri += dotted(destination);
  }
  return uri;
}

void sm_contact_uri(const sip_location_hdr_rec_t* location, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!location || !location->genUrl || location->genUrl->schema != URL_TYPE_SIP) return;
  const sip_sipurl_rec_t& sip = location->genUrl->u.sip;
  std::string host = sip.host ? sip.host : "";
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string uri = "sip:";
  if (sip.user && sip.user[0]) uri += std::string(sip.user) + "@";
  uri += host + ":" + std::to_string(sip.port);
  if (sip.is_phone) uri += ";user=phone";
  // The target's transport stays with it: a TCP or TLS contact reached over UDP gets nothing.
  if (sip.transport == TRANSPORT_TCP) uri += ";transport=tcp";
  if (sip.transport == TRANSPORT_TLS) uri += ";transport=tls";
  sstrncpy(out, uri.c_str(), size);
}

boolean sm_via_destination(const char* via_text, zpr_ip_addr_t* address, uint16_t* port) {
  static const char fname[] = "sipSPISendSubscribeNotifyResponse";
  sip_via_hdr_rec_t* via = via_text ? sippmh_parse_via(via_text) : nullptr;
  if (!via) {
    err_msg("No or Bad Via Header present in Message!\n");
    err_msg("SIP : %s : Error in parsing Via header\n", fname);
    return FALSE;
  }
  *port = via->remote_port ? via->remote_port : SIP_DEFAULT_PORT;
  err_msg("SIP : %s : Via host: %s, port: %d, rcvd host: %s\n", fname, via->host ? via->host : "",
          static_cast<int>(*port), via->recd_host ? via->recd_host : "");
  *address = ip_addr_invalid;
  auto lookup = [&](const char* host) {
    zpr_ip_addr_t found = ip_addr_invalid;
    int status = via->remote_port ? dnsGetHostByName(host, &found, 100, 1)
                                  : sipTransportGetServerAddrPort(host, &found, port, nullptr);
    if (status != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
              "sipTransportGetServerAddrPort or dnsGetHostByName()");
      return false;
    }
    util_ntohl(address, &found);
    return true;
  };
  if (via->maddr && via->maddr[0]) lookup(via->maddr);
  bool ok = util_check_if_ip_valid(address);
  if (!ok) {
    const char* host = via->recd_host && via->recd_host[0] ? via->recd_host : via->host;
    ok = host && lookup(host);
  }
  sippmh_free_via(via);
  return ok ? TRUE : FALSE;
}

int sm_add_contact(const sip_subs_common_t* record, boolean use_mac, sip_message_rec_t* message) {
  if (!record || !message) return 1;
  std::string text;
  if (use_mac && record->head.kind == SIP_SUBS_KIND_SCB) {
    uint16_t mac[3];
    ccsip_common_util_mac_words(mac);
    char user[16];
    snprintf(user, sizeof(user), "%.4x%.4x%.4x", mac[0], mac[1], mac[2]);
    text = "<sip:" + std::string(user) + "@" + dotted(record->local_ip) + ":" + std::to_string(record->local_port) + ">";
  } else {
    std::string user = line_text(CFGID_LINE_Contact, record->line);
    if (user.empty() || zpr_strcasecmp(user.c_str(), CFG_UNPROVISIONED) == 0) {
      user = line_text(CFGID_LINE_Name, record->line);
    }
    const char* transport = sipTransportGetTransportType(line_of(record), FALSE, nullptr);
    text = "<sip:" + url_escaped(user) + "@" + dotted(record->local_ip) + ":" + std::to_string(record->local_port) +
           ";transport=" + (transport ? transport : "udp") + ">";
  }
  return httpish_msg_add_text_header(message, "Contact", text.c_str()) == HSTATUS_SUCCESS ? 0 : 1;
}

int sipSPIAddRouteHeadersToSubNot(sip_message_rec_t* message, const sip_scb_rec_t* scb) {
  static const char fname[] = "sipSPIAddRouteHeadersToSubNot";
  if (!message || !scb) return 0;
  const sip_record_route_hdr_rec_t* route = scb->ccb ? scb->ccb->record_route_info : scb->route_set;
  const sip_contact_hdr_rec_t* contact = scb->ccb ? scb->ccb->contact_info : scb->contact;
  if (!route || route->num_locations == 0) {
    SUBS_DEBUG("TOVAK-%s: %s: Route info not available; will not add Route header.\n", "SIP_SUB", fname);
    return 1;
  }
  static char text[4096];
  boolean loose = FALSE;
  // A call's route set reads in the order of the side that placed the call.
  const bool uac = scb->ccb ? (scb->ccb->flags & INCOMING) == 0 : scb->outgoing != 0;
  int built = uac ? sipSPIGenerateRouteHeaderUAC(route, text, sizeof(text), &loose)
                  : sipSPIGenerateRouteHeaderUAS(route, text, sizeof(text), &loose);
  if (!built) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
            uac ? "sipSPIGenerateRouteHeaderUAC()" : "sipSPIGenerateRouteHeaderUAS()");
    return 0;
  }
  if (!loose && contact && contact->num_locations > 0) {
    char uri[1024] = "";
    sm_contact_uri(contact->locations[0], uri, sizeof(uri));
    if (!uri[0]) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipSPIGenerateContactHeader()");
      return 0;
    }
    if (text[0]) sstrncat(text, ", ", sizeof(text));
    sstrncat(text, "<", sizeof(text));
    sstrncat(text, uri, sizeof(text));
    sstrncat(text, ">", sizeof(text));
  }
  if (!text[0]) {
    SUBS_DEBUG("TOVAK-%s: %s: Not adding route \n", "SIP_SUB", fname);
    return 1;
  }
  if (httpish_msg_add_text_header(message, "Route", text) != HSTATUS_SUCCESS) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sippmh_add_text_header(ROUTE)");
    return 0;
  }
  SUBS_DEBUG("TOVAK-%s: %s: Adding route = %s\n", "SIP_SUB", fname, text);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// SUBSCRIBE and REFER
// ---------------------------------------------------------------------------------------------

int sipSPISendSubscribe(sip_scb_rec_t* scb, boolean refresh, boolean with_credentials) {
  static const char fname[] = "sipSPISendSubscribe";
  if (!scb) return 0;
  sip_subs_common_t& c = scb->common;
  if (!ccsip_common_util_set_dest_ipaddr_port(&c)) return 0;
  if (scb->ccb) call_identity(scb);
  else if (!refresh || !scb->common.call_id[0]) new_identity(scb);
  bool refer = c.event_package == CC_SUBSCRIPTIONS_REMOTECC_EXT || c.event_package == CC_SUBSCRIPTIONS_ALARM_EXT;
  int method = refer ? sipMethodRefer : sipMethodSubscribe;
  // An alarm asks for nothing back: its record ends with the last answer.
  if (c.event_package == CC_SUBSCRIPTIONS_ALARM_EXT) {
    scb->pending_clean = 1;
    scb->cleanup_countdown = SUBS_TICK_SECONDS;
  }
  scb->last_method = static_cast<uint32_t>(method);
  SUBS_DEBUG("TOVAK-MSG_SEND_REQ: %s: Sending %s...\n", fname, sipGetMethodString(method));
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) return 0;
  Headers headers(message, fname);
  headers.check(httpish_msg_add_reqline(message, sipGetMethodString(method), scb->request_uri, SIP_VERSION) ==
                    HSTATUS_SUCCESS,
                "request line");
  headers.text("Via", via_value(&c)).text("From", scb->from ? scb->from : "").text("To", scb->to ? scb->to : "");
  headers.text("Call-ID", c.call_id);
  headers.check(headers.ok() && sipAddDateHeader(message) == 0, "Date");
  headers.check(headers.ok() && sippmh_add_cseq(message, sipGetMethodString(method), next_cseq(scb)) == 0, "CSeq");
  headers.text("User-Agent", sipHeaderUserAgent);
  if (!refer) headers.text("Event", scb->event_name);
  if (const char* accept = accept_of(scb)) headers.text("Accept", accept);
  headers.number("Expires", c.remaining_duration);
  int max_forwards = config_int(CFGID_MaxRedirects);
  headers.number("Max-Forwards", max_forwards ? max_forwards : 70);
  headers.check(headers.ok() && sm_add_contact(&c, scb->use_mac_contact, message) == 0, "Contact");
  if (with_credentials) headers.check(headers.ok() && ccsip_common_util_add_auth(&c, message) == 0, "Authorization");
  if (scb->norefersub) headers.text("Require", "norefersub");
  if (refer) {
    std::string referred_by = scb->from ? scb->from : "";
    size_t tag = referred_by.find(";tag=");
    if (tag != std::string::npos) referred_by.resize(tag);
    char bare[MAX_IPADDR_STR_LEN] = "";
    ccsip_common_util_local_dotted(&c, bare, sizeof(bare));
    std::string cid = hex8(sip_random_u32()) + "@" + bare;
    headers.text("Referred-By", referred_by).text("Refer-To", "cid:" + cid).text(SIP_HEADER_CONTENT_ID, "<" + cid + ">");
  }
  headers.text("Allow", kAllow);
  if (headers.ok() && !sipSPIAddRouteHeadersToSubNot(message, scb)) {
    err_msg("SIP : %s : Error in adding Route header\n", fname);
    httpish_msg_free(message);
    return 0;
  }
  if (!add_body_or_length(headers, c.event_data, message, fname)) {
    httpish_msg_free(message);
    return 0;
  }
  int interval = 0;
  ccsip_common_util_set_retry_settings(&c, &interval);
  return send(message, method, &c, interval, fname) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// NOTIFY
// ---------------------------------------------------------------------------------------------

int sipSPISendSubNotify(sip_subs_common_t* record, boolean with_credentials) {
  static const char fname[] = "sipSPISendSubNotify";
  if (!record) return 0;
  if (!ccsip_common_util_set_dest_ipaddr_port(record)) return 0;
  bool unsolicited = record->head.kind != SIP_SUBS_KIND_SCB;
  auto* scb = unsolicited ? nullptr : reinterpret_cast<sip_scb_rec_t*>(record);
  auto* tcb = unsolicited ? reinterpret_cast<sip_tcb_rec_t*>(record) : nullptr;
  std::string uri;
  std::string to;
  std::string from;
  if (unsolicited) {
    std::string name = url_escaped(line_text(CFGID_LINE_Name, record->line));
    uri = "sip:" + name + "@" + dotted(record->dest_ip);
    sstrncpy(tcb->request_uri, uri.c_str(), sizeof(tcb->request_uri));
    char display[MAX_SIP_URL_LENGTH] = "";
    sip_config_get_display_name(line_of(record), display, sizeof(display));
    to = "\"" + quoted_escaped(display) + "\" <sip:" + name + "@" + dotted(record->dest_ip) + ">";
    char tag[MAX_SIP_TAG_LENGTH] = "";
    sip_util_make_tag(tag);
    from = to + ";tag=" + tag;
    if (!record->call_id[0]) {
      char bare[MAX_IPADDR_STR_LEN] = "";
      ccsip_common_util_local_dotted(record, bare, sizeof(bare));
      snprintf(record->call_id, sizeof(record->call_id), "%.8x-%.8x@%s", sip_random_u32(), sip_random_u32(), bare);
    }
  } else {
    if (!notify_request_uri(scb, uri, fname)) return 0;
    to = scb->from ? scb->from : "";
    from = scb->to ? scb->to : "";
    if (!record->call_id[0]) {
      char bare[MAX_IPADDR_STR_LEN] = "";
      ccsip_common_util_local_dotted(record, bare, sizeof(bare));
      snprintf(record->call_id, sizeof(record->call_id), "%.8x-%.8x@%s", sip_random_u32(), sip_random_u32(), bare);
    }
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) return 0;
  Headers headers(message, fname);
  headers.check(httpish_msg_add_reqline(message, "NOTIFY", uri.c_str(), SIP_VERSION) == HSTATUS_SUCCESS, "request line");
  headers.text("Via", via_value(record)).text("To", to).text("From", from).text("Call-ID", record->call_id);
  headers.check(headers.ok() && sipAddDateHeader(message) == 0, "Date");
  uint32_t cseq = unsolicited ? (tcb->cseq = tcb_next_cseq()) : next_cseq(scb);
  headers.check(headers.ok() && sippmh_add_cseq(message, "NOTIFY", cseq) == 0, "CSeq");
  const char* event = subscriptions_ext_getname(static_cast<int>(record->event_package));
  if (event[0]) headers.text("Event", event);
  if (unsolicited) {
    headers.text("Subscription-State", "active");
  } else if (record->remaining_duration > 0) {
    char state[48];
    snprintf(state, sizeof(state), "%s; expires=%d", "active", record->remaining_duration);
    headers.text("Subscription-State", state);
  } else {
    headers.text("Subscription-State", "terminated; reason=timeout");
  }
  int max_forwards = config_int(CFGID_MaxRedirects);
  headers.number("Max-Forwards", max_forwards ? max_forwards : 70);
  headers.check(headers.ok() && sm_add_contact(record, scb && scb->use_mac_contact, message) == 0, "Contact");
  if (with_credentials) headers.check(headers.ok() && ccsip_common_util_add_auth(record, message) == 0, "Authorization");
  headers.text("Allow", kAllow);
  int interval = 0;
  if (scb) {
    scb->last_method = sipMethodNotify;
    if (headers.ok() && !sipSPIAddRouteHeadersToSubNot(message, scb)) {
      err_msg("SIP : %s : Error in adding Route header\n", fname);
      httpish_msg_free(message);
      return 0;
    }
    ccsip_common_util_set_retry_settings(record, &interval);
  }
  if (!add_body_or_length(headers, record->event_data, message, fname)) {
    httpish_msg_free(message);
    return 0;
  }
  if (sipTransportCreateSendMessage(nullptr, message, sipMethodNotify, &record->dest_ip,
                                    static_cast<uint16_t>(record->dest_port), FALSE, TRUE, interval, record, -1) < 0) {
    err_msg("SIP : %s : Error in sending message\n", fname);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Answers to incoming SUBSCRIBE and NOTIFY
// ---------------------------------------------------------------------------------------------

int sipSPISendSubscribeNotifyResponse(sip_scb_rec_t* scb, uint16_t code, uint32_t cseq) {
  static const char fname[] = "sipSPISendSubscribeNotifyResponse";
  if (!scb) return 0;
  SUBS_DEBUG("TOVAK-MSG_SEND_RESP: %s: Sending response %d...\n", fname, code);
  char* via = subs_take_incoming_trxn(scb, cseq);
  zpr_ip_addr_t address = ip_addr_invalid;
  uint16_t port = 0;
  if (!via || !sm_via_destination(via, &address, &port)) {
    if (!via) err_msg("No or Bad Via Header present in Message!\n");
    zpr_free(via);
    return 0;
  }
  sip_message_rec_t* message = httpish_msg_create();
  if (!message) {
    zpr_free(via);
    return 0;
  }
  Headers headers(message, fname);
  if (httpish_msg_add_respline(message, SIP_VERSION, code, get_sip_error_string(code)) != HSTATUS_SUCCESS) {
    err_msg("SIP : %s : Error in adding response line", fname);
    httpish_msg_free(message);
    zpr_free(via);
    return 0;
  }
  bool notify = scb->last_incoming_method == sipMethodNotify;
  headers.text("Via", via);
  zpr_free(via);
  headers.text("From", notify ? (scb->to ? scb->to : "") : (scb->from ? scb->from : ""));
  headers.text("To", notify ? (scb->from ? scb->from : "") : (scb->to ? scb->to : ""));
  headers.text("Call-ID", scb->common.call_id);
  headers.check(headers.ok() && sipAddDateHeader(message) == 0, "Date");
  const char* method = sipGetMethodString(static_cast<int>(scb->last_incoming_method));
  headers.check(headers.ok() && sippmh_add_cseq(message, method ? method : "SUBSCRIBE", cseq) == 0, "CSeq");
  headers.text("Server", sipHeaderServer);
  headers.check(headers.ok() && sm_add_contact(&scb->common, scb->use_mac_contact, message) == 0, "Contact");
  if (!notify) {
    headers.number("Expires", scb->common.remaining_duration);
    bool echo = (code >= 180 && code <= 189) || (code >= 200 && code <= 299);
    if (echo && scb->record_route && scb->record_route[0]) headers.text("Record-Route", scb->record_route);
    if (code >= 200) scb->record_route = STRLIB_UPDATE(scb->record_route, "");
  }
  headers.number(SIP_HEADER_CONTENT_LENGTH, 0);
  if (!headers.ok()) {
    httpish_msg_free(message);
    return 0;
  }
  int coupled = sipRelDevCoupledMessageStore(message, scb->common.call_id, cseq, scb->last_incoming_method, FALSE, 0,
                                             &address, port, FALSE);
  if (sipTransportCreateSendMessage(nullptr, message, sipMethodResponse, &address, port, FALSE, FALSE, 0, nullptr,
                                    coupled) < 0) {
    err_msg("SIP : %s : failed to send message", fname);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------

int add_content(const sip_event_body_rec_t* list, sip_message_rec_t* message, const char* caller) {
  for (const sip_event_body_rec_t* record = list; record; record = record->next) {
    const char* type = nullptr;
    for (const ContentName& entry : kContentNames) {
      if (entry.type == record->type) type = entry.name;
    }
    if (!type) {
      err_msg("SIP : %s : %s: Data type not supported\n", "add_content", caller);
      continue;
    }
    char* text = nullptr;
    int32_t length = 0;
    if (record->type == EVT_BODY_REMOTECC_CM_RAW || record->type == EVT_BODY_ALARM_RAW) {
      text = static_cast<char*>(zpr_malloc(record->u.raw.length + 1));
      if (text) {
        memcpy(text, record->u.raw.data, record->u.raw.length);
        text[record->u.raw.length] = '\0';
        length = static_cast<int32_t>(record->u.raw.length);
      }
    } else {
      text = xmlEncodeEventData(record);
      length = text ? static_cast<int32_t>(strlen(text)) : 0;
    }
    if (!text) {
      err_msg("SIP : %s : %s: Framing XML Body failed\n", "add_content", caller);
      return 0;
    }
    if (httpish_msg_add_body(message, text, length, type, SIP_CONTENT_DISPOSITION_SESSION, 1, nullptr) !=
        HSTATUS_SUCCESS) {
      zpr_free(text);
      return 0;
    }
  }
  return 1;
}

int parse_body(const char* text, uint32_t package, int length, sip_event_body_rec_t** out, const char* caller,
               uint8_t is_request) {
  static const char fname[] = "parse_body";
  if (out) *out = nullptr;
  if (!text || !out || length <= 0) return -1;
  switch (package) {
    case CC_SUBSCRIPTIONS_DIALOG_EXT:
    case CC_SUBSCRIPTIONS_KPML_EXT:
    case CC_SUBSCRIPTIONS_PRESENCE_EXT:
    case CC_SUBSCRIPTIONS_REMOTECC_EXT:
    case CC_SUBSCRIPTIONS_CONFIGAPP_EXT:
      break;
    default:
      err_msg("SIP : %s : %s: unknown event type\n", fname, caller);
      return -1;
  }
  if (package == CC_SUBSCRIPTIONS_PRESENCE_EXT && zpr_mem_high_water_mark()) {
    err_msg("SIP : %s : %s: Reached high water mark\n", fname, caller);
    return -1;
  }
  sip_event_body_rec_t* decoded = nullptr;
  if (xmlDecodeEventData(static_cast<int>(package), text, length, &decoded, is_request) != 0 || !decoded) {
    err_msg("SIP : %s : %s: Unable to get context\n", fname, caller);
    free_event_data(decoded);
    return -1;
  }
  if (package == CC_SUBSCRIPTIONS_PRESENCE_EXT && decoded->type == EVT_BODY_PRESENCE) {
    char* entity = decoded->u.presence.entity;
    char plain[sizeof(decoded->u.presence.entity)] = "";
    if (sippmh_convertEscCharToChar(entity, static_cast<int>(strlen(entity)), plain)) {
      sstrncpy(entity, plain, sizeof(decoded->u.presence.entity));
    }
  }
  *out = decoded;
  return 0;
}

int decode_message_body(sip_message_rec_t* message, uint32_t package, sip_event_body_rec_t** list) {
  if (!message || !list) return 0;
  *list = nullptr;
  sip_event_body_rec_t** tail = list;
  for (int i = 0; i < message->num_body_parts && i < HTTPISH_MAX_BODY_PARTS; ++i) {
    sip_msg_body_part_t& part = message->body_parts[i];
    if (!part.data) break;
    sip_event_body_rec_t* record = nullptr;
    switch (part.content_type) {
      case SIP_CONTENT_TYPE_DIALOG:
      case SIP_CONTENT_TYPE_KPML_REQUEST:
      case SIP_CONTENT_TYPE_REMOTECC_REQUEST:
      case SIP_CONTENT_TYPE_REMOTECC_RESPONSE:
      case SIP_CONTENT_TYPE_PRESENCE:
        if (parse_body(part.data, package, part.length, &record, "decode_message_body", 0) != 0) {
          free_event_data(*list);
          *list = nullptr;
          return 0;
        }
        break;
      default:
        record = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
        if (!record) {
          err_msg("%s: Error - malloc of notDatap failed.\n", "decode_message_body");
          free_event_data(*list);
          *list = nullptr;
          return 0;
        }
        record->type = EVT_BODY_REMOTECC_CM_RAW;
        record->u.raw.data = part.data;
        record->u.raw.length = part.length > 0 ? static_cast<uint32_t>(part.length) : 0;
        part.data = nullptr;  // the record owns the text now
        part.length = 0;
        break;
    }
    *tail = record;
    while (*tail) tail = &(*tail)->next;
  }
  return 1;
}
