// The stream record: defaults, figures that are readable only while their side is STARTED and
// a sample has arrived, and the exact log line with "n/a" for figures the getters withhold.

#include <gtest/gtest.h>

#include <string>

#include "media/src/media/contract/CC_CallStreamInfo.h"

namespace {

using namespace nuv::ecc;

// Every field gets a different value, so a getter or a text label wired to the wrong field shows
// up as a wrong number.
CC_CallStreamStatistics sample() {
  CC_CallStreamStatistics s;
  s.receivedPackets = 1;
  s.receivePacketsLost = 2;
  s.receivePercentLost = 3.5f;
  s.receiveCumPercentLost = 4.25f;
  s.receiveBitrate = 5;
  s.receiveJitter = 6;
  s.sentPackets = 7;
  s.transmitPacketsReceived = 8;
  s.transmitPacketsLost = 9;
  s.transmitPercentLost = 10.5f;
  // Does not end in decimal, so the text test can show the rounding to six significant digits,
  // 0.333333.
  s.transmitCumPercentLost = 1.0f / 3;
  s.transmitBitrate = 12;
  s.transmitJitter = 13;
  s.transmitRoundTrip = 14;
  s.transmitFrameWidth = 1280;  // frame sizes of a sample are not taken
  s.transmitFrameHeight = 720;
  s.receiveFrameWidth = 640;
  s.receiveFrameHeight = 360;
  s.transmittedFramesPerSecond = 29.97f;
  s.receivedFramesPerSecond = 15;
  return s;
}

// The figures are withheld here for two reasons at once: neither side is STARTED and no sample has
// arrived. The whole line is compared, so the missing frame entries also show that an unknown kind
// is printed without them.
TEST(CC_CallStreamInfo, DefaultRecordIsAnUnknownStreamWithNothingToRead) {
  const CC_CallStreamInfo info;
  EXPECT_EQ(-1, info.getStreamId());
  EXPECT_EQ(-1, static_cast<int>(info.getStreamType()));
  EXPECT_EQ(-1, info.getGroupId());
  EXPECT_EQ(MediaState::NONE, info.getTxState());
  EXPECT_EQ(MediaState::NONE, info.getRxState());
  EXPECT_EQ(MediaError::NONE, info.getTxErrorCode());
  EXPECT_EQ(MediaError::NONE, info.getRxErrorCode());
  EXPECT_EQ(-1, info.getLocalPort());
  EXPECT_FALSE(info.getStatsValid());
  EXPECT_EQ(
      "Unknown Stream: TxState=MediaState::NONE, TxErrorCode=MediaError::NONE, "
      "RxState=MediaState::NONE, RxErrorCode=MediaError::NONE, SentPackets=n/a, "
      "TransmitPacketsReceived=n/a, TransmitPacketsLost=n/a, TransmitBitrate=n/a, "
      "TransmitJitter=n/a, TransmitRoundTrip=n/a, ReceivedPackets=n/a, ReceivePacketsLost=n/a, "
      "ReceiveBitrate=n/a, ReceiveJitter=n/a, TransmitPercentLost=n/a, "
      "TransmitCumPercentLost=n/a, ReceivePercentLost=n/a, ReceiveCumPercentLost=n/a",
      info.toString());
}

// Pins the exact order and number format of the log line. Transmit and receive counts come first,
// then the four loss percentages, then the frame entries.
TEST(CC_CallStreamInfo, TextOfAStartedVideoStreamPrintsEveryFigure) {
  CC_CallStreamInfo info;
  info.allocate(7, 2, Video, 16384);
  info.setTxState(MediaState::STARTED, MediaError::NONE);
  info.setRxState(MediaState::STARTED, MediaError::NONE);
  info.setStatistics(sample());
  // The sizes are the reverse of those in the sample, which has 1280x720 for transmit and 640x360
  // for receive, so the printed numbers can only come from these two calls.
  info.setTxResolution(640, 360);
  info.setRxResolution(1280, 720);
  EXPECT_EQ(
      "Video Stream: TxState=MediaState::STARTED, TxErrorCode=MediaError::NONE, "
      "RxState=MediaState::STARTED, RxErrorCode=MediaError::NONE, SentPackets=7, "
      "TransmitPacketsReceived=8, TransmitPacketsLost=9, TransmitBitrate=12, TransmitJitter=13, "
      "TransmitRoundTrip=14, ReceivedPackets=1, ReceivePacketsLost=2, ReceiveBitrate=5, "
      "ReceiveJitter=6, TransmitPercentLost=10.5, TransmitCumPercentLost=0.333333, "
      "ReceivePercentLost=3.5, ReceiveCumPercentLost=4.25, TransmitFrameWidth=640, "
      "TransmitFrameHeight=360, ReceiveFrameWidth=1280, ReceiveFrameHeight=720, "
      "TransmittedFramesPerSecond=29.97, ReceivedFramesPerSecond=15",
      info.toString());
}

TEST(CC_CallStreamInfo, KindNamesTheStreamAndOnlyVideoKindsPrintFrames) {
  struct Case {
    int type;
    const char* prefix;
    bool frames;
  };
  // The values 4 and -1 match no named kind and must fall back to the unknown prefix without frame
  // entries.
  const Case cases[] = {{Audio, "Audio Stream: ", false},
                        {Video, "Video Stream: ", true},
                        {Presentation, "Presentation Stream: ", true},
                        {BFCP, "BFCP Stream: ", false},
                        {4, "Unknown Stream: ", false},
                        {-1, "Unknown Stream: ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    CC_CallStreamInfo info;
    info.allocate(1, 1, static_cast<StreamType>(c.type), 0);
    const std::string text = info.toString();
    EXPECT_EQ(0u, text.find(c.prefix));
    // Nothing has started and no sample was stored, yet the size is printed as 0 while the frame
    // rate shows n/a: sizes are not withheld in the text, rates are.
    EXPECT_EQ(c.frames, text.find(", TransmitFrameWidth=0") != std::string::npos);
    EXPECT_EQ(c.frames, text.find(", ReceivedFramesPerSecond=n/a") != std::string::npos);
  }
}

// Each side depends on its own state, and both need the sample. In the second case transmit reads
// give 7, 10.5 and 320, while the receive getters refuse because that side is STOPPED.
TEST(CC_CallStreamInfo, FiguresNeedTheirSideStartedAndASample) {
  struct Case {
    MediaState::MediaStateType tx, rx;
    bool sampled;
    bool txReadable, rxReadable;
  };
  const Case cases[] = {
      {MediaState::STARTED, MediaState::STARTED, true, true, true},
      {MediaState::STARTED, MediaState::STOPPED, true, true, false},
      {MediaState::ALLOCATED, MediaState::STARTED, true, false, true},
      {MediaState::STARTED, MediaState::STARTED, false, false, false},
      {MediaState::ERRORSTATE, MediaState::NONE, true, false, false},
  };
  for (const Case& c : cases) {
    // The states appear in the trace as numbers, which tells the cases apart when one fails.
    SCOPED_TRACE(std::to_string(c.tx) + "/" + std::to_string(c.rx) + "/" +
                 std::to_string(c.sampled));
    CC_CallStreamInfo info;
    info.allocate(1, 1, Video, 0);
    info.setTxState(c.tx, MediaError::NONE);
    info.setRxState(c.rx, MediaError::NONE);
    if (c.sampled) info.setStatistics(sample());
    // These differ from the sample's frame sizes, so reading 320 or 90 proves that the resolution
    // calls supplied them.
    info.setTxResolution(320, 180);
    info.setRxResolution(160, 90);

    // The -5 is a marker that no figure here uses. A getter that refuses must leave its argument
    // untouched, so -5 has to survive; it is put back before each reuse, since a successful read
    // overwrites it.
    int i = -5;
    float f = -5;
    EXPECT_EQ(c.txReadable, info.getStatsSentPackets(i));
    EXPECT_EQ(c.txReadable ? 7 : -5, i);
    EXPECT_EQ(c.txReadable, info.getStatsTransmitPercentLost(f));
    EXPECT_EQ(c.txReadable ? 10.5f : -5.0f, f);
    i = -5;
    EXPECT_EQ(c.txReadable, info.getStatsTransmitFrameWidth(i));
    EXPECT_EQ(c.txReadable ? 320 : -5, i);
    i = -5;
    EXPECT_EQ(c.rxReadable, info.getStatsReceiveJitter(i));
    EXPECT_EQ(c.rxReadable ? 6 : -5, i);
    i = -5;
    EXPECT_EQ(c.rxReadable, info.getStatsReceiveFrameHeight(i));
    EXPECT_EQ(c.rxReadable ? 90 : -5, i);
    f = -5;
    EXPECT_EQ(c.rxReadable, info.getStatsReceivedFramesPerSecond(f));
    EXPECT_EQ(c.rxReadable ? 15.0f : -5.0f, f);
  }
}

// The sample carries a transmit width of 1280, but the getter still gives 0 afterwards, and gives
// it successfully: the side is STARTED and a sample is present, so 0 is a readable value and not a
// refusal.
TEST(CC_CallStreamInfo, SampleLeavesTheFrameSizesToResolutionChanges) {
  CC_CallStreamInfo info;
  info.allocate(1, 1, Video, 0);
  info.setTxState(MediaState::STARTED, MediaError::NONE);
  info.setStatistics(sample());
  int width = -1;
  ASSERT_TRUE(info.getStatsTransmitFrameWidth(width));
  EXPECT_EQ(0, width);
  // The same size as in the sample still counts as a change, because the stored size was 0 until
  // now.
  EXPECT_TRUE(info.setTxResolution(1280, 720));
  EXPECT_FALSE(info.setTxResolution(1280, 720));
  ASSERT_TRUE(info.getStatsTransmitFrameWidth(width));
  EXPECT_EQ(1280, width);
}

// Allocating again rewrites group, type, port and both states, but nothing else. An old
// DEVICE_ERROR therefore stays beside a fresh ALLOCATED state, so the error code alone does not
// show that the stream is failing now.
TEST(CC_CallStreamInfo, AllocatingAgainKeepsErrorsAndStatistics) {
  CC_CallStreamInfo info;
  info.allocate(1, 4, Audio, 100);
  info.setTxState(MediaState::ERRORSTATE, MediaError::DEVICE_ERROR);
  info.setStatistics(sample());
  info.allocate(2, 4, Video, 200);
  EXPECT_EQ(2, info.getGroupId());
  EXPECT_EQ(Video, info.getStreamType());
  EXPECT_EQ(200, info.getLocalPort());
  EXPECT_EQ(MediaState::ALLOCATED, info.getTxState());
  EXPECT_EQ(MediaState::ALLOCATED, info.getRxState());
  EXPECT_EQ(MediaError::DEVICE_ERROR, info.getTxErrorCode());
  EXPECT_TRUE(info.getStatsValid());
}

}  // namespace
