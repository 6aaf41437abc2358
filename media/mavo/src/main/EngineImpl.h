/*
 * Declares the single engine object that serves the public API, the test hooks and the grabber
 * factory's callbacks. The settings methods follow one path: take apiMutex_, check isClosed,
 * validate, then read or write the fields below. When a new volume or port range must also reach
 * existing groups, the group list is copied under the lock and the groups are called after its
 * release. The Flux switch is atomic and stays outside that path.
 */
#pragma once
// The engine's implementation: the singleton, its settings, devices, self view, test hooks and
// the registry of session groups.
//
// Locks: apiMutex (not recursive) guards the state; observerMutex guards the observer set during
// notifications. Order: a session group's lock, then apiMutex, then observerMutex. The engine
// never calls into a visible group while holding apiMutex.

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "media/mavo/src/main/Engine.h"
#include "media/mavo/src/main/Mutex.h"
#include "platform/mediaengine/ConnectionManager.h"
#include "platform/mediaengine/MainPipeline.h"

namespace NUV {
namespace media {
namespace rtp {

// A forward declaration is enough for the SharedPtr members here; a source file that calls into a
// group has to include SessionGroupImpl.h as well.
class SessionGroupImpl;

class EngineImpl : public EngineTest, public MAVOGrabberFactoryObserver {
 public:
  explicit EngineImpl(bool lossy);
  ~EngineImpl() override;

  static SharedPtr<EngineImpl> create(bool lossy);
  static void destroy();

  // Engine
  SharedPtr<SessionGroup> createSessionGroup(void* callReference, MAVOError* error) override;
  bool destroySessionGroup(SharedPtr<SessionGroup> group, MAVOError* error) override;
  bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) override;
  bool startSelfView(MAVOError* error) override;
  bool stopSelfView(MAVOError* error) override;
  bool addObserver(EngineObserver* observer, MAVOError* error) override;
  bool removeObserver(EngineObserver* observer, MAVOError* error) override;
  bool getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error) override;
  bool setDevice(DeviceType type, const std::string& name, MAVOError* error) override;
  std::string getDevice(DeviceType type, MAVOError* error) override;
  std::string getDefaultDevice(DeviceType type, MAVOError* error) override;
  bool setDefaultVolumeLevel(unsigned level, MAVOError* error) override;
  unsigned getDefaultVolumeLevel(MAVOError* error) override;
  bool setDefaultVadState(bool enabled, MAVOError* error) override;
  bool getDefaultVadState(bool& enabled, MAVOError* error) override;
  bool setCaptureOrientation(DeviceOrientation orientation, MAVOError* error) override;
  bool getCaptureOrientation(DeviceOrientation& orientation, MAVOError* error) override;
  bool setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) override;
  bool getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) override;

  // EngineTest
  void setUseDevices(DeviceType type, bool use) override;
  bool getUseDevices(DeviceType type) override;
  void dumpPipeline(const char* name) override;
  std::string getCameraCaps() override;
  bool loadTestPlugin(const std::string& path) override;
  void setTestCameraCaps(const std::string& caps) override;
  void setTransmitLossProbability(float probability) override;
  void setFluxEnabled(bool enabled) override;
  bool getFluxEnabled() override;
  void setMAVOLogLevel(NUVLogLevel level) override;

  // MAVOGrabberFactoryObserver
  void onCaptureSinkCreate(SharedPtr<CaptureSink> sink) override;
  void onCaptureSinkDestroy(SharedPtr<CaptureSink> sink) override;
  bool isPresentationSessionOn() override;

  bool closeSessionGroup(SharedPtr<SessionGroup> group, MAVOError* error);
  bool removeSessionGroup(SharedPtr<SessionGroupImpl> group, MAVOError* error);
  bool close();
  // The settings methods call this with apiMutex_ already held and before they validate or store
  // anything. The mutex is not recursive, so the body must not lock it again.
  bool isClosed(MAVOError* error);
  // Despite the suffix, the WithLock getters take no lock: the caller must already hold apiMutex_.
  // Calling the public getter from such a place would lock a non-recursive mutex twice.
  unsigned getDefaultVolumeLevelWithLock() const { return defaultVolumeLevel_; }
  bool getDefaultVadStateWithLock() const { return defaultVadState_; }
  // The public getPortRange does its lookup through this after locking. It has the same
  // precondition as the other WithLock getters, but it can fail, on a type that is neither audio
  // nor video.
  bool getPortRangeWithLock(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error);
  void mute(DeviceType type, bool muted);
  void registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer);
  void unregisterRenderer(int sessionId);
  RefPtr<Zel::ConnectionManager> getConnectionManager();
  size_t sessionGroupCount();

  static int getCPUScore();
  static bool setCPUScore(int cpuScore, MAVOError* error);
  static int benchmarkCPUScore();

  static std::atomic<int> numInstances;

 private:
  RefPtr<Zel::MediaDeviceList> getZelDeviceList(DeviceType type, MAVOError* error);
  bool isDevicePresent(RefPtr<Zel::MediaDeviceList> list, const std::string& name);
  std::vector<SharedPtr<SessionGroupImpl>> groupsCopy();
  // Copies of the layer handles for the lock-free test hooks (close() empties them under it).
  RefPtr<MAVOGrabberFactory> grabbers();
  RefPtr<MAVORendererFactory> renderers();
  RefPtr<Zel::MainPipeline> pipeline();
  std::mutex handlesMutex_;

  Mutex apiMutex_;
  std::atomic<bool> closed_{false};
  // Copy this under apiMutex_ and iterate over the copy once the lock is released. The copied
  // SharedPtrs keep each group alive even if it leaves the registry meanwhile.
  std::vector<SharedPtr<SessionGroupImpl>> sessionGroups_;
  RefPtr<Zel::DefaultMainLoopRunner> mainLoopRunner_;
  RefPtr<Zel::DispatcherForMainContext> dispatcher_;
  RefPtr<Zel::ConnectionManager> connectionManager_;
  SharedPtr<ConnectionFactory> connectionFactory_;
  RefPtr<MAVORendererFactory> rendererFactory_;
  RefPtr<MAVOGrabberMessage> grabberMessage_;
  RefPtr<MAVOGrabberFactory> grabberFactory_;
  RefPtr<MAVORenderer> previewRenderer_;
  // Runs from 0 to 100; the setter rejects anything above.
  unsigned defaultVolumeLevel_ = 45;
  bool defaultVadState_ = false;
  DeviceOrientation captureOrientation_ = 0;
  // Audio and video start with the same range. A range must begin on an even port and end on an
  // odd one, so 21000-21899 holds 900 ports, or 450 even/odd pairs.
  unsigned videoStartPort_ = 21000, videoEndPort_ = 21899;
  unsigned audioStartPort_ = 21000, audioEndPort_ = 21899;
  // Read by the media layer's threads without the engine lock.
  std::atomic<bool> fluxEnabled_{true};
  RefPtr<Zel::MainPipeline> mainPipeline_;
  Mutex observerMutex_;
  // Raw pointers that the set does not own, so an observer has to be removed before it is deleted.
  // Changing the set takes apiMutex_ first and observerMutex_ second.
  std::set<EngineObserver*> observers_;
};

/// "Invalid input range (%u-%u): " and the reasons, or "" when the range is valid.
std::string portRangeProblems(unsigned startPort, unsigned endPort);

}  // namespace rtp
}  // namespace media
}  // namespace NUV
