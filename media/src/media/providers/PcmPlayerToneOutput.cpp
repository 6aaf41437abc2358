/*
 * Wraps a tone or digit in a SourceTone and plays it through the base class. Both StartTone
 * overloads stop the current playout and open the next under one hold of the mutex, so no other
 * call gets in between. A device change hands over the source object itself instead of building a
 * new one, which is how the tone keeps its position.
 */
#include "media/src/media/providers/PcmPlayerToneOutput.h"

#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/SourceTone.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

namespace {
constexpr int kToneError = 5;
constexpr int kDeviceLost = nuv::qdm::PcmPlayerDeviceLost;
}  // namespace

PcmPlayerToneOutput::PcmPlayerToneOutput(bool, const std::string& device, std::shared_ptr<nuv::qdm::PcmPlayer> player)
    : PcmPlayerOutput(device, std::move(player), "Tone") {}

PcmPlayerToneOutput::~PcmPlayerToneOutput() { StopTone(); }

int PcmPlayerToneOutput::start(std::unique_ptr<nuv::qdm::Source> source) {
  return openLocked(std::move(source)) ? 0 : kToneError;
}

int PcmPlayerToneOutput::StartTone(ToneType::Tone tone) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (!hasPlayer()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "m_Player must not be null!");
    return kToneError;
  }
  stopLocked();
  // Tested after the stop, so NO_TONE silences a tone in progress and counts as success.
  if (tone == ToneType::NO_TONE) return 0;
  return start(std::unique_ptr<nuv::qdm::Source>(new nuv::qdm::SourceTone(tone, volume_)));
}

int PcmPlayerToneOutput::StartTone(DTMF::Digit digit) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (!hasPlayer()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "m_Player must not be null!");
    return kToneError;
  }
  stopLocked();
  return start(std::unique_ptr<nuv::qdm::Source>(new nuv::qdm::SourceTone(digit, volume_)));
}

int PcmPlayerToneOutput::StopTone() {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  stopLocked();
  return 0;
}

int PcmPlayerToneOutput::SetToneVolume(int volume) {
  if (volume < 0 || volume > 100) return kToneError;
  std::lock_guard<std::recursive_mutex> lock(mutex());
  volume_ = volume;
  if (auto* source = static_cast<nuv::qdm::SourceTone*>(sourceLocked())) source->SetVolume(volume);
  return 0;
}

bool PcmPlayerToneOutput::SetToneDevice(const std::string& device) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // The same name is no reason to stop early after a lost device: the tone may have to be opened
  // again on it.
  if (device == this->device() && lastStopReason() != kDeviceLost) return true;
  setDeviceLocked(device);
  // A lost device has already ended the playout, so playingLocked() alone would miss that tone.
  if ((playingLocked() || lastStopReason() == kDeviceLost) && hasPlayer()) {
    // The tone goes on from where it was, on the new device.
    std::unique_ptr<nuv::qdm::Source> kept;
    stopLocked(&kept);
    // An empty `kept` means there was nothing to move or the playout did not end in time; the call
    // then still returns true.
    if (kept && !openLocked(std::move(kept))) return false;
  }
  return true;
}

}  // namespace ecc
}  // namespace nuv
