#include "platform/base/Thread.h"

#include <cerrno>
#include <ctime>

#include "platform/base/Runnable.h"

namespace nuv {

Thread::Thread() = default;

Thread::~Thread() {
  if (started_) {
    // Not joined: let the thread end on its own (threads that run until process exit).
    pthread_detach(handle_);
  }
}

void Thread::setName(const std::string& name) { name_ = name; }

namespace {

// What the new thread needs, owned by the new thread: the Thread object may be destroyed
// (and the thread detached) while the runnable still runs.
struct StartRecord {
  Runnable* runnable;
  std::string osName;
};

}  // namespace

bool Thread::start(Runnable& runnable) {
  if (started_) return false;
  auto* record = new StartRecord{&runnable, name_.substr(0, kMaxOsNameLength)};
  // Marked started before the thread exists, so that its own first steps already see it
  // (pthread_create stores the handle before the new thread runs).
  started_ = true;
  if (pthread_create(&handle_, nullptr, &Thread::trampoline, record) != 0) {
    started_ = false;
    delete record;
    return false;
  }
  return true;
}

void* Thread::trampoline(void* arg) {
  StartRecord* record = static_cast<StartRecord*>(arg);
  if (!record->osName.empty()) pthread_setname_np(pthread_self(), record->osName.c_str());
  Runnable* runnable = record->runnable;
  delete record;
  runnable->run();
  return nullptr;
}

bool Thread::join() {
  if (!started_) return false;
  if (pthread_equal(handle_, pthread_self())) return false;
  pthread_join(handle_, nullptr);
  started_ = false;
  return true;
}

bool Thread::isCurrentThread() const {
  return started_ && pthread_equal(handle_, pthread_self());
}

void Thread::sleep(long ms) {
  if (ms <= 0) return;
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000L)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace nuv
