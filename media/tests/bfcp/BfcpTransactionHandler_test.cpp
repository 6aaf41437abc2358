#include "media/src/bfcp/BfcpTransactionHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "callcontrol/src/utilities/socket/UdpSocketHelperImpl.h"
#include "callcontrol/tests/fakes/LogCapture.h"
#include "media/tests/bfcp/fakes/BfcpBytes.h"
#include "media/tests/bfcp/fakes/ClosableUdpSocket.h"
#include "media/tests/bfcp/fakes/PeerSocket.h"
#include "media/tests/bfcp/fakes/RecordingProviderObserver.h"
#include "media/tests/bfcp/fakes/Wait.h"

namespace {

using namespace nuv::ecc;
using bfcptest::message;
using bfcptest::waitUntil;

// The expected report strings spell these values out: "inService 5 3" is conference 5, user 3, and
// "floor 2 conf 5" is kFloor and kConf. Changing a constant means changing those literals too.
constexpr uint32_t kConf = 5;
constexpr uint16_t kUser = 3;
constexpr uint16_t kFloor = 2;

// The handler against a socket in the test, ticks injected one at a time.
class HandlerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, which open() hands back in localPort_; the peer can
  // be aimed at it only afterwards. The observer outlives each handler, so it is cleared here for
  // tests that run SetUp() once per case.
  void SetUp() override {
    BfcpSettings settings;
    settings.tickMs = 0;
    ASSERT_TRUE(local_.open("127.0.0.1", 0, localPort_));
    peer_.target(localPort_);
    observer_.clear();
    handler_.reset(new BfcpTransactionHandler(settings));
    handler_->addObserver(&observer_, "test");
  }
  // Detaches the observer before the handler goes away. Tests that loop over cases call this and
  // SetUp() themselves to get a fresh handler with fresh counters, and gtest then calls it once
  // more for the last handler.
  void TearDown() override {
    handler_->removeObserver(&observer_, "test");
    handler_.reset();
  }

  // The peer's port is fixed here as the only remote end, which is why a message from another
  // socket counts as foreign. A failed ASSERT in this helper returns from the helper alone, not
  // from the calling test.
  void start(bool server) {
    ASSERT_TRUE(handler_->start(server, &local_, "127.0.0.1", peer_.port(), kConf, kUser));
  }

  // One tick, processed before it returns.
  void tick() {
    // The count has to be read before the tick is injected. Read afterwards, it might already
    // include this tick, and the wait for a larger value would never be met.
    const uint64_t before = handler_->getCounters().ticks;
    handler_->onTimerExpired();
    ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().ticks > before; }));
  }

  // Ticks `count` times; returns the ticks (counted from 1) on which the outstanding request
  // was sent again.
  std::vector<int> ticksThatSent(int count) {
    // Detects a resend by comparing the retransmission counter around each tick, so the resent
    // datagrams stay unread at the peer. A test that wants to see them must still receive them.
    std::vector<int> sent;
    for (int i = 1; i <= count; ++i) {
      const uint64_t before = handler_->getCounters().retransmissions;
      tick();
      if (handler_->getCounters().retransmissions != before) sent.push_back(i);
    }
    return sent;
  }

  // The peer's message arrives and is acted on (its reports, if any, are in).
  void peerSends(const ECC_BFCPMSG& m) { peer_.send(m); }

  // Takes the next message the handler sent and checks its primitive without ending the test,
  // because ASSERT macros need a void function. The first octet is kept for tests that check it;
  // when nothing arrives, lastFirstOctet_ keeps its earlier value.
  ECC_BFCPMSG expectFromHandler(BFCP_PRIMITIVE primitive) {
    std::vector<uint8_t> raw;
    ECC_BFCPMSG m = peer_.receiveMessage(&raw);
    EXPECT_EQ(primitive, m.primitive) << bfcptest::hex(raw);
    if (!raw.empty()) lastFirstOctet_ = raw[0];
    return m;
  }

  // Establishes a server session: the peer's Hello is answered and reported.
  void helloFromPeer() {
    // Leaves exactly one report, the inService one, in the observer. Server tests that call this
    // therefore count their own reports from 2.
    peerSends(message(BFCP_HELLO, kConf, 0, kUser));
    expectFromHandler(BFCP_HELLO_ACK);
    ASSERT_TRUE(observer_.waitFor(1));
  }

  UdpSocketHelperImpl local_;
  unsigned short localPort_ = 0;
  bfcptest::PeerSocket peer_;
  bfcptest::RecordingProviderObserver observer_;
  // Holds pointers to observer_ and is given &local_ in start(), so it is declared after both and
  // would be destroyed before them.
  std::unique_ptr<BfcpTransactionHandler> handler_;
  uint8_t lastFirstOctet_ = 0;
};

TEST_F(HandlerTest, ParticipantHelloAnsweredGoesInService) {
  start(false);
  ASSERT_TRUE(handler_->sendHello(kConf, kUser));
  ECC_BFCPMSG hello = expectFromHandler(BFCP_HELLO);
  EXPECT_EQ(0x20, lastFirstOctet_);
  EXPECT_EQ(0, hello.transactionId);  // transaction ids restart at 0 with every start
  // The trailing true is passed in the messages the peer sends to a participant; tests with the
  // handler as server leave it out.
  peerSends(message(BFCP_HELLO_ACK, kConf, 0, kUser, 0, 0, 0, true));
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"inService 5 3"}, observer_.events());
}

TEST_F(HandlerTest, FloorRequestResentAtTicks5_15_35_75AndFailsAt155) {
  start(false);
  ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
  const uint16_t transactionId = expectFromHandler(BFCP_FLOOR_REQUEST).transactionId;
  // The gaps double: 5, 10, 20 and 40 ticks lead to resends at 5, 15, 35 and 75, and a last gap of
  // 80 ends at 155. Stopping at 154 shows that no report comes before the final tick.
  EXPECT_EQ((std::vector<int>{5, 15, 35, 75}), ticksThatSent(154));
  EXPECT_TRUE(observer_.events().empty());
  tick();
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"outOfService BFCP_TIMEOUT 5 3"}, observer_.events());
  // The original was read above, so the peer's socket still holds the four resends. Each must
  // repeat the transaction id of the original, as a resend is not a new transaction.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(transactionId, expectFromHandler(BFCP_FLOOR_REQUEST).transactionId);
  }
  EXPECT_EQ(4u, handler_->getCounters().retransmissions);
  EXPECT_EQ(1u, handler_->getCounters().timeouts);
  EXPECT_TRUE(ticksThatSent(200).empty());  // nothing outstanding any more
}

TEST_F(HandlerTest, HelloResentEvery5TicksAndFailsAt150) {
  start(false);
  ASSERT_TRUE(handler_->sendHello(kConf, kUser));
  expectFromHandler(BFCP_HELLO);
  std::vector<int> expected;
  // Unlike a FloorRequest, a Hello keeps a constant gap of 5 ticks. That makes 29 resends, at 5,
  // 10 and so on up to 145, and at tick 150 the handler gives up instead of sending a thirtieth.
  for (int t = 5; t < 150; t += 5) expected.push_back(t);
  EXPECT_EQ(expected, ticksThatSent(149));
  EXPECT_TRUE(observer_.events().empty());
  tick();
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"outOfService BFCP_TIMEOUT 5 3"}, observer_.events());
}

TEST_F(HandlerTest, ReleaseWaitsForTheRequestQueuedBeforeIt) {
  start(false);
  ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
  ASSERT_TRUE(handler_->sendFloorRelease(kConf, kUser, kFloor));
  ECC_BFCPMSG request = expectFromHandler(BFCP_FLOOR_REQUEST);
  // Gives the loop a full pass in which it could have sent the release too early; the single
  // datagram counted is the request.
  tick();
  EXPECT_EQ(1u, handler_->getCounters().datagramsSent);  // the release still waits

  peerSends(message(BFCP_FLOOR_REQUEST_STATUS, kConf, request.transactionId, kUser, kFloor, 7,
                    BFCP_GRANTED, true));
  // The order matters: the acknowledgement of the status goes out first, and only then the queued
  // release, under the next transaction id.
  expectFromHandler(BFCP_FLOOR_REQ_STATUS_ACK);
  ECC_BFCPMSG release = expectFromHandler(BFCP_FLOOR_RELEASE);
  EXPECT_EQ(request.transactionId + 1, release.transactionId);
  EXPECT_EQ(7, release.floorRequestId);  // queued before the grant, sent with its id
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"FLOOR_GRANTED local floor 2 conf 5"}, observer_.events());
}

// Releasing a granted request, or cancelling a pending or accepted one, names its id.
TEST_F(HandlerTest, ReleaseCarriesTheFloorRequestIdOfTheServersAnswer) {
  // Each status gets a new handler and a cleared observer, so waitFor(1) can be met only by the
  // report of this pass. The release must carry id 7 in all three cases, so the handler keeps the
  // id even when the floor is not yet granted.
  for (BFCP_REQUEST_STATUS_VALUES status : {BFCP_GRANTED, BFCP_PENDING, BFCP_ACCEPTED}) {
    SCOPED_TRACE(BfcpUtils::getRequestStatusAsString(status));
    TearDown();
    SetUp();
    start(false);
    ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
    ECC_BFCPMSG request = expectFromHandler(BFCP_FLOOR_REQUEST);
    peerSends(message(BFCP_FLOOR_REQUEST_STATUS, kConf, request.transactionId, kUser, kFloor, 7,
                      status, true));
    expectFromHandler(BFCP_FLOOR_REQ_STATUS_ACK);
    ASSERT_TRUE(observer_.waitFor(1));
    ASSERT_TRUE(handler_->sendFloorRelease(kConf, kUser, kFloor));
    ECC_BFCPMSG release = expectFromHandler(BFCP_FLOOR_RELEASE);
    EXPECT_EQ(7, release.floorRequestId);
    EXPECT_EQ(kFloor, release.floorIds[0]);
  }
}

TEST_F(HandlerTest, ServerGivesFloorRequestIds2Then4AndKeepsThemOnRetransmission) {
  start(true);
  helloFromPeer();
  // One request from the peer and the floor request id the server must answer it with.
  struct Step {
    uint16_t transactionId;
    uint16_t expectedFloorRequestId;
  };
  // The id is twice the transaction id: 1 gives 2 and 2 gives 4. The repeated first step stands
  // for a resent request, which must get id 2 again and not a new one, though it is granted and
  // reported a second time.
  const Step steps[] = {{1, 2}, {1, 2}, {2, 4}};
  size_t reports = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.transactionId);
    peerSends(message(BFCP_FLOOR_REQUEST, kConf, s.transactionId, kUser, kFloor));
    ECC_BFCPMSG status = expectFromHandler(BFCP_FLOOR_REQUEST_STATUS);
    // A server's first octet is 0x30 here, where the participant tests expect 0x20.
    EXPECT_EQ(0x30, lastFirstOctet_);
    EXPECT_EQ(s.transactionId, status.transactionId);
    EXPECT_EQ(s.expectedFloorRequestId, status.floorRequestId);
    EXPECT_EQ(BFCP_GRANTED, status.requestStatus);
    EXPECT_EQ(kFloor, status.floorIds[0]);
    ASSERT_TRUE(observer_.waitFor(++reports));
    EXPECT_EQ("FLOOR_GRANTED remote floor 2 conf 5", observer_.events().back());
    peerSends(message(BFCP_NEW_FLOOR_REQ_STATUS_ACK, kConf, s.transactionId, kUser));
  }
}

TEST_F(HandlerTest, FirstFloorRequestWithTransactionId0GetsFloorRequestId0) {
  start(true);
  helloFromPeer();
  // Follows the same doubling: transaction id 0 gives floor request id 0, so 0 is an id that can
  // really occur and cannot serve as a mark for "no request".
  peerSends(message(BFCP_FLOOR_REQUEST, kConf, 0, kUser, kFloor));
  EXPECT_EQ(0, expectFromHandler(BFCP_FLOOR_REQUEST_STATUS).floorRequestId);
}

TEST_F(HandlerTest, SelfGrantIsReportedOnlyWhenAcknowledged) {
  // Both acknowledgement primitives must complete the grant, so the whole exchange runs once with
  // each.
  for (BFCP_PRIMITIVE ack : {BFCP_NEW_FLOOR_STATUS_ACK, BFCP_FLOOR_STATUS_ACK}) {
    SCOPED_TRACE(ack);
    TearDown();
    SetUp();
    start(true);
    helloFromPeer();
    ASSERT_TRUE(handler_->sendFloorStatus(kConf, kUser, kFloor, BfcpEventType::FLOOR_GRANTED, false));
    ECC_BFCPMSG status = expectFromHandler(BFCP_FLOOR_STATUS);
    EXPECT_EQ(BFCP_GRANTED, status.requestStatus);
    EXPECT_EQ(0, status.transactionId);
    // A pass of the loop with the grant sent but not acknowledged; the one report present is still
    // the inService from the Hello.
    tick();
    EXPECT_EQ(1u, observer_.events().size());
    peerSends(message(ack, kConf, 0, kUser));
    ASSERT_TRUE(observer_.waitFor(2));
    // The grant was sent for floor 2, yet the report says floor 0: it is raised by the
    // acknowledgement, which the peer builds without a floor.
    EXPECT_EQ("FLOOR_GRANTED local floor 0 conf 5", observer_.events().back());
  }
}

TEST_F(HandlerTest, UnacknowledgedSelfGrantTimesOut) {
  start(true);
  helloFromPeer();
  ASSERT_TRUE(handler_->sendFloorStatus(kConf, kUser, kFloor, BfcpEventType::FLOOR_GRANTED, false));
  expectFromHandler(BFCP_FLOOR_STATUS);
  // A FloorStatus gives up on the same tick as a FloorRequest, 155. The two reports expected below
  // also show that a grant nobody acknowledged is not reported as granted.
  ticksThatSent(155);
  ASSERT_TRUE(observer_.waitFor(2));
  EXPECT_EQ((std::vector<std::string>{"inService 5 3", "outOfService BFCP_TIMEOUT 5 3"}),
            observer_.events());
}

TEST_F(HandlerTest, GrantWithRevokeQueuesRevocationThenGrant) {
  start(true);
  helloFromPeer();
  // Puts the floor in the peer's hands first, with floor request id 2 from transaction id 1. The
  // acknowledgement then ends that transaction, so the revocation below does not have to queue
  // behind it.
  peerSends(message(BFCP_FLOOR_REQUEST, kConf, 1, kUser, kFloor));
  expectFromHandler(BFCP_FLOOR_REQUEST_STATUS);
  peerSends(message(BFCP_FLOOR_REQ_STATUS_ACK, kConf, 1, kUser));
  ASSERT_TRUE(observer_.waitFor(2));

  // The final true asks for the current holder to be revoked first. The handler then sends two
  // messages in turn: the revocation, and the grant only once the revocation is acknowledged.
  ASSERT_TRUE(handler_->sendFloorStatus(kConf, kUser, kFloor, BfcpEventType::FLOOR_GRANTED, true));
  ECC_BFCPMSG revoke = expectFromHandler(BFCP_FLOOR_REQUEST_STATUS);
  EXPECT_EQ(BFCP_REVOKED, revoke.requestStatus);
  EXPECT_EQ(2, revoke.floorRequestId);
  EXPECT_EQ(0, revoke.transactionId);
  // The revocation is reported before the peer has acknowledged it, while the handler's own grant,
  // further down, is reported only after its acknowledgement.
  ASSERT_TRUE(observer_.waitFor(3));
  EXPECT_EQ("FLOOR_REVOKED remote floor 2 conf 5", observer_.events().back());
  peerSends(message(BFCP_NEW_FLOOR_REQ_STATUS_ACK, kConf, 0, kUser));
  EXPECT_EQ(BFCP_GRANTED, expectFromHandler(BFCP_FLOOR_STATUS).requestStatus);
  peerSends(message(BFCP_NEW_FLOOR_STATUS_ACK, kConf, 0, kUser));
  ASSERT_TRUE(observer_.waitFor(4));
  EXPECT_EQ("FLOOR_GRANTED local floor 0 conf 5", observer_.events().back());
}

TEST_F(HandlerTest, ParticipantAcknowledgesWithThe9xNumbers) {
  start(false);
  // No request of ours is known, so floor request id 4 belongs to the far end and the grant is
  // reported as remote. A FloorRequestStatus with the same id is reported as local instead.
  peerSends(message(BFCP_FLOOR_STATUS, kConf, 0, kUser, kFloor, 4, BFCP_GRANTED, true));
  EXPECT_EQ(0, expectFromHandler(BFCP_FLOOR_STATUS_ACK).transactionId);
  EXPECT_EQ(0x20, lastFirstOctet_);
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ("FLOOR_GRANTED remote floor 2 conf 5", observer_.events().back());

  peerSends(message(BFCP_FLOOR_REQUEST_STATUS, kConf, 0, kUser, kFloor, 4, BFCP_REVOKED, true));
  expectFromHandler(BFCP_FLOOR_REQ_STATUS_ACK);
  ASSERT_TRUE(observer_.waitFor(2));
  EXPECT_EQ("FLOOR_REVOKED local floor 2 conf 5", observer_.events().back());

  // An Error draws no answer at all: the next thing the handler sends is the GoodbyeAck.
  peerSends(message(BFCP_ERROR, kConf, 0, kUser, 0, 0, 0, true, 4));
  // Transaction id 9 must come back in the GoodbyeAck. Reading that as the next message is what
  // proves the Error before it was left unanswered.
  peerSends(message(BFCP_GOODBYE, kConf, 9, kUser, 0, 0, 0, true));
  EXPECT_EQ(9, expectFromHandler(BFCP_GOODBYE_ACK).transactionId);
  EXPECT_EQ(1u, handler_->getCounters().errorsReceived);
}

// An Error is the answer of the request it names: the request fails at once and is not sent
// again.
TEST_F(HandlerTest, ErrorAnsweringTheOutstandingRequestFailsItAtOnce) {
  // A request and the single report expected when an Error answers it.
  struct Case {
    BFCP_PRIMITIVE request;
    const char* report;
  };
  // The report depends on what was asked. A refused FloorRequest is a denial, but a refused
  // release still counts as released and a refused Goodbye still ends the session, with
  // NO_BFCP_ERROR. Only the Hello reports BFCP_REFUSED.
  const Case cases[] = {{BFCP_FLOOR_REQUEST, "FLOOR_DENIED local floor 2 conf 5"},
                        {BFCP_FLOOR_RELEASE, "FLOOR_RELEASED local floor 2 conf 5"},
                        {BFCP_HELLO, "outOfService BFCP_REFUSED 5 3"},
                        {BFCP_GOODBYE, "outOfService NO_BFCP_ERROR 5 3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BfcpUtils::getPrimitiveAsString(c.request));
    TearDown();
    SetUp();
    start(false);
    switch (c.request) {
      case BFCP_FLOOR_REQUEST:
        ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
        break;
      case BFCP_FLOOR_RELEASE:
        ASSERT_TRUE(handler_->sendFloorRelease(kConf, kUser, kFloor));
        break;
      case BFCP_HELLO:
        ASSERT_TRUE(handler_->sendHello(kConf, kUser));
        break;
      default:
        ASSERT_TRUE(handler_->sendGoodbye(kConf, kUser));
        break;
    }
    const ECC_BFCPMSG request = expectFromHandler(c.request);
    peerSends(message(BFCP_ERROR, kConf, request.transactionId, kUser, 0, 0, 0, true, 5));
    ASSERT_TRUE(observer_.waitFor(1));
    EXPECT_EQ(std::vector<std::string>{c.report}, observer_.events());
    // 40 ticks would cover the FloorRequest resends at 5, 15 and 35 and eight Hello resends, so an
    // empty result means the transaction has really ended.
    EXPECT_TRUE(ticksThatSent(40).empty());
    EXPECT_EQ(1u, handler_->getCounters().datagramsSent);  // the request alone: no answer
  }
}

// An Error that names another transaction (an acknowledgement of ours the server does not
// know) leaves the outstanding request as it is.
TEST_F(HandlerTest, ErrorNamingAnotherTransactionLeavesTheRequestOutstanding) {
  start(false);
  ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
  const ECC_BFCPMSG request = expectFromHandler(BFCP_FLOOR_REQUEST);
  // Nothing else was sent, so the request's id plus 7 matches no transaction. The check is
  // stricter for an Error than for a HelloAck, which ends the outstanding transaction even under
  // another id.
  peerSends(message(BFCP_ERROR, kConf, request.transactionId + 7, kUser, 0, 0, 0, true, 3));
  ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().errorsReceived == 1; }));
  // The resend on tick 5 is the proof that the request is still outstanding and its schedule
  // undisturbed.
  EXPECT_EQ(std::vector<int>{5}, ticksThatSent(5));
  EXPECT_TRUE(observer_.events().empty());
}

// The server tells every participant the floor's state; the FloorStatus about our own request
// is ours, any other the far end's.
TEST_F(HandlerTest, FloorStatusAboutOurOwnRequestIsReportedAsOurs) {
  start(false);
  ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
  const ECC_BFCPMSG request = expectFromHandler(BFCP_FLOOR_REQUEST);
  peerSends(message(BFCP_FLOOR_REQUEST_STATUS, kConf, request.transactionId, kUser, kFloor, 7,
                    BFCP_GRANTED, true));
  expectFromHandler(BFCP_FLOOR_REQ_STATUS_ACK);
  // Id 7 was learned from the FloorRequestStatus above, so this status is ours and reported as
  // local; id 9 below matches nothing and is reported as remote, although floor, user and status
  // are the same.
  peerSends(message(BFCP_FLOOR_STATUS, kConf, 0, kUser, kFloor, 7, BFCP_GRANTED, true));
  expectFromHandler(BFCP_FLOOR_STATUS_ACK);
  peerSends(message(BFCP_FLOOR_STATUS, kConf, 0, kUser, kFloor, 9, BFCP_GRANTED, true));
  expectFromHandler(BFCP_FLOOR_STATUS_ACK);
  ASSERT_TRUE(observer_.waitFor(3));
  EXPECT_EQ((std::vector<std::string>{"FLOOR_GRANTED local floor 2 conf 5",
                                      "FLOOR_GRANTED local floor 2 conf 5",
                                      "FLOOR_GRANTED remote floor 2 conf 5"}),
            observer_.events());
}

TEST_F(HandlerTest, ServerAcceptsBothNumberingsOfTheAcknowledgements) {
  for (BFCP_PRIMITIVE ack : {BFCP_NEW_FLOOR_REQ_STATUS_ACK, BFCP_FLOOR_REQ_STATUS_ACK}) {
    SCOPED_TRACE(ack);
    TearDown();
    SetUp();
    start(true);
    helloFromPeer();
    peerSends(message(BFCP_FLOOR_REQUEST, kConf, 1, kUser, kFloor));
    expectFromHandler(BFCP_FLOOR_REQUEST_STATUS);
    // Carries transaction id 1, that of the request whose status it acknowledges. The release that
    // follows names floor request id 2, which the server gave for that transaction.
    peerSends(message(ack, kConf, 1, kUser));
    // The transaction ended: a new request is answered at once.
    peerSends(message(BFCP_FLOOR_RELEASE, kConf, 2, kUser, kFloor, 2));
    EXPECT_EQ(BFCP_RELEASED, expectFromHandler(BFCP_FLOOR_REQUEST_STATUS).requestStatus);
  }
}

TEST_F(HandlerTest, ParticipantAnswersHelloWithoutGoingInService) {
  start(false);
  peerSends(message(BFCP_HELLO, kConf, 0, kUser, 0, 0, 0, true));
  expectFromHandler(BFCP_HELLO_ACK);
  // The HelloAck is already out, so one more pass of the loop gives a wrong inService report the
  // time to appear.
  tick();
  EXPECT_TRUE(observer_.events().empty());
}

TEST_F(HandlerTest, AnswerWithAnotherTransactionIdStillEndsTheTransaction) {
  start(false);
  ASSERT_TRUE(handler_->sendHello(kConf, kUser));
  expectFromHandler(BFCP_HELLO);
  peerSends(message(BFCP_HELLO_ACK, kConf, 77, kUser, 0, 0, 0, true));
  ASSERT_TRUE(observer_.waitFor(1));
  // The report comes before the transaction ends.
  ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().transactionIdMismatches == 1; }));
  // An outstanding Hello would have been resent at ticks 5 and 10.
  EXPECT_TRUE(ticksThatSent(10).empty());  // no retransmission: the transaction ended

  // With nothing outstanding an answer changes nothing but its report.
  peerSends(message(BFCP_HELLO_ACK, kConf, 78, kUser, 0, 0, 0, true));
  // The second HelloAck is still reported, but the mismatch count stays at 1, because an id can
  // only mismatch while a request is outstanding.
  ASSERT_TRUE(observer_.waitFor(2));
  tick();  // the loop has finished with the answer
  EXPECT_EQ(1u, handler_->getCounters().transactionIdMismatches);
}

TEST_F(HandlerTest, ForeignConferenceOrUserIsDroppedAndCounted) {
  // One message that must be dropped, and the role of the handler that receives it.
  struct Case {
    const char* name;
    bool server;
    ECC_BFCPMSG message;
  };
  // A server checks only the conference and a participant checks the user as well. There is no
  // server case with another user, because a server accepts that.
  const Case cases[] = {
      {"ServerOtherConference", true, message(BFCP_FLOOR_REQUEST, kConf + 1, 1, kUser, kFloor)},
      {"ParticipantOtherConference", false,
       message(BFCP_FLOOR_STATUS, kConf + 1, 0, kUser, kFloor, 2, BFCP_GRANTED, true)},
      {"ParticipantOtherUser", false,
       message(BFCP_FLOOR_STATUS, kConf, 0, kUser + 1, kFloor, 2, BFCP_GRANTED, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    LogCapture log({"nuv.ecc.bfcp"});
    start(c.server);
    peerSends(c.message);
    ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().droppedForeignConference == 1; }));
    // A pass after the drop was counted, so that an answer or report sent by mistake would show in
    // the checks below.
    tick();
    EXPECT_EQ(0u, handler_->getCounters().datagramsSent);
    EXPECT_TRUE(observer_.events().empty());
    EXPECT_TRUE(log.contains("processMessage - dropped", NUVLogLevel_Warning));
  }
}

TEST_F(HandlerTest, ServerAcceptsAnotherUserOfItsConference) {
  start(true);
  // User 3 + 9 = 12 is not the user given to start(). The server takes it on, and the report names
  // the user from the message.
  peerSends(message(BFCP_HELLO, kConf, 0, kUser + 9));
  expectFromHandler(BFCP_HELLO_ACK);
  ASSERT_TRUE(observer_.waitFor(1));
  EXPECT_EQ("inService 5 12", observer_.events().back());
}

TEST_F(HandlerTest, DatagramsFromElsewhereMalformedOrEmptyAreDropped) {
  start(true);
  // A second socket has its own port, so its well-formed Hello fails on the source alone. Each
  // datagram is waited for by its own counter before the next is sent, which ties every drop to
  // its reason.
  bfcptest::PeerSocket stranger;
  stranger.target(localPort_);
  stranger.send(message(BFCP_HELLO, kConf, 0, kUser));
  ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().droppedForeignSource == 1; }));
  peer_.send(bfcptest::bytes("20 13 00 00 00 00 00 05 00 00 00 03"));  // primitive 19
  ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().droppedMalformed == 1; }));
  peer_.send(std::vector<uint8_t>());
  ASSERT_TRUE(waitUntil([&] { return handler_->getCounters().droppedEmpty == 1; }));
  EXPECT_TRUE(observer_.events().empty());
  EXPECT_EQ(0u, handler_->getCounters().datagramsSent);
  // Still serving.
  helloFromPeer();
}

TEST_F(HandlerTest, OnlyTheFirstMessageOfADatagramIsActedOn) {
  start(true);
  std::vector<uint8_t> two = bfcptest::toVector(bfcptest::encoded(message(BFCP_HELLO, kConf, 0, kUser)));
  const std::vector<uint8_t> second =
      bfcptest::toVector(bfcptest::encoded(message(BFCP_FLOOR_REQUEST, kConf, 1, kUser, kFloor)));
  // Both messages are valid on their own. Had the second been acted on, a FloorRequestStatus would
  // have followed the HelloAck and the count below would be 2.
  two.insert(two.end(), second.begin(), second.end());
  peer_.send(two);
  expectFromHandler(BFCP_HELLO_ACK);
  tick();
  EXPECT_EQ(1u, handler_->getCounters().datagramsSent);
}

TEST_F(HandlerTest, StartAndStopRefusals) {
  LogCapture log({"nuv.ecc.bfcp"});
  handler_->stop();
  EXPECT_TRUE(log.contains("Not running", NUVLogLevel_Error));
  EXPECT_FALSE(handler_->sendHello(kConf, kUser));
  EXPECT_TRUE(log.contains("Transaction handler not running", NUVLogLevel_Error));
  // A start refused for its arguments must leave the handler stopped, so that the valid start
  // further down can still succeed.
  EXPECT_FALSE(handler_->start(false, nullptr, "127.0.0.1", 1, kConf, kUser));
  EXPECT_TRUE(log.contains("udpSocketHelper is NULL", NUVLogLevel_Error));
  // Names under .invalid are reserved and never resolve, so this start fails on the peer's
  // address.
  EXPECT_FALSE(handler_->start(false, &local_, "peer.invalid", 1, kConf, kUser));
  EXPECT_FALSE(handler_->isStarted());
  start(false);
  // The running session is kept when a second start is refused; the handler is still there for
  // stop() to end.
  EXPECT_FALSE(handler_->start(false, &local_, "127.0.0.1", 1, kConf, kUser));
  EXPECT_TRUE(log.contains("Already started", NUVLogLevel_Error));
  handler_->stop();
  EXPECT_FALSE(handler_->isStarted());
  EXPECT_FALSE(handler_->sendFloorStatus(kConf, kUser, kFloor, BfcpEventType::FLOOR_GRANTED, false));
}

TEST_F(HandlerTest, RestartBeginsAgainAtTransactionId0) {
  start(false);
  ASSERT_TRUE(handler_->sendHello(kConf, kUser));
  EXPECT_EQ(0, expectFromHandler(BFCP_HELLO).transactionId);
  // Stops with the Hello unanswered. After the restart the FloorRequest goes out at once with id
  // 0, so neither the old transaction nor its numbering survives a stop.
  handler_->stop();
  start(false);
  ASSERT_TRUE(handler_->sendFloorRequest(kConf, kUser, kFloor));
  EXPECT_EQ(0, expectFromHandler(BFCP_FLOOR_REQUEST).transactionId);
}

TEST_F(HandlerTest, ValidTransactionsByRole) {
  start(false);
  // For a participant, a FloorStatus is valid only with transaction id 0, the id of a message the
  // server sends unasked. A HelloAck is valid only while a Hello with its id is outstanding.
  EXPECT_TRUE(handler_->isValidTransaction(message(BFCP_FLOOR_STATUS, kConf, 0, kUser)));
  EXPECT_FALSE(handler_->isValidTransaction(message(BFCP_FLOOR_STATUS, kConf, 3, kUser)));
  EXPECT_FALSE(handler_->isValidTransaction(message(BFCP_HELLO_ACK, kConf, 0, kUser)));  // none outstanding
  ASSERT_TRUE(handler_->sendHello(kConf, kUser));
  expectFromHandler(BFCP_HELLO);
  EXPECT_TRUE(handler_->isValidTransaction(message(BFCP_HELLO_ACK, kConf, 0, kUser)));
  EXPECT_FALSE(handler_->isValidTransaction(message(BFCP_FLOOR_REQUEST, kConf, 0, kUser)));
  handler_->stop();
  // The same handler takes the other role after a stop. As a server it accepts a FloorRequest with
  // id 4 and a FloorRequestStatus acknowledgement even with nothing outstanding, but not a
  // FloorStatus acknowledgement or a HelloAck.
  start(true);
  EXPECT_TRUE(handler_->isValidTransaction(message(BFCP_FLOOR_REQUEST, kConf, 4, kUser)));
  EXPECT_TRUE(handler_->isValidTransaction(message(BFCP_FLOOR_REQ_STATUS_ACK, kConf, 4, kUser)));
  EXPECT_FALSE(handler_->isValidTransaction(message(BFCP_FLOOR_STATUS_ACK, kConf, 0, kUser)));
  EXPECT_FALSE(handler_->isValidTransaction(message(BFCP_HELLO_ACK, kConf, 0, kUser)));
}

TEST(BfcpTransactionHandlerSocket, HardSocketFailureEndsTheLoopAndRefusesSends) {
  BfcpSettings settings;
  settings.tickMs = 0;
  BfcpTransactionHandler handler(settings);
  bfcptest::RecordingProviderObserver observer;
  handler.addObserver(&observer, "test");
  bfcptest::ClosableUdpSocket socket;
  unsigned short port = 0;
  ASSERT_TRUE(socket.open("127.0.0.1", 0, port));
  bfcptest::PeerSocket peer;
  ASSERT_TRUE(handler.start(false, &socket, "127.0.0.1", peer.port(), kConf, kUser));
  ASSERT_TRUE(handler.sendHello(kConf, kUser));
  // Receiving the Hello first makes sure the loop was up and sending before its socket is closed.
  std::vector<uint8_t> hello;
  ASSERT_TRUE(peer.receive(hello));

  socket.closeUnderneath();
  handler.onTimerExpired();  // wakes the loop if the closed descriptor does not
  ASSERT_TRUE(observer.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"outOfService NO_BFCP_SOCKET 5 3"}, observer.events());
  EXPECT_FALSE(handler.sendFloorRequest(kConf, kUser, kFloor));
  // The loop has ended and sends are refused, yet the handler counts as started until stop() is
  // called, so the owner must still stop it.
  EXPECT_TRUE(handler.isStarted());
  // The socket and observer are declared after the handler and so destroyed before it; the handler
  // has to be stopped and the observer removed while both still exist.
  handler.stop();
  EXPECT_FALSE(handler.isStarted());
  handler.removeObserver(&observer, "test");
}

TEST(BfcpTransactionHandlerTimer, RealTicksDriveRetransmission) {
  BfcpSettings settings;
  settings.tickMs = 5;  // the whole schedule compressed 40 times
  BfcpTransactionHandler handler(settings);
  bfcptest::RecordingProviderObserver observer;
  handler.addObserver(&observer, "test");
  UdpSocketHelperImpl socket;
  unsigned short port = 0;
  ASSERT_TRUE(socket.open("127.0.0.1", 0, port));
  bfcptest::PeerSocket peer;
  ASSERT_TRUE(handler.start(false, &socket, "127.0.0.1", peer.port(), kConf, kUser));
  ASSERT_TRUE(handler.sendFloorRequest(kConf, kUser, kFloor));
  // The timeout comes after 155 ticks of 5 ms, about 775 ms, with no tick injected by the test.
  ASSERT_TRUE(observer.waitFor(1));
  EXPECT_EQ(std::vector<std::string>{"outOfService BFCP_TIMEOUT 5 3"}, observer.events());
  // Five datagrams are the original request and its four resends, all held in the peer's socket
  // until they are read here.
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> datagram;
    EXPECT_TRUE(peer.receive(datagram)) << i;
  }
  handler.stop();
  handler.removeObserver(&observer, "test");
}

}  // namespace
