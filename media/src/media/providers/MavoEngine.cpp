/*
 * Starts the media engine on demand and turns its callbacks into calls on this side's observers.
 * Calls that may come before the engine exists go through getEngine, which also registers the
 * adapter for the engine's callbacks. Capture callbacks pass through the wrapper store to
 * notifyCapture; self-view frames go from the engine into the tee, whose size reports come back
 * through onVideoResolutionChanged. The mutex has to be re-entrant, because the preview methods
 * hold it while they call showPreview and getEngine.
 */
#include "media/src/media/providers/MavoEngine.h"

#include "callcontrol/src/common/thread/Timeout.h"
#include "media/src/media/providers/MavoRenderSinkTee.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoFormatImpl.h"
#include "media/src/media/providers/ProviderLog.h"
#include "callcontrol/src/utilities/ObserverManager.h"

namespace nuv {
namespace ecc {

using namespace providerlog;
using namespace NUV::media::rtp;

namespace {
constexpr int kWatchdogMs = 3000;
}

std::shared_ptr<MavoEngine> MavoEngine::create(CreateEngineFn createEngine, DestroyEngineFn destroyEngine,
                                               ConnectionFactoryPtr connectionFactory) {
  return std::shared_ptr<MavoEngine>(
      new MavoEngine(std::move(createEngine), std::move(destroyEngine), connectionFactory));
}

// Nothing is started here. Each empty function is replaced by the engine's own, so both are
// callable from now on. A missing connection factory does not stop construction.
MavoEngine::MavoEngine(CreateEngineFn createEngine, DestroyEngineFn destroyEngine,
                       ConnectionFactoryPtr connectionFactory)
    : m_CaptureSinks(this),
      m_CreateEngine(createEngine ? std::move(createEngine) : CreateEngineFn(&Engine::create)),
      m_DestroyEngine(destroyEngine ? std::move(destroyEngine) : DestroyEngineFn(&Engine::destroy)),
      m_ConnectionFactory(connectionFactory != ConnectionFactoryPtr() ? connectionFactory
                                                                      : ConnectionFactory::create()) {
  if (m_ConnectionFactory == ConnectionFactoryPtr())
    MODEL_LOG(ecc(), NUVLogLevel_Error, "No connection factory");
}

MavoEngine::~MavoEngine() {
  Timeout watchdog("~MavoEngine", kWatchdogMs);
  // The groups were given this object as a plain pointer, so those still alive must forget it
  // before it goes. Expired entries need nothing.
  for (auto& entry : m_StreamGroups)
    if (std::shared_ptr<MavoStreamGroup> group = entry.second.lock())
      group->ObservedByImpl<MavoStreamGroupObserver>::removeObserver(this, "MavoStreamGroupObserver");
  if (m_MediaEngine != EnginePtr()) {
    // The engine holds the tee by plain pointer, so the sink is cleared while m_PreviewTee still
    // owns it.
    if (m_PreviewTee) m_MediaEngine->setRenderSink(nullptr, nullptr, nullptr, false);
    m_MediaEngine->removeObserver(this, nullptr);
    // This reference is given up before the destroy function runs. If the engine was never
    // started, the whole block is skipped and the destroy function is not called.
    m_MediaEngine = EnginePtr();
    if (m_DestroyEngine) m_DestroyEngine();
  }
  m_ConnectionFactory = ConnectionFactoryPtr();
  m_PreviewTee.reset();
  // The capture sinks still registered are invalidated, without an end for their observers.
  m_CaptureSinks.reset();
}

MavoEngine::EnginePtr MavoEngine::getEngine() {
  Lock lock(&m_Mutex);
  // The lock is held across the start, so two threads asking at once cannot start two engines. A
  // failed start leaves the pointer empty, which is what makes the next call try again.
  if (m_MediaEngine == EnginePtr() && m_CreateEngine) {
    Timeout watchdog("getEngine", kWatchdogMs);
    m_MediaEngine = m_CreateEngine();
    if (m_MediaEngine != EnginePtr()) m_MediaEngine->addObserver(this, nullptr);
  }
  return m_MediaEngine;
}

// The lookup and the insertion share one lock, so concurrent callers with the same id get the same
// group. An expired entry does not count as live and is overwritten by the new group.
std::shared_ptr<MavoStreamGroup> MavoEngine::createStreamGroup(int groupId) {
  Lock lock(&m_Mutex);
  auto it = m_StreamGroups.find(groupId);
  if (it != m_StreamGroups.end())
    if (std::shared_ptr<MavoStreamGroup> live = it->second.lock()) return live;
  // shared_from_this needs an owning shared pointer, hence the private constructor and the static
  // create.
  std::shared_ptr<MavoStreamGroup> group = MavoStreamGroup::create(groupId, shared_from_this());
  if (!group) {
    MODEL_LOG(ecc(), NUVLogLevel_Error, "Failed to create mavo stream group");
    return nullptr;
  }
  group->ObservedByImpl<MavoStreamGroupObserver>::addObserver(this, "MavoStreamGroupObserver");
  m_StreamGroups[groupId] = group;
  return group;
}

std::shared_ptr<MavoStreamGroup> MavoEngine::getStreamGroup(int groupId) {
  Lock lock(&m_Mutex);
  auto it = m_StreamGroups.find(groupId);
  return it == m_StreamGroups.end() ? nullptr : it->second.lock();
}

void MavoEngine::onMavoStreamGroupDestroy(int groupId, const MavoStreamGroup& group) {
  Lock lock(&m_Mutex);
  auto it = m_StreamGroups.find(groupId);
  if (it == m_StreamGroups.end()) return;
  // A group made for the same call after this one died holds the entry now: keep it.
  std::shared_ptr<MavoStreamGroup> current = it->second.lock();
  // Example: group A with id 7 dies and createStreamGroup(7) stores B before A's notice gets here.
  // The entry then locks to B, which is not A, so it stays. Without B the entry no longer locks
  // and is erased.
  if (current && current.get() != &group) return;
  m_StreamGroups.erase(it);
}

void MavoEngine::showPreview(bool show) {
  EnginePtr engine = getEngine();
  if (engine == EnginePtr()) return;
  Timeout watchdog("showPreview", kWatchdogMs);
  if (show)
    engine->startSelfView(nullptr);
  else
    engine->stopSelfView(nullptr);
}

// Only the first window touches the engine; later ones just add a renderer to the existing tee.
// Adding the same window again replaces its renderer. Returns false only when there is no engine.
bool MavoEngine::addPreviewWindow(void* window, VideoRenderObserver* observer) {
  Lock lock(&m_Mutex);
  EnginePtr engine = getEngine();
  if (engine == EnginePtr()) return false;
  auto renderer = std::make_shared<platform::VideoRenderer>(window, observer, RendererTypeEnum::eSelfView);
  if (!m_PreviewTee) {
    m_PreviewTee = std::make_shared<MavoRenderSinkTee>(this);
    {
      Timeout watchdog("addPreviewWindow", kWatchdogMs);
      MediaFormat format{MEDIA_TYPE_VIDEO,
                         MavoVideoFormatImpl::eccToMavo(
                             platform::VideoRenderer::getSupportedVideoLayout(RendererTypeEnum::eSelfView)),
                         0, 0};
      // The sink is set before the self view starts, so that the first frames already have
      // somewhere to go. The engine gets a plain pointer; m_PreviewTee keeps the tee alive.
      engine->setRenderSink(m_PreviewTee.get(), &format, nullptr, false);
    }
    showPreview(true);
  }
  m_PreviewTee->addRenderer(window, renderer);
  return true;
}

// Returns whether the window had a renderer. With windows A and B, removing A leaves the self view
// running; removing B then stops it, clears the sink and drops the tee, so a later
// addPreviewWindow sets everything up anew.
bool MavoEngine::removePreviewWindow(void* window) {
  bool result = false;
  std::shared_ptr<MavoRenderSinkTee> dropped;
  {
    Lock lock(&m_Mutex);
    if (!m_PreviewTee) return false;
    result = m_PreviewTee->removeRenderer(window);
    if (!m_PreviewTee->hasRenderers()) {
      showPreview(false);
      if (m_MediaEngine != EnginePtr()) {
        Timeout watchdog("removePreviewWindow", kWatchdogMs);
        m_MediaEngine->setRenderSink(nullptr, nullptr, nullptr, false);
      }
      // Swapped out rather than reset, so that the tee and the observer call below are both dealt
      // with after the mutex is released.
      dropped.swap(m_PreviewTee);
    }
  }
  if (dropped) onVideoResolutionChanged(nullptr, 0, 0);
  return result;
}

void MavoEngine::onVideoResolutionChanged(void* window, unsigned width, unsigned height) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug,
            "Local Video Resolution change to " << window << ": " << width << "x" << height);
  deliverToObservers(ObservedByImpl<MavoEngineLocalVideoObserver>::observerManager(),
             [&](MavoEngineLocalVideoObserver* o) { o->onLocalVideoResolutionChanged(width, height); });
}

// The locked pointer keeps the adapter alive until the last observer has returned.
void MavoEngine::notifyCapture(bool begin, std::shared_ptr<CaptureSink> sink) {
  std::shared_ptr<MavoEngine> self = weak_from_this().lock();
  if (!self) return;  // going away: nobody is told any more
  deliverToObservers(ObservedByImpl<MavoEngineObserver>::observerManager(), [&](MavoEngineObserver* o) {
    if (begin)
      o->onCaptureBegin(self, sink);
    else
      o->onCaptureEnd(self, sink);
  });
}

void MavoEngine::onCaptureBegin(SharedPtr<NUV::media::rtp::CaptureSink> sink) {
  Timeout watchdog("onCaptureBegin", kWatchdogMs);
  MAVOError error(MAVO_NO_ERROR);
  // A frame rate that cannot be set is only logged; the capture is still announced.
  if (sink != SharedPtr<NUV::media::rtp::CaptureSink>()) sink->setFrameRate(3, 1, &error);
  if (isSet(error))
    MODEL_LOG(ecc(), NUVLogLevel_Error,
              "Error setting capture sink framerate, default will be used - " << error.getString());
  std::shared_ptr<MavoCaptureSink> wrapped = m_CaptureSinks.wrap(sink);
  // startCapturing answers false for a sink already announced, which keeps a repeated engine
  // callback from reaching the observers twice.
  if (!wrapped->startCapturing()) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "Already notified the onCaptureBegin for this sink");
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Dispatching onCaptureBegin to observers");
  notifyCapture(true, wrapped);
}

void MavoEngine::onCaptureEnd(SharedPtr<NUV::media::rtp::CaptureSink> sink) {
  Timeout watchdog("onCaptureEnd", kWatchdogMs);
  // The wrapper is fetched before the store releases the sink; this local pointer then keeps it
  // alive for stopCapturing and for the observers.
  std::shared_ptr<MavoCaptureSink> wrapped = m_CaptureSinks.wrap(sink);
  m_CaptureSinks.release(sink);
  if (!wrapped->stopCapturing()) {
    MODEL_LOG(ecc(), NUVLogLevel_Debug, "Already notified the onCaptureEnd for this sink");
    return;
  }
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "Dispatching onCaptureEnd to observers");
  notifyCapture(false, wrapped);
}

void MavoEngine::onSessionGroupCreated(SharedPtr<SessionGroup>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onSessionGroupCreated");
}
void MavoEngine::onSessionGroupDestroyed(SharedPtr<SessionGroup>) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onSessionGroupDestroyed");
}
void MavoEngine::onInputDeviceNotFound(DeviceType) { MODEL_LOG(ecc(), NUVLogLevel_Debug, "onInputDeviceNotFound"); }
void MavoEngine::onInputDeviceCapture(DeviceType) { MODEL_LOG(ecc(), NUVLogLevel_Debug, "onInputDeviceCapture"); }
void MavoEngine::onInputDeviceBusy(DeviceType) { MODEL_LOG(ecc(), NUVLogLevel_Debug, "onInputDeviceBusy"); }
void MavoEngine::onInputDeviceLost(DeviceType) { MODEL_LOG(ecc(), NUVLogLevel_Debug, "onInputDeviceLost"); }
void MavoEngine::onOutputDeviceNotFound(DeviceType) {
  MODEL_LOG(ecc(), NUVLogLevel_Debug, "onOutputDeviceNotFound");
}

}  // namespace ecc
}  // namespace nuv
