// Routing of media events to calls: by stream for state, statistics and resolution, by a
// group's first registered stream for bandwidth; registration replaces and removes as the
// media binding reports streams.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/tests/fakes/MockServiceHelper.h"
#include "media/tests/fakes/TestMediaCall.h"
#include "media/tests/fakes/TestMediaService.h"

namespace {

using namespace nuv::ecc;
using fakes::MockServiceHelper;
using fakes::TestMediaCall;
using fakes::TestMediaService;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

void* const kRefA = reinterpret_cast<void*>(0xA);
void* const kRefB = reinterpret_cast<void*>(0xB);

class MediaServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ON_CALL(owner, getMediaProvider()).WillByDefault(Return(nullptr));
    a = TestMediaCall::create(&owner, kRefA);
    b = TestMediaCall::create(&owner, kRefB);
    service.addCall(kRefA, a);
    service.addCall(kRefB, b);
  }

  LogCapture log;
  NiceMock<MockServiceHelper> owner;
  std::shared_ptr<NiceMock<TestMediaCall> > a, b;
  TestMediaService service;
};

TEST_F(MediaServiceTest, AddedStreamReachesItsCall) {
  service.onMediaBindingAddStream(kRefA, 2, 4, Audio, 16384);
  ASSERT_EQ(1u, a->getStreams().size());
  EXPECT_EQ(16384, a->getStreams().at(4).getLocalPort());
  EXPECT_TRUE(log.contains("registering stream for call: ", NUVLogLevel_Debug));
  EXPECT_CALL(*a, onTxState(2, 4, MediaState::STARTED, MediaError::NONE));
  EXPECT_CALL(*a, onRxState(2, 4, MediaState::ERRORSTATE, MediaError::DEVICE_ERROR));
  service.onTxState(2, 4, MediaState::STARTED, MediaError::NONE);
  service.onRxState(2, 4, MediaState::ERRORSTATE, MediaError::DEVICE_ERROR);
}

TEST_F(MediaServiceTest, StreamOfAnUnknownCallIsRefused) {
  service.onMediaBindingAddStream(reinterpret_cast<void*>(0xC), 2, 5, Video, 16390);
  EXPECT_TRUE(log.contains("onMediaBindingAddStream(), No call found for allocated Stream:5, 1",
                           NUVLogLevel_Error));
  EXPECT_CALL(*a, onTxState(_, _, _, _)).Times(0);
  EXPECT_CALL(*b, onTxState(_, _, _, _)).Times(0);
  service.onTxState(2, 5, MediaState::STARTED, MediaError::NONE);
}

TEST_F(MediaServiceTest, CallThatRefusesStatesStillGetsStatistics) {
  service.onMediaBindingAddStream(kRefA, 2, 4, Audio, 16384);
  ON_CALL(*a, canHandleMediaState()).WillByDefault(Return(false));
  EXPECT_CALL(*a, onTxState(_, _, _, _)).Times(0);
  EXPECT_CALL(*a, onRxState(_, _, _, _)).Times(0);
  EXPECT_CALL(*a, onRxBandwidthChange(_, _)).Times(0);
  service.onTxState(2, 4, MediaState::STARTED, MediaError::NONE);
  service.onRxState(2, 4, MediaState::STARTED, MediaError::NONE);
  service.onRxBandwidthChange(2, 256);
  service.onTxBandwidthChange(2, 256, BandwidthReasonEnum::NetworkAdaptation);
  EXPECT_EQ(-1, a->getMediaInfo().getTxBandwidth().value());
  service.onMediaStatisticsUpdated(2, 4, CC_CallStreamStatistics());
  EXPECT_TRUE(a->getStreams().at(4).getStatsValid());
}

TEST_F(MediaServiceTest, StreamRegisteredAgainBelongsToTheLaterCall) {
  service.onMediaBindingAddStream(kRefA, 2, 7, Audio, 100);
  service.onMediaBindingAddStream(kRefB, 3, 7, Audio, 200);
  EXPECT_CALL(*a, onTxState(_, _, _, _)).Times(0);
  EXPECT_CALL(*b, onTxState(3, 7, MediaState::STARTED, MediaError::NONE));
  service.onTxState(3, 7, MediaState::STARTED, MediaError::NONE);
  service.onMediaStatisticsUpdated(3, 7, CC_CallStreamStatistics());
  EXPECT_TRUE(b->getStreams().at(7).getStatsValid());
  EXPECT_FALSE(a->getStreams().at(7).getStatsValid());
}

TEST_F(MediaServiceTest, GroupBandwidthFollowsItsEarliestRemainingStream) {
  service.onMediaBindingAddStream(kRefA, 2, 4, Audio, 100);
  service.onMediaBindingAddStream(kRefB, 2, 9, Video, 102);
  EXPECT_CALL(*a, onRxBandwidthChange(2, 512));
  EXPECT_CALL(*b, onRxBandwidthChange(_, _)).Times(0);
  service.onRxBandwidthChange(2, 512);
  service.onTxBandwidthChange(2, 384, BandwidthReasonEnum::NetworkAdaptation);
  EXPECT_EQ(384000, a->getMediaInfo().getTxBandwidth().value());
  ::testing::Mock::VerifyAndClearExpectations(a.get());
  ::testing::Mock::VerifyAndClearExpectations(b.get());

  service.onMediaBindingRemoveStream(kRefA, 2, 4);
  EXPECT_TRUE(a->getStreams().empty());
  EXPECT_CALL(*a, onRxBandwidthChange(_, _)).Times(0);
  EXPECT_CALL(*b, onRxBandwidthChange(2, 256));
  service.onRxBandwidthChange(2, 256);
  service.onTxBandwidthChange(2, 128, BandwidthReasonEnum::NetworkAdaptation);
  EXPECT_EQ(128000, b->getMediaInfo().getTxBandwidth().value());
}

TEST_F(MediaServiceTest, OnlyTheGroupsFirstPairIsLookedAt) {
  service.onMediaBindingAddStream(kRefA, 2, 4, Audio, 100);
  service.onMediaBindingAddStream(kRefB, 2, 9, Video, 102);
  // Stream 4 moves to group 3 and leaves it: its call entry is gone, its first pair in group 2
  // stays, and hides stream 9 from group 2's bandwidth events.
  service.onMediaBindingAddStream(kRefA, 3, 4, Audio, 100);
  service.onMediaBindingRemoveStream(kRefA, 3, 4);
  EXPECT_CALL(*a, onRxBandwidthChange(_, _)).Times(0);
  EXPECT_CALL(*b, onRxBandwidthChange(_, _)).Times(0);
  service.onRxBandwidthChange(2, 512);
  service.onRxBandwidthChange(5, 512);  // an unknown group
}

TEST_F(MediaServiceTest, RemovalWithAnUnknownCallKeepsTheStream) {
  service.onMediaBindingAddStream(kRefA, 2, 4, Audio, 100);
  service.dropCall(kRefA);
  service.onMediaBindingRemoveStream(kRefA, 2, 4);
  EXPECT_TRUE(log.contains("Cannot find call 0xa", NUVLogLevel_Warning));
  EXPECT_EQ(1u, a->getStreams().size());
  EXPECT_CALL(*a, onTxState(2, 4, MediaState::STOPPED, MediaError::NONE));
  service.onTxState(2, 4, MediaState::STOPPED, MediaError::NONE);
}

TEST_F(MediaServiceTest, RemoteResolutionGoesToTheStreamsCall) {
  service.onMediaBindingAddStream(kRefB, 2, 9, Video, 102);
  EXPECT_CALL(*b, onVideoRxResolutionUpdated());
  service.onRemoteResolutionChange(2, 9, 1280, 720);
  EXPECT_TRUE(log.contains("onRemoteResolutionChange(streamId=9, resolution=1280x720)"));
  int width = 0;
  b->getMediaInfo().setStreamRxState(9, MediaState::STARTED, MediaError::NONE);
  b->getMediaInfo().setStatistics(2, 9, CC_CallStreamStatistics());
  ASSERT_TRUE(b->getStreamInfoByType(Video).getStatsReceiveFrameWidth(width));
  EXPECT_EQ(1280, width);
}

TEST_F(MediaServiceTest, RemoteResolutionOfAnUnregisteredStreamIsAnError) {
  service.onRemoteResolutionChange(2, 11, 640, 360);
  EXPECT_TRUE(log.contains("Cannot handle remote resolution change  - call not found!",
                           NUVLogLevel_Error));
}

TEST_F(MediaServiceTest, ServiceDropsItsCallsWhenItGoes) {
  auto service2 = std::make_unique<TestMediaService>();
  service2->addCall(kRefA, a);
  service2->onMediaBindingAddStream(kRefA, 2, 4, Audio, 100);
  service2->dropCall(kRefA);
  const long before = a.use_count();
  service2.reset();
  EXPECT_EQ(before - 1, a.use_count());
}

}  // namespace
