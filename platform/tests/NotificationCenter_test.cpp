/*
 * Tests nuv::NotificationCenter, which calls the observers of a name directly inside post(), on
 * the posting thread and in the order they were added. Data travels as key and value pairs that a
 * callback reads by type. Removal is the delicate part: it has to wait for a call running on
 * another thread, so that captured state can be freed afterwards, yet it must not wait when an
 * observer removes itself from inside its own call.
 */
#include "platform/mainloop/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/base/Event.h"

namespace {

TEST(NotificationCenter, ObserversOfTheNameRunSynchronouslyOnThePostingThreadInOrder) {
  nuv::NotificationCenter center;
  std::vector<std::string> calls;
  std::thread::id poster = std::this_thread::get_id();
  bool sameThread = true;
  center.addObserver("0x1234", [&](const nuv::Notification& n) {
    calls.push_back("first:" + n.name);
    sameThread = sameThread && std::this_thread::get_id() == poster;
  });
  center.addObserver("0x1234", [&](const nuv::Notification&) { calls.push_back("second"); });
  center.addObserver("other", [&](const nuv::Notification&) { calls.push_back("other"); });
  center.addObserver("", [&](const nuv::Notification& n) { calls.push_back("all:" + n.name); });

  center.post("0x1234");
  EXPECT_EQ((std::vector<std::string>{"first:0x1234", "second", "all:0x1234"}), calls);
  EXPECT_TRUE(sameThread);
  // Counts the two registered under exactly this name, and not the observer that also heard the
  // post through its broader registration.
  EXPECT_EQ(2u, center.observerCount("0x1234"));
}

TEST(NotificationCenter, UserInfoCarriesPointersAndNumbersDuringThePost) {
  nuv::NotificationCenter center;
  auto frame = std::make_shared<int>(5);
  const std::shared_ptr<int>* seen = nullptr;
  int isBlank = -1;
  center.addObserver("win", [&](const nuv::Notification& n) {
    // Asks for exactly the type that was put in below, a pointer to a const shared_ptr. What comes
    // back is the address of the poster's own object and not a copy, so a callback should use it
    // only during the post.
    seen = n.value<const std::shared_ptr<int>*>("buffer");
    isBlank = n.value<int>("isBlank", -1);
  });
  center.post("win", nullptr, {{"buffer", static_cast<const std::shared_ptr<int>*>(&frame)}});
  EXPECT_EQ(&frame, seen);
  EXPECT_EQ(-1, isBlank);
  // This post carries no "buffer", so the callback overwrites `seen` with null, while isBlank
  // changes from its fallback -1 to 1.
  center.post("win", nullptr, {{"isBlank", 1}});
  EXPECT_EQ(1, isBlank);
  EXPECT_EQ(nullptr, seen);  // a missing key gives the fallback
}

TEST(NotificationCenter, RemovedObserverIsNotCalledAndEmptyCallbackIsRefused) {
  nuv::NotificationCenter center;
  int calls = 0;
  auto id = center.addObserver("n", [&](const nuv::Notification&) { ++calls; });
  // An id of 0 stands for a refused registration.
  EXPECT_EQ(0u, center.addObserver("n", nullptr));
  center.post("n");
  center.removeObserver(id);
  center.removeObserver(id);      // twice: ignored
  center.removeObserver(123456);  // unknown: ignored
  center.post("n");
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0u, center.observerCount("n"));
}

TEST(NotificationCenter, ObserverMayRemoveItselfDuringItsCall) {
  nuv::NotificationCenter center;
  int calls = 0;
  nuv::NotificationCenter::ObserverId id = 0;
  // The id is captured by reference: it is still 0 when the lambda is made and gets its real value
  // before the first post.
  id = center.addObserver("n", [&](const nuv::Notification&) {
    ++calls;
    center.removeObserver(id);  // must not wait for its own call
  });
  center.post("n");
  center.post("n");
  EXPECT_EQ(1, calls);
}

TEST(NotificationCenter, RemoveWaitsForACallInProgressOnAnotherThread) {
  nuv::NotificationCenter center;
  nuv::Event inCall(true), release(true);
  std::atomic<bool> callEnded{false};
  auto id = center.addObserver("n", [&](const nuv::Notification&) {
    inCall.set();
    release.wait();
    // Last statement of the callback, so seeing it true after the removal proves that the whole
    // call was waited for.
    callEnded = true;
  });
  std::thread poster([&] { center.post("n"); });
  // Makes sure the callback has been entered, otherwise the removal could win the race and find
  // nothing to wait for.
  ASSERT_TRUE(inCall.timedWait(30000));
  // A third thread is needed because this one is about to block in removeObserver(). The short
  // delay gives the removal time to start waiting first.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set();
  });
  center.removeObserver(id);
  EXPECT_TRUE(callEnded.load());
  poster.join();
  releaser.join();
}

TEST(NotificationCenter, DefaultCenterIsOneObject) {
  EXPECT_EQ(&nuv::NotificationCenter::defaultCenter(), &nuv::NotificationCenter::defaultCenter());
}

}  // namespace
