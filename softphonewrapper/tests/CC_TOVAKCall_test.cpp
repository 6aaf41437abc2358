// The softphone call: each request becomes one stack request, video directions are admitted
// or refused, digits play locally and go to the stack, the order of the two calls of a transfer
// or join follows their states, and a released call refuses everything.

#include <gmock/gmock.h>

#include "media/tests/fakes/MockMediaProvider.h"
#include "softphonewrapper/CC_TOVAKParticipantInfo.h"
#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

class CallRequests : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
    deliverCall(callRecord(1, CONNECTED));
    call = service->wrapCall(fakestack::handleOf(1, 1));
    stack().clearRequests();
  }
  std::shared_ptr<TOVAKCall> call;
};

struct Request {
  const char* name;
  std::function<bool(TOVAKCall&)> run;
  const char* expected;  // the stack request logged, "" for none
};

TEST_F(CallRequests, EachRequestIsOneStackRequest) {
  const auto other = [this] { return service->wrapCall(fakestack::handleOf(1, 2)); };
  const Request requests[] = {
      {"answer", [](TOVAKCall& c) { return c.answerCall(CC_SDP_DIRECTION_SENDRECV); },
       "Call_answerCall(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"hold", [](TOVAKCall& c) { return c.hold(CC_HOLD_REASON_NONE); }, "Call_hold(0x10001, CC_HOLD_REASON_NONE)"},
      {"resume", [](TOVAKCall& c) { return c.resume(CC_SDP_DIRECTION_RECVONLY); },
       "Call_resume(0x10001, CC_SDP_DIRECTION_RECVONLY)"},
      {"end", [](TOVAKCall& c) { return c.endCall(); }, "Call_endCall(0x10001)"},
      {"abbreviated dial", [](TOVAKCall& c) { return c.abbreviatedDial(CC_SDP_DIRECTION_INACTIVE, 3); },
       "Call_abbreviatedDial(0x10001, CC_SDP_DIRECTION_INACTIVE, 3)"},
      {"backspace", [](TOVAKCall& c) { return c.backspace(); }, "Call_backspace(0x10001)"},
      {"park", [](TOVAKCall& c) { return c.callPark(); }, "Call_callPark(0x10001)"},
      {"directed park", [](TOVAKCall& c) { return c.directedCallPark("7001"); },
       "Call_directedCallPark(0x10001, 7001)"},
      {"redial", [](TOVAKCall& c) { return c.redial(CC_SDP_DIRECTION_SENDRECV); },
       "Call_redial(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"end consultation", [](TOVAKCall& c) { return c.endConsultativeCall(); }, "Call_endConsultativeCall(0x10001)"},
      {"meet-me", [](TOVAKCall& c) { return c.initiateMeetMeConference(CC_SDP_DIRECTION_NO_PREFERENCE); },
       "Call_initiateMeetMeConference(0x10001, CC_SDP_DIRECTION_NO_PREFERENCE)"},
      {"divert", [](TOVAKCall& c) { return c.immediateDivert(); }, "Call_immediateDivert(0x10001)"},
      {"quality report", [](TOVAKCall& c) { return c.invokeWAMB(); }, "Call_invokeWAMB(0x10001)"},
      {"pickup", [](TOVAKCall& c) { return c.callPickup(CC_SDP_DIRECTION_SENDRECV); },
       "Call_callPickup(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"group pickup", [](TOVAKCall& c) { return c.groupCallPickup(CC_SDP_DIRECTION_SENDRECV); },
       "Call_groupCallPickup(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"other pickup", [](TOVAKCall& c) { return c.otherCallPickup(CC_SDP_DIRECTION_SENDRECV); },
       "Call_otherCallPickup(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"lamp pickup", [](TOVAKCall& c) { return c.blfCallPickup(CC_SDP_DIRECTION_SENDRECV, "4002"); },
       "Call_blfCallPickup(0x10001, CC_SDP_DIRECTION_SENDRECV, 4002)"},
      {"record", [](TOVAKCall& c) { return c.startRecord(); }, "Call_startRecord(0x10001)"},
      {"barge", [](TOVAKCall& c) { return c.barge(); }, "Call_barge(0x10001)"},
      {"conference barge", [](TOVAKCall& c) { return c.conferenceBarge(CC_SDP_DIRECTION_SENDRECV); },
       "Call_conferenceBarge(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"call back", [](TOVAKCall& c) { return c.callback(); }, "Call_callback(0x10001)"},
      {"malicious call", [](TOVAKCall& c) { return c.invokeMCID(); }, "Call_invokeMCID(0x10001)"},
      {"info", [](TOVAKCall& c) { return c.sendInfo("pkg", "text/plain", "hello"); },
       "Call_sendInfo(0x10001, pkg, text/plain, 5 bytes)"},
      {"cancel feature", [](TOVAKCall& c) { return c.cancelTransferOrConferenceFeature(); },
       "Call_cancelTransferOrConferenceFeature(0x10001)"},
      {"conference start", [](TOVAKCall& c) { return c.conferenceStart(CC_SDP_DIRECTION_SENDRECV); },
       "Call_conferenceStart(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"transfer start", [](TOVAKCall& c) { return c.transferStart(CC_SDP_DIRECTION_SENDRECV); },
       "Call_transferStart(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"uri call", [](TOVAKCall& c) { return c.originateUriCall(CC_SDP_DIRECTION_RECVONLY, "sip:bob@example.net"); },
       "Call_originateUriCall(0x10001, CC_SDP_DIRECTION_RECVONLY, sip:bob@example.net)"},
      {"video update", [](TOVAKCall& c) { return c.updateVideoCapability(CC_SDP_DIRECTION_SENDRECV); },
       "Call_updateVideoCapability(0x10001, CC_SDP_DIRECTION_SENDRECV)"},
      {"conference complete", [&](TOVAKCall& c) { return c.conferenceComplete(other(), CC_SDP_DIRECTION_SENDRECV); },
       "Call_conferenceComplete(0x10001, 0x10002, CC_SDP_DIRECTION_SENDRECV)"},
      {"transfer complete", [&](TOVAKCall& c) { return c.transferComplete(other(), CC_SDP_DIRECTION_SENDRECV); },
       "Call_transferComplete(0x10001, 0x10002, CC_SDP_DIRECTION_SENDRECV)"},
      // Not supported by the softphone: no stack request.
      {"blind transfer", [](TOVAKCall& c) { return !c.blindTransfer("5000"); }, ""},
      {"monitoring", [](TOVAKCall& c) { return !c.startMonitoring("a", "b", 1); }, ""},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.name);
    stack().clearRequests();
    EXPECT_TRUE(r.run(*call));
    std::vector<std::string> expected;
    if (*r.expected) expected.push_back(r.expected);
    EXPECT_EQ(stack().requests(), expected);
  }
}

TEST_F(CallRequests, AStackRefusalIsFalse) {
  stack().setResult("Call_hold", -1);
  EXPECT_FALSE(call->hold(CC_HOLD_REASON_NONE));
}

TEST_F(CallRequests, VideoDirectionsAreAdmittedByRule) {
  // SENDONLY is never offered.
  EXPECT_FALSE(call->answerCall(CC_SDP_DIRECTION_SENDONLY));
  EXPECT_TRUE(stack().requests().empty());
  // INACTIVE passes unless video and BFCP are both enabled.
  EXPECT_TRUE(call->resume(CC_SDP_DIRECTION_INACTIVE));
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
  // A transfer start does not keep its direction.
  EXPECT_TRUE(call->transferStart(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
  EXPECT_TRUE(call->conferenceStart(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_SENDRECV);
  // No preference is no escalation.
  stack().clearRequests();
  EXPECT_FALSE(call->updateVideoCapability(CC_SDP_DIRECTION_NO_PREFERENCE));
  EXPECT_TRUE(stack().requests().empty());
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_SENDRECV);
}

TEST_F(CallRequests, OriginateTranslatesCachesAndCallsVoicemailWithoutVideo) {
  EXPECT_FALSE(call->originateCall(CC_SDP_DIRECTION_SENDONLY, "5000"));
  EXPECT_TRUE(call->getCallData().dialledNumber.empty());
  EXPECT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "5000"));
  EXPECT_TRUE(stack().requested("Call_originateCall(0x10001, CC_SDP_DIRECTION_SENDRECV, 5000)"));
  EXPECT_EQ(call->getCallData().enteredNumber, "5000");
  stack().clearRequests();
  EXPECT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "4999"));  // the voicemail pilot
  EXPECT_TRUE(stack().requested("Call_originateCall(0x10001, CC_SDP_DIRECTION_INACTIVE, 4999)"));
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
}

TEST_F(CallRequests, TheTargetOfATransferGoesFirstWhileItRingsOrTalks) {
  struct Order {
    cc_call_state_t other;
    const char* expected;
  };
  const Order cases[] = {
      {RINGOUT, "Call_directTransfer(0x10002, 0x10001)"},
      {SPOOF_RINGOUT, "Call_directTransfer(0x10002, 0x10001)"},
      {CONNECTED, "Call_directTransfer(0x10002, 0x10001)"},
      {HOLD, "Call_directTransfer(0x10001, 0x10002)"},
  };
  for (const Order& c : cases) {
    SCOPED_TRACE(c.other);
    deliverCall(callRecord(2, c.other));
    stack().clearRequests();
    EXPECT_TRUE(call->directTransfer(service->wrapCall(fakestack::handleOf(1, 2))));
    EXPECT_EQ(stack().requests(), std::vector<std::string>{c.expected});
  }
}

TEST_F(CallRequests, AJoinStartsFromTheConnectedCall) {
  deliverCall(callRecord(2, HOLD));
  std::shared_ptr<TOVAKCall> held = service->wrapCall(fakestack::handleOf(1, 2));
  stack().clearRequests();
  EXPECT_TRUE(call->joinAcrossLine(held));
  EXPECT_TRUE(held->joinAcrossLine(call));
  EXPECT_EQ(stack().requests(), (std::vector<std::string>{"Call_joinAcrossLine(0x10001, 0x10002)",
                                                          "Call_joinAcrossLine(0x10001, 0x10002)"}));
}

TEST_F(CallRequests, ACompletedTransferNeedsALiveTarget) {
  deliverCall(callRecord(2, CONNECTED));
  std::shared_ptr<TOVAKCall> other = service->wrapCall(fakestack::handleOf(1, 2));
  deliverCall(callRecord(2, ONHOOK));  // released
  stack().clearRequests();
  EXPECT_FALSE(call->transferComplete(other, CC_SDP_DIRECTION_SENDRECV));
  // A conference still asks the stack.
  EXPECT_TRUE(call->conferenceComplete(other, CC_SDP_DIRECTION_SENDRECV));
  EXPECT_EQ(stack().requests(),
            std::vector<std::string>{"Call_conferenceComplete(0x10001, 0x10002, CC_SDP_DIRECTION_SENDRECV)"});
}

TEST_F(CallRequests, ParticipantsAreRemovedOnlyFromConferencesThatAllowIt) {
  EXPECT_FALSE(call->removeConferenceParticipant(nullptr));
  fakestack::CallRecord record = callRecord(1, CONNECTED);
  record.conference = true;
  record.maxParticipants = 4;
  record.roster = {{"leg-a", "Alice", "4001", "", 3}, {"leg-b", "Bob", "4002", "", 3}};
  record.selfParticipant = "leg-a";
  deliverCall(record);
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  std::vector<std::shared_ptr<CC_ParticipantInfo>> others = info->getOtherParticipants();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_FALSE(call->removeConferenceParticipant(others[0]));  // no right to remove
  record.mayRemoveParticipants = true;
  stack().setCall(record);
  stack().clearRequests();
  // The participant still works after its snapshot is gone.
  info.reset();
  EXPECT_TRUE(call->removeConferenceParticipant(others[0]));
  EXPECT_EQ(stack().requests(), std::vector<std::string>{"Call_removeConfParticipant(0x10001, leg-b)"});
  record.conference = false;
  stack().setCall(record);
  EXPECT_FALSE(call->removeConferenceParticipant(others[0]));
}

TEST_F(CallRequests, VoicemailNeedsTheCapability) {
  EXPECT_FALSE(call->dialVoicemail());  // a connected call has no canDialVoicemail
  stack().setNextCallHandle(fakestack::handleOf(1, 5));
  std::shared_ptr<CC_Call> made = service->getActiveDevice()->createCall();
  std::shared_ptr<TOVAKCall> fresh = std::dynamic_pointer_cast<TOVAKCall>(made);
  ASSERT_TRUE(fresh);
  stack().clearRequests();
  EXPECT_TRUE(fresh->dialVoicemail());
  EXPECT_EQ(stack().count("Call_dialVoicemail("), 1);
  EXPECT_TRUE(fresh->getCallData().voicemailCall);
}

// The service in these tests has no floor control: sharing is refused and nothing reaches the
// stack; a released call (no owner any more) refuses it too.
TEST_F(CallRequests, SharingWithoutFloorControlIsRefused) {
  EXPECT_FALSE(call->requestShare());
  EXPECT_FALSE(call->releaseShare());
  deliverCall(callRecord(1, ONHOOK));
  EXPECT_FALSE(call->requestShare());
  EXPECT_TRUE(stack().requests().empty());
}

TEST_F(CallRequests, AReleasedCallRefusesEverything) {
  deliverCall(callRecord(1, ONHOOK));
  stack().clearRequests();
  EXPECT_FALSE(call->endCall());
  EXPECT_FALSE(call->answerCall(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_FALSE(call->muteAudio());
  EXPECT_FALSE(call->hasCapability(CC_CallCapabilityEnum::canEndCall));
  EXPECT_FALSE(call->getCallInfo());
  EXPECT_EQ(call->toString(), "0x10001");
  EXPECT_TRUE(stack().requests().empty());
}

TEST(CallRecord, ToStringAndTimesAreStampedOnce) {
  TOVAKCall one(1);
  EXPECT_EQ(one.toString(), "0x00001");
  one.initStartTime();
  const int32_t first = one.getCallData().startTime;
  one.initStartTime();
  EXPECT_EQ(one.getCallData().startTime, first);
  EXPECT_EQ(one.getCallData().callState, CC_CallStateEnum::Initial);
}

// ---- digits and media ----

class CallMedia : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terminations));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terminations));
    ON_CALL(terminations, getDefaultVolume()).WillByDefault(Return(42));
    startService(deviceConfig(), &provider);
    deliverCall(callRecord(1, CONNECTED));
    call = service->wrapCall(fakestack::handleOf(1, 1));
    stack().clearRequests();
  }
  void TearDown() override {
    destroyService();
    ServiceTest::TearDown();
  }
  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> terminations;
  std::shared_ptr<TOVAKCall> call;
};

TEST_F(CallMedia, DigitsPlayOnTheAudioStreamAndGoToTheStack) {
  void* handle = call->getCallHandle();
  service->onMediaBindingAddStream(handle, 0x10001, 7, Audio, 20000);
  struct Digit {
    char key;
    DTMF::Digit played;
  };
  const Digit digits[] = {{'0', DTMF::DTMF_0}, {'9', DTMF::DTMF_9}, {'*', DTMF::DTMF_STAR},
                          {'#', DTMF::DTMF_POUND}, {'A', DTMF::DTMF_A}, {'D', DTMF::DTMF_D},
                          {'x', DTMF::DTMF_FLASH}};
  for (const Digit& d : digits) {
    SCOPED_TRACE(d.key);
    EXPECT_CALL(terminations, sendDtmf(0x10001, 7, d.played)).WillOnce(Return(false));
    stack().clearRequests();
    EXPECT_TRUE(call->sendDigit(static_cast<cc_digit_t>(d.key)));
    EXPECT_EQ(stack().requests(), std::vector<std::string>{std::string("Call_sendDigit(0x10001, ") + d.key + ")"});
  }
}

TEST_F(CallMedia, WithoutAnAudioStreamOnlyTheStackGetsTheDigit) {
  EXPECT_CALL(terminations, sendDtmf(_, _, _)).Times(0);
  EXPECT_TRUE(call->sendDigit(KEY_POUND));
  EXPECT_EQ(stack().count("Call_sendDigit("), 1);
}

TEST_F(CallMedia, MuteAndVolumeReachTheStreamsAndTheObservers) {
  void* handle = call->getCallHandle();
  service->onMediaBindingAddStream(handle, 0x10001, 7, Audio, 20000);
  EXPECT_EQ(call->getCallInfo()->getVolume(), 42);  // the termination's default
  EXPECT_CALL(terminations, setMute(0x10001, 7, true)).WillOnce(Return(true));
  recorder.clear();
  EXPECT_TRUE(call->muteAudio());
  EXPECT_TRUE(stack().requested("Call_storeAudioMute(0x10001, 1)"));
  EXPECT_EQ(recorder.callEventNames(), (std::vector<std::string>{"evInfoChanged"}));
  EXPECT_CALL(terminations, setVolume(0x10001, 7, 80)).WillOnce(Return(true));
  EXPECT_TRUE(call->setVolume(80));
  EXPECT_EQ(call->getCallInfo()->getVolume(), 80);
  // A video mute without a video stream changes nothing the far end sees.
  EXPECT_FALSE(call->muteVideo());
}

}  // namespace
}  // namespace sptest
