#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "callcontrol/src/callcontrol/RemoteDestination.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "callcontrol/src/utilities/EventWorkItems.h"
#include "callcontrol/src/utilities/ObservedByImpl.h"
#include "callcontrol/src/utilities/ObservedByPassThruImpl.h"
#include "callcontrol/src/utilities/SentinelWorkItem.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "callcontrol/tests/fakes/RecordingObservers.h"

using namespace nuv::ecc;
using fakes::CallLog;
using fakes::RecordingObserver;

namespace {

std::vector<std::string> only(const std::vector<std::string>& all, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : all)
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}

TEST(ObservedByImplTest, AddTwiceKeepsOneAndNullIsLogged) {
  ObservedByImpl<CC_Observer> registry;
  CallLog log;
  RecordingObserver a("a", &log);
  registry.addObserver(&a);
  registry.addObserver(&a);
  EXPECT_EQ(1, registry.getObserverCount());
  LogCapture capture;
  registry.addObserver(nullptr);
  registry.removeObserver(nullptr);
  EXPECT_EQ(1, registry.getObserverCount());
  EXPECT_TRUE(capture.contains("Add of NULL nuv::ecc::CC_Observer observer", NUVLogLevel_Warning));
  EXPECT_TRUE(capture.contains("Remove of NULL nuv::ecc::CC_Observer observer",
                               NUVLogLevel_Warning));
  registry.removeObserver(&a);
  registry.removeObserver(&a);  // not registered: nothing happens
  EXPECT_EQ(0, registry.getObserverCount());
}

// Every event work item calls its observer operation with the carried values.
TEST(EventWorkItemsTest, EachItemCallsItsOperation) {
  ObserverManager<CC_Observer> cc;
  ObserverManager<ECC_Observer> ecc;
  ObserverManager<Media_Observer> media;
  ObserverManager<Phone_Observer> phone;
  ObserverManager<ConnectionStatusObserver> status;
  CallLog log;
  RecordingObserver o("o", &log);
  cc.addObserver(&o);
  ecc.addObserver(&o);
  media.addObserver(&o);
  phone.addObserver(&o);
  status.addObserver(&o);

  struct Case {
    std::shared_ptr<WorkItem> item;
    const char* expected;
  } cases[] = {
      {std::make_shared<CallEventWorkItem>(cc.getObservers(), CC_CallEventEnum::evStateChanged,
                                           nullptr, nullptr),
       "o: call 4"},
      {std::make_shared<LineEventWorkItem>(cc.getObservers(), CC_LineEventEnum::evMWIChanged,
                                           nullptr, nullptr),
       "o: line 6"},
      {std::make_shared<FeatureEventWorkItem>(cc.getObservers(), CC_DeviceEventEnum::evOther,
                                              nullptr, nullptr),
       "o: feature 9"},
      {std::make_shared<DeviceEventWorkItem>(cc.getObservers(),
                                             CC_DeviceEventEnum::evStateChanged, nullptr, nullptr),
       "o: device 3"},
      {std::make_shared<PhoneEventWorkItem>(phone.getObservers(), PhoneEventType::eLost, nullptr),
       "o: phone 2"},
      {std::make_shared<ConnectionStatusWorkItem>(status.getObservers(),
                                                  ConnectionStatusEnum::eReady),
       "o: status 2"},
      {std::make_shared<AuthenticationStatusWorkItem>(ecc.getObservers(),
                                                      AuthenticationStatusEnum::eFailed),
       "o: auth 3"},
      {std::make_shared<CallControlModeWorkItem>(ecc.getObservers(),
                                                 CallControlModeEnum::eDeskPhone, "QNT1", "1000",
                                                 RemoteDestination::create("m", "1")),
       "o: mode 1 QNT1 1000 dest"},
      {std::make_shared<RingerEventWorkItem>(media.getObservers(), true, true), "o: ring once"},
      {std::make_shared<RingerEventWorkItem>(media.getObservers(), true, false), "o: ring"},
      {std::make_shared<RingerEventWorkItem>(media.getObservers(), false, true), "o: ring stop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    size_t before = log.entries().size();
    c.item->run();
    auto entries = log.entries();
    ASSERT_EQ(before + 1, entries.size());
    EXPECT_EQ(c.expected, entries.back());
  }
}

TEST(ObserverWorkItemTest, SnapshotVisitsObserversInAddressOrder) {
  ObserverManager<CC_Observer> registry;
  CallLog log;
  std::vector<std::unique_ptr<RecordingObserver>> observers;
  for (int i = 0; i < 6; ++i)
    observers.push_back(std::make_unique<RecordingObserver>(std::to_string(i), &log));
  // Register in an order unrelated to the addresses.
  for (int i : {3, 0, 5, 1, 4, 2}) registry.addObserver(observers[i].get());
  CallEventWorkItem(registry.getObservers(), CC_CallEventEnum::evCreated, nullptr, nullptr).run();

  std::vector<std::pair<CC_Observer*, std::string>> byAddress;
  for (int i = 0; i < 6; ++i)
    byAddress.push_back({observers[i].get(), std::to_string(i) + ": call 0"});
  std::sort(byAddress.begin(), byAddress.end());
  std::vector<std::string> expected;
  for (const auto& p : byAddress) expected.push_back(p.second);
  EXPECT_EQ(expected, log.entries());
}

TEST(ObserverWorkItemTest, SnapshotIgnoresLaterAddsAndRemovals) {
  ObserverManager<CC_Observer> registry;
  CallLog log;
  RecordingObserver early("early", &log), late("late", &log), removed("removed", &log);
  registry.addObserver(&early);
  registry.addObserver(&removed);
  CallEventWorkItem item(registry.getObservers(), CC_CallEventEnum::evCreated, nullptr, nullptr);
  registry.addObserver(&late);
  registry.removeObserver(&removed);
  item.run();
  EXPECT_EQ(std::vector<std::string>{"early: call 0"}, log.entries());
}

TEST(ObserverWorkItemTest, RegistrationDuringDispatchTakesEffectForTheNextEvent) {
  ObserverManager<CC_Observer> registry;
  CallLog log;
  RecordingObserver first("first", &log), added("added", &log);
  bool done = false;
  first.hook = [&] {
    if (!done) {
      done = true;
      registry.addObserver(&added);  // must not deadlock: no registry lock is held here
    }
  };
  registry.addObserver(&first);
  CallEventWorkItem(registry.getObservers(), CC_CallEventEnum::evCreated, nullptr, nullptr).run();
  EXPECT_EQ(std::vector<std::string>{"first: call 0"}, log.entries());
  CallEventWorkItem(registry.getObservers(), CC_CallEventEnum::evDestroyed, nullptr, nullptr).run();
  auto destroyed = only(log.entries(), "");
  EXPECT_EQ(3u, destroyed.size());
  EXPECT_NE(destroyed.end(), std::find(destroyed.begin(), destroyed.end(), "added: call 1"));
}

TEST(ObserverWorkItemTest, RemovalWaitsForRunningCallbackAndStopsLaterOnes) {
  ObserverManager<CC_Observer> registry;
  CallLog log;
  RecordingObserver slow("slow", &log);
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> calls{0};
  slow.hook = [&] {
    if (calls++ == 0) {
      entered.set_value();
      released.wait();
    }
  };
  registry.addObserver(&slow);
  CallEventWorkItem first(registry.getObservers(), CC_CallEventEnum::evCreated, nullptr, nullptr);
  CallEventWorkItem queued(registry.getObservers(), CC_CallEventEnum::evDestroyed, nullptr,
                           nullptr);
  std::thread deliverer([&] { first.run(); });
  entered.get_future().wait();

  std::atomic<bool> removed{false};
  std::thread remover([&] {
    registry.removeObserver(&slow);
    removed = true;
  });
  // While the callback runs, the removal cannot complete.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(removed.load());
  release.set_value();
  remover.join();
  deliverer.join();
  EXPECT_TRUE(removed.load());

  // An item made before the removal no longer reaches the observer.
  queued.run();
  EXPECT_EQ(1, calls.load());
  EXPECT_EQ(0, registry.getObserverCount());
}

TEST(ObserverWorkItemTest, ThrowingObserverDoesNotStopOthers) {
  ObserverManager<CC_Observer> registry;
  CallLog log;
  RecordingObserver a("a", &log), b("b", &log);
  a.hook = [] { throw std::runtime_error("boom"); };
  b.hook = [] { throw std::runtime_error("boom"); };
  registry.addObserver(&a);
  registry.addObserver(&b);
  LogCapture capture;
  CallEventWorkItem(registry.getObservers(), CC_CallEventEnum::evCreated, nullptr, nullptr).run();
  EXPECT_EQ(2u, log.entries().size());
  EXPECT_TRUE(capture.contains("observer callback threw: boom", NUVLogLevel_Error));
  // The records are not left locked: removal completes.
  registry.removeObserver(&a);
  registry.removeObserver(&b);
}

class CountingQueueObserver : public EventQueueObserver {
 public:
  void onEventEnqueued() override { ++count; }
  std::atomic<int> count{0};
};

class TaggedItem : public WorkItem {
 public:
  TaggedItem(int tag, std::vector<int>* ran, std::atomic<int>* alive)
      : tag_(tag), ran_(ran), alive_(alive) {
    ++*alive_;
  }
  ~TaggedItem() override { --*alive_; }
  void run() override { ran_->push_back(tag_); }

 private:
  int tag_;
  std::vector<int>* ran_;
  std::atomic<int>* alive_;
};

TEST(EventQueueTest, FifoAcrossThreadsAndObserverToldEachTime) {
  CountingQueueObserver observer;
  EventQueue queue(&observer);
  EXPECT_FALSE(queue.dequeue());
  std::vector<int> ran;
  std::atomic<int> alive{0};
  // Each thread queues its own increasing tags; per-thread order must survive.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) queue.enqueue(new TaggedItem(t * 1000 + i, &ran, &alive));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(200, observer.count.load());
  while (auto item = queue.dequeue()) item->run();
  ASSERT_EQ(200u, ran.size());
  for (int t = 0; t < 4; ++t) {
    int last = -1;
    for (int tag : ran)
      if (tag / 1000 == t) {
        EXPECT_GT(tag, last);
        last = tag;
      }
  }
  EXPECT_EQ(0, alive.load());
}

TEST(EventQueueTest, DestroyingQueueReleasesItemsWithoutRunning) {
  std::vector<int> ran;
  std::atomic<int> alive{0};
  {
    EventQueue queue(nullptr);
    queue.enqueue(new TaggedItem(1, &ran, &alive));
    queue.enqueue(std::make_shared<TaggedItem>(2, &ran, &alive));
    EXPECT_EQ(2, alive.load());
  }
  EXPECT_EQ(0, alive.load());
  EXPECT_TRUE(ran.empty());
}

TEST(SentinelWorkItemTest, OpensWhenRun) {
  auto sentinel = std::make_shared<SentinelWorkItem>();
  EXPECT_FALSE(sentinel->await(0));
  std::thread t([&] { sentinel->run(); });
  EXPECT_TRUE(sentinel->await(5000));
  t.join();
}

// A list that also feeds another list: both learn about the observers.
TEST(ObservedByPassThruImplTest, ForwardsObserversToTargets) {
  ObservedByPassThruImpl<CC_Observer> passThru;
  ObservedByImpl<CC_Observer> early, late;
  CallLog log;
  RecordingObserver a("a", &log), b("b", &log);
  passThru.addObservedBy(&early);
  passThru.addObserver(&a);
  EXPECT_EQ(1, early.getObserverCount());
  passThru.addObservedBy(&late);  // receives the observers already there
  EXPECT_EQ(1, late.getObserverCount());
  passThru.addObserver(&b);
  EXPECT_EQ(2, early.getObserverCount());
  EXPECT_EQ(2, late.getObserverCount());
  passThru.removeObserver(&a);
  EXPECT_EQ(1, early.getObserverCount());
  passThru.removeObservedBy(&late);
  EXPECT_EQ(0, late.getObserverCount());
  EXPECT_EQ(1, early.getObserverCount());
}

}  // namespace
