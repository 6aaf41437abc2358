// SIP utilities: MLPP, line lookups, cause mapping, printable names.

#include "sipstack/sipstack/ccsip_utils.h"

#include <cstring>
#include <mutex>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_pmh.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

// Shared with the call-control task, which asks for precedence values of its calls.
std::mutex precedence_lock;
char precedence_table[6] = {'\xFE', '\xFE', '\xFE', '\xFE', '\xFE', '\xFE'};  // levels 1..5, default
char precedence_domain[32];

bool starts_with(int id, int size, const char* prefix) {
  char value[32] = "";
  config_get_string(id, value, size < 32 ? size : 32);
  return zpr_strncasecmp(value, prefix, strlen(prefix)) == 0 && strlen(value) >= strlen(prefix);
}

// The user of the request URI, or an empty string.
bool request_user(const sip_message_rec_t* message, char* user, size_t size) {
  user[0] = '\0';
  sip_req_line_t* line = message ? httpish_msg_get_reqline(message) : nullptr;
  if (!line) return false;
  sip_url_rec_t* url = line->url ? sippmh_parse_url(line->url, TRUE) : nullptr;
  httpish_msg_free_reqline(line);
  zpr_free(line);
  if (!url) return false;
  bool ok = url->schema == URL_TYPE_SIP && url->u.sip.user && url->u.sip.user[0];
  if (ok) sstrncpy(user, url->u.sip.user, size);
  sippmh_genurl_free(url);
  return ok;
}

int line_by_key(const sip_message_rec_t* message, int base_id) {
  char user[512];
  if (!request_user(message, user, sizeof(user))) return 0;
  int last = ccsip_get_last_line_button_present();
  for (int line = 1; line <= last && line <= 8; ++line) {
    if (!sip_config_check_line(line)) continue;
    char value[128];
    config_get_line_string(base_id, value, line, sizeof(value));
    if (value[0] && sippmh_cmpURLStrings(user, value, TRUE) == 0) return line;
  }
  return 0;
}

}  // namespace

boolean ccsip_mlpp_enabled() { return starts_with(CFGID_mlppIndication, 4, "On"); }
boolean ccsip_preemption_enabled() { return starts_with(CFGID_mlppPreemption, 10, "Forceful"); }
boolean ccsip_eo_preemption_enabled() { return starts_with(CFGID_mlppExecOvPreemptable, 10, "true"); }

void ccsip_util_get_mlpp_value(int precedence, sip_mlpp_rec_t* record) {
  char domain[32];
  config_get_string(CFGID_mlppNetworkDomain, domain, sizeof(domain));
  std::lock_guard<std::mutex> guard(precedence_lock);
  if (precedence_table[0] == '\xFE' || precedence_table[0] == '5' || strcmp(domain, precedence_domain) != 0) {
    auto set = [](const char* levels, int count, char fallback) {
      for (int i = 0; i < count; ++i) precedence_table[i] = levels[i];
      precedence_table[5] = fallback;
    };
    if (zpr_strcasecmp(domain, "uc") == 0 || zpr_strcasecmp(domain, "dsn") == 0) {
      set("2468", 4, '0');
    } else if (zpr_strcasecmp(domain, "cuc") == 0 || zpr_strcasecmp(domain, "drsn") == 0) {
      set("24689", 5, '0');
    } else if (zpr_strcasecmp(domain, "q735") == 0) {
      set("3210", 4, '4');
    } else {
      if (SipDebugMessage) {
        buginf("\nccsip_util_get_mlpp_value Domain name of %s not recognized, defaulting to uc values", domain);
      }
      set("24688", 5, '0');
    }
    sstrncpy(precedence_domain, domain, sizeof(precedence_domain));
  }
  if (!record) return;
  memcpy(record->network_domain, domain, sizeof(record->network_domain));
  config_get_string(CFGID_mlppPrecdDomain, record->precedence_domain, sizeof(record->precedence_domain));
  if (precedence >= 1 && precedence <= 5) {
    record->rph_value[0] = precedence_table[precedence - 1];
  } else {
    record->rph_value[0] = precedence_table[5];
    if (SipDebugMessage) buginf("Using Defult RPH value: %c", precedence_table[5]);
  }
  record->rph_value[1] = '\0';
}

int ccsip_util_get_line_id(const sip_message_rec_t* message) { return line_by_key(message, CFGID_LINE_Contact); }
int ccsip_util_get_line_id_by_name(const sip_message_rec_t* message) { return line_by_key(message, CFGID_LINE_Name); }

void ccsip_util_extract_user(const char* text, char* out) {
  if (!text || !out) return;
  char* copy = zpr_strdup(text);
  sip_url_rec_t* url = copy ? sippmh_parse_url(copy, FALSE) : nullptr;
  if (url && url->schema == URL_TYPE_SIP && url->u.sip.user) sstrncpy(out, url->u.sip.user, 512);
  if (url) sippmh_genurl_free(url);
  zpr_free(copy);
}

int ccsip_cc_to_sip_cause(int cause, const char** reason) {
  static const struct {
    int cause;
    int code;
    const char* reason;
  } kTable[] = {
      {0, 200, "OK"},
      {2, 404, "Not Found"},
      {3, 500, "Internal Server Error"},
      {6, 486, "Busy here"},
      {10, 484, "Address Incomplete"},
      {18, 480, "Temporarily Not Available"},
      {19, 433, "Anonymity Disallowed"},
      {21, 488, "Not Acceptable Here"},
      {24, 481, "Call Leg/Transaction Does Not Exist"},
      {27, 491, "Request Pending"},
  };
  for (const auto& row : kTable) {
    if (row.cause == cause) {
      if (reason) *reason = row.reason;
      return row.code;
    }
  }
  if (reason) *reason = "Bad Request";
  return 400;
}

const char* sip_util_state2string(int state) {
  static const char* const kNames[] = {"SIP_STATE_IDLE",
                                       "SIP_STATE_SENT_INVITE",
                                       "SIP_STATE_SENT_INVITE_CONNECTED",
                                       "SIP_STATE_RECV_INVITE",
                                       "SIP_STATE_RECV_INVITE_PROCEEDING",
                                       "SIP_STATE_RECV_INVITE_ALERTING",
                                       "SIP_STATE_RECV_INVITE_CONNECTED",
                                       "SIP_STATE_ACTIVE",
                                       "SIP_STATE_SENT_MIDCALL_INVITE",
                                       "SIP_STATE_RECV_MIDCALL_INVITE_CCFEATUREACK_PENDING",
                                       "SIP_STATE_RECV_MIDCALL_INVITE_SIPACK_PENDING",
                                       "SIP_STATE_RELEASE",
                                       "SIP_STATE_BLIND_XFER_PENDING",
                                       "SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING",
                                       "SIP_STATE_SENT_OOD_REFER",
                                       "SIP_STATE_RECV_UPDATEMEDIA_CCFEATUREACK_PENDING"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == SIP_STATE_MAX, "one name per call machine state");
  if (state == -1) return "SIP_STATE_NONE";
  if (state < 0 || state >= SIP_STATE_MAX) return "UNKNOWN STATE";
  return kNames[state];
}

const char* sip_util_event2string(int event) {
  static const char* const kNames[] = {
      "E_SIP_INVITE",  "E_SIP_ACK",      "E_SIP_BYE",         "E_SIP_CANCEL",          "E_SIP_1xx",
      "E_SIP_2xx",     "E_SIP_3xx",      nullptr,             "E_SIP_FAILURE_RESPONSE", "E_SIP_REFER",
      "E_SIP_OPTIONS", nullptr,          "E_SIP_UPDATE",      "E_CC_SETUP",            "E_CC_SETUP_ACK",
      "E_CC_PROCEEDING", "E_CC_ALERTING", "E_CC_CONNECTED",   "E_CC_CONNECTED_ACK",    "E_CC_RELEASE",
      "E_CC_RELEASE_COMPLETE", "E_CC_FEATURE", "E_CC_FEATURE_ACK", "E_CC_CAPABILITIES", "E_CC_CAPABILITIES_ACK",
      "E_CC_SUBSCRIBE", nullptr,         "E_CC_INFO",         "E_SIP_INV_EXPIRES_TIMER", "E_SIP_INV_LOCALEXPIRES_TIMER",
      "E_SIP_SUPERVISION_DISCONNECT_TIMER", "E_SIP_TIMER", "E_SIP_GLARE_AVOIDANCE_TIMER", "E_SIP_UPDATE_RESPONSE",
      "E_SIP_ICMP_UNREACHABLE"};
  if (event < 0 || event >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])) || !kNames[event]) {
    return "UNKNOWN EVENT";
  }
  return kNames[event];
}

int sip_util_ccevent2tovakevent(int cc_message_id) {
  if (cc_message_id >= 0 && cc_message_id <= 9) return 13 + cc_message_id;
  if (cc_message_id == 24) return 27;
  return -1;
}
