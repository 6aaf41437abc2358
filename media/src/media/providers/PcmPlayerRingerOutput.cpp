/*
 * Starts, stops and rescales a ring by giving the base class a SourceRinger to play. Starting,
 * stopping and an accepted volume change hold the base's mutex, which is recursive, so StartRinger
 * can call StopRinger with it held. The volume is also kept here, so a later ring begins at the
 * last accepted value.
 */
#include "media/src/media/providers/PcmPlayerRingerOutput.h"

#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/SourceRinger.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

PcmPlayerRingerOutput::PcmPlayerRingerOutput(bool, const std::string& device,
                                             std::shared_ptr<nuv::qdm::PcmPlayer> player)
    : PcmPlayerOutput(device, std::move(player), "Ringer") {}

PcmPlayerRingerOutput::~PcmPlayerRingerOutput() { StopRinger(); }

int PcmPlayerRingerOutput::StartRinger(RingMode::Mode mode, bool once) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (!hasPlayer()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "m_Player must not be null!");
    return 1;
  }
  StopRinger();
  return openLocked(std::unique_ptr<nuv::qdm::Source>(new nuv::qdm::SourceRinger(mode, once, volume_))) ? 0 : 1;
}

int PcmPlayerRingerOutput::StopRinger() {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (playingLocked() || sourceLocked() != nullptr)
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "stopping nuv::qdm::Session for " << device());
  stopLocked();
  return 0;
}

int PcmPlayerRingerOutput::SetRingerVolume(int volume) {
  if (volume < 0 || volume > MAX_RINGER_VOLUME) return 1;
  std::lock_guard<std::recursive_mutex> lock(mutex());
  volume_ = volume;
  // StartRinger opens nothing but a SourceRinger, so the downcast holds; without a source the new
  // volume waits for the next ring.
  if (auto* source = static_cast<nuv::qdm::SourceRinger*>(sourceLocked())) source->SetScaleFactor(volume);
  return 0;
}

}  // namespace ecc
}  // namespace nuv
