#pragma once
// Runs one reconnect attempt after a delay. The program's scheduler is a "ReconnectTimer"
// thread (one pending attempt: scheduling replaces an attempt not yet run); tests record the
// delays and run the attempts themselves.

#include <memory>

#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/src/common/thread/WorkItem.h"

namespace rivez {

class ReconnectScheduler {
 public:
  virtual ~ReconnectScheduler() {}
  /// Takes the item over; runs it after delayMs on the scheduler's thread.
  virtual void schedule(WorkItem* item, int delayMs) = 0;
  /// Drops a pending item and ends the thread (before the wrapper goes).
  virtual void stop() = 0;
};

class TimerReconnectScheduler : public ReconnectScheduler {
 public:
  TimerReconnectScheduler() : timer_("ReconnectTimer") {}
  void schedule(WorkItem* item, int delayMs) override { timer_.schedule(item, delayMs); }
  void stop() override { timer_.join(); }

 private:
  Timer timer_;
};

}  // namespace rivez
