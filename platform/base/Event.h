#pragma once
// A settable event.
//
// Auto-reset (the default): set() lets exactly one wait() through; with no waiter it is
// remembered until the next wait(), which consumes it. Manual-reset: once set, every wait()
// passes until reset().

#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"

namespace nuv {

class Event {
 public:
  explicit Event(bool autoReset = true);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void set();
  /// Forgets a set that no wait() has consumed.
  void reset();
  /// Blocks until the event is set.
  void wait();
  /// Waits at most ms milliseconds (negative: without limit). True when the event was taken.
  bool timedWait(long ms);
  /// True when set and not yet consumed; does not consume it.
  bool isSet();

 private:
  const bool autoReset_;
  bool signalled_ = false;
  Mutex mutex_;
  Condition cond_;
};

}  // namespace nuv
