#pragma once
// The CTI connection: plain TCP to port 2748 of the CTI server, one reader thread
// ("CtiConnection") that connects and then frames the byte stream by the 32-byte message
// header, and a send that writes one encoded message at a time.
//
// Framing looks only at the header: totalSize - 24 body bytes follow it. A body longer than
// kMaxBodyBytes is taken as a broken stream (connection loss) before anything is allocated.
// PDU 10 (PROVIDER_CLOSE_RESPONSE) and 155 (PROVIDER_CLOSED_EVENT) are delivered and end the
// session.
//
// Threading: start, stop and send may be called from any thread but the reader's for stop.
// start and stop are serialised by one lock, send by another, so stop never holds the send
// lock while it waits for a reader that is itself sending.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "cti/deskphoneprovider/ICtiConnection.h"

class TcpSocketHelper;
class WorkerThread;

class CtiConnection : public ICtiConnection {
 public:
  static constexpr unsigned short kServerPort = 2748;
  static constexpr int kHeaderLength = 32;
  /// Largest body accepted from a header; far above any message the server sends.
  static constexpr int kMaxBodyBytes = 1 << 20;

  CtiConnection();
  ~CtiConnection() override;
  CtiConnection(const CtiConnection&) = delete;
  CtiConnection& operator=(const CtiConnection&) = delete;

  void setListener(ICtiConnectionListener* listener) override;
  bool start(const std::string& host) override;
  bool stop() override;
  bool isRunning() override { return m_bRunning.load(); }
  bool isStopping() override { return m_bStopping.load(); }
  bool isConnected() override { return m_bConnected.load(); }
  bool send(Message& message) override;

  /// Hands one received message to the listener, if any.
  virtual void raiseMessageReceived(int pduNum, const std::string& message);

  /// Reads or writes exactly n bytes over the current socket: n on success, the failing
  /// call's result (0) on failure, -1 when there is no socket.
  int ReadFully(char* buffer, int n);
  int WriteFully(const char* data, int n);

 private:
  class SocketWorkItem;
  void runReader(const std::shared_ptr<TcpSocketHelper>& socket, const std::string& host);
  static int readFully(TcpSocketHelper* socket, char* buffer, int n);
  static int writeFully(TcpSocketHelper* socket, const char* data, int n);

  ICtiConnectionListener* m_pListener = nullptr;
  std::unique_ptr<WorkerThread> m_pThread;
  std::shared_ptr<TcpSocketHelper> m_pSocket;  // shared with the reader, which may outlive stop's swap
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bStopping{false};
  std::atomic<bool> m_bConnected{false};
  std::mutex m_lifeMutex;  // serialises start and stop
  std::mutex m_mutex;      // serialises send, and guards m_pSocket
};
