#pragma once
// The layer's main loop: one thread ("mavo-mainloop") runs a GLib main loop on a GMainContext of
// its own. Timers and most call-backs of the layer run there; dispatchers post work to it.
//
// Threading: every operation may be called from any thread. DefaultTimer::cancel_close does not
// wait for a time-out already running (it may be waiting for a lock the canceller holds); the
// running call-back keeps its listener alive through its own handle.

#include <glib.h>

#include <functional>
#include <mutex>
#include <thread>

#include "platform/mediaengine/RefPtr.h"

namespace Zel {

class MainContextWrapper : public vry::ObjectBase {
 public:
  explicit MainContextWrapper(GMainContext* context);  // takes a reference
  ~MainContextWrapper() override;
  GMainContext* get() const { return context_; }
  /// True on the thread that runs this context.
  bool is_owner() const;

 private:
  GMainContext* context_;
};

class MainLoopRunner : public vry::ObjectBase {
 public:
  virtual RefPtr<MainContextWrapper> get_main_context() = 0;
  virtual void close() = 0;
};

class DefaultMainLoopRunner : public MainLoopRunner {
 public:
  DefaultMainLoopRunner();
  ~DefaultMainLoopRunner() override;
  RefPtr<MainContextWrapper> get_main_context() override;
  /// Quits the loop and joins its thread (a call from the loop thread itself only quits).
  void close() override;

 private:
  RefPtr<MainContextWrapper> context_;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  bool closed_ = false;
};

/// Runs functions on a main context's thread.
class DispatcherForMainContext : public vry::ObjectBase {
 public:
  explicit DispatcherForMainContext(RefPtr<MainContextWrapper> context);
  /// Queues fn; returns at once.
  void post(std::function<void()> fn);
  /// Runs fn on the context's thread and waits (at once when called there).
  void run_sync(std::function<void()> fn);

 private:
  RefPtr<MainContextWrapper> context_;
};

class TimerListener : public virtual vry::ObjectBase {
 public:
  virtual void on_timeout() = 0;
};

class TimerListenerBase : public TimerListener {};

class DefaultTimer : public vry::ObjectBase {
 public:
  explicit DefaultTimer(RefPtr<MainContextWrapper> context);
  ~DefaultTimer() override;
  /// Calls listener->on_timeout() every `seconds` on the context's thread until cancel_close.
  void set_periodic_timeout_seconds(unsigned seconds, RefPtr<TimerListener> listener);
  /// The same with a period in milliseconds (tests).
  void set_periodic_timeout_ms(unsigned ms, RefPtr<TimerListener> listener);
  /// Stops the timer and drops the listener; no time-out starts afterwards.
  void cancel_close();

 private:
  struct Shared;
  RefPtr<MainContextWrapper> context_;
  std::mutex mutex_;
  GSource* source_ = nullptr;
  Shared* shared_ = nullptr;
};

}  // namespace Zel
