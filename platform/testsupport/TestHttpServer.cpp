/*
 * Answers a client under test over HTTP and records the requests it sends. start() opens the
 * listening socket and a thread for acceptLoop, which gives each connection its own thread in
 * serve; that one parses requests, looks up the route's handler and writes the reply until the
 * client or stop() ends it. mutex_ guards the routes, the recorded requests and the list of
 * connection threads. stopping_ and a wake pipe tell the threads to finish, and stop() joins them
 * before it closes what they share.
 */
#include "platform/testsupport/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace peers {

namespace {

// Reads and writes over a plain socket or a TLS session, giving up once the server stops.
class Channel {
 public:
  // Borrows the descriptor and the session, which serve() closes; a null `ssl` means plain HTTP.
  // The flag is held by reference so that a later stop() is seen here.
  Channel(int fd, SSL* ssl, const std::atomic<bool>& stopping)
      : fd_(fd), ssl_(ssl), stopping_(stopping) {}

  bool waitReadable() {
    while (!stopping_) {
      // Bytes OpenSSL has already decrypted no longer show on the socket, so poll alone would wait
      // for data that is already here.
      if (ssl_ && SSL_pending(ssl_) > 0) return true;
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms slices bound how long an idle connection takes to notice stop().
      int rc = poll(&p, 1, 50);
      if (rc > 0) return true;
      if (rc < 0) return false;
    }
    return false;
  }

  // Callers treat every result of zero or less alike: the client closed, an error occurred or the
  // server is stopping.
  ssize_t read(char* buf, size_t n) {
    if (!waitReadable()) return -1;
    if (ssl_) return SSL_read(ssl_, buf, static_cast<int>(n));
    return ::recv(fd_, buf, n, 0);
  }

  bool write(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
      // has hung up into an error return instead of a SIGPIPE that would end the test.
      ssize_t n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                       : ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
  const std::atomic<bool>& stopping_;
};

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

TestHttpServer::TestHttpServer() = default;

TestHttpServer::TestHttpServer(const std::string& certFile, const std::string& keyFile) {
  tls_ = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate_chain_file(tls_, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    SSL_CTX_free(tls_);
    tls_ = nullptr;
    port_ = 0;
  }
}

// Connection threads use tls_ until they are joined, so stop() has to come first.
TestHttpServer::~TestHttpServer() {
  stop();
  if (tls_) SSL_CTX_free(tls_);
}

// A second call for the same path replaces the handler, also while the server runs. The query
// string takes no part in the match, so register "/a" to answer "/a?x=1".
void TestHttpServer::route(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(handler);
}

bool TestHttpServer::start() { return start("127.0.0.1", 0); }

bool TestHttpServer::start(const std::string& address, unsigned short port) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // Lets a fixed port be bound again while closed connections of an earlier run still linger on
  // it.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(listenFd_, 16) != 0 || pipe(wakePipe_) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  address_ = address;
  socklen_t len = sizeof a;
  // Given port 0 the kernel picked the number, so it is read back here for port() and url().
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

// Does nothing before a successful start or on a second call. stopping_ stays set afterwards, so
// an object is good for one run.
void TestHttpServer::stop() {
  if (!acceptThread_.joinable()) return;
  stopping_ = true;
  // The accept thread polls without a time limit; this byte is what wakes it.
  ssize_t ignored = write(wakePipe_[1], "x", 1);
  (void)ignored;
  // Once this thread has ended, no new connection can be added to the list taken below.
  acceptThread_.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // serve() takes the same mutex to record a request, so joining its thread with the lock held
    // could wait for ever.
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
  close(listenFd_);
  close(wakePipe_[0]);
  close(wakePipe_[1]);
}

std::string TestHttpServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https" : "http") + "://" + (host.empty() ? address_ : host) + ":" +
         std::to_string(port_) + path;
}

std::vector<HttpRequest> TestHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Counts every request since the server was made, not since this call, so it returns at once when
// n are already there. It is false only if the count is still short after `ms`.
bool TestHttpServer::waitForRequests(size_t n, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return requests_.size() >= n; });
}

void TestHttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) <= 0) continue;
    // Checked before accept, so a stop wins over a client still waiting in the queue.
    if (p[1].revents) break;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    // A finished connection's thread stays in the list until stop() joins it.
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void TestHttpServer::serve(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {  // the client refused our certificate, typically
      SSL_free(ssl);
      close(fd);
      return;
    }
  }
  Channel ch(fd, ssl, stopping_);
  // Lives across requests: bytes read beyond one request are the start of the next on the same
  // connection.
  std::string buffer;
  bool keepOpen = true;
  while (keepOpen && !stopping_) {
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      char chunk[4096];
      ssize_t n = ch.read(chunk, sizeof chunk);
      // A closed connection or a head grown past 65536 bytes ends the connection without a reply,
      // and nothing is recorded.
      if (n <= 0 || buffer.size() > 65536) {
        keepOpen = false;
        break;
      }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    if (!keepOpen) break;
    HttpRequest req;
    std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + 4);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    req.requestLine = first;
    // In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from 4,
    // query included.
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // The head was cut before its last line break, so a request without headers has no "\r\n" at
    // all, and the last header line runs to the end.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(pos, end - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // When a name is repeated the map keeps the last value, while headerLines keeps each one.
        req.headers[lower(line.substr(0, colon))] = value;
        req.headerLines.emplace_back(line.substr(0, colon), value);
      }
      pos = end + 2;
    }
    size_t length = 0;
    if (req.headers.count("content-length")) length = std::stoul(req.headers["content-length"]);
    while (buffer.size() < length) {
      char chunk[4096];
      ssize_t n = ch.read(chunk, sizeof chunk);
      // If the client stops early, the request is still recorded and answered with the part of the
      // body that came.
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
    }
    req.body = buffer.substr(0, length);
    buffer.erase(0, std::min(length, buffer.size()));

    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the handler runs, so waitForRequests may return before the reply is sent.
      // The handler is copied and called without the lock: a slow one does not hold up other
      // connections, and it may call requests() itself.
      requests_.push_back(req);
      std::string path = req.path.substr(0, req.path.find('?'));
      auto it = routes_.find(path);
      if (it != routes_.end()) handler = it->second;
    }
    arrived_.notify_all();
    HttpReply reply;
    if (handler) {
      reply = handler(req);
    } else {
      reply.status = 404;
      reply.reason = "Not Found";
      reply.body = "<html><body>no such page</body></html>";
    }
    if (reply.silent) {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      break;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
    // Added to each reply, so handlers should not set this header themselves.
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    if (reply.chunkSize == 0) {
      out += reply.body;
      if (!ch.write(out)) break;
      continue;
    }
    if (!ch.write(out)) break;
    // These pieces are not HTTP chunked encoding: the full length was announced above. A body of
    // 10 bytes with chunkSize 4 goes out as 4, 4 and 2 bytes, with a pause after each.
    for (size_t off = 0; off < reply.body.size() && !stopping_; off += reply.chunkSize) {
      if (!ch.write(reply.body.substr(off, reply.chunkSize))) {
        keepOpen = false;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
    }
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  close(fd);
}

}  // namespace peers
