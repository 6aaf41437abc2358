#pragma once
// The far end of a BFCP session in tests: a UDP socket on 127.0.0.1 that sends raw bytes or
// message records to the handler's socket and receives what the handler sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "media/src/bfcp/ECC_BFCPLIB.h"
#include "media/tests/bfcp/fakes/BfcpBytes.h"

namespace bfcptest {

class PeerSocket {
 public:
  PeerSocket() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~PeerSocket() { ::close(fd_); }
  PeerSocket(const PeerSocket&) = delete;
  PeerSocket& operator=(const PeerSocket&) = delete;

  unsigned short port() const { return port_; }
  /// Where send() goes: the handler's socket.
  void target(unsigned short port) { target_ = port; }

  void send(const std::vector<uint8_t>& data) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(target_);
    ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  void send(const ECC_BFCPMSG& message) const { send(toVector(encoded(message))); }

  /// The next datagram, waiting up to `ms`; false when none came.
  bool receive(std::vector<uint8_t>& data, int ms = 5000) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    data.resize(ECC_BFCP_MAX_PACKET);
    const ssize_t got = ::recv(fd_, data.data(), data.size(), 0);
    if (got < 0) return false;
    data.resize(static_cast<size_t>(got));
    return true;
  }
  /// The next datagram decoded; a record with primitive 0 and version 0 when none came or it
  /// did not decode. `raw` gets the bytes.
  ECC_BFCPMSG receiveMessage(std::vector<uint8_t>* raw = nullptr, int ms = 5000) const {
    std::vector<uint8_t> data;
    ECC_BFCPMSG m;
    ECC_BFCPLIB_initBfcpPacket(&m);
    if (receive(data, ms)) decode(data, m);
    if (raw != nullptr) *raw = data;
    return m;
  }
  /// Whether a datagram is waiting right now.
  bool pending() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
  unsigned short target_ = 0;
};

}  // namespace bfcptest
