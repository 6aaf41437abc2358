/*
 * Tests a timer that holds at most one pending work item and runs it on its own thread after a
 * delay. Scheduling again replaces the pending item, cancel drops it, and join ends the thread for
 * good. Whether an item ran is seen from its run counter, and whether the timer let go of it from
 * its destruction or the shared pointer's use count.
 */
#include "callcontrol/src/common/thread/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "callcontrol/src/common/thread/ThreadEvent.h"
#include "callcontrol/tests/fakes/RecordedLog.h"
#include "callcontrol/tests/fakes/RecordingWorkItem.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(Timer, ScheduledItemRunsOnceAfterItsDelay) {
  Timer timer("ReconnectTimer");
  ThreadEvent ran(true);
  const auto start = Clock::now();
  Clock::time_point ranAt;
  auto item = std::make_shared<RecordingWorkItem>([&] {
    ranAt = Clock::now();
    ran.set();
  });
  timer.schedule(item, 50);
  ASSERT_TRUE(ran.await(30000));
  EXPECT_GE(ranAt - start, std::chrono::milliseconds(50));
  // Joining before the count is read rules out a further run on the timer's thread.
  timer.join();
  EXPECT_EQ(1, item->runs.load());
}

TEST(Timer, LaterScheduleReplacesThePendingItemAndRestartsTheDelay) {
  Timer timer;
  std::atomic<int> aDestroyed{0};
  ThreadEvent bRan(true);
  const auto start = Clock::now();
  Clock::time_point bRanAt;
  auto a = std::make_shared<RecordingWorkItem>(nullptr, &aDestroyed);
  timer.schedule(a, 200);
  // Leaves the timer as the only owner, so replacing the item destroys it at once.
  a.reset();
  Timer::sleep(100);
  timer.schedule(new RecordingWorkItem([&] {
    bRanAt = Clock::now();
    bRan.set();
  }), 200);
  EXPECT_EQ(1, aDestroyed.load());  // dropped without running
  ASSERT_TRUE(bRan.await(30000));
  // The second item is scheduled after 100 ms with a delay of 200 ms, so it is due no sooner than
  // 300 ms. Had the first delay been kept, it would have run at about 200 ms.
  EXPECT_GE(bRanAt - start, std::chrono::milliseconds(300));
}

TEST(Timer, CancelledItemNeverRunsAndALaterOneRunsNormally) {
  Timer timer;
  std::atomic<int> cancelledDestroyed{0};
  auto cancelled = std::make_shared<RecordingWorkItem>(nullptr, &cancelledDestroyed);
  timer.schedule(cancelled, 100);
  timer.cancel();
  timer.cancel();  // nothing pending: no effect
  ThreadEvent laterRan(true);
  timer.schedule(new RecordingWorkItem([&] { laterRan.set(); }), 10);
  ASSERT_TRUE(laterRan.await(30000));
  timer.join();
  EXPECT_EQ(0, cancelled->runs.load());
  // A count of 1 means that only the test still refers to the item.
  EXPECT_EQ(1, cancelled.use_count());
}

TEST(Timer, JoinDropsThePendingItemAndIgnoresLaterSchedules) {
  Timer timer;
  auto pending = std::make_shared<RecordingWorkItem>();
  // The one-minute delay ensures that the item is still pending when join is called.
  timer.schedule(pending, 60000);
  timer.join();
  EXPECT_EQ(0, pending->runs.load());
  EXPECT_EQ(1, pending.use_count());
  timer.join();  // returns at once
  auto late = std::make_shared<RecordingWorkItem>();
  timer.schedule(late, 0);
  EXPECT_EQ(1, late.use_count());
}

TEST(Timer, ItemMayRescheduleItsOwnTimer) {
  Timer timer;
  ThreadEvent secondRan(true);
  std::atomic<int> runs{0};
  // Declared before it is assigned because the lambda captures it by reference in order to
  // schedule itself. Capturing a copy would make the item own itself.
  std::shared_ptr<RecordingWorkItem> item;
  item = std::make_shared<RecordingWorkItem>([&] {
    if (++runs == 1)
      timer.schedule(item, 5);
    else
      secondRan.set();
  });
  timer.schedule(item, 5);
  ASSERT_TRUE(secondRan.await(30000));
  timer.join();
  // Released only after the join, since the timer's thread reads this pointer.
  item.reset();
  EXPECT_EQ(2, runs.load());
}

TEST(Timer, ActiveCountFollowsLiveTimers) {
  // The count covers all live timers in the process, so only the difference is checked.
  const int before = Timer::getActiveCount();
  {
    Timer a, b("named");
    EXPECT_EQ(before + 2, Timer::getActiveCount());
  }
  EXPECT_EQ(before, Timer::getActiveCount());
}

TEST(Timer, NamedTimerLogsStartAndFinish) {
  RecordedLog log;
  { Timer timer("LoginTimer"); }
  EXPECT_EQ(1, log.count("nuv.ecc", NUVLogLevel_Info, "Started thread: LoginTimer"));
  EXPECT_EQ(1, log.count("nuv.ecc", NUVLogLevel_Info, "Finishing thread: LoginTimer"));
}

TEST(Timer, StaticHelpers) {
  EXPECT_EQ(0, Timer::getCurrentThreadId());
  const auto start = Clock::now();
  Timer::sleep(20);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
