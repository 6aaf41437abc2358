// The softphone's device and lines: call creation, the device features, call forwarding by a
// feature call (and what is left when it fails), and the device and line snapshots with the
// line capabilities.

#include "platform/logging/NUVLog.h"
#include "softphonewrapper/CC_TOVAKDevice.h"
#include "softphonewrapper/CC_TOVAKDeviceInfo.h"
#include "softphonewrapper/CC_TOVAKLineInfo.h"
#include "softphonewrapper/TOVAKLineInfoData.h"
#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using LineCaps = std::set<CC_LineCapabilityEnum::CC_LineCapability>;
using softphone::CC_TOVAKDevice;
using softphone::CC_TOVAKLine;

class Lines : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
    line = service->wrapLine(1);
    stack().clearRequests();
    recorder.clear();
  }
  void setForwarding(bool active, const std::string& destination = "") {
    fakestack::LineRecord record;
    record.number = "4001";
    record.registered = true;
    record.forwardingActive = active;
    record.forwardingName = destination;
    record.capabilities = {CCAPI_CALL_CAP_NEWCALL};
    stack().setLine(record);
  }
  std::shared_ptr<CC_TOVAKLine> line;
};

TEST(Handles, PrintAsFiveHexadecimalDigitsAtLeast) {
  // Five digits is a minimum, not a fixed width: 1 is padded to 0x00001, while the six digits of
  // 0x123456 are kept whole.
  EXPECT_EQ(CC_TOVAKLine(1).toString(), "0x00001");
  EXPECT_EQ(CC_TOVAKDevice(0).toString(), "0x00000");
  EXPECT_EQ(CC_TOVAKDevice(0x123456).toString(), "0x123456");
}

TEST_F(Lines, CallsAreMadeOnlyInServiceAndOnLineButtons) {
  stack().setNextCallHandle(fakestack::handleOf(1, 3));
  EXPECT_TRUE(line->createCall());
  // From here the stack itself turns calls down, and both the line and the device must pass that
  // on as false.
  stack().setResult("refuseCreateCall", 1);
  EXPECT_FALSE(line->createCall());
  EXPECT_FALSE(service->getActiveDevice()->createCall());
  // The refusal is lifted before the service leaves the connected state, so the failures below can
  // only come from the connection status.
  stack().setResult("refuseCreateCall", 0);
  service->notifyConnectionStatusObservers(ConnectionStatusEnum::eRegistering);
  stack().clearRequests();
  EXPECT_FALSE(line->createCall());
  EXPECT_FALSE(service->getActiveDevice()->createCall());
  // An empty log shows that the status is checked before the stack is asked for a call.
  EXPECT_TRUE(stack().requests().empty());
}

TEST_F(Lines, ForwardingToANumberDialsItOnAFeatureCall) {
  EXPECT_TRUE(line->setCallForwardingNumber("5000"));
  // The whole list is compared, so the order counts: the call is created, turned into a
  // forward-all call, and only then dials the destination, with its media direction inactive.
  EXPECT_EQ(stack().requests(),
            (std::vector<std::string>{"Line_CreateCall(1) = 0x10001", "Call_initiateCallForwardAll(0x10001)",
                                      "Call_originateCall(0x10001, CC_SDP_DIRECTION_INACTIVE, 5000)"}));
  // The gate stays closed after the method returns, because the feature call has not ended yet.
  EXPECT_FALSE(service->canStartFeatureCall());
  // The feature call is never shown.
  EXPECT_TRUE(recorder.callEventNames().empty());
  // While it runs nobody else may start one: no call is even created.
  stack().clearRequests();
  EXPECT_FALSE(line->setCallForwardingNumber("5001"));
  EXPECT_TRUE(stack().requests().empty());
}

TEST_F(Lines, ClearingAnActiveForwardingNeedsNoSnapshotAndDialsNothing) {
  setForwarding(true, "5000");
  // Taken before the request and compared at the end, so a snapshot left behind by the clearing
  // would show as a higher count.
  const int before = stack().liveSnapshots();
  EXPECT_TRUE(line->setCallForwardingNumber(""));
  // Starting forward-all is the whole request when forwarding is being cleared; no
  // Call_originateCall follows.
  EXPECT_EQ(stack().requests(), (std::vector<std::string>{"Line_CreateCall(1) = 0x10001",
                                                          "Call_initiateCallForwardAll(0x10001)"}));
  recorder.clear();  // the line's capability change was reported with a snapshot
  EXPECT_EQ(stack().liveSnapshots(), before);
}

TEST_F(Lines, ANewDestinationWhileForwardingIsActiveWaitsForTheClearing) {
  setForwarding(true, "5000");
  // True here means the request was accepted, not that 6000 is set: only the clearing call has
  // been started, and nothing has been dialled.
  EXPECT_TRUE(line->setCallForwardingNumber("6000"));
  EXPECT_EQ(stack().count("Call_initiateCallForwardAll("), 1);
  EXPECT_EQ(stack().count("Call_originateCall("), 0);
  // When the clearing feature call ends, the queued destination is set.
  setForwarding(false);
  // Emptied before the clearing call ends, so the count below covers only what its end sets off.
  stack().clearRequests();
  // Call 1 is the clearing call, 0x10001. Its ONHOOK starts a second feature call, which gets the
  // next handle, 0x10002, and dials 6000.
  deliverCall(callRecord(1, ONHOOK));
  EXPECT_EQ(stack().count("Call_originateCall(0x10002, CC_SDP_DIRECTION_INACTIVE, 6000)"), 1);
}

TEST_F(Lines, ForwardingToVoicemailDialsTheLinesVoicemail) {
  // No number is dialled by the line here; the stack is asked to dial voicemail on the feature
  // call.
  EXPECT_TRUE(line->setCallForwardingToVoicemail());
  EXPECT_EQ(stack().count("Call_dialVoicemail(0x10001)"), 1);
}

TEST_F(Lines, AFailedForwardAllEndsItsFeatureCallAndReopensTheGate) {
  // The call already exists when this step fails, so it has to be ended as well as reported;
  // otherwise it would stay behind in the stack.
  stack().setResult("Call_initiateCallForwardAll", -1);
  EXPECT_FALSE(line->setCallForwardingNumber("5000"));
  EXPECT_EQ(stack().count("Call_endCall(0x10001)"), 1);
  EXPECT_TRUE(service->canStartFeatureCall());
  // Released: the next call with that handle is an ordinary one.
  deliverCall(callRecord(1, RINGIN));
  // A handle still marked as a feature call would produce no events here, so these two show that
  // the mark is gone.
  EXPECT_EQ(recorder.callEventNames(), (std::vector<std::string>{"evCreated", "evStateChanged"}));
  // A failed dial does the same.
  stack().setResult("Call_initiateCallForwardAll", 0);
  // Forward-all works again, so this time the failure comes from the later step, the dialling.
  stack().setResult("Call_originateCall", -1);
  EXPECT_FALSE(line->setCallForwardingNumber("5000"));
  EXPECT_TRUE(service->canStartFeatureCall());
}

TEST_F(Lines, NoCallHandleReopensTheGate) {
  // With no handle there is no call whose end could reopen the gate, so the failing request must
  // do it itself, or later feature calls would be refused.
  stack().setResult("refuseCreateCall", 1);
  EXPECT_FALSE(line->setCallForwardingNumber("5000"));
  EXPECT_TRUE(service->canStartFeatureCall());
}

// One row of the capability table: the line's registration and new-call right, the feature call
// gate, the voicemail pilot, and the set that must result.
struct LineCapsCase {
  const char* name;
  bool registered;
  bool newCall;
  bool gateOpen;
  std::string pilot;
  LineCaps expected;
};

TEST_F(Lines, CapabilitiesFollowRegistrationGateAndVoicemail) {
  using L = CC_LineCapabilityEnum;
  // An unregistered line has no capabilities, whatever else is set. Otherwise new calls depend on
  // the stack's capability and not on the gate, a forwarding number needs the gate open, and
  // voicemail forwarding needs the gate and a pilot.
  const LineCapsCase cases[] = {
      {"unregistered", false, true, true, "4999", {}},
      {"gate closed", true, true, false, "4999", {L::canCreateCall}},
      {"gate open, no pilot", true, true, true, "", {L::canCreateCall, L::canSetCallForwardingNumber}},
      {"everything", true, true, true, "4999",
       {L::canCreateCall, L::canSetCallForwardingNumber, L::canSetCallForwardingToVoicemail}},
      {"no new calls", true, false, true, "", {L::canSetCallForwardingNumber}},
  };
  for (const LineCapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    fakestack::LineRecord record;
    record.number = "4001";
    record.registered = c.registered;
    if (c.newCall) record.capabilities = {CCAPI_CALL_CAP_NEWCALL};
    stack().setLine(record);
    // The pilot reaches the line through the parsed configuration, so each row has to apply its
    // own.
    service->setConfig(deviceConfig(20000, 20999, 184, 136, c.pilot), PhoneConfigStatusEnum::eFetchedConfig);
    ASSERT_TRUE(service->parseConfigAndApplySettings());
    // The rows share one service, so the gate is set each time; the closed gate of the second row
    // would otherwise carry over into the third.
    service->setCanStartFeatureCall(c.gateOpen);
    EXPECT_EQ(line->getLineInfo()->getCapabilitySet(), c.expected);
  }
}

TEST_F(Lines, ForwardingToVoicemailIsRecognisedByPhraseOrPilot) {
  setForwarding(true, "Voicemail");
  // Replaces the fixture's configuration so that the match has to come from the phrase.
  service->setConfig(deviceConfig(20000, 20999, 184, 136, ""), PhoneConfigStatusEnum::eFetchedConfig);
  ASSERT_TRUE(service->parseConfigAndApplySettings());
  EXPECT_TRUE(line->getLineInfo()->isCallForwardingToVoicemail());
  setForwarding(true, "");
  EXPECT_FALSE(line->getLineInfo()->isCallForwardingToVoicemail());
  service->setConfig(deviceConfig(), PhoneConfigStatusEnum::eFetchedConfig);
  ASSERT_TRUE(service->parseConfigAndApplySettings());
  // 4999 is not the phrase, so it can only be recognised as the configured pilot.
  setForwarding(true, "4999");
  EXPECT_TRUE(line->getLineInfo()->isCallForwardingToVoicemail());
}

TEST_F(Lines, TheSnapshotListsTheLinesCallsButNotFeatureCalls) {
  deliverCall(callRecord(1, CONNECTED));
  stack().setCall(callRecord(9, PROCEED));
  // The stack now knows two calls on the line, 1 and 9. Marking 9 as a feature call keeps it out
  // of both the line's and the device's snapshot, so each lists one.
  service->wrapFeatureCall(fakestack::handleOf(1, 9));
  std::shared_ptr<CC_LineInfo> info = line->getLineInfo();
  EXPECT_EQ(info->getCalls().size(), 1u);
  EXPECT_EQ(info->getCallsByState(CC_CallStateEnum::Connected).size(), 1u);
  EXPECT_EQ(info->getNumber(), "4001");
  EXPECT_EQ(info->getTranslatedNumber(), "4001");
  EXPECT_EQ(service->getActiveDevice()->getDeviceInfo()->getCalls().size(), 1u);
}

TEST_F(Lines, ASnapshotOfLineZeroIsEmpty) {
  // There is no stack reference behind this snapshot, so its getters must answer with defaults
  // instead of reading through the null.
  std::shared_ptr<CC_LineInfo> info = service->wrapLineInfo(softphone::TOVAKLineInfoData(0, nullptr));
  EXPECT_TRUE(info->getCalls().empty());
  EXPECT_EQ(info->getTranslatedNumber(), "");
  EXPECT_TRUE(info->getCapabilitySet().empty());
  EXPECT_EQ(info->getLineType(), 0);
}

// ---- the device ----

TEST_F(Lines, DeviceFeaturesGoToTheStackAndThePasswordToNoLog) {
  std::vector<std::string> logged;
  // The observer holds a reference to the local vector, so it must be removed before this test
  // returns.
  nuvlog::setObserver([&logged](const nuvlog::Record& record) { logged.push_back(record.message); });
  std::shared_ptr<CC_Device> device = service->getActiveDevice();
  device->toggleDND();
  device->togglePrivacy();
  device->toggleHuntgroupLoginState();
  device->invokeMobility();
  device->invokeCallback();
  device->invokeWAMB();
  device->sendAlarm("<alarm/>");
  char name[] = "alice";
  char password[] = "very-secret";
  device->setDigestNamePasswd(name, password);
  nuvlog::setObserver(nullptr);
  EXPECT_EQ(stack().requests(),
            (std::vector<std::string>{"Device_toggleDND()", "Device_togglePrivacy()",
                                      "Device_toggleHuntgroupLoginState()", "Device_invokeMobility()",
                                      "Device_invokeCallback()", "Device_invokeWAMB()", "Device_sendAlarm(<alarm/>)",
                                      "Device_setDigestNamePasswd(alice, ***, 0)"}));
  // The loop variable is a log message and hides the fixture's line.
  for (const std::string& line : logged) EXPECT_EQ(line.find("very-secret"), std::string::npos) << line;
}

TEST_F(Lines, ADeviceSnapshotWithoutAReferenceAnswersDefaults) {
  std::shared_ptr<CC_DeviceInfo> info = service->wrapDeviceInfo(nullptr);
  EXPECT_EQ(info->getDeviceName(), "");
  // Without a reference the device reads as CC_STATE_OOS, not as in service.
  EXPECT_EQ(info->getServiceState(), CC_STATE_OOS);
  EXPECT_EQ(info->getServiceCause(), 0);
  EXPECT_TRUE(info->getLines().empty());
  EXPECT_TRUE(info->getCalls().empty());
}

TEST_F(Lines, ADeviceSnapshotListsLinesButtonsAndServers) {
  fakestack::FeatureRecord speedDial;
  speedDial.button = 2;
  speedDial.featureId = CC_LINE_FEATURE_SPEEDDIAL;
  speedDial.speedDial = "5000";
  stack().addFeature(speedDial);
  stack().addCallServer({"cc1", CC_MODE_BRIXA, CC_BRIXA_STATUS_ACTIVE});
  stack().addCallServer({"", CC_MODE_BRIXA, CC_BRIXA_STATUS_NONE});  // unnamed: not listed
  std::shared_ptr<CC_DeviceInfo> info = service->getActiveDevice()->getDeviceInfo();
  EXPECT_EQ(info->getDeviceName(), "SEPTEST");
  EXPECT_EQ(info->getServiceState(), CC_STATE_INS);
  // A wrong size stops the test here, because indexing an empty list below would be undefined
  // behaviour.
  ASSERT_EQ(info->getLines().size(), 1u);
  EXPECT_EQ(info->getLines()[0], line);
  ASSERT_EQ(info->getFeatures().size(), 1u);
  EXPECT_EQ(info->getFeatures()[0]->getSpeedDialNumber(), "5000");
  ASSERT_EQ(info->getCallServers().size(), 1u);
  EXPECT_EQ(info->getCallServers()[0]->getCallServerName(), "cc1");
  EXPECT_EQ(info->getCallServers()[0]->getCallServerStatus(), CC_BRIXA_STATUS_ACTIVE);
}

TEST_F(Lines, ACutOffLineRefusesSilently) {
  // Keeps the line object alive past the service, as a caller holding its own reference would.
  std::shared_ptr<CC_TOVAKLine> kept = line;
  line.reset();
  service->destroy();
  EXPECT_FALSE(kept->createCall());
  // The snapshot pointer itself is null after destroy, so a caller that may outlive the service
  // must check it before use.
  EXPECT_FALSE(kept->getLineInfo());
  EXPECT_FALSE(kept->setCallForwardingNumber("5000"));
}

}  // namespace
}  // namespace sptest
