#pragma once
// The media provider call control makes (through DefaultMediaProvider::create): the engine
// adapter, the audio, video and presentation providers, the BFCP manager over the video
// termination, and a worker thread that hands every line's statistics to call control: a pass
// over the audio and then the video provider, then 2000 ms of rest, until the provider goes.
// Its MediaProviderObservers are forwarded to the video provider, which raises those events.
//
// The members are fixed once create has returned, so the getters take no lock. Destruction
// ends the rest at once, joins the worker and releases the parts in reverse order, the engine
// adapter last; it must not run on the worker itself. Always owned by a shared pointer.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "callcontrol/src/common/thread/WorkerThread.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "callcontrol/src/utilities/ObservedByPassThruImpl.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/src/media/contract/MediaProviderObserver.h"
#include "media/src/media/providers/MavoEngine.h"

namespace nuv {
namespace ecc {

class BfcpManager;
class MavoAudioProvider;
class MavoPresentationProvider;
class MavoVideoProvider;

class MavoMediaProvider : public DefaultMediaProvider,
                          public std::enable_shared_from_this<MavoMediaProvider>,
                          public ObservedByPassThruImpl<MediaProviderObserver> {
 public:
  /// What tests replace: the engine's start and end, the connection factory (empty: the
  /// engine's own), and the rest between statistics passes (called with 2000; empty: a rest
  /// the destructor ends early).
  struct Options {
    MavoEngine::CreateEngineFn createEngine;
    MavoEngine::DestroyEngineFn destroyEngine;
    MavoEngine::ConnectionFactoryPtr connectionFactory;
    std::function<void(int ms)> rest;
  };
  static constexpr int kStatisticsIntervalMs = 2000;

  /// Empty, after "Error Creating MavoMediaProvider", when a part is missing.
  static std::shared_ptr<MavoMediaProvider> create(std::shared_ptr<EventQueue> eventQueue);
  static std::shared_ptr<MavoMediaProvider> create(std::shared_ptr<EventQueue> eventQueue, Options options);
  ~MavoMediaProvider() override;
  MavoMediaProvider(const MavoMediaProvider&) = delete;
  MavoMediaProvider& operator=(const MavoMediaProvider&) = delete;

  VideoTermination* getVideoTermination() override;
  AudioTermination* getAudioTermination() override;
  Ringer* getRinger() override;
  void addMediaProviderObserver(MediaProviderObserver* observer) override;
  void removeMediaProviderObserver(MediaProviderObserver* observer) override;
  std::string getVersionString() override;
  std::shared_ptr<AudioControlWrap> getAudioControl() override;
  std::shared_ptr<VideoControl> getVideoControl() override;
  std::shared_ptr<PresentationControl> getPresentationControl() override;
  std::shared_ptr<BfcpManager> getBfcpManager() override;
  std::shared_ptr<Ringer> getRingerPtr() override;
  void setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) override;

  /// The statistics loop: the worker's one work item.
  virtual void updateStatistics();

  std::shared_ptr<MavoEngine> getEngineAdapter() const { return m_Engine; }

 private:
  MavoMediaProvider(std::shared_ptr<EventQueue> eventQueue, Options options);
  void rest(int ms);

  std::shared_ptr<MavoEngine> m_Engine;
  std::shared_ptr<MavoAudioProvider> m_AudioProvider;
  std::shared_ptr<MavoVideoProvider> m_VideoProvider;
  std::shared_ptr<MavoPresentationProvider> m_PresentationProvider;
  std::shared_ptr<BfcpManager> m_BfcpManager;
  std::shared_ptr<EventQueue> m_EventQueue;
  std::unique_ptr<WorkerThread> m_WorkerThread;
  std::atomic<bool> m_Running{false};
  std::function<void(int)> m_Rest;
  std::mutex m_RestMutex;
  std::condition_variable m_RestEnd;
};

}  // namespace ecc
}  // namespace nuv
