// Transport: server tables, accessors, connection set-up and tear-down, name resolution.

#include "sipstack/sipstack/ccsip_transport.h"

#include <arpa/inet.h>

#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/sip_config.h"

sip_cc_config_t CC_Config_Table[MAX_REG_LINES];
sip_server_rec_t BRIXA_Device_Specific_Config_Table[MAX_SERVERS];
sip_server_rec_t* BRIXA_Config_Table[MAX_REG_LINES][MAX_SERVERS];
sip_server_rec_t BRIXA_Dummy_Entry;
uint16_t phone_local_tcp_port[MAX_SERVERS];
sip_server_rec_t DAXO_Config_Table[MAX_REG_LINES];
sip_proxy_shared_rec_t DAXO_Device_Specific_Config_Table;
// The registration manager's active/standby pair lives beside the records it points at.
sip_active_standby_t BRIXA_Active_Standby_Table;

namespace {

struct role_keys_t {
  int port;
  int sec_level;
  int valid;
};

const role_keys_t kRoleKeys[MAX_SERVERS] = {
    {CFGID_brixa1_sipPort, CFGID_brixa1_securityLevel, CFGID_brixa1_isValid},
    {CFGID_brixa2_sipPort, CFGID_brixa2_securityLevel, CFGID_brixa2_isValid},
    {CFGID_brixa3_sipPort, CFGID_brixa3_securityLevel, CFGID_brixa3_isValid},
    {CFGID_brixaBocq_sipPort, CFGID_brixaBocq_securityLevel, CFGID_brixaBocq_isValid},
};

int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

bool line_ok(int line, const char* fname) {
  if (line >= 1 && line <= MAX_REG_LINES) return true;
  err_msg("SIP : %s : Args check: DN <%d> out of bounds.\n", fname, line);
  return false;
}

bool proxy_mode(int line = 1) { return CC_Config_Table[line - 1].mode != CC_CONFIG_BRIXA; }

bool unprovisioned(const char* text) {
  return !text || !*text || zpr_strcasecmp(text, CFG_UNPROVISIONED) == 0 || text[0] == '0';
}

const char* conn_name(int type, bool upper) {
  switch (type) {
    case CONN_TCP:
    case CONN_TCP_TMP:
      return upper ? "TCP" : "tcp";
    case CONN_UDP:
      return upper ? "UDP" : "udp";
    case CONN_TLS:
      return upper ? "TLS" : "tls";
    default:
      return nullptr;
  }
}

// The fallback CCB's own server record, for CCB indexes of 60 and more.
sip_server_rec_t* fallback_server(const sip_ccb_rec_t* ccb) {
  if (!ccb || ccb->index < REG_FALLBACK_CCB_START) return nullptr;
  return ccb->cc_server;
}

int resolve(const char* name, zpr_ip_addr_t* ip) {
  zpr_ip_addr_t found = ip_addr_invalid;
  void* handle = nullptr;
  uint16_t port = 0;
  int status = sip_dns_gethostbysrv(name, &found, &port, &handle);
  dnsFreeSrvHandle(handle);
  if (status != 0) status = dnsGetHostByName(name, &found, 100, 1);
  if (status == 0) util_ntohl(ip, &found);
  return status;
}

}  // namespace

const char* sip_server_index_name(int index) {
  switch (index) {
    case PRIMARY_BRIXA:
      return "PRIMARY_BRIXA";
    case SECONDARY_BRIXA:
      return "SECONDARY_BRIXA";
    case TERTIARY_BRIXA:
      return "TERTIARY_BRIXA";
    case BOCQ_BRIXA:
      return "BOCQ_BRIXA";
    case MAX_BRIXA:
      return "MAX_BRIXA";
    case UNUSED_PARAM:
      return "UNUSED_PARAM";
    default:
      return "Unknown";
  }
}

int sip_transport_mode() { return CC_Config_Table[0].mode; }

void sip_config_get_proxy_addr(int line, char* text, int size) {
  if (!text || size <= 0) return;
  config_get_line_string(CFGID_LINE_ProxyAddr, text, line, size);
  if (text[0] == '\0' || strcmp(text, CFG_UNPROVISIONED) == 0) config_get_line_string(CFGID_LINE_ProxyAddr, text, 1, size);
}

uint16_t sip_config_get_proxy_port(int line) {
  int port = 0;
  config_get_line_value(CFGID_LINE_ProxyPort, &port, sizeof(port), line);
  if (port == 0) config_get_line_value(CFGID_LINE_ProxyPort, &port, sizeof(port), 1);
  return static_cast<uint16_t>(port);
}

int sip_config_get_backup_proxy_addr(zpr_ip_addr_t* ip, char* text, int size) {
  if (ip) *ip = ip_addr_invalid;
  if (!text || size <= 0) return 1;
  config_get_string(CFGID_backupProxy, text, size);
  if (text[0] != '\0' && zpr_strcasecmp(text, CFG_UNPROVISIONED) != 0) {
    zpr_ip_addr_t parsed;
    if (ip && str2ip(text, &parsed) == 0) util_ntohl(ip, &parsed);
  } else {
    text[0] = '\0';
  }
  return 1;
}

int sipTransportInit() {
  static const char fname[] = "sipTransportInit";
  char proxy[MAX_IPADDR_STR_LEN];
  sip_config_get_proxy_addr(1, proxy, sizeof(proxy));
  int sip_port = config_int(CFGID_voipControlPort);
  if (zpr_strcasecmp(proxy, "USECORVANE") == 0) {
    memset(BRIXA_Config_Table, 0, sizeof(BRIXA_Config_Table));
    int transport = config_int(CFGID_transportLayerProtocol);
    memset(&BRIXA_Dummy_Entry, 0, sizeof(BRIXA_Dummy_Entry));
    BRIXA_Dummy_Entry.server_index = MAX_BRIXA;
    BRIXA_Dummy_Entry.conn_type = transport;
    BRIXA_Dummy_Entry.configured_type = transport;
    BRIXA_Dummy_Entry.handle = -1;
    BRIXA_Dummy_Entry.ip = ip_addr_invalid;
    for (int index = 0; index < MAX_SERVERS; ++index) {
      sip_server_rec_t& server = BRIXA_Device_Specific_Config_Table[index];
      // A connection still open keeps its handle across a rebuild of the tables.
      int handle = server.handle;
      bool had_record = server.server_index == index && server.address[0];
      phone_local_tcp_port[index] = 0;
      server.reserved = 0;
      sip_regmgr_get_config_addr(index, server.address);
      server.port = static_cast<uint16_t>(config_int(kRoleKeys[index].port));
      server.conn_type = transport;
      server.configured_type = transport;
      server.listen_port = static_cast<uint16_t>(sip_port);
      server.handle = had_record ? handle : -1;
      if (!had_record) server.ip = ip_addr_invalid;
      server.server_index = index;
      server.sec_level = config_int(kRoleKeys[index].sec_level);
      server.is_valid = 1;
      server.is_valid = config_int(kRoleKeys[index].valid);
      // A server without security is reached over plain TCP.
      if (server.sec_level == 0 && server.conn_type == CONN_TLS) server.conn_type = CONN_TCP;
      if (index == BOCQ_BRIXA) {
        int secure = config_int(CFGID_isBOCQSecure);
        if (secure != 0 && server.port != SIP_DEFAULT_PORT) {
          server.conn_type = transport;
          int level = config_int(CFGID_brixa1_securityLevel);
          if (level == 1) level = 0;
          if (config_int(CFGID_brixa1_securityLevel) == 1) server.conn_type = CONN_TCP;
          if (level == 0) server.port = SIP_DEFAULT_PORT;
          server.sec_level = level;
        } else {
          server.sec_level = 0;
          server.conn_type = CONN_UDP;
          server.port = SIP_DEFAULT_PORT;
        }
        int level = server.sec_level;
        int port = server.port;
        config_set_value(prot_cfg_block, CFGID_brixaBocq_securityLevel, &level, sizeof(level));
        config_set_value(prot_cfg_block, CFGID_brixaBocq_sipPort, &port, sizeof(port));
      }
      for (int line = 0; line < MAX_REG_LINES; ++line) BRIXA_Config_Table[line][index] = &server;
    }
    for (int line = 0; line < MAX_REG_LINES; ++line) {
      CC_Config_Table[line].mode = CC_CONFIG_BRIXA;
      CC_Config_Table[line].servers = BRIXA_Config_Table[line];
    }
  } else {
    sip_proxy_shared_rec_t& shared = DAXO_Device_Specific_Config_Table;
    sip_config_get_backup_proxy_addr(&shared.backup_ip, shared.backup_address, sizeof(shared.backup_address));
    shared.backup_port = static_cast<uint16_t>(config_int(CFGID_backupProxyPort));
    config_get_string(CFGID_emergencyProxy, shared.emergency_address, sizeof(shared.emergency_address));
    shared.emergency_port = static_cast<uint16_t>(config_int(CFGID_emergencyProxyPort));
    config_get_string(CFGID_outboundProxy, shared.outbound_address, sizeof(shared.outbound_address));
    shared.outbound_port = static_cast<uint16_t>(config_int(CFGID_outboundProxyPort));
    for (int line = 1; line <= MAX_REG_LINES; ++line) {
      sip_server_rec_t& record = DAXO_Config_Table[line - 1];
      int handle = record.handle;
      bool open = record.server_index == reinterpret_cast<intptr_t>(&shared) && handle > 0;
      memset(&record, 0, sizeof(record));
      record.server_index = reinterpret_cast<intptr_t>(&shared);
      sip_config_get_proxy_addr(line, record.address, sizeof(record.address));
      record.port = sip_config_get_proxy_port(line);
      record.conn_type = CONN_UDP;
      record.configured_type = CONN_UDP;
      record.listen_port = static_cast<uint16_t>(sip_port);
      record.ip = ip_addr_invalid;
      record.handle = open ? handle : -1;
      record.is_valid = 1;
      CC_Config_Table[line - 1].mode = CC_CONFIG_DAXO;
      CC_Config_Table[line - 1].servers = nullptr;
    }
  }
  if (PHNGetState() < STATE_IP_CFG) {
    err_msg("SIP : %s : IP Stack Not Initialized.\n", fname);
    return -1;
  }
  return sip_regmgr_init() != 0 ? -1 : 0;
}

int SIPTransportUDPListenForSipMessages() {
  static const char fname[] = "SIPTransportUDPListenForSipMessages";
  int port = config_int(CFGID_voipControlPort);
  zpr_ip_addr_t any = ip_addr_invalid;
  any.type = ZPR_IP_ADDR_IPV4;
  if (sip_platform_udp_channel_listen(0, &listen_socket, &any, static_cast<uint16_t>(port)) != 0) {
    err_msg("SIP : %s : sip_platform_udp_channel_listen(0, %d) returned error.\n", fname, port);
    return -1;
  }
  return 0;
}

int sip_transport_setup_cc_conn(int line, int server_index) {
  static const char fname[] = "sip_transport_setup_cc_conn";
  if (!line_ok(line, fname)) return -1;
  if (server_index >= MAX_BRIXA || server_index < 0) {
    err_msg("SIP : %s : brixa id <%d> out of bounds.\n", fname, server_index);
    return -1;
  }
  sip_server_rec_t* record = nullptr;
  zpr_ip_addr_t ip = ip_addr_invalid;
  uint16_t port = 0;
  int type = CONN_UDP;
  uint16_t listen_port = 0;
  bool server_mode = !proxy_mode(line);
  if (server_mode) {
    record = BRIXA_Config_Table[line - 1][server_index];
    if (!record || !record->is_valid) {
      notice_msg("SIP : %s : Admin has not configured a valid orvex for orvex index=%s=%d.\n", fname,
                 sip_server_index_name(server_index), server_index);
      return -1;
    }
    zpr_ip_addr_t found;
    if (dnsGetHostByName(record->address, &found, 100, 1) != 0) {
      err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", fname, "dnsGetHostByName() returned error");
      return -1;
    }
    util_ntohl(&ip, &found);
    port = record->port;
    type = record->conn_type;
    listen_port = record->listen_port;
  } else {
    record = &DAXO_Config_Table[line - 1];
    sipTransportGetServerIPAddr(&ip, line);
    port = record->port;
    type = record->conn_type;
    listen_port = record->listen_port;
  }
  if (!util_check_if_ip_valid(&ip) || port == 0) {
    err_msg("SIP : %s : DN <%d>: CC address/port not configured.\n", fname, line);
    return -1;
  }
  int handle = -1;
  int result = 0;
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &ip);
  if (type == CONN_UDP) {
    if (sip_platform_udp_channel_create(0, &handle, &ip, port) == 0) {
      if (SIPTransportUDPListenForSipMessages() != 0) {
        err_msg("SIP : %s : device unable to receive SIP messages.\n", fname);
      }
    } else {
      err_msg("SIP : %s : DN <%d>:udp channel errorserver addr=%s, server port=%d) failed.\n", fname, line, dotted,
              port);
      handle = -1;
      result = 1;
    }
  } else if (!server_mode) {
    err_msg("SIP : %s : TLS and TCP not supported in non-brixa mode\n", fname);
    return -1;
  } else {
    sip_tcp_conn_req_rec_t request = {ip, port, 0};
    if ((record->sec_level == 1 || record->sec_level == 2) && record->conn_type == CONN_TLS) {
      request.port = static_cast<uint16_t>(config_int(kRoleKeys[server_index].port));
      handle = sip_tls_create_connection(&request, TRUE, record->sec_level, get_secure_connection_mode(server_index));
    } else {
      handle = sip_tcp_create_connection(&request);
    }
    if (handle == -1) {
      err_msg("SIP : %s : DN <%d>:tcp channel create error server addr=%s, server port=%d) failed.\n", fname, line,
              dotted, port);
      listen_port = 0;
      result = 1;
    } else {
      listen_port = request.local_port;
      phone_local_tcp_port[server_index] = request.local_port;
    }
  }
  record->ip = ip;
  record->port = port;
  record->handle = handle;
  record->listen_port = listen_port;
  return result;
}

int sip_transport_destroy_cc_conn(int line, int server_index) {
  static const char fname[] = "sip_transport_destroy_cc_conn";
  if (!line_ok(line, fname)) return 0;
  if (server_index >= MAX_BRIXA || server_index < 0) {
    err_msg("SIP : %s : brixa id <%d> out of bounds.\n", fname, server_index);
    return 0;
  }
  int result = 0;
  auto close_record = [&](sip_server_rec_t* record) {
    if (!record) return;
    if (record->handle == -1) {
      buginf("SIP : %s : DN <%d>: connection already closed\n", fname, line);
      return;
    }
    if (record->conn_type == CONN_UDP) {
      if (sip_platform_udp_channel_destroy(record->handle) != 0) {
        err_msg("SIP : %s : DN <%d>:handle=%d) \n", fname, line, record->handle);
        result = -1;
      } else {
        result = 0;
      }
    } else {
      int connid = sip_tcp_fd_to_connid(record->handle);
      sipTcpFreeSendQueue(connid);
      sip_tcp_purge_entry(connid);
      result = 0;
    }
    record->handle = -1;
  };
  if (!proxy_mode(line)) {
    close_record(BRIXA_Config_Table[line - 1][server_index]);
    for (int other = SECONDARY_BRIXA; other < MAX_SERVERS; ++other) {
      if (other != server_index) close_record(BRIXA_Config_Table[line - 1][other]);
    }
  } else {
    close_record(&DAXO_Config_Table[line - 1]);
  }
  if (listen_socket != -1) {
    if (sip_platform_udp_channel_destroy(listen_socket) != 0) {
      err_msg("SIP : %s : DN <%d>:(handle=%d)\n", fname, line, listen_socket);
      result = -1;
    }
    sip_platform_task_reset_listen_socket(listen_socket);
    listen_socket = -1;
  }
  if (proxy_mode(line)) {
    DAXO_Config_Table[line - 1].ip = ip_addr_invalid;
    DAXO_Config_Table[line - 1].port = 0;
  }
  return result;
}

void sipTransportShutdown() {
  buginf("SIP : %s : shutting the transport down\n", "sipTransportShutdown");
  sip_regmgr_destroy_cc_conns();
}

void sipTransportSetServerHandleAndPort(int handle, uint16_t port, sip_server_rec_t* server) {
  if (!server || server->server_index < 0 || server->server_index >= MAX_SERVERS) return;
  sip_server_rec_t& record = BRIXA_Device_Specific_Config_Table[server->server_index];
  record.handle = handle;
  record.listen_port = port;
}

void sipTransportClearServerHandle(const zpr_ip_addr_t* ip, uint16_t port, int connection_id) {
  if (!ip) return;
  for (auto& record : BRIXA_Device_Specific_Config_Table) {
    if (util_compare_ip(&record.ip, ip) && record.port == port) {
      sip_tcp_purge_entry(connection_id);
      record.handle = -1;
      record.listen_port = 0;
      return;
    }
  }
}

void sipTransportDAXOClearProxyHandle(const zpr_ip_addr_t* ip, uint16_t port, int socket) {
  if (!ip) return;
  for (auto& record : DAXO_Config_Table) {
    if (record.port == port && util_compare_ip(&record.ip, ip) && record.handle == socket) {
      record.handle = -1;
      return;
    }
  }
}

int sipTransportGetCCType(int line) { return CC_Config_Table[(line >= 1 && line <= MAX_REG_LINES ? line : 1) - 1].mode; }

int sip_regmgr_set_cc_info(int ccb_index, int line, int* mode, sip_server_rec_t** server) {
  if (line < 1 || line > MAX_REG_LINES) line = 1;
  int cc_mode = CC_Config_Table[line - 1].mode;
  if (mode) *mode = cc_mode;
  if (server) {
    *server = nullptr;
    if (cc_mode == CC_CONFIG_BRIXA) {
      *server = ccb_index == REG_BACKUP_CCB ? BRIXA_Active_Standby_Table.standby : BRIXA_Active_Standby_Table.active;
    }
  }
  return cc_mode;
}

sip_server_rec_t* sipTransportGetServerRecord(int line, int ccb_index) {
  if (line < 1 || line > MAX_REG_LINES || proxy_mode(line)) return nullptr;
  if (ccb_index == REG_BACKUP_CCB) return BRIXA_Active_Standby_Table.standby;
  if (ccb_index >= REG_FALLBACK_CCB_START) {
    sip_ccb_rec_t* fallback = sip_regmgr_get_fallback_ccb_by_index(ccb_index);
    return fallback ? fallback->cc_server : nullptr;
  }
  return BRIXA_Active_Standby_Table.active;
}

int sipTransportGetServerAddress(zpr_ip_addr_t* ip, int line, int ccb_index) {
  if (!ip) return 1;
  if (line < 1 || line > MAX_REG_LINES || proxy_mode(line)) {
    *ip = ip_addr_invalid;
    return 1;
  }
  sip_server_rec_t* server = sipTransportGetServerRecord(line, ccb_index);
  *ip = server ? server->ip : ip_addr_invalid;
  return 0;
}

uint16_t sipTransportGetServerPort(int line, int ccb_index) {
  if (line < 1 || line > MAX_REG_LINES) return 0;
  if (proxy_mode(line)) return DAXO_Config_Table[line - 1].port;
  if (ccb_index == REG_BACKUP_CCB && !BRIXA_Active_Standby_Table.standby) return sip_config_get_proxy_port(line);
  sip_server_rec_t* server = sipTransportGetServerRecord(line, ccb_index);
  return server ? server->port : 0;
}

int sipTransportGetConnType(const sip_ccb_rec_t* ccb) {
  if (proxy_mode()) return DAXO_Config_Table[0].conn_type;
  if (sip_server_rec_t* fallback = fallback_server(ccb)) return fallback->conn_type;
  if (BRIXA_Active_Standby_Table.active) return BRIXA_Active_Standby_Table.active->conn_type;
  return BRIXA_Device_Specific_Config_Table[0].conn_type;
}

const char* sipTransportGetTransportType(int line, boolean upper, const sip_ccb_rec_t* ccb) {
  if (line < 1 || line > MAX_REG_LINES) return upper ? "UDP" : "udp";
  int type = 0;
  if (proxy_mode(line)) {
    type = DAXO_Config_Table[line - 1].conn_type;
  } else if (sip_server_rec_t* fallback = fallback_server(ccb)) {
    type = fallback->conn_type;
  } else if (BRIXA_Active_Standby_Table.active) {
    type = BRIXA_Active_Standby_Table.active->conn_type;
  } else {
    type = BRIXA_Device_Specific_Config_Table[0].conn_type;
  }
  return conn_name(type, upper);
}

uint16_t sipTransportGetListenPort(int line, const sip_ccb_rec_t* ccb) {
  static const char fname[] = "sipTransportGetListenPort";
  if (line < 1 || line > MAX_REG_LINES) line = 1;
  if (proxy_mode(line)) return DAXO_Config_Table[line - 1].listen_port;
  if (sip_server_rec_t* fallback = fallback_server(ccb)) {
    if (fallback->server_index >= MAX_SERVERS || fallback->server_index < 0) {
      err_msg("SIP : %s : brixa id <%d> out of bounds.\n", fname, static_cast<int>(fallback->server_index));
      return 0;
    }
    return fallback->listen_port;
  }
  if (BRIXA_Active_Standby_Table.active) return BRIXA_Active_Standby_Table.active->listen_port;
  return BRIXA_Device_Specific_Config_Table[0].listen_port;
}

int sipTransportGetPrimServerAddress(int line, char* text) {
  if (!text) return 1;
  if (line < 1 || line > MAX_REG_LINES) line = 1;
  const sip_server_rec_t* record = nullptr;
  if (proxy_mode(line)) {
    record = &DAXO_Config_Table[line - 1];
  } else if (BRIXA_Active_Standby_Table.active) {
    record = BRIXA_Active_Standby_Table.active;
  } else {
    record = &BRIXA_Device_Specific_Config_Table[0];
  }
  sstrncpy(text, record->address, MAX_IPADDR_STR_LEN);
  return record->ip.type == ZPR_IP_ADDR_IPV6 ? ZPR_IP_ADDR_IPV6 : ZPR_IP_ADDR_IPV4;
}

uint16_t sipTransportGetPrimServerPort(int line) {
  if (line < 1 || line > MAX_REG_LINES) line = 1;
  if (proxy_mode(line)) return DAXO_Config_Table[line - 1].port;
  return BRIXA_Active_Standby_Table.active ? BRIXA_Active_Standby_Table.active->port : 0;
}

int sipTransportGetBkupServerAddress(zpr_ip_addr_t* ip, int line, char* text) {
  if (line >= 1 && line <= MAX_REG_LINES && proxy_mode(line)) {
    if (text) sstrncpy(text, DAXO_Device_Specific_Config_Table.backup_address, MAX_IPADDR_STR_LEN);
    if (ip) *ip = DAXO_Device_Specific_Config_Table.backup_ip;
    return 1;
  }
  if (text) sstrncpy(text, CFG_UNPROVISIONED, MAX_IPADDR_STR_LEN);
  if (ip) *ip = ip_addr_invalid;
  return 0;
}

uint16_t sipTransportGetBkupServerPort(int line) {
  return line >= 1 && line <= MAX_REG_LINES && proxy_mode(line) ? DAXO_Device_Specific_Config_Table.backup_port : 0;
}

uint16_t sipTransportGetEmerServerPort(int line) {
  return line >= 1 && line <= MAX_REG_LINES && proxy_mode(line) ? DAXO_Device_Specific_Config_Table.emergency_port : 0;
}

uint16_t sipTransportGetOutbProxyPort(int line) {
  return line >= 1 && line <= MAX_REG_LINES && proxy_mode(line) ? DAXO_Device_Specific_Config_Table.outbound_port : 0;
}

void sipTransportGetEmerServerAddress(int line, char* text) {
  if (!text) return;
  sstrncpy(text,
           line >= 1 && line <= MAX_REG_LINES && proxy_mode(line) ? DAXO_Device_Specific_Config_Table.emergency_address
                                                                  : CFG_UNPROVISIONED,
           MAX_IPADDR_STR_LEN);
}

void sipTransportGetOutbProxyAddress(int line, char* text) {
  if (!text) return;
  sstrncpy(text,
           line >= 1 && line <= MAX_REG_LINES && proxy_mode(line) ? DAXO_Device_Specific_Config_Table.outbound_address
                                                                  : CFG_UNPROVISIONED,
           MAX_IPADDR_STR_LEN);
}

int sipTransportDAXOGetProxyAddressByDN(zpr_ip_addr_t*, int line) { return line >= 1 && line <= MAX_REG_LINES; }

int sipTransportDAXOGetProxyPortByDN(int line) {
  return line >= 1 && line <= MAX_REG_LINES ? DAXO_Config_Table[line - 1].port : -1;
}

int sipTransportDAXOGetProxyHandleByDN(int line) {
  return line >= 1 && line <= MAX_REG_LINES ? DAXO_Config_Table[line - 1].handle : -1;
}

void sipTransportGetServerIPAddr(zpr_ip_addr_t* ip, int line) {
  if (!ip) return;
  char name[MAX_IPADDR_STR_LEN];
  sipTransportGetOutbProxyAddress(line, name);
  if (unprovisioned(name)) sipTransportGetPrimServerAddress(line, name);
  if (resolve(name, ip) != 0) {
    err_msg("TOVAK-FUNC_CALL: %s: Error: %s returned error.\n", "sipTransportGetServerIPAddr", "dnsGetHostByName()");
  }
}

int sipTransportGetServerAddrPort(const char* name, zpr_ip_addr_t* ip, uint16_t* port, void** srv_handle) {
  if (srv_handle) return sip_dns_gethostbysrv(name, ip, port, srv_handle);
  return sip_dns_gethostbysrvorname(name, ip, port);
}

int sip_dns_gethostbysrv(const char* name, zpr_ip_addr_t* ip, uint16_t* port, void** srv_handle) {
  uint16_t found_port = 0;
  int status = 0;
  // The platform never answers try-again; a bound keeps a future resolver from spinning.
  for (int attempt = 0; attempt < 4; ++attempt) {
    status = dnsGetHostBySRV("sip", "udp", name, ip, &found_port, 100, 1, srv_handle);
    if (status != 4 && status != 10) break;
  }
  if (found_port != 0 && port) *port = found_port;
  return status;
}

int sip_dns_gethostbysrvorname(const char* name, zpr_ip_addr_t* ip, uint16_t* port) {
  int status = 1;
  void* handle = nullptr;
  if (port && (*port == 0 || *port == SIP_DEFAULT_PORT)) status = sip_dns_gethostbysrv(name, ip, port, &handle);
  if (status != 0) status = dnsGetHostByName(name, ip, 100, 1);
  dnsFreeSrvHandle(handle);
  return status;
}

void ccsip_add_wlan_classifiers() {
  zpr_ip_addr_t device;
  platform_get_ipv4_address(&device);
  uint32_t ips[MAX_SERVERS];
  uint16_t ports[MAX_SERVERS];
  for (int i = 0; i < MAX_SERVERS; ++i) {
    ips[i] = htonl(BRIXA_Device_Specific_Config_Table[i].ip.u.ip4);
    ports[i] = BRIXA_Device_Specific_Config_Table[i].port;
  }
  int protocol = config_int(CFGID_transportLayerProtocol) == CONN_UDP ? 17 : 6;
  platAddCallControlClassifiers(device.u.ip4, static_cast<uint16_t>(config_int(CFGID_voipControlPort)), ips[0],
                                ports[0], ips[1], ports[1], ips[2], ports[2], ips[3], ports[3], protocol);
}

void ccsip_remove_wlan_classifiers() { platRemoveCallControlClassifiers(); }
