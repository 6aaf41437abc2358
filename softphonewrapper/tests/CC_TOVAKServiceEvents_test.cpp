// The stack's call, line, device and feature events as the service's observers hear them:
// every call announced first and released last, the translation tables, the connection status
// rules, branch survivability, and the feature-call gate with its queued forwarding request.

#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using Names = std::vector<std::string>;
using Status = ConnectionStatusEnum::ConnectionStatus;

// Starts from a running service and an emptied recorder, so the exact event lists compared below
// hold nothing but what the test's own deliveries caused.
class CallEvents : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
    // Must come after startService: whatever the start itself reported would otherwise stand at
    // the head of the lists the tests compare.
    recorder.clear();
  }
  std::shared_ptr<TOVAKCall> call(uint16_t callId) {
    return service->wrapCall(fakestack::handleOf(1, callId));
  }
};

// One delivery makes two events. The service sees a handle it does not know, puts evCreated in
// front, and then reports the state change that was really delivered. Both carry the new state,
// RingIn, and the same call object, so an observer never has to handle an event for a call it was
// not told about.
TEST_F(CallEvents, AFirstEventAnnouncesTheCallBeforeItself) {
  deliverCall(callRecord(1, RINGIN));
  const std::vector<CallEvent> events = recorder.callEvents();
  ASSERT_EQ(recorder.callEventNames(), (Names{"evCreated", "evStateChanged"}));
  EXPECT_EQ(events[0].state, CC_CallStateEnum::RingIn);
  EXPECT_EQ(events[1].state, CC_CallStateEnum::RingIn);
  EXPECT_EQ(events[0].call, events[1].call);
}

// The first delivery is itself a created event and must not be doubled by the automatic
// announcement: two deliveries give two events, not three. The second finds the call known, so it
// is turned into evInfoChanged and observers see one evCreated for one call.
TEST_F(CallEvents, ASecondCreatedEventIsInfoChanged) {
  deliverCall(callRecord(1, RINGIN), CCAPI_CALL_EV_CREATED);
  deliverCall(callRecord(1, RINGIN), CCAPI_CALL_EV_CREATED);
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evInfoChanged"}));
}

// Nothing is delivered before the first check, so evCreated has to be raised inside createCall
// itself. The later delivery for id 1 must meet that same call: it gives evInfoChanged because the
// handle is already known, and would give a second evCreated if the stack had numbered the new
// call differently.
TEST_F(CallEvents, ACallTheApplicationMakesAnnouncesItselfAtOnce) {
  std::shared_ptr<CC_Call> made = service->getActiveDevice()->createCall();
  ASSERT_TRUE(made);
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated"}));
  // The call can be asked about its capabilities straight after creation, before the stack has
  // sent an event for it.
  std::shared_ptr<CC_CallInfo> info = made->getCallInfo();
  EXPECT_TRUE(info->hasCapability(CC_CallCapabilityEnum::canOriginateCall));
  // The stack's own created event for it arrives as an information change.
  deliverCall(callRecord(1, OFFHOOK), CCAPI_CALL_EV_CREATED);
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evInfoChanged"}));
}

// Four deliveries give six events: one state change each, evCreated before the first, and
// evCallStarted before the first CONNECTED. The CONNECTED after HOLD adds only its state change,
// because the call has already been started.
TEST_F(CallEvents, TheFirstConnectionStartsTheCallOnce) {
  deliverCall(callRecord(1, RINGOUT));
  deliverCall(callRecord(1, CONNECTED));
  deliverCall(callRecord(1, HOLD));
  deliverCall(callRecord(1, CONNECTED));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evStateChanged", "evCallStarted", "evStateChanged",
                                              "evStateChanged", "evStateChanged"}));
  // The start time is zero until a call connects, so a positive value shows that it was stamped
  // along with evCallStarted.
  EXPECT_GT(call(1)->getCallData().startTime, 0);
}

// With no stream open, ONHOOK releases the call within the same delivery, and evDestroyed follows
// the state change so that observers still see the final OnHook state.
TEST_F(CallEvents, OnHookWithoutStreamsReleasesTheCallLast) {
  deliverCall(callRecord(1, CONNECTED));
  // Holding this reference keeps the wrapper alive past its release. It can then be shown to
  // refuse work: it is invalid, endCall fails and no call info is given out, instead of acting on
  // a handle the stack may use again.
  std::shared_ptr<TOVAKCall> first = call(1);
  recorder.clear();
  deliverCall(callRecord(1, ONHOOK));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evStateChanged", "evDestroyed"}));
  EXPECT_EQ(recorder.callEvents().back().state, CC_CallStateEnum::OnHook);
  EXPECT_FALSE(first->isCallValid());
  EXPECT_FALSE(first->endCall());
  EXPECT_FALSE(first->getCallInfo());
  // The connection status was derived again from the call's line.
  EXPECT_EQ(recorder.statuses(), (std::vector<Status>{ConnectionStatusEnum::eReady}));
  // The same handle later is a new call.
  recorder.clear();
  deliverCall(callRecord(1, RINGIN));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evStateChanged"}));
  // Comparing with the held wrapper is meaningful because that object still exists; a freed one
  // could have had its address reused by the new call.
  EXPECT_NE(call(1), first);
}

// The release has two conditions, on hook and no open stream, and comes when the later of them is
// met. Here ONHOOK arrives first, so evDestroyed is held back until the stream is removed.
TEST_F(CallEvents, OnHookWithOpenStreamsWaitsForTheLastStream) {
  deliverCall(callRecord(1, CONNECTED));
  // The media side takes the call handle as a pointer-sized value. Going through uintptr_t widens
  // the integer before it is turned into a pointer; no memory is ever read through it.
  void* handle = reinterpret_cast<void*>(static_cast<uintptr_t>(fakestack::handleOf(1, 1)));
  service->onMediaBindingAddStream(handle, 0x10001, 5, Audio, 20000);
  recorder.clear();
  deliverCall(callRecord(1, ONHOOK));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evStateChanged"}));
  // The removal repeats the handle and the two ids used when the stream was added. No further call
  // event is delivered, so evDestroyed comes from this notice alone.
  service->onMediaBindingRemoveStream(handle, 0x10001, 5);
  EXPECT_EQ(recorder.callEventNames(), (Names{"evStateChanged", "evDestroyed"}));
}

// ONHOOK as the first thing heard of a call is not a release. The call is announced, its state
// stays Initial rather than OnHook, no evDestroyed follows and the wrapper remains valid.
TEST_F(CallEvents, OnHookForAnUnknownCallLeavesItInitial) {
  deliverCall(callRecord(2, ONHOOK));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evStateChanged"}));
  EXPECT_EQ(recorder.callEvents().back().state, CC_CallStateEnum::Initial);
  EXPECT_TRUE(call(2)->isCallValid());
}

// An untranslatable state still produces its evStateChanged, but with the last good state,
// Connected. The final delivery reverses this: its state is known and its event number, 27, is
// not, which gives evOther.
TEST_F(CallEvents, UnknownStatesKeepTheStoredStateAndUnknownEventsAreOther) {
  deliverCall(callRecord(1, CONNECTED));
  recorder.clear();
  // 20 is a gap in the stack's numbering, 24 its end marker, 31 the largest the type can hold.
  for (int state : {20, 24, 31}) deliverCall(callRecord(1, static_cast<cc_call_state_t>(state)));
  deliverCall(callRecord(1, CONNECTED), 27);
  ASSERT_EQ(recorder.callEventNames(), (Names{"evStateChanged", "evStateChanged", "evStateChanged", "evOther"}));
  for (const CallEvent& event : recorder.callEvents()) EXPECT_EQ(event.state, CC_CallStateEnum::Connected);
}

// These translations are static, so no service or stack is needed. The state table reports success
// separately from the value, while the event table has evOther as its answer for numbers without a
// meaning of their own.
TEST(CallTranslation, StackStatesAndEventsMapByTable) {
  struct StateCase {
    int stack;
    bool translated;
    CC_CallStateEnum::CC_CallState state;
  };
  const StateCase states[] = {
      {OFFHOOK, true, CC_CallStateEnum::OffHook},          {CONNECTED, true, CC_CallStateEnum::Connected},
      {PRESERVATION, true, CC_CallStateEnum::Preservation}, {20, false, CC_CallStateEnum::Initial},
      {WAITINGFORDIGITS, true, CC_CallStateEnum::WaitingForDigits},
      {SPOOF_RINGOUT, true, CC_CallStateEnum::SpoofRingOut}, {REMCONNECTED, true, CC_CallStateEnum::RemConnected},
      {MAX_CALL_STATES, false, CC_CallStateEnum::Initial},
  };
  for (const StateCase& c : states) {
    SCOPED_TRACE(c.stack);
    // Set before the call because an untranslated state must leave Initial here; callers rely on
    // the return value to tell that from a real translation.
    CC_CallStateEnum::CC_CallState out = CC_CallStateEnum::Initial;
    EXPECT_EQ(Service::translateCallState(c.stack, out), c.translated);
    EXPECT_EQ(out, c.state);
  }
  struct EventCase {
    int stack;
    CC_CallEventEnum::CC_CallEvent event;
  };
  const EventCase events[] = {
      {CCAPI_CALL_EV_CREATED, CC_CallEventEnum::evCreated},
      {CCAPI_CALL_EV_STATE, CC_CallEventEnum::evStateChanged},
      {CCAPI_CALL_EV_CALLINFO, CC_CallEventEnum::evInfoChanged},
      {CCAPI_CALL_EV_STATUS, CC_CallEventEnum::evStatusChanged},
      {CCAPI_CALL_EV_GCID, CC_CallEventEnum::evOther},
      {CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED, CC_CallEventEnum::evTransferOrConferenceCancelled},
      {CCAPI_CALL_EV_CAPABILITY, CC_CallEventEnum::evCapabilitiesChanged},
      {CCAPI_CALL_EV_VIDEO_OFFERED, CC_CallEventEnum::evVideoOffered},
      {CCAPI_CALL_EV_CONF_PARTICIPANT_INFO, CC_CallEventEnum::evConferenceParticipantInfoChanged},
      {CCAPI_CALL_EV_FAC_CMC_REQ, CC_CallEventEnum::evOther},
      {27, CC_CallEventEnum::evOther},
      {-1, CC_CallEventEnum::evOther},
  };
  for (const EventCase& c : events) {
    SCOPED_TRACE(c.stack);
    // The table shows the mapping by number alone. The change of a repeated created event into
    // evInfoChanged depends on the call being known and is covered by the tests above.
    EXPECT_EQ(Service::translateCallEvent(c.stack, nullptr), c.event);
  }
}

// The event that observers get as a mere evOther has a second effect: three notices go out through
// the stack. The id in them is the number after the hyphen, so "123-456" appears as 456.
TEST_F(CallEvents, AGlobalCallIdChangeSendsThreeNoticesFirst) {
  fakestack::CallRecord record = callRecord(1, CONNECTED);
  record.gcid = "123-456";
  deliverCall(record);
  // Counted after the first delivery, because connecting the call may already have sent notices.
  // The checks then look from this position onwards and need exactly three more.
  const size_t before = stack().yoxaEvents().size();
  deliverCall(record, CCAPI_CALL_EV_GCID);
  const std::vector<fakestack::YoxaRecord> notices = stack().yoxaEvents();
  ASSERT_EQ(notices.size(), before + 3);
  EXPECT_NE(notices[before].xml.find("GCID=\"456\""), std::string::npos);
  EXPECT_EQ(recorder.callEventNames().back(), "evOther");
}

// Recorded events keep call infos alive, and those hold the stack's snapshots. Clearing the
// recorder drops the last references, so a count above zero afterwards means a snapshot was taken
// and not released.
TEST_F(CallEvents, SnapshotsOfEventsAreGivenBack) {
  deliverCall(callRecord(1, CONNECTED));
  deliverCall(callRecord(1, ONHOOK));
  recorder.clear();
  EXPECT_EQ(stack().liveSnapshots(), 0);
}

// The 120 calls are put into the stack without any event being delivered, so the list has to be
// fetched from the stack. It is cut at 100 rather than growing with the stack's count.
TEST_F(CallEvents, AllCallsAreAtMostAHundred) {
  for (uint16_t id = 1; id <= 120; ++id) stack().setCall(callRecord(id, CONNECTED));
  EXPECT_EQ(service->getAllCalls().size(), 100u);
}

// ---- feature calls and the gate ----

TEST_F(CallEvents, FeatureCallsAreNeverShownAndDriveTheGate) {
  // Follows one feature call through its life. The gate shuts when the call is wrapped, is opened
  // by hand, shuts again at PROCEED and opens at ONHOOK, while observers hear no call event at
  // all.
  const cc_call_handle_t handle = fakestack::handleOf(1, 9);
  std::shared_ptr<TOVAKCall> feature = service->wrapFeatureCall(handle);
  EXPECT_FALSE(service->canStartFeatureCall());
  // Opened by hand only so that the closing done by PROCEED becomes visible; the gate was already
  // shut by wrapping the call.
  service->setCanStartFeatureCall(true);
  deliverCall(callRecord(9, PROCEED));
  EXPECT_FALSE(service->canStartFeatureCall());
  // A feature call that ends in REORDER has nobody to hang it up, so the service ends it itself.
  // The gate does not open on that request but on the ONHOOK that follows.
  deliverCall(callRecord(9, REORDER));
  EXPECT_EQ(stack().count("Call_endCall(0x10009)"), 1);
  deliverCall(callRecord(9, ONHOOK));
  EXPECT_TRUE(service->canStartFeatureCall());
  EXPECT_TRUE(recorder.callEventNames().empty());
  // It leaves the store: a later call with its handle is an ordinary one.
  deliverCall(callRecord(9, RINGIN));
  EXPECT_EQ(recorder.callEventNames(), (Names{"evCreated", "evStateChanged"}));
}

// Observers are told about a change from shut to open, not about the setter being called: the
// second opening finds the gate open and stays silent.
TEST_F(CallEvents, OpeningAClosedGateTellsTheLineOnce) {
  service->setCanStartFeatureCall(false);
  recorder.clear();
  service->setCanStartFeatureCall(true);
  service->setCanStartFeatureCall(true);
  EXPECT_EQ(recorder.lineEventNames(), (Names{"evCapabilitiesChanged"}));
}

// A forwarding number given while the gate is shut is kept, not sent. Opening the gate takes it up
// at once, and since that starts another feature call, the gate is shut again and the line hears
// nothing.
TEST_F(CallEvents, AQueuedForwardingStartsWhenTheFeatureCallEnds) {
  service->setCanStartFeatureCall(false);
  service->setNextCallForwardingNumber("5000");
  EXPECT_FALSE(service->canStartFeatureCall());
  recorder.clear();
  // Cleared just before the opening, so the two counts below belong to the queued request and not
  // to an earlier one.
  stack().clearRequests();
  service->setCanStartFeatureCall(true);
  // The request went out on the active line and a new feature call runs: the gate stays shut.
  EXPECT_EQ(stack().count("Call_initiateCallForwardAll("), 1);
  EXPECT_EQ(stack().count("Call_originateCall("), 1);
  EXPECT_FALSE(service->canStartFeatureCall());
  EXPECT_TRUE(recorder.lineEventNames().empty());
}

// When the stack refuses the queued request there is no new feature call whose end could open the
// gate later. It has to open now, with the usual line event, or feature calls would stay blocked.
TEST_F(CallEvents, AQueuedForwardingThatFailsOpensTheGate) {
  service->setCanStartFeatureCall(false);
  service->setNextCallForwardingVoicemail();
  stack().setResult("Call_initiateCallForwardAll", -1);
  recorder.clear();
  service->setCanStartFeatureCall(true);
  EXPECT_TRUE(service->canStartFeatureCall());
  EXPECT_EQ(recorder.lineEventNames(), (Names{"evCapabilitiesChanged"}));
}

// ---- line and device events ----

class LineAndDeviceEvents : public ServiceTest {};

TEST_F(LineAndDeviceEvents, LinesOfNoKindAreNotReported) {
  startService();
  fakestack::LineRecord button;
  button.id = 5;
  button.button = 5;
  button.type = CC_LINE_FEATURE_NONE;
  stack().setLine(button);
  recorder.clear();
  stack().postLineEvent(CCAPI_LINE_EV_CONFIG_CHANGED, 5);
  stack().postLineEvent(CCAPI_LINE_EV_MWI, 1);
  stack().postLineEvent(9, 1);
  stack().drain();
  EXPECT_EQ(recorder.lineEventNames(), (Names{"evOther", "evOther"}));
}

// The same lost registration gives different statuses depending on what else is true:
// eRecoveryPending while a call is connected, eRegistering once that call has gone, and
// eAwaitingIpAddress when there is no local address.
TEST_F(LineAndDeviceEvents, RegistrationLostUnderAConnectedCallIsRecoveryPending) {
  startService();
  deliverCall(callRecord(1, CONNECTED));
  fakestack::LineRecord line;
  line.number = "4001";
  line.registered = false;
  stack().setLine(line);
  recorder.clear();
  stack().postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
  stack().drain();
  EXPECT_EQ(recorder.statuses(), (std::vector<Status>{ConnectionStatusEnum::eRecoveryPending}));
  deliverCall(callRecord(1, ONHOOK));
  // No line event is posted for this step. Releasing the call is enough to make the service derive
  // the status again.
  EXPECT_EQ(recorder.statuses().back(), ConnectionStatusEnum::eRegistering);
  // Without an address the line waits for one.
  service->setLocalAddressAndGateway("", "");
  stack().postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
  stack().drain();
  EXPECT_EQ(recorder.statuses().back(), ConnectionStatusEnum::eAwaitingIpAddress);
}

// The cause is remembered from the service state event and used up by the first registration
// event, which reports eConnectionTerminated. The second identical event finds no cause left and
// gives the ordinary status.
TEST_F(LineAndDeviceEvents, ARegistrationTakenOverIsReportedOnce) {
  startService();
  stack().postServiceState(CC_STATE_INS, CC_CAUSE_REG_TERMINATED_OVERRIDDEN);
  fakestack::LineRecord line;
  line.number = "4001";
  stack().setLine(line);
  recorder.clear();
  stack().postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
  stack().postLineEvent(CCAPI_LINE_EV_REG_STATE, 1);
  stack().drain();
  EXPECT_EQ(recorder.statuses(), (std::vector<Status>{ConnectionStatusEnum::eConnectionTerminated,
                                                      ConnectionStatusEnum::eRegistering}));
}

// Repeated statuses are not filtered out, so an observer has to cope with hearing eReady twice in
// a row.
TEST_F(LineAndDeviceEvents, TheSameStatusIsDispatchedAgain) {
  makeService();
  service->notifyConnectionStatusObservers(ConnectionStatusEnum::eReady);
  service->notifyConnectionStatusObservers(ConnectionStatusEnum::eReady);
  EXPECT_EQ(recorder.statuses().size(), 2u);
}

// Servers are tried in order and the first active one decides. In the second case "b" is active in
// Bocq mode but "a" is active before it, so the answer is false; a standby server does not count
// even in Bocq mode.
TEST_F(LineAndDeviceEvents, BranchSurvivabilityIsTheFirstActiveServersMode) {
  struct BocqCase {
    const char* name;
    std::vector<fakestack::CallServerRecord> servers;
    bool bocq;
  };
  const BocqCase cases[] = {
      {"second active in Bocq mode", {{"a", CC_MODE_BRIXA, 0}, {"b", CC_MODE_BOCQ, CC_BRIXA_STATUS_ACTIVE}}, true},
      {"first active in normal mode",
       {{"a", CC_MODE_BRIXA, CC_BRIXA_STATUS_ACTIVE}, {"b", CC_MODE_BOCQ, CC_BRIXA_STATUS_ACTIVE}},
       false},
      {"none active", {{"a", CC_MODE_BOCQ, CC_BRIXA_STATUS_STANDBY}}, false},
  };
  makeService();
  for (const BocqCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the servers of the case before. The service itself is kept, so going from the first
    // case to the second also shows the flag falling back from true to false.
    stack().reset();
    for (const auto& server : c.servers) stack().addCallServer(server);
    stack().postDeviceEvent(CCAPI_DEVICE_EV_SERVER_STATUS);
    stack().drain();
    EXPECT_EQ(service->isBocq(), c.bocq);
  }
}

// The service keeps its own copy of the switch and refreshes it when an event arrives. Two
// different events are used, one to turn it on and one to turn it off, since either must cause the
// copy.
TEST_F(LineAndDeviceEvents, ConfigurationEventsCopyTheVideoSwitch) {
  makeService();
  // A changed copy of the current record is written back, so the device's other values stay as
  // they were.
  fakestack::DeviceRecord device = stack().device();
  device.videoCapEnabled = true;
  stack().setDevice(device);
  stack().postDeviceEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED);
  stack().drain();
  EXPECT_TRUE(service->isVideoEnabled());
  device.videoCapEnabled = false;
  stack().setDevice(device);
  stack().postDeviceEvent(CCAPI_DEVICE_EV_VIDEO_CAP_ADMIN_CONFIG_CHANGED);
  stack().drain();
  EXPECT_FALSE(service->isVideoEnabled());
  const auto events = recorder.deviceEvents();
  EXPECT_EQ(events.back().first, CC_DeviceEventEnum::evConfigChanged);
}

TEST(DeviceTranslation, StackDeviceEventsMapByTable) {
  EXPECT_EQ(Service::translateDeviceEvent(CCAPI_DEVICE_EV_STATE), CC_DeviceEventEnum::evStateChanged);
  EXPECT_EQ(Service::translateDeviceEvent(CCAPI_DEVICE_EV_DND), CC_DeviceEventEnum::evDNDChanged);
  EXPECT_EQ(Service::translateDeviceEvent(CCAPI_DEVICE_EV_CAMERA_ADMIN_CONFIG_CHANGED),
            CC_DeviceEventEnum::evConfigChanged);
  EXPECT_EQ(Service::translateDeviceEvent(16), CC_DeviceEventEnum::evOther);
  EXPECT_EQ(Service::translateLineEvent(CCAPI_LINE_EV_CFWDALL), CC_LineEventEnum::evCallForwardingChanged);
  EXPECT_EQ(Service::translateLineEvent(6), CC_LineEventEnum::evOther);
}

// The event carries an object that reads the stack when asked, not a copy of the button. Renaming
// the button afterwards therefore shows through an event that was recorded earlier.
TEST_F(LineAndDeviceEvents, FeatureButtonsAreReportedLive) {
  fakestack::FeatureRecord speedDial;
  speedDial.button = 2;
  speedDial.featureId = CC_LINE_FEATURE_SPEEDDIAL;
  speedDial.displayName = "Reception";
  stack().addFeature(speedDial);
  makeService();
  stack().postFeatureEvent(CCAPI_DEVICE_EV_CONFIG_CHANGED, 0);
  stack().drain();
  const auto events = recorder.featureEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second->getDisplayName(), "Reception");
  stack().feature(0)->displayName = "Front desk";
  EXPECT_EQ(events[0].second->getDisplayName(), "Front desk");
}

// The record is found by device name, and another name gives null rather than this device's data.
// The service is made but not started here, which is why the state is eOutOfService.
TEST_F(LineAndDeviceEvents, ThePhoneRecordIsOnlyForThisDevice) {
  makeService();
  EXPECT_FALSE(service->getPhoneInfo("OTHER"));
  std::shared_ptr<PhoneInfo> phone = service->getPhoneInfo("SEPTEST");
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->getServiceState(), ServiceStateType::eOutOfService);
  EXPECT_EQ(phone->getModel(), 503);
  EXPECT_EQ(phone->getLineDNs(), (std::vector<std::string>{"4001"}));
  EXPECT_EQ(service->getAllPhoneInfos()->size(), 1u);
}

}  // namespace
}  // namespace sptest
