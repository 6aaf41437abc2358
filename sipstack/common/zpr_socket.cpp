// Sockets, error codes and name look-up.

#include "sipstack/common/zpr_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"

namespace {

// Wraps the BSD socket calls, turning most results into 0 or 1 while the data calls keep their
// byte count or -1. Calls that would block are repeated after a pause on the calling thread, so a
// single call can hold its thread for about two seconds. The sipSocket functions pick the host's
// secure connection or the plain calls by a flag. Name look-up tries a literal address first and
// asks the resolver only when that fails.
constexpr int kRetries = 20;
// With 20 retries the pauses add up to 20 * 100 ms = 2 s, spread over at most 21 attempts.
constexpr uint32_t kRetryPauseMs = 100;

void ignore_sigpipe() {
  // The disposition is set a single time, so a SIGPIPE handler installed later by the process is
  // not overwritten when further sockets are made.
  static std::once_flag once;
  std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });
}

// The layer's error codes by the meaning of the system's errno values.
const struct {
  // The left column is the system's number, taken by name, and the right one is the layer's. The
  // two ranges overlap: on Linux ECONNREFUSED is 111 and becomes 58, while code 111 here stands
  // for ENOSYS. A translated code must therefore not be compared with an errno constant.
  int error;
  int code;
} errno_table[] = {
    {EPERM, 1}, {ENOENT, 2}, {ESRCH, 3}, {EINTR, 4}, {EIO, 5}, {ENXIO, 6}, {E2BIG, 7},
    {ENOEXEC, 8}, {EBADF, 9}, {ECHILD, 10}, {EDEADLK, 74}, {ENOMEM, 12}, {EACCES, 13},
    {EFAULT, 14}, {ENOTBLK, 15}, {EBUSY, 16}, {EEXIST, 17}, {EXDEV, 18}, {ENODEV, 19},
    {ENOTDIR, 20}, {EISDIR, 21}, {EINVAL, 22}, {ENFILE, 23}, {EMFILE, 24}, {ENOTTY, 25},
    {ETXTBSY, 26}, {EFBIG, 27}, {ENOSPC, 28}, {ESPIPE, 29}, {EROFS, 30}, {EMLINK, 31},
    {EPIPE, 32}, {EDOM, 33}, {ERANGE, 34}, {EAGAIN, ZPR_EWOULDBLOCK}, {EINPROGRESS, 62},
    {EALREADY, 61}, {ENOTSOCK, 35}, {EDESTADDRREQ, 36}, {EMSGSIZE, 37}, {EPROTOTYPE, 38},
    {ENOPROTOOPT, 39}, {EPROTONOSUPPORT, 40}, {ESOCKTNOSUPPORT, 41}, {EPFNOSUPPORT, 43},
    {EAFNOSUPPORT, 44}, {EADDRINUSE, 45}, {EADDRNOTAVAIL, 46}, {ENETDOWN, 47},
    {ENETUNREACH, 48}, {ENETRESET, 49}, {ECONNABORTED, 50}, {ECONNRESET, 51}, {ENOBUFS, 52},
    {EISCONN, 53}, {ENOTCONN, ZPR_ENOTCONN}, {ESHUTDOWN, 55}, {ETOOMANYREFS, 56},
    {ETIMEDOUT, 57}, {ECONNREFUSED, ZPR_ECONNREFUSED}, {ELOOP, 112}, {ENAMETOOLONG, 100},
    {EHOSTDOWN, 59}, {EHOSTUNREACH, 60}, {ENOTEMPTY, 115}, {EUSERS, 116}, {EDQUOT, 77},
    {ESTALE, 117}, {EREMOTE, 92}, {ENOLCK, 73}, {ENOSYS, 111}, {EOVERFLOW, 101},
    {ECANCELED, 75}, {EIDRM, 64}, {ENOMSG, 63}, {EILSEQ, 110}, {EBADMSG, 99},
    {EMULTIHOP, 98}, {ENODATA, 87}, {ENOLINK, 93}, {ENOSR, 89}, {ENOSTR, 86}, {EPROTO, 97},
    {ETIME, 88}, {EOPNOTSUPP, 42},
};

}  // namespace

int zprTranslateErrnoValue(int error) {
  if (error <= 0) return ZPR_EUNKNOWN;
  for (const auto& entry : errno_table) {
    if (entry.error == error) return entry.code;
  }
  return ZPR_EUNKNOWN;
}

int zprTranslateErrno() { return zprTranslateErrnoValue(errno); }

int zprSocket(int family, int type, int protocol) {
  ignore_sigpipe();
  return socket(family, type, protocol);
}

int zprBind(int socket, const struct sockaddr* address, socklen_t length) {
  return bind(socket, address, length) == 0 ? 0 : 1;
}

int zprListen(int socket, uint16_t backlog) { return listen(socket, backlog) == 0 ? 0 : 1; }

// Repeats connect on the same socket until it succeeds, fails for good or uses up its retries. On
// a non-blocking socket the first call typically gives EINPROGRESS and later ones EALREADY while
// the handshake runs.
int zprConnect(int socket, const struct sockaddr* address, socklen_t length) {
  for (int retry = 0;; ++retry) {
    if (connect(socket, address, length) == 0) return 0;
    int error = errno;
    // A repeated connect reports EISCONN once an earlier attempt has completed, so this counts as
    // success.
    if (error == EISCONN) return 0;
    if ((error == EAGAIN || error == EINPROGRESS || error == EALREADY) && retry < kRetries) {
      zprSleep(kRetryPauseMs);
      buginf("zprConnect try to connect to network. retry : %d, errno : %d\n", retry + 1, error);
      errno = error;
      continue;
    }
    err_msg("zprConnect fails, errno : %d\n", error);
    // The logging call may have changed errno, so the saved value is put back for the caller.
    errno = error;
    return 1;
  }
}

// Only EAGAIN is retried. A partial send is returned as it is, so a stream caller must compare the
// result with length and send the rest itself.
ssize_t zprSend(int socket, const void* data, size_t length, int flags) {
  ssize_t result = -1;
  for (int retry = 0; retry <= kRetries; ++retry) {
    result = send(socket, data, length, flags | MSG_NOSIGNAL);
    if (result >= 0 || errno != EAGAIN || retry == kRetries) break;
    zprSleep(kRetryPauseMs);
  }
  return result;
}

ssize_t zprRecv(int socket, void* buffer, size_t size, int flags) {
  // As zprRecvFrom: a caller that passes MSG_DONTWAIT gets its would-block at once.
  const int retries = (flags & MSG_DONTWAIT) ? 0 : kRetries;
  ssize_t result = -1;
  for (int retry = 0; retry <= retries; ++retry) {
    result = recv(socket, buffer, size, flags);
    // A result of 0, the peer's orderly close on a stream, ends the loop like data does. The last
    // attempt breaks before sleeping, so errno is still the one recv set.
    if (result >= 0 || errno != EAGAIN || retry == retries) break;
    zprSleep(kRetryPauseMs);
  }
  return result;
}

ssize_t zprSendTo(int socket, const void* data, size_t length, int flags, const struct sockaddr* address,
                  socklen_t address_length) {
  ssize_t result = sendto(socket, data, length, flags | MSG_NOSIGNAL, address, address_length);
  // A connected socket may refuse an explicit address with EISCONN; the data then goes to the
  // connected peer without one.
  if (result < 0 && errno == EISCONN) result = sendto(socket, data, length, flags | MSG_NOSIGNAL, nullptr, 0);
  for (int retry = 0; result < 0 && errno == EAGAIN && retry < kRetries; ++retry) {
    zprSleep(kRetryPauseMs);
    result = sendto(socket, data, length, flags | MSG_NOSIGNAL, address, address_length);
  }
  return result;
}

ssize_t zprRecvFrom(int socket, void* buffer, size_t size, int flags, struct sockaddr* address,
                    socklen_t* address_length) {
  // A caller that passes MSG_DONTWAIT must not wait: its would-block comes back at once.
  const int retries = (flags & MSG_DONTWAIT) ? 0 : kRetries;
  ssize_t result = -1;
  for (int retry = 0; retry <= retries; ++retry) {
    result = recvfrom(socket, buffer, size, flags, address, address_length);
    if (result >= 0) return result;
    if (errno != EAGAIN || retry == retries) break;
    zprSleep(kRetryPauseMs);
  }
  if (zprInfo) {
    buginf("error in recvfrom buf=%p fromlen=%d\n", buffer, address_length ? static_cast<int>(*address_length) : 0);
  }
  return -1;
}

// Returns the number of ready descriptors, 0 on time-out or -1. The sets are overwritten with the
// result, so the caller must fill them again before each call. The narrowing cast loses nothing:
// three sets of FD_SETSIZE entries give at most 3072 with the usual size of 1024.
int16_t zprSelect(int count, fd_set* read_set, fd_set* write_set, fd_set* error_set,
                  const struct timeval* timeout) {
  // fd_set holds FD_SETSIZE descriptors; a larger count would write past it.
  if (count < 0 || count > FD_SETSIZE) {
    errno = EINVAL;
    return -1;
  }
  struct timeval copy;
  struct timeval* wait = nullptr;
  if (timeout) {
    // Linux select writes the time left into its argument. The copy keeps the caller's value
    // intact, so it can be reused for the next call.
    copy = *timeout;
    wait = &copy;
  }
  return static_cast<int16_t>(select(count, read_set, write_set, error_set, wait));
}

int zprGetSockName(int socket, struct sockaddr* address, socklen_t* length) {
  return getsockname(socket, address, length) == 0 ? 0 : 1;
}

int zprSetSockOpt(int socket, int level, int option, const void* value, socklen_t size) {
  return setsockopt(socket, level, option, value, size) == 0 ? 0 : 1;
}

int zprCloseSocket(int socket) { return close(socket) == 0 ? 0 : 1; }

int zprSetSockNonBlock(int socket) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and
  // O_NONBLOCK is added to them.
  int flags = fcntl(socket, F_GETFL, 0);
  if (flags < 0) return 1;
  return fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0 ? 0 : 1;
}

int zprShutDown(int socket, int how) {
  int mode = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
  return shutdown(socket, mode) == 0 ? 0 : 1;
}

void zpr_set_sockun_addr(struct sockaddr_un* record, const char* path) {
  if (!record) return;
  memset(record, 0, sizeof(*record));
  record->sun_family = AF_UNIX;
  // At most 103 characters of the path are kept and a longer one is cut without notice. A missing
  // path leaves sun_path empty.
  sstrncpy(record->sun_path, path, 104);
}

ssize_t sipSocketSend(int socket, const void* data, size_t length, int flags, boolean secure) {
  // The secure path has no parameter for flags, so they are dropped here, and the retries of
  // zprSend do not apply.
  if (secure) return platSecSocSend(socket, data, length);
  return zprSend(socket, data, length, flags);
}

ssize_t sipSocketRecv(int socket, void* buffer, size_t size, int flags, boolean secure) {
  if (secure) return platSecSocRecv(socket, buffer, size);
  return zprRecv(socket, buffer, size, flags);
}

int sipSocketClose(int socket, boolean secure) {
  if (secure) return platSecSocClose(socket);
  return zprCloseSocket(socket);
}

// The time-out and retry arguments are ignored: for a name that is not a literal, the caller
// blocks for as long as the resolver takes. On failure out is left unchanged.
int dnsGetHostByName(const char* name, zpr_ip_addr_t* out, int, int) {
  if (!name || !out || name[0] == '\0') return 4;
  uint8_t literal[4];
  if (zpr_inet_pton(AF_INET, name, literal) == 1) {
    out->type = ZPR_IP_ADDR_IPV4;
    memcpy(&out->u.ip4, literal, 4);
    return 0;
  }
  // getaddrinfo is thread-safe, unlike the resolver's older calls.
  struct addrinfo hints = {};
  // Restricting the family to IPv4 is what makes the cast to sockaddr_in below valid. The socket
  // type keeps the resolver from listing the same address once per type.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  struct addrinfo* results = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &results) != 0 || !results) return 4;
  const auto* v4 = reinterpret_cast<const struct sockaddr_in*>(results->ai_addr);
  out->type = ZPR_IP_ADDR_IPV4;
  out->u.ip4 = v4->sin_addr.s_addr;
  freeaddrinfo(results);
  return 0;
}

// Weak: there is no SRV client on this platform yet, and tests give their own records.
__attribute__((weak)) int dnsGetHostBySRV(const char*, const char*, const char* target, zpr_ip_addr_t* out,
                                          uint16_t*, int, int, void**) {
  // Only the address is written on success; the port and the handle stay as the caller set them.
  uint8_t literal[4];
  if (!target || !out || zpr_inet_pton(AF_INET, target, literal) != 1) return 1;
  out->type = ZPR_IP_ADDR_IPV4;
  memcpy(&out->u.ip4, literal, 4);
  return 0;
}

// The look-up above hands out no handle, so there is nothing to release.
void dnsFreeSrvHandle(void*) {}
void dnsSetOrgTld(const char*) {}
boolean dnsRequiresFQDN() { return FALSE; }
