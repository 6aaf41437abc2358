/*
 * Tests a UDP helper over the loopback interface: binding, sending, waiting for data and
 * receiving. Opening with port 0 lets the system choose, and the port actually bound comes back
 * through the last argument, which the tests then use as the address to send to. On a closed
 * helper, reads and writes return 0 and close returns false.
 */
#include "callcontrol/src/utilities/socket/UdpSocketHelperImpl.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

TEST(UdpSocketHelperImplTest, PortZeroReportsChosenPort) {
  UdpSocketHelperImpl s;
  unsigned short bound = 1;
  ASSERT_TRUE(s.open("127.0.0.1", 0, bound));
  EXPECT_NE(0, bound);
  EXPECT_TRUE(s.isOpen());
  EXPECT_GE(s.getSocket(), 0);
}

TEST(UdpSocketHelperImplTest, PortInUseFallsBackToAnother) {
  UdpSocketHelperImpl first, second;
  unsigned short port = 0, other = 0;
  ASSERT_TRUE(first.open("127.0.0.1", 0, port));
  LogCapture log;
  // The first helper still holds this port, so the open succeeds only by taking another one.
  ASSERT_TRUE(second.open("127.0.0.1", port, other));
  EXPECT_NE(0, other);
  EXPECT_NE(port, other);
  EXPECT_TRUE(log.contains("Could not open requested UDP port %u, using OS allocated port " +
                               std::to_string(port),
                           NUVLogLevel_Warning));
}

TEST(UdpSocketHelperImplTest, DatagramRoundTrip) {
  UdpSocketHelperImpl a, b;
  unsigned short pa = 0, pb = 0;
  ASSERT_TRUE(a.open("127.0.0.1", 0, pa));
  ASSERT_TRUE(b.open("127.0.0.1", 0, pb));
  // With a limit of 0 the call only polls, and nothing has been sent yet.
  EXPECT_FALSE(b.selectForRead(0));
  EXPECT_EQ(4u, a.writeTo("ping", 4, "127.0.0.1", pb));
  EXPECT_TRUE(b.selectForRead(2500));  // already waiting: returns at once
  char buf[16];
  std::string from;
  unsigned short fromPort = 0;
  EXPECT_EQ(4u, b.readFrom(buf, sizeof buf, from, fromPort));
  EXPECT_EQ("127.0.0.1", from);
  EXPECT_EQ(pa, fromPort);
  // A datagram carries no terminating null, so the string is built from exactly four bytes.
  EXPECT_EQ(0, std::string(buf, 4).compare("ping"));
}

TEST(UdpSocketHelperImplTest, ClosedSocketRefusesEverything) {
  UdpSocketHelperImpl s;
  char buf[4];
  std::string from;
  unsigned short port;
  EXPECT_FALSE(s.close());
  EXPECT_EQ(0u, s.readFrom(buf, 4, from, port));
  EXPECT_EQ(0u, s.writeTo("x", 1, "127.0.0.1", 9));
  EXPECT_EQ(-1, s.getSocket());
  ASSERT_TRUE(s.open("127.0.0.1", 0, port));
  EXPECT_TRUE(s.close());
  EXPECT_FALSE(s.isOpen());
  EXPECT_FALSE(s.close());
}

TEST(UdpSocketHelperImplTest, SelectWorksOnDescriptorsAbove1023) {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  // Leaves room for the 1030 duplicates, the two sockets and the descriptors already open.
  if (lim.rlim_cur < 1100) GTEST_SKIP() << "descriptor limit " << lim.rlim_cur << " below 1100";
  // Each dup takes the lowest free number, so 1030 of them use up everything through 1023 and push
  // the sockets above it.
  std::vector<int> fillers;
  while (fillers.size() < 1030) fillers.push_back(dup(0));
  UdpSocketHelperImpl a, b;
  unsigned short pa = 0, pb = 0;
  ASSERT_TRUE(a.open("127.0.0.1", 0, pa));
  ASSERT_TRUE(b.open("127.0.0.1", 0, pb));
  // An fd_set commonly covers descriptors 0 to 1023 only, so a wait built on select could not
  // handle this one.
  ASSERT_GT(b.getSocket(), 1023);
  EXPECT_EQ(2u, a.writeTo("hi", 2, "127.0.0.1", pb));
  EXPECT_TRUE(b.selectForRead(2000));
  // Gives the descriptors back to the tests that follow in the same process.
  for (int fd : fillers) close(fd);
}

}  // namespace
