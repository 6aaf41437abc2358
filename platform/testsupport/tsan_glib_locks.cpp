// ThreadSanitizer builds only: makes GLib's locks visible to ThreadSanitizer.
//
// GLib implements GMutex, GRecMutex, GRWLock and GCond on futexes inside libglib, which is not
// instrumented, so ThreadSanitizer sees no ordering between two threads that take the same
// GMutex and reports every access our elements make under it as a race. Linked into every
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

void g_rec_mutex_lock(GRecMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_rec_mutex_lock);
  real(mutex);
  __tsan_acquire(mutex);
}

gboolean g_rec_mutex_trylock(GRecMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_rec_mutex_trylock);
  const gboolean taken = real(mutex);
  if (taken) __tsan_acquire(mutex);
  return taken;
}

void g_rec_mutex_unlock(GRecMutex* mutex) {
  SPROCALL_GLIB_NEXT(g_rec_mutex_unlock);
  __tsan_release(mutex);
  real(mutex);
}

void g_rw_lock_writer_lock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_writer_lock);
  real(lock);
  __tsan_acquire(lock);
}

gboolean g_rw_lock_writer_trylock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_writer_trylock);
  const gboolean taken = real(lock);
  if (taken) __tsan_acquire(lock);
  return taken;
}

void g_rw_lock_writer_unlock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_writer_unlock);
  __tsan_release(lock);
  real(lock);
}

// Readers release too, so a writer after them is ordered after every reader's accesses.
void g_rw_lock_reader_lock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_reader_lock);
  real(lock);
  __tsan_acquire(lock);
}

gboolean g_rw_lock_reader_trylock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_reader_trylock);
  const gboolean taken = real(lock);
  if (taken) __tsan_acquire(lock);
  return taken;
}

void g_rw_lock_reader_unlock(GRWLock* lock) {
  SPROCALL_GLIB_NEXT(g_rw_lock_reader_unlock);
  __tsan_release(lock);
  real(lock);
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

}  // extern "C"
