// Connections, the factory and the ICE stand-in.
#include <gtest/gtest.h>

#include "media/mavo/src/main/ConnectionImpl.h"
#include "media/mavo/tests/LogCapture.h"
#include "media/mavo/tests/fakes/FakeConnectionManager.h"

using namespace NUV::media::rtp;

namespace {

// Checks connections, ICE media lines and the shared factory against a fake connection manager
// that records what it is asked to do. The fixture's connection has a local address, a relay
// address and no reflexive address, and the tests look at both its getters and the manager's
// records. Incoming data takes the opposite path: the manager delivers it by handle and the
// connection passes it to its sink. The factory test installs its manager before the first
// create() and removes it after the last factory is released.
TEST(ConnectionImpl, AddressTextsParseAndBuild) {
  struct {
    const char* text;
    const char* address;
    int port;
  } cases[] = {{"192.0.2.10:5000", "192.0.2.10", 5000},
               {"", "", 0},
               {"fe80::1:5000", "", 0},
               {"192.0.2.10", "", 0},
               {"1234567890123456:7", "1234567890123456", 7},
               {"12345678901234567:7", "", 0}};
  for (auto& c : cases) {
    // Both outputs start with values that no row expects, which proves that the parser writes them
    // even when it refuses the text.
    std::string address = "x";
    int port = -1;
    parse_addr_port(c.text, address, port);
    // More than one colon is refused, so an unbracketed IPv6 address yields nothing. The address
    // part may have 16 characters but not 17, and it isn't checked for being a real address.
    EXPECT_EQ(c.address, address) << c.text;
    EXPECT_EQ(c.port, port) << c.text;
  }
  // Port 0 means there is no address to write, so the result is empty, not text ending in ":0".
  EXPECT_EQ("", make_addr_port("192.0.2.10", 0));
  EXPECT_EQ("192.0.2.10:5000", make_addr_port("192.0.2.10", 5000));
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = RefPtr<fakes::FakeConnectionManager>(new fakes::FakeConnectionManager());
    // The fake manager files this connection under handle 100, which the tests use to look up its
    // marking and to deliver data to it.
    connection = SharedPtr<Connection>(new ConnectionImpl(RefPtr<Zel::ConnectionManager>(manager.get()), 7, 100,
                                                          "127.0.0.1", 21000, "198.51.100.1:3478", ""));
  }
  RefPtr<fakes::FakeConnectionManager> manager;
  SharedPtr<Connection> connection;
};

// The value is shifted left by two bits, past the two low bits of the TOS byte: 46 becomes 184 and
// 63 becomes 252. 64 doesn't fit in six bits and is refused.
TEST_F(ConnectionTest, DscpGoesIntoTheUpperSixBits) {
  struct {
    unsigned dscp;
    bool ok;
    int tos;
  } cases[] = {{46, true, 184}, {63, true, 252}, {0, true, 0}, {64, false, -1}};
  for (auto& c : cases) {
    manager->tos.clear();
    EXPECT_EQ(c.ok, connection->setDSCPMarking(c.dscp)) << c.dscp;
    if (c.ok) { EXPECT_EQ(c.tos, manager->tos[100]) << c.dscp; }
  }
}

TEST_F(ConnectionTest, RemoteMustBeAnAddress) {
  // A refused bind must leave the remote address empty. The two good binds that follow show that a
  // later one replaces the earlier and that IPv6 is accepted.
  EXPECT_FALSE(connection->bindRemote("not-an-address", 5000));
  EXPECT_EQ("", connection->getRemoteAddr());
  EXPECT_TRUE(connection->bindRemote("127.0.0.1", 5000));
  EXPECT_TRUE(connection->bindRemote("::1", 5002));
  EXPECT_EQ("::1", connection->getRemoteAddr());
  EXPECT_EQ(5002, connection->getRemotePort());
  EXPECT_EQ("198.51.100.1", connection->getRelayAddr());
  EXPECT_EQ(3478, connection->getRelayPort());
  EXPECT_EQ("", connection->getReflexAddr());
}

TEST_F(ConnectionTest, ClosedConnectionAnswersTheClosedValues) {
  connection->close();
  EXPECT_EQ(-1, connection->getLocalPort());
  EXPECT_EQ("", connection->getLocalAddr());
  EXPECT_EQ(-1, connection->getConnId());
  EXPECT_FALSE(connection->sendData("x", 1));
  EXPECT_FALSE(connection->setDSCPMarking(46));
  connection->close();
  // The second close() must not free the connection in the manager again.
  EXPECT_EQ(1u, manager->freed.size());
}

struct CountingSink : ConnectionSink {
  void onConnectionData(SharedPtr<Connection> c, const void* data, unsigned length) override {
    received += std::string(static_cast<const char*>(data), length);
    from = c;
  }
  std::string received;
  SharedPtr<Connection> from;
};

TEST_F(ConnectionTest, SinkReceivesUntilRemoved) {
  CountingSink sink;
  connection->setConnectionSink(nullptr);  // nothing set: nothing happens
  connection->setConnectionSink(&sink);
  manager->deliver(100, "abc");
  EXPECT_EQ("abc", sink.received);
  EXPECT_TRUE(sink.from == connection);
  sink.from = SharedPtr<Connection>();
  // The connection is given a plain pointer to a sink on the test's stack. Clearing it stops
  // delivery, so "def" must not be added to the text.
  connection->setConnectionSink(nullptr);
  manager->deliver(100, "def");
  EXPECT_EQ("abc", sink.received);
}

// A line number is used up only by a success: the first line gets 0, the refused one answers -1,
// and the next success gets 1, not 2.
TEST_F(ConnectionTest, IceMediaLinesCountOnlySuccesses) {
  SharedPtr<IceMachine> ice(new IceMachineImpl(RefPtr<Zel::ConnectionManager>(manager.get()), nullptr, nullptr));
  EXPECT_EQ(0, ice->addLocalMediaLine(connection, SharedPtr<Connection>()));
  ASSERT_EQ(1u, manager->iceLines.size());
  // The empty field between the two bars is the reflexive address, which this connection doesn't
  // have.
  EXPECT_EQ("0 rtp 127.0.0.1:21000||198.51.100.1:3478", manager->iceLines[0]);
  manager->iceAccept = false;
  EXPECT_EQ(-1, ice->addLocalMediaLine(connection, connection));
  manager->iceAccept = true;
  EXPECT_EQ(1, ice->addLocalMediaLine(connection, connection));
  std::string address;
  int port = 0;
  ice->getIceConclusion(0, address, port);
  EXPECT_EQ("192.0.2.1", address);
  EXPECT_EQ(4000, port);
  // Dropping the last reference must free the ICE object in the manager.
  ice = SharedPtr<IceMachine>();
  EXPECT_EQ(1u, manager->freedIce.size());
}

TEST(ConnectionFactory, SharedWhileHeldAndRebuiltAfterwards) {
  RefPtr<fakes::FakeConnectionManager> manager(new fakes::FakeConnectionManager());
  ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>(manager.get()));
  LogCapture log;
  {
    SharedPtr<ConnectionFactory> a = ConnectionFactory::create(), b = ConnectionFactory::create();
    EXPECT_TRUE(a == b);
    a->configure("127.0.0.5", "", "", "", false);
    EXPECT_EQ("127.0.0.5", manager->configuredIP);
  }
  // Both create() calls in the block returned the same object, so one creation is logged. Leaving
  // the block released it, and the next create() has to build a second.
  EXPECT_EQ(1, log.count("Created a new ConnectionFactory"));
  SharedPtr<ConnectionFactory> c = ConnectionFactory::create();
  EXPECT_EQ(2, log.count("Created a new ConnectionFactory"));
  // Released before the manager is taken away, so the factory doesn't outlive the one it was built
  // with.
  c = SharedPtr<ConnectionFactory>();
  ConnectionFactoryImpl::setConnectionManagerForTests(RefPtr<Zel::ConnectionManager>());
}

}  // namespace
