#pragma once
// Named threads of the portability layer with a timed join, relative priority changes and a
// millisecond sleep. Results: 0 success, 1 failure (errno set where stated).
//
// Each thread record carries its own join slot (mutex, condition and an "exited" flag), so
// no two threads share one; zprTimedJoin waits on that flag in a loop and then reaps the OS
// thread. A thread ends itself with zprExitThread; the owner joins it and frees the record
// with zprDestroyThread (which detaches a thread that was never joined; a thread that is
// still running, say after a timed-out join, keeps the record and frees it as it ends).

#include <pthread.h>

#include <cstdint>

#include "sipstack/common/zpr_msgq.h"

typedef void* (*zprThreadStartRoutine)(void* argument);

/// Smallest stack given to a thread: the sizes the stack asks for were chosen for 32-bit
/// code and are raised to this on 64-bit.
#define ZPR_MIN_THREAD_STACK (512u * 1024u)

struct zpr_thread_handle_rec_s {
  const char* name;  // the caller's string, not copied
  uint16_t index;    // 1, 2, ... from a process-wide counter
  pthread_t thread_id;
  bool os_thread_valid;  // false once reaped or detached
  // Join slot of this thread.
  pthread_mutex_t join_mutex;
  pthread_cond_t join_cond;
  bool exited;
  bool joined;
  bool orphaned;  // destroyed while still running: the thread frees the record as it ends
  zprThreadStartRoutine entry;
  void* argument;
};

zprThread_t zprCreateThread(const char* name, zprThreadStartRoutine entry, uint32_t stack_size,
                            int priority, void* argument);
pthread_t zprGetThreadId(zprThread_t thread);
/// 0 joined (or the thread had already exited), 1 error, 2 time-out.
int zprTimedJoin(zprThread_t thread, uint32_t milliseconds);
/// Called by the thread itself: signals its join slot and ends the thread.
int zprExitThread(zprThread_t thread);
int zprDestroyThread(zprThread_t thread);
/// Shifts the calling thread's priority by delta steps (a positive delta raises it; on Linux
/// a step is one nice level).
int zprAdjustRelativeThreadPriority(int delta);
void zprSleep(uint32_t milliseconds);
