// The desk-phone call against the simulator: each request's bytes, the refused video
// preferences, the requests a desk phone does not carry out, and what a call snapshot reports
// (state, parties, participants, capabilities).

#include <gtest/gtest.h>

#include <functional>

#include "callcontrol/src/callcontrol/CC_ParticipantInfo.h"
#include "callcontrol/src/utilities/YoxaParser.h"
#include "cti/protocolelement/Message.h"
#include "cti/quozpdu/CallRequests.h"
#include "cti/quozpdu/DeviceMessages.h"
#include "deskphonewrapper/CC_DPCallInfo.h"
#include "deskphonewrapper/tests/DeskPhoneCallRig.h"

using namespace dptest;
using nuv::ecc::CC_CallCapabilityEnum;
using nuv::ecc::CC_CallStateEnum;

namespace {

/// Every request the client sent after the log-in, by PDU.
size_t sentCount(CallRig& rig, int pdu) { return rig.sim.receivedOf(pdu).size(); }

// One table row: the request to make and the PDU the simulator must then receive for it. The name
// only labels a failure.
struct Op {
  const char* name;
  std::function<bool(DPCall&)> run;
  int pdu;
};

// Makes the requests in table order on one call. A row passes when the method returns true and its
// PDU also reaches the simulator, so a request that claims success without sending fails here.
void runTable(CallRig& rig, const std::shared_ptr<DPCall>& call, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    // Counted before the request is made, so an earlier message with the same PDU cannot satisfy
    // the wait: with 2 already received, the row waits for a third.
    const size_t before = sentCount(rig, op.pdu);
    EXPECT_TRUE(op.run(*call));
    // The request travels asynchronously, hence a wait and not a plain count. A failed ASSERT
    // leaves only this helper: the remaining rows are skipped, but the calling test goes on.
    ASSERT_TRUE(rig.sim.waitForPdu(op.pdu, before + 1));
  }
}

TEST(CC_DPCall, RequestsOnARingingCallGoToThePhone) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  runTable(rig, call,
           {{"answer", [](DPCall& c) { return c.answerCall(CC_SDP_DIRECTION_NO_PREFERENCE); }, quoz::CALL_ANSWER_REQUEST},
            {"divert", [](DPCall& c) { return c.immediateDivert(); }, quoz::CALL_REDIRECT_REQUEST}});
  // No preference keeps the offer the call was given.
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_SENDRECV);
}

// Runs the requests of an established call and then looks inside two results: the video offer that
// resume leaves behind and the text that mute sends.
TEST(CC_DPCall, RequestsOnAConnectedCallGoToThePhone) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.callState(7, 8);
  // The client learns of the new state from the simulator's event some time after callState
  // returns, so the table must not start before the observer has seen it.
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  runTable(rig, call,
           {{"hold", [](DPCall& c) { return c.hold(CC_HOLD_REASON_XFER); }, quoz::CALL_HOLD_REQUEST},
            {"resume", [](DPCall& c) { return c.resume(CC_SDP_DIRECTION_RECVONLY); }, quoz::CALL_RETRIEVE_REQUEST},
            {"park", [](DPCall& c) { return c.callPark(); }, quoz::CALL_PARK_REQUEST},
            {"digit", [](DPCall& c) { return c.sendDigit(KEY_STAR); }, quoz::CALL_PLAY_DTMF_REQUEST},
            {"blind transfer", [](DPCall& c) { return c.blindTransfer("6000"); }, quoz::CALL_REDIRECT_REQUEST},
            {"mute", [](DPCall& c) { return c.muteAudio(); }, quoz::DEVICE_DATA_PASS_THROUGH_REQUEST},
            {"end", [](DPCall& c) { return c.endCall(); }, quoz::CALL_DISCONNECT_REQUEST}});
  // Resume is the only row that passes a video direction, and its RECVONLY replaces the SENDRECV
  // the call was offered with.
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_RECVONLY);
  // The mute travels as a Yoxa text naming the global call id.
  auto yoxa = rig.sim.receivedOf(quoz::DEVICE_DATA_PASS_THROUGH_REQUEST);
  DeviceDataPassThroughRequest sent;
  // Only the mute row uses this PDU, and runTable has already waited for it, so the last one
  // received is the mute.
  Message::decode(&yoxa.back().bytes, sent);
  // The expected text comes from the client's own encoder. The check therefore covers what was
  // passed to it, AUDIO_MUTE, 1 and global call id 107 for call 7, and not the format of the text
  // itself.
  EXPECT_EQ(std::string(sent.data.begin(), sent.data.end()),
            nuv::ecc::yoxa::YoxaParser::encodeYoxaRequest(nuv::ecc::yoxa::AUDIO_MUTE, 1, 107));
  EXPECT_FALSE(call->blindTransfer("")) << "an empty target is refused without a request";
}

// A send-only offer must be turned down by each method that takes a direction, with one log line
// apiece, the stored offer untouched and no request on the wire.
TEST(CC_DPCall, UnsupportedVideoPreferencesAreRefusedBeforeAnythingIsSent) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  // Lets traffic from setting up the call settle first, so that the count taken next is a stable
  // baseline.
  ASSERT_TRUE(rig.sync());
  // Answering, resuming and placing a call each have their own PDU. One sum over the three is
  // enough, because none of them may grow.
  const size_t before = rig.sim.receivedOf(quoz::CALL_ANSWER_REQUEST).size() +
                        rig.sim.receivedOf(quoz::CALL_RETRIEVE_REQUEST).size() +
                        rig.sim.receivedOf(quoz::LINE_CALL_INITIATE_REQUEST).size();
  ctisim::SharedLogCapture log;
  // The level is set by logger name and does not belong to the rig, so the test puts Info back at
  // its end; otherwise later tests would run with Debug.
  nuvlog::setLevel("nuv.ecc.api", NUVLogLevel_Debug);
  const cc_sdp_direction_t s = CC_SDP_DIRECTION_SENDONLY;
  EXPECT_FALSE(call->originateCall(s, "5000"));
  EXPECT_FALSE(call->answerCall(s));
  EXPECT_FALSE(call->resume(s));
  EXPECT_FALSE(call->redial(s));
  EXPECT_FALSE(call->conferenceStart(s));
  EXPECT_FALSE(call->callPickup(s));
  EXPECT_FALSE(call->updateVideoCapability(s));
  // Seven calls were refused above, and each must have logged this line exactly once.
  EXPECT_EQ(log.containing("Offering CC_SDP_DIRECTION_SENDONLY is not supported.").size(), 7u);
  // No preference is acceptable when answering, where it keeps the current offer, but a video
  // update needs a definite direction, so it is refused here with a text of its own.
  EXPECT_FALSE(call->updateVideoCapability(CC_SDP_DIRECTION_NO_PREFERENCE));
  EXPECT_EQ(log.containing("Offering CC_SDP_DIRECTION_NO_PREFERENCE is not a supported esclatate/de-escalate video "
                           "preference.").size(), 1u);
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_SENDRECV) << "the offer is unchanged";
  // A request sent by mistake could still be on its way. Without this second sync the count below
  // might be read before it arrived, and the test would pass wrongly.
  ASSERT_TRUE(rig.sync());
  EXPECT_EQ(rig.sim.receivedOf(quoz::CALL_ANSWER_REQUEST).size() + rig.sim.receivedOf(quoz::CALL_RETRIEVE_REQUEST).size() +
                rig.sim.receivedOf(quoz::LINE_CALL_INITIATE_REQUEST).size(),
            before);
  nuvlog::setLevel("nuv.ecc.api", NUVLogLevel_Info);
}

// Separates two kinds of refusal that both return false: methods that log "Feature not
// implemented!" and methods that return false without that line. The log count is what tells them
// apart.
TEST(CC_DPCall, OfferOnlyAndUnofferedFeaturesAnswerFalse) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  ctisim::SharedLogCapture log;
  nuvlog::setLevel("nuv.ecc.api", NUVLogLevel_Debug);
  // Only the offered direction changes.
  EXPECT_FALSE(call->redial(CC_SDP_DIRECTION_RECVONLY));
  // Redial returned false and still stored the new direction, so false from this method does not
  // mean that the call is unchanged.
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_RECVONLY);
  const std::vector<std::pair<const char*, std::function<bool()>>> unoffered = {
      {"barge", [&] { return call->barge(); }},
      {"callback", [&] { return call->callback(); }},
      {"invokeMCID", [&] { return call->invokeMCID(); }},
      {"startRecord", [&] { return call->startRecord(); }},
      {"invokeWAMB", [&] { return call->invokeWAMB(); }},
      {"sendInfo", [&] { return call->sendInfo("a", "b", "c"); }},
      {"groupCallPickup", [&] { return call->groupCallPickup(CC_SDP_DIRECTION_SENDRECV); }},
  };
  for (auto& row : unoffered) EXPECT_FALSE(row.second()) << row.first;
  // One line for each of the seven rows, which also shows that the redial above did not log it.
  EXPECT_EQ(log.containing("Feature not implemented!").size(), unoffered.size());
  // These rows return false for valid-looking and null arguments alike, so the nullptr rows need
  // no objects behind them.
  const std::vector<std::pair<const char*, std::function<bool()>>> entryOnly = {
      {"backspace", [&] { return call->backspace(); }},
      {"directedCallPark", [&] { return call->directedCallPark("7"); }},
      {"endConsultativeCall", [&] { return call->endConsultativeCall(); }},
      {"initiateCallForwardAll", [&] { return call->initiateCallForwardAll(); }},
      {"conferenceList", [&] { return call->conferenceList(); }},
      {"removeLastConfParticipant", [&] { return call->removeLastConfParticipant(); }},
      {"cancelTransferOrConferenceFeature", [&] { return call->cancelTransferOrConferenceFeature(); }},
      {"removeConferenceParticipant", [&] { return call->removeConferenceParticipant(nullptr); }},
      {"setVolume", [&] { return call->setVolume(5); }},
      {"addShareWindow", [&] { return call->addShareWindow(nullptr, nullptr); }},
      {"removeShareWindow", [&] { return call->removeShareWindow(nullptr); }},
  };
  for (auto& row : entryOnly) EXPECT_FALSE(row.second()) << row.first;
  // The count is still seven after eleven more refusals: none of the second table's methods logged
  // the line.
  EXPECT_EQ(log.containing("Feature not implemented!").size(), unoffered.size());
  EXPECT_EQ(log.containing("hold(CC_HOLD_REASON_XFER)").size(), 0u);
  // Only the log line matters here, so the result is ignored. Going from zero matches to one ties
  // the line to this call and shows that it spells out the hold reason.
  call->hold(CC_HOLD_REASON_XFER);
  EXPECT_EQ(log.containing("hold(CC_HOLD_REASON_XFER)").size(), 1u);
  nuvlog::setLevel("nuv.ecc.api", NUVLogLevel_Info);
}

// Call 7 is held and call 8 connected, and transfer is then asked for from both sides. Whichever
// wrapper is asked, the request must name the held call.
TEST(CC_DPCall, TransferAndJoinNeedADeskPhoneTarget) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto first = rig.ringingCall(7);
  ASSERT_NE(first, nullptr);
  rig.callState(7, 8);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  rig.callState(7, 10);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Hold));
  rig.newCall(8, 3, "5001");
  // The first call has already raised one evCreated, so the wait is for the second. Only then is
  // call 8 certain to be found by getCall.
  ASSERT_TRUE(rig.observer.waitFor(nuv::ecc::CC_CallEventEnum::evCreated, 2));
  auto second = rig.service->getCall(8u);
  ASSERT_NE(second, nullptr);
  rig.callState(8, 8);
  // Counted for the same reason: call 7 supplied the first evCallStarted when it connected, so the
  // second belongs to call 8.
  ASSERT_TRUE(rig.observer.waitFor(nuv::ecc::CC_CallEventEnum::evCallStarted, 2));
  EXPECT_FALSE(first->directTransfer(nullptr));
  EXPECT_FALSE(first->joinAcrossLine(nullptr));
  // Baseline for both transfers below: the first must bring the count to this plus 1, the second
  // to this plus 2.
  const size_t transfers = rig.sim.receivedOf(quoz::CALL_DIRECT_TRANSFER_REQUEST).size();
  // The connected target: this (held) call transfers to it.
  EXPECT_TRUE(first->directTransfer(second));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_DIRECT_TRANSFER_REQUEST, transfers + 1));
  CallDirectTransferRequest sent;
  Message::decode(&rig.sim.receivedOf(quoz::CALL_DIRECT_TRANSFER_REQUEST).back().bytes, sent);
  EXPECT_EQ(sent.callHandle.ID, 7);
  // A held target: the target's CTI call transfers to this one.
  EXPECT_TRUE(second->directTransfer(first));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::CALL_DIRECT_TRANSFER_REQUEST, transfers + 2));
  Message::decode(&rig.sim.receivedOf(quoz::CALL_DIRECT_TRANSFER_REQUEST).back().bytes, sent);
  // The asking call was 8 this time, yet the handle is again 7, because the held target is the one
  // that gets transferred.
  EXPECT_EQ(sent.callHandle.ID, 7);
  const size_t joins = rig.sim.receivedOf(quoz::CALL_JOIN_REQUEST).size();
  EXPECT_TRUE(second->joinAcrossLine(first));
  EXPECT_TRUE(rig.sim.waitForPdu(quoz::CALL_JOIN_REQUEST, joins + 1));
}

TEST(CC_DPCall, ARingingCallsSnapshot) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  auto info = call->getCallInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getCallState(), CC_CallStateEnum::RingIn);
  EXPECT_EQ(info->getCallType(), CC_CALL_TYPE_INCOMING);
  EXPECT_EQ(info->getCallingPartyName(), "Caller 5000");
  EXPECT_EQ(info->getCallingPartyNumber(), "5000");
  EXPECT_EQ(info->getCallingPartyTranslatedNumber(), "5000");
  EXPECT_EQ(info->getCalledPartyNumber(), "1001");
  EXPECT_EQ(info->getSecurity(), 0);
  // The instance number is not fixed by the test, so only -1 is ruled out, the value a snapshot
  // without a CTI call reports.
  EXPECT_NE(info->getCallInstance(), -1);
  ASSERT_NE(info->getline(), nullptr);
  EXPECT_EQ(info->getline()->getLineInfo()->getNumber(), "1001");
  // The set is compared as a whole, so a capability too many fails just as a missing one does.
  EXPECT_EQ(info->getCapabilitySet(),
            (std::set<CC_CallCapabilityEnum::CC_CallCapability>{
                CC_CallCapabilityEnum::canAnswerCall, CC_CallCapabilityEnum::canImmediateDivert,
                CC_CallCapabilityEnum::canAddRemoteWindow, CC_CallCapabilityEnum::canRemoveRemoteWindow,
                CC_CallCapabilityEnum::canAddPreviewWindow, CC_CallCapabilityEnum::canRemovePreviewWindow}))
      << "model 503 is a video device";
  auto others = info->getOtherParticipants();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->getNumber(), "5000");
  EXPECT_EQ(others[0]->getName(), "Caller 5000");
  auto all = info->getAllParticipants();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->getNumber(), "1001");
  // The far party comes first and the own line second. The own id is the call instance followed by
  // "-1", so instance 3 would give "3-1".
  EXPECT_EQ(all[1]->getParticipantId(), std::to_string(info->getCallInstance()) + "-1");
  EXPECT_FALSE(info->isConference());
  EXPECT_EQ(info->getVideoDirection(), call->getHandle()->GetVideoDirection());
  EXPECT_FALSE(info->hasRemoteVideo());
  // Figures that are not known read as -1 and an unknown text as empty, so 0 stays available as a
  // real value.
  EXPECT_EQ(info->getRxBandwidth(), -1);
  EXPECT_EQ(info->getCallingPartyUri(), "");
  EXPECT_EQ(info->getMaxParticipants(), -1);
  EXPECT_EQ(info->getCallAttr(), -1);
}

TEST(CC_DPCall, AConnectedCallOnAnEnhancedPhoneOffersOneOfMuteAndUnmute) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.callState(7, 8);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  // Taken after the state change on purpose: a snapshot keeps the call state it was made with, so
  // one from the ringing phase would not show the connected call.
  auto info = call->getCallInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->hasCapability(CC_CallCapabilityEnum::canMuteAudio));
  EXPECT_FALSE(info->hasCapability(CC_CallCapabilityEnum::canUnmuteAudio));
  EXPECT_TRUE(info->hasCapability(CC_CallCapabilityEnum::canEndCall));
  EXPECT_TRUE(info->hasCapability(CC_CallCapabilityEnum::canHold));
  EXPECT_FALSE(info->hasCapability(CC_CallCapabilityEnum::canAnswerCall));
  // Video not enabled for the session: no window set on a connected call.
  EXPECT_FALSE(info->hasCapability(CC_CallCapabilityEnum::canAddRemoteWindow));
  EXPECT_FALSE(info->hasCapability(CC_CallCapabilityEnum::canUpdateVideoCapability));
  // Read as a signed number so that a -1 for "unknown" would fail. Zero must pass, since the call
  // may have connected less than a second ago.
  EXPECT_GE(static_cast<int>(info->getCallDuration()), 0);
}

TEST(CC_DPCallInfo, TheCtiStateTable) {
  using S = CC_CallStateEnum;
  // Pairs a CTI state with the call state it must map to. Several inputs may share a result:
  // e_csProceeding, e_csOffered and 6 all give Proceed. The last row's 15 and -3 lie outside the
  // mapping and give -1.
  const std::vector<std::pair<int, int>> table = {
      {e_csIdle, S::Initial},        {e_csOffHook, S::OffHook},       {e_csDialing, S::Dialing},
      {e_csProceeding, S::Proceed},  {e_csRingOut, S::RingOut},       {e_csOffered, S::Proceed},
      {6, S::Proceed},               {e_csRingIn, S::RingIn},         {e_csConnected, S::Connected},
      {e_csHeld, S::Hold},           {e_csFailed, S::Reorder},        {e_csDisconnected, S::OnHook},
      {e_csRemoteInUse, S::RemoteInUse}, {e_csParked, S::Parked},     {e_csRemoteHeld, S::RemoteHold},
      {15, -1},                      {-3, -1}};
  // Both sides are compared as plain integers, because the -1 for an unmapped state is not one of
  // the named call states.
  for (auto& row : table)
    EXPECT_EQ(static_cast<int>(nuv::ecc::deskphone::CC_DPCallInfo::mapState(row.first)), row.second) << row.first;
}

// A stream record nobody has filled must say so. Its getter returns false and leaves the output
// argument alone, so a caller has to look at the result before using the number.
TEST(CC_DPCallInfo, TheEmptyStreamRecord) {
  nuv::ecc::deskphone::CC_DPStreamInfo s;
  int n = 42;
  EXPECT_FALSE(s.getStatsValid());
  EXPECT_FALSE(s.getStatsReceiveFrameWidth(n));
  EXPECT_EQ(n, 42);
  EXPECT_EQ(s.getLocalPort(), -1);
  EXPECT_EQ(s.toString(), "");
}

}  // namespace
