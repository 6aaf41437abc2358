#pragma once
// The process's main-thread run loop: a queue of posted functions that the thread inside run()
// executes one at a time, in order of posting, until quit().
//
// The process entry runs MainLoop::instance() on the process main thread for the life of the
// process; window and dialog work is posted to it from other threads. Separate instances can
// be made for tests.
//
// Threading: post, postAfter, postAndWait and quit may be called from any thread, also before
// run() starts and from inside a posted function. One thread at a time runs the loop.

#include <chrono>
#include <deque>
#include <functional>
#include <map>

#include "platform/base/Condition.h"
#include "platform/base/Mutex.h"

namespace nuv {

class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  /// The process-wide loop, run by the process main thread.
  static MainLoop& instance();

  /// Queues fn to run on the loop thread; returns at once.
  void post(std::function<void()> fn);

  /// Queues fn to run on the loop thread no sooner than ms milliseconds from now. Functions due
  /// at the same moment run in order of posting; due delayed functions run after the
  /// functions posted for immediate execution that are already queued.
  void postAfter(long ms, std::function<void()> fn);

  /// Runs fn on the loop thread and waits until it has returned. Called on the loop thread it
  /// runs fn at once. Returns false, without running fn, when the loop is shutting down
  /// (quit() was called and run() has not been entered again). Blocks until some thread runs
  /// the loop, so only call it while the loop is (or is about to be) running.
  bool postAndWait(std::function<void()> fn);

  /// Runs posted functions on the calling thread until quit(). A quit() made before run()
  /// makes it return at once. Functions still queued then stay queued for a later run().
  /// Exceptions that escape a posted function are logged and dropped.
  void run();

  /// Makes run() return after the function it is running (if any).
  void quit();

  /// True on the thread that is inside run().
  bool isLoopThread() const;

  /// Functions waiting to run (immediate and delayed).
  size_t pendingCount();

 private:
  using Clock = std::chrono::steady_clock;

  Mutex mutex_;
  Condition wake_;
  std::deque<std::function<void()>> queue_;
  std::multimap<Clock::time_point, std::function<void()>> delayed_;
  bool quitRequested_ = false;
  bool ended_ = false;  // run() returned after a quit and has not been entered again
};

}  // namespace nuv
