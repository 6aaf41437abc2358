#pragma once
// A POSIX thread that runs one Runnable once.
//
// Threading: a Thread object is driven by one owning thread (setName, start, join,
// destruction). Destroying a Thread that was started and not joined detaches it, so a thread
// that runs until the process exits needs no join.

#include <pthread.h>

#include <atomic>
#include <string>

namespace nuv {

class Runnable;

class Thread {
 public:
  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  /// Names the thread; takes effect at the next start. The operating system sees at most the
  /// first 15 characters; name() keeps the whole text for logs.
  void setName(const std::string& name);
  const std::string& name() const { return name_; }

  /// Runs runnable.run() once on a new thread and returns at once. False when this object has
  /// already started a thread or the thread could not be created.
  bool start(Runnable& runnable);

  /// Waits until run() has returned. True once the thread has been joined; false when no
  /// thread was started or when called from the thread itself (it would wait for itself).
  bool join();

  /// True between a successful start and join (or destruction).
  bool isStarted() const { return started_.load(); }

  /// True when called on the thread this object started.
  bool isCurrentThread() const;

  /// Blocks the calling thread for ms milliseconds (0 or less returns at once).
  static void sleep(long ms);

  /// The operating system's thread name limit (without the terminating zero).
  static constexpr size_t kMaxOsNameLength = 15;

 private:
  static void* trampoline(void* record);

  std::string name_;
  pthread_t handle_{};
  std::atomic<bool> started_{false};
};

}  // namespace nuv
