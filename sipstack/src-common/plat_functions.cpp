// Platform functions of the stack.

#include "sipstack/src-common/plat_functions.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_parser.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

constexpr int kPhraseSize = 256;

int post_provider_event(int command, int event, int value) {
  ccapp_provider_event_t record = {};
  record.session_id = 1;
  record.event_id = event;
  record.value = value;
  return ccappTaskPostMsg(command, &record, sizeof(record), CCAPP_CCPROVIDER);
}

string_t text_or_empty(const char* text) {
  if (!text || text[0] == '\0') return strlib_empty();
  return strlib_malloc(text, -1, __FILE__, __LINE__);
}

const char* brixa_role_name(int role) {
  switch (role) {
    case 0: return "PRIMARY_BRIXA";
    case 1: return "SECONDARY_BRIXA";
    case 2: return "TERTIARY_BRIXA";
    case 3: return "BOCQ_BRIXA";
    case 4: return "MAX_BRIXA";
    case 5: return "UNUSED_PARAM";
    default: return "Unknown";
  }
}

// Remembered by the clock parser (used on the SIP task only).
char last_month[4] = "";
int last_month_number = 0;

}  // namespace

int log_msg(int phrase_index, ...) {
  if (phrase_index == 0) return 0;
  char phrase[kPhraseSize];
  if (platGetPhraseText(phrase_index, phrase, sizeof(phrase)) == 1) return 0;
  char text[kPhraseSize];
  va_list args;
  va_start(args, phrase_index);
  // The phrase is the host's own text, used as a format for the caller's arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(text, sizeof(text), phrase, args);
#pragma GCC diagnostic pop
  va_end(args);
  err_msg("%%%s\n", text);
  if (phrase_index >= 1058 && phrase_index <= 1072) return 0;
  return ui_log_status_msg(text);
}

int platform_get_phrase_text(int index, char* buffer, int size) {
  buginf("TOVAK-%s: %s: index=%d\n", "PLAT_API", "platform_get_phrase_text", index);
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_GET_PHRASE_TEXT;
  request.data.phrase.index = index;
  request.data.phrase.buffer = buffer;
  request.data.phrase.size = size;
  ccappSyncSessionMgmt(&request);
  return request.data.phrase.result;
}

int platform_get_yoxa_version(char* buffer, int size) {
  buginf("TOVAK-%s: %s: Entered\n", "PLAT_API", "platform_get_yoxa_version");
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_GET_YOXA_VERSION;
  request.data.version.buffer = buffer;
  request.data.version.size = size;
  return ccappSyncSessionMgmt(&request);
}

void phone_reset(int) {}
void log_clear(int) {}
boolean plat_is_network_interface_changed() { return FALSE; }
int platform_get_ip_address_mode() { return 0; }

void platform_get_ipv6_address(zpr_ip_addr_t* out) {
  if (!out) return;
  static const uint8_t fixed[16] = {0x20, 0x01, 0x0d, 0xb8, 0x0c, 0x18, 0x00, 0x01,
                                    0x02, 0x11, 0x11, 0xff, 0xfe, 0xb1, 0xfb, 0x65};
  out->type = ZPR_IP_ADDR_IPV6;
  memcpy(out->u.ip6, fixed, 16);
}

int platform_get_ipv4_address(zpr_ip_addr_t* out) {
  if (!out) return 1;
  config_get_value(CFGID_myIpAddr, out, sizeof(zpr_ip_addr_t));
  out->type = ZPR_IP_ADDR_IPV4;
  return 0;
}

void platform_get_active_mac_address(uint8_t* out) {
  if (!out) return;
  config_get_value(CFGID_myActiveMacAddr, out, 6);
  if (PELKDebug) {
    buginf("TOVAK-%s: %s: ActiveMacAddr:from Get Val: %04x:%04x:%04x\n", "PLAT_API", "platform_get_mac_address",
           (out[0] << 8) | out[1], (out[2] << 8) | out[3], (out[4] << 8) | out[5]);
  }
}

void platform_get_wired_mac_address(uint8_t* out) {
  if (!out) return;
  config_get_value(CFGID_myMacAddr, out, 6);
  if (PELKDebug) {
    buginf("TOVAK-%s: %s: Wired MacAddr:from Get Val: %04x:%04x:%04x\n", "PLAT_API",
           "platform_get_wired_mac_address", (out[0] << 8) | out[1], (out[2] << 8) | out[3], (out[4] << 8) | out[5]);
  }
}

const char* platform_get_conflist_event_type() { return "ConfDetails"; }

int8_t check_speaker_headset_mode() {
  if (PELKDebug) {
    buginf("TOVAK-%s: %s: checking SPEAKER and HEADSET active or not\n", "PLAT_API", "check_speaker_headset_mode");
  }
  return static_cast<int8_t>(platGetSpeakerHeadsetMode());
}

boolean isDN(const char* text) {
  if (!text || text[0] == '\0') return FALSE;
  static const char allowed[] = "0123456789*#!()+-?X[]^";
  for (const char* cursor = text; *cursor;) {
    if (cursor[0] == '%' && cursor[1] == '2' && cursor[2] == '3') {
      cursor += 3;
      continue;
    }
    if (!strchr(allowed, *cursor)) return FALSE;
    ++cursor;
  }
  return TRUE;
}

uint32_t IPNameCk(const char* text, boolean* name_flag) {
  uint8_t v6[16];
  if (text && zpr_inet_pton(AF_INET6, text, v6) == 1) {
    if (name_flag) *name_flag = FALSE;
    return 1;
  }
  if (name_flag) *name_flag = TRUE;
  if (!text) return 0;
  uint8_t bytes[4];
  const char* cursor = text;
  for (int part = 0; part < 4; ++part) {
    int digits = 0;
    unsigned value = 0;
    while (isdigit(static_cast<unsigned char>(*cursor)) && digits < 4) {
      value = value * 10 + static_cast<unsigned>(*cursor - '0');
      ++digits;
      ++cursor;
    }
    if (digits == 0 || digits > 3 || value > 255) return 0;
    bytes[part] = static_cast<uint8_t>(value);
    if (part < 3) {
      if (*cursor != '.') return 0;
      ++cursor;
    }
  }
  if (*cursor != '\0') return 0;
  if (name_flag) *name_flag = FALSE;
  uint32_t address;
  memcpy(&address, bytes, 4);
  return address;
}

boolean extract_release_num_from_phone_load_name(const char* load_name, char* out, int size) {
  if (!out || size <= 0) return FALSE;
  out[0] = '\0';
  if (!load_name) return FALSE;
  char copy[61];
  sstrncpy(copy, load_name, static_cast<size_t>(size < 61 ? size : 61));
  size_t length = strlen(copy);
  if (length >= 6 && zpr_strcasecmp(copy + length - 6, ".loads") == 0) copy[length - 6] = '\0';
  char* rest = strchr(copy, '.');
  rest = rest ? rest + 1 : copy;
  int parts = 0;
  for (char* part = rest; part && parts < 3; ++parts) {
    char* dash = strchr(part, '-');
    if (dash) *dash = '\0';
    char digits[16];
    int count = 0;
    while (isdigit(static_cast<unsigned char>(part[count])) && count < 15) {
      digits[count] = part[count];
      ++count;
    }
    digits[count] = '\0';
    if (parts > 0 && out[0] != '\0') sstrncat(out, ".", static_cast<size_t>(size) - strlen(out));
    sstrncat(out, digits, static_cast<size_t>(size) - strlen(out));
    // The first non-digit ends the extraction.
    if (part[count] != '\0') break;
    part = dash ? dash + 1 : nullptr;
  }
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: load_name:[%s] release_num:[%s] \n", "PLAT_API",
               "extract_release_num_from_phone_load_name", load_name, out);
  }
  return out[0] != '\0';
}

void platform_reg_failover_ind(int type) {
  static const char fname[] = "platform_reg_failover_ind";
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********Failover to %s=%d ***********\n", "PLAT_API", fname,
               type == 1 ? "CC_TYPE_BRIXA" : type == 2 ? "CC_TYPE_BOCQ" : "Other", type);
  }
  if (post_provider_event(CCAPP_FAILOVER_IND, CCAPP_FAILOVER_IND, type) != 0) {
    err_msg("PLT : %s : failed to send platform_reg_failover_ind(%d) msg \n", fname, type);
  }
}

void platform_reg_fallback_ind(int server) {
  static const char fname[] = "platform_reg_fallback_ind";
  if (g_DEFDebug) notice_msg("TOVAK-%s: %s: ***********Fallback to %d ORVEX.***********\n", "PLAT_API", fname, server);
  if (post_provider_event(CCAPP_FALLBACK_IND, CCAPP_FALLBACK_IND, server) != 0) {
    err_msg("PLT : %s : failed to send platform_reg_fallback_ind(%d) msg \n", fname, server);
  }
}

void platform_reg_failover_cfm() {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********Failover completed.***********\n", "PLAT_API", "platform_reg_failover_cfm");
  }
}

void platform_reg_fallback_cfm() {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********Fallback completed.***********\n", "PLAT_API", "platform_reg_fallback_cfm");
  }
}

void platform_cc_mode_notify(int mode) {
  static const char fname[] = "platform_cc_mode_notify";
  buginf("TOVAK-%s: %s: mode =%d\n", "PLAT_API", fname, mode);
  if (post_provider_event(CCAPP_MODE_NOTIFY, CCAPP_MODE_NOTIFY, mode) != 0) {
    err_msg("PLT : %s : failed to send platform_cc_mode_notify(%d) msg \n", fname, mode);
  }
}

void shutdownCCAck() {
  if (post_provider_event(CCAPP_SHUTDOWN_ACK, CCAPP_SHUTDOWN_ACK, 0) != 0) {
    err_msg("PLT : %s : failed to send shutdownCCAck(%d) msg \n", "shutdownCCAck", 0);
  }
}

void platform_logout_reset_req() {
  if (post_provider_event(CCAPP_FALLBACK_IND, CCAPP_LOGOUT_RESET, 0) != 0) {
    err_msg("PLT : %s : failed to send Logout_Reset msg \n", "platform_logout_reset_req");
  }
}

void platform_reset_req(int type) {
  static const char fname[] = "platform_reset_req";
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: ***********%s, requested***********\n", "PLAT_API", fname, type == 1 ? "RESET" : "RESTART");
  }
  ccapp_feature_update_t record = {};
  record.session_id = 1;
  record.feature_id = DEVICE_FEATURE_RESET;
  record.data.reset_type = type;
  if (ccappTaskPostMsg(CCAPP_FEATURE_UPDATE, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send platform_reset_req(%d) msg \n", "PLAT_API", fname, type);
  }
}

void platform_sync_cfg_vers(const char* cfg_ver, const char* dp_ver, const char* softkey_ver) {
  static const char fname[] = "platform_sync_cfg_vers";
  buginf("TOVAK-%s: %s: cfg_ver=%s dp_ver=%s sk_ver=%s\n", "PLAT_API", fname, cfg_ver ? cfg_ver : "",
         dp_ver ? dp_ver : "", softkey_ver ? softkey_ver : "");
  ccapp_feature_update_t record = {};
  record.session_id = 1;
  record.feature_id = DEVICE_SYNC_CONFIG_VERSION;
  record.data.cfg_versions.cfg_ver = text_or_empty(cfg_ver);
  record.data.cfg_versions.dp_ver = text_or_empty(dp_ver);
  record.data.cfg_versions.softkey_ver = text_or_empty(softkey_ver);
  if (ccappTaskPostMsg(CCAPP_FEATURE_UPDATE, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send platform_sync_cfg_vers msg \n", "PLAT_API", fname);
    strlib_free(record.data.cfg_versions.cfg_ver);
    strlib_free(record.data.cfg_versions.dp_ver);
    strlib_free(record.data.cfg_versions.softkey_ver);
  }
}

void platform_apply_config(const char* cfg_ver, const char* dp_ver, const char* fcp_ver, const char* server_result,
                           const char* load_id, const char* inactive_load_id, const char* load_server,
                           const char* log_server, boolean ppid) {
  static const char fname[] = "platform_apply_config";
  auto show = [](const char* text) { return text ? text : ""; };
  buginf("TOVAK-%s: %s: \nconfigVersionStamp=%s\ndialplanVersionStamp=%s\nfcpVersionStamp=%s\nserverResult=%s\n"
         "loadId=%s\ninactiveLoadId=%s\nloadServer=%s\nlogServer=%s\nppid=%s\n",
         "PLAT_API", fname, show(cfg_ver), show(dp_ver), show(fcp_ver), show(server_result), show(load_id),
         show(inactive_load_id), show(load_server), show(log_server), ppid ? "True" : "False");
  session_mgmt_t record = {};
  record.func_id = SESSION_MGMT_APPLY_CONFIG;
  auto& data = record.data.apply_config;
  data.cfg_ver = text_or_empty(cfg_ver);
  data.dp_ver = text_or_empty(dp_ver);
  data.fcp_ver = text_or_empty(fcp_ver);
  data.server_result = text_or_empty(server_result);
  data.load_id = text_or_empty(load_id);
  data.inactive_load_id = text_or_empty(inactive_load_id);
  data.load_server = text_or_empty(load_server);
  data.log_server = text_or_empty(log_server);
  data.ppid = ppid ? 1 : 0;
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send platform_apply_config msg\n", "PLAT_API", fname);
    for (string_t text : {data.cfg_ver, data.dp_ver, data.fcp_ver, data.server_result, data.load_id,
                          data.inactive_load_id, data.load_server, data.log_server}) {
      strlib_free(text);
    }
  }
}

void platform_set_time(int32_t seconds) {
  static const char fname[] = "platform_set_time";
  buginf("TOVAK-%s: %s: setting time to=%ld", "PLAT_API", fname, static_cast<long>(seconds));
  session_mgmt_t record = {};
  record.func_id = SESSION_MGMT_SET_TIME;
  record.data.set_time.seconds = static_cast<uint32_t>(seconds);
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send platform_set_time msg\n", "PLAT_API", fname);
  }
}

void update_kpmlconfig(int value) {
  static const char fname[] = "update_kpmlconfig";
  int32_t kpml = value;
  config_set_value(prot_cfg_block, CFGID_kpml, &kpml, sizeof(kpml));
  config_parser_set_dialplan();
  buginf("TOVAK-%s: %s: kpml=%d\n", "PLAT_API", fname, value);
  session_mgmt_t record = {};
  record.func_id = SESSION_MGMT_UPDATE_KPMLCONFIG;
  record.data.kpml.value = value;
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send update_kpmlconfig msg\n", "PLAT_API", fname);
  }
}

void update_unregister_alarm_info(int port, int role, const char* text) {
  static const char fname[] = "update_unregister_alarm_info";
  if (SipDebugRegState) {
    buginf("TOVAK-%s: %s: Info_type=%s  brixa_id=%s phone_tcp_port=%d sip_info_msg=%s", "SIP_ALARM", fname,
           text ? "CC_UNREG_ALARM_SIP_MSG_INFO" : "CC_UNREG_ALARM_PORT_INFO", brixa_role_name(role), port,
           text ? text : "");
  }
  session_mgmt_t record = {};
  record.func_id = SESSION_MGMT_UPDATE_ALARM_INFO;
  if (text) {
    record.data.alarm.has_text = 1;
    sstrncpy(record.data.alarm.text, text, sizeof(record.data.alarm.text));
  } else {
    record.data.alarm.server_role = role;
    record.data.alarm.port = port;
    setAlarmBrixaIdPort(role, port);
  }
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &record, sizeof(record), CCAPP_CCPROVIDER) != 0) {
    buginf("TOVAK-%s: %s: failed to send update_alarm_info msg\n", "PLAT_API", fname);
  }
}

boolean plat_set_clock_from_date(const char* date) {
  static const char fname[] = "SipNtpUpdateClockFromBRIXA";
  if (!date) return FALSE;
  char copy[128];
  sstrncpy(copy, date, sizeof(copy));
  char* tokens[9];
  int count = 0;
  char* save = nullptr;
  for (char* token = strtok_r(copy, " ,:\t\r\n", &save); token && count < 9;
       token = strtok_r(nullptr, " ,:\t\r\n", &save)) {
    tokens[count++] = token;
  }
  // Day name, day, month, year, hours, minutes, seconds, "GMT" (RFC 1123).
  if (count != 8 || zpr_strcasecmp(tokens[7], "GMT") != 0) return FALSE;
  const char* month = tokens[2];
  if (!month) {
    buginf("TOVAK-%s: %s: Input month_str is NULL!!!! \n", "PLAT_API", "set_month_from_str");
    return FALSE;
  }
  int month_number = -1;
  if (last_month[0] && strncmp(month, last_month, 3) == 0) {
    month_number = last_month_number;
  } else {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
      if (strncmp(month, months[i], 3) == 0) month_number = i;
    }
    if (month_number < 0) return FALSE;
    sstrncpy(last_month, month, sizeof(last_month));
    last_month_number = month_number;
  }
  struct tm broken = {};
  if (sscanf(tokens[6], "%d", &broken.tm_sec) != 1 || sscanf(tokens[5], "%d", &broken.tm_min) != 1 ||
      sscanf(tokens[4], "%d", &broken.tm_hour) != 1 || sscanf(tokens[1], "%d", &broken.tm_mday) != 1 ||
      sscanf(tokens[3], "%d", &broken.tm_year) != 1) {
    return FALSE;
  }
  broken.tm_year -= 1900;
  broken.tm_mon = month_number;
  broken.tm_isdst = 0;
  // The header's time is UTC: timegm converts it without the local zone.
  time_t seconds = timegm(&broken);
  if (seconds == static_cast<time_t>(-1)) {
    buginf("TOVAK-%s: %s: mktime() returned -1... Not Good\n", "PLAT_API", fname);
    return FALSE;
  }
  platform_set_time(static_cast<int32_t>(seconds));
  return TRUE;
}

void SipNtpUpdateClockFromBRIXA() {
  char date[128] = "";
  if (!ccsip_get_brixa_date(date)) return;
  plat_set_clock_from_date(date);
}

void resetRequest() {}
void resetReady() {}
void resetNotReady() {}
void vurlConnect(void*) {}
void vurlStart() {}
void vurlStop() {}
void vurlOpenRxChannel() {}
void vurlCloseRxChannel() {}
void vurlOpenTxChannel() {}
void vurlCloseTxChannel() {}
void vurlFlowControlCommand() {}
void vurlMiscVideoCommand(int, int, int, int, int) {}
void vurlAudioMuteMode() {}
void vurlSpeakerMode() {}
void vurlCallStateUpdate() {}
void vurlCallInfoUpdate() {}
void vurlGetVideoCapability(int*, void*) {}
int show_vurl() { return 0; }
