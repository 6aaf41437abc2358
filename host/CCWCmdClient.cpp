/*
 * Owns at most one call-control wrapper and guards its pointer with one mutex: load creates it
 * once, logging passes through it, and release disconnects and destroys it, after which a new load
 * may follow.
 */
#include "host/CCWCmdClient.h"

#include "host/callcontrol/CallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

namespace {

CCWCmdClient::WrapperMaker& wrapperMaker() {
  static CCWCmdClient::WrapperMaker maker;
  return maker;
}

}  // namespace

void CCWCmdClient::setWrapperMaker(WrapperMaker maker) { wrapperMaker() = std::move(maker); }

void CCWCmdClient::logInfo(const std::string& text, const LogSite& site) const {
  nuv::ScopedLock lock(mutex_);
  if (wrapper_) wrapper_->logLine(site, text);
}

void CCWCmdClient::loadCallControlWrapper() {
  nuv::ScopedLock lock(mutex_);
  if (wrapper_) return;
  // An empty maker tests false, which selects the real wrapper.
  wrapper_ = wrapperMaker() ? wrapperMaker()() : CallControlWrapper::create();
}

// The pointer stays owned here, so callers must not use it after releaseCallControlWrapper.
ICallControlWrapper* CCWCmdClient::getCallControlWrapper() const {
  nuv::ScopedLock lock(mutex_);
  return wrapper_;
}

void CCWCmdClient::releaseCallControlWrapper() {
  nuv::ScopedLock lock(mutex_);
  if (!wrapper_) return;
  wrapper_->disconnect();
  delete wrapper_;
  wrapper_ = nullptr;
}

}  // namespace rivez
