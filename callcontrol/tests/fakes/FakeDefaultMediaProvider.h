#pragma once
// A default media provider for the manager's tests: the recording service factory hands out the
// provider a test prepared with FakeDefaultMediaProvider::prepareNext (once), through takeNext,
// or nothing, as a program without media.
//
// The provider has an audio termination with G711 and G722, a video termination with H264,
// controls that record whether the manager detached them, and records the PCM player and the
// event queue it was made over.

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/EventQueue.h"
#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/tests/fakes/MockMediaProvider.h"

namespace fakes {

using namespace nuv::ecc;

class RecordingAudioControlWrap : public AudioControlWrap {
 public:
  void addAudioControlObserver(AudioControlObserver*) override {}
  void removeAudioControlObserver(AudioControlObserver*) override {}
  std::vector<std::string> getRecordingDevices() override { return {}; }
  std::vector<std::string> getPlayoutDevices() override { return {}; }
  std::string getRecordingDevice() override { return ""; }
  std::string getPlayoutDevice() override { return ""; }
  std::string getDefaultRecordingDevice() override { return ""; }
  std::string getDefaultPlayoutDevice() override { return ""; }
  bool setRecordingDevice(const std::string&) override { return true; }
  bool setPlayoutDevice(const std::string&) override { return true; }
  bool setPlayoutDevice(const std::string&, const std::string&) override { return true; }
  bool setRingerDevice(const std::string&) override { return true; }
  bool setRingerDevices(const std::vector<std::string>&) override { return true; }
  std::vector<std::string> getRingerDevices() override { return {}; }
  void destroy() override { ++destroyCalls; }
  std::atomic<int> destroyCalls{0};
};

class FakeDefaultMediaProvider : public DefaultMediaProvider {
 public:
  FakeDefaultMediaProvider();
  ~FakeDefaultMediaProvider() override;

  VideoTermination* getVideoTermination() override { return &video; }
  AudioTermination* getAudioTermination() override { return &audio; }
  Ringer* getRinger() override { return ringer.get(); }
  void addMediaProviderObserver(MediaProviderObserver*) override {}
  void removeMediaProviderObserver(MediaProviderObserver*) override {}
  std::string getVersionString() override { return "fake media engine 7"; }
  std::shared_ptr<AudioControlWrap> getAudioControl() override { return audioControl; }
  std::shared_ptr<VideoControl> getVideoControl() override { return videoControl; }
  std::shared_ptr<PresentationControl> getPresentationControl() override { return presentationControl; }
  std::shared_ptr<BfcpManager> getBfcpManager() override { return bfcp; }
  std::shared_ptr<Ringer> getRingerPtr() override { return ringer; }
  void setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> p) override { player = p; }

  /// The provider the next takeNext returns (once).
  static void prepareNext(std::shared_ptr<FakeDefaultMediaProvider> provider);
  /// The prepared provider, made over `eventQueue`; empty when none was prepared.
  static std::shared_ptr<DefaultMediaProvider> takeNext(std::shared_ptr<EventQueue> eventQueue);
  /// How many providers are alive.
  static int alive();

  testing::NiceMock<MockTerminations> audio;
  testing::NiceMock<MockTerminations> video;
  std::shared_ptr<RecordingAudioControlWrap> audioControl = std::make_shared<RecordingAudioControlWrap>();
  std::shared_ptr<testing::NiceMock<MockVideoControl>> videoControl =
      std::make_shared<testing::NiceMock<MockVideoControl>>();
  std::shared_ptr<testing::NiceMock<MockPresentationControl>> presentationControl =
      std::make_shared<testing::NiceMock<MockPresentationControl>>();
  std::shared_ptr<testing::NiceMock<MockRinger>> ringer = std::make_shared<testing::NiceMock<MockRinger>>();
  std::shared_ptr<BfcpManager> bfcp;
  std::shared_ptr<nuv::qdm::PcmPlayer> player;
  std::shared_ptr<EventQueue> eventQueue;  // the queue it was made over
  /// Queued on the event queue while the provider is being made, when set.
  std::shared_ptr<WorkItem> eventDuringCreate;
};

}  // namespace fakes
