#pragma once
// The call-control mutex (re-entrant: the holder may take it again) and its scoped holder.

namespace nuv {
class Mutex;
}

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();

 private:
  nuv::Mutex* mutex_;
};

/// Holds a Mutex from construction to destruction; a null mutex makes it do nothing.
class Lock {
 public:
  explicit Lock(Mutex* mutex);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  Mutex* mutex_;
};
