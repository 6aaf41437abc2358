// The buffer render-sink factory: clients first, then the window's render buffer; unknown
// windows get a sink that drops frames; the buffer sink logs its first render once.

#include <gtest/gtest.h>

#include <vector>

#include "render/BufferRenderSinkFactory.h"
#include "render/RenderBufferFactory.h"
#include "render/tests/RenderTestSupport.h"

namespace {

using nuv::ecc::RendererTypeEnum::eDefault;
using nuv::ecc::RendererTypeEnum::ePreview;
using nuv::ecc::RendererTypeEnum::eRemote;

// Draws nothing; only its type matters, since a dynamic_cast to it shows that a sink came from the
// client.
struct CountingSink : nuv::ecc::RenderSink {
  void render(std::shared_ptr<nuv::ecc::VideoFormat>, const void*, unsigned) override {}
};

// Claims only window A.
struct ClaimA : IBufferRenderSinkFactoryClient {
  explicit ClaimA(void* a) : a(a) {}
  nuv::ecc::RenderSink* GetSinkForWindow(void* window) override {
    // Recorded before the decision, so windows the client declines show up as well.
    asked.push_back(window);
    return window == a ? new CountingSink : nullptr;
  }
  void* a;
  std::vector<void*> asked;
};

// Holds on to the frames, so their flags can still be read after the write has returned.
struct Frames : FrameListener {
  void onFrameReady(RenderBuffer*, std::shared_ptr<ZrlBuffer>& frame) override {
    frames.push_back(frame);
  }
  std::vector<std::shared_ptr<ZrlBuffer>> frames;
};

// The log and the sink factory are new for each test, but the buffers live in the process-wide
// RenderBufferFactory. The tests therefore use call ids of their own, 41 and 42.
struct SinkFactoryTest : ::testing::Test {
  rendertest::CapturedLog log{"rivez.renderbuffers"};
  BufferRenderSinkFactory factory;
  int windowA = 0;
};

TEST_F(SinkFactoryTest, AClaimedWindowGetsTheClientsSinkAnyBufferGetsABufferSink) {
  auto client = std::make_shared<ClaimA>(&windowA);
  factory.AddClient(client);
  log.clear();
  std::unique_ptr<nuv::ecc::RenderSink> a(factory.create(&windowA, eRemote));
  ASSERT_TRUE(a);
  EXPECT_NE(dynamic_cast<CountingSink*>(a.get()), nullptr);
  EXPECT_EQ(log.count("BufferRenderSinkFactory create checking client 0x"), 1u);
  EXPECT_EQ(log.count("BufferRenderSinkFactory client 0x"), 1u);

  // Emptied again so that the counts below cover the second create() alone.
  log.clear();
  RenderBuffer* b = RenderBufferFactory::get()->getBufferForCall(41, false);
  auto listener = std::make_shared<Frames>();
  b->addFrameListener(listener);
  // Two by two pixels at three bytes each are 12 bytes.
  std::vector<unsigned char> bytes(12);
  b->writeFrame(rendertest::format(2, 2), bytes.data(), 12);  // consumes the first-frame flag
  std::unique_ptr<nuv::ecc::RenderSink> sink(factory.create(b, eRemote));
  auto* bufferSink = dynamic_cast<BufferRenderSink*>(sink.get());
  ASSERT_NE(bufferSink, nullptr);
  EXPECT_EQ(bufferSink->buffer(), b);
  // The client is asked before the window is looked up as a buffer, even when it then declines.
  EXPECT_EQ(client->asked.back(), static_cast<void*>(b));
  EXPECT_EQ(log.count("BufferRenderSinkFactory create checking client 0x"), 1u);
  EXPECT_EQ(log.count("BufferRenderSinkFactory creating BufferRenderSink=0x"), 1u);
  sink->render(rendertest::format(2, 2), bytes.data(), 12);
  // Frame 0 is the direct write above and frame 1 came through the sink. The flag on frame 1 shows
  // that creating the sink armed it again.
  ASSERT_EQ(listener->frames.size(), 2u);
  EXPECT_TRUE(listener->frames[1]->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME))
      << "a new sink makes the next frame the first of a sequence";
}

TEST_F(SinkFactoryTest, AddClientTwiceKeepsOneEntryAndLogsOnce) {
  auto client = std::make_shared<ClaimA>(&windowA);
  factory.AddClient(client);
  factory.AddClient(client);
  // A null client is ignored: the count stays at 1.
  factory.AddClient(nullptr);
  EXPECT_EQ(factory.clientCount(), 1u);
  EXPECT_EQ(log.count("BufferRenderSinkFactory::AddClient adding client 0x"), 1u);
  factory.RemoveClient(client);
  EXPECT_EQ(factory.clientCount(), 0u);
}

TEST_F(SinkFactoryTest, TheLayoutIsPackedBgrForEveryRendererType) {
  // The value 99 is none of the three named types and must get the same answer.
  for (auto type : {eDefault, ePreview, eRemote,
                    static_cast<nuv::ecc::RendererTypeEnum::RendererType>(99)})
    EXPECT_EQ(factory.getSupportedVideoLayout(type), 3);
}

TEST_F(SinkFactoryTest, TheFirstRenderLogsOnceLaterRendersNot) {
  // The count of 3 at the end holds only if nothing else writes to this buffer, hence an id that
  // no other test here uses.
  RenderBuffer* b = RenderBufferFactory::get()->getBufferForCall(42, false);
  std::unique_ptr<nuv::ecc::RenderSink> sink(factory.create(b, ePreview));
  std::vector<unsigned char> bytes(3);
  for (int i = 0; i < 3; ++i) sink->render(rendertest::format(1, 1), bytes.data(), 3);
  EXPECT_EQ(log.count("BufferRenderSink::render() called for BufferRenderSink=0x"), 1u);
  EXPECT_EQ(b->framesWritten(), 3u);
}

TEST_F(SinkFactoryTest, ANullWindowGetsASinkThatNeverLogsOrWrites) {
  std::unique_ptr<nuv::ecc::RenderSink> sink(factory.create(nullptr, eDefault));
  ASSERT_NE(dynamic_cast<BufferRenderSink*>(sink.get()), nullptr);
  // Drops what create() logged, leaving the render call alone to be judged.
  log.clear();
  sink->render(rendertest::format(1, 1), "abc", 3);
  EXPECT_EQ(log.count("BufferRenderSink::render()"), 0u);
}

TEST_F(SinkFactoryTest, AWindowThatIsNoRenderBufferGetsASinkThatDropsFramesLogged) {
  // The pattern makes a stray write visible: a sink that took this memory for a RenderBuffer would
  // probably change some of the 64 bytes.
  std::vector<unsigned char> notABuffer(64, 0xAB);
  std::unique_ptr<nuv::ecc::RenderSink> sink(factory.create(notABuffer.data(), eRemote));
  ASSERT_TRUE(sink);
  EXPECT_EQ(dynamic_cast<BufferRenderSink*>(sink.get()), nullptr);
  std::vector<unsigned char> bytes(300, 1);
  sink->render(rendertest::format(10, 10), bytes.data(), bytes.size());
  // A second frame, 300 bytes like the first, shows that the dropping is logged once per sink and
  // not once per frame.
  sink->render(rendertest::format(10, 10), bytes.data(), bytes.size());
  EXPECT_EQ(notABuffer, std::vector<unsigned char>(64, 0xAB)) << "nothing written through it";
  EXPECT_EQ(log.count("dropping frames for window 0x"), 1u);
}

}  // namespace
