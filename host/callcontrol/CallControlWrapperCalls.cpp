// Call ids, call operations and the call-model callbacks.

#include "host/callcontrol/CallControlWrapper.h"

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/enums/CC_CallStateEnum.h"
#include "host/callcontrol/VonkMediaImpl.h"
#include "host/callcontrol/WrapperLog.h"
#include "render/RenderBuffer.h"

namespace rivez {

using namespace nuv::ecc;
using wrapperlog::pointerText;

namespace {

ICallControlWrapper::Code result(bool accepted) {
  return accepted ? ApiReturnCodeEnum::eNoError : ApiReturnCodeEnum::eCallOperationFailed;
}

bool receivesVideo(cc_sdp_direction_t direction) {
  return direction == CC_SDP_DIRECTION_SENDRECV || direction == CC_SDP_DIRECTION_RECVONLY;
}

const char* flag(bool value) { return value ? "1" : "0"; }

}  // namespace

std::shared_ptr<CC_Call> CallControlWrapper::getCallPtrById(int callId) {
  return callIdMapper_.getCallById(callId);
}

std::shared_ptr<CC_CallInfo> CallControlWrapper::getCall(int callId) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  return call ? call->getCallInfo() : nullptr;
}

std::vector<int> CallControlWrapper::getCallIds() { return callIdMapper_.getCallIds(); }

ICallControlWrapper::Code CallControlWrapper::endCall(int callId) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  return result(call->endCall());
}

ICallControlWrapper::Code CallControlWrapper::hold(int callId) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  return result(call->hold(CC_HOLD_REASON_NONE));
}

ICallControlWrapper::Code CallControlWrapper::resume(int callId) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  return result(call->resume(CC_SDP_DIRECTION_NO_PREFERENCE));
}

ICallControlWrapper::Code CallControlWrapper::idivert(int callId) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  return result(call->immediateDivert());
}

ICallControlWrapper::Code CallControlWrapper::senddtmf(int callId, cc_digit_t digit) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  return result(call->sendDigit(digit));
}

ICallControlWrapper::Code CallControlWrapper::mute(int callId, bool audio, bool video) {
  RIVEZ_SAY(std::string("mute - audio:") + flag(audio) + ", video: " + flag(video));
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  bool accepted = true;
  if (audio) accepted = call->muteAudio();
  if (video && accepted) accepted = call->muteVideo();
  return result(accepted);
}

ICallControlWrapper::Code CallControlWrapper::unmute(int callId, bool audio, bool video) {
  RIVEZ_SAY(std::string("unmute - audio:") + flag(audio) + ", video: " + flag(video));
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  bool accepted = true;
  if (audio) accepted = call->unmuteAudio();
  if (video && accepted) accepted = call->unmuteVideo();
  return result(accepted);
}

ICallControlWrapper::Code CallControlWrapper::setVideoDirection(int callId,
                                                                cc_sdp_direction_t direction) {
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  if (!info || !info->hasCapability(CC_CallCapabilityEnum::canUpdateVideoCapability))
    return ApiReturnCodeEnum::eCapabilityMissing;
  return result(call->updateVideoCapability(direction));
}

void CallControlWrapper::attachBuffer(const std::shared_ptr<CC_Call>& call, int callId) {
  call->addRemoteVideoWindow(videoWindowMapper_->getCallBuffer(callId), this);
}

void CallControlWrapper::detachBuffer(const std::shared_ptr<CC_Call>& call, int callId) {
  call->removeRemoteVideoWindow(videoWindowMapper_->getCallBuffer(callId));
}

ICallControlWrapper::Code CallControlWrapper::answerCall(int callId, cc_sdp_direction_t direction,
                                                         void* window) {
  RIVEZ_SAY("answerCall: Video Direction is " + std::to_string(static_cast<int>(direction)));
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  if (!call) return ApiReturnCodeEnum::eInvalidCallId;
  if (window) {
    videoWindowMapper_->addWindowHandle(callId, window);
    RenderBuffer* buffer = videoWindowMapper_->getCallBuffer(callId);
    RIVEZ_SAY("CallControlWrapper::answerCall() initialVideoWindow=" + pointerText(window) +
              "RenderBuffer=" + pointerText(buffer));
    call->addRemoteVideoWindow(buffer, this);
  }
  return result(call->answerCall(direction));
}

ICallControlWrapper::Code CallControlWrapper::transferCall(int callId, int toCallId) {
  RIVEZ_SAY("Transferring Call: " + std::to_string(callId) + " to callId: " + std::to_string(toCallId));
  std::shared_ptr<CC_Call> target = callIdMapper_.getCallById(toCallId);
  std::shared_ptr<CC_Call> call = target ? callIdMapper_.getCallById(callId) : nullptr;
  if (!target || !call) {
    RIVEZ_SAY("No call for callid");
    return ApiReturnCodeEnum::eInvalidCallId;
  }
  return result(call->directTransfer(target));
}

ICallControlWrapper::Code CallControlWrapper::joinCalls(int callId, int otherCallId) {
  RIVEZ_SAY("Joining Call: " + std::to_string(callId) + " to callId: " + std::to_string(otherCallId));
  std::shared_ptr<CC_Call> call = callIdMapper_.getCallById(callId);
  std::shared_ptr<CC_Call> other = call ? callIdMapper_.getCallById(otherCallId) : nullptr;
  if (!call || !other) {
    RIVEZ_SAY("No call for callid");
    return ApiReturnCodeEnum::eInvalidCallId;
  }
  return result(call->joinAcrossLine(other));
}

void CallControlWrapper::clearPendingOriginate(bool keepWindow) {
  Lock lock(&pendingMutex_);
  pendingNumber_.clear();
  pendingDirection_ = CC_SDP_DIRECTION_INACTIVE;
  if (!keepWindow) pendingWindow_ = nullptr;
}

ICallControlWrapper::Code CallControlWrapper::originate(const std::string& number, int& callId,
                                                        cc_sdp_direction_t direction, void* window) {
  std::shared_ptr<CallControlManager> m = manager();
  std::shared_ptr<CC_Device> device = m ? m->getActiveDevice() : nullptr;
  if (!device) {
    clearPendingOriginate(false);
    return ApiReturnCodeEnum::eNoActiveDevice;
  }
  {
    Lock lock(&pendingMutex_);
    pendingNumber_ = number;
    pendingDirection_ = direction;
    pendingWindow_ = window;
  }
  std::shared_ptr<CC_Call> call = device->createCall();
  if (!call) {
    clearPendingOriginate(false);
    return ApiReturnCodeEnum::eCreateCallFailed;
  }
  callId = callIdMapper_.getIdByCall(call);
  return ApiReturnCodeEnum::eNoError;
}

void CallControlWrapper::refreshCalls() {
  callIdMapper_.clear();
  std::shared_ptr<CallControlManager> m = manager();
  std::shared_ptr<CC_Device> device = m ? m->getActiveDevice() : nullptr;
  std::shared_ptr<CC_DeviceInfo> info = device ? device->getDeviceInfo() : nullptr;
  if (!info) return;
  for (const std::shared_ptr<CC_Call>& call : info->getCalls()) callIdMapper_.addCall(call);
}

void CallControlWrapper::onCallEvent(CC_CallEventEnum::CC_CallEvent event,
                                     std::shared_ptr<CC_Call> call,
                                     std::shared_ptr<CC_CallInfo> info) {
  int id = callIdMapper_.getIdByCall(call);
  RIVEZ_SAY("Received Call Event. Event type " + CC_CallEventEnum::toString(event) +
            " on call with id=" + std::to_string(id) + " (call ptr=" + pointerText(call.get()) + ")");
  if (vonkMedia_) vonkMedia_->onCallEvent(id, event, call, info);

  if (info && call) {
    const CC_CallStateEnum::CC_CallState state = info->getCallState();
    const bool canOriginate = info->hasCapability(CC_CallCapabilityEnum::canOriginateCall);
    RIVEZ_SAY("Call State: " + std::to_string(static_cast<int>(state)));
    if ((canOriginate || state != CC_CallStateEnum::OnHook) && id == -1) {
      callIdMapper_.addCall(call);
      id = callIdMapper_.getIdByCall(call);
      RIVEZ_SAY("Added callid: " + std::to_string(id) + " for Call: " + pointerText(call.get()));
    }
    if ((state == CC_CallStateEnum::RemoteHold || state == CC_CallStateEnum::RemoteInUse ||
         state == CC_CallStateEnum::OnHook) &&
        id != -1 && info->hasCapability(CC_CallCapabilityEnum::canRemoveRemoteWindow)) {
      detachBuffer(call, id);
      if (state == CC_CallStateEnum::OnHook) videoWindowMapper_->removeCallId(id);
    }
    if (canOriginate) {
      RIVEZ_SAY("Detected canOriginateCall cap. Calling originateCall");
      Lock lock(&pendingMutex_);
      if (!pendingNumber_.empty()) {
        RIVEZ_SAY("Callid : " + std::to_string(id) + " has video pref set to " +
                  std::to_string(static_cast<int>(pendingDirection_)));
        if (receivesVideo(pendingDirection_) && pendingWindow_) {
          if (info->hasCapability(CC_CallCapabilityEnum::canAddRemoteWindow)) {
            videoWindowMapper_->addWindowHandle(id, pendingWindow_);
            attachBuffer(call, id);
            RIVEZ_SAY("Originate: Adding window now.");
          } else {
            RIVEZ_SAY("Originate: Deferring window.");
            videoWindowMapper_->addWindowHandle(id, pendingWindow_);
          }
        }
        call->originateCall(pendingDirection_, pendingNumber_);
        // Dialled once: a later event must not dial the number again, and the window belongs
        // to this call only (it is already registered for it).
        pendingNumber_.clear();
        pendingDirection_ = CC_SDP_DIRECTION_INACTIVE;
        pendingWindow_ = nullptr;
      }
    }
    if (info->hasCapability(CC_CallCapabilityEnum::canAddRemoteWindow)) {
      if (id == -1) {
        std::shared_ptr<CC_CallInfo> current = call->getCallInfo();
        RIVEZ_SAY("Call has video pref set to " +
                  std::to_string(current ? static_cast<int>(current->getVideoDirection()) : -1) +
                  " but it hasn't been added to the map yet");
      } else {
        Lock lock(&pendingMutex_);
        const cc_sdp_direction_t direction = info->getVideoDirection();
        RIVEZ_SAY("Callid : " + std::to_string(id) + " can add remote window and has video pref set to " +
                  std::to_string(static_cast<int>(direction)));
        if (receivesVideo(direction)) {
          if (pendingWindow_) videoWindowMapper_->addWindowHandle(id, pendingWindow_);
          attachBuffer(call, id);
        }
      }
    }
  }

  notifyCallStateObservers(event, info, call);

  if (info && call && !info->hasCapability(CC_CallCapabilityEnum::canOriginateCall) &&
      info->getCallState() == CC_CallStateEnum::OnHook) {
    RIVEZ_SAY("Call ending...");
    detachBuffer(call, id);
    videoWindowMapper_->removeCallId(id);
    callIdMapper_.removeCall(call);
  }
}

void CallControlWrapper::notifyCallStateObservers(CC_CallEventEnum::CC_CallEvent event,
                                                  std::shared_ptr<CC_CallInfo> info,
                                                  std::shared_ptr<CC_Call> call) {
  const int id = callIdMapper_.getIdByCall(call);
  doNotifyCallStateObservers(event, info, id);
  RIVEZ_SAY("Notified of call state change. callid: " + std::to_string(id));
}

void CallControlWrapper::doNotifyCallStateObservers(CC_CallEventEnum::CC_CallEvent event,
                                                    std::shared_ptr<CC_CallInfo> info, int callId) {
  Lock lock(&callStateObserversMutex_);
  for (CallStateObserver* observer : callStateObservers_)
    observer->onCallStateChange(event, info, callId);
}

void CallControlWrapper::onDeviceEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                                       std::shared_ptr<CC_Device>, std::shared_ptr<CC_DeviceInfo>) {
  RIVEZ_SAY("Received CC Device Event: " + CC_DeviceEventEnum::toString(event));
}

void CallControlWrapper::onFeatureEvent(CC_DeviceEventEnum::CC_DeviceEvent event,
                                        std::shared_ptr<CC_Device>, std::shared_ptr<CC_FeatureInfo>) {
  RIVEZ_SAY("Received Feature Event: " + CC_DeviceEventEnum::toString(event));
}

void CallControlWrapper::onLineEvent(CC_LineEventEnum::CC_LineEvent event, std::shared_ptr<CC_Line>,
                                     std::shared_ptr<CC_LineInfo>) {
  RIVEZ_SAY("Received Line Event: " + CC_LineEventEnum::toString(event));
}

}  // namespace rivez
