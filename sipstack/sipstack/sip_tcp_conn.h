#pragma once
// TCP and TLS signalling connections: the table of five connection records, opening plain
// and secure connections, sending with a queue for bytes that would block, resending when
// the socket becomes writable, reading byte streams into whole SIP messages, purging, and
// reporting a broken connection to the registration side.
//
// Framing on a stream comes from Content-Length alone. A connection whose framing is lost
// (more than SIP_TCP_MAX_MESSAGE bytes of one message, an unparsable message, a body without
// Content-Type) cannot be resynchronised: it is closed and reported like a peer close.
// TLS sockets go through the host's secure sockets (platSec*); a TLS reader drains what the
// security library has buffered, since a decrypted record can wait there without waking poll.
// Reads never wait: one with nothing to read (a TLS record not yet complete too) keeps what is
// kept and returns.
//
// SIP task only.

#include <cstdint>

#include "sipstack/common/sll.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

#define MAX_CONNECTIONS 5
#define SIP_TCP_READ_SIZE 4096
/// Largest kept partial message plus one read; a larger message loses the stream's framing.
#define SIP_TCP_MAX_MESSAGE 49153
/// Largest message handed to sip_tcp_channel_send.
#define SIP_TCP_MAX_SEND 0xC000

typedef enum {
  SOCKET_NO_ERROR = 0,
  SOCKET_CONNECTED = 3,
  SOCKET_CONNECT_PENDING = 4,
} sip_tcp_state_e;

/// The close mark set by a peer close.
#define SIP_TCP_CLOSED_BY_PEER 7

typedef struct {
  int32_t fd;  // -1 free
  // struct sockaddr_storage of the peer (AF_INET), aligned so that it can be read as one.
  alignas(8) uint8_t addr[128];
  zpr_ip_addr_t ipaddr;
  uint16_t port;
  int32_t state;
  char* partial;       // unconsumed bytes of an incomplete message
  int32_t partial_len; // 0: none
  sll_handle_t send_queue;
  int32_t closed_by;   // -1 at creation, 7 peer closed, 0 failed resend
  int32_t soc_type;    // 1 TLS; bytes given during its handshake wait in send_queue
} sip_tcp_conn_rec_t;

#define SIP_SOC_TYPE_TLS 1

typedef struct {
  zpr_ip_addr_t ip;
  uint16_t port;
  uint16_t local_port;
} sip_tcp_conn_req_rec_t;

typedef struct {
  char* data;
  uint16_t bytes_remaining;
  uint16_t bytes_sent;
} sip_tcp_send_data_rec_t;

extern sip_tcp_conn_rec_t sip_tcp_conn_tab[MAX_CONNECTIONS];
/// Set while a blocking connection check runs: new sockets stay blocking.
extern boolean farl_connection_check;
/// Counters of the stream reader.
extern uint32_t sip_tcp_incomplete_msg;
extern uint32_t sip_tcp_fail_network_msg;
/// Connections closed because their framing was lost.
extern uint32_t sip_tcp_framing_lost;

void sip_tcp_init_conn_table();
int sip_tcp_fd_to_connid(int fd);
int sip_tcp_get_free_conn_entry();
int sip_tcp_set_sock_options(int fd);
int get_secure_connection_mode(int server_index);
int sip_tcp_create_connection(sip_tcp_conn_req_rec_t* request);
int sip_tcp_create_conn_using_blocking_socket(sip_tcp_conn_req_rec_t* request);
int sip_tls_create_connection(sip_tcp_conn_req_rec_t* request, boolean blocking, int sec_level, int conn_mode);

/// Results of sip_tcp_channel_send.
#define SIP_TCP_SEND_OK 0
#define SIP_TCP_SEND_TOO_BIG 1
#define SIP_TCP_SEND_FAILED 2
#define SIP_TCP_SEND_NOT_CONNECTED 54
int sip_tcp_channel_send(int fd, const char* data, uint16_t length);
void sipTcpQueueSendData(int connid, uint16_t length, const char* data);
void sipTcpFlushRetrySendQueue(sip_tcp_conn_rec_t* entry);
void sipTcpFreeSendQueue(int connid);
/// Bytes queued on a connection (for tests and diagnostics).
int sipTcpQueuedBytes(int connid);
void sip_tcp_resend(int connid);
void sip_tcp_purge_entry(int connid);
void sip_tcp_createconnfailed_to_spi(const zpr_ip_addr_t* ip, uint16_t port, int connid);
/// Reads a readable TCP/TLS socket into whole messages.
void sip_tcp_read_socket(int fd);
/// Purges every record (shutdown).
void sip_tcp_purge_all();
