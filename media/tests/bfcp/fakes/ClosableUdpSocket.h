#pragma once
// A UDP socket whose descriptor a test can close under a running BFCP handler, to stand for a
// socket that fails hard. getSocket() keeps answering the closed number, which is what the
// handler polls. Bound to 127.0.0.1 on a system-chosen port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "callcontrol/src/utilities/socket/UdpSocketHelper.h"

namespace bfcptest {

class ClosableUdpSocket : public UdpSocketHelper {
 public:
  ~ClosableUdpSocket() override { close(); }

  bool isOpen() override { return open_; }
  unsigned long readFrom(char* buffer, unsigned long size, std::string& fromAddress,
                         unsigned short& fromPort) override {
    if (!open_) return 0;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t got =
        ::recvfrom(fd_, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    if (got <= 0) return 0;
    char dotted[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
    fromAddress = dotted;
    fromPort = ntohs(from.sin_port);
    return static_cast<unsigned long>(got);
  }
  unsigned long writeTo(const char* data, unsigned long length, const std::string& toAddress,
                        unsigned short toPort) override {
    if (!open_) return 0;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(toPort);
    inet_pton(AF_INET, toAddress.c_str(), &to.sin_addr);
    const ssize_t sent = ::sendto(fd_, data, length, MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent > 0 ? static_cast<unsigned long>(sent) : 0;
  }
  bool open(const std::string&, unsigned short, unsigned short& bound) override {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    bound = ntohs(addr.sin_port);
    open_ = true;
    return true;
  }
  bool close() override {
    if (!open_.exchange(false)) return false;
    return ::close(fd_) == 0;
  }
  bool selectForRead(unsigned int) override { return false; }
  int getSocket() override { return fd_; }

  /// Closes the descriptor under whoever polls it.
  void closeUnderneath() { close(); }

 private:
  int fd_ = -1;
  std::atomic<bool> open_{false};
};

}  // namespace bfcptest
