/*
 * Checks a guard object that logs a suspected deadlock if it lives longer than its limit, and
 * stays silent if destroyed or cancelled in time. The active count is shared by all guards, so the
 * tests compare it with a value taken beforehand.
 */
#include "callcontrol/src/common/thread/Timeout.h"

#include <gtest/gtest.h>

#include "callcontrol/src/common/thread/Timer.h"
#include "callcontrol/tests/fakes/RecordedLog.h"

namespace {

TEST(Timeout, GuardDestroyedBeforeItsLimitLogsNothing) {
  RecordedLog log;
  const int before = Timeout::getActiveCount();
  {
    Timeout guard("stop", 3000);
    EXPECT_EQ(before + 1, Timeout::getActiveCount());
    EXPECT_FALSE(guard.isExpired());
  }
  EXPECT_EQ(before, Timeout::getActiveCount());
  EXPECT_EQ(0, log.countContaining("Suspected Deadlock"));
}

TEST(Timeout, GuardThatOutlivesItsLimitWarnsOnceAndReportsExpired) {
  RecordedLog log;
  Timeout guard("setMuted", 30);
  // Polls in 1 ms steps, up to 30000 times, so a slow machine passes while a guard that never
  // expires still ends the test.
  for (int i = 0; i < 30000 && !guard.isExpired(); ++i) Timer::sleep(1);
  ASSERT_TRUE(guard.isExpired());
  Timer::sleep(50);  // a second warning would have had time to appear
  EXPECT_EQ(1, log.count("nuv.ecc", NUVLogLevel_Warning,
                         "Suspected Deadlock: Timeout of 30ms Expired: setMuted"));
  EXPECT_EQ(1, log.countContaining("Suspected Deadlock"));
}

TEST(Timeout, CancelDisarmsAndClearsExpiry) {
  const int before = Timeout::getActiveCount();
  Timeout guard("stop", 5);
  for (int i = 0; i < 30000 && !guard.isExpired(); ++i) Timer::sleep(1);
  EXPECT_TRUE(guard.isExpired());
  guard.cancel();
  EXPECT_FALSE(guard.isExpired());
  EXPECT_EQ(before, Timeout::getActiveCount());
  // A second cancel must not lower the shared count again.
  guard.cancel();
  EXPECT_EQ(before, Timeout::getActiveCount());
}

}  // namespace
