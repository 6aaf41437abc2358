#pragma once
// The transport's view of the servers the SIP layer talks to, and the set-up and tear-down
// of the signalling connection to each.
//
// Two modes, chosen from line 1's proxy address when the transport starts:
// - call-control server mode (0): up to four servers (primary, secondary, tertiary, branch),
//   shared by every line; the registration manager picks the active and the standby one;
// - per-line proxy mode (1): every line has its own proxy record (UDP only) and one shared
//   record holds the backup, emergency and outbound proxies.
// Server records keep their IP in host byte order. SIP task only.

#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_atomic.h"
#include "sipstack/sipstack/ccsip_ccb.h"

#define MAX_SERVERS 4
#define PRIMARY_BRIXA 0
#define SECONDARY_BRIXA 1
#define TERTIARY_BRIXA 2
#define BOCQ_BRIXA 3
#define MAX_BRIXA 4
#define UNUSED_PARAM 5

#define CC_CONFIG_BRIXA 0
#define CC_CONFIG_DAXO 1

#define SIP_DEFAULT_PORT 5060

typedef enum {
  CONN_NONE = 0,
  CONN_TCP = 1,
  CONN_UDP = 2,
  CONN_TLS = 3,
  CONN_TCP_TMP = 4,  // treated as TCP everywhere
} sip_conn_type_e;

typedef struct sip_server_rec_t {
  int32_t reserved;
  uint16_t listen_port;  // UDP: voipControlPort; TCP/TLS: the connection's local port; 0 closed
  char address[MAX_IPADDR_STR_LEN];
  zpr_ip_addr_t ip;  // host byte order; invalid when unknown
  uint16_t port;
  int32_t conn_type;       // sip_conn_type_e in use
  int32_t configured_type; // sip_conn_type_e as configured
  int32_t handle;          // the signalling socket, -1 when closed
  intptr_t server_index;   // 0..3, 4 for the dummy; a proxy record points at the shared proxy record
  int32_t sec_level;       // 0 none, 1 authenticated, 2 encrypted
  int32_t is_valid;
} sip_server_rec_t;

typedef struct {
  int32_t mode;  // CC_CONFIG_BRIXA or CC_CONFIG_DAXO
  sip_server_rec_t** servers;  // the line's row of BRIXA_Config_Table (server mode)
} sip_cc_config_t;

typedef struct {
  char backup_address[MAX_IPADDR_STR_LEN];
  zpr_ip_addr_t backup_ip;
  uint16_t backup_port;
  char emergency_address[MAX_IPADDR_STR_LEN];
  uint16_t emergency_port;
  char outbound_address[MAX_IPADDR_STR_LEN];
  uint16_t outbound_port;
} sip_proxy_shared_rec_t;

/// The active and standby server (the registration manager writes it, the transport reads
/// it); null when there is none.
/// The servers the lines register with and the one standing by. The registration manager
/// sets them on the SIP task; the call-control mode and security level read them elsewhere.
typedef struct {
  ccsip_atomic<sip_server_rec_t*> active;
  ccsip_atomic<sip_server_rec_t*> standby;
} sip_active_standby_t;

extern sip_cc_config_t CC_Config_Table[MAX_REG_LINES];
extern sip_server_rec_t BRIXA_Device_Specific_Config_Table[MAX_SERVERS];
extern sip_server_rec_t* BRIXA_Config_Table[MAX_REG_LINES][MAX_SERVERS];
extern sip_server_rec_t BRIXA_Dummy_Entry;
extern uint16_t phone_local_tcp_port[MAX_SERVERS];
extern sip_server_rec_t DAXO_Config_Table[MAX_REG_LINES];
extern sip_proxy_shared_rec_t DAXO_Device_Specific_Config_Table;
extern sip_active_standby_t BRIXA_Active_Standby_Table;

/// Printable role of a server index: "PRIMARY_BRIXA" ... "UNUSED_PARAM", else "Unknown".
const char* sip_server_index_name(int index);
/// The call-control mode of the first line (0 server, 1 proxy).
int sip_transport_mode();

int sipTransportInit();
int sip_transport_setup_cc_conn(int line, int server_index);
int sip_transport_destroy_cc_conn(int line, int server_index);
void sipTransportShutdown();
int SIPTransportUDPListenForSipMessages();
void sipTransportSetServerHandleAndPort(int handle, uint16_t port, sip_server_rec_t* server);
void sipTransportClearServerHandle(const zpr_ip_addr_t* ip, uint16_t port, int connection_id);
void sipTransportDAXOClearProxyHandle(const zpr_ip_addr_t* ip, uint16_t port, int socket);

// ---- accessors ----
int sipTransportGetCCType(int line);
int sip_regmgr_set_cc_info(int ccb_index, int line, int* mode, sip_server_rec_t** server);
/// The server record in use for a CCB index of a line (server mode), or null.
sip_server_rec_t* sipTransportGetServerRecord(int line, int ccb_index);
int sipTransportGetServerAddress(zpr_ip_addr_t* ip, int line, int ccb_index);
uint16_t sipTransportGetServerPort(int line, int ccb_index);
/// "TCP", "UDP" or "TLS" (lower case unless upper is set); null for an invalid type.
const char* sipTransportGetTransportType(int line, boolean upper, const sip_ccb_rec_t* ccb);
uint16_t sipTransportGetListenPort(int line, const sip_ccb_rec_t* ccb);
int sipTransportGetPrimServerAddress(int line, char* text);
uint16_t sipTransportGetPrimServerPort(int line);
int sipTransportGetBkupServerAddress(zpr_ip_addr_t* ip, int line, char* text);
uint16_t sipTransportGetBkupServerPort(int line);
uint16_t sipTransportGetEmerServerPort(int line);
uint16_t sipTransportGetOutbProxyPort(int line);
void sipTransportGetEmerServerAddress(int line, char* text);
void sipTransportGetOutbProxyAddress(int line, char* text);
int sipTransportDAXOGetProxyAddressByDN(zpr_ip_addr_t* ip, int line);
int sipTransportDAXOGetProxyPortByDN(int line);
int sipTransportDAXOGetProxyHandleByDN(int line);
void sipTransportGetServerIPAddr(zpr_ip_addr_t* ip, int line);
int sipTransportGetServerAddrPort(const char* name, zpr_ip_addr_t* ip, uint16_t* port, void** srv_handle);
/// The connection type of the first matching record for sending (proxy record, the CCB's
/// fallback server, the active server, server 0).
int sipTransportGetConnType(const sip_ccb_rec_t* ccb);

// ---- configuration readers ----
void sip_config_get_proxy_addr(int line, char* text, int size);
uint16_t sip_config_get_proxy_port(int line);
int sip_config_get_backup_proxy_addr(zpr_ip_addr_t* ip, char* text, int size);

// ---- name resolution ----
int sip_dns_gethostbysrv(const char* name, zpr_ip_addr_t* ip, uint16_t* port, void** srv_handle);
int sip_dns_gethostbysrvorname(const char* name, zpr_ip_addr_t* ip, uint16_t* port);

// ---- QoS classifiers ----
void ccsip_add_wlan_classifiers();
void ccsip_remove_wlan_classifiers();
