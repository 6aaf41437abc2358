#pragma once
// Port allocation: PortRange walks the candidate blocks of a range from a random even start,
// wrapping once; PortAllocator numbers requests to the connection layer and routes its
// asynchronous port notifications to the waiting ConnectionGroupImpl.
//
// Threading: requests on callers' threads, notifications on the connection thread. Lock order:
// the allocator's mutex before a group's mutex.

#include <map>
#include <string>
#include <vector>

#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/Mutex.h"
#include "platform/mediaengine/ConnectionManager.h"

namespace NUV {
namespace media {
namespace rtp {

class PortRange {
 public:
  PortRange(unsigned portsPerBlock, unsigned start, unsigned end);
  unsigned getStart() const { return rangeStart_; }
  unsigned getEnd() const { return rangeEnd_; }
  bool isBigEnough() const { return bigEnough_; }
  /// The next block [first, last]; false when every block has been offered once.
  bool moveToNextRange(unsigned* first, unsigned* last);
  /// The next block starts at the first even port above `port`.
  void movePastFailure(unsigned port);
  unsigned firstBlockStart() const { return firstBlockStart_; }
  unsigned lastBlockStart() const { return lastBlockStart_; }
  /// Tests choose the random start.
  static void setRandomSourceForTests(unsigned (*source)(unsigned low, unsigned high));

 private:
  unsigned portsPerBlock_;
  unsigned rangeStart_;
  unsigned rangeEnd_;
  bool bigEnough_ = false;
  unsigned lastBlockStart_ = 0;
  unsigned firstBlockStart_ = 0;
  unsigned nextBlockStart_ = 0;
  bool wrapped_ = false;
};

class ConnectionGroupImpl : public ConnectionGroup {
 public:
  ConnectionGroupImpl(RefPtr<Zel::ConnectionManager> connectionManager, int allocationId);
  ~ConnectionGroupImpl() override;
  void on_port_allocated(int port, int connId, const std::string& localAddress, const std::string& relayAddress,
                         const std::string& reflexiveAddress, bool complete);
  /// Waits (to the deadline, whatever wakes it) for the completing notification.
  bool waitForReady(long timeoutMs);
  unsigned getNumConnections() override { return static_cast<unsigned>(connections_.size()); }
  SharedPtr<Connection> getConnection(unsigned index) override;
  std::vector<SharedPtr<Connection>> getConnections() override { return connections_; }
  int getAllocationId() const { return allocationId_; }

 private:
  RefPtr<Zel::ConnectionManager> connectionManager_;
  std::vector<SharedPtr<Connection>> connections_;
  int allocationId_;
  bool pending_ = true;
  bool failed_ = false;
  Mutex mutex_;
  Condition ready_;
};

class PortAllocator : public Zel::ConnectionListenerBase {
 public:
  explicit PortAllocator(RefPtr<Zel::ConnectionManager> connectionManager);
  SharedPtr<ConnectionGroupImpl> allocateConnectionGroup(int portsNeeded, int portStart, int portEnd);
  void on_port_allocated(int allocationId, int port, int connId, const std::string& localAddress,
                         const std::string& relayAddress, const std::string& reflexiveAddress, bool complete) override;
  void waitForNoPendingConnections();
  /// Returns once a notification being delivered has finished: the notifying thread holds a
  /// reference to the group until then, so a caller that drops the group afterwards gives its
  /// ports back at once.
  void waitForNotificationInFlight();
  static bool IsPortAvailable(unsigned short port);
  size_t pendingCount();

 private:
  Condition allocationDone_;
  RefPtr<Zel::ConnectionManager> connectionManager_;
  std::map<int, SharedPtr<ConnectionGroupImpl>> pendingAllocations_;
  Mutex mutex_;
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
