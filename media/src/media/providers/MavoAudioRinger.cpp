// The ringer of the audio provider and its devices, over the device manager's PCM player.

#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/PcmPlayerRingerOutput.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

// Mode and once flag are stored before the output list is looked at, because setRingerDevices
// reads them to start outputs that are created while ringing is on. With no outputs the call still
// returns true and the ring counts as on.
bool MavoAudioProvider::startRinger(RingMode::Mode mode, bool once) {
  MODEL_LOG(ringer(), NUVLogLevel_Debug,
            "startRinger(mode=" << RingMode::toString(mode) << ", once=" << (once ? "true" : "false") << ")");
  Lock lock(&m_RingerLock);
  m_Ringing = true;
  m_RingMode = mode;
  m_RingOnce = once;
  if (m_RingerOutputs.empty()) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "no ringers to start");
    return true;
  }
  // A refusal does not end the loop, so the remaining devices still ring. False therefore means
  // that at least one output failed, not that all are silent.
  bool all = true;
  for (auto& output : m_RingerOutputs) {
    const int result = output->StartRinger(mode, once);
    MODEL_LOG(ecc(), NUVLogLevel_Error, "StartRinger returned " << result);
    if (result != 0) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Ringer " << output->GetRingerDevice() << " failed to start");
      all = false;
    }
  }
  return all;
}

bool MavoAudioProvider::stopRinger() {
  MODEL_LOG(ringer(), NUVLogLevel_Debug, "stopRinger()");
  Lock lock(&m_RingerLock);
  // Cleared ahead of the empty-list return, otherwise a device set later would begin to ring after
  // the stop.
  m_Ringing = false;
  if (m_RingerOutputs.empty()) {
    MODEL_LOG(ecc(), NUVLogLevel_Info, "no ringers to stop");
    return true;
  }
  bool all = true;
  for (auto& output : m_RingerOutputs) {
    if (output->StopRinger() != 0) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "Ringer " << output->GetRingerDevice() << " failed to stop");
      all = false;
    }
  }
  return all;
}

bool MavoAudioProvider::setRingerVolume(int volume) {
  MODEL_LOG(ringer(), NUVLogLevel_Debug, "setRingerVolume(" << volume << ")");
  // Outside 0 to 100 nothing is taken: the outputs would refuse it while getRingerVolume and
  // the volume event reported it as set.
  if (volume < 0 || volume > PcmPlayerRingerOutput::MAX_RINGER_VOLUME) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting ringer volume: " << volume << " is outside 0 to 100");
    return false;
  }
  bool all = true;
  bool changed = false;
  {
    Lock lock(&m_RingerLock);
    // Compared with the last accepted volume, so a repeated value sends no event. Starting from
    // 100, setting 100 still writes to each output but leaves changed false, while 60 sets it.
    changed = volume != m_RingerVolume;
    // Kept even with no outputs, since setRingerDevices gives this volume to those it creates.
    m_RingerVolume = volume;
    for (auto& output : m_RingerOutputs) {
      if (output->SetRingerVolume(volume) != 0) {
        MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting ringer volume");
        all = false;
      }
    }
  }
  // Sent after the block above has released m_RingerLock, so a handler may call back into the
  // ringer methods.
  if (changed) onAudioControlEvent(AudioControlEvent::RINGER_VOLUME_CHANGED);
  return all;
}

int MavoAudioProvider::getRingerVolume() {
  MODEL_LOG(ringer(), NUVLogLevel_Debug, "getRingerVolume()");
  Lock lock(&m_RingerLock);
  return m_RingerVolume;
}

bool MavoAudioProvider::setRingerDevice(const std::string& device) {
  MODEL_LOG(ringer(), NUVLogLevel_Info, "setRingerDevice(" << device << ")");
  return setRingerDevices(std::vector<std::string>{device});
}

// Replaces the whole list; an empty one leaves no ringer device. Without a player the old outputs
// stay as they are.
bool MavoAudioProvider::setRingerDevices(const std::vector<std::string>& devices) {
  std::vector<std::shared_ptr<PcmPlayerRingerOutput>> dropped;
  Lock lock(&m_RingerLock);
  if (!m_PcmPlayer) {
    MODEL_LOG(ringer(), NUVLogLevel_Error, "pcmPlayer is NULL. Client cannot set ringer devices.");
    return false;
  }
  // Each old output stops its ring and leaves the player as it goes.
  dropped.swap(m_RingerOutputs);
  dropped.clear();
  for (const std::string& name : devices) {
    MODEL_LOG(ringer(), NUVLogLevel_Info, "creating PcmPlayerRingerOutput for (" << name << ")");
    auto output = std::make_shared<PcmPlayerRingerOutput>(true, name, m_PcmPlayer);
    // The volume goes in before a possible start, so the first ring is already at the set level.
    output->SetRingerVolume(m_RingerVolume);
    m_RingerOutputs.push_back(output);
    // A ring that is on moves to the new devices with its stored mode; m_Ringing is cleared only
    // by stopRinger.
    if (m_Ringing) output->StartRinger(m_RingMode, m_RingOnce);
  }
  return true;
}

std::vector<std::string> MavoAudioProvider::getRingerDevices() {
  Lock lock(&m_RingerLock);
  std::vector<std::string> names;
  for (auto& output : m_RingerOutputs) names.push_back(output->GetRingerDevice());
  return names;
}

}  // namespace ecc
}  // namespace nuv
