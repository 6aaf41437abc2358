#pragma once
// The thread of the desktop consent dialogs. It starts GTK 3 on itself and then runs GLib's
// default main context, where every GTK call of the process is made; tasks posted to it run
// there, in order. Opening the display happens on the thread, so nobody who posts ever waits
// for it.
//
// When no display can be opened, GTK is left alone: tasks still run on the thread, and
// hasDisplay() tells them there is no display. A display that goes away later ends the process,
// as in every GTK program (GDK's own handler); the session that owned the display, and the
// browser with it, are gone by then anyway.
//
// One per process: GTK has one default display and must stay on one thread. It lives as long as
// the process (it is never destroyed, so no task or dialog can outlive it).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rivez {

class GtkDialogThread {
 public:
  using Task = std::function<void()>;

  /// The process's dialog thread, started on first use.
  static std::shared_ptr<GtkDialogThread> instance();

  GtkDialogThread(const GtkDialogThread&) = delete;
  GtkDialogThread& operator=(const GtkDialogThread&) = delete;

  /// Runs task on the thread after everything posted before it. Any thread.
  void post(Task task);
  /// Runs task on the thread and waits for it (a caller on the thread runs it at once).
  void run(const Task& task);
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  /// GTK runs on an open display (false before it started and without a display).
  bool hasDisplay() const;

 private:
  enum class State { Starting, Running, NoDisplay };

  GtkDialogThread();
  ~GtkDialogThread() = default;
  void main();
  bool startGtk();
  // Runs the queued tasks (on the thread). They are run and destroyed without the lock held:
  // a task may hold the last reference to a dialog, whose destructor posts.
  void drain();
  void serveWithoutDisplay();
  static int onIdle(void* self);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  State state_ = State::Starting;
  bool drainScheduled_ = false;
  std::thread thread_;
};

}  // namespace rivez
