/*
 * Tests nuv::MainLoop, a queue of functions executed by whichever thread calls run(). Functions go
 * in through post(), postAfter() or postAndWait(), and run() works through them until quit() takes
 * effect. In these tests the test thread plays the loop thread, and other threads only post to it.
 * Each run() needs a quit() from a posted function, from another thread or from before the run,
 * since otherwise it would block for good.
 */
#include "platform/mainloop/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(MainLoop, RunsPostedFunctionsInOrderOnTheRunningThreadUntilQuit) {
  nuv::MainLoop loop;
  std::vector<int> order;
  std::vector<bool> onLoopThread;
  // The index is captured by value because the functions run only after this loop has finished,
  // when a reference to i would dangle.
  for (int i = 0; i < 5; ++i)
    loop.post([&, i] {
      order.push_back(i);
      onLoopThread.push_back(loop.isLoopThread());
    });
  loop.post([&] { loop.quit(); });
  loop.post([&] { order.push_back(99); });  // queued after quit: stays queued
  loop.run();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
  EXPECT_EQ(std::vector<bool>(5, true), onLoopThread);
  EXPECT_FALSE(loop.isLoopThread());
  // The one left is the function that would have pushed 99.
  EXPECT_EQ(1u, loop.pendingCount());
}

TEST(MainLoop, QuitBeforeRunMakesRunReturnAtOnce) {
  nuv::MainLoop loop;
  // The request must be remembered even though no run is in progress.
  loop.quit();
  loop.run();  // must not block
  SUCCEED();
}

TEST(MainLoop, FunctionsPostedFromOtherThreadsRun) {
  nuv::MainLoop loop;
  std::atomic<int> ran{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 100; ++i)
        loop.post([&] {
          // The increments happen on the loop thread, so exactly one call sees 400 (4 threads
          // times 100 posts) and quits, after all the others have run.
          if (++ran == 400) loop.quit();
        });
    });
  loop.run();
  for (auto& p : posters) p.join();
  EXPECT_EQ(400, ran.load());
}

TEST(MainLoop, PostAndWaitReturnsAfterTheFunctionRanOnTheLoopThread) {
  nuv::MainLoop loop;
  std::thread::id loopThread = std::this_thread::get_id();
  std::thread::id ranOn;
  bool result = false;
  std::thread caller([&] {
    result = loop.postAndWait([&] { ranOn = std::this_thread::get_id(); });
    // Comes after postAndWait() has returned, so the loop cannot end before the waited-for
    // function has run.
    loop.quit();
  });
  loop.run();
  caller.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(loopThread, ranOn);
}

TEST(MainLoop, PostAndWaitOnTheLoopThreadRunsInline) {
  nuv::MainLoop loop;
  bool inner = false;
  loop.post([&] {
    // Queueing and waiting here would deadlock, as the thread that should run the function would
    // be the one waiting for it.
    EXPECT_TRUE(loop.postAndWait([&] { inner = true; }));
    loop.quit();
  });
  loop.run();
  EXPECT_TRUE(inner);
}

TEST(MainLoop, PostAndWaitAfterQuitIsRefused) {
  nuv::MainLoop loop;
  loop.quit();
  bool ran = false;
  // No run() follows, so accepting the function would block the caller forever.
  EXPECT_FALSE(loop.postAndWait([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

TEST(MainLoop, PostAndWaitAfterTheLoopEndedIsRefused) {
  nuv::MainLoop loop;
  loop.post([&] { loop.quit(); });
  loop.run();
  std::promise<bool> answered;
  std::future<bool> answer = answered.get_future();
  std::thread caller([&] { answered.set_value(loop.postAndWait([] {})); });
  // The guard only keeps a regression from hanging the suite: a refusal comes at once.
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "postAndWait waits for a loop that has ended";
    // Releases a stuck caller: its function is ahead in the queue, so this extra run executes it
    // and then quits, and the join below can finish.
    loop.post([&] { loop.quit(); });
    loop.run();
  }
  caller.join();
  EXPECT_FALSE(answer.get());
}

TEST(MainLoop, DelayedFunctionsRunInDueOrderAfterTheirDelay) {
  nuv::MainLoop loop;
  std::vector<int> order;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration firstAfter{};
  // Posted in the reverse of the due order, so the result 0, 1, 2 can only come from sorting by
  // due time. The latest one quits.
  loop.postAfter(40, [&] { order.push_back(2); loop.quit(); });
  loop.postAfter(20, [&] {
    order.push_back(1);
    firstAfter = std::chrono::steady_clock::now() - start;
  });
  loop.post([&] { order.push_back(0); });
  loop.run();
  EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
  EXPECT_GE(firstAfter, std::chrono::milliseconds(20));
}

TEST(MainLoop, EscapingExceptionIsDroppedAndTheLoopGoesOn) {
  nuv::MainLoop loop;
  bool after = false;
  loop.post([] { throw std::runtime_error("posted failure"); });
  // Not derived from std::exception, so a handler for that type alone would let it escape from
  // run().
  loop.post([] { throw 7; });
  loop.post([&] {
    after = true;
    loop.quit();
  });
  loop.run();
  EXPECT_TRUE(after);
}

TEST(MainLoop, CanRunAgainAfterQuit) {
  nuv::MainLoop loop;
  int runs = 0;
  loop.post([&] { ++runs; loop.quit(); });
  loop.run();
  // Works only if the first run() used up its quit request, otherwise the second would return
  // before this function ran.
  loop.post([&] { ++runs; loop.quit(); });
  loop.run();
  EXPECT_EQ(2, runs);
}

TEST(MainLoop, InstanceIsOneObject) { EXPECT_EQ(&nuv::MainLoop::instance(), &nuv::MainLoop::instance()); }

}  // namespace
