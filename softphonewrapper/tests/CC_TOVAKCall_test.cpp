// The softphone call: each request becomes one stack request, video directions are admitted
// or refused, digits play locally and go to the stack, the order of the two calls of a transfer
// or join follows their states, and a released call refuses everything. Call media against
// separate audio and video terminations: mute, volume, share windows, stream states and the
// receive bandwidth, with what each asks of the terminations and the stack when they refuse.

#include <gmock/gmock.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/YoxaParser.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "media/src/media/contract/CC_CallStreamInfo.h"
#include "media/src/media/model/WindowRegistry.h"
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
    // Start-up and delivery may have made requests of their own. Clearing them last lets tests
    // compare the whole request list.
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
  // Nothing has been delivered for call 2, yet wrapCall gives a call that the two completing
  // requests accept. That differs from a released target, which a transfer refuses.
  const auto other = [this] { return service->wrapCall(fakestack::handleOf(1, 2)); };
  // All rows run on the same call without a reset between them. That works because a request such
  // as endCall only asks the stack: the call is released when a record with ONHOOK arrives, so the
  // rows after "end" still reach the stack. The last two rows negate the result, so true there
  // means that the call refused.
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
    // An empty string starts with the terminating zero, so such a row leaves the expected list
    // empty.
    if (*r.expected) expected.push_back(r.expected);
    // Comparing the complete list also catches a second, unwanted request.
    EXPECT_EQ(stack().requests(), expected);
  }
}

TEST_F(CallRequests, AStackRefusalIsFalse) {
  // The fake stack answers hold with -1, and the call must turn that into false instead of
  // reporting the request as done.
  stack().setResult("Call_hold", -1);
  EXPECT_FALSE(call->hold(CC_HOLD_REASON_NONE));
}

TEST_F(CallRequests, VideoDirectionsAreAdmittedByRule) {
  // SENDONLY is never offered.
  EXPECT_FALSE(call->answerCall(CC_SDP_DIRECTION_SENDONLY));
  // The direction is checked before the stack is asked, so a refused answer leaves no request
  // behind.
  EXPECT_TRUE(stack().requests().empty());
  // INACTIVE passes unless video and BFCP are both enabled.
  EXPECT_TRUE(call->resume(CC_SDP_DIRECTION_INACTIVE));
  // An admitted direction is also kept on the call, where later steps and the capability set can
  // read it.
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
  // A transfer start does not keep its direction.
  EXPECT_TRUE(call->transferStart(CC_SDP_DIRECTION_SENDRECV));
  // The transfer was started with SENDRECV, but the call still holds INACTIVE from the resume
  // before it.
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
  EXPECT_TRUE(call->conferenceStart(CC_SDP_DIRECTION_SENDRECV));
  // A conference start, unlike a transfer start, does replace the kept direction.
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_SENDRECV);
  // No preference is no escalation.
  stack().clearRequests();
  EXPECT_FALSE(call->updateVideoCapability(CC_SDP_DIRECTION_NO_PREFERENCE));
  EXPECT_TRUE(stack().requests().empty());
  // A refused update must leave the kept direction alone, so SENDRECV from the conference start is
  // still there.
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_SENDRECV);
}

TEST_F(CallRequests, OriginateTranslatesCachesAndCallsVoicemailWithoutVideo) {
  EXPECT_FALSE(call->originateCall(CC_SDP_DIRECTION_SENDONLY, "5000"));
  // The refusal comes before the number is stored. Keeping the number would let later snapshots
  // show a called party that was never dialled.
  EXPECT_TRUE(call->getCallData().dialledNumber.empty());
  EXPECT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "5000"));
  EXPECT_TRUE(stack().requested("Call_originateCall(0x10001, CC_SDP_DIRECTION_SENDRECV, 5000)"));
  EXPECT_EQ(call->getCallData().enteredNumber, "5000");
  stack().clearRequests();
  EXPECT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "4999"));  // the voicemail pilot
  // The caller asked for SENDRECV, but the pilot number turns the direction into INACTIVE, both in
  // the request and in the call data checked next.
  EXPECT_TRUE(stack().requested("Call_originateCall(0x10001, CC_SDP_DIRECTION_INACTIVE, 4999)"));
  EXPECT_EQ(call->getCallData().videoDirection, CC_SDP_DIRECTION_INACTIVE);
}

// The call asked to transfer, 0x10001, is itself connected in each case. Only the state of the
// other call decides the order of the two handles.
TEST_F(CallRequests, TheTargetOfATransferGoesFirstWhileItRingsOrTalks) {
  struct Order {
    cc_call_state_t other;
    const char* expected;
  };
  // With the other call ringing out or connected, its handle 0x10002 comes first. With the other
  // call on hold, the call that was asked, 0x10001, comes first.
  const Order cases[] = {
      {RINGOUT, "Call_directTransfer(0x10002, 0x10001)"},
      {SPOOF_RINGOUT, "Call_directTransfer(0x10002, 0x10001)"},
      {CONNECTED, "Call_directTransfer(0x10002, 0x10001)"},
      {HOLD, "Call_directTransfer(0x10001, 0x10002)"},
  };
  for (const Order& c : cases) {
    SCOPED_TRACE(c.other);
    // The same second call is taken through the four states, so each delivery replaces the state
    // of the previous case. Requests are cleared afterwards to leave only the transfer.
    deliverCall(callRecord(2, c.other));
    stack().clearRequests();
    EXPECT_TRUE(call->directTransfer(service->wrapCall(fakestack::handleOf(1, 2))));
    EXPECT_EQ(stack().requests(), std::vector<std::string>{c.expected});
  }
}

// The connected call leads the request no matter which of the two was asked, so both directions
// below give the identical request with 0x10001 in front.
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
  // The pointer is taken while the call is alive. It outlives the release on the next line, which
  // is how a caller can end up passing a dead target.
  std::shared_ptr<TOVAKCall> other = service->wrapCall(fakestack::handleOf(1, 2));
  deliverCall(callRecord(2, ONHOOK));  // released
  stack().clearRequests();
  // The refusal is decided without the stack: the only request in the final check belongs to the
  // conference.
  EXPECT_FALSE(call->transferComplete(other, CC_SDP_DIRECTION_SENDRECV));
  // A conference still asks the stack.
  EXPECT_TRUE(call->conferenceComplete(other, CC_SDP_DIRECTION_SENDRECV));
  EXPECT_EQ(stack().requests(),
            std::vector<std::string>{"Call_conferenceComplete(0x10001, 0x10002, CC_SDP_DIRECTION_SENDRECV)"});
}

TEST_F(CallRequests, ParticipantsAreRemovedOnlyFromConferencesThatAllowIt) {
  // A null participant is refused rather than dereferenced.
  EXPECT_FALSE(call->removeConferenceParticipant(nullptr));
  fakestack::CallRecord record = callRecord(1, CONNECTED);
  record.conference = true;
  record.maxParticipants = 4;
  record.roster = {{"leg-a", "Alice", "4001", "", 3}, {"leg-b", "Bob", "4002", "", 3}};
  // Naming the self entry leaves Bob as the single other participant, and so as the one to remove.
  record.selfParticipant = "leg-a";
  deliverCall(record);
  std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
  std::vector<std::shared_ptr<CC_ParticipantInfo>> others = info->getOtherParticipants();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_FALSE(call->removeConferenceParticipant(others[0]));  // no right to remove
  record.mayRemoveParticipants = true;
  // The record is changed in the stack but not delivered. The right to remove is therefore read
  // from the stack when the removal is asked for, not from the older snapshot that the participant
  // came from.
  stack().setCall(record);
  stack().clearRequests();
  // The participant still works after its snapshot is gone.
  info.reset();
  EXPECT_TRUE(call->removeConferenceParticipant(others[0]));
  // The participant is addressed by its roster id, not by its name or number.
  EXPECT_EQ(stack().requests(), std::vector<std::string>{"Call_removeConfParticipant(0x10001, leg-b)"});
  record.conference = false;
  stack().setCall(record);
  // The right to remove is still set here. Losing the conference is enough to have the removal
  // refused.
  EXPECT_FALSE(call->removeConferenceParticipant(others[0]));
}

TEST_F(CallRequests, VoicemailNeedsTheCapability) {
  EXPECT_FALSE(call->dialVoicemail());  // a connected call has no canDialVoicemail
  // Call 5 keeps the new call apart from the connected call 1 of the fixture. The new call has not
  // been originated yet, so it offers canDialVoicemail.
  stack().setNextCallHandle(fakestack::handleOf(1, 5));
  std::shared_ptr<CC_Call> made = service->getActiveDevice()->createCall();
  std::shared_ptr<TOVAKCall> fresh = std::dynamic_pointer_cast<TOVAKCall>(made);
  ASSERT_TRUE(fresh);
  stack().clearRequests();
  EXPECT_TRUE(fresh->dialVoicemail());
  EXPECT_EQ(stack().count("Call_dialVoicemail("), 1);
  // The mark stays on the call after the request, so later decisions such as withholding video can
  // depend on it.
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
  // The test keeps its own pointer to the call across the release. Everything that needs the
  // service must then refuse, without reaching the stack.
  deliverCall(callRecord(1, ONHOOK));
  stack().clearRequests();
  EXPECT_FALSE(call->endCall());
  EXPECT_FALSE(call->answerCall(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_FALSE(call->muteAudio());
  EXPECT_FALSE(call->hasCapability(CC_CallCapabilityEnum::canEndCall));
  // A released call has no snapshot to give, so callers must be ready for a null pointer.
  EXPECT_FALSE(call->getCallInfo());
  // The text is still available because it is built from the handle, which the call keeps.
  EXPECT_EQ(call->toString(), "0x10001");
  EXPECT_TRUE(stack().requests().empty());
}

TEST(CallRecord, ToStringAndTimesAreStampedOnce) {
  // The call is built without a service, which is enough for the handle text and the time stamps.
  // The handle 1 is padded to five hexadecimal digits.
  TOVAKCall one(1);
  EXPECT_EQ(one.toString(), "0x00001");
  one.initStartTime();
  const int32_t first = one.getCallData().startTime;
  // The second stamp must not replace the first, since a later start would shorten the duration
  // counted from it.
  one.initStartTime();
  EXPECT_EQ(one.getCallData().startTime, first);
  EXPECT_EQ(one.getCallData().callState, CC_CallStateEnum::Initial);
}

// ---- digits and media ----

class CallMedia : public ServiceTest {
 protected:
  // A single mock plays both terminations, which is enough where a test does not ask which of them
  // was called. The defaults are set before startService, so they already hold when the service
  // first asks the provider.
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
    // The service was given a pointer to the provider, and the mocks are members of this class,
    // destroyed before the members of the base. Destroying the service first ensures that it never
    // outlives them.
    destroyService();
    ServiceTest::TearDown();
  }
  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> terminations;
  std::shared_ptr<TOVAKCall> call;
};

TEST_F(CallMedia, DigitsPlayOnTheAudioStreamAndGoToTheStack) {
  void* handle = call->getCallHandle();
  // The group 0x10001 and the stream 7 given here are what the termination calls below must name.
  service->onMediaBindingAddStream(handle, 0x10001, 7, Audio, 20000);
  struct Digit {
    char key;
    DTMF::Digit played;
  };
  // Besides the ordinary keys, the table expects the letter x to play as DTMF_FLASH, while the
  // stack still receives the character itself.
  const Digit digits[] = {{'0', DTMF::DTMF_0}, {'9', DTMF::DTMF_9}, {'*', DTMF::DTMF_STAR},
                          {'#', DTMF::DTMF_POUND}, {'A', DTMF::DTMF_A}, {'D', DTMF::DTMF_D},
                          {'x', DTMF::DTMF_FLASH}};
  for (const Digit& d : digits) {
    SCOPED_TRACE(d.key);
    // Local playing is made to fail on purpose. The digit must still go to the stack, and
    // sendDigit must still report success.
    EXPECT_CALL(terminations, sendDtmf(0x10001, 7, d.played)).WillOnce(Return(false));
    stack().clearRequests();
    EXPECT_TRUE(call->sendDigit(static_cast<cc_digit_t>(d.key)));
    EXPECT_EQ(stack().requests(), std::vector<std::string>{std::string("Call_sendDigit(0x10001, ") + d.key + ")"});
  }
}

TEST_F(CallMedia, WithoutAnAudioStreamOnlyTheStackGetsTheDigit) {
  // No stream has been added in this test, so nothing can be played locally. The digit counts as
  // sent because the stack took it.
  EXPECT_CALL(terminations, sendDtmf(_, _, _)).Times(0);
  EXPECT_TRUE(call->sendDigit(KEY_POUND));
  EXPECT_EQ(stack().count("Call_sendDigit("), 1);
}

TEST_F(CallMedia, MuteAndVolumeReachTheStreamsAndTheObservers) {
  void* handle = call->getCallHandle();
  service->onMediaBindingAddStream(handle, 0x10001, 7, Audio, 20000);
  // No volume has been set yet, so the snapshot shows the 42 that the fixture's termination gives
  // as its default.
  EXPECT_EQ(call->getCallInfo()->getVolume(), 42);  // the termination's default
  EXPECT_CALL(terminations, setMute(0x10001, 7, true)).WillOnce(Return(true));
  // Adding the stream may already have raised events. They are dropped so that the next check sees
  // only the one from the mute.
  recorder.clear();
  EXPECT_TRUE(call->muteAudio());
  EXPECT_TRUE(stack().requested("Call_storeAudioMute(0x10001, 1)"));
  EXPECT_EQ(recorder.callEventNames(), (std::vector<std::string>{"evInfoChanged"}));
  EXPECT_CALL(terminations, setVolume(0x10001, 7, 80)).WillOnce(Return(true));
  EXPECT_TRUE(call->setVolume(80));
  // A new snapshot is taken, since the volume has to be read from the call after the change.
  EXPECT_EQ(call->getCallInfo()->getVolume(), 80);
  // A video mute without a video stream changes nothing the far end sees.
  EXPECT_FALSE(call->muteVideo());
}

// ---- call media against separate audio and video terminations ----

namespace media_ops {

using nuv::ecc::MediaState;
using nuv::ecc::MediaError;

// The group number differs from the stream ids 1 to 4, so mixed-up arguments show in the logged
// text.
constexpr int kGroup = 7;
// Stream ids of the calls below: two audio streams, the main video, the presentation.
constexpr int kAudio1 = 1, kAudio2 = 4, kVideo = 2, kShare = 3;

struct StreamSpec {
  int id;
  StreamType type;
};
// Streams are added in this order. The second audio stream comes last, after the two video ones,
// to show that audio operations reach both and not just the first.
const std::vector<StreamSpec> kAllStreams = {
    {kAudio1, Audio}, {kVideo, Video}, {kShare, Presentation}, {kAudio2, Audio}};

// Observers and windows are small numbers dressed up as pointers. They are only passed on,
// compared and printed as "o12" or "w1", and must never be dereferenced.
VideoRenderObserver* observerNo(uintptr_t n) { return reinterpret_cast<VideoRenderObserver*>(n); }
void* windowNo(uintptr_t n) { return reinterpret_cast<void*>(n); }

/// Each operation's calls on the terminations are logged as text ("audio.setMute(7, 1, 1)");
/// a stream in `refusing` answers false, every other true.
class CallMediaOps : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The flags are read on every call, not just once, so a test can let a call get its streams
    // first and take the termination away afterwards.
    ON_CALL(provider, getAudioTermination()).WillByDefault([this] { return noAudio ? nullptr : &audio; });
    ON_CALL(provider, getVideoTermination()).WillByDefault([this] { return noVideo ? nullptr : &video; });
    // The 50 is what a call's volume shows until a setVolume succeeds.
    ON_CALL(audio, getDefaultVolume()).WillByDefault(Return(50));
    logTerminationCalls(audio, "audio");
    logTerminationCalls(video, "video");
    startService(deviceConfig(), &provider);
  }
  void TearDown() override {
    destroyService();
    ServiceTest::TearDown();
  }

  // The name is copied into each lambda, because the lambdas run long after this function has
  // returned. Audio and video get separate names so that the log shows which termination was
  // asked.
  void logTerminationCalls(NiceMock<fakes::MockTerminations>& termination, const std::string& name) {
    ON_CALL(termination, setMute(_, _, _)).WillByDefault([this, name](int group, int stream, bool mute) {
      return logged(name + ".setMute(" + std::to_string(group) + ", " + std::to_string(stream) + ", " +
                        std::to_string(mute ? 1 : 0) + ")",
                    stream);
    });
    ON_CALL(termination, setVolume(_, _, _)).WillByDefault([this, name](int group, int stream, int level) {
      return logged(name + ".setVolume(" + std::to_string(group) + ", " + std::to_string(stream) + ", " +
                        std::to_string(level) + ")",
                    stream);
    });
    ON_CALL(termination, addRemoteWindow(_, _, _, _))
        .WillByDefault([this, name](int group, int stream, void* window, VideoRenderObserver* observer) {
          return logged(name + ".addRemoteWindow(" + std::to_string(group) + ", " + std::to_string(stream) + ", w" +
                            std::to_string(reinterpret_cast<uintptr_t>(window)) + ", o" +
                            std::to_string(reinterpret_cast<uintptr_t>(observer)) + ")",
                        stream);
        });
    ON_CALL(termination, removeRemoteWindow(_, _, _)).WillByDefault([this, name](int group, int stream, void* window) {
      return logged(name + ".removeRemoteWindow(" + std::to_string(group) + ", " + std::to_string(stream) + ", w" +
                        std::to_string(reinterpret_cast<uintptr_t>(window)) + ")",
                    stream);
    });
    // This call concerns the whole group and carries no stream. It passes 0, which is not an id of
    // any stream used here, so a refusing stream never affects it.
    ON_CALL(termination, setStartingRxBandwidth(_, _)).WillByDefault([this, name](int group, int kbps) {
      return logged(name + ".setStartingRxBandwidth(" + std::to_string(group) + ", " + std::to_string(kbps) + ")", 0);
    });
  }
  // The text is logged before the answer is decided, so attempts that are refused appear in the
  // log too. The lock allows calls from more than one thread.
  bool logged(const std::string& text, int stream) {
    std::lock_guard<std::mutex> lock(logMutex);
    log.push_back(text);
    return refusing.count(stream) == 0;
  }
  // Swapping hands over the entries and empties the log in one step under the lock, so each case
  // starts from nothing.
  std::vector<std::string> takeLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  /// A fresh connected call (its own call id) with the given streams, every log cleared.
  std::shared_ptr<TOVAKCall> newCall(const std::vector<StreamSpec>& streams,
                                     cc_sdp_direction_t direction = CC_SDP_DIRECTION_SENDRECV,
                                     cc_call_state_t state = CONNECTED) {
    // Each call gets the next id, the first being 1, so events filtered by call cannot come from
    // an earlier case.
    fakestack::CallRecord record = callRecord(++lastCallId, state);
    record.videoDirection = direction;
    deliverCall(record);
    std::shared_ptr<TOVAKCall> call = service->wrapCall(record.handle);
    // Ports are spread by stream id to keep them distinct: stream 3 gets 20000 + 2 * 3 = 20006.
    for (const StreamSpec& s : streams) call->onStreamAdded(kGroup, s.id, s.type, 20000 + 2 * s.id);
    // Adding a stream already makes termination calls, for instance to pass on the mute, so the
    // logs are cleared only after the streams are in place.
    takeLog();
    stack().clearRequests();
    recorder.clear();
    return call;
  }
  // The handle is a number carried in a pointer. It is printed with five hexadecimal digits to
  // match the text of the stack's request log; even a full 32-bit value takes only 10 characters
  // and the terminator, which fits.
  static std::string hex(const std::shared_ptr<TOVAKCall>& call) {
    char text[16];
    snprintf(text, sizeof(text), "0x%05x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(call->getCallHandle())));
    return text;
  }
  // Tests take this count before an operation and compare it afterwards, so notices from earlier
  // cases do not matter.
  size_t yoxaCount() { return stack().yoxaEvents().size(); }

  NiceMock<fakes::MockMediaProvider> provider;
  NiceMock<fakes::MockTerminations> audio;
  NiceMock<fakes::MockTerminations> video;
  bool noAudio = false;
  bool noVideo = false;
  // Holds the ids of the streams that answer false. Tests fill it after newCall, so that the setup
  // itself runs normally.
  std::set<int> refusing;
  std::mutex logMutex;
  std::vector<std::string> log;
  uint16_t lastCallId = 0;
};

TEST_F(CallMediaOps, MuteAsksTheTerminationsAndTheStackAndTellsWhenItWorked) {
  // The two audio operations must stay in front: the checks below use "up to kUnmuteAudio" to tell
  // audio from video.
  enum Op { kMuteAudio, kUnmuteAudio, kMuteVideo, kUnmuteVideo };
  // An operation succeeds when at least one stream takes the mute and the stack stores it, and
  // only success is announced. The record is less strict: it holds the wanted value even after a
  // refusal. The terminations are treated differently: without audio the mute still counts as done
  // and is stored, while without video it fails at once, with nothing recorded, stored or
  // announced.
  struct Case {
    const char* name;
    Op op;
    std::vector<StreamSpec> streams;
    std::set<int> refusing;
    bool noAudio, noVideo;
    int storeResult;  // what the stack answers when it stores the mute
    bool result;
    std::vector<std::string> terminationCalls;
    const char* stored;  // the stack request, "" for none
    bool announced;      // evInfoChanged and the services-interface notice
    bool recorded;       // the media record's mute afterwards
  } cases[] = {
      {"audio: every audio stream", kMuteAudio, kAllStreams, {}, false, false, 0, true,
       {"audio.setMute(7, 1, 1)", "audio.setMute(7, 4, 1)"}, "Call_storeAudioMute(%s, 1)", true, true},
      {"audio: one stream refuses, the other still mutes", kMuteAudio, kAllStreams, {kAudio1}, false, false, 0, true,
       {"audio.setMute(7, 1, 1)", "audio.setMute(7, 4, 1)"}, "Call_storeAudioMute(%s, 1)", true, true},
      {"audio: every stream refuses", kMuteAudio, kAllStreams, {kAudio1, kAudio2}, false, false, 0, false,
       {"audio.setMute(7, 1, 1)", "audio.setMute(7, 4, 1)"}, "Call_storeAudioMute(%s, 1)", false, true},
      {"audio: the stack refuses to store it", kMuteAudio, kAllStreams, {}, false, false, -1, false,
       {"audio.setMute(7, 1, 1)", "audio.setMute(7, 4, 1)"}, "Call_storeAudioMute(%s, 1)", false, true},
      {"audio: no audio termination counts as muted", kMuteAudio, kAllStreams, {}, true, false, 0, true, {},
       "Call_storeAudioMute(%s, 1)", true, true},
      {"audio: no audio stream yet", kMuteAudio, {{kVideo, Video}}, {}, false, false, 0, false, {},
       "Call_storeAudioMute(%s, 1)", false, true},
      {"audio: unmute", kUnmuteAudio, kAllStreams, {}, false, false, 0, true,
       {"audio.setMute(7, 1, 0)", "audio.setMute(7, 4, 0)"}, "Call_storeAudioMute(%s, 0)", true, false},
      {"video: the main video only, never the presentation", kMuteVideo, kAllStreams, {}, false, false, 0, true,
       {"video.setMute(7, 2, 1)"}, "Call_storeVideoMute(%s, 1)", true, true},
      {"video: the stream refuses", kMuteVideo, kAllStreams, {kVideo}, false, false, 0, false,
       {"video.setMute(7, 2, 1)"}, "Call_storeVideoMute(%s, 1)", false, true},
      {"video: the stack refuses to store it", kMuteVideo, kAllStreams, {}, false, false, -1, false,
       {"video.setMute(7, 2, 1)"}, "Call_storeVideoMute(%s, 1)", false, true},
      {"video: no video stream, yet recorded and stored", kMuteVideo, {{kAudio1, Audio}}, {}, false, false, 0, false,
       {}, "Call_storeVideoMute(%s, 1)", false, true},
      {"video: no video termination records nothing", kMuteVideo, kAllStreams, {}, false, true, 0, false, {}, "",
       false, false},
      {"video: unmute", kUnmuteVideo, kAllStreams, {}, false, false, 0, true, {"video.setMute(7, 2, 0)"},
       "Call_storeVideoMute(%s, 0)", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leftovers of the previous case are removed before newCall, so that its streams are added
    // with both terminations present and willing.
    noAudio = noVideo = false;
    refusing.clear();
    std::shared_ptr<TOVAKCall> call = newCall(c.streams);
    // The failures are switched on only now, so they hit the operation under test and not the
    // setup.
    noAudio = c.noAudio;
    noVideo = c.noVideo;
    refusing = c.refusing;
    // Only the store request that belongs to the operation gets the case's answer.
    stack().setResult(c.op <= kUnmuteAudio ? "Call_storeAudioMute" : "Call_storeVideoMute", c.storeResult);
    const size_t notices = yoxaCount();
    bool result = false;
    switch (c.op) {
      case kMuteAudio: result = call->muteAudio(); break;
      case kUnmuteAudio: result = call->unmuteAudio(); break;
      case kMuteVideo: result = call->muteVideo(); break;
      case kUnmuteVideo: result = call->unmuteVideo(); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(takeLog(), c.terminationCalls);
    std::vector<std::string> stored;
    if (*c.stored) {
      char text[64];
      // The expected text holds one %s for the handle, since each case has a call, and so a
      // handle, of its own.
      snprintf(text, sizeof(text), c.stored, hex(call).c_str());
      stored.push_back(text);
    }
    // The notice passes through the stack as well, so it appears in the same request list. It
    // comes after the store, because a mute is announced only once the stack has accepted it.
    if (c.announced) stored.push_back("Yoxa_event(0, 0, 1234, 0)");
    EXPECT_EQ(stack().requests(), stored);
    EXPECT_EQ(recorder.callEventNames(call), c.announced ? std::vector<std::string>{"evInfoChanged"}
                                                         : std::vector<std::string>{});
    const std::vector<fakestack::YoxaRecord> sent = stack().yoxaEvents();
    // Stopping here on a wrong count also protects the next step, which reads the last notice.
    ASSERT_EQ(sent.size() - notices, c.announced ? 1u : 0u);
    if (c.announced) {
      // The request text looks the same for audio and video, so the notice is decoded to see that
      // it names the right kind of mute.
      EXPECT_EQ(yoxa::YoxaParser::decodeYoxaEvent(sent.back().xml).type,
                c.op <= kUnmuteAudio ? yoxa::AUDIO_MUTE : yoxa::VIDEO_MUTE);
    }
    const bool recorded = c.op <= kUnmuteAudio ? call->getMediaInfo().getAudioMute() : call->getMediaInfo().getVideoMute();
    EXPECT_EQ(recorded, c.recorded);
    // The fake keeps an answer until it is replaced, so both are put back to success before the
    // next case.
    stack().setResult("Call_storeAudioMute", 0);
    stack().setResult("Call_storeVideoMute", 0);
  }
}

TEST_F(CallMediaOps, VolumeGoesToEveryAudioStreamAndIsRecordedWhenOneTakesIt) {
  // One willing stream is enough for success, and only then is the level recorded; otherwise the
  // record stays at 50. A level of 0 is a real value and not treated as unset. A missing audio
  // termination is a failure here, although the same situation counts as success for a mute.
  struct Case {
    const char* name;
    std::vector<StreamSpec> streams;
    std::set<int> refusing;
    bool noAudio;
    int level;
    bool result;
    std::vector<std::string> terminationCalls;
    int recorded;  // the media record's volume afterwards (50: the termination's default)
  } cases[] = {
      {"both audio streams", kAllStreams, {}, false, 80, true, {"audio.setVolume(7, 1, 80)", "audio.setVolume(7, 4, 80)"}, 80},
      {"one refuses", kAllStreams, {kAudio2}, false, 80, true, {"audio.setVolume(7, 1, 80)", "audio.setVolume(7, 4, 80)"}, 80},
      {"both refuse", kAllStreams, {kAudio1, kAudio2}, false, 80, false,
       {"audio.setVolume(7, 1, 80)", "audio.setVolume(7, 4, 80)"}, 50},
      {"the level passes unchanged", {{kAudio1, Audio}}, {}, false, 0, true, {"audio.setVolume(7, 1, 0)"}, 0},
      {"no audio stream", {{kVideo, Video}, {kShare, Presentation}}, {}, false, 80, false, {}, 50},
      {"no audio termination", kAllStreams, {}, true, 80, false, {}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    noAudio = false;
    refusing.clear();
    std::shared_ptr<TOVAKCall> call = newCall(c.streams);
    // The termination is removed after the streams were added, so the failing row has audio
    // streams and still gets no termination call.
    noAudio = c.noAudio;
    refusing = c.refusing;
    EXPECT_EQ(call->setVolume(c.level), c.result);
    EXPECT_EQ(takeLog(), c.terminationCalls);
    EXPECT_EQ(call->getMediaInfo().getVolume(), c.recorded);
    EXPECT_EQ(recorder.callEventNames(call),
              c.result ? std::vector<std::string>{"evInfoChanged"} : std::vector<std::string>{});
    // The volume is a local matter: the stack is not asked, whatever the result.
    EXPECT_TRUE(stack().requests().empty());
  }
}

TEST_F(CallMediaOps, ShareWindowsAreRememberedAndAttachedToThePresentation) {
  // The call starts without a presentation stream, so the first windows have nothing to be
  // attached to.
  std::shared_ptr<TOVAKCall> call = newCall({{kAudio1, Audio}, {kVideo, Video}});
  // The steps form one sequence on a single call. Each depends on the map left by the steps before
  // it, so they cannot be reordered or run alone.
  struct Step {
    const char* name;
    std::function<bool()> run;
    bool result;
    std::vector<std::string> terminationCalls;
    WindowRegistry::Windows windows;  // the share-window map afterwards
  };
  // Three kinds of failure must be told apart. Without a presentation stream the window is
  // remembered and the result is true. A refusing stream gives false, but the window stays in the
  // map. Without a video termination the result is false and the map is untouched. The replaced
  // observer also matters later: when the stream arrives, window 1 is attached with observer 12,
  // not 11, and the main video stream gets no share window.
  const std::vector<Step> steps = {
      {"before the presentation stream: remembered only", [&] { return call->addShareWindow(windowNo(1), observerNo(11)); },
       true, {}, {{windowNo(1), observerNo(11)}}},
      {"the same window again replaces its observer", [&] { return call->addShareWindow(windowNo(1), observerNo(12)); },
       true, {}, {{windowNo(1), observerNo(12)}}},
      {"removing an unknown window", [&] { return call->removeShareWindow(windowNo(9)); }, false, {},
       {{windowNo(1), observerNo(12)}}},
      {"the presentation stream takes the remembered windows",
       [&] {
         // The stream is added by hand in the middle of the sequence. The windows collected so far
         // must be attached without being added again.
         call->onStreamAdded(kGroup, kShare, Presentation, 20006);
         return true;
       },
       // (a new stream also takes the call's video mute)
       true, {"video.addRemoteWindow(7, 3, w1, o12)", "video.setMute(7, 3, 0)"}, {{windowNo(1), observerNo(12)}}},
      {"a refused window stays in the map",
       [&] {
         // Refusal is limited to this one step. The later removal of window 1 needs a willing
         // stream again.
         refusing = {kShare};
         const bool added = call->addShareWindow(windowNo(2), observerNo(21));
         refusing.clear();
         return added;
       },
       false, {"video.addRemoteWindow(7, 3, w2, o21)"}, {{windowNo(1), observerNo(12)}, {windowNo(2), observerNo(21)}}},
      {"removing detaches from the presentation", [&] { return call->removeShareWindow(windowNo(1)); }, true,
       {"video.removeRemoteWindow(7, 3, w1)"}, {{windowNo(2), observerNo(21)}}},
      {"without video termination nothing is added",
       [&] {
         noVideo = true;
         const bool added = call->addShareWindow(windowNo(3), observerNo(31));
         noVideo = false;
         return added;
       },
       false, {}, {{windowNo(2), observerNo(21)}}},
      {"nor removed",
       [&] {
         noVideo = true;
         const bool removed = call->removeShareWindow(windowNo(2));
         noVideo = false;
         return removed;
       },
       false, {}, {{windowNo(2), observerNo(21)}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.run(), s.result);
    EXPECT_EQ(takeLog(), s.terminationCalls);
    // The map is compared after each step, because a result of false does not tell whether the
    // window was kept.
    EXPECT_EQ(call->getMediaInfo().shareWindows().windows(), s.windows);
  }
  EXPECT_TRUE(stack().requests().empty());
}

TEST_F(CallMediaOps, AReleasedCallRefusesEveryMediaOperation) {
  std::shared_ptr<TOVAKCall> call = newCall({});
  // The record is fetched back through the handle and only its state is changed, so the release
  // concerns exactly this call. The handle is a pointer and has to pass through an integer type to
  // become the stack's number.
  fakestack::CallRecord record = stack().call(static_cast<cc_call_handle_t>(reinterpret_cast<uintptr_t>(call->getCallHandle())));
  record.state = ONHOOK;
  deliverCall(record);
  // The release may itself have caused calls and requests, which must not be taken for those of
  // the operations below.
  takeLog();
  stack().clearRequests();
  const std::pair<const char*, std::function<bool()>> operations[] = {
      {"muteAudio", [&] { return call->muteAudio(); }},
      {"unmuteAudio", [&] { return call->unmuteAudio(); }},
      {"muteVideo", [&] { return call->muteVideo(); }},
      {"unmuteVideo", [&] { return call->unmuteVideo(); }},
      {"setVolume", [&] { return call->setVolume(10); }},
      {"addShareWindow", [&] { return call->addShareWindow(windowNo(1), observerNo(1)); }},
      {"removeShareWindow", [&] { return call->removeShareWindow(windowNo(1)); }},
      {"requestShare", [&] { return call->requestShare(); }},
      {"releaseShare", [&] { return call->releaseShare(); }},
  };
  // The logs are checked once after the loop. As everything must stay silent, a single total check
  // covers all the operations.
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.first);
    EXPECT_FALSE(operation.second());
  }
  EXPECT_TRUE(takeLog().empty());
  EXPECT_TRUE(stack().requests().empty());
}

TEST_F(CallMediaOps, VideoStreamStatesDecideWhetherMediaIsRenegotiated) {
  using S = MediaState;
  // Only the directions in use count, and each of them must be STARTED. With SENDRECV a stopped
  // sender is enough to set the flag. With RECVONLY the sender is ignored: STOPPED for receiving
  // and STARTED for sending still gives true. Inactive, no preference and a held call never
  // renegotiate, even with both sides stopped.
  struct Case {
    const char* name;
    cc_sdp_direction_t direction;
    cc_call_state_t state;
    S::MediaStateType rx, tx;
    bool renegotiating;
  } cases[] = {
      {"both ways, both started", CC_SDP_DIRECTION_SENDRECV, CONNECTED, S::STARTED, S::STARTED, false},
      {"both ways, sending stopped", CC_SDP_DIRECTION_SENDRECV, CONNECTED, S::STARTED, S::STOPPED, true},
      {"both ways, receiving allocated", CC_SDP_DIRECTION_SENDRECV, CONNECTED, S::ALLOCATED, S::STARTED, true},
      {"receive only, receiving", CC_SDP_DIRECTION_RECVONLY, CONNECTED, S::STARTED, S::NONE, false},
      {"receive only, not receiving", CC_SDP_DIRECTION_RECVONLY, CONNECTED, S::STOPPED, S::STARTED, true},
      {"send only, sending", CC_SDP_DIRECTION_SENDONLY, CONNECTED, S::NONE, S::STARTED, false},
      {"send only, sending failed", CC_SDP_DIRECTION_SENDONLY, CONNECTED, S::STARTED, S::ERRORSTATE, true},
      {"inactive", CC_SDP_DIRECTION_INACTIVE, CONNECTED, S::NONE, S::NONE, false},
      {"no preference", CC_SDP_DIRECTION_NO_PREFERENCE, CONNECTED, S::STOPPED, S::STOPPED, false},
      {"held: never", CC_SDP_DIRECTION_SENDRECV, HOLD, S::STOPPED, S::STOPPED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<TOVAKCall> call = newCall(kAllStreams, c.direction, c.state);
    // The flag starts at the opposite of the expected value, so each case proves that the states
    // really set or cleared it.
    call->setRenegotiatingMedia(!c.renegotiating);
    // The two states arrive one after the other, so the flag may pass through another value in
    // between. Only the result after the second one is checked.
    call->onRxState(kGroup, kVideo, c.rx, MediaError::NONE);
    call->onTxState(kGroup, kVideo, c.tx, MediaError::NONE);
    EXPECT_EQ(call->getCallData().renegotiatingMedia, c.renegotiating);
    const CC_CallStreamInfo stream = call->getStreamInfoByType(Video);
    EXPECT_EQ(stream.getRxState(), c.rx);
    EXPECT_EQ(stream.getTxState(), c.tx);
    // One notice per video state change.
    EXPECT_EQ(recorder.callEventNames(call), (std::vector<std::string>{"evInfoChanged", "evInfoChanged"}));
  }
}

TEST_F(CallMediaOps, AudioAndPresentationStatesAreRecordedOnly) {
  std::shared_ptr<TOVAKCall> call = newCall(kAllStreams);
  // The flag is set by hand so that a change made by the reports below would show.
  call->setRenegotiatingMedia(true);
  call->onTxState(kGroup, kAudio1, MediaState::STARTED, MediaError::NONE);
  call->onRxState(kGroup, kShare, MediaState::ERRORSTATE, MediaError::NONE);
  EXPECT_EQ(call->getStreamInfoByType(Audio).getTxState(), MediaState::STARTED);
  EXPECT_EQ(call->getStreamInfoByType(Presentation).getRxState(), MediaState::ERRORSTATE);
  EXPECT_TRUE(call->getCallData().renegotiatingMedia);
  // Unlike the main video, these two stream types give observers no notice when their state
  // changes.
  EXPECT_TRUE(recorder.callEventNames(call).empty());
}

TEST_F(CallMediaOps, AReceiveBandwidthChangeRenegotiatesOnlyWithinTheLimit) {
  struct Case {
    const char* name;
    // The record is kept in bits per second, while the change arrives in kilobits: 768 is compared
    // and stored as 768000. A change equal to the recorded value (500 against 500000) does
    // nothing. The maximum itself is allowed, so 1000 passes with a limit of 1000000 and 1500 does
    // not. Without a maximum no change is accepted.
    int recordedBps, maximumBps;  // -1: unset
    bool streams;
    int kbps;
    bool renegotiates;
    std::vector<std::string> terminationCalls;
  } cases[] = {
      {"the recorded value", 500000, 2000000, true, 500, false, {}},
      {"above the maximum", -1, 1000000, true, 1500, false, {}},
      {"no maximum", -1, -1, true, 300, false, {}},
      {"within the maximum", -1, 2000000, true, 768, true, {"audio.setStartingRxBandwidth(7, 768)"}},
      {"at the maximum", 500000, 1000000, true, 1000, true, {"audio.setStartingRxBandwidth(7, 1000)"}},
      {"no stream to tell", 500000, 1000000, false, 800, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last row has no streams at all. The renegotiation still goes to the stack, and only the
    // termination call is left out.
    std::shared_ptr<TOVAKCall> call = newCall(c.streams ? kAllStreams : std::vector<StreamSpec>{});
    call->getMediaInfo().setRxBandwidth(c.recordedBps);
    call->getMediaInfo().setRxMaxBandwidth(c.maximumBps);
    call->onRxBandwidthChange(kGroup, c.kbps);
    // A change that is not accepted leaves the recorded value as it was, including the unset -1.
    EXPECT_EQ(call->getMediaInfo().getRxBandwidth().value(), c.renegotiates ? c.kbps * 1000 : c.recordedBps);
    EXPECT_EQ(call->getCallData().renegotiatingMedia, c.renegotiates);
    EXPECT_EQ(stack().requests(), c.renegotiates ? std::vector<std::string>{"Call_renegotiateMediaCapability(" +
                                                                              hex(call) + ", 1, 1)"}
                                                 : std::vector<std::string>{});
    // Two audio streams still give a single call, because the bandwidth is set for the group. It
    // goes to the audio termination, not the video one.
    EXPECT_EQ(takeLog(), c.terminationCalls);
    EXPECT_EQ(recorder.callEventNames(call), c.renegotiates ? std::vector<std::string>{"evMediaBandwidthRenegotiation"}
                                                            : std::vector<std::string>{});
  }
}

TEST_F(CallMediaOps, EachSnapshotDecidesWhichVideoWindowsStayOpen) {
  using S = MediaState;
  // The three windows are compared as one value, so a case cannot pass with just part of them
  // right.
  struct Flags {
    bool remote, local, presentation;
    bool operator==(const Flags& o) const {
      return remote == o.remote && local == o.local && presentation == o.presentation;
    }
  };
  struct Case {
    const char* name;
    cc_call_state_t state;
    bool preservation;
    cc_sdp_direction_t direction;
    // The remote window opens when the direction includes receiving, the state is STARTED or
    // ALLOCATED and a width is known. With STARTED and a width of 0 it stays closed, since there
    // is no picture yet.
    S::MediaStateType videoRx;
    int remoteWidth;
    // The local window needs a direction that includes sending and a STARTED sender. ALLOCATED,
    // which is enough on the receive side, does not open it.
    S::MediaStateType videoTx;
    // The presentation window depends on the far end sharing as well as on its stream. A stream
    // that has started does not open it while nobody shares.
    bool remoteSharing;
    S::MediaStateType presentationRx;
    int presentationWidth;
    // Renegotiation keeps windows open that were already showing, although their streams have
    // stopped for the moment. It does not keep the presentation once the far end no longer shares,
    // nor any window of a call that is not connected.
    bool renegotiating;
    Flags before, after;
    // A notice is owed only when the remote or local window goes from closed to open. A window
    // that was already open owes none, and neither does an opening presentation.
    bool remoteNoticeOwed, localNoticeOwed;
  } cases[] = {
      {"both ways", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::STARTED, 640, S::STARTED, false, S::NONE, 0, false,
       {false, false, false}, {true, true, false}, true, true},
      {"receive only", CONNECTED, false, CC_SDP_DIRECTION_RECVONLY, S::STARTED, 640, S::STARTED, false, S::NONE, 0,
       false, {false, false, false}, {true, false, false}, true, false},
      {"send only", CONNECTED, false, CC_SDP_DIRECTION_SENDONLY, S::STARTED, 640, S::STARTED, false, S::NONE, 0, false,
       {false, false, false}, {false, true, false}, false, true},
      {"no picture received yet", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::STARTED, 0, S::STARTED, false,
       S::NONE, 0, false, {false, false, false}, {false, true, false}, false, true},
      {"receive side allocated with a picture reported", CONNECTED, false, CC_SDP_DIRECTION_RECVONLY, S::ALLOCATED,
       320, S::NONE, false, S::NONE, 0, false, {false, false, false}, {true, false, false}, true, false},
      {"receiving failed", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::ERRORSTATE, 640, S::ALLOCATED, false,
       S::NONE, 0, false, {false, false, false}, {false, false, false}, false, false},
      {"already shown: no notice owed", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::STARTED, 640, S::STARTED,
       false, S::NONE, 0, false, {true, true, false}, {true, true, false}, false, false},
      {"the far end's presentation", CONNECTED, false, CC_SDP_DIRECTION_INACTIVE, S::NONE, 0, S::NONE, true,
       S::STARTED, 1024, false, {false, false, false}, {false, false, true}, false, false},
      {"a presentation stream while nobody shares", CONNECTED, false, CC_SDP_DIRECTION_INACTIVE, S::NONE, 0, S::NONE,
       false, S::STARTED, 1024, false, {false, false, false}, {false, false, false}, false, false},
      {"held open while renegotiating", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::NONE, 0, S::STOPPED, true,
       S::NONE, 0, true, {true, true, true}, {true, true, true}, false, false},
      {"closed when not renegotiating", CONNECTED, false, CC_SDP_DIRECTION_SENDRECV, S::NONE, 0, S::STOPPED, true,
       S::NONE, 0, false, {true, true, true}, {false, false, false}, false, false},
      {"presentation closed once the far end stopped sharing", CONNECTED, false, CC_SDP_DIRECTION_INACTIVE, S::NONE,
       0, S::NONE, false, S::NONE, 0, true, {false, false, true}, {false, false, false}, false, false},
      {"not connected closes every window", HOLD, false, CC_SDP_DIRECTION_SENDRECV, S::STARTED, 640, S::STARTED, true,
       S::STARTED, 1024, true, {true, true, true}, {false, false, false}, false, false},
      {"preservation changes nothing", CONNECTED, true, CC_SDP_DIRECTION_SENDRECV, S::NONE, 0, S::NONE, false,
       S::NONE, 0, false, {true, false, true}, {true, false, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<TOVAKCall> call = newCall(kAllStreams, c.direction, c.state);
    // The delivered record says CONNECTED, so preservation is put on the call afterwards. In this
    // state the snapshot leaves the three flags exactly as they were.
    if (c.preservation) call->setCallState(CC_CallStateEnum::Preservation);
    // The values go straight into the call's media record. Reporting them through onRxState and
    // onTxState would also recalculate the renegotiation flag, which the case wants to choose
    // itself.
    CC_CallMediaInfo& media = call->getMediaInfo();
    // No statistics sample: a reported resolution alone opens a window.
    media.setStreamRxState(kVideo, c.videoRx, MediaError::NONE);
    media.setStreamTxState(kVideo, c.videoTx, MediaError::NONE);
    // The height follows from the width, so 640 gives 360, and 0 gives 0 for a picture that has
    // not arrived.
    media.setStreamRxResolution(kVideo, c.remoteWidth, c.remoteWidth * 9 / 16);
    media.setStreamRxState(kShare, c.presentationRx, MediaError::NONE);
    media.setStreamRxResolution(kShare, c.presentationWidth, c.presentationWidth * 3 / 4);
    // These flags stand for what the previous snapshot left behind. Together with the
    // renegotiation flag they must be in place before getCallInfo, which works out the new ones
    // from them.
    media.setHasRemoteVideo(c.before.remote);
    media.setHasLocalVideo(c.before.local);
    media.setHasPresentationVideo(c.before.presentation);
    call->setRemoteSharing(c.remoteSharing);
    call->setRenegotiatingMedia(c.renegotiating);
    // Taking the snapshot is the step under test: it decides the windows and also marks on the
    // call which notices are owed, so the flags are read only afterwards.
    std::shared_ptr<CC_CallInfo> info = call->getCallInfo();
    ASSERT_TRUE(info);
    const Flags shown{info->hasRemoteVideo(), info->hasLocalVideo(), info->hasPresentationVideo()};
    // On failure the three actual flags are printed in the order remote, local, presentation,
    // because Flags has no output operator of its own.
    EXPECT_TRUE(shown == c.after) << shown.remote << shown.local << shown.presentation;
    EXPECT_EQ(call->getYoxaResolutionEventRequired(), c.remoteNoticeOwed);
    EXPECT_EQ(call->getLocalYoxaResolutionEventRequired(), c.localNoticeOwed);
  }
}

}  // namespace media_ops

}  // namespace
}  // namespace sptest
