/*
 * Stands in for the connection layer by turning each allocation into queued callbacks that a
 * single worker thread hands to the listener. One mutex guards the queue and most of the records,
 * and it is released while a queued callback runs, so listeners may call back in. Tests choose the
 * answers through the script, set before any allocation, then call drain to wait for the worker
 * and read the records. Late port notifications and datagrams bypass the queue and run on the
 * caller's thread.
 */
#pragma once
// A scriptable connection layer: allocations are answered from the fake's own thread by a script
// (by default every port is granted), with no sockets; every call is recorded.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/mediaengine/ConnectionManager.h"

namespace fakes {

class FakeConnectionManager : public Zel::ConnectionManager {
 public:
  /// What one allocation answers: a port number or -1 per port; `complete` false leaves the
  /// request hanging.
  struct Answer {
    std::vector<int> ports;
    bool complete = true;
  };
  // Runs on the thread that calls allocate_ports, before the mutex is taken, so it may call this
  // object itself.
  std::function<Answer(int allocationId, int portsNeeded, int portStart, int portEnd)> script;

  FakeConnectionManager() : worker_([this] { run(); }) {}
  ~FakeConnectionManager() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    // The worker checks the stop flag before the queue, so callbacks still waiting are dropped; a
    // test that needs them has to drain first.
    worker_.join();
  }

  int next_allocation_id() override { return nextId_++; }
  void allocate_ports(int allocationId, int portsNeeded, int portStart, int portEnd,
                      RefPtr<Zel::ConnectionListener> listener) override {
    Answer answer;
    if (script) {
      answer = script(allocationId, portsNeeded, portStart, portEnd);
    } else {
      // Consecutive ports from the start of the range: start 5000 and two ports give 5000 and
      // 5001. The end of the range is recorded but not enforced.
      for (int i = 0; i < portsNeeded; ++i) answer.ports.push_back(portStart + i);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    requests.push_back({portStart, portEnd});
    listeners_[allocationId] = listener;
    for (size_t i = 0; i < answer.ports.size(); ++i) {
      // Only the final port may carry the completion flag, so two granted ports arrive with false,
      // then true. An answer without ports queues nothing and never completes, whatever its flag
      // says.
      bool last = i + 1 == answer.ports.size() && answer.complete;
      // A refused port uses up no connection id: as a first answer, ports 5000 and -1 give
      // connections 100 and -1.
      int connId = answer.ports[i] >= 0 ? nextConn_++ : -1;
      // Everything is captured by value, because the callback runs after this function has
      // returned.
      queue_.push_back([=] { listener->on_port_allocated(allocationId, answer.ports[i], connId, "127.0.0.1", "", "", last); });
    }
    cv_.notify_all();
  }
  /// Delivers a late notification (for hanging requests).
  void notify(int allocationId, int port, bool complete) {
    RefPtr<Zel::ConnectionListener> listener;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      listener = listeners_[allocationId];
    }
    // Called without the mutex, so the listener may use this object. An unknown allocation id
    // finds an empty listener and is ignored.
    if (listener) listener->on_port_allocated(allocationId, port, port >= 0 ? nextConn_++ : -1, "127.0.0.1", "", "", complete);
  }
  // Returns once the queue is empty and the last callback has finished. It must not be called from
  // such a callback: the worker would wait for itself.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return queue_.empty() && !busy_; });
  }

  void free_ports(int) override {}
  void free_one_port(int allocationId, int connId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    freed.push_back(connId);
  }
  void cancel_allocation(int) override {}
  bool bind_conn_to_remote(int connId, const std::string& address, int port) override {
    std::lock_guard<std::mutex> lock(mutex_);
    bound[connId] = address + ":" + std::to_string(port);
    return true;
  }
  void send_data(int connId, RefPtr<Zel::Buffer>) override { sent++; }
  void send_data(int connId, const void*, unsigned length) override { sent++; }
  bool set_tos(int connId, int tos) override {
    std::lock_guard<std::mutex> lock(mutex_);
    this->tos[connId] = tos;
    return true;
  }
  void configure(const std::string& localIP, const std::string&, const std::string&, const std::string&, bool) override {
    configuredIP = localIP;
  }
  void add_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) override {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers[connId].push_back(handler);
  }
  void remove_data_handler(int connId, RefPtr<Zel::ConnectionManagerDataHandler> handler) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& v = handlers[connId];
    // Removes one registration only, so a handler added twice stays once. The loop must end after
    // the erase, which invalidates the iterator.
    for (auto it = v.begin(); it != v.end(); ++it)
      if (*it == handler) {
        v.erase(it);
        break;
      }
  }
  void remove_listener(int allocationId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    removedListeners.push_back(allocationId);
  }
  int get_local_port(int) override { return -1; }
  /// Hands a datagram to the handlers of a connection, as the connection thread would.
  void deliver(int connId, const std::string& bytes) {
    std::vector<RefPtr<Zel::ConnectionManagerDataHandler>> hs;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Works on a copy, so a handler may add or remove handlers while it is being called without
      // deadlocking or disturbing the loop. The data points into the caller's string and is valid
      // only during the call.
      hs = handlers[connId];
    }
    for (auto& h : hs) h->recv_data(connId, const_cast<char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
  }

  // Keeps the callback for the test to invoke; nothing here calls it. A second instance replaces
  // the stored callback and data, and instance ids count from 1.
  int ice_AllocateInstance(void* data, Zel::IceConclusionCallback cb) override {
    iceData = data;
    iceCallback = cb;
    return ++iceInstances;
  }
  bool ice_AddLocalMedialineAttributes(int, int mediaLine, bool rtp, const std::string& local, const std::string& reflexive,
                                       const std::string& relay) override {
    // One line per call, for example "0 rtp " followed by the local, reflexive and relay values
    // separated by bars. It is recorded even when iceAccept makes the call fail.
    iceLines.push_back(std::to_string(mediaLine) + (rtp ? " rtp " : " rtcp ") + local + "|" + reflexive + "|" + relay);
    return iceAccept;
  }
  bool ice_AddingLocalMedialinesCompleted(int) override { return true; }
  void ice_SetRemoteSdp(int, const std::string&) override {}
  int ice_SetRemoteMedialineUfragAndPassword(int, const std::string&, const std::string&, const std::string&) override {
    return 0;
  }
  bool ice_AddRemoteMedialineAttributeLine(int, int, const std::string&) override { return true; }
  bool ice_AddingRemoteMedialinesCompleted(int) override { return true; }
  std::vector<std::string> ice_GetAllCandidatesForMedialine(int, int) override { return {}; }
  void ice_GetConclusion(int, int, std::string& a, int& p, std::string& ra, int& rp) override {
    a = "192.0.2.1";
    p = 4000;
    ra = "192.0.2.1";
    rp = 4001;
  }
  void ice_Free(int instance) override { freedIce.push_back(instance); }

  std::vector<std::pair<int, int>> requests;
  std::vector<int> freed;
  std::vector<int> removedListeners;
  std::map<int, std::string> bound;
  std::map<int, int> tos;
  std::map<int, std::vector<RefPtr<Zel::ConnectionManagerDataHandler>>> handlers;
  std::atomic<int> sent{0};
  std::string configuredIP;
  std::vector<std::string> iceLines;
  std::vector<int> freedIce;
  bool iceAccept = true;
  int iceInstances = 0;
  void* iceData = nullptr;
  Zel::IceConclusionCallback iceCallback = nullptr;

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      auto fn = queue_.front();
      queue_.pop_front();
      // Set before the mutex is released; otherwise drain could see an empty queue while the
      // callback just taken is still running.
      busy_ = true;
      lock.unlock();
      fn();
      lock.lock();
      busy_ = false;
      cv_.notify_all();
    }
  }
  std::atomic<int> nextId_{1};
  std::atomic<int> nextConn_{100};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<int, RefPtr<Zel::ConnectionListener>> listeners_;
  bool stop_ = false;
  bool busy_ = false;
  // Must stay the last member: members are initialised in declaration order, and the thread uses
  // the mutex, condition, queue and flags as soon as it starts.
  std::thread worker_;
};

}  // namespace fakes
