// The media half of a call: windows attached to video streams, new streams configured from
// the call's mute and volume, stream events recorded, the bandwidth policy and the events it
// raises, all through gmock fakes of the owner, the concrete call and the provider.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "media/tests/fakes/MockServiceHelper.h"
#include "media/tests/fakes/TestMediaCall.h"

namespace {

using namespace nuv::ecc;
using fakes::MockMediaProvider;
using fakes::MockServiceHelper;
using fakes::MockTerminations;
using fakes::TestMediaCall;
using ::testing::_;
using ::testing::InSequence;
using ::testing::NiceMock;
using ::testing::Return;

// Bandwidth in bit/s, where -1 means unset. A default-constructed Bandwidth is therefore "no
// figure", which differs from a limit of 0.
typedef Units<int, -1> Bandwidth;

// An opaque handle that the tests pass around and compare but do not dereference. Its value
// appears in the log texts as 0x5150.
void* const kHandle = reinterpret_cast<void*>(0x5150);

// Gives each test a call wired to mocks of its owner and provider. Audio and video share one
// terminations mock, so tests tell the two apart by the group and stream ids in the arguments.
class MediaCallTest : public ::testing::Test {
 protected:
  // Sets default answers only. A test that adds EXPECT_CALL without an action still gets these
  // answers, and one that needs a failure overrides them. Client and system bandwidths start
  // unset, so a limit appears only when a test supplies a candidate.
  void SetUp() override {
    ON_CALL(owner, getMediaProvider()).WillByDefault(Return(&provider));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terminations));
    ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terminations));
    ON_CALL(terminations, setMute(_, _, _)).WillByDefault(Return(true));
    ON_CALL(terminations, setVolume(_, _, _)).WillByDefault(Return(true));
    ON_CALL(terminations, addRemoteWindow(_, _, _, _)).WillByDefault(Return(true));
    ON_CALL(terminations, addLocalWindow(_, _)).WillByDefault(Return(true));
    ON_CALL(owner, getClientTxBandwidth(_)).WillByDefault(Return(Bandwidth()));
    ON_CALL(owner, getClientRxBandwidth(_)).WillByDefault(Return(Bandwidth()));
    ON_CALL(owner, getSystemMaxBandwidth()).WillByDefault(Return(Bandwidth()));
    call = TestMediaCall::create(&owner, kHandle);
  }

  // Made-up addresses that serve as identities and must not be dereferenced. Observers and windows
  // use separate ranges, so a swapped argument cannot match by accident.
  VideoRenderObserver* observer(int n) {
    return reinterpret_cast<VideoRenderObserver*>(0x1000 + n);
  }
  void* window(int n) { return reinterpret_cast<void*>(0x2000 + n); }

  LogCapture log;
  NiceMock<MockServiceHelper> owner;
  NiceMock<MockMediaProvider> provider;
  NiceMock<MockTerminations> terminations;
  // Declared last, so the fixture releases its reference to the call before the mocks and the log
  // capture are destroyed.
  std::shared_ptr<NiceMock<TestMediaCall> > call;
};

// --- windows ---------------------------------------------------------------------------------

TEST_F(MediaCallTest, WindowsAddedBeforeAnyStreamAreAttachedToTheNewVideoStream) {
  EXPECT_CALL(terminations, addRemoteWindow(_, _, _, _)).Times(0);
  EXPECT_CALL(terminations, addLocalWindow(_, _)).Times(0);
  // Adding a window succeeds even though no stream can show it yet. The window is recorded and
  // waits for one.
  EXPECT_TRUE(call->addRemoteVideoWindow(window(1), observer(1)));
  EXPECT_TRUE(call->addPreviewVideoWindow(window(2), observer(2)));
  EXPECT_TRUE(log.contains("no video stream of type video found in call 0x5150"));
  EXPECT_TRUE(log.contains("addRemoteWindow(0x2001)", NUVLogLevel_Info));
  ::testing::Mock::VerifyAndClearExpectations(&terminations);

  // Clearing the expectations above also removed the Times(0) rules, so attachments can now be
  // demanded. The ON_CALL defaults remain in force.
  EXPECT_CALL(terminations, addRemoteWindow(7, 4, window(1), observer(1)));
  EXPECT_CALL(terminations, addLocalWindow(window(2), observer(2)));
  EXPECT_CALL(terminations, setMute(7, 4, false)).WillOnce(Return(true));
  // The arguments are the group, the stream, its type and the local port. Adding the stream is
  // what triggers the attachment of both waiting windows.
  call->onStreamAdded(7, 4, Video, 16400);
}

TEST_F(MediaCallTest, SameWindowTwiceKeepsOneEntryWithTheSecondObserver) {
  call->onStreamAdded(7, 4, Video, 16400);
  EXPECT_CALL(terminations, addRemoteWindow(7, 4, window(1), observer(1)));
  // The second add is passed to the termination again, because the observer has changed although
  // the window has not.
  EXPECT_CALL(terminations, addRemoteWindow(7, 4, window(1), observer(2)));
  EXPECT_TRUE(call->addRemoteVideoWindow(window(1), observer(1)));
  EXPECT_TRUE(call->addRemoteVideoWindow(window(1), observer(2)));
  const auto windows = call->getMediaInfo().remoteWindows().windows();
  ASSERT_EQ(1u, windows.size());
  EXPECT_EQ(observer(2), windows.at(window(1)));
}

TEST_F(MediaCallTest, WindowOperationsWithoutProviderOrTerminationFailWithAWarning) {
  call->onStreamAdded(7, 4, Video, 16400);
  struct Case {
    bool provider, termination;
    const char* warning;
  };
  // The provider is looked up before its termination, so the first case must warn about the
  // provider even though the termination is missing too.
  const Case cases[] = {{false, false, "no media provider found"},
                        {true, false, "no video termination found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    log.clear();
    ON_CALL(owner, getMediaProvider()).WillByDefault(Return(c.provider ? &provider : nullptr));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(nullptr));
    EXPECT_FALSE(call->addRemoteVideoWindow(window(1), observer(1)));
    EXPECT_FALSE(call->addPreviewVideoWindow(window(2), observer(2)));
    EXPECT_FALSE(call->removeRemoteVideoWindow(window(1)));
    EXPECT_FALSE(call->removePreviewVideoWindow(window(2)));
    // The log was cleared at the start of the case, so four warnings mean one from each of the
    // four operations above.
    EXPECT_EQ(4u, log.count(c.warning));
    EXPECT_TRUE(log.contains(c.warning, NUVLogLevel_Warning));
    // The windows stay recorded for a later stream.
    EXPECT_EQ(1u, call->getMediaInfo().remoteWindows().windowCount());
    // The second case adds the same two windows again and the counts stay at 1, since entries are
    // keyed by window. The failed removals have not dropped them either.
    EXPECT_EQ(1u, call->getMediaInfo().previewWindows().windowCount());
  }
}

TEST_F(MediaCallTest, RemovingARemoteWindowDetachesItFromTheVideoStream) {
  EXPECT_TRUE(call->addRemoteVideoWindow(window(1), observer(1)));
  // Removing a window that was never recorded returns false and leaves the recorded one alone.
  EXPECT_FALSE(call->removeRemoteVideoWindow(window(9)));  // never added, no stream
  call->onStreamAdded(7, 4, Video, 16400);
  EXPECT_CALL(terminations, removeRemoteWindow(7, 4, window(1)));
  EXPECT_TRUE(call->removeRemoteVideoWindow(window(1)));
  EXPECT_EQ(0u, call->getMediaInfo().remoteWindows().windowCount());
}

TEST_F(MediaCallTest, ForgettingAPreviewWindowNeverTouchesTheTermination) {
  call->onStreamAdded(7, 4, Video, 16400);
  call->addPreviewVideoWindow(window(1), observer(1));
  EXPECT_CALL(terminations, removeLocalWindow(_)).Times(0);
  // Set after the window was added, so the provider lookup made by the add does not count against
  // it.
  EXPECT_CALL(owner, getMediaProvider()).Times(0);
  // With true as the second argument the window is only dropped from the record, without asking
  // for a provider. The second attempt finds nothing and returns false.
  EXPECT_TRUE(call->_removePreviewVideoWindow(window(1), true));
  EXPECT_FALSE(call->_removePreviewVideoWindow(window(1), true));
  EXPECT_EQ(0u, call->getMediaInfo().previewWindows().windowCount());
}

TEST_F(MediaCallTest, RemovingAPreviewWindowCallsTheTerminationOutsideTheCallLock) {
  call->addPreviewVideoWindow(window(1), observer(1));
  // Atomic because the helper thread writes it while the test thread polls it.
  std::atomic<bool> lockFree{false};
  std::thread other;
  // The check runs inside the mocked removal, at the very moment the call is talking to the
  // termination. Trying the mutex from this thread would prove little if it were recursive, so a
  // second thread does it.
  EXPECT_CALL(terminations, removeLocalWindow(window(1))).WillOnce([&](void*) {
    // Another thread can take the call lock now; if this thread still held it, the wait
    // below would run out and the other thread would finish only after the call returned.
    other = std::thread([&] {
      call->mutex().Lock();
      lockFree = true;
      call->mutex().Unlock();
    });
    // Waits at most 500 times 10 ms, about 5 seconds. The limit turns a lock that is still held
    // into a failed check instead of a hang.
    for (int i = 0; i < 500 && !lockFree; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(lockFree);
    return true;
  });
  EXPECT_TRUE(call->removePreviewVideoWindow(window(1)));
  // Joining waits until the removal has returned. A join inside the mocked call would deadlock if
  // the call lock were held there, and destroying the thread object without joining would
  // terminate the program.
  other.join();
}

TEST_F(MediaCallTest, RemovePreviewWindowsDetachesEveryOneAndEmptiesTheRecord) {
  for (int n = 1; n <= 3; ++n) call->addPreviewVideoWindow(window(n), observer(n));
  {
    // The sequence covers the expectations created while this object is in scope, so the three
    // removals must arrive as windows 0x2001, 0x2002 and 0x2003.
    InSequence inOrder;  // ascending window handles
    for (int n = 1; n <= 3; ++n) EXPECT_CALL(terminations, removeLocalWindow(window(n)));
  }
  call->removePreviewWindows();
  EXPECT_EQ(0u, call->getMediaInfo().previewWindows().windowCount());
}

TEST_F(MediaCallTest, RemovePreviewWindowsWithoutProviderKeepsTheWindows) {
  for (int n = 1; n <= 3; ++n) call->addPreviewVideoWindow(window(n), observer(n));
  // The provider disappears after the windows were added. Nothing can be detached then, so the
  // record has to keep all three for a later attempt.
  ON_CALL(owner, getMediaProvider()).WillByDefault(Return(nullptr));
  call->removePreviewWindows();
  EXPECT_TRUE(log.contains("no media provider found", NUVLogLevel_Warning));
  EXPECT_EQ(3u, call->getMediaInfo().previewWindows().windowCount());
}

TEST_F(MediaCallTest, KeyFrameRequestGoesToEveryVideoAndPresentationStreamInOrder) {
  call->onStreamAdded(7, 1, Audio, 100);
  call->onStreamAdded(7, 6, Presentation, 106);
  call->onStreamAdded(7, 2, Video, 102);
  call->onStreamAdded(7, 3, BFCP, 103);
  // Stream 6 was added before stream 2, yet 2 must be asked first: the order follows the stream
  // id, not the time of adding. Audio stream 1 and BFCP stream 3 get no key frame request.
  InSequence inOrder;
  EXPECT_CALL(terminations, sendIFrame(7, 2));
  EXPECT_CALL(terminations, sendIFrame(7, 6));
  call->sendIFrame();
  EXPECT_TRUE(log.contains("sendIFrame()", NUVLogLevel_Info));
}

// --- streams ---------------------------------------------------------------------------------

TEST_F(MediaCallTest, NewAudioStreamTakesTheCallsMuteAndVolume) {
  // Mute and volume are set while the call has no stream. They belong to the call and are applied
  // to the audio stream when it arrives.
  call->getMediaInfo().setAudioMute(true);
  call->getMediaInfo().setVolume(70);
  EXPECT_CALL(terminations, setMute(7, 1, true)).WillOnce(Return(true));
  EXPECT_CALL(terminations, setVolume(7, 1, 70)).WillOnce(Return(true));
  call->onStreamAdded(7, 1, Audio, 16384);
  EXPECT_TRUE(log.contains("addStream: 1 type=0 callhandle=0x5150 localPort=16384",
                           NUVLogLevel_Info));
  // A new stream is allocated but not yet transmitting. The bandwidth tests below rely on this
  // difference, since change events wait for STARTED.
  EXPECT_EQ(MediaState::ALLOCATED, call->getStreamInfoByType(Audio).getTxState());
}

TEST_F(MediaCallTest, NewAudioStreamGetsMinusOneWhenNoVolumeWasSetAndFailuresAreLogged) {
  EXPECT_CALL(terminations, setMute(7, 1, false)).WillOnce(Return(false));
  // A volume that was never set is still passed on, as -1.
  EXPECT_CALL(terminations, setVolume(7, 1, -1)).WillOnce(Return(false));
  call->onStreamAdded(7, 1, Audio, 16384);
  EXPECT_TRUE(log.contains("setting audio mute state failed for new stream: 1", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("setting volume state failed for new stream: 1", NUVLogLevel_Error));
  // A failed mute or volume setting is logged, but the stream stays recorded.
  EXPECT_TRUE(call->hasStreams());
}

TEST_F(MediaCallTest, NewPresentationStreamGetsTheShareWindowsAndTheVideoMute) {
  // Placed directly in the record of share windows, which is kept apart from the windows for the
  // main video.
  call->getMediaInfo().shareWindows().put(window(5), observer(5));
  call->getMediaInfo().setVideoMute(true);
  call->addRemoteVideoWindow(window(1), observer(1));  // main video only
  // Once this expectation exists, an addRemoteWindow call with other arguments fails the test.
  // That is how window 1 reaching the presentation stream would be noticed.
  EXPECT_CALL(terminations, addRemoteWindow(7, 6, window(5), observer(5)));
  // The presentation stream takes the video mute. The false answer exercises the error log and
  // does not undo the stream.
  EXPECT_CALL(terminations, setMute(7, 6, true)).WillOnce(Return(false));
  call->onStreamAdded(7, 6, Presentation, 16500);
  EXPECT_TRUE(log.contains("setting video mute state failed for new stream: 6", NUVLogLevel_Error));
}

TEST_F(MediaCallTest, NewStreamsWithoutWindowsSaySo) {
  call->onStreamAdded(7, 2, Video, 102);
  call->onStreamAdded(7, 6, Presentation, 106);
  EXPECT_TRUE(log.contains("currently no remoteWindow for this call"));
  EXPECT_TRUE(log.contains("currently no previewWindow for this call"));
  EXPECT_TRUE(log.contains("addStream: currently no remoteWindow for this call"));
}

TEST_F(MediaCallTest, NewVideoStreamWithoutTerminationIsOnlyRecorded) {
  ON_CALL(provider, getVideoTermination()).WillByDefault(Return(nullptr));
  EXPECT_CALL(terminations, setMute(_, _, _)).Times(0);
  // Both streams are recorded without a termination, and the two additions together log the
  // missing termination once.
  call->onStreamAdded(7, 2, Video, 102);
  call->onStreamAdded(7, 3, Presentation, 103);
  EXPECT_EQ(1u, log.count("provider->getVideoTermination() returned NULL."));
  EXPECT_EQ(2u, call->getStreams().size());
}

TEST_F(MediaCallTest, RemovingAnUnknownStreamIsAnErrorAndChangesNothing) {
  call->onStreamAdded(7, 1, Audio, 100);
  // Stream 9 does not exist, so the removal is logged as an error and stream 1 must survive it.
  call->onStreamRemoved(7, 9);
  EXPECT_TRUE(log.contains("removeStream stream that was never in the streamMap: 9",
                           NUVLogLevel_Error));
  EXPECT_EQ(1u, call->getStreams().size());
  call->onStreamRemoved(7, 1);
  EXPECT_TRUE(log.contains("onStreamRemoved: 1groupId=7", NUVLogLevel_Info));
  EXPECT_FALSE(call->hasStreams());
}

TEST_F(MediaCallTest, StatisticsAreStoredForTheStream) {
  call->onStreamAdded(7, 1, Audio, 100);
  CC_CallStreamStatistics s;
  s.receiveJitter = 12;
  call->onMediaStatisticsUpdated(7, 1, s);
  // The figures were delivered before the receive side started and must still be there once its
  // state is STARTED.
  call->getMediaInfo().setStreamRxState(1, MediaState::STARTED, MediaError::NONE);
  // Starts at a value other than the expected 12, so the result can only come from the stored
  // statistics.
  int jitter = 0;
  EXPECT_TRUE(call->getStreamInfoByType(Audio).getStatsReceiveJitter(jitter));
  EXPECT_EQ(12, jitter);
  EXPECT_TRUE(log.contains("onMediaStatisticsUpdated (7, 1)", NUVLogLevel_Debug));
}

TEST_F(MediaCallTest, ResolutionChangesRaiseInfoChangedOnlyWhenTheSizeChanges) {
  call->onStreamAdded(7, 2, Video, 102);
  // Five calls follow but only two events: the first local size and the first remote size.
  // Repeating a size, or naming the unknown stream 5, raises nothing.
  EXPECT_CALL(owner, raiseCallEvent(CC_CallEventEnum::evInfoChanged, _, _)).Times(2);
  EXPECT_CALL(*call, onVideoTxResolutionUpdated()).Times(1);
  EXPECT_CALL(*call, onVideoRxResolutionUpdated()).Times(1);
  call->onLocalResolutionChange(640, 360);
  call->onLocalResolutionChange(640, 360);
  call->onRemoteResolutionChange(99, 2, 1280, 720);  // the group is not used
  // The size was already stored by the call above under group 99, so this one with the matching
  // group changes nothing.
  call->onRemoteResolutionChange(7, 2, 1280, 720);
  call->onRemoteResolutionChange(7, 5, 320, 180);  // unknown stream
  EXPECT_TRUE(log.contains("onLocalResolutionChange: found active streamId=2"));
  EXPECT_TRUE(log.contains("onLocalResolutionChange: changed=1"));
  EXPECT_TRUE(log.contains("onRemoteResolutionChange: changed=0"));
}

TEST_F(MediaCallTest, LocalResolutionWithoutVideoStreamDoesNothing) {
  EXPECT_CALL(owner, raiseCallEvent(_, _, _)).Times(0);
  call->onLocalResolutionChange(640, 360);
}

TEST_F(MediaCallTest, RaisedEventCarriesTheCallAndItsSnapshot) {
  call->onStreamAdded(7, 2, Video, 102);
  std::shared_ptr<CC_Call> raisedCall;
  // Even a null snapshot does not stop the event from being raised.
  EXPECT_CALL(*call, getCallInfo()).WillOnce(Return(nullptr));
  EXPECT_CALL(owner, raiseCallEvent(CC_CallEventEnum::evInfoChanged, _, _))
      .WillOnce([&](CC_CallEventEnum::CC_CallEvent, std::shared_ptr<CC_Call> c,
                    std::shared_ptr<CC_CallInfo>) { raisedCall = c; });
  call->onLocalResolutionChange(320, 180);
  // Raw pointers are compared because the event carries the call as its CC_Call base.
  EXPECT_EQ(call.get(), raisedCall.get());
}

// --- bandwidth -------------------------------------------------------------------------------

TEST_F(MediaCallTest, TxBandwidthChangeStoresBitsAndRaisesOnlyOnceTransmitting) {
  call->onStreamAdded(7, 1, Audio, 100);
  EXPECT_CALL(owner, raiseCallEvent(_, _, _)).Times(0);
  // The argument is in kbit/s and the record in bit/s, so 384 is stored as 384000. The stream is
  // not transmitting yet, so the figure and its reason are stored silently.
  call->onTxBandwidthChange(7, 384, BandwidthReasonEnum::NetworkAdaptation);
  EXPECT_EQ(384000, call->getMediaInfo().getTxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::NetworkAdaptation, call->getMediaInfo().getTxBandwidthReason());
  ::testing::Mock::VerifyAndClearExpectations(&owner);

  call->getMediaInfo().setStreamTxState(1, MediaState::STARTED, MediaError::NONE);
  // Three calls give two events: 384 equals the stored figure, while 512 and the return to unset
  // are changes.
  EXPECT_CALL(owner, raiseCallEvent(CC_CallEventEnum::evInfoChanged, _, _)).Times(2);
  call->onTxBandwidthChange(7, 384, BandwidthReasonEnum::NetworkAdaptation);  // unchanged
  call->onTxBandwidthChange(7, 512, BandwidthReasonEnum::NetworkAdaptation);
  // -1 is passed through as "unset" and not multiplied into -1000.
  call->onTxBandwidthChange(7, -1, BandwidthReasonEnum::NotSet);
  EXPECT_EQ(-1, call->getMediaInfo().getTxBandwidth().value());
}

TEST_F(MediaCallTest, KilobitFiguresSaturateInsteadOfWrapping) {
  // INT_MAX times 1000 does not fit an int, so the stored figure stops at INT_MAX.
  call->onTxBandwidthChange(7, INT_MAX, BandwidthReasonEnum::NetworkAdaptation);
  EXPECT_EQ(INT_MAX, call->getMediaInfo().getTxBandwidth().value());
  // 4,000,000,000 is a valid unsigned value but above INT_MAX. It has to be capped before it
  // becomes the signed argument, where it could otherwise turn negative.
  EXPECT_CALL(*call, onRxBandwidthChange(0, INT_MAX));
  EXPECT_TRUE(call->setRxBandwidth(4000000000u));
}

TEST_F(MediaCallTest, SetRxBandwidthHandsTheFigureToTheConcreteCall) {
  // The figure stays in kbit/s on this path, and the group is passed as 0.
  EXPECT_CALL(*call, onRxBandwidthChange(0, 512));
  EXPECT_TRUE(call->setRxBandwidth(512));
  EXPECT_TRUE(log.contains("API call to set Reciever bandwidth bandwidthInKbps=512"));
}

TEST_F(MediaCallTest, SendLimitIsTheSmallestCandidateWithItsReason) {
  struct Case {
    int system, client, signalled;
    int limit;
    BandwidthReasonEnum::BandwidthReason reason;
  };
  // Unset candidates (-1) are skipped, while 0 is a real limit and wins. On a tie the system
  // figure goes before the client's, and the client's before the signalled one: three times
  // 1000000 gives LocalSignaling, but with the system at 2000000 the tie at 1000000 gives
  // ClientSpecified.
  const Case cases[] = {
      {2000000, 1000000, 1000000, 1000000, BandwidthReasonEnum::ClientSpecified},
      {-1, -1, -1, -1, BandwidthReasonEnum::NotSet},
      {500000, 1000000, 1000000, 500000, BandwidthReasonEnum::LocalSignaling},
      {1000000, 1000000, 1000000, 1000000, BandwidthReasonEnum::LocalSignaling},
      {-1, -1, 256000, 256000, BandwidthReasonEnum::RemoteSignaling},
      {2000000, -1, 384000, 384000, BandwidthReasonEnum::RemoteSignaling},
      {0, 1000, 1000, 0, BandwidthReasonEnum::LocalSignaling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.system) + "/" + std::to_string(c.client) + "/" +
                 std::to_string(c.signalled));
    // A new call for each case, because updateTxMaxBandwidth reports a change against the stored
    // limit. A reused call would carry over the previous case's limit.
    auto fresh = TestMediaCall::create(&owner, kHandle);
    fresh->getMediaInfo().setSystemTxMaxBandwidth(c.system);
    fresh->getMediaInfo().setClientTxMaxBandwidth(c.client);
    fresh->getMediaInfo().setSignalledTxMaxBandwidth(c.signalled);
    // The result says whether the limit changed. A new call starts at -1, so the row without
    // candidates has no change to report.
    EXPECT_EQ(c.limit != -1, fresh->updateTxMaxBandwidth());
    EXPECT_EQ(c.limit, fresh->getMediaInfo().getTxMaxBandwidth().value());
    EXPECT_EQ(c.reason, fresh->getMediaInfo().getTxMaxBandwidthReason());
    EXPECT_EQ(c.limit, fresh->getMediaBindingTxMaxBandwidth().value());
  }
}

TEST_F(MediaCallTest, ReceiveLimitIsTheSmallestCandidateAndTheOwnerHearsOfIt) {
  call->onStreamAdded(9, 4, Audio, 100);
  call->onStreamAdded(7, 2, Video, 102);  // lowest stream id: its group is told
  call->getMediaInfo().setSystemRxMaxBandwidth(2000000);
  call->getMediaInfo().setClientRxMaxBandwidth(768000);
  // The limit is the smaller of 2000000 and 768000. Stream 2 has a lower id than stream 4, so its
  // group 7 is named although group 9 was added first.
  EXPECT_CALL(owner, setMediaRxMaxBandwidth(kHandle, 7, Bandwidth(768000)));
  EXPECT_TRUE(call->updateRxMaxBandwidth());
  // Repeating the update finds the same limit, returns false and does not tell the owner again.
  EXPECT_FALSE(call->updateRxMaxBandwidth());
  EXPECT_EQ(768000, call->getMediaInfo().getRxMaxBandwidth().value());
}

TEST_F(MediaCallTest, StartingSendBandwidthIsAskedOnceThenTakenFromTheRecord) {
  // WillOnce allows a single question to the client. The second request below has to be answered
  // from the record.
  EXPECT_CALL(owner, getClientTxBandwidth(_)).WillOnce(Return(Bandwidth(1500000)));
  EXPECT_CALL(owner, getSystemMaxBandwidth()).WillRepeatedly(Return(Bandwidth(2000000)));
  call->getMediaInfo().setClientTxMaxBandwidth(1000000);
  // The client wants to start at 1500000 but its own limit is 1000000, so the smaller figure is
  // returned and the reason is ClientSpecified.
  EXPECT_EQ(1000000, call->getMediaBindingTxBandwidth().value());
  // The client's starting figure is kept as it was given. Only the bandwidth in use is clipped.
  EXPECT_EQ(1500000, call->getMediaInfo().getClientStartingTxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::ClientSpecified, call->getMediaInfo().getTxBandwidthReason());
  EXPECT_EQ(2000000, call->getMediaInfo().getSystemTxMaxBandwidth().value());
  EXPECT_TRUE(log.contains("Using client startingTxBandwidth: 1500000"));

  // Later requests build on the stored figure, which was clipped to the limit in force.
  call->getMediaInfo().setClientTxMaxBandwidth(-1);
  EXPECT_EQ(1000000, call->getMediaBindingTxBandwidth().value());
  EXPECT_TRUE(log.contains("Using stored startingTxBandwidth: 1000000"));
  // With the client limit gone, the system's 2000000 is the only candidate left. The limit rises,
  // but the sending bandwidth above stays at 1000000.
  EXPECT_EQ(2000000, call->getMediaInfo().getTxMaxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::LocalSignaling, call->getMediaInfo().getTxMaxBandwidthReason());
}

TEST_F(MediaCallTest, WithoutAnyCandidateTheClientsStartingReceiveBandwidthStands) {
  call->onStreamAdded(5, 3, Audio, 100);
  // With no limit from any side there is nothing to clip against, so the client's 384000 is used
  // as it is.
  EXPECT_CALL(owner, getClientRxBandwidth(_)).WillOnce(Return(Bandwidth(384000)));
  EXPECT_CALL(owner, setMediaStartingRxBandwidth(kHandle, 5, Bandwidth(384000))).Times(1);
  // An unset limit is not announced. The owner hears of the starting figure alone.
  EXPECT_CALL(owner, setMediaRxMaxBandwidth(_, _, _)).Times(0);
  EXPECT_EQ(384000, call->getMediaBindingRxBandwidth().value());
  EXPECT_EQ(384000, call->getMediaBindingRxBandwidth().value());  // unchanged: not told again
  EXPECT_EQ(-1, call->getMediaInfo().getRxMaxBandwidth().value());
  EXPECT_EQ(-1, call->getMediaBindingTxMaxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::NotSet, call->getMediaInfo().getTxMaxBandwidthReason());
}

TEST_F(MediaCallTest, UnsetStartingReceiveBandwidthFallsBackToTheLimit) {
  call->onStreamAdded(5, 3, Audio, 100);
  // Asked once even though the answer is "unset": the record remembers that the client was asked,
  // not just a usable figure.
  EXPECT_CALL(owner, getClientRxBandwidth(_)).WillOnce(Return(Bandwidth()));
  EXPECT_CALL(owner, getSystemMaxBandwidth()).WillRepeatedly(Return(Bandwidth(2000000)));
  // The limit itself goes from unset to 2000000 once, so the owner is told once, unlike the
  // starting figure below.
  EXPECT_CALL(owner, setMediaRxMaxBandwidth(kHandle, 5, Bandwidth(2000000)));
  // The record keeps the unset figure, so each answer differs from it and is passed on.
  EXPECT_CALL(owner, setMediaStartingRxBandwidth(kHandle, 5, Bandwidth(2000000))).Times(2);
  EXPECT_EQ(2000000, call->getMediaBindingRxBandwidth().value());
  EXPECT_EQ(2000000, call->getMediaBindingRxBandwidth().value());
  // The fallback is not written back as if it were the client's wish, so the client's figure stays
  // unset.
  EXPECT_EQ(-1, call->getMediaInfo().getClientStartingRxBandwidth().value());
  EXPECT_TRUE(log.contains(" RxMax Bandwidth: final=2000000"));
}

TEST_F(MediaCallTest, SignalledLimitRaisesInfoChangedOnlyOnceTransmitting) {
  call->onStreamAdded(7, 1, Audio, 100);
  EXPECT_CALL(owner, raiseCallEvent(_, _, _)).Times(0);
  // This figure is already in bit/s, unlike the kbit/s of onTxBandwidthChange, and is stored
  // without scaling. It is the only candidate, hence the reason RemoteSignaling.
  call->onMediaBindingTxMaxBandwidth(512000);
  EXPECT_EQ(512000, call->getMediaInfo().getTxMaxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::RemoteSignaling, call->getMediaInfo().getTxMaxBandwidthReason());
  ::testing::Mock::VerifyAndClearExpectations(&owner);

  call->getMediaInfo().setStreamTxState(1, MediaState::STARTED, MediaError::NONE);
  // With the stream transmitting, two calls give one event: 512000 equals the limit in force and
  // 256000 lowers it.
  EXPECT_CALL(owner, raiseCallEvent(CC_CallEventEnum::evInfoChanged, _, _)).Times(1);
  call->onMediaBindingTxMaxBandwidth(512000);  // unchanged
  call->onMediaBindingTxMaxBandwidth(256000);
  EXPECT_TRUE(log.contains("Raising evInfoChanged to notify a Tx Max Bandwidth change."));
}

TEST_F(MediaCallTest, FastAdaptationPolicyIsAskedOnce) {
  // The second request has to come from the stored policy, since the owner may be asked a single
  // time.
  EXPECT_CALL(owner, getClientTxFastAdaptationPolicy(_)).WillOnce(Return(true));
  EXPECT_TRUE(call->getMediaBindingTxFastAdaptationPolicy());
  EXPECT_TRUE(call->getMediaBindingTxFastAdaptationPolicy());
  EXPECT_TRUE(log.contains("Using client Fast Adaptation Policy: 1"));
  EXPECT_TRUE(log.contains("Using stored Fast Adaptation Policy: 1"));
}

// --- a call that left its service ------------------------------------------------------------

TEST_F(MediaCallTest, CallThatLeftItsServiceDoesNothing) {
  // Every operation below sees a call that is no longer valid. The Times(0) rules show that
  // neither the provider nor the owner's events and bandwidth are touched.
  ON_CALL(*call, isCallValid()).WillByDefault(Return(false));
  EXPECT_CALL(owner, getMediaProvider()).Times(0);
  EXPECT_CALL(owner, raiseCallEvent(_, _, _)).Times(0);
  EXPECT_CALL(owner, getClientTxBandwidth(_)).Times(0);
  EXPECT_CALL(*call, onRxBandwidthChange(_, _)).Times(0);
  EXPECT_FALSE(call->setRxBandwidth(512));
  EXPECT_FALSE(call->addRemoteVideoWindow(window(1), observer(1)));
  EXPECT_FALSE(call->addPreviewVideoWindow(window(1), observer(1)));
  EXPECT_FALSE(call->removeRemoteVideoWindow(window(1)));
  EXPECT_FALSE(call->removePreviewVideoWindow(window(1)));
  EXPECT_FALSE(call->getMediaBindingTxFastAdaptationPolicy());
  // Bandwidth getters answer "unset" for such a call, while the operations that report success
  // return false.
  EXPECT_EQ(-1, call->getMediaBindingTxBandwidth().value());
  EXPECT_EQ(-1, call->getMediaBindingRxBandwidth().value());
  EXPECT_EQ(-1, call->getMediaBindingTxMaxBandwidth().value());
  EXPECT_FALSE(call->updateTxMaxBandwidth());
  EXPECT_FALSE(call->updateRxMaxBandwidth());
  // The notifications return nothing, so their effect is judged by the checks at the end: no
  // stream and no bandwidth may have been stored.
  call->onStreamAdded(7, 1, Video, 100);
  call->onTxBandwidthChange(7, 384, BandwidthReasonEnum::NetworkAdaptation);
  call->onMediaBindingTxMaxBandwidth(1000);
  call->onLocalResolutionChange(1, 1);
  call->sendIFrame();
  call->removePreviewWindows();
  EXPECT_FALSE(call->hasStreams());
  EXPECT_EQ(-1, call->getMediaInfo().getTxBandwidth().value());
  // The window is not even recorded here. That differs from a valid call without a provider, which
  // keeps the window for a later stream.
  EXPECT_EQ(0u, call->getMediaInfo().remoteWindows().windowCount());
}

}  // namespace
