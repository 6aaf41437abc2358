// ThreadSanitizer builds only: makes GLib's locks visible to ThreadSanitizer.
//
// On Linux GLib implements GMutex and GCond on futexes inside libglib, which is not
// instrumented, so ThreadSanitizer sees no ordering between two threads that take the same
// GMutex and reports every access our elements make under it as a race. (GRecMutex and
// GRWLock are POSIX mutexes and locks, which ThreadSanitizer already sees.) Linked into every
// test executable of a TSan tree (and exported from it), these definitions come first in
// symbol lookup for our plug-ins and for GStreamer alike: each calls GLib's own function and
// tells ThreadSanitizer that the lock was taken (acquire) or is about to be given up
// (release). Only ordering is annotated, not ownership, so a lock GLib takes internally
// without passing through here can never be reported as unlocked by the wrong thread.
#include <dlfcn.h>
#include <glib.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

// GLib's definition of `name`, the next one after ours in lookup order.
template <typename Function>
Function next(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (!symbol) {
    std::fprintf(stderr, "tsan_glib_locks: %s not found after this executable\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

#define SPROCALL_GLIB_NEXT(name) static const auto real = next<decltype(&name)>(#name)

}  // namespace

extern "C" {

void g_mutex_lock(GMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_mutex_lock);
  real(mutex);
  __tsan_acquire(mutex);
}

gboolean g_mutex_trylock(GMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_mutex_trylock);
  const gboolean taken = real(mutex);
  if (taken) __tsan_acquire(mutex);
  return taken;
}

void g_mutex_unlock(GMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_mutex_unlock);
  __tsan_release(mutex);
  real(mutex);
}

// A wait gives the mutex up and takes it back before it returns.
void g_cond_wait(GCond* cond, GMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_cond_wait);
  __tsan_release(mutex);
  real(cond, mutex);
  __tsan_acquire(mutex);
}

gboolean g_cond_wait_until(GCond* cond, GMutex* mutex, gint64 end_time) {
  SPROCALL_GLIB_NEXT(g_cond_wait_until);
  __tsan_release(mutex);
  const gboolean signalled = real(cond, mutex, end_time);
  __tsan_acquire(mutex);
  return signalled;
}

// One-time initialisation (every G_DEFINE_TYPE): the caller's fast path is an atomic load of
// `location`, which pairs with this release.
void (g_once_init_leave)(volatile void* location, gsize result) {
  SPROCALL_GLIB_NEXT(g_once_init_leave);
  __tsan_release(const_cast<void*>(location));
  real(location, result);
}

// GAsyncQueue locks its own GMutex inside libglib, where these wrappers never see it: what one
// thread pushes, the thread that pops it gets in order (the GStreamer test harness hands every
// buffer and event over through such queues).
void g_async_queue_push(GAsyncQueue* queue, gpointer data) {
  SPROCALL_GLIB_NEXT(g_async_queue_push);
  __tsan_release(queue);
  real(queue, data);
}

gpointer g_async_queue_pop(GAsyncQueue* queue) {
  SPROCALL_GLIB_NEXT(g_async_queue_pop);
  gpointer data = real(queue);
  __tsan_acquire(queue);
  return data;
}

gpointer g_async_queue_try_pop(GAsyncQueue* queue) {
  SPROCALL_GLIB_NEXT(g_async_queue_try_pop);
  gpointer data = real(queue);
  __tsan_acquire(queue);
  return data;
}

gpointer g_async_queue_timeout_pop(GAsyncQueue* queue, guint64 timeout) {
  SPROCALL_GLIB_NEXT(g_async_queue_timeout_pop);
  gpointer data = real(queue, timeout);
  __tsan_acquire(queue);
  return data;
}

void g_async_queue_lock(GAsyncQueue* queue) {
  SPROCALL_GLIB_NEXT(g_async_queue_lock);
  real(queue);
  __tsan_acquire(queue);
}

void g_async_queue_unlock(GAsyncQueue* queue) {
  SPROCALL_GLIB_NEXT(g_async_queue_unlock);
  __tsan_release(queue);
  real(queue);
}

}  // extern "C"
