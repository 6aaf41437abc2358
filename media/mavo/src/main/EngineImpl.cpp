#include "media/mavo/src/main/EngineImpl.h"

#include <mutex>
#include <new>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/CpuBenchmark.h"
#include "media/mavo/src/main/LossyConnectionManager.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/src/main/SessionGroupImpl.h"
#include "media/mavo/src/main/SessionImpl.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {

const char* kFile = "mavo/src/main/EngineImpl";
// create and destroy are serialised here, so two first users never build two engines.
std::mutex gSingletonMutex;
SharedPtr<EngineImpl> gEngineInstance;
std::atomic<int> gCpuScore{-1};

}  // namespace

std::atomic<int> EngineImpl::numInstances{0};

// ---- statics of Engine and EngineTest ----

SharedPtr<Engine> Engine::create() { return SharedPtr<Engine>(EngineImpl::create(false)); }
void Engine::destroy() { EngineImpl::destroy(); }

int Engine::getCPUScore() {
  MAVO_TRACE_NOARGS(4, nullptr);
  int score = EngineImpl::getCPUScore();
  MAVO_RETURN_TRACE(4, score, "");
  return score;
}

bool Engine::setCPUScore(int cpuScore, MAVOError* error) {
  MAVO_TRACE(5, error, "cpuScore=%d", cpuScore);
  bool ok = EngineImpl::setCPUScore(cpuScore, error);
  MAVO_RETURN_TRACE(4, ok, "");
  return ok;
}

int Engine::benchmarkCPUScore() {
  MAVO_TRACE_NOARGS(4, nullptr);
  int score = EngineImpl::benchmarkCPUScore();
  MAVO_RETURN_TRACE(4, score, "");
  return score;
}

int EngineImpl::getCPUScore() {
  MAVO_TRACE_NOARGS(5, nullptr);
  int score = gCpuScore.load();
  MAVO_RETURN_TRACE(4, score, "");
  return score;
}

bool EngineImpl::setCPUScore(int cpuScore, MAVOError* error) {
  MAVO_TRACE_NOARGS(5, error);
  if (cpuScore < -1) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Invalid cpuScore. The value must be >= -1.");
    MAVO_RETURN_TRACE(5, false, "");
    return false;
  }
  gCpuScore = cpuScore;
  MAVO_RETURN_TRACE(5, true, "");
  return true;
}

int EngineImpl::benchmarkCPUScore() {
  MAVO_TRACE_NOARGS(5, nullptr);
  benchmark_cpu(0.1f);
  int score = benchmark_cpu(1.0f);
  MAVO_RETURN_TRACE(4, score, "");
  return score;
}

SharedPtr<EngineTest> EngineTest::create(bool privateInstance) {
  MAVO_TRACE(5, nullptr, "privateInstance=%d", privateInstance);
  if (!privateInstance) return SharedPtr<EngineTest>(EngineImpl::create(true));
  InitializeMAVOLogger();
  EngineImpl* engine = new (std::nothrow) EngineImpl(true);
  MAVO_RETURN_TRACE(5, static_cast<const void*>(engine), "EnginePtr");
  return SharedPtr<EngineTest>(engine);
}

void EngineTest::destroy(SharedPtr<EngineTest> engine) {
  if (engine == SharedPtr<EngineTest>()) {
    Engine::destroy();
    return;
  }
  SharedPtr<EngineImpl> impl = SharedPtr<EngineImpl>::cast_dynamic(engine);
  if (impl != SharedPtr<EngineImpl>()) impl->close();
}

bool EngineTest::getZelLoggerStatus() { return ZelLoggerInitialized(); }

// ---- singleton ----

SharedPtr<EngineImpl> EngineImpl::create(bool lossy) {
  InitializeMAVOLogger();
  MAVO_TRACE_NOARGS(5, nullptr);
  std::lock_guard<std::mutex> lock(gSingletonMutex);
  if (gEngineInstance == SharedPtr<EngineImpl>()) {
    EngineImpl* engine = new (std::nothrow) EngineImpl(lossy);
    gEngineInstance = SharedPtr<EngineImpl>(engine);
    if (engine) MAVO_INFO("Created a new Engine %p.", static_cast<void*>(engine));
  }
  return gEngineInstance;
}

void EngineImpl::destroy() {
  SharedPtr<EngineImpl> engine;
  {
    std::lock_guard<std::mutex> lock(gSingletonMutex);
    engine = gEngineInstance;
    gEngineInstance = SharedPtr<EngineImpl>();
  }
  MAVO_TRACE(5, nullptr, "Destroying engineInstance=%p", static_cast<void*>(engine.operator->()));
  if (engine != SharedPtr<EngineImpl>()) engine->close();
}

EngineImpl::EngineImpl(bool lossy) {
  mainLoopRunner_ = RefPtr<Zel::DefaultMainLoopRunner>(new Zel::DefaultMainLoopRunner());
  dispatcher_ = RefPtr<Zel::DispatcherForMainContext>(new Zel::DispatcherForMainContext(mainLoopRunner_->get_main_context()));
  connectionManager_ = lossy ? RefPtr<Zel::ConnectionManager>(LossyConnectionManager::create())
                             : RefPtr<Zel::ConnectionManager>(Zoka::ConnectionManager::create());
  connectionFactory_ = ConnectionFactory::create();
  rendererFactory_ = RefPtr<MAVORendererFactory>(new MAVORendererFactory());
  grabberMessage_ = RefPtr<MAVOGrabberMessage>(new MAVOGrabberMessage());
  grabberFactory_ = RefPtr<MAVOGrabberFactory>(new MAVOGrabberFactory());
  previewRenderer_ = RefPtr<MAVORenderer>(new MAVORenderer());
  mainPipeline_ = RefPtr<Zel::MainPipeline>(
      new Zel::MainPipeline(RefPtr<Zel::GrabberMessage>(grabberMessage_.get()),
                            RefPtr<Zel::RendererFactory>(rendererFactory_.get()),
                            RefPtr<Zel::GrabberFactory>(grabberFactory_.get()), mainLoopRunner_->get_main_context(),
                            dispatcher_));
  ++numInstances;
  mainPipeline_->prepare_for_conferences("", "");
  MAVO_DEBUG("Starting main pipeline");
  rendererFactory_->registerRenderer(-1, previewRenderer_);
  grabberFactory_->setObserver(this);
}

EngineImpl::~EngineImpl() {
  MAVO_TRACE_NOARGS(5, nullptr);
  int engines = --numInstances;
  int groups = SessionGroupImpl::numInstances, sessions = SessionImpl::numInstances, codecs = CodecImpl::numInstances;
  if (engines || groups || sessions || codecs)
    MAVO_WARN("MAVO object number inconsistent engineNumber=%d, sessionGroupNumber=%d, sessionNumber=%d, codecNumber=%d.",
              engines, groups, sessions, codecs);
  // An engine released without close still gives its layer objects back.
  if (!closed_) close();
  UninitializeMAVOLogger();
}

bool EngineImpl::isClosed(MAVOError* error) {
  MAVO_TRACE_NOARGS(6, nullptr);
  if (closed_) {
    MAVO_FAIL(error, MAVO_INVALID_OBJECT, 0, "Engine %p is no longer valid.", static_cast<void*>(this));
    return true;
  }
  return false;
}

std::vector<SharedPtr<SessionGroupImpl>> EngineImpl::groupsCopy() {
  ScopedLock lock(apiMutex_);
  return sessionGroups_;
}

size_t EngineImpl::sessionGroupCount() {
  ScopedLock lock(apiMutex_);
  return sessionGroups_.size();
}

RefPtr<Zel::ConnectionManager> EngineImpl::getConnectionManager() {
  ScopedLock lock(apiMutex_);
  return connectionManager_;
}

SharedPtr<SessionGroup> EngineImpl::createSessionGroup(void* callReference, MAVOError* error) {
  MAVO_TRACE(4, error, "callReference=%p", callReference);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, static_cast<const void*>(nullptr), "");
    return SharedPtr<SessionGroup>();
  }
  RefPtr<Zel::MainPipeline> pipeline = mainPipeline_;
  RefPtr<Zel::MainContextWrapper> context = mainLoopRunner_->get_main_context();
  RefPtr<Zel::ConnectionManager> manager = connectionManager_;
  SessionGroupImpl* group = new (std::nothrow) SessionGroupImpl(this, pipeline, context, manager);
  if (!group) {
    MAVO_FAIL(error, MAVO_NO_MEMORY, 0, "Failed to create SessionGroup object, error - not enough memory.");
    MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "");
    return SharedPtr<SessionGroup>();
  }
  SharedPtr<SessionGroupImpl> held(group);
  group->setCallReference(callReference);
  sessionGroups_.push_back(held);
  for (EngineObserver* o : observers_) o->onSessionGroupCreated(SharedPtr<SessionGroup>(held));
  MAVO_RETURN_TRACE(4, static_cast<const void*>(group), "");
  return SharedPtr<SessionGroup>(held);
}

bool EngineImpl::destroySessionGroup(SharedPtr<SessionGroup> group, MAVOError* error) {
  MAVO_TRACE(4, error, "group=%p", static_cast<void*>(group.operator->()));
  {
    ScopedLock lock(apiMutex_);
    if (MAVO_IS_CLOSED(isClosed(error))) {
      MAVO_RETURN_TRACE(3, false, "");
      return false;
    }
  }
  bool ok = closeSessionGroup(group, error);
  if (ok) {
    ScopedLock lock(observerMutex_);
    for (EngineObserver* o : observers_) o->onSessionGroupDestroyed(group);
  }
  MAVO_RETURN_TRACE(5, ok, "");
  return ok;
}

bool EngineImpl::closeSessionGroup(SharedPtr<SessionGroup> group, MAVOError* error) {
  MAVO_TRACE(4, error, "group=%p", static_cast<void*>(group.operator->()));
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  if (impl == SharedPtr<SessionGroupImpl>()) {
    MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "SessionGroupPtr is NULL");
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  if (impl->close(error)) {
    MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("Destroyed SessionGroupPtr=%p.", static_cast<void*>(impl.operator->())));
    return true;
  }
  std::string text = "Failed to destroy SessionGroupPtr";
  if (error) error->addDetail(MAVO_DETAIL_FAILURE, text);
  MAVO_ERROR("Error detail: %s", text.c_str());
  MAVO_RETURN_TRACE(2, false, "");
  return false;
}

bool EngineImpl::removeSessionGroup(SharedPtr<SessionGroupImpl> group, MAVOError* error) {
  MAVO_TRACE(5, error, "group=%p", static_cast<void*>(group.operator->()));
  ScopedLock lock(apiMutex_);
  for (auto it = sessionGroups_.begin(); it != sessionGroups_.end(); ++it)
    if (*it == group) {
      sessionGroups_.erase(it);
      MAVO_RETURN_TRACE(5, true, ScopedLog::formatString("Removed SessionGroupPtr=%p.", static_cast<void*>(group.operator->())));
      return true;
    }
  MAVO_FAIL(error, MAVO_INTERNAL_ERROR, 0, "Failed to destroy SessionGroupPtr=%p, error - not found.",
            static_cast<void*>(group.operator->()));
  MAVO_RETURN_TRACE(2, false, "");
  return false;
}

bool EngineImpl::close() {
  MAVO_TRACE_NOARGS(5, nullptr);
  apiMutex_.lock();
  if (closed_) {
    apiMutex_.unlock();
    MAVO_WARN("Engine is already closing.");
    return false;
  }
  closed_ = true;
  MAVO_INFO("Shutting down engine %p", static_cast<void*>(this));
  while (!sessionGroups_.empty()) {
    SharedPtr<SessionGroupImpl> first = sessionGroups_.front();
    apiMutex_.unlock();
    bool ok = closeSessionGroup(SharedPtr<SessionGroup>(first), nullptr);
    apiMutex_.lock();
    if (!ok) break;
  }
  connectionFactory_ = SharedPtr<ConnectionFactory>();
  Zoka::ConnectionManager::destroy();
  connectionManager_.reset();
  grabberMessage_.reset();
  RefPtr<MAVORendererFactory> renderers = rendererFactory_;
  RefPtr<Zel::MainPipeline> pipeline = mainPipeline_;
  {
    std::lock_guard<std::mutex> handles(handlesMutex_);
    grabberFactory_.reset();
    rendererFactory_.reset();
    mainPipeline_.reset();
  }
  RefPtr<Zel::DefaultMainLoopRunner> runner = mainLoopRunner_;
  mainLoopRunner_.reset();
  apiMutex_.unlock();
  // The layer objects are stopped outside the lock: their threads may be waiting for it.
  if (renderers) renderers->unregisterRenderer(-1);
  MAVO_DEBUG("closing the main pipeline.");
  if (pipeline) pipeline->close();
  if (runner) runner->close();
  return true;
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
