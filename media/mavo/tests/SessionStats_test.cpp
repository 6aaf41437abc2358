// Session RTP statistics: the counters the group pushes in, their log lines, the snapshots, and
// statistics passes racing the sessions' starts, stops and closes.
#include <thread>

#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

SharedPtr<Codec> pcmu() { return SharedPtr<Codec>(PCMUCodec::create(nullptr)); }
SharedPtr<Codec> h264() { return SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)); }

// Builds the receive side of a report, stamped audio/main; a test that wants another session
// replaces the media type afterwards. Octets are derived at 160 per packet, so 90 packets give the
// 14400 bytes checked below. Loss is in tenths of a percent: 25 means 2.5%.
RefPtr<Zel::AccumulatedStats> report(int received, int lost, float lossTenths) {
  RefPtr<Zel::AccumulatedStats> r(new Zel::AccumulatedStats());
  r->receivedPackets = received;
  r->packetsLost = lost;
  r->receivedOctets = 160ull * static_cast<unsigned>(received);
  r->currentLossTenths = lossTenths;
  r->bitrate = 64000;
  r->jitter = 12;
  r->set_media_session_type(RefPtr<Zel::MediaSessionType>(new Zel::MediaSessionType("audio", "main")));
  return r;
}

// Builds the send side, which carries no media type here: it is either attached to a receive
// report or handed in with the type beside it. Its loss describes what the far end missed, so sent
// is normally received plus lost, as in 200 = 150 + 50.
RefPtr<Zel::AccumulatedSendStats> sendReport(int sent, int received, int lost, int lossTenths) {
  RefPtr<Zel::AccumulatedSendStats> s(new Zel::AccumulatedSendStats());
  s->packetsSent = static_cast<uint64_t>(sent);
  s->octetsSent = 160ull * static_cast<unsigned>(sent);
  s->packetsReceivedByFarEnd = received;
  s->cumulativeLost = lost;
  s->currentLossTenths = lossTenths;
  s->bitrate = 64000;
  s->jitter = 7;
  s->roundTripMs = 40;
  s->ssrc = 0xdeadbeef;
  s->extHighestSeq = 1234;
  s->receivedReportBlock = true;
  s->activeSources = 2;
  s->totalSources = 3;
  return s;
}

using Stats = GroupFixture;

// The base is received plus lost, not received alone: 90 and 10 give 10 / 100 = 10%, and 1 and 2
// give 2 / 3 = 66.67%. Nothing expected gives 0 instead of a division by zero, and a negative
// count on either side also gives 0.
TEST(CumulativeLoss, PercentOfWhatWasExpected) {
  struct Case {
    int received, lost;
    float percent;
  } cases[] = {{0, 0, 0}, {90, 10, 10}, {0, 5, 100}, {-5, 3, 0}, {3, -5, 0}, {1, 2, 66.6666667f}, {1000000, 1, 0.0000999999f}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(c.percent, SessionImpl::cumulativeLoss(c.received, c.lost)) << c.received << "/" << c.lost;
}

TEST_F(Stats, SnapshotBeforeAnyReport) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  MAVOError error(MAVO_NO_ERROR);
  SharedPtr<MediaStatistics> s = audio->getMediaStatistics(&error);
  ASSERT_TRUE(s != SharedPtr<MediaStatistics>());
  EXPECT_EQ(MAVO_NO_ERROR, error.getCode());
  // The session's type decides the concrete class of the snapshot, which callers find out by a
  // dynamic cast.
  EXPECT_TRUE(SharedPtr<AudioStatistics>::cast_dynamic(s) != SharedPtr<AudioStatistics>());
  EXPECT_TRUE(SharedPtr<VideoStatistics>::cast_dynamic(s) == SharedPtr<VideoStatistics>());
  EXPECT_EQ(MEDIA_TYPE_AUDIO, s->media_type);
  EXPECT_TRUE(s->rx_codec == SharedPtr<Codec>());
  EXPECT_TRUE(s->tx_codec == SharedPtr<Codec>());
  EXPECT_EQ(0, s->rx_pkts_recv);
  EXPECT_EQ(0, s->tx_pkts_sent);
  // Bitrate and jitter start at -1, which keeps "not reported yet" apart from a measured 0. The
  // packet counters and the round trip start at 0.
  EXPECT_EQ(-1, s->rx_bitrate);
  EXPECT_EQ(-1, s->rx_jitter);
  EXPECT_EQ(-1, s->tx_bitrate);
  EXPECT_EQ(-1, s->tx_jitter);
  EXPECT_EQ(0, s->tx_round_trip);
}

// Follows one report to both of its outlets, the log line and the stored RtpStats, which must
// agree on the conversion from tenths to percent.
TEST_F(Stats, ReportsMapAndLog) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  struct Case {
    float lossTenths;
    const char* logged;
    // Tenths are divided by ten and a negative value is raised to 0: 25 becomes 2.5, -7 becomes 0
    // and 1000 becomes 100.
    float stored;
  } cases[] = {{25, "rx_curr_loss=2.50%", 2.5f}, {-7, "rx_curr_loss=0.00%", 0}, {1000, "rx_curr_loss=100.00%", 100}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.logged);
    // A capture per case, so that a line logged for an earlier case can't satisfy this one's
    // checks.
    LogCapture log;
    RefPtr<Zel::AccumulatedStats> r = report(90, 10, c.lossTenths);
    // The cumulative figures are computed from the counters: 10 lost of 90 + 10 is 10% on the
    // receive side, and 50 lost of 150 + 50 is 25% on the send side.
    r->set_send_stats(sendReport(200, 150, 50, 25));
    ASSERT_TRUE(audio->setRtpStats(r, true));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_TRUE(log.contains("RTP STATS,session_id="));
    EXPECT_TRUE(log.contains("rx_cum_loss=10.00%"));
    EXPECT_TRUE(log.contains("tx_cum_loss=25.00%"));
    EXPECT_TRUE(log.contains("tx_curr_loss=2.50%"));
    EXPECT_TRUE(log.contains("tx_last_ssrc=DEADBEEF"));
    EXPECT_TRUE(log.contains(",tx_received_rb=1,"));
    RtpStats s = audio->getRtpStats();
    EXPECT_FLOAT_EQ(c.stored, s.rx_curr_loss);
    EXPECT_EQ(14400u, s.rx_bytes_recv);
    EXPECT_EQ(64000, s.rx_bitrate);
    EXPECT_EQ(200, s.tx_pkts_sent);
    EXPECT_EQ(40, s.tx_round_trip);
    EXPECT_EQ(3, s.tx_total_sources);
  }
}

TEST_F(Stats, AReportWithoutSendSideKeepsTheSendFields) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  RefPtr<Zel::AccumulatedStats> first = report(10, 0, 0);
  first->set_send_stats(sendReport(300, 290, 10, 0));
  audio->setRtpStats(first, false);
  // Created after the first report, so the message about missing send stats has to come from the
  // second.
  LogCapture log;
  audio->setRtpStats(report(20, 1, 5), true);
  EXPECT_TRUE(log.contains("Could not retrieve RTP send stats for audio/main session"));
  RtpStats s = audio->getRtpStats();
  EXPECT_EQ(20, s.rx_pkts_recv);
  // The second report has no send side, so these values still come from the first one, while the
  // receive counters have moved from 10 to 20.
  EXPECT_EQ(300, s.tx_pkts_sent);
  EXPECT_EQ(290, s.tx_pkts_recv);
  EXPECT_EQ(1, s.tx_received_rb);
  // A receiver report alone changes only the send side, logged on its own line.
  RefPtr<Zel::AccumulatedSendStats> rr = sendReport(400, 380, 20, 0);
  // Turns the flag off to show that a new send report overwrites it: tx_received_rb goes from 1 to
  // 0 and doesn't stick once set.
  rr->receivedReportBlock = false;
  ASSERT_TRUE(audio->setRtpSendStats(rr, true));
  EXPECT_TRUE(log.contains("RTP SEND STATS,session_id="));
  s = audio->getRtpStats();
  EXPECT_EQ(400, s.tx_pkts_sent);
  EXPECT_EQ(0, s.tx_received_rb);
  EXPECT_EQ(20, s.rx_pkts_recv);
}

// The receive codec is found by asking the session manager which payload type is arriving and
// looking that up among the session's receive codecs.
TEST_F(Stats, SnapshotNamesTheCodecBeingReceived) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  // Kept in a variable because the check below compares object identity, not codec type.
  SharedPtr<Codec> codec = pcmu();
  audio->addReceiveCodec(codec, nullptr);
  audio->addTransmitCodec(SharedPtr<Codec>(PCMACodec::create(nullptr)), nullptr);
  audio->setRtpStats(report(100, 0, 0), false);
  fakes::ScriptedSessionManager& manager = *fakes::FakeLayer::the().manager;
  struct Case {
    int receiving;
    MAVOErrorCode code;
    bool rxCodec;
  } cases[] = {{-1, MAVO_NO_ERROR, false}, {0, MAVO_NO_ERROR, true}, {99, MAVO_INTERNAL_ERROR, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.receiving);
    {
      // The scope ends before getMediaStatistics runs, because the manager takes the same mutex to
      // answer the payload type lookup; holding it across that call would deadlock.
      std::lock_guard<std::mutex> lock(manager.mutex);
      manager.receivingPt["audio/main"] = c.receiving;
    }
    MAVOError error(MAVO_NO_ERROR);
    SharedPtr<MediaStatistics> s = audio->getMediaStatistics(&error);
    ASSERT_TRUE(s != SharedPtr<MediaStatistics>());  // returned even with the error
    EXPECT_EQ(c.code, error.getCode());
    EXPECT_EQ(c.rxCodec, s->rx_codec == codec);
    if (c.code == MAVO_NO_ERROR) {
      EXPECT_EQ(CODEC_TYPE_PCMA, s->tx_codec->getType());
      EXPECT_EQ(100, s->rx_pkts_recv);
    } else {
      // After a failed lookup the rest is left unfilled as well: the counter reads 0 although 100
      // packets were reported, so callers must check the error before using the numbers.
      EXPECT_TRUE(s->tx_codec == SharedPtr<Codec>());
      EXPECT_EQ(0, s->rx_pkts_recv);
    }
  }
}

TEST_F(Stats, VideoFramesOnlyWhileTransmitting) {
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  video->addTransmitCodec(h264(), nullptr);
  fakes::ScriptedSessionManager& manager = *fakes::FakeLayer::the().manager;
  {
    std::lock_guard<std::mutex> lock(manager.mutex);
    // The manager offers a transmit format in both passes, so the zeros expected in the first pass
    // can only come from the session's own check that it is transmitting.
    manager.transmittingFormat = true;
    manager.transmittingWidth = 640;
    manager.transmittingHeight = 480;
    manager.receivingFormats = {Zel::FormatSpec(320, 240, 0, 0, "320x240")};
  }
  manager.transmittingFps = 30;
  manager.receivingFps = 15;
  // The order matters: the session is started in the second pass and never stopped, so the pass
  // without transmit has to come first.
  for (bool transmit : {false, true}) {
    SCOPED_TRACE(transmit);
    if (transmit) {
      ASSERT_TRUE(video->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
    }
    SharedPtr<VideoStatistics> s = SharedPtr<VideoStatistics>::cast_dynamic(video->getMediaStatistics(nullptr));
    ASSERT_TRUE(s != SharedPtr<VideoStatistics>());
    EXPECT_EQ(MEDIA_TYPE_VIDEO, s->media_type);
    EXPECT_EQ(transmit ? 640 : 0, s->tx_frame_width);
    EXPECT_EQ(transmit ? 480 : 0, s->tx_frame_height);
    EXPECT_FLOAT_EQ(transmit ? 30.0f : 0.0f, s->tx_frame_rate);
    // Receive was never started here, yet the received size and rate are filled in both passes;
    // unlike the transmit side they don't depend on the session's transmit state.
    EXPECT_EQ(320, s->rx_frame_width);
    EXPECT_EQ(240, s->rx_frame_height);
    EXPECT_FLOAT_EQ(15.0f, s->rx_frame_rate);
  }
}

TEST_F(Stats, ClosedSessionOrGroupGivesNothing) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  SharedPtr<SessionImpl> video = add(SessionType::Video);
  // The test's own reference keeps the object alive after its removal, so the calls below reach a
  // closed session and not a deleted one.
  ASSERT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_TRUE(audio->getMediaStatistics(&error) == SharedPtr<MediaStatistics>());
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_FALSE(audio->setRtpStats(report(1, 0, 0), true));
  EXPECT_FALSE(audio->setRtpSendStats(sendReport(1, 1, 0, 0), true));
  // The video session is not removed by itself: destroying the group has to close the sessions
  // still in it.
  engine->destroySessionGroup(SharedPtr<SessionGroup>(group), nullptr);
  EXPECT_TRUE(video->getMediaStatistics(&error) == SharedPtr<MediaStatistics>());
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
}

// Statistics passes and receiver reports (the media layer's threads) against the providers'
// threads starting, stopping and closing sessions: the tick takes a session's lock only after
// releasing the group's, so no lock order is ever inverted.
TEST_F(Stats, TicksRaceStartStopAndClose) {
  fakes::ScriptedSessionManager& manager = *fakes::FakeLayer::the().manager;
  RefPtr<Zel::AccumulatedStatsList> list(new Zel::AccumulatedStatsList());
  RefPtr<Zel::AccumulatedStats> audioReport = report(50, 1, 10);
  audioReport->set_send_stats(sendReport(60, 59, 1, 4));
  list->append(audioReport);
  RefPtr<Zel::AccumulatedStats> videoReport = report(70, 0, 0);
  // Replaces the audio/main type that report() stamps. This report has no send side, so each pass
  // over the list covers both kinds.
  videoReport->set_media_session_type(Zel::MediaSessionType::video());
  list->append(videoReport);
  {
    std::lock_guard<std::mutex> lock(manager.mutex);
    manager.statsList = list;
  }
  std::atomic<bool> stop{false};
  // Loops without a pause to hit as many interleavings as possible. Between rounds the group has
  // no sessions, so reports for absent sessions must be tolerated too.
  std::thread ticks([&] {
    while (!stop) {
      group->updateLocalStats(nullptr);
      group->dispatch_rr(sendReport(10, 10, 0, 0), Zel::MediaSessionType::video());
    }
  });
  // Each round closes both sessions, so the next one can add the same types to the group again.
  for (int round = 0; round < 30; ++round) {
    SharedPtr<SessionImpl> audio = add(SessionType::Audio);
    SharedPtr<SessionImpl> video = add(SessionType::Video);
    ASSERT_TRUE(audio != SharedPtr<SessionImpl>() && video != SharedPtr<SessionImpl>());
    audio->addTransmitCodec(pcmu(), nullptr);
    audio->addReceiveCodec(pcmu(), nullptr);
    video->addTransmitCodec(h264(), nullptr);
    audio->startMediaReceive(nullptr, nullptr);
    audio->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr);
    video->startMediaTransmit("192.0.2.7", 40002, nullptr, nullptr);
    // The result is ignored; the call is here to read the statistics while the ticks write them.
    audio->getMediaStatistics(nullptr);
    video->stopMediaTransmit(nullptr);
    audio->stopMediaTransmit(nullptr);
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(video), nullptr));
  }
  stop = true;
  // The thread uses the group and the stop flag by reference, so it has to end before this scope
  // and the fixture go away.
  ticks.join();
}

}  // namespace
