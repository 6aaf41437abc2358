/*
 * Runs a one-client-at-a-time server on its own thread, which sleeps in poll on a socket and on a
 * wake pipe. Incoming bytes are gathered, cut into messages, recorded under mutex_ and then passed
 * to the script with no lock held, so the script may send or read the record. Test threads wait on
 * changed_ for the record and the connection count. The client descriptor and writes to it have a
 * separate lock, writeMutex_.
 */
#include "cti/tests/sim/CtiServerSimulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "cti/protocolelement/Message.h"

namespace ctisim {

namespace {

constexpr unsigned short kPort = 2748;

// Reads a little-endian word, or 0 when fewer than four bytes remain. Going through uint8_t keeps
// a byte of 0x80 or more from being sign-extended over the higher bits.
uint32_t word(const std::string& b, size_t at) {
  if (b.size() < at + 4) return 0;
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    ssize_t put = ::send(fd, data, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

// The fixed words start after the 32-byte header; a message shorter than 36 bytes gives 0.
int sequenceOf(const std::string& bytes) { return static_cast<int32_t>(word(bytes, 32)); }

CtiServerSimulator::CtiServerSimulator() {
  // A loopback address of its own per simulator: the pid spreads parallel test processes,
  // a counter the simulators of one process; taken addresses are skipped.
  static std::atomic<unsigned> counter{0};
  unsigned base = (static_cast<unsigned>(getpid()) * 7919u) % 60000u;
  for (int attempt = 0; attempt < 200 && listenFd_ < 0; ++attempt) {
    unsigned n = base + counter.fetch_add(1) * 13u + static_cast<unsigned>(attempt);
    // Keeps the third octet in 10 to 249 and the fourth in 1 to 250: n = 1000 gives 127.200.14.1.
    unsigned b = 10 + (n / 250) % 240, c = 1 + n % 250;
    std::string addr = "127.200." + std::to_string(b) + "." + std::to_string(c);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    int one = 1;
    // Lets bind succeed while connections of an earlier run on this address are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(kPort);
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(fd, 4) == 0) {
      listenFd_ = fd;
      address_ = addr;
    } else {
      ::close(fd);
    }
  }
  if (listenFd_ < 0) return;
  // The pipe must exist before the thread starts, because both of the thread's poll loops watch
  // its read end.
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this] { run(); });
}

CtiServerSimulator::~CtiServerSimulator() {
  // Joins the thread first, so that no poll or accept is using the descriptors closed below.
  shutdown();
  if (listenFd_ >= 0) ::close(listenFd_);
  for (int fd : wakeFds_)
    if (fd >= 0) ::close(fd);
}

// The wake byte is never read, so the pipe stays readable and ends whichever poll loop the thread
// is in or enters next. This must not be called from the script or onAccept, since the thread
// would then join itself.
void CtiServerSimulator::shutdown() {
  stop_ = true;
  if (wakeFds_[1] >= 0) {
    char c = 0;
    (void)!::write(wakeFds_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  dropClient();
}

void CtiServerSimulator::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

void CtiServerSimulator::setOnAccept(std::function<void(CtiServerSimulator&, int)> onAccept) {
  std::lock_guard<std::mutex> lock(mutex_);
  onAccept_ = std::move(onAccept);
}

bool CtiServerSimulator::send(Message& message, uint32_t version) {
  // The version has to be set before encoding, which puts the message into bytes.
  message.setProtoVersion(version);
  std::string bytes;
  Message::encode(message, bytes);
  return sendRaw(bytes);
}

bool CtiServerSimulator::sendRaw(const std::string& bytes) {
  // Held for the whole write, so messages sent by the script and by a test thread cannot
  // interleave.
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (clientFd_ < 0) return false;
  return writeAll(clientFd_, bytes.data(), bytes.size());
}

// Only shuts the socket down; the server thread's recv then returns and run() closes the
// descriptor. Closing it here could let its number be reused while that thread still polls it.
void CtiServerSimulator::dropClient() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
}

bool CtiServerSimulator::clientConnected() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  return clientFd_ >= 0;
}

std::vector<Received> CtiServerSimulator::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<Received> CtiServerSimulator::receivedOf(int pdu) {
  std::vector<Received> out;
  for (const Received& r : received())
    if (r.pdu == pdu) out.push_back(r);
  return out;
}

// `pred` runs with mutex_ held, so it must use the vector it is given and not call received() or
// receivedOf(), which take the same lock.
bool CtiServerSimulator::waitFor(const std::function<bool(const std::vector<Received>&)>& pred, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(received_); });
}

// Counts over the whole record, so messages from earlier connections count towards n.
bool CtiServerSimulator::waitForPdu(int pdu, size_t n, int ms) {
  return waitFor(
      [pdu, n](const std::vector<Received>& all) {
        size_t count = 0;
        for (const Received& r : all)
          if (r.pdu == pdu) ++count;
        return count >= n;
      },
      ms);
}

bool CtiServerSimulator::waitForConnections(int n, int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return connections_.load() >= n; });
}

// Polls every 5 ms because clientFd_ is guarded by writeMutex_, not by the mutex that changed_
// waits with.
bool CtiServerSimulator::waitForClientGone(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!clientConnected()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void CtiServerSimulator::run() {
  while (!stop_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    if (refuse_) {
      ::close(fd);
      // A refused connection still takes a number, but onAccept is not called for it. Taking
      // mutex_ before notifying keeps a waiter from missing the change between its check and its
      // sleep.
      ++connections_;
      std::lock_guard<std::mutex> lock(mutex_);
      changed_.notify_all();
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(writeMutex_);
      clientFd_ = fd;
    }
    // Counted once the client can be written to, so that waitForConnections means "ready".
    int connection = ++connections_;
    std::function<void(CtiServerSimulator&, int)> onAccept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      onAccept = onAccept_;
      changed_.notify_all();
    }
    // Called on a copy with no lock held, and before anything is read from the client, so it may
    // send first.
    if (onAccept) onAccept(*this, connection);
    handleClient(fd, connection);
    {
      // Closing and resetting under the write lock keeps a sender from writing to a closed or
      // reused descriptor.
      std::lock_guard<std::mutex> lock(writeMutex_);
      ::close(clientFd_);
      clientFd_ = -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }
}

void CtiServerSimulator::handleClient(int fd, int connection) {
  // Belongs to this connection, so half a message left by a dropped client cannot run into the
  // next client's data.
  std::string buffer;
  char chunk[4096];
  while (!stop_) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    buffer.append(chunk, static_cast<size_t>(got));
    for (;;) {
      if (buffer.size() < 32) break;
      // The first word counts the bytes after the first 8: a value of 28 means 36 bytes, the
      // header and one fixed word. Smaller totals are raised to 32 so that the header fields are
      // present and each pass consumes something.
      size_t total = static_cast<size_t>(word(buffer, 0)) + 8;
      if (total < 32) total = 32;
      if (buffer.size() < total) break;
      Received r;
      r.bytes = buffer.substr(0, total);
      buffer.erase(0, total);
      r.pdu = static_cast<int>(word(r.bytes, 16));
      r.version = word(r.bytes, 12);
      r.sequenceNumber = sequenceOf(r.bytes);
      r.connection = connection;
      Script script;
      {
        // The message is recorded before the script runs, so a test woken by waitForPdu may go on
        // before the script has answered.
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(r);
        script = script_;
        changed_.notify_all();
      }
      if (script) script(*this, r);
    }
  }
}

}  // namespace ctisim
