/*
 * Runs small tasks on real pool threads and checks order, ownership, growth, shrinking and
 * survival of exceptions. The flags after the task in enqueue() say whether to wait until it ran
 * and whether the pool takes it over. Tasks that aren't handed over belong to the test and must
 * live until they have run.
 */
#include "platform/base/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Task.h"

namespace {

class FunctionTask : public nuv::Task {
 public:
  explicit FunctionTask(std::function<void()> body, std::atomic<int>* destroyed = nullptr)
      : body_(std::move(body)), destroyed_(destroyed) {}
  // Counts destructions, so that a test can tell when the last owner let go of the task.
  ~FunctionTask() override {
    if (destroyed_) ++*destroyed_;
  }
  void execute() override { body_(); }

 private:
  std::function<void()> body_;
  std::atomic<int>* destroyed_;
};

TEST(ThreadPool, WaitingEnqueueReturnsAfterExecuteRanOnThePoolThread) {
  nuv::ThreadPool pool(1, 1, 60);
  // Plain variables are enough here: this thread reads them only after the waiting enqueue has
  // returned, when the worker is done writing.
  std::thread::id ranOn;
  bool finished = false;
  FunctionTask task([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ranOn = std::this_thread::get_id();
    finished = true;
  });
  EXPECT_TRUE(pool.enqueue(task, true, false));
  EXPECT_TRUE(finished);
  EXPECT_NE(std::this_thread::get_id(), ranOn);
}

TEST(ThreadPool, OneThreadRunsTasksInOrderOfArrival) {
  std::vector<int> order;
  std::mutex orderMutex;
  // Declared outside the pool's scope: the pool gets bare pointers, and its destructor still runs
  // queued tasks.
  std::vector<std::unique_ptr<FunctionTask>> tasks;
  {
    nuv::ThreadPool pool(1, 1, 60);
    for (int i = 0; i < 20; ++i) {
      // The index is captured by value, as the loop moves on while earlier tasks are still queued.
      tasks.push_back(std::make_unique<FunctionTask>([&, i] {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(i);
      }));
      pool.enqueue(tasks.back().get(), false, false);
    }
  }  // destruction lets every queued task run
  ASSERT_EQ(20u, order.size());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(i, order[i]);
}

TEST(ThreadPool, AdoptedTaskIsDeletedAfterItRan) {
  std::atomic<int> destroyed{0};
  std::atomic<int> ran{0};
  nuv::ThreadPool pool(1, 1, 60);
  pool.enqueue(new FunctionTask([&] { ++ran; }, &destroyed), true, true);
  EXPECT_EQ(1, ran.load());
  // The pool drops its reference just after execute(); a second waiting task orders us after it.
  FunctionTask fence([] {});
  pool.enqueue(fence, true);
  EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadPool, SharedTaskIsKeptAliveUntilItRan) {
  std::atomic<int> destroyed{0};
  nuv::Event release(true);
  nuv::Event done(true);
  {
    nuv::ThreadPool pool(1, 1, 60);
    auto task = std::make_shared<FunctionTask>([&] {
      release.wait();
      done.set();
    }, &destroyed);
    pool.enqueue(task, false);
    task.reset();
    // The task can't finish before release is set, so the pool's own reference must be keeping it
    // alive here.
    EXPECT_EQ(0, destroyed.load());
    release.set();
    EXPECT_TRUE(done.timedWait(30000));
  }
  EXPECT_EQ(1, destroyed.load());
}

TEST(ThreadPool, WaitingEnqueueFromATaskOfThePoolRunsInline) {
  nuv::ThreadPool pool(1, 1, 60);
  bool innerRan = false;
  FunctionTask inner([&] { innerRan = true; });
  // The only worker is busy with the outer task. If the inner one were queued, that worker would
  // wait for itself forever.
  FunctionTask outer([&] { pool.enqueue(inner, true); });
  pool.enqueue(outer, true);
  EXPECT_TRUE(innerRan);
}

TEST(ThreadPool, EscapingExceptionDoesNotStopThePool) {
  nuv::ThreadPool pool(1, 1, 60);
  FunctionTask thrower([] { throw 42; });
  // A task that throws still counts as run, so the waiting enqueue reports true.
  EXPECT_TRUE(pool.enqueue(thrower, true));
  bool ran = false;
  FunctionTask next([&] { ran = true; });
  pool.enqueue(next, true);
  EXPECT_TRUE(ran);
}

TEST(ThreadPool, GrowsUpToMaximumAndShrinksBackWhenIdle) {
  // Declared before the pool, so that they outlive the workers that use them.
  nuv::Event release(false);
  std::atomic<int> started{0};
  std::vector<std::unique_ptr<FunctionTask>> tasks;
  bool ran = false;
  FunctionTask after([&] { ran = true; });
  // One thread at least, three at most, and no idle time, so the extra threads end soon after
  // their tasks.
  nuv::ThreadPool pool(1, 3, 0);
  EXPECT_EQ(1u, pool.threadCount());
  for (int i = 0; i < 3; ++i) {
    tasks.push_back(std::make_unique<FunctionTask>([&] {
      ++started;
      release.wait();
    }));
    pool.enqueue(tasks.back().get(), false, false);
  }
  // All three block together, so three threads must be running.
  for (int i = 0; i < 30000 && started.load() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(3, started.load());
  EXPECT_EQ(3u, pool.threadCount());
  release.set();
  for (int i = 0; i < 30000 && pool.threadCount() > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(1u, pool.threadCount());
  // Ended threads are joined on the next enqueue; the pool still works.
  pool.enqueue(after, true);
  EXPECT_TRUE(ran);
}

}  // namespace
