/*
 * Forwards to a heap-allocated platform lock whose single unlock call ends either kind of hold, so
 * both unlock methods are alike.
 */
#include "callcontrol/src/common/thread/ReadWriteLock.h"

#include "platform/base/RWLock.h"

ReadWriteLock::ReadWriteLock() : lock_(new nuv::RWLock()) {}

ReadWriteLock::~ReadWriteLock() { delete lock_; }

void ReadWriteLock::readLock() { lock_->readLock(); }

void ReadWriteLock::readUnlock() { lock_->unlock(); }

void ReadWriteLock::writeLock() { lock_->writeLock(); }

void ReadWriteLock::writeUnlock() { lock_->unlock(); }
