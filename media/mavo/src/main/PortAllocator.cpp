/*
 * Obtains local ports through the connection manager and tracks each request until its last
 * notification. PortAllocator files a group under an allocation id, asks the manager for ports and
 * returns the group at once; notifications come back by id and are passed to the group, where
 * waitForReady blocks until the set is complete. PortRange works apart from that: it picks a
 * random even start in a range and steps through blocks, wrapping once. The allocator's mutex is
 * taken before a group's, and that order has to be kept.
 */
#include "media/mavo/src/main/PortAllocator.h"

#include <gio/gio.h>

#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/ConnectionFactory";

// The upper bound is exclusive, as in g_random_int_range, which is why the constructor passes
// lastBlockStart_ + 1.
unsigned glibRandom(unsigned low, unsigned high) {
  return static_cast<unsigned>(g_random_int_range(static_cast<gint32>(low), static_cast<gint32>(high)));
}
unsigned (*gRandom)(unsigned, unsigned) = glibRandom;
}  // namespace

void PortRange::setRandomSourceForTests(unsigned (*source)(unsigned, unsigned)) {
  gRandom = source ? source : glibRandom;
}

PortRange::PortRange(unsigned portsPerBlock, unsigned start, unsigned end)
    : portsPerBlock_(portsPerBlock), rangeStart_(start), rangeEnd_(end) {
  // Blocks start on even ports, so an odd start moves up: 5001 becomes 5002.
  if (rangeStart_ & 1u) {
    rangeStart_ += 1;
    MAVO_DEBUG("Start port used will be %d.", rangeStart_);
  }
  // With the end below the start the unsigned difference wraps to a large number, so the second
  // test is needed too. Leaving here skips setting bigEnough_ and the block positions.
  if (rangeEnd_ - rangeStart_ + 1 < portsPerBlock_ || rangeEnd_ < rangeStart_ || portsPerBlock_ == 0) return;
  // For 4 ports per block in 5000-5009 the last start is 5006. The random pick is rounded down to
  // even, so 5003 becomes 5002.
  lastBlockStart_ = (rangeEnd_ - portsPerBlock_ + 1) & ~1u;
  firstBlockStart_ = gRandom(rangeStart_, lastBlockStart_ + 1) & ~1u;
  nextBlockStart_ = firstBlockStart_;
  bigEnough_ = true;
}

// Walks from the random start to the end of the range, then once from its beginning up to the
// first block. With 4 ports in 5000-5009 and a first start of 5002 it yields 5002-5005, 5006-5009
// and 5000-5003; the next start, 5004, is not below 5002, so the result is false and the outputs
// are not to be used.
bool PortRange::moveToNextRange(unsigned* first, unsigned* last) {
  if (nextBlockStart_ > lastBlockStart_) {
    if (wrapped_) return false;
    nextBlockStart_ = rangeStart_;
    wrapped_ = true;
  }
  *first = nextBlockStart_;
  nextBlockStart_ += portsPerBlock_;
  *last = nextBlockStart_ - 1;
  return !(wrapped_ && *first >= firstBlockStart_);
}

// The next block starts at the first even port above the failed one: both 5002 and 5003 lead to
// 5004.
void PortRange::movePastFailure(unsigned port) { nextBlockStart_ = (port + 2) & ~1u; }

// ---- ConnectionGroupImpl ----

ConnectionGroupImpl::ConnectionGroupImpl(RefPtr<Zel::ConnectionManager> connectionManager, int allocationId)
    : connectionManager_(connectionManager), allocationId_(allocationId) {}

ConnectionGroupImpl::~ConnectionGroupImpl() {
  // The connections were built with the manager, so they are dropped before this reference to it.
  connections_.clear();
  connectionManager_.reset();
}

void ConnectionGroupImpl::on_port_allocated(int port, int connId, const std::string& localAddress,
                                            const std::string& relayAddress, const std::string& reflexiveAddress,
                                            bool complete) {
  MAVO_TRACE(5, nullptr, "allocation_id = %d, conn_id = %d, local = %s:%d, relay = %s, rflx = %s, complete = %s",
             allocationId_, connId, localAddress.c_str(), port, relayAddress.c_str(), reflexiveAddress.c_str(),
             complete ? "true" : "false");
  ScopedLock lock(mutex_);
  connections_.push_back(SharedPtr<Connection>(
      new ConnectionImpl(connectionManager_, allocationId_, connId, localAddress, port, relayAddress, reflexiveAddress)));
  // Ports arrive one call at a time. Waiters are woken only by the completing call, which also
  // checks the ports gathered so far: one negative number fails the whole group.
  if (!complete) return;
  pending_ = false;
  for (auto& c : connections_)
    if (c->getLocalPort() < 0) {
      MAVO_WARN("%d is not a valid port number.", c->getLocalPort());
      failed_ = true;
      break;
    }
  ready_.signal();
}

bool ConnectionGroupImpl::waitForReady(long timeoutMs) {
  MAVO_TRACE(5, nullptr, "Waiting %ld ms for port allocation...", timeoutMs);
  ScopedLock lock(mutex_);
  // Loop to the deadline: a wake-up without the completing notification is not an answer.
  gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeoutMs) * 1000;
  while (pending_) {
    // Rounded down to whole milliseconds, so a rest of 900 microseconds counts as expired. The
    // test below also keeps -1, which would wait without limit, from reaching wait.
    long left = static_cast<long>((deadline - g_get_monotonic_time()) / 1000);
    if (left <= 0) break;
    ready_.wait(mutex_, left);
  }
  // Tests the state and not the result of wait, so a completion that arrives right at the deadline
  // still counts.
  if (pending_) {
    MAVO_ERROR("Port allocation timed out.");
    return false;
  }
  if (failed_) {
    MAVO_ERROR("Port allocation failed, a port could not be allocated.");
    return false;
  }
  return true;
}

// Reads connections_ without mutex_, so it needs a group that is no longer being filled, as after
// waitForReady has returned true. An index past the end gives an empty pointer.
SharedPtr<Connection> ConnectionGroupImpl::getConnection(unsigned index) {
  return index < connections_.size() ? connections_[index] : SharedPtr<Connection>();
}

// ---- PortAllocator ----

PortAllocator::PortAllocator(RefPtr<Zel::ConnectionManager> connectionManager)
    : connectionManager_(connectionManager) {}

SharedPtr<ConnectionGroupImpl> PortAllocator::allocateConnectionGroup(int portsNeeded, int portStart, int portEnd) {
  MAVO_TRACE(5, nullptr, "ports_needed=%d, portStart=%d, portEnd=%d", portsNeeded, portStart, portEnd);
  ScopedLock lock(mutex_);
  int allocationId = connectionManager_->next_allocation_id();
  SharedPtr<ConnectionGroupImpl> group(new ConnectionGroupImpl(connectionManager_, allocationId));
  // Filed before the request goes out, so that its notifications find the group. One arriving on
  // another thread meanwhile waits at mutex_ until this call has ended.
  pendingAllocations_[allocationId] = group;
  MAVO_DEBUG("Requesting allocationId %d for %d ports in the range %d-%d", allocationId, portsNeeded, portStart, portEnd);
  connectionManager_->allocate_ports(allocationId, portsNeeded, portStart, portEnd,
                                     RefPtr<Zel::ConnectionListener>(this));
  MAVO_RETURN_TRACE(5, static_cast<const void*>(group.operator->()), "");
  return group;
}

void PortAllocator::on_port_allocated(int allocationId, int port, int connId, const std::string& localAddress,
                                      const std::string& relayAddress, const std::string& reflexiveAddress,
                                      bool complete) {
  ScopedLock lock(mutex_);
  auto it = pendingAllocations_.find(allocationId);
  if (it == pendingAllocations_.end()) {
    MAVO_ERROR("Discarding allocation notification for port %d on allocation id %d.  Allocation %d is not outstanding.",
               port, allocationId, allocationId);
    return;
  }
  // This reference keeps the group alive once the map entry is erased, even if the requester has
  // let go of it.
  SharedPtr<ConnectionGroupImpl> group = it->second;
  if (complete) {
    pendingAllocations_.erase(it);
    connectionManager_->remove_listener(allocationId);
  }
  group->on_port_allocated(port, connId, localAddress, relayAddress, reflexiveAddress, complete);
  if (complete) allocationDone_.signal();
  // Dropping `group` here, under the lock, gives a given-up request's ports back at once.
}

// on_port_allocated holds mutex_ throughout, so once the lock is obtained here, a notification
// that was already running has finished.
void PortAllocator::waitForNotificationInFlight() { ScopedLock lock(mutex_); }

void PortAllocator::waitForNoPendingConnections() {
  ScopedLock lock(mutex_);
  // Each wake-up uses up one of the ten waits, whether it came from a finished allocation or from
  // the 300 ms limit, so the total is about 3 seconds at most.
  for (int waits = 0; !pendingAllocations_.empty() && waits < 10; ++waits) allocationDone_.wait(mutex_, 300);
  if (!pendingAllocations_.empty()) MAVO_ERROR("Failed to wait for port allocation to finish.");
}

size_t PortAllocator::pendingCount() {
  ScopedLock lock(mutex_);
  return pendingAllocations_.size();
}

// Tests by binding a UDP socket to the port on all IPv4 addresses, without address reuse. The
// socket is closed again before returning, so the answer holds only for that moment; failing to
// create a socket also counts as not available.
bool PortAllocator::IsPortAvailable(unsigned short port) {
  MAVO_TRACE(5, nullptr, "usPort=%d", port);
  GError* error = nullptr;
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_DATAGRAM, G_SOCKET_PROTOCOL_UDP, &error);
  if (!socket) {
    MAVO_ERROR("g_socket_new() returned code %d (%s)", error ? error->code : 0, error ? error->message : "");
    if (error) g_error_free(error);
    return false;
  }
  GInetAddress* any = g_inet_address_new_any(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(any, port);
  bool available = g_socket_bind(socket, address, FALSE, nullptr);
  if (available) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
  g_socket_close(socket, nullptr);
  g_object_unref(address);
  g_object_unref(any);
  g_object_unref(socket);
  MAVO_DEBUG("Port %d is%savailable", port, available ? " " : " NOT ");
  return available;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
