#pragma once
// Blocking IPv4 TCP client socket (the CTI connection to the call-control server).
//
// Threading: one thread may read while another writes; disconnect is serialised so that a
// reader and a writer that both meet an error close the socket once. Failures are returned
// (0 / false), logged on "nuv.ecc", and leave the helper ready for another connect.
// Writes never raise SIGPIPE.

#include <memory>
#include <string>

class TcpSocketHelper {
 public:
  TcpSocketHelper();
  ~TcpSocketHelper();  // disconnects
  TcpSocketHelper(const TcpSocketHelper&) = delete;
  TcpSocketHelper& operator=(const TcpSocketHelper&) = delete;

  /// Resolves `host` (name or dotted address) to IPv4 and connects, blocking, to its first
  /// address. False when it cannot be resolved or connected.
  bool connect(const std::string& host, unsigned short port);

  bool isOpen() const;

  /// Sends the whole buffer at once; len on success, 0 (and the socket closed) when the
  /// send fails or is short, 0 when not connected.
  unsigned long write(const char* data, unsigned long len);

  /// Receives at most `size` bytes; the count (>= 1), or 0 when not connected, when the
  /// peer closed or on an error (the socket is then closed).
  unsigned long read(char* buf, unsigned long size);

  /// Closes the socket; true when one was open and closed successfully.
  bool disconnect();
  /// Shuts the connection down without closing the descriptor: a thread blocked in read
  /// returns 0 (and closes the socket itself). False when no socket is open.
  bool shutdown();

  /// The descriptor, -1 when none (for tests and callers that poll).
  int getSocket() const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};
