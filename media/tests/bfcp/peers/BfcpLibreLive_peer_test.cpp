// Live sessions on 127.0.0.1 between our BFCP manager and a program built on libre's BFCP
// module (bfcp_libre_peer), which prints every datagram with its time; the printout is then
// read by tshark as a capture. The libre floor server runs lenient (it notes what it does not
// know) or strict (it answers that with an Error, as RFC 8855 has it).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "media/src/bfcp/BfcpManager.h"
#include "media/tests/bfcp/fakes/BfcpBytes.h"
#include "media/tests/bfcp/fakes/RecordingManagerObserver.h"
#include "media/tests/bfcp/fakes/RecordingVideoTermination.h"
#include "media/tests/bfcp/fakes/Wait.h"
#include "media/tests/bfcp/peers/TsharkReader.h"
#include "platform/testsupport/PeerProcess.h"

namespace {

using namespace nuv::ecc;
using bfcptest::Datagram;
using bfcptest::waitUntil;
using Events = std::vector<std::string>;

constexpr unsigned int kCall = 33;

// The libre program, its printout and its datagrams.
class LibrePeer {
 public:
  LibrePeer() : port_(peers::freeUdpPort()), log_(dir_.path() + "/libre.log") {}
  ~LibrePeer() { process_.stop(); }

  unsigned short port() const { return port_; }

  bool start(const std::string& role, unsigned short peerPort, bool ackOwnStatus,
             const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {
        BFCP_LIBRE_PEER, "--role", role, "--port", std::to_string(port_), "--peer-port",
        std::to_string(peerPort), "--conf", "5", "--user", "3", "--floor", "2", "--frid", "9",
        "--ack-own-status", ackOwnStatus ? "yes" : "no", "--seconds", "60"};
    argv.insert(argv.end(), more.begin(), more.end());
    const bool started = process_.start(argv, log_);
    return started && waitUntil([&] { return printout().find("# listening") != std::string::npos; });
  }
  void stop() { process_.stop(); }

  std::string printout() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// The printed datagrams; `inbound` ones are those libre received, i.e. ours.
  std::vector<Datagram> datagrams() const {
    std::vector<Datagram> out;
    std::istringstream lines(printout());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() < 4 || (line[0] != '<' && line[0] != '>')) continue;
      std::istringstream fields(line.substr(2));
      Datagram d;
      std::string hex;
      fields >> d.time >> hex;
      d.inbound = line[0] == '<';
      d.bytes = bfcptest::bytes(hex);
      out.push_back(d);
    }
    return out;
  }

  /// Primitives in order, "<11" for ours and ">12" for libre's.
  std::vector<std::string> flow() const {
    std::vector<std::string> out;
    for (const Datagram& d : datagrams())
      out.push_back((d.inbound ? "<" : ">") + std::to_string(d.bytes.size() > 1 ? d.bytes[1] : -1));
    return out;
  }
  bool saw(const std::string& primitive) const {
    const std::vector<std::string> all = flow();
    return std::find(all.begin(), all.end(), primitive) != all.end();
  }
  /// The first datagram of `primitive` ("<2" for our FloorRelease).
  bool first(const std::string& primitive, ECC_BFCPMSG& message) const {
    for (const Datagram& d : datagrams()) {
      const std::string name =
          (d.inbound ? "<" : ">") + std::to_string(d.bytes.size() > 1 ? d.bytes[1] : -1);
      if (name == primitive) return bfcptest::decode(d.bytes, message);
    }
    return false;
  }

 private:
  peers::TempDir dir_;
  unsigned short port_;
  std::string log_;
  peers::ChildProcess process_;
};

class LiveTest : public ::testing::Test {
 protected:
  void makeManager(int tickMs) {
    BfcpSettings settings;
    settings.tickMs = tickMs;
    termination_ = std::make_shared<bfcptest::RecordingVideoTermination>();
    manager_ = BfcpManager::create(termination_, settings);
    manager_->addObserver(&observer_);
    auto tx = std::make_shared<PresentationTxParameters>();
    tx->callId = kCall;
    tx->streamId = 11;
    tx->remoteAddress = "127.0.0.1";
    tx->remotePort = 6000;
    manager_->setPresentationTxParameters(tx);
    auto rx = std::make_shared<PresentationRxParameters>();
    rx->callId = kCall;
    rx->streamId = 12;
    manager_->setPresentationRxParameters(rx);
  }
  void TearDown() override {
    if (manager_) {
      manager_->stopBfcpSession(kCall);
      manager_->removeObserver(&observer_);
    }
    libre_.stop();
  }
  unsigned short prepareCall(bool server) {
    BfcpCallInfo info;
    info.floorId = 2;
    info.confId = 5;
    info.userId = 3;
    info.server = server;
    info.presentationMlineValid = true;
    info.callHandle = kCall;
    manager_->addBfcpCall(info);
    int port = 0;
    EXPECT_TRUE(manager_->alloc(kCall, "127.0.0.1", peers::freeUdpPort(), port));
    return static_cast<unsigned short>(port);
  }
  // We are the participant of a session with the libre floor server (options as the program
  // takes them), in service.
  void joinLibreServer(int tickMs, const std::vector<std::string>& options) {
    makeManager(tickMs);
    const unsigned short ours = prepareCall(false);
    ASSERT_TRUE(libre_.start("server", ours, true, options)) << libre_.printout();
    ASSERT_TRUE(manager_->startBfcpSession(kCall, false, "127.0.0.1", libre_.port()));
    ASSERT_TRUE(last("negotiated 33 true")) << libre_.printout();
  }
  bool last(const std::string& event) {
    return waitUntil([&] {
      auto events = observer_.events();
      return !events.empty() && events.back() == event;
    });
  }
  // The first octet of every datagram we sent.
  std::vector<int> ourFirstOctets() {
    std::vector<int> out;
    for (const Datagram& d : libre_.datagrams())
      if (d.inbound) out.push_back(d.bytes.empty() ? -1 : d.bytes[0]);
    return out;
  }
  // tshark over the printout: for each of our datagrams, the R bit it reads (BFCP frames) or
  // the first data octet (the 9x acknowledgements, which it leaves as data).
  void expectResponderBitWithTshark(bool server) {
    bfcptest::TsharkReader tshark;
    if (!tshark.missing().empty()) {
      std::cout << "[ note ] " << tshark.missing() << ": capture not read\n";
      return;
    }
    const std::vector<Datagram> datagrams = libre_.datagrams();
    std::string error;
    auto rows = tshark.read(datagrams,
                            {"frame.packet_flags_direction", "bfcp.hdr_r_bit", "bfcp.primitive",
                             "data.data", "_ws.expert.severity"},
                            error);
    ASSERT_TRUE(error.empty()) << error;
    int ours = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      auto row = rows[i];
      SCOPED_TRACE(bfcptest::hex(datagrams[i].bytes));
      EXPECT_EQ("", row["_ws.expert.severity"]);
      if (!datagrams[i].inbound) continue;
      ++ours;
      EXPECT_EQ("0x00000001", row["frame.packet_flags_direction"]);  // inbound to libre
      if (!row["bfcp.primitive"].empty())
        EXPECT_EQ(server ? "1" : "0", row["bfcp.hdr_r_bit"]);
      else
        EXPECT_EQ(server ? "30" : "20", row["data.data"].substr(0, 2));
    }
    EXPECT_GT(ours, 0);
  }

  std::shared_ptr<bfcptest::RecordingVideoTermination> termination_;
  std::shared_ptr<BfcpManager> manager_;
  bfcptest::RecordingManagerObserver observer_;
  LibrePeer libre_;
};

TEST_F(LiveTest, WeAsParticipantShareAndReleaseWithLibreServer) {
  makeManager(200);
  const unsigned short ours = prepareCall(false);
  ASSERT_TRUE(libre_.start("server", ours, true)) << libre_.printout();
  ASSERT_TRUE(manager_->startBfcpSession(kCall, false, "127.0.0.1", libre_.port()));
  ASSERT_TRUE(last("negotiated 33 true")) << libre_.printout();

  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(last("evShareGranted 33 local")) << libre_.printout();
  EXPECT_EQ(Events{"txStart 33 11 127.0.0.1:6000"}, termination_->calls());

  ASSERT_TRUE(manager_->stopShare());
  ASSERT_TRUE(last("evShareReleased 33 local")) << libre_.printout();
  EXPECT_EQ((Events{"txStart 33 11 127.0.0.1:6000", "txStop 33 11"}), termination_->calls());
  // Our acknowledgement 91 of the release answer goes out before the release event.
  ASSERT_TRUE(waitUntil([&] { return libre_.flow().size() >= 8; }));

  // Hello/HelloAck, FloorRequest/FloorRequestStatus/91, FloorRelease/FloorRequestStatus/91.
  EXPECT_EQ((Events{"<11", ">12", "<1", ">4", "<91", "<2", ">4", "<91"}), libre_.flow())
      << libre_.printout();
  const std::vector<Datagram> datagrams = libre_.datagrams();
  ECC_BFCPMSG release;
  ASSERT_TRUE(bfcptest::decode(datagrams[5].bytes, release));
  EXPECT_EQ(9, release.floorRequestId);  // the id libre granted
  for (int octet : ourFirstOctets()) EXPECT_EQ(0x20, octet);
  expectResponderBitWithTshark(false);
}

TEST_F(LiveTest, WeAsServerGrantThenRevokeAndTakeTheFloorFromLibre) {
  makeManager(200);
  const unsigned short ours = prepareCall(true);
  ASSERT_TRUE(manager_->startBfcpSession(kCall, true, "127.0.0.1", libre_.port()));
  ASSERT_TRUE(libre_.start("participant", ours, true));
  ASSERT_TRUE(last("evShareGranted 33 remote")) << libre_.printout();
  EXPECT_EQ((Events{"negotiated 33 true", "evShareGranted 33 remote"}), observer_.events());
  EXPECT_EQ(Events{"rxStart 33 12"}, termination_->calls());
  // libre's acknowledgement 14 (which the program sends itself) ends our transaction.
  ASSERT_TRUE(waitUntil([&] { return libre_.flow().size() >= 5; }));

  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(last("evShareGranted 33 local")) << libre_.printout();
  EXPECT_EQ((Events{"negotiated 33 true", "evShareGranted 33 remote", "evShareReleased 33 remote",
                    "evShareGranted 33 local"}),
            observer_.events());
  EXPECT_EQ((Events{"rxStart 33 12", "rxStop 33 12", "txStart 33 11 127.0.0.1:6000"}),
            termination_->calls());
  ASSERT_TRUE(manager_->stopBfcpSession(kCall));
  ASSERT_TRUE(waitUntil([&] { return libre_.flow().size() >= 11; }));

  // Hello/HelloAck, FloorRequest/FloorRequestStatus(grant)/14, FloorRequestStatus(revoke)/14,
  // FloorStatus(grant)/16, FloorStatus(release)/16.
  EXPECT_EQ((Events{">11", "<12", ">1", "<4", ">14", "<4", ">14", "<8", ">16", "<8", ">16"}),
            libre_.flow())
      << libre_.printout();
  const std::vector<Datagram> datagrams = libre_.datagrams();
  ECC_BFCPMSG grant, revoke, release;
  ASSERT_TRUE(bfcptest::decode(datagrams[3].bytes, grant));
  EXPECT_EQ(2, grant.floorRequestId);
  EXPECT_EQ(BFCP_GRANTED, grant.requestStatus);
  ASSERT_TRUE(bfcptest::decode(datagrams[5].bytes, revoke));
  EXPECT_EQ(BFCP_REVOKED, revoke.requestStatus);
  EXPECT_EQ(2, revoke.floorRequestId);
  ASSERT_TRUE(bfcptest::decode(datagrams[9].bytes, release));
  EXPECT_EQ(BFCP_RELEASED, release.requestStatus);
  for (int octet : ourFirstOctets()) EXPECT_EQ(0x30, octet);
  expectResponderBitWithTshark(true);
}

// libre never acknowledges the FloorRequestStatus that answers its own request. Without the
// program's own 14 our grant is retransmitted (at 1, 3, 7 and 15 s of protocol time) and the
// session goes out of service. Ticks of 20 ms compress the schedule ten times.
TEST_F(LiveTest, UnacknowledgedGrantToLibreIsRetransmittedThenTimesOut) {
  makeManager(20);
  const unsigned short ours = prepareCall(true);
  ASSERT_TRUE(manager_->startBfcpSession(kCall, true, "127.0.0.1", libre_.port()));
  ASSERT_TRUE(libre_.start("participant", ours, false));
  ASSERT_TRUE(last("negotiated 33 false")) << libre_.printout();
  EXPECT_EQ((Events{"negotiated 33 true", "evShareGranted 33 remote", "negotiated 33 false"}),
            observer_.events());
  EXPECT_EQ((Events{"rxStart 33 12", "rxStop 33 12"}), termination_->calls());
  EXPECT_EQ((Events{">11", "<12", ">1", "<4", "<4", "<4", "<4", "<4"}), libre_.flow())
      << libre_.printout();
  const std::vector<Datagram> datagrams = libre_.datagrams();
  for (size_t i = 4; i < datagrams.size(); ++i)
    EXPECT_EQ(datagrams[3].bytes, datagrams[i].bytes);  // the same grant, same transaction id
  std::cout << "[ note ] grant sent at";
  for (size_t i = 3; i < datagrams.size(); ++i) std::cout << " " << datagrams[i].time;
  std::cout << " s (ticks of 20 ms)\n";
}

// Whether nothing more goes over the wire: a flood between the two would be far past this
// count within the pause.
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// The flow with the Hello exchange once: on a fast test clock a loaded machine can read the
// HelloAck only after the Hello went again, which is the protocol working, not the fault a test
// looks for.
Events withOneHello(Events flow) {
  while (flow.size() >= 4 && flow[0] == "<11" && flow[1] == ">12" && flow[2] == "<11" && flow[3] == ">12")
    flow.erase(flow.begin(), flow.begin() + 2);
  return flow;
}

// The libre floor server in either mode: strict answers what it does not know (our 9x
// acknowledgements) with an Error, lenient only notes it.
class LiveServerModes : public LiveTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool strict() const { return GetParam(); }
  std::vector<std::string> serverOptions(std::vector<std::string> more = {}) const {
    more.insert(more.begin(), {"--strict", strict() ? "yes" : "no"});
    return more;
  }
};

INSTANTIATE_TEST_SUITE_P(Libre, LiveServerModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Strict" : "Lenient"; });

// Our acknowledgements 91 draw an Error from a strict server (RFC 8855 does not know them);
// the Error is never answered, so the two never flood each other. (Against a lenient server
// the same session is WeAsParticipantShareAndReleaseWithLibreServer.)
TEST_F(LiveTest, StrictServerRefusingOurAcknowledgementsDrawsNoAnswer) {
  ASSERT_NO_FATAL_FAILURE(joinLibreServer(200, {"--strict", "yes"}));
  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(last("evShareGranted 33 local")) << libre_.printout();
  ASSERT_TRUE(waitUntil([&] { return libre_.saw(">13"); })) << libre_.printout();
  ASSERT_TRUE(manager_->stopShare());
  ASSERT_TRUE(last("evShareReleased 33 local")) << libre_.printout();
  ASSERT_TRUE(waitUntil([&] { return libre_.flow().size() >= 10; }));
  settle();

  const std::vector<std::string> flow = libre_.flow();
  ASSERT_LE(flow.size(), 12u) << "a flood of " << flow.size() << " datagrams";
  EXPECT_EQ((Events{"<11", ">12", "<1", ">4", "<91", ">13", "<2", ">4", "<91", ">13"}), flow)
      << libre_.printout();
  EXPECT_EQ((Events{"negotiated 33 true", "evShareGranted 33 local", "evShareReleased 33 local"}),
            observer_.events());
}

// A floor server that refuses the request with an Error ends it at once: the share is denied,
// the request is not sent again and the Error is not answered.
TEST_F(LiveTest, ErrorAnswerToOurFloorRequestDeniesItAtOnce) {
  ASSERT_NO_FATAL_FAILURE(joinLibreServer(20, {"--strict", "yes", "--floor-request", "refused"}));
  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(last("evShareDenied 33 local")) << libre_.printout();
  settle();
  EXPECT_EQ((Events{"<11", ">12", "<1", ">13"}), withOneHello(libre_.flow())) << libre_.printout();
  EXPECT_EQ((Events{"negotiated 33 true", "evShareDenied 33 local"}), observer_.events());
  EXPECT_TRUE(manager_->isInService());
  EXPECT_FALSE(manager_->isLocalSharing());
}

// Stopping the share while the request is still pending cancels it: the FloorRelease names the
// floor request id the server gave, which a strict server checks.
TEST_P(LiveServerModes, CancellingAPendingRequestCarriesItsFloorRequestId) {
  ASSERT_NO_FATAL_FAILURE(joinLibreServer(200, serverOptions({"--floor-request", "pending"})));
  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(waitUntil([&] { return libre_.saw("<91"); })) << libre_.printout();
  ASSERT_TRUE(manager_->stopShare());
  const size_t expected = strict() ? 10 : 8;
  ASSERT_TRUE(waitUntil([&] { return libre_.flow().size() >= expected; })) << libre_.printout();
  settle();

  ECC_BFCPMSG release;
  ASSERT_TRUE(libre_.first("<2", release)) << libre_.printout();
  EXPECT_EQ(9, release.floorRequestId);
  // The server's answers: pending, then cancelled; a strict one also refuses our two 91s. (The
  // Error for the first 91 and our release cross, so the order is not compared.)
  Events flow = libre_.flow();
  Events wanted = {"<11", ">12", "<1", ">4", "<91", "<2", ">4", "<91"};
  if (strict()) wanted.insert(wanted.end(), {">13", ">13"});
  std::sort(flow.begin(), flow.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(wanted, flow) << libre_.printout();
  const std::vector<Datagram> datagrams = libre_.datagrams();
  std::vector<int> statuses;
  for (const Datagram& d : datagrams) {
    ECC_BFCPMSG m;
    if (!d.inbound && bfcptest::decode(d.bytes, m) && m.primitive == BFCP_FLOOR_REQUEST_STATUS)
      statuses.push_back(m.requestStatus);
  }
  EXPECT_EQ((std::vector<int>{BFCP_PENDING, BFCP_CANCELLED}), statuses) << libre_.printout();
  EXPECT_EQ(Events{"negotiated 33 true"}, observer_.events());
}

// A server that tells the floor's state to the participants announces our own grant with a
// FloorStatus: that is our grant, not the far end's, and our presentation goes on.
TEST_P(LiveServerModes, FloorStatusAboutOurOwnGrantIsOurs) {
  ASSERT_NO_FATAL_FAILURE(joinLibreServer(200, serverOptions({"--announce", "yes"})));
  ASSERT_TRUE(manager_->startShare());
  ASSERT_TRUE(waitUntil([&] { return libre_.saw("<93"); })) << libre_.printout();
  settle();

  ECC_BFCPMSG announce;
  ASSERT_TRUE(libre_.first(">8", announce)) << libre_.printout();
  EXPECT_EQ(9, announce.floorRequestId);
  EXPECT_EQ(BFCP_GRANTED, announce.requestStatus);
  EXPECT_EQ((Events{"negotiated 33 true", "evShareGranted 33 local"}), observer_.events());
  EXPECT_EQ(Events{"txStart 33 11 127.0.0.1:6000"}, termination_->calls());
  EXPECT_TRUE(manager_->isLocalSharing());
  EXPECT_FALSE(manager_->isRemoteSharing());
}

}  // namespace
