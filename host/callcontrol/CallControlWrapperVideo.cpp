// Host video windows (call windows and self-view windows) and the external video window.

#include "host/callcontrol/CallControlWrapper.h"

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "host/callcontrol/VonkMediaImpl.h"
#include "host/callcontrol/WrapperLog.h"
#include "render/RenderBuffer.h"

namespace rivez {

using namespace nuv::ecc;
using wrapperlog::log;
using wrapperlog::pointerText;

ICallControlWrapper::Code CallControlWrapper::addWindowToCall(int callId, void* window) {
  RIVEZ_SAY("Adding Window: " + pointerText(window) + " to callId: " + std::to_string(callId));
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) {
    RIVEZ_SAY("No call for callid");
    return ApiReturnCodeEnum::eInvalidCallId;
  }
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  if (info && info->hasCapability(CC_CallCapabilityEnum::canAddRemoteWindow)) {
    if (!videoWindowMapper_->addWindowHandle(callId, window)) {
      RIVEZ_SAY("Window already exists");
      return ApiReturnCodeEnum::eWindowAlreadyExists;
    }
    RIVEZ_SAY("Adding window now.");
    RenderBuffer* buffer = videoWindowMapper_->getCallBuffer(callId);
    RIVEZ_SAY("CallControlWrapper::addWindowToCall() addRemoteVideoWindow RenderBuffer=" +
              pointerText(buffer));
    if (!call->addRemoteVideoWindow(buffer, this))
      RIVEZ_SAY("couldn't add window, trying again later.");
  } else {
    if (!videoWindowMapper_->addWindowHandle(callId, window)) {
      RIVEZ_SAY("Window already exists");
      return ApiReturnCodeEnum::eWindowAlreadyExists;
    }
    RIVEZ_SAY("Defer adding window.");
  }
  RIVEZ_SAY("Window added");
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::removeWindowFromCall(int callId, void* window) {
  RIVEZ_SAY("Removing window: " + pointerText(window) + " from callId: " + std::to_string(callId));
  if (!callIdMapper_.getCallById(callId)) {
    RIVEZ_SAY("No call for callid");
    return ApiReturnCodeEnum::eInvalidCallId;
  }
  if (!videoWindowMapper_->hasWindowHandle(callId, window)) {
    RIVEZ_SAY("No video window map for callid");
    return ApiReturnCodeEnum::eNoWindowExists;
  }
  videoWindowMapper_->removeWindowHandle(callId, window);
  RIVEZ_SAY("Window removed");
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::addPreviewWindow(void* window) {
  RIVEZ_SAY("addPreviewWindow() Called");
  videoWindowMapper_->addPreviewHandle(window);
  std::shared_ptr<CallControlManager> m = manager();
  if (std::shared_ptr<VideoControl> video = m ? m->getVideoControl() : nullptr)
    video->addPreviewWindow(videoWindowMapper_->getPreviewBuffer(), nullptr);
  else
    RIVEZ_SAY("addPreviewWindow() no video control: the self view is not started");
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::removePreviewWindow(void* window) {
  videoWindowMapper_->removePreviewHandle(window);
  if (videoWindowMapper_->countPreviewHandles() > 0) return ApiReturnCodeEnum::eNoError;
  std::shared_ptr<CallControlManager> m = manager();
  if (std::shared_ptr<VideoControl> video = m ? m->getVideoControl() : nullptr)
    video->removePreviewWindow(videoWindowMapper_->getPreviewBuffer());
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::onVideoResolutionChanged(void* window, unsigned width, unsigned height) {
  RIVEZ_SAY("Received Video resolution change event. Width: " + std::to_string(width) +
            ", Height: " + std::to_string(height) + " for RenderBuffer=" + pointerText(window));
  const int callId = videoWindowMapper_->getCallIdForRenderBuffer(static_cast<RenderBuffer*>(window));
  if (callId == -1) {
    RIVEZ_LOG(NUVLogLevel_Warning,
            "notify resolution change: no call id for RenderBuffer " + pointerText(window));
    return;
  }
  notifyCallVideoResolutionObservers(width, height, callId);
}

void CallControlWrapper::notifyCallVideoResolutionObservers(unsigned width, unsigned height,
                                                            int callId) {
  Lock lock(&callStateObserversMutex_);
  for (CallStateObserver* observer : callStateObservers_)
    observer->onCallVideoResolutionChange(width, height, callId);
}

// --- External video window -------------------------------------------------------------------

ICallControlWrapper::Code CallControlWrapper::showCallInExternalWindow(int callId) {
  RIVEZ_SAY("showCallInExternalWindow called");
  Code code = ApiReturnCodeEnum::eNoError;
  if (!vonkMedia_) {
    code = ApiReturnCodeEnum::eInvalidState;
  } else if (callId == -1) {
    vonkMedia_->SwitchToCall(-1, nullptr, nullptr);
  } else {
    std::shared_ptr<CC_Call> call = getCallPtrById(callId);
    std::shared_ptr<CC_CallInfo> info = getCall(callId);
    if (call && info) {
      vonkMedia_->SwitchToCall(callId, call, info);
    } else {
      RIVEZ_SAY("showCallInExternalWindow cannot find callid " + std::to_string(callId));
      code = ApiReturnCodeEnum::eInvalidCallId;
    }
  }
  RIVEZ_SAY(" showCallInExternalWindow exit");
  return code;
}

ICallControlWrapper::Code CallControlWrapper::showPreviewInExternalWindow() {
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->ShowSelfView();
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::getExternalWindowState() {
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->NotifyEvent();
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::hideExternalWindow() {
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->HideWindow();
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setExternalWindowAlwaysOnTop(bool on) {
  RIVEZ_SAY(std::string("CallControlWrapper::setExternalWindowAlwaysOnTop() ") + (on ? "1" : "0"));
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->SetAlwaysOnTop(on);
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setExternalWindowShowSelfViewPip(bool on) {
  RIVEZ_SAY(std::string("CallControlWrapper::setExternalWindowShowSelfViewPip() ") + (on ? "1" : "0"));
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->SetShowPipSelfView(on);
  return ApiReturnCodeEnum::eNoError;
}

ICallControlWrapper::Code CallControlWrapper::setExternalWindowTitle(const char* title) {
  if (!vonkMedia_) return ApiReturnCodeEnum::eInvalidState;
  vonkMedia_->SetWindowTitle(title);
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::OnVonkMediaImplEvent(ExternalWindowState* state) {
  Lock lock(&externalWindowObserversMutex_);
  for (ExternalWindowObserver* observer : externalWindowObservers_)
    observer->onExternalWindowEvent(state);
}

}  // namespace rivez
