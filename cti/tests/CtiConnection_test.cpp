// The CTI connection against the simulator over real loopback sockets: connect outcomes,
// framing by the header, the closing PDUs, send rules, start/stop rules, and a header that
// asks for far more than any message.

#include "cti/deskphoneprovider/CtiConnection.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "cti/protocolelement/PduCatalogue.h"
#include "cti/quozpdu/Heartbeat.h"
#include "cti/quozpdu/ProviderRequests.h"
#include "cti/tests/sim/CtiServerSimulator.h"
#include "cti/tests/sim/PhoneServerScript.h"
#include "cti/tests/sim/ProviderTestKit.h"

using ctisim::CtiServerSimulator;
using ctisim::PhoneServerScript;

namespace {

class ListenerLog : public ICtiConnectionListener {
 public:
  void onMessageReceived(int pduNum, const std::string& message) override {
    add("message " + std::to_string(pduNum) + " " + std::to_string(message.size()));
  }
  void onConnected() override { add("connected"); }
  void onConnectFailed(bool stopping) override { add(std::string("connectFailed ") + (stopping ? "1" : "0")); }
  void onDisconnected(bool stopping) override { add(std::string("disconnected ") + (stopping ? "1" : "0")); }

  bool waitFor(const std::string& entry, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (auto& e : entries_)
        if (e == entry) return true;
      return false;
    });
  }
  std::vector<std::string> entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(e);
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

struct ConnectionRig {
  ConnectionRig() { connection.setListener(&listener); }
  ~ConnectionRig() {
    connection.stop();
    sim.shutdown();
  }
  CtiServerSimulator sim;
  ListenerLog listener;
  CtiConnection connection;
};

}  // namespace

TEST(CtiConnection, DeliversWholeMessagesInOrderThenDisconnectsWhenServerCloses) {
  ctisim::SharedLogCapture log(NUVLogLevel_Warning);
  ConnectionRig rig;
  ASSERT_TRUE(rig.sim.listening());
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  ASSERT_TRUE(rig.sim.waitForConnections(1));
  // Two messages in one write: a heartbeat (header only) and a 44-byte message.
  std::string bytes = PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {}) +
                      PhoneServerScript::rawMessage(quoz::LINE_IN_SERVICE_EVENT, 0xA0002, {2, 7, 9});
  ASSERT_TRUE(rig.sim.sendRaw(bytes));
  rig.sim.dropClient();
  ASSERT_TRUE(rig.listener.waitFor("disconnected 0"));
  EXPECT_EQ(rig.listener.entries(),
            (std::vector<std::string>{"connected", "message 120 32", "message 114 44", "disconnected 0"}));
  auto lines = log.all();
  auto at = [&](const std::string& part) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  int shut = at("CtiConnection: CTI connection has shut down unexpectedly");
  int failed = at("CtiConnection: Socket disconnect failed!");
  ASSERT_GE(shut, 0);
  ASSERT_GE(failed, 0);
  EXPECT_LT(shut, failed);
  EXPECT_FALSE(rig.connection.isConnected());
}

TEST(CtiConnection, HeaderWithTotalSizeOf24OrLessIsDeliveredAsHeaderAlone) {
  ConnectionRig rig;
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  ASSERT_TRUE(rig.sim.waitForConnections(1));
  std::string header = PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {});
  header[0] = 3;  // totalSize 3: nothing follows
  ASSERT_TRUE(rig.sim.sendRaw(header + PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {})));
  rig.sim.dropClient();
  ASSERT_TRUE(rig.listener.waitFor("disconnected 0"));
  EXPECT_EQ(rig.listener.entries(),
            (std::vector<std::string>{"connected", "message 120 32", "message 120 32", "disconnected 0"}));
}

TEST(CtiConnection, ClosingPdusAreDeliveredAndEndTheSessionUnread) {
  for (int pdu : {quoz::PROVIDER_CLOSE_RESPONSE, quoz::PROVIDER_CLOSED_EVENT}) {
    SCOPED_TRACE(pdu);
    ConnectionRig rig;
    ASSERT_TRUE(rig.connection.start(rig.sim.address()));
    ASSERT_TRUE(rig.listener.waitFor("connected"));
    ASSERT_TRUE(rig.sim.waitForConnections(1));
    ASSERT_TRUE(rig.sim.sendRaw(PhoneServerScript::rawMessage(pdu, 0xA0002, {1, 0}) +
                                PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {})));
    ASSERT_TRUE(rig.listener.waitFor("disconnected 0"));
    EXPECT_EQ(rig.listener.entries(), (std::vector<std::string>{"connected", "message " + std::to_string(pdu) + " 40",
                                                                "disconnected 0"}));
  }
}

TEST(CtiConnection, OversizeBodyIsConnectionLossWithNothingRead) {
  ctisim::SharedLogCapture log(NUVLogLevel_Warning);
  ConnectionRig rig;
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  ASSERT_TRUE(rig.sim.waitForConnections(1));
  ASSERT_TRUE(rig.sim.waitForConnections(1));
  std::string header = PhoneServerScript::rawMessage(quoz::HEARTBEAT, 0x80000, {});
  header[0] = static_cast<char>(0xF0);  // totalSize 0x7FFFFFF0: close to 2 GB
  header[1] = static_cast<char>(0xFF);
  header[2] = static_cast<char>(0xFF);
  header[3] = static_cast<char>(0x7F);
  ASSERT_TRUE(rig.sim.sendRaw(header));
  ASSERT_TRUE(rig.listener.waitFor("disconnected 0"));
  EXPECT_EQ(rig.listener.entries(), (std::vector<std::string>{"connected", "disconnected 0"}));
  EXPECT_FALSE(log.containing("refused (limit 1048576)").empty());
}

TEST(CtiConnection, StartAndStopRules) {
  ConnectionRig rig;
  EXPECT_FALSE(rig.connection.stop()) << "never started";
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  EXPECT_FALSE(rig.connection.start(rig.sim.address())) << "a reader thread exists";
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  EXPECT_TRUE(rig.connection.stop());
  EXPECT_TRUE(rig.listener.waitFor("disconnected 1"));
  EXPECT_TRUE(rig.connection.isStopping());
  Heartbeat beat;
  EXPECT_FALSE(rig.connection.send(beat)) << "stopping";
  ASSERT_TRUE(rig.connection.start(rig.sim.address())) << "a stopped connection starts again";
  ASSERT_TRUE(rig.sim.waitForConnections(2));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  EXPECT_TRUE(rig.connection.send(beat));
  EXPECT_TRUE(rig.sim.waitForPdu(quoz::HEARTBEAT));
}

TEST(CtiConnection, ReaderThatEndedOnItsOwnNeedsStopBeforeStart) {
  ConnectionRig rig;
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  ASSERT_TRUE(rig.sim.waitForConnections(1));
  rig.sim.dropClient();
  ASSERT_TRUE(rig.listener.waitFor("disconnected 0"));
  EXPECT_FALSE(rig.connection.start(rig.sim.address()));
  EXPECT_TRUE(rig.connection.stop());
  EXPECT_TRUE(rig.connection.start(rig.sim.address()));
}

TEST(CtiConnection, SendBeforeConnectIsRefused) {
  CtiConnection connection;
  Heartbeat beat;
  EXPECT_FALSE(connection.send(beat));
}

TEST(CtiConnection, ConnectToAddressWithoutServerFails) {
  ListenerLog listener;
  CtiConnection connection;
  connection.setListener(&listener);
  // 127.0.0.0/8 answers with a reset where nothing listens.
  ASSERT_TRUE(connection.start("127.199.0.1"));
  EXPECT_TRUE(listener.waitFor("connectFailed 0"));
  connection.stop();
  EXPECT_EQ(listener.entries(), (std::vector<std::string>{"connectFailed 0"}));
}

TEST(CtiConnection, UnresolvableNameFailsToConnect) {
  ListenerLog listener;
  CtiConnection connection;
  connection.setListener(&listener);
  ASSERT_TRUE(connection.start("name.invalid"));
  EXPECT_TRUE(listener.waitFor("connectFailed 0", 20000));
  connection.stop();
}

TEST(CtiConnection, SendsWholeEncodedMessage) {
  ConnectionRig rig;
  ASSERT_TRUE(rig.connection.start(rig.sim.address()));
  ASSERT_TRUE(rig.listener.waitFor("connected"));
  ProviderCloseRequest close;
  close.sequenceNumber = 41;
  close.setProtoVersion(0xA0002);
  ASSERT_TRUE(rig.connection.send(close));
  ASSERT_TRUE(rig.sim.waitForPdu(quoz::PROVIDER_CLOSE_REQUEST));
  auto got = rig.sim.receivedOf(quoz::PROVIDER_CLOSE_REQUEST);
  std::string expected;
  Message::encode(close, expected);
  EXPECT_EQ(got[0].bytes, expected);
  EXPECT_EQ(got[0].sequenceNumber, 41);
}
