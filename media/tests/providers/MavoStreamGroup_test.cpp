// A call's stream group: bandwidths in bit/s to the session group in kbit/s (-1 kept), the
// starting bandwidths' fall-backs, the adaptation policy, port ranges, bit-rate notices as
// bandwidth events, and one stream of each kind.
#include <gtest/gtest.h>

#include "media/src/media/providers/MavoAudioStream.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Works on one stream group, made by the adapter for call 7, and looks at three traces: the calls
// that reach the fake session group, the events sent to a termination observer, and the log.
// Setters take bit/s and pass kbit/s on, so a value is often checked twice, as kept and as sent.
// To make a call fail, a test enters its name and an error code in the fake's fail map. The later
// tests cover who owns the streams and the group, since a stream keeps its group alive.
class MavoStreamGroupTest : public ProviderFixture {
 protected:
  void SetUp() override {
    ProviderFixture::SetUp();
    streamGroup = adapter->createStreamGroup(7);
    ASSERT_TRUE(streamGroup);
    streamGroup->ObservedByImpl<MediaTerminationObserver>::addObserver(&events, "MediaTerminationObserver");
    // Drops the calls made while the group was set up, so the tests can compare complete lists.
    calls.clear();
  }
  // The pointer is empty when SetUp failed at its assertion or when a test gave the group up
  // itself.
  void TearDown() override {
    if (streamGroup)
      streamGroup->ObservedByImpl<MediaTerminationObserver>::removeObserver(&events, "MediaTerminationObserver");
  }
  std::vector<std::string> groupCalls() { return calls.starting("group1.set"); }

  RecordingTerminationObserver events;
  std::shared_ptr<MavoStreamGroup> streamGroup;
};

TEST_F(MavoStreamGroupTest, MaximaGoInKbpsAndAreKeptOnlyWhenAccepted) {
  streamGroup->setTxMaxBandwidth(-1);
  // Division drops the rest: 64999 bit/s goes out as 64 kbit/s, while the getter still returns
  // 64999. -1 is passed on undivided.
  streamGroup->setTxMaxBandwidth(64999);
  streamGroup->setRxMaxBandwidth(2000000);
  EXPECT_EQ((std::vector<std::string>{"group1.setMaxMediaBandwidth(-1)", "group1.setMaxMediaBandwidth(64)",
                                      "group1.setMaxMediaReceiveBandwidth(2000)"}),
            groupCalls());
  EXPECT_EQ(64999, streamGroup->getTxMaxBandwidth());
  EXPECT_EQ(2000000, streamGroup->getRxMaxBandwidth());
  group()->fail["setMaxMediaBandwidth"] = MAVO_INVALID_INPUT_PARAMETER;
  streamGroup->setTxMaxBandwidth(1000);
  // The refused 1000 leaves the earlier maximum in place.
  EXPECT_EQ(64999, streamGroup->getTxMaxBandwidth());
  EXPECT_TRUE(log.contains("Failed to set the Max bandwidth- ", NUVLogLevel_Error));
  // Maxima raise no bandwidth event, whether accepted or refused; starting bandwidths do.
  EXPECT_TRUE(events.events().empty());
}

TEST_F(MavoStreamGroupTest, StartingBandwidthsFallBackAndReportInKbps) {
  // -1 asks for the maximum, which is itself unset here, so the call fails before it reaches the
  // session group.
  EXPECT_FALSE(streamGroup->setStartingTxBandwidth(-1));
  EXPECT_TRUE(log.contains("Cannot set a negative bandwidth", NUVLogLevel_Error));
  EXPECT_TRUE(streamGroup->setStartingTxBandwidth(500000));
  streamGroup->setTxMaxBandwidth(1000000);
  // Now there is a maximum to fall back on: 1000000 is taken over, sent as 1000 and reported as
  // 1000.
  EXPECT_TRUE(streamGroup->setStartingTxBandwidth(-1));
  EXPECT_EQ(1000000, streamGroup->getStartingTxBandwidth());
  EXPECT_TRUE(streamGroup->setStartingRxBandwidth(64999));
  EXPECT_EQ(64999, streamGroup->getStartingRxBandwidth());
  // Accepted before, but the receive maximum is still unset.
  EXPECT_FALSE(streamGroup->setStartingRxBandwidth(-1));
  EXPECT_EQ((std::vector<std::string>{"group1.setStartingMediaTransmitBandwidth(500)", "group1.setMaxMediaBandwidth(1000)",
                                      "group1.setStartingMediaTransmitBandwidth(1000)",
                                      "group1.setStartingMediaReceiveBandwidth(64)"}),
            groupCalls());
  // The last field of a transmit event is 1 for a starting bandwidth and 2 for a bit-rate notice.
  // The two setMax calls and the failed -1 calls left no event.
  EXPECT_EQ((std::vector<std::string>{"txbw 7 500 1", "txbw 7 1000 1", "rxbw 7 64"}), events.events());
  group()->fail["setStartingMediaTransmitBandwidth"] = MAVO_INCOMPATIBLE_STATE;
  EXPECT_FALSE(streamGroup->setStartingTxBandwidth(300000));
  EXPECT_TRUE(log.contains("Unable to set starting bandwidth - ", NUVLogLevel_Error));
  // Still three: a refused starting bandwidth is logged but not reported.
  EXPECT_EQ(3u, events.events().size());
}

TEST_F(MavoStreamGroupTest, FastAdaptationStartsAt128KbpsUnlessThePolicyIsRefused) {
  // With -1 and fast adaptation the start is 128000 bit/s. The policy is set first and the
  // bandwidth follows only if the policy was accepted.
  EXPECT_TRUE(streamGroup->setFastNetworkAdaptationPolicy(true, -1));
  EXPECT_TRUE(streamGroup->isFastNetworkAdaptation());
  EXPECT_EQ(128000, streamGroup->getStartingTxBandwidth());
  EXPECT_EQ((std::vector<std::string>{"group1.setSenderSideBandwidthAdaptationPolicy(1)",
                                      "group1.setStartingMediaTransmitBandwidth(128)"}),
            groupCalls());
  EXPECT_EQ((std::vector<std::string>{"txbw 7 128 1"}), events.events());
  group()->fail["setSenderSideBandwidthAdaptationPolicy"] = MAVO_INCOMPATIBLE_STATE;
  // The refusal ends the call early: the flag stays true and the 64 is neither sent nor reported.
  EXPECT_FALSE(streamGroup->setFastNetworkAdaptationPolicy(false, 64));
  EXPECT_TRUE(streamGroup->isFastNetworkAdaptation());
  EXPECT_TRUE(log.contains(
      "Failed to set MAVO adaptation policy for group 7 to SENDER_SIDE_DEFAULT_ADAPT - ", NUVLogLevel_Error));
  EXPECT_EQ(1u, events.events().size());
}

TEST_F(MavoStreamGroupTest, PortRangesAreMadeEvenToOdd) {
  // The lower end goes up to the next even port and the upper end down to an odd one, 21001-21900
  // becoming 21002-21899, which leaves whole RTP/RTCP pairs.
  EXPECT_TRUE(streamGroup->setVideoPortRange(21001, 21900));
  EXPECT_FALSE(streamGroup->setAudioPortRange(21001, 21900));
  EXPECT_EQ((std::vector<std::string>{"group1.setPortRange(1, 21002, 21899)", "group1.setPortRange(0, 21001, 21899)"}),
            groupCalls());
  EXPECT_TRUE(log.contains("Failed to set Audio port range 21001 21899", NUVLogLevel_Error));
}

TEST_F(MavoStreamGroupTest, BitrateNoticesBecomeBandwidthEvents) {
  // The event carries the second number, the new rate: 200 to 300 is reported as 300.
  group()->raiseBitrateChange(BITRATE_CHANGE_SEND_INCREASED, 200, 300);
  group()->raiseBitrateChange(BITRATE_CHANGE_RECEIVE_INCREASED, 600, 800);
  group()->raiseBitrateChange(BITRATE_CHANGE_SEND_DECREASED, 300, 100);
  group()->raiseBitrateChange(BITRATE_CHANGE_RECEIVE_DECREASED, 800, 400);
  // 4 is none of the four kinds above, so it adds no event.
  group()->raiseBitrateChange(4, 1, 2);
  EXPECT_EQ((std::vector<std::string>{"txbw 7 300 2", "rxbw 7 800", "txbw 7 100 2", "rxbw 7 400"}), events.events());
  streamGroup->setRemoteEndPointIsMavoBased(true);
  EXPECT_TRUE(streamGroup->isRemoteEndPointIsMavoBased());
  EXPECT_TRUE(log.contains("Setting  remoteEndPointIsMavoBased to:1"));
}

TEST_F(MavoStreamGroupTest, OneStreamOfEachKind) {
  // Both groups come from the same range: the first takes 20000 and the second 20002.
  SharedPtr<ConnectionGroup> first = factory->createConnectionGroup(2, 20000, 20100);
  SharedPtr<ConnectionGroup> second = factory->createConnectionGroup(2, 20000, 20100);
  std::shared_ptr<MavoAudioStream> audio = streamGroup->createAudioStream(1, first);
  ASSERT_TRUE(audio);
  // A second request returns the stream that exists, with its old id 1, but moves its session to
  // the new connections.
  EXPECT_EQ(audio, streamGroup->createAudioStream(2, second));
  EXPECT_EQ(1, audio->getStreamId());
  EXPECT_EQ(20002, audio->getSession()->getLocalRTPPort());  // re-created on the second pair
  std::shared_ptr<MavoVideoStream> video = streamGroup->createVideoStream(3, VideoStreamTypeEnum::Video, first);
  ASSERT_TRUE(video);
  EXPECT_EQ(video, streamGroup->createVideoStream(4, VideoStreamTypeEnum::Video, second));
  std::shared_ptr<MavoVideoStream> presentation =
      streamGroup->createVideoStream(5, VideoStreamTypeEnum::Presentation, second);
  ASSERT_TRUE(presentation);
  // Main video and presentation are separate kinds, so each has its own stream in the group.
  EXPECT_NE(video, presentation);
  EXPECT_FALSE(streamGroup->createVideoStream(6, static_cast<VideoStreamTypeEnum::VideoStreamType>(2), second));
  EXPECT_TRUE(log.contains("Video stream of unknown type cannot be created", NUVLogLevel_Error));
}

TEST_F(MavoStreamGroupTest, TheLastHolderTakesTheSessionGroupDown) {
  SharedPtr<ConnectionGroup> pair = factory->createConnectionGroup(2, 20000, 20100);
  std::shared_ptr<MavoAudioStream> audio = streamGroup->createAudioStream(1, pair);
  // Has to be done by hand, because TearDown skips it once the pointer is empty.
  streamGroup->ObservedByImpl<MediaTerminationObserver>::removeObserver(&events, "MediaTerminationObserver");
  streamGroup.reset();
  EXPECT_TRUE(adapter->getStreamGroup(7));  // the stream holds it
  audio.reset();
  // The adapter finds groups but does not keep them alive; with the stream gone the lookup comes
  // back empty.
  EXPECT_FALSE(adapter->getStreamGroup(7));
  EXPECT_EQ((std::vector<std::string>{"group1.removeSession(audio/main)"}), calls.starting("group1.remove"));
  EXPECT_TRUE(calls.contains("engine.destroySessionGroup(group1)"));
  // The group also took itself off the session group as an observer, so no later notice can reach
  // a destroyed object.
  EXPECT_EQ(0u, group()->observerCount());
}

TEST_F(MavoStreamGroupTest, RefusedSessionGroupMakesNoGroup) {
  engine->fail["createSessionGroup"] = MAVO_NO_MEMORY;
  EXPECT_FALSE(adapter->createStreamGroup(8));
  EXPECT_TRUE(log.contains("Error creating session group 14: ", NUVLogLevel_Error));
}

}  // namespace
