// The desk phone's calls as the service reports them: wrappers created by the first event of a
// CTI call, the call-event table, ended calls destroyed, host-started calls that wait for their
// CTI call, the service's call queries, video-resolution notifications and bandwidth answers.

#include <gtest/gtest.h>

#include <thread>

#include "callcontrol/src/callcontrol/CC_BandwidthHelper.h"
#include "callcontrol/src/callcontrol/CC_Device.h"
#include "callcontrol/src/callcontrol/CC_DeviceInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/callcontrol/CC_LineInfo.h"
#include "cti/deskphoneprovider/CDPCall.h"
#include "cti/deskphoneprovider/IDPCall.h"
#include "cti/deskphoneprovider/IDPDevice.h"
#include "cti/deskphoneprovider/IDPLine.h"
#include "cti/protocolelement/Message.h"
#include "cti/quozpdu/LineMessages.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/quozpdu/Responses.h"
#include "deskphonewrapper/tests/DeskPhoneCallRig.h"
#include "media/src/media/contract/CC_StreamInfo.h"
#include "media/src/media/contract/VideoRenderObserver.h"
#include "media/src/media/model/MediaBinding.h"
#include "media/src/media/model/MediaService.h"

using namespace dptest;
using nuv::ecc::CC_CallEventEnum;
using nuv::ecc::CC_CallStateEnum;

namespace {

// Reduces the observer's records to their event codes in the order they arrived, so that a whole
// sequence can be compared at once.
std::vector<CC_CallEventEnum::CC_CallEvent> eventsOf(CallObserver& o) {
  std::vector<CC_CallEventEnum::CC_CallEvent> out;
  for (auto& r : o.calls()) out.push_back(r.event);
  return out;
}

/// The server answers the global-call-handle allocation that starts a host-placed call.
void answerAllocations(CallRig& rig, int gcid) {
  // The hook sees whatever the simulator receives and reacts to the allocation request alone. The
  // number is captured by value because the hook runs long after this function has returned.
  rig.script.setExtra([gcid](ctisim::CtiServerSimulator& s, const ctisim::Received& r) {
    if (r.pdu != quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST) return;
    ProviderAllocateGlobalCallHandleResponse resp(GlobalCallHandle(4, gcid));
    // The client matches a response to its request by sequence number, so the request's own number
    // has to be sent back.
    resp.sequenceNumber = r.sequenceNumber;
    s.send(resp, 0xA0002);
  });
}

// Follows one call from its first event to its last and pins the exact event order, the state seen
// at each step and what the wrapper answers once it is cut off.
TEST(DPServiceCalls, AnIncomingCallIsCreatedChangesStateAndIsDestroyed) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.callState(7, 8);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  // State 1 ends the call. It produces two events, a last evStateChanged that reads OnHook and
  // then evDestroyed.
  rig.callState(7, 1);
  ASSERT_TRUE(rig.observer.waitFor(CC_CallEventEnum::evDestroyed));
  // evDestroyed alone is too early a signal for the checks at the end of the test, which need the
  // wrapper already cut off.
  ASSERT_TRUE(rig.sync()) << "the observers hear of the end before the wrapper is cut off";
  // The positions matter below: entries 1, 3 and 4 are the three state changes whose snapshots are
  // read.
  EXPECT_EQ(eventsOf(rig.observer),
            (std::vector<CC_CallEventEnum::CC_CallEvent>{
                CC_CallEventEnum::evCreated, CC_CallEventEnum::evStateChanged, CC_CallEventEnum::evCallStarted,
                CC_CallEventEnum::evStateChanged, CC_CallEventEnum::evStateChanged, CC_CallEventEnum::evDestroyed}));
  auto records = rig.observer.calls();
  for (auto& r : records) EXPECT_EQ(r.call.get(), call.get()) << "one wrapper from first event to last";
  // Each record carries the snapshot made for its event, so the earlier states can still be read
  // although the call has ended.
  EXPECT_EQ(records[1].info->getCallState(), CC_CallStateEnum::RingIn);
  EXPECT_EQ(records[3].info->getCallState(), CC_CallStateEnum::Connected);
  EXPECT_EQ(records[4].info->getCallState(), CC_CallStateEnum::OnHook);
  // Cut off: every request refuses, the snapshot is gone, the id reads 0.
  EXPECT_FALSE(call->isCallValid());
  EXPECT_EQ(call->getCallInfo(), nullptr);
  EXPECT_EQ(call->getID(), 0);
  EXPECT_FALSE(call->endCall());
  EXPECT_TRUE(rig.service->getAllCalls().empty());
}

// Feeds event codes straight into the service, without the simulator, and checks which call event
// the observers get for each. The CTI call itself stays as it was throughout.
TEST(DPServiceCalls, EachCallEventCodeRaisesItsCallEvent) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  IDPCall* cti = call->getHandle();
  ASSERT_NE(cti, nullptr);
  // Events of the ringing call still under way would otherwise land between a row's clear() and
  // its check and spoil the count of one.
  ASSERT_TRUE(rig.sync());
  // Destruction is left out because it would end the wrapper the other rows need. 4999 stands for
  // a code without an entry of its own: it is reported as evStateChanged and not dropped.
  const std::vector<std::pair<int, CC_CallEventEnum::CC_CallEvent>> table = {
      {DP_EV_CALL_INITIATED, CC_CallEventEnum::evInfoChanged},
      {DP_EV_CALL_SHARE_STATE, CC_CallEventEnum::evInfoChanged},
      {DP_EV_CALL_MUTE_CHANGED, CC_CallEventEnum::evInfoChanged},
      {DP_EV_CALL_JOIN_FAILED, CC_CallEventEnum::evConferenceParticipantInfoChanged},
      {DP_EV_CALL_TRANSFER_FAILED, CC_CallEventEnum::evConferenceParticipantInfoChanged},
      {DP_EV_CALL_VIDEO_AVAILABLE, CC_CallEventEnum::evVideoAvailable},
      {DP_EV_CALL_VIDEO_OFFERED, CC_CallEventEnum::evVideoOffered},
      {DP_EV_CALL_SHARE_GRANTED, CC_CallEventEnum::evShareGranted},
      {DP_EV_CALL_SHARE_DENIED, CC_CallEventEnum::evShareDenied},
      {DP_EV_CALL_SHARE_RELEASED, CC_CallEventEnum::evShareReleased},
      {DP_EV_CALL_SHARE_ASSIGNED, CC_CallEventEnum::evShareAssigned},
      {DP_EV_CALL_SHARE_ERROR, CC_CallEventEnum::evShareError},
      {DP_EV_CALL_RX_RESOLUTION, CC_CallEventEnum::evInfoChanged},
      {DP_EV_CALL_TX_RESOLUTION, CC_CallEventEnum::evInfoChanged},
      {DP_EV_CALL_STARTED, CC_CallEventEnum::evCallStarted},
      {DP_EV_CALL_INFO_CHANGED, CC_CallEventEnum::evStateChanged},
      {DP_EV_CALL_HELD, CC_CallEventEnum::evStateChanged},
      {DP_EV_CALL_PARTICIPANT_ADDED, CC_CallEventEnum::evStateChanged},
      {4999, CC_CallEventEnum::evStateChanged},
  };
  for (auto& row : table) {
    SCOPED_TRACE(row.first);
    rig.observer.clear();
    rig.service->OnCallEventUpdated(cti, row.first);
    // Read without waiting, because the service tells its observers before OnCallEventUpdated
    // returns.
    auto records = rig.observer.calls();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].event, row.second);
    EXPECT_EQ(records[0].call.get(), call.get());
    ASSERT_NE(records[0].info, nullptr);
    // Still RingIn for each code, even DP_EV_CALL_HELD: the snapshot takes its state from the CTI
    // call and not from the event.
    EXPECT_EQ(records[0].info->getCallState(), CC_CallStateEnum::RingIn);
  }
  // A destruction report for a call without a wrapper releases nothing.
  rig.observer.clear();
  // There is no object at 0x10, so the service may use the pointer only to look up a wrapper.
  // Reading through it before the lookup has succeeded would crash here.
  rig.service->OnCallEventUpdated(reinterpret_cast<IDPCall*>(0x10), DP_EV_CALL_DESTROYED);
  EXPECT_TRUE(rig.observer.calls().empty());
  EXPECT_TRUE(call->isCallValid());
}

// The host gets its call object at once, while the phone's call comes later. The test checks the
// object before and after the two are joined, then follows the dialled number into the request.
TEST(DPServiceCalls, AHostStartedCallWaitsForItsCtiCallThenDials) {
  CallRig rig;
  // The reply has to be in place before a call is created. Its 900 turns up again in the last
  // check of this test.
  answerAllocations(rig, 900);
  ASSERT_TRUE(rig.start());
  auto device = rig.service->getActiveDevice();
  ASSERT_NE(device, nullptr);
  auto line = device->getDeviceInfo()->getLines().at(0);
  // The line hands out the general call type; the cast gives access to getHandle(), which shows
  // whether a CTI call is attached.
  auto first = std::dynamic_pointer_cast<DPCall>(line->createCall());
  ASSERT_NE(first, nullptr);
  // Until the phone has created the call, it is pending: the same object, and no request goes.
  EXPECT_FALSE(first->originateCall(CC_SDP_DIRECTION_SENDRECV, "5000"));
  EXPECT_EQ(first->getID(), 0);
  // The refused originateCall asked for SENDRECV, so this also shows that a pending call does not
  // store the direction it refuses.
  EXPECT_EQ(first->getOfferedVideoDirection(), CC_SDP_DIRECTION_NO_PREFERENCE);
  // evInfoChanged reports that the CTI call has been attached. Before it the handle may still be
  // null, and originateCall would be refused.
  ASSERT_TRUE(rig.observer.waitFor(CC_CallEventEnum::evInfoChanged));
  ASSERT_NE(first->getHandle(), nullptr);
  // Attaching must not count as a second creation: one evCreated in all, and it carries the object
  // that createCall returned.
  EXPECT_EQ(rig.observer.count(CC_CallEventEnum::evCreated), 1);
  EXPECT_EQ(rig.observer.calls()[0].call.get(), first.get());
  auto info = first->getCallInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getCallState(), CC_CallStateEnum::Initial);
  EXPECT_TRUE(info->hasCapability(nuv::ecc::CC_CallCapabilityEnum::canOriginateCall));
  EXPECT_TRUE(first->originateCall(CC_SDP_DIRECTION_SENDRECV, "5000"));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::LINE_CALL_INITIATE_REQUEST));
  LineCallInitiateRequest sent;
  auto received = rig.sim.receivedOf(quoz::LINE_CALL_INITIATE_REQUEST).at(0);
  Message::decode(&received.bytes, sent);
  EXPECT_EQ(sent.destinationAddress, "5000");
  EXPECT_EQ(sent.lineDN, "1001");
  // The handle allocated by the server, 4 and 900, has to come back in the dialling request,
  // because it ties the new call to that allocation.
  EXPECT_EQ(sent.globalCallHandle, GlobalCallHandle(4, 900));
}

// While one call is pending, a further createCall hands out that same call and does not queue
// another. With no answer to the allocation, the state lasts for the whole test.
TEST(DPServiceCalls, TwoCreateCallsBeforeTheCtiCallExistsGiveOnePendingCall) {
  CallRig rig;  // nobody answers the allocation: the call stays pending
  ASSERT_TRUE(rig.start());
  auto device = rig.service->getActiveDevice();
  auto a = device->createCall();
  auto b = device->createCall();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_FALSE(a->answerCall(CC_SDP_DIRECTION_SENDRECV));
  EXPECT_FALSE(a->endCall());
  // The pending call has no CTI call yet, so the snapshot says so.
  auto info = a->getCallInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getCallState(), CC_CallStateEnum::Initial);
  // With no CTI call to ask, the snapshot falls back to neutral values: no type, instance -1,
  // inactive video and empty sets. It is still an object, unlike the null snapshot of a call that
  // has been cut off.
  EXPECT_EQ(info->getCallType(), CC_CALL_TYPE_NONE);
  EXPECT_EQ(info->getCallInstance(), -1);
  EXPECT_EQ(info->getVideoDirection(), CC_SDP_DIRECTION_INACTIVE);
  EXPECT_TRUE(info->getCapabilitySet().empty());
  EXPECT_TRUE(info->getAllParticipants().empty());
  EXPECT_FALSE(info->isConference());
}

TEST(DPServiceCalls, CreateCallOutOfServiceAsksNothing) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  // Line and device are fetched while in service and used after stop(), as a host that keeps its
  // pointers would do. Both must then return null without sending an allocation request.
  auto line = rig.service->getActiveDevice()->getDeviceInfo()->getLines().at(0);
  auto device = rig.service->getActiveDevice();
  ctisim::SharedLogCapture log;
  rig.service->stop();
  EXPECT_EQ(device->createCall(), nullptr);
  EXPECT_EQ(line->createCall(), nullptr);
  EXPECT_TRUE(rig.sim.receivedOf(quoz::PROVIDER_ALLOCATE_GLOBALCALLHANDLE_REQUEST).empty());
}

TEST(DPServiceCalls, CallQueriesFindTheActiveDevicesCalls) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall(7);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->getID(), 7);
  // The same id 7 is looked up in two forms, as an unsigned number and as a pointer whose value is
  // 7. Both must lead to the one wrapper.
  EXPECT_EQ(rig.service->getCall(7u).get(), call.get());
  EXPECT_EQ(rig.service->getCall(reinterpret_cast<void*>(7)).get(), call.get());
  // An id without a call gives null, and the lookup does not create a wrapper for it.
  EXPECT_EQ(rig.service->getCall(8u), nullptr);
  ASSERT_EQ(rig.service->getAllCalls().size(), 1u);
  auto deviceInfo = rig.service->getActiveDevice()->getDeviceInfo();
  ASSERT_EQ(deviceInfo->getCalls().size(), 1u);
  EXPECT_EQ(deviceInfo->getCallsByState(CC_CallStateEnum::RingIn).size(), 1u);
  EXPECT_TRUE(deviceInfo->getCallsByState(CC_CallStateEnum::Connected).empty());
  auto lineInfo = deviceInfo->getLines().at(0)->getLineInfo();
  EXPECT_EQ(lineInfo->getCalls().size(), 1u);
  EXPECT_TRUE(lineInfo->hasCapability(nuv::ecc::CC_LineCapabilityEnum::canCreateCall));
  // The filter reads each call's state now, not when the device snapshot was made.
  rig.callState(7, 8);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  // This deviceInfo was made while the call was ringing, so finding the call under Connected
  // proves that the state is read at the time of the query.
  EXPECT_EQ(deviceInfo->getCallsByState(CC_CallStateEnum::Connected).size(), 1u);
}

// Calls do not survive a lost connection, but device and line wrappers do. The client reconnects
// without any help from the test.
TEST(DPServiceCalls, AServerDropEndsTheCallsAndKeepsDeviceAndLine) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto device = rig.service->getActiveDevice();
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.sim.dropClient();
  ASSERT_TRUE(rig.observer.waitFor(CC_CallEventEnum::evDestroyed));
  // start() already brought the first eReady, so the second one marks the finished reconnection.
  ASSERT_TRUE(rig.observer.waitForStatus(nuv::ecc::ConnectionStatusEnum::eReady, 2));
  EXPECT_FALSE(call->isCallValid());
  // Compared by address: a host that kept its device pointer from before the drop goes on using
  // the same object.
  EXPECT_EQ(rig.service->getActiveDevice().get(), device.get());
  EXPECT_TRUE(rig.service->getAllCalls().empty());
  // A call after the reconnection is a new wrapper.
  rig.newCall(9, 3, "5001");
  ASSERT_TRUE(rig.observer.waitFor(CC_CallEventEnum::evCreated, 2));
  EXPECT_NE(rig.service->getCall(9u), nullptr);
  // The test still holds the old wrapper, so its address cannot have been reused, and different
  // addresses do mean different objects.
  EXPECT_NE(rig.service->getCall(9u).get(), call.get());
}

TEST(DPServiceCalls, StopCutsOffEveryCall) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.service->stop();
  // Checked directly after stop() with no wait: by the time it returns, observers have been told
  // once and the call is cut off.
  EXPECT_EQ(rig.observer.count(CC_CallEventEnum::evDestroyed), 1);
  EXPECT_FALSE(call->isCallValid());
  EXPECT_FALSE(call->answerCall(CC_SDP_DIRECTION_SENDRECV));
}

// Records each resolution report together with the thread that brought it. Reports come from the
// service's worker while the test reads, so both lists are guarded by one mutex.
class SizeObserver : public nuv::ecc::VideoRenderObserver {
 public:
  void onVideoResolutionChanged(void* window, unsigned width, unsigned height) override {
    // Both lists grow under the same lock, so entry i of one always belongs to entry i of the
    // other.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back({window, width, height});
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // Waits until at least n reports have come in since the object was made, and returns at once if
  // they are already there. After 10 seconds without them it returns false.
  bool waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_.size() >= n; });
  }
  struct Call {
    void* window;
    unsigned width, height;
  };
  // Returns a copy made under the lock, so the test can go through it while further reports
  // arrive.
  std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
  std::vector<std::thread::id> threads_;
};

// Shows that the receive side and the send side have separate observers, and that reports come
// from another thread, so a slow observer does not hold up the caller.
TEST(DPServiceCalls, VideoResolutionEventsReachTheWindowsObserversOffTheCallersThread) {
  // The observers outlive the service, whose worker may still be telling them.
  SizeObserver remote, preview;
  // Locals are destroyed in reverse order, so the rig declared here goes before the observers
  // above it. Swapping the declarations would let the worker call a dead observer.
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  // Nothing is drawn; the address of each int merely serves as a window handle that can be told
  // apart.
  int remoteWindow = 0, previewWindow = 0;
  ASSERT_TRUE(call->addRemoteVideoWindow(&remoteWindow, &remote));
  ASSERT_TRUE(call->addPreviewVideoWindow(&previewWindow, &preview));
  // The first flag asks for the remote windows and the second for the preview, so only the remote
  // observer is to be told.
  rig.service->raiseVideoResolutionEvent(call, true, false);
  ASSERT_TRUE(remote.waitFor(1));
  EXPECT_EQ(remote.calls()[0].window, &remoteWindow);
  EXPECT_NE(remote.threads()[0], std::this_thread::get_id());
  // The receive-size event tells the remote windows at once, the send-size event the preview.
  rig.service->OnCallEventUpdated(call->getHandle(), DP_EV_CALL_TX_RESOLUTION);
  ASSERT_TRUE(preview.waitFor(1));
  EXPECT_EQ(preview.calls()[0].window, &previewWindow);
  // The remote observer still has its single report from before, so the send-size event did not
  // reach it.
  EXPECT_EQ(remote.calls().size(), 1u);
  // A cut-off call tells nobody.
  rig.service->stop();
  // Asks for both kinds at once, yet neither count below may move, because the call was cut off by
  // stop().
  call->notifyVideoRenderObservers(true, true);
  EXPECT_EQ(remote.calls().size(), 1u);
  EXPECT_EQ(preview.calls().size(), 1u);
}

// A host helper with predictable answers. The receive figure is half the send figure, so a mix-up
// of the two directions shows in the result.
class FixedBandwidth : public nuv::ecc::CC_BandwidthHelper {
 public:
  explicit FixedBandwidth(int kbps) : kbps_(kbps) {}
  bool getClientTxFastAdaptationPolicy(std::shared_ptr<nuv::ecc::CC_Call>) override { return true; }
  int getClientTxBandwidth(std::shared_ptr<nuv::ecc::CC_Call>) override { return kbps_; }
  // Integer division: 512 gives 256, but -1 gives 0. The "unknown" value therefore survives only
  // in the send answer, which is the one the test asks for with -1.
  int getClientRxBandwidth(std::shared_ptr<nuv::ecc::CC_Call>) override { return kbps_ / 2; }

 private:
  int kbps_;
};

// The helper answers in kbit/s and the media side expects bit/s, so the service converts. The test
// covers no helper, a normal figure, the unknown value and the configured maxima, which do not
// come from the helper.
TEST(DPServiceCalls, BandwidthQuestionsGoToTheHostsHelperInBitsPerSecond) {
  CallRig rig;
  {
    // The capture is confined to this block, where three questions without a helper must log three
    // lines and get false or -1.
    ctisim::SharedLogCapture log;
    EXPECT_FALSE(rig.service->getClientTxFastAdaptationPolicy(nullptr));
    EXPECT_EQ(rig.service->getClientTxBandwidth(nullptr).value(), -1);
    EXPECT_EQ(rig.service->getClientRxBandwidth(nullptr).value(), -1);
    EXPECT_EQ(log.containing("No bandwidth helper set").size(), 3u);
  }
  FixedBandwidth helper(512);
  rig.service->setBandwidthHelper(&helper);
  EXPECT_TRUE(rig.service->getClientTxFastAdaptationPolicy(nullptr));
  // 512 kbit/s times 1000 is 512000; the receive answer is 256 times 1000.
  EXPECT_EQ(rig.service->getClientTxBandwidth(nullptr).value(), 512000);
  EXPECT_EQ(rig.service->getClientRxBandwidth(nullptr).value(), 256000);
  FixedBandwidth none(-1);
  rig.service->setBandwidthHelper(&none);
  // -1 means that no figure is known and has to pass through as it is; multiplied like the others
  // it would become -1000.
  EXPECT_EQ(rig.service->getClientTxBandwidth(nullptr).value(), -1);
  // Set in bit/s and returned unchanged, with no conversion. The two maxima that were not set read
  // as -1.
  rig.service->getMediaConfiguration().setDefaultTxMaxBandwidth(2000000);
  EXPECT_EQ(rig.service->getClientTxMaxBandwidth().value(), 2000000);
  EXPECT_EQ(rig.service->getClientRxMaxBandwidth().value(), -1);
  EXPECT_EQ(rig.service->getSystemMaxBandwidth().value(), -1);
  EXPECT_EQ(rig.service->getMediaProvider(), nullptr);
  // The service was given a plain pointer to a local helper, and the helpers are destroyed before
  // the rig. Clearing it keeps the service from holding a pointer to a dead object.
  rig.service->setBandwidthHelper(nullptr);
}

TEST(DPServiceCalls, ANewCallTakesTheConfiguredMaximaAndTheDefaultVideoOffer) {
  CallRig rig;
  // Set before the call exists, because a call takes over the maxima when it is created.
  rig.service->getMediaConfiguration().setDefaultRxMaxBandwidth(1999999);
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->getOfferedVideoDirection(), CC_SDP_DIRECTION_SENDRECV);
  auto info = call->getCallInfo();
  ASSERT_NE(info, nullptr);
  // 1999999 bit/s divided by 1000 is 1999 in integers, where rounding to the nearest would give
  // 2000. The send maximum was never set and stays -1; dividing it too would have turned it into
  // 0.
  EXPECT_EQ(info->getRxMaxBandwidth(), 1999) << "kbit/s, rounded down";
  EXPECT_EQ(info->getTxMaxBandwidth(), -1);
}

}  // namespace

namespace {

// Contrasts two line wrappers across a server drop: the one in use is carried over to the next
// session, while one made for another line of the same phone loses its CTI line for good.
TEST(DPServiceCalls, WrappersOfLinesNotInUseAreCutOffWhenTheSessionCloses) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  // The phone's CTI device is reached through the ringing call, which gives access to a line the
  // service has not wrapped by itself.
  IDPDevice* phone = call->getHandle()->GetLine()->GetDevice();
  IDPLine* other = phone->GetLine("1002");
  ASSERT_NE(other, nullptr);
  auto inUse = rig.service->getActiveDevice()->getDeviceInfo()->getLines().at(0);
  auto stale = rig.service->wrapLine(other);
  ASSERT_NE(stale->getLineInfo(), nullptr);
  // A server drop deletes the session's CTI lines: the wrapper of the line not in use goes
  // with them, the line in use keeps its wrapper for the next session.
  rig.sim.dropClient();
  ASSERT_TRUE(rig.observer.waitForStatus(nuv::ecc::ConnectionStatusEnum::eReady, 2));
  // The shared pointer keeps the wrapper object alive, and a null line info is how it shows that
  // it has been cut off.
  EXPECT_EQ(stale->getLineInfo(), nullptr);
  // The CTI line behind this pointer has been deleted by now. It serves purely as a search key and
  // must not be dereferenced, here or in findLine.
  EXPECT_EQ(rig.service->findLine(other), nullptr);
  ASSERT_NE(inUse->getLineInfo(), nullptr);
  // The kept wrapper is attached to the new session's line, since it reports itself registered
  // again.
  EXPECT_TRUE(inUse->getLineInfo()->getRegState());
  rig.service->stop();
  // stop() alone is not the end of the line in use; after destroy() its wrapper is cut off as
  // well.
  rig.service->destroy();
  EXPECT_EQ(inUse->getLineInfo(), nullptr);
}

}  // namespace

namespace {

TEST(DPServiceCalls, ThePhonesVideoSizesReachTheWindowsAndDecideTheVideoFlags) {
  // The observers outlive the service, whose worker may still be telling them.
  SizeObserver remote, late;
  CallRig rig;
  ASSERT_TRUE(rig.start());
  // The virtual desktop's paired phone, named in another letter case.
  rig.service->setTavriConnectedDevice("sep0001");
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  rig.callState(7, 8);
  ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
  // The size is set on the concrete class, standing in for the phone's report, so the cast must
  // succeed before the test can go on.
  auto* cti = dynamic_cast<CDPCall*>(call->getHandle());
  ASSERT_NE(cti, nullptr);
  // Both directions are negotiated, but that alone does not make video count as shown: later
  // hasRemoteVideo is true and hasLocalVideo false, since only a receive size was ever reported.
  call->setNegotiatedVideoDirection(CC_SDP_DIRECTION_SENDRECV);
  int window = 0;
  ASSERT_TRUE(call->addRemoteVideoWindow(&window, &remote));
  EXPECT_TRUE(remote.calls().empty()) << "no size known yet: nothing queued";
  // The phone reports a new receive size (event 4039): the window hears it at once.
  rig.observer.clear();
  cti->SetRxVideoResolution(640, 360);
  // The report comes from the worker, so the test waits for it before it reads the size.
  ASSERT_TRUE(remote.waitFor(1));
  EXPECT_EQ(remote.calls()[0].width, 640u);
  EXPECT_EQ(remote.calls()[0].height, 360u);
  ASSERT_EQ(rig.observer.count(CC_CallEventEnum::evInfoChanged), 1);
  auto info = rig.observer.calls().back().info;
  EXPECT_TRUE(info->hasRemoteVideo()) << "a paired enhanced phone receiving video shows it";
  EXPECT_FALSE(info->hasLocalVideo());
  // A window added while a size is known learns it from the worker.
  int lateWindow = 0;
  // The same method queued nothing for the first window, because no size was known then. Now 640
  // by 360 is known, so the newcomer is told without a new event from the phone.
  ASSERT_TRUE(call->addRemoteVideoWindow(&lateWindow, &late));
  ASSERT_TRUE(late.waitFor(1));
  EXPECT_EQ(late.calls()[0].width, 640u);
}

// The phone itself tells the size of the video it receives or sends, as an event text passed
// up through the server; on the virtual desktop's paired phone that size reaches the call's
// remote or preview windows and the host hears evInfoChanged. An unpaired phone's text changes
// nothing.
TEST(DPServiceCalls, ThePhonesVideoSizeTextReachesTheCallsWindows) {
  // local selects the direction: true is the video the phone sends, which concerns the preview
  // windows, and false the video it receives, which concerns the remote ones.
  struct Case {
    const char* name;
    bool paired;
    bool local;
    unsigned width, height;
  };
  const Case cases[] = {
      {"received size, paired phone", true, false, 1280, 720},
      {"sent size, paired phone", true, true, 640, 480},
      {"received size, phone not paired", false, false, 1280, 720},
  };
  // Each case gets its own rig and observers, so that no size or pairing is carried over; a size
  // remembered from an earlier case would be ignored as old news.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeObserver remote, preview;  // they outlive the service, whose worker may tell them
    CallRig rig;
    ASSERT_TRUE(rig.start());
    if (c.paired) rig.service->setTavriConnectedDevice("SEP0001");
    auto call = rig.ringingCall();
    ASSERT_NE(call, nullptr);
    rig.callState(7, 8);
    ASSERT_TRUE(rig.observer.waitForState(CC_CallStateEnum::Connected));
    int remoteWindow = 0, previewWindow = 0;
    ASSERT_TRUE(call->addRemoteVideoWindow(&remoteWindow, &remote));
    ASSERT_TRUE(call->addPreviewVideoWindow(&previewWindow, &preview));
    rig.observer.clear();

    // The text names the call by its global id, 107 for call 7, so the service has to find the
    // wrapper from that number.
    ASSERT_TRUE(rig.script.sendPhoneVideoSize(0, 107, c.width, c.height, c.local));
    // Needed above all for the case that expects silence: without the sync an empty list could
    // simply mean that the text had not been handled yet.
    ASSERT_TRUE(rig.sync());

    // Sorts the two observers into the one that must hear of the size and the one that must not,
    // so the checks below are written once for both directions.
    SizeObserver& told = c.local ? preview : remote;
    SizeObserver& other = c.local ? remote : preview;
    if (!c.paired) {
      EXPECT_TRUE(told.calls().empty());
      EXPECT_EQ(rig.observer.count(CC_CallEventEnum::evInfoChanged), 0);
      continue;
    }
    ASSERT_TRUE(told.waitFor(1));
    EXPECT_EQ(told.calls()[0].window, c.local ? static_cast<void*>(&previewWindow) : &remoteWindow);
    EXPECT_EQ(told.calls()[0].width, c.width);
    EXPECT_EQ(told.calls()[0].height, c.height);
    EXPECT_TRUE(other.calls().empty());
    EXPECT_EQ(rig.observer.count(CC_CallEventEnum::evInfoChanged), 1);
    // The same size again is no news.
    ASSERT_TRUE(rig.script.sendPhoneVideoSize(0, 107, c.width, c.height, c.local));
    ASSERT_TRUE(rig.sync());
    // The repeated size has been handled by now, and the count is still one, so only a change of
    // size is passed on.
    EXPECT_EQ(told.calls().size(), 1u);
  }
}

// The service is also the media side's service and binding: streams the media binding opens
// for a call handle belong to that desk-phone call, stream states reach the call's snapshot,
// and the binding is the service's media configuration, without a media provider.
TEST(DPServiceCalls, TheMediaSideFindsTheServiceAndItsCalls) {
  CallRig rig;
  ASSERT_TRUE(rig.start());
  auto call = rig.ringingCall();
  ASSERT_NE(call, nullptr);
  // The same service object seen through two of its base classes, as the media code sees it. Only
  // what these interfaces offer is used for the streams below.
  nuv::ecc::MediaService& media = *rig.service;
  nuv::ecc::MediaBinding& binding = *rig.service;
  // Both pointers are brought to the same base type first, so equal addresses mean one and the
  // same configuration object.
  EXPECT_EQ(static_cast<nuv::ecc::MediaConfiguration*>(&binding), &rig.service->getMediaConfiguration());
  EXPECT_EQ(binding.getMediaProvider(), nullptr);
  EXPECT_FALSE(rig.service->getSystemMaxBandwidth().isSet());
  EXPECT_EQ(media.getCall(call->getCallHandle()).get(), static_cast<nuv::ecc::MediaCall*>(call.get()));
  // A handle that belongs to no call gives null, and its value 99 must not be treated as the
  // address of an object.
  EXPECT_EQ(media.getCall(reinterpret_cast<void*>(static_cast<intptr_t>(99))), nullptr);

  rig.observer.clear();
  // Adding the stream records that the pair 1 and 5 belongs to this call. It has to come first,
  // because a state report carries only that pair and no call handle.
  media.onMediaBindingAddStream(call->getCallHandle(), 1, 5, nuv::ecc::Video, 20000);
  media.onRxState(1, 5, nuv::ecc::MediaState::STARTED, nuv::ecc::MediaError::NONE);
  ASSERT_EQ(rig.observer.count(CC_CallEventEnum::evInfoChanged), 1);
  auto info = rig.observer.calls().back().info;
  auto video = info->getVideoStreamInfo(nuv::ecc::VideoStreamTypeEnum::Video);
  // The started state is visible in the snapshot delivered with the event, so observers need not
  // ask the call again.
  EXPECT_EQ(video->getRxState(), nuv::ecc::MediaState::STARTED);
  // A stream of an unknown call handle, and states of streams no call owns, reach nobody.
  media.onMediaBindingAddStream(reinterpret_cast<void*>(static_cast<intptr_t>(99)), 2, 6, nuv::ecc::Video, 20002);
  media.onTxState(2, 6, nuv::ecc::MediaState::STARTED, nuv::ecc::MediaError::NONE);
  media.onMediaBindingRemoveStream(call->getCallHandle(), 1, 5);
  // The stream was removed just before, so its stop finds no owner. The count below is still the
  // one from the first report, which covers this case and the unknown handle together.
  media.onRxState(1, 5, nuv::ecc::MediaState::STOPPED, nuv::ecc::MediaError::NONE);
  EXPECT_EQ(rig.observer.count(CC_CallEventEnum::evInfoChanged), 1);
}

}  // namespace
