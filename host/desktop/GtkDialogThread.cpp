/*
 * Runs posted tasks one after another on a single thread, whether or not GTK could start there.
 * Posting fills a queue under the mutex; with a display an idle source on the GLib main loop
 * empties it, without one a condition variable wakes a plain loop, and both go through the same
 * drain. The state, set once startup ends, decides which of the two serves a post.
 */
#include "host/desktop/GtkDialogThread.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdlib>
#include <future>

#include "platform/logging/NUVLog.h"

namespace rivez {

namespace {

NUVLoggerHandle logger() {
  static NUVLoggerHandle handle = NUVLogger_getLogger("rivez");
  return handle;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::shared_ptr<GtkDialogThread> GtkDialogThread::instance() {
  // Never destroyed: the thread runs until the process ends.
  static const auto* const thread =
      new std::shared_ptr<GtkDialogThread>(new GtkDialogThread(), [](GtkDialogThread*) {});
  return *thread;
}

// thread_ is the last member declared, so the mutex, queue and state exist before main() uses
// them.
GtkDialogThread::GtkDialogThread() : thread_([this] { main(); }) {}

void GtkDialogThread::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    // One idle source serves a whole batch: three posts before the loop reaches it add only one.
    // During startup the task just waits in the queue for main().
    if (state_ == State::Running && !drainScheduled_) {
      drainScheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, onIdle, this, nullptr);
    }
  }
  wake_.notify_one();
}

void GtkDialogThread::run(const Task& task) {
  // Waiting on the thread itself would never end, as only this thread runs tasks.
  if (isCurrent()) {
    task();
    return;
  }
  std::promise<void> done;
  post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

bool GtkDialogThread::hasDisplay() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::Running;
}

int GtkDialogThread::onIdle(void* self) {
  static_cast<GtkDialogThread*>(self)->drain();
  return G_SOURCE_REMOVE;
}

void GtkDialogThread::drain() {
  std::deque<Task> tasks;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks.swap(tasks_);
    // Cleared under the same lock as the swap, so a task posted while this batch runs schedules a
    // drain of its own.
    drainScheduled_ = false;
  }
  while (!tasks.empty()) {
    Task task = std::move(tasks.front());
    tasks.pop_front();
    task();
  }
}

bool GtkDialogThread::startGtk() {
  // X11 first where both are there, as for the video window.
  gdk_set_allowed_backends("x11,wayland");
  // The process's locale belongs to the whole program; changing it here, with other threads
  // running, would not be safe.
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) {
    NUV_LOG(logger(), NUVLogLevel_Warning,
            "No display for the consent dialog (DISPLAY=\"" + environmentValue("DISPLAY") +
                "\", WAYLAND_DISPLAY=\"" + environmentValue("WAYLAND_DISPLAY") +
                "\"): the consent setting answers it");
    return false;
  }
  // The buttons keep their order in every language; right-to-left texts are aligned by the dialog.
  gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
  NUV_LOG(logger(), NUVLogLevel_Info,
          std::string("Consent dialogs on display ") + gdk_display_get_name(gdk_display_get_default()));
  return true;
}

void GtkDialogThread::main() {
  pthread_setname_np(pthread_self(), "consent-dialog");
  if (startGtk()) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_ = State::Running;
      // Tasks posted during startup have no idle source yet. Checking under the lock that sets
      // Running means a task is either found here or schedules its own drain.
      if (!tasks_.empty() && !drainScheduled_) {
        drainScheduled_ = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, onIdle, this, nullptr);
      }
    }
    g_main_loop_run(loop);  // never returns: nothing quits it
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::NoDisplay;
  }
  serveWithoutDisplay();
}

void GtkDialogThread::serveWithoutDisplay() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is tested before sleeping, so tasks queued during startup run without a new
      // notification.
      wake_.wait(lock, [this] { return !tasks_.empty(); });
    }
    drain();
  }
}

}  // namespace rivez
