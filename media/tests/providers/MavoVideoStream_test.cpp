// A video line's stream: key-frame requests at most one a second (more than 1000 ms apart),
// merged while one is pending, none once the timer has ended; mute through the session's state;
// unknown kinds; and a stream released by its own key-frame timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/src/media/providers/MavoVideoStream.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// The count is atomic because the observer can be called on the timer's thread while the test's
// thread reads it.
struct KeyFrames : MavoVideoStreamObserver {
  void onKeyFrameRequest(std::shared_ptr<MavoVideoStream>) override { ++requests; }
  void onVideoResolutionChanged(std::shared_ptr<MavoVideoStream>, unsigned, unsigned) override {}
  std::atomic<int> requests{0};
};

// Gives each test a new video line in stream group 7 and a hand-set clock, so the one-second rule
// follows `now`, while the delays passed to keyFrameRequest() still run in real milliseconds.
class MavoVideoStreamTest : public ProviderFixture {
 public:
  void SetUp() override {
    ProviderFixture::SetUp();
    streamGroup = adapter->createStreamGroup(7);
    ASSERT_TRUE(streamGroup);
    stream = streamGroup->createVideoStream(2, VideoStreamTypeEnum::Video, factory->createConnectionGroup(2, 30000, 30100));
    ASSERT_TRUE(stream);
    stream->addObserver(&keyFrames, "MavoVideoStreamObserver");
    MavoVideoStream::setClockForTests([this] { return now.load(); });
  }
  void TearDown() override {
    // The clock hook is static and its lambda holds `this`, so it is cleared before the fixture
    // goes; otherwise a later stream could read a destroyed `now`.
    MavoVideoStream::setClockForTests(nullptr);
    if (stream) stream->removeObserver(&keyFrames, "MavoVideoStreamObserver");
  }
  SharedPtr<FakeVideoSession> session() { return group()->session<FakeVideoSession>("video/main"); }
  template <class Pred>
  static bool eventually(Pred pred) {
    // Gives up after 500 waits of 2 ms, about a second. `pred` may run many times, so it must not
    // change anything.
    for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
  }

  std::atomic<uint32_t> now{50000};
  KeyFrames keyFrames;
  std::shared_ptr<MavoStreamGroup> streamGroup;
  std::shared_ptr<MavoVideoStream> stream;
};

TEST_F(MavoVideoStreamTest, RequestsMustBeMoreThanASecondApart) {
  // 51000 is exactly 1000 ms after 50000 and is still refused; 51001 passes and becomes the new
  // base, so 52001 is refused and 52002 passes. The last step sets the clock back: as uint32_t,
  // 100 - 52002 wraps to 4294915394, far above 1000, and the request is expected to pass.
  const struct {
    uint32_t at;
    int total;  // requests passed on so far
  } steps[] = {{50000, 1}, {50100, 1}, {51000, 1}, {51001, 2}, {52001, 2}, {52002, 3}, {100, 4}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    now = step.at;
    // The count is read straight after, so a delay of 0 has to reach the observer before this call
    // returns.
    stream->keyFrameRequest(0);
    EXPECT_EQ(step.total, keyFrames.requests.load());
  }
  EXPECT_TRUE(log.contains("onKeyFrameRequest Last request was sent less than a second ago - do nothing"));
}

TEST_F(MavoVideoStreamTest, RequestsWhilePendingMergeIntoOne) {
  stream->keyFrameRequest(20);
  stream->keyFrameRequest(1);
  group()->raiseKeyFrameRequest();
  ASSERT_TRUE(eventually([&] { return keyFrames.requests.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(1, keyFrames.requests.load());
  // The clock stands at 50000, so a second item would fall within the same second and could be
  // dropped there. The request count cannot tell that from a merge; the schedule count can.
  EXPECT_EQ(1u, log.count("scheduling a new key frame request work item"));
}

TEST_F(MavoVideoStreamTest, AnEndedKeyFrameTimerDropsPendingAndLaterRequests) {
  stream->keyFrameRequest(30);
  stream->endKeyFrameTimer();
  stream->keyFrameRequest(1);
  group()->raiseKeyFrameRequest();
  // Twice the first delay of 30 ms, so an item that survived the end would have had time to run.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(0, keyFrames.requests.load());
  EXPECT_EQ(1u, log.count("scheduling a new key frame request work item"));
  stream->endKeyFrameTimer();  // a second end is harmless
}

TEST_F(MavoVideoStreamTest, AStreamReleasedOnItsOwnTimerThreadEndsCleanly) {
  struct LetGo : MavoVideoStreamObserver {
    void onKeyFrameRequest(std::shared_ptr<MavoVideoStream> s) override {
      held.reset();  // the test's last reference goes while the timer's item runs
      timerThread = std::this_thread::get_id();
      (void)s;
    }
    void onVideoResolutionChanged(std::shared_ptr<MavoVideoStream>, unsigned, unsigned) override {}
    std::shared_ptr<MavoVideoStream> held;
    std::thread::id timerThread;
  } letGo;
  stream->removeObserver(&keyFrames, "MavoVideoStreamObserver");
  stream->addObserver(&letGo, "MavoVideoStreamObserver");
  // Set before the request is made, because the callback drops this reference on the timer's
  // thread.
  letGo.held = stream;
  std::weak_ptr<MavoVideoStream> watch = stream;
  stream->keyFrameRequest(1);
  const int timersBefore = Timer::getActiveCount();
  stream.reset();
  // The destructor runs on the timer's thread: wait for its last steps (the timer's own end).
  ASSERT_TRUE(eventually([&] {
    // A weak_ptr expires before the destructor's body starts, so it cannot show that the
    // destructor is done; the removed session and the lower timer count do.
    return watch.expired() && calls.contains("group1.removeSession(video/main)") &&
           Timer::getActiveCount() < timersBefore;
  }));
  EXPECT_EQ(std::this_thread::get_id() == letGo.timerThread, false);
  EXPECT_FALSE(log.contains("Timer::join called from its own thread"));
}

TEST_F(MavoVideoStreamTest, MuteFollowsTheSessionsState) {
  calls.clear();
  EXPECT_TRUE(stream->setMuted(true));
  // The session is muted already, so this succeeds without a second mute() in the log.
  EXPECT_TRUE(stream->setMuted(true));
  EXPECT_EQ((std::vector<std::string>{"video.mute()"}), calls.lines());
  // The session was unmuted behind the stream's back: the flag follows, no call.
  session()->unmute(nullptr);
  calls.clear();
  EXPECT_TRUE(stream->setMuted(false));
  EXPECT_TRUE(calls.lines().empty());
  EXPECT_TRUE(log.contains("video media session seems to be unexpectedly already unmuted.", NUVLogLevel_Warning));
  session()->fail["mute"] = MAVO_INTERNAL_ERROR;
  EXPECT_FALSE(stream->setMuted(true));
  EXPECT_FALSE(stream->isMuted());
  EXPECT_TRUE(log.contains("Failed mute on MAVO video media session - ", NUVLogLevel_Error));
}

TEST_F(MavoVideoStreamTest, UnknownKindsGetNoStream) {
  // Compared again at the end: a refused create() must leave no observer behind in the group.
  const size_t observers = group()->observerCount();
  EXPECT_FALSE(MavoVideoStream::create(5, streamGroup, static_cast<VideoStreamTypeEnum::VideoStreamType>(2),
                                       factory->createConnectionGroup(2, 30000, 30100)));
  EXPECT_TRUE(log.contains("Cannot create video stream of unknown session type 2", NUVLogLevel_Error));
  EXPECT_EQ(observers, group()->observerCount());
}

}  // namespace
