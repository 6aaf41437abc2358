#pragma once
// A CTI server for tests, in-process over real sockets: it listens on port 2748 of a loopback
// address of its own (one of 127.0.0.0/8, so that parallel tests keep the fixed port), accepts
// one client at a time, cuts what the client sends into messages, records them, and hands each
// to the scenario's script, which answers with real encoded messages.
//
// The script runs on the simulator's thread; everything else may be called from the test's.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Message;

namespace ctisim {

/// One message the client sent.
struct Received {
  int pdu = 0;
  int sequenceNumber = 0;  // the first fixed word (every request's number)
  uint32_t version = 0;    // the header's protocol version
  std::string bytes;       // header included
  int connection = 0;      // 1 for the first accepted connection, then 2, ...
};

/// The first fixed word of a message: a request's sequence number.
int sequenceOf(const std::string& bytes);

class CtiServerSimulator {
 public:
  using Script = std::function<void(CtiServerSimulator&, const Received&)>;

  CtiServerSimulator();
  ~CtiServerSimulator();
  CtiServerSimulator(const CtiServerSimulator&) = delete;
  CtiServerSimulator& operator=(const CtiServerSimulator&) = delete;

  /// The dotted loopback address the server listens on (port 2748); empty when no address
  /// could be bound.
  const std::string& address() const { return address_; }
  bool listening() const { return listenFd_ >= 0; }

  /// Stops the server thread (no script runs afterwards) and closes the client; idempotent.
  void shutdown();
  /// Replaces the script; set it before the client connects.
  void setScript(Script script);
  /// Called with each new connection's number once it is accepted (on the server thread).
  void setOnAccept(std::function<void(CtiServerSimulator&, int)> onAccept);
  /// Refuses connections from now on: accepted ones are closed at once.
  void setRefuseConnections(bool refuse) { refuse_ = refuse; }

  /// Encodes and writes a message at `version` to the current client; false when none.
  bool send(Message& message, uint32_t version);
  /// Writes raw bytes to the current client.
  bool sendRaw(const std::string& bytes);
  /// Closes the current client connection.
  void dropClient();

  std::vector<Received> received();
  /// Messages of one PDU number, in arrival order.
  std::vector<Received> receivedOf(int pdu);
  /// Waits until `pred` holds for the record; false after `ms`.
  bool waitFor(const std::function<bool(const std::vector<Received>&)>& pred, int ms = 5000);
  /// Waits for the n-th (1-based) message of a PDU number.
  bool waitForPdu(int pdu, size_t n = 1, int ms = 5000);
  int connectionCount() const { return connections_.load(); }
  bool waitForConnections(int n, int ms = 5000);
  /// True while a client is connected.
  bool clientConnected();
  bool waitForClientGone(int ms = 5000);

 private:
  void run();
  void handleClient(int fd, int connection);

  std::string address_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> refuse_{false};
  std::atomic<int> connections_{0};
  std::mutex writeMutex_;  // the client descriptor and writes
  int clientFd_ = -1;
  std::mutex mutex_;  // the record, the script
  std::condition_variable changed_;
  std::vector<Received> received_;
  Script script_;
  std::function<void(CtiServerSimulator&, int)> onAccept_;
};

}  // namespace ctisim
