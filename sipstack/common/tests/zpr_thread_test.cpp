#include "sipstack/common/zpr_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_mutex.h"

namespace {

std::atomic<int> counter{0};

void* exiting_entry(void* argument) {
  zprThread_t* self = static_cast<zprThread_t*>(argument);
  counter.fetch_add(1);
  // Wait until the creator has stored our record.
  while (!__atomic_load_n(self, __ATOMIC_ACQUIRE)) zprSleep(1);
  zprExitThread(*self);
  return nullptr;
}

void* returning_entry(void*) {
  counter.fetch_add(1);
  return nullptr;
}

// The gate comes as the thread's argument, not through a shared variable: a thread left running
// by one test must not read what the next test writes.
void* blocked_entry(void* argument) {
  zprMutex_t gate = static_cast<zprMutex_t>(argument);
  zprGetMutex(gate);
  zprReleaseMutex(gate);
  return nullptr;
}

TEST(ZprThread, ThreadThatExitsIsJoinedAndDestroyed) {
  zprThread_t record = nullptr;
  zprThread_t thread = zprCreateThread("exiting", exiting_entry, 61440, 0, &record);
  ASSERT_NE(thread, nullptr);
  __atomic_store_n(&record, thread, __ATOMIC_RELEASE);
  EXPECT_EQ(zprTimedJoin(thread, 5000), 0);
  EXPECT_EQ(zprTimedJoin(thread, 5000), 0);  // already exited: at once
  EXPECT_EQ(zprDestroyThread(thread), 0);
}

TEST(ZprThread, EightThreadsAliveTogetherEachHaveTheirOwnJoin) {
  // Indices that differ by seven once shared a join slot.
  zprThread_t records[8] = {};
  zprThread_t threads[8];
  for (int i = 0; i < 8; ++i) {
    threads[i] = zprCreateThread("many", exiting_entry, 61440, 0, &records[i]);
    ASSERT_NE(threads[i], nullptr);
  }
  for (int i = 0; i < 8; ++i) __atomic_store_n(&records[i], threads[i], __ATOMIC_RELEASE);
  for (int i = 7; i >= 0; --i) EXPECT_EQ(zprTimedJoin(threads[i], 5000), 0);
  for (auto* thread : threads) EXPECT_EQ(zprDestroyThread(thread), 0);
}

TEST(ZprThread, ReturningEntryIsJoinable) {
  zprThread_t thread = zprCreateThread("returning", returning_entry, 0, 0, nullptr);
  EXPECT_EQ(zprTimedJoin(thread, 5000), 0);
  EXPECT_EQ(zprDestroyThread(thread), 0);
}

TEST(ZprThread, ZeroMillisecondsIsATimeOutAndABlockedThreadTimesOut) {
  zprMutex_t gate = zprCreateMutex("gate");
  zprGetMutex(gate);
  zprThread_t thread = zprCreateThread("blocked", blocked_entry, 0, 0, gate);
  EXPECT_EQ(zprTimedJoin(thread, 0), 2);
  EXPECT_EQ(zprTimedJoin(thread, 20), 2);
  zprReleaseMutex(gate);
  EXPECT_EQ(zprTimedJoin(thread, 5000), 0);
  zprDestroyThread(thread);
  zprDestroyMutex(gate);
}

uint32_t blocks_in_use() {
  zpr_mem_stats_t stats;
  zpr_get_memory_stats(&stats);
  return stats.in_use_count;
}

// After a timed-out join the owner may destroy the record while the thread still runs; the
// thread signals its exit into that record later, so the record must outlive it.
TEST(ZprThread, ThreadDestroyedWhileRunningFreesItsRecordAsItEnds) {
  zprMutex_t gate = zprCreateMutex("gate");
  zprGetMutex(gate);
  zprThread_t thread = zprCreateThread("orphaned", blocked_entry, 0, 0, gate);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(zprTimedJoin(thread, 0), 2);
  uint32_t with_record = blocks_in_use();
  EXPECT_EQ(zprDestroyThread(thread), 0);
  EXPECT_EQ(blocks_in_use(), with_record) << "the running thread keeps its record";
  zprReleaseMutex(gate);
  for (int i = 0; i < 5000 && blocks_in_use() != with_record - 1; ++i) zprSleep(1);
  EXPECT_EQ(blocks_in_use(), with_record - 1) << "the ending thread frees its record";
  zprDestroyMutex(gate);
}

TEST(ZprThread, MissingRecordsAreRefused) {
  EXPECT_EQ(zprTimedJoin(nullptr, 10), 1);
  EXPECT_EQ(zprExitThread(nullptr), 1);
  EXPECT_EQ(zprDestroyThread(nullptr), 1);
  EXPECT_EQ(zprGetMutex(nullptr), 1);
  EXPECT_EQ(zprDestroyMutex(nullptr), 1);
}

TEST(ZprThread, ExitFromAnotherThreadIsRefused) {
  zprThread_t thread = zprCreateThread("other", returning_entry, 0, 0, nullptr);
  EXPECT_EQ(zprExitThread(thread), 1);
  zprTimedJoin(thread, 5000);
  zprDestroyThread(thread);
}

TEST(ZprThread, LoweringPriorityWorks) { EXPECT_EQ(zprAdjustRelativeThreadPriority(0), 0); }

}  // namespace
