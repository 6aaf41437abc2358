#pragma once
// A small Trell enrolment server for tests, written from the protocol: TLS 1.2 on 127.0.0.1
// with a certificate of the test CA, one connection at a time, each served by the test's
// script on the server's own thread. Frames: 0x55, type, session id (4), item length (2), items.

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "security/tests/kit/SecTestKit.h"

namespace sectest {

class EnrolmentServer {
 public:
  struct Frame {
    uint8_t type = 0;
    uint32_t sessionId = 0;
    std::string items;
    /// The value of the first item with `tag`; empty when absent.
    std::string value(uint8_t tag) const;
  };

  class Connection {
   public:
    bool send(const std::string& bytes);
    /// The next whole frame; false on timeout, close or error.
    bool receive(Frame& frame, int timeoutMs = 10000);
    /// Receives until a frame of `type` arrives (others are skipped).
    bool receiveType(uint8_t type, Frame& frame, int timeoutMs = 10000);
    /// Waits until the client closes (or the timeout).
    void waitForClose(int timeoutMs);

   private:
    friend class EnrolmentServer;
    bool read(uint8_t* buffer, int length, int timeoutMs);
    SSL* ssl_ = nullptr;
    int fd_ = -1;
  };

  typedef std::function<void(Connection& connection, int index)> Script;

  ~EnrolmentServer();
  /// Listens and serves every connection with `script`; false with `error`.
  bool start(const Credential& server, Script script, std::string& error);
  void stop();
  int port() const { return port_; }
  int connections() const { return connections_; }

  /// A whole enrolment: AUTH_REQ, KEY_GEN_REQ of `bits`, a certificate for the returned key
  /// issued by the kit's CA for `subject` (openssl x509 -new -force_pubkey), STORE_CERT_REQ and
  /// END_SESSION. `stored` receives the reason of the STORE_CERT_RES (when given).
  static Script issuingScript(Kit& kit, const std::string& subject, int bits, std::string* stored = nullptr);
  /// Sends the start of an AUTH_REQ and closes: the client loses the connection mid-frame.
  static Script cuttingScript();

  /// Frame builders.
  static std::string frame(uint8_t type, uint32_t sessionId, const std::string& items);
  static std::string item(uint8_t tag, const std::string& value);

 private:
  void run();
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  Script script_;
  std::thread thread_;
};

}  // namespace sectest
