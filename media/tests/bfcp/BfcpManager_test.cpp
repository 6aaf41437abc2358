/*
 * Drives a BFCP manager through its own calls and over real UDP on the loopback address, and
 * checks what reaches the wire, the video termination and the observer. The fixture opens the
 * call's socket and completes the Hello exchange as participant or server; from there a test
 * either answers as the peer or calls floorEvent directly. Messages from the manager are read in
 * the order they arrive, so a test has to take each expected one off the socket before it can
 * check the next. Replies are handled asynchronously, so tests wait for a number of observer
 * events before looking at the results.
 */
#include "media/src/bfcp/BfcpManager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/tests/bfcp/fakes/BfcpBytes.h"
#include "media/tests/bfcp/fakes/PeerSocket.h"
#include "media/tests/bfcp/fakes/RecordingManagerObserver.h"
#include "media/tests/bfcp/fakes/RecordingVideoTermination.h"
#include "media/tests/bfcp/fakes/Wait.h"

namespace {

using namespace nuv::ecc;
using bfcptest::message;
using bfcptest::waitUntil;
using Events = std::vector<std::string>;

// The four numbers differ, so an id passed in the wrong place shows up in a comparison. The 7 also
// appears in the expected event texts.
constexpr unsigned int kCall = 7;
constexpr uint32_t kConf = 5;
constexpr uint16_t kUser = 3;
constexpr uint16_t kFloor = 2;

// A UDP port on 127.0.0.1 held for the lifetime of the object (or -1 when it is taken).
class HeldPort {
 public:
  // Port 0 lets the system choose a free one, and getsockname then reports which it was. If bind
  // fails, port_ keeps its -1, which callers use to find out that a port is taken.
  explicit HeldPort(int port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      socklen_t len = sizeof a;
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
  }
  ~HeldPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = -1;
};

class MetaDataRecorder : public MetaDataStreamObserver {
 public:
  void sendMetaData(int streamId, const std::string& localAddress, int localPort,
                    const std::string& remoteAddress, int remotePort, const std::string& transport,
                    int kind, const std::string& name, const std::string& version) override {
    // The lock guards calls against a callback from another thread. The mutex is public so that a
    // test can hold it while reading the list.
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back("send " + std::to_string(streamId) + " " + localAddress + ":" +
                    std::to_string(localPort) + " " + remoteAddress + ":" +
                    std::to_string(remotePort) + " " + transport + " " + std::to_string(kind) +
                    " " + name + " " + version);
  }
  // Only the stream id is recorded, so a stop can be matched to the send with the same id.
  void stopMetaData(int streamId) override {
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back("stop " + std::to_string(streamId));
  }
  std::mutex mutex;
  std::vector<std::string> calls;
};

BfcpCallInfo callInfo(bool server) {
  BfcpCallInfo info;
  info.floorId = kFloor;
  info.confId = kConf;
  info.userId = kUser;
  info.server = server;
  // The record describes a call whose presentation line is valid; tests that need another state
  // change it through the manager's setters.
  info.presentationMlineValid = true;
  info.callHandle = kCall;
  return info;
}

// Passing another conference id produces an event that the manager has to reject as foreign.
BfcpFloorInfo floorInfo(uint32_t confId = kConf) {
  BfcpFloorInfo info;
  info.floorId = kFloor;
  info.confId = confId;
  info.userId = kUser;
  return info;
}

// The manager over a recording termination, ticks injected, against a socket in the test.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BfcpSettings settings;
    // With no tick interval, time moves only when a test calls tick, so time-outs depend on the
    // number of ticks and not on the speed of the machine.
    settings.tickMs = 0;
    termination_ = std::make_shared<bfcptest::RecordingVideoTermination>();
    manager_ = BfcpManager::create(termination_, settings);
    ASSERT_TRUE(manager_);
    manager_->addObserver(&observer_);
    auto tx = std::make_shared<PresentationTxParameters>();
    tx->callId = kCall;
    // Transmit uses stream 11 and receive stream 12, so the recorded calls show which direction
    // was started or stopped. The address and port reappear in the expected txStart text.
    tx->streamId = 11;
    tx->remoteAddress = "10.0.0.2";
    tx->remotePort = 6000;
    manager_->setPresentationTxParameters(tx);
    auto rx = std::make_shared<PresentationRxParameters>();
    rx->callId = kCall;
    rx->streamId = 12;
    manager_->setPresentationRxParameters(rx);
  }
  void TearDown() override {
    // The observer is declared after the manager and would be destroyed before it, so it is taken
    // off and the manager released here first. The check for null is needed because one test has
    // already released the manager itself.
    if (manager_) manager_->removeObserver(&observer_);
    manager_.reset();
  }

  // Record and socket for the call, the peer aimed at the socket.
  void prepareCall(bool server) {
    manager_->addBfcpCall(callInfo(server));
    int port = 0;
    // The temporary HeldPort lives until the whole statement is done, so its port is still bound
    // while alloc runs and alloc falls back to one the system chooses. The peer must therefore be
    // aimed at the port that alloc reports.
    ASSERT_TRUE(manager_->alloc(kCall, "127.0.0.1", HeldPort(0).port(), port));
    peer_.target(static_cast<unsigned short>(port));
  }

  // A session in service: participant after the peer's HelloAck, server after its Hello.
  void sessionInService(bool server) {
    prepareCall(server);
    ASSERT_TRUE(manager_->startBfcpSession(kCall, server, "127.0.0.1", peer_.port()));
    // The two roles start differently. A server stays quiet until the peer's Hello arrives and
    // then acknowledges it, while a participant sends the Hello itself and needs an answer with
    // the same transaction id.
    if (server) {
      peer_.send(message(BFCP_HELLO, kConf, 0, kUser));
      expectFromManager(BFCP_HELLO_ACK);
    } else {
      ECC_BFCPMSG hello = expectFromManager(BFCP_HELLO);
      peer_.send(message(BFCP_HELLO_ACK, kConf, hello.transactionId, kUser, 0, 0, 0, true));
    }
    // Waiting for the first event makes sure that the manager has processed the exchange before
    // the test goes on. Later waits count from here, so the first share event is number 2.
    ASSERT_TRUE(observer_.waitFor(1));
    ASSERT_EQ(Events{"negotiated 7 true"}, observer_.events());
  }

  // Participant granted the floor through the wire.
  void participantSharing() {
    sessionInService(false);
    // The order matters: the request has to be read first, because its transaction id goes into
    // the answer. The status carries floor request id 2, which the manager uses again when it
    // releases the floor. Its acknowledgement is also read here, so that the next message a test
    // receives is its own.
    ASSERT_TRUE(manager_->startShare());
    ECC_BFCPMSG request = expectFromManager(BFCP_FLOOR_REQUEST);
    EXPECT_EQ(kFloor, request.floorIds[0]);
    peer_.send(message(BFCP_FLOOR_REQUEST_STATUS, kConf, request.transactionId, kUser, kFloor, 2,
                       BFCP_GRANTED, true));
    expectFromManager(BFCP_FLOOR_REQ_STATUS_ACK);
    ASSERT_TRUE(observer_.waitFor(2));
  }

  ECC_BFCPMSG expectFromManager(BFCP_PRIMITIVE primitive) {
    std::vector<uint8_t> raw;
    ECC_BFCPMSG m = peer_.receiveMessage(&raw);
    // A wrong message is reported with its raw bytes but still returned, so the test can go on and
    // show what else differs.
    EXPECT_EQ(primitive, m.primitive) << bfcptest::hex(raw);
    return m;
  }

  // The counter is read before the tick is injected and then watched until it rises. Each tick is
  // thus fully counted before the next one, and ticks sent in a loop cannot run together.
  void tick() {
    BfcpTransactionHandler& handler = manager_->transactionHandler();
    const uint64_t before = handler.getCounters().ticks;
    handler.onTimerExpired();
    ASSERT_TRUE(waitUntil([&] { return handler.getCounters().ticks > before; }));
  }

  std::shared_ptr<bfcptest::RecordingVideoTermination> termination_;
  std::shared_ptr<BfcpManager> manager_;
  bfcptest::RecordingManagerObserver observer_;
  bfcptest::PeerSocket peer_;
};

TEST_F(ManagerTest, Port0Opens5070OrTheSystemsPort) {
  LogCapture log({"nuv.ecc.bfcp", "nuv.udp"});
  // The probe is released at the end of this statement, so the port is free again when alloc asks
  // for it. The result only says that it was free at that moment.
  const bool free5070 = HeldPort(BfcpManager::kDefaultPort).port() == BfcpManager::kDefaultPort;
  int port = 0;
  ASSERT_TRUE(manager_->alloc(kCall, "127.0.0.1", 0, port));
  if (free5070 && port != BfcpManager::kDefaultPort) {
    // Another process took it in between: then the system chose.
    EXPECT_TRUE(log.contains("Could not open requested UDP port"));
  }
  EXPECT_GT(port, 0);
  EXPECT_TRUE(log.contains("Allocated UDP port: " + std::to_string(port)));
}

TEST_F(ManagerTest, Port0TakesTheSystemsPortWhile5070IsBusy) {
  // Both loggers are captured, because the checks below look for messages of the manager and of
  // the socket code together.
  LogCapture log({"nuv.ecc.bfcp", "nuv.udp"});
  // Held here, or (when this fails) already taken by another process: busy either way.
  HeldPort busy(BfcpManager::kDefaultPort);
  int port = 0;
  ASSERT_TRUE(manager_->alloc(kCall, "127.0.0.1", 0, port));
  EXPECT_NE(BfcpManager::kDefaultPort, port);
  EXPECT_GT(port, 0);
  EXPECT_TRUE(log.contains("Could not open requested UDP port %u, using OS allocated port 5070",
                           NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Allocated UDP port: " + std::to_string(port)));
}

TEST_F(ManagerTest, BusyPortFallsBackToTheSystemsPort) {
  // The object stays in scope for the whole test, so the port it got from the system is certainly
  // busy when alloc asks for the same one.
  HeldPort busy(0);
  ASSERT_GT(busy.port(), 0);
  int port = 0;
  ASSERT_TRUE(manager_->alloc(kCall, "127.0.0.1", busy.port(), port));
  EXPECT_NE(busy.port(), port);
  EXPECT_GT(port, 0);
}

TEST_F(ManagerTest, SecondAllocFailsAndReleaseWithoutSocketFails) {
  LogCapture log({"nuv.ecc.bfcp"});
  int first = 0;
  ASSERT_TRUE(manager_->alloc(kCall, "127.0.0.1", HeldPort(0).port(), first));
  int second = -1;
  EXPECT_FALSE(manager_->alloc(kCall, "127.0.0.1", HeldPort(0).port(), second));
  EXPECT_TRUE(log.contains("udpSocketHelper not NULL", NUVLogLevel_Error));
  // A failed alloc must leave the caller's port variable untouched, which the starting value of -1
  // makes visible.
  EXPECT_EQ(-1, second);
  EXPECT_EQ(-1, HeldPort(first).port());  // the first socket is still open
  // The first release closes the socket and succeeds; the second finds nothing to close and
  // answers false.
  EXPECT_TRUE(manager_->release(kCall));
  EXPECT_FALSE(manager_->release(kCall));
  EXPECT_TRUE(log.contains("udpSocketHelper is NULL", NUVLogLevel_Warning));
  // 70000 is outside the 16-bit range of ports. This call and the next use another call id, so
  // they fail on their own arguments and not on the socket of the first call.
  EXPECT_FALSE(manager_->alloc(kCall + 1, "127.0.0.1", 70000, second));
  EXPECT_FALSE(manager_->alloc(kCall + 1, "not an address", 0, second));
  EXPECT_TRUE(log.contains("Failed to open UDP socket.", NUVLogLevel_Error));
}

TEST_F(ManagerTest, StartingSessions) {
  LogCapture log({"nuv.ecc.bfcp"});
  // The test walks through the conditions for a start one at a time: without a call record it
  // fails, with a record but no socket it fails again, and with both it succeeds.
  EXPECT_FALSE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));
  EXPECT_TRUE(log.contains("cannot start BfcpTransactionHandler for call 7, call not found"));

  manager_->addBfcpCall(callInfo(false));
  EXPECT_FALSE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));  // no socket
  EXPECT_TRUE(log.contains("BfcpManager - failed to start BfcpTransactionHandler for call 7"));

  prepareCall(false);
  EXPECT_TRUE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));
  expectFromManager(BFCP_HELLO);
  // The running session has to be stopped before the same call can be started again in the other
  // role.
  EXPECT_TRUE(manager_->stopBfcpSession(kCall));

  manager_->setBfcpServer(kCall, true);
  // The counter is saved before the start, so that the comparison after a tick shows whether a
  // server sent anything on its own.
  const uint64_t sent = manager_->transactionHandler().getCounters().datagramsSent;
  EXPECT_TRUE(manager_->startBfcpSession(kCall, true, "127.0.0.1", peer_.port()));
  tick();
  EXPECT_EQ(sent, manager_->transactionHandler().getCounters().datagramsSent);  // waits for Hello
}

TEST_F(ManagerTest, RepeatedInServiceGivesOneNegotiated) {
  sessionInService(true);
  // The call repeats the state the session already has, so the observer must not be told a second
  // time.
  manager_->inService(kConf, kUser);
  manager_->inService(kConf + 1, kUser);  // another conference: ignored
  EXPECT_EQ(Events{"negotiated 7 true"}, observer_.events());
  EXPECT_TRUE(manager_->isInService());
}

TEST_F(ManagerTest, ShareNeedsASessionInService) {
  LogCapture log({"nuv.ecc.bfcp"});
  // Both share calls have to be refused before any session exists, each with its own log line.
  EXPECT_FALSE(manager_->startShare());
  EXPECT_TRUE(log.contains("BfcpManager - cannot request floor, transaction handler not in service"));
  EXPECT_FALSE(manager_->stopShare());
  EXPECT_TRUE(log.contains("BfcpManager - cannot release floor, transaction handler not in service"));
}

TEST_F(ManagerTest, ParticipantTransmitsOnlyOnceGranted) {
  sessionInService(false);
  ASSERT_TRUE(manager_->startShare());
  ECC_BFCPMSG request = expectFromManager(BFCP_FLOOR_REQUEST);
  // The request has been sent but not answered, so the termination must not have been called yet.
  EXPECT_TRUE(termination_->calls().empty());
  peer_.send(message(BFCP_FLOOR_REQUEST_STATUS, kConf, request.transactionId, kUser, kFloor, 2,
                     BFCP_GRANTED, true));
  expectFromManager(BFCP_FLOOR_REQ_STATUS_ACK);
  ASSERT_TRUE(observer_.waitFor(2));
  EXPECT_EQ((Events{"negotiated 7 true", "evShareGranted 7 local"}), observer_.events());
  EXPECT_EQ(Events{"txStart 7 11 10.0.0.2:6000"}, termination_->calls());
  EXPECT_TRUE(manager_->isLocalSharing());

  ASSERT_TRUE(manager_->stopShare());
  ECC_BFCPMSG release = expectFromManager(BFCP_FLOOR_RELEASE);
  EXPECT_EQ(2, release.floorRequestId);
  // The peer confirms the release with the same transaction id, and the third event, the end of
  // the share, follows from that.
  peer_.send(message(BFCP_FLOOR_REQUEST_STATUS, kConf, release.transactionId, kUser, kFloor, 2,
                     BFCP_RELEASED, true));
  ASSERT_TRUE(observer_.waitFor(3));
  EXPECT_EQ("evShareReleased 7 local", observer_.events().back());
  EXPECT_EQ((Events{"txStart 7 11 10.0.0.2:6000", "txStop 7 11"}), termination_->calls());
  EXPECT_FALSE(manager_->isLocalSharing());
}

// A server that also announces our grant in a FloorStatus tells us twice: the presentation
// starts once and the share is reported once.
TEST_F(ManagerTest, OurGrantToldAgainChangesNothing) {
  participantSharing();
  termination_->clear();
  const Events before = observer_.events();
  // The event is handed to the manager directly and handled before the call returns, so the checks
  // need no waiting.
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), true);
  EXPECT_TRUE(termination_->calls().empty());
  EXPECT_EQ(before, observer_.events());
  EXPECT_TRUE(manager_->isLocalSharing());
}

TEST_F(ManagerTest, FarEndGrantWhileTransmittingSwitchesToReceive) {
  participantSharing();
  termination_->clear();
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), false);
  // Transmit is stopped before receive is started, and the same order holds in the other direction
  // below, so the two never overlap.
  EXPECT_EQ((Events{"txStop 7 11", "rxStart 7 12"}), termination_->calls());
  EXPECT_EQ("evShareGranted 7 remote", observer_.events().back());
  EXPECT_FALSE(manager_->isLocalSharing());
  EXPECT_TRUE(manager_->isRemoteSharing());

  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), true);
  // The list still contains the first switch because it was not cleared in between; only its last
  // two entries belong to this event.
  EXPECT_EQ((Events{"txStop 7 11", "rxStart 7 12", "rxStop 7 12", "txStart 7 11 10.0.0.2:6000"}),
            termination_->calls());
}

TEST_F(ManagerTest, FloorEventsOfAnotherConferenceOrWithoutSessionAreIgnored) {
  LogCapture log({"nuv.ecc.bfcp"});
  // No session has been started, so there is no current call to match the event against. The
  // second event below comes with a session but from another conference.
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), true);
  EXPECT_TRUE(log.contains("Could not process floorEvent, since no valid CurrentCallInfo available"));
  sessionInService(false);
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(kConf + 1), true);
  EXPECT_TRUE(log.contains("that does not match current call info"));
  EXPECT_TRUE(termination_->calls().empty());
  EXPECT_EQ(Events{"negotiated 7 true"}, observer_.events());
}

TEST_F(ManagerTest, FloorEventTable) {
  struct Case {
    const char* name;
    bool localFirst;  // who shares before the event
    BfcpEventType::BfcpEvent event;
    bool isLocal;
    Events media;     // termination calls the event makes
    const char* share;  // share event raised, or nullptr
  };
  // Pending, accepted, cancelled and unknown must change neither media nor flags. Denied, released
  // and revoked stop the media of the side that was sharing; a revoked floor is reported as
  // released, while a denied one has a report of its own.
  const Case cases[] = {
      {"PendingOnlyWarns", true, BfcpEventType::FLOOR_PENDING, true, {}, nullptr},
      {"AcceptedOnlyWarns", true, BfcpEventType::FLOOR_ACCEPTED, true, {}, nullptr},
      {"CancelledOnlyLogs", true, BfcpEventType::FLOOR_CANCELLED, true, {}, nullptr},
      // Status values out of range reach the manager as FLOOR_UNKNOWN (BfcpUtils::getEventType).
      {"UnknownOnlyLogs", true, BfcpEventType::FLOOR_UNKNOWN, true, {}, nullptr},
      {"DeniedLocal", true, BfcpEventType::FLOOR_DENIED, true, {"txStop 7 11"},
       "evShareDenied 7 local"},
      {"DeniedRemote", false, BfcpEventType::FLOOR_DENIED, false, {"rxStop 7 12"},
       "evShareDenied 7 remote"},
      {"ReleasedLocal", true, BfcpEventType::FLOOR_RELEASED, true, {"txStop 7 11"},
       "evShareReleased 7 local"},
      {"ReleasedRemote", false, BfcpEventType::FLOOR_RELEASED, false, {"rxStop 7 12"},
       "evShareReleased 7 remote"},
      {"RevokedLocal", true, BfcpEventType::FLOOR_REVOKED, true, {"txStop 7 11"},
       "evShareReleased 7 local"},
      {"RevokedRemote", false, BfcpEventType::FLOOR_REVOKED, false, {"rxStop 7 12"},
       "evShareReleased 7 remote"},
  };
  sessionInService(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a granted floor, because stopping media can only be observed when some
    // is running.
    manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), c.localFirst);
    ASSERT_EQ(c.localFirst, manager_->isLocalSharing());
    // The calls made by the grant are dropped, so the list holds only what the tested event
    // causes. The observer keeps its events, which is why their number is saved instead.
    termination_->clear();
    const size_t before = observer_.events().size();
    manager_->floorEvent(c.event, floorInfo(), c.isLocal);
    EXPECT_EQ(c.media, termination_->calls());
    if (c.share != nullptr) {
      ASSERT_EQ(before + 1, observer_.events().size());
      EXPECT_EQ(c.share, observer_.events().back());
      // Nobody shares afterwards.
      EXPECT_FALSE(manager_->isLocalSharing());
      EXPECT_FALSE(manager_->isRemoteSharing());
    } else {
      EXPECT_EQ(before, observer_.events().size());
    }
    // This ends a share that the row left running, so that the next row begins with nobody
    // sharing.
    manager_->floorEvent(BfcpEventType::FLOOR_RELEASED, floorInfo(), c.localFirst);
  }
}

TEST_F(ManagerTest, DenialOrRevocationOfTheOtherSideClearsBothFlags) {
  sessionInService(true);
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), true);
  // The event names the remote side although the local one is sharing, and the local flag must go
  // as well. The lines below do the same with the roles exchanged.
  manager_->floorEvent(BfcpEventType::FLOOR_REVOKED, floorInfo(), false);
  EXPECT_FALSE(manager_->isLocalSharing());
  manager_->floorEvent(BfcpEventType::FLOOR_GRANTED, floorInfo(), false);
  manager_->floorEvent(BfcpEventType::FLOOR_DENIED, floorInfo(), true);
  EXPECT_FALSE(manager_->isRemoteSharing());
}

TEST_F(ManagerTest, StopForAnotherCallChangesNothing) {
  sessionInService(false);
  // The answer is true although nothing was stopped, so the result alone does not say that a
  // session ended.
  EXPECT_TRUE(manager_->stopBfcpSession(kCall + 1));
  EXPECT_TRUE(manager_->isInService());
  EXPECT_TRUE(manager_->transactionHandler().isStarted());
  EXPECT_EQ(Events{"negotiated 7 true"}, observer_.events());
}

TEST_F(ManagerTest, StopWhileSharingReleasesTheFloorThenReports) {
  participantSharing();
  termination_->clear();
  EXPECT_TRUE(manager_->stopBfcpSession(kCall));
  // The media stops, the peer is told by a release with the id from the grant, and the observer
  // hears of the released share before the end of the session.
  EXPECT_EQ(Events{"txStop 7 11"}, termination_->calls());
  EXPECT_EQ(2, expectFromManager(BFCP_FLOOR_RELEASE).floorRequestId);
  EXPECT_FALSE(manager_->transactionHandler().isStarted());
  EXPECT_FALSE(manager_->isInService());
  EXPECT_EQ((Events{"negotiated 7 true", "evShareGranted 7 local", "evShareReleased 7 local",
                    "negotiated 7 false"}),
            observer_.events());
  // After the stop there is no session in service, so a new share is refused again.
  EXPECT_FALSE(manager_->startShare());
}

TEST_F(ManagerTest, ServerStopWhileSharingSendsReleasedFloorStatus) {
  sessionInService(true);
  ASSERT_TRUE(manager_->startShare());
  // A server has no one to ask, so it announces its own floor in a FloorStatus and not in a
  // request. The peer's acknowledgement is sent before the test waits for the share event.
  expectFromManager(BFCP_FLOOR_STATUS);
  peer_.send(message(BFCP_FLOOR_STATUS_ACK, kConf, 0, kUser));
  ASSERT_TRUE(observer_.waitFor(2));
  EXPECT_EQ("evShareGranted 7 local", observer_.events().back());
  EXPECT_TRUE(manager_->stopBfcpSession(kCall));
  ECC_BFCPMSG status = expectFromManager(BFCP_FLOOR_STATUS);
  // At the stop, the same kind of message tells the peer that the floor is free, where a
  // participant would send a FloorRelease.
  EXPECT_EQ(BFCP_RELEASED, status.requestStatus);
  EXPECT_EQ((Events{"negotiated 7 true", "evShareGranted 7 local", "evShareReleased 7 local",
                    "negotiated 7 false"}),
            observer_.events());
}

TEST_F(ManagerTest, ServerRevokesTheFarEndBeforeGrantingItself) {
  sessionInService(true);
  // The far end gets the floor first, so that the server's own share has something to revoke.
  peer_.send(message(BFCP_FLOOR_REQUEST, kConf, 1, kUser, kFloor));
  EXPECT_EQ(2, expectFromManager(BFCP_FLOOR_REQUEST_STATUS).floorRequestId);
  ASSERT_TRUE(observer_.waitFor(2));
  EXPECT_EQ("evShareGranted 7 remote", observer_.events().back());
  peer_.send(message(BFCP_NEW_FLOOR_REQ_STATUS_ACK, kConf, 1, kUser));

  ASSERT_TRUE(manager_->startShare());
  // The revocation reaches the peer before the server's own grant, and the observer sees the
  // remote share end first. The peer acknowledges it, then the grant follows in a FloorStatus.
  ECC_BFCPMSG revoke = expectFromManager(BFCP_FLOOR_REQUEST_STATUS);
  EXPECT_EQ(BFCP_REVOKED, revoke.requestStatus);
  ASSERT_TRUE(observer_.waitFor(3));
  EXPECT_EQ("evShareReleased 7 remote", observer_.events().back());
  peer_.send(message(BFCP_NEW_FLOOR_REQ_STATUS_ACK, kConf, 0, kUser));
  EXPECT_EQ(BFCP_GRANTED, expectFromManager(BFCP_FLOOR_STATUS).requestStatus);
  peer_.send(message(BFCP_NEW_FLOOR_STATUS_ACK, kConf, 0, kUser));
  ASSERT_TRUE(observer_.waitFor(4));
  EXPECT_EQ("evShareGranted 7 local", observer_.events().back());
  // The termination sees the same order: receive is stopped before transmit starts, so the two
  // directions do not run together.
  EXPECT_EQ((Events{"rxStart 7 12", "rxStop 7 12", "txStart 7 11 10.0.0.2:6000"}),
            termination_->calls());
}

TEST_F(ManagerTest, RestartIsRefusedAfterAHelloTimeOutUntilStopped) {
  LogCapture log({"nuv.ecc.bfcp"});
  prepareCall(false);
  ASSERT_TRUE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));
  expectFromManager(BFCP_HELLO);
  // The peer never answers the Hello, and 150 ticks are enough for the manager to give up and
  // report a failed negotiation. With injected ticks this takes no real waiting time.
  for (int i = 0; i < 150; ++i) tick();
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ(Events{"negotiated 7 false"}, observer_.events());
  // After the time-out the session is out of service but still counts as started, so a new start
  // is refused. Only a stop clears this state, and it succeeds even though nothing is in service.
  EXPECT_FALSE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));
  EXPECT_TRUE(log.contains("Already started"));
  EXPECT_TRUE(manager_->stopBfcpSession(kCall));
  EXPECT_TRUE(log.contains("BfcpTransactionHandler not in service, stopping anyway"));
  EXPECT_TRUE(manager_->startBfcpSession(kCall, false, "127.0.0.1", peer_.port()));
}

TEST_F(ManagerTest, OutOfServiceStopsTheMediaOfTheSharingSide) {
  participantSharing();
  termination_->clear();
  // The conference matches but the user does not, and both have to match before the session is
  // taken down.
  manager_->outOfService(BfcpErrorType::BFCP_TIMEOUT, kConf, kUser + 1);  // another user: ignored
  EXPECT_TRUE(manager_->isInService());
  manager_->outOfService(BfcpErrorType::BFCP_TIMEOUT, kConf, kUser);
  EXPECT_EQ(Events{"txStop 7 11"}, termination_->calls());
  EXPECT_FALSE(manager_->isInService());
  EXPECT_FALSE(manager_->isLocalSharing());
  EXPECT_EQ("negotiated 7 false", observer_.events().back());
}

TEST_F(ManagerTest, MetaDataObserverFollowsTransmit) {
  MetaDataRecorder metadata;
  manager_->setMetaDataStreamObserver(&metadata);
  manager_->setFlowgridClientName("Soft client model 1");
  manager_->setFlowgridClientVersion("1.0");
  participantSharing();
  manager_->stopPresentationTx();
  // The recorder is a local that ends before the fixture's manager, so its pointer is taken out of
  // the manager in time.
  manager_->setMetaDataStreamObserver(nullptr);
  std::lock_guard<std::mutex> hold(metadata.mutex);
  ASSERT_EQ(2u, metadata.calls.size());
  // The local port is chosen by the system and cannot be known in advance. The text before it is
  // checked at position 0 and the text after it by a search.
  EXPECT_EQ(0u, metadata.calls[0].find("send 11 127.0.0.1:"));
  EXPECT_NE(std::string::npos,
            metadata.calls[0].find(" 10.0.0.2:6000 UDP 2 Soft client model 1 1.0"));
  EXPECT_EQ("stop 11", metadata.calls[1]);
}

TEST_F(ManagerTest, ReleasingTheSocketOfARunningSessionStopsItFirst) {
  sessionInService(false);
  // Releasing the socket also ends the session that uses it, so the caller does not have to stop
  // it first. The observer is told as in an ordinary stop.
  EXPECT_TRUE(manager_->release(kCall));
  EXPECT_FALSE(manager_->transactionHandler().isStarted());
  EXPECT_EQ("negotiated 7 false", observer_.events().back());
  EXPECT_FALSE(manager_->release(kCall));
}

TEST_F(ManagerTest, DestroyingARunningManagerStopsItsSession) {
  participantSharing();
  // The observer is removed first, so that nothing is reported to it while the manager goes down
  // with a share still active.
  manager_->removeObserver(&observer_);
  manager_.reset();  // must neither hang nor touch freed memory
  SUCCEED();
}

TEST_F(ManagerTest, CallRecords) {
  LogCapture log({"nuv.ecc.bfcp"});
  BfcpCallInfo info;
  EXPECT_FALSE(manager_->getBfcpCallInfo(kCall, info));
  EXPECT_TRUE(log.contains("Cannot find Bfcp Call info for call 7", NUVLogLevel_Warning));
  // Setters on an unknown call only log an error. They must not create a record, which the
  // repeated lookup further down confirms.
  manager_->setConfId(kCall, 9);
  manager_->setFloorId(kCall, 9);
  manager_->setUserId(kCall, 9);
  manager_->setPresentationMlineValid(kCall, true);
  manager_->setBfcpServer(kCall, true);
  for (const char* line : {"ConfId cannot be set, call not found",
                           "FloorId cannot be set, call not found",
                           "UserId cannot be set, call not found",
                           "presentationMlineValid cannot be set, call not found"})
    EXPECT_TRUE(log.contains(line, NUVLogLevel_Error)) << line;
  EXPECT_FALSE(manager_->getBfcpCallInfo(kCall, info));

  EXPECT_TRUE(manager_->addBfcpCall(callInfo(false)));
  manager_->setConfId(kCall, 1000);
  manager_->setFloorId(kCall, 4);
  manager_->setUserId(kCall, 8);
  manager_->setPresentationMlineValid(kCall, false);
  manager_->setBfcpServer(kCall, true);
  ASSERT_TRUE(manager_->getBfcpCallInfo(kCall, info));
  std::ostringstream text;
  text << info;
  EXPECT_EQ("Server = 1, CallHandle = 7, FloorId = 4, ConfId = 1000, UserId = 8", text.str());
  EXPECT_FALSE(info.presentationMlineValid);
  // The logged record shows the state right after this one setter: the conference id is new, while
  // floor, user and role still have their old values.
  EXPECT_TRUE(log.contains("confId set, BfcpCallInfo now Server = 0, CallHandle = 7, FloorId = 2, "
                           "ConfId = 1000, UserId = 3"));

  // Adding the same call again replaces the whole record, so the conference id set to 1000 returns
  // to 5.
  EXPECT_TRUE(manager_->addBfcpCall(callInfo(false)));  // replaces
  ASSERT_TRUE(manager_->getBfcpCallInfo(kCall, info));
  EXPECT_EQ(kConf, info.confId);
  EXPECT_TRUE(manager_->removeBfcpCall(kCall));
  // Removing a record that is already gone answers true as well, so callers may repeat it.
  EXPECT_TRUE(manager_->removeBfcpCall(kCall));
  EXPECT_FALSE(manager_->getBfcpCallInfo(kCall, info));
}

// The generators are process-wide; each check runs in a fresh process.
TEST(BfcpManagerIds, GeneratorsStartAt1AndWrapTo0) {
  // In this style the child process runs the program anew up to this statement, so its counters
  // start fresh whatever other tests have used in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child takes ids 1 and 2, runs on to 65535, and then expects 0 and 1: the ids wrap at 16
  // bits and do not skip 0. The user and floor ids starting at 1 while the conference id goes on
  // to 2 shows separate counters. The exit code carries the result back to the parent.
  EXPECT_EXIT(
      {
        bool ok = BfcpManager::generateConfId() == 1 && BfcpManager::generateUserId() == 1 &&
                  BfcpManager::generateFloorId() == 1 && BfcpManager::generateConfId() == 2;
        for (int i = 3; i <= 65535; ++i) ok = ok && BfcpManager::generateConfId() == i;
        ok = ok && BfcpManager::generateConfId() == 0 && BfcpManager::generateConfId() == 1;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BfcpManagerCreate, ManagerWithoutTerminationStillNegotiates) {
  // Without a termination there is no one to start or stop media, so the calls below only have to
  // return without touching the null pointer.
  auto manager = BfcpManager::create(nullptr);
  ASSERT_TRUE(manager);
  auto tx = std::make_shared<PresentationTxParameters>();
  manager->setPresentationTxParameters(tx);
  manager->startPresentationTx(tx);  // logged, nothing else
  manager->stopPresentationTx();
  SUCCEED();
}

}  // namespace
