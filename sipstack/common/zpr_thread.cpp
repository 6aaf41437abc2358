// Threads of the portability layer.

#include "sipstack/common/zpr_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"

namespace {

// Runs each thread through a trampoline and tracks its end in a heap record guarded by join_mutex.
// The exiting thread sets exited and wakes the waiters; zprTimedJoin waits for that flag with a
// time limit and then reaps the thread. zprDestroyThread ends the caller's ownership: it frees the
// record, or leaves that to a thread that is still running. Index 0 marks a record as invalid.
std::atomic<uint16_t> thread_index_counter{0};

// Nobody may be waiting on the condition or holding the mutex at this point. The record was built
// with placement new in zpr_calloc memory, hence the explicit destructor call followed by zpr_free
// instead of delete.
void free_record(zprThread_t thread) {
  pthread_cond_destroy(&thread->join_cond);
  pthread_mutex_destroy(&thread->join_mutex);
  thread->index = 0;
  thread->~zpr_thread_handle_rec_t();
  zpr_free(thread);
}

// The record must not be touched after this returns: an orphaned one is freed here.
void signal_exit(zprThread_t thread) {
  pthread_mutex_lock(&thread->join_mutex);
  thread->exited = true;
  // Copied under the lock because, once it is released, another thread may destroy and free a
  // record that is not orphaned.
  bool orphaned = thread->orphaned;
  pthread_cond_broadcast(&thread->join_cond);
  pthread_mutex_unlock(&thread->join_mutex);
  if (orphaned) free_record(thread);
}

void* thread_trampoline(void* argument) {
  zprThread_t thread = static_cast<zprThread_t>(argument);
  if (thread->name) {
    // The kernel keeps 15 characters; the full name stays in the logs.
    char short_name[16];
    strncpy(short_name, thread->name, sizeof(short_name) - 1);
    // strncpy writes no terminator when the name fills the space, and pthread_setname_np rejects
    // names longer than 15 characters instead of cutting them.
    short_name[sizeof(short_name) - 1] = '\0';
    pthread_setname_np(pthread_self(), short_name);
  }
  void* result = thread->entry(thread->argument);
  // An entry that returns instead of calling zprExitThread is joinable all the same.
  signal_exit(thread);
  return result;
}

}  // namespace

zprThread_t zprCreateThread(const char* name, zprThreadStartRoutine entry, uint32_t stack_size,
                            int priority, void* argument) {
  static const char fname[] = "zprCreateThread";
  (void)priority;  // each task sets its own priority when it starts
  if (zprInfo) buginf("%s: creating '%s' thread\n", fname, name ? name : "");
  void* memory = zpr_calloc(1, sizeof(zpr_thread_handle_rec_t));
  if (!memory) {
    err_msg("%s - Malloc for thread %s failed.\n", fname, name ? name : "");
    errno = ENOMEM;
    return nullptr;
  }
  zprThread_t thread = new (memory) zpr_thread_handle_rec_t();
  thread->name = name;
  thread->entry = entry;
  thread->argument = argument;
  pthread_mutex_init(&thread->join_mutex, nullptr);
  pthread_condattr_t cond_attributes;
  pthread_condattr_init(&cond_attributes);
  // zprTimedJoin computes its deadline on the same clock. Both must change together; the monotonic
  // clock keeps a wall-clock adjustment from shortening or stretching the wait.
  pthread_condattr_setclock(&cond_attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&thread->join_cond, &cond_attributes);
  pthread_condattr_destroy(&cond_attributes);

  auto fail = [&]() {
    pthread_cond_destroy(&thread->join_cond);
    pthread_mutex_destroy(&thread->join_mutex);
    zpr_free(thread);
    return static_cast<zprThread_t>(nullptr);
  };
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    err_msg("%s - Failed to init attribute for thread %s\n", fname, name ? name : "");
    return fail();
  }
  // Requests below the minimum are raised to it, so a stack_size of 0 is valid and gives the
  // minimum.
  size_t stack = stack_size < ZPR_MIN_THREAD_STACK ? ZPR_MIN_THREAD_STACK : stack_size;
  if (pthread_attr_setstacksize(&attributes, stack) != 0) {
    err_msg("%s - Invalid stacksize %u specified for thread %s\n", fname, stack_size, name ? name : "");
    pthread_attr_destroy(&attributes);
    return fail();
  }
  uint16_t index = static_cast<uint16_t>(thread_index_counter.fetch_add(1) + 1);
  // The 16-bit index wraps from 65535 to 0, which means an invalid record, so one more step is
  // taken and gives 1.
  if (index == 0) index = static_cast<uint16_t>(thread_index_counter.fetch_add(1) + 1);
  thread->index = index;
  int rc = pthread_create(&thread->thread_id, &attributes, thread_trampoline, thread);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    err_msg("%s - Creation of thread %s failed: %d\n", fname, name ? name : "", rc);
    errno = rc;
    return fail();
  }
  thread->os_thread_valid = true;
  return thread;
}

pthread_t zprGetThreadId(zprThread_t thread) {
  if (!thread) return pthread_t();
  return thread->thread_id;
}

// Returns 0 once the thread has exited, 1 on an error and 2 on time-out. After a time-out the
// thread is still running and the record stays valid, so the join can be tried again.
int zprTimedJoin(zprThread_t thread, uint32_t milliseconds) {
  static const char fname[] = "zprTimedJoin";
  if (!thread) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    return 1;
  }
  if (thread->index == 0) {
    err_msg("%s - Invalid Thread Index.\n", fname);
    return 1;
  }
  // A zero wait reports a time-out without looking at the flag, even if the thread has already
  // exited.
  if (milliseconds == 0) return 2;
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  // The nanoseconds must stay below one second. Waiting 2500 ms from 10 s and 700,000,000 ns first
  // gives 12 s and 1,200,000,000 ns, which becomes 13 s and 200,000,000 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    deadline.tv_sec += 1;
  }
  pthread_mutex_lock(&thread->join_mutex);
  if (zprInfo) buginf("%s: Attempting Join with lock %d.\n", fname, thread->index);
  int result = 0;
  if (thread->exited) {
    if (zprInfo) buginf("%s: Thread already destroyed exiting.\n", fname);
  } else {
    int rc = 0;
    // A wait may wake without a signal, so the flag is tested again. The deadline is absolute, so
    // waiting again does not extend the total time.
    while (!thread->exited && rc == 0) {
      rc = pthread_cond_timedwait(&thread->join_cond, &thread->join_mutex, &deadline);
    }
    if (thread->exited) {
      if (zprInfo) buginf("%s: Successful Join.\n", fname);
    } else if (rc == ETIMEDOUT) {
      err_msg("%s - Error - TIMEOUT occurred trying to join threads.\n", fname);
      result = 2;
    } else {
      err_msg("%s - Error trying to join thread.  error: %s.\n", fname, strerror(rc));
      result = 1;
    }
  }
  // Joining the same pthread twice is undefined. Setting joined under the lock lets only one of
  // several callers reap the thread; the others still return 0.
  bool reap = result == 0 && thread->os_thread_valid && !thread->joined;
  if (reap) thread->joined = true;
  pthread_mutex_unlock(&thread->join_mutex);
  if (reap) {
    // The thread has signalled its exit; reaping it returns at once.
    pthread_join(thread->thread_id, nullptr);
    thread->os_thread_valid = false;
  }
  return result;
}

// Returns only on failure. On success the exit is signalled and pthread_exit ends the thread, so
// the trampoline's own signal_exit is not reached and the record is signalled once.
int zprExitThread(zprThread_t thread) {
  static const char fname[] = "zprExitThread";
  if (!thread) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    errno = EINVAL;
    return 1;
  }
  if (!pthread_equal(thread->thread_id, pthread_self())) {
    err_msg("%s - Thread passed in is not the calling thread.\n", fname);
    errno = EINVAL;
    return 1;
  }
  if (thread->index == 0) {
    err_msg("%s - Invalid Thread Index.\n", fname);
    errno = EINVAL;
    return 1;
  }
  if (zprInfo) {
    buginf("%s: Destroying: %s, and signaling lock %d.\n", fname, thread->name ? thread->name : "",
           thread->index);
  }
  signal_exit(thread);
  pthread_exit(nullptr);
}

// The handle is invalid after success, and no other thread may still be joining on it. A joined
// thread only has its record freed. One that exited without a join is detached first. One that is
// still running is detached and marked orphaned, and its signal_exit frees the record.
int zprDestroyThread(zprThread_t thread) {
  static const char fname[] = "zprDestroyThread";
  if (!thread) {
    err_msg("%s - NULL pointer passed in.\n", fname);
    return 1;
  }
  if (thread->index == 0) {
    err_msg("%s - Invalid Thread Index.\n", fname);
    return 1;
  }
  pthread_mutex_lock(&thread->join_mutex);
  bool detach = thread->os_thread_valid && !thread->joined;
  thread->joined = true;
  thread->os_thread_valid = false;
  // A thread still running (its join timed out or was never tried) signals its exit into
  // this record later, so it takes the record over and frees it itself.
  bool running = detach && !thread->exited;
  if (running) thread->orphaned = true;
  pthread_t os_thread = thread->thread_id;  // an orphaned record may be gone after unlocking
  pthread_mutex_unlock(&thread->join_mutex);
  // A thread that was never joined is detached so that its resources are not lost.
  if (detach) pthread_detach(os_thread);
  if (!running) free_record(thread);
  return 0;
}

int zprAdjustRelativeThreadPriority(int delta) {
  static const char fname[] = "zprAdjustRelativeThreadPriority";
  pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  // getpriority may return -1 as a genuine nice value, so only errno, cleared beforehand, tells
  // that apart from a failure.
  errno = 0;
  int nice_value = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice_value == -1 && errno != 0) {
    err_msg("%s: could not get the nice..err=%d\n", fname, errno);
    return 1;
  }
  // A higher priority is a lower nice value.
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_value - delta) != 0) {
    err_msg("%s: could not set the nice(relPri = %d)..err=%d\n", fname, delta, errno);
    return 1;
  }
  return 0;
}

// Sleeps whole seconds and the remainder separately, as tv_nsec must stay below one second: 1500
// ms is 1 s and then 500,000,000 ns. When a signal interrupts, nanosleep stores the time left in
// the same struct, so the loop resumes instead of starting over.
void zprSleep(uint32_t milliseconds) {
  struct timespec whole = {static_cast<time_t>(milliseconds / 1000), 0};
  while (nanosleep(&whole, &whole) != 0 && errno == EINTR) {
  }
  struct timespec rest = {0, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}
