// CC message builders, ownership rules and names.

#include "sipstack/gsm/cc_msg.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"

void (*cc_free_pending_request)(void* request) = nullptr;

namespace {

const char* const kMsgNames[] = {"SETUP",     "SETUP_ACK", "PROCEEDING",   "ALERTING",    "CONNECTED",
                                 "CONNECTED_ACK", "RELEASE", "RELEASE_COMPLETE", "FEAT:",   "FEATURE_ACK",
                                 "OFFHOOK",   "ONHOOK",    "LINE",         "DIGIT_BEGIN", "DIGIT_END",
                                 "DIALSTRING", "MWI",      "AUDIT",        "AUDIT_ACK",   "OPTIONS",
                                 "OPTIONS_ACK", "SUBSCRIBE", "NOTIFY",     "FAILOVER_FALLBACK", "INFO",
                                 "INVALID"};
static_assert(sizeof(kMsgNames) / sizeof(kMsgNames[0]) == CC_MSG_MAX + 1, "one name per message id");

const char* const kSrcNames[] = {"GSM", "UI", "SIP", "MISC_APP", "RCC", "CCAPP"};

const char* const kCauseNames[] = {
    "OK", "ERR", "UNASSIGNED_NUM", "NO_RESOURCE", "NO_ROUTE", "NORMAL", "BUSY", "NO_USER_RESP", "NO_USER_ANS",
    "REJECT", "INVALID_NUMBER", "FACILITY_REJECTED", "CALL_ID_IN_USE", "XFER_LOCAL", "XFER_REMOTE",
    "XFER_BY_REMOTE", "XFER_CONFERENCE", "CONGESTION", "DND", "ANONYMOUS", "REDIRECT", "PAYLOAD_MISMATCH", "CONF",
    "REPLACE", "NO_REPLACE_CALL", "NO_RESUME", "NO_MEDIA", "REQUEST_PENDING", "INVALID_PARTICIPANT",
    "NO_CONF_BRIDGE", "MAX_PARTICIPANT", "KEY_NOT_ACTIVE", "TEMP_NOT_AVAILABLE", "REMOTE_SERVER_ERROR", "BARGE",
    "CBARGE", "NOT_FOUND", "RCC_SUCCESS", "RCC_FAILED", "SECURITY_FAILURE", "MONITOR", "RELAY", "UI_STATE_BUSY",
    "SIP_CAUSE_ANSWERED_ELSEWHERE", "RETRIEVED", "FORWARDED", "ABANDONED", "XFER_LOCAL_WITH_DIALSTRING",
    "CAC_BW_OK", "ONHOOK_FEAT_COMP", "RESP_TIMEOUT", "SERV_ERR_UNAVAIL", "REMOTE_DISCONN_REQ_PLAYTONE",
    "CMC_REQUEST", "FAC_REQUEST", "CALL_PREMPTED_BY_UA", "CALL_PREMPTED_BY_NETWORK", "MAX_CAUSE"};
static_assert(sizeof(kCauseNames) / sizeof(kCauseNames[0]) == CC_CAUSE_MAX + 1, "one name per cause");

const char* const kFeatureNames[] = {
    "NONE", "HOLD", "RESUME", "OFFHOOK", "NEW_CALL", "REDIAL", "ONHOOK", "KEYPRESS", "DIAL", "XFER", "CFWD_ALL",
    "END_CALL", "ANSWER", "INFO", "CONF", "PRIVACY", "CALL_PARK", "JOIN", "MEETME_CONF", "CALL_PICKUP",
    "LST_CALL_PICKUP", "GRP_CALL_PICKUP", "RMLIST", "CALLBACK", "BARGE", "CBARGE", "MCID", "DIR_XFER", "SELECT",
    "CONFLIST", "IMM_DIVERT", "WAMB", "INTERCOM", "HLOG", "MOBILITY", "SETWATCH", "TRANS_MANAGE", "DIV_ALL",
    "TRANS_ASSIST", "INTERCEPT", "TANSTOVMAIL", "SPEEDDIAL", "ABBRDIAL", "MESSAGES", "SWAP", "SDBLF", "DPARKBLF",
    "BLIND_XFER_WITH_DIALSTRING", "BSPACE", "CANCEL", "DIALSTR", "OFFHOOK_ABBRDIAL", "UPD_SESSION_MEDIA_CAP",
    "RECORD", "STOP_RECORD", "REMOVE CONF PARTICIPANT", "MLPP CALL", "MLPP DIAL 1", "MLPP DIAL 2", "MLPP DIAL 3",
    "MLPP DIAL 4", "MLPP DIAL 5", "MLPP AUTH INFO", "SEND_GENERIC_SOFTKEY_EVENT", "JNI_MAX", "NEW_MEDIA", "UPDATE",
    "CALLINFO", "BLIND_XFER", "NON_BRIXA_CFWDALL", "NOTIFY", "SUBSCRIBE", "B2BCONF", "B2BJOIN", "HOLD_REVERSION",
    "GENERIC", "APP_GENERIC", "RESUME_SHR_LINE", "TALKBACK", "SAC", "BLF_ALERT_TONE", "REQPENDTMREXP", "NUMBER",
    "URL", "REDIRECT", "RINGBACKDELAYTMREXP", "CALL_PRESERVATION", "DND_SET_RINGER", "UPD_MEDIA_CAP", "PARKED",
    "PARK_RETRIEVED", "PARK_REMINDER", "PARK_ABANDONED", "PARK_FORWARDED", "CAC PASSED", "CAC FAILED",
    "TOGGLE_TO_SILENT_MONITORING", "TOGGLE_TO_WHISPER_COACHING", "FAST_PIC_UPD", "UNDEFINED", "MAX"};
static_assert(sizeof(kFeatureNames) / sizeof(kFeatureNames[0]) == CC_FEATURE_MAX + 1, "one name per feature");

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";

// Taken by the SIP, GSM and CCApp tasks alike.
std::atomic<uint16_t> g_call_id_counter{0};

// One held preemption SETUP at a time, shared by the SIP and GSM tasks.
std::mutex g_held_mutex;
cc_msg_t* g_held_msg = nullptr;
uint16_t g_held_len = 0;

string_t copy_or_empty(string_t text) { return text ? strlib_copy(text) : strlib_empty(); }

void free_string(string_t* text) {
  if (*text) strlib_free(*text);
  *text = nullptr;
}

template <typename Fn>
void for_each_string(cc_caller_id_t* id, Fn fn) {
  string_t* fields[] = {&id->calling_name,        &id->calling_number,        &id->calling_uri,
                        &id->alt_calling_number,  &id->called_name,           &id->called_number,
                        &id->called_uri,          &id->orig_called_name,      &id->orig_called_number,
                        &id->orig_called_uri,     &id->last_redirect_name,    &id->last_redirect_number,
                        &id->last_redirect_uri,   &id->call_info_name,        &id->call_info_number,
                        &id->spare_string_1,      &id->spare_string_2,        &id->orig_called_rpid_name,
                        &id->orig_called_rpid_number, &id->orig_called_rpid_privacy, &id->referred_by};
  for (string_t* field : fields) fn(field);
}

cc_msg_t* new_msg(size_t length, const char* builder, uint32_t msg_id, int src, uint16_t call_id, uint16_t line) {
  cc_msg_t* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(static_cast<int>(length)));
  if (!msg) {
    err_msg("TOVAK-MSG_BUF: %s : no msg buffer available\n", builder);
    return nullptr;
  }
  msg->h.msg_id = msg_id;
  msg->h.src_id = static_cast<uint32_t>(src);
  msg->h.call_id = call_id;
  msg->h.line = line;
  return msg;
}

void trace(const cc_msg_t* msg, const char* builder, int src, int dst, const char* name) {
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %d/%d, %s: %s -> %s: %-20s\n", "CC_API", msg->h.line, msg->h.call_id, builder,
           cc_src_name(src), cc_src_name(dst), name);
  }
}

int send(cc_msg_t* msg, size_t length, int src, int dst, const char* builder) {
  trace(msg, builder, src, dst, cc_msg_name(static_cast<int>(msg->h.msg_id)));
  if (cc_send_msg(msg, static_cast<uint16_t>(length), dst) != 0) {
    err_msg("TOVAK-MSG_SEND: %s : unable to send msg\n", builder);
    return 1;
  }
  return 0;
}

void move_feature_bodies(uint32_t feature, cc_feature_data_t* data) {
  // The body list of these features moves into the message; the caller's list is emptied.
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) {
    memset(&data->hold.msg_body, 0, sizeof(data->hold.msg_body));
  } else if (feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) {
    memset(&data->resume.msg_body, 0, sizeof(data->resume.msg_body));
  }
}

void free_feature_bodies(uint32_t feature, cc_feature_data_t* data) {
  if (feature == CC_FEATURE_HOLD || feature == CC_FEATURE_UPDATE) cc_free_msg_body_parts(&data->hold.msg_body);
  else if (feature == CC_FEATURE_RESUME || feature == CC_FEATURE_NEW_MEDIA) {
    cc_free_msg_body_parts(&data->resume.msg_body);
  }
}

void free_auth_info(cc_feature_data_auth_info_t* auth) {
  if (auth->password) {
    memset(auth->password, 0, strlen(auth->password));
    zpr_free(auth->password);
  }
  zpr_free(auth->user);
  *auth = {};
}

void queue_held_to_gsm(cc_msg_t* msg, uint16_t length, const char* builder) {
  if (gsm_send_msg(GSM_CC_MSG, msg, length) != 0) {
    cc_free_msg(msg);
    err_msg("TOVAK-MSG_SEND: %s : unable to send msg\n", builder);
  }
}

}  // namespace

void* cc_get_msg_buf(int length) {
  if (length <= 0 || length > CC_MAX_MSG_BUF) return nullptr;
  void* buffer = zprGetBuffer(static_cast<uint32_t>(length));
  if (!buffer) {
    err_msg("TOVAK-SYS_BUF: %s: Error: IRXLstGet() failed\n", "cc_get_msg_buf");
    return nullptr;
  }
  memset(buffer, 0, static_cast<size_t>(length));
  if (CCDebug) buginf("TOVAK-%s: %s: Msg id = %p\n", "CC_API", "cc_get_msg_buf", buffer);
  return buffer;
}

int cc_send_msg(cc_msg_t* msg, uint16_t length, int dst) {
  if (!msg) return 1;
  if (CCDebugMsg) cc_print_msg(msg, length);
  int result = 1;
  if (dst == CC_SRC_GSM) {
    result = gsm_send_msg(GSM_CC_MSG, msg, length) == 0 ? 0 : 1;
  } else if (dst == CC_SRC_SIP) {
    result = sip_msgq && zprSendCommand(sip_msgq, SIP_CC_MSG_COMMAND, msg, length, nullptr) == 0 ? 0 : 1;
  }
  if (result != 0) cc_free_msg(msg);
  return result;
}

void cc_free_caller_id(cc_caller_id_t* id) {
  if (!id) return;
  for_each_string(id, [](string_t* field) { free_string(field); });
  memset(&id->mlpp, 0, sizeof(id->mlpp));
}

void cc_free_msg_data(cc_msg_t* msg) {
  if (!msg || msg->h.msg_id >= CC_MSG_MAX) return;
  switch (msg->h.msg_id) {
    case CC_MSG_SETUP:
      free_string(&msg->setup.recv_info_list);
      cc_free_caller_id(&msg->setup.caller_id);
      cc_free_msg_body_parts(&msg->setup.msg_body);
      break;
    case CC_MSG_SETUP_ACK:
      cc_free_caller_id(&msg->setup_ack.caller_id);
      cc_free_msg_body_parts(&msg->setup_ack.msg_body);
      break;
    case CC_MSG_ALERTING:
      cc_free_caller_id(&msg->alerting.caller_id);
      cc_free_msg_body_parts(&msg->alerting.msg_body);
      break;
    case CC_MSG_CONNECTED_ACK:
      cc_free_caller_id(&msg->connected_ack.caller_id);
      cc_free_msg_body_parts(&msg->connected_ack.msg_body);
      break;
    case CC_MSG_PROCEEDING:
      cc_free_caller_id(&msg->proceeding.caller_id);
      break;
    case CC_MSG_CONNECTED:
      free_string(&msg->connected.recv_info_list);
      cc_free_caller_id(&msg->connected.caller_id);
      cc_free_msg_body_parts(&msg->connected.msg_body);
      break;
    case CC_MSG_FEATURE:
      if (msg->feature.data_valid) {
        free_feature_bodies(msg->feature.feature_id, &msg->feature.data);
        // Only a FEATURE owns its CALLINFO identity; a FEATURE_ACK's is the sender's.
        if (msg->feature.feature_id == CC_FEATURE_CALLINFO) cc_free_caller_id(&msg->feature.data.callinfo.caller_id);
        if (msg->feature.feature_id == CC_FEATURE_AUTH_INFO) free_auth_info(&msg->feature.data.auth_info);
      }
      break;
    case CC_MSG_FEATURE_ACK:
      if (msg->feature_ack.data_valid) free_feature_bodies(msg->feature_ack.feature_id, &msg->feature_ack.data);
      break;
    case CC_MSG_AUDIT_ACK:
      cc_free_msg_body_parts(&msg->audit_ack.msg_body);
      break;
    case CC_MSG_OPTIONS:
      if (msg->options.pending_request && cc_free_pending_request) cc_free_pending_request(msg->options.pending_request);
      msg->options.pending_request = nullptr;
      break;
    case CC_MSG_OPTIONS_ACK:
      cc_free_msg_body_parts(&msg->options_ack.msg_body);
      if (msg->options_ack.pending_request && cc_free_pending_request) {
        cc_free_pending_request(msg->options_ack.pending_request);
      }
      msg->options_ack.pending_request = nullptr;
      break;
    case CC_MSG_INFO:
      free_string(&msg->info.info_package);
      free_string(&msg->info.content_type);
      free_string(&msg->info.message_body);
      break;
    default:
      break;
  }
}

void cc_free_msg(cc_msg_t* msg) {
  if (!msg) return;
  cc_free_msg_data(msg);
  zprReleaseBuffer(msg);
}

void cc_cp_caller(const cc_caller_id_t* src, cc_caller_id_t* dst) {
  if (!src || !dst) return;
  cc_caller_id_t copy = *src;
  for_each_string(&copy, [](string_t* field) { *field = copy_or_empty(*field); });
  *dst = copy;
}

void cc_mv_caller_id(cc_caller_id_t* dst, cc_caller_id_t* src) {
  if (!dst || !src) return;
  string_t* to[21];
  string_t* from[21];
  int n = 0;
  for_each_string(dst, [&](string_t* field) { to[n++] = field; });
  n = 0;
  for_each_string(src, [&](string_t* field) { from[n++] = field; });
  for (int i = 0; i < n; ++i) {
    if (!*from[i]) continue;
    free_string(to[i]);
    *to[i] = *from[i];
    *from[i] = nullptr;
  }
  dst->display_calling_number = src->display_calling_number;
  dst->display_called_number = src->display_called_number;
  dst->mlpp = src->mlpp;
  memset(&src->mlpp, 0, sizeof(src->mlpp));
}

cc_msg_body_info_t* cc_initialize_msg_body_parts_info(cc_msg_body_info_t* list) {
  if (list) memset(list, 0, sizeof(*list));
  return list;
}

int cc_cp_msg_body_parts(cc_msg_body_info_t* destination, const cc_msg_body_info_t* source) {
  if (!destination || !source) return 1;
  cc_free_msg_body_parts(destination);
  memset(destination, 0, sizeof(*destination));
  for (uint32_t i = 0; i < source->num_parts && i < CC_MAX_BODY_PARTS; ++i) {
    const cc_msg_body_t& from = source->parts[i];
    cc_msg_body_t& to = destination->parts[i];
    to = from;
    to.body = nullptr;
    to.content_id = nullptr;
    to.body_length = 0;
    destination->num_parts = i + 1;
    if (from.body && from.body_length > 0) {
      to.body = static_cast<char*>(zpr_malloc(from.body_length + 1));
      if (!to.body) {
        cc_free_msg_body_parts(destination);
        return 1;
      }
      memcpy(to.body, from.body, from.body_length);
      to.body[from.body_length] = '\0';
      to.body_length = from.body_length;
    }
    if (from.content_id) {
      to.content_id = zpr_strdup(from.content_id);
      if (!to.content_id) {
        cc_free_msg_body_parts(destination);
        return 1;
      }
    }
  }
  return 0;
}

void cc_mv_msg_body_parts(cc_msg_body_info_t* destination, cc_msg_body_info_t* source) {
  if (!destination) {
    err_msg("CCA : %s : dst is NULL\n", "cc_mv_msg_body_parts");
    return;
  }
  cc_free_msg_body_parts(destination);
  if (!source) return;
  *destination = *source;
  memset(source, 0, sizeof(*source));
}

void cc_free_msg_body_parts(cc_msg_body_info_t* list) {
  if (!list) return;
  for (auto& part : list->parts) {
    zpr_free(part.body);
    zpr_free(part.content_id);
    part.body = nullptr;
    part.content_id = nullptr;
    part.body_length = 0;
  }
  list->num_parts = 0;
}

uint16_t cc_get_new_call_id() {
  uint16_t current = g_call_id_counter.load();
  uint16_t next;
  do {
    next = static_cast<uint16_t>(current + 1);
    if (next == 0) next = 1;
  } while (!g_call_id_counter.compare_exchange_weak(current, next));
  return next;
}

std::string cc_msg_dump_text(const cc_msg_t* msg, size_t length) {
  std::string text = "\nCCA : cc_print_msg : cc_msg= ";
  text += cc_msg_name(msg ? static_cast<int>(msg->h.msg_id) : -1);
  text += ", 0x=";
  if (!msg) return text + "\n";
  const auto* bytes = reinterpret_cast<const unsigned char*>(msg);
  char hex[4];
  for (size_t i = 0; i < length; ++i) {
    if (i % 8 == 0 && i != 0) text += "  ";
    if (i % 24 == 0) text += "\n";
    snprintf(hex, sizeof(hex), "%02x ", bytes[i]);
    text += hex;
  }
  return text + "\n";
}

void cc_print_msg(const cc_msg_t* msg, size_t length) { buginf_msg(cc_msg_dump_text(msg, length).c_str()); }

const char* cc_msg_name(int id) { return id >= 0 && id < CC_MSG_MAX ? kMsgNames[id] : kUndefined; }
const char* cc_src_name(int id) { return id >= 0 && id <= CC_SRC_CCAPP ? kSrcNames[id] : kUndefined; }
const char* cc_cause_name(int id) { return id >= 0 && id < CC_CAUSE_MAX ? kCauseNames[id] : kUndefined; }
const char* cc_feature_name(int id) { return id >= 0 && id <= CC_FEATURE_MAX ? kFeatureNames[id] : kUndefined; }

void cc_init() {}

// ---- builders ----

int cc_int_setup(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                 uint32_t alert_info, uint32_t alerting_ring, uint32_t alerting_tone, const uint32_t* redirect,
                 const cc_call_info_t* call_info, boolean replaces, const char* recv_info_list,
                 cc_msg_body_info_t* msg_body, boolean hold_for_preemption) {
  static const char fname[] = "cc_int_setup";
  if (!caller_id) {
    err_msg("%s: caller id is NULL\n", fname);
    cc_free_msg_body_parts(msg_body);
    return 1;
  }
  cc_msg_t* msg = new_msg(sizeof(cc_setup_t), fname, CC_MSG_SETUP, src, call_id, line);
  if (!msg) {
    cc_free_msg_body_parts(msg_body);
    return 1;
  }
  cc_setup_t& setup = msg->setup;
  setup.alert_info = alert_info;
  setup.alerting_ring = alerting_ring;
  setup.alerting_tone = alerting_tone;
  cc_cp_caller(caller_id, &setup.caller_id);
  if (redirect) memcpy(setup.redirect, redirect, sizeof(setup.redirect));
  if (call_info) setup.call_info = *call_info;
  setup.replaces = replaces ? 1 : 0;
  setup.recv_info_list = recv_info_list && *recv_info_list ? STRLIB_MALLOC(recv_info_list) : strlib_empty();
  if (msg_body) cc_mv_msg_body_parts(&setup.msg_body, msg_body);
  if (CCDebug) {
    buginf("TOVAK-%s: %d/%d, %s:     CGPD= %s, CGPN= %s,\n    CDPD= %s, CDPN= %s\n", "CC_API", line, call_id, fname,
           setup.caller_id.calling_name, setup.caller_id.calling_number, setup.caller_id.called_name,
           setup.caller_id.called_number);
  }
  if (hold_for_preemption) {
    trace(msg, fname, src, dst, "SETUP (held)");
    cc_msg_t* older = nullptr;
    uint16_t older_len = 0;
    {
      std::lock_guard<std::mutex> lock(g_held_mutex);
      older = g_held_msg;
      older_len = g_held_len;
      g_held_msg = msg;
      g_held_len = sizeof(cc_setup_t);
    }
    if (older) queue_held_to_gsm(older, older_len, fname);
    return 0;
  }
  return send(msg, sizeof(cc_setup_t), src, dst, fname);
}

void cc_send_held_preempt_msg() {
  cc_msg_t* held = nullptr;
  uint16_t length = 0;
  {
    std::lock_guard<std::mutex> lock(g_held_mutex);
    held = g_held_msg;
    length = g_held_len;
    g_held_msg = nullptr;
  }
  if (held) queue_held_to_gsm(held, length, "cc_send_held_preempt_msg");
}

void cc_free_held_preempt_msg() {
  cc_msg_t* held = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_held_mutex);
    held = g_held_msg;
    g_held_msg = nullptr;
  }
  cc_free_msg(held);
}

int cc_int_setup_ack(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                     cc_msg_body_info_t* msg_body) {
  cc_msg_t* msg = new_msg(sizeof(cc_setup_ack_t), "cc_int_setup_ack", CC_MSG_SETUP_ACK, src, call_id, line);
  if (!msg) return 1;
  if (caller_id) cc_cp_caller(caller_id, &msg->setup_ack.caller_id);
  if (msg_body) cc_mv_msg_body_parts(&msg->setup_ack.msg_body, msg_body);
  return send(msg, sizeof(cc_setup_ack_t), src, dst, "cc_int_setup_ack");
}

int cc_int_proceeding(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id) {
  cc_msg_t* msg = new_msg(sizeof(cc_proceeding_t), "cc_int_proceeding", CC_MSG_PROCEEDING, src, call_id, line);
  if (!msg) return 1;
  if (caller_id) cc_cp_caller(caller_id, &msg->proceeding.caller_id);
  return send(msg, sizeof(cc_proceeding_t), src, dst, "cc_int_proceeding");
}

int cc_int_alerting(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                    cc_msg_body_info_t* msg_body, boolean inband, uint32_t cause) {
  cc_msg_t* msg = new_msg(sizeof(cc_alerting_t), "cc_int_alerting", CC_MSG_ALERTING, src, call_id, line);
  if (!msg) return 1;
  if (caller_id) cc_cp_caller(caller_id, &msg->alerting.caller_id);
  if (msg_body) cc_mv_msg_body_parts(&msg->alerting.msg_body, msg_body);
  msg->alerting.inband = inband ? 1 : 0;
  msg->alerting.cause = cause;
  if (CCDebug) buginf("TOVAK-%s: %d/%d, %s:     inband= %d\n", "CC_API", line, call_id, "cc_int_alerting", inband);
  return send(msg, sizeof(cc_alerting_t), src, dst, "cc_int_alerting");
}

int cc_int_connected(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                     const char* recv_info_list, cc_msg_body_info_t* msg_body) {
  cc_msg_t* msg = new_msg(sizeof(cc_connected_t), "cc_int_connected", CC_MSG_CONNECTED, src, call_id, line);
  if (!msg) return 1;
  if (caller_id) cc_cp_caller(caller_id, &msg->connected.caller_id);
  msg->connected.recv_info_list =
      recv_info_list && *recv_info_list ? STRLIB_MALLOC(recv_info_list) : strlib_empty();
  if (msg_body) cc_mv_msg_body_parts(&msg->connected.msg_body, msg_body);
  return send(msg, sizeof(cc_connected_t), src, dst, "cc_int_connected");
}

int cc_int_connected_ack(int src, int dst, uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id,
                         cc_msg_body_info_t* msg_body) {
  cc_msg_t* msg =
      new_msg(sizeof(cc_connected_ack_t), "cc_int_connected_ack", CC_MSG_CONNECTED_ACK, src, call_id, line);
  if (!msg) return 1;
  if (caller_id) cc_cp_caller(caller_id, &msg->connected_ack.caller_id);
  if (msg_body) cc_mv_msg_body_parts(&msg->connected_ack.msg_body, msg_body);
  return send(msg, sizeof(cc_connected_ack_t), src, dst, "cc_int_connected_ack");
}

int cc_int_release(int src, int dst, uint16_t call_id, uint16_t line, uint32_t cause, const char* dialstring,
                   const cc_rtp_stats_t* stats) {
  static const char fname[] = "cc_int_release";
  cc_msg_t* msg = new_msg(sizeof(cc_release_t), fname, CC_MSG_RELEASE, src, call_id, line);
  if (!msg) return 1;
  msg->release.cause = cause;
  if (dialstring) sstrncpy(msg->release.dialstring, dialstring, sizeof(msg->release.dialstring));
  if (stats) {
    sstrncpy(msg->release.rtp_stats.rx_stats, stats->rx_stats, CC_RTP_STATS_LEN);
    sstrncpy(msg->release.rtp_stats.tx_stats, stats->tx_stats, CC_RTP_STATS_LEN);
  }
  if (CCDebug) {
    if (dialstring && *dialstring) {
      buginf("TOVAK-%s: %d/%d, %s:     cause= %s, dialstring= %s\n", "CC_API", line, call_id, fname,
             cc_cause_name(static_cast<int>(cause)), dialstring);
    } else {
      buginf("TOVAK-%s: %d/%d, %s:     cause= %s\n", "CC_API", line, call_id, fname,
             cc_cause_name(static_cast<int>(cause)));
    }
  }
  return send(msg, sizeof(cc_release_t), src, dst, fname);
}

int cc_int_release_complete(int src, int dst, uint16_t call_id, uint16_t line, uint32_t cause,
                            const cc_rtp_stats_t* stats) {
  static const char fname[] = "cc_int_release_complete";
  cc_msg_t* msg = new_msg(sizeof(cc_release_complete_t), fname, CC_MSG_RELEASE_COMPLETE, src, call_id, line);
  if (!msg) return 1;
  msg->release_complete.cause = cause;
  if (stats) {
    sstrncpy(msg->release_complete.rtp_stats.rx_stats, stats->rx_stats, CC_RTP_STATS_LEN);
    sstrncpy(msg->release_complete.rtp_stats.tx_stats, stats->tx_stats, CC_RTP_STATS_LEN);
  }
  return send(msg, sizeof(cc_release_complete_t), src, dst, fname);
}

int cc_int_feature(int src, int dst, uint16_t call_id, uint16_t line, uint32_t feature_id, cc_feature_data_t* data) {
  static const char fname[] = "cc_int_feature";
  cc_msg_t* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_feature_t)));
  if (!msg) {
    err_msg("%s: no buffer available for feat=%s\n", fname, cc_feature_name(static_cast<int>(feature_id)));
    if (data) free_feature_bodies(feature_id, data);
    if (data && feature_id == CC_FEATURE_AUTH_INFO) free_auth_info(&data->auth_info);
    return 1;
  }
  msg->h = {CC_MSG_FEATURE, static_cast<uint32_t>(src), call_id, line};
  msg->feature.feature_id = feature_id;
  if (data) {
    msg->feature.data = *data;
    msg->feature.data_valid = 1;
    move_feature_bodies(feature_id, data);
    if (feature_id == CC_FEATURE_CALLINFO) cc_cp_caller(&data->callinfo.caller_id, &msg->feature.data.callinfo.caller_id);
    // The credentials move into the message.
    if (feature_id == CC_FEATURE_AUTH_INFO) data->auth_info = {};
  }
  if (CCDebug) {
    buginf("TOVAK-%s: %d/%d, %s: feature= %s, data= %p\n", "CC_API", line, call_id, fname,
           cc_feature_name(static_cast<int>(feature_id)), static_cast<void*>(data));
  }
  trace(msg, fname, src, dst, cc_feature_name(static_cast<int>(feature_id)));
  if (cc_send_msg(msg, sizeof(cc_feature_t), dst) != 0) {
    err_msg("%s: unable to send msg for feat=%s\n", fname, cc_feature_name(static_cast<int>(feature_id)));
    return 1;
  }
  return 0;
}

int cc_int_feature_ack(int src, int dst, uint16_t call_id, uint16_t line, uint32_t feature_id,
                       cc_feature_data_t* data, uint32_t cause) {
  static const char fname[] = "cc_int_feature_ack";
  cc_msg_t* msg = new_msg(sizeof(cc_feature_ack_t), fname, CC_MSG_FEATURE_ACK, src, call_id, line);
  if (!msg) {
    if (data) free_feature_bodies(feature_id, data);
    return 1;
  }
  msg->feature_ack.feature_id = feature_id;
  msg->feature_ack.cause = cause;
  if (data) {
    msg->feature_ack.data = *data;
    msg->feature_ack.data_valid = 1;
    move_feature_bodies(feature_id, data);
  }
  return send(msg, sizeof(cc_feature_ack_t), src, dst, fname);
}

int cc_int_offhook(int src, int dst, uint16_t prim_call_id, uint32_t hold_resume_reason, uint16_t call_id,
                   uint16_t line, const char* global_call_id, uint32_t monitor_mode, int32_t cfwdall_mode) {
  cc_msg_t* msg = new_msg(sizeof(cc_offhook_t), "cc_int_offhook", CC_MSG_OFFHOOK, src, call_id, line);
  if (!msg) return 1;
  if (global_call_id) sstrncpy(msg->offhook.global_call_id, global_call_id, CC_GCID_LEN);
  msg->offhook.prim_call_id = prim_call_id;
  msg->offhook.hold_resume_reason = hold_resume_reason;
  msg->offhook.monitor_mode = monitor_mode;
  msg->offhook.cfwdall_mode = cfwdall_mode;
  return send(msg, sizeof(cc_offhook_t), src, dst, "cc_int_offhook");
}

int cc_int_onhook(int src, int dst, uint16_t prim_call_id, uint32_t hold_resume_reason, uint16_t call_id,
                  uint16_t line, boolean softkey, uint32_t active_list) {
  int result = 1;
  if (cc_msg_t* msg = new_msg(sizeof(cc_onhook_t), "cc_int_onhook", CC_MSG_ONHOOK, src, call_id, line)) {
    msg->onhook.softkey = softkey ? 1 : 0;
    msg->onhook.prim_call_id = prim_call_id;
    msg->onhook.hold_resume_reason = hold_resume_reason;
    msg->onhook.active_list = active_list;
    result = send(msg, sizeof(cc_onhook_t), src, dst, "cc_int_onhook");
  }
  // A SETUP held for preemption goes on once the preempted call is put down.
  cc_send_held_preempt_msg();
  return result;
}

int cc_int_line(int src, int dst, uint16_t call_id, uint16_t line) {
  cc_msg_t* msg = new_msg(sizeof(cc_msg_hdr_t), "cc_int_line", CC_MSG_LINE, src, call_id, line);
  if (!msg) return 1;
  return send(msg, sizeof(cc_msg_hdr_t), src, dst, "cc_int_line");
}

int cc_int_digit_begin(int src, int dst, uint16_t call_id, uint16_t line, int digit) {
  cc_msg_t* msg = new_msg(sizeof(cc_digit_begin_t), "cc_int_digit_begin", CC_MSG_DIGIT_BEGIN, src, call_id, line);
  if (!msg) return 1;
  msg->digit_begin.digit = static_cast<uint32_t>(digit);
  return send(msg, sizeof(cc_digit_begin_t), src, dst, "cc_int_digit_begin");
}

int cc_int_dialstring(int src, int dst, uint16_t call_id, uint16_t line, const char* dialstring,
                      const char* global_call_id, uint32_t monitor_mode, uint32_t dialstring_type) {
  static const char fname[] = "cc_int_dialstring";
  if (!dialstring) {
    err_msg("TOVAK-%s: %s: dialstring is NULL\n", "CC_API", fname);
    return 1;
  }
  if (strlen(dialstring) >= CC_MAX_DIALSTRING_LEN) {
    err_msg("TOVAK-%s: %s: dialstring longer than %d characters\n", "CC_API", fname, CC_MAX_DIALSTRING_LEN - 1);
    return 1;
  }
  cc_msg_t* msg = new_msg(sizeof(cc_dialstring_t), fname, CC_MSG_DIALSTRING, src, call_id, line);
  if (!msg) return 1;
  strcpy(msg->dialstring.dialstring, dialstring);
  if (global_call_id) {
    size_t length = strnlen(global_call_id, CC_GCID_LEN - 1);
    memcpy(msg->dialstring.global_call_id, global_call_id, length);
    msg->dialstring.global_call_id[length] = '\0';
  }
  msg->dialstring.monitor_mode = monitor_mode;
  msg->dialstring.dialstring_type = dialstring_type;
  return send(msg, sizeof(cc_dialstring_t), src, dst, fname);
}

int cc_int_mwi(int src, int dst, uint16_t call_id, uint16_t line, boolean status, uint32_t type, uint32_t new_count,
               uint32_t old_count, uint32_t prio_new_count, uint32_t prio_old_count) {
  cc_msg_t* msg = new_msg(sizeof(cc_mwi_t), "cc_int_mwi", CC_MSG_MWI, src, call_id, line);
  if (!msg) return 1;
  msg->mwi.status = status ? 1 : 0;
  msg->mwi.type = type;
  msg->mwi.new_count = new_count;
  msg->mwi.old_count = old_count;
  msg->mwi.prio_new_count = prio_new_count;
  msg->mwi.prio_old_count = prio_old_count;
  return send(msg, sizeof(cc_mwi_t), src, dst, "cc_int_mwi");
}

int cc_int_audit_sdp_req(int src, int dst, uint16_t call_id, uint16_t line, boolean apply_ringout) {
  cc_msg_t* msg = new_msg(sizeof(cc_audit_sdp_req_t), "cc_int_audit_sdp_req", CC_MSG_AUDIT, src, call_id, line);
  if (!msg) return 1;
  msg->audit.apply_ringout = apply_ringout ? 1 : 0;
  return send(msg, sizeof(cc_audit_sdp_req_t), src, dst, "cc_int_audit_sdp_req");
}

int cc_int_audit_sdp_ack(int src, int dst, uint16_t call_id, uint16_t line, cc_msg_body_info_t* msg_body) {
  cc_msg_t* msg =
      new_msg(sizeof(cc_audit_sdp_ack_t), "cc_int_audit_sdp_ack", CC_MSG_AUDIT_ACK, src, call_id, line);
  if (!msg) {
    cc_free_msg_body_parts(msg_body);
    return 1;
  }
  if (msg_body) cc_mv_msg_body_parts(&msg->audit_ack.msg_body, msg_body);
  return send(msg, sizeof(cc_audit_sdp_ack_t), src, dst, "cc_int_audit_sdp_ack");
}

int cc_int_options_sdp_req(int src, int dst, uint16_t call_id, uint16_t line, void* pending_request) {
  cc_msg_t* msg =
      new_msg(sizeof(cc_options_sdp_req_t), "cc_int_options_sdp_req", CC_MSG_OPTIONS, src, call_id, line);
  if (!msg) {
    if (pending_request && cc_free_pending_request) cc_free_pending_request(pending_request);
    return 1;
  }
  msg->options.pending_request = pending_request;
  return send(msg, sizeof(cc_options_sdp_req_t), src, dst, "cc_int_options_sdp_req");
}

int cc_int_options_sdp_ack(int src, int dst, uint16_t call_id, uint16_t line, void* pending_request,
                           cc_msg_body_info_t* msg_body) {
  cc_msg_t* msg =
      new_msg(sizeof(cc_options_sdp_ack_t), "cc_int_options_sdp_ack", CC_MSG_OPTIONS_ACK, src, call_id, line);
  if (!msg) {
    cc_free_msg_body_parts(msg_body);
    if (pending_request && cc_free_pending_request) cc_free_pending_request(pending_request);
    return 1;
  }
  msg->options_ack.pending_request = pending_request;
  if (msg_body) cc_mv_msg_body_parts(&msg->options_ack.msg_body, msg_body);
  return send(msg, sizeof(cc_options_sdp_ack_t), src, dst, "cc_int_options_sdp_ack");
}

int cc_int_info(int src, int dst, uint16_t call_id, uint16_t line, const char* info_package, const char* content_type,
                const char* message_body) {
  cc_msg_t* msg = new_msg(sizeof(cc_info_t), "cc_int_info", CC_MSG_INFO, src, call_id, line);
  if (!msg) return 1;
  msg->info.info_package = STRLIB_MALLOC(info_package ? info_package : "");
  msg->info.content_type = STRLIB_MALLOC(content_type ? content_type : "");
  msg->info.message_body = STRLIB_MALLOC(message_body ? message_body : "");
  return send(msg, sizeof(cc_info_t), src, dst, "cc_int_info");
}

void cc_int_fail_fallback(int source, int destination, int response_type, int response_id, boolean waited) {
  static const char fname[] = "cc_int_fail_fallback";
  cc_failover_fallback_t* msg = static_cast<cc_failover_fallback_t*>(cc_get_msg_buf(sizeof(cc_failover_fallback_t)));
  if (!msg) {
    err_msg("TOVAK-MSG_BUF: %s : no msg buffer available\n", fname);
    return;
  }
  msg->msg_id = CC_MSG_FAILOVER_FALLBACK;
  msg->src_id = static_cast<uint32_t>(source);
  msg->rsp_type = static_cast<uint32_t>(response_type);
  msg->rsp_id = static_cast<uint32_t>(response_id);
  msg->waited_for_reg = waited ? 1 : 0;
  if (CCDebug) {
    buginf("TOVAK-%s: %s: rsp_type= %s rsp_id= %s waited = %d\n", "CC_API", fname,
           response_type == 1 ? "RSP_START" : "RSP_COMPLETE", response_id == 0 ? "REG_FAILOVER_RSP" : "REG_FALLBACK_RSP",
           waited);
  }
  int result = 1;
  if (destination == CC_SRC_GSM) result = gsm_send_msg(FAIL_FALLBACK_RSP, msg, sizeof(*msg));
  else if (destination == CC_SRC_SIP && sip_msgq) {
    result = zprSendCommand(sip_msgq, FAIL_FALLBACK_RSP, msg, sizeof(*msg), nullptr);
  }
  if (result != 0) {
    zprReleaseBuffer(msg);
    err_msg("TOVAK-MSG_SEND: %s : unable to send msg\n", fname);
  }
}
