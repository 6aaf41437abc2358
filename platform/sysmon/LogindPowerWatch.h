#pragma once
// Sleep and wake from logind: its PrepareForSleep signal on the system bus (true before the
// system sleeps, false after it woke) becomes power event 1 (suspend) or 2 (resume). A thread of
// its own ("sysmon-power") runs the bus connection. Without a system bus that answers, nothing is
// watched and start() says so.

#include <functional>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace NUVSystemMonitor {

class LogindPowerWatch {
 public:
  /// onEvent gets 1 or 2 on the watch's thread. busAddress empty: the system bus, and only
  /// logind (org.freedesktop.login1) is listened to; otherwise that bus and any sender (tests).
  LogindPowerWatch(std::function<void(int)> onEvent, std::string busAddress = std::string());
  ~LogindPowerWatch();

  /// True once subscribed; false when the bus cannot be reached.
  bool start();
  void stop();

 private:
  void run();

  std::function<void(int)> onEvent_;
  std::string busAddress_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace NUVSystemMonitor
