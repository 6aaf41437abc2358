#pragma once
// An event that threads wait for.
//
// Auto-reset (true): each set() releases exactly one await(); with no waiter it is kept until
// the next await() takes it, and reset() leaves it alone. Manual-reset (false): once set,
// every await() passes until reset().

class ThreadEvent {
 public:
  explicit ThreadEvent(bool autoReset);
  ~ThreadEvent();
  ThreadEvent(const ThreadEvent&) = delete;
  ThreadEvent& operator=(const ThreadEvent&) = delete;

  /// Signals the event; always true.
  bool set();
  /// Clears a manual-reset event and returns true; false (and no change) on an auto-reset one.
  bool reset();
  /// Waits up to ms milliseconds (negative: without limit). True when the event was taken,
  /// false when the time ran out; 0 does not block.
  bool await(long ms);

 private:
  struct Data;

  Data* data_;
};
