#pragma once
// The one thread that owns the X display connection and every GLX context of the video window.
// It polls the X descriptor, runs posted tasks in the order they were posted, dispatches each
// window's events to the handler registered for it, and fires repeating timers. No other thread
// touches X: they post work here (Post) or post and wait (Run).
//
// Actions the window's presses and keys trigger in the video stack and its controller run on a
// second thread, in order (PostAction): the controller may hold its own lock while it waits for
// the GUI thread (starting or stopping the window), so the GUI thread never waits for that lock.
//
// Started on first use; Instance() is null when no display can be opened (logged once).

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class X11GuiThread {
 public:
  using Task = std::function<void()>;
  using EventHandler = std::function<void(XEvent&)>;

  /// The running GUI thread, started on the first call; null when no display opens.
  static std::shared_ptr<X11GuiThread> Instance();
  /// Stops the thread and closes the display (tests, before their X server goes away). The next
  /// Instance() starts a new one.
  static void Shutdown();

  ~X11GuiThread();

  bool IsGuiThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  /// Runs `task` on the GUI thread later, after the tasks posted before it.
  void Post(Task task);
  /// Runs `task` on the GUI thread and returns when it has run (at once when called there).
  /// Returns false when the thread has stopped and the task did not run.
  bool Run(const Task& task);
  /// Runs `task` on the action thread, after the actions posted before it.
  void PostAction(Task task);

  // The rest only on the GUI thread.
  Display* display() const { return display_; }
  void SetHandler(Window window, EventHandler handler);
  void RemoveHandler(Window window);
  /// A repeating timer; returns its id (never 0).
  int AddTimer(std::chrono::milliseconds period, Task tick);
  void RemoveTimer(int id);
  /// Whether a window manager runs (EWMH check window on the root).
  bool WindowManagerRunning();

 private:
  X11GuiThread() = default;
  bool Start();
  void Loop();
  void RunTasks();
  void DispatchEvents();
  void FireTimers();
  int NextTimeoutMs() const;
  void Stop();
  void ActionLoop();

  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
    Task tick;
  };

  Display* display_ = nullptr;
  int wakeFd_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread actionThread_;
  std::mutex actionMutex_;
  std::condition_variable actionReady_;
  std::deque<Task> actions_;
  bool actionsStopping_ = false;
  std::map<Window, EventHandler> handlers_;
  std::map<int, Timer> timers_;
  int nextTimerId_ = 1;
};
