#pragma once
// The media engine: one per process (Engine::create / Engine::destroy). It starts the media
// layer's main loop and pipeline, keeps the engine-wide defaults, devices, self view and
// observers, and the registry of session groups (one per call).
//
// Threading: the engine starts no thread of its own; calls arrive on the program's threads,
// timers and library call-backs on the media layer's threads. Observers are called
// synchronously: onSessionGroupCreated under the engine's API lock, the rest under its observer
// lock; an observer must not call the engine's locked operations from inside them.

#include <string>
#include <vector>

#include "media/mavo/src/main/MAVOGrabberFactory.h"
#include "media/mavo/src/main/MAVORenderer.h"
#include "media/mavo/src/main/SessionGroup.h"
#include "platform/logging/NUVLog.h"

namespace NUV {
namespace media {
namespace rtp {

class EngineObserver {
 public:
  virtual void onCaptureBegin(SharedPtr<CaptureSink> sink) = 0;
  virtual void onCaptureEnd(SharedPtr<CaptureSink> sink) = 0;
  virtual void onSessionGroupCreated(SharedPtr<SessionGroup> group) = 0;
  virtual void onSessionGroupDestroyed(SharedPtr<SessionGroup> group) = 0;
  virtual void onInputDeviceNotFound(DeviceType type) {}
  virtual void onInputDeviceCapture(DeviceType type) {}
  virtual void onInputDeviceBusy(DeviceType type) {}
  virtual void onInputDeviceLost(DeviceType type) {}
  virtual void onOutputDeviceNotFound(DeviceType type) {}
  virtual ~EngineObserver() = default;
};

class Engine : public RefCounted {
 public:
  ~Engine() override = default;
  virtual SharedPtr<SessionGroup> createSessionGroup(void* callReference, MAVOError* error) = 0;
  virtual bool destroySessionGroup(SharedPtr<SessionGroup> group, MAVOError* error) = 0;
  virtual bool setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) = 0;
  virtual bool startSelfView(MAVOError* error) = 0;
  virtual bool stopSelfView(MAVOError* error) = 0;
  virtual bool addObserver(EngineObserver* observer, MAVOError* error) = 0;
  virtual bool removeObserver(EngineObserver* observer, MAVOError* error) = 0;
  virtual bool getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error) = 0;
  virtual bool setDevice(DeviceType type, const std::string& name, MAVOError* error) = 0;
  virtual std::string getDevice(DeviceType type, MAVOError* error) = 0;
  virtual std::string getDefaultDevice(DeviceType type, MAVOError* error) = 0;
  virtual bool setDefaultVolumeLevel(unsigned level, MAVOError* error) = 0;
  virtual unsigned getDefaultVolumeLevel(MAVOError* error) = 0;
  virtual bool setDefaultVadState(bool enabled, MAVOError* error) = 0;
  virtual bool getDefaultVadState(bool& enabled, MAVOError* error) = 0;
  virtual bool setCaptureOrientation(DeviceOrientation orientation, MAVOError* error) = 0;
  virtual bool getCaptureOrientation(DeviceOrientation& orientation, MAVOError* error) = 0;
  virtual bool setPortRange(MediaType type, unsigned startPort, unsigned endPort, MAVOError* error) = 0;
  virtual bool getPortRange(MediaType type, unsigned& startPort, unsigned& endPort, MAVOError* error) = 0;

  static SharedPtr<Engine> create();
  static void destroy();
  /// The process-wide CPU score, -1 until set.
  static int getCPUScore();
  static bool setCPUScore(int cpuScore, MAVOError* error);
  /// Measures a score (about 1.1 s of processor time); does not store it.
  static int benchmarkCPUScore();
};

class EngineTest : public Engine {
 public:
  virtual void setUseDevices(DeviceType type, bool use) = 0;
  virtual bool getUseDevices(DeviceType type) = 0;
  virtual void dumpPipeline(const char* name) = 0;
  virtual std::string getCameraCaps() = 0;
  virtual bool loadTestPlugin(const std::string& path) = 0;
  virtual void setTestCameraCaps(const std::string& caps) = 0;
  virtual void setTransmitLossProbability(float probability) = 0;
  virtual void setFluxEnabled(bool enabled) = 0;
  virtual bool getFluxEnabled() = 0;
  virtual void setMAVOLogLevel(NUVLogLevel level) = 0;

  /// An engine with the lossy connection manager: the process-wide one (privateInstance
  /// false) or one of its own.
  static SharedPtr<EngineTest> create(bool privateInstance);
  static void destroy(SharedPtr<EngineTest> engine);
  static bool getZelLoggerStatus();
};

}  // namespace rtp
}  // namespace media
}  // namespace NUV
