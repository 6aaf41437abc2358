#pragma once
// The audio half of the media provider, one object in four roles of the media contract:
//   AudioControl      devices (microphone, speaker, tone device, ringer devices), handed to the
//                     host through AudioControlWrapper;
//   AudioTermination  the audio lines of calls: allocation, receive and transmit with codec
//                     choice and SRTP (MavoAudioTermination.cpp), volume and mute, tones, DTMF
//                     and conference mixing (MavoAudioTones.cpp);
//   Ringer            the ringer over the device manager's PCM player (MavoAudioRinger.cpp);
//   MediaTerminationObserver  the relay of its lines' states and its groups' bandwidths and
//                     statistics to its own observers.
//
// groupId is the call (logged and passed on in events); streamId alone finds a line.
// Line states and bandwidths reach the observers synchronously on the reporting thread;
// audio-control events go through call control's event queue.
//
// Locks (each held briefly, never across an observer call): m_MuteLock before m_StreamsLock,
// m_ToneLock before m_StreamsLock, m_MixingLock before m_StreamsLock; m_RingerLock alone.
// Always owned by a shared pointer (create).

#include <memory>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "media/mavo/src/main/Session.h"
#include "media/src/media/contract/AudioControl.h"
#include "media/src/media/contract/AudioControlObserver.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/contract/MixMode.h"
#include "media/src/media/contract/MixingPartyType.h"
#include "media/src/media/contract/Ringer.h"
#include "media/src/media/providers/MavoAudioCodecSelector.h"
#include "media/src/media/providers/MavoTermination.h"
#include "platform/qdm/PcmPlayer.h"

namespace nuv {
namespace ecc {

class MavoAudioStream;
class MavoEngine;
class MavoStreamGroup;
class PcmPlayerRingerOutput;
class PcmPlayerToneOutput;

class MavoAudioProvider : public std::enable_shared_from_this<MavoAudioProvider>,
                          public AudioControl,
                          public AudioTermination,
                          public MediaTerminationObserver,
                          public Ringer,
                          public virtual ObservedByImpl<AudioControlObserver>,
                          public ObservedByImpl<MediaTerminationObserver> {
 public:
  /// Empty when init fails.
  static std::shared_ptr<MavoAudioProvider> create(std::shared_ptr<MavoEngine> engine,
                                                   std::shared_ptr<EventQueue> eventQueue);
  ~MavoAudioProvider() override;
  MavoAudioProvider(const MavoAudioProvider&) = delete;
  MavoAudioProvider& operator=(const MavoAudioProvider&) = delete;

  /// With a PCM player: the default ringer device and the tone output. 0, or -1.
  int init();
  /// Ringer and tones play through this player from now on.
  void setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player);

  // AudioControl
  void addAudioControlObserver(AudioControlObserver* observer) override;
  void removeAudioControlObserver(AudioControlObserver* observer) override;
  std::vector<std::string> getRecordingDevices() override;
  std::vector<std::string> getPlayoutDevices() override;
  std::string getRecordingDevice() override;
  std::string getPlayoutDevice() override;
  std::string getDefaultRecordingDevice() override;
  std::string getDefaultPlayoutDevice() override;
  bool setRecordingDevice(const std::string& device) override;
  bool setPlayoutDevice(const std::string& device) override;
  bool setPlayoutDevice(const std::string& device, const std::string& toneDevice) override;
  bool setRingerDevice(const std::string& device) override;
  bool setRingerDevices(const std::vector<std::string>& devices) override;
  std::vector<std::string> getRingerDevices() override;

  // MediaTermination
  void addMediaTerminationObserver(MediaTerminationObserver* observer) override;
  void removeMediaTerminationObserver(MediaTerminationObserver* observer) override;
  void setPortRange(int start, int end) override;
  void setTxMaxBandwidth(int groupId, int kbps) override;
  void setRxMaxBandwidth(int groupId, int kbps) override;
  bool release(int groupId, int streamId) override;
  bool getPort(int groupId, int streamId, int& port) override;
  bool rxStart(int groupId, int streamId, std::shared_ptr<MediaParameters> parameters,
               std::shared_ptr<EncryptionParameters> encryption) override;
  bool setTxAddress(int groupId, int streamId, const std::string& address, int port) override;
  bool rxStop(int groupId, int streamId) override;
  bool txStart(int groupId, int streamId, const std::string& remoteAddress, int remotePort,
               std::shared_ptr<MediaParameters> parameters, std::shared_ptr<EncryptionParameters> encryption) override;
  bool txStop(int groupId, int streamId) override;
  bool setMute(int groupId, int streamId, bool mute) override;
  bool isMuted(int groupId, int streamId) override;
  std::vector<MediaCodec::MediaCodecType> getCodecList() override;
  bool setStartingTxBandwidth(int groupId, int kbps) override;
  bool setStartingRxBandwidth(int groupId, int kbps) override;
  bool setFastNetworkAdaptationPolicy(int groupId, bool enabled, int kbps) override;
  bool isRemoteEndPointMavoBased(int groupId) override;

  // AudioTermination
  bool alloc(int groupId, int streamId, int portRangeStart, int portRangeEnd, const std::string& localAddress,
             int requestedPort, int& port) override;
  bool toneStart(int groupId, int streamId, ToneType::Tone tone, ToneDirection::Direction direction) override;
  bool toneStop(int groupId, int streamId, ToneType::Tone tone) override;
  bool setVolume(int groupId, int streamId, int volume) override;
  int getVolume(int groupId, int streamId) override;
  bool sendDtmf(int groupId, int streamId, DTMF::Digit digit) override;
  bool setDefaultVolume(int volume) override;
  int getDefaultVolume() override;

  // Ringer
  bool startRinger(RingMode::Mode mode, bool once) override;
  bool stopRinger() override;
  bool setRingerVolume(int volume) override;
  int getRingerVolume() override;

  // MediaTerminationObserver: what its lines and groups report, logged and passed on.
  void onTxState(int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) override;
  void onRxState(int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error) override;
  void onTxBandwidthChange(int groupId, int kbps, BandwidthReasonEnum::BandwidthReason reason) override;
  void onRxBandwidthChange(int groupId, int kbps) override;
  void onMediaStatisticsUpdated(int groupId, int streamId, CC_CallStreamStatistics statistics) override;

  /// One statistics pass over every line (the media provider's worker thread).
  void updateStatistics();

  /// The registry of audio-control observers, as the wrappers target it.
  ObservedBy<AudioControlObserver>* audioControlObservers() { return this; }

  // Internal operations, also for the tests.
  void addStream(int streamId, std::shared_ptr<MavoAudioStream> stream);
  bool removeStream(int streamId);
  std::shared_ptr<MavoAudioStream> getStream(int streamId);
  NUV::media::rtp::SharedPtr<NUV::media::rtp::AudioSession> getSessionForStreamId(int streamId);
  void processMixingOnAudioStart(int streamId, MixMode::Mode mode, MixingPartyType::Type party, bool isTx);
  void processMixingOnAudioStop(int streamId, bool isTx);
  static bool getDTMFDigit(DTMF::Digit digit, NUV::media::rtp::DTMFDigit& out);
  /// How long a digit is sent; tests may shorten it.
  static void setDtmfDurationForTests(int ms);

  static const MavoAudioCodecSelector codecSelector;

 private:
  MavoAudioProvider(std::shared_ptr<MavoEngine> engine, std::shared_ptr<EventQueue> eventQueue);
  void onAudioControlEvent(AudioControlEvent::EventType type);
  std::vector<std::string> deviceList(NUV::media::rtp::DeviceType type, const char* watchdog, const char* failure);
  std::string device(NUV::media::rtp::DeviceType type, bool defaultOne, const char* watchdog, const char* failure);
  void sendState(bool tx, int groupId, int streamId, MediaState::MediaStateType state, MediaError::MediaErrorCode error);
  /// The mix-channel masks of a stream's session; its result is not needed.
  void setMixChannels(int streamId, unsigned inbound, unsigned outbound);
  std::shared_ptr<PcmPlayerToneOutput> toneOutput();

  std::shared_ptr<MavoEngine> m_Engine;
  std::shared_ptr<EventQueue> m_EventQueue;
  ::Mutex m_MixingLock;
  int m_PrimaryStreamId = -1;
  std::set<int> m_RxMixStreams;
  std::set<int> m_TxMixStreams;
  ::Mutex m_StreamsLock;
  std::map<int, std::shared_ptr<MavoAudioStream>> m_Streams;
  std::shared_ptr<nuv::qdm::PcmPlayer> m_PcmPlayer;  // under m_RingerLock
  ::Mutex m_RingerLock;
  std::vector<std::shared_ptr<PcmPlayerRingerOutput>> m_RingerOutputs;
  bool m_Ringing = false;
  int m_RingerVolume = 100;
  RingMode::Mode m_RingMode = RingMode::INSIDE_RING;
  bool m_RingOnce = false;
  std::shared_ptr<PcmPlayerToneOutput> m_ToneOutput;  // under m_ToneLock
  ::Mutex m_MuteLock;
  ::Mutex m_ToneLock;
  int m_PortRangeStart = 0;
  int m_PortRangeEnd = 0;
  termination::GroupRegistrations m_Groups{this};  // the groups it made, which it hears
};

}  // namespace ecc
}  // namespace nuv
