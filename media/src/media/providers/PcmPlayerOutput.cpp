/*
 * Plays one source at a time on a named device and takes the playout down without freeing audio
 * data that may still be read. Opening stores the source before the session that reads it.
 * Stopping polls until playing ends or, on a timeout, moves both to an abandoned list that later
 * stops sweep. The Locked methods count on the caller holding the mutex, as the destructor does.
 */
#include "media/src/media/providers/PcmPlayerOutput.h"

#include <chrono>
#include <thread>

#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

PcmPlayerOutput::PcmPlayerOutput(const std::string& device, std::shared_ptr<nuv::qdm::PcmPlayer> player,
                                 const char* kind)
    : player_(std::move(player)), device_(device), kind_(kind) {
  if (player_) player_->addObserver(&listener_);
}

PcmPlayerOutput::~PcmPlayerOutput() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    stopLocked();
    for (auto& entry : abandoned_) {
      // The player may still read this source: it stays allocated rather than be freed under it.
      MODEL_LOG(ecc(), NUVLogLevel_Error,
                kind_ << " playout on " << device_ << " still running at its end; its source is left to it");
      entry.second.release();
    }
    abandoned_.clear();
  }
  if (player_) player_->removeObserver(&listener_);
}

std::string PcmPlayerOutput::device() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return device_;
}

void PcmPlayerOutput::stopLocked(std::unique_ptr<nuv::qdm::Source>* keep) {
  if (session_) {
    session_->stop();
    for (int waited = 0; session_->isPlaying(); ++waited) {
      if (waited >= kStopWaitMs) {
        MODEL_LOG(ecc(), NUVLogLevel_Error,
                  kind_ << " playout on " << device_ << " did not stop within " << kStopWaitMs
                        << " ms; its session is dropped");
        abandoned_.emplace_back(std::move(session_), std::move(source_));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The session goes before the source it reads. After a timeout both have already moved to
  // abandoned_, so keep receives null.
  session_.reset();
  if (keep != nullptr) *keep = std::move(source_);
  source_.reset();
  lastStopReason_ = 1;
  reapLocked();
}

bool PcmPlayerOutput::openLocked(std::unique_ptr<nuv::qdm::Source> source) {
  // Replacing source_ frees the previous source, so an earlier session has to be stopped first.
  source_ = std::move(source);
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "creating nuv::qdm::Session for " << device_);
  session_ = player_->openSession(kPlayoutKind, device_, source_.get());
  if (!session_) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot create nuv::qdm::Session");
    return false;
  }
  return true;
}

// Frees the sessions that have ended since they were abandoned; those still playing wait for a
// later sweep.
void PcmPlayerOutput::reapLocked() {
  for (auto it = abandoned_.begin(); it != abandoned_.end();) {
    if (it->first->isPlaying())
      ++it;
    else
      it = abandoned_.erase(it);
  }
}

void PcmPlayerOutput::onPlayoutStopped(nuv::qdm::PcmPlayerStopReason reason) {
  MODEL_LOG(ecc(), NUVLogLevel_Error, kind_ << " playout stopped, reason=" << static_cast<int>(reason));
  lastStopReason_ = static_cast<int>(reason);
}

}  // namespace ecc
}  // namespace nuv
