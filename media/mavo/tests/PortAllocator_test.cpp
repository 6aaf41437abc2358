// Port ranges, the allocator and the search loop, against a scripted connection layer.
#include <gtest/gtest.h>

#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/src/main/MAVOLogger.h"
#include "media/mavo/tests/LogCapture.h"
#include "media/mavo/tests/fakes/FakeConnectionManager.h"

using namespace NUV::media::rtp;

namespace {

// Tests the search for contiguous ports at three depths: the range that proposes blocks, the
// factory loop that tries them, and the allocator that matches notifications to outstanding
// requests. A replaceable random source makes the starting block predictable, and a scripted
// connection manager decides which ports are granted. A refused port sends the loop back to the
// range, which moves past it and proposes another block until one is granted or the range runs
// out. The random source and the manager override are global, so the fixtures restore them after
// each test. gPick holds the forced pick, with zero meaning the low bound.
unsigned gPick = 0;
// The pick is returned without being checked against the bounds, so a test has to choose a value
// that suits its range.
unsigned pickFixed(unsigned low, unsigned high) { return gPick ? gPick : low; }

class PortRangeTest : public ::testing::Test {
 protected:
  void SetUp() override { PortRange::setRandomSourceForTests(pickFixed); }
  void TearDown() override {
    PortRange::setRandomSourceForTests(nullptr);
    gPick = 0;
  }
  // Drains the range, so the result lists the first ports in search order and the range has
  // nothing left to offer afterwards.
  static std::vector<unsigned> blocks(PortRange& range) {
    std::vector<unsigned> firsts;
    unsigned first, last;
    while (range.moveToNextRange(&first, &last)) firsts.push_back(first);
    return firsts;
  }
};

TEST_F(PortRangeTest, RangesAndTheirBlocks) {
  struct Case {
    const char* what;
    unsigned ports, start, end, pick;
    bool bigEnough;
    std::vector<unsigned> firsts;
  } cases[] = {
      {"one block", 2, 21000, 21001, 0, true, {21000}},
      {"odd start moves up", 2, 21001, 21005, 21002, true, {21002, 21004}},
      {"too small after the move", 2, 21001, 21002, 0, false, {}},
      {"2 ports in 21002-21002", 2, 21002, 21002, 0, false, {}},
      {"random start in the middle wraps once", 2, 21000, 21009, 21004, true, {21004, 21006, 21008, 21000, 21002}},
      {"odd pick is made even", 2, 21000, 21007, 21003, true, {21002, 21004, 21006, 21000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pick has to be in place before the range is built, so that the start is drawn from this
    // case's value and not the previous one's.
    gPick = c.pick;
    PortRange range(c.ports, c.start, c.end);
    EXPECT_EQ(c.bigEnough, range.isBigEnough());
    // With ports 21000-21009 and a pick of 21004, the walk goes 21004, 21006, 21008, then wraps to
    // 21000 and 21002 and stops before repeating 21004. An odd pick of 21003 is lowered to 21002
    // first.
    if (c.bigEnough) { EXPECT_EQ(c.firsts, blocks(range)); }
  }
}

TEST_F(PortRangeTest, LastBlockStartAndRandomStartOfTheDefaultRange) {
  PortRange::setRandomSourceForTests(nullptr);
  // The start is really random here, so the loop repeats the bounds check. The last block start is
  // 21899 - 2 + 1 = 21898, which is already even.
  for (int i = 0; i < 50; ++i) {
    PortRange range(2, 21000, 21899);
    EXPECT_EQ(21898u, range.lastBlockStart());
    EXPECT_EQ(0u, range.firstBlockStart() % 2);
    EXPECT_GE(range.firstBlockStart(), 21000u);
    EXPECT_LE(range.firstBlockStart(), 21898u);
  }
}

TEST_F(PortRangeTest, FailuresMoveToTheFirstEvenPortAbove) {
  gPick = 21000;
  PortRange range(4, 21000, 21099);
  unsigned first, last;
  ASSERT_TRUE(range.moveToNextRange(&first, &last));
  EXPECT_EQ(21000u, first);
  EXPECT_EQ(21003u, last);
  // The search resumes at the first even port above the failure, not at the next whole block:
  // after 21001 fails, the four ports are 21002-21005 and not 21004-21007.
  range.movePastFailure(21001);
  ASSERT_TRUE(range.moveToNextRange(&first, &last));
  EXPECT_EQ(21002u, first);
  EXPECT_EQ(21005u, last);
}

class SearchLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PortRange::setRandomSourceForTests(pickFixed);
    gPick = 21000;
    manager = RefPtr<fakes::FakeConnectionManager>(new fakes::FakeConnectionManager());
    // The override is installed before the factory is created, so the factory meets the fake and
    // not a real connection layer.
    ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>(manager.get()));
    factory = ConnectionFactory::create();
  }
  void TearDown() override {
    // The factory goes first, while the fake manager is still installed.
    factory = SharedPtr<ConnectionFactory>();
    ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>());
    PortRange::setRandomSourceForTests(nullptr);
    gPick = 0;
  }
  RefPtr<fakes::FakeConnectionManager> manager;
  SharedPtr<ConnectionFactory> factory;
};

TEST_F(SearchLoopTest, AGrantedBlockComesBackWithItsConnections) {
  SharedPtr<ConnectionGroup> group = factory->createConnectionGroup(2, 21000, 21899);
  ASSERT_TRUE(group != SharedPtr<ConnectionGroup>());
  ASSERT_EQ(2u, group->getNumConnections());
  EXPECT_EQ(21000, group->getConnection(0)->getLocalPort());
  EXPECT_EQ(21001, group->getConnection(1)->getLocalPort());
  // Two connections have indexes 0 and 1; asking for index 2 gives an empty pointer.
  EXPECT_TRUE(group->getConnection(2) == SharedPtr<Connection>());
}

TEST_F(SearchLoopTest, AFailedPortIsSkipped) {
  manager->script = [](int, int n, int start, int) {
    fakes::FakeConnectionManager::Answer a;
    // A -1 marks a refused port by its position: the second answer for a block at 21000 stands for
    // port 21001, which is the number the log has to name.
    if (start == 21000)
      a.ports = {21000, -1};
    else
      for (int i = 0; i < n; ++i) a.ports.push_back(start + i);
    return a;
  };
  LogCapture log;
  SharedPtr<ConnectionGroup> group = factory->createConnectionGroup(2, 21000, 21899);
  ASSERT_TRUE(group != SharedPtr<ConnectionGroup>());
  EXPECT_EQ(21002, group->getConnection(0)->getLocalPort());
  EXPECT_TRUE(log.contains("-1 is not a valid port number."));
  EXPECT_TRUE(log.contains("Failed to allocate port 21001"));
  // This stops the test if there was no second request, since the next line indexes it.
  ASSERT_GE(manager->requests.size(), 2u);
  EXPECT_EQ(21002, manager->requests[1].first);
  EXPECT_EQ(2u, manager->freed.size());  // the failed block's connections went back
}

TEST_F(SearchLoopTest, FourPortBlocksOverlapAfterAFailure) {
  manager->script = [](int, int n, int start, int) {
    fakes::FakeConnectionManager::Answer a;
    // Only the second port of the first block fails, so the next block starts at 21002 and reuses
    // 21002 and 21003, which had been granted in the failed attempt.
    for (int i = 0; i < n; ++i) a.ports.push_back(start == 21000 && i == 1 ? -1 : start + i);
    return a;
  };
  SharedPtr<ConnectionGroup> group = factory->createConnectionGroup(4, 21000, 21099);
  ASSERT_TRUE(group != SharedPtr<ConnectionGroup>());
  EXPECT_EQ(21002, group->getConnection(0)->getLocalPort());
}

TEST_F(SearchLoopTest, EveryBlockFailingEndsWithTheWarning) {
  manager->script = [](int, int n, int start, int) {
    fakes::FakeConnectionManager::Answer a;
    for (int i = 0; i < n; ++i) a.ports.push_back(-1);
    return a;
  };
  LogCapture log;
  EXPECT_TRUE(factory->createConnectionGroup(2, 21000, 21009) == SharedPtr<ConnectionGroup>());
  EXPECT_TRUE(log.contains("Could not find 2 contiguous ports in range 21000-21009"));
  // A range that cannot hold one block has its own message, distinct from the one for a range that
  // was searched without success.
  EXPECT_TRUE(factory->createConnectionGroup(2, 21002, 21002) == SharedPtr<ConnectionGroup>());
  EXPECT_TRUE(log.contains("Not enough ports in range."));
}

TEST(PortAllocator, LateAndUnknownNotificationsAreHandled) {
  RefPtr<fakes::FakeConnectionManager> manager(new fakes::FakeConnectionManager());
  manager->script = [](int, int, int start, int) {
    fakes::FakeConnectionManager::Answer a;
    a.ports = {start};
    // One port of two is answered and the allocation is left incomplete, so the group stays
    // pending and the wait has to time out.
    a.complete = false;
    return a;
  };
  RefPtr<PortAllocator> allocator(new PortAllocator(RefPtr<Zel::ConnectionManager>(manager.get())));
  SharedPtr<ConnectionGroupImpl> group = allocator->allocateConnectionGroup(2, 21000, 21001);
  // The id is saved while the group is still held, because the late notifications below need it
  // after the group is gone.
  int id = group->getAllocationId();
  EXPECT_FALSE(group->waitForReady(50));  // waits to the deadline, whatever wakes it
  group = SharedPtr<ConnectionGroupImpl>();
  LogCapture log;
  manager->drain();
  manager->notify(id, 21001, true);  // the caller gave up: the group is dropped, its ports freed
  EXPECT_EQ(0u, allocator->pendingCount());
  EXPECT_EQ(2u, manager->freed.size());
  // The id was retired by the previous notification, so this one must find no entry and end in a
  // log line.
  manager->notify(id, 21002, true);
  EXPECT_TRUE(log.contains("Allocation " + std::to_string(id) + " is not outstanding."));
}

}  // namespace
