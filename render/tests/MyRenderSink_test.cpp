// Pixel conversion and the external window's render sinks against a fake status source.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "render/VonkRender/src/MyRenderSink.h"
#include "render/VonkRender/src/VideoStack.h"
#include "render/tests/RenderTestSupport.h"
#include "render/tests/VonkFakes.h"

namespace {

using rendertest::format;

// One pixel in blue, green, red byte order and its grey level by the usual luma weights, with the
// fraction cut off. Pure green gives 0.587 * 255 = 149.685, so 149; that case would fail if the
// conversion rounded.
struct GreyCase {
  unsigned char b, g, r;
  unsigned char grey;
};

TEST(GrayScaleBGR, GivesTheLumaOfEachPixelInAllThreeBytes) {
  const GreyCase cases[] = {{0, 0, 255, 76}, {255, 255, 255, 255}, {100, 150, 200, 159},
                            {0, 0, 0, 0},    {255, 0, 0, 29},      {0, 255, 0, 149}};
  for (const auto& c : cases) {
    const unsigned char src[3] = {c.b, c.g, c.r};
    // None of the expected levels is 1, 2 or 3, so a byte that was not written shows up.
    unsigned char dst[3] = {1, 2, 3};
    // The result counts pixels, not bytes.
    EXPECT_EQ(GrayScaleBGR(dst, src, 3), 1u);
    EXPECT_EQ(dst[0], c.grey) << int(c.b) << "," << int(c.g) << "," << int(c.r);
    EXPECT_EQ(dst[1], c.grey);
    EXPECT_EQ(dst[2], c.grey);
  }
}

TEST(GrayScaleBGR, ConvertsWholePixelsOnlyAndWorksInPlace) {
  // A red pixel, a white one and two bytes of a third: 8 / 3 gives 2 whole pixels.
  unsigned char block[8] = {0, 0, 255, 255, 255, 255, 9, 9};
  EXPECT_EQ(GrayScaleBGR(block, block, 8), 2u);
  EXPECT_EQ(block[0], 76);
  EXPECT_EQ(block[5], 255);
  EXPECT_EQ(block[6], 9) << "the partial pixel is left alone";
}

TEST(MakeGammaMap, FollowsTheBrightnessCurve) {
  // The table is static and has to be built before it is read. Tests that need it build it
  // themselves, so they do not depend on running order.
  CMyRenderSink::MakeGammaMap();
  const unsigned char* map = CMyRenderSink::GammaMap();
  // The curve lies below the input for dark levels (16 to 11), above it in the middle (128 to 187)
  // and below it again near white (224 to 221), so samples from one end would not pin it down.
  const std::pair<int, int> cases[] = {{0, 0},    {2, 0},    {3, 1},    {16, 11},  {32, 33},
                                       {64, 90},  {96, 147}, {128, 187}, {160, 208}, {192, 214},
                                       {224, 221}, {254, 252}, {255, 254}};
  for (const auto& c : cases) EXPECT_EQ(map[c.first], c.second) << "level " << c.first;
}

// A 2 x 2 picture with pixels p0 p1 / p2 p3, each (blue, green, red) = (i, 10 + i, 20 + i).
std::vector<unsigned char> twoByTwo() {
  std::vector<unsigned char> src;
  // All twelve bytes differ, so a swapped channel shows as clearly as a misplaced pixel.
  for (unsigned char i = 0; i < 4; ++i) src.insert(src.end(), {i, static_cast<unsigned char>(10 + i), static_cast<unsigned char>(20 + i)});
  return src;
}
// Red sits in bits 16 to 23, green in 8 to 15, blue in the low byte, and the top byte is zero:
// word(1) is 0x00150B01.
uint32_t word(unsigned char i) { return uint32_t(20 + i) << 16 | uint32_t(10 + i) << 8 | i; }

TEST(RGB24toRGB32, WithoutFlipTurnsThePictureByHalfATurn) {
  auto src = twoByTwo();
  uint32_t dst[4] = {};
  // The third argument is the source length in bytes and the fourth the width in pixels, so 12
  // bytes at width 2 make two rows. The output starts with the last source pixel: p3 p2 / p1 p0.
  CMyRenderSink::RGB24toRGB32(dst, src.data(), 12, 2, false, false, 0);
  EXPECT_EQ(dst[0], word(3));
  EXPECT_EQ(dst[1], word(2));
  EXPECT_EQ(dst[2], word(1));
  EXPECT_EQ(dst[3], word(0));
}

TEST(RGB24toRGB32, WithFlipMirrorsTopToBottomKeepingEachRowsOrder) {
  auto src = twoByTwo();
  uint32_t dst[4] = {};
  CMyRenderSink::RGB24toRGB32(dst, src.data(), 12, 2, true, false, 0);
  EXPECT_EQ(dst[0], word(2));
  EXPECT_EQ(dst[1], word(3));
  EXPECT_EQ(dst[2], word(0));
  EXPECT_EQ(dst[3], word(1));
}

TEST(RGB24toRGB32, ASinglePixelIsLeftUnconvertedWhenFlipped) {
  const unsigned char src[3] = {1, 2, 3};
  // The marker value proves that nothing is written, which a zero start could not tell from a
  // black pixel. Without the flip a one-pixel picture is converted, and the next test uses that.
  uint32_t dst = 0xDEADBEEF;
  CMyRenderSink::RGB24toRGB32(&dst, src, 3, 1, true, false, 0);
  EXPECT_EQ(dst, 0xDEADBEEFu);
}

TEST(RGB24toRGB32, GreyAndGammaComponents) {
  CMyRenderSink::MakeGammaMap();
  const unsigned char red[3] = {0, 0, 255};
  uint32_t dst = 0;
  CMyRenderSink::RGB24toRGB32(&dst, red, 3, 1, false, true, 0);
  EXPECT_EQ(dst, 0x004C4C4Cu) << "grey 76";
  const unsigned char levels[3] = {3, 128, 255};
  // Each channel goes through the table by itself: blue 3 becomes 1, green 128 becomes 187, red
  // 255 becomes 254. Had grey won, the three bytes would be equal.
  CMyRenderSink::RGB24toRGB32(&dst, levels, 3, 1, false, true, 1);
  EXPECT_EQ(dst, uint32_t(254) << 16 | uint32_t(187) << 8 | 1u) << "gamma wins over grey";
}

struct SinkTest : ::testing::Test {
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs, so Term is also called on
    // a stack whose Init failed.
    ASSERT_TRUE(stack->Init(status, commands, nullptr, nullptr));
    // The sinks belong to the stack; these pointers are borrowed and must not be deleted.
    local = &stack->LocalSink();
    remote = &stack->RemoteSink();
  }
  void TearDown() override { stack->Term(); }
  // Builds a single-colour frame with packed rows, without padding: a 3 x 1 frame is 9 bytes.
  static std::vector<unsigned char> frame(int w, int h, unsigned char b, unsigned char g,
                                          unsigned char r) {
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
      bytes[i] = b;
      bytes[i + 1] = g;
      bytes[i + 2] = r;
    }
    return bytes;
  }
  // The pixels start directly behind the header, so stepping one header forward reaches the first
  // blue byte.
  static const unsigned char* pixels(tagBITMAPINFOHEADER* p) {
    return reinterpret_cast<const unsigned char*>(p + 1);
  }
  // Declared before the stack, so it is constructed first and destroyed last. It is not passed to
  // Init, yet the stack's ticks are compared with it.
  vonktest::ManualClock clock;
  std::shared_ptr<vonktest::FakeStatus> status = std::make_shared<vonktest::FakeStatus>();
  std::shared_ptr<vonktest::RecordingCommands> commands =
      std::make_shared<vonktest::RecordingCommands>();
  std::shared_ptr<CVideoStack> stack = std::make_shared<CVideoStack>();
  CLocalRenderSink* local = nullptr;
  CRemoteRenderSink* remote = nullptr;
};

TEST_F(SinkTest, InitHandsBothSinksToTheController) {
  EXPECT_EQ(commands->local, local);
  EXPECT_EQ(commands->remote, remote);
}

struct MuteCase {
  bool callSelected, audioMuted, videoMuted;
  bool grey;
};

TEST_F(SinkTest, TheSelfViewIsGreyWhileAShownCallIsMuted) {
  // Either mute is enough for grey, but only with a call selected: the last case has both mutes
  // and keeps its colour. One stack serves all cases, so the status has to be read anew for each
  // frame.
  const MuteCase cases[] = {{true, true, false, true},   {true, false, true, true},
                            {true, false, false, false}, {false, true, true, false}};
  for (const auto& c : cases) {
    status->callSelected = c.callSelected;
    status->audioMuted = c.audioMuted;
    status->videoMuted = c.videoMuted;
    auto bytes = frame(4, 2, 0, 0, 255);
    local->render(format(4, 2), bytes.data(), bytes.size());
    const unsigned char* p = pixels(stack->LocalPicture());
    if (c.grey)
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{76, 76, 76}));
    else
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 0, 255}));
    EXPECT_TRUE(local->IsDirty());
  }
}

TEST_F(SinkTest, AnUndrawnSelfViewStillAdvancesItsTick) {
  status->pip = false;
  status->selfViewOnTop = true;
  // Moves time on so that a tick left over from Init cannot pass for one set by this frame.
  clock.advance(5000);
  auto bytes = frame(2, 2, 1, 2, 3);
  local->render(format(2, 2), bytes.data(), bytes.size());
  EXPECT_EQ(stack->GetLastSelfViewRenderTick(), clock.now.load());
  EXPECT_NE(stack->LocalPicture()->biWidth, 2) << "not stored";
  EXPECT_FALSE(local->IsDirty());
}

TEST_F(SinkTest, ARemoteFrameWithNoCallIsDroppedAndItsTickStays) {
  rendertest::CapturedLog log("rivez.vonkrender");
  status->callSelected = false;
  auto bytes = frame(2, 2, 1, 2, 3);
  remote->render(format(2, 2), bytes.data(), bytes.size());
  // Unlike the self view, a dropped remote frame leaves its tick at the initial 0.
  EXPECT_EQ(stack->GetLastRemoteFrameTick(), 0u);
  EXPECT_FALSE(remote->IsDirty());
  EXPECT_EQ(log.count("CRemoteRenderSink - in render - not connected."), 1u);
}

TEST_F(SinkTest, ARemoteFrameDuringACallIsStoredUnchanged) {
  status->callSelected = true;
  auto bytes = frame(3, 1, 7, 8, 9);
  remote->render(format(3, 1), bytes.data(), bytes.size());
  EXPECT_EQ(stack->GetLastRemoteFrameTick(), clock.now.load());
  EXPECT_EQ(std::memcmp(pixels(stack->RemotePicture()), bytes.data(), bytes.size()), 0);
  // 3 * 1 * 3 bytes: the row is not padded to a multiple of four, as a Windows bitmap row would
  // be.
  EXPECT_EQ(stack->RemotePicture()->biSizeImage, 9u);
}

TEST_F(SinkTest, ASmallerFrameResizesThePictureHeader) {
  status->callSelected = true;
  auto large = frame(1280, 720, 1, 1, 1);
  remote->render(format(1280, 720), large.data(), large.size());
  auto small = frame(640, 360, 2, 2, 2);
  remote->render(format(640, 360), small.data(), small.size());
  EXPECT_EQ(stack->RemotePicture()->biWidth, 640);
  EXPECT_EQ(stack->RemotePicture()->biHeight, 360);
  // 640 * 360 * 3; the larger frame before it had 2764800 bytes, so the size must be set again
  // with each frame.
  EXPECT_EQ(stack->RemotePicture()->biSizeImage, 691200u);
}

TEST_F(SinkTest, AnOversizeFrameIsDroppedLoggedAndCounted) {
  rendertest::CapturedLog log("rivez.vonkrender");
  status->callSelected = true;
  struct Case { int w, h; size_t length; };
  // The limit is 1921 x 1081, or 6229803 bytes. 1922 x 1080 needs only 6227280, so a check of
  // bytes alone would let it through. The third case has allowed dimensions but one byte too many,
  // and the last a negative width.
  const Case cases[] = {{1922, 1080, 1922u * 1080 * 3}, {1920, 1082, 1920u * 1082 * 3},
                        {1921, 1081, 1921u * 1081 * 3 + 1}, {-1, 10, 30}};
  unsigned long expected = 0;
  for (const auto& c : cases) {
    // Sized from the case and not by frame(), where a width of -1 would turn into a huge size_t.
    std::vector<unsigned char> bytes(c.length, 0x55);
    remote->render(format(c.w, c.h), bytes.data(), bytes.size());
    local->render(format(c.w, c.h), bytes.data(), bytes.size());
    // Both sinks add to the stack's one counter.
    expected += 2;
    EXPECT_EQ(stack->OversizeFrames(), expected) << c.w << "x" << c.h;
  }
  EXPECT_EQ(log.count("dropping a frame of"), expected);
  auto fits = frame(1921, 1081, 3, 3, 3);
  remote->render(format(1921, 1081), fits.data(), fits.size());
  EXPECT_EQ(stack->OversizeFrames(), expected) << "the largest picture still fits";
  EXPECT_EQ(stack->RemotePicture()->biWidth, 1921);
}

TEST_F(SinkTest, SinksOfAReleasedStackDropFrames) {
  rendertest::CapturedLog log("rivez.vonkrender");
  // The sinks are still called after this, so they must outlive Term. TearDown then calls Term a
  // second time, which it has to tolerate.
  stack->Term();
  auto bytes = frame(2, 2, 1, 2, 3);
  local->render(format(2, 2), bytes.data(), bytes.size());
  remote->render(format(2, 2), bytes.data(), bytes.size());
  EXPECT_EQ(log.count("CLocalRenderSink - in render - commonMediaCachedProps or video stack has already been released."), 1u);
  EXPECT_EQ(log.count("CRemoteRenderSink - in render - commonMediaCachedProps or video stack has already been released."), 1u);
}

TEST_F(SinkTest, FrameWritesRaceThePaintRecordCleanly) {
  status->callSelected = true;
  std::atomic<bool> stop{false};
  std::thread render([&] {
    auto a = frame(320, 240, 1, 2, 3);
    auto b = frame(640, 480, 4, 5, 6);
    for (int i = 0; i < 200; ++i) {
      // The buffer and the dimensions below are chosen by the same parity; if they disagreed, the
      // length would not match the format.
      auto& f = (i % 2) ? a : b;
      const int w = (i % 2) ? 320 : 640, h = (i % 2) ? 240 : 480;
      remote->render(format(w, h), f.data(), f.size());
      local->render(format(w, h), f.data(), f.size());
    }
    stop = true;
  });
  chip2d_paint_t paint{};
  int paints = 0;
  while (!stop) {
    stack->HandleNoSelfViewRender();
    // Cleared on each pass so that a pointer from the previous one cannot be taken for a new
    // result.
    paint = chip2d_paint_t{};
    stack->GetPaintInfo(paint, 480, 640);
    stack->Lock();
    // Read only under the lock, because the other thread keeps switching the picture between two
    // sizes.
    const auto* p = paint.pbmiRemote;
    if (p) {
      // The unsigned cast makes a negative width huge, so it fails the limit too.
      EXPECT_LE(static_cast<unsigned>(p->biWidth) * p->biHeight * 3, CVideoStack::kMaxPixelBytes);
    }
    stack->Unlock();
    ++paints;
  }
  // The thread uses locals by reference and the fixture's sinks, so it must end before they go.
  render.join();
  // Fails if the render thread finished before the first paint, when nothing would have
  // overlapped.
  EXPECT_GT(paints, 0);
}

}  // namespace
