// A render buffer: copies of each frame to its live listeners, the first-frame flag logged
// once, expired listeners purged, listeners called outside the lock.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/RenderBuffer.h"
#include "render/tests/RenderTestSupport.h"

namespace {

using rendertest::format;

// Holds on to every frame it receives, so the blocks of those frames stay out of the pool until
// frames is cleared or the recorder dies. onFrame runs after the frame is recorded and may call
// back into the buffer.
struct Recorder : FrameListener {
  void onFrameReady(RenderBuffer* from, std::shared_ptr<ZrlBuffer>& frame) override {
    buffers.push_back(from);
    frames.push_back(frame);
    if (onFrame) onFrame(from);
  }
  std::vector<RenderBuffer*> buffers;
  std::vector<std::shared_ptr<ZrlBuffer>> frames;
  std::function<void(RenderBuffer*)> onFrame;
};

struct RenderBufferTest : ::testing::Test {
  void SetUp() override {
    // Without init the factory makes no frames, and a write would have nothing to deliver.
    ASSERT_TRUE(frames->init());
    buffer = std::make_unique<RenderBuffer>(frames);
  }
  void write(int width = 4, int height = 2) {
    std::vector<unsigned char> bytes(width * height * 3);
    // The pattern gives the default 24 bytes the values 0, 7, 14 up to 161, all different, so a
    // shifted or swapped copy shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    buffer->writeFrame(format(width, height), bytes.data(), bytes.size());
  }
  std::shared_ptr<ZrlBufferFactory> frames = std::make_shared<ZrlBufferFactory>();
  std::unique_ptr<RenderBuffer> buffer;
  rendertest::CapturedLog log{"rivez.renderbuffers"};
};

TEST_F(RenderBufferTest, AFrameReachesEveryListenerCopiedUnchanged) {
  auto a = std::make_shared<Recorder>(), b = std::make_shared<Recorder>();
  buffer->addFrameListener(a);
  buffer->addFrameListener(b);
  // Neither the second add of a nor the null one counts: two entries remain, and a gets the frame
  // once.
  buffer->addFrameListener(a);
  buffer->addFrameListener(nullptr);
  EXPECT_EQ(buffer->listenerCount(), 2u);
  write(4, 2);
  ASSERT_EQ(a->frames.size(), 1u);
  ASSERT_EQ(b->frames.size(), 1u);
  EXPECT_EQ(a->frames[0], b->frames[0]) << "one copy, shared";
  EXPECT_EQ(a->buffers[0], buffer.get());
  const auto& f = *a->frames[0];
  EXPECT_EQ(f.getWidth(), 4u);
  EXPECT_EQ(f.getHeight(), 2u);
  EXPECT_EQ(f.getDataLen(), 24u);
  EXPECT_EQ(f.getLayout(), nuv::ecc::VideoLayoutEnum::eBGR24);
  for (unsigned i = 0; i < 24; ++i) EXPECT_EQ(f.getData()[i], static_cast<unsigned char>(i * 7));
}

TEST_F(RenderBufferTest, TheFirstFrameIsFlaggedAndLoggedOnceAndAgainAfterLogNextFrame) {
  auto a = std::make_shared<Recorder>();
  buffer->addFrameListener(a);
  write();
  write();
  buffer->logNextFrame();
  write();
  ASSERT_EQ(a->frames.size(), 3u);
  EXPECT_TRUE(a->frames[0]->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME));
  EXPECT_FALSE(a->frames[1]->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME));
  EXPECT_TRUE(a->frames[2]->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME));
  EXPECT_EQ(log.count("RenderBuffer::writeFrame() frames starting RenderBuffer=0x"), 2u);
}

TEST_F(RenderBufferTest, AnExpiredListenerIsNeverCalledAndIsPurgedByTheNextFrame) {
  auto kept = std::make_shared<Recorder>();
  auto gone = std::make_shared<Recorder>();
  buffer->addFrameListener(kept);
  buffer->addFrameListener(gone);
  // Drops the only strong reference. The buffer still counts the dead entry, 2 in all, until the
  // next write finds it expired and removes it.
  gone.reset();
  EXPECT_EQ(buffer->listenerCount(), 2u);
  write();
  EXPECT_EQ(buffer->listenerCount(), 1u);
  EXPECT_EQ(kept->frames.size(), 1u);
}

TEST_F(RenderBufferTest, RemovedListenersHearNothing) {
  auto a = std::make_shared<Recorder>();
  buffer->addFrameListener(a);
  buffer->removeFrameListener(a);
  write();
  EXPECT_TRUE(a->frames.empty());
}

TEST_F(RenderBufferTest, AListenerMayAddListenersFromItsCallback) {
  auto late = std::make_shared<Recorder>();
  auto a = std::make_shared<Recorder>();
  // late is added while the first frame is being delivered and misses that frame; it gets the
  // second. The callback then adds it again, which makes no duplicate, so late ends with one
  // frame.
  a->onFrame = [&](RenderBuffer* b) { b->addFrameListener(late); };
  buffer->addFrameListener(a);
  write();  // would deadlock if listeners ran under the buffer's lock
  write();
  EXPECT_EQ(late->frames.size(), 1u);
}

TEST_F(RenderBufferTest, ReleasedFramesReturnTheirBlocksToThePool) {
  auto a = std::make_shared<Recorder>();
  buffer->addFrameListener(a);
  write();
  // The recorder held the last reference, so clearing it sends the block back: 1 free. The next
  // write takes that block and the recorder keeps it again: 0 free.
  a->frames.clear();
  EXPECT_EQ(frames->pool()->freeCount(), 1u);
  write();
  EXPECT_EQ(frames->pool()->freeCount(), 0u) << "steady video reuses its block";
}

TEST_F(RenderBufferTest, NullFormatOrDataIsDropped) {
  auto a = std::make_shared<Recorder>();
  buffer->addFrameListener(a);
  // A missing format or missing data returns 0 before any listener is called, even when the length
  // given is not zero.
  EXPECT_EQ(buffer->writeFrame(nullptr, "abc", 3), 0);
  EXPECT_EQ(buffer->writeFrame(format(1, 1), nullptr, 3), 0);
  EXPECT_TRUE(a->frames.empty());
}

}  // namespace
