// The frame pool: reuse of the block returned last, purge of smaller blocks, reuse of larger
// blocks, and blocks of frames that outlive their pool.

#include <gtest/gtest.h>

#include "render/ZrlBuffer.h"

namespace {

using nuv::ecc::VideoLayoutEnum::eBGR24;

constexpr uint32_t kVga = 460800;     // 640 x 480 x 3 / 2
constexpr uint32_t kLarge = 1382400;  // 1280 x 720 x 3 / 2

struct ZrlPoolTest : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(factory.init()); }
  // The geometry stays 640 x 480 even for kLarge; the pool tests vary only the length, which
  // decides whether a block fits.
  std::shared_ptr<ZrlBuffer> frame(uint32_t length) {
    return factory.createZrlBuffer(640, 480, length, eBGR24);
  }
  ZrlBufferFactory factory;
};

TEST_F(ZrlPoolTest, TwoLiveFramesUseTwoBlocksAndTheBlockReleasedLastIsReusedFirst) {
  auto first = frame(kVga);
  auto second = frame(kVga);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->getData(), second->getData());
  unsigned char* firstBlock = first->getData();
  unsigned char* secondBlock = second->getData();
  // The order of these two resets matters: second goes back last and is therefore handed out
  // first.
  first.reset();
  second.reset();
  EXPECT_EQ(factory.pool()->freeCount(), 2u);
  auto next = frame(kVga);
  EXPECT_EQ(next->getData(), secondBlock);
  auto after = frame(kVga);
  EXPECT_EQ(after->getData(), firstBlock);
  EXPECT_EQ(factory.pool()->freeCount(), 0u);
}

TEST_F(ZrlPoolTest, ALargerFramePurgesEverySmallerBlockAndGetsANewOne) {
  {
    // All three live at the same time, so they need three blocks, which return to the pool
    // together at the end of the scope.
    auto a = frame(kVga), b = frame(kVga), c = frame(kVga);
  }
  ASSERT_EQ(factory.pool()->freeCount(), 3u);
  auto large = frame(kLarge);
  EXPECT_EQ(large->getCapacity(), kLarge);
  EXPECT_EQ(factory.pool()->freeCount(), 0u) << "all smaller blocks released in one pass";
}

TEST_F(ZrlPoolTest, ASmallerFrameReusesALargerBlockAndKeepsItsOwnLength) {
  unsigned char* block = nullptr;
  {
    auto large = frame(kLarge);
    // The address is kept only for comparison; the block itself waits in the pool once large is
    // gone.
    block = large->getData();
  }
  auto small = frame(kVga);
  EXPECT_EQ(small->getData(), block);
  EXPECT_EQ(small->getDataLen(), kVga);
  // The capacity is that of the reused block, 1382400, while the data length stays at the 460800
  // asked for.
  EXPECT_EQ(small->getCapacity(), kLarge);
}

TEST_F(ZrlPoolTest, OnlyTheFirstLargeEnoughBlockIsTakenLaterOnesStay) {
  {
    auto a = frame(kLarge), b = frame(kLarge);
  }
  auto small = frame(kVga);
  // Two large blocks were free and one was taken. The purge is only for blocks that are too small,
  // so the other stays.
  EXPECT_EQ(factory.pool()->freeCount(), 1u);
}

TEST_F(ZrlPoolTest, AFrameThatOutlivesItsPoolReleasesItsBlock) {
  auto kept = frame(kVga);
  factory = ZrlBufferFactory();  // drops the only reference to the pool
  kept.reset();                  // must not touch the pool; AddressSanitizer checks the rest
  SUCCEED();
}

TEST_F(ZrlPoolTest, FlagsChainAndReadBack) {
  auto f = frame(16);
  f->setFlag(ZrlBuffer::ZRL_FLAG_FIRST_FRAME).setFlag(4);
  EXPECT_TRUE(f->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME));
  // One matching bit is enough: 4 is set and 8 is not, yet the combined mask answers true.
  EXPECT_TRUE(f->isFlagSet(4 | 8));
  f->unsetFlag(ZrlBuffer::ZRL_FLAG_FIRST_FRAME);
  EXPECT_FALSE(f->isFlagSet(ZrlBuffer::ZRL_FLAG_FIRST_FRAME));
  f->resetFlags();
  // With every bit in the mask, this is false only when no flag is left, including the 4 set
  // earlier.
  EXPECT_FALSE(f->isFlagSet(0xFFFFFFFFu));
}

TEST(ZrlBufferFactory, WithoutInitMakesNoFrames) {
  ZrlBufferFactory factory;
  // Before init there is no pool, and the result is an empty pointer.
  EXPECT_FALSE(factory.createZrlBuffer(1, 1, 3, eBGR24));
}

TEST(ZrlBufferFactory, GeometryAndLayoutAreThoseGiven) {
  ZrlBufferFactory factory;
  ASSERT_TRUE(factory.init());
  // An I420 picture of 320 x 240 would take 115200 bytes; the 1000 given here is kept as it is.
  auto f = factory.createZrlBuffer(320, 240, 1000, nuv::ecc::VideoLayoutEnum::eI420);
  EXPECT_EQ(f->getWidth(), 320u);
  EXPECT_EQ(f->getHeight(), 240u);
  EXPECT_EQ(f->getDataLen(), 1000u) << "no size is derived from the layout";
  EXPECT_EQ(f->getLayout(), nuv::ecc::VideoLayoutEnum::eI420);
}

}  // namespace
