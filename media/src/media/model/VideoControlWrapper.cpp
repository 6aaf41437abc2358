/*
 * Passes the host's video operations on to a control that can be taken away at any moment. Each
 * operation logs its request, takes its own reference through control() and forwards without
 * holding mutex_. When destroy() has already emptied control_, the operation logs a warning
 * instead and answers with a fixed value: false, an empty list or string, or -1.
 */
#include "media/src/media/model/VideoControlWrapper.h"

#include "media/src/media/model/ModelLog.h"

namespace nuv {
namespace ecc {

using modellog::api;
using modellog::Hex;

// A null control is accepted and makes the wrapper answer as expired from the start.
VideoControlWrapper::VideoControlWrapper(std::shared_ptr<VideoControl> control)
    : control_(std::move(control)) {}

VideoControlWrapper::~VideoControlWrapper() {}

// Callers must test and use the returned copy, not control_ itself, which another thread may empty
// as soon as the lock is gone.
std::shared_ptr<VideoControl> VideoControlWrapper::control() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return control_;
}

void VideoControlWrapper::destroy() {
  std::shared_ptr<VideoControl> dropped;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // A repeated destroy() swaps null with null and so changes nothing.
    dropped.swap(control_);
  }
  // The last reference, if it is this one, goes outside the lock.
}

bool VideoControlWrapper::setRenderSinkFactory(RenderSinkFactory* factory) {
  MODEL_LOG(api(), NUVLogLevel_Info, "setRenderSinkFactory(0x" << Hex(factory) << ")");
  // The local reference keeps the control alive until the forwarded call returns, even if
  // destroy() runs meanwhile. destroy() does not wait for that call, so the control may still be
  // working after it returns, and its last reference may then go on this thread.
  if (auto held = control()) return held->setRenderSinkFactory(factory);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to setRenderSinkFactory(0x" << Hex(factory) << ") for expired video control");
  return false;
}

bool VideoControlWrapper::addPreviewWindow(void* window, VideoRenderObserver* observer) {
  MODEL_LOG(api(), NUVLogLevel_Info, "addPreviewWindow(0x" << Hex(window) << ")");
  // The observer travels with the window but does not appear in the log line.
  if (auto held = control()) return held->addPreviewWindow(window, observer);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to addPreviewWindow(0x" << Hex(window) << " ) for expired video control");
  return false;
}

bool VideoControlWrapper::removePreviewWindow(void* window) {
  MODEL_LOG(api(), NUVLogLevel_Info, "removePreviewWindow(0x" << Hex(window) << ")");
  if (auto held = control()) return held->removePreviewWindow(window);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to removePreviewWindow( " << Hex(window) << " ) for expired video control");
  return false;
}

std::vector<std::string> VideoControlWrapper::getCaptureDevices() {
  MODEL_LOG(api(), NUVLogLevel_Info, "getCaptureDevices()");
  if (auto held = control()) return held->getCaptureDevices();
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to getCaptureDevices for expired video control");
  // After destroy() the list is empty whatever devices exist, so a caller must not take it as
  // proof that there are none.
  return {};
}

std::string VideoControlWrapper::getCaptureDevice() {
  MODEL_LOG(api(), NUVLogLevel_Info, "getCaptureDevice()");
  if (auto held = control()) return held->getCaptureDevice();
  MODEL_LOG(api(), NUVLogLevel_Warning, "Attempt to getCaptureDevice for expired video control");
  return "";
}

std::string VideoControlWrapper::getDefaultCaptureDevice() {
  MODEL_LOG(api(), NUVLogLevel_Info, "getDefaultCaptureDevice()");
  if (auto held = control()) return held->getDefaultCaptureDevice();
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to getDefaultCaptureDevice for expired video control");
  return "";
}

bool VideoControlWrapper::setCaptureDevice(const std::string& device) {
  MODEL_LOG(api(), NUVLogLevel_Info, "setCaptureDevice(" << device << ")");
  if (auto held = control()) return held->setCaptureDevice(device);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to setCaptureDevice to " << device << " for expired video control");
  return false;
}

int VideoControlWrapper::calculatePerformanceScore() const {
  MODEL_LOG(api(), NUVLogLevel_Info, "calculatePerformanceScore()");
  if (auto held = control()) return held->calculatePerformanceScore();
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to calculatePerformanceScore for expired video control");
  // The same -1 as from getPerformanceScore() marks an expired control.
  return -1;
}

void VideoControlWrapper::setPerformanceScore(int score) {
  MODEL_LOG(api(), NUVLogLevel_Info, "setPerformanceScore(" << score << ")");
  // Returning the void call leaves the method here, so the warning below is reached only without a
  // control and the score is then dropped.
  if (auto held = control()) return held->setPerformanceScore(score);
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to setPerformanceScore for expired video control");
}

int VideoControlWrapper::getPerformanceScore() const {
  MODEL_LOG(api(), NUVLogLevel_Info, "getPerformanceScore()");
  if (auto held = control()) return held->getPerformanceScore();
  MODEL_LOG(api(), NUVLogLevel_Warning,
            "Attempt to getPerformanceScore for expired video control");
  return -1;
}

}  // namespace ecc
}  // namespace nuv
