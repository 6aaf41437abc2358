// The stack's call events as call-model events: find or create the call object of the handle,
// keep its own state in step, build a snapshot and tell every CC_Observer, each call announcing
// itself first (evCreated) and its release last (evDestroyed).

#include "callcontrol/src/callcontrol/enums/ccapi_names.h"
#include "sipstack/ccapp/ccapi_call_info.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_device_info.h"
#include "softphonewrapper/CC_TOVAKService.h"
#include "softphonewrapper/CC_TOVAKServiceWrappers.h"
#include "softphonewrapper/ObserverDelivery.h"
#include "softphonewrapper/TOVAKLog.h"

namespace nuv {
namespace ecc {
namespace softphone {

namespace {

using Event = CC_CallEventEnum::CC_CallEvent;

// Both the array size in getAllCalls and the capacity it passes to the stack, so one query yields
// at most 100 handles.
constexpr uint16_t kCallRoom = 100;

// The stack's call events 0..26 in order.
constexpr Event kCallEvents[] = {
    CC_CallEventEnum::evCreated,                           // CCAPI_CALL_EV_CREATED
    CC_CallEventEnum::evStateChanged,                      // CCAPI_CALL_EV_STATE
    CC_CallEventEnum::evInfoChanged,                       // CCAPI_CALL_EV_CALLINFO
    CC_CallEventEnum::evAttributeChanged,                  // CCAPI_CALL_EV_ATTR
    CC_CallEventEnum::evSecurityChanged,                   // CCAPI_CALL_EV_SECURITY
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_LOG_DISP
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_PLACED_CALLINFO
    CC_CallEventEnum::evStatusChanged,                     // CCAPI_CALL_EV_STATUS
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_SELECT
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_LAST_DIGIT_DELETED
    CC_CallEventEnum::evPrivacyChanged,                    // CCAPI_CALL_EV_PRIVACY
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_GCID
    CC_CallEventEnum::evTransferOrConferenceCancelled,     // CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED
    CC_CallEventEnum::evPreservation,                      // CCAPI_CALL_EV_PRESERVATION
    CC_CallEventEnum::evCapabilitiesChanged,               // CCAPI_CALL_EV_CAPABILITY
    CC_CallEventEnum::evVideoAvailable,                    // CCAPI_CALL_EV_VIDEO_AVAIL
    CC_CallEventEnum::evVideoOffered,                      // CCAPI_CALL_EV_VIDEO_OFFERED
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_RECEIVED_INFO
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_RINGER_STATE
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_RECORD_STATE
    CC_CallEventEnum::evConferenceParticipantInfoChanged,  // CCAPI_CALL_EV_CONF_PARTICIPANT_INFO
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_BEGIN
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_SUCCESSFUL
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_FAIL
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_INTERDIGIT_TIMEOUT
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_MLPP_AUTH_CHALLENGE
    CC_CallEventEnum::evOther,                             // CCAPI_CALL_EV_FAC_CMC_REQ
};
// The table is indexed by the raw event number, so row order matters as much as length. This check
// catches a missing or extra row, 27 being required for events 0 to 26, but two swapped rows would
// still compile.
static_assert(sizeof(kCallEvents) / sizeof(kCallEvents[0]) == CCAPI_CALL_EV_FAC_CMC_REQ + 1,
              "one call-model event per stack call event");

// The events whose observers also hear a services-interface notice, with its log text.
struct YoxaNotice {
  Event event;
  yoxa::yoxa_type type;
  // Ends in a dash because raiseCallEvent appends the event's name when logging it.
  const char* text;
};
// Searched by raiseCallEvent, with at most one row per event. The share events have no entry in
// kCallEvents, so a raw stack event never translates into them; their notices go out only when
// raiseCallEvent is called with them directly.
constexpr YoxaNotice kYoxaNotices[] = {
    {CC_CallEventEnum::evVideoAvailable, yoxa::VIDEO_AVAIL_EVENT, "raising yoxa event for video avail event - "},
    {CC_CallEventEnum::evVideoOffered, yoxa::VIDEO_OFFERED_EVENT, "raising yoxa event for video offer event - "},
    {CC_CallEventEnum::evShareGranted, yoxa::BFCP_SHARE_GRANTED, "raising yoxa event for share being granted - "},
    {CC_CallEventEnum::evShareDenied, yoxa::BFCP_SHARE_DENIED, "raising yoxa event for share being denied - "},
    {CC_CallEventEnum::evShareReleased, yoxa::BFCP_SHARE_RELEASED, "raising yoxa event for share being released - "},
    {CC_CallEventEnum::evShareAssigned, yoxa::BFCP_SHARE_ASSIGNED, "raising yoxa event for share being assigned - "},
    {CC_CallEventEnum::evShareError, yoxa::BFCP_SHARE_ERROR, "raising yoxa event for share error - "},
};

}  // namespace

void CC_TOVAKService::onCallEvent(int event, unsigned int handle, void* callInfo) {
  // Loaded once, so the null test and the call below use the same pointer even if _self changes in
  // between.
  CC_TOVAKService* service = _self.load();
  if (service == nullptr) {
    SP_LOG(svcLog(), NUVLogLevel_Error, "CC_TOVAKService::_self is NULL. Unable to notify observers of call event.");
    return;
  }
  service->handleCallEvent(event, handle, callInfo);
}

// Order matters here: the call object's times, flags and state are updated first, then the
// snapshot is built from them, then observers are told, and only then may the call leave the
// store. The lock is held to the end, so observers run with callEventMutex taken and two stack
// events are never handled at once.
void CC_TOVAKService::handleCallEvent(int event, unsigned int handle, void* callInfo) {
  SP_LOG(svcLog(), NUVLogLevel_Debug, "Received ccapi_call_event_e: " << call_event_getname(event));
  ::Lock lock(&callEventMutex);
  std::shared_ptr<CC_TOVAKCall> call = wrapCall(handle);
  if (!call) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify call observers for call handle (" << handle << "), as failed to create CC_CallPtr");
    return;
  }
  cc_callinfo_ref_t ref = static_cast<cc_callinfo_ref_t>(callInfo);
  // A null reference reads as on hook.
  const cc_call_state_t stackState = CCAPI_CallInfo_getCallState(ref);
  const bool stateEvent = event == CCAPI_CALL_EV_STATE;
  bool justStarted = false;
  // A copy taken before any update, so the tests below see the times as they were when the event
  // arrived.
  const CC_TOVAKCallData before = call->getCallData();
  // Only the first CONNECTED state event starts the clock. A call that goes from CONNECTED to hold
  // and back already has a nonzero startTime, so its start time stays and evCallStarted isn't
  // raised again.
  if (before.startTime == 0 && stateEvent && stackState == CONNECTED) {
    call->initStartTime();
    justStarted = true;
  }
  // The endTime test keeps the first on-hook time if ONHOOK is reported again.
  if (stateEvent && before.endTime == 0 && stackState == ONHOOK) call->initEndTime();
  if (event == CCAPI_CALL_EV_PRESERVATION) call->setPreservationMode(true);
  // A real stack event has now arrived, so onWrapperObjectCreated no longer has reason to announce
  // the call by itself.
  call->setFakingCreatedEvent(false);

  // Feature calls stay hidden: this branch always returns before a snapshot is built or an
  // observer told. What it maintains instead is whether another feature call may start.
  if (call->isFeatureCall()) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "suppressing event for feature call " << call->toString());
    // Without this return a null reference, which reads as ONHOOK, could pass for the real end of
    // the feature call and let a new one start.
    if (ref == nullptr) return;
    // Ending the call doesn't free the slot yet. REORDER is not ONHOOK, so control goes on to the
    // else branch below and new feature calls stay barred until the on-hook event comes.
    if (stackState == REORDER) {
      SP_LOG(svcLog(), NUVLogLevel_Info, "Got a REORDER event for a feature call, ending it.");
      call->endCall();
    }
    if (stateEvent && stackState == ONHOOK) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "Got an ONHOOK event for feature call " << handle);
      // With a stream still open, neither the store nor the can-start flag is touched at this
      // point.
      if (!call->hasStreams()) {
        SP_LOG(svcLog(), NUVLogLevel_Debug, "FEATURE CALL REALLY OVER - ONHOOK AND LAST STREAM REMOVED");
        // Out of the store too: a later call that the stack gives the same handle must not be
        // taken for this feature call and hidden.
        if (wrappers) wrappers->calls.release(handle);
        setCanStartFeatureCall(true);
      }
    } else {
      SP_LOG(svcLog(), NUVLogLevel_Debug,
             "Got a non-ONHOOK event for feature call " << handle << ", assume a feature call is active");
      setCanStartFeatureCall(false);
    }
    return;
  }

  // With no call info there is nothing to read, so the number cache and the call state stay as
  // they were.
  if (ref != nullptr) {
    const char* called = CCAPI_CallInfo_getCalledPartyNumber(ref);
    if (called && called[0]) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "Got useful party number information, reset cache on call.");
      call->resetNumberCache();
    }
    // An on-hook report for a call that never had a state leaves it Initial.
    if (!(stackState == ONHOOK && call->getCallData().callState == CC_CallStateEnum::Initial)) {
      CC_CallStateEnum::CC_CallState translated;
      // A state that can't be translated leaves the call in its previous state, but the event
      // itself is still delivered.
      if (translateCallState(stackState, translated)) call->setCallState(translated);
    }
  }

  // Built after the updates above, so getCallData already includes the new times and state.
  std::shared_ptr<CC_CallInfo> snapshot =
      wrapCallInfo(std::make_shared<CC_CallInfoData>(callInfo, call->getMediaData(callInfo), call->getCallData()));
  if (!snapshot) {
    SP_LOG(svcLog(), NUVLogLevel_Error,
           "Unable to notify call observers for call handle (" << handle << "), as failed to create CC_CallInfoPtr");
    return;
  }
  const Event translated = translateCallEvent(event, call);
  // Goes ahead of the state change that caused it. If CONNECTED is the first event heard for a
  // call, observers get evCreated, evCallStarted and evStateChanged, in that order.
  if (justStarted) raiseCallEvent(CC_CallEventEnum::evCallStarted, call, snapshot);
  // Sends both resolution notices whether or not they were marked as required, and clears the
  // marks so that the two checks below don't send them a second time for this event.
  if (event == CCAPI_CALL_EV_GCID) {
    SP_LOG(svcLog(), NUVLogLevel_Debug, "GCID changed.  Notifying Video state over YOXA.");
    raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT, call, snapshot);
    call->setYoxaResolutionEventRequired(false);
    raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT_LOCAL, call, snapshot);
    call->setLocalYoxaResolutionEventRequired(false);
    raiseYoxaEvent(yoxa::VIDEO_AVAIL_EVENT, call, snapshot);
  }
  // The marks are one-shot: the next event of whatever kind delivers the pending notice, then
  // clears it.
  if (call->getYoxaResolutionEventRequired()) {
    raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT, call, snapshot);
    call->setYoxaResolutionEventRequired(false);
  }
  if (call->getLocalYoxaResolutionEventRequired()) {
    raiseYoxaEvent(yoxa::VIDEO_RESOLUTION_EVENT_LOCAL, call, snapshot);
    call->setLocalYoxaResolutionEventRequired(false);
  }
  raiseCallEvent(translated, call, snapshot);
  // Up before the streams are looked at below, so that this thread or the media thread
  // releases the call once it has no stream.
  if (snapshot->getCallState() == CC_CallStateEnum::OnHook) call->setOnHookRaised();
  // Narrower than the check above: only a state event reports the connection status and releases
  // the call, while other events with an on-hook snapshot just set the mark. The release follows
  // raiseCallEvent, so observers hear of the on-hook state first.
  if (stateEvent && snapshot->getCallState() == CC_CallStateEnum::OnHook) {
    notifyConnectionStatus(snapshot);
    // A call with open streams leaves when its last stream does.
    if (!call->hasStreams() && wrappers) wrappers->calls.release(handle);
  }
}

// Maps a raw event number through kCallEvents. Numbers outside 0 to 26 are logged and become
// evOther, so observers still hear that something happened.
CC_CallEventEnum::CC_CallEvent CC_TOVAKService::translateCallEvent(int event,
                                                                     const std::shared_ptr<CC_TOVAKCall>& call) {
  Event translated = CC_CallEventEnum::evOther;
  if (event < 0 || event > CCAPI_CALL_EV_FAC_CMC_REQ) {
    SP_LOG(svcLog(), NUVLogLevel_Warning,
           "Unexpected event received from TOVAK (" << event << "). TOVAK may have added new events.");
  } else {
    translated = kCallEvents[event];
    // raiseCallEvent delivers nothing for evCreated once it has been raised. A late
    // CCAPI_CALL_EV_CREATED would therefore be lost with its call info, so it is passed on as
    // evInfoChanged.
    if (event == CCAPI_CALL_EV_CREATED && call && call->isCreatedEventRaised()) {
      SP_LOG(svcLog(), NUVLogLevel_Debug, "evCreated already issued for this CC_Call; notifying evInfoChanged.");
      translated = CC_CallEventEnum::evInfoChanged;
    }
  }
  SP_LOG(svcLog(), NUVLogLevel_Debug,
         "Translating raw call event: " << call_event_getname(event) << " to "
                                        << CC_CallEventEnum::toString(translated));
  return translated;
}

// Translates by arithmetic rather than by table, so it relies on the numeric values of both enums
// staying aligned. On false, out is left unwritten and must not be used.
bool CC_TOVAKService::translateCallState(int state, CC_CallStateEnum::CC_CallState& out) {
  // The stack has no state 20; its later states sit one above the call model's.
  if (state >= OFFHOOK && state <= PRESERVATION) {
    out = static_cast<CC_CallStateEnum::CC_CallState>(state);
    return true;
  }
  // Closes the gap in the numbering: stack value 21 becomes 20. Value 20 itself fits neither range
  // and is refused.
  if (state >= WAITINGFORDIGITS && state <= REMCONNECTED) {
    out = static_cast<CC_CallStateEnum::CC_CallState>(state - 1);
    return true;
  }
  SP_LOG(svcLog(), NUVLogLevel_Warning,
         "Unexpected state received from TOVAK (" << state << "). TOVAK may have added new states. Ignoring this state.");
  return false;
}

// Guarantees that evCreated is the first call event observers get for a call, and that they get it
// once. If evStateChanged comes first, evCreated is sent ahead of it with the same snapshot. A
// null call or snapshot raises nothing.
void CC_TOVAKService::raiseCallEvent(CC_CallEventEnum::CC_CallEvent event, std::shared_ptr<CC_Call> call,
                                     std::shared_ptr<CC_CallInfo> info) {
  if (!call || !info) return;
  SP_LOG(svcLog(), NUVLogLevel_Info,
         "raiseCallEvent(" << CC_CallEventEnum::toString(event) << ", " << call->toString() << ", ["
                           << CC_CallStateEnum::toString(info->getCallState()) << "|"
                           << CC_CallCapabilityEnum::toString(info->getCapabilitySet()) << "] )");
  // The created mark lives on CC_TOVAKCall, so a CC_Call of another kind can't be tracked and is
  // dropped.
  std::shared_ptr<CC_TOVAKCall> softphoneCall = std::dynamic_pointer_cast<CC_TOVAKCall>(call);
  if (!softphoneCall) return;
  if (!softphoneCall->isCreatedEventRaised()) {
    SP_LOG(svcLog(), NUVLogLevel_Info,
           "Raising " << CC_CallEventEnum::toString(CC_CallEventEnum::evCreated)
                      << (event != CC_CallEventEnum::evCreated
                              ? " because another event was raised before we got a created event raised."
                              : ""));
    notifyCallEventObservers(CC_CallEventEnum::evCreated, call, info);
    softphoneCall->setCreatedEventRaised(true);
  }
  // Either just delivered above or raised earlier; going on would announce the call twice.
  if (event == CC_CallEventEnum::evCreated) return;
  SP_LOG(svcLog(), NUVLogLevel_Info, "raising call event - " << CC_CallEventEnum::toString(event));
  // The services notice precedes the call event: for evVideoOffered, VIDEO_OFFERED_EVENT goes out
  // before onCallEvent is called.
  for (const YoxaNotice& notice : kYoxaNotices) {
    if (notice.event != event) continue;
    SP_LOG(svcLog(), NUVLogLevel_Info, notice.text << CC_CallEventEnum::toString(event));
    raiseYoxaEvent(notice.type, call, info);
  }
  notifyCallEventObservers(event, call, info);
}

// Bypasses the evCreated check, so events should go through raiseCallEvent, which calls this once
// the order is settled.
void CC_TOVAKService::notifyCallEventObservers(CC_CallEventEnum::CC_CallEvent event,
                                               const std::shared_ptr<CC_Call>& call,
                                               const std::shared_ptr<CC_CallInfo>& info) {
  deliverToObservers(ccObservers, [&](CC_Observer* observer) { observer->onCallEvent(event, call, info); });
}

// Announces a call without waiting for the stack, but only if it was marked by wrapCreatedCall and
// no stack event has cleared the mark. Calls made through plain wrapCall stay unannounced until an
// event arrives.
void CC_TOVAKService::onWrapperObjectCreated(std::shared_ptr<CC_TOVAKCall> call) {
  if (!call || call->isFeatureCall()) return;
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  if (info && call->getCallData().fakingCreatedEvent && !call->isCreatedEventRaised())
    raiseCallEvent(CC_CallEventEnum::evCreated, call, info);
}

void CC_TOVAKService::onWrapperObjectDestroyed(std::shared_ptr<CC_TOVAKCall> call) {
  if (!call || call->isFeatureCall()) return;
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  // A call that was never announced ends silently. Without this test raiseCallEvent would send
  // evCreated just to follow it with evDestroyed.
  if (info && call->isCreatedEventRaised()) raiseCallEvent(CC_CallEventEnum::evDestroyed, call, info);
}

// Gives null when the wrapper stores don't exist, so callers must test the result.
std::shared_ptr<CC_TOVAKCall> CC_TOVAKService::wrapCall(unsigned int callHandle) {
  if (!wrappers) return nullptr;
  return wrappers->calls.wrap(callHandle);
}

// Passes the store a setter and its value, marking the call so that onWrapperObjectCreated may
// raise evCreated for it.
std::shared_ptr<CC_TOVAKCall> CC_TOVAKService::wrapCreatedCall(unsigned int callHandle) {
  if (!wrappers) return nullptr;
  return wrappers->calls.wrap(callHandle, &CC_TOVAKCall::setFakingCreatedEvent, true);
}

// The mark set here is what makes handleCallEvent and both wrapper object hooks keep the call from
// observers.
std::shared_ptr<CC_TOVAKCall> CC_TOVAKService::wrapFeatureCall(unsigned int callHandle) {
  if (!wrappers) return nullptr;
  return wrappers->calls.wrap(callHandle, &CC_TOVAKCall::setFeatureCall, true);
}

// Null data or absent stores give null, which handleCallEvent treats as a failed snapshot and
// notifies nobody.
std::shared_ptr<CC_TOVAKCallInfo> CC_TOVAKService::wrapCallInfo(std::shared_ptr<CC_CallInfoData> data) {
  if (!wrappers || !data) return nullptr;
  return wrappers->callInfos.wrap(std::move(data));
}

std::shared_ptr<MediaCall> CC_TOVAKService::getCall(void* callRef) {
  // The pointer carries the handle as its value and is never dereferenced. Going through uintptr_t
  // makes the narrowing explicit; on a 64-bit platform only the low 32 bits are kept.
  return wrapCall(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(callRef)));
}

std::vector<std::shared_ptr<CC_TOVAKCall>> CC_TOVAKService::getAllCalls() {
  std::vector<std::shared_ptr<CC_TOVAKCall>> calls;
  cc_deviceinfo_ref_t info = CCAPI_Device_getDeviceInfo(CCAPI_Device_getDeviceID());
  cc_call_handle_t handles[kCallRoom] = {};
  // Tells the stack how much room the array has; after the call it is read as the number of
  // handles returned.
  uint16_t count = kCallRoom;
  CCAPI_DeviceInfo_getCalls(info, handles, &count);
  // The second bound keeps the loop inside the array if the count comes back larger than the room:
  // a count of 130 would still read only 100 handles.
  for (uint16_t i = 0; i < count && i < kCallRoom; ++i) {
    // Handles that can't be wrapped are skipped, so the result may be shorter than the stack's
    // list but holds no null entries.
    if (std::shared_ptr<CC_TOVAKCall> call = wrapCall(handles[i])) calls.push_back(call);
  }
  // Pairs with CCAPI_Device_getDeviceInfo above; a new early return between the two would have to
  // release the reference as well.
  CCAPI_Device_releaseDeviceInfo(info);
  return calls;
}

}  // namespace softphone
}  // namespace ecc
}  // namespace nuv
