/*
 * Watches the kernel's routing socket for changes and answers questions about local addresses and
 * the default gateway. start() opens the socket and a wake pipe and runs run() on a thread; run()
 * sorts what it receives into event kinds for dispatch(), while power events arrive through
 * dispatchPower() on the power watch's thread. stop() sets stopping_ and writes to the pipe so
 * that a blocked poll returns. The address questions open sockets of their own and do not depend
 * on the thread. lifeMutex_ guards starting and stopping, mutex_ the observer lists and the port.
 */
#include "platform/sysmon/NetlinkSystemMonitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/logging/NUVLog.h"

namespace NUVSystemMonitor {

namespace {

NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.sysmon");
  return logger;
}

// Closes a descriptor when it leaves scope.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

std::mutex instanceMutex;
// Set by setInstance() and takes precedence. netlinkInstance is kept beside it, so clearing this
// one leads back to a monitor made earlier.
std::shared_ptr<SystemMonitor> instance;
std::shared_ptr<NetlinkSystemMonitor> netlinkInstance;

}  // namespace

std::shared_ptr<SystemMonitor> SystemMonitorFactory::getInstance() {
  std::lock_guard<std::mutex> lock(instanceMutex);
  if (instance) return instance;
  // The one rtnetlink monitor of the process; a stopped one starts again for its next user.
  if (!netlinkInstance) netlinkInstance = std::make_shared<NetlinkSystemMonitor>();
  // After a failed start the object is returned all the same, and the next getInstance() tries
  // again.
  netlinkInstance->start();
  return netlinkInstance;
}

void SystemMonitorFactory::setInstance(std::shared_ptr<SystemMonitor> monitor) {
  std::lock_guard<std::mutex> lock(instanceMutex);
  instance = std::move(monitor);
}

NetlinkSystemMonitor::NetlinkSystemMonitor() = default;

NetlinkSystemMonitor::~NetlinkSystemMonitor() { stop(true); }

bool NetlinkSystemMonitor::start() {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  if (thread_.joinable() && !stopping_) return true;
  // A stop that did not wait left the thread unjoined and the descriptors open; both must be
  // cleared before new ones replace them.
  if (thread_.joinable()) {
    thread_.join();
    closeDescriptors();
  }
  socket_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (socket_ < 0) {
    NUV_LOG(log(), NUVLogLevel_Error, std::string("netlink socket: ") + std::strerror(errno));
    return false;
  }
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                    RTMGRP_IPV6_ROUTE;
  // If bind fails, pipe2 is not tried, so errno belongs to the call that failed and wakePipe_
  // keeps its -1 values.
  if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      pipe2(wakePipe_, O_CLOEXEC) != 0) {
    NUV_LOG(log(), NUVLogLevel_Error, std::string("netlink bind: ") + std::strerror(errno));
    close(socket_);
    socket_ = -1;
    return false;
  }
  // Cleared before the thread exists, since run() leaves its loop once it sees the flag set.
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  // Built once and reused across restarts. Its start() returns at once when its thread is still
  // running, as after stop(false), and its failure does not fail this start.
  if (!power_) {
    const char* address = std::getenv("SPROCALL_POWER_BUS_ADDRESS");
    power_.reset(new LogindPowerWatch([this](int type) { dispatchPower(type); },
                                      address ? address : ""));
  }
  power_->start();
  return true;
}

// Runs after the thread is joined, because run() polls these numbers and the kernel could give a
// closed one to another open. The -1 makes a repeated call do nothing.
void NetlinkSystemMonitor::closeDescriptors() {
  for (int* fd : {&socket_, &wakePipe_[0], &wakePipe_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void NetlinkSystemMonitor::stop(bool wait) {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  stopping_ = true;
  if (power_ && wait) power_->stop();
  // The byte's value is not looked at. Nothing drains the pipe, so a stop requested before run()
  // reaches poll still ends the thread.
  if (wakePipe_[1] >= 0) {
    const char byte = 1;
    (void)!write(wakePipe_[1], &byte, 1);
  }
  // Returning here keeps thread_ joinable and the descriptors open; the next start() or a waiting
  // stop() from another thread cleans up. The monitor's own thread takes this path even with wait,
  // as it cannot join itself.
  if (!wait || !thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
  thread_.join();
  closeDescriptors();
}

void NetlinkSystemMonitor::addNetworkEventObserver(std::weak_ptr<NetworkEventObserver> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  networkObservers_.push_back(std::move(observer));
}

void NetlinkSystemMonitor::addPowerEventObserver(std::weak_ptr<PowerEventObserver> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  powerObservers_.push_back(std::move(observer));
}

// Copies the living observers under the lock and calls them after releasing it, so an observer may
// add another from its callback without deadlock. The shared_ptr copies keep them alive for the
// round, expired entries are erased on the way, and a stop between two calls ends the round.
void NetlinkSystemMonitor::dispatch(NetworkEventTypeEnum::NetworkEventType type) {
  std::vector<std::shared_ptr<NetworkEventObserver>> live;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = networkObservers_.begin(); it != networkObservers_.end();) {
      if (auto observer = it->lock()) {
        live.push_back(observer);
        ++it;
      } else {
        it = networkObservers_.erase(it);
      }
    }
  }
  for (auto& observer : live) {
    if (stopping_) return;
    observer->onNetworkEvent(type);
  }
}

// Same scheme as dispatch(), but on the power watch's thread, so a power callback can overlap a
// network one.
void NetlinkSystemMonitor::dispatchPower(int type) {
  std::vector<std::shared_ptr<PowerEventObserver>> live;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = powerObservers_.begin(); it != powerObservers_.end();) {
      if (auto observer = it->lock()) {
        live.push_back(observer);
        ++it;
      } else {
        it = powerObservers_.erase(it);
      }
    }
  }
  for (auto& observer : live) {
    if (stopping_) return;
    observer->onPowerEvent(static_cast<PowerEventTypeEnum::PowerEventType>(type));
  }
}

void NetlinkSystemMonitor::run() {
  pthread_setname_np(pthread_self(), "sysmon-netlink");
  alignas(nlmsghdr) char buffer[16384];
  while (!stopping_) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      NUV_LOG(log(), NUVLogLevel_Error, std::string("netlink poll: ") + std::strerror(errno));
      return;
    }
    if (stopping_ || (fds[1].revents & POLLIN)) return;
    const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0) {
      // ENOBUFS: the kernel dropped notifications; something changed, so say so.
      if (errno == ENOBUFS) dispatch(NetworkEventTypeEnum::eLinkChanged);
      continue;
    }
    // One event per kind and datagram: a burst of address lines is one change to the listener.
    bool seen[4] = {false, false, false, false};
    int remaining = static_cast<int>(n);
    for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, remaining);
         h = NLMSG_NEXT(h, remaining)) {
      switch (h->nlmsg_type) {
        case RTM_NEWLINK: case RTM_DELLINK: seen[1] = true; break;
        case RTM_NEWADDR: case RTM_DELADDR: seen[2] = true; break;
        case RTM_NEWROUTE: case RTM_DELROUTE: seen[3] = true; break;
        default: break;
      }
    }
    // The index is the event number, and slot 0 stays unused. Two RTM_NEWADDR and then one
    // RTM_NEWLINK in a datagram give event 1, then 2: numeric order, not arrival order.
    for (int type = 1; type <= 3; ++type)
      if (seen[type]) dispatch(static_cast<NetworkEventTypeEnum::NetworkEventType>(type));
  }
}

// Keeps the port and ignores the address, which getLocalAddressFor() takes as its own argument.
void NetlinkSystemMonitor::setRemoteAddress(const std::string&, int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  port_ = port;
}

std::string NetlinkSystemMonitor::getLocalAddressFor(const std::string& remoteAddress) {
  int port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    port = port_;
  }
  // A server entry may carry a port ("host:6970"); only the host part is looked up.
  std::string host = remoteAddress;
  // "[::1]:6970" has its closing bracket at index 4, so substr(1, 3) gives "::1". A bare "::1" has
  // two colons and stays whole instead of being cut as host and port.
  if (!host.empty() && host.front() == '[') {
    host = host.substr(1, host.find(']') - 1);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    host = host.substr(0, host.find(':'));
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return std::string();
  std::string local;
  for (addrinfo* ai = found; ai && local.empty(); ai = ai->ai_next) {
    Fd fd(socket(ai->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // Connecting a datagram socket makes the kernel choose a route and source address, which
    // getsockname then reads. A candidate without a route fails here and the next is tried.
    if (fd.fd < 0 || connect(fd.fd, ai->ai_addr, ai->ai_addrlen) != 0) continue;
    sockaddr_storage name{};
    socklen_t length = sizeof name;
    if (getsockname(fd.fd, reinterpret_cast<sockaddr*>(&name), &length) != 0) continue;
    char text[INET6_ADDRSTRLEN] = "";
    const void* address = name.ss_family == AF_INET
        ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&name)->sin_addr)
        : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&name)->sin6_addr);
    if (inet_ntop(name.ss_family, address, text, sizeof text)) local = text;
  }
  freeaddrinfo(found);
  return local;
}

int NetlinkSystemMonitor::getGateway(std::string& gateway, std::string& interfaceName) {
  gateway.clear();
  interfaceName.clear();
  Fd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (fd.fd < 0) return -1;
  struct {
    nlmsghdr header;
    rtmsg route;
  } request{};
  request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.route.rtm_family = AF_INET;
  request.route.rtm_table = RT_TABLE_MAIN;
  if (send(fd.fd, &request, request.header.nlmsg_len, 0) < 0) return -1;

  alignas(nlmsghdr) char buffer[16384];
  // A dump can span several datagrams, and NLMSG_DONE ends it.
  for (;;) {
    const ssize_t n = recv(fd.fd, buffer, sizeof buffer, 0);
    if (n <= 0) return gateway.empty() ? -1 : 0;
    int remaining = static_cast<int>(n);
    for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, remaining);
         h = NLMSG_NEXT(h, remaining)) {
      if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR)
        return gateway.empty() ? -1 : 0;
      if (h->nlmsg_type != RTM_NEWROUTE || h->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) continue;
      auto* route = static_cast<rtmsg*>(NLMSG_DATA(h));
      // A destination prefix length of 0 marks a default route. Once a gateway is found, later
      // routes are skipped while reading goes on to the end of the dump.
      if (route->rtm_table != RT_TABLE_MAIN || route->rtm_dst_len != 0 || !gateway.empty())
        continue;
      int attributesLength = static_cast<int>(RTM_PAYLOAD(h));
      std::string via;
      int index = 0;
      for (auto* a = RTM_RTA(route); RTA_OK(a, attributesLength); a = RTA_NEXT(a, attributesLength)) {
        if (a->rta_type == RTA_GATEWAY && RTA_PAYLOAD(a) == 4) {
          char text[INET_ADDRSTRLEN] = "";
          if (inet_ntop(AF_INET, RTA_DATA(a), text, sizeof text)) via = text;
        } else if (a->rta_type == RTA_OIF && RTA_PAYLOAD(a) == sizeof(int)) {
          std::memcpy(&index, RTA_DATA(a), sizeof index);
        }
      }
      // A default route straight onto an interface has no gateway attribute; skipping it lets a
      // later one count.
      if (via.empty()) continue;
      gateway = via;
      char name[IF_NAMESIZE] = "";
      if (index > 0 && if_indextoname(static_cast<unsigned>(index), name)) interfaceName = name;
    }
  }
}

}  // namespace NUVSystemMonitor
