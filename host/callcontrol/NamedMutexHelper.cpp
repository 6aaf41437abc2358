/*
 * Takes and gives back a one-semaphore System V lock for the current user. acquire() and release()
 * each hand a work item to the worker thread and sleep on done_ until it has run. The item
 * finishes its change to acquired_ before it sets done_, so the caller reads a settled value.
 * lock_ lets one such exchange run at a time, which is why a single event, reset after each wait,
 * is enough.
 */
#include "host/callcontrol/NamedMutexHelper.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/logging/NUVLog.h"

namespace {

NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez");
  return logger;
}

// The lock's lines name it as their source, whichever function writes them.
#define say(...) sayAt(__func__, __VA_ARGS__)
void sayAt(const char* function, const std::string& text, int level = NUVLogLevel_Info) {
  if (NUVLog_isEnabled(log(), level))
    NUVLog(log(), level, "src/callcontrol/NamedMutexHelper", 0, function, text);
}

// semctl takes this union as its fourth argument, and on Linux the program has to define it
// itself.
union SemArgument {
  int val;
  semid_ds* buf;
};

}  // namespace

class NamedMutexHelper::AcquireWorkItem : public WorkItem {
 public:
  explicit AcquireWorkItem(NamedMutexHelper* owner) : owner_(owner) {}
  void run() override {
    say("NamedMutexHelper::AcquireWorkItem::run");
    owner_->acquired_ = owner_->doAcquireRegistrationLock();
    owner_->done_.set();
  }

 private:
  NamedMutexHelper* owner_;
};

class NamedMutexHelper::ReleaseWorkItem : public WorkItem {
 public:
  explicit ReleaseWorkItem(NamedMutexHelper* owner) : owner_(owner) {}
  void run() override {
    say("NamedMutexHelper::ReleaseWorkItem::run()");
    owner_->doReleaseRegistrationLock();
    say("about to notify");
    owner_->done_.set();
  }

 private:
  NamedMutexHelper* owner_;
};

NamedMutexHelper::NamedMutexHelper(std::string name, int project)
    : worker_("NamedMutexHelper"), name_(std::move(name)), project_(project) {}

// The release needs the worker still running, so it comes first. The join is in the body, while
// done_ and the other members a work item touches still exist.
NamedMutexHelper::~NamedMutexHelper() {
  release();
  worker_.join();
}

// Project 83 (0x53) and user id 1000 (0x3E8) give 0x530003E8. Masking the project to 7 bits keeps
// the key's sign bit clear.
key_t NamedMutexHelper::keyFor(int project) {
  // One set per user: the user id in the low 24 bits, the project in the top 8.
  return static_cast<key_t>((static_cast<unsigned>(project & 0x7F) << 24) |
                            (static_cast<unsigned>(geteuid()) & 0xFFFFFFu));
}

bool NamedMutexHelper::acquire() {
  Lock lock(&lock_);
  if (!acquired_) {
    worker_.enqueue(new AcquireWorkItem(this));
    done_.await(-1);
    done_.reset();
    say("NamedMutexHelper::acquire " + name_ + " state: " + (acquired_ ? "1" : "0"));
  }
  return acquired_;
}

void NamedMutexHelper::release() {
  Lock lock(&lock_);
  if (!acquired_) return;
  worker_.enqueue(new ReleaseWorkItem(this));
  done_.await(-1);
  done_.reset();
  say("NamedMutexHelper::release:wait complete");
}

// Reads the atomic without lock_, so it does not wait for an acquire or release in progress.
bool NamedMutexHelper::isAcquired() { return acquired_; }

bool NamedMutexHelper::doAcquireRegistrationLock() {
  key_ = keyFor(project_);
  say("semaphore lock key generation successful");
  // With IPC_EXCL only the process that creates the set gives it its start value. Any failure
  // falls through to opening an existing set; if that fails too, the id stays negative and the
  // later check gives up.
  semaphoreId_ = semget(key_, 1, IPC_CREAT | IPC_EXCL | 0600);
  if (semaphoreId_ < 0) {
    say("semaphore id generation unsuccessful, probably already created: " +
        std::to_string(semaphoreId_));
    semaphoreId_ = semget(key_, 1, 0);
    if (semaphoreId_ >= 0) {
      // A set under our key that another user made is never trusted.
      semid_ds status{};
      SemArgument argument;
      argument.buf = &status;
      // Mode 0600 passes because 0600 & 0077 is 0; 0660 leaves 0060 and is refused.
      if (semctl(semaphoreId_, 0, IPC_STAT, argument) != 0 || status.sem_perm.uid != geteuid() ||
          (status.sem_perm.mode & 0077) != 0) {
        say("semaphore set " + std::to_string(semaphoreId_) + " is not this user's; not taken",
            NUVLogLevel_Warning);
        semaphoreId_ = -1;
        return false;
      }
    }
  } else {
    SemArgument argument;
    argument.val = 1;
    if (semctl(semaphoreId_, 0, SETVAL, argument) != 0)
      say("failed to set initial semaphore value: " + std::to_string(semaphoreId_));
    say("NamedMutexHelper semaphore initialized: " + std::to_string(semaphoreId_));
  }
  if (semaphoreId_ < 0) {
    say("semaphore lock failed: " + std::to_string(semaphoreId_));
    return false;
  }
  // Takes the value from 1 to 0. When it is already 0, IPC_NOWAIT makes semop fail instead of
  // sleeping.
  sembuf take{0, -1, IPC_NOWAIT | SEM_UNDO};
  if (semop(semaphoreId_, &take, 1) != 0) {
    say("semaphore lock failed: " + std::to_string(semaphoreId_));
    return false;
  }
  say("semaphore lock successful: " + std::to_string(semaphoreId_));
  return true;
}

void NamedMutexHelper::doReleaseRegistrationLock() {
  if (!acquired_) return;
  // SEM_UNDO cancels the adjustment recorded by the take, so this process's exit does not add a
  // second 1.
  sembuf give{0, +1, IPC_NOWAIT | SEM_UNDO};
  if (semop(semaphoreId_, &give, 1) != 0) {
    say("semaphore unlock failed: " + std::to_string(semaphoreId_) + " (" + std::strerror(errno) +
            ")",
        NUVLogLevel_Error);
    // acquired_ stays true, so a later release() or the destructor tries again.
    return;
  }
  say("semaphore unlock successful: " + std::to_string(semaphoreId_));
  SemArgument unused;
  unused.val = 0;
  semctl(semaphoreId_, 0, IPC_RMID, unused);
  semaphoreId_ = -1;
  acquired_ = false;
}
