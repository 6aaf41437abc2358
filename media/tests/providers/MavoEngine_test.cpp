// The engine adapter: the engine starts on first use only, stream groups are kept weakly by id,
// the self view follows its windows, and capture sinks begin and end once each.
#include <gtest/gtest.h>

#include "media/src/media/contract/CaptureSink.h"
#include "media/src/media/providers/MavoEngine.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/tests/providers/fakes/ProviderFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Tests the adapter between call control and the media engine, with a fake engine whose starts are
// counted and whose calls are recorded. Asking for the engine or creating a group starts it, while
// looking up a group does not. Events travel the other way: raiseCapture or a frame given to the
// render sink enters through the adapter and comes out at the observers a test has registered.
// Those observers are locals, so each test removes them before it ends.
class MavoEngineTest : public ProviderFixture {};

TEST_F(MavoEngineTest, EngineStartsOnFirstUseAndAgainAfterAFailedStart) {
  // A lookup neither creates a group nor starts the engine.
  EXPECT_FALSE(adapter->getStreamGroup(5));
  EXPECT_EQ(0, engineStarts);
  // While this is set the start fails and the caller gets a null engine. The failure is not
  // remembered, so a later request tries again.
  startFails = true;
  EXPECT_TRUE(adapter->getEngine() == SharedPtr<Engine>());
  EXPECT_FALSE(adapter->createStreamGroup(5));
  EXPECT_TRUE(log.contains("Failed to create mavo stream group", NUVLogLevel_Error));
  startFails = false;
  EXPECT_TRUE(adapter->getEngine() == SharedPtr<Engine>(engine));
  EXPECT_TRUE(adapter->getEngine() == SharedPtr<Engine>(engine));
  // The failed getEngine is start 1, the failed group creation 2 and the first success 3; the
  // second success reuses the running engine.
  EXPECT_EQ(3, engineStarts);  // the failed group creation asked too
  // One registration, although the engine was asked for repeatedly.
  EXPECT_EQ(1u, engine->observers.size());
  // Ending the adapter must both remove its observer from the engine and destroy the engine, as
  // the fake outlives it and could still call back.
  adapter.reset();
  EXPECT_TRUE(calls.contains("engine.destroy()"));
  EXPECT_TRUE(engine->observers.empty());
}

TEST_F(MavoEngineTest, AnAdapterThatNeverStartedTheEngineNeverEndsIt) {
  adapter.reset();
  EXPECT_EQ(0, engineStarts);
  EXPECT_FALSE(calls.contains("engine.destroy()"));
}

TEST_F(MavoEngineTest, GroupsLiveWhileHeldAndAreMadeAnewAfterwards) {
  std::shared_ptr<MavoStreamGroup> first = adapter->createStreamGroup(7);
  ASSERT_TRUE(first);
  // While somebody holds the group, creating it again under the same id returns the same object.
  EXPECT_EQ(first, adapter->createStreamGroup(7));
  EXPECT_EQ(first, adapter->getStreamGroup(7));
  EXPECT_TRUE(calls.contains("engine.createSessionGroup(7) -> group1"));
  // This was the only strong reference. The adapter keeps a weak one, so the group dies here and
  // takes its engine group with it.
  first.reset();
  EXPECT_FALSE(adapter->getStreamGroup(7));
  EXPECT_TRUE(calls.contains("engine.destroySessionGroup(group1)"));
  std::shared_ptr<MavoStreamGroup> second = adapter->createStreamGroup(7);
  ASSERT_TRUE(second);
  // The name group2 proves that a new engine group was made and the destroyed one was not revived.
  EXPECT_TRUE(calls.contains("engine.createSessionGroup(7) -> group2"));
}

TEST_F(MavoEngineTest, AStaleDestroyKeepsTheNewerGroupOfTheSameId) {
  std::shared_ptr<MavoStreamGroup> old = adapter->createStreamGroup(3);
  std::shared_ptr<MavoStreamGroup> newer = adapter->createStreamGroup(4);
  ASSERT_TRUE(old && newer);
  // The old group's end is reported while another group holds the entry of its id.
  adapter->onMavoStreamGroupDestroy(4, *old);
  EXPECT_EQ(newer, adapter->getStreamGroup(4));
  // Only a report naming the very group stored under the id clears the entry. It is cleared even
  // though the test still holds the group.
  adapter->onMavoStreamGroupDestroy(4, *newer);
  EXPECT_FALSE(adapter->getStreamGroup(4));
}

TEST_F(MavoEngineTest, TheSelfViewFollowsItsWindows) {
  // One object listens in both roles, with separate lists, because window sizes are reported per
  // window and the local size once per change.
  struct Sizes : VideoRenderObserver, MavoEngineLocalVideoObserver {
    void onVideoResolutionChanged(void*, unsigned w, unsigned h) override { window.push_back({w, h}); }
    void onLocalVideoResolutionChanged(unsigned w, unsigned h) override { local.push_back({w, h}); }
    std::vector<std::pair<unsigned, unsigned>> window, local;
  } sizes;
  // The base is named explicitly because the adapter has an addObserver for more than one observer
  // type.
  adapter->ObservedByImpl<MavoEngineLocalVideoObserver>::addObserver(&sizes, "LocalVideoObserver");
  // Only the addresses matter: they are two distinct window handles.
  int a = 0, b = 0;
  ASSERT_TRUE(adapter->addPreviewWindow(&a, &sizes));
  EXPECT_EQ(1, engineStarts);
  ASSERT_TRUE(adapter->addPreviewWindow(&b, &sizes));
  // Two windows, but one sink and one start: the self view begins with the first window and the
  // second joins it.
  EXPECT_EQ((std::vector<std::string>{"engine.setRenderSink(layout=1)", "engine.startSelfView()"}),
            calls.starting("engine.s"));
  ASSERT_NE(nullptr, engine->renderSink);
  // BGR24 takes three bytes a pixel, so a frame is 64 x 48 x 3 = 9216 bytes.
  std::vector<uint8_t> frame(64 * 48 * 3);
  MediaFormat format{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_BGR24, 64, 48};
  engine->renderSink->render(&format, frame.data(), static_cast<unsigned>(frame.size()));
  // One frame reaches both windows, hence two window reports, while the local size is reported
  // once.
  EXPECT_EQ(2u, sizes.window.size());
  EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{64, 48}}), sizes.local);
  int never = 0;
  EXPECT_FALSE(adapter->removePreviewWindow(&never));
  EXPECT_TRUE(adapter->removePreviewWindow(&a));
  // Window b is still there, so the self view must go on.
  EXPECT_FALSE(calls.contains("engine.stopSelfView()"));
  EXPECT_TRUE(adapter->removePreviewWindow(&b));
  EXPECT_TRUE(calls.contains("engine.stopSelfView()"));
  EXPECT_TRUE(calls.contains("engine.setRenderSink(null)"));
  // Removing the last window reports 0x0, which tells observers that the picture is gone.
  EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{64, 48}, {0, 0}}), sizes.local);
  EXPECT_FALSE(adapter->removePreviewWindow(&b));
  adapter->ObservedByImpl<MavoEngineLocalVideoObserver>::removeObserver(&sizes, "LocalVideoObserver");
}

class FakeCaptureBuffer : public NUV::media::rtp::CaptureBuffer {
 public:
  explicit FakeCaptureBuffer(unsigned size) : bytes(size) {}
  void* getDataPtr() override { return bytes.data(); }
  unsigned getDataSize() override { return static_cast<unsigned>(bytes.size()); }
  std::vector<uint8_t> bytes;
};

class FakeCaptureSink : public NUV::media::rtp::CaptureSink {
 public:
  bool setFrameRate(unsigned n, unsigned d, MAVOError*) override {
    rate = {n, d};
    return true;
  }
  SharedPtr<NUV::media::rtp::CaptureBuffer> allocBuffer(MediaFormat* f, MAVOError*) override {
    // Accepts only 24-bit video with a size other than zero. The null results drive the adapter's
    // refusals, for example when the width is 0.
    if (!f || f->mediaType != MEDIA_TYPE_VIDEO || !f->width || !f->height ||
        (f->layout != VIDEO_LAYOUT_RGB24 && f->layout != VIDEO_LAYOUT_BGR24))
      return SharedPtr<NUV::media::rtp::CaptureBuffer>();
    layouts.push_back(f->layout);
    return SharedPtr<NUV::media::rtp::CaptureBuffer>(new FakeCaptureBuffer(f->width * f->height * 3));
  }
  bool pushCapture(SharedPtr<NUV::media::rtp::CaptureBuffer>, MAVOError*) override {
    ++pushed;
    return true;
  }
  std::pair<unsigned, unsigned> rate{0, 0};
  std::vector<int> layouts;
  int pushed = 0;
};

struct CaptureEvents : MavoEngineObserver {
  void onCaptureBegin(std::shared_ptr<MavoEngine>, std::shared_ptr<nuv::ecc::CaptureSink> s) override {
    begins.push_back(s);
  }
  void onCaptureEnd(std::shared_ptr<MavoEngine>, std::shared_ptr<nuv::ecc::CaptureSink> s) override { ends.push_back(s); }
  std::vector<std::shared_ptr<nuv::ecc::CaptureSink>> begins, ends;
};

TEST_F(MavoEngineTest, EachCaptureSinkBeginsAndEndsOnce) {
  CaptureEvents events;
  adapter->ObservedByImpl<MavoEngineObserver>::addObserver(&events, "MavoEngineObserver");
  adapter->getEngine();
  // The raw pointer is for looking into the fake; the SharedPtr on the next line owns it, so raw
  // is valid while sink lives.
  auto* raw = new FakeCaptureSink();
  SharedPtr<NUV::media::rtp::CaptureSink> sink(raw);
  engine->raiseCapture(true, sink);
  engine->raiseCapture(true, sink);
  ASSERT_EQ(1u, events.begins.size());
  // At the begin the adapter asks the sink for 3/1, three frames a second.
  EXPECT_EQ((std::pair<unsigned, unsigned>{3, 1}), raw->rate);
  EXPECT_TRUE(log.contains("Already notified the onCaptureBegin for this sink"));
  std::shared_ptr<nuv::ecc::CaptureSink> ours = events.begins[0];
  // Layout 4 of call control is the engine's 5, and the other way round.
  EXPECT_FALSE(ours->allocBuffer(static_cast<VideoLayoutEnum::VideoLayout>(4), 8, 8));
  std::shared_ptr<nuv::ecc::CaptureBuffer> before = ours->allocBuffer(VideoLayoutEnum::eBGR24, 8, 8);
  ASSERT_TRUE(before);
  EXPECT_FALSE(ours->allocBuffer(VideoLayoutEnum::eBGR24, 0, 8));
  ours->pushCapture(before);
  EXPECT_EQ(1, raw->pushed);
  engine->raiseCapture(false, sink);
  // The second end finds the sink already removed and tells nobody.
  engine->raiseCapture(false, sink);
  ASSERT_EQ(1u, events.ends.size());
  // Begin and end hand out the same wrapper, so an observer can match the two by pointer.
  EXPECT_EQ(ours, events.ends[0]);
  // Ended: the sink refuses, while a buffer it gave keeps its memory.
  EXPECT_FALSE(ours->allocBuffer(VideoLayoutEnum::eBGR24, 8, 8));
  EXPECT_TRUE(log.contains("Attempt to allocBuffer for expired Capture Sink", NUVLogLevel_Warning));
  ours->pushCapture(before);
  EXPECT_TRUE(log.contains("Attempt to pushCapture for expired Capture Sink", NUVLogLevel_Warning));
  // Still the one push from before the end; the late push did not reach the engine's sink.
  EXPECT_EQ(1, raw->pushed);
  // 8 x 8 pixels of three bytes give 192, still readable because the buffer owns its memory
  // independently of the ended sink.
  EXPECT_EQ(8u * 8 * 3, before->getDataSize());
  EXPECT_NE(nullptr, before->getData());
  // An end for a sink that never began: nothing.
  engine->raiseCapture(false, SharedPtr<NUV::media::rtp::CaptureSink>(new FakeCaptureSink()));
  EXPECT_EQ(1u, events.ends.size());
  adapter->ObservedByImpl<MavoEngineObserver>::removeObserver(&events, "MavoEngineObserver");
}

TEST_F(MavoEngineTest, AForeignBufferIsNotPushed) {
  CaptureEvents events;
  adapter->ObservedByImpl<MavoEngineObserver>::addObserver(&events, "MavoEngineObserver");
  adapter->getEngine();
  auto* raw = new FakeCaptureSink();
  engine->raiseCapture(true, SharedPtr<NUV::media::rtp::CaptureSink>(raw));
  ASSERT_EQ(1u, events.begins.size());
  // Implements call control's buffer interface but is not the adapter's own type, so it carries no
  // engine buffer that could be pushed.
  struct Foreign : nuv::ecc::CaptureBuffer {
    void* getData() override { return nullptr; }
    unsigned getDataSize() override { return 0; }
  };
  events.begins[0]->pushCapture(std::make_shared<Foreign>());
  events.begins[0]->pushCapture(nullptr);
  // The foreign buffer and the null pointer fail the same cast, which makes two log entries.
  EXPECT_EQ(2u, log.count("Could not cast CaptureBufferPtr to MavoCaptureBuffer"));
  EXPECT_EQ(0, raw->pushed);
  adapter->ObservedByImpl<MavoEngineObserver>::removeObserver(&events, "MavoEngineObserver");
}

}  // namespace
