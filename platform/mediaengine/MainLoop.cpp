/*
 * Runs a GLib main loop on a thread of its own and brings work to it as GLib sources: posted
 * functions and periodic time-outs. The runner's constructor returns once the loop is turning, and
 * close() ends it. Data handed to a source belongs to that source and is freed by its destroy
 * notify.
 */
#include "platform/mediaengine/MainLoop.h"

#include <pthread.h>

#include <condition_variable>

namespace Zel {

MainContextWrapper::MainContextWrapper(GMainContext* context)
    : context_(g_main_context_ref(context)) {}
MainContextWrapper::~MainContextWrapper() { g_main_context_unref(context_); }
bool MainContextWrapper::is_owner() const { return g_main_context_is_owner(context_); }

DefaultMainLoopRunner::DefaultMainLoopRunner() {
  GMainContext* context = g_main_context_new();
  context_ = RefPtr<MainContextWrapper>(new MainContextWrapper(context));
  loop_ = g_main_loop_new(context, FALSE);
  // The wrapper and the loop each hold their own reference by now, so the one from creation is
  // given up.
  g_main_context_unref(context);
  std::mutex startedMutex;
  std::condition_variable startedCv;
  bool started = false;
  thread_ = std::thread([this, &startedMutex, &startedCv, &started] {
    pthread_setname_np(pthread_self(), "mavo-mainloop");
    GMainContext* ctx = context_->get();
    // GLib code on this thread that attaches to the thread-default context now lands on this loop.
    g_main_context_push_thread_default(ctx);
    // Tell the constructor once the loop really runs, so posted work is never lost.
    GSource* idle = g_idle_source_new();
    // This struct lives on the loop thread's stack and points into the constructor's, which stays
    // valid because the constructor waits for the flag.
    struct Start {
      std::mutex* m;
      std::condition_variable* cv;
      bool* started;
    } start{&startedMutex, &startedCv, &started};
    g_source_set_callback(
        idle,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Start*>(data);
          std::lock_guard<std::mutex> lock(*s->m);
          *s->started = true;
          // Notifying with the lock held keeps the constructor from returning and destroying the
          // condition variable while it is in use here.
          s->cv->notify_all();
          return G_SOURCE_REMOVE;
        },
        &start, nullptr);
    g_source_attach(idle, ctx);
    g_source_unref(idle);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(ctx);
  });
  std::unique_lock<std::mutex> lock(startedMutex);
  startedCv.wait(lock, [&] { return started; });
}

DefaultMainLoopRunner::~DefaultMainLoopRunner() {
  close();
  // The thread is still joinable when close() was first called on the loop thread, which cannot
  // join itself. Destroying a joinable std::thread would end the program.
  if (thread_.joinable()) thread_.detach();
  g_main_loop_unref(loop_);
}

RefPtr<MainContextWrapper> DefaultMainLoopRunner::get_main_context() { return context_; }

void DefaultMainLoopRunner::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  g_main_loop_quit(loop_);
  g_main_context_wakeup(context_->get());
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

DispatcherForMainContext::DispatcherForMainContext(RefPtr<MainContextWrapper> context)
    : context_(context) {}

void DispatcherForMainContext::post(std::function<void()> fn) {
  auto* heap = new std::function<void()>(std::move(fn));
  // On a thread that already owns the context GLib runs fn inside this call, so a poster there
  // must not hold a lock that fn takes.
  g_main_context_invoke_full(
      context_->get(), G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void DispatcherForMainContext::run_sync(std::function<void()> fn) {
  if (context_->is_owner()) {
    fn();
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  post([&] {
    fn();
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_all();
  });
  std::unique_lock<std::mutex> lock(m);
  // The wait has no time limit, so the loop must be running and the caller must hold no lock that
  // fn needs.
  cv.wait(lock, [&] { return done; });
}

// What the GSource's call-back holds: the listener, under a lock so cancel can drop it.
struct DefaultTimer::Shared {
  std::mutex mutex;
  RefPtr<TimerListener> listener;
};

DefaultTimer::DefaultTimer(RefPtr<MainContextWrapper> context) : context_(context) {}

DefaultTimer::~DefaultTimer() { cancel_close(); }

void DefaultTimer::set_periodic_timeout_seconds(unsigned seconds, RefPtr<TimerListener> listener) {
  set_periodic_timeout_ms(seconds * 1000u, listener);
}

void DefaultTimer::set_periodic_timeout_ms(unsigned ms, RefPtr<TimerListener> listener) {
  // Setting a timer again replaces the earlier one. This comes before the lock because
  // cancel_close() takes mutex_ itself.
  cancel_close();
  std::lock_guard<std::mutex> lock(mutex_);
  shared_ = new Shared();
  shared_->listener = listener;
  source_ = g_timeout_source_new(ms);
  g_source_set_callback(
      source_,
      [](gpointer data) -> gboolean {
        auto* shared = static_cast<Shared*>(data);
        RefPtr<TimerListener> listener;
        {
          std::lock_guard<std::mutex> lock(shared->mutex);
          // The handle is copied under the lock and called without it, so on_timeout() may itself
          // call cancel_close(), and a cancelling thread need not wait for it.
          listener = shared->listener;
        }
        if (listener) listener->on_timeout();
        return G_SOURCE_CONTINUE;
      },
      shared_, [](gpointer data) { delete static_cast<Shared*>(data); });
  g_source_attach(source_, context_->get());
}

void DefaultTimer::cancel_close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!source_) return;
  {
    std::lock_guard<std::mutex> sharedLock(shared_->mutex);
    shared_->listener.reset();
  }
  // Destroying the source can free Shared at once, so its mutex has been released by now and
  // shared_ must not be read afterwards.
  g_source_destroy(source_);
  g_source_unref(source_);
  source_ = nullptr;
  shared_ = nullptr;  // freed by the source's destroy notify
}

}  // namespace Zel
