/*
 * Runs a scripted TLS 1.2 peer on a loopback port. start() prepares the context and the listener
 * and then launches the thread; run() accepts connections in turn, does the handshake and hands
 * each Connection to the script, which trades frames over it. The script runs on the server's
 * thread, so what it writes should be read by the test only once that thread has finished. stop()
 * joins the thread before it releases the listener and the context.
 */
#include "security/tests/kit/EnrolmentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace sectest {

// Walks items of tag, two length bytes and value, and gives up at one that runs past the end. For
// 07 00 01 01 and tag 7, n is 1 and 0 + 3 + 1 fits the 4 bytes, so the value is the last byte.
std::string EnrolmentServer::Frame::value(uint8_t tag) const {
  size_t pos = 0;
  while (pos + 3 <= items.size()) {
    const uint8_t t = static_cast<uint8_t>(items[pos]);
    const size_t n = (static_cast<uint8_t>(items[pos + 1]) << 8) | static_cast<uint8_t>(items[pos + 2]);
    if (pos + 3 + n > items.size()) break;
    if (t == tag) return items.substr(pos + 3, n);
    pos += 3 + n;
  }
  return "";
}

std::string EnrolmentServer::item(uint8_t tag, const std::string& value) {
  std::string out(1, static_cast<char>(tag));
  out += static_cast<char>(value.size() >> 8);
  out += static_cast<char>(value.size() & 0xFF);
  return out + value;
}

std::string EnrolmentServer::frame(uint8_t type, uint32_t sessionId, const std::string& items) {
  // The length field counts the items only, not the 8 header bytes.
  std::string out = {static_cast<char>(0x55), static_cast<char>(type), static_cast<char>(sessionId >> 24),
                     static_cast<char>(sessionId >> 16), static_cast<char>(sessionId >> 8), static_cast<char>(sessionId),
                     static_cast<char>(items.size() >> 8), static_cast<char>(items.size() & 0xFF)};
  return out + items;
}

bool EnrolmentServer::Connection::send(const std::string& bytes) {
  return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

bool EnrolmentServer::Connection::read(uint8_t* buffer, int length, int timeoutMs) {
  int got = 0;
  while (got < length) {
    // Bytes OpenSSL has already decrypted no longer make the socket readable, so polling then
    // could time out with data at hand. The timeout applies to each wait, not to the whole read.
    if (SSL_pending(ssl_) == 0) {
      struct pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return false;
    }
    const int n = SSL_read(ssl_, buffer + got, length - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

bool EnrolmentServer::Connection::receive(Frame& frame, int timeoutMs) {
  uint8_t header[8];
  if (!read(header, 8, timeoutMs)) return false;
  frame.type = header[1];
  frame.sessionId = (static_cast<uint32_t>(header[2]) << 24) | (header[3] << 16) | (header[4] << 8) | header[5];
  const int length = (header[6] << 8) | header[7];
  frame.items.assign(static_cast<size_t>(length), '\0');
  // A frame without items is complete after its header; reading on would wait for bytes that never
  // come.
  return length == 0 || read(reinterpret_cast<uint8_t*>(&frame.items[0]), length, timeoutMs);
}

bool EnrolmentServer::Connection::receiveType(uint8_t type, Frame& frame, int timeoutMs) {
  // The timeout starts afresh with each skipped frame.
  while (receive(frame, timeoutMs))
    if (frame.type == type) return true;
  return false;
}

void EnrolmentServer::Connection::waitForClose(int timeoutMs) {
  Frame ignored;
  while (receive(ignored, timeoutMs)) {
  }
}

EnrolmentServer::~EnrolmentServer() { stop(); }

EnrolmentServer::Script EnrolmentServer::issuingScript(Kit& kit, const std::string& subject, int bits,
                                                      std::string* stored) {
  // The kit and `stored` are used on the server's thread and must outlive it; the subject is
  // copied.
  return [&kit, subject, bits, stored](Connection& c, int) {
    const uint32_t session = 0x5A5A0001;
    Frame f;
    c.send(frame(1, session, item(7, "\x01")));  // AUTH_REQ, protocol version 1
    if (!c.receiveType(2, f)) return;            // AUTH_RES
    // The key size goes high byte first: 2048 is sent as 08 00.
    const std::string size = {static_cast<char>(bits >> 8), static_cast<char>(bits & 0xFF)};
    c.send(frame(3, session, item(10, size)));  // KEY_GEN_REQ
    if (!c.receiveType(4, f)) return;           // KEY_GEN_RES
    const std::string der = kit.issue(f.value(9), subject);
    // The entry's length counts the two bytes 00 01 as well as the certificate: 700 bytes of DER
    // give 702, so the entry starts 01 02 BE 00 01. The zero byte is built with a count because a
    // "\0" literal would add nothing.
    const std::string entry = std::string(1, '\x01') + static_cast<char>((der.size() + 2) >> 8) +
                              static_cast<char>((der.size() + 2) & 0xFF) + std::string(1, '\0') + "\x01" + der;
    c.send(frame(9, session, item(4, entry)));  // STORE_CERT_REQ, one LSC
    if (!c.receiveType(10, f)) return;          // STORE_CERT_RES
    if (stored) *stored = f.value(1);
    c.send(frame(15, session, item(1, "\x01")));  // END_SESSION, normal end
    // Returning makes run() shut the connection down, so the client is given time to act on
    // END_SESSION and close first.
    c.waitForClose(2000);
  };
}

EnrolmentServer::Script EnrolmentServer::cuttingScript() {
  // The whole frame has 12 bytes, 8 of header and 4 of item; the 10 sent stop after the item's tag
  // and first length byte.
  return [](Connection& c, int) { c.send(frame(1, 0x5A5A0001, item(7, "\x01")).substr(0, 10)); };
}

bool EnrolmentServer::start(const Credential& server, Script script, std::string& error) {
  ctx_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_file(ctx_, server.certPem.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx_, server.keyPem.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "enrolment server: certificate or key not usable";
    return false;
  }
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one and getsockname reads it back.
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(a);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    error = "enrolment server: cannot listen";
    return false;
  }
  port_ = ntohs(a.sin_port);
  // Must be set before the thread starts, since run() calls it without a lock.
  script_ = std::move(script);
  thread_ = std::thread([this] { run(); });
  return true;
}

void EnrolmentServer::stop() {
  // run() sees the flag within one 50 ms poll, or once the current script returns. Calling stop()
  // again is harmless because the handles are reset, and the destructor relies on that.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
  if (ctx_) SSL_CTX_free(ctx_);
  ctx_ = nullptr;
}

void EnrolmentServer::run() {
  while (!stop_) {
    struct pollfd p = {listener_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // Only completed handshakes are counted and numbered, from 0.
    if (SSL_accept(ssl) == 1) {
      const int index = connections_++;
      Connection connection;
      connection.ssl_ = ssl;
      connection.fd_ = fd;
      script_(connection, index);
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    // SSL_set_fd leaves ownership of the descriptor here, so SSL_free does not close it.
    close(fd);
  }
}

}  // namespace sectest
