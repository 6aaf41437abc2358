// Bandwidth distribution and rate adaptation, as tables over a scripted media layer.
#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

using Bandwidth = GroupFixture;

SharedPtr<Codec> pcmu() { return SharedPtr<Codec>(PCMUCodec::create(nullptr)); }
SharedPtr<Codec> h264() { return SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)); }

// v starts at 1, so the first check can pass only if the getter writes through the reference.
// Maximum, starting value and target for sending all begin at 2,000,000, while the current rate is
// 0 because nothing transmits yet. A receive maximum of 0 sets no limit, as the clamping test
// below shows.
TEST_F(Bandwidth, NewGroupDefaults) {
  unsigned v = 1;
  group->getMaxMediaBandwidth(v, nullptr);
  EXPECT_EQ(2000000u, v);
  group->getStartingMediaTransmitBandwidth(v, nullptr);
  EXPECT_EQ(2000000u, v);
  EXPECT_EQ(2000000u, group->getCurrentOptimalSendBitrate());
  EXPECT_EQ(0u, group->getCurrentSendBitrate());
  group->getMaxMediaReceiveBandwidth(v, nullptr);
  EXPECT_EQ(0u, v);
  group->getStartingMediaReceiveBandwidth(v, nullptr);
  EXPECT_EQ(0u, v);
  // Starts at the rapid value, so reading back the default shows that the getter wrote it.
  SenderSideBandwidthAdaptationPolicy policy = SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT;
  group->getSenderSideBandwidthAdaptationPolicy(policy, nullptr);
  EXPECT_EQ(SENDER_SIDE_DEFAULT_ADAPT, policy);
  EXPECT_FALSE(group->getOnDispatchRRCall());
}

// The split is (1,000,000 - 64,000) / 2 = 468,000 bit/s for each of the two video-type sessions.
// The Flux overhead is halved in the same way, 8,000 / 2 = 4,000, and is recorded beside the media
// rate rather than taken off it.
TEST_F(Bandwidth, TheThousandKbitExample) {
  // 1000 kbit/s, audio needs 64,000 bit/s, a video and a presentation session, Flux 8,000 bit/s.
  fakes::FakeLayer::the().resilience->fluxOverhead = 8000;
  // Has to come before the first session transmits, because the group refuses a new starting value
  // from then on.
  ASSERT_TRUE(group->setStartingMediaTransmitBandwidth(1000, nullptr));
  transmitting(SessionType::Audio, pcmu());
  SharedPtr<SessionImpl> video = transmitting(SessionType::Video, h264());
  SharedPtr<SessionImpl> presentation = transmitting(SessionType::Presentation, h264());
  for (const SessionType& t : {SessionType::Video, SessionType::Presentation}) {
    SCOPED_TRACE(t.getLabel());
    RefPtr<Zel::MediaSessionDescriptor> d = remoteOf(t);
    EXPECT_EQ(468000, d->get_media_bitrate());
    EXPECT_EQ(4000, d->get_overhead_bitrate());
    EXPECT_EQ(3, d->get_hold_mode());
  }
  EXPECT_EQ(468000, video->getAvailableBandwidth());
  // The group counts in kbit/s, sessions and descriptors in bit/s, so 1000 here and 468000 above
  // belong to the same budget.
  EXPECT_EQ(1000u, group->getCurrentOptimalSendBitrate());
}

// Shares round down: 1,000,001 over 3 gives 333,333, and 1 over 2 gives 0. Taking audio off the
// total stops at 0, because in unsigned arithmetic 50,000 - 64,000 would come out as 4,294,953,296
// and hand video a huge rate.
TEST_F(Bandwidth, SharesTruncateAndNeverWrap) {
  struct {
    unsigned video;
    int sessions, share;
  } shares[] = {{1000001, 3, 333333}, {1000001, 2, 500000}, {936000, 2, 468000}, {1, 2, 0}};
  for (auto& c : shares) EXPECT_EQ(c.share, SessionGroupImpl::videoShare(c.video, c.sessions));
  struct {
    unsigned total, audio, video;
  } available[] = {{1000000, 64000, 936000}, {50000, 64000, 0}, {64000, 64000, 0}, {0, 0, 0}};
  for (auto& c : available) EXPECT_EQ(c.video, group->calculateAvailableVideoBitrate(c.total, c.audio));

  transmitting(SessionType::Audio, pcmu());
  SharedPtr<SessionImpl> video = transmitting(SessionType::Video, h264());
  ScopedLock lock(group->getLock());
  group->updateCurrentTransmissionBitRates(50);  // less than the audio's 64 kbit/s
  EXPECT_EQ(0, video->getAvailableBandwidth());
  EXPECT_EQ(2, remoteOf(SessionType::Video)->get_media_bitrate());  // 0 is handed over as 2
}

// The video session exists but does not transmit, so the number of sessions to share among is 0
// and no share may be computed by dividing by it. Audio is still accounted for with its 64,000
// bit/s.
TEST_F(Bandwidth, NoTransmittingVideoHandsOutNothing) {
  transmitting(SessionType::Audio, pcmu());
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  LogCapture log;
  {
    ScopedLock lock(group->getLock());
    group->distributeMediaBandwidth();
  }
  EXPECT_EQ(0, video->getAvailableBandwidth());
  EXPECT_TRUE(log.contains("Audio Bandwidth allocated:64000 bps"));
}

// The rows run on one group and build on each other, so their order matters. A maximum of 500
// pulls the target down to 500 but leaves the starting value at 2,000,000. A starting value of 800
// is stored as given, while the target becomes the smaller of 800 and 500. Raising the maximum to
// 900 does not lift the target again.
TEST_F(Bandwidth, MaximumAndStartingSendBandwidth) {
  struct Step {
    const char* what;
    std::function<bool()> act;
    unsigned max, starting, optimal;
  } steps[] = {
      {"all ones is capped", [&] { return group->setMaxMediaBandwidth(4294967295u, nullptr); }, 2000000, 2000000, 2000000},
      {"lower maximum lowers the target", [&] { return group->setMaxMediaBandwidth(500, nullptr); }, 500, 2000000, 500},
      {"starting above the maximum", [&] { return group->setStartingMediaTransmitBandwidth(800, nullptr); }, 500, 800,
       500},
      {"raising the maximum keeps the target", [&] { return group->setMaxMediaBandwidth(900, nullptr); }, 900, 800, 500},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(s.act());
    unsigned v = 0;
    group->getMaxMediaBandwidth(v, nullptr);
    EXPECT_EQ(s.max, v);
    group->getStartingMediaTransmitBandwidth(v, nullptr);
    EXPECT_EQ(s.starting, v);
    EXPECT_EQ(s.optimal, group->getCurrentOptimalSendBitrate());
  }
}

// A starting value of 3000 is cut to 2000 by a maximum of 2000 and passes unchanged under 5000. A
// maximum of 0 means no limit, not a limit of zero.
TEST_F(Bandwidth, ReceiveBandwidthIsClampedByItsMaximum) {
  struct {
    unsigned max, starting, stored;
  } cases[] = {{2000, 3000, 2000}, {0, 3000, 3000}, {5000, 3000, 3000}};
  for (auto& c : cases) {
    // The maximum goes first so that it is already in force when the starting value is stored.
    group->setMaxMediaReceiveBandwidth(c.max, nullptr);
    group->setStartingMediaReceiveBandwidth(c.starting, nullptr);
    unsigned v = 0;
    group->getStartingMediaReceiveBandwidth(v, nullptr);
    EXPECT_EQ(c.stored, v) << c.max;
  }
}

// The refusal depends on a session ever having transmitted, not on one transmitting now. The first
// round runs while audio transmits, the second after it has stopped, and both must give the same
// error.
TEST_F(Bandwidth, RefusalsOnceAnySessionTransmitted) {
  SharedPtr<SessionImpl> audio = transmitting(SessionType::Audio, pcmu());
  for (int round = 0; round < 2; ++round) {
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_FALSE(group->setStartingMediaTransmitBandwidth(100, &error));
    EXPECT_EQ(MAVO_INCOMPATIBLE_STATE, error.getCode());
    EXPECT_FALSE(group->setSenderSideBandwidthAdaptationPolicy(SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT, &error));
    EXPECT_EQ(MAVO_INCOMPATIBLE_STATE, error.getCode());
    audio->stopMediaTransmit(nullptr);  // and still after every session stopped
  }
}

TEST_F(Bandwidth, PolicySevenIsStoredAndNamedRapid) {
  // Holding a reference keeps the old sender alive, so a replacement could not reuse its address
  // and the pointer comparison below is reliable. Storing the value 7 must leave this sender in
  // place.
  RefPtr<fakes::ScriptedSender> standard = fakes::FakeLayer::the().sender;
  ASSERT_TRUE(group->setSenderSideBandwidthAdaptationPolicy(static_cast<SenderSideBandwidthAdaptationPolicy>(7), nullptr));
  SenderSideBandwidthAdaptationPolicy policy = SENDER_SIDE_DEFAULT_ADAPT;
  group->getSenderSideBandwidthAdaptationPolicy(policy, nullptr);
  EXPECT_EQ(7, policy);
  EXPECT_TRUE(fakes::FakeLayer::the().sender == standard);
  ASSERT_TRUE(group->setSenderSideBandwidthAdaptationPolicy(SENDER_SIDE_RAPID_ADAPT_ON_FIRST_TRANSMIT, nullptr));
  EXPECT_TRUE(fakes::FakeLayer::the().sender->rapid);
}

// A starting value of 100 kbit/s is less than a 640x480 video needs, so starting the video lifts
// the target. 377,856 bit/s must round up to 378, since cutting it to 377 would leave the target
// below the minimum.
TEST_F(Bandwidth, VideoStartRaisesTheTargetToTheMinimum) {
  ASSERT_TRUE(group->setStartingMediaTransmitBandwidth(100, nullptr));
  std::vector<VideoResolution> sizes{{640, 480}};
  transmitting(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 31, 0, 0, 0, 0, 0, &sizes, nullptr)));
  EXPECT_EQ(378u, group->getCurrentOptimalSendBitrate());  // 377,856 bit/s rounded up
}

// A report is passed to the scripted sender, whose answer becomes the new send rate. An answer of
// -1 or one equal to the current rate changes nothing and notifies nobody. The answer 600 is
// reported with reason 0, and the rise from 600 to 900 with reason 1.
TEST_F(Bandwidth, ReceiverReportsAdaptTheSendRate) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  RefPtr<Zel::AccumulatedSendStats> report(new Zel::AccumulatedSendStats());
  // Before any transmission the current rate is 0: the first report only resets.
  group->dispatch_rr(report, Zel::MediaSessionType::video());
  EXPECT_TRUE(group->getOnDispatchRRCall());
  EXPECT_TRUE(fakes::FakeLayer::the().sender->calls.empty());
  // Still allowed here, because reports alone do not count as transmitting.
  ASSERT_TRUE(group->setStartingMediaTransmitBandwidth(1000, nullptr));
  transmitting(SessionType::Audio, pcmu());
  SharedPtr<SessionImpl> video = transmitting(SessionType::Video, h264());
  unsigned start = group->getCurrentSendBitrate();
  ASSERT_GT(start, 0u);
  struct Step {
    int answer;
    unsigned rate;
    int reason;  // -1: no notification
  } steps[] = {{-1, start, -1}, {static_cast<int>(start), start, -1}, {600, 600, 0}, {900, 900, 1}};
  for (auto& s : steps) {
    // The answer is queued before the report is dispatched, because dispatch_rr asks the sender
    // for it during the call.
    fakes::FakeLayer::the().sender->answers.push_back(s.answer);
    size_t before = o.changes.size();
    group->dispatch_rr(report, Zel::MediaSessionType::video());
    EXPECT_EQ(s.rate, group->getCurrentSendBitrate()) << s.answer;
    if (s.reason < 0) {
      EXPECT_EQ(before, o.changes.size());
    } else {
      ASSERT_EQ(before + 1, o.changes.size());
      EXPECT_EQ(s.reason, o.changes.back().reason);
      EXPECT_EQ(s.rate, o.changes.back().newBitRate);
      EXPECT_EQ(s.rate, group->getCurrentOptimalSendBitrate());
    }
  }
  // The statistics reach the session also when nothing changed.
  report->currentLossTenths = 70;
  fakes::FakeLayer::the().sender->answers.push_back(-1);
  group->dispatch_rr(report, Zel::MediaSessionType::video());
  // The report counts loss in tenths, so 70 arrives in the session statistics as 7.0.
  EXPECT_FLOAT_EQ(7.0f, video->getMediaStatistics(nullptr)->tx_curr_loss);
}

// The test mode supplies 1500, which the receive maximum of 1000 cuts to 1000 before observers
// hear of it with reason 3.
TEST_F(Bandwidth, ReceiverSideClampsToTheReceiveMaximum) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  video->addReceiveCodec(SharedPtr<Codec>(H264AVCCodec::create(96, 20, 0, 2000, 0, 0, 0, nullptr, nullptr)), nullptr);
  group->setMaxMediaReceiveBandwidth(1000, nullptr);
  group->setReceiverAdaptationTestMode(true, 1500);
  // The group only proposes the rate and does not adopt it: the second pass reports the same
  // change from 0 to 1000 again. The proposals end once the starting receive bandwidth is set to
  // 1000, because the proposed and stored values then agree.
  for (int pass = 0; pass < 2; ++pass) {
    group->updateLocalStats(nullptr);
    ASSERT_EQ(static_cast<size_t>(pass + 1), o.changes.size());
    EXPECT_EQ(3, o.changes.back().reason);
    EXPECT_EQ(0u, o.changes.back().oldBitrate);
    EXPECT_EQ(1000u, o.changes.back().newBitRate);
  }
  group->setStartingMediaReceiveBandwidth(1000, nullptr);
  group->updateLocalStats(nullptr);
  EXPECT_EQ(2u, o.changes.size());
}

TEST_F(Bandwidth, ReceiverSideStopsWhenSenderSideIsChosen) {
  RecordingGroupObserver o;
  group->addObserver(&o, nullptr);
  group->setReceiverAdaptationTestMode(true, 1500);
  add(SessionType::Video);
  // With true the group adapts on the sender side, and a statistics pass gives observers no
  // receive rate even though the test mode still supplies 1500. With false it is dispatch_rr that
  // returns early, as the listener test shows.
  group->flux_set_adaption_strategy(true);
  group->updateLocalStats(nullptr);
  EXPECT_TRUE(o.changes.empty());
}

}  // namespace
