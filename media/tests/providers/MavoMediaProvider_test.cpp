// The media provider: its parts and their hand-out, the statistics loop (audio, then video,
// then the rest), observers passed to the video provider, and the order of its end.
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/contract/AudioParametersImpl.h"
#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/src/media/providers/MavoMediaProvider.h"
#include "media/src/media/providers/MavoVideoProvider.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

/// The statistics loop's rest, stepped by the test.
class SteppedRest {
 public:
  // Called on the statistics thread in place of a sleep. It announces the rest first and then
  // blocks, so a test that sees the count rise knows the pass before it is complete.
  void operator()(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    lastMs_ = ms;
    ++rests_;
    changed_.notify_all();
    // Releases are counted, so one given before the loop gets here is not lost.
    changed_.wait(lock, [&] { return released_ > 0 || stopping_; });
    // Each release lets exactly one rest end. After stop, rests end even with no release left.
    if (released_ > 0) --released_;
  }
  // Counts rests since construction, so a test passes 1, then 2. The ten seconds turn a stuck loop
  // into a failed assertion instead of a hanging test.
  bool waitForRests(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return rests_ >= n; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  // Ends the present rest and all later ones. Tests call it before the provider goes, since a loop
  // thread blocked in the rest could not finish.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  int rests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rests_;
  }
  int lastMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastMs_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int rests_ = 0, released_ = 0, lastMs_ = 0;
  bool stopping_ = false;
};

class MavoMediaProviderTest : public ProviderFixture {
 public:
  std::shared_ptr<MavoMediaProvider> make() {
    MavoMediaProvider::Options options;
    // The lambda keeps its own reference to the engine, independent of the fixture's member.
    SharedPtr<FakeEngine> e = engine;
    options.createEngine = [e] { return SharedPtr<Engine>(e); };
    options.destroyEngine = [this] { calls.add("engine.destroy()"); };
    options.connectionFactory = SharedPtr<ConnectionFactory>(factory);
    // Captures the fixture, so the provider must not outlive it; the tests hold the provider in a
    // local for that reason.
    options.rest = [this](int ms) { rest(ms); };
    return MavoMediaProvider::create(queue, options);
  }
  std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>(nullptr);
  SteppedRest rest;
};

TEST_F(MavoMediaProviderTest, PartsAreHandedOutAsTheirFaces) {
  std::shared_ptr<MavoMediaProvider> provider = make();
  ASSERT_TRUE(provider);
  EXPECT_EQ(0, engineStarts);  // the engine starts on first use only
  std::shared_ptr<AudioControlWrap> one = provider->getAudioControl();
  std::shared_ptr<AudioControlWrap> two = provider->getAudioControl();
  // Each request makes a new wrapper around the shared audio provider, so one user can destroy its
  // own without cutting off another.
  EXPECT_NE(one, two);
  one->destroy();
  EXPECT_TRUE(one->getRecordingDevices().empty());
  engine->devices[DEVICE_TYPE_MICROPHONE] = {"Mic"};
  // The second wrapper still reaches the engine's device list after the first has been destroyed.
  EXPECT_EQ((std::vector<std::string>{"Mic"}), two->getRecordingDevices());
  // Both getters lead to the same ringer, one as an owning pointer and one as a raw one.
  EXPECT_EQ(provider->getRingerPtr().get(), provider->getRinger());
  EXPECT_NE(nullptr, provider->getAudioTermination());
  EXPECT_NE(nullptr, provider->getVideoTermination());
  EXPECT_TRUE(provider->getVideoControl());
  EXPECT_TRUE(provider->getPresentationControl());
  EXPECT_TRUE(provider->getBfcpManager());
  EXPECT_FALSE(provider->getVersionString().empty());
  rest.stop();
}

TEST_F(MavoMediaProviderTest, StatisticsPassesRunAudioThenVideoThenRest) {
  std::shared_ptr<MavoMediaProvider> provider = make();
  // The loop makes a pass as soon as it starts. Waiting for its first rest parks it, so that the
  // setup below falls between two passes.
  ASSERT_TRUE(rest.waitForRests(1));
  EXPECT_EQ(MavoMediaProvider::kStatisticsIntervalMs, rest.lastMs());
  RecordingTerminationObserver events;
  provider->getAudioTermination()->addMediaTerminationObserver(&events);
  provider->getVideoTermination()->addMediaTerminationObserver(&events);
  int port = 0;
  // Video is allocated before audio on purpose of the check: the order expected below can then
  // come only from the pass, not from the order of allocation.
  ASSERT_TRUE(provider->getVideoTermination()->alloc(7, 2, 30000, 30999, "", 0, port, VideoStreamTypeEnum::Video));
  ASSERT_TRUE(provider->getAudioTermination()->alloc(7, 1, 20000, 20999, "", 0, port));
  group()->session<FakeAudioSession>("audio/main")->statistics = SharedPtr<MediaStatistics>(new AudioStatistics());
  group()->session<FakeVideoSession>("video/main")->statistics = SharedPtr<MediaStatistics>(new VideoStatistics());
  // Removes the events raised by the two allocations, leaving only those of the next pass.
  events.clear();
  rest.release();
  // The second rest is reached only after the whole pass, so the events can be compared without a
  // further wait.
  ASSERT_TRUE(rest.waitForRests(2));
  EXPECT_EQ((std::vector<std::string>{"stats 0/1", "stats 0/2"}), events.events());
  provider->getAudioTermination()->removeMediaTerminationObserver(&events);
  provider->getVideoTermination()->removeMediaTerminationObserver(&events);
  provider->getAudioTermination()->release(7, 1);
  provider->getVideoTermination()->release(7, 2);
  // Must come before the reset, or the loop would still be waiting for a release while the
  // provider ends.
  rest.stop();
  provider.reset();
  // The engine adapter goes last and ends the engine.
  EXPECT_EQ("engine.destroy()", calls.lines().back());
}

TEST_F(MavoMediaProviderTest, ProviderObserversHearTheVideoProvidersEvents) {
  std::shared_ptr<MavoMediaProvider> provider = make();
  RecordingProviderObserver observer;
  provider->addMediaProviderObserver(&observer);
  // A null observer is left out with a warning, so later events have no null entry to trip over.
  provider->addMediaProviderObserver(nullptr);
  EXPECT_TRUE(log.contains("Add of NULL MediaProviderObserver observer", NUVLogLevel_Warning));
  int window = 0;
  ASSERT_TRUE(provider->getVideoTermination()->addLocalWindow(&window, nullptr));
  ASSERT_TRUE(provider->getVideoTermination()->removeLocalWindow(&window));
  // No frame was ever rendered, so the only event is the 0x0 from the removal of the last window.
  EXPECT_EQ((std::vector<std::string>{"local 0x0"}), observer.events());
  provider->removeMediaProviderObserver(&observer);
  ASSERT_TRUE(provider->getVideoTermination()->addLocalWindow(&window, nullptr));
  ASSERT_TRUE(provider->getVideoTermination()->removeLocalWindow(&window));
  // The same add and remove again raises nothing here, as the observer has been taken off; the
  // count stays at 1.
  EXPECT_EQ(1u, observer.events().size());
  rest.stop();
}

TEST(MavoMediaProviderDefaults, TheFactoryMakesAProviderWithoutStartingTheEngine) {
  auto queue = std::make_shared<EventQueue>(nullptr);
  // Uses the default options, so the real rest between passes is in effect here and not the
  // stepped one.
  std::shared_ptr<DefaultMediaProvider> provider = DefaultMediaProvider::create(queue);
  ASSERT_TRUE(provider);
  EXPECT_NE(nullptr, provider->getAudioTermination());
  // Its end does not wait out the rest between statistics passes (the test's time-out would).
  provider.reset();
}

}  // namespace
