// The process's render buffers: per call id, the preview buffer, lookups and the one-time
// creation when threads race for the first call.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "render/RenderBufferFactory.h"
#include "render/tests/RenderTestSupport.h"

namespace {

TEST(RenderBufferFactory, IsMadeOnceWhenTwoThreadsRaceForIt) {
  // ctest runs every test in a process of its own, so this is the first call there.
  std::atomic<bool> go{false};
  RenderBufferFactory* seen[2] = {nullptr, nullptr};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = RenderBufferFactory::get();
    });
  go = true;
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(RenderBufferFactory::get(), seen[0]);
}

TEST(RenderBufferFactory, GetBufferForCallSevenLooksUpThenCreatesOnce) {
  rendertest::CapturedLog log("rivez.renderbuffers");
  RenderBufferFactory* factory = RenderBufferFactory::get();
  ASSERT_NE(factory, nullptr);
  factory->removeCallId(7);
  EXPECT_EQ(factory->getBufferForCall(7, true), nullptr);
  EXPECT_EQ(log.count("RenderBufferFactory::getBufferForCall() returning NULL"), 1u);
  RenderBuffer* made = factory->getBufferForCall(7, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(log.count("RenderBufferFactory::getBufferForCall() returning new RenderBuffer=0x"), 1u);
  EXPECT_EQ(factory->getBufferForCall(7, true), made);
  EXPECT_EQ(factory->getBufferForCall(7, false), made);
  EXPECT_EQ(factory->getCallIdForBuffer(made), 7);
}

TEST(RenderBufferFactory, CallIdForBufferIsMinusOneForThePreviewARemovedCallAndStrangers) {
  RenderBufferFactory* factory = RenderBufferFactory::get();
  ASSERT_NE(factory, nullptr);
  RenderBuffer* preview = factory->getPreviewBuffer();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(factory->getPreviewBuffer(), preview);
  EXPECT_EQ(factory->getCallIdForBuffer(preview), -1);
  RenderBuffer* buffer = factory->getBufferForCall(12, false);
  EXPECT_EQ(factory->getCallIdForBuffer(buffer), 12);
  factory->removeCallId(12);
  factory->removeCallId(12345);  // unknown: ignored
  EXPECT_EQ(factory->getCallIdForBuffer(buffer), -1);
  EXPECT_EQ(factory->getBufferForCall(12, true), nullptr);
  int stranger = 0;
  EXPECT_EQ(factory->getCallIdForBuffer(reinterpret_cast<RenderBuffer*>(&stranger)), -1);
}

TEST(RenderBufferFactory, KnowsOnlyItsOwnBuffers) {
  RenderBufferFactory* factory = RenderBufferFactory::get();
  EXPECT_TRUE(factory->isKnownBuffer(factory->getPreviewBuffer()));
  EXPECT_TRUE(factory->isKnownBuffer(factory->getBufferForCall(3, false)));
  int stranger = 0;
  EXPECT_FALSE(factory->isKnownBuffer(&stranger));
  EXPECT_FALSE(factory->isKnownBuffer(nullptr));
}

TEST(RenderBufferFactory, CallBuffersShareOnePool) {
  RenderBufferFactory* factory = RenderBufferFactory::get();
  auto pool = factory->frameFactory()->pool();
  ASSERT_TRUE(pool);
  struct Drop : FrameListener {
    void onFrameReady(RenderBuffer*, std::shared_ptr<ZrlBuffer>&) override {}
  };
  auto listener = std::make_shared<Drop>();
  RenderBuffer* a = factory->getBufferForCall(21, false);
  RenderBuffer* b = factory->getBufferForCall(22, false);
  a->addFrameListener(listener);
  b->addFrameListener(listener);
  std::vector<unsigned char> bytes(300);
  // Whatever other tests left in the shared pool: once a's frame is dropped its block is free,
  // and b's frame takes that block instead of a new one.
  a->writeFrame(rendertest::format(10, 10), bytes.data(), bytes.size());
  const size_t afterA = pool->freeCount();
  ASSERT_GE(afterA, 1u);
  b->writeFrame(rendertest::format(10, 10), bytes.data(), bytes.size());
  EXPECT_EQ(pool->freeCount(), afterA) << "b reused the block a released";
}

}  // namespace
