#pragma once
// UdpSocketHelper over BSD sockets. Logs on "nuv.udp". No lock: one thread at a time.

#include <memory>

#include "callcontrol/src/utilities/socket/UdpSocketHelper.h"

class UdpSocketHelperImpl : public UdpSocketHelper {
 public:
  UdpSocketHelperImpl();
  ~UdpSocketHelperImpl() override;  // closes an open socket

  bool isOpen() override;
  unsigned long readFrom(char* buffer, unsigned long size, std::string& fromAddress,
                         unsigned short& fromPort) override;
  unsigned long writeTo(const char* data, unsigned long length, const std::string& toAddress,
                        unsigned short toPort) override;
  bool open(const std::string& address, unsigned short port, unsigned short& boundPort) override;
  bool close() override;
  bool selectForRead(unsigned int milliseconds) override;
  int getSocket() override;

 private:
  struct UdpSocketHelperData;
  std::unique_ptr<UdpSocketHelperData> d_;
};
