/*
 * Runs UDP sockets from one thread that alternates between queued tasks and poll(). Other threads
 * change the connection table under mutex_, then write to an eventfd so that the thread notices at
 * once. Port allocations and ICE conclusions travel as tasks, while datagrams go from recv() to
 * the connection's handlers, in both cases with the lock released. A freed connection leaves the
 * table immediately, but its socket is closed later by the thread itself. A connection can send
 * only after bind_conn_to_remote has given it a destination.
 */
#include "platform/mediaengine/ConnectionManager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/mediaengine/Logger.h"

namespace Zoka {

RefPtr<ConnectionManager> ConnectionManager::global_instance;
int ConnectionManager::global_instance_use_count = 0;
std::mutex ConnectionManager::global_mutex;

namespace {
// A UDP length field has 16 bits, so a datagram fits whole and recv() does not cut it short.
constexpr size_t kMaxDatagram = 65536;

// Accepts numeric addresses only, so it never waits for a name lookup; bind_conn_to_remote relies
// on this, as it calls here with mutex_ held. On failure `out` and `len` keep their old values.
bool parseAddress(const std::string& address, int port, sockaddr_storage& out, socklen_t& len) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &result) != 0 || !result) return false;
  memcpy(&out, result->ai_addr, result->ai_addrlen);
  len = result->ai_addrlen;
  freeaddrinfo(result);
  return true;
}

// "192.0.2.10:5000" -> address and port; false for anything else.
bool splitHostPort(const std::string& text, std::string& address, int& port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  address = text.substr(0, colon);
  // Text that is not a number becomes port 0, which the return below rejects.
  port = atoi(text.c_str() + colon + 1);
  return !address.empty() && port > 0;
}
}  // namespace

RefPtr<ConnectionManager> ConnectionManager::create() {
  std::lock_guard<std::mutex> lock(global_mutex);
  if (!global_instance) global_instance = RefPtr<ConnectionManager>(new ConnectionManager());
  if (global_instance) ++global_instance_use_count;
  return global_instance;
}

void ConnectionManager::destroy() {
  // Holds the last global reference beyond the locked block, so that shutdown(), which joins the
  // thread, runs without global_mutex. Joining under it would deadlock if a task or handler were
  // calling create() at that moment.
  RefPtr<ConnectionManager> last;
  {
    std::lock_guard<std::mutex> lock(global_mutex);
    if (!global_instance) return;
    if (--global_instance_use_count > 0) return;
    global_instance_use_count = 0;
    last = global_instance;
    global_instance.reset();
  }
  last->shutdown();
}

ConnectionManager::ConnectionManager() {
  // The eventfd must exist before the thread starts, since run() puts it first in its poll list.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  thread_ = std::thread([this] { run(); });
}

ConnectionManager::~ConnectionManager() {
  // Does nothing if shutdown() has already run: stopping_ is set and the thread is no longer
  // joinable.
  shutdown();
  if (wakeFd_ >= 0) close(wakeFd_);
}

void ConnectionManager::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  // Ends a poll() in progress, so the thread sees stopping_ now rather than at the next timeout.
  uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
  if (thread_.joinable()) {
    // A thread cannot join itself, so a call made from a task or handler detaches instead.
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
  // Once the thread is joined nothing polls these sockets, so they are closed directly instead of
  // being queued.
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : conns_)
    if (c.second.fd >= 0) close(c.second.fd);
  conns_.clear();
  for (int fd : toClose_) close(fd);
  toClose_.clear();
  listeners_.clear();
}

void ConnectionManager::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks offered after shutdown has begun are dropped, so the notifications they would have
    // made do not come.
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  // The eventfd keeps its count until it is read, so a wake written before the thread reaches
  // poll() is not lost.
  uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

// Each pass closes queued sockets, takes the pending tasks and lists the descriptors under the
// lock. It then either runs the tasks and starts over, or polls and delivers datagrams.
void ConnectionManager::run() {
  pthread_setname_np(pthread_self(), "mavo-conn");
  std::vector<char> buffer(kMaxDatagram);
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      // Closing before the list is built keeps a listed descriptor number from being closed, and
      // reused by a new socket, between poll() and recv().
      for (int fd : toClose_) close(fd);
      toClose_.clear();
      // The swap lets the tasks run without the lock, which doAllocate takes itself. A task that
      // posts another one adds it to the emptied queue for the next pass.
      tasks.swap(tasks_);
      fds.push_back({wakeFd_, POLLIN, 0});
      for (auto& c : conns_) fds.push_back({c.second.fd, POLLIN, 0});
    }
    for (auto& t : tasks) t();
    // The tasks may have opened or freed connections, so the list is rebuilt before it is polled.
    if (!tasks.empty()) continue;
    if (poll(fds.data(), fds.size(), 500) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      // Reading resets the count to zero; otherwise every later poll() would return at once.
      uint64_t n;
      (void)!read(wakeFd_, &n, sizeof n);
    }
    // Takes one datagram per socket and pass, so a busy connection cannot hold up the others.
    // poll() reports a socket again while data is left in it.
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      // The fd stays open while listed: closes are deferred to the top of this loop.
      ssize_t got = recv(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
      // Only errors are skipped; an empty datagram still reaches the handlers, with length 0.
      if (got < 0) continue;
      int connId = -1;
      std::vector<RefPtr<Zel::ConnectionManagerDataHandler>> handlers;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The connection may have been freed since the list was built. Then no entry has this
        // descriptor, connId stays -1 and the datagram is dropped.
        for (auto& c : conns_)
          if (c.second.fd == fds[i].fd) {
            connId = c.first;
            // The copy holds references, so handlers stay alive and may be added or removed while
            // the calls run unlocked.
            handlers = c.second.handlers;
            // Raised in the same locked block as the copy: remove_data_handler either erases its
            // handler before the copy is made or finds the count above zero and waits.
            c.second.inFlight++;
            break;
          }
      }
      if (connId < 0) continue;
      if (handlers.empty()) droppedNoHandler_++;
      for (auto& h : handlers) h->recv_data(connId, buffer.data(), static_cast<unsigned>(got));
      // Drops the references before the count falls, so a waiter in remove_data_handler does not
      // return while this thread still holds its handler.
      handlers.clear();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Looked up again because a handler may have freed the connection during the call.
        auto it = conns_.find(connId);
        if (it != conns_.end()) it->second.inFlight--;
      }
      idle_.notify_all();
    }
  }
}

int ConnectionManager::next_allocation_id() { return nextAllocationId_++; }

void ConnectionManager::allocate_ports(int allocationId, int portsNeeded, int portStart, int,
                                       RefPtr<Zel::ConnectionListener> listener) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_[allocationId] = listener;
  }
  // Reported from the manager's thread, after this call has returned: the requester holds its
  // own lock while it asks.
  post([this, allocationId, portsNeeded, portStart, listener] {
    doAllocate(allocationId, portsNeeded, portStart, listener);
  });
}

// Tries each port in turn and reports it before going on to the next. For two ports from 5000 with
// 5001 taken, the listener first gets 5000 with a connection id, then port -1 with id -1 and
// complete set. Ports bound before a failure stay open until they are freed.
void ConnectionManager::doAllocate(int allocationId, int portsNeeded, int portStart,
                                   RefPtr<Zel::ConnectionListener> listener) {
  std::string localIP;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty setting means the wildcard address, which binds on all interfaces.
    localIP = localIP_.empty() ? "0.0.0.0" : localIP_;
  }
  for (int i = 0; i < portsNeeded; ++i) {
    int port = portStart + i;
    bool complete = i == portsNeeded - 1;
    sockaddr_storage addr{};
    socklen_t len = 0;
    int fd = -1;
    if (parseAddress(localIP, port, addr, len)) {
      fd = socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP);
      if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        Zel::log(Zel::LOG_LEVEL_DEBUG, "ConnectionManager", "port %d: %s", port, strerror(errno));
        close(fd);
        fd = -1;
      }
    }
    int connId = -1;
    if (fd >= 0) {
      int on = 1;
      setsockopt(fd, IPPROTO_IP, IP_RECVTOS, &on, sizeof on);
      std::lock_guard<std::mutex> lock(mutex_);
      connId = nextConnId_++;
      Conn& c = conns_[connId];
      c.fd = fd;
      c.allocationId = allocationId;
      c.port = port;
      // The wildcard is not an address a peer can send to, so loopback is reported in its place.
      c.localAddress = localIP == "0.0.0.0" ? "127.0.0.1" : localIP;
    }
    // The lock ended with the block above, so the listener may call back into the manager, for
    // example to add a data handler.
    if (listener)
      listener->on_port_allocated(allocationId, fd >= 0 ? port : -1, connId,
                                  localIP == "0.0.0.0" ? "127.0.0.1" : localIP, "", "", complete);
  }
}

// The caller holds mutex_. The id stops working at once, while the socket stays open until the
// manager's thread next reaches the top of its loop.
void ConnectionManager::closeConnLocked(std::map<int, Conn>::iterator it) {
  if (it->second.fd >= 0) toClose_.push_back(it->second.fd);
  conns_.erase(it);
}

void ConnectionManager::free_ports(int allocationId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = conns_.begin(); it != conns_.end();) {
      // Taken first, because erasing the entry invalidates `it`.
      auto next = std::next(it);
      if (it->second.allocationId == allocationId) closeConnLocked(it);
      it = next;
    }
  }
  // Wakes the thread so that the sockets are closed and their ports released promptly, not after
  // the poll timeout.
  uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

void ConnectionManager::free_one_port(int, int connId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = conns_.find(connId);
    if (it != conns_.end()) closeConnLocked(it);
  }
  uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

void ConnectionManager::cancel_allocation(int allocationId) { remove_listener(allocationId); }

bool ConnectionManager::bind_conn_to_remote(int connId, const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(connId);
  if (it == conns_.end()) return false;
  // A successful parse sets remoteLen, which is what lets send_data transmit. A failed one keeps
  // the previous destination.
  return parseAddress(address, port, it->second.remote, it->second.remoteLen);
}

void ConnectionManager::send_data(int connId, RefPtr<Zel::Buffer> buffer) {
  if (buffer) send_data(connId, buffer->get_data(), buffer->get_data_len());
}

void ConnectionManager::send_data(int connId, const void* data, unsigned length) {
  int fd = -1;
  sockaddr_storage remote;
  socklen_t len;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = conns_.find(connId);
    // A zero remoteLen means that no destination was ever bound, so there is nowhere to send.
    if (it == conns_.end() || it->second.remoteLen == 0) return;
    fd = dup(it->second.fd);  // stays valid even if the connection closes meanwhile
    remote = it->second.remote;
    len = it->second.remoteLen;
  }
  if (fd < 0) return;
  // Sent outside the lock and without blocking: when the socket buffer is full the packet is lost
  // rather than the caller delayed.
  sendto(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&remote), len);
  close(fd);
}

bool ConnectionManager::set_tos(int connId, int tos) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(connId);
  if (it == conns_.end()) return false;
  // The option takes the whole TOS byte, with the DSCP in its upper six bits: DSCP 46 has to be
  // passed as 184.
  return setsockopt(it->second.fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos) == 0;
}

void ConnectionManager::configure(const std::string& localIP, const std::string&, const std::string&,
                                  const std::string&, bool) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Read when an allocation runs, so sockets that are already bound keep their address.
  localIP_ = localIP;
}

void ConnectionManager::add_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(connId);
  // Handlers are called in the order they were added. One added twice gets each datagram twice and
  // needs two removals.
  if (it != conns_.end() && handler) it->second.handlers.push_back(handler);
}

void ConnectionManager::remove_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) {
  // Declared before the lock so that it is destroyed after the unlock: if this is the last
  // reference, the handler's destructor runs without mutex_ held.
  RefPtr<Zel::ConnectionManagerDataHandler> removed;
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = conns_.find(connId);
  if (it == conns_.end()) return;
  auto& hs = it->second.handlers;
  for (auto h = hs.begin(); h != hs.end(); ++h)
    if (*h == handler) {
      removed = *h;
      hs.erase(h);
      break;
    }
  // Only this thread lowers inFlight, so waiting here from inside a handler would never end.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  // A datagram being handed over may still be inside the handler; its owner may free what the
  // handler points to as soon as we return.
  idle_.wait(lock, [&] {
    auto c = conns_.find(connId);
    return c == conns_.end() || c->second.inFlight == 0 || stopping_;
  });
}

void ConnectionManager::remove_listener(int allocationId) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(allocationId);
}

int ConnectionManager::get_local_port(int connId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = conns_.find(connId);
  return it == conns_.end() ? -1 : it->second.port;
}

// ---- ICE stand-in ----

int ConnectionManager::ice_AllocateInstance(void* data, Zel::IceConclusionCallback callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  int id = nextIce_++;
  ice_[id].data = data;
  ice_[id].callback = callback;
  return id;
}

bool ConnectionManager::ice_AddLocalMedialineAttributes(int instance, int mediaLine, bool rtp,
                                                        const std::string& local, const std::string&,
                                                        const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ice_.find(instance);
  // An empty local address is refused, so it cannot overwrite one recorded earlier.
  if (it == ice_.end() || local.empty()) return false;
  (rtp ? it->second.lines[mediaLine].rtpLocal : it->second.lines[mediaLine].rtcpLocal) = local;
  return true;
}

bool ConnectionManager::ice_AddingLocalMedialinesCompleted(int instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  return ice_.count(instance) > 0;
}

void ConnectionManager::ice_SetRemoteSdp(int, const std::string&) {}

int ConnectionManager::ice_SetRemoteMedialineUfragAndPassword(int instance, const std::string&,
                                                              const std::string&, const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ice_.find(instance);
  if (it == ice_.end()) return -1;
  int line = 0;
  while (it->second.lines.count(line) && !it->second.lines[line].remoteCandidates.empty()) ++line;
  it->second.lines[line];
  return line;
}

bool ConnectionManager::ice_AddRemoteMedialineAttributeLine(int instance, int mediaLine, const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ice_.find(instance);
  if (it == ice_.end()) return false;
  it->second.lines[mediaLine].remoteCandidates.push_back(line);
  return true;
}

bool ConnectionManager::ice_AddingRemoteMedialinesCompleted(int instance) {
  void* data = nullptr;
  Zel::IceConclusionCallback callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ice_.find(instance);
    if (it == ice_.end()) return false;
    data = it->second.data;
    callback = it->second.callback;
  }
  // Posted rather than called, so the callback runs on the manager's thread without the lock. The
  // manager does not own `data`; the caller keeps it valid until that call has run.
  if (callback) post([callback, data] { callback(data, 0); });
  return true;
}

std::vector<std::string> ConnectionManager::ice_GetAllCandidatesForMedialine(int instance, int mediaLine) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  auto it = ice_.find(instance);
  if (it == ice_.end() || !it->second.lines.count(mediaLine)) return out;
  const IceLine& line = it->second.lines[mediaLine];
  int component = 1;
  for (const std::string* local : {&line.rtpLocal, &line.rtcpLocal}) {
    std::string address;
    int port = 0;
    if (splitHostPort(*local, address, port))
      out.push_back("candidate:1 " + std::to_string(component) + " UDP " +
                    std::to_string(2130706432 - component) + " " + address + " " + std::to_string(port) +
                    " typ host");
    // Counts up even when an address was skipped, so RTCP is component 2 with or without RTP. The
    // priorities come out as 2130706431 for RTP and 2130706430 for RTCP.
    ++component;
  }
  return out;
}

void ConnectionManager::ice_GetConclusion(int instance, int mediaLine, std::string& rtpAddress, int& rtpPort,
                                          std::string& rtcpAddress, int& rtcpPort) {
  std::lock_guard<std::mutex> lock(mutex_);
  rtpAddress.clear();
  rtcpAddress.clear();
  rtpPort = rtcpPort = 0;
  auto it = ice_.find(instance);
  if (it == ice_.end() || !it->second.lines.count(mediaLine)) return;
  const IceLine& line = it->second.lines[mediaLine];
  // "candidate:<foundation> <component> <transport> <priority> <address> <port> typ host"
  for (const std::string& c : line.remoteCandidates) {
    char address[64];
    int component = 0, port = 0;
    // The starred fields are skipped and not counted, so 3 means that component, address and port
    // were all read. The width 63 leaves room for the terminator in `address`. A line for
    // component 2 with port 5001 sets rtcpPort to 5001, unless an earlier line has already filled
    // it.
    if (sscanf(c.c_str(), "%*[^ ] %d %*s %*s %63s %d", &component, address, &port) == 3) {
      if (component == 1 && rtpAddress.empty()) {
        rtpAddress = address;
        rtpPort = port;
      } else if (component == 2 && rtcpAddress.empty()) {
        rtcpAddress = address;
        rtcpPort = port;
      }
    }
  }
  // Each component falls back on its own, so a remote RTP address can be paired with the local
  // RTCP one. If no local address was recorded either, the result stays empty with port 0.
  if (rtpAddress.empty()) splitHostPort(line.rtpLocal, rtpAddress, rtpPort);
  if (rtcpAddress.empty()) splitHostPort(line.rtcpLocal, rtcpAddress, rtcpPort);
}

void ConnectionManager::ice_Free(int instance) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unknown instance is ignored, so freeing twice does no harm.
  ice_.erase(instance);
}

}  // namespace Zoka
