/*
 * Checks how a thread starts, joins, takes its name, outlives its object and sleeps. Small
 * runnables note what they see on the new thread, and the tests read those notes after join() or
 * after an event.
 */
#include "platform/base/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/base/Event.h"
#include "platform/base/Runnable.h"

namespace {

class RecordingRunnable : public nuv::Runnable {
 public:
  void run() override {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    osName = buf;
    ++runs;
  }
  std::atomic<int> runs{0};
  // Written on the new thread without a lock, so read it only after join().
  std::string osName;
};

TEST(Thread, RunsTheRunnableOnceAndJoinWaitsForIt) {
  RecordingRunnable runnable;
  nuv::Thread thread;
  ASSERT_TRUE(thread.start(runnable));
  EXPECT_TRUE(thread.join());
  EXPECT_EQ(1, runnable.runs.load());
}

// Linux holds a thread name in 16 bytes with the terminator, which leaves 15 characters:
// "CallControlMana".
TEST(Thread, LongNameIsCutTo15CharactersForTheSystemButKeptWhole) {
  RecordingRunnable runnable;
  nuv::Thread thread;
  thread.setName("CallControlManagerImpl::staleConfigThread");
  ASSERT_TRUE(thread.start(runnable));
  thread.join();
  EXPECT_EQ("CallControlMana", runnable.osName);
  EXPECT_EQ("CallControlManagerImpl::staleConfigThread", thread.name());
}

TEST(Thread, ShortNameIsUsedAsIs) {
  RecordingRunnable runnable;
  nuv::Thread thread;
  thread.setName("Connect");
  thread.start(runnable);
  thread.join();
  EXPECT_EQ("Connect", runnable.osName);
}

TEST(Thread, JoinWithoutStartAndSecondStartAreRefused) {
  RecordingRunnable runnable;
  nuv::Thread thread;
  EXPECT_FALSE(thread.join());
  ASSERT_TRUE(thread.start(runnable));
  EXPECT_FALSE(thread.start(runnable));
  EXPECT_TRUE(thread.join());
  EXPECT_FALSE(thread.join());
  EXPECT_EQ(1, runnable.runs.load());
}

class SelfJoiner : public nuv::Runnable {
 public:
  void run() override { selfJoin = thread->join(); isCurrent = thread->isCurrentThread(); }
  nuv::Thread* thread = nullptr;
  // Both results start as the opposite of what the test expects, so a run() that did not happen
  // fails it.
  bool selfJoin = true;
  bool isCurrent = false;
};

TEST(Thread, JoinFromTheThreadItselfIsRefused) {
  nuv::Thread thread;
  SelfJoiner runnable;
  runnable.thread = &thread;
  thread.start(runnable);
  thread.join();
  EXPECT_FALSE(runnable.selfJoin);
  EXPECT_TRUE(runnable.isCurrent);
}

class Blocker : public nuv::Runnable {
 public:
  void run() override {
    release.wait();
    finished.set();
  }
  nuv::Event release{true};
  nuv::Event finished{true};
};

TEST(Thread, DestroyingAnUnjoinedThreadLetsItRunOn) {
  // Declared outside the block because the running thread goes on using it after the Thread object
  // is gone.
  Blocker runnable;
  {
    nuv::Thread thread;
    thread.start(runnable);
  }
  runnable.release.set();
  EXPECT_TRUE(runnable.finished.timedWait(10000));
}

TEST(Thread, SleepBlocksAtLeastTheGivenTime) {
  const auto start = std::chrono::steady_clock::now();
  nuv::Thread::sleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  // These two calls pass by returning. A negative time taken as unsigned would block for very
  // long.
  nuv::Thread::sleep(0);
  nuv::Thread::sleep(-5);
}

}  // namespace
