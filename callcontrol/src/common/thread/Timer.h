#pragma once
// A one-shot timer with a thread of its own: at most one work item is pending, and it runs on
// the timer thread once its delay has passed since the latest schedule().
//
// schedule() replaces the pending item (the old one is dropped without running); cancel()
// drops it; an item the thread has already taken runs to its end. join() stops the thread and
// drops the pending item; the destructor calls join(). The timer's mutex is never held while
// an item runs, so an item may reschedule or cancel its own timer, but it must not join it
// (such a call only stops the timer and returns).

#include <memory>
#include <string>

#include "callcontrol/src/common/thread/WorkItem.h"

class Timer {
 public:
  /// Starts a timer thread named name.
  explicit Timer(const std::string& name);
  /// Starts an unnamed timer thread.
  Timer();
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  /// Makes item the pending one, to run ms milliseconds from now. Ignored after join().
  void schedule(std::shared_ptr<WorkItem> item, int ms);
  /// Takes the item over and schedules it.
  void schedule(WorkItem* item, int ms);

  /// Drops the pending item, if any.
  void cancel();

  /// Stops the timer thread and waits for it; the pending item never runs. A second call
  /// returns at once.
  void join();

  /// Blocks the calling thread for ms milliseconds.
  static void sleep(int ms);
  /// Always 0: the kit does not expose thread ids.
  static int getCurrentThreadId();
  /// Timers alive in the process.
  static int getActiveCount();

 private:
  class TimerData;

  TimerData* data_;
};
