// TCP and TLS connections: the connection table, opening, sending with a queue, resending,
// reading streams into messages, purging and failure reports.

#include "sipstack/sipstack/sip_tcp_conn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/sipstack/ccsip_msg_print.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/sipstack/httpish_reader.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

// Opens plain TCP and TLS connections to SIP servers, keeps each in a slot of this fixed table and
// moves bytes between the sockets and the SIP task. The creators return a descriptor, which sends
// and reads map back to a slot index. Outgoing bytes that would block wait in the slot's queue
// until sip_tcp_resend drains it; an unfinished incoming message waits in the slot for the next
// read. Broken connections are reported through sip_tcp_createconnfailed_to_spi, which may purge
// the slot, so callers must not rely on the record's contents afterwards.
sip_tcp_conn_rec_t sip_tcp_conn_tab[MAX_CONNECTIONS];
boolean farl_connection_check = FALSE;
uint32_t sip_tcp_incomplete_msg = 0;
uint32_t sip_tcp_fail_network_msg = 0;
uint32_t sip_tcp_framing_lost = 0;

namespace {

// Until this is set the records are all zero bytes, and a zero fd would pass for an open
// descriptor 0. sip_tcp_purge_all therefore checks it before closing anything.
bool table_initialised = false;

int sip_tcp_find_msg(void*, void*) { return 1; }  // the queue is never searched

// Decides which path sends, receives and closes take, so soc_type has to stay set until the socket
// has been closed.
bool is_tls(const sip_tcp_conn_rec_t& entry) { return entry.soc_type == SIP_SOC_TYPE_TLS; }

// Wipes the record without releasing anything, so the send queue and the partial buffer must
// already be freed or never have been set. The fd needs an explicit -1 because 0 is a valid
// descriptor.
void clear_entry(sip_tcp_conn_rec_t& entry) {
  memset(&entry, 0, sizeof(entry));
  entry.fd = -1;
  entry.ipaddr = ip_addr_invalid;
  entry.closed_by = -1;
}

void set_tos(int fd) {
  int tos = 0;
  config_get_value(CFGID_DscpForCm2Dvce, &tos, sizeof(tos));
  // The connection is kept when the option cannot be set; the failure is just logged.
  if (zprSetSockOpt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof(tos)) != 0) {
    err_msg("SIP : %s : Unable to set IP TOS %d on TCP socket. zpr_errno = %d\n", "sip_tcp_create_connection", tos,
            zprTranslateErrno());
  }
}

// The connection's stream lost its framing or its peer went away: report it like a peer
// close and purge the record, so that nothing after the break is parsed from the middle.
void close_like_peer(int connid, const char* fname, int error) {
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  // Has to be set before the report below, which reads this mark to choose the unregistration
  // reason when errno names no specific cause.
  entry.closed_by = SIP_TCP_CLOSED_BY_PEER;
  err_msg("SIP : %s : socket error=%d\n", fname, error);
  // Address, port and descriptor are copied first because the report may purge the record, which
  // blanks all three. The saved descriptor also tells afterwards whether the slot still holds this
  // connection.
  zpr_ip_addr_t ip = entry.ipaddr;
  uint16_t port = entry.port;
  int fd = entry.fd;
  sip_tcp_createconnfailed_to_spi(&ip, port, connid);
  // Outside BRIXA mode the report above returns without doing anything, so the proxy handle is
  // cleared here and the purge below closes the socket.
  if (sip_transport_mode() != CC_CONFIG_BRIXA) sipTransportDAXOClearProxyHandle(&ip, port, fd);
  // The report may have purged the record already (active or standby server).
  if (sip_tcp_conn_tab[connid].fd == fd) sip_tcp_purge_entry(connid);
}

// Parses whole messages off buffer[0..total); keeps an incomplete tail in the record.
// Returns false when the stream's framing is lost (or a message cannot be created).
bool parse_stream(int connid, char* buffer, int32_t total) {
  static const char fname[] = "sip_tcp_read_socket";
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  // Callers allocate one byte more than they read, which leaves room for this terminator.
  buffer[total] = '\0';
  const char* cursor = buffer;
  uint32_t remaining = static_cast<uint32_t>(total);
  // Each pass relies on the parser moving cursor and remaining past the message it took. With 1000
  // bytes holding a 600-byte message and the start of another, the first pass leaves 400 and the
  // second finds them incomplete and keeps them.
  while (remaining > 0) {
    sip_message_rec_t* message = nullptr;
    char* trace = nullptr;
    // The printable trace is requested just while message debugging is on; otherwise the parser
    // gets a null pointer and trace stays null.
    int result = ccsip_process_network_message(&message, &cursor, &remaining, SipDebugMessage ? &trace : nullptr,
                                               TRUE);
    if (result == SIP_PROCESS_MSG_OK) {
      if (trace) {
        buginf("sipio-recv<--- ");
        platform_print_sip_msg(trace);
      }
      zpr_free(trace);
      zpr_ip_addr_t peer;
      util_extract_ip(&peer, reinterpret_cast<const struct sockaddr_storage*>(entry.addr));
      ccsip_dump_recv_msg_info(message, &peer, 0);
      ccsip_store_rcvd_msg_for_alarm(message);
      struct sockaddr_storage source;
      // The handler gets a copy on the stack, so the address it sees stays the same even if
      // handling the message purges this slot and a new connection takes it.
      memcpy(&source, entry.addr, sizeof(source));
      SIPTaskProcessTCPMessage(message, &source);
      continue;
    }
    zpr_free(trace);
    if (result == SIP_PROCESS_MSG_INCOMPLETE) {
      // The tail needs its own block because the caller frees the read buffer as soon as this
      // function returns. The next read grows this block and appends to it.
      char* tail = static_cast<char*>(zpr_malloc(remaining + 1));
      if (tail) {
        memcpy(tail, cursor, remaining);
        tail[remaining] = '\0';
        entry.partial = tail;
        entry.partial_len = static_cast<int32_t>(remaining);
      }
      ++sip_tcp_incomplete_msg;
      err_msg("SIP : %s : SIP Incomplete message.%d\n", fname, sip_tcp_incomplete_msg);
      // An incomplete message is a normal state of a stream, so it counts as success and the
      // connection stays open.
      return true;
    }
    if (result == SIP_PROCESS_MSG_PARSE_ERROR) {
      ++sip_tcp_fail_network_msg;
      err_msg("SIP : %s : SIP Message Parse error %d.\n", fname, sip_tcp_fail_network_msg);
      return false;
    }
    // No message object (memory ran out): where the next message begins is unknown, as when
    // the framing is lost, so the connection closes rather than drop the rest of the read.
    err_msg("SIP : %s : SIP Message create error.\n", fname);
    return false;
  }
  return true;
}

}  // namespace

// Both creators call this on every open. Without the guard a second call would wipe live records,
// losing their sockets, queues and partial messages.
void sip_tcp_init_conn_table() {
  if (table_initialised) return;
  for (auto& entry : sip_tcp_conn_tab) clear_entry(entry);
  table_initialised = true;
}

int sip_tcp_fd_to_connid(int fd) {
  // Free slots hold -1, so searching for -1 would return a free slot as though it were a
  // connection.
  if (fd == -1) return -1;
  for (int connid = 0; connid < MAX_CONNECTIONS; ++connid) {
    if (sip_tcp_conn_tab[connid].fd == fd) return connid;
  }
  return -1;
}

// Finds the first free slot and resets it, but does not reserve it: the slot counts as free until
// the caller stores a descriptor in fd. A second call before that returns the same index.
int sip_tcp_get_free_conn_entry() {
  static const char fname[] = "sip_tcp_get_free_conn_entry";
  for (int connid = 0; connid < MAX_CONNECTIONS; ++connid) {
    if (sip_tcp_conn_tab[connid].fd == -1) {
      clear_entry(sip_tcp_conn_tab[connid]);
      sip_tcp_conn_tab[connid].state = SOCKET_NO_ERROR;
      return connid;
    }
  }
  // With no slot left, each record's socket and type are logged to show what occupies the table,
  // and the caller gets -1.
  err_msg("SIP : %s : TCP Connection table full. Printing list:\n", fname);
  for (int connid = 0; connid < MAX_CONNECTIONS; ++connid) {
    err_msg("SIP : %s : connid %d socket %d type %d\n", fname, connid, sip_tcp_conn_tab[connid].fd,
            sip_tcp_conn_tab[connid].soc_type);
  }
  return -1;
}

// Returns 1 on success and 0 on failure, the reverse of the socket calls it wraps. Keep-alive is
// not attempted when non-blocking mode fails. Both creators log a failure and carry on with the
// socket.
int sip_tcp_set_sock_options(int fd) {
  static const char fname[] = "sip_tcp_set_sock_options";
  if (farl_connection_check) {
    err_msg("SIP : %s : Don't set non-blocking mode during FARL connection check.\n", fname);
  } else if (zprSetSockNonBlock(fd) != 0) {
    err_msg("SIP : %s : Unable to set non-blocking socket mode %d\n", fname, fd);
    return 0;
  }
  int on = 1;
  if (zprSetSockOpt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) {
    err_msg("SIP : %s : Unable to set KEEP ALIVE on a socket %d\n", fname, fd);
    return 0;
  }
  return 1;
}

// The range test depends on the constants from PRIMARY_BRIXA to TERTIARY_BRIXA being consecutive.
// An index outside that range and different from BOCQ_BRIXA yields 0.
int get_secure_connection_mode(int server_index) {
  if (server_index >= PRIMARY_BRIXA && server_index <= TERTIARY_BRIXA) return 1;
  if (server_index == BOCQ_BRIXA) return 2;
  return 0;
}

// Returns the descriptor, or -1 with the socket closed and the slot free again. On success the
// request also receives the local port. Until the descriptor is stored in the record, error paths
// close it directly; after that they go through sip_tcp_purge_entry, which closes it from the
// record.
int sip_tcp_create_connection(sip_tcp_conn_req_rec_t* request) {
  static const char fname[] = "sip_tcp_create_connection";
  if (!request) return -1;
  sip_tcp_init_conn_table();
  int fd = zprSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    err_msg("SIP : %s : Socket creation failed %d.\n", fname, errno);
    return -1;
  }
  int connid = sip_tcp_get_free_conn_entry();
  if (connid == -1) {
    err_msg("SIP : %s : No Free connection entry.\n", fname);
    zprCloseSocket(fd);
    return -1;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  // Non-blocking mode has to be set before the connect below, or the connect would hold up the
  // whole SIP task until the peer answers.
  if (!sip_tcp_set_sock_options(fd)) err_msg("SIP : %s : Socket set option failed.\n", fname);
  // A close resets the connection instead of lingering in TIME_WAIT.
  struct linger linger = {1, 0};
  // Lingering is on with a timeout of zero, so closing also discards bytes the kernel has not sent
  // yet.
  if (zprSetSockOpt(fd, SOL_SOCKET, SO_LINGER, &linger, sizeof(linger)) != 0) {
    err_msg("SIP : %s : Unable to set SO_LINGER on socket %d\n", fname, fd);
  }
  zpr_ip_addr_t local;
  sip_config_get_net_device_ipaddr(&local);
  struct sockaddr_storage address;
  socklen_t length = 0;
  // Port 0 lets the kernel pick a free local port, which is read back with zprGetSockName further
  // down.
  if (sip_set_sockaddr(&address, AF_INET, local, 0, &length) != 0 ||
      zprBind(fd, reinterpret_cast<struct sockaddr*>(&address), length) != 0) {
    err_msg("SIP : %s : TCP bind failed with error %d\n", fname, errno);
    zprCloseSocket(fd);
    // The record does not hold the descriptor yet, so resetting it is enough and a purge would
    // find nothing to close.
    clear_entry(entry);
    return -1;
  }
  entry.fd = fd;
  entry.ipaddr = request->ip;
  entry.port = request->port;
  // The stored address serves twice: as the target of the connect, and later as the source address
  // handed on with each message read from this connection.
  sip_set_sockaddr(reinterpret_cast<struct sockaddr_storage*>(entry.addr), AF_INET, request->ip, request->port,
                   &length);
  // A blocking socket returns here with the connect finished or failed. A non-blocking one usually
  // reports that it is in progress, which counts as success and leaves the result to
  // sip_tcp_read_socket or a send.
  if (zprConnect(fd, reinterpret_cast<struct sockaddr*>(entry.addr), length) == 0) {
    entry.state = SOCKET_CONNECTED;
  } else if (errno == EINPROGRESS || errno == EALREADY || errno == EWOULDBLOCK) {
    // Used at once: the first read probe or send confirms the connection.
    entry.state = SOCKET_CONNECT_PENDING;
  } else {
    char dotted[MAX_IPADDR_STR_LEN];
    ipaddr2dotted(dotted, &request->ip);
    err_msg("SIP : %s : socket connect failed errno: %d ipaddr: %s, port: %d\n", fname, errno, dotted, request->port);
    sip_tcp_purge_entry(connid);
    return -1;
  }
  struct sockaddr_in bound;
  socklen_t bound_length = sizeof(bound);
  if (zprGetSockName(fd, reinterpret_cast<struct sockaddr*>(&bound), &bound_length) != 0) {
    err_msg("SIP : %s : Error getting local port info.\n", fname);
    sip_tcp_purge_entry(connid);
    return -1;
  }
  // The bind fixed the port, so it is known even while the connect is still pending.
  request->local_port = ntohs(bound.sin_port);
  // The socket joins the task's loop once no error path is left, so the loop does not get a
  // descriptor that is about to be closed here.
  sip_tcp_attach_socket(fd);
  set_tos(fd);
  return fd;
}

int sip_tcp_create_conn_using_blocking_socket(sip_tcp_conn_req_rec_t* request) {
  // sip_tcp_set_sock_options reads this flag and leaves the socket blocking, so the connect waits
  // for its result. It must be cleared afterwards, or later connections would block the task as
  // well.
  farl_connection_check = TRUE;
  int fd = sip_tcp_create_connection(request);
  farl_connection_check = FALSE;
  return fd;
}

// Opens a connection through the platform's secure sockets and records it like a plain one. The
// order differs from the plain path: the connect comes first and the slot is taken afterwards, so
// each failure after the connect has to close the secure socket itself.
int sip_tls_create_connection(sip_tcp_conn_req_rec_t* request, boolean blocking, int sec_level, int conn_mode) {
  static const char fname[] = "sip_tls_create_connection";
  if (!request) return -1;
  sip_tcp_init_conn_table();
  // A result of 0 means that a secure server exists; other values stop the attempt before a socket
  // is opened.
  if (platSecIsServerSecure() != 0) {
    err_msg("SIP : %s : Secure connection is not created because there is no secure servers\n", fname);
    return -1;
  }
  // The caller's level and the platform's mode are numbered differently: level 2 becomes mode 1
  // and level 1 becomes mode 0.
  int secure_mode = 2;
  if (sec_level == 2) {
    secure_mode = 1;
  } else if (sec_level == 1) {
    secure_mode = 0;
  } else {
    err_msg("SIP : %s : Secure connection is not created. Security mode was not encrypyted or authenticated.\n",
            fname);
  }
  zpr_ip_addr_t my_ip;
  config_get_value(CFGID_myIpAddr, &my_ip, sizeof(my_ip));
  my_ip.type = ZPR_IP_ADDR_IPV4;
  zpr_ip_addr_t host_order;
  // The configured address is in network order while ipaddr2dotted takes host order, so it is
  // converted first. The address in the request is already in host order and is printed directly.
  util_ntohl(&host_order, &my_ip);
  char local_text[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(local_text, &host_order);
  char server_text[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(server_text, &request->ip);
  int tos = 0;
  config_get_value(CFGID_DscpForCm2Dvce, &tos, sizeof(tos));
  uint16_t local_port = 0;
  // The marking value goes in with the connect and the local port comes back from it, so this path
  // needs neither set_tos nor zprGetSockName.
  int fd = platSecSocConnect(server_text, request->port, nullptr, blocking, tos, secure_mode, conn_mode, local_text,
                             &local_port);
  if (fd == -1) {
    setUnregReason(CC_UNREG_REASON_TLS_ERROR, info_of_last_sip_msg_xchanged);
    err_msg("SIP : %s : Secure connect failed!!\n", fname);
    return -1;
  }
  bool pending = false;
  if (!blocking) {
    // Status 2 means the handshake failed and 1 that it is still running; other values count as
    // connected. sip_tcp_channel_send reads the same codes when it asks again later.
    int status = platSecSockIsConnected(fd);
    if (status == 2) {
      err_msg("SIP : %s : Establish non-blocking mode secure connection failed!!\n", fname);
      sipSocketClose(fd, TRUE);
      return -1;
    }
    pending = status == 1;
  }
  if (!sip_tcp_set_sock_options(fd)) err_msg("SIP : %s : Socket set option failure\n", fname);
  int connid = sip_tcp_get_free_conn_entry();
  if (connid == -1) {
    err_msg("SIP : %s : Get free TCP connection entry failed\n", fname);
    sipSocketClose(fd, TRUE);
    return -1;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  entry.fd = fd;
  entry.ipaddr = request->ip;
  entry.port = request->port;
  socklen_t length = 0;
  sip_set_sockaddr(reinterpret_cast<struct sockaddr_storage*>(entry.addr), AF_INET, request->ip, request->port,
                   &length);
  // Taking the slot reset the type to 0. Without this line the socket would be read, written and
  // closed as plain TCP.
  entry.soc_type = SIP_SOC_TYPE_TLS;
  entry.state = pending ? SOCKET_CONNECT_PENDING : SOCKET_CONNECTED;
  request->local_port = local_port;
  sip_tcp_attach_socket(fd);
  return fd;
}

// Stores a private copy of the bytes at the end of the connection's queue, so the caller may reuse
// its buffer at once. The queue is created on first use, and a null queue means that nothing is
// waiting.
void sipTcpQueueSendData(int connid, uint16_t length, const char* data) {
  if (connid < 0 || connid >= MAX_CONNECTIONS || !data) return;
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  if (!entry.send_queue) {
    entry.send_queue = sll_create(sip_tcp_find_msg);
    if (!entry.send_queue) {
      err_msg("SIP : %s : unable to create the send queue of connection %d\n", "sipTcpQueueSendData", connid);
      return;
    }
  }
  auto* record = static_cast<sip_tcp_send_data_rec_t*>(zpr_calloc(1, sizeof(sip_tcp_send_data_rec_t)));
  char* copy = static_cast<char*>(zpr_malloc(static_cast<size_t>(length) + 1));
  if (!record || !copy) {
    zpr_free(record);
    zpr_free(copy);
    err_msg("TOVAK-MEM: %s: Error: malloc failed\n", "sipTcpQueueSendData");
    return;
  }
  memcpy(copy, data, length);
  copy[length] = '\0';
  record->data = copy;
  record->bytes_remaining = length;
  record->bytes_sent = 0;
  // When the append fails the list does not hold the record, so both blocks are released here.
  if (sll_append(entry.send_queue, record) != 0) {
    zpr_free(copy);
    zpr_free(record);
  }
}

// Takes the head element again and again until the list is empty, unlinking each record before
// freeing it so that the list never refers to freed memory. Resetting the pointer lets a later
// purge or flush run without effect and a later send create a new queue.
void sipTcpFlushRetrySendQueue(sip_tcp_conn_rec_t* entry) {
  if (!entry || !entry->send_queue) return;
  while (void* element = sll_next(entry->send_queue, nullptr)) {
    auto* record = static_cast<sip_tcp_send_data_rec_t*>(element);
    sll_remove(entry->send_queue, record);
    zpr_free(record->data);
    zpr_free(record);
  }
  sll_destroy(entry->send_queue);
  entry->send_queue = nullptr;
}

void sipTcpFreeSendQueue(int connid) {
  if (connid < 0 || connid >= MAX_CONNECTIONS) return;
  sipTcpFlushRetrySendQueue(&sip_tcp_conn_tab[connid]);
}

int sipTcpQueuedBytes(int connid) {
  if (connid < 0 || connid >= MAX_CONNECTIONS || !sip_tcp_conn_tab[connid].send_queue) return 0;
  int total = 0;
  void* element = nullptr;
  while ((element = sll_next(sip_tcp_conn_tab[connid].send_queue, element))) {
    // Adds up what is still to go out. A 3000-byte record with 1000 bytes sent and an untouched
    // one of 500 give 2500.
    total += static_cast<sip_tcp_send_data_rec_t*>(element)->bytes_remaining;
  }
  return total;
}

// Sends at once what the socket accepts and queues the rest, so SIP_TCP_SEND_OK means sent or
// waiting, not delivered. Failures other than a missing connection are reported to the
// registration side before returning, and the record may be purged by then.
int sip_tcp_channel_send(int fd, const char* data, uint16_t length) {
  static const char fname[] = "sip_tcp_channel_send";
  int connid = sip_tcp_fd_to_connid(fd);
  if (connid == -1) {
    err_msg("%s: Couldn't map socket to a valid connid!\n", fname);
    return SIP_TCP_SEND_FAILED;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  // Just TLS sockets are asked about their handshake. A plain socket that is still connecting goes
  // on to the send, whose error tells whether it is ready.
  if (is_tls(entry) && entry.state == SOCKET_CONNECT_PENDING) {
    int status = platSecSockIsConnected(fd);
    if (status == 2) {
      err_msg("SIP : %s : socket error=%d\n", fname, fd);
      sip_tcp_createconnfailed_to_spi(&entry.ipaddr, entry.port, connid);
      err_msg("SIP : %s : TLS socket connect failed %d\n", fname, fd);
      return SIP_TCP_SEND_FAILED;
    }
    if (status == 1) {
      // The handshake still runs: keep the bytes and send them once it completes, rather
      // than dropping them while reporting success.
      if (length >= SIP_TCP_MAX_SEND) {
        err_msg("SIP : %s : payload size=<%d> > allowed size=<%d>\n", fname, length, SIP_TCP_MAX_SEND - 1);
        return SIP_TCP_SEND_TOO_BIG;
      }
      // sip_tcp_resend sends these bytes later. Further messages sent during the handshake join
      // the same queue, so their order holds.
      sipTcpQueueSendData(connid, length, data);
      return SIP_TCP_SEND_OK;
    }
    // Remembering the finished handshake spares later sends the status query.
    entry.state = SOCKET_CONNECTED;
  }
  // The largest accepted length is 49151 bytes, one below SIP_TCP_MAX_SEND. The check comes before
  // the queue test, so an oversized message is refused whether or not others are waiting.
  if (length >= SIP_TCP_MAX_SEND) {
    err_msg("SIP : %s : payload size=<%d> > allowed size=<%d>\n", fname, length, SIP_TCP_MAX_SEND - 1);
    return SIP_TCP_SEND_TOO_BIG;
  }
  if (entry.send_queue && sll_count(entry.send_queue) > 0) {
    // Order on the stream: behind whatever is already waiting.
    sipTcpQueueSendData(connid, length, data);
    return SIP_TCP_SEND_OK;
  }
  uint16_t rest = length;
  const char* cursor = data;
  while (rest > 0) {
    // The socket may take fewer bytes than offered, so the loop sends the rest from the new
    // position. A result of 0 with errno left at EAGAIN would be treated below as a full socket
    // and queued on a dead connection, hence the change to ECONNRESET.
    ssize_t sent = sipSocketSend(fd, cursor, rest, 0, is_tls(entry));
    // A TLS connection reports a peer that closed or reset it as 0 bytes sent: a broken
    // connection, not a reason to try again forever.
    if (sent == 0 && (errno == 0 || errno == EAGAIN || errno == EWOULDBLOCK)) errno = ECONNRESET;
    if (sent <= 0) {
      int code = zprTranslateErrno();
      if (code == ZPR_EWOULDBLOCK) {
        // Queues just the unsent part. If 3000 of 5000 bytes were accepted, the remaining 2000
        // wait, starting at data + 3000.
        sipTcpQueueSendData(connid, rest, cursor);
        return SIP_TCP_SEND_OK;
      }
      // A socket that is not connected gets its own result code and no failure report, so the
      // server's registration is left alone.
      if (code != ZPR_ENOTCONN) {
        err_msg("SIP : %s : socket error=%d\n", fname, errno);
        sip_tcp_createconnfailed_to_spi(&entry.ipaddr, entry.port, connid);
      }
      err_msg("TOVAK-SYS_CALL: %s: Error: %s failed: errno = %d\n", fname, "sipSocketSend", errno);
      return code == ZPR_ENOTCONN ? SIP_TCP_SEND_NOT_CONNECTED : SIP_TCP_SEND_FAILED;
    }
    cursor += sent;
    rest = static_cast<uint16_t>(rest - sent);
  }
  return SIP_TCP_SEND_OK;
}

// Drains the queue from its head once the socket can take more. A record stays at the head until
// its last byte is out, so a message is never split by a later one.
void sip_tcp_resend(int connid) {
  static const char fname[] = "sip_tcp_resend";
  if (connid < 0 || connid >= MAX_CONNECTIONS) {
    err_msg("SIP : %s : Resend failed for unknown socket %d.\n", fname, connid);
    return;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  if (!entry.send_queue) return;
  while (void* element = sll_next(entry.send_queue, nullptr)) {
    auto* record = static_cast<sip_tcp_send_data_rec_t*>(element);
    // A TLS resend passes exactly the bytes of the first attempt again.
    ssize_t sent = sipSocketSend(entry.fd, record->data + record->bytes_sent, record->bytes_remaining, 0, is_tls(entry));
    if (sent > 0) {
      // The offset moves forward as the remainder shrinks. If 1500 bytes of a 2000-byte record go
      // out, the next pass sends the 500 bytes starting at offset 1500.
      record->bytes_sent = static_cast<uint16_t>(record->bytes_sent + sent);
      record->bytes_remaining = static_cast<uint16_t>(record->bytes_remaining - sent);
      if (record->bytes_remaining == 0) {
        sll_remove(entry.send_queue, record);
        zpr_free(record->data);
        zpr_free(record);
      }
      continue;
    }
    // The socket is full again. The record keeps its offset and the queue stays in place, so the
    // next call continues exactly there.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    entry.closed_by = 0;
    // Outside BRIXA mode the report below does nothing, so the waiting data is released here
    // rather than left to a purge.
    sipTcpFlushRetrySendQueue(&entry);
    err_msg("SIP : %s : socket error=%d\n", fname, errno);
    zpr_ip_addr_t ip = entry.ipaddr;
    sip_tcp_createconnfailed_to_spi(&ip, entry.port, connid);
    err_msg("%s: Socket send error.Purge queued entry data.\n", fname);
    return;
  }
  // Everything went out: drop the empty queue so the loop stops watching for writability.
  sipTcpFlushRetrySendQueue(&entry);
}

// Closes the socket and frees everything the record owns, leaving the slot ready for reuse. An
// index out of range is refused, so the failure report can pass its connid on unchecked. On a slot
// that is already free, it logs and repeats the harmless resets.
void sip_tcp_purge_entry(int connid) {
  static const char fname[] = "sip_tcp_purge_entry";
  if (connid < 0 || connid >= MAX_CONNECTIONS) {
    notice_msg("SIP : %s : Invalid TCP connection Id=%ld.\n", fname, static_cast<long>(connid));
    return;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  if (entry.fd == -1) {
    err_msg("SIP : %s : Invalid socket\n", fname);
  } else {
    // The loop lets go of the socket before the close, because the system may give the same number
    // to the next socket opened.
    sip_tcp_detach_socket(entry.fd);
    // The type is still needed here to choose the secure or the plain close, so it is reset
    // further down.
    sipSocketClose(entry.fd, is_tls(entry));
    char dotted[MAX_IPADDR_STR_LEN];
    ipaddr2dotted(dotted, &entry.ipaddr);
    buginf("SIP : %s : closed connection %d to %s:%d\n", fname, connid, dotted, entry.port);
  }
  entry.fd = -1;
  sipTcpFlushRetrySendQueue(&entry);
  entry.ipaddr = ip_addr_invalid;
  entry.port = 0;
  if (entry.partial_len != 0 || entry.partial) zpr_free(entry.partial);
  entry.partial = nullptr;
  entry.partial_len = 0;
  entry.soc_type = 0;
  entry.state = SOCKET_NO_ERROR;
}

void sip_tcp_purge_all() {
  if (!table_initialised) return;
  for (int connid = 0; connid < MAX_CONNECTIONS; ++connid) {
    if (sip_tcp_conn_tab[connid].fd != -1) sip_tcp_purge_entry(connid);
  }
}

// Matches the failed address and port against the active server, then the standby, then the
// fallback servers. A loss of the active or standby server purges the connection, clears the
// server's handle and makes its registration retry. A fallback server is just purged and cleared.
// It does nothing outside BRIXA mode.
void sip_tcp_createconnfailed_to_spi(const zpr_ip_addr_t* ip_in, uint16_t port, int connid) {
  static const char fname[] = "sip_tcp_createconnfailed_to_spi";
  if (!ip_in || sip_transport_mode() != CC_CONFIG_BRIXA) return;
  // Some callers pass the address inside the record itself, which the purge below blanks, so it is
  // copied first.
  zpr_ip_addr_t ip = *ip_in;
  // Saved before other calls can change it. Callers must arrive with errno still describing the
  // failure, because it decides the reason given for the unregistration.
  int last_error = errno;
  sip_server_rec_t* active = BRIXA_Active_Standby_Table.active;
  sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby;
  sip_ccb_rec_t* ccb = nullptr;
  char dotted[MAX_IPADDR_STR_LEN];
  ipaddr2dotted(dotted, &ip);
  if (active && util_compare_ip(&active->ip, &ip) && active->port == port) {
    if (SipDebugRegState) {
      buginf("Active server going down due to %s\n",
             last_error == ETIMEDOUT      ? "ETIMEDOUT"
             : last_error == ECONNABORTED ? "ECONNABORTED"
             : last_error == ECONNRESET   ? "CM_RESET_TCP"
                                          : "CM_CLOSED_TCP");
    }
    ccb = sip_sm_get_ccb_by_index(REG_CCB_START);
    for (int i = 0; i < MAX_CALL_CCBS; ++i) {
      // A call with a dialog outlives the move to another server, so its mid-call timers stop.
      // An INVITE still unanswered can never be answered over the lost connection: its expiry
      // keeps running so that the attempt still ends.
      sip_ccb_rec_t* call = sip_sm_get_ccb_by_index(static_cast<uint16_t>(i));
      if (call && call->state == SIP_STATE_SENT_INVITE) continue;
      sip_platform_expires_timer_stop(i);
    }
    // The errno values for timeout and abort win over the peer mark. When the peer closes normally
    // and errno names none of these causes, the mark set by close_like_peer turns the default into
    // CC_UNREG_REASON_CM_RESET_TCP.
    int reason = CC_UNREG_REASON_CM_CLOSED_TCP;
    if (last_error == ETIMEDOUT) {
      reason = CC_UNREG_REASON_TCP_TIMEOUT;
    } else if (last_error == ECONNABORTED) {
      reason = CC_UNREG_REASON_CM_ABORTED_TCP;
    } else if (last_error == ECONNRESET ||
               (connid >= 0 && connid < MAX_CONNECTIONS &&
                sip_tcp_conn_tab[connid].closed_by == SIP_TCP_CLOSED_BY_PEER)) {
      reason = CC_UNREG_REASON_CM_RESET_TCP;
    }
    setUnregReason(reason, info_of_last_sip_msg_xchanged);
    sip_tcp_purge_entry(connid);
    // The server must not keep the closed descriptor, since its number could soon belong to
    // another socket.
    sipTransportSetServerHandleAndPort(-1, 0, active);
  } else if (standby && util_compare_ip(&standby->ip, &ip) && standby->port == port) {
    err_msg("TOVAK-%s: %s: Standby server going down ip_addr=%s\n", "SIP_TCP", fname, dotted);
    ccb = sip_sm_get_ccb_by_index(REG_BACKUP_CCB);
    sip_tcp_purge_entry(connid);
    sipTransportSetServerHandleAndPort(-1, 0, standby);
  } else {
    sip_server_rec_t* server = nullptr;
    if (sip_regmgr_find_fallback_ccb_by_addr_port(&ip, port, &server)) {
      if (server) {
        err_msg("TOVAK-%s: %s: Fallback server going  down ip_addr=%s\n", "SIP_TCP", fname, dotted);
        sip_tcp_purge_entry(connid);
        sipTransportSetServerHandleAndPort(-1, 0, server);
      }
      return;
    }
    // The address belongs to no known server, so just the handle is cleared and no registration is
    // retried. The record is not purged here, which is why close_like_peer checks the slot
    // afterwards.
    sipTransportClearServerHandle(&ip, port, connid);
    return;
  }
  if (!ccb) return;
  int retx = 0;
  // The counter ends one past the configured number of retransmissions: with a setting of 6 it
  // becomes 7.
  config_get_value(CFGID_sipRetx, &retx, sizeof(retx));
  // The request in flight is not retransmitted again; the registration retries instead.
  ccb->retx_counter = static_cast<uint32_t>(retx + 1);
  err_msg("TOVAK-%s: %s: send a SIP_TMR_REG_RETRYmessage so this orvex ip:%s can be put in fallback list \n",
          "SIP_TCP", fname, dotted);
  // If the retry message cannot be posted, nothing would drive the registration further, so it is
  // cleaned up directly.
  if (ccsip_register_send_msg(SIP_TMR_REG_RETRY, ccb->index) < 0) {
    err_msg("SIP : %s : REG send message failed.\n", fname);
    ccsip_register_cleanup(ccb, TRUE);
  }
}

// Handles one readiness event. A pending plain connect just has its result collected; otherwise
// bytes are read behind those kept from before, parsed, and the incomplete end is kept again. A
// plain socket is read once per call, while TLS repeats as long as decrypted bytes are buffered,
// up to 64 rounds or 262144 bytes.
void sip_tcp_read_socket(int fd) {
  static const char fname[] = "sip_tcp_read_socket";
  int connid = sip_tcp_fd_to_connid(fd);
  if (connid == -1) {
    err_msg("SIP : %s : Read failed for unknown socket %d.\n", fname, fd);
    return;
  }
  sip_tcp_conn_rec_t& entry = sip_tcp_conn_tab[connid];
  bool tls = is_tls(entry);
  if (entry.state == SOCKET_CONNECT_PENDING && !tls) {
    // The connect's outcome is the socket's pending error; no data is read in this call.
    int error = 0;
    socklen_t length = sizeof(error);
    // If the query itself fails, its own errno stands in for the connect's result.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) {
      entry.state = SOCKET_CONNECTED;
    } else {
      err_msg("SIP : %s : socket error=%d\n", fname, error);
      // The report takes its reason from errno, so the connect's error is put there first.
      errno = error;
      zpr_ip_addr_t ip = entry.ipaddr;
      sip_tcp_createconnfailed_to_spi(&ip, entry.port, connid);
    }
    return;
  }
  // A TLS record may hold several decrypted records: read until nothing is buffered.
  for (int round = 0; round < 64; ++round) {
    int32_t kept = entry.partial_len;
    char* buffer = nullptr;
    if (kept > 0) {
      // Makes room for the kept bytes, one full read and the terminator. With 1200 bytes kept, the
      // block is 5297 bytes long and the new data starts at offset 1200.
      buffer = static_cast<char*>(zpr_realloc(entry.partial, static_cast<size_t>(kept) + SIP_TCP_READ_SIZE + 1));
      if (!buffer) {
        err_msg("SIP : %s : Unable to realloc tcp_msg buffer memory.\n", fname);
        // A failed realloc leaves the old block allocated, so it has to be freed before the
        // pointer is dropped.
        zpr_free(entry.partial);
        entry.partial = nullptr;
        entry.partial_len = 0;
        return;
      }
      // The kept bytes now live in buffer; the record gets them back unless parsed.
      entry.partial = nullptr;
      // Left in the record, the block would be freed twice if the connection were purged while its
      // messages are handled: once by the purge and once below.
      entry.partial_len = 0;
    } else {
      buffer = static_cast<char*>(zpr_malloc(SIP_TCP_READ_SIZE + 1));
      if (!buffer) {
        err_msg("SIP : %s : Unable to malloc tcp_msg buffer memory.\n", fname);
        return;
      }
    }
    // Never waits: poll's answer can belong to a connection that a step earlier in the same
    // cycle closed, its number and slot taken by a new one with nothing to read yet.
    ssize_t received = sipSocketRecv(fd, buffer + kept, SIP_TCP_READ_SIZE, MSG_DONTWAIT, tls);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Nothing more now: the kept bytes stay kept.
      if (kept > 0) {
        entry.partial = buffer;
        entry.partial_len = kept;
      } else {
        zpr_free(buffer);
      }
      return;
    }
    // A result of 0 is an orderly close by the peer. The kept part of a message can no longer be
    // completed, so it is dropped with the buffer.
    if (received <= 0) {
      int error = received == 0 ? 0 : errno;
      zpr_free(buffer);
      close_like_peer(connid, fname, error);
      return;
    }
    int32_t total = kept + static_cast<int32_t>(received);
    // A single read cannot reach the limit, so just growing messages are tested. With 45000 bytes
    // kept, a full read gives 49096 and passes; with 46000 it gives 50096 and the connection
    // closes.
    if (kept > 0 && total > SIP_TCP_MAX_MESSAGE) {
      err_msg("SIP : %s : Total SIP message size of %d bytes exceeds maximum of %d bytes", fname, total,
              SIP_TCP_MAX_MESSAGE);
      err_msg("SIP : %s : Dropping SIP message %s", fname, "(framing lost, closing the connection)");
      zpr_free(buffer);
      ++sip_tcp_framing_lost;
      close_like_peer(connid, fname, 0);
      return;
    }
    bool framed = parse_stream(connid, buffer, total);
    // parse_stream has copied an incomplete tail into the record by now, so the buffer can go
    // whatever the result.
    zpr_free(buffer);
    if (!framed) {
      ++sip_tcp_framing_lost;
      close_like_peer(connid, fname, 0);
      return;
    }
    if (sip_tcp_conn_tab[connid].fd != fd) return;  // purged while a message was handled
    // poll watches the socket, not the bytes the security library has already decrypted. Returning
    // while some are buffered could leave a whole message waiting until the peer sends again.
    if (!tls || platSecSocPending(fd) <= 0) return;
  }
}
