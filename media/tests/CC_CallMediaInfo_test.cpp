// The live media record of a call and its copyable snapshot: defaults, effective bandwidths,
// the stream table, latching "started" flags, resolution changes and the window registries.

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/model/CC_CallMediaInfo.h"

namespace {

using namespace nuv::ecc;

// Pins the starting values the other tests build on: -1 stands for a volume or bandwidth that was
// not set, which differs from a real 0, and all flags start false.
TEST(CC_CallMediaInfo, NewRecordHasNothingSet) {
  CC_CallMediaInfo info;
  EXPECT_EQ(-1, info.getVolume());
  EXPECT_FALSE(info.getAudioMute());
  EXPECT_FALSE(info.getVideoMute());
  EXPECT_EQ(-1, info.getTxBandwidth().value());
  EXPECT_EQ(-1, info.getRxBandwidth().value());
  EXPECT_EQ(-1, info.getTxMaxBandwidth().value());
  EXPECT_EQ(-1, info.getRxMaxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::NotSet, info.getTxBandwidthReason());
  EXPECT_EQ(BandwidthReasonEnum::NotSet, info.getTxMaxBandwidthReason());
  EXPECT_EQ(0, info.getStreamCount());
  EXPECT_FALSE(info.getMediaTxStarted());
  EXPECT_FALSE(info.getMediaRxStarted());
  EXPECT_FALSE(info.getHasRemoteVideo());
  EXPECT_FALSE(info.getTxFastAdaptationPolicy());
  // These bandwidths have no reason checked here, so one loop covers them; each must start as
  // unset on its own.
  for (const CC_CallMediaInfo::Bandwidth& b :
       {info.getClientStartingRxBandwidth(), info.getClientStartingTxBandwidth(),
        info.getSystemRxMaxBandwidth(), info.getSystemTxMaxBandwidth(),
        info.getClientRxMaxBandwidth(), info.getClientTxMaxBandwidth(),
        info.getSignalledTxMaxBandwidth()}) {
    EXPECT_EQ(-1, b.value());
  }
  // Asking for a type that has no stream yields a default record instead of failing, so callers
  // recognise a miss by the stream id -1. A find result of 0 means the text begins with the
  // prefix, not merely contains it.
  const CC_CallStreamInfo none = info.getStreamInfoByType(Video);
  EXPECT_EQ(-1, none.getStreamId());
  EXPECT_EQ(0u, none.toString().find("Unknown Stream"));
}

// The getter returns the smaller of bandwidth and maximum, but a maximum of -1 means no cap, so
// 512000 under -1 stays 512000 instead of becoming -1. An unset bandwidth stays -1 under a real
// maximum, and 0 counts as a value of its own.
TEST(CC_CallMediaInfo, EffectiveBandwidthIsTheSmallerWhenAMaximumIsSet) {
  struct Case {
    int bandwidth, max, effective;
  };
  const Case cases[] = {
      {512000, 256000, 256000}, {512000, -1, 512000}, {128000, 256000, 128000},
      {-1, 256000, -1},         {-1, -1, -1},         {0, 256000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bandwidth) + " under " + std::to_string(c.max));
    CC_CallMediaInfo info;
    info.setRxBandwidth(c.bandwidth);
    info.setRxMaxBandwidth(c.max);
    // The 1000 is lower than the positive bandwidths in the table, so a cap applied to the wrong
    // direction would turn 512000 or 128000 into 1000 and fail the check.
    info.setTxMaxBandwidth(1000, BandwidthReasonEnum::LocalSignaling);  // other direction
    EXPECT_EQ(c.effective, info.getRxBandwidth().value());
    CC_CallMediaInfo tx;
    tx.setTxBandwidth(c.bandwidth, BandwidthReasonEnum::NetworkAdaptation);
    tx.setTxMaxBandwidth(c.max, BandwidthReasonEnum::ClientSpecified);
    tx.setRxMaxBandwidth(1000);
    EXPECT_EQ(c.effective, tx.getTxBandwidth().value());
    // The snapshot must apply the same cap as the live record; returning the raw bandwidth would
    // give 512000 in the first case instead of 256000.
    EXPECT_EQ(c.effective, tx.getSnapshot().getTxBandwidth().value());
  }
}

// The return value covers the number alone. The second call with 384000 answers false yet still
// stores its new reason, so a caller that acts only on true will not notice a change of reason.
TEST(CC_CallMediaInfo, BandwidthSettersReportAChangedValueNotAChangedReason) {
  CC_CallMediaInfo info;
  EXPECT_TRUE(info.setTxBandwidth(384000, BandwidthReasonEnum::ClientSpecified));
  EXPECT_FALSE(info.setTxBandwidth(384000, BandwidthReasonEnum::NetworkAdaptation));
  EXPECT_EQ(BandwidthReasonEnum::NetworkAdaptation, info.getTxBandwidthReason());
  EXPECT_TRUE(info.setTxMaxBandwidth(1000000, BandwidthReasonEnum::RemoteSignaling));
  EXPECT_FALSE(info.setTxMaxBandwidth(1000000, BandwidthReasonEnum::LocalSignaling));
  EXPECT_EQ(BandwidthReasonEnum::LocalSignaling, info.getTxMaxBandwidthReason());
  EXPECT_TRUE(info.setRxBandwidth(64000));
  EXPECT_FALSE(info.setRxBandwidth(64000));
  // Compared with the earlier maximum, which was unset, and not with the bandwidth of the same
  // size, so this is a change.
  EXPECT_TRUE(info.setRxMaxBandwidth(64000));
  // Clearing a maximum back to -1 is a change like any other.
  EXPECT_TRUE(info.setRxMaxBandwidth(-1));
}

// The stream id is the key: adding id 3 again overwrites group, type and port in the same entry
// and puts both directions back to ALLOCATED, even though transmit had already been STARTED.
TEST(CC_CallMediaInfo, AddingAStreamTwiceKeepsOneEntryWithTheSecondValues) {
  CC_CallMediaInfo info;
  info.addStream(7, 3, Audio, 16384);
  info.setStreamTxState(3, MediaState::STARTED, MediaError::NONE);
  info.addStream(8, 3, Video, 16390);
  // Fatal on failure, because the lookup below needs the entry to exist.
  ASSERT_EQ(1, info.getStreamCount());
  const CC_CallStreamInfo stream = info.getStreams().at(3);
  EXPECT_EQ(8, stream.getGroupId());
  EXPECT_EQ(Video, stream.getStreamType());
  EXPECT_EQ(16390, stream.getLocalPort());
  EXPECT_EQ(MediaState::ALLOCATED, stream.getTxState());
  EXPECT_EQ(MediaState::ALLOCATED, stream.getRxState());
  EXPECT_EQ(Video, info.getStreamType(3));
}

// Video ids are added as 5 and then 3, so the expected 3 shows that the order is by id and not by
// insertion. The audio stream has the lowest id of all, 1, which proves that the type is matched
// first.
TEST(CC_CallMediaInfo, FirstStreamOfATypeIsTheLowestId) {
  CC_CallMediaInfo info;
  info.addStream(1, 5, Video, 0);
  info.addStream(1, 3, Video, 0);
  info.addStream(1, 1, Audio, 0);
  EXPECT_EQ(3, info.getStreamInfoByType(Video).getStreamId());
  EXPECT_EQ(1, info.getStreamInfoByType(Audio).getStreamId());
  EXPECT_EQ(-1, info.getStreamInfoByType(Presentation).getStreamId());
}

// The flags record that media has started at some time in the call, not that it is running now.
// Only STARTED sets one, each direction has its own, and neither stopping nor removing the stream
// clears it.
TEST(CC_CallMediaInfo, StartedFlagsLatch) {
  CC_CallMediaInfo info;
  info.addStream(1, 2, Audio, 0);
  info.setStreamRxState(2, MediaState::ALLOCATED, MediaError::NONE);
  EXPECT_FALSE(info.getMediaRxStarted());
  info.setStreamTxState(2, MediaState::STARTED, MediaError::NONE);
  EXPECT_TRUE(info.getMediaTxStarted());
  EXPECT_FALSE(info.getMediaRxStarted());
  info.setStreamTxState(2, MediaState::STOPPED, MediaError::NONE);
  info.removeStream(2);
  EXPECT_TRUE(info.getMediaTxStarted());
  // The flags belong to the call and not to a stream: a second stream can set the receive flag
  // after the first one is gone.
  info.addStream(1, 4, Video, 0);
  info.setStreamRxState(4, MediaState::STARTED, MediaError::NONE);
  EXPECT_TRUE(info.getMediaRxStarted());
}

// The sample is stored while the stream is still ALLOCATED, so getStatsValid is true but the
// packet getter refuses. The text follows the getter with n/a for packets, while frame sizes are
// printed whatever the state.
TEST(CC_CallMediaInfo, StatisticsBeforeStartAreWithheldButFrameSizesPrint) {
  CC_CallMediaInfo info;
  info.addStream(1, 2, Video, 0);
  info.setStreamTxResolution(2, 640, 360);
  CC_CallStreamStatistics s;
  s.sentPackets = 50;
  info.setStatistics(1, 2, s);
  const CC_CallStreamInfo stream = info.getStreamInfoByType(Video);
  int value = 0;
  EXPECT_TRUE(stream.getStatsValid());
  EXPECT_FALSE(stream.getStatsSentPackets(value));
  const std::string text = stream.toString();
  EXPECT_NE(std::string::npos, text.find("SentPackets=n/a"));
  EXPECT_NE(std::string::npos, text.find("TransmitFrameWidth=640, TransmitFrameHeight=360"));
}

// Statistics may come before the allocation. The table then holds an entry under key 9 whose own
// stream id is still -1, so code walking the table must not take the record's id for the key.
TEST(CC_CallMediaInfo, StatisticsForAnUnknownStreamCreateADefaultEntry) {
  CC_CallMediaInfo info;
  info.setStatistics(1, 9, CC_CallStreamStatistics());
  ASSERT_EQ(1, info.getStreamCount());
  const CC_CallStreamInfo ghost = info.getStreams().at(9);
  EXPECT_EQ(-1, ghost.getStreamId());
  EXPECT_EQ(MediaState::NONE, ghost.getTxState());
  EXPECT_TRUE(ghost.getStatsValid());
  info.addStream(1, 9, Audio, 100);  // a later allocation completes it
  EXPECT_EQ(9, info.getStreams().at(9).getStreamId());
  // The allocation fills in the existing entry instead of replacing it, so the early sample
  // survives.
  EXPECT_TRUE(info.getStreams().at(9).getStatsValid());
}

TEST(CC_CallMediaInfo, ResolutionChangesReportWhetherTheSizeChanged) {
  LogCapture log;
  CC_CallMediaInfo info;
  info.addStream(1, 2, Video, 0);
  EXPECT_TRUE(info.setStreamRxResolution(2, 640, 360));
  EXPECT_FALSE(info.setStreamRxResolution(2, 640, 360));
  // Only the height differs here, which is enough to count as a change.
  EXPECT_TRUE(info.setStreamRxResolution(2, 640, 480));
  EXPECT_TRUE(info.setStreamTxResolution(2, 320, 180));
  EXPECT_FALSE(info.setStreamTxResolution(2, 320, 180));
  // An unknown stream answers false just as an unchanged size does; only the log line tells the
  // two apart.
  EXPECT_FALSE(info.setStreamTxResolution(5, 320, 180));
  EXPECT_TRUE(log.contains("Stream not found streamId=5", NUVLogLevel_Debug));
}

// Setting a state must not create an entry, unlike setting statistics, and must not latch a
// started flag for a stream that is not in the table.
TEST(CC_CallMediaInfo, UnknownStreamsChangeNothing) {
  LogCapture log;
  CC_CallMediaInfo info;
  info.setStreamTxState(4, MediaState::STARTED, MediaError::NONE);
  info.setStreamRxState(4, MediaState::STARTED, MediaError::NONE);
  EXPECT_EQ(0, info.getStreamCount());
  EXPECT_FALSE(info.getMediaTxStarted());
  EXPECT_FALSE(info.getMediaRxStarted());
  EXPECT_EQ(-1, static_cast<int>(info.getStreamType(4)));
  EXPECT_FALSE(info.removeStream(4));
  // The three lines come from the two state setters and the type lookup.
  EXPECT_EQ(3u, log.count("Stream not found streamId=4"));  // removal answers false quietly
}

TEST(CC_CallMediaInfo, VideoFlagChangeIsLoggedOnce) {
  LogCapture log;
  CC_CallMediaInfo info;
  info.setHasLocalVideo(true);
  info.setHasLocalVideo(true);
  EXPECT_TRUE(info.getHasLocalVideo());
  EXPECT_EQ(1u, log.count("Changing hasLocalVideo to: 1"));
  // The flag is already false, so setting false is no change and logs nothing.
  info.setHasRemoteVideo(false);
  EXPECT_EQ(0u, log.count("Changing hasRemoteVideo"));
  info.setHasPresentationVideo(true);
  info.setHasPresentationVideo(false);
  EXPECT_TRUE(log.contains("Changing hasPresentationVideo to: 1", NUVLogLevel_Info));
  EXPECT_TRUE(log.contains("Changing hasPresentationVideo to: 0", NUVLogLevel_Info));
}

// The record is changed after the snapshot is taken, and the snapshot must still show the old
// volume and the removed stream.
TEST(CC_CallMediaInfo, SnapshotCopiesEveryField) {
  CC_CallMediaInfo info;
  info.addStream(3, 1, Audio, 100);
  info.setStreamTxState(1, MediaState::STARTED, MediaError::NONE);
  info.setVolume(55);
  info.setAudioMute(true);
  info.setHasRemoteVideo(true);
  info.setTxBandwidth(300000, BandwidthReasonEnum::NetworkAdaptation);
  info.setTxMaxBandwidth(200000, BandwidthReasonEnum::RemoteSignaling);
  info.setRxBandwidth(700000);
  info.setTxFastAdaptationPolicy(true);
  info.setClientTxMaxBandwidth(900000);
  info.setSignalledTxMaxBandwidth(200000);

  const CC_CallMediaData snapshot = info.getSnapshot();
  info.setVolume(10);
  info.removeStream(1);
  EXPECT_EQ(1u, snapshot.getStreams().size());
  EXPECT_TRUE(snapshot.getMediaTxStarted());
  EXPECT_EQ(55, snapshot.getVolume());
  EXPECT_TRUE(snapshot.getAudioMute());
  EXPECT_TRUE(snapshot.getHasRemoteVideo());
  // The cap of 200000 hides the 300000 that was set, yet the reason checked next still belongs to
  // the bandwidth and not to the maximum that limits it.
  EXPECT_EQ(200000, snapshot.getTxBandwidth().value());
  EXPECT_EQ(BandwidthReasonEnum::NetworkAdaptation, snapshot.getTxBandwidthReason());
  EXPECT_EQ(BandwidthReasonEnum::RemoteSignaling, snapshot.getTxMaxBandwidthReason());
  // No receive maximum was set, so this value comes through uncapped.
  EXPECT_EQ(700000, snapshot.getRxBandwidth().value());
  EXPECT_TRUE(snapshot.getTxFastAdaptationPolicy());
  EXPECT_EQ(900000, snapshot.getClientTxMaxBandwidth().value());
  EXPECT_EQ(Audio, snapshot.getStreamInfoByType(Audio).getStreamType());
  const CC_CallMediaData copy = snapshot;  // a plain value
  EXPECT_EQ(55, copy.getVolume());
}

TEST(CC_CallMediaInfo, WindowRegistriesKeepOneEntryPerWindow) {
  CC_CallMediaInfo info;
  int a = 0, b = 0;
  // The addresses of two local ints serve as windows and as observers. This works only while the
  // registry stores and compares the pointers without dereferencing them.
  auto* first = reinterpret_cast<VideoRenderObserver*>(&a);
  auto* second = reinterpret_cast<VideoRenderObserver*>(&b);
  info.remoteWindows().put(&a, first);
  // The same window again replaces its observer, so three puts leave two entries. One observer may
  // serve several windows.
  info.remoteWindows().put(&a, second);
  info.remoteWindows().put(&b, first);
  EXPECT_EQ(2u, info.remoteWindows().windowCount());
  EXPECT_EQ(second, info.remoteWindows().windows().at(&a));
  EXPECT_EQ(0u, info.previewWindows().windowCount());
  EXPECT_TRUE(info.remoteWindows().forget(&a));
  EXPECT_FALSE(info.remoteWindows().forget(&a));
  // Only the entry for b is left after the forget, and taking it empties the registry.
  EXPECT_EQ(1u, info.remoteWindows().takeAll().size());
  EXPECT_EQ(0u, info.remoteWindows().windowCount());
}

}  // namespace
