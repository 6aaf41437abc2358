// The media model under concurrent use, as the media engine's threads and the application
// drive it: run these under ThreadSanitizer (-DSANITIZE=thread) to check the locking. Each
// test also checks that nothing was lost or doubled.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "media/src/media/model/RingerWrapper.h"
#include "media/src/media/model/VideoControlWrapper.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "media/tests/fakes/MockServiceHelper.h"
#include "media/tests/fakes/TestMediaCall.h"
#include "media/tests/fakes/TestMediaService.h"

namespace {

using namespace nuv::ecc;
using fakes::MockMediaProvider;
using fakes::MockRinger;
using fakes::MockServiceHelper;
using fakes::MockTerminations;
using fakes::MockVideoControl;
using fakes::TestMediaCall;
using fakes::TestMediaService;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

constexpr int kRounds = 2000;

TEST(MediaModelThreads, EventsFromTwoThreadsWhileWindowsComeAndGoAndACallLeaves) {
  NiceMock<MockServiceHelper> owner;
  NiceMock<MockMediaProvider> provider;
  NiceMock<MockTerminations> terminations;
  ON_CALL(owner, getMediaProvider()).WillByDefault(Return(&provider));
  ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terminations));
  ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terminations));
  ON_CALL(terminations, setMute(_, _, _)).WillByDefault(Return(true));
  ON_CALL(terminations, setVolume(_, _, _)).WillByDefault(Return(true));

  void* const refA = reinterpret_cast<void*>(0xA);
  void* const refB = reinterpret_cast<void*>(0xB);
  auto a = TestMediaCall::create(&owner, refA);
  auto b = TestMediaCall::create(&owner, refB);
  std::atomic<bool> aValid{true};
  ON_CALL(*a, isCallValid()).WillByDefault([&] { return aValid.load(); });
  std::atomic<int> bRxBandwidthEvents{0};
  ON_CALL(*b, onRxBandwidthChange(_, _)).WillByDefault([&](int, int) { ++bRxBandwidthEvents; });
  std::atomic<int> bTxStates{0};
  ON_CALL(*b, onTxState(_, _, _, _))
      .WillByDefault([&](int, int, MediaState::MediaStateType, MediaError::MediaErrorCode) {
        ++bTxStates;
      });

  TestMediaService service;
  service.addCall(refA, a);
  service.addCall(refB, b);
  service.onMediaBindingAddStream(refA, 1, 10, Audio, 100);
  service.onMediaBindingAddStream(refA, 1, 11, Video, 102);
  service.onMediaBindingAddStream(refB, 2, 20, Audio, 200);
  service.onMediaBindingAddStream(refB, 2, 21, Video, 202);

  std::atomic<bool> go{false};
  auto events = [&](int group, int audio, int video) {
    while (!go) std::this_thread::yield();
    CC_CallStreamStatistics s;
    for (int i = 0; i < kRounds; ++i) {
      s.sentPackets = i;
      service.onTxState(group, audio, MediaState::STARTED, MediaError::NONE);
      service.onMediaStatisticsUpdated(group, audio, s);
      service.onRemoteResolutionChange(group, video, 320 + i % 2, 180);
      service.onTxBandwidthChange(group, 100 + i % 7, BandwidthReasonEnum::NetworkAdaptation);
      service.onRxBandwidthChange(group, 200);
      // Another stream of each call comes and goes.
      service.onMediaBindingAddStream(group == 1 ? refA : refB, group, 30 + group, Presentation,
                                      300);
      service.onMediaBindingRemoveStream(group == 1 ? refA : refB, group, 30 + group);
    }
  };
  auto windows = [&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      void* window = reinterpret_cast<void*>(0x1000 + i % 5);
      a->addRemoteVideoWindow(window, nullptr);
      a->addPreviewVideoWindow(window, nullptr);
      b->addPreviewVideoWindow(window, nullptr);
      a->removeRemoteVideoWindow(window);
      if (i % 3 == 0) b->removePreviewWindows();
      a->removePreviewVideoWindow(window);
      a->getMediaBindingRxBandwidth();
      b->getMediaBindingTxBandwidth();
      (void)a->getMediaInfo().getSnapshot();
    }
  };
  auto leave = [&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds / 2; ++i) std::this_thread::yield();
    aValid = false;  // call A leaves its service
    service.dropCall(refA);
  };

  std::vector<std::thread> threads;
  threads.emplace_back(events, 1, 10, 11);
  threads.emplace_back(events, 2, 20, 21);
  threads.emplace_back(windows);
  threads.emplace_back(leave);
  go = true;
  for (std::thread& t : threads) t.join();

  // Call B saw every state and bandwidth event of its own and kept its two streams.
  EXPECT_EQ(kRounds, bRxBandwidthEvents.load());
  EXPECT_EQ(kRounds, bTxStates.load());
  EXPECT_EQ((std::set<int>{20, 21}), [&] {
    std::set<int> ids;
    for (const auto& entry : b->getStreams()) ids.insert(entry.first);
    return ids;
  }());
  int sent = 0;
  b->getMediaInfo().setStreamTxState(20, MediaState::STARTED, MediaError::NONE);
  ASSERT_TRUE(b->getStreamInfoByType(Audio).getStatsSentPackets(sent));
  EXPECT_EQ(kRounds - 1, sent);
  EXPECT_LE(b->getMediaInfo().previewWindows().windowCount(), 5u);  // one entry per window
}

TEST(MediaModelThreads, WrapperDestroyRacesForwardedCalls) {
  auto control = std::make_shared<NiceMock<MockVideoControl> >();
  ON_CALL(*control, getCaptureDevices())
      .WillByDefault(Return(std::vector<std::string>{"Camera model 1"}));
  ON_CALL(*control, getPerformanceScore()).WillByDefault(Return(5));
  auto ringer = std::make_shared<NiceMock<MockRinger> >();
  ON_CALL(*ringer, getRingerVolume()).WillByDefault(Return(40));
  VideoControlWrapper video(control);
  RingerWrapper ringing(ringer);
  control.reset();
  ringer.reset();

  std::atomic<bool> go{false};
  std::atomic<int> odd{0};
  auto caller = [&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      const std::vector<std::string> devices = video.getCaptureDevices();
      if (!devices.empty() && devices != std::vector<std::string>{"Camera model 1"}) ++odd;
      const int score = video.getPerformanceScore();
      if (score != 5 && score != -1) ++odd;
      const int volume = ringing.getRingerVolume();
      if (volume != 40 && volume != -1) ++odd;
    }
  };
  auto destroyer = [&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < kRounds / 4; ++i) std::this_thread::yield();
    video.destroy();
    ringing.destroy();
  };
  std::vector<std::thread> threads;
  threads.emplace_back(caller);
  threads.emplace_back(caller);
  threads.emplace_back(destroyer);
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, odd.load());
  EXPECT_TRUE(video.getCaptureDevices().empty());
  EXPECT_EQ(-1, ringing.getRingerVolume());
}

}  // namespace
