/*
 * Turns call changes and video size changes reported by the call control wrapper into tree events.
 * Both callbacks log first, then hold the base's mutex to the end, so building and pushing happen
 * under one lock. A call change also needs a wrapper and a task sink that has not expired; a size
 * change checks neither here.
 */
#include "host/observers/CCWCallStateObserverImpl.h"

#include "host/EccCallInfoPtree.h"
#include "host/JSONHack.h"
#include "host/callcontrol/ICallControlWrapper.h"
#include "platform/base/ScopedLock.h"

namespace rivez {

void CCWCallStateObserverImpl::registerSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWCallStateObserverImpl::registerSelf failed, pCCW NULL");
    return;
  }
  wrapper->addCallStateObserver(this);
  say("Registered CCW CallStateObserver");
}

void CCWCallStateObserverImpl::unregisterSelf() {
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("CCWCallStateObserverImpl::unregisterSelf failed, pCCW NULL");
    return;
  }
  wrapper->removeCallStateObserver(this);
  say("Unregistered CCW CallStateObserver");
}

void CCWCallStateObserverImpl::onCallStateChange(nuv::ecc::CC_CallEventEnum::CC_CallEvent event,
                                                 std::shared_ptr<nuv::ecc::CC_CallInfo> callInfo,
                                                 int callId) {
  say("CCWCallStateObserverImpl::onCallStateChange");
  nuv::ScopedLock lock(getMutex());
  // Needed to turn the event value into its name below; without a wrapper the change is logged and
  // dropped.
  ICallControlWrapper* wrapper = getCCW();
  if (!wrapper) {
    say("No CCW. Ignore event.");
    return;
  }
  // Tested before the call tree is built, so no tree is made when the sink is gone.
  if (getTaskSink().expired()) {
    say("No task sink. Ignore event.");
    return;
  }
  pushTreeEvent("callstatechange",
                EccCallInfoPtree::toPtree(callInfo, callId, wrapper->cc_CallEventEnumToString(event)));
}

void CCWCallStateObserverImpl::onCallVideoResolutionChange(unsigned width, unsigned height, int callId) {
  say("CCWCallStateObserverImpl::onCallVideoResolutionChange width=" + std::to_string(width) +
      " height=" + std::to_string(height) + " callId=" + std::to_string(callId));
  nuv::ScopedLock lock(getMutex());
  // For 1280 by 720 on call 7 the tree gets callId 7, height 720 and width 1280.
  ContentTree content;
  content.put("callId", JSONHack::getInt(callId));
  content.put("height", JSONHack::getInt(static_cast<int>(height)));
  content.put("width", JSONHack::getInt(static_cast<int>(width)));
  pushTreeEvent("videoresolutionchange", content);
}

}  // namespace rivez
