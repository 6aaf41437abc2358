#pragma once
// The cross-process registration lock: one System V semaphore per user, taken without waiting.
// A process gets it at once or learns that another process of the same user holds it. The
// system gives it back when the holder dies (SEM_UNDO). The set is made 0600 and used only when
// it belongs to this user, so no other user can take or remove it. Every semaphore call runs on
// the lock object's own worker thread; acquire and release wait for it. Thread-safe.

#include <sys/types.h>

#include <atomic>
#include <string>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/common/thread/ThreadEvent.h"
#include "callcontrol/src/common/thread/WorkerThread.h"

class NamedMutexHelper {
 public:
  /// The project id of the registration lock's key ('S').
  static const int kRegistrationProject = 83;

  /// name is only logged; project selects the key (tests use their own).
  explicit NamedMutexHelper(std::string name, int project = kRegistrationProject);
  virtual ~NamedMutexHelper();

  /// True when this object holds the lock (at once if it already did); false when another
  /// process holds it or the semaphore could not be set up.
  virtual bool acquire();
  /// Gives the lock back when held. When giving back fails the object stays acquired.
  virtual void release();
  virtual bool isAcquired();

  /// The key of this user's set for project.
  static key_t keyFor(int project);

 private:
  class AcquireWorkItem;
  class ReleaseWorkItem;

  bool doAcquireRegistrationLock();
  void doReleaseRegistrationLock();

  WorkerThread worker_;
  std::atomic<bool> acquired_{false};
  Mutex lock_;
  ThreadEvent done_{false};
  std::string name_;
  int project_;
  key_t key_ = 0;
  int semaphoreId_ = -1;
};
