// Reference counting, SharedPtr, locks and counters of the engine's base kit.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/src/main/Mutex.h"
#include "media/mavo/src/main/SharedPtr.h"

using namespace NUV::media::rtp;

namespace {

// Counts its deletions in an int owned by the test, which must outlive the object. A leak shows as
// 0 and a double deletion as 2.
struct Counted : RefCounted {
  explicit Counted(int* deletions) : deletions(deletions) {}
  ~Counted() override { ++*deletions; }
  int* deletions;
};
struct Other : RefCounted {};

TEST(SharedPtr, WrappingAndLeavingScopeDeletesOnce) {
  int deletions = 0;
  { SharedPtr<Counted> p(new Counted(&deletions)); }
  EXPECT_EQ(1, deletions);
  SharedPtr<Counted> empty;
  empty = SharedPtr<Counted>();
  EXPECT_EQ(1, deletions);
}

TEST(SharedPtr, SelfAssignmentKeepsTheObjectAndItsCount) {
  int deletions = 0;
  SharedPtr<Counted> a(new Counted(&deletions));
  SharedPtr<Counted> b(a);
  // Assignment must survive source and target being the same object, both through one pointer and,
  // on the next line, through two.
  a = a;
  a = b;
  EXPECT_EQ(0, deletions);
  // addRef returns the new count: a, b and this call make 3. The decRef below gives the extra
  // reference back, or the object would leak.
  EXPECT_EQ(3, a->addRef());
  a->decRef();
}

TEST(SharedPtr, DiamondHasOneCount) {
  // A codec implementation reaches Codec through a virtual base: one count for the whole object.
  SharedPtr<PCMACodecImpl> impl = PCMACodecImpl::create(-1, nullptr);
  ASSERT_TRUE(impl != SharedPtr<PCMACodecImpl>());
  int before = CodecImpl::numInstances;
  SharedPtr<Codec> codec(impl);
  impl = SharedPtr<PCMACodecImpl>();
  // The converted pointer alone now keeps the instance alive; dropping it is what lowers the
  // counter.
  EXPECT_EQ(before, CodecImpl::numInstances.load());
  codec = SharedPtr<Codec>();
  EXPECT_EQ(before - 1, CodecImpl::numInstances.load());
}

TEST(SharedPtr, CastDynamicOfEmptyOrForeignIsEmpty) {
  int deletions = 0;
  SharedPtr<RefCounted> counted(new Counted(&deletions));
  EXPECT_TRUE(SharedPtr<Other>::cast_dynamic(counted) == SharedPtr<Other>());
  EXPECT_TRUE(SharedPtr<Other>::cast_dynamic(SharedPtr<RefCounted>()) == SharedPtr<Other>());
  SharedPtr<Counted> back = SharedPtr<Counted>::cast_dynamic(counted);
  EXPECT_TRUE(back == SharedPtr<Counted>(static_cast<Counted*>(counted.operator->())));
  // Only counted, back and this call hold references, so the failed casts and the temporaries
  // above left none behind.
  EXPECT_EQ(3, counted->addRef());
  counted->decRef();
}

TEST(SharedPtr, ComparesAndOrdersByAddress) {
  int d = 0;
  Counted* x = new Counted(&d);
  Counted* y = new Counted(&d);
  // a and a2 wrap the same raw pointer separately, which works only because the count lives inside
  // the object.
  SharedPtr<Counted> a(x), a2(x), b(y);
  EXPECT_TRUE(a == a2);
  EXPECT_TRUE(a != b);
  // Checked against the raw pointers, since the allocator may place x and y in either order.
  EXPECT_EQ(x < y, a < b);
  EXPECT_EQ(y < x, b < a);
}

TEST(Condition, WaitsAndTimesOut) {
  Mutex m;
  Condition c;
  m.lock();
  EXPECT_FALSE(c.wait(m, 0));
  EXPECT_FALSE(c.wait(m, -5));
  std::atomic<bool> go{false};
  std::thread t([&] {
    while (!go) std::this_thread::yield();
    m.lock();
    c.signal();
    m.unlock();
  });
  // m is still held here, so the thread can't signal until wait has released it; the wake-up can't
  // be lost. A timeout of -1 waits without limit, whereas -5 returned false at once.
  go = true;
  EXPECT_TRUE(c.wait(m, -1));
  m.unlock();
  t.join();
}

TEST(Mutex, TrylockOnAHeldMutexFails) {
  Mutex m;
  m.lock();
  bool other = true;
  // Tried from a second thread, because the holder asking again would be a different case. The
  // join makes the result visible before it is checked.
  std::thread([&] { other = m.trylock(); }).join();
  EXPECT_FALSE(other);
  m.unlock();
  EXPECT_TRUE(m.trylock());
  m.unlock();
}

TEST(AtomicCounter, IncrementAndDecrementReturnTheNewValue) {
  AtomicCounter c(5);
  EXPECT_EQ(8, c.increment(3));
  EXPECT_EQ(-2, c.decrement(10));
  EXPECT_EQ(-2, static_cast<int>(c));
}

}  // namespace
