// Alarms and unregistration reasons.

#include "sipstack/ccapp/ccapp_alarm.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_parser.h"

namespace {

// Records why the device went out of service, renders that record as an XML alarm, and reacts to a
// configuration version that differs from the one in use. Reasons enter through
// ccapp_set_unreg_reason, which works on two records under alarm_lock. PHONE_INITIALIZED takes a
// fresh picture of the network in the first record. The next reason completes that record and
// sends it, and later ones can only change the final record, which waits for the following
// PHONE_INITIALIZED. The flag first_oos_alarm_set tells these phases apart, so PHONE_INITIALIZED
// has to come first for the first record to hold a name and an address.
constexpr const char kModule[] = "PLAT_API";
constexpr size_t kOosDocumentSize = 2048;
constexpr size_t kConfigFailureDocumentSize = 512;
// The mismatch that reaches this count sends the alarm instead of restarting: with 4, mismatches
// 1, 2 and 3 restart and the fourth and later ones do not.
constexpr int kRestartsBeforeAlarm = 4;

// The records are kept on "CCAPP Task"; the lock covers the tests and debug readers.
std::mutex alarm_lock;
oos_alarm_rec_t first_oos_alarm_g;
// A non-zero reasonForOutOfService marks an outage still to be reported at the next
// PHONE_INITIALIZED; zero means there is none, whatever the other fields hold.
oos_alarm_rec_t final_oos_alarm_g;
std::atomic<int32_t> alarm_brixa_id_g{0};
std::atomic<int32_t> alarm_tcp_port_g{0};
std::atomic<int32_t> numOfTimeConfigFileDownloaded{0};
// The host's kept alarm of the last outage, sent at this start.
std::string kept_alarm_sent_g;
// Backs the pointer get_orvex_ip returns. Each thread has its own copy, so a result stays valid
// until the same thread calls again.
thread_local char orvex_ip[64];

const struct {
  int code;
  const char* name;
} kReasons[] = {
    {0, "UNSPECIFIED"},
    {10, "TCP_TIMEOUT"},
    {12, "CM_RESET_TCP"},
    {13, "CM_ABORTED_TCP"},
    {14, "CM_CLOSED_TCP"},
    {17, "REG_TIMEOUT"},
    {18, "FALLBACK"},
    {20, "PHONE_KEYPAD"},
    {22, "RESET_RESET"},
    {23, "RESET_RESTART"},
    {24, "PHONE_REG_REJ"},
    {25, "PHONE_INITIALIZED"},
    {26, "VOICE_VLAN_CHANGED"},
    {27, "POWER_SAVE_PLUS"},
    {100, "VERSION_STAMP_MISMATCH"},
    {101, "VERSION_STAMP_MISMATCH_CONFIG"},
    {102, "VERSION_STAMP_MISMATCH_SOFTKEY"},
    {103, "VERSION_STAMP_MISMATCH_DIALPLAN"},
    {104, "APPLY_CONFIG_RESTART"},
    {105, "CONFIG_RETRY_RESTART"},
    {106, "TLS_ERROR"},
    {107, "RESET_TO_INACTIVE_PARTITION"},
    {108, "VPN_CONNECTIVITY_LOST"},
    {109, "IP_ADDRESS_CHANGED"},
    {110, "APPLICATION_REQUESTED_STOP"},
    {111, "APPLICATION_REQUESTED_DESTROY"},
};

// Takes the address with its first octet in the highest byte: 0xC0A80001 becomes 192.168.0.1.
void dotted_of(uint32_t address, char* out, size_t size) {
  snprintf(out, size, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
           address & 0xFF);
}

std::string cfg_text(int id) {
  // Starts empty so that the result is an empty text if config_get_string writes nothing.
  char text[1024] = "";
  config_get_string(id, text, sizeof(text));
  return text;
}

void send_document(const std::string& document) {
  // An empty document is what get_oos_alarm returns for a record it cannot report, so nothing is
  // sent for it.
  if (!document.empty()) CCAPI_Device_sendAlarm(CC_DEVICE_ID, document.c_str());
}

int device_mode() {
  int mode = CC_MODE_INVALID;
  ccsnap_get_device_state(nullptr, nullptr, &mode);
  // The device record learns the server mode with the device's next state event; until then
  // (a first registration attempt that is refused never gets one) the mode the registration
  // manager announced is the device's, so that the outage's cause is not dropped.
  if (mode == CC_MODE_INVALID) mode = gCCApp.mode.load();
  return mode;
}

// Only the value is escaped. The element and the name go out as they are, so callers must pass
// literals that need no escaping.
void append_parameter(std::string& out, const char* element, const char* name, const std::string& value) {
  out += "<";
  out += element;
  out += " name=\"";
  out += name;
  out += "\">";
  out += ccapp_xml_escape(value.c_str());
  out += "</";
  out += element;
  out += ">\n";
}

// The wide parameter lets signed and unsigned 32-bit fields share one helper without a change of
// sign.
std::string number(long long value) { return std::to_string(value); }

}  // namespace

// Works in a single pass over the input, so the ampersands it writes itself are not escaped again.
// A null text gives an empty one.
std::string ccapp_xml_escape(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* c = text; *c; ++c) {
    switch (*c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line ends have no place in XML 1.0.
        if (static_cast<unsigned char>(*c) < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') {
          out += ' ';
        } else {
          out += *c;
        }
        break;
    }
  }
  return out;
}

const char* unreg_reason_name(int reason) {
  for (const auto& entry : kReasons) {
    if (entry.code == reason) return entry.name;
  }
  return "UNKNOWN";
}

uint32_t countBits(uint32_t value) {
  uint32_t count = 0;
  // Each turn clears the lowest set bit, so the loop runs once per set bit: 0xFFFFFF00 takes 24
  // turns and gives 24, and zero gives 0.
  for (; value; value &= value - 1) ++count;
  return count;
}

// The length test asks for at least one character after the five-character prefix, so a bare
// "Sent:" does not count, nor does null.
boolean was_LastSipMsgSent(const char* text) { return text && strlen(text) >= 6 && strncmp(text, "Sent:", 5) == 0; }
boolean was_LastSipMsgReceived(const char* text) {
  return text && strlen(text) >= 6 && strncmp(text, "Rcvd:", 5) == 0;
}

// Decides whether a reason may replace the one in the final record. With REG_TIMEOUT held,
// PHONE_REG_REJ replaces it, but TCP_TIMEOUT does not. IP_ADDRESS_CHANGED replaces any reason
// except VPN_CONNECTIVITY_LOST, so the address change that follows a lost VPN does not hide it. A
// held reason of 0 means nothing is recorded yet, and any reason is accepted.
boolean isThisFailureFromNewCause(int new_reason, int current_reason) {
  if (new_reason == CC_UNREG_REASON_IP_ADDRESS_CHANGED && current_reason != CC_UNREG_REASON_VPN_CONNECTIVITY_LOST) {
    return TRUE;
  }
  return current_reason == 0 || new_reason == CC_UNREG_REASON_VERSION_STAMP_MISMATCH ||
         new_reason == CC_UNREG_REASON_PHONE_REG_REJ || new_reason == CC_UNREG_REASON_VPN_CONNECTIVITY_LOST;
}

// Gives 3 for a missing name or a failed lookup, 4 for a text that already is an IPv4 address, and
// 1 for a name that resolves. The resolved address itself is not used; only the outcome counts.
int convertDnsStatus_To_XmlValue(const char* host) {
  if (!host || !host[0]) return 3;
  uint8_t bytes[4];
  if (zpr_inet_pton(AF_INET, host, bytes) == 1) {
    if (g_CCAppDebug) buginf("No need for dns lookup, since hostname is already an IP [%s]", host);
    return 4;
  }
  zpr_ip_addr_t address = {};
  int result = dnsGetHostByName(host, &address, 100, 1);
  if (result != 0) {
    if (g_CCAppDebug) buginf("dnsGetHostByName() returned failure [%d]", result);
    return 3;
  }
  return 1;
}

// 31 characters plus the terminator fill the 32 bytes of deviceName exactly.
std::string get_device_name() { return cfg_text(CFGID_deviceName).substr(0, 31); }

std::string get_alarm_timestamp() { return number(static_cast<long long>(static_cast<uint32_t>(time(nullptr)))); }

// Status 0 is reported as 1; any other status passes through unchanged.
int getConfigFileFailureReason() {
  int status = platGetTftpConfigFileStatus();
  return status == 0 ? 1 : status;
}

const char* get_orvex_ip() {
  char address[64] = "";
  sip_regmgr_get_config_addr(alarm_brixa_id_g.load(), address);
  sstrncpy(orvex_ip, address, sizeof(orvex_ip));
  return orvex_ip;
}

// The values are read when set_oos_alarm next takes a full picture. A record that only goes
// through update_oos_alarm keeps the server address and port it already has.
void setAlarmBrixaIdPort(int role, int port) {
  alarm_brixa_id_g = role;
  alarm_tcp_port_g = port;
}

// Takes a full picture of the network, then lets update_oos_alarm add the time, reason and last
// message. Null texts from the model and neighbour calls are stored as empty ones.
void set_oos_alarm(oos_alarm_rec_t* record, int reason, const char* text) {
  // Clears whatever an earlier outage left. The IPv6 address fields are not filled below, so they
  // stay empty and appear as empty parameters in the document.
  memset(record, 0, sizeof(*record));
  sstrncpy(record->alarmName, "LastOutOfServiceInformation", sizeof(record->alarmName));
  sstrncpy(record->deviceName, get_device_name().c_str(), sizeof(record->deviceName));
  sstrncpy(record->deviceIPv4Address, CCAPI_DeviceInfo_getSignalingIPAddress(nullptr),
           sizeof(record->deviceIPv4Address));
  record->ipv4MaskBits = countBits(platGetSubnetMask());
  dotted_of(platGetDefaultgw(), record->ipv4DefaultGateway, sizeof(record->ipv4DefaultGateway));
  const char* model = platGetModel();
  sstrncpy(record->modelNumber, model ? model : "", sizeof(record->modelNumber));
  const char* neighbour = platGetNeiIpv4Addr();
  sstrncpy(record->neighborIPv4Address, neighbour ? neighbour : "", sizeof(record->neighborIPv4Address));
  const char* device_id = platGetNeiDeviceId();
  sstrncpy(record->neighborDeviceId, device_id ? device_id : "", sizeof(record->neighborDeviceId));
  const char* port_name = platGetNeiPortName();
  sstrncpy(record->neighborPortId, port_name ? port_name : "", sizeof(record->neighborPortId));
  record->dhcpv4Status = platGetDHCPv4status();
  record->dhcpv6Status = 3;
  record->tftpCfgStatus = platGetTftpConfigFileStatus();
  const int servers[] = {CFGID_brixa1_address, CFGID_brixa2_address, CFGID_brixa3_address};
  // Each configured server that is neither empty nor an IPv4 address costs a name lookup, made
  // while ccapp_set_unreg_reason holds alarm_lock.
  for (int i = 0; i < 3; ++i) record->dnsStatus[i] = convertDnsStatus_To_XmlValue(cfg_text(servers[i]).c_str());
  record->voiceVlan = platGetVvlan();
  char address[64] = "";
  sip_regmgr_get_config_addr(alarm_brixa_id_g.load(), address);
  sstrncpy(record->callServerAddress, address, sizeof(record->callServerAddress));
  // No TCP connection (UDP, or a server never reached) is recorded as -1: the document says 0,
  // never 4294967295.
  const int32_t port = alarm_tcp_port_g.load();
  record->localPort = port > 0 ? static_cast<uint32_t>(port) : 0;
  update_oos_alarm(record, reason, text);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: name=%s device=%s ip=%s/%u gw=%s model=%s dhcp=%d tftp=%d dns=%d,%d,%d vlan=%u server=%s "
           "port=%u time=%s reason=%d\n",
           kModule, "set_oos_alarm", record->alarmName, record->deviceName, record->deviceIPv4Address,
           record->ipv4MaskBits, record->ipv4DefaultGateway, record->modelNumber, record->dhcpv4Status,
           record->tftpCfgStatus, record->dnsStatus[0], record->dnsStatus[1], record->dnsStatus[2], record->voiceVlan,
           record->callServerAddress, record->localPort, record->timeStamp, record->reasonForOutOfService);
  }
}

// Changes only the time, reason and last message, so the network fields still describe the moment
// of the last set_oos_alarm.
void update_oos_alarm(oos_alarm_rec_t* record, int reason, const char* text) {
  sstrncpy(record->timeStamp, get_alarm_timestamp().c_str(), sizeof(record->timeStamp));
  record->reasonForOutOfService = reason;
  sstrncpy(record->lastProtocolEvent, text ? text : "", sizeof(record->lastProtocolEvent));
}

std::string get_oos_alarm(const oos_alarm_rec_t& record) {
  // The name is written only by set_oos_alarm, so a record that is still zeroed yields an empty
  // document.
  if (!record.alarmName[0] || !record.deviceIPv4Address[0] || strcmp(record.deviceIPv4Address, "0.0.0.0") == 0) {
    return "";
  }
  // Every text comes from outside the stack (the last protocol event is a peer's request
  // line): each is escaped, so that no value can become markup.
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<x-kestrava-alarm>\n<Alarm Name=\"";
  out += ccapp_xml_escape(record.alarmName);
  out += "\">\n<ParameterList>\n";
  append_parameter(out, "String", "DeviceName", record.deviceName);
  append_parameter(out, "String", "DeviceIPv4Address",
                   std::string(record.deviceIPv4Address) + " / " + number(record.ipv4MaskBits));
  append_parameter(out, "String", "IPv4DefaultGateway", record.ipv4DefaultGateway);
  append_parameter(out, "String", "DeviceIPv6Address", record.deviceIPv6Address);
  append_parameter(out, "String", "IPv6DefaultGateway", record.ipv6DefaultGateway);
  append_parameter(out, "String", "ModelNumber", record.modelNumber);
  append_parameter(out, "String", "NeighborIPv4Address", record.neighborIPv4Address);
  append_parameter(out, "String", "NeighborIPv6Address", record.neighborIPv6Address);
  append_parameter(out, "String", "NeighborDeviceID", record.neighborDeviceId);
  append_parameter(out, "String", "NeighborIPortID", record.neighborPortId);
  append_parameter(out, "Enum", "DHCPv4Status", number(record.dhcpv4Status));
  append_parameter(out, "Enum", "DHCPv6Status", number(record.dhcpv6Status));
  append_parameter(out, "Enum", "TFTPCfgStatus", number(record.tftpCfgStatus));
  append_parameter(out, "Enum", "DNSStatusOrvex1", number(record.dnsStatus[0]));
  append_parameter(out, "Enum", "DNSStatusOrvex2", number(record.dnsStatus[1]));
  append_parameter(out, "Enum", "DNSStatusOrvex3", number(record.dnsStatus[2]));
  append_parameter(out, "String", "VoiceVLAN", number(record.voiceVlan));
  append_parameter(out, "String", "OrvexIPAddress", record.callServerAddress);
  append_parameter(out, "String", "LocalPort", number(record.localPort));
  append_parameter(out, "String", "TimeStamp", record.timeStamp);
  append_parameter(out, "Enum", "ReasonForOutOfService", number(record.reasonForOutOfService));
  // The prefix of the last message decides which of the two parameters carries it. The other one
  // stays empty, and both do when the text has neither prefix.
  append_parameter(out, "String", "LastProtocolEventSent",
                   was_LastSipMsgSent(record.lastProtocolEvent) ? record.lastProtocolEvent : "");
  append_parameter(out, "String", "LastProtocolEventReceived",
                   was_LastSipMsgReceived(record.lastProtocolEvent) ? record.lastProtocolEvent : "");
  out += "</ParameterList>\n</Alarm>\n</x-kestrava-alarm>\n";
  // The document is cut at 2047 characters only after escaping can no longer grow it; a
  // cut would leave it unclosed, so a longer one keeps the parameters that fit.
  if (out.size() > kOosDocumentSize - 1) out.resize(kOosDocumentSize - 1);
  return out;
}

std::string get_device_config_fail_alarm_xml(const char* new_version, int reason) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x-kestrava-alarm>\n"
                    "<Alarm Name=\"DeviceConfigFailure\">\n<ParameterList>\n";
  append_parameter(out, "String", "DeviceName", get_device_name());
  const char* address = platGetIPAddr();
  append_parameter(out, "String", "IPAddress", address ? address : "");
  append_parameter(out, "String", "CurrentConfigVersionStamp", g_cfg_version_stamp);
  append_parameter(out, "String", "NewConfigVersionStamp", new_version ? new_version : "");
  append_parameter(out, "Enum", "FailureReason", number(reason));
  out += "</ParameterList>\n</Alarm>\n</x-kestrava-alarm>\n";
  if (out.size() > kConfigFailureDocumentSize - 1) out.resize(kConfigFailureDocumentSize - 1);
  return out;
}

void ccapp_set_unreg_reason(int reason, const char* last_sip_text) {
  static const char fname[] = "setUnregReason";
  if (g_CCAppDebug) buginf("TOVAK-%s: %s: setting unreg reason to=%d\n", kModule, fname, reason);
  // Outside this mode the reason is dropped before either record, the kept document or the host's
  // reason is touched.
  if (device_mode() != CC_MODE_BRIXA) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: In Non BRIXA mode: no update to alarm info", kModule, fname);
    return;
  }
  std::string to_send;
  bool tell_host = false;
  {
    std::lock_guard<std::mutex> guard(alarm_lock);
    if (reason == CC_UNREG_REASON_PHONE_INITIALIZED) {
      if (final_oos_alarm_g.reasonForOutOfService != 0) {
        // Restarted in the same process, the stack still holds its record of the outage whose
        // copy the host handed back at start; the server hears that outage once.
        std::string final_alarm = get_oos_alarm(final_oos_alarm_g);
        // The timestamp is stored in the record, so rendering it again gives the same text. If the
        // final record was never replaced, it therefore matches the document handed to
        // platSetAlarmXML for the first cause, and is not sent twice.
        if (final_alarm != kept_alarm_sent_g) to_send = std::move(final_alarm);
      }
      // The kept copy suppresses one repeat only; a later outage is compared with an empty text
      // and so goes out.
      kept_alarm_sent_g.clear();
      set_oos_alarm(&first_oos_alarm_g, reason, last_sip_text);
      platSetAlarmXML(get_oos_alarm(first_oos_alarm_g).c_str());
      final_oos_alarm_g.reasonForOutOfService = 0;
      // Arms the next branch again, so the first reason after this one is treated as the start of
      // a new outage.
      first_oos_alarm_set = 0;
      tell_host = true;
    } else if (!first_oos_alarm_set.load()) {
      // Only the time, reason and message are added here. The addresses, neighbour and DNS results
      // remain those taken at PHONE_INITIALIZED, before the outage began.
      update_oos_alarm(&first_oos_alarm_g, reason, last_sip_text);
      if (g_CCAppDebug) buginf("TOVAK-%s: %s:  update alarm structure, unreg_reason : %d\n", kModule, fname, reason);
      std::string document = get_oos_alarm(first_oos_alarm_g);
      platSetAlarmXML(document.c_str());
      to_send = document;
      first_oos_alarm_set = 1;
      // The final record starts as the first cause of the outage.
      final_oos_alarm_g = first_oos_alarm_g;
      tell_host = true;
    } else {
      int current = final_oos_alarm_g.reasonForOutOfService;
      if (reason != current && isThisFailureFromNewCause(reason, current)) {
        if (g_CCAppDebug) {
          buginf("TOVAK-%s: %s: Replacing unreg reason %d with unreg reason %d\n", kModule, fname, current, reason);
        }
        // The new cause gets a fresh network picture but is neither sent nor given to
        // platSetAlarmXML now. It goes out when PHONE_INITIALIZED next finds a non-zero reason
        // here.
        set_oos_alarm(&final_oos_alarm_g, reason, last_sip_text);
        tell_host = true;
      } else if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: Ignoring new unreg reason %d, keeping unreg reason %d\n", kModule, fname, reason,
               current);
      }
    }
  }
  // Sending comes after the guard's scope ends, so alarm_lock is not held during the call into the
  // device interface.
  send_document(to_send);
  // An ignored reason leaves tell_host false, so the host keeps the reason it was last given.
  if (tell_host) platSetUnregReason(reason);
}

// Compares the offered version with the one in use, a null offer counting as an empty text. It
// returns 0 on every path, so the result does not tell a caller whether the versions matched.
int checkCfgVerSendAlarm(const char* offered_version) {
  static const char fname[] = "checkCfgVerSendAlarm";
  const char* offered = offered_version ? offered_version : "";
  if (strcmp(offered, g_cfg_version_stamp) == 0) {
    // A match ends the run of mismatches, so the next one starts counting from 1 and gets its
    // restarts again.
    numOfTimeConfigFileDownloaded = 0;
    return 0;
  }
  int count = ++numOfTimeConfigFileDownloaded;
  if (count < kRestartsBeforeAlarm) {
    // During an outage that already has a cause this reason does not replace it, since
    // isThisFailureFromNewCause does not list it.
    ccapp_set_unreg_reason(CC_UNREG_REASON_VERSION_STAMP_MISMATCH_CONFIG, info_of_last_sip_msg_xchanged);
    reset_type = 2;
    if (g_DEFDebug) {
      notice_msg("CFG : %s : Config_version_mismatch: new:{%s}, old:{%s}. restarting %d times\n", fname, offered,
                 g_cfg_version_stamp, count);
    }
    ccpro_handleserviceControlNotify();
  } else {
    std::string document = get_device_config_fail_alarm_xml(offered, getConfigFileFailureReason());
    if (g_DEFDebug) {
      notice_msg("CFG : %s : Config_version_mismatch: new:{%s}, old:{%s}. Ignoring mismatch and registering. %d "
                 "times\n",
                 fname, offered, g_cfg_version_stamp, count);
    }
    CCAPI_Device_sendAlarm(CC_DEVICE_ID, document.c_str());
  }
  err_msg("TOVAK-%s: %s: plat_alarm NOT IDENTICAL\n", kModule, fname);
  return 0;
}

bool ccapp_send_kept_alarm() {
  const char* kept = platGetAlarmXML();
  if (!kept || !kept[0]) return false;
  std::string document = kept;
  {
    std::lock_guard<std::mutex> guard(alarm_lock);
    // Remembered so that ccapp_set_unreg_reason can recognise the same outage in the stack's own
    // final record.
    kept_alarm_sent_g = document;
  }
  CCAPI_Device_sendAlarm(CC_DEVICE_ID, document.c_str());
  // Without this, a reason arriving before PHONE_INITIALIZED would take the first-cause branch and
  // overwrite the host's kept document through platSetAlarmXML. With it, such a reason goes to the
  // final record instead.
  first_oos_alarm_set = 1;
  return true;
}

// The server role and port from setAlarmBrixaIdPort are left as they are. After this the records
// give empty documents until PHONE_INITIALIZED fills the first one.
void ccapp_alarm_reset() {
  std::lock_guard<std::mutex> guard(alarm_lock);
  kept_alarm_sent_g.clear();
  memset(&first_oos_alarm_g, 0, sizeof(first_oos_alarm_g));
  memset(&final_oos_alarm_g, 0, sizeof(final_oos_alarm_g));
  first_oos_alarm_set = 0;
  numOfTimeConfigFileDownloaded = 0;
}

// Both views return references to the live records, not copies, so their contents change with the
// next recorded reason.
const oos_alarm_rec_t& ccapp_first_oos_alarm() { return first_oos_alarm_g; }
const oos_alarm_rec_t& ccapp_final_oos_alarm() { return final_oos_alarm_g; }
int ccapp_config_mismatch_count() { return numOfTimeConfigFileDownloaded.load(); }
void ccapp_reset_config_mismatch_count() { numOfTimeConfigFileDownloaded = 0; }
