// Two managers in one process, one floor control server and one participant, talking over
// 127.0.0.1 with their real timer threads; then both sides pulled at from several threads at
// once (this is the test the ThreadSanitizer build watches).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "media/src/bfcp/BfcpManager.h"
#include "platform/testsupport/PeerProcess.h"
#include "media/tests/bfcp/fakes/RecordingManagerObserver.h"
#include "media/tests/bfcp/fakes/RecordingVideoTermination.h"
#include "media/tests/bfcp/fakes/Wait.h"

namespace {

using namespace nuv::ecc;
using bfcptest::waitUntil;

constexpr unsigned int kCall = 21;

struct Party {
  explicit Party(bool server) : server(server) {
    BfcpSettings settings;
    settings.tickMs = 10;
    settings.stopDrainMs = 50;
    termination = std::make_shared<bfcptest::RecordingVideoTermination>();
    manager = BfcpManager::create(termination, settings);
    manager->addObserver(&observer);
    BfcpCallInfo info;
    info.floorId = 2;
    info.confId = 40;
    info.userId = 6;
    info.server = server;
    info.presentationMlineValid = true;
    info.callHandle = kCall;
    manager->addBfcpCall(info);
    auto tx = std::make_shared<PresentationTxParameters>();
    tx->callId = kCall;
    tx->streamId = server ? 31 : 41;
    tx->remoteAddress = "127.0.0.1";
    tx->remotePort = 7000;
    manager->setPresentationTxParameters(tx);
    auto rx = std::make_shared<PresentationRxParameters>();
    rx->callId = kCall;
    rx->streamId = server ? 32 : 42;
    manager->setPresentationRxParameters(rx);
    int allocated = 0;
    manager->alloc(kCall, "127.0.0.1", peers::freeUdpPort(), allocated);
    port = static_cast<unsigned short>(allocated);
  }
  ~Party() { manager->removeObserver(&observer); }

  bool last(const std::string& event) {
    return waitUntil([&] {
      auto events = observer.events();
      return !events.empty() && events.back() == event;
    });
  }

  bool server;
  std::shared_ptr<bfcptest::RecordingVideoTermination> termination;
  std::shared_ptr<BfcpManager> manager;
  bfcptest::RecordingManagerObserver observer;
  unsigned short port = 0;
};

TEST(BfcpTwoParties, ShareAndTakeOverBetweenServerAndParticipant) {
  Party server(true);
  Party participant(false);
  ASSERT_TRUE(server.manager->startBfcpSession(kCall, true, "127.0.0.1", participant.port));
  ASSERT_TRUE(participant.manager->startBfcpSession(kCall, false, "127.0.0.1", server.port));
  ASSERT_TRUE(server.last("negotiated 21 true"));
  ASSERT_TRUE(participant.last("negotiated 21 true"));

  ASSERT_TRUE(participant.manager->startShare());
  ASSERT_TRUE(participant.last("evShareGranted 21 local"));
  ASSERT_TRUE(server.last("evShareGranted 21 remote"));
  EXPECT_EQ(std::vector<std::string>{"txStart 21 41 127.0.0.1:7000"},
            participant.termination->calls());
  EXPECT_EQ(std::vector<std::string>{"rxStart 21 32"}, server.termination->calls());

  // The server takes the floor: the participant's grant is revoked first, then the
  // participant receives the server's presentation.
  ASSERT_TRUE(server.manager->startShare());
  ASSERT_TRUE(server.last("evShareGranted 21 local"));
  EXPECT_EQ((std::vector<std::string>{"negotiated 21 true", "evShareGranted 21 local",
                                      "evShareReleased 21 local", "evShareGranted 21 remote"}),
            participant.observer.events());
  EXPECT_EQ((std::vector<std::string>{"txStart 21 41 127.0.0.1:7000", "txStop 21 41",
                                      "rxStart 21 42"}),
            participant.termination->calls());
  EXPECT_EQ((std::vector<std::string>{"rxStart 21 32", "rxStop 21 32", "txStart 21 31 127.0.0.1:7000"}),
            server.termination->calls());

  EXPECT_TRUE(participant.manager->stopBfcpSession(kCall));
  EXPECT_TRUE(server.manager->stopBfcpSession(kCall));
  EXPECT_TRUE(server.last("negotiated 21 false"));
}

TEST(BfcpTwoParties, ConcurrentRequestsAndStopsStayConsistent) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Party server(true);
    Party participant(false);
    ASSERT_TRUE(server.manager->startBfcpSession(kCall, true, "127.0.0.1", participant.port));
    ASSERT_TRUE(participant.manager->startBfcpSession(kCall, false, "127.0.0.1", server.port));
    ASSERT_TRUE(participant.last("negotiated 21 true"));
    ASSERT_TRUE(server.last("negotiated 21 true"));

    std::atomic<bool> go{true};
    std::vector<std::thread> pullers;
    for (Party* party : {&server, &participant}) {
      pullers.emplace_back([party, &go] {
        for (int i = 0; go && i < 40; ++i) {
          party->manager->startShare();
          party->manager->isLocalSharing();
          party->manager->stopShare();
        }
      });
      pullers.emplace_back([party, &go] {
        for (int i = 0; go && i < 40; ++i) {
          auto tx = party->manager->getPresentationTxParameters();
          party->manager->setPresentationTxParameters(tx);
          BfcpCallInfo info;
          party->manager->getBfcpCallInfo(kCall, info);
          party->manager->setPresentationMlineValid(kCall, true);
        }
      });
    }
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
      participant.manager->stopBfcpSession(kCall);
    });
    for (auto& t : pullers) t.join();
    stopper.join();
    go = false;
    server.manager->stopBfcpSession(kCall);
    EXPECT_FALSE(server.manager->isInService());
    EXPECT_FALSE(participant.manager->isInService());
    EXPECT_FALSE(server.manager->transactionHandler().isStarted());
    EXPECT_FALSE(participant.manager->transactionHandler().isStarted());
  }
}

}  // namespace
