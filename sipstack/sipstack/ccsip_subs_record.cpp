// Addresses, retry settings and digest answers shared by the records of the subscription layer.

#include "sipstack/sipstack/ccsip_subs_record.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_authorization.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

namespace {

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

uint16_t line_of(const sip_subs_common_t* record) {
  return record->line >= 1 && record->line <= MAX_REG_LINES ? record->line : 1;
}

}  // namespace

void ccsip_common_util_set_src_ipaddr(sip_subs_common_t* record) {
  if (!record) return;
  if (config_int(CFGID_natEnable)) sip_config_get_nat_ipaddr(&record->local_ip);
  else sip_config_get_net_device_ipaddr(&record->local_ip);
  record->local_port = sipTransportGetListenPort(line_of(record), nullptr);
}

boolean ccsip_common_util_set_dest_ipaddr_port(sip_subs_common_t* record) {
  static const char fname[] = "ccsip_common_util_set_dest_ipaddr_port";
  if (!record) return FALSE;
  if (util_check_if_ip_valid(&record->dest_ip)) return TRUE;
  uint16_t line = line_of(record);
  char name[MAX_IPADDR_STR_LEN] = "";
  sipTransportGetPrimServerAddress(line, name);
  zpr_ip_addr_t found = ip_addr_invalid;
  uint16_t port = 0;
  bool resolved = name[0] && sipTransportGetServerAddrPort(name, &found, &port, nullptr) == 0;
  if (resolved) {
    util_ntohl(&record->dest_ip, &found);
  } else {
    sipTransportGetServerIPAddr(&record->dest_ip, line);
    if (!util_check_if_ip_valid(&record->dest_ip)) {
      err_msg("SIP : %s : Error in getting server ip address\n", fname);
      return FALSE;
    }
  }
  record->dest_port = resolved && port != 0 ? port : sipTransportGetPrimServerPort(line);
  return TRUE;
}

uint32_t ccsip_common_util_max_retx() {
  int configured = config_int(CFGID_sipRetx);
  if (configured < 0) configured = 0;
  return static_cast<uint32_t>(configured > 10 ? 10 : configured);
}

int ccsip_common_util_retx_interval(uint32_t count) {
  int t1 = sip_config_timer_t1();
  int t2 = sip_config_timer_t2();
  // The shift is bounded: the count never passes 10.
  int64_t next = static_cast<int64_t>(t1) << (count > 10 ? 10 : count);
  return next < t2 ? static_cast<int>(next) : t2;
}

void ccsip_common_util_set_retry_settings(sip_subs_common_t* record, int* time_ms) {
  if (!record || !time_ms) return;
  int t1 = sip_config_timer_t1();
  const char* transport = sipTransportGetTransportType(line_of(record), TRUE, nullptr);
  if (transport && strcmp(transport, "UDP") != 0) {
    record->retx_count = ccsip_common_util_max_retx();
    *time_ms = 64 * t1;
  } else {
    record->retx_count = 0;
    *time_ms = t1;
  }
}

int ccsip_common_util_generate_auth(const sip_message_rec_t* response, sip_subs_common_t* record, const char* method,
                                    int code, const char* request_uri) {
  static const char fname[] = "ccsip_common_util_generate_auth";
  if (!response || !record) return 0;
  uint16_t line = line_of(record);
  if (record->auth_flags & SIP_SUBS_AUTH_TRIED) {
    err_msg("SIP : %s : configured credentials for line %d not accepeted. Verify the config\n", fname, line);
    return 0;
  }
  const char* text =
      httpish_msg_get_header_val(response, code == 401 ? "WWW-Authenticate" : "Proxy-Authenticate", nullptr);
  sip_auth_hdr_rec_t* challenge = text ? sippmh_parse_authenticate(text) : nullptr;
  if (!challenge) {
    err_msg("SIP : %s : Bad authentication header in %d\n", fname, code);
    return 0;
  }
  char user[129] = "";
  char password[32] = "";
  cred_get_line_credentials(line, user, sizeof(user), password, sizeof(password));
  char* value = nullptr;
  int built = sipSPIGenerateAuthorizationResponse(challenge, request_uri, method, user, password, &value,
                                                  &record->nonce_count, nullptr);
  memset(password, 0, sizeof(password));
  if (!built || !value) {
    sippmh_free_authen(challenge);
    zpr_free(value);
    return 0;
  }
  ccsip_common_util_free_auth(record);
  record->challenge = challenge;
  record->authorization = value;
  record->auth_code = static_cast<uint32_t>(code);
  record->auth_flags |= SIP_SUBS_AUTH_TRIED;
  return 1;
}

int ccsip_common_util_add_auth(const sip_subs_common_t* record, sip_message_rec_t* message) {
  if (!record || !message || !record->authorization) return 1;
  const char* name = record->auth_code == 401 ? "Authorization" : "Proxy-Authorization";
  return httpish_msg_add_text_header(message, name, record->authorization) == HSTATUS_SUCCESS ? 0 : 1;
}

void ccsip_common_util_free_auth(sip_subs_common_t* record) {
  if (!record) return;
  zpr_free(record->authorization);
  record->authorization = nullptr;
  if (record->challenge) sippmh_free_authen(record->challenge);
  record->challenge = nullptr;
}

void ccsip_common_util_mac_words(uint16_t words[3]) {
  uint8_t mac[6] = {};
  platform_get_wired_mac_address(mac);
  for (int i = 0; i < 3; ++i) words[i] = static_cast<uint16_t>((mac[2 * i] << 8) | mac[2 * i + 1]);
}

void ccsip_common_util_local_dotted(const sip_subs_common_t* record, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (!record) return;
  char dotted[MAX_IPADDR_STR_LEN] = "";
  ipaddr2dotted(dotted, &record->local_ip);
  const char* text = dotted;
  size_t length = strlen(dotted);
  if (length >= 2 && dotted[0] == '[' && dotted[length - 1] == ']') {
    dotted[length - 1] = '\0';
    ++text;
  }
  sstrncpy(out, text, size);
}
