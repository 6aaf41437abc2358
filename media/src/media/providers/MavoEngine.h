#pragma once
// The engine adapter: one per media provider, between the providers and the media engine.
//
// It starts the engine on first use (getEngine) through a replaceable create function and ends
// it in its destructor through a replaceable destroy function; keeps each call's stream group
// by group id, weakly (a group lives while its streams hold it); owns the engine's self view
// with its windows; passes capture begin and end on to its MavoEngineObservers and the self
// view's picture size to its MavoEngineLocalVideoObservers; and holds the connection factory
// the providers take their ports from. Every engine call runs under a 3000 ms watchdog that
// only logs.
//
// Threading: one re-entrant mutex guards the engine pointer, the group map and the self-view
// tee; observers are never called under it. Engine callbacks arrive on the engine's threads.
// Always owned by a shared pointer (create).

#include <functional>
#include <map>
#include <memory>

#include "callcontrol/src/common/thread/Mutex.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/src/utilities/wrapper/WrapperStore.h"
#include "media/mavo/src/main/Connection.h"
#include "media/mavo/src/main/Engine.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "media/src/media/providers/MavoCaptureSink.h"
#include "media/src/media/providers/MavoEngineLocalVideoObserver.h"
#include "media/src/media/providers/MavoEngineObserver.h"
#include "media/src/media/providers/MavoStreamGroupObserver.h"

namespace nuv {
namespace ecc {

class MavoRenderSinkTee;
class MavoStreamGroup;

class MavoEngine : public MavoStreamGroupObserver,
                   public std::enable_shared_from_this<MavoEngine>,
                   public NUV::media::rtp::EngineObserver,
                   public ObservedByImpl<MavoEngineObserver>,
                   public ObservedByImpl<MavoEngineLocalVideoObserver>,
                   public VideoRenderObserver {
 public:
  using EnginePtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine>;
  using CreateEngineFn = std::function<EnginePtr()>;
  using DestroyEngineFn = std::function<void()>;
  using ConnectionFactoryPtr = NUV::media::rtp::SharedPtr<NUV::media::rtp::ConnectionFactory>;

  /// Empty functions and factory take the engine's own: Engine::create, Engine::destroy and
  /// the process-wide connection factory.
  static std::shared_ptr<MavoEngine> create(CreateEngineFn createEngine, DestroyEngineFn destroyEngine,
                                            ConnectionFactoryPtr connectionFactory);
  ~MavoEngine() override;
  MavoEngine(const MavoEngine&) = delete;
  MavoEngine& operator=(const MavoEngine&) = delete;

  /// Starts the engine on the first call (and again after a failed start); empty without one.
  EnginePtr getEngine();
  /// May be empty ("No connection factory" was logged).
  ConnectionFactoryPtr getConnectionFactory() const { return m_ConnectionFactory; }

  /// The live group of the id, made when there is none; empty on failure.
  std::shared_ptr<MavoStreamGroup> createStreamGroup(int groupId);
  /// The live group of the id, or empty; never makes one (nor starts the engine).
  std::shared_ptr<MavoStreamGroup> getStreamGroup(int groupId);

  /// Starts or stops the engine's self view.
  void showPreview(bool show);
  /// The first window sets the self-view sink and starts the self view.
  bool addPreviewWindow(void* window, VideoRenderObserver* observer);
  /// The last window stops the self view; the local-video observers then hear 0 by 0.
  bool removePreviewWindow(void* window);

  using ObservedByImpl<MavoEngineObserver>::addObserver;
  using ObservedByImpl<MavoEngineObserver>::removeObserver;
  using ObservedByImpl<MavoEngineLocalVideoObserver>::addObserver;
  using ObservedByImpl<MavoEngineLocalVideoObserver>::removeObserver;

  // MavoStreamGroupObserver
  void onMavoStreamGroupDestroy(int groupId, const MavoStreamGroup& group) override;
  // VideoRenderObserver: the self view's picture size.
  void onVideoResolutionChanged(void* window, unsigned width, unsigned height) override;
  // EngineObserver
  void onCaptureBegin(NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureSink> sink) override;
  void onCaptureEnd(NUV::media::rtp::SharedPtr<NUV::media::rtp::CaptureSink> sink) override;
  void onSessionGroupCreated(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group) override;
  void onSessionGroupDestroyed(NUV::media::rtp::SharedPtr<NUV::media::rtp::SessionGroup> group) override;
  void onInputDeviceNotFound(NUV::media::rtp::DeviceType type) override;
  void onInputDeviceCapture(NUV::media::rtp::DeviceType type) override;
  void onInputDeviceBusy(NUV::media::rtp::DeviceType type) override;
  void onInputDeviceLost(NUV::media::rtp::DeviceType type) override;
  void onOutputDeviceNotFound(NUV::media::rtp::DeviceType type) override;

 private:
  MavoEngine(CreateEngineFn createEngine, DestroyEngineFn destroyEngine, ConnectionFactoryPtr connectionFactory);
  void notifyCapture(bool begin, std::shared_ptr<CaptureSink> sink);

  WrapperStore<MavoEngine, MavoCaptureSink, MavoCaptureSink::HandleCompare> m_CaptureSinks;
  ::Mutex m_Mutex;
  EnginePtr m_MediaEngine;
  std::map<int, std::weak_ptr<MavoStreamGroup>> m_StreamGroups;
  std::shared_ptr<MavoRenderSinkTee> m_PreviewTee;
  CreateEngineFn m_CreateEngine;
  DestroyEngineFn m_DestroyEngine;
  ConnectionFactoryPtr m_ConnectionFactory;
};

}  // namespace ecc
}  // namespace nuv
