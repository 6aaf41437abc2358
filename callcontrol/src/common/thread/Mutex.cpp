/*
 * Forwards locking to a heap-allocated platform mutex, which keeps the platform header out of this
 * class's own header.
 */
#include "callcontrol/src/common/thread/Mutex.h"

#include "platform/base/Mutex.h"

Mutex::Mutex() : mutex_(new nuv::Mutex()) {}

Mutex::~Mutex() { delete mutex_; }

void Mutex::Lock() { mutex_->lock(); }

void Mutex::Unlock() { mutex_->unlock(); }

Lock::Lock(Mutex* mutex) : mutex_(mutex) {
  if (mutex_ != nullptr) mutex_->Lock();
}

Lock::~Lock() {
  if (mutex_ != nullptr) mutex_->Unlock();
}
