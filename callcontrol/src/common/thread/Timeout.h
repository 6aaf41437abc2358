#pragma once
// A watchdog guard around a call that must not hang: if the guard lives longer than its time
// limit it logs the warning "Suspected Deadlock: Timeout of <ms>ms Expired: <name>" to
// "nuv.ecc" once and reports isExpired().
//
// Each guard starts a timer thread when made and joins it when cancelled or destroyed.

#include <string>

class Timeout {
 public:
  /// Arms the guard: name says what is guarded ("stop", "setMuted"), ms is the time limit.
  Timeout(const std::string& name, int ms);
  ~Timeout();
  Timeout(const Timeout&) = delete;
  Timeout& operator=(const Timeout&) = delete;

  /// True once the time limit has passed; false after cancel().
  bool isExpired() const;

  /// Disarms the guard early; a second call does nothing.
  void cancel();

  /// Guards alive and armed in the process.
  static int getActiveCount();

 private:
  class TimeoutData;

  TimeoutData* data_;  // null once cancelled
};
