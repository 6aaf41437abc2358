#pragma once
// Thin socket calls over BSD sockets with bounded retries for sockets that would block,
// the translation of errno into the layer's own codes, host-name look-up, and the SIP
// transport's socket entry points that choose between a plain socket and the host's TLS
// connection. No state: every call may run on any thread; retries sleep on the caller.
//
// SIGPIPE is ignored process-wide once the first socket is made, and every send passes
// MSG_NOSIGNAL, so a closed peer shows as EPIPE, never as a signal.

#include <sys/select.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>

#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"

/// Codes of zprTranslateErrno that callers compare with.
#define ZPR_EWOULDBLOCK 11
#define ZPR_ENOTCONN 54
#define ZPR_ECONNREFUSED 58
#define ZPR_EUNKNOWN 120

int zprSocket(int family, int type, int protocol);
int zprBind(int socket, const struct sockaddr* address, socklen_t length);
int zprListen(int socket, uint16_t backlog);
int zprConnect(int socket, const struct sockaddr* address, socklen_t length);
ssize_t zprSend(int socket, const void* data, size_t length, int flags);
/// -1 on failure. With MSG_DONTWAIT in flags, a would-block (EAGAIN) is returned at once, without
/// the retries.
ssize_t zprRecv(int socket, void* buffer, size_t size, int flags);
ssize_t zprSendTo(int socket, const void* data, size_t length, int flags, const struct sockaddr* address,
                  socklen_t address_length);
/// -1 on failure. With MSG_DONTWAIT in flags, a would-block (EAGAIN) is returned at once, without
/// the retries.
ssize_t zprRecvFrom(int socket, void* buffer, size_t size, int flags, struct sockaddr* address,
                    socklen_t* address_length);
/// select with a copy of the caller's time-out; -1 with EINVAL for a count above FD_SETSIZE.
int16_t zprSelect(int count, fd_set* read_set, fd_set* write_set, fd_set* error_set,
                  const struct timeval* timeout);
int zprGetSockName(int socket, struct sockaddr* address, socklen_t* length);
int zprSetSockOpt(int socket, int level, int option, const void* value, socklen_t size);
int zprCloseSocket(int socket);
int zprSetSockNonBlock(int socket);
/// how 0: receiving side, 1: sending side, other: both.
int zprShutDown(int socket, int how);
void zpr_set_sockun_addr(struct sockaddr_un* record, const char* path);
/// The layer's code of the current errno (mapped by name); 120 for unknown values.
int zprTranslateErrno();
int zprTranslateErrnoValue(int error);

ssize_t sipSocketSend(int socket, const void* data, size_t length, int flags, boolean secure);
/// The secure path reads through the security library, whose sockets do not block: nothing to
/// read, or a record not yet complete, is a would-block (-1, EAGAIN); flags do not apply to it.
ssize_t sipSocketRecv(int socket, void* buffer, size_t size, int flags, boolean secure);
int sipSocketClose(int socket, boolean secure);

/// A literal dotted IPv4 address or the resolver's first IPv4 address for the name, stored
/// as type 1 in network byte order: 0 found, 4 not found.
int dnsGetHostByName(const char* name, zpr_ip_addr_t* out, int timeout_ms, int retries);
/// No SRV query is made: 0 with the address for a literal IPv4 target, otherwise 1.
int dnsGetHostBySRV(const char* service, const char* protocol, const char* target, zpr_ip_addr_t* out,
                    uint16_t* port, int timeout_ms, int retries, void** handle);
void dnsFreeSrvHandle(void* handle);
void dnsSetOrgTld(const char* domain);
boolean dnsRequiresFQDN();
