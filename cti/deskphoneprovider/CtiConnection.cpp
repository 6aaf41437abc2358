#include "cti/deskphoneprovider/CtiConnection.h"

#include <vector>

#include "callcontrol/src/common/thread/WorkerThread.h"
#include "callcontrol/src/utilities/socket/TcpSocketHelper.h"
#include "cti/phonelog/PhoneLog.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"

namespace {

void logLine(Log_Level level, const char* text) { dp_log(level, " %s", text); }

}  // namespace

class CtiConnection::SocketWorkItem : public WorkItem {
 public:
  SocketWorkItem(CtiConnection* owner, std::shared_ptr<TcpSocketHelper> socket, std::string host)
      : owner_(owner), socket_(std::move(socket)), host_(std::move(host)) {}
  void run() override { owner_->runReader(socket_, host_); }

 private:
  CtiConnection* owner_;
  std::shared_ptr<TcpSocketHelper> socket_;
  std::string host_;
};

CtiConnection::CtiConnection() = default;

CtiConnection::~CtiConnection() {
  // The owner stops first; this only makes sure no reader outlives the object.
  stop();
}

void CtiConnection::setListener(ICtiConnectionListener* listener) { m_pListener = listener; }

bool CtiConnection::start(const std::string& host) {
  logLine(DP_LOG_INFO, "CtiConnection::start");
  std::lock_guard<std::mutex> life(m_lifeMutex);
  if (m_pThread) return false;
  logLine(DP_LOG_INFO, "CtiConnection::start creating thread!");
  auto socket = std::make_shared<TcpSocketHelper>();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSocket = socket;
  }
  m_bRunning = true;
  m_bStopping = false;
  m_pThread.reset(new WorkerThread("CtiConnection"));
  m_pThread->enqueue(new SocketWorkItem(this, socket, host));
  return true;
}

bool CtiConnection::stop() {
  logLine(DP_LOG_INFO, "CtiConnection::stop");
  // Set before any lock, so that senders arriving from now on give up at once.
  m_bStopping = true;
  std::lock_guard<std::mutex> life(m_lifeMutex);
  if (!m_pThread) return false;
  // Again under the lock: a start() that ran while this call waited for it cleared the flag,
  // and the reader must still report its end as ours.
  m_bStopping = true;
  logLine(DP_LOG_INFO, "CtiConnection: deleting connection thread!");
  std::shared_ptr<TcpSocketHelper> socket;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    socket.swap(m_pSocket);
  }
  // Shutting the socket down wakes a reader blocked in recv, which then closes it itself; the
  // descriptor is closed here only once the reader is gone (never under a running recv). The
  // join waits without the send lock, which a handler on the reader thread may be waiting for.
  if (socket) socket->shutdown();
  m_pThread->join();
  m_pThread.reset();
  if (socket) socket->disconnect();
  return true;
}

bool CtiConnection::send(Message& message) {
  if (m_bStopping) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!isConnected()) return false;
  std::string bytes;
  Message::encode(message, bytes);
  int written = writeFully(m_pSocket.get(), bytes.data(), static_cast<int>(bytes.size()));
  return written == static_cast<int>(bytes.size());
}

void CtiConnection::raiseMessageReceived(int pduNum, const std::string& message) {
  if (m_pListener != nullptr) m_pListener->onMessageReceived(pduNum, message);
}

int CtiConnection::ReadFully(char* buffer, int n) {
  std::shared_ptr<TcpSocketHelper> socket;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    socket = m_pSocket;
  }
  return readFully(socket.get(), buffer, n);
}

int CtiConnection::WriteFully(const char* data, int n) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return writeFully(m_pSocket.get(), data, n);
}

int CtiConnection::readFully(TcpSocketHelper* socket, char* buffer, int n) {
  if (socket == nullptr) return -1;
  int done = 0;
  while (done < n) {
    unsigned long got = socket->read(buffer + done, static_cast<unsigned long>(n - done));
    if (got == 0) return 0;
    done += static_cast<int>(got);
  }
  return n;
}

int CtiConnection::writeFully(TcpSocketHelper* socket, const char* data, int n) {
  if (socket == nullptr) return -1;
  int done = 0;
  while (done < n) {
    unsigned long put = socket->write(data + done, static_cast<unsigned long>(n - done));
    if (put == 0) return 0;
    done += static_cast<int>(put);
  }
  return n;
}

void CtiConnection::runReader(const std::shared_ptr<TcpSocketHelper>& socket, const std::string& host) {
  ICtiConnectionListener* listener = m_pListener;
  auto connectFailed = [&]() {
    if (listener != nullptr) listener->onConnectFailed(m_bStopping);
    if (!socket->disconnect()) logLine(DP_LOG_ERROR, "CtiConnection: Socket disconnect failed!");
    m_bConnected = false;
    m_bRunning = false;
  };
  if (m_bStopping) {
    logLine(DP_LOG_WARNING, "CtiConnection: Connect cancelled");
    connectFailed();
    return;
  }
  if (!socket->connect(host, kServerPort)) {
    logLine(DP_LOG_ERROR, "CtiConnection: Connect failed!");
    connectFailed();
    return;
  }
  bool ours = false;
  {
    // stop() takes the socket away before shutting it down, and a shutdown before the connect
    // finished did nothing: a socket no longer ours is a stop that came too early to wake us.
    std::lock_guard<std::mutex> lock(m_mutex);
    ours = !m_bStopping && m_pSocket == socket;
    if (ours) m_bConnected = true;
  }
  if (!ours) {
    logLine(DP_LOG_WARNING, "CtiConnection: Connect cancelled after connect!");
    connectFailed();
    return;
  }
  if (listener != nullptr) listener->onConnected();

  std::string message;
  for (;;) {
    message.assign(kHeaderLength, '\0');
    if (readFully(socket.get(), &message[0], kHeaderLength) <= 0) {
      logLine(DP_LOG_WARNING, "CtiConnection: CTI connection has shut down unexpectedly");
      break;
    }
    int body = Message::getPduSize(&message);
    if (body > kMaxBodyBytes) {
      dp_log(DP_LOG_ERROR, " CtiConnection: message body of %d bytes refused (limit %d), dropping the connection",
             body, kMaxBodyBytes);
      break;
    }
    if (body > 0) {
      message.resize(kHeaderLength + static_cast<size_t>(body));
      if (readFully(socket.get(), &message[kHeaderLength], body) <= 0) {
        logLine(DP_LOG_WARNING, "CtiConnection: CTI connection has shut down unexpectedly");
        break;
      }
    }
    int pduNum = Message::getPduNum(&message);
    raiseMessageReceived(pduNum, message);
    if (pduNum == quoz::PROVIDER_CLOSE_RESPONSE || pduNum == quoz::PROVIDER_CLOSED_EVENT) {
      logLine(DP_LOG_DEBUG, "CtiConnection: received CLOSE event from CTI");
      break;
    }
  }
  if (!socket->disconnect()) logLine(DP_LOG_ERROR, "CtiConnection: Socket disconnect failed!");
  m_bConnected = false;
  if (listener != nullptr) listener->onDisconnected(m_bStopping);
  m_bRunning = false;
}
