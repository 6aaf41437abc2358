// The providers under several threads at once (run under ThreadSanitizer too): statistics passes
// while lines come and go, key-frame timers while video lines are released, ringer stops while
// the ringer devices and volume change.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/tests/providers/fakes/AudioFixture.h"
#include "media/tests/providers/fakes/FakePcmPlayer.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/src/media/contract/H264VideoParametersImpl.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Drives the providers from the main thread for a fixed number of rounds while helper threads loop
// on calls that reach the same lines, session groups or ringer. Each test stops its helpers the
// same way: an atomic flag ends their loops, then they are joined before the locals they capture
// go out of scope. There is little to assert beyond the allocations and the silent player at the
// end, as the interleaving itself is what is exercised.
class MavoProvidersThreadsTest : public AudioFixture {
 public:
  // The base runs first because the video provider is built on the adapter it inherits from there.
  void SetUp() override {
    AudioFixture::SetUp();
    video = MavoVideoProvider::create(adapter);
    video->addMediaTerminationObserver(&events);
  }
  // Reverse order of SetUp: the observer leaves and the provider goes while the adapter's fixture
  // still stands.
  void TearDown() override {
    video->removeMediaTerminationObserver(&events);
    video.reset();
    AudioFixture::TearDown();
  }
  std::shared_ptr<MavoVideoProvider> video;
};

TEST_F(MavoProvidersThreadsTest, StatisticsPassesRaceLinesComingAndGoing) {
  std::atomic<bool> done{false};
  std::thread passes([&] {
    while (!done) {
      provider->updateStatistics();
      video->updateStatistics();
    }
  });
  for (int round = 0; round < 12; ++round) {
    // Call ids cycle through 1 to 4, so round 4 allocates call 1 again after round 0 released it.
    const int call = round % 4 + 1;
    int port = 0;
    ASSERT_TRUE(provider->alloc(call, 1, 20000, 20999, "", 0, port));
    ASSERT_TRUE(video->alloc(call, 2, 30000, 30999, "", 0, port, VideoStreamTypeEnum::Video));
    SharedPtr<FakeAudioSession> session = audio(0);
    if (session != SharedPtr<FakeAudioSession>()) {
      // A statistics pass may be running on the other thread, so the replacement is made under the
      // session's own mutex.
      std::lock_guard<std::mutex> lock(session->mutex);
      session->statistics = SharedPtr<MediaStatistics>(new AudioStatistics());
    }
    provider->rxStart(call, 1, parameters(AudioPayloadType::G711ULAW64K), nullptr);
    provider->release(call, 1);
    video->release(call, 2);
  }
  done = true;
  passes.join();
}

TEST_F(MavoProvidersThreadsTest, KeyFrameTimersRaceVideoLinesBeingReleased) {
  std::atomic<bool> done{false};
  std::thread requests([&] {
    while (!done) {
      SharedPtr<FakeSessionGroup> g = group(0);
      // This thread can run before the first alloc or between two lines, hence the test for an
      // empty pointer.
      if (g != SharedPtr<FakeSessionGroup>()) g->raiseKeyFrameRequest();
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 15; ++round) {
    int port = 0;
    ASSERT_TRUE(video->alloc(round + 1, 2, 30000, 30999, "", 0, port, VideoStreamTypeEnum::Video));
    // Gives a requested key-frame report, due after about a millisecond, time to fall close to the
    // release.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    video->release(round + 1, 2);
  }
  done = true;
  requests.join();
}

TEST_F(MavoProvidersThreadsTest, RingerStopsRaceDeviceAndVolumeChanges) {
  auto player = std::make_shared<FakePcmPlayer>();
  provider->setPcmPlayer(player);
  std::atomic<bool> done{false};
  std::thread devices([&] {
    // Even passes set one device and odd passes two, so each pass changes the list.
    for (int i = 0; !done; ++i) provider->setRingerDevices(i % 2 ? std::vector<std::string>{"A", "B"} : std::vector<std::string>{"C"});
  });
  std::thread volume([&] {
    for (int i = 0; !done; ++i) provider->setRingerVolume(i % 101);
  });
  std::thread ends([&] {
    while (!done)
      for (auto& session : player->playing()) player->end(session, nuv::qdm::PcmPlayerSourceEnded);
  });
  for (int round = 0; round < 200; ++round) {
    // The modes run from 0 to 9 and every third round, starting with round 0, passes true.
    provider->startRinger(static_cast<RingMode::Mode>(round % 10), round % 3 == 0);
    provider->stopRinger();
  }
  done = true;
  devices.join();
  volume.join();
  ends.join();
  // A last stop with no other thread left, so the empty player below does not depend on timing.
  provider->stopRinger();
  EXPECT_TRUE(player->playing().empty());
}

}  // namespace
