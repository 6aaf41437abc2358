/*
 * Drives a TCP client helper against a real listening socket on the loopback interface. The
 * listener is created first so that its port is known, the helper connects to it, and the test
 * then plays the peer through the descriptor it accepts. The failure cases share one rule: once a
 * read or write finds the connection gone, the helper returns 0 and is no longer open.
 */
#include "callcontrol/src/utilities/socket/TcpSocketHelper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

// A listening loopback socket on a port of the system's choosing.
class Listener {
 public:
  // The zeroed address leaves the port at 0, which makes bind pick a free one.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    // The chosen port exists only after bind, so it is read back here and converted from network
    // to host byte order.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  unsigned short port() const { return port_; }
  // Blocks until a client has connected. The caller owns the returned descriptor and must close
  // it.
  int accept() { return ::accept(fd_, nullptr, nullptr); }

 private:
  int fd_;
  unsigned short port_;
};

TEST(TcpSocketHelperTest, DisconnectWithoutConnectIsFalse) {
  TcpSocketHelper helper;
  EXPECT_FALSE(helper.isOpen());
  EXPECT_FALSE(helper.disconnect());
  EXPECT_EQ(-1, helper.getSocket());
  char buf[4];
  EXPECT_EQ(0u, helper.read(buf, sizeof buf));
  EXPECT_EQ(0u, helper.write("x", 1));
}

TEST(TcpSocketHelperTest, ExchangesDataWithPeer) {
  Listener listener;
  TcpSocketHelper helper;
  ASSERT_TRUE(helper.connect("127.0.0.1", listener.port()));
  EXPECT_TRUE(helper.isOpen());
  int peer = listener.accept();
  ASSERT_GE(peer, 0);

  EXPECT_EQ(5u, helper.write("hello", 5));
  // Zero filled, so the five received bytes end in a null and can be compared as a C string.
  char buf[16] = {0};
  ASSERT_EQ(5, ::recv(peer, buf, sizeof buf, 0));
  EXPECT_STREQ("hello", buf);

  ASSERT_EQ(3, ::send(peer, "abc", 3, 0));
  char got[16] = {0};
  EXPECT_EQ(3u, helper.read(got, sizeof got));
  EXPECT_STREQ("abc", got);
  ::close(peer);
  EXPECT_TRUE(helper.disconnect());
  EXPECT_FALSE(helper.isOpen());
}

TEST(TcpSocketHelperTest, ReadAfterPeerClosedDisconnects) {
  Listener listener;
  TcpSocketHelper helper;
  ASSERT_TRUE(helper.connect("localhost", listener.port()));
  ::close(listener.accept());
  char buf[8];
  EXPECT_EQ(0u, helper.read(buf, sizeof buf));
  EXPECT_FALSE(helper.isOpen());
  // The failed read has already closed the helper, so nothing is left to disconnect.
  EXPECT_FALSE(helper.disconnect());
}

TEST(TcpSocketHelperTest, WriteToClosedPeerFailsWithoutSignal) {
  // SIGPIPE left at its default would end the test process here.
  std::signal(SIGPIPE, SIG_DFL);
  Listener listener;
  TcpSocketHelper helper;
  ASSERT_TRUE(helper.connect("127.0.0.1", listener.port()));
  int peer = listener.accept();
  // Reset the connection so the next send fails at once.
  linger lg{1, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  ::close(peer);
  std::string big(1 << 16, 'x');
  // Starts above zero only so that the loop is entered.
  unsigned long total = 1;
  // A write may still succeed before the reset is noticed, so writes repeat until one returns 0,
  // at most 50 times.
  for (int i = 0; i < 50 && total != 0; ++i) total = helper.write(big.data(), big.size());
  EXPECT_EQ(0u, total);
  EXPECT_FALSE(helper.isOpen());
}

TEST(TcpSocketHelperTest, ConnectFailures) {
  LogCapture log;
  TcpSocketHelper helper;
  EXPECT_FALSE(helper.connect("no-such-host.invalid", 2748));
  EXPECT_TRUE(log.contains("Could not resolve hostname 'no-such-host.invalid'",
                           NUVLogLevel_Error));
  unsigned short closedPort;
  {
    // Binding and then closing a listener yields a port number that was just free and now has
    // nobody listening, so the connect is refused.
    Listener l;
    closedPort = l.port();
  }
  EXPECT_FALSE(helper.connect("127.0.0.1", closedPort));
  EXPECT_FALSE(helper.isOpen());
  EXPECT_EQ(-1, helper.getSocket());
  EXPECT_TRUE(log.contains("About to connect to 127.0.0.1", NUVLogLevel_Debug));
}

}  // namespace
