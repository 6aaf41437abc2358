/*
 * Sends and receives IPv4 datagrams over one descriptor, kept with an open flag that changes only
 * in open and close. open binds to the requested port or, failing that, to one the system picks,
 * and raises the flag only once the port in use is known. readFrom and writeTo return 0 while the
 * flag is down, whereas selectForRead goes by the descriptor alone. A failed read or send leaves
 * the socket open, so the caller decides whether to go on.
 */
#include "callcontrol/src/utilities/socket/UdpSocketHelperImpl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/logging/NUVLog.h"

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.udp"); }

bool makeAddress(const std::string& dotted, unsigned short port, sockaddr_in& addr) {
  addr = sockaddr_in{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  return inet_pton(AF_INET, dotted.c_str(), &addr.sin_addr) == 1;
}

// Asks the kernel which port the socket was bound to, the only way to learn it after binding to
// port 0.
bool localPort(int fd, unsigned short& port) {
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return false;
  port = ntohs(local.sin_port);
  return true;
}

}  // namespace

struct UdpSocketHelperImpl::UdpSocketHelperData {
  int fd = -1;
  bool open = false;
};

UdpSocketHelperImpl::UdpSocketHelperImpl() : d_(new UdpSocketHelperData) {}

UdpSocketHelperImpl::~UdpSocketHelperImpl() {
  if (d_->open) close();
}

bool UdpSocketHelperImpl::isOpen() { return d_->open; }

int UdpSocketHelperImpl::getSocket() { return d_->fd; }

bool UdpSocketHelperImpl::open(const std::string& address, unsigned short port,
                               unsigned short& boundPort) {
  // Cleared first, so every failing return leaves the caller with port 0.
  boundPort = 0;
  if (d_->open) close();  // never leak a previous descriptor
  sockaddr_in addr;
  if (!makeAddress(address, port, addr)) {
    NUV_LOG(logger(), NUVLogLevel_Error, "Invalid local address '" + address + "'");
    return false;
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return false;
  d_->fd = fd;

  // Shared exit for failures after the socket exists: closes it directly, because close() does
  // nothing while the open flag is down, and returns false for open to pass on.
  auto fail = [this](const char* message) {
    ::close(d_->fd);
    d_->fd = -1;
    NUV_LOG(logger(), NUVLogLevel_Error, message);
    return false;
  };

  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    unsigned short learned = port;
    // A nonzero port that was bound is already the answer; only a request for port 0 needs the
    // lookup.
    if (port == 0 && !localPort(fd, learned)) return fail("getsockname() failed");
    boundPort = learned;
    d_->open = true;
    return true;
  }

  // The message text carries a literal "%u" before the port.
  NUV_LOG(logger(), NUVLogLevel_Warning,
          "Could not open requested UDP port %u, using OS allocated port " +
              std::to_string(port));
  // The same socket can be bound again because the first bind failed. If port 5070 is taken, this
  // attempt lets the system choose; if the address itself is not local, it fails too.
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
    return fail("Could not bind to OS allocated UDP port");
  unsigned short chosen = 0;
  if (!localPort(fd, chosen)) return fail("getsockname() failed");
  boundPort = chosen;
  d_->open = true;
  return true;
}

bool UdpSocketHelperImpl::close() {
  if (!d_->open) return false;
  bool ok = ::close(d_->fd) == 0;
  d_->open = false;
  d_->fd = -1;
  return ok;
}

unsigned long UdpSocketHelperImpl::readFrom(char* buffer, unsigned long size,
                                            std::string& fromAddress, unsigned short& fromPort) {
  if (!d_->open) return 0;
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t got = ::recvfrom(d_->fd, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &len);
  // The sender's address and port are written only when data arrived; otherwise the caller's
  // variables keep their old values.
  if (got > 0) {
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
    fromAddress = dotted;
    fromPort = ntohs(from.sin_port);
    return static_cast<unsigned long>(got);
  }
  int err = errno;
  NUV_LOG(logger(), NUVLogLevel_Info, "errno = " + std::to_string(err));
  if (err == EHOSTUNREACH) NUV_LOG(logger(), NUVLogLevel_Info, "Destination unreachable.");
  return 0;
}

unsigned long UdpSocketHelperImpl::writeTo(const char* data, unsigned long length,
                                           const std::string& toAddress, unsigned short toPort) {
  if (!d_->open) return 0;
  sockaddr_in to;
  // The destination is parsed on each call, so one socket can send to different peers; unparsable
  // text gives 0 and nothing is sent.
  if (!makeAddress(toAddress, toPort, to)) return 0;
  ssize_t sent = ::sendto(d_->fd, data, length, MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent > 0 ? static_cast<unsigned long>(sent) : 0;
}

bool UdpSocketHelperImpl::selectForRead(unsigned int milliseconds) {
  if (d_->fd < 0) return false;
  // poll, not select: descriptors above 1023 are common in a process with many media ports.
  pollfd p{};
  p.fd = d_->fd;
  p.events = POLLIN;
  // poll takes a signed int: 0 returns at once, 2147483647 is the longest bounded wait, and
  // anything larger becomes -1, which waits without limit.
  int timeout = milliseconds > 0x7fffffffu ? -1 : static_cast<int>(milliseconds);
  int rc = ::poll(&p, 1, timeout);
  return rc > 0 && (p.revents & POLLIN) != 0;
}
