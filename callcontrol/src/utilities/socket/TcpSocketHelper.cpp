/*
 * Runs one blocking IPv4 stream connection whose state is an atomic descriptor and a connected
 * flag. connect stores the descriptor before connecting and raises the flag last; write and read
 * check the flag first, and a failed or short send, an end of stream or a receive error sends them
 * through disconnect. disconnect and shutdown take the same mutex, and disconnect puts both fields
 * back to their initial values, so connect can run again.
 */
#include "callcontrol/src/utilities/socket/TcpSocketHelper.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/logging/NUVLog.h"

namespace {
NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }
}  // namespace

struct TcpSocketHelper::Data {
  std::atomic<int> fd{-1};  // -1: no descriptor (0 is a valid descriptor)
  std::atomic<bool> connected{false};
  std::mutex mutex;         // serialises disconnect
};

TcpSocketHelper::TcpSocketHelper() : d_(new Data) {}

TcpSocketHelper::~TcpSocketHelper() { disconnect(); }

bool TcpSocketHelper::connect(const std::string& host, unsigned short port) {
  if (d_->fd.load() >= 0) disconnect();  // never leak a previous descriptor

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
  if (rc != 0 || result == nullptr || result->ai_family != AF_INET ||
      result->ai_addr == nullptr) {
    if (result != nullptr) freeaddrinfo(result);
    NUV_LOG(logger(), NUVLogLevel_Error, "Could not resolve hostname '" + host + "'");
    return false;
  }
  sockaddr_in addr = *reinterpret_cast<const sockaddr_in*>(result->ai_addr);
  freeaddrinfo(result);
  // getaddrinfo was given no service name, so the port has to be filled in here, in network byte
  // order.
  addr.sin_port = htons(port);

  char dotted[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &addr.sin_addr, dotted, sizeof dotted);
  NUV_LOG(logger(), NUVLogLevel_Debug, std::string("About to connect to ") + dotted);

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return false;
  // Stored before the blocking connect so that shutdown or disconnect can reach the descriptor;
  // connected is still false, so read and write return 0 until the connection is up.
  d_->fd.store(fd);
  int crc;
  do {
    crc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (crc != 0 && errno == EINTR);
  if (crc != 0) {
    // A closed descriptor with connected still false: disconnect closes it once.
    disconnect();
    return false;
  }
  d_->connected.store(true);
  return true;
}

bool TcpSocketHelper::isOpen() const { return d_->connected.load(); }

int TcpSocketHelper::getSocket() const { return d_->fd.load(); }

unsigned long TcpSocketHelper::write(const char* data, unsigned long len) {
  if (!d_->connected.load()) return 0;
  ssize_t sent;
  do {
    sent = ::send(d_->fd.load(), data, len, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A partial send counts as failure: with len 100 and 60 bytes accepted, the socket is closed and
  // 0 returned, so no later write can follow a truncated message.
  if (sent < 0 || static_cast<unsigned long>(sent) != len) {
    disconnect();
    return 0;
  }
  return len;
}

unsigned long TcpSocketHelper::read(char* buf, unsigned long size) {
  if (!d_->connected.load()) return 0;
  ssize_t got;
  do {
    got = ::recv(d_->fd.load(), buf, size, 0);
  } while (got < 0 && errno == EINTR);
  // recv gives 0 when the peer has closed, but also when size is 0, so callers must pass a size of
  // at least 1 to keep the connection.
  if (got <= 0) {
    disconnect();
    return 0;
  }
  return static_cast<unsigned long>(got);
}

bool TcpSocketHelper::shutdown() {
  // Holding the mutex keeps disconnect from closing the descriptor between the load and the
  // shutdown call.
  std::lock_guard<std::mutex> lock(d_->mutex);
  int fd = d_->fd.load();
  if (fd < 0) return false;
  return ::shutdown(fd, SHUT_RDWR) == 0;
}

bool TcpSocketHelper::disconnect() {
  std::lock_guard<std::mutex> lock(d_->mutex);
  int fd = d_->fd.load();
  // The second of two callers finds the flag down and the descriptor at -1, and returns false
  // without closing again.
  if (!d_->connected.load() && fd < 0) return false;
  // shutdown first: close alone does not wake a thread blocked in recv on this descriptor.
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  bool closed = fd >= 0 && ::close(fd) == 0;
  d_->connected.store(false);
  d_->fd.store(-1);
  return closed;
}
