/*
 * Drives the chunk pools through creation, allocation, release and destruction, checking return
 * values, counters and log text. Elements go back to their pool before chunk_destroy, which
 * refuses a pool still in use; only the forced variant is tried on a busy one. Refusals show up as
 * a null pointer or a 0 result, in several tests together with a log line.
 */
#include "sipstack/common/zpr_chunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"

namespace {

TEST(ZprChunk, FixedPoolServesItsElementsThenFails) {
  chunk_t* pool = chunk_create(28, 4, 0, 0, "fixed");
  ASSERT_NE(pool, nullptr);
  std::vector<void*> elements;
  for (int i = 0; i < 4; ++i) {
    void* element = chunk_malloc(pool);
    ASSERT_NE(element, nullptr);
    elements.push_back(element);
  }
  // All four elements are out and the pool was created without the dynamic flag, so it cannot
  // grow.
  EXPECT_EQ(chunk_malloc(pool), nullptr);
  EXPECT_TRUE(chunk_did_malloc_fail(pool));
  EXPECT_EQ(chunk_free(pool, elements.back()), 1);
  elements.pop_back();
  // The earlier failure does not stick: one returned element is enough for the next request to
  // succeed.
  void* again = chunk_malloc(pool);
  EXPECT_NE(again, nullptr);
  elements.push_back(again);
  for (void* element : elements) EXPECT_EQ(chunk_free(pool, element), 1);
  // All four are back, which is what lets the destroy below succeed.
  EXPECT_EQ(chunk_totalfree_count(pool), 4u);
  EXPECT_EQ(chunk_destroy(pool), 1);
}

TEST(ZprChunk, ElementsAreZeroedAndSized) {
  chunk_t* pool = chunk_create(40, 2, 0, 0, "zeroed");
  auto* element = static_cast<uint8_t*>(chunk_malloc(pool));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(element[i], 0);
  // The size reported is the 40 bytes asked for at creation.
  EXPECT_EQ(get_chunk_size(element), 40u);
  chunk_free(pool, element);
  chunk_destroy(pool);
}

TEST(ZprChunk, FreedElementIsMarked) {
  chunk_t* pool = chunk_create(32, 2, 0, 0, "marked");
  auto* element = static_cast<uint32_t*>(chunk_malloc(pool));
  chunk_free(pool, element);
  // The pool still exists, so the freed memory can be read. The first word holds the magic, and
  // word 7, the last of the 32 bytes (7 * 4 = 28), holds the fill value.
  EXPECT_EQ(element[0], CHUNK_FREED_MAGIC);
  EXPECT_EQ(element[7], CHUNK_FREED_FILL);
  chunk_destroy(pool);
}

TEST(ZprChunk, FreeIntoAllFreePoolIsRefused) {
  LogCapture log;
  chunk_t* pool = chunk_create(16, 2, 0, 0, "twice");
  void* element = chunk_malloc(pool);
  EXPECT_EQ(chunk_free(pool, element), 1);
  // The first free left the pool with nothing in use, so a second one must be refused with 0.
  EXPECT_EQ(chunk_free(pool, element), 0);
  EXPECT_TRUE(log.contains("Attempt to free non-empty chunk"));
  chunk_destroy(pool);
}

TEST(ZprChunk, ElementOutsideTheDataRangeIsRefused) {
  LogCapture log;
  chunk_t* pool = chunk_create(16, 2, 0, 0, "range");
  chunk_t* other = chunk_create(16, 2, 0, 0, "other");
  // Keeps one element in use, so the pool is not in the all-free state that the test above sees
  // refused for another reason.
  void* element = chunk_malloc(pool);
  // A word that names the pool but lies outside its data.
  struct {
    chunk_t* owner;
    uint8_t data[16];
  } foreign = {pool, {}};
  EXPECT_EQ(chunk_free(pool, foreign.data), 0);
  EXPECT_TRUE(log.contains("data node not in chunk"));
  chunk_free(pool, element);
  chunk_destroy(pool);
  chunk_destroy(other);
}

TEST(ZprChunk, DestroyKeepsAPoolInUseButForcedDestroyDoesNot) {
  chunk_t* pool = chunk_create(16, 2, 0, 0, "busy");
  void* element = chunk_malloc(pool);
  ASSERT_NE(element, nullptr);
  EXPECT_FALSE(chunk_is_destroyable(pool));
  // A refused destroy leaves the pool intact, so the same pointer can go to the forced call. The
  // element must not be used after that.
  EXPECT_EQ(chunk_destroy(pool), 0);
  EXPECT_EQ(chunk_destroy_forced(pool), 1);
}

TEST(ZprChunk, DynamicPoolGrowsBySiblingsAndTrimsThem) {
  // The counters run across pools, so the test compares differences with this snapshot.
  chunk_counters_t before;
  chunk_get_counters(&before);
  chunk_t* pool = chunk_create(16, 2, CHUNK_FLAGS_DYNAMIC, 0, "grows");
  std::vector<void*> elements;
  // Five elements at two per chunk need 2 + 2 + 1: the first chunk and two siblings.
  for (int i = 0; i < 5; ++i) {
    void* element = chunk_malloc(pool);
    ASSERT_NE(element, nullptr);
    elements.push_back(element);
  }
  chunk_counters_t grown;
  chunk_get_counters(&grown);
  EXPECT_EQ(grown.siblings_created - before.siblings_created, 2u);
  for (void* element : elements) EXPECT_EQ(chunk_free(pool, element), 1);
  chunk_counters_t trimmed;
  chunk_get_counters(&trimmed);
  // Both siblings are gone once everything is freed, before the pool itself is destroyed.
  EXPECT_EQ(trimmed.siblings_trimmed - before.siblings_trimmed, 2u);
  EXPECT_TRUE(chunk_is_destroyable(pool));
  EXPECT_EQ(chunk_destroy(pool), 1);
}

TEST(ZprChunk, AlignedPoolAlignsEveryElement) {
  chunk_t* pool = chunk_create(24, 4, 0, 64, "aligned");
  ASSERT_NE(pool, nullptr);
  std::vector<void*> elements;
  for (int i = 0; i < 4; ++i) {
    void* element = chunk_malloc(pool);
    // Elements of 24 bytes must still start on multiples of 64, so the size alone cannot set their
    // spacing.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 64, 0u);
    elements.push_back(element);
  }
  for (void* element : elements) chunk_free(pool, element);
  EXPECT_EQ(chunk_destroy(pool), 1);
  // 48 is not a power of two, and the call gives null instead of a pool.
  EXPECT_EQ(chunk_create(24, 4, 0, 48, "bad alignment"), nullptr);
}

TEST(ZprChunk, OversizeDynamicPoolIsRefused) {
  LogCapture log;
  EXPECT_EQ(chunk_create(70000, 2, CHUNK_FLAGS_DYNAMIC, 0, "huge"), nullptr);
  EXPECT_TRUE(log.contains("Invalid chunk size = 70000"));
}

}  // namespace
