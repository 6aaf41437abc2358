/*
 * Tests a thread that runs queued work items one after another. Items queued before join all run,
 * in order, before it returns; later ones are refused and released. The destructor joins as well,
 * so results written by an item can be read without a lock once the worker is gone. Items may also
 * queue more work on their own worker or even destroy it.
 */
#include "callcontrol/src/common/thread/WorkerThread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcontrol/src/common/thread/CountDownLatch.h"
#include "callcontrol/src/common/thread/ThreadEvent.h"
#include "callcontrol/tests/fakes/RecordedLog.h"
#include "callcontrol/tests/fakes/RecordingWorkItem.h"

namespace {

TEST(WorkerThread, QueuedItemsRunInOrderBeforeJoinReturnsAndLaterOnesNever) {
  std::vector<int> order;
  std::mutex orderMutex;
  auto record = [&](int i) {
    // The number is captured by value because record has returned by the time the item runs; the
    // list and its mutex outlive the worker and are captured by reference.
    return std::make_shared<RecordingWorkItem>([&, i] {
      std::lock_guard<std::mutex> lock(orderMutex);
      order.push_back(i);
    });
  };
  std::atomic<int> lateDestroyed{0};
  auto late = std::make_shared<RecordingWorkItem>(nullptr, &lateDestroyed);

  WorkerThread worker("Connect");
  worker.enqueue(record(1));
  worker.enqueue(record(2));
  worker.enqueue(record(3));
  worker.join();
  EXPECT_EQ((std::vector<int>{1, 2, 3}), order);

  worker.enqueue(late);
  EXPECT_EQ(1, late.use_count());  // refused: the worker kept no reference
  late.reset();
  EXPECT_EQ(1, lateDestroyed.load());
  worker.join();  // a second join returns at once
}

TEST(WorkerThread, NamedWorkerLogsStartAndFinishAndNamesItsThread) {
  RecordedLog log;
  std::string osName;
  {
    WorkerThread worker("CallControlManagerImpl::staleConfigThread");
    worker.enqueue(new RecordingWorkItem([&] {
      char buf[32] = {};
      pthread_getname_np(pthread_self(), buf, sizeof buf);
      osName = buf;
    }));
  }  // the destructor joins
  // Linux limits a thread name to 15 characters and a null, so the long name is cut after
  // "CallControlMana", while the log keeps it whole.
  EXPECT_EQ("CallControlMana", osName);
  EXPECT_EQ(1, log.count("nuv.ecc", NUVLogLevel_Info,
                         "Started thread: CallControlManagerImpl::staleConfigThread"));
  EXPECT_EQ(1, log.count("nuv.ecc", NUVLogLevel_Info,
                         "Finishing thread: CallControlManagerImpl::staleConfigThread"));
}

TEST(WorkerThread, UnnamedWorkerLogsEmptyName) {
  RecordedLog log;
  { WorkerThread worker; }
  EXPECT_GE(log.count("nuv.ecc", NUVLogLevel_Info, "Started thread: "), 1);
  EXPECT_GE(log.count("nuv.ecc", NUVLogLevel_Info, "Finishing thread: "), 1);
}

TEST(WorkerThread, RawItemIsTakenOverAndReleasedAfterItRan) {
  std::atomic<int> destroyed{0};
  // The worker takes ownership of the raw pointer, so the test must not delete it.
  auto* item = new RecordingWorkItem(nullptr, &destroyed);
  WorkerThread worker;
  worker.enqueue(item);
  worker.join();
  EXPECT_EQ(1, destroyed.load());
}

TEST(WorkerThread, ItemMayEnqueueToItsOwnWorker) {
  WorkerThread worker;
  // One count is for the outer item and one for the inner, so the latch opens only if the worker
  // accepts work from its own thread.
  CountDownLatch latch(2);
  worker.enqueue(new RecordingWorkItem([&] {
    latch.countDown();
    worker.enqueue(new RecordingWorkItem([&] { latch.countDown(); }));
  }));
  EXPECT_TRUE(latch.await(30000));
}

TEST(WorkerThread, DestroyedFromItsOwnItemFinishesWithoutHarm) {
  auto worker = std::make_unique<WorkerThread>("selfdestroy");
  ThreadEvent done(true);
  // The item may reset the unique_ptr while enqueue is still returning, so the call goes through a
  // plain pointer instead.
  WorkerThread* raw = worker.get();
  raw->enqueue(new RecordingWorkItem([&] {
    // This runs the destructor on the worker's own thread, which cannot wait for itself to end.
    worker.reset();
    done.set();
  }));
  EXPECT_TRUE(done.await(30000));
  EXPECT_EQ(nullptr, worker);
}

}  // namespace
