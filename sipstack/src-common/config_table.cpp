// The configuration table: key definitions, value block layout and the value kinds' parse
// and print functions.

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_internal.h"

const key_table_entry_t codec_table[] = {
    {"g711ulaw", 0}, {"g711alaw", 8}, {"g729a", 18}, {"L16", 102}, {"g722", 9},
    {"iLBC", 116},   {"iSAC", 124},   {"G7221", 105}, {"none", -1}, {nullptr, 0},
};

const key_table_entry_t dtmf_outofband_table[] = {
    {"none", 0}, {"avt", 1}, {"avt_always", 2}, {nullptr, 0},
};

const key_table_entry_t user_info_table[] = {
    {"none", 0}, {"phone", 1}, {"ip", 2}, {nullptr, 0},
};

var_t prot_cfg_table[MAX_CONFIG_ID + 2];
void* prot_cfg_block = nullptr;

namespace {

enum cfg_kind_e { CFG_KIND_INT, CFG_KIND_STR, CFG_KIND_KEY, CFG_KIND_KEY_ENTRY, CFG_KIND_IP, CFG_KIND_MAC };

struct device_key_t {
  const char* name;
  cfg_kind_e kind;
  uint32_t size;
  const key_table_entry_t* keys;
};

const device_key_t device_keys[CFGID_DEVICE_KEY_COUNT] = {
    {"startMediaPort", CFG_KIND_INT, 4, nullptr},
    {"endMediaPort", CFG_KIND_INT, 4, nullptr},
    {"callerIdBlocking", CFG_KIND_INT, 4, nullptr},
    {"anonymousCallBlock", CFG_KIND_INT, 4, nullptr},
    {"dndCallAlert", CFG_KIND_INT, 4, nullptr},
    {"dndReminderTimer", CFG_KIND_INT, 4, nullptr},
    {"preferredCode", CFG_KIND_KEY_ENTRY, sizeof(key_table_entry_t), codec_table},
    {"dtmfOutofBand", CFG_KIND_KEY, 4, dtmf_outofband_table},
    {"dtmfAvtPayload", CFG_KIND_INT, 4, nullptr},
    {"dtmfDbLevel", CFG_KIND_INT, 4, nullptr},
    {"sipRetx", CFG_KIND_INT, 4, nullptr},
    {"sipInviteRetx", CFG_KIND_INT, 4, nullptr},
    {"timerT1", CFG_KIND_INT, 4, nullptr},
    {"timerT2", CFG_KIND_INT, 4, nullptr},
    {"timerInviteExpires", CFG_KIND_INT, 4, nullptr},
    {"timerRegisterExpires", CFG_KIND_INT, 4, nullptr},
    {"registerWithProxy", CFG_KIND_INT, 4, nullptr},
    {"backupProxy", CFG_KIND_STR, 48, nullptr},
    {"backupProxyPort", CFG_KIND_INT, 4, nullptr},
    {"emergencyProxy", CFG_KIND_STR, 48, nullptr},
    {"emergencyProxyPort", CFG_KIND_INT, 4, nullptr},
    {"outboundProxy", CFG_KIND_STR, 48, nullptr},
    {"outboundProxyPort", CFG_KIND_INT, 4, nullptr},
    {"natReceivedProcessing", CFG_KIND_INT, 4, nullptr},
    {"userInfo", CFG_KIND_KEY, 32, user_info_table},
    {"cnfJoinEnable", CFG_KIND_INT, 4, nullptr},
    {"remotePartyID", CFG_KIND_INT, 4, nullptr},
    {"semiAttendedTransfer", CFG_KIND_INT, 4, nullptr},
    {"callHoldRingback", CFG_KIND_INT, 4, nullptr},
    {"stutterMsgWaiting", CFG_KIND_INT, 4, nullptr},
    {"callForwardUri", CFG_KIND_STR, 128, nullptr},
    {"callStats", CFG_KIND_INT, 4, nullptr},
    {"autoAnswer", CFG_KIND_INT, 4, nullptr},
    {"localCfwdEnable", CFG_KIND_INT, 4, nullptr},
    {"timerRegisterDelta", CFG_KIND_INT, 4, nullptr},
    {"MaxRedirects", CFG_KIND_INT, 4, nullptr},
    {"rfc2543Hold", CFG_KIND_INT, 4, nullptr},
    {"brixa1_address", CFG_KIND_STR, 48, nullptr},
    {"brixa2_address", CFG_KIND_STR, 48, nullptr},
    {"brixa3_address", CFG_KIND_STR, 48, nullptr},
    {"brixa1_ipv6address", CFG_KIND_STR, 48, nullptr},
    {"brixa2_ipv6address", CFG_KIND_STR, 48, nullptr},
    {"brixa3_ipv6address", CFG_KIND_STR, 48, nullptr},
    {"brixa1_sipPort", CFG_KIND_INT, 4, nullptr},
    {"brixa2_sipPort", CFG_KIND_INT, 4, nullptr},
    {"brixa3_sipPort", CFG_KIND_INT, 4, nullptr},
    {"brixa1_securityLevel", CFG_KIND_INT, 4, nullptr},
    {"brixa2_securityLevel", CFG_KIND_INT, 4, nullptr},
    {"brixa3_securityLevel", CFG_KIND_INT, 4, nullptr},
    {"brixa1_isValid", CFG_KIND_INT, 4, nullptr},
    {"brixa2_isValid", CFG_KIND_INT, 4, nullptr},
    {"brixa3_isValid", CFG_KIND_INT, 4, nullptr},
    {"brixaTftp_ipAddr", CFG_KIND_STR, 48, nullptr},
    {"brixaTftp_port", CFG_KIND_INT, 4, nullptr},
    {"brixaTftp_isValid", CFG_KIND_INT, 4, nullptr},
    {"brixaTftp_securityLevel", CFG_KIND_INT, 4, nullptr},
    {"brixaBocqIpAddr", CFG_KIND_STR, 48, nullptr},
    {"brixaBocq_sipPort", CFG_KIND_INT, 4, nullptr},
    {"brixaBocq_isValid", CFG_KIND_INT, 4, nullptr},
    {"brixaBocq_securityLevel", CFG_KIND_INT, 4, nullptr},
    {"connectionMonitorDuration", CFG_KIND_INT, 4, nullptr},
    {"callPickupURI", CFG_KIND_STR, 128, nullptr},
    {"callPickupListURI", CFG_KIND_STR, 128, nullptr},
    {"callPickupGroupURI", CFG_KIND_STR, 128, nullptr},
    {"meetMeServiceURI", CFG_KIND_STR, 128, nullptr},
    {"callForwardURI", CFG_KIND_STR, 128, nullptr},
    {"abbreviatedDialURI", CFG_KIND_STR, 128, nullptr},
    {"callLogBlfEnabled", CFG_KIND_INT, 4, nullptr},
    {"remoteCcEnabled", CFG_KIND_INT, 4, nullptr},
    {"retainForwardInformation", CFG_KIND_INT, 4, nullptr},
    {"timerKeepaliveExpires", CFG_KIND_INT, 4, nullptr},
    {"timerSubscribeExpires", CFG_KIND_INT, 4, nullptr},
    {"timerSubscribeDelta", CFG_KIND_INT, 4, nullptr},
    {"transportLayerProtocol", CFG_KIND_INT, 4, nullptr},
    {"kpml", CFG_KIND_INT, 4, nullptr},
    {"natEnable", CFG_KIND_INT, 4, nullptr},
    {"natAddress", CFG_KIND_STR, 48, nullptr},
    {"voipControlPort", CFG_KIND_INT, 4, nullptr},
    {"myIpAddr", CFG_KIND_IP, sizeof(zpr_ip_addr_t), nullptr},
    {"myMacAddr", CFG_KIND_MAC, 6, nullptr},
    {"enableVad", CFG_KIND_INT, 4, nullptr},
    {"autoAnswerAltBehavior", CFG_KIND_INT, 4, nullptr},
    {"autoAnswerTimer", CFG_KIND_INT, 4, nullptr},
    {"autoAnswerOverride", CFG_KIND_INT, 4, nullptr},
    {"offhookToFirstDigitTimer", CFG_KIND_INT, 4, nullptr},
    {"silentPeriodBetweenCallWaitingBursts", CFG_KIND_INT, 4, nullptr},
    {"ringSettingBusyStationPolicy", CFG_KIND_INT, 4, nullptr},
    {"DscpForCm2Dvce", CFG_KIND_INT, 4, nullptr},
    {"speakerEnabled", CFG_KIND_INT, 4, nullptr},
    {"transferOnhookEnable", CFG_KIND_INT, 4, nullptr},
    {"rollover", CFG_KIND_INT, 4, nullptr},
    {"loadFileName", CFG_KIND_STR, 65, nullptr},
    {"blfAlertToneIdle", CFG_KIND_INT, 4, nullptr},
    {"blfAlertToneBusy", CFG_KIND_INT, 4, nullptr},
    {"autoPickupEnable", CFG_KIND_INT, 4, nullptr},
    {"joinAcrossLines", CFG_KIND_INT, 4, nullptr},
    {"myActiveMacAddr", CFG_KIND_MAC, 6, nullptr},
    {"DscpAudio", CFG_KIND_INT, 4, nullptr},
    {"deviceName", CFG_KIND_STR, 32, nullptr},
    {"userAgent", CFG_KIND_STR, 32, nullptr},
    {"modelNumber", CFG_KIND_STR, 32, nullptr},
    {"DscpVideo", CFG_KIND_INT, 4, nullptr},
    {"IPAddrMode", CFG_KIND_INT, 4, nullptr},
    {"interDigitTimer", CFG_KIND_INT, 4, nullptr},
    {"farlMode", CFG_KIND_INT, 4, nullptr},
    {"visitingRoamdeskPort", CFG_KIND_INT, 4, nullptr},
    {"visitingRoamdeskIpAddress", CFG_KIND_STR, 48, nullptr},
    {"isBOCQSecure", CFG_KIND_INT, 4, nullptr},
    {"joinDxferPolicy", CFG_KIND_STR, 40, nullptr},
    {"externalNumberMask", CFG_KIND_STR, 40, nullptr},
    {"mediaIpAddr", CFG_KIND_STR, 48, nullptr},
    {"autoRegistrationName", CFG_KIND_STR, 128, nullptr},
    {"autoRegistration", CFG_KIND_STR, 10, nullptr},
    {"mlppNetworkDomain", CFG_KIND_STR, 32, nullptr},
    {"mlppPrecdDomain", CFG_KIND_STR, 8, nullptr},
    {"mlppIndication", CFG_KIND_STR, 4, nullptr},
    {"mlppPreemption", CFG_KIND_STR, 10, nullptr},
    {"mlppExecOvPreemptable", CFG_KIND_STR, 10, nullptr},
    {"mlppDscpPriorityAudio", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpImmediateAudio", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpFlashAudio", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpFlashOverrideAudio", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpExecOverrideAudio", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpPriorityVideo", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpImmediateVideo", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpFlashVideo", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpFlashOverrideVideo", CFG_KIND_INT, 4, nullptr},
    {"mlppDscpExecOverrideVideo", CFG_KIND_INT, 4, nullptr},
};

struct line_key_t {
  const char* name;
  int base;
  cfg_kind_e kind;
  uint32_t size;
};

// In the order of the fields of a line record.
const line_key_t line_keys[] = {
    {"Feat", CFGID_LINE_Feat, CFG_KIND_INT, 4},
    {"Index", CFGID_LINE_Index, CFG_KIND_INT, 4},
    {"MNC", CFGID_LINE_MNC, CFG_KIND_INT, 4},
    {"BT", CFGID_LINE_BT, CFG_KIND_INT, 4},
    {"Name", CFGID_LINE_Name, CFG_KIND_STR, 128},
    {"AuthName", CFGID_LINE_AuthName, CFG_KIND_STR, 129},
    {"Passwd", CFGID_LINE_Passwd, CFG_KIND_STR, 32},
    {"DisplayName", CFGID_LINE_DisplayName, CFG_KIND_STR, 128},
    {"Contact", CFGID_LINE_Contact, CFG_KIND_STR, 128},
    {"AAns", CFGID_LINE_AAns, CFG_KIND_INT, 4},
    {"AAnsMode", CFGID_LINE_AAnsMode, CFG_KIND_STR, 32},
    {"CWait", CFGID_LINE_CWait, CFG_KIND_INT, 4},
    {"Shared", CFGID_LINE_Shared, CFG_KIND_INT, 4},
    {"MWILamp", CFGID_LINE_MWILamp, CFG_KIND_INT, 4},
    {"AMWI", CFGID_LINE_AMWI, CFG_KIND_INT, 4},
    {"RingIdle", CFGID_LINE_RingIdle, CFG_KIND_INT, 4},
    {"RingActive", CFGID_LINE_RingActive, CFG_KIND_INT, 4},
    {"ProxyAddr", CFGID_LINE_ProxyAddr, CFG_KIND_STR, 48},
    {"ProxyPort", CFGID_LINE_ProxyPort, CFG_KIND_INT, 4},
    {"CfwdAll", CFGID_LINE_CfwdAll, CFG_KIND_STR, 128},
    {"speedDialNumber", CFGID_LINE_speedDialNumber, CFG_KIND_STR, 128},
    {"speedDialIndex", CFGID_LINE_speedDialIndex, CFG_KIND_INT, 4},
    {"retrievalPrefix", CFGID_LINE_retrievalPrefix, CFG_KIND_STR, 128},
    {"messagesNumber", CFGID_LINE_messagesNumber, CFG_KIND_STR, 128},
    {"callerName", CFGID_LINE_callerName, CFG_KIND_INT, 4},
    {"callerNumber", CFGID_LINE_callerNumber, CFG_KIND_INT, 4},
    {"redirectedNumber", CFGID_LINE_redirectedNumber, CFG_KIND_INT, 4},
    {"dialedNumber", CFGID_LINE_dialedNumber, CFG_KIND_INT, 4},
    {"featureOptionMask", CFGID_LINE_featureOptionMask, CFG_KIND_INT, 4},
};
constexpr int kLineKeyCount = static_cast<int>(ZPR_ARRAY_SIZE(line_keys));
static_assert(CFGID_DEVICE_KEY_COUNT + kLineKeyCount * MAX_CONFIG_LINES == MAX_CONFIG_ID + 1,
              "every id has a row");

uint32_t align_to(uint32_t offset, uint32_t size) {
  uint32_t alignment = size >= 8 ? 8 : size >= 4 ? 4 : 1;
  return (offset + alignment - 1) / alignment * alignment;
}

void set_kind(var_t* row, cfg_kind_e kind) {
  switch (kind) {
    case CFG_KIND_INT: row->parse = cfgfile_parse_int; row->print = cfgfile_print_int; break;
    case CFG_KIND_STR: row->parse = cfgfile_parse_str; row->print = cfgfile_print_str; break;
    case CFG_KIND_KEY: row->parse = cfgfile_parse_key; row->print = cfgfile_print_key; break;
    case CFG_KIND_KEY_ENTRY:
      row->parse = cfgfile_parse_key_entry;
      row->print = cfgfile_print_key_entry;
      break;
    case CFG_KIND_IP: row->parse = cfgfile_parse_ip; row->print = cfgfile_print_ip; break;
    case CFG_KIND_MAC: row->parse = cfgfile_parse_str; row->print = cfgfile_print_mac; break;
  }
}

// Lays the rows out in the block: myIpAddr, myMacAddr, the 36 line records, then the other
// device keys. Returns the block size.
uint32_t layout(var_t* table) {
  uint32_t offset = 0;
  auto place_device = [&](int id) {
    const device_key_t& key = device_keys[id];
    offset = align_to(offset, key.size);
    if (table) {
      var_t* row = &table[id];
      row->name = key.name;
      row->offset = offset;
      row->size = key.size;
      row->keys = key.keys;
      set_kind(row, key.kind);
    }
    offset += key.size;
  };
  place_device(CFGID_myIpAddr);
  place_device(CFGID_myMacAddr);
  for (int line = 0; line < MAX_CONFIG_LINES; ++line) {
    for (const line_key_t& key : line_keys) {
      offset = align_to(offset, key.size);
      if (table) {
        var_t* row = &table[key.base + line];
        row->name = key.name;
        row->offset = offset;
        row->size = key.size;
        row->keys = nullptr;
        set_kind(row, key.kind);
      }
      offset += key.size;
    }
  }
  for (int id = 0; id < CFGID_DEVICE_KEY_COUNT; ++id) {
    if (id == CFGID_myIpAddr || id == CFGID_myMacAddr) continue;
    place_device(id);
  }
  return align_to(offset, 8);
}

uint8_t* value_of(void* block, const var_t* row) { return static_cast<uint8_t*>(block) + row->offset; }
const uint8_t* value_of(const void* block, const var_t* row) {
  return static_cast<const uint8_t*>(block) + row->offset;
}

}  // namespace

size_t prot_cfg_block_size() {
  static const uint32_t size = layout(nullptr);
  return size;
}

void protCfgTblInit(var_t* table, void* block) {
  if (!block || !table) {
    err_msg("PLAT_COMMON : %s : Config table is NULL - returning", "protCfgTblInit");
    return;
  }
  memset(block, 0, prot_cfg_block_size());
  memset(table, 0, sizeof(var_t) * (MAX_CONFIG_ID + 2));
  layout(table);
}

void config_init() {}

int cfgfile_parse_int(void* block, const var_t* row, const char* text) {
  uint64_t value = 0;
  if (text && strcmp(text, CFG_UNPROVISIONED) != 0) {
    uint64_t limit = row->size == 1 ? 0xFFu : row->size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    for (const char* cursor = text; *cursor; ++cursor) {
      if (*cursor < '0' || *cursor > '9') return 1;
      value = value * 10 + static_cast<uint64_t>(*cursor - '0');
      // A number that does not fit the key's width is refused rather than wrapped.
      if (value > limit) {
        err_msg("TOVAK-PARSE: Parse error: number too big for %s\n", row->name);
        return 1;
      }
    }
  }
  uint8_t* place = value_of(block, row);
  if (row->size == 1) {
    *place = static_cast<uint8_t>(value);
  } else if (row->size == 2) {
    uint16_t v = static_cast<uint16_t>(value);
    memcpy(place, &v, 2);
  } else {
    uint32_t v = static_cast<uint32_t>(value);
    memcpy(place, &v, 4);
  }
  return 0;
}

int cfgfile_print_int(const void* block, const var_t* row, char* buffer, int size) {
  const uint8_t* place = value_of(block, row);
  uint32_t value;
  if (row->size == 1) {
    value = *place;
  } else if (row->size == 2) {
    uint16_t v;
    memcpy(&v, place, 2);
    value = v;
  } else {
    memcpy(&value, place, 4);
  }
  return snprintf(buffer, static_cast<size_t>(size), "%u", value);
}

int cfgfile_parse_str(void* block, const var_t* row, const char* text) {
  size_t length = text ? strlen(text) : 0;
  if (length + 1 > row->size) {
    err_msg("TOVAK-PARSE: Parse error: string too big (%d,%d)\n", static_cast<int>(row->size),
            static_cast<int>(length));
    return 1;
  }
  uint8_t* place = value_of(block, row);
  memset(place, 0, row->size);
  if (length) memcpy(place, text, length);
  return 0;
}

int cfgfile_print_str(const void* block, const var_t* row, char* buffer, int size) {
  const char* text = reinterpret_cast<const char*>(value_of(block, row));
  return snprintf(buffer, static_cast<size_t>(size), "%.*s", static_cast<int>(strnlen(text, row->size)), text);
}

namespace {
const key_table_entry_t* find_key(const var_t* row, const char* text) {
  if (!row->keys) {
    err_msg("TOVAK-PARSE: Parse error: NULL key table passed into parser\n");
    return nullptr;
  }
  for (const key_table_entry_t* entry = row->keys; entry->name; ++entry) {
    if (zpr_strcasecmp(entry->name, text ? text : "") == 0) return entry;
  }
  err_msg("TOVAK-PARSE: Parse error: Unknown key name: %s\n", text ? text : "");
  return nullptr;
}
}  // namespace

int cfgfile_parse_key(void* block, const var_t* row, const char* text) {
  const key_table_entry_t* entry = find_key(row, text);
  if (!entry) return 1;
  memcpy(value_of(block, row), &entry->value, sizeof(int32_t));
  return 0;
}

int cfgfile_print_key(const void* block, const var_t* row, char* buffer, int size) {
  int32_t value;
  memcpy(&value, value_of(block, row), sizeof(value));
  if (row->keys) {
    for (const key_table_entry_t* entry = row->keys; entry->name; ++entry) {
      if (entry->value == value) return snprintf(buffer, static_cast<size_t>(size), "%s", entry->name);
    }
  }
  err_msg("TOVAK-PARSE: Print error: Unknown key enum: %d\n", value);
  return 0;
}

int cfgfile_parse_key_entry(void* block, const var_t* row, const char* text) {
  const key_table_entry_t* entry = find_key(row, text);
  if (!entry) return 1;
  // The stored name points into the static name table, so block copies stay valid.
  memcpy(value_of(block, row), entry, sizeof(key_table_entry_t));
  return 0;
}

int cfgfile_print_key_entry(const void* block, const var_t* row, char* buffer, int size) {
  key_table_entry_t entry;
  memcpy(&entry, value_of(block, row), sizeof(entry));
  if (!entry.name) return 0;
  return snprintf(buffer, static_cast<size_t>(size), "%s", entry.name);
}

int cfgfile_parse_ip(void* block, const var_t* row, const char* text) {
  zpr_ip_addr_t address;
  memcpy(&address, value_of(block, row), sizeof(address));
  int result = str2ip(text, &address);
  memcpy(value_of(block, row), &address, sizeof(address));
  return result;
}

int cfgfile_print_ip(const void* block, const var_t* row, char* buffer, int size) {
  zpr_ip_addr_t address;
  memcpy(&address, value_of(block, row), sizeof(address));
  if (address.type != ZPR_IP_ADDR_IPV4) return 0;
  uint8_t bytes[4];
  memcpy(bytes, &address.u.ip4, 4);
  return snprintf(buffer, static_cast<size_t>(size), "TOVAK-IP_PRINT: %u.%u.%u.%u", bytes[0], bytes[1],
                  bytes[2], bytes[3]);
}

int cfgfile_print_mac(const void* block, const var_t* row, char* buffer, int size) {
  const uint8_t* mac = value_of(block, row);
  return snprintf(buffer, static_cast<size_t>(size), "TOVAK-MAC_PRINT: %04x:%04x:%04x", (mac[0] << 8) | mac[1],
                  (mac[2] << 8) | mac[3], (mac[4] << 8) | mac[5]);
}

int str2ip(const char* text, zpr_ip_addr_t* address) {
  if (!address) return 1;
  address->type = ZPR_IP_ADDR_INVALID;
  if (!text) return 1;
  if (strchr(text, ':')) {
    if (zpr_inet_pton(AF_INET6, text, address->u.ip6) != 1) return 1;
    address->type = ZPR_IP_ADDR_IPV6;
    return 0;
  }
  uint8_t bytes[4];
  const char* cursor = text;
  for (int part = 0; part < 4; ++part) {
    if (*cursor < '0' || *cursor > '9') return 1;
    unsigned value = 0;
    while (*cursor >= '0' && *cursor <= '9') {
      value = value * 10 + static_cast<unsigned>(*cursor - '0');
      if (value > 255) return 1;
      ++cursor;
    }
    bytes[part] = static_cast<uint8_t>(value);
    if (part < 3) {
      if (*cursor != '.') return 1;
      ++cursor;
    }
  }
  if (*cursor != '\0') return 1;
  address->type = ZPR_IP_ADDR_IPV4;
  memcpy(&address->u.ip4, bytes, 4);
  return 0;
}
