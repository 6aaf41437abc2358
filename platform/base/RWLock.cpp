/*
 * Forwards each operation to one POSIX read-write lock with default attributes; one unlock serves
 * both kinds of hold.
 */
#include "platform/base/RWLock.h"

namespace nuv {

RWLock::RWLock() { pthread_rwlock_init(&lock_, nullptr); }

RWLock::~RWLock() { pthread_rwlock_destroy(&lock_); }

void RWLock::readLock() { pthread_rwlock_rdlock(&lock_); }

void RWLock::writeLock() { pthread_rwlock_wrlock(&lock_); }

void RWLock::unlock() { pthread_rwlock_unlock(&lock_); }

}  // namespace nuv
