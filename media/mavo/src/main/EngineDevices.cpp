// The engine's devices, self view, preview render sink, renderer registry, capture orientation,
// capture-sink events and test hooks.
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/LossyConnectionManager.h"
#include "media/mavo/src/main/MAVOLogger.h"

namespace NUV {
namespace media {
namespace rtp {
namespace {
const char* kFile = "mavo/src/main/EngineImpl";

const char* formatText(const MediaFormat* format) {
  if (!format) return "<default>";
  return format->mediaType == MEDIA_TYPE_VIDEO ? "Video" : format->mediaType == MEDIA_TYPE_AUDIO ? "Audio" : "<unknown>";
}
}  // namespace

RefPtr<Zel::MediaDeviceList> EngineImpl::getZelDeviceList(DeviceType type, MAVOError* error) {
  MAVO_TRACE(5, error, "deviceType=%d", type);
  RefPtr<Zel::GrabberLinker> linker = mainPipeline_->get_grabber_linker();
  RefPtr<Zel::MediaDeviceList> list;
  switch (type) {
    case DEVICE_TYPE_MICROPHONE: list = linker->list_media_devices(1); break;
    case DEVICE_TYPE_SPEAKERS: list = rendererFactory_->list_audio_devices(); break;
    case DEVICE_TYPE_CAMERA: list = linker->list_media_devices(2); break;
    default:
      MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Unknown device type: %d", type);
      MAVO_RETURN_TRACE(2, static_cast<const void*>(nullptr), "zelDeviceList");
      return RefPtr<Zel::MediaDeviceList>();
  }
  MAVO_RETURN_TRACE(5, static_cast<const void*>(list.get()), "zelDeviceList");
  return list;
}

bool EngineImpl::getDeviceList(DeviceType type, std::vector<std::string>& names, MAVOError* error) {
  MAVO_TRACE(4, error, "type=%d", type);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  MAVOError local(MAVO_NO_ERROR);
  RefPtr<Zel::MediaDeviceList> list = getZelDeviceList(type, &local);
  if (local != MAVOError::GET_MAVO_NO_ERROR()) {
    if (error) *error = local;
    MAVO_ERROR("Error: %s(%d), %s", local.getErrorLiteral().c_str(), local.getCode(), local.getDescription().c_str());
    MAVO_RETURN_TRACE(2, false, "");
    return false;
  }
  names.clear();
  std::string summary;
  for (int i = 0; i < list->size(); ++i) {
    names.push_back(list->get_at(i)->get_name());
    summary += names.back() + " ";
  }
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("Devices=%s.", summary.c_str()));
  return true;
}

std::string EngineImpl::getDefaultDevice(DeviceType type, MAVOError* error) {
  MAVO_TRACE(4, error, "deviceType=%d", type);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, DEVICE_NAME_ERROR, "");
    return DEVICE_NAME_ERROR;
  }
  MAVOError local(MAVO_NO_ERROR);
  RefPtr<Zel::MediaDeviceList> list = getZelDeviceList(type, &local);
  if (local != MAVOError::GET_MAVO_NO_ERROR()) {
    if (error) *error = local;
    MAVO_ERROR("Error: %s(%d), %s", local.getErrorLiteral().c_str(), local.getCode(), local.getDescription().c_str());
    MAVO_RETURN_TRACE(2, DEVICE_NAME_ERROR, "");
    return DEVICE_NAME_ERROR;
  }
  if (list->size() == 0) {
    MAVO_FAIL(error, MAVO_DEVICE_NOT_FOUND, 0, "Device of type %d not found", type);
    MAVO_RETURN_TRACE(2, DEVICE_NAME_ERROR, "");
    return DEVICE_NAME_ERROR;
  }
  std::string name = list->get_at(0)->get_name();
  MAVO_RETURN_TRACE(4, name, "");
  return name;
}

std::string EngineImpl::getDevice(DeviceType type, MAVOError* error) {
  MAVO_TRACE(4, error, "deviceType=%d", type);
  std::string name;
  {
    ScopedLock lock(apiMutex_);
    if (MAVO_IS_CLOSED(isClosed(error))) {
      MAVO_RETURN_TRACE(3, DEVICE_NAME_ERROR, "");
      return DEVICE_NAME_ERROR;
    }
    RefPtr<Zel::GrabberLinker> linker = mainPipeline_->get_grabber_linker();
    switch (type) {
      case DEVICE_TYPE_MICROPHONE: name = linker->get_current_media_device(1); break;
      case DEVICE_TYPE_SPEAKERS: name = rendererFactory_->get_default_audio_device(); break;
      case DEVICE_TYPE_CAMERA: name = linker->get_current_media_device(2); break;
      default:
        MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Unknown device type: %d", type);
        MAVO_RETURN_TRACE(2, DEVICE_NAME_ERROR, "");
        return DEVICE_NAME_ERROR;
    }
  }
  // The lock is released first: getDefaultDevice takes it again.
  if (name.empty() || name == SYSTEM_DEFAULT_DEVICE) {
    std::string fallback = getDefaultDevice(type, error);
    MAVO_RETURN_TRACE(4, fallback, "Returning default device.");
    return fallback;
  }
  MAVO_RETURN_TRACE(4, name, "");
  return name;
}

bool EngineImpl::isDevicePresent(RefPtr<Zel::MediaDeviceList> list, const std::string& name) {
  MAVO_TRACE(5, nullptr, "zelDeviceList size=%d, deviceName=%s", list ? list->size() : 0, name.c_str());
  std::string summary;
  for (int i = 0; list && i < list->size(); ++i) {
    if (list->get_at(i)->get_name() == name) {
      MAVO_RETURN_TRACE(5, true, "");
      return true;
    }
    summary += list->get_at(i)->get_name() + ", ";
  }
  MAVO_RETURN_TRACE(5, false,
                    ScopedLog::formatString("Failed to match one of the followign device(s): %s", summary.c_str()));
  return false;
}

bool EngineImpl::setDevice(DeviceType type, const std::string& name, MAVOError* error) {
  MAVO_TRACE(4, error, "deviceType=%d, deviceName=%s", type, name.c_str());
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  RefPtr<Zel::GrabberLinker> linker = mainPipeline_->get_grabber_linker();
  RefPtr<Zel::MediaDeviceList> list;
  switch (type) {
    case DEVICE_TYPE_MICROPHONE: list = linker->list_media_devices(1); break;
    case DEVICE_TYPE_SPEAKERS: list = rendererFactory_->list_audio_devices(); break;
    case DEVICE_TYPE_CAMERA: list = linker->list_media_devices(2); break;
    default:
      MAVO_FAIL(error, MAVO_INVALID_INPUT_PARAMETER, MAVO_DETAIL_PARAMETER, "Unknown device type: %d", type);
      MAVO_RETURN_TRACE(2, false, "");
      return false;
  }
  bool accepted = name == SYSTEM_DEFAULT_DEVICE || !getUseDevices(type) || isDevicePresent(list, name);
  if (accepted) {
    switch (type) {
      case DEVICE_TYPE_MICROPHONE:
        linker->set_default_media_device(1, name);
        MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("Microphone has been set to %s.", name.c_str()));
        break;
      case DEVICE_TYPE_SPEAKERS:
        rendererFactory_->set_audio_device(name);
        MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("Speakers have been set to %s.", name.c_str()));
        break;
      default:
        linker->set_default_media_device(2, name);
        MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("Camera has been set to %s.", name.c_str()));
        break;
    }
    return true;
  }
  const char* format = type == DEVICE_TYPE_MICROPHONE ? "Microphone %s not found."
                       : type == DEVICE_TYPE_SPEAKERS ? "Speakers %s not found"
                                                      : "Camera %s not found";
  MAVO_FAIL(error, MAVO_DEVICE_NOT_FOUND, MAVO_DETAIL_DEVICE, format, name.c_str());
  MAVO_RETURN_TRACE(2, false, "");
  return false;
}

void EngineImpl::mute(DeviceType type, bool muted) {
  MAVO_TRACE(5, nullptr, "deviceType=%d, muteState=%s", type, muted ? "true" : "false");
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(closed_.load())) return;
  RefPtr<Zel::GrabberLinker> linker = mainPipeline_->get_grabber_linker();
  if (type == DEVICE_TYPE_MICROPHONE)
    linker->set_mute_state(muted);
  else
    MAVO_ERROR("Error - invalid device type %d.", type);
}

bool EngineImpl::startSelfView(MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  mainPipeline_->start_self_view();
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool EngineImpl::stopSelfView(MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  mainPipeline_->stop_self_view();
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool EngineImpl::setRenderSink(RenderSink* sink, MediaFormat* format, MAVOError* error, bool useRenderBuffer) {
  MAVO_TRACE(4, error, "sink=%p, format=%s, useRenderBuffer=%d", static_cast<void*>(sink), formatText(format),
             useRenderBuffer);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  previewRenderer_->setAppSink(sink, format, useRenderBuffer);
  MAVO_RETURN_TRACE(4, true, "");
  return true;
}

bool EngineImpl::setCaptureOrientation(DeviceOrientation orientation, MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  bool changed = orientation != captureOrientation_;
  captureOrientation_ = orientation;
  MAVO_RETURN_TRACE(4, true,
                    ScopedLog::formatString("deviceOrientation=%u, changed=%s", orientation, changed ? "TRUE" : "FALSE"));
  return true;
}

bool EngineImpl::getCaptureOrientation(DeviceOrientation& orientation, MAVOError* error) {
  MAVO_TRACE_NOARGS(4, error);
  ScopedLock lock(apiMutex_);
  if (MAVO_IS_CLOSED(isClosed(error))) {
    MAVO_RETURN_TRACE(3, false, "");
    return false;
  }
  orientation = captureOrientation_;
  MAVO_RETURN_TRACE(4, true, ScopedLog::formatString("deviceOrientation=%u", orientation));
  return true;
}

void EngineImpl::registerRenderer(int sessionId, RefPtr<MAVORenderer> renderer) {
  MAVO_TRACE(5, nullptr, "session_id=%d, renderer=%p", sessionId, static_cast<void*>(renderer.get()));
  RefPtr<MAVORendererFactory> factory = renderers();
  if (factory) factory->registerRenderer(sessionId, renderer);
}

void EngineImpl::unregisterRenderer(int sessionId) {
  MAVO_TRACE(5, nullptr, "session_id=%d", sessionId);
  RefPtr<MAVORendererFactory> factory = renderers();
  if (factory) factory->unregisterRenderer(sessionId);
}

void EngineImpl::onCaptureSinkCreate(SharedPtr<CaptureSink> sink) {
  MAVO_TRACE_NOARGS(5, nullptr);
  ScopedLock lock(observerMutex_);
  if (MAVO_IS_CLOSED(closed_.load())) return;
  MAVO_DEBUG("Notifying engine observers of CaptureSink creation.");
  for (EngineObserver* o : observers_) o->onCaptureBegin(sink);
}

void EngineImpl::onCaptureSinkDestroy(SharedPtr<CaptureSink> sink) {
  MAVO_TRACE_NOARGS(5, nullptr);
  ScopedLock lock(observerMutex_);
  if (MAVO_IS_CLOSED(closed_.load())) return;
  MAVO_DEBUG("Notifying engine observers of CaptureSink termination.");
  for (EngineObserver* o : observers_) o->onCaptureEnd(sink);
}

RefPtr<MAVOGrabberFactory> EngineImpl::grabbers() {
  std::lock_guard<std::mutex> lock(handlesMutex_);
  return grabberFactory_;
}
RefPtr<MAVORendererFactory> EngineImpl::renderers() {
  std::lock_guard<std::mutex> lock(handlesMutex_);
  return rendererFactory_;
}
RefPtr<Zel::MainPipeline> EngineImpl::pipeline() {
  std::lock_guard<std::mutex> lock(handlesMutex_);
  return mainPipeline_;
}

// ---- test hooks: no engine lock; after close they answer as for a missing object ----

void EngineImpl::setUseDevices(DeviceType type, bool use) {
  MAVO_TRACE(5, nullptr, "use_devices=%d for deviceType=%d", use, type);
  RefPtr<MAVOGrabberFactory> grabbers = this->grabbers();
  RefPtr<MAVORendererFactory> renderers = this->renderers();
  if (closed_) {
    MAVO_FAIL(nullptr, MAVO_INVALID_OBJECT, 0, "Engine %p is no longer valid.", static_cast<void*>(this));
    return;
  }
  if ((type == DEVICE_TYPE_MICROPHONE || type == DEVICE_TYPE_CAMERA) && grabbers) grabbers->setUseDevices(use);
  if (type == DEVICE_TYPE_SPEAKERS && renderers) renderers->setUseDevices(use);
}

bool EngineImpl::getUseDevices(DeviceType type) {
  MAVO_TRACE(5, nullptr, "deviceType = %d", type);
  RefPtr<MAVOGrabberFactory> grabbers = this->grabbers();
  RefPtr<MAVORendererFactory> renderers = this->renderers();
  bool on = true;
  if ((type == DEVICE_TYPE_MICROPHONE || type == DEVICE_TYPE_CAMERA) && grabbers) on = grabbers->getUseDevices();
  if (type == DEVICE_TYPE_SPEAKERS && renderers) on = renderers->getUseDevices();
  MAVO_RETURN_TRACE(5, on, "");
  return on;
}

std::string EngineImpl::getCameraCaps() {
  MAVO_TRACE_NOARGS(6, nullptr);
  RefPtr<Zel::MainPipeline> pipeline = this->pipeline();
  if (!pipeline || closed_) {
    MAVO_FAIL(nullptr, MAVO_INVALID_OBJECT, 0, "Engine %p is no longer valid.", static_cast<void*>(this));
    return "";
  }
  RefPtr<Zel::CapsWrapper> caps = pipeline->get_grabber_linker()->get_camera_caps();
  return caps ? caps->to_string() : "";
}

void EngineImpl::dumpPipeline(const char* name) {
  MAVO_DEBUG("Dumping pipeline to %s", name ? name : "");
  RefPtr<Zel::MainPipeline> pipeline = this->pipeline();
  if (pipeline && name && *name) pipeline->dump_pipeline_to_file(name);
}

bool EngineImpl::loadTestPlugin(const std::string& path) {
  MAVO_TRACE(4, nullptr, "loading test plugin %s", path.c_str());
  RefPtr<Zel::MainPipeline> pipeline = this->pipeline();
  if (!pipeline || closed_) {
    MAVO_FAIL(nullptr, MAVO_INVALID_OBJECT, 0, "Engine %p is no longer valid.", static_cast<void*>(this));
    return false;
  }
  bool ok = pipeline->load_test_plugin(path);
  MAVO_RETURN_TRACE(4, ok, "");
  return ok;
}

void EngineImpl::setTestCameraCaps(const std::string& caps) {
  MAVO_TRACE(4, nullptr, "camera_caps = %s", caps.c_str());
  RefPtr<MAVOGrabberFactory> grabbers = this->grabbers();
  if (!grabbers || closed_) {
    MAVO_FAIL(nullptr, MAVO_INVALID_OBJECT, 0, "Engine %p is no longer valid.", static_cast<void*>(this));
    return;
  }
  grabbers->setTestCameraCaps(caps);
}

void EngineImpl::setTransmitLossProbability(float probability) {
  RefPtr<Zel::ConnectionManager> manager = getConnectionManager();
  RefPtr<LossyConnectionManager> lossy = manager.cast_dynamic<LossyConnectionManager>();
  if (lossy) lossy->setTransmitLossProbability(probability);
}

}  // namespace rtp
}  // namespace media
}  // namespace NUV
