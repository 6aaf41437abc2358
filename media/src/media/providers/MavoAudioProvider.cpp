// The audio provider as a whole: construction and set-up, devices, default and per-line volume,
// mute, the relay of line states, bandwidths and statistics, and the audio-control events.

#include "media/src/media/providers/MavoAudioProvider.h"

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/providers/AudioControlEventWorkItem.h"
#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/PcmPlayerRingerOutput.h"
#include "media/src/media/providers/PcmPlayerToneOutput.h"
#include "media/src/media/providers/ProviderLog.h"
#include "media/src/media/providers/StatisticsPass.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {
constexpr int kWatchdogMs = 3000;
}

const MavoAudioCodecSelector MavoAudioProvider::codecSelector;

std::shared_ptr<MavoAudioProvider> MavoAudioProvider::create(std::shared_ptr<MavoEngine> engine,
                                                             std::shared_ptr<EventQueue> eventQueue) {
  std::shared_ptr<MavoAudioProvider> provider(new MavoAudioProvider(std::move(engine), std::move(eventQueue)));
  if (provider->init() != 0) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to create MavoAudioProvider");
    return nullptr;
  }
  return provider;
}

MavoAudioProvider::MavoAudioProvider(std::shared_ptr<MavoEngine> engine, std::shared_ptr<EventQueue> eventQueue)
    : m_Engine(std::move(engine)), m_EventQueue(std::move(eventQueue)) {}

MavoAudioProvider::~MavoAudioProvider() {
  m_Groups.removeAll();
  std::map<int, std::shared_ptr<MavoAudioStream>> streams;
  {
    Lock lock(&m_StreamsLock);
    streams.swap(m_Streams);
  }
  streams.clear();
  stopRinger();
  std::shared_ptr<PcmPlayerToneOutput> tones;
  {
    Lock lock(&m_ToneLock);
    tones = m_ToneOutput;
  }
  if (tones) tones->StopTone();
}

int MavoAudioProvider::init() {
  std::shared_ptr<nuv::qdm::PcmPlayer> player;
  {
    Lock lock(&m_RingerLock);
    player = m_PcmPlayer;
  }
  if (!player) return 0;
  setRingerDevice("");
  auto tones = std::make_shared<PcmPlayerToneOutput>(true, "", player);
  std::shared_ptr<PcmPlayerToneOutput> replaced;
  Lock lock(&m_ToneLock);
  replaced = m_ToneOutput;
  m_ToneOutput = tones;
  if (!m_ToneOutput) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to create PcmPlayerToneOutput");
    return -1;
  }
  return 0;
}

void MavoAudioProvider::setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) {
  {
    Lock lock(&m_RingerLock);
    m_PcmPlayer = std::move(player);
  }
  init();
}

// ---- Observers ----

void MavoAudioProvider::addAudioControlObserver(AudioControlObserver* observer) {
  ObservedByImpl<AudioControlObserver>::addObserver(observer, "AudioControlObserver");
}
void MavoAudioProvider::removeAudioControlObserver(AudioControlObserver* observer) {
  ObservedByImpl<AudioControlObserver>::removeObserver(observer, "AudioControlObserver");
}
void MavoAudioProvider::addMediaTerminationObserver(MediaTerminationObserver* observer) {
  ObservedByImpl<MediaTerminationObserver>::addObserver(observer, "MediaTerminationObserver");
}
void MavoAudioProvider::removeMediaTerminationObserver(MediaTerminationObserver* observer) {
  ObservedByImpl<MediaTerminationObserver>::removeObserver(observer, "MediaTerminationObserver");
}

void MavoAudioProvider::onAudioControlEvent(AudioControlEvent::EventType type) {
  ObserverManager<AudioControlObserver>& registry = ObservedByImpl<AudioControlObserver>::observerManager();
  std::shared_ptr<AudioControl> self = weak_from_this().lock();
  if (m_EventQueue) {
    m_EventQueue->enqueue(std::make_shared<AudioControlEventWorkItem>(registry.getObservers(), type, self));
    return;
  }
  deliverToObservers(registry, [&](AudioControlObserver* o) { o->onAudioControlEvent(type, self); });
}

// ---- Devices ----

std::vector<std::string> MavoAudioProvider::deviceList(DeviceType type, const char* watchdog, const char* failure) {
  Timeout guard(watchdog, kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  std::vector<std::string> names;
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, failure << "no media engine");
    return names;
  }
  engine->getDeviceList(type, names, &error);
  if (isSet(error)) MODEL_LOG(ecc(), NUVLogLevel_Error, failure << error.getString());
  return names;
}

std::string MavoAudioProvider::device(DeviceType type, bool defaultOne, const char* watchdog, const char* failure) {
  Timeout guard(watchdog, kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>()) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, failure << "no media engine");
    return std::string();
  }
  std::string name = defaultOne ? engine->getDefaultDevice(type, &error) : engine->getDevice(type, &error);
  if (isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, failure << error.getString());
    return std::string();
  }
  return name;
}

std::vector<std::string> MavoAudioProvider::getRecordingDevices() {
  return deviceList(DEVICE_TYPE_MICROPHONE, "getRecordingDevices", "Error retrieving list of audio recording devices - ");
}
std::vector<std::string> MavoAudioProvider::getPlayoutDevices() {
  return deviceList(DEVICE_TYPE_SPEAKERS, "getPlayoutDevices", "Error retrieving list of audio playout devices - ");
}
std::string MavoAudioProvider::getRecordingDevice() {
  return device(DEVICE_TYPE_MICROPHONE, false, "getRecordingDevice", "Error retrieving active audio recording device - ");
}
std::string MavoAudioProvider::getPlayoutDevice() {
  return device(DEVICE_TYPE_SPEAKERS, false, "getPlayoutDevice", "Error retrieving active audio playout device - ");
}
std::string MavoAudioProvider::getDefaultRecordingDevice() {
  return device(DEVICE_TYPE_MICROPHONE, true, "getDefaultRecordingDevice",
                "Error retrieving default audio recording device - ");
}
std::string MavoAudioProvider::getDefaultPlayoutDevice() {
  return device(DEVICE_TYPE_SPEAKERS, true, "getDefaultPlayoutDevice",
                "Error retrieving default audio playout device - ");
}

bool MavoAudioProvider::setRecordingDevice(const std::string& name) {
  Timeout guard("setRecordingDevice", kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  const bool set = engine != SharedPtr<Engine>() && engine->setDevice(DEVICE_TYPE_MICROPHONE, name, &error);
  if (!set) MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting recording device to" << name << ":- " << error.getString());
  return set;
}

bool MavoAudioProvider::setPlayoutDevice(const std::string& name) {
  MODEL_LOG(ecc(), NUVLogLevel_Info, "setPlayoutDevice(" << name << ")");
  return setPlayoutDevice(name, name);
}

bool MavoAudioProvider::setPlayoutDevice(const std::string& name, const std::string& toneDevice) {
  Timeout guard("setPlayoutDevice", kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  bool result = true;
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  if (engine == SharedPtr<Engine>() || !engine->setDevice(DEVICE_TYPE_SPEAKERS, name, &error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting playout device to" << name << ":- " << error.getString());
    result = false;
  }
  std::shared_ptr<PcmPlayerToneOutput> tones;
  {
    Lock lock(&m_ToneLock);
    tones = m_ToneOutput;
  }
  if (!tones) {
    MODEL_LOG(ecc(), NUVLogLevel_Warning, "tones has not been initialized. Unable to set tone device to " << toneDevice);
    return false;
  }
  if (!tones->SetToneDevice(toneDevice)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting tone device to " << toneDevice);
    return false;
  }
  return result;
}

// ---- Line lookup ----

void MavoAudioProvider::addStream(int streamId, std::shared_ptr<MavoAudioStream> stream) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Adding MAVO audio media session for streamId " << streamId);
  std::shared_ptr<MavoAudioStream> replaced;
  Lock lock(&m_StreamsLock);
  replaced.swap(m_Streams[streamId]);
  m_Streams[streamId] = std::move(stream);
}

bool MavoAudioProvider::removeStream(int streamId) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Removing MAVO audio media session for streamId " << streamId);
  std::shared_ptr<MavoAudioStream> taken;
  {
    Lock lock(&m_StreamsLock);
    auto it = m_Streams.find(streamId);
    if (it == m_Streams.end()) {
      MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
      return false;
    }
    taken = std::move(it->second);
    m_Streams.erase(it);
  }
  // The last reference may go here, outside the lock: the stream then stops and leaves its group.
  taken.reset();
  return true;
}

std::shared_ptr<MavoAudioStream> MavoAudioProvider::getStream(int streamId) {
  Lock lock(&m_StreamsLock);
  auto it = m_Streams.find(streamId);
  return it == m_Streams.end() ? nullptr : it->second;
}

SharedPtr<AudioSession> MavoAudioProvider::getSessionForStreamId(int streamId) {
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  return stream ? stream->getSession() : SharedPtr<AudioSession>();
}

// ---- Volume and mute ----

bool MavoAudioProvider::setVolume(int groupId, int streamId, int volume) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "setVolume(" << groupId << ", " << streamId << ", " << volume << ")");
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot set call volume, cannot find stream " << streamId);
    return false;
  }
  return stream->SetVolume(volume);
}

int MavoAudioProvider::getVolume(int groupId, int streamId) {
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "getVolume(" << groupId << ", " << streamId << ")");
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot get call volume, cannot find stream " << streamId);
    return -1;
  }
  return stream->GetVolume();
}

int MavoAudioProvider::getDefaultVolume() {
  Timeout guard("getDefaultVolume", kWatchdogMs);
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "getDefaultVolume()");
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  const int level = engine != SharedPtr<Engine>() ? static_cast<int>(engine->getDefaultVolumeLevel(&error)) : -1;
  if (level < 0 || isSet(error)) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error getting default volume:- " << error.getString());
    return -1;
  }
  return level;
}

bool MavoAudioProvider::setDefaultVolume(int volume) {
  Timeout guard("setDefaultVolume", kWatchdogMs);
  MODEL_LOG(termAudio(), NUVLogLevel_Debug, "setDefaultVolume(" << volume << ")");
  const int old = getDefaultVolume();
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<Engine> engine = m_Engine ? m_Engine->getEngine() : SharedPtr<Engine>();
  const bool set =
      engine != SharedPtr<Engine>() && engine->setDefaultVolumeLevel(static_cast<unsigned>(volume), &error);
  if (!set) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error setting default volume to" << volume << ":- " << error.getString());
    return false;
  }
  if (volume != old) onAudioControlEvent(AudioControlEvent::DEFAULT_VOLUME_CHANGED);
  return true;
}

bool MavoAudioProvider::setMute(int groupId, int streamId, bool mute) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "setMute(" << groupId << ", " << streamId << ", " << (mute ? 1 : 0) << ")");
  Lock lock(&m_MuteLock);
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Cannot mute, cannot find stream " << streamId);
    return false;
  }
  return stream->setMuted(mute);
}

bool MavoAudioProvider::isMuted(int groupId, int streamId) {
  MODEL_LOG(term(), NUVLogLevel_Debug, "isMuted(" << groupId << ", " << streamId << ")");
  Lock lock(&m_MuteLock);
  std::shared_ptr<MavoAudioStream> stream = getStream(streamId);
  if (!stream) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "cannot find stream " << streamId);
    return false;
  }
  return stream->isMuted();
}

// ---- Relay ----

void MavoAudioProvider::sendState(bool tx, int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  MODEL_LOG(ecc(), NUVLogLevel_Info,
            (tx ? "Audio TxState: Group: " : "Audio RxState: Group: ")
                << groupId << " Stream: " << streamId << " State: " << MediaState::toString(state));
  deliverToObservers(ObservedByImpl<MediaTerminationObserver>::observerManager(), [&](MediaTerminationObserver* o) {
    if (tx)
      o->onTxState(groupId, streamId, state, error);
    else
      o->onRxState(groupId, streamId, state, error);
  });
}

void MavoAudioProvider::onTxState(int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  sendState(true, groupId, streamId, state, error);
}

void MavoAudioProvider::onRxState(int groupId, int streamId, MediaState::MediaStateType state,
                                  MediaError::MediaErrorCode error) {
  sendState(false, groupId, streamId, state, error);
}

void MavoAudioProvider::onTxBandwidthChange(int groupId, int kbps, BandwidthReasonEnum::BandwidthReason reason) {
  termination::relayTxBandwidthChange(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, kbps, reason);
}

void MavoAudioProvider::onRxBandwidthChange(int groupId, int kbps) {
  termination::relayRxBandwidthChange(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, kbps);
}

void MavoAudioProvider::onMediaStatisticsUpdated(int groupId, int streamId, CC_CallStreamStatistics statistics) {
  termination::relayStatistics(ObservedByImpl<MediaTerminationObserver>::observerManager(), groupId, streamId,
                               statistics);
}

void MavoAudioProvider::updateStatistics() {
  std::vector<std::pair<int, std::shared_ptr<MavoAudioStream>>> streams;  // alive for the pass
  {
    Lock lock(&m_StreamsLock);
    if (m_Streams.empty()) return;
    streams.assign(m_Streams.begin(), m_Streams.end());
  }
  MODEL_LOG(term(), NUVLogLevel_Debug, "updateStatistics()");
  reportStatistics(statisticsLines(streams), false, ObservedByImpl<MediaTerminationObserver>::observerManager());
}

}  // namespace ecc
}  // namespace nuv
