/*
 * Runs an X connection on a thread of its own, with a second thread for actions kept off the GUI.
 * Instance creates the shared object on demand, and Shutdown takes it out and stops it. Other
 * threads hand work over with Post or Run, which queue a task under a mutex and wake the loop
 * through an eventfd. The loop alternates between tasks, X events and timers, then sleeps in poll.
 * Window handlers and timers have no lock, so they must be touched on the GUI thread only.
 */
#include "render/VonkRender/src/x11/X11GuiThread.h"

#include <GL/freeglut.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "render/VonkRender/src/AutoLog.h"

namespace {

std::mutex instanceMutex;
std::shared_ptr<X11GuiThread>& instanceSlot() {
  static std::shared_ptr<X11GuiThread> instance;
  return instance;
}
std::atomic<bool> loggedNoDisplay{false};
// Set by the Xlib handlers when the connection is lost; the loop, the dispatcher and Stop check it
// to keep away from the dead display.
std::atomic<bool> ioBroken{false};

// Xlib's default handler would end the process on a protocol error; this one logs it and lets the
// program go on.
int onXError(Display* display, XErrorEvent* event) {
  char text[256] = {};
  XGetErrorText(display, event->error_code, text, sizeof text);
  VONK_TRACE("X error %d (%s), request %d.%d, resource 0x%lx", event->error_code, text,
             event->request_code, event->minor_code, event->resourceid);
  return 0;
}

// Xlib's default handlers exit the process when the server goes away (the I/O error handler
// itself, then the exit handler); the program outlives its display, so the loop only notes the
// loss and stops.
int onXIOError(Display*) {
  ioBroken = true;
  return 0;
}
void onXIOErrorExit(Display*, void*) { ioBroken = true; }

// Process-wide like GLUT itself, and touched only on the GUI thread.
bool glutReady = false;

}  // namespace

// Returns the running instance or starts one in place of a stopped one. The result is null when no
// display can be opened, so callers must check it. The mutex is held during the start, which makes
// concurrent callers wait for the same instance.
std::shared_ptr<X11GuiThread> X11GuiThread::Instance() {
  std::lock_guard<std::mutex> lock(instanceMutex);
  std::shared_ptr<X11GuiThread>& slot = instanceSlot();
  if (slot && !slot->stopped_) return slot;
  slot.reset();
  std::shared_ptr<X11GuiThread> thread(new X11GuiThread());
  if (!thread->Start()) {
    if (!loggedNoDisplay.exchange(true))
      VONK_TRACE("No X display (DISPLAY=\"%s\"): the video window stays hidden",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return nullptr;
  }
  // Reset on success, so a later failure is logged again, once.
  loggedNoDisplay = false;
  slot = thread;
  return slot;
}

void X11GuiThread::Shutdown() {
  std::shared_ptr<X11GuiThread> thread;
  {
    std::lock_guard<std::mutex> lock(instanceMutex);
    // Taken out under the lock but stopped outside it: Stop waits for the GUI thread, and a task
    // there that calls Instance would otherwise block both for good.
    thread.swap(instanceSlot());
  }
  if (thread) thread->Stop();
}

X11GuiThread::~X11GuiThread() { Stop(); }

bool X11GuiThread::Start() {
  // Has to come before other Xlib calls for Xlib to lock its own data between threads.
  XInitThreads();
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) return false;
  XSetErrorHandler(onXError);
  XSetIOErrorHandler(onXIOError);
  XSetIOErrorExitHandler(display_, onXIOErrorExit, nullptr);
  // Wake-ups add to one counter, so several of them collapse into a single readable state.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return false;
  }
  thread_ = std::thread([this] { Loop(); });
  actionThread_ = std::thread([this] { ActionLoop(); });
  // glutInit opens its own connection to the same display; the window only uses its stroke font.
  Run([this] {
    // GLUT does not allow a second glutInit while it is initialised. Going through Run also means
    // that Start returns after the font is ready.
    if (!glutReady) {
      int argc = 1;
      char name[] = "sprocall-video";
      char* argv[] = {name, nullptr};
      glutInit(&argc, argv);
      glutReady = true;
    }
  });
  VONK_TRACE("Video window thread started on display %s", DisplayString(display_));
  return true;
}

void X11GuiThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Makes a repeated call harmless, such as the destructor's after Shutdown.
    if (stopping_ && !thread_.joinable()) return;
    stopping_ = true;
  }
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
  if (thread_.joinable()) {
    // A thread cannot join itself, so a call from the GUI thread detaches it instead.
    if (IsGuiThread())
      thread_.detach();
    else
      thread_.join();
  }
  {
    // The GUI thread has been dealt with first, so an action waiting in Run sees stopped_ and can
    // finish before its thread is joined. Setting the flag under the mutex keeps the waiting
    // thread from missing the notification.
    std::lock_guard<std::mutex> lock(actionMutex_);
    actionsStopping_ = true;
  }
  actionReady_.notify_all();
  if (actionThread_.joinable()) {
    if (std::this_thread::get_id() == actionThread_.get_id())
      actionThread_.detach();
    else
      actionThread_.join();
  }
  // Closed after the join, because the loop uses the connection until it ends.
  if (display_ != nullptr && !ioBroken) XCloseDisplay(display_);
  display_ = nullptr;
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
}

// Queues the task even when called on the GUI thread, so it runs after the current handler has
// returned. Once stopping has begun, the task is dropped without notice.
void X11GuiThread::Post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || stopping_) return;
    tasks_.push_back(std::move(task));
  }
  // Ends the loop's poll; without it the task could wait for up to a second.
  const uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

bool X11GuiThread::Run(const Task& task) {
  // Queuing here would make the GUI thread wait for itself.
  if (IsGuiThread()) {
    task();
    return true;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool ran = false, finished = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || stopping_) return false;
    // The task refers to locals of this call. That holds because the call returns only after the
    // task has finished, or after stopped_ is set, which Loop does in the same locked section that
    // clears the queue.
    tasks_.push_back([&] {
      task();
      // Signalling under the lock keeps the waiter from returning and destroying the condition
      // variable in the middle of the notification.
      std::lock_guard<std::mutex> doneLock(doneMutex);
      ran = finished = true;
      doneSignal.notify_one();
    });
  }
  const uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
  std::unique_lock<std::mutex> doneLock(doneMutex);
  // The loop drops unrun tasks when it stops; the wait ends then too.
  while (!finished) {
    doneSignal.wait_for(doneLock, std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) break;
  }
  return ran;
}

void X11GuiThread::PostAction(Task task) {
  {
    std::lock_guard<std::mutex> lock(actionMutex_);
    if (actionsStopping_) return;
    actions_.push_back(std::move(task));
  }
  actionReady_.notify_one();
}

void X11GuiThread::ActionLoop() {
  while (true) {
    Task task;
    {
      std::unique_lock<std::mutex> lock(actionMutex_);
      actionReady_.wait(lock, [this] { return actionsStopping_ || !actions_.empty(); });
      // Stopping takes precedence over waiting work: the action under way is completed, the queued
      // ones are discarded.
      if (actionsStopping_) {
        actions_.clear();
        return;
      }
      task = std::move(actions_.front());
      actions_.pop_front();
    }
    // Runs without the lock, so an action may call PostAction.
    task();
  }
}

void X11GuiThread::SetHandler(Window window, EventHandler handler) {
  handlers_[window] = std::move(handler);
}

void X11GuiThread::RemoveHandler(Window window) { handlers_.erase(window); }

// The first tick comes one period from now. The returned id is what RemoveTimer needs; removing an
// unknown id does nothing.
int X11GuiThread::AddTimer(std::chrono::milliseconds period, Task tick) {
  const int id = nextTimerId_++;
  timers_[id] = Timer{period, std::chrono::steady_clock::now() + period, std::move(tick)};
  return id;
}

void X11GuiThread::RemoveTimer(int id) { timers_.erase(id); }

bool X11GuiThread::WindowManagerRunning() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, but with no type and no items, so type and count are
  // checked as well.
  const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

void X11GuiThread::Loop() {
  const int xfd = ConnectionNumber(display_);
  while (true) {
    // Tasks run before the stop check, so those queued ahead of Stop are normally still carried
    // out.
    RunTasks();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
    }
    DispatchEvents();
    FireTimers();
    if (ioBroken) break;
    XFlush(display_);
    // Events may already sit in Xlib's own queue, where poll on the socket would not see them and
    // would sleep.
    if (XPending(display_) > 0) continue;
    pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    poll(fds, 2, NextTimeoutMs());
    // Reading resets the counter; otherwise poll would return at once from then on.
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      (void)!read(wakeFd_, &count, sizeof count);
    }
  }
  handlers_.clear();
  timers_.clear();
  if (glutReady && !ioBroken) {
    // GLUT's own connection goes with ours; a later start initialises it again. Not when the
    // server has gone: closing GLUT's dead connection makes Xlib exit the whole process from
    // this thread, so GLUT is left as it is (its stroke font needs no connection).
    glutExit();
    glutReady = false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  tasks_.clear();
}

// Goes on until the queue is empty, including tasks added meanwhile, so a task that keeps posting
// itself would hold up events and timers. The lock is released around the call so that tasks can
// post.
void X11GuiThread::RunTasks() {
  while (true) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void X11GuiThread::DispatchEvents() {
  while (!ioBroken && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    auto it = handlers_.find(event.xany.window);
    // Events for windows without a handler, such as one just destroyed, are discarded.
    if (it == handlers_.end()) continue;
    EventHandler handler = it->second;  // the handler may remove itself
    handler(event);
  }
}

void X11GuiThread::FireTimers() {
  const auto now = std::chrono::steady_clock::now();
  // The ids are collected first because a tick may add or remove timers, which could invalidate
  // the iteration.
  std::vector<int> due;
  for (auto& [id, timer] : timers_)
    if (timer.due <= now) due.push_back(id);
  for (int id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // removed by an earlier tick
    // Counted from now, so missed ticks are not made up: a 100 ms timer held up for 350 ms fires
    // once and is next due 100 ms later.
    it->second.due = now + it->second.period;
    // Copied so that a tick may remove its own timer while it runs.
    Task tick = it->second.tick;
    tick();
  }
}

// Gives the time to the earliest timer, between 0 and 1000 ms. Fractions are cut off, so 40.6 ms
// waits 40, after which the loop goes round with zero waits until the timer is due.
int X11GuiThread::NextTimeoutMs() const {
  if (timers_.empty()) return 1000;
  auto next = std::chrono::steady_clock::time_point::max();
  for (const auto& entry : timers_) next = std::min(next, entry.second.due);
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
      next - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, std::min<long long>(wait.count(), 1000)));
}
