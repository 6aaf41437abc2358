// UDP channels: listening socket, connected sending sockets, datagram reads and sends.

#include "sipstack/sipstack/sip_udp_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_platform_notify.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

// Opens, reads, writes and closes the UDP sockets of the SIP stack: one listening socket and
// sending sockets connected to a server. Opening picks an address family from the mode and records
// it, and later address building relies on that record, so a socket must be opened before
// sip_platform_udp_channel_sendto is used. Both kinds are registered with the SIP task's loop,
// which leads to sip_platform_udp_read_socket and from there to the message handler. Sockets are
// taken off the loop or reset there whenever they are closed.
int listen_socket = -1;
uint16_t af_family_listen = AF_INET6;
// Holds the family of the sending socket opened last. sip_platform_udp_channel_sendto builds its
// target address in this family, so it has to suit the descriptor passed there.
uint16_t af_family_connect = AF_INET6;

namespace {

// Modes 1 and 2 start with IPv6 and all others use IPv4. Mode 2 differs from 1 in that
// open_datagram may fall back to IPv4.
uint16_t family_of_mode(int mode) { return (mode == 1 || mode == 2) ? AF_INET6 : AF_INET; }

// Opens a datagram socket of the mode's family; mode 2 falls back to IPv4.
int open_datagram(int mode, uint16_t* family, const char* retry_failure) {
  *family = family_of_mode(mode);
  int fd = zprSocket(*family, SOCK_DGRAM, IPPROTO_UDP);
  if (fd >= 0) return fd;
  err_msg("SIP : %s : zprSocket unable to open socket\n", "sip_platform_udp_channel");
  if (mode != 2) return -1;
  *family = AF_INET;
  // The family reported to the caller was changed to IPv4 just before, so the address built for
  // the bind matches the socket that was really opened.
  fd = zprSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) err_msg("SIP : %s : %s\n", "sip_platform_udp_channel", retry_failure);
  return fd;
}

}  // namespace

// Fills a socket address from an address and port in host order and returns 0, or -1 for a null
// target, an unsupported family or an IPv6 address in an IPv4 socket. The length is optional and
// is written on success. TCP connections use it too.
int sip_set_sockaddr(struct sockaddr_storage* address, uint16_t family, zpr_ip_addr_t ip, uint16_t port,
                     socklen_t* length) {
  static const char fname[] = "sip_set_sockaddr";
  if (!address) return -1;
  if (family == AF_INET) {
    if (ip.type == ZPR_IP_ADDR_IPV6) {
      err_msg("SIP : %s : Setting ipv6 address in AF_INET\n", fname);
      return -1;
    }
    // Clears just the part that the IPv4 form uses; the rest of the storage keeps its old content,
    // so readers must go by the returned length.
    memset(address, 0, sizeof(struct sockaddr_in));
    auto* v4 = reinterpret_cast<struct sockaddr_in*>(address);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(ip.u.ip4);
    v4->sin_port = htons(port);
    if (length) *length = sizeof(struct sockaddr_in);
    return 0;
  }
  if (family == AF_INET6) {
    memset(address, 0, sizeof(struct sockaddr_in6));
    auto* v6 = reinterpret_cast<struct sockaddr_in6*>(address);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    if (ip.type == ZPR_IP_ADDR_IPV6) {
      // The stack keeps IPv6 addresses byte-reversed.
      for (int i = 0; i < 16; ++i) v6->sin6_addr.s6_addr[i] = ip.u.ip6[15 - i];
    } else if (ip.u.ip4 != 0) {
      // An IPv4 address on an IPv6 socket takes the mapped form: ten zero bytes, two of FF, then
      // the address in network order. The value 0x01020304 fills bytes 12 to 15 with 01 02 03 04.
      // An address of 0 skips this and stays all zero, the IPv6 wildcard.
      v6->sin6_addr.s6_addr[10] = 0xFF;
      v6->sin6_addr.s6_addr[11] = 0xFF;
      uint32_t network = htonl(ip.u.ip4);
      memcpy(&v6->sin6_addr.s6_addr[12], &network, 4);
    }
    if (length) *length = sizeof(struct sockaddr_in6);
    return 0;
  }
  err_msg("SIP : %s : Unable to set sockaddr.\n", fname);
  return -1;
}

// Replaces the listening socket held in sock with a new one bound to the given port. On failure
// sock is -1, so the caller is not left with a closed descriptor.
int sip_platform_udp_channel_listen(int mode, int* sock, const zpr_ip_addr_t* local_ip, uint16_t port) {
  static const char fname[] = "sip_platform_udp_channel_listen";
  if (!sock) return -1;
  if (*sock != -1) {
    // The old socket goes first, because it may hold the very port that the new one is to be bound
    // to.
    if (zprCloseSocket(*sock) != 0) err_msg("SIP : %s : close of socket %d failed\n", fname, *sock);
    sip_platform_task_reset_listen_socket(*sock);
    *sock = -1;
  }
  int fd = open_datagram(mode, &af_family_listen, "zprSocket unable to open socket for IPv4");
  if (fd < 0 && mode == 2) return -1;
  struct sockaddr_storage address;
  socklen_t length = 0;
  zpr_ip_addr_t ip = local_ip ? *local_ip : ip_addr_invalid;
  if (ip.type == ZPR_IP_ADDR_INVALID) ip.type = ZPR_IP_ADDR_IPV4;
  // The checks run from left to right, so no address is built and nothing is bound when the socket
  // could not be opened.
  if (fd < 0 || sip_set_sockaddr(&address, af_family_listen, ip, port, &length) != 0 ||
      zprBind(fd, reinterpret_cast<struct sockaddr*>(&address), length) != 0) {
    if (fd >= 0) zprCloseSocket(fd);
    *sock = -1;
    err_msg("SIP : %s : UDP bind to port %d failed with errno %d\n", fname, port, errno);
    return -1;
  }
  *sock = fd;
  sip_platform_task_set_listen_socket(fd);
  return 0;
}

// Opens a socket bound to the device's own address and connected to the server. The connect sends
// nothing; it fixes the target for plain sends and makes the kernel pass on datagrams from that
// peer alone. An old socket in sock is closed first, and sock is -1 after a failed open.
int sip_platform_udp_channel_create(int mode, int* sock, const zpr_ip_addr_t* remote_ip, uint16_t port) {
  static const char fname[] = "sip_platform_udp_channel_create";
  if (!sock || !remote_ip) return -1;
  if (*sock != -1) {
    // Off the loop before the close, so that the loop does not poll a number that a new socket may
    // take over.
    sip_platform_task_clr_read_socket(*sock);
    zprCloseSocket(*sock);
    *sock = -1;
  }
  int fd = open_datagram(mode, &af_family_connect, "zprSocket unable to open AF_INET socket");
  if (fd < 0 && mode == 2) return -1;
  ccsipSocketSetInterface();
  zpr_ip_addr_t local;
  sip_config_get_net_device_ipaddr(&local);
  struct sockaddr_storage address;
  socklen_t length = 0;
  // Port 0 leaves the choice of the source port to the kernel.
  if (fd < 0 || sip_set_sockaddr(&address, af_family_connect, local, 0, &length) != 0 ||
      zprBind(fd, reinterpret_cast<struct sockaddr*>(&address), length) != 0) {
    err_msg("SIP : %s : UDP bind failed with errno %d\n", fname, errno);
    if (fd >= 0) zprCloseSocket(fd);
    *sock = -1;
    return -1;
  }
  // The same storage is filled again, now with the server's address, since the bind no longer
  // needs it.
  if (sip_set_sockaddr(&address, af_family_connect, *remote_ip, port, &length) != 0 ||
      zprConnect(fd, reinterpret_cast<struct sockaddr*>(&address), length) != 0) {
    err_msg("SIP : %s : UDP connect failed with errno %d\n", fname, errno);
    zprCloseSocket(fd);
    *sock = -1;
    return -1;
  }
  int tos = 0;
  config_get_value(CFGID_DscpForCm2Dvce, &tos, sizeof(tos));
  if (zprSetSockOpt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof(tos)) != 0) {
    err_msg("SIP : %s : Unable to set IP TOS %d on UDP socket. zpr_errno = %d\n", fname, tos, zprTranslateErrno());
  }
  // A server that answers at the request's source port (rport, address translation) sends
  // its responses here rather than to the listening port: the loop reads this socket too.
  sip_platform_task_set_read_socket(fd);
  *sock = fd;
  return 0;
}

// Sends on a connected socket and returns 0 once all bytes are accepted, or -1 on an oversized
// message or a send error. Nothing is queued for later as on TCP, so a send that would block also
// counts as a failure.
int sip_platform_udp_channel_send(int fd, const char* data, uint16_t length) {
  static const char fname[] = "sip_platform_udp_channel_send";
  if (length > SIP_UDP_MAX_DATAGRAM) {
    err_msg("TOVAK-UDP: %s: Error: payload size=<%d> > allowed size=<%d>\n", fname, length, SIP_UDP_MAX_DATAGRAM + 1);
    return -1;
  }
  uint16_t rest = length;
  while (rest > 0) {
    ssize_t sent = sipSocketSend(fd, data, rest, 0, FALSE);
    if (sent < 0) {
      err_msg("TOVAK-SYS_CALL: %s: Error: %s failed: errno = %d\n", fname, "sipSocketSend", errno);
      return -1;
    }
    data += sent;
    rest = static_cast<uint16_t>(rest - sent);
  }
  return 0;
}

// Sends to an explicit address instead of a connected peer. The address is built once and used for
// each pass of the loop.
int sip_platform_udp_channel_sendto(int fd, const char* data, uint32_t length, const zpr_ip_addr_t* ip,
                                    uint16_t port) {
  static const char fname[] = "sip_platform_udp_channel_sendto";
  if (!ip) return -1;
  struct sockaddr_storage address;
  socklen_t address_length = 0;
  if (sip_set_sockaddr(&address, af_family_connect, *ip, port, &address_length) != 0) return -1;
  if (length > SIP_UDP_MAX_DATAGRAM) {
    err_msg("TOVAK-UDP: %s: Error: payload size=<%u> > allowed size=<%d>\n", fname, length, SIP_UDP_MAX_DATAGRAM + 1);
    return -1;
  }
  bool retried = false;
  uint32_t rest = length;
  while (rest > 0) {
    ssize_t sent = zprSendTo(fd, data, rest, 0, reinterpret_cast<struct sockaddr*>(&address), address_length);
    if (sent < 0) {
      // A refused port answered our last datagram with ICMP; the next send goes through.
      if (zprTranslateErrno() == ZPR_ECONNREFUSED && !retried) {
        err_msg("SIP : %s : sendto refused by the peer, sending once more\n", fname);
        // Allows one retry per call. A second refusal falls through to the error return, so a port
        // that stays closed cannot keep the loop running.
        retried = true;
        continue;
      }
      err_msg("TOVAK-SYS_CALL: %s: Error: %s failed: errno = %d\n", fname, "zprSendTo", errno);
      return -1;
    }
    data += sent;
    rest -= static_cast<uint32_t>(sent);
  }
  return 0;
}

// Reads one datagram into the caller's buffer. When there is no data or an error occurs, the
// buffer is released here and the length set to 0; when data arrived, it stays with the caller. An
// empty datagram and a socket with nothing to read both return 0 with length 0.
int sip_platform_udp_channel_read(int fd, void* buffer, uint16_t* length, struct sockaddr_storage* source,
                                  socklen_t* source_length) {
  static const char fname[] = "sip_platform_udp_channel_read";
  // Never waits: poll's answer can belong to a socket that was closed, its number taken by a new
  // one, by a read earlier in the same cycle. A socket with nothing to read is skipped.
  ssize_t received = zprRecvFrom(fd, buffer, SIP_UDP_READ_SIZE, MSG_DONTWAIT,
                                 reinterpret_cast<struct sockaddr*>(source), source_length);
  if (received == 0) {
    zprReleaseBuffer(buffer);
    *length = 0;
    return 0;
  }
  if (received < 0) {
    // The error is translated before the buffer is released, since that call could change errno.
    int code = zprTranslateErrno();
    zprReleaseBuffer(buffer);
    *length = 0;
    if (code == ZPR_EWOULDBLOCK) return 0;
    err_msg("SIP : %s : fd[%d]\n", fname, code);
    return -1;
  }
  *length = static_cast<uint16_t>(received);
  return 0;
}

void sip_platform_udp_read_socket(int fd) {
  static const char fname[] = "sip_platform_udp_read_socket";
  struct sockaddr_storage source;
  memset(&source, 0, sizeof(source));
  // Room for an address of any family: each socket reports its sender in its own family, which
  // need not be that of the socket opened last.
  socklen_t source_length = sizeof(source);
  void* buffer = SIPTaskGetBuffer(SIP_UDP_READ_SIZE);
  if (!buffer) {
    err_msg("SIP : %s : No buffers available to read UDP socket.\n", fname);
    return;
  }
  uint16_t length = 0;
  // The length test matters for ownership: with length 0 the buffer has already been released and
  // must not be touched. With data, it is handed on to the message handler.
  if (sip_platform_udp_channel_read(fd, buffer, &length, &source, &source_length) == 0 && length > 0) {
    SIPTaskProcessUDPMessage(buffer, length, &source);
  }
}

// Closes the given sending socket and also the global listening socket, so it ends all UDP
// reception rather than a single channel. Sockets already at -1 are skipped, which makes a second
// call harmless. A failed close is logged and the result is still 0.
int sip_platform_udp_channel_close(int* sending_socket) {
  static const char fname[] = "sip_platform_udp_channel_close";
  if (sending_socket && *sending_socket != -1) {
    sip_platform_task_clr_read_socket(*sending_socket);
    if (zprCloseSocket(*sending_socket) != 0) err_msg("SIP : %s : close failed\n", fname);
    *sending_socket = -1;
  }
  if (listen_socket != -1) {
    if (zprCloseSocket(listen_socket) != 0) err_msg("SIP : %s : close failed\n", fname);
    // The task is told the old number, so this has to come before the variable is reset.
    sip_platform_task_reset_listen_socket(listen_socket);
    listen_socket = -1;
    buginf("%s:closed listening UDP socket", fname);
  }
  return 0;
}

// Closes one sending socket and leaves the listening socket alone. The descriptor comes by value,
// so the caller has to forget its own copy. A value of -1 counts as already closed and succeeds.
int sip_platform_udp_channel_destroy(int fd) {
  static const char fname[] = "sip_platform_udp_channel_destroy";
  if (fd == -1) return 0;
  // Off the loop before the descriptor number can be reused.
  sip_platform_task_clr_read_socket(fd);
  if (zprCloseSocket(fd) != 0) {
    err_msg("TOVAK-SYS_CALL: %s: Error: %s failed: errno = %d\n", fname, "zprCloseSocket", errno);
    return -1;
  }
  buginf("%s:closed UDP socket successfully", fname);
  return 0;
}
