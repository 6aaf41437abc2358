// The render path: layouts between the two numberings, renderers over the host's sink factory,
// and the tee that reports each picture size once to its owner and to every window.
#include <gtest/gtest.h>

#include <map>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/src/media/providers/MavoRenderSinkTee.h"
#include "media/src/media/providers/MavoVideoFormatImpl.h"
#include "media/src/media/providers/VideoRenderer.h"

namespace {

using namespace nuv::ecc;
using namespace NUV::media::rtp;

// Sends made-up pictures through a MavoRenderSinkTee into VideoRenderers and checks both ends: the
// size events that come back and the frames that reach the sinks. The fixture installs its Factory
// in the renderer class before each test, and each renderer built after that gets a CountingSink
// from it. The observer here records events in order, with a null window for those sent to the
// tee's owner. The factory is a shared static setting, so it is taken out again before the fixture
// that holds it is destroyed.
struct Sizes : VideoRenderObserver {
  void onVideoResolutionChanged(void* window, unsigned w, unsigned h) override { seen.push_back({window, w, h}); }
  struct Seen {
    void* window;
    unsigned w, h;
    // The window takes part in the comparison, so an owner's event (null) never equals a window's
    // event of the same size.
    bool operator==(const Seen& o) const { return window == o.window && w == o.w && h == o.h; }
  };
  std::vector<Seen> seen;
};

// Counts itself in and out through a pointer into the factory, so a sink must be destroyed before
// the factory is.
struct CountingSink : nuv::ecc::RenderSink {
  explicit CountingSink(int* alive) : alive(alive) { ++*alive; }
  ~CountingSink() override { --*alive; }
  void render(std::shared_ptr<VideoFormat> format, const void*, unsigned size) override {
    ++frames;
    lastLayout = format->getLayout();
    lastSize = size;
  }
  int* alive;
  int frames = 0;
  int lastLayout = 0;
  unsigned lastSize = 0;
};

struct Factory : RenderSinkFactory {
  // The renderer that asked owns the sink; the map keeps a bare pointer to the latest one per
  // window. Once that renderer is gone the entry dangles and must not be followed.
  nuv::ecc::RenderSink* create(void* window, RendererTypeEnum::RendererType type) override {
    auto* sink = new CountingSink(&alive);
    sinks[window] = sink;
    types[window] = type;
    return sink;
  }
  VideoLayoutEnum::VideoLayout getSupportedVideoLayout(RendererTypeEnum::RendererType) const override {
    return VideoLayoutEnum::eBGR24;
  }
  int alive = 0;
  std::map<void*, CountingSink*> sinks;
  std::map<void*, int> types;
};

class RenderPathTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::VideoRenderer::setRenderSinkFactory(&factory); }
  void TearDown() override { platform::VideoRenderer::setRenderSinkFactory(nullptr); }
  // The buffer has one byte more than the picture needs, so a picture of zero width still comes
  // with a non-null pointer and is turned away for its size, not for missing data.
  void frame(MavoRenderSinkTee& tee, unsigned w, unsigned h, MediaType type = MEDIA_TYPE_VIDEO,
             VideoLayout layout = VIDEO_LAYOUT_BGR24) {
    std::vector<uint8_t> bytes(w * h * 3 + 1);
    MediaFormat format{type, layout, w, h};
    tee.render(&format, bytes.data(), w * h * 3);
  }
  Factory factory;
  int a = 0, b = 0;
};

TEST(MavoVideoFormatImpl, LayoutsTranslateBothWays) {
  // Each row is an input and the number expected for it. 1 to 3 stay as they are, 4 and 5 change
  // places, and 0 and the unknown 9 give 0.
  const int cases[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {0, 0}, {9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    // 9 is tried in one direction only, from ecc to mavo.
    if (c[0] <= 5) {
      EXPECT_EQ(c[1], MavoVideoFormatImpl::mavoToEcc(static_cast<VideoLayout>(c[0])));
    }
    EXPECT_EQ(c[1], MavoVideoFormatImpl::eccToMavo(static_cast<VideoLayoutEnum::VideoLayout>(c[0])));
  }
  MavoVideoFormatImpl audio(MediaFormat{MEDIA_TYPE_AUDIO, VIDEO_LAYOUT_BGR24, 640, 480});
  // A format that is not video reports no layout and no size, even though 640x480 was passed in.
  EXPECT_EQ(0, audio.getLayout() + audio.getWidth() + audio.getHeight());
  MavoVideoFormatImpl video(MediaFormat{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB32, 640, 480});
  // The constant goes in with mavo numbering and comes out as 5 in ecc numbering; the width is not
  // changed.
  EXPECT_EQ(5, video.getLayout());
  EXPECT_EQ(640, video.getWidth());
}

TEST_F(RenderPathTest, OneSizeEventPerChangeToTheOwnerAndToEachWindow) {
  Sizes owner, windowA, windowB;
  MavoRenderSinkTee tee(&owner);
  frame(tee, 320, 240);  // no window yet: the owner hears it all the same
  tee.addRenderer(&a, std::make_shared<platform::VideoRenderer>(&a, &windowA, RendererTypeEnum::eMainVideo));
  frame(tee, 640, 480);
  // Same size as the picture before: the sinks get it, but it raises no event.
  frame(tee, 640, 480);
  // A window added while pictures flow reports on its first picture.
  tee.addRenderer(&b, std::make_shared<platform::VideoRenderer>(&b, &windowB, RendererTypeEnum::ePresentation));
  frame(tee, 640, 480);
  // Adding windows does not repeat a size to the owner: two sizes were seen, so two events,
  // whichever windows were there.
  EXPECT_EQ((std::vector<Sizes::Seen>{{nullptr, 320, 240}, {nullptr, 640, 480}}), owner.seen);
  EXPECT_EQ((std::vector<Sizes::Seen>{{&a, 640, 480}}), windowA.seen);
  EXPECT_EQ((std::vector<Sizes::Seen>{{&b, 640, 480}}), windowB.seen);
  // Window a missed the 320x240 picture and got the three of 640x480, two before b was added and
  // one after.
  EXPECT_EQ(3, factory.sinks[&a]->frames);
  EXPECT_EQ(VideoLayoutEnum::eBGR24, factory.sinks[&a]->lastLayout);
  EXPECT_EQ(640u * 480 * 3, factory.sinks[&a]->lastSize);
  EXPECT_EQ(RendererTypeEnum::ePresentation, factory.types[&b]);
  // Frames that are not pictures pass without effect.
  frame(tee, 0, 480);
  frame(tee, 640, 480, MEDIA_TYPE_AUDIO);
  frame(tee, 640, 480, MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_NONE);
  tee.render(nullptr, &a, 10);
  MediaFormat format{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_BGR24, 8, 8};
  tee.render(&format, nullptr, 10);
  // Five calls went by without a frame: zero width, audio, no layout, no format and no data.
  EXPECT_EQ(3, factory.sinks[&a]->frames);
  EXPECT_EQ(2u, owner.seen.size());
  // A reset makes every window and the owner start over.
  tee.reset();
  // The owner is told 0x0 at once, and after that the old size counts as new.
  EXPECT_EQ((Sizes::Seen{nullptr, 0, 0}), owner.seen.back());
  frame(tee, 640, 480);
  EXPECT_EQ((Sizes::Seen{nullptr, 640, 480}), owner.seen.back());
  // One event from before the reset and one after it: a window is not told 0x0, it just reports
  // its next picture again.
  EXPECT_EQ(2u, windowA.seen.size());
  // Removal: false for a window never added; the sink goes with its renderer.
  int never = 0;
  EXPECT_FALSE(tee.removeRenderer(&never));
  EXPECT_TRUE(tee.removeRenderer(&a));
  // The sink still alive is b's.
  EXPECT_EQ(1, factory.alive);
}

TEST_F(RenderPathTest, AWindowAddedTwiceKeepsTheSecondRenderer) {
  MavoRenderSinkTee tee(nullptr);
  tee.addRenderer(&a, std::make_shared<platform::VideoRenderer>(&a, nullptr, RendererTypeEnum::eMainVideo));
  CountingSink* first = factory.sinks[&a];
  tee.addRenderer(&a, std::make_shared<platform::VideoRenderer>(&a, nullptr, RendererTypeEnum::eMainVideo));
  // The first renderer, and with it its sink, was let go when the second took its place.
  EXPECT_EQ(1, factory.alive);
  // The second sink was created while the first was still alive, so the two addresses cannot be
  // equal by reuse.
  EXPECT_NE(first, factory.sinks[&a]);
  tee.addRenderer(&b, nullptr);
  // A null renderer is not registered, so there is nothing to remove.
  EXPECT_FALSE(tee.removeRenderer(&b));
}

TEST_F(RenderPathTest, WithoutAFactoryWindowsShowNothingButStillReport) {
  LogCapture log;
  // Undoes what SetUp installed; renderers made from here on find no factory.
  platform::VideoRenderer::setRenderSinkFactory(nullptr);
  EXPECT_EQ(VideoLayoutEnum::eI420, platform::VideoRenderer::getSupportedVideoLayout(RendererTypeEnum::eMainVideo));
  EXPECT_TRUE(log.contains("RenderSinkFactory is NULL, using default VideoLayout I420", NUVLogLevel_Error));
  Sizes window;
  MavoRenderSinkTee tee(nullptr);
  auto renderer = std::make_shared<platform::VideoRenderer>(&a, &window, RendererTypeEnum::eMainVideo);
  EXPECT_FALSE(renderer->hasSink());
  tee.addRenderer(&a, renderer);
  frame(tee, 176, 144);
  // The size report does not depend on a sink: the renderer has none and its observer still hears
  // 176x144.
  EXPECT_EQ((std::vector<Sizes::Seen>{{&a, 176, 144}}), window.seen);
}

}  // namespace
