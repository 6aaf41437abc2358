// Request and response construction, the general headers and the two send routines.

#include "sipstack/sipstack/ccsip_messaging.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_checks.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_reldev.h"
#include "sipstack/sipstack/ccsip_route.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/ccsip_trx.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

const char kMethods[17][16] = {"REGISTER", "OPTIONS", "INVITE",   "BYE",     "CANCEL",  "PRACK",
                               "COMET",    "NOTIFY",  "REFER",    "ACK",     "MESSAGE", "SUBSCRIBE",
                               "PUBLISH",  "UPDATE",  "RESPONSE", "INFO",    "UNKNOWN"};

const char kLongSupported[] =
    "replaces,join,sdp-anat,norefersub,resource-priority,extended-refer,X-kestrava-callinfo,"
    "X-kestrava-serviceuri,X-kestrava-escapecodes,X-kestrava-service-control,X-kestrava-srtp-fallback,"
    "X-kestrava-monrec,X-kestrava-config,X-kestrava-sis-6.0.2";
const char kShortSupported[] = "replaces,join,sdp-anat,norefersub,resource-priority";

int sipRegistrationType = 0;
bool yoxa_asked = false;
char yoxa_version[64];

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

const char* method_name(int method) {
  const char* name = sipGetMethodString(method);
  return name ? name : "UNKNOWN";
}

bool fail(const char* fname, const char* what) {
  err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, what);
  return false;
}

bool add_text(sip_message_rec_t* message, const char* name, const char* value) {
  return httpish_msg_add_text_header(message, name, value) == HSTATUS_SUCCESS;
}

bool add_body_parts(sip_ccb_rec_t* ccb, sip_message_rec_t* message, bool options_answer) {
  static const char fname[] = "AddGeneralHeaders";
  const char* error = options_answer ? "%s: Error adding options message body.\n" : "%s: Error adding message body.\n";
  if (!ccb || ccb->local_msg_body.num_parts == 0) {
    err_msg(error, fname);
    return false;
  }
  cc_msg_body_info_t copy = {};
  if (cc_cp_msg_body_parts(&copy, &ccb->local_msg_body) != 0) {
    err_msg(error, fname);
    return false;
  }
  bool ok = true;
  for (uint32_t i = 0; i < copy.num_parts && ok; ++i) {
    cc_msg_body_t& part = copy.parts[i];
    if (!part.body || part.body_length == 0) {
      ok = false;
      break;
    }
    uint8_t disposition = static_cast<uint8_t>(cc2sipdisp(static_cast<int>(part.content_disposition.disposition)));
    if (httpish_msg_add_body(message, part.body, static_cast<int32_t>(part.body_length), cc2siptype(part.content_type),
                             disposition, part.content_disposition.required_handling ? 1 : 0,
                             part.content_id) != HSTATUS_SUCCESS) {
      ok = false;
      break;
    }
    part.body = nullptr;  // the message owns the data and the id now
    part.content_id = nullptr;
  }
  cc_free_msg_body_parts(&copy);
  if (!ok) {
    err_msg(error, fname);
    return false;
  }
  if (!options_answer) ccb->sdp_state = ccb->sdp_state == 2 ? 0 : 1;
  return true;
}

void add_resource_priority(const sip_ccb_rec_t* ccb, char* value, size_t size) {
  std::string text(ccb->rph_namespace, strnlen(ccb->rph_namespace, 32));
  if (!(zpr_strcasecmp(text.c_str(), "q735") == 0 && strncmp(ccb->rph_priority, "000000", 8) == 0)) {
    text += "-";
    text.append(ccb->rph_priority, strnlen(ccb->rph_priority, 8));
  }
  text += ".";
  text.append(ccb->rph_level, strnlen(ccb->rph_level, 4));
  sstrncpy(value, text.c_str(), size < 48 ? size : 48);
}

uint32_t random_retry_after() { return sip_random_u32() % 11; }

}  // namespace

const char* sipGetMethodString(int method) {
  if (method < sipMethodRegister || method > sipMethodUnknown) return nullptr;
  return kMethods[method - sipMethodRegister];
}

const char* cc2siptype(int cc_type) {
  switch (cc_type) {
    case cc_content_type_SDP:
      return "application/sdp";
    case cc_content_type_SIPFRAG:
      return "message/sipfrag";
    case cc_content_type_CMXML:
      return "application/x-kestrava-remotecc-cm+xml";
    default:
      return "application/unknown";
  }
}

int sip2cctype(int sip_type) {
  switch (sip_type & 0xFF) {
    case SIP_CONTENT_TYPE_SDP:
      return cc_content_type_SDP;
    case SIP_CONTENT_TYPE_SIPFRAG:
      return cc_content_type_SIPFRAG;
    case SIP_CONTENT_TYPE_REMOTECC_CM:
      return cc_content_type_CMXML;
    default:
      return 0;
  }
}

int cc2sipdisp(int disposition) { return disposition >= 1 && disposition <= 5 ? disposition : 0; }
int sip2ccdisp(int disposition) { return cc2sipdisp(disposition & 0xFF); }

void setRegistrationType(int type) { sipRegistrationType = type; }
int getRegistrationType() { return sipRegistrationType; }

void free_sip_message(sip_message_rec_t* message) {
  if (message) httpish_msg_free(message);
}

int sipSPIAddKestravaGuid() { return 1; }

void sip_format_date(char* buffer, int size) {
  // English names and GMT whatever the process locale or time zone.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm gmt;
  gmtime_r(&now, &gmt);
  snprintf(buffer, static_cast<size_t>(size), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[gmt.tm_wday % 7],
           gmt.tm_mday, kMonths[gmt.tm_mon % 12], gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec);
}

int sipAddDateHeader(sip_message_rec_t* message) {
  char date[63];
  sip_format_date(date, sizeof(date));
  if (!date[0]) return 1;
  return httpish_msg_add_text_header(message, "Date", date);
}

int sipSPIAddStdHeaders(sip_message_rec_t* message, sip_ccb_rec_t* ccb, boolean is_response) {
  if (!message || !ccb) return 0;
  bool incoming = (ccb->flags & INCOMING) != 0;
  // The CCB keeps From and To as the initial INVITE carried them; the callee swaps them on
  // its requests, the caller on its responses.
  bool swap = is_response ? !incoming : incoming;
  const char* from = swap ? ccb->to : ccb->from;
  const char* to = swap ? ccb->from : ccb->to;
  if (!add_text(message, "From", from ? from : "")) return 0;
  if (!add_text(message, "To", to ? to : "")) return 0;
  if (!add_text(message, "Call-ID", ccb->sip_call_id)) return 0;
  if (!is_response) {
    int max_forwards = config_int(CFGID_MaxRedirects);
    if (httpish_msg_add_int_header(message, "Max-Forwards", max_forwards ? max_forwards : SIP_MAX_FORWARDS_DEFAULT) !=
        HSTATUS_SUCCESS) {
      return 0;
    }
  }
  return 1;
}

int AddCSeq(sip_ccb_rec_t* ccb, sip_message_rec_t* message, boolean is_response, int method, uint32_t cseq) {
  if (!ccb || !message) return 0;
  uint32_t number = cseq;
  if (is_response) {
    if (number == 0) {
      int16_t slot = get_method_request_trx_index(ccb, method, FALSE);
      if (slot < 0) return 0;
      number = ccb->recv_trx[slot].cseq_number;
    }
  } else if (method != sipMethodAck) {
    int16_t slot = get_last_request_trx_index(ccb, TRUE);
    if (slot < 0) return 0;
    number = ccb->sent_trx[slot].cseq_number;
  }
  return sippmh_add_cseq(message, method_name(method), number) == 0 ? 1 : 0;
}

int sipSPIAddCommonHeaders(sip_ccb_rec_t* ccb, sip_message_rec_t* message, boolean is_response, int method,
                           uint32_t cseq) {
  if (!sipSPIAddStdHeaders(message, ccb, is_response)) return 1;
  if (sipAddDateHeader(message) != 0) return 1;
  return AddCSeq(ccb, message, is_response, method, cseq) ? 0 : 1;
}

int sipSPIAddRequestLine(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int method, boolean initial_invite) {
  if (!sipSPIGenRequestURI(ccb, method, initial_invite)) return 1;
  return httpish_msg_add_reqline(message, method_name(method), ccb->req_uri, SIP_VERSION) == HSTATUS_SUCCESS ? 0 : 1;
}

int sipSPIAddLocalVia(sip_message_rec_t* message, sip_ccb_rec_t* ccb, int method) {
  static const char fname[] = "sipSPIAddLocalVia";
  if (!message || !ccb) return 1;
  if (!util_check_if_ip_valid(&ccb->src_addr)) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", fname, "ccb->src_addr");
    return 0;
  }
  int16_t slot = method == sipMethodAck ? get_method_request_trx_index(ccb, sipMethodInvite, TRUE)
                                        : get_last_request_trx_index(ccb, TRUE);
  if (slot < 0) return 0;
  char branch[16];
  if (method == sipMethodCancel) {
    if (slot < 1) return 0;
    sstrncpy(branch, ccb->sent_trx[slot - 1].text ? ccb->sent_trx[slot - 1].text : "", sizeof(branch));
  } else {
    snprintf(branch, sizeof(branch), "%s%.8x", "z9hG4bK", sip_random_u32());
  }
  ccb->sent_trx[slot].text = STRLIB_UPDATE(ccb->sent_trx[slot].text, branch);
  const char* transport = sipTransportGetTransportType(ccb->dn_line, TRUE, ccb);
  char local[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(local, &ccb->src_addr);
  char via[128];
  snprintf(via, sizeof(via), "SIP/2.0/%s %s:%d;%s=%s", transport ? transport : "UDP", local,
           static_cast<int>(ccb->local_port), "branch", branch);
  return add_text(message, "Via", via) ? 1 : 0;
}

int sipSPIAddRequestVia(sip_ccb_rec_t* ccb, sip_message_rec_t* message, const sip_message_rec_t* request, int method) {
  const char* via = nullptr;
  if (ccb) {
    int16_t slot = get_method_request_trx_index(ccb, method, FALSE);
    if (slot >= 0 && ccb->recv_trx[slot].text && ccb->recv_trx[slot].text[0]) via = ccb->recv_trx[slot].text;
  }
  if (!via && request) via = httpish_msg_get_cached_header_val(request, CACHED_VIA);
  if (!via) return 0;
  return add_text(message, "Via", via) ? 1 : 0;
}

int sipSPISetRPID(sip_ccb_rec_t* ccb, boolean calling) {
  if (config_int(CFGID_remotePartyID) != 1) return 0;
  if (!ccb) {
    err_msg("%s: Error: NULL ccb.\n", "sipSPISetRPID");
    return 1;
  }
  if (ccb->rpid_header && ccb->rpid_header[0]) return 1;
  const char* privacy = (!(config_int(CFGID_callerIdBlocking) & 1) || ccb->route_mode == 1) ? "off" : "full";
  char display[128];
  sip_config_get_display_name(ccb->dn_line, display, sizeof(display));
  char escaped_display[256];
  sippmh_converQuotedStrToEscStr(display, static_cast<int>(strlen(display)), escaped_display, sizeof(escaped_display),
                                 TRUE);
  char name[128];
  config_get_line_string(CFGID_LINE_Name, name, ccb->dn_line, sizeof(name));
  char escaped_name[256];
  sippmh_convertURLCharToEscChar(name, static_cast<int>(strlen(name)), escaped_name, sizeof(escaped_name), TRUE);
  char server[MAX_IPADDR_STR_LEN];
  int type = sipTransportGetPrimServerAddress(ccb->dn_line, server);
  char value[512];
  snprintf(value, sizeof(value),
           type == ZPR_IP_ADDR_IPV6 ? "\"%s\" <sip:%s@[%s]>;party=%s;id-type=subscriber;privacy=%s;screen=yes"
                                    : "\"%s\" <sip:%s@%s>;party=%s;id-type=subscriber;privacy=%s;screen=yes",
           escaped_display, escaped_name, server, calling ? "calling" : "called", privacy);
  ccb->rpid_header = STRLIB_UPDATE(ccb->rpid_header, value);
  return 1;
}

int sipSPIAddReasonHeader(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  if (!ccb || !ccb->send_reason_header) {
    err_msg("%s called with send_reason_header set to false\n", "sipSPIAddReasonHeader");
    return 0;
  }
  int code = platGetUnregReason();
  if (code == 0) {
    setUnregReason(CC_UNREG_REASON_INITIALIZED, info_of_last_sip_msg_xchanged);
    code = CC_UNREG_REASON_INITIALIZED;
  }
  char device_name[32];
  config_get_string(CFGID_deviceName, device_name, sizeof(device_name));
  char first[61];
  char second[61];
  char* active = first;
  char* inactive = second;
  if (platGetActiveInactivePhoneLoadName(first, second, sizeof(first)) != 1) {
    active = second;
    inactive = first;
  }
  char reason_text[256];
  get_reason_string(code, reason_text);
  char inner[1024];
  snprintf(inner, sizeof(inner), "kestrava-alarm:%d Name=%s ActiveLoad=%s InactiveLoad=%s Last=%s", code, device_name,
           active, inactive, reason_text);
  std::string value = "SIP;cause=200;text=\"";
  value += inner;
  if (value.size() > 1023) value.resize(1023);
  value += "\"";
  return add_text(message, "Reason", value.c_str()) ? 1 : 0;
}

int sipSPIGenerateReferredByHeader(sip_ccb_rec_t* ccb) {
  if (!ccb) return 0;
  char name[128];
  config_get_line_string(CFGID_LINE_Name, name, ccb->dn_line, sizeof(name));
  if (!name[0]) return 0;
  char escaped[94];
  sippmh_convertURLCharToEscChar(name, static_cast<int>(strlen(name)), escaped, sizeof(escaped), TRUE);
  char server[MAX_IPADDR_STR_LEN];
  int type = sipTransportGetPrimServerAddress(ccb->dn_line, server);
  char value[MAX_SIP_URL_LENGTH];
  snprintf(value, sizeof(value), type == ZPR_IP_ADDR_IPV6 ? "<sip:%s@[%s]>" : "<sip:%s@%s>", escaped, server);
  ccb->referred_by = STRLIB_UPDATE(ccb->referred_by, value);
  return 1;
}

void sipSPIAddCallStats(sip_ccb_rec_t* ccb, sip_message_rec_t* message) {
  if (!ccb || !message || !ccb->call_stats || config_int(CFGID_callStats) == 0) return;
  const char* receive = ccb->call_stats;
  const char* transmit = ccb->call_stats + CALL_STATS_TEXT_SIZE;
  if (receive[0]) add_text(message, "RTP-RxStat", receive);
  if (transmit[0]) add_text(message, "RTP-TxStat", transmit);
}

boolean sip_build_supported(const sip_ccb_rec_t* ccb, int method, char* out, int size) {
  int mode = sip_regmgr_get_cc_mode();
  bool callinfo = ccb && (ccb->supported_mask & SIP_OPTION_CALLINFO);
  const char* value = nullptr;
  bool is_register = method == sipMethodRegister;
  bool is_invite = method == sipMethodInvite;
  if (method == sipMethodOptions) {
    value = (mode == 0 || callinfo) ? kLongSupported : kShortSupported;
  } else if (mode == 1 && is_register) {
    value = "extended-refer,norefersub,X-kestrava-srtp-fallback,X-kestrava-config,X-kestrava-sis-6.0.2";
  } else if (mode == 1 && is_invite) {
    value = "replaces,join,sdp-anat,norefersub,resource-priority,X-kestrava-srtp-fallback";
  } else if ((mode == 0 || callinfo) && (is_register || is_invite) && mode != 2) {
    value = kLongSupported;
  } else if ((mode == 0 || callinfo) && !is_register && !is_invite) {
    if (platform_get_ip_address_mode() == 2 && ccb && (ccb->flags & INCOMING)) value = "sdp-anat";
  } else if (is_register) {
    value = nullptr;  // mode 2 without the peer's call-information tag
  } else {
    value = kShortSupported;
  }
  std::string text = value ? value : "";
  if (!yoxa_asked) {
    yoxa_asked = true;
    platform_get_yoxa_version(yoxa_version, sizeof(yoxa_version));
  }
  bool registration_tags = is_register && ccb && !(ccb->cc_server && ccb->cc_server->server_index == BOCQ_BRIXA) &&
                           ccb->reg_expires > 0;
  if (!value && !(is_register && (yoxa_version[0] || registration_tags))) return FALSE;
  // A REGISTER without an option-tag list still announces the version and the registration
  // tags, without a leading comma.
  auto add = [&text](const char* tag) {
    if (!text.empty()) text += ",";
    text += tag;
  };
  if (yoxa_version[0]) {
    std::string tag = "X-kestrava-yoxa-";
    tag += yoxa_version;
    add(tag.c_str());
  }
  if (registration_tags) {
    if (sipRegistrationType == 1) {
      add("X-kestrava-graceful-reg");
      add("X-kestrava-duplicate-reg");
    } else if (sipRegistrationType == 2) {
      add("X-kestrava-duplicate-reg");
    }
  }
  if (text.empty()) return FALSE;
  sstrncpy(out, text.c_str(), static_cast<size_t>(size < 1024 ? size : 1024));
  return TRUE;
}

int AddGeneralHeaders(sip_ccb_rec_t* ccb, uint32_t flags, int, sip_message_rec_t* message, int method) {
  static const char fname[] = "AddGeneralHeaders";
  if (!message) return 0;
  uint32_t remaining = flags;
  for (uint32_t mask = 1; remaining != 0; mask <<= 1) {
    if (!(remaining & mask)) continue;
    remaining &= ~mask;
    bool ok = true;
    switch (mask) {
      case SIP_HEADER_CONTACT_BIT:
        ok = sipSPIAddContactHeader(ccb, message) == 0;
        break;
      case SIP_HEADER_RECORD_ROUTE_BIT:
        if (!ccb || !ccb->last_recv_request) {
          err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", "SIPSPIAddRequestRecordRoute", "request");
          ok = false;
        } else if (ccb->record_route_info) {
          const char* record_route = httpish_msg_get_cached_header_val(ccb->last_recv_request, CACHED_RECORD_ROUTE);
          if (record_route) ok = add_text(message, "Record-Route", record_route);
        }
        break;
      case SIP_HEADER_ROUTE_BIT:
        ok = sipSPIAddRouteHeaders(message, ccb, nullptr, 0) == 1;
        break;
      case SIP_HEADER_REQUESTED_BY_BIT:
        ok = ccb && add_text(message, "Requested-By", ccb->requested_by);
        break;
      case SIP_HEADER_DIVERSION_BIT:
        for (int i = 0; ccb && i < MAX_DIVERSION_HEADERS && ok; ++i) {
          if (ccb->diversion[i] && ccb->diversion[i][0]) ok = add_text(message, "Diversion", ccb->diversion[i]);
        }
        break;
      case SIP_HEADER_AUTHENTICATION_BIT:
        ok = ccb && ccb->authorization &&
             add_text(message, ccb->auth_code == 401 ? "Authorization" : "Proxy-Authorization", ccb->authorization);
        break;
      case SIP_HEADER_REFERRED_BY_BIT:
        ok = ccb && add_text(message, "Referred-By", ccb->referred_by);
        break;
      case SIP_HEADER_REPLACES_BIT:
        ok = ccb && add_text(message, "Replaces", ccb->replaces);
        break;
      case SIP_HEADER_EXPIRES_BIT:
        ok = httpish_msg_add_int_header(message, "Expires", config_int(CFGID_timerInviteExpires)) == HSTATUS_SUCCESS;
        break;
      case SIP_HEADER_ACCEPT_BIT:
        ok = add_text(message, "Accept", "application/sdp");
        break;
      case SIP_HEADER_ALLOW_BIT: {
        char allow[1024];
        snprintf(allow, sizeof(allow), "%s,%s,%s,%s,%s,%s,%s,%s,%s", "ACK", "BYE", "CANCEL", "INVITE", "NOTIFY",
                 "OPTIONS", "REFER", "REGISTER", "UPDATE");
        sstrncat(allow, ",", sizeof(allow));
        sstrncat(allow, "SUBSCRIBE", sizeof(allow));
        sstrncat(allow, ",", sizeof(allow));
        sstrncat(allow, "INFO", sizeof(allow));
        ok = add_text(message, "Allow", allow);
        break;
      }
      case SIP_HEADER_RESOURCE_PRIORITY_BIT: {
        char value[48];
        if (ccb) add_resource_priority(ccb, value, sizeof(value));
        ok = ccb && add_text(message, "Resource-Priority", value);
        break;
      }
      case SIP_HEADER_UNSUPPORTED_BIT:
        if (ccb && ccb->unsupported_tags && ccb->unsupported_tags[0]) {
          ok = add_text(message, "Unsupported", ccb->unsupported_tags);
        }
        break;
      case SIP_HEADER_REMOTE_PARTY_ID_BIT:
        ok = ccb && add_text(message, "Remote-Party-ID", ccb->rpid_header);
        break;
      case SIP_HEADER_REFER_PROXY_AUTH_BIT:
        ok = ccb && ccb->refer_proxy_auth && add_text(message, "Proxy-Authorization", ccb->refer_proxy_auth);
        break;
      case SIP_HEADER_REQUIRE_BIT:
        if (platform_get_ip_address_mode() == 2) ok = add_text(message, "Require", "sdp-anat");
        break;
      case SIP_HEADER_CALL_INFO_BIT:
        if (ccb && ccb->send_call_info &&
            (sip_regmgr_get_cc_mode() != 2 || (ccb->supported_mask & SIP_OPTION_CALLINFO))) {
          ok = sippmh_add_call_info(message, ccb->send_call_info) == 0;
        }
        break;
      case SIP_HEADER_SUPPORTED_BIT: {
        char value[1024];
        ok = sip_build_supported(ccb, method, value, sizeof(value)) && add_text(message, "Supported", value);
        break;
      }
      case SIP_HEADER_RETRY_AFTER_BIT:
        ok = httpish_msg_add_int_header(message, "Retry-After", static_cast<int32_t>(random_retry_after())) ==
             HSTATUS_SUCCESS;
        break;
      case SIP_HEADER_ALLOW_EVENTS_BIT: {
        char value[64];
        if (config_int(CFGID_kpml)) snprintf(value, sizeof(value), "%s,%s", "kpml", "dialog");
        else snprintf(value, sizeof(value), "%s", "dialog");
        ok = add_text(message, "Allow-Events", value);
        break;
      }
      case SIP_HEADER_CONTENT_TYPE_BIT:
        ok = add_body_parts(ccb, message, false);
        break;
      case SIP_HEADER_CONTENT_LENGTH_BIT:
        if (!(flags & (SIP_HEADER_CONTENT_TYPE_BIT | SIP_HEADER_OPTIONS_CONTENT_TYPE_BIT))) {
          ok = httpish_msg_add_int_header(message, "Content-Length", 0) == HSTATUS_SUCCESS;
        }
        break;
      case SIP_HEADER_JOIN_INFO_BIT:
        ok = ccb && ccb->join_info && sippmh_add_join_header(message, ccb->join_info) == 0;
        break;
      case SIP_HEADER_ACCEPT_ENCODING_BIT:
        ok = add_text(message, "Accept-Encoding", "identity");
        break;
      case SIP_HEADER_ACCEPT_LANGUAGE_BIT:
        ok = add_text(message, "Accept-Language", "en");
        break;
      case SIP_HEADER_OPTIONS_CONTENT_TYPE_BIT:
        ok = add_body_parts(ccb, message, true);
        break;
      case SIP_HEADER_REASON_BIT:
        ok = sipSPIAddReasonHeader(ccb, message) == 1;
        break;
      case SIP_HEADER_RECV_INFO_BIT:
        for (int i = 0; i < MAX_INFO_PACKAGES && ok; ++i) {
          const char* package = ccsip_registered_info_package(i);
          if (package && package[0]) ok = add_text(message, "Recv-Info", package);
        }
        break;
      default:  // bits without a header
        break;
    }
    if (!ok) {
      if (SipDebugMessage) buginf("SIP : %s : header of flag 0x%x not added\n", fname, mask);
      return 0;
    }
  }
  return 1;
}

int CreateRequest(sip_ccb_rec_t* ccb, uint32_t flags, int reserved, int method, sip_message_rec_t* message,
                  boolean initial_invite, uint32_t ack_cseq) {
  static const char fname[] = "CreateRequest";
  if (!message) return fail(fname, "GET_SIP_MESSAGE()") ? 1 : 0;
  if (!ccb) return 0;
  if (method != sipMethodResponse && sipSPIAddRequestLine(ccb, message, method, initial_invite) != 0) return 0;
  ccb->outbound_addr = ip_addr_invalid;
  ccb->outbound_port = 0;
  if (ccb->outbound_srv_handle) {
    dnsFreeSrvHandle(ccb->outbound_srv_handle);
    ccb->outbound_srv_handle = nullptr;
  }
  if (!allocateTrx(ccb, method)) return 0;
  if (!sipSPIAddLocalVia(message, ccb, method)) return 0;
  if (sipSPIAddCommonHeaders(ccb, message, FALSE, method, ack_cseq) != 0) return 0;
  if (!add_text(message, "User-Agent", sipHeaderUserAgent)) return 0;
  return AddGeneralHeaders(ccb, flags, reserved, message, method);
}

int CreateResponse(sip_ccb_rec_t* ccb, uint32_t flags, int reserved, uint16_t status_code, sip_message_rec_t* message,
                   const char* reason_phrase, uint16_t warning_code, const char* warning_text, int method) {
  if (!ccb) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", "CreateResponse", "ccb");
    return 0;
  }
  if (!ccb->last_recv_request) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: invalid argument: %s\n", "Create Response", "ccb->last_request");
    return 0;
  }
  if (!message) return fail("CreateResponse", "GET_SIP_MESSAGE()") ? 1 : 0;
  if (httpish_msg_add_respline(message, SIP_VERSION, status_code, reason_phrase ? reason_phrase : "") !=
      HSTATUS_SUCCESS) {
    return 0;
  }
  if (!sipSPIAddRequestVia(ccb, message, ccb->last_recv_request, method)) return 0;
  if (sipSPIAddCommonHeaders(ccb, message, TRUE, method, 0) != 0) return 0;
  if (warning_text) {
    std::string warning = std::to_string(warning_code) + " " + warning_text;
    if (!add_text(message, "Warning", warning.c_str())) return 0;
  }
  if (!add_text(message, "Server", sipHeaderServer)) return 0;
  return AddGeneralHeaders(ccb, flags, reserved, message, method);
}

// Resolves a next hop taken from a URL; the invalid address on failure.
static void resolve_hop(const sip_url_rec_t* url, zpr_ip_addr_t* address, uint16_t* port) {
  const sip_sipurl_rec_t& sip = url->u.sip;
  const char* host = sip.maddr && sip.maddr[0] ? sip.maddr : sip.host;
  zpr_ip_addr_t found = ip_addr_invalid;
  int status = 0;
  if (sip.port_given) {
    status = dnsGetHostByName(host, &found, 100, 1);
    *port = sip.port;
  } else {
    *port = SIP_DEFAULT_PORT;
    status = sipTransportGetServerAddrPort(host, &found, port, nullptr);
  }
  if (status == 0) util_ntohl(address, &found);
  else *address = ip_addr_invalid;
}

int SendRequest(sip_ccb_rec_t* ccb, sip_message_rec_t* message, int method, boolean in_dialog, boolean reliable,
                boolean start_expires) {
  static const char fname[] = "SendRequest";
  if (!ccb || !message) {
    free_sip_message(message);
    return 0;
  }
  zpr_ip_addr_t address = ip_addr_invalid;
  uint16_t port = 0;
  boolean registration = FALSE;
  int interval = 0;
  int t1 = sip_config_timer_t1();
  if (method == sipMethodRegister) {
    if (ccb->proxy_name[0]) {
      address = ccb->reg_addr;
      port = ccb->reg_port;
    } else {
      address = ccb->dest_sip_addr;
      port = static_cast<uint16_t>(ccb->dest_sip_port);
    }
    interval = t1;
    registration = TRUE;
  } else {
    if (method == sipMethodInvite && !in_dialog) {
      if (!strchr(ccb->req_uri, '@')) {
        free_sip_message(message);
        return 0;
      }
      address = ccb->dest_sip_addr;
      port = static_cast<uint16_t>(ccb->dest_sip_port);
    } else {
      const sip_location_hdr_rec_t* hop = nullptr;
      if (ccb->record_route_info && ccb->record_route_info->num_locations > 0 && method != sipMethodCancel) {
        const sip_record_route_hdr_rec_t* route = ccb->record_route_info;
        hop = (ccb->flags & INCOMING) ? route->locations[0] : route->locations[route->num_locations - 1];
      } else if (ccb->contact_info && ccb->contact_info->num_locations > 0 &&
                 ccb->state >= SIP_STATE_SENT_INVITE_CONNECTED) {
        hop = ccb->contact_info->locations[0];
      }
      if (hop) {
        if (!hop->genUrl || hop->genUrl->schema != URL_TYPE_SIP) {
          err_msg("TOVAK-%s: Error: URL is not SIP.\n", fname);
          free_sip_message(message);
          return 0;
        }
        resolve_hop(hop->genUrl, &address, &port);
      } else {
        address = ccb->dest_sip_addr;
        port = static_cast<uint16_t>(ccb->dest_sip_port);
      }
    }
    interval = reliable ? t1 : 0;
  }
  if (!util_check_if_ip_valid(&address)) {
    free_sip_message(message);
    return 0;
  }
  ccb->dest_sip_addr = address;
  ccb->dest_sip_port = port;
  int16_t slot = get_last_request_trx_index(ccb, TRUE);
  if (slot < 0 && method != sipMethodAck) {
    err_msg("%s: No Valid Trx found!\n", fname);
    free_sip_message(message);
    return 0;
  }
  int coupled = -1;
  if (method == sipMethodAck) {
    int16_t invite = get_method_request_trx_index(ccb, sipMethodInvite, TRUE);
    int16_t from = invite >= 0 ? invite : slot;
    if (from >= 0) {
      coupled = sipRelDevCoupledMessageStore(message, ccb->sip_call_id, ccb->sent_trx[from].cseq_number,
                                             static_cast<uint32_t>(ccb->sent_trx[from].method), TRUE,
                                             ccb->last_resp_code, &address, port, FALSE);
    }
  }
  if (sipTransportCreateSendMessage(ccb, message, method, &address, port, registration, reliable, interval, nullptr,
                                    coupled) < 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sipTransportCreateSendMessage()");
    return 0;
  }
  int expires = config_int(CFGID_timerInviteExpires);
  if (start_expires && expires > 0 &&
      sip_platform_expires_timer_start(static_cast<uint32_t>(expires) * 1000u, ccb->index, &address, port) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "sip_platform_expires_timer_start()");
    return 0;
  }
  if ((method == sipMethodBye || method == sipMethodCancel) && ccb->index < MAX_CALL_CCBS && slot >= 0) {
    sip_call_history_t& history = gCallHistory[ccb->index];
    history.last_bye_cseq_number = ccb->sent_trx[slot].cseq_number;
    history.bye_auth_resends = 0;
    history.last_route_dest_ipaddr = address;
    history.dn_line = ccb->dn_line;
    sstrncpy(history.last_bye_branch, ccb->sent_trx[slot].text ? ccb->sent_trx[slot].text : "",
             sizeof(history.last_bye_branch));
  }
  return 1;
}

int sendResponse(sip_message_rec_t* message, sip_ccb_rec_t* ccb, const sip_message_rec_t* request, boolean reliable,
                 int method) {
  static const char fname[] = "Sendresponse";
  if (!message) return 0;
  const char* via_text = nullptr;
  const char* call_id = nullptr;
  uint32_t cseq_number = 0;
  int cseq_method = method;
  int16_t slot = ccb ? get_method_request_trx_index(ccb, method, FALSE) : -1;
  if (ccb && slot >= 0) {
    via_text = ccb->recv_trx[slot].text;
    call_id = ccb->sip_call_id;
    cseq_number = ccb->recv_trx[slot].cseq_number;
    cseq_method = ccb->recv_trx[slot].method;
  } else {
    const sip_message_rec_t* source = ccb && ccb->last_recv_request ? ccb->last_recv_request : request;
    sip_cseq_hdr_rec_t* cseq = nullptr;
    if (!source || !getCSeqInfo(source, &cseq)) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "getCSeqInfo returned false");
      free_sip_message(message);
      return 0;
    }
    cseq_number = cseq->number;
    cseq_method = cseq->method;
    zpr_free(cseq);
    via_text = httpish_msg_get_cached_header_val(source, CACHED_VIA);
    call_id = ccb ? ccb->sip_call_id : httpish_msg_get_cached_header_val(source, CACHED_CALL_ID);
  }
  sip_via_hdr_rec_t* via = via_text ? sippmh_parse_via(via_text) : nullptr;
  if (!via) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "Bad Via Header in Message!");
    free_sip_message(message);
    return 0;
  }
  uint16_t port = via->remote_port ? via->remote_port : SIP_DEFAULT_PORT;
  zpr_ip_addr_t address = ip_addr_invalid;
  auto lookup = [&](const char* host) {
    zpr_ip_addr_t found = ip_addr_invalid;
    int status = via->remote_port ? dnsGetHostByName(host, &found, 100, 1)
                                  : sipTransportGetServerAddrPort(host, &found, &port, nullptr);
    if (status == 0) util_ntohl(&address, &found);
    else address = ip_addr_invalid;
    return status == 0;
  };
  if (via->maddr && via->maddr[0]) lookup(via->maddr);
  if (!util_check_if_ip_valid(&address)) {
    const char* host = via->recd_host && via->recd_host[0] ? via->recd_host : via->host;
    if (!host || !lookup(host)) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname,
              "sipTransportGetServerAddrPort or dnsGetHostByName");
      sippmh_free_via(via);
      free_sip_message(message);
      return 0;
    }
  }
  sippmh_free_via(via);
  boolean early = ccb && (ccb->state == SIP_STATE_RECV_INVITE_PROCEEDING || ccb->state == SIP_STATE_RECV_INVITE_ALERTING);
  int coupled = sipRelDevCoupledMessageStore(message, call_id ? call_id : "", cseq_number,
                                             static_cast<uint32_t>(cseq_method), FALSE, 0, &address, port, early);
  int interval = 0;
  if (reliable) {
    interval = sip_config_timer_t1();
    if (ccb) ccb->retx_counter = 0;
  }
  if (sipTransportCreateSendMessage(ccb, message, sipMethodResponse, &address, port, FALSE, TRUE, interval, nullptr,
                                    coupled) < 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "SendResponse", "sipTransportChannelCreateSend()");
    return 0;
  }
  return 1;
}
