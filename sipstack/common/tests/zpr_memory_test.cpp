/*
 * Exercises the allocator that puts a header before and a red zone after the caller's data, and
 * keeps usage counters, a high-memory flag and optional tracking of live blocks. The fixture
 * starts the layer before a test and destroys it afterwards. The tests mostly take a snapshot of
 * the counters, allocate or free, and compare the difference, because the layer holds some blocks
 * of its own. Warnings and the output of the show commands are read through LogCapture.
 */
#include "sipstack/common/zpr_memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines these macros under its address and thread sanitizers. The value is an ordinary 0 or
// 1, so a test can skip itself at run time and still be compiled.
#define ZPR_UNDER_SANITIZER 1
#else
#define ZPR_UNDER_SANITIZER 0
#endif

namespace {

// Tests share no allocator state, since the layer is set up and torn down around each one. A block
// must therefore be freed before its test ends.
class ZprMemory : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(zpr_memory_mgmt_pre_init()); }
  void TearDown() override { zpr_memory_mgmt_destroy(); }

  // Returns a copy of the counters, which later allocations do not change; that is what makes
  // before and after comparisons possible.
  static zpr_mem_stats_t stats() {
    zpr_mem_stats_t s;
    zpr_get_memory_stats(&s);
    return s;
  }
  static void set_tracking(int flag) { debugZprMem(CC_DEBUG_ZPR_MEM_TRACKING, flag); }
};

TEST_F(ZprMemory, ZeroSizeIsRefusedAndLogged) {
  LogCapture log;
  // Cleared first so that ENOMEM can come only from the refused call.
  errno = 0;
  EXPECT_EQ(zpr_malloc(0), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_TRUE(log.contains("ERROR: malloc 0 bytes are not supported"));
  EXPECT_EQ(zpr_calloc(0, 4), nullptr);
  EXPECT_TRUE(log.contains("ERROR: calloc num 0 of size 4 bytes are not supported"));
}

TEST_F(ZprMemory, OneByteBlockHasRedZoneFourBytesAfterData) {
  auto* data = static_cast<uint8_t*>(zpr_malloc(1));
  ASSERT_NE(data, nullptr);
  const uint8_t zone[] = {0xEE, 0x00, 0xEF, 0xBE};
  // The zone starts at the data size rounded up to a multiple of four. For one byte that is offset
  // 4, so bytes 1 to 3 lie between the data and the zone.
  EXPECT_EQ(memcmp(data + 4, zone, 4), 0);
  zpr_free(data);
}

TEST_F(ZprMemory, CountersFollowAllocationsAndFrees) {
  auto before = stats();
  void* a = zpr_malloc(10);
  void* b = zpr_calloc(2, 100);
  void* c = zpr_malloc(5000);
  auto during = stats();
  EXPECT_EQ(during.malloc_calls - before.malloc_calls, 2u);
  EXPECT_EQ(during.calloc_calls - before.calloc_calls, 1u);
  EXPECT_EQ(during.in_use_count - before.in_use_count, 3u);
  // The size counts the bytes asked for, without headers or red zones: 10 + 2 * 100 + 5000 = 5210.
  EXPECT_EQ(during.in_use_size - before.in_use_size, 5210u);
  // The blocks are sorted into buckets by size: 10 bytes count in bucket 0, 200 in bucket 1 and
  // 5000 in bucket 4.
  EXPECT_EQ(during.buckets[0] - before.buckets[0], 1u);
  EXPECT_EQ(during.buckets[1] - before.buckets[1], 1u);
  EXPECT_EQ(during.buckets[4] - before.buckets[4], 1u);
  EXPECT_EQ(during.total_allocated - before.total_allocated, 5210u);
  zpr_free(a);
  zpr_free(b);
  zpr_free(c);
  auto after = stats();
  EXPECT_EQ(after.free_calls - before.free_calls, 3u);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
  EXPECT_EQ(after.in_use_size, before.in_use_size);
}

TEST_F(ZprMemory, CallocZeroesAndRefusesOverflowingProducts) {
  auto* data = static_cast<uint8_t*>(zpr_calloc(8, 8));
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(data[i], 0);
  zpr_free(data);
  LogCapture log;
  // The product is about twice SIZE_MAX. Multiplied without a check it would wrap round to a
  // different size, so the call has to fail and log instead.
  EXPECT_EQ(zpr_calloc(SIZE_MAX / 2, 4), nullptr);
  EXPECT_TRUE(log.contains("failed"));
}

TEST_F(ZprMemory, DoubleFreeIsReportedAndChangesNoCounter) {
  if (ZPR_UNDER_SANITIZER) GTEST_SKIP() << "reads a freed header on purpose, which the sanitizers report";
  LogCapture log;
  void* data = zpr_malloc(32);
  zpr_free(data);
  // Taken after the first, valid free, so any difference below would come from the second one.
  auto before = stats();
  zpr_free(data);
  auto after = stats();
  EXPECT_TRUE(log.contains("ERROR: attempt to double free memory"));
  EXPECT_EQ(after.free_calls, before.free_calls);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

TEST_F(ZprMemory, WriteOnePastTheDataIsAReportedRedZoneViolation) {
  LogCapture log;
  auto before = stats();
  auto* data = static_cast<uint8_t*>(zpr_malloc(20));
  // Twenty is a multiple of four, so the zone begins right behind the data and the 21st byte
  // overwrites its first byte.
  memset(data, 'x', 21);
  zpr_free(data);
  auto after = stats();
  EXPECT_EQ(after.redzone_violations - before.redzone_violations, 1u);
  EXPECT_EQ(after.last_violation_size, 20u);
  // The saved bytes begin eight before the zone. Index 8 is thus the overwritten first zone byte,
  // and index 9 is the second one, still intact at 0x00.
  EXPECT_EQ(after.last_violation_bytes[8], 'x');
  EXPECT_EQ(after.last_violation_bytes[9], 0x00);
  EXPECT_TRUE(log.contains("Red-zone failure"));
  // A damaged block still leaves the in-use count when it is freed.
  EXPECT_EQ(after.in_use_count, before.in_use_count);
}

TEST_F(ZprMemory, HighMemoryConditionHasHysteresis) {
  ASSERT_FALSE(zpr_mem_high_water_mark());
  // This one block reaches the setting size by itself. Once it is freed, the remaining 1000 bytes
  // are far enough down for the flag to clear.
  void* big = zpr_malloc(ZPR_MEM_HIGH_SET_SIZE);
  EXPECT_TRUE(zpr_mem_high_water_mark());
  void* small = zpr_malloc(1000);
  zpr_free(big);
  EXPECT_FALSE(zpr_mem_high_water_mark());
  zpr_free(small);

  // Leaves room for the few blocks the layer itself holds.
  void* a = zpr_malloc(ZPR_MEM_HIGH_CLEAR_SIZE - 4096);
  // Together the two blocks come to exactly the setting size: the 4096 taken off the first is
  // added to the second. Freeing the second later leaves the total just under the clearing size.
  void* b = zpr_malloc(ZPR_MEM_HIGH_SET_SIZE - ZPR_MEM_HIGH_CLEAR_SIZE + 4096);
  EXPECT_TRUE(zpr_mem_high_water_mark());
  void* c = zpr_malloc(64);
  zpr_free(c);  // still above the clearing size
  EXPECT_TRUE(zpr_mem_high_water_mark());
  zpr_free(b);
  EXPECT_FALSE(zpr_mem_high_water_mark());
  zpr_free(a);
}

TEST_F(ZprMemory, ReallocOfNothingAndToZero) {
  // Unlike the standard realloc, a null pointer is not treated as a request to allocate.
  EXPECT_EQ(zpr_realloc(nullptr, 10), nullptr);
  auto before = stats();
  void* data = zpr_malloc(10);
  // A new size of 0 releases the block and returns null. It is counted as a realloc and not as a
  // free, so the caller must not free the pointer again.
  EXPECT_EQ(zpr_realloc(data, 0), nullptr);
  auto after = stats();
  EXPECT_EQ(after.in_use_count, before.in_use_count);
  EXPECT_EQ(after.free_calls, before.free_calls);
  EXPECT_EQ(after.realloc_calls - before.realloc_calls, 1u);
}

TEST_F(ZprMemory, ReallocKeepsContentAndMovesRedZone) {
  auto* data = static_cast<char*>(zpr_malloc(8));
  memcpy(data, "abcdefg", 8);
  auto before = stats();
  data = static_cast<char*>(zpr_realloc(data, 4000));
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data, "abcdefg");
  auto after = stats();
  // The in-use size grows by the difference alone, 4000 - 8 = 3992.
  EXPECT_EQ(after.in_use_size - before.in_use_size, 3992u);
  const uint8_t zone[] = {0xEE, 0x00, 0xEF, 0xBE};
  EXPECT_EQ(memcmp(data + 4000, zone, 4), 0);
  zpr_free(data);
  // Freeing checks the zone at its new place; had the resize left it at the old offset, this would
  // count a violation.
  EXPECT_EQ(stats().redzone_violations, after.redzone_violations);
}

TEST_F(ZprMemory, TrackingRunsOutOfNodesOnceWarnedAndCountsMisses) {
  LogCapture log;
  // Allocated before tracking starts, so it has no node. Freeing it later, with tracking on, must
  // not be taken for a tracking error.
  std::vector<void*> untracked_before = {zpr_malloc(16)};
  set_tracking(1);
  ASSERT_TRUE(zpr_mem_tracking_enabled());
  std::vector<void*> blocks;
  // Two more allocations than there are nodes: both succeed untracked, the warning appears once,
  // and the show command reports them as 2 missed.
  for (int i = 0; i < ZPR_MEM_TRACKING_SIZE + 2; ++i) blocks.push_back(zpr_malloc(24));
  EXPECT_EQ(zpr_mem_tracked_count(), static_cast<uint32_t>(ZPR_MEM_TRACKING_SIZE));
  EXPECT_EQ(log.count("WARNING: Out-of-chunks for memory tracking!"), 1u);
  const char* words[] = {"show", "zpr-memory", "tracking"};
  zpr_show_memory(3, words);
  EXPECT_TRUE(log.contains("missed allocations = 2"));
  for (void* block : blocks) zpr_free(block);
  EXPECT_EQ(zpr_mem_tracked_count(), 0u);
  zpr_free(untracked_before[0]);
  set_tracking(0);
  EXPECT_FALSE(log.contains("Unexpected tracking node"));
}

// Blocks allocated while tracking was on stay valid after it is switched off: their headers
// no longer name nodes of the destroyed pool.
TEST_F(ZprMemory, TrackingOffLeavesLiveBlocksFreeable) {
  LogCapture log;
  set_tracking(1);
  auto* kept = static_cast<char*>(zpr_malloc(40));
  auto* grown = static_cast<char*>(zpr_malloc(8));
  set_tracking(0);
  // This block was tracked when it was made and is resized after the pool is gone, so the resize
  // must not touch a node either.
  grown = static_cast<char*>(zpr_realloc(grown, 80));
  auto before = stats();
  zpr_free(kept);
  zpr_free(grown);
  auto after = stats();
  // The two live blocks hold 40 + 80 bytes, because the snapshot was taken after the resize.
  EXPECT_EQ(before.in_use_size - after.in_use_size, 120u);
  EXPECT_EQ(after.redzone_violations, before.redzone_violations);
  EXPECT_FALSE(log.contains("Unexpected tracking node"));
  EXPECT_FALSE(log.contains("unknown memory"));
}

TEST_F(ZprMemory, TrackedReallocUpdatesItsNode) {
  set_tracking(1);
  void* data = zpr_malloc(8);
  data = zpr_realloc(data, 300);
  // Resizing keeps the block on a single node, even if the data moves, instead of leaving the old
  // one behind.
  EXPECT_EQ(zpr_mem_tracked_count(), 1u);
  auto before = stats();
  zpr_free(data);
  EXPECT_EQ(before.in_use_size - stats().in_use_size, 300u);
  EXPECT_EQ(zpr_mem_tracked_count(), 0u);
  set_tracking(0);
}

TEST_F(ZprMemory, ClearStatisticsKeepsInUseFigures) {
  void* data = zpr_malloc(100);
  auto before = stats();
  const char* words[] = {"clear", "zpr-memory", "statistics"};
  // Clearing resets the call counters but has to keep the in-use figures, since blocks still alive
  // are subtracted when they are freed. With the size reset, the free below would take 100 from
  // nearly nothing and could trip the high-memory flag.
  zpr_clear_memory(3, words);
  auto after = stats();
  EXPECT_EQ(after.malloc_calls, 0u);
  EXPECT_EQ(after.in_use_count, before.in_use_count);
  zpr_free(data);
  EXPECT_FALSE(zpr_mem_high_water_mark());
}

TEST_F(ZprMemory, ShowCommandsPrintTheirSections) {
  LogCapture log;
  debugShowZprMem(CC_DEBUG_SHOW_ZPR_CONFIG);
  EXPECT_TRUE(log.contains("SIP memory management configuration:"));
  EXPECT_TRUE(log.contains("Memory tracking off"));
  debugShowZprMem(CC_DEBUG_SHOW_ZPR_HEAP_GUARD);
  EXPECT_TRUE(log.contains("show zpr-memory [options]:"));
  // No section has this number, so the call answers with a usage error.
  debugShowZprMem(9);
  EXPECT_TRUE(log.contains("Incorrect Arguments. The \"options\" can be one of show-zpr-options"));
}

}  // namespace
