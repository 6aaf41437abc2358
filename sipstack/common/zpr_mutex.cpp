// Named mutexes.

#include "sipstack/common/zpr_mutex.h"

#include <atomic>
#include <cerrno>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {
// Wraps a pthread mutex in a heap record that serves as the handle. zprCreateMutex hands the
// record out, zprGetMutex and zprReleaseMutex lock and unlock it, and zprDestroyMutex frees it, so
// the handle must not be used after a successful destroy. The pthread calls return their error
// code instead of setting errno, so the code is copied into errno before a failure is reported.
std::atomic<uint16_t> next_mutex_id{1};
}

zprMutex_t zprCreateMutex(const char* name) {
  static const char fname[] = "zprCreateMutex";
  zprMutex_t mutex = static_cast<zprMutex_t>(zpr_calloc(1, sizeof(zpr_mutex_handle_rec_t)));
  if (!mutex) {
    err_msg("%s - Malloc for mutex %s failed.\n", fname, name ? name : "");
    errno = ENOMEM;
    return nullptr;
  }
  int rc = pthread_mutex_init(&mutex->lock, nullptr);
  if (rc != 0) {
    err_msg("%s - Failure trying to init Mutex %s: %d\n", fname, name ? name : "", rc);
    zpr_free(mutex);
    errno = rc;
    return nullptr;
  }
  mutex->name = name;
  // Id 0 marks a destroyed record, so it is skipped when the 16-bit counter wraps: after 65535 the
  // counter yields 0 and the second fetch yields 1. Ids can therefore repeat after a wrap.
  uint16_t id = next_mutex_id.fetch_add(1);
  if (id == 0) id = next_mutex_id.fetch_add(1);
  mutex->id = id;
  return mutex;
}

int zprGetMutex(zprMutex_t mutex) {
  static const char fname[] = "zprGetMutex";
  if (!mutex) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return 1;
  }
  int rc = pthread_mutex_lock(&mutex->lock);
  if (rc != 0) {
    err_msg("%s - Error acquiring mutex %s: %d\n", fname, mutex->name ? mutex->name : "", rc);
    errno = rc;
    return 1;
  }
  return 0;
}

int zprReleaseMutex(zprMutex_t mutex) {
  static const char fname[] = "zprReleaseMutex";
  if (!mutex) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return 1;
  }
  int rc = pthread_mutex_unlock(&mutex->lock);
  if (rc != 0) {
    err_msg("%s - Error releasing mutex %s: %d\n", fname, mutex->name ? mutex->name : "", rc);
    errno = rc;
    return 1;
  }
  return 0;
}

int zprDestroyMutex(zprMutex_t mutex) {
  static const char fname[] = "zprDestroyMutex";
  if (!mutex) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return 1;
  }
  int rc = pthread_mutex_destroy(&mutex->lock);
  // When this fails the record is neither changed nor freed, and the caller still owns it.
  if (rc != 0) {
    err_msg("%s - Failure destroying Mutex %s: %d\n", fname, mutex->name ? mutex->name : "", rc);
    errno = rc;
    return 1;
  }
  mutex->id = 0;
  zpr_free(mutex);
  return 0;
}
