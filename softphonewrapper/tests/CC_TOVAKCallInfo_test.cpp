// The call snapshot (numbers, participants, duration, defaults without a stack reference,
// bandwidths) and the capability set it derives from the call's state and flags.

#include <set>

#include "softphonewrapper/tests/ServiceRig.h"

namespace sptest {
namespace {

using Cap = CC_CallCapabilityEnum::CC_CallCapability;
using Caps = std::set<Cap>;
using softphone::CC_CallInfoData;
using softphone::CC_TOVAKCallData;

// Tests here change one record between snapshots, so whatever the service keeps on the call itself
// carries over from one step to the next.
class CallSnapshots : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    startService();
  }
  // Delivering the record first lets the service bring its call up to date. The snapshot is then
  // taken from the call wrapped under the same handle, so it combines the stack's record with what
  // the call remembers by itself.
  std::shared_ptr<CC_CallInfo> snapshotOf(const fakestack::CallRecord& record) {
    deliverCall(record);
    return service->wrapCall(record.handle)->getCallInfo();
  }
};

TEST(CallDuration, FromTheStartAndEndTimes) {
  // A start of 0 means no duration can be given, and the answer is -1 even though the current time
  // is 1000.
  EXPECT_EQ(CC_CallInfoData::durationOf(0, 0, 1000), -1);
  // Without an end time the current time stands in: 130 - 100 = 30.
  EXPECT_EQ(CC_CallInfoData::durationOf(100, 0, 130), 30);
  // A current time before the start is held at 0 instead of giving -10.
  EXPECT_EQ(CC_CallInfoData::durationOf(100, 0, 90), 0);
  // Once there is an end time the current time no longer counts: 160 - 100 = 60, not 900.
  EXPECT_EQ(CC_CallInfoData::durationOf(100, 160, 1000), 60);
  // An end before the start also gives 0, not -50, so -1 keeps its single meaning of no start.
  EXPECT_EQ(CC_CallInfoData::durationOf(100, 50, 1000), 0);
}

TEST_F(CallSnapshots, TheDialledNumberStandsInUntilTheStackKnowsTheCalledParty) {
  // The dialled number is kept on this call, and the records delivered below reach it only because
  // they carry the same handle.
  std::shared_ptr<CC_Call> made = service->getActiveDevice()->createCall();
  ASSERT_TRUE(made->originateCall(CC_SDP_DIRECTION_INACTIVE, "5000"));
  fakestack::CallRecord record = callRecord(1, DIALING);
  std::shared_ptr<CC_CallInfo> dialling = snapshotOf(record);
  EXPECT_EQ(dialling->getCalledPartyNumber(), "5000");
  EXPECT_EQ(dialling->getCalledPartyTranslatedNumber(), "5000");
  // The stack's number differs from the dialled 5000 on purpose, so the check shows which of the
  // two sources answered.
  record.calledNumber = "5001";
  record.state = RINGOUT;
  std::shared_ptr<CC_CallInfo> ringing = snapshotOf(record);
  EXPECT_EQ(ringing->getCalledPartyNumber(), "5001");
  // And the number cache is gone for good.
  record.calledNumber = "";
  // An empty number from the stack is now passed on as it is. Falling back to 5000 would bring
  // back a number that the stack has already replaced.
  EXPECT_EQ(snapshotOf(record)->getCalledPartyNumber(), "");
}

TEST_F(CallSnapshots, TwoPartiesByDirectionWithTheHandleAsTheirId) {
  fakestack::CallRecord record = callRecord(2, CONNECTED);
  record.callingNumber = "4001";
  record.callingName = "Alice";
  record.calledNumber = "5000";
  record.calledName = "Bob";
  std::vector<std::shared_ptr<CC_ParticipantInfo>> all = snapshotOf(record)->getAllParticipants();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->getName(), "Alice");
  EXPECT_EQ(all[0]->getParticipantId(), "65538-1");
  EXPECT_EQ(all[1]->getName(), "Bob");
  EXPECT_EQ(all[1]->getParticipantId(), "65538");
  // Turning the direction round swaps the roles: the calling party, Alice, was the local user
  // before and is now the other participant.
  record.type = CC_CALL_TYPE_INCOMING;
  std::vector<std::shared_ptr<CC_ParticipantInfo>> others = snapshotOf(record)->getOtherParticipants();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->getName(), "Alice");
}

TEST_F(CallSnapshots, ARosterWithoutSelfLosesTheEntryWithTheLineNumber) {
  fakestack::CallRecord record = callRecord(3, CONNECTED);
  record.conference = true;
  // Three entries fill this maximum. The last roster entry carries the same final value as the
  // accepted ones, so only the maximum keeps it out, while the fourth drops out because of its
  // final value of 5.
  record.maxParticipants = 3;
  record.roster = {{"a", "Carol", "5002", "", 3},
                   {"b", "Me", "4001", "", 3},
                   {"c", "Also me", "4001", "", 3},
                   {"d", "Gone", "5003", "", 5},
                   {"e", "Beyond the maximum", "5004", "", 3}};
  std::shared_ptr<CC_CallInfo> info = snapshotOf(record);
  EXPECT_TRUE(info->isConference());
  EXPECT_EQ(info->getMaxParticipants(), 3);
  std::vector<std::shared_ptr<CC_ParticipantInfo>> all = info->getAllParticipants();
  ASSERT_EQ(all.size(), 3u);
  // The first entry with the line's number 4001 is taken as the local user and moved to the front,
  // ahead of Carol, who leads the roster.
  EXPECT_EQ(all[0]->getName(), "Me");
  EXPECT_EQ(all[1]->getName(), "Carol");
  // Only one entry is taken as self. A second one with the same number stays among the others, so
  // a shared number does not make a participant vanish.
  EXPECT_EQ(all[2]->getName(), "Also me");
}

TEST_F(CallSnapshots, AMarkedSelfEntryIsTheLocalUser) {
  fakestack::CallRecord record = callRecord(3, CONNECTED);
  record.conference = true;
  record.maxParticipants = 4;
  record.roster = {{"a", "Carol", "5002", "", 3}, {"b", "Me", "4001", "", 3}};
  // With a marked self entry the id decides, so "b" is left out of the other participants and only
  // Carol remains.
  record.selfParticipant = "b";
  // Host and self name the same entry, which is what makes the local user the conference host.
  record.hostParticipant = "b";
  std::shared_ptr<CC_CallInfo> info = snapshotOf(record);
  EXPECT_EQ(info->getOtherParticipants().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<softphone::CC_TOVAKCallInfo>(info)->isConferenceHost());
  // A conference that announces no room has no participants at all.
  record.maxParticipants = 0;
  EXPECT_TRUE(snapshotOf(record)->getAllParticipants().empty());
}

TEST_F(CallSnapshots, WithoutAStackReferenceTheDefaultsAnswer) {
  // The null first argument takes away the stack reference, so each getter below has to answer
  // from its own default or from the call data given here. The call data is filled by position, so
  // the order of its arguments matters.
  std::shared_ptr<CC_CallInfoData> data = std::make_shared<CC_CallInfoData>(
      nullptr, CC_CallMediaData(),
      CC_TOVAKCallData(CC_CallStateEnum::RingOut, CC_SDP_DIRECTION_INACTIVE, false, false, false, false, false, false,
                       "", "", 0x10001, 0, 0, false, false));
  std::shared_ptr<CC_CallInfo> info = service->wrapCallInfo(data);
  EXPECT_EQ(info->getRingerMode(), 1);
  EXPECT_EQ(info->getOnhookReason(), 5);
  EXPECT_EQ(info->getCallAttr(), -1);
  EXPECT_EQ(info->getMaxParticipants(), -1);
  EXPECT_EQ(info->getCallType(), CC_CALL_TYPE_NONE);
  EXPECT_EQ(info->getCalledPartyName(), "");
  EXPECT_FALSE(info->getline());
  // The cast allows the comparison with -1 whatever the signedness of the getter's return type.
  EXPECT_EQ(static_cast<int32_t>(info->getCallDuration()), -1);
  EXPECT_EQ(info->getTxBandwidth(), -1);
  // RingOut without a reference: digits, transfer and windows; no end (the stack grants nothing).
  EXPECT_EQ(info->getCapabilitySet(),
            (Caps{CC_CallCapabilityEnum::canSendDigit, CC_CallCapabilityEnum::canDirectTransfer,
                  CC_CallCapabilityEnum::canAddRemoteWindow, CC_CallCapabilityEnum::canRemoveRemoteWindow,
                  CC_CallCapabilityEnum::canAddPreviewWindow, CC_CallCapabilityEnum::canRemovePreviewWindow}));
}

TEST_F(CallSnapshots, MediaStateAndRenegotiationFollowTheState) {
  // A call held by the far end does not report its media state as available, while one held
  // locally does.
  fakestack::CallRecord record = callRecord(1, REMHOLD);
  auto info = std::dynamic_pointer_cast<softphone::CC_TOVAKCallInfo>(snapshotOf(record));
  EXPECT_FALSE(info->isMediaStateAvailable());
  record.state = HOLD;
  EXPECT_TRUE(snapshotOf(record)->isMediaStateAvailable());
  // The flag is set once on the call and both snapshots below see it, but it shows only while
  // connected: HOLD hides it without clearing it, and CONNECTED brings it out again.
  service->wrapCall(record.handle)->setRenegotiatingMedia(true);
  EXPECT_FALSE(snapshotOf(record)->isNegotiatingMedia());
  record.state = CONNECTED;
  EXPECT_TRUE(snapshotOf(record)->isNegotiatingMedia());
}

TEST_F(CallSnapshots, ReferencesAreHeldByTheSnapshotAndGivenBack) {
  std::shared_ptr<CC_CallInfo> info = snapshotOf(callRecord(1, CONNECTED));
  const int held = stack().liveSnapshots();
  EXPECT_GT(held, 0);
  info.reset();
  // The recorder is emptied before counting so that nothing it collected can keep a snapshot
  // alive. The check asks only for fewer live snapshots, not for none, since other holders may
  // remain.
  recorder.clear();
  EXPECT_LT(stack().liveSnapshots(), held);
}

// ---- capabilities ----

struct CapabilityCase {
  const char* name;
  cc_call_state_t state;
  std::set<int> stack;  // ccapi_call_capability_e the stack grants
  // The cases fill these nine flags by position, so a flag added or moved here changes the meaning
  // of each row of the table.
  bool preservation, bocq, voicemail, video, bfcp, localSharing, audioMuted, videoMuted, conferenceRemove;
  cc_sdp_direction_t direction;
  Caps expected;
};

class Capabilities : public CallSnapshots {
 protected:
  // The record goes straight into the stack without being delivered, and the state and flags are
  // put on the call by hand, so each input of the capability set is under the test's control.
  // Voicemail is the exception: the caller must have applied a configuration first.
  Caps generate(const CapabilityCase& c) {
    fakestack::CallRecord record = callRecord(1, c.state);
    record.capabilities = c.stack;
    record.videoDirection = c.direction;
    record.audioMuted = c.audioMuted;
    record.videoMuted = c.videoMuted;
    // The right to remove participants is tested together with the conference flag, so one column
    // of the table switches both.
    if (c.conferenceRemove) {
      record.conference = true;
      record.mayRemoveParticipants = true;
    }
    stack().setCall(record);
    std::shared_ptr<TOVAKCall> call = service->wrapCall(record.handle);
    CC_CallStateEnum::CC_CallState state = CC_CallStateEnum::Initial;
    Service::translateCallState(c.state, state);
    call->setCallState(state);
    call->setPreservationMode(c.preservation);
    call->setBfcpNegotiated(c.bfcp);
    call->setLocalSharing(c.localSharing);
    // These two belong to the service and outlive the case, so they are written every time, also
    // when false. Otherwise one row would leak into the next.
    service->setBocq(c.bocq);
    service->storeIsVideoEnabledValue(c.video);
    return call->getCallInfo()->getCapabilitySet();
  }
};

const Caps kWindows{CC_CallCapabilityEnum::canAddRemoteWindow, CC_CallCapabilityEnum::canRemoveRemoteWindow,
                    CC_CallCapabilityEnum::canAddPreviewWindow, CC_CallCapabilityEnum::canRemovePreviewWindow};

// The set is taken by value, so the shared kWindows stays unchanged when a row adds to it.
Caps with(Caps caps, const Caps& more) {
  caps.insert(more.begin(), more.end());
  return caps;
}

TEST_F(Capabilities, ByStateAndFlags) {
  using C = CC_CallCapabilityEnum;
  // A grant from the stack is not enough by itself: the ringing-in rows receive the end-call grant
  // and still expect no canEndCall.
  const std::set<int> all = {CCAPI_CALL_CAP_NEWCALL, CCAPI_CALL_CAP_ANSWER, CCAPI_CALL_CAP_ENDCALL,
                             CCAPI_CALL_CAP_HOLD,    CCAPI_CALL_CAP_BACKSPACE, CCAPI_CALL_CAP_MOBILITY};
  // Both mutes are on in the rows that use this set, hence the unmute capabilities. The
  // receive-only row, with nothing muted, expects canMuteAudio instead.
  const Caps fullConnected =
      with(kWindows, {C::canHold, C::canEndCall, C::canSendDigit, C::canCallPark, C::canDirectedCallPark,
                      C::canDirectTransfer, C::canJoinAcrossLine, C::canUpdateVideoCapability, C::canUnmuteAudio,
                      C::canUnmuteVideo, C::canSetVolume, C::canRemoveConferenceParticipant, C::canAddShareWindow,
                      C::canRemoveShareWindow, C::canReleaseShare, C::canSendToMobile});
  // Bocq mode and preservation each take a different part away from the full connected set. Both
  // lose park, transfer, join, video update and participant removal. Bocq keeps hold but loses the
  // move to the mobile, and preservation does the reverse. While ringing in, Bocq removes only the
  // divert, but preservation leaves nothing.
  const CapabilityCase cases[] = {
      {"connected, everything", CONNECTED, all, false, false, true, true, true, true, true, true, true,
       CC_SDP_DIRECTION_SENDRECV, fullConnected},
      {"connected in Bocq mode", CONNECTED, all, false, true, true, true, true, true, true, true, true,
       CC_SDP_DIRECTION_SENDRECV,
       with(kWindows, {C::canHold, C::canEndCall, C::canSendDigit, C::canUnmuteAudio, C::canUnmuteVideo,
                       C::canSetVolume, C::canAddShareWindow, C::canRemoveShareWindow, C::canReleaseShare})},
      {"connected in preservation", CONNECTED, all, true, false, true, true, true, true, true, true, true,
       CC_SDP_DIRECTION_SENDRECV,
       with(kWindows, {C::canEndCall, C::canSendToMobile, C::canSendDigit, C::canSetVolume, C::canUnmuteAudio,
                       C::canUnmuteVideo, C::canAddShareWindow, C::canRemoveShareWindow, C::canReleaseShare})},
      {"connected, receive-only video", CONNECTED, {}, false, false, false, false, false, false, false, false, false,
       CC_SDP_DIRECTION_RECVONLY,
       {C::canSendDigit, C::canSetVolume, C::canMuteAudio, C::canDirectTransfer, C::canJoinAcrossLine,
        C::canCallPark, C::canDirectedCallPark}},
      {"ringing in with voicemail", RINGIN, all, false, false, true, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {C::canAnswerCall, C::canImmediateDivert}},
      {"ringing in, Bocq", RINGIN, all, false, true, true, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {C::canAnswerCall}},
      {"ringing in, preservation", RINGIN, all, true, false, true, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {}},
      {"spoofed ring-out without the stack's end", SPOOF_RINGOUT, {}, false, false, false, false, false, false, false,
       false, false, CC_SDP_DIRECTION_INACTIVE, {C::canDirectTransfer, C::canEndCall}},
      {"waiting for digits", WAITINGFORDIGITS, {CCAPI_CALL_CAP_BACKSPACE}, false, false, false, false, false, false,
       false, false, false, CC_SDP_DIRECTION_INACTIVE, {C::canBackspace, C::canSendDigit, C::canEndCall}},
      {"held", HOLD, all, false, false, false, true, false, false, false, false, false, CC_SDP_DIRECTION_INACTIVE,
       with(kWindows, {C::canDirectTransfer, C::canJoinAcrossLine, C::canResume})},
      {"held by the far end", REMHOLD, all, false, false, false, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {C::canResume}},
      {"off hook", OFFHOOK, all, false, false, true, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {C::canOriginateCall, C::canDialVoicemail, C::canEndCall}},
      {"busy", BUSY, all, false, false, false, false, false, false, false, false, false, CC_SDP_DIRECTION_INACTIVE,
       {C::canEndCall}},
      {"park reverted", PARKREVERT, {}, false, false, false, false, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {C::canAnswerCall}},
      {"conference state", CONFERENCE, all, false, false, false, true, false, false, false, false, false,
       CC_SDP_DIRECTION_INACTIVE, {}},
      {"on hook", ONHOOK, all, false, false, false, true, false, false, false, false, false, CC_SDP_DIRECTION_INACTIVE,
       {}},
  };
  for (const CapabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Voicemail comes from the configuration: a pilot, or none.
    service->setConfig(deviceConfig(20000, 20999, 184, 136, c.voicemail ? "4999" : ""),
                       PhoneConfigStatusEnum::eFetchedConfig);
    // The settings must be applied before generate runs, because the voicemail pilot only takes
    // effect through them.
    ASSERT_TRUE(service->parseConfigAndApplySettings());
    // The second generate call serves the failure message and runs only when the comparison fails.
    EXPECT_EQ(generate(c), c.expected) << CC_CallCapabilityEnum::toString(generate(c));
  }
}

TEST_F(Capabilities, AnApplicationCallOffersOriginateInAnyState) {
  // A handle of its own keeps the new call apart from others on the line. No record is delivered
  // for it, so its capabilities come from having been created by the application.
  stack().setNextCallHandle(fakestack::handleOf(1, 7));
  std::shared_ptr<CC_Call> made = service->getActiveDevice()->createCall();
  ASSERT_TRUE(made);
  const Caps caps = made->getCallInfo()->getCapabilitySet();
  EXPECT_EQ(caps, (Caps{CC_CallCapabilityEnum::canOriginateCall, CC_CallCapabilityEnum::canDialVoicemail}));
}

TEST_F(Capabilities, AVoicemailCallNeverOffersVideo) {
  stack().setNextCallHandle(fakestack::handleOf(1, 7));
  std::shared_ptr<TOVAKCall> made = std::dynamic_pointer_cast<TOVAKCall>(service->getActiveDevice()->createCall());
  ASSERT_TRUE(made->dialVoicemail());
  // Call 7 matches the handle reserved above, so the delivery reaches the call that dialled
  // voicemail. With video enabled, a connected two-way call would otherwise offer both
  // capabilities checked below.
  fakestack::CallRecord record = callRecord(7, CONNECTED);
  record.videoDirection = CC_SDP_DIRECTION_SENDRECV;
  deliverCall(record);
  const Caps caps = made->getCallInfo()->getCapabilitySet();
  EXPECT_EQ(caps.count(CC_CallCapabilityEnum::canAddRemoteWindow), 0u);
  EXPECT_EQ(caps.count(CC_CallCapabilityEnum::canUpdateVideoCapability), 0u);
}

}  // namespace
}  // namespace sptest
