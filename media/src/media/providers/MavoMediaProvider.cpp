/*
 * Builds the providers around one engine adapter, hands them out through getters and runs the
 * statistics loop on a worker thread. The constructor creates the adapter first, since the audio,
 * video and presentation providers all take it, and queues the loop last. The destructor works the
 * other way round: it stops the loop, joins the worker and only then releases the parts the loop
 * uses. m_Running and m_RestMutex are what the two threads share for that.
 */
#include "media/src/media/providers/MavoMediaProvider.h"

#include <chrono>

#include "callcontrol/src/utilities/TWorkItem.h"
#include "media/mavo/src/main/VersionInfo.h"
#include "media/src/bfcp/BfcpManager.h"
#include "media/src/media/providers/AudioControlWrapper.h"
#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/MavoPresentationProvider.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/src/media/providers/ProviderLog.h"

namespace nuv {
namespace ecc {

using namespace providerlog;

std::shared_ptr<DefaultMediaProvider> DefaultMediaProvider::create(std::shared_ptr<EventQueue> eventQueue) {
  return MavoMediaProvider::create(std::move(eventQueue));
}

std::shared_ptr<MavoMediaProvider> MavoMediaProvider::create(std::shared_ptr<EventQueue> eventQueue) {
  return create(std::move(eventQueue), Options());
}

std::shared_ptr<MavoMediaProvider> MavoMediaProvider::create(std::shared_ptr<EventQueue> eventQueue, Options options) {
  std::shared_ptr<MavoMediaProvider> provider(new MavoMediaProvider(std::move(eventQueue), std::move(options)));
  // The constructor cannot report failure, so the parts are checked here. The worker is already
  // running by then; returning nullptr drops the local pointer, and the destructor joins it. A
  // missing BFCP manager is not a failure.
  if (!provider->m_Engine || !provider->m_AudioProvider || !provider->m_VideoProvider ||
      !provider->m_PresentationProvider) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Error Creating MavoMediaProvider");
    return nullptr;
  }
  return provider;
}

MavoMediaProvider::MavoMediaProvider(std::shared_ptr<EventQueue> eventQueue, Options options)
    : m_EventQueue(std::move(eventQueue)), m_Rest(std::move(options.rest)) {
  m_WorkerThread.reset(new WorkerThread());
  m_Engine = MavoEngine::create(options.createEngine, options.destroyEngine, options.connectionFactory);
  m_AudioProvider = MavoAudioProvider::create(m_Engine, m_EventQueue);
  m_VideoProvider = MavoVideoProvider::create(m_Engine);
  addObservedBy(m_VideoProvider ? m_VideoProvider->providerObservers() : nullptr);
  m_PresentationProvider = MavoPresentationProvider::create(m_Engine, m_EventQueue);
  if (m_VideoProvider) m_BfcpManager = BfcpManager::create(std::shared_ptr<VideoTermination>(m_VideoProvider));
  // Must be set before the loop is queued, or the worker could leave after a single pass.
  m_Running = true;
  m_WorkerThread->enqueue(new TWorkItem<MavoMediaProvider>(this, &MavoMediaProvider::updateStatistics));
}

MavoMediaProvider::~MavoMediaProvider() {
  {
    std::lock_guard<std::mutex> lock(m_RestMutex);
    // Changed under the mutex so that the worker cannot test the flag, miss the notification and
    // then sleep out the full rest.
    m_Running = false;
  }
  m_RestEnd.notify_all();
  // The loop reads the audio and video providers without a lock, so it has to be over before they
  // are released.
  m_WorkerThread->join();
  removeObservedBy(m_VideoProvider ? m_VideoProvider->providerObservers() : nullptr);
  m_WorkerThread.reset();
  m_EventQueue.reset();
  m_BfcpManager.reset();
  m_PresentationProvider.reset();
  m_VideoProvider.reset();
  m_AudioProvider.reset();
  m_Engine.reset();
}

void MavoMediaProvider::rest(int ms) {
  // A replaced rest is not woken by the destructor: the join waits until the function returns by
  // itself.
  if (m_Rest) {
    m_Rest(ms);
    return;
  }
  // Ended early by the destructor, so that the program's shutdown does not wait out the rest.
  std::unique_lock<std::mutex> lock(m_RestMutex);
  // The flag is tested before waiting, so a rest begun after the stop returns at once; it also
  // covers spurious wake-ups.
  m_RestEnd.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_Running; });
}

void MavoMediaProvider::updateStatistics() {
  // The first pass runs straight away, before any rest. A stop during a pass lets that pass
  // finish.
  do {
    if (m_AudioProvider) m_AudioProvider->updateStatistics();
    if (m_VideoProvider) m_VideoProvider->updateStatistics();
    rest(kStatisticsIntervalMs);
  } while (m_Running);
}

// This and the next two return plain pointers that own nothing, so they must not be used after the
// provider is gone. The audio provider serves as both termination and ringer.
VideoTermination* MavoMediaProvider::getVideoTermination() { return m_VideoProvider.get(); }
AudioTermination* MavoMediaProvider::getAudioTermination() { return m_AudioProvider.get(); }
Ringer* MavoMediaProvider::getRinger() { return m_AudioProvider.get(); }

void MavoMediaProvider::addMediaProviderObserver(MediaProviderObserver* observer) {
  addObserver(observer, "MediaProviderObserver");
}

void MavoMediaProvider::removeMediaProviderObserver(MediaProviderObserver* observer) {
  removeObserver(observer, "MediaProviderObserver");
}

std::string MavoMediaProvider::getVersionString() { return NUV::media::VersionInfo::logString(); }

std::shared_ptr<AudioControlWrap> MavoMediaProvider::getAudioControl() {
  // Each call makes a new wrapper around the same audio provider.
  return std::make_shared<AudioControlWrapper<MavoAudioProvider>>(m_AudioProvider);
}

std::shared_ptr<VideoControl> MavoMediaProvider::getVideoControl() { return m_VideoProvider; }
std::shared_ptr<PresentationControl> MavoMediaProvider::getPresentationControl() { return m_PresentationProvider; }
std::shared_ptr<BfcpManager> MavoMediaProvider::getBfcpManager() { return m_BfcpManager; }
std::shared_ptr<Ringer> MavoMediaProvider::getRingerPtr() { return m_AudioProvider; }

void MavoMediaProvider::setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> player) {
  if (m_AudioProvider) m_AudioProvider->setPcmPlayer(std::move(player));
}

}  // namespace ecc
}  // namespace nuv
