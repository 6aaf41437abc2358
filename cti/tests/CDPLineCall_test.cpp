// Lines and calls against the simulator: open rules, forwarding, the call registry and its
// creation rules, the call state machine with the Q.850 mapping and capabilities, and the
// bytes of every call operation.

#include <gtest/gtest.h>

#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/CDPLine.h"
#include "cti/deskphoneprovider/IDPParticipant.h"
#include "cti/protocolelement/Message.h"
#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/CallRequests.h"
#include "cti/quozpdu/CallStateEvents.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/OtherCallEvents.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "cti/tests/sim/ProviderTestKit.h"

using namespace ctisim;

namespace {

// Decodes the recorded bytes into a fresh T without checking the PDU number, so the caller must
// pick a message that really has the layout of T. T needs a default constructor. Decoding into a
// base such as CallRequest reads just the fields which that base knows.
template <class T>
T decodeAs(const Received& r) {
  T m;
  Message::decode(&r.bytes, m);
  return m;
}

/// Sends a heartbeat and waits for the answer: everything sent before has been handled.
void sync(PhoneRig& rig) {
  // The answers already received are counted before the heartbeat goes out, so the wait cannot be
  // met by an older one. Tests use this to prove that something did not happen, where there is no
  // event to wait for. A failed ASSERT here leaves this helper but not the calling test.
  size_t beats = rig.sim.receivedOf(quoz::HEARTBEAT).size();
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {}));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT, beats + 1));
}

// Handle of the line the tests reach as rig.line. Requests sent through that line are expected to
// carry it, together with the number 1001.
const LineHandle kLine = lineHandleOf(0, 0);

// Announces a call on kLine as the server would. The call handle is always 3/callId and the global
// handle 4/gcid, which is how later events and lookups find the same call. In these tests state 3
// rings, 4 is off-hook and 8 is connected; origin 1 yields an incoming call and 4 an outgoing one.
void newCall(PhoneRig& rig, int callId, int gcid, int state, int origin, const std::string& calling,
             const std::string& called, bool takeUp = true, bool remoteInUse = false) {
  NewCallEvent ev(kLine);
  ev.callHandle = CallHandle(3, callId);
  ev.globalCallHandle = GlobalCallHandle(4, gcid);
  ev.state = state;
  ev.origin = origin;
  ev.callingPartyNumber = calling;
  ev.calledPartyNumber = called;
  ev.callingPartyName = "Caller " + calling;
  ev.calledPartyName = "Callee " + called;
  // All four presentation flags are set because a participant without them shows "Private" as its
  // name and an empty number, and the tests compare the real values.
  ev.callingNamePi = ev.callingNumberPi = ev.calledNamePi = ev.calledNumberPi = true;
  ev.callingNameSelector = 1;
  ev.calledNameSelector = 2;
  ev.takeUpCall = takeUp;
  ev.bRemoteInUse = remoteInUse;
  rig.script.send(ev);
}

// Sends a state change for the call handle 3/callId, the same scheme newCall uses. The call need
// not exist: whether the line then creates it or drops the event depends on the state and on
// remoteInUse.
void callState(PhoneRig& rig, int callId, int state, int cause = 0, bool remoteInUse = false) {
  CallStateChangedEvent ev;
  ev.lineHandle = kLine;
  ev.callHandle = CallHandle(3, callId);
  ev.state = state;
  ev.cause = cause;
  ev.bRemoteInUse = remoteInUse;
  rig.script.send(ev);
}

/// The object of the first call-created event, or null.
void* firstCreatedCall(PhoneRig& rig) {
  // The recorder keeps the object as a plain void pointer. Callers cast it back to IDPCall or
  // compare addresses to see whether a later lookup returns the same object.
  for (const RecordedEvent& e : rig.events.events())
    if (e.code == DP_EV_CALL_CREATED) return e.object;
  return nullptr;
}

IDPCall* callById(PhoneRig& rig, int callId) { return rig.line->GetCall(callId, e_cidCallHandle); }

std::vector<int> callCodes(PhoneRig& rig) {
  std::vector<int> out;
  // Codes from 4000 to 4999 pass and keep their order; line events such as 3006 fall out. This
  // lets a test compare exact call sequences although device or line events may arrive in between.
  for (int c : rig.events.codes())
    if (c >= 4000 && c < 5000) out.push_back(c);
  return out;
}

}  // namespace

// --- line

TEST(CDPLine, OpenRules) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  // The rig has already opened this line, so a second Open succeeds without sending anything. The
  // sync that follows gives a wrongly repeated request time to arrive before the requests are
  // counted.
  EXPECT_EQ(rig.line->Open(), 0) << "already open";
  sync(rig);
  EXPECT_EQ(rig.sim.receivedOf(quoz::LINE_OPEN_REQUEST).size(), 1u);
  auto req = decodeAs<LineOpenRequest>(rig.sim.receivedOf(quoz::LINE_OPEN_REQUEST)[0]);
  EXPECT_EQ(req.deviceName, "SEP0001");
  EXPECT_EQ(req.lineDN, "1001");
  EXPECT_EQ(req.lineOpenText, "second-1001");
  // A line of a closed device cannot open.
  rig.device->Close();
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_CLOSED));
  EXPECT_EQ(rig.device->GetLine("1002")->Open(), -1);
}

TEST(CDPLine, OutOfServiceEndsCallsButKeepsLineOpen) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  newCall(rig, 1, 11, 3, 1, "5000", "1001");
  newCall(rig, 2, 12, 3, 1, "5001", "1001");
  // waitFor takes a total since recording began, not a number of further events, so 2 means that
  // both calls have rung.
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_RING_IN, 2));
  EXPECT_EQ(rig.line->GetCallCount(), 2u);
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::LINE_OUT_OF_SERVICE_EVENT, 0xA0002, {kLine.high, kLine.ID, 0}));
  ASSERT_TRUE(rig.events.waitFor(DP_EV_LINE_OUT_OF_SERVICE));
  // Both disconnects are counted with no wait of their own, so they must be raised before the
  // line's out-of-service event that the test has just waited for.
  EXPECT_EQ(rig.events.count(DP_EV_CALL_DISCONNECTED), 2);
  EXPECT_EQ(rig.events.count(DP_EV_LINE_CLOSED), 0);
  EXPECT_TRUE(rig.line->IsOpen());
  EXPECT_EQ(rig.line->GetCallCount(), 0u);
}

TEST(CDPLine, ForwardingRules) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  sync(rig);
  EXPECT_TRUE(rig.line->GetCapability()->simu_canForward);
  EXPECT_TRUE(rig.line->CopyCapability().simu_canForward);
  EXPECT_EQ(rig.line->SetForward(""), -1) << "not forwarded: nothing to clear";
  // The capability is expected to turn false before SetForward returns, without any answer from
  // the server. That is what turns down the next SetForward and the DisableForward while this
  // request is open.
  EXPECT_EQ(rig.line->SetForward("7000"), 0);
  EXPECT_FALSE(rig.line->GetCapability()->simu_canForward);
  EXPECT_FALSE(rig.line->CopyCapability().simu_canForward);
  EXPECT_EQ(rig.line->SetForward("7001"), -1) << "one request at a time";
  EXPECT_EQ(rig.line->DisableForward(), -1);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::LINE_SET_FORWARD_REQUEST));
  auto req = decodeAs<LineSetForwardRequest>(rig.sim.receivedOf(quoz::LINE_SET_FORWARD_REQUEST)[0]);
  ASSERT_EQ(req.forwardInfo.size(), 1u);
  EXPECT_EQ(req.forwardInfo[0].forwardMode, 1);
  EXPECT_EQ(req.forwardInfo[0].forwardNumber, "7000");
  // The server's forward event brings the state; the response ends the request.
  LineForwardEvent fwd;
  fwd.lineHandle = kLine;
  fwd.forwardInfo.emplace_back(1, "7000");
  rig.script.send(fwd);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_LINE_FORWARD_CHANGED, 2));
  EXPECT_TRUE(rig.line->IsForwarded());
  EXPECT_EQ(rig.line->GetForwardNumber(), "7000");
  // The forward state and the outstanding request are tracked apart: the event has already made
  // 7000 the current number, yet a new request is refused until the response arrives.
  EXPECT_EQ(rig.line->SetForward("7001"), -1) << "still outstanding";
  // The first integer of the response repeats the sequence number of the request, which ties the
  // answer to it. No event is awaited for this response, so a sync follows to make sure it has
  // been handled.
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::LINE_SET_FORWARD_RESPONSE, 0xA0002,
                                                {rig.sim.receivedOf(quoz::LINE_SET_FORWARD_REQUEST)[0].sequenceNumber, 0,
                                                 kLine.high, kLine.ID}));
  sync(rig);
  // Now refused for another reason: no request is open any more, but 7000 is already the number in
  // force.
  EXPECT_EQ(rig.line->SetForward("7000"), -1) << "the current number";
  // An empty forward list and a record of unknown kind change nothing.
  LineForwardEvent empty;
  empty.lineHandle = kLine;
  rig.script.send(empty);
  LineForwardEvent odd;
  odd.lineHandle = kLine;
  odd.forwardInfo.emplace_back(2, "9");
  rig.script.send(odd);
  // Neither of the two messages should cause an event, so the heartbeat is the only sign that both
  // have been handled before the number is checked.
  sync(rig);
  EXPECT_EQ(rig.line->GetForwardNumber(), "7000");
  EXPECT_EQ(rig.line->DisableForward(), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::LINE_SET_FORWARD_REQUEST, 2));
  // Index 1 is the second forward request of this test, after the one for 7000. Clearing is sent
  // as a single record with mode 0, where setting used mode 1, and not as an empty list.
  auto off = decodeAs<LineSetForwardRequest>(rig.sim.receivedOf(quoz::LINE_SET_FORWARD_REQUEST)[1]);
  ASSERT_EQ(off.forwardInfo.size(), 1u);
  EXPECT_EQ(off.forwardInfo[0].forwardMode, 0);
  // A refusal of the outstanding request restores the capability and raises 3006.
  int before = rig.events.count(DP_EV_LINE_FORWARD_CAPABILITY);
  FailureResponse failure("no");
  failure.sequenceNumber = rig.sim.receivedOf(quoz::LINE_SET_FORWARD_REQUEST)[1].sequenceNumber;
  rig.script.send(failure);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_LINE_FORWARD_CAPABILITY, before + 1));
  EXPECT_TRUE(rig.line->GetCapability()->simu_canForward);
}

TEST(CDPLine, VoicemailForwardNeedsAPilotNumber) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  sync(rig);
  IDPLine* other = rig.device->GetLine("1002");
  EXPECT_EQ(other->CallForwardToVoicemail(), -1);
  EXPECT_FALSE(other->IsForwardedToVoicemail());
  EXPECT_EQ(rig.line->CallForwardToVoicemail(), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::LINE_SET_FORWARD_REQUEST));
  EXPECT_EQ(decodeAs<LineSetForwardRequest>(rig.sim.receivedOf(quoz::LINE_SET_FORWARD_REQUEST)[0]).forwardInfo[0].forwardNumber,
            "8000");
}

// --- call registry

TEST(CDPLine, StartedCallIsCreatedByTheAllocationAndReusedWhenAnnounced) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  // The script answers each allocation request with the same global handle 4/900 and copies the
  // sequence number so that the provider can match the answer. Both lines therefore get one handle
  // value, and the announcement below must still find the call of its own line.
  rig.script.setExtra([](CtiServerSimulator& s, const Received& r) {
    if (r.pdu != quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST) return;
    ProviderAllocateGlobalCallHandleResponse resp(GlobalCallHandle(4, 900));
    resp.sequenceNumber = r.sequenceNumber;
    s.send(resp, 0xA0002);
  });
  int a = rig.line->CreateCall(false);
  int b = rig.device->GetLine("1002")->CreateCall(false);
  EXPECT_EQ(b, a + 1) << "one counter for the session";
  // CreateCall returns the local id, while the created event follows from the server's answer.
  // Waiting for both events first makes sure that the first one recorded can be looked up, and it
  // must belong to the first request.
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_CREATED, 2));
  void* created = firstCreatedCall(rig);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(static_cast<IDPCall*>(created)->GetCallID(e_cidLocal), a);
  // The call object exists by now, but the line does not list it until the server announces it.
  EXPECT_EQ(rig.line->GetCall(a, e_cidLocal), nullptr) << "not announced yet";
  // The call handle 3/5 is new to the provider, so the global handle 4/900 is the link between
  // this announcement and the call started before. A second object here would show up as a
  // different address or a call count of 2.
  newCall(rig, 5, 900, 4, 4, "1001", "");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_OUTGOING_PROGRESS));
  IDPCall* call = rig.line->GetCall(a, e_cidLocal);
  EXPECT_EQ(static_cast<void*>(call), created) << "the same object";
  EXPECT_EQ(rig.line->GetCallCount(), 1u);
}

namespace {

/// A connection whose send() of a call-handle allocation returns only once the provider has
/// handled the answer, as happens when the reader thread runs first.
class AnswerOvertakesSend : public ICtiConnection {
 public:
  // Takes a share in the real connection and forwards every operation to it; send alone adds
  // behaviour.
  AnswerOvertakesSend(std::shared_ptr<ICtiConnection> inner, EventRecorder& events)
      : inner_(std::move(inner)), events_(events) {}
  void setListener(ICtiConnectionListener* listener) override { inner_->setListener(listener); }
  bool start(const std::string& host) override { return inner_->start(host); }
  bool stop() override { return inner_->stop(); }
  bool isRunning() override { return inner_->isRunning(); }
  bool isStopping() override { return inner_->isStopping(); }
  bool isConnected() override { return inner_->isConnected(); }
  bool send(Message& message) override {
    // Read before the request goes out. Read afterwards, it could already include the event of
    // this very request, and the wait would then be for one that never comes.
    int created = events_.count(DP_EV_CALL_CREATED);
    bool sent = inner_->send(message);
    if (sent && message.pduNum == quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST) {
      // The sending thread is held here while another one handles the answer. If the caller of
      // send kept a lock that this handling needs, the event could not arrive and the expectation
      // would fail.
      EXPECT_TRUE(events_.waitFor(DP_EV_CALL_CREATED, created + 1)) << "the answer was handled";
    }
    return sent;
  }

 private:
  std::shared_ptr<ICtiConnection> inner_;
  // Kept by reference, so the recorder must outlive the connection.
  EventRecorder& events_;
};

}  // namespace

TEST(CDPLine, StartedCallKeepsItsIdWhenTheAllocationAnswerComesBeforeTheSendReturns) {
  PhoneRig rig;
  // The recorder leaves the old provider before that one is destroyed by the assignment below. It
  // is added to the new provider before the rig logs in, so no event of the log-in is lost.
  rig.provider->RemoveListener(&rig.events);
  rig.provider = std::make_unique<CDPProvider>(std::make_shared<AnswerOvertakesSend>(std::make_shared<CtiConnection>(), rig.events));
  rig.provider->AddListener(&rig.events);
  ASSERT_TRUE(rig.ready());
  rig.script.setExtra([](CtiServerSimulator& s, const Received& r) {
    if (r.pdu != quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST) return;
    ProviderAllocateGlobalCallHandleResponse resp(GlobalCallHandle(4, 901));
    resp.sequenceNumber = r.sequenceNumber;
    s.send(resp, 0xA0002);
  });
  // By the time this returns, the created event has been recorded. The id must therefore be tied
  // to the request before it is sent; an id stored only after send would come too late for the new
  // call object.
  int a = rig.line->CreateCall(false);
  ASSERT_GT(a, 0);
  void* created = firstCreatedCall(rig);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(static_cast<IDPCall*>(created)->GetCallID(e_cidLocal), a);
  newCall(rig, 6, 901, 4, 4, "1001", "");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_OUTGOING_PROGRESS));
  EXPECT_EQ(static_cast<void*>(rig.line->GetCall(a, e_cidLocal)), created);
}

TEST(CDPLine, StateEventCreationRules) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  // Capture starts before the events are sent, because the dropped event and the ignored message
  // are also checked by the lines they log at debug level.
  SharedLogCapture log(NUVLogLevel_Debug);
  callState(rig, 20, 10);  // held, unknown: created
  callState(rig, 21, 4, 0, true);  // off-hook elsewhere: created
  callState(rig, 22, 4);  // off-hook here, unknown: dropped
  sync(rig);
  EXPECT_NE(callById(rig, 20), nullptr);
  EXPECT_EQ(callById(rig, 20)->GetState(), e_csHeld);
  EXPECT_NE(callById(rig, 21), nullptr);
  EXPECT_EQ(callById(rig, 21)->GetState(), e_csRemoteInUse);
  EXPECT_EQ(callById(rig, 22), nullptr);
  EXPECT_FALSE(log.containing("Call handle not found").empty());
  // Party-info events flagged for no call reach none; unrouted kinds are ignored.
  CallPartyInfoChangedEvent party;
  party.lineHandle = kLine;
  party.callHandle = CallHandle(3, 20);
  party.bRemoteInUse = true;
  rig.script.send(party);
  // A DTMF event is one the line does not route to its calls. It names call 20, which exists, so
  // its being ignored comes from the kind of message and not from an unknown handle.
  rig.sim.sendRaw(PhoneServerScript::rawMessage(quoz::CALL_DTMF_EVENT, 0xA0002, {kLine.high, kLine.ID, 3, 20}));
  sync(rig);
  EXPECT_FALSE(log.containing("Line: ignored").empty());
  EXPECT_EQ(rig.events.count(DP_EV_CALL_INFO_CHANGED), 0);
}

TEST(CDPLine, NewCallEventsFlaggedForAnotherDeviceAreDropped) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  newCall(rig, 1, 11, 3, 1, "5000", "1001", /*takeUp=*/false);
  // The flag has the opposite effect on a state event: there, remote in use makes the line create
  // an unknown call, while a new-call event with the flag creates none.
  newCall(rig, 2, 12, 3, 1, "5000", "1001", true, /*remoteInUse=*/true);
  sync(rig);
  EXPECT_EQ(rig.line->GetCallCount(), 0u);
}

// --- call state

TEST(CDPCall, IncomingCallRingsConnectsAndEnds) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  newCall(rig, 7, 70, 3, 1, "5000", "1001");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_RING_IN));
  IDPCall* call = callById(rig, 7);
  ASSERT_NE(call, nullptr);
  EXPECT_FALSE(call->IsOutgoingCall());
  // For an incoming call the destination is the far end, hence the calling number 5000 and not the
  // called 1001.
  EXPECT_EQ(call->GetDestinationNumber(), "5000");
  ASSERT_NE(call->GetCallingParticipant(), nullptr);
  EXPECT_EQ(call->GetCallingParticipant()->GetName(), "Caller 5000") << "codes differ: ASCII names";
  // A copy, so that the checks on the ringing state do not depend on later changes to the
  // capability of the call.
  DPCallCapability ringing = *call->GetCapability();
  EXPECT_TRUE(ringing.simu_canAnswer);
  EXPECT_TRUE(ringing.simu_canSendToMobile);
  EXPECT_TRUE(ringing.simu_canIDivert) << "the line has a pilot";
  EXPECT_FALSE(ringing.simu_canEnd);
  callState(rig, 7, 8);
  // The repeated state 8 is deliberate: the first one raises started and connected, the second
  // raises connected again but not started. The wait for two connected events covers both.
  callState(rig, 7, 8);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_CONNECTED, 2));
  EXPECT_EQ(rig.events.count(DP_EV_CALL_STARTED), 1);
  EXPECT_EQ(rig.line->GetNumActiveCalls(), 1);
  EXPECT_GE(call->GetDuration(), 0);
  callState(rig, 7, 10);
  // Coming from held, state 8 raises resumed instead of connected, which is why the full sequence
  // below holds just two connected events.
  callState(rig, 7, 8);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_RESUMED));
  EXPECT_EQ(rig.line->GetNumActiveCalls(), 1) << "held and connected both count once";
  // Cause 17 turns state 14 into a failure, user busy. With the normal cause 16 the same state
  // ends as disconnected, as the state table test shows.
  callState(rig, 7, 14, 17);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_FAILED));
  EXPECT_EQ(call->GetFailureCause(), e_fcUserBusy);
  EXPECT_EQ(rig.line->GetNumActiveCalls(), 0);
  EXPECT_EQ(callCodes(rig),
            (std::vector<int>{DP_EV_CALL_RING_IN, DP_EV_CALL_STARTED, DP_EV_CALL_CONNECTED, DP_EV_CALL_CONNECTED,
                              DP_EV_CALL_HELD, DP_EV_CALL_RESUMED, DP_EV_CALL_FAILED}));
  // Destroying the call ends the use of this pointer; after the event the test only looks the call
  // up by its handle.
  rig.line->DestroyCall(call);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_DESTROYED));
  EXPECT_EQ(callById(rig, 7), nullptr);
}

TEST(CDPCall, ProcessStateTable) {
  PhoneRig rig;
  ASSERT_TRUE(rig.login());
  struct Step {
    int state, cause;
    E_CallState after;
    std::vector<int> events;
    int failure;
  };
  // The rows run in order on one call, so each result depends on the row before: 8 after ringing
  // out starts the call, 8 again only repeats connected, and 8 after 10 resumes. State 12 leaves a
  // ringing call as it is. In the last two rows cause -1 gives failure 7 and the following cause 0
  // takes it back to 0, without a new event. Moving a row changes what its neighbours must expect.
  const Step steps[] = {
      {4, 0, e_csOffHook, {DP_EV_CALL_OUTGOING_PROGRESS}, 0},
      {5, 0, e_csDialing, {DP_EV_CALL_OUTGOING_PROGRESS}, 0},
      {5, 0, e_csDialing, {}, 0},
      {9, 0, e_csProceeding, {DP_EV_CALL_OUTGOING_PROGRESS}, 0},
      {6, 0, e_csRingOut, {DP_EV_CALL_OUTGOING_PROGRESS}, 0},
      {12, 0, e_csRingOut, {}, 0},
      {8, 0, e_csConnected, {DP_EV_CALL_STARTED, DP_EV_CALL_CONNECTED}, 0},
      {8, 0, e_csConnected, {DP_EV_CALL_CONNECTED}, 0},
      {10, 0, e_csHeld, {DP_EV_CALL_HELD}, 0},
      {8, 0, e_csConnected, {DP_EV_CALL_RESUMED}, 0},
      {14, 16, e_csDisconnected, {DP_EV_CALL_DISCONNECTED}, 0},
      {2, 0, e_csOffered, {DP_EV_CALL_OFFERED}, 0},
      {3, 0, e_csRingIn, {DP_EV_CALL_RING_IN}, 0},
      {3, 0, e_csRingIn, {}, 0},
      {7, 21, e_csFailed, {DP_EV_CALL_FAILED}, 2},
      {1, -1, e_csDisconnected, {DP_EV_CALL_DISCONNECTED}, 7},
      {1, 0, e_csDisconnected, {}, 0},
  };
  // This call has no line, and the test releases it itself through SafeDelete, which raises the
  // destroyed event checked at the end.
  CDPCall* call = new CDPCall(rig.provider.get(), nullptr, GlobalCallHandle(4, 1), CallHandle(3, 1));
  // The device announcements after the log-in may arrive meanwhile: only call events count.
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.state) + "/" + std::to_string(s.cause));
    rig.events.clear();
    // Called directly on the test's thread, so its events are recorded when it returns and can be
    // compared without waiting.
    call->ProcessState(s.state, s.cause);
    EXPECT_EQ(call->GetState(), s.after);
    EXPECT_EQ(callCodes(rig), s.events);
    EXPECT_EQ(call->GetFailureCause(), s.failure);
  }
  rig.events.clear();
  call->SafeDelete();
  EXPECT_EQ(callCodes(rig), std::vector<int>{DP_EV_CALL_DESTROYED});
}

TEST(CDPCall, Q850CausesMapToFailureCauses) {
  struct Case {
    int cause, failure;
  };
  // Most rows list one cause per known mapping; the last ones probe the range. -1 and 65535 both
  // give 7 while 65536 gives 0, which fits a cause cut to its low 16 bits: 65536 becomes 0 and -1
  // becomes 65535.
  const Case cases[] = {{0, 0},   {16, 0},  {31, 0},  {7, 1},   {18, 1},  {19, 1},  {21, 2},  {1, 3},
                        {22, 3},  {28, 3},  {17, 4},  {29, 5},  {34, 5},  {38, 5},  {41, 5},  {42, 5},
                        {44, 5},  {47, 5},  {49, 5},  {54, 5},  {84, 5},  {86, 5},  {91, 5},  {95, 5},
                        {102, 5}, {2, 6},   {3, 6},   {6, 6},   {27, 6},  {46, 6},  {50, 6},  {53, 6},
                        {63, 6},  {69, 6},  {79, 6},  {81, 6},  {82, 6},  {88, 6},  {96, 6},  {97, 6},
                        {98, 6},  {99, 6},  {100, 6}, {101, 6}, {111, 6}, {4, 7},   {112, 7}, {127, 7},
                        {-1, 7},  {65535, 7}, {65536, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    EXPECT_EQ(CDPCall::FailureCauseOf(c.cause), c.failure);
  }
  EXPECT_STREQ(CDPCall::FailureCauseName(4), "USER_BUSY");
}

TEST(CDPCall, RemoteInUseRule) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  callState(rig, 30, 4, 0, true);  // off-hook on another device of the line: created
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_REMOTE_IN_USE));
  IDPCall* call = callById(rig, 30);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->GetState(), e_csRemoteInUse);
  // The flag is not repeated here, yet the call must go from remote in use to remote held. For a
  // call that was never remote, the same state 10 gives plain held and the held event.
  callState(rig, 30, 10);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_REMOTE_IN_USE, 2));
  EXPECT_EQ(call->GetState(), e_csRemoteHeld);
  EXPECT_TRUE(call->GetCapability()->simu_canRetrieve);
  EXPECT_FALSE(call->IsMediaStateAvailable());
}

TEST(CDPCall, CapabilitiesByState) {
  PhoneRig rig;
  ASSERT_TRUE(rig.login());
  CDPCall* call = new CDPCall(rig.provider.get(), nullptr, GlobalCallHandle(4, 1), CallHandle(3, 1));
  // Renders the capability as fifteen characters, one per flag, so that a failure shows all
  // differences at once. The order of the list must stay the same as in the heading above the
  // cases.
  auto flags = [&] {
    DPCallCapability c = *call->GetCapability();
    std::string s;
    for (bool b : {c.simu_canAnswer, c.simu_canEnd, c.simu_canHold, c.simu_canRetrieve, c.simu_canPark,
                   c.simu_canSendDTMF, c.simu_canJoin, c.simu_canTransfer, c.simu_canIDivert, c.simu_canSendToMobile,
                   c.simu_canOverlapDial, c.simu_canDialVoicemail, c.simu_canRequestShare, c.simu_canReleaseShare,
                   c.simu_canStartMonitoring})
      s += b ? '1' : '0';
    return s;
  };
  struct Case {
    int state;
    const char* expected;
  };
  // Answer End Hold Retrieve Park DTMF Join Transfer IDivert Mobile Overlap VM ReqShare RelShare Monitor
  const Case cases[] = {{0, "010000000010000"},  {4, "010000000010000"}, {9, "010000000000000"},
                        {6, "010000010000000"},  {3, "100000000100000"}, {8, "011011110000001"},
                        {10, "000100110000000"}, {1, "000000000000000"}, {7, "010000000000000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // State 0 is not fed in, so the first row shows the capability of a freshly made call. The
    // other rows build on each other.
    if (c.state != 0) call->ProcessState(c.state, 0);
    EXPECT_EQ(flags(), c.expected);
  }
  // The share event arrives while the call is still failed from the last row. Its effect must
  // survive the change to connected, where the two share flags join the set that state 8 gave
  // before.
  call->NotifyBfcpEvent(nuv::ecc::yoxa::BFCP_REQUEST_SHARE, 0x0C);
  call->ProcessState(8, 0);
  EXPECT_EQ(flags(), "011011110000111");
  call->SafeDelete();
}

TEST(CDPCall, SettersRaiseOnlyOnChange) {
  PhoneRig rig;
  ASSERT_TRUE(rig.login());
  // The log-in's device event comes on the provider's thread; the call's own events follow it.
  ASSERT_TRUE(rig.events.waitFor(DP_EV_DEVICE_IN_SERVICE));
  CDPCall* call = new CDPCall(rig.provider.get(), nullptr, GlobalCallHandle(4, 1), CallHandle(3, 1));
  rig.events.clear();
  call->SetAudioMute(true);
  // Same value again, so no second mute event. In the same way 0 by 0 raises nothing and 640 by
  // 360 raises one resolution event.
  call->SetAudioMute(true);
  call->SetRxVideoResolution(0, 0);
  call->SetRxVideoResolution(640, 360);
  call->setOfferedVideoDirection(CC_SDP_DIRECTION_SENDRECV);
  // No preference must not overwrite the stored direction, so send-and-receive is still read back
  // below. Neither direction call raises an event.
  call->setOfferedVideoDirection(CC_SDP_DIRECTION_NO_PREFERENCE);
  call->NotifyBfcpEvent(nuv::ecc::yoxa::BFCP_REQUEST_SHARE, 1);
  call->NotifyBfcpEvent(nuv::ecc::yoxa::BFCP_SHARE_DENIED, 0);
  EXPECT_EQ(rig.events.codes(),
            (std::vector<int>{DP_EV_CALL_MUTE_CHANGED, DP_EV_CALL_RX_RESOLUTION, DP_EV_CALL_SHARE_DENIED}));
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_SENDRECV);
  call->SafeDelete();
}

TEST(CDPCall, ConvertToUtf8CombinesPairsAndReplacesLoneSurrogates) {
  struct Case {
    std::vector<int16_t> units;
    std::string utf8;
  };
  // Units above 0x7FFF are negative as int16_t and must be read as unsigned. The pair D83D DE00
  // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. A surrogate without its
  // partner becomes U+FFFD, and a zero unit ends the text. One literal is split before "A" because
  // A is a hex digit and would be read as part of the escape.
  const Case cases[] = {
      {{0x00E9}, "\xC3\xA9"},
      {{0x4E2D}, "\xE4\xB8\xAD"},
      {{static_cast<int16_t>(0xD800)}, "\xEF\xBF\xBD"},
      {{static_cast<int16_t>(0xDC00), 0x41}, "\xEF\xBF\xBD" "A"},
      {{static_cast<int16_t>(0xD83D), static_cast<int16_t>(0xDE00)}, "\xF0\x9F\x98\x80"},
      {{0x41, 0, 0x42}, "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(CDPCall::ConvertToUTF8(c.units), c.utf8);
  // Letters are dropped, not turned into keypad digits: "1-800 CALL" leaves 1800. Plus, star and
  // hash are kept.
  EXPECT_EQ(CDPCall::StripDigitString("1-800 CALL"), "1800");
  EXPECT_EQ(CDPCall::StripDigitString("+1 (555) *#"), "+1555*#");
}

TEST(CDPCall, ParticipantsAndConference) {
  PhoneRig rig;
  ASSERT_TRUE(rig.ready());
  newCall(rig, 8, 80, 8, 4, "1001", "5000");
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_CONNECTED));
  IDPCall* call = callById(rig, 8);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->IsOutgoingCall());
  EXPECT_FALSE(call->IsConference());
  CallConferenceStateChangedEvent conf;
  conf.lineHandle = kLine;
  conf.callHandle = CallHandle(3, 8);
  conf.globalCallHandle = GlobalCallHandle(4, 80);
  conf.modifyStatus = 1;
  conf.changedParticipantInfo.participantNumber = "6000";
  conf.changedParticipantInfo.participantName = "Third";
  // The host number equals the line's own number 1001, and this is what IsHostInConference is
  // expected to recognise.
  conf.hostParticipantInfo.number = "1001";
  rig.script.send(conf);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_PARTICIPANT_ADDED));
  EXPECT_TRUE(call->IsConference());
  EXPECT_TRUE(call->IsHostInConference());
  // The same message is sent again with status 2, which removes participant 6000, where status 1
  // added it. With the third party gone the call is no longer a conference.
  conf.modifyStatus = 2;
  rig.script.send(conf);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_PARTICIPANT_REMOVED));
  EXPECT_FALSE(call->IsConference());
  // The called party changes: the destination changed.
  CallPartyInfoChangedEvent party;
  party.lineHandle = kLine;
  party.callHandle = CallHandle(3, 8);
  party.calledPartyChanged = true;
  party.calledPartyNumber = "5100";
  party.calledPartyName = "Transferred";
  party.calledNumberPi = party.calledNamePi = true;
  rig.script.send(party);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_DESTINATION_CHANGED));
  EXPECT_EQ(call->GetLastDestinationNumber(), "5000");
  EXPECT_EQ(call->GetDestinationNumber(), "5100");
  // A called party named "Conference" is handled differently from a real one: the info event still
  // comes, but the previous destination is emptied instead of becoming 5100.
  party.calledPartyName = "Conference";
  party.calledPartyNumber = "5200";
  int infos = rig.events.count(DP_EV_CALL_INFO_CHANGED);
  rig.script.send(party);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_INFO_CHANGED, infos + 1));
  EXPECT_EQ(call->GetLastDestinationNumber(), "");
}

// --- operations

namespace {

struct CallRig : PhoneRig {
  /// A connected outgoing call 9 on line 1001.
  IDPCall* connected(int callId = 9) {
    newCall(*this, callId, 90 + callId, 8, 4, "1001", "5000");
    // The counter goes up before the wait because waitFor counts from the start: the second call
    // waits for two connected events. A test that clears the recorder or makes a call connect in
    // some other way puts this count out of step. Null means that the event did not come.
    if (!events.waitFor(DP_EV_CALL_CONNECTED, ++connects)) return nullptr;
    return callById(*this, callId);
  }
  int connects = 0;
};

}  // namespace

TEST(CDPCallOperations, RequestsCarryTheLineAndCallHandles) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* call = rig.connected();
  ASSERT_NE(call, nullptr);
  struct Case {
    const char* name;
    std::function<int()> op;
    int pdu;
  };
  // The server sends no state changes in answer, so the call stays connected and every operation
  // starts from the same state. Divert and iDivert share one PDU number, and their order here
  // decides which is request 0 and which is request 1.
  const Case cases[] = {
      {"accept", [&] { return call->Accept(); }, quoz::CALL_ACCEPT_REQUEST},
      {"answer", [&] { return call->Answer(true); }, quoz::CALL_ANSWER_REQUEST},
      {"hold", [&] { return call->Hold(); }, quoz::CALL_HOLD_REQUEST},
      {"retrieve", [&] { return call->Retrieve(); }, quoz::CALL_RETRIEVE_REQUEST},
      {"disconnect", [&] { return call->Disconnect(); }, quoz::CALL_DISCONNECT_REQUEST},
      {"park", [&] { return call->Park(0, "5000"); }, quoz::CALL_PARK_REQUEST},
      {"divert", [&] { return call->Divert("7000"); }, quoz::CALL_REDIRECT_REQUEST},
      {"idivert", [&] { return call->IDivert(); }, quoz::CALL_REDIRECT_REQUEST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index of the request this operation is about to send, needed because an earlier case may
    // have sent the same PDU.
    size_t before = rig.sim.receivedOf(c.pdu).size();
    EXPECT_EQ(c.op(), 0);
    ASSERT_TRUE(rig.sim.waitForPdu(c.pdu, before + 1));
    auto req = decodeAs<CallRequest>(rig.sim.receivedOf(c.pdu)[before]);
    EXPECT_EQ(req.lineHandle, kLine);
    EXPECT_EQ(req.callHandle, CallHandle(3, 9));
  }
  auto park = decodeAs<CallParkRequest>(rig.sim.receivedOf(quoz::CALL_PARK_REQUEST)[0]);
  EXPECT_EQ(park.parkType, 0);
  // The number 5000 passed to Park is not sent on for type 0, so the field stays empty.
  EXPECT_EQ(park.parkDN, "");
  EXPECT_EQ(call->Park(1, "5000"), -1) << "only the plain park";
  auto idivert = decodeAs<CallRedirectRequest>(rig.sim.receivedOf(quoz::CALL_REDIRECT_REQUEST)[1]);
  EXPECT_EQ(idivert.destinationAddress, "8000");
}

TEST(CDPCallOperations, DivertAndBlindTransferDifferOnlyInTwoIntegers) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* call = rig.connected();
  ASSERT_NE(call, nullptr);
  call->Divert("7000");
  call->BlindTransfer("7000");
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_REDIRECT_REQUEST, 2));
  auto all = rig.sim.receivedOf(quoz::CALL_REDIRECT_REQUEST);
  auto divert = decodeAs<CallRedirectRequest>(all[0]);
  auto blind = decodeAs<CallRedirectRequest>(all[1]);
  EXPECT_EQ(divert.destinationAddress, "7000");
  EXPECT_FALSE(divert.opaqueFlag1);
  EXPECT_EQ((std::vector<int>{divert.opaqueInt1, divert.opaqueInt2, divert.opaqueInt3, divert.opaqueInt5}),
            (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ((std::vector<int>{blind.opaqueInt1, blind.opaqueInt2, blind.opaqueInt3, blind.opaqueInt5}),
            (std::vector<int>{0, 1, 1, 1}));
  std::string a = all[0].bytes, b = all[1].bytes;
  // Bytes 32 to 35 hold the sequence number and are zeroed in both copies. What remains is
  // opaqueInt2 and opaqueInt3, each 0 in one message and 1 in the other, so one byte differs in
  // each and the sum is 2.
  a.replace(32, 4, 4, '\0');  // sequence numbers differ
  b.replace(32, 4, 4, '\0');
  int differing = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 2);
}

TEST(CDPCallOperations, DialFilteringAndConnectRules) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  // Made by the test instead of being announced by the server, so it is still idle and may dial.
  // The cast relies on rig.line really being a CDPLine.
  CDPCall* fresh = new CDPCall(rig.provider.get(), static_cast<CDPLine*>(rig.line), GlobalCallHandle(4, 5), 0, 77);
  EXPECT_EQ(fresh->OverlapDialing("1-800 CALL"), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_DIAL_REQUEST));
  EXPECT_EQ(decodeAs<CallDialRequest>(rig.sim.receivedOf(quoz::CALL_DIAL_REQUEST)[0]).digits, "1800");
  EXPECT_EQ(fresh->Connect("5555"), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::LINE_CALL_INITIATE_REQUEST));
  auto init = decodeAs<LineCallInitiateRequest>(rig.sim.receivedOf(quoz::LINE_CALL_INITIATE_REQUEST)[0]);
  EXPECT_EQ(init.lineHandle, kLine);
  EXPECT_EQ(init.globalCallHandle, GlobalCallHandle(4, 5));
  EXPECT_EQ(init.lineDN, "1001");
  EXPECT_EQ(init.destinationAddress, "5555");
  EXPECT_EQ(init.opaqueInt2, 1);
  ASSERT_NE(fresh->GetCalledParticipant(), nullptr);
  EXPECT_EQ(fresh->GetCalledParticipant()->GetName(), "");
  EXPECT_TRUE(fresh->isLocallyInitiated());
  // The response supplies the call handle 3/55 and is matched to the initiate request by its
  // sequence number. Once it is handled the call has left idle, and a second Connect is refused.
  LineCallInitiateResponse resp(kLine, CallHandle(3, 55));
  resp.sequenceNumber = rig.sim.receivedOf(quoz::LINE_CALL_INITIATE_REQUEST)[0].sequenceNumber;
  rig.script.send(resp);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_INITIATED));
  EXPECT_EQ(fresh->Connect("5555"), -1) << "no longer idle";
  IDPCall* connected = rig.connected();
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(connected->OverlapDialing("1"), -1) << "digits of a connected call go as DTMF";
  fresh->SafeDelete();
}

TEST(CDPCallOperations, DtmfQueuesWhileARequestIsOutstanding) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* call = rig.connected();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->SendDTMF("12"), 0);
  // Also answers 0, though nothing is sent yet: "3#" waits for the first request to finish. The
  // sync and the count of one below prove the waiting, and the completion event then releases the
  // digits.
  EXPECT_EQ(call->SendDTMF("3#"), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_PLAY_DTMF_REQUEST));
  sync(rig);
  ASSERT_EQ(rig.sim.receivedOf(quoz::CALL_PLAY_DTMF_REQUEST).size(), 1u);
  auto first = decodeAs<CallPlayDtmfRequest>(rig.sim.receivedOf(quoz::CALL_PLAY_DTMF_REQUEST)[0]);
  EXPECT_EQ(first.dtmfDigits, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(first.opaqueInt1, 200);
  CallPlayDTMFCompleteEvent done(kLine, CallHandle(3, 9), 0, 0);
  rig.script.send(done);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_PLAY_DTMF_REQUEST, 2));
  // The digit 3 goes out as 3 and the hash key as 15.
  EXPECT_EQ(decodeAs<CallPlayDtmfRequest>(rig.sim.receivedOf(quoz::CALL_PLAY_DTMF_REQUEST)[1]).dtmfDigits,
            (std::vector<int32_t>{3, 15}));
  // A refused request clears its mark: the next digits go at once.
  FailureResponse failure("no");
  failure.sequenceNumber = rig.sim.receivedOf(quoz::CALL_PLAY_DTMF_REQUEST)[1].sequenceNumber;
  rig.script.send(failure);
  // The refusal is followed by no event the test could wait for, so the sync makes sure the mark
  // is cleared before the next digits are given.
  sync(rig);
  EXPECT_EQ(call->SendDTMF("a"), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_PLAY_DTMF_REQUEST, 3));
  // The letter is no valid DTMF digit. The call still returns 0 and sends a request, whose digit
  // list is empty.
  EXPECT_TRUE(decodeAs<CallPlayDtmfRequest>(rig.sim.receivedOf(quoz::CALL_PLAY_DTMF_REQUEST)[2]).dtmfDigits.empty());
  call->Hold();
  // Hold by itself only sends a request. The call counts as held, and refuses DTMF, once the
  // server reports state 10.
  callState(rig, 9, 10);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_HELD));
  EXPECT_EQ(call->SendDTMF("1"), -1) << "only on a connected call";
}

TEST(CDPCallOperations, RefusedJoinAndTransferRaise4021And4022) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* a = rig.connected(9);
  IDPCall* b = rig.connected(10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  callState(rig, 9, 10);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_HELD));
  EXPECT_EQ(a->Join(b), 0);  // held to connected: on this call's line, the other in the list
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_JOIN_REQUEST));
  auto join = decodeAs<CallJoinRequest>(rig.sim.receivedOf(quoz::CALL_JOIN_REQUEST)[0]);
  EXPECT_EQ(join.callHandle, CallHandle(3, 9));
  EXPECT_EQ(join.otherCalls, std::vector<CallHandle>{CallHandle(3, 10)});
  // Both directions must produce the same message: the held call 9 leads and the connected call 10
  // is listed, whichever of the two objects Join is called on.
  EXPECT_EQ(b->Join(a), 0);  // connected to held: on the other call's line, this one listed
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_JOIN_REQUEST, 2));
  auto join2 = decodeAs<CallJoinRequest>(rig.sim.receivedOf(quoz::CALL_JOIN_REQUEST)[1]);
  EXPECT_EQ(join2.callHandle, CallHandle(3, 9));
  EXPECT_EQ(join2.otherCalls, std::vector<CallHandle>{CallHandle(3, 10)});
  EXPECT_EQ(a->Join(nullptr), -1);
  FailureResponse failure("no");
  failure.sequenceNumber = rig.sim.receivedOf(quoz::CALL_JOIN_REQUEST)[0].sequenceNumber;
  rig.script.send(failure);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_JOIN_FAILED));
  EXPECT_EQ(a->Transfer(b), 0);
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_DIRECT_TRANSFER_REQUEST));
  auto xfer = decodeAs<CallDirectTransferRequest>(rig.sim.receivedOf(quoz::CALL_DIRECT_TRANSFER_REQUEST)[0]);
  EXPECT_EQ(xfer.consultCallHandle, CallHandle(3, 10));
  // The failure object is reused with a new sequence number. That number alone decides which
  // request is refused, and so whether the join or the transfer event is raised.
  failure.sequenceNumber = rig.sim.receivedOf(quoz::CALL_DIRECT_TRANSFER_REQUEST)[0].sequenceNumber;
  rig.script.send(failure);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_TRANSFER_FAILED));
  EXPECT_EQ(a->Transfer(nullptr), -1);
}

TEST(CDPCallOperations, ParkResponseParksTheCall) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* call = rig.connected();
  ASSERT_NE(call, nullptr);
  call->Park(0, "");
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_PARK_REQUEST));
  CallParkResponse resp("4455", "PT1");
  resp.sequenceNumber = rig.sim.receivedOf(quoz::CALL_PARK_REQUEST)[0].sequenceNumber;
  rig.script.send(resp);
  ASSERT_TRUE(rig.events.waitFor(DP_EV_CALL_PARKED));
  // The parked state comes from the response itself; no state change event is sent in this test.
  EXPECT_EQ(call->GetState(), e_csParked);
  EXPECT_EQ(call->GetParkedAt(), "4455");
  EXPECT_EQ(call->GetParkedAtPartition(), "PT1");
}

TEST(CDPCallOperations, UnsentRequestsAnswerMinusOne) {
  CallRig rig;
  ASSERT_TRUE(rig.ready());
  IDPCall* call = rig.connected();
  ASSERT_NE(call, nullptr);
  rig.sim.dropClient();
  ASSERT_TRUE(rig.events.waitFor(DP_EV_PROVIDER_CONNECTION_LOST));
  // The call object is still used after the connection is lost, and its requests must report -1
  // instead of appearing to be sent.
  EXPECT_EQ(call->Hold(), -1);
  EXPECT_EQ(call->Disconnect(), -1);
  EXPECT_EQ(rig.line->CreateCall(false), -1);
  EXPECT_EQ(rig.line->DisableForward(), -1);
}
