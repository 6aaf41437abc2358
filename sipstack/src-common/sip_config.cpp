// SIP configuration accessors.

#include "sipstack/src-common/sip_config.h"

#include <cstring>
#include <mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

int media_interface_type = 0;

namespace {

constexpr int kFeatureDirectoryNumber = 9;
constexpr int kFeatureIntercom = 23;

// The NAT address learned at run time; written on the SIP task, read on SIP and GSM.
std::mutex nat_lock;
zpr_ip_addr_t redirected_nat_ipaddr = {};

int32_t line_int(int base, int line) {
  int32_t value = 0;
  config_get_line_value(base, &value, sizeof(value), line);
  return value;
}

bool line_text_set(const char* text) { return text[0] != '\0' && strcmp(text, CFG_UNPROVISIONED) != 0; }

}  // namespace

int sip_config_local_line_get() { return twoLineModel.load() ? 2 : 8; }

boolean sip_config_check_line(int line) {
  if (line <= 0) return FALSE;
  if (line > sip_config_local_line_get()) {
    err_msg("PLAT_COMMON : %s : Invalid Line: %d\n", "sip_config_check_line", line);
    return FALSE;
  }
  char name[128];
  config_get_line_string(CFGID_LINE_Name, name, line, sizeof(name));
  if (name[0] == '\0') return FALSE;
  int32_t feature = line_int(CFGID_LINE_Feat, line);
  if (feature == kFeatureDirectoryNumber) return TRUE;
  if (feature == kFeatureIntercom) return sip_regmgr_get_cc_mode() != 1;
  return FALSE;
}

boolean config_check_for_icom_line(int line) {
  if (line < 1 || line > sip_config_local_line_get()) return FALSE;
  return line_int(CFGID_LINE_Feat, line) == kFeatureIntercom;
}

int sip_config_get_line_from_button(int button) {
  int lines = sip_config_local_line_get();
  if (button <= 0 || button > lines) return button;
  int32_t index = line_int(CFGID_LINE_Index, button);
  if (index != 0) return index;
  int count = 0;
  for (int b = 1; b <= button; ++b) {
    if (sip_config_check_line(b)) ++count;
  }
  return count;
}

int sip_config_get_button_from_line(int line) {
  if (line == 0) return 0;
  int lines = sip_config_local_line_get();
  if (line > lines) return line;
  for (int button = 1; button <= lines; ++button) {
    if ((line_int(CFGID_LINE_Index, button) & 0xFFFF) == line) return button;
  }
  int count = 0;
  for (int button = 0; button <= lines; ++button) {
    if (button > 0 && sip_config_check_line(button)) ++count;
    if (count == line) return button;
  }
  return 0;
}

int sip_config_get_line_by_called_number(int first_line, const char* number) {
  if (!number) return 0;
  if (number[0] == '+') ++number;
  int lines = sip_config_local_line_get();
  char text[128];
  for (int line = first_line; line <= lines; ++line) {
    if (!sip_config_check_line(line)) continue;
    config_get_line_string(CFGID_LINE_Name, text, line, sizeof(text));
    const char* name = text[0] == '+' ? text + 1 : text;
    if (zpr_strcasecmp(name, number) == 0) return line;
  }
  for (int line = first_line; line <= lines; ++line) {
    if (!sip_config_check_line(line)) continue;
    config_get_line_string(CFGID_LINE_Contact, text, line, sizeof(text));
    if (zpr_strcasecmp(text, number) == 0) return line;
  }
  return 0;
}

boolean prot_config_check_line_name(const char* name) { return !(name && strchr(name, ' ')); }

void sip_config_get_display_name(int line, char* text, int capacity) {
  config_get_line_string(CFGID_LINE_DisplayName, text, line, capacity);
  if (text && (text[0] == '\0' || strcmp(text, CFG_UNPROVISIONED) == 0)) {
    config_get_line_string(CFGID_LINE_Name, text, line, capacity);
  }
}

int sip_minimum_config_check() {
  char name[128];
  char proxy[48];
  config_get_line_string(CFGID_LINE_Name, name, 1, sizeof(name));
  config_get_line_string(CFGID_LINE_ProxyAddr, proxy, 1, sizeof(proxy));
  int32_t port = line_int(CFGID_LINE_ProxyPort, 1);
  if (line_text_set(name) && line_text_set(proxy) && port != 0) return 0;
  return -1;
}

int sip_config_preferred_codec() {
  key_table_entry_t entry = {};
  config_get_value(CFGID_preferredCode, &entry, sizeof(entry));
  return entry.name ? entry.value : -1;
}

int sip_config_local_supported_codecs_get(int* list, int capacity) {
  if (!list || capacity <= 0) return 0;
  int mask = vcmGetAudioCodecList(2);
  int supported[12];
  int count = 0;
  if (mask == 0 || (mask & (1 << 0))) {
    supported[count++] = 0;
    supported[count++] = 8;
  }
  static const struct {
    int bit;
    int codec;
  } bits[] = {{1, 18}, {3, 102}, {4, 9}, {5, 116}, {6, 124}, {8, 105}, {9, 104}};
  for (const auto& entry : bits) {
    if (mask & (1 << entry.bit)) supported[count++] = entry.codec;
  }
  int result = 0;
  int preferred = sip_config_preferred_codec();
  bool preferred_supported = false;
  for (int i = 0; i < count; ++i) preferred_supported |= supported[i] == preferred;
  if (preferred != -1 && preferred_supported) list[result++] = preferred;
  for (int i = 0; i < count && result < capacity; ++i) {
    if (preferred_supported && supported[i] == preferred) continue;
    list[result++] = supported[i];
  }
  return result;
}

int sip_config_video_supported_codecs_get(int* list, int, boolean offer) {
  if (!list) return 0;
  if (!(vcmGetVideoCodecList(offer ? 2 : 3) & (1 << 7))) return 0;
  int count = 0;
  uint32_t major = 0, minor = 0, additional = 0;
  char name[64] = "";
  platGetSISProtocolVer(&major, &minor, &additional, name);
  if (major > 5 || (major == 5 && minor != 0)) {
    int profile = (vcmGetVideoMaxSupportedProfile(media_interface_type) >> 16) & 0xFF;
    if (profile == 77) {
      list[count++] = 112;
    } else if (profile == 100) {
      list[count++] = 100;
      list[count++] = 112;
    }
    if (vcmGetVideoMaxSupportedPacketizationMode(media_interface_type) == 1) list[count++] = 126;
  }
  list[count++] = 97;
  return count;
}

int sip_config_get_video_supported_codecs_for_vurl(int* list) {
  if (!list) return 0;
  list[0] = 97;
  return 1;
}

int sip_config_local_dtmf_dblevels_get() {
  int32_t level = 0;
  config_get_value(CFGID_dtmfDbLevel, &level, sizeof(level));
  switch (level) {
    case 0: return 0;
    case 1: return 2900;
    case 2: return 4096;
    case 4: return 8173;
    case 5: return 11544;
    default: return 5786;
  }
}

int sip_config_get_keepalive_expires() {
  static const char fname[] = "sip_config_get_keepalive_expires";
  int32_t expires = 0;
  config_get_value(CFGID_timerKeepaliveExpires, &expires, sizeof(expires));
  if (expires < 120) {
    expires = 120;
    if (PELKDebug) {
      buginf("TOVAK-%s: %s: Keepalive interval less than minimum acceptable.Resetting it to %d\n", "SIP_KA",
             fname, expires);
    }
  } else if (expires > 7200) {
    expires = 7200;
    if (PELKDebug) {
      buginf("TOVAK-%s: %s: Keepalive interval more than maximum acceptable.Resetting it to %d\n", "SIP_KA",
             fname, expires);
    }
  }
  return expires;
}

namespace {

// The configured timer, or `fallback` when the document names none (0) or a negative one.
int timer_or(int id, int fallback) {
  int32_t value = 0;
  config_get_value(id, &value, sizeof(value));
  return value > 0 ? value : fallback;
}

}  // namespace

// Without these fall-backs a document that names no timers runs the stack with T1 = 0: every
// retransmission interval and every 64*T1 wait, the wait for the ACK of an answered call among
// them, would end at once.
int sip_config_timer_t1() { return timer_or(CFGID_timerT1, 500); }
int sip_config_timer_t2() { return timer_or(CFGID_timerT2, 4000); }

void sip_config_set_nat_ipaddr(const zpr_ip_addr_t* address) {
  if (!address) return;
  std::lock_guard<std::mutex> hold(nat_lock);
  redirected_nat_ipaddr = *address;
}

void sip_config_get_nat_ipaddr(zpr_ip_addr_t* out) {
  if (!out) return;
  {
    std::lock_guard<std::mutex> hold(nat_lock);
    if (redirected_nat_ipaddr.type != ZPR_IP_ADDR_INVALID) {
      *out = redirected_nat_ipaddr;
      return;
    }
  }
  char nat[48];
  config_get_string(CFGID_natAddress, nat, sizeof(nat));
  zpr_ip_addr_t address = {};
  if (nat[0] == '\0' || zpr_strcasecmp(nat, CFG_UNPROVISIONED) == 0 || dnsGetHostByName(nat, &address, 100, 1) != 0) {
    memset(&address, 0, sizeof(address));
    platform_get_ipv4_address(&address);
  }
  util_ntohl(out, &address);
}

void sip_config_get_net_device_ipaddr(zpr_ip_addr_t* out) {
  zpr_ip_addr_t address = {};
  platform_get_ipv4_address(&address);
  util_ntohl(out, &address);
}

void sip_config_get_net_ipv6_device_ipaddr(zpr_ip_addr_t* out) {
  zpr_ip_addr_t address = {};
  platform_get_ipv6_address(&address);
  util_ntohl(out, &address);
}

void prot_shutdown() { sip_shutdown(); }

int prot_config_change_notify(int kind) {
  if (SIPTaskProcessConfigChangeNotify(kind) < 0) {
    err_msg("PLAT_COMMON : %s : SIPTaskProcessConfigChangeNotify() returned error.\n", "prot_config_change_notify");
  }
  return 1;
}

int prot_sanity_check_config_settings() { return 0; }
