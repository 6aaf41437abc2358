#pragma once
// Connections of the media layer: real UDP sockets, allocated in blocks of contiguous ports.
//
// Zel::ConnectionManager is the interface the layer and the program use; Zoka::ConnectionManager
// is the implementation over POSIX sockets. One thread of its own ("mavo-conn") binds ports,
// reports them asynchronously to the requester's listener (one notification per port, the last
// one marked complete; a port that cannot be bound is reported as -1), receives datagrams and
// hands them to the data handlers registered for the connection.
//
// ICE is a stand-in: the program never uses ICE, so instances only gather host candidates from
// the media lines given to them and conclude at once on the first remote host candidate (or the
// local one when none was given).
//
// Threading: every operation may be called from any thread. Notifications and recv_data run on
// the manager's thread, never with its lock held. remove_data_handler waits until a call of
// that handler that is in flight has returned (unless called from inside one).

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/mediaengine/Buffer.h"

namespace Zel {

class ConnectionListener : public virtual vry::ObjectBase {
 public:
  virtual void on_port_allocated(int allocationId, int port, int connId, const std::string& localAddress,
                                 const std::string& relayAddress, const std::string& reflexiveAddress,
                                 bool complete) = 0;
};
class ConnectionListenerBase : public ConnectionListener {};

class ConnectionManagerDataHandler : public virtual vry::ObjectBase {
 public:
  virtual void recv_data(int connId, void* data, unsigned length) = 0;
};
class ConnectionManagerDataHandlerBase : public ConnectionManagerDataHandler {};

typedef void (*IceConclusionCallback)(void* data, int status);

class ConnectionManager : public vry::ObjectBase {
 public:
  virtual int next_allocation_id() = 0;
  virtual void allocate_ports(int allocationId, int portsNeeded, int portStart, int portEnd,
                              RefPtr<ConnectionListener> listener) = 0;
  virtual void free_ports(int allocationId) = 0;
  virtual void free_one_port(int allocationId, int connId) = 0;
  virtual void cancel_allocation(int allocationId) = 0;
  virtual bool bind_conn_to_remote(int connId, const std::string& address, int port) = 0;
  /// Sends one media packet; every packet the pipelines send passes here.
  virtual void send_data(int connId, RefPtr<Buffer> buffer) = 0;
  /// Sends raw bytes (the program's own use of a connection).
  virtual void send_data(int connId, const void* data, unsigned length) = 0;
  virtual bool set_tos(int connId, int tos) = 0;
  virtual void configure(const std::string& localIP, const std::string& turnServerIP,
                         const std::string& third, const std::string& fourth, bool enableIce) = 0;
  virtual void add_data_handler(int connId, RefPtr<ConnectionManagerDataHandler> handler) = 0;
  virtual void remove_data_handler(int connId, RefPtr<ConnectionManagerDataHandler> handler) = 0;
  virtual void remove_listener(int allocationId) = 0;
  virtual int get_local_port(int connId) = 0;

  // ICE stand-in.
  virtual int ice_AllocateInstance(void* data, IceConclusionCallback callback) = 0;
  virtual bool ice_AddLocalMedialineAttributes(int instance, int mediaLine, bool rtp, const std::string& local,
                                               const std::string& reflexive, const std::string& relay) = 0;
  virtual bool ice_AddingLocalMedialinesCompleted(int instance) = 0;
  virtual void ice_SetRemoteSdp(int instance, const std::string& sdp) = 0;
  virtual int ice_SetRemoteMedialineUfragAndPassword(int instance, const std::string& first,
                                                     const std::string& second, const std::string& third) = 0;
  virtual bool ice_AddRemoteMedialineAttributeLine(int instance, int mediaLine, const std::string& line) = 0;
  virtual bool ice_AddingRemoteMedialinesCompleted(int instance) = 0;
  virtual std::vector<std::string> ice_GetAllCandidatesForMedialine(int instance, int mediaLine) = 0;
  virtual void ice_GetConclusion(int instance, int mediaLine, std::string& rtpAddress, int& rtpPort,
                                 std::string& rtcpAddress, int& rtcpPort) = 0;
  virtual void ice_Free(int instance) = 0;
};

}  // namespace Zel

namespace Zoka {

class ConnectionManager : public Zel::ConnectionManager {
 public:
  /// The process-wide manager: made on first use, shared (use count) until destroy() is
  /// called as often as create().
  static RefPtr<ConnectionManager> create();
  static void destroy();
  static RefPtr<ConnectionManager> global_instance;
  static int global_instance_use_count;
  static std::mutex global_mutex;

  ConnectionManager();
  ~ConnectionManager() override;

  int next_allocation_id() override;
  void allocate_ports(int allocationId, int portsNeeded, int portStart, int portEnd,
                      RefPtr<Zel::ConnectionListener> listener) override;
  void free_ports(int allocationId) override;
  void free_one_port(int allocationId, int connId) override;
  void cancel_allocation(int allocationId) override;
  bool bind_conn_to_remote(int connId, const std::string& address, int port) override;
  void send_data(int connId, RefPtr<Zel::Buffer> buffer) override;
  void send_data(int connId, const void* data, unsigned length) override;
  bool set_tos(int connId, int tos) override;
  void configure(const std::string& localIP, const std::string& turnServerIP, const std::string& third,
                 const std::string& fourth, bool enableIce) override;
  void add_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) override;
  void remove_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) override;
  void remove_listener(int allocationId) override;
  int get_local_port(int connId) override;

  int ice_AllocateInstance(void* data, Zel::IceConclusionCallback callback) override;
  bool ice_AddLocalMedialineAttributes(int instance, int mediaLine, bool rtp, const std::string& local,
                                       const std::string& reflexive, const std::string& relay) override;
  bool ice_AddingLocalMedialinesCompleted(int instance) override;
  void ice_SetRemoteSdp(int instance, const std::string& sdp) override;
  int ice_SetRemoteMedialineUfragAndPassword(int instance, const std::string& first, const std::string& second,
                                             const std::string& third) override;
  bool ice_AddRemoteMedialineAttributeLine(int instance, int mediaLine, const std::string& line) override;
  bool ice_AddingRemoteMedialinesCompleted(int instance) override;
  std::vector<std::string> ice_GetAllCandidatesForMedialine(int instance, int mediaLine) override;
  void ice_GetConclusion(int instance, int mediaLine, std::string& rtpAddress, int& rtpPort,
                         std::string& rtcpAddress, int& rtcpPort) override;
  void ice_Free(int instance) override;

  /// Stops the thread and closes every socket (destroy() does this for the global one).
  void shutdown();
  /// Datagrams received and dropped for lack of a handler (tests, logs).
  unsigned long dropped_without_handler() const { return droppedNoHandler_; }

 private:
  struct Conn {
    int fd = -1;
    int allocationId = 0;
    int port = 0;
    std::string localAddress;
    sockaddr_storage remote{};
    socklen_t remoteLen = 0;
    std::vector<RefPtr<Zel::ConnectionManagerDataHandler>> handlers;
    int inFlight = 0;
  };
  struct IceLine {
    std::string rtpLocal, rtcpLocal;
    std::vector<std::string> remoteCandidates;
  };
  struct IceInstance {
    void* data = nullptr;
    Zel::IceConclusionCallback callback = nullptr;
    std::map<int, IceLine> lines;
  };

  void post(std::function<void()> task);
  void run();
  void doAllocate(int allocationId, int portsNeeded, int portStart, RefPtr<Zel::ConnectionListener> listener);
  void closeConnLocked(std::map<int, Conn>::iterator it);

  std::atomic<int> nextAllocationId_{1};
  std::atomic<unsigned long> droppedNoHandler_{0};
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::map<int, Conn> conns_;
  std::map<int, RefPtr<Zel::ConnectionListener>> listeners_;
  std::vector<int> toClose_;
  std::vector<std::function<void()>> tasks_;
  std::string localIP_;
  int nextConnId_ = 1;
  int nextIce_ = 1;
  std::map<int, IceInstance> ice_;
  int wakeFd_ = -1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace Zoka
