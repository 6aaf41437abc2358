#pragma once
// A small HTTP/1.1 server for peer tests, plain or TLS (OpenSSL), one thread per connection,
// on a free port of 127.0.0.1 or on a given address and port. Routes map a path to a
// response; a route may also stream its body slowly or hold the connection without
// answering. Every request is recorded as it was sent (request line, header lines in order,
// body), so tests can check exactly what a client puts on the wire.

#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

struct HttpRequest {
  std::string method;
  std::string path;
  std::string requestLine;                     // "POST /x HTTP/1.1", as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::vector<std::pair<std::string, std::string>> headerLines;  // as sent, in order
  std::string body;
};

struct HttpReply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// > 0: the body is sent in pieces of this size with `chunkDelayMs` between them.
  size_t chunkSize = 0;
  int chunkDelayMs = 0;
  /// Never answer: keep the connection open until the server stops.
  bool silent = false;
};

class TestHttpServer {
 public:
  typedef std::function<HttpReply(const HttpRequest&)> Handler;

  /// Plain HTTP, or TLS with the given PEM certificate and key.
  TestHttpServer();
  TestHttpServer(const std::string& certFile, const std::string& keyFile);
  ~TestHttpServer();

  void route(const std::string& path, Handler handler);
  /// Listens on a free port of 127.0.0.1.
  bool start();
  /// Listens on the given IPv4 address and port (a fixed port may need the ctest
  /// RESOURCE_LOCK of the tests that share it).
  bool start(const std::string& address, unsigned short port);
  void stop();

  unsigned short port() const { return port_; }
  const std::string& address() const { return address_; }
  /// The URL of `path` on this server; `host` defaults to the address listened on.
  std::string url(const std::string& path, const std::string& host = "") const;

  std::vector<HttpRequest> requests();
  /// Waits until at least n requests have arrived (up to ms).
  bool waitForRequests(size_t n, int ms);

 private:
  void acceptLoop();
  void serve(int fd);

  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  unsigned short port_ = 0;
  std::string address_ = "127.0.0.1";
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, Handler> routes_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> connections_;
};

}  // namespace peers
