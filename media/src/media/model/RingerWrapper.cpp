/*
 * Tests and uses ringer_ under one hold of the mutex, so destroy() cannot empty it between the
 * test and the call. A slow ringer call therefore delays the other operations.
 */
#include "media/src/media/model/RingerWrapper.h"

#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::api;

RingerWrapper::RingerWrapper(std::shared_ptr<Ringer> ringer) : ringer_(std::move(ringer)) {}

RingerWrapper::~RingerWrapper() {}

bool RingerWrapper::startRinger(RingMode::Mode mode, bool once) {
  // Logged before the lock is taken, so the request shows even while it waits for another ringer
  // call.
  MODEL_LOG(api(), NUVLogLevel_Info,
            "(ringMode=" << RingMode::toString(mode) << ", ringOnce=" << (once ? "true" : "false")
                         << ")");
  Lock hold(&mutex_);
  if (ringer_) return ringer_->startRinger(mode, once);
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to use expired Ringer");
  return false;
}

bool RingerWrapper::stopRinger() {
  Lock hold(&mutex_);
  if (ringer_) return ringer_->stopRinger();
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to use expired Ringer");
  return false;
}

bool RingerWrapper::setRingerVolume(int volume) {
  Lock hold(&mutex_);
  if (ringer_) return ringer_->setRingerVolume(volume);
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to use expired Ringer");
  return false;
}

int RingerWrapper::getRingerVolume() {
  Lock hold(&mutex_);
  if (ringer_) return ringer_->getRingerVolume();
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to use expired Ringer");
  return -1;
}

void RingerWrapper::destroy() {
  Lock hold(&mutex_);
  // If this is the last reference, the ringer's destructor runs here with the mutex still held,
  // unlike in the video and presentation wrappers.
  ringer_.reset();
}

}  // namespace ecc
}  // namespace nuv
