#pragma once
// IPv4 datagram socket interface (the BFCP floor-control client's transport).
// Implemented by UdpSocketHelperImpl; used from one thread at a time.

#include <string>

class UdpSocketHelper {
 public:
  virtual ~UdpSocketHelper() {}
  virtual bool isOpen() = 0;
  /// One datagram into `buffer`; its size, with the sender's dotted address and port, or 0.
  virtual unsigned long readFrom(char* buffer, unsigned long size, std::string& fromAddress,
                                 unsigned short& fromPort) = 0;
  /// Sends one datagram; the bytes sent, or 0 when not open or the send fails.
  virtual unsigned long writeTo(const char* data, unsigned long length,
                                const std::string& toAddress, unsigned short toPort) = 0;
  /// Binds to `address` and `port` (0: the system chooses); falls back to a system-chosen
  /// port when the requested one cannot be bound. `boundPort` gets the port in use.
  virtual bool open(const std::string& address, unsigned short port,
                    unsigned short& boundPort) = 0;
  virtual bool close() = 0;
  /// True when a datagram is waiting, within at most `milliseconds`.
  virtual bool selectForRead(unsigned int milliseconds) = 0;
  /// The descriptor (-1 when none), for callers that wait on several sockets.
  virtual int getSocket() = 0;
};
