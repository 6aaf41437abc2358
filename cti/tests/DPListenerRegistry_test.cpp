// The provider's listener registry: who is called, in what order, and what removal waits for.

#include "cti/deskphoneprovider/DPListenerRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cti/deskphoneprovider/IDPProviderEvent.h"

namespace {

class Listener : public IDPProviderEvent {
 public:
  void OnProviderEventUpdated(IDPProvider*, int) override {}
  void OnDeviceEventUpdated(IDPDevice*, int) override {}
  void OnLineEventUpdated(IDPLine*, int) override {}
  void OnCallEventUpdated(IDPCall*, int) override {}
  void OnUnknownEventUpdated(int) override {}
};

std::vector<IDPProviderEvent*> walk(DPListenerRegistry& registry) {
  std::vector<IDPProviderEvent*> seen;
  registry.forEach([&](IDPProviderEvent* l) { seen.push_back(l); });
  return seen;
}

TEST(DPListenerRegistry, NullAndSecondAddsChangeNothing) {
  DPListenerRegistry registry;
  Listener a;
  registry.add(nullptr);
  registry.add(&a);
  registry.add(&a);
  EXPECT_EQ(registry.count(), 1);
  EXPECT_EQ(walk(registry), std::vector<IDPProviderEvent*>{&a});
  registry.remove(nullptr);
  registry.remove(&a);
  registry.remove(&a);
  EXPECT_EQ(registry.count(), 0);
  EXPECT_TRUE(walk(registry).empty());
}

TEST(DPListenerRegistry, ListenersAreCalledInAddressOrder) {
  Listener pair[2];
  DPListenerRegistry registry;
  registry.add(&pair[1]);
  registry.add(&pair[0]);
  EXPECT_EQ(walk(registry), (std::vector<IDPProviderEvent*>{&pair[0], &pair[1]}));
}

TEST(DPListenerRegistry, AListenerRemovedDuringAWalkIsNotCalledLaterInIt) {
  Listener pair[2];
  DPListenerRegistry registry;
  registry.add(&pair[0]);
  registry.add(&pair[1]);
  std::vector<IDPProviderEvent*> seen;
  // The first removes itself and the second from inside its own call: no wait for itself.
  registry.forEach([&](IDPProviderEvent* l) {
    seen.push_back(l);
    registry.remove(&pair[0]);
    registry.remove(&pair[1]);
  });
  EXPECT_EQ(seen, std::vector<IDPProviderEvent*>{&pair[0]});
  EXPECT_EQ(registry.count(), 0);
}

TEST(DPListenerRegistry, RemovalWaitsForADeliveryInProgressOnAnotherThread) {
  DPListenerRegistry registry;
  Listener a;
  registry.add(&a);
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, go = false;
  std::atomic<bool> removed{false};
  bool removedWhileInside = true;
  std::thread deliverer([&] {
    registry.forEach([&](IDPProviderEvent*) {
      std::unique_lock<std::mutex> lock(m);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return go; });
      removedWhileInside = removed.load();
    });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  std::thread remover([&] {
    registry.remove(&a);
    removed = true;
  });
  // The record is gone from the registry once the removal is waiting.
  while (registry.count() != 0) std::this_thread::yield();
  {
    std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  deliverer.join();
  remover.join();
  EXPECT_FALSE(removedWhileInside);
  EXPECT_TRUE(removed);
  EXPECT_TRUE(walk(registry).empty());
}

}  // namespace
