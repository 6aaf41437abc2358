// Timers on the controllable clock: the tick thread is stopped and each step is one tick.

#include "sipstack/common/zpr_timer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/common/zpr_thread.h"

namespace {

// Drives the timer service tick by tick and checks what arrives on message queues. The ZprTimer
// fixture starts the service, switches it to the manual clock and owns two queues; make creates
// timers that TearDown destroys, ticks advances the clock, and drain turns the waiting expiry
// messages into Expiry records to compare. The expected counts rest on a tick of 10 ms, so 500 ms
// is 50 ticks. The last test does without the fixture and waits for the real tick thread.
struct Expiry {
  zprMsgQueue_t queue;
  uint16_t command;
  uint16_t timer_id;
  // Holds the user pointer as an integer, since the tests pass small numbers such as 7 cast to
  // void*.
  uintptr_t data;
};

class ZprTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zprPreInit(), 0);
    zprTimerUseManualClock(TRUE);
    queue_a_ = zprCreateMessageQueue("TIMERQA");
    queue_b_ = zprCreateMessageQueue("TIMERQB");
  }
  // Timers go first so that no expiry can reach the queues while they are emptied and destroyed.
  // The manual clock is switched off again because ZprTimerThread needs the real tick thread.
  void TearDown() override {
    for (zprTimer_t timer : timers_) zprDestroyTimer(timer);
    drain(queue_a_);
    drain(queue_b_);
    zprDestroyMessageQueue(queue_a_);
    zprDestroyMessageQueue(queue_b_);
    zprTimerUseManualClock(FALSE);
    zprExit();
  }

  // Records the timer in timers_, so a test must not destroy it itself: TearDown would do so a
  // second time.
  zprTimer_t make(const char* name, uint16_t id, uint16_t command, zprMsgQueue_t queue) {
    zprTimer_t timer = zprCreateTimer(name, id, command, queue);
    timers_.push_back(timer);
    return timer;
  }

  // Every expiry waiting on the queue, in order.
  std::vector<Expiry> drain(zprMsgQueue_t queue) {
    std::vector<Expiry> expiries;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      // The zero asks for a message without waiting, and the null result on an empty queue ends
      // the loop.
      auto* payload = static_cast<zpr_timer_expiry_msg_rec_t*>(zprGetMessage(queue, 0, &header));
      if (!payload) break;
      EXPECT_EQ(header->usr_ptr, payload);
      EXPECT_EQ(header->data_len, static_cast<int32_t>(sizeof(zpr_timer_expiry_msg_rec_t)));
      expiries.push_back({queue, header->command, payload->application_timer_id,
                          reinterpret_cast<uintptr_t>(payload->user_data)});
      // Header and payload are released separately, after their fields have been copied.
      zprReleaseSysHeader(header);
      zprReleaseBuffer(payload);
    }
    return expiries;
  }

  void ticks(int n) {
    for (int i = 0; i < n; ++i) zprTimerStepTick();
  }

  zprMsgQueue_t queue_a_ = nullptr;
  zprMsgQueue_t queue_b_ = nullptr;
  std::vector<zprTimer_t> timers_;
};

// The timers start in the order 30, 10, 20 ms but must expire after three, one and two ticks. Only
// t10 reports to queue_b_, which shows that an expiry goes to the queue given at creation.
TEST_F(ZprTimer, TimersExpireInDurationOrderOnTheirOwnQueues) {
  zprTimer_t t30 = make("t30", 30, 5, queue_a_);
  zprTimer_t t10 = make("t10", 10, 6, queue_b_);
  zprTimer_t t20 = make("t20", 20, 7, queue_a_);
  ASSERT_EQ(zprStartTimer(t30, 30, reinterpret_cast<void*>(3)), 0);
  ASSERT_EQ(zprStartTimer(t10, 10, reinterpret_cast<void*>(1)), 0);
  ASSERT_EQ(zprStartTimer(t20, 20, reinterpret_cast<void*>(2)), 0);
  ticks(1);
  auto first = drain(queue_b_);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].timer_id, 10);
  EXPECT_EQ(first[0].command, 6);
  EXPECT_EQ(first[0].data, 1u);
  EXPECT_TRUE(drain(queue_a_).empty());
  ticks(1);
  auto second = drain(queue_a_);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].timer_id, 20);
  EXPECT_EQ(second[0].data, 2u);
  ticks(1);
  auto third = drain(queue_a_);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].timer_id, 30);
  EXPECT_EQ(third[0].command, 5);
  EXPECT_FALSE(zprIsTimerRunning(t30));
}

TEST_F(ZprTimer, SameDurationExpiresOnTheSameTickEarlierStartedFirst) {
  zprTimer_t first = make("first", 1, 0, queue_a_);
  zprTimer_t second = make("second", 2, 0, queue_a_);
  zprStartTimer(first, 50, nullptr);
  zprStartTimer(second, 50, nullptr);
  // 50 ms is five ticks: nothing may arrive after four, and both expiries after the fifth.
  ticks(4);
  EXPECT_TRUE(drain(queue_a_).empty());
  ticks(1);
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 2u);
  EXPECT_EQ(expiries[0].timer_id, 1);
  EXPECT_EQ(expiries[1].timer_id, 2);
}

TEST_F(ZprTimer, TicksToTheNextExpiryFollowTheNearestRunningTimer) {
  EXPECT_EQ(zprTimerTicksToNextExpiry(), -1);
  zprTimer_t late = make("late", 1, 0, queue_a_);
  zprTimer_t soon = make("soon", 2, 0, queue_a_);
  zprStartTimer(late, 500, nullptr);
  EXPECT_EQ(zprTimerTicksToNextExpiry(), 50);
  zprStartTimer(soon, 120, nullptr);
  EXPECT_EQ(zprTimerTicksToNextExpiry(), 12);
  // Twelve steps use up the 120 ms of soon and leave late 50 - 12 = 38 ticks.
  ticks(zprTimerTicksToNextExpiry());
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 1u) << "stepping that far expires the nearest timer and no other";
  EXPECT_EQ(expiries[0].timer_id, 2);
  EXPECT_EQ(zprTimerTicksToNextExpiry(), 38);
  zprCancelTimer(late);
  EXPECT_EQ(zprTimerTicksToNextExpiry(), -1);
}

// 5 ms is less than a tick: the timer is running after its start and expires on the first step.
TEST_F(ZprTimer, ShortTimerExpiresOnTheNextTick) {
  zprTimer_t timer = make("short", 5, 0, queue_a_);
  zprStartTimer(timer, 5, nullptr);
  EXPECT_TRUE(zprIsTimerRunning(timer));
  ticks(1);
  EXPECT_EQ(drain(queue_a_).size(), 1u);
}

TEST_F(ZprTimer, StartingARunningTimerFailsAndKeepsItsExpiry) {
  LogCapture log;
  zprTimer_t timer = make("busy", 1, 0, queue_a_);
  zprStartTimer(timer, 20, reinterpret_cast<void*>(7));
  errno = 0;
  EXPECT_EQ(zprStartTimer(timer, 100, reinterpret_cast<void*>(8)), 1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_TRUE(log.contains("Timer busy is already active."));
  // Two ticks are the first start's 20 ms; data 7 rather than 8 shows that the refused call
  // changed neither duration nor user data.
  ticks(2);
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0].data, 7u);
}

TEST_F(ZprTimer, CancelledTimerSendsNothingAndLaterTimersKeepTheirTime) {
  zprTimer_t cancelled = make("cancelled", 1, 0, queue_a_);
  zprTimer_t later = make("later", 2, 0, queue_a_);
  zprStartTimer(cancelled, 20, nullptr);
  zprStartTimer(later, 40, nullptr);
  ticks(1);
  EXPECT_EQ(zprCancelTimer(cancelled), 0);
  EXPECT_FALSE(zprIsTimerRunning(cancelled));
  EXPECT_EQ(zprCancelTimer(cancelled), 0);  // idle: nothing to do
  // Three ticks have now passed, beyond the cancelled timer's 20 ms; later is due on the fourth,
  // as its 40 ms count from its own start.
  ticks(2);
  EXPECT_TRUE(drain(queue_a_).empty());
  ticks(1);
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0].timer_id, 2);
}

TEST_F(ZprTimer, UpdateKeepsTheUserData) {
  zprTimer_t timer = make("update", 3, 0, queue_a_);
  zprStartTimer(timer, 100, reinterpret_cast<void*>(99));
  // zprUpdateTimer takes no user data, so the 99 must survive from the first start while 10 ms
  // replaces 100.
  EXPECT_EQ(zprUpdateTimer(timer, 10), 0);
  ticks(1);
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0].data, 99u);
}

TEST_F(ZprTimer, MissingTimerOrQueueIsRefused) {
  LogCapture log;
  EXPECT_EQ(zprCreateTimer("noqueue", 1, 0, nullptr), nullptr);
  EXPECT_TRUE(log.contains("Callback msg queue for timer noqueue is NULL."));
  EXPECT_EQ(zprStartTimer(nullptr, 10, nullptr), 1);
  EXPECT_EQ(zprCancelTimer(nullptr), 1);
  EXPECT_FALSE(zprIsTimerRunning(nullptr));
}

TEST_F(ZprTimer, ExpiryToADestroyedQueueIsLostAndLogged) {
  LogCapture log;
  zprMsgQueue_t doomed = zprCreateMessageQueue("DOOMEDQ");
  zprTimer_t timer = make("orphan", 1, 0, doomed);
  zprStartTimer(timer, 10, nullptr);
  // The timer was created with this queue. Its expiry can no longer be sent, but the timer must
  // become idle all the same.
  zprDestroyMessageQueue(doomed);
  ticks(1);
  EXPECT_TRUE(log.contains("Unable to send timer orphan expiration msg"));
  EXPECT_FALSE(zprIsTimerRunning(timer));
}

TEST_F(ZprTimer, TimerRunningWhenTheServiceStopsCanStartAfterItsReturn) {
  zprTimer_t timer = make("survivor", 4, 40, queue_a_);
  ASSERT_EQ(zprStartTimer(timer, 50, nullptr), 0);
  // Stopping the service must leave the timer idle yet usable: the 50 ms run is gone, and the same
  // handle starts again after zprPreInit. The manual clock and queue_a_ are used again without
  // being set up anew.
  zprExit();
  EXPECT_FALSE(zprIsTimerRunning(timer));
  ASSERT_EQ(zprPreInit(), 0);
  EXPECT_EQ(zprStartTimer(timer, 10, reinterpret_cast<void*>(7)), 0);
  ticks(1);
  auto expiries = drain(queue_a_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0].timer_id, 4);
  EXPECT_EQ(expiries[0].data, 7u);
}

TEST(ZprTimerThread, RealTickThreadExpiresATimer) {
  ASSERT_EQ(zprPreInit(), 0);
  zprMsgQueue_t queue = zprCreateMessageQueue("REALQ");
  zprTimer_t timer = zprCreateTimer("real", 9, 0, queue);
  zprStartTimer(timer, 20, reinterpret_cast<void*>(5));
  zpr_msg_header_rec_t* header = nullptr;
  // Unlike drain, this passes a nonzero wait, which has to outlast the timer's 20 ms.
  auto* payload = static_cast<zpr_timer_expiry_msg_rec_t*>(zprGetMessage(queue, 1, &header));
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->application_timer_id, 9);
  EXPECT_STREQ(payload->timer_name, "real");
  zprReleaseSysHeader(header);
  zprReleaseBuffer(payload);
  zprDestroyTimer(timer);
  zprDestroyMessageQueue(queue);
  zprExit();
}

}  // namespace
