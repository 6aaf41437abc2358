// An encrypted call with real media: the softphone service in encrypted mode registers with
// kamailio over TLS (kamailio's certificate from the test CA checked against the trust list)
// and calls baresip, which requires SRTP, through kamailio. The media provider is the one the
// program makes (the real engine, its test microphone sending 800 Hz); baresip sends 1 kHz.
// On the wire (tshark) both offer and answer are RTP/SAVP with a 32-bit-tag key, the packets
// both ways carry the tag and their payloads are not PCMU; in the recordings each side heard
// the other's tone, so the engine encrypted and decrypted with the keys the call negotiated.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/src/callcontrol/CC_Call.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "sipstack/testsupport/baresip_peer.h"
#include "softphonewrapper/tests/peers/CallEvidence.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"
#include "softphonewrapper/tests/peers/tls_peer_support.h"

namespace sppeer {
namespace {

constexpr int kOurToneHz = 800;  // the engine's test microphone
constexpr int kFarToneHz = 1000;
constexpr char kFarNumber[] = "2001";

class EncryptedServiceCall : public tlspeer::SecureSocketsPeerTest {
 protected:
  void SetUp() override {
    SecureSocketsPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why = siptest::KamailioProxy::missing(true);
    if (why.empty()) why = siptest::BaresipPeer::missing();
    for (const char* module : {"srtp", "sndfile"})
      if (why.empty() && !std::ifstream(std::string("/usr/lib/baresip/modules/") + module + ".so"))
        why = std::string("baresip lacks its module ") + module;
    if (why.empty() && peers::findProgram("tshark").empty()) why = "tshark is not installed (scripts/install-deps installs it)";
    if (!why.empty()) GTEST_SKIP() << why;

    siptest::KamailioSetup setup;
    setup.address = "127.0.0.4";
    setup.password = kLinePassword;
    setup.tls_port = peers::freeSipPort();
    setup.tls_cert = orvex_->certPem;
    setup.tls_key = orvex_->keyPem;
    ASSERT_TRUE(kamailio_.start(setup, siptest::log_dir() + "/kamailio-service-srtp.log"))
        << "see kamailio-service-srtp.log";

    siptest::BaresipSetup far;
    far.user = kFarNumber;
    far.registrar = kamailio_.address() + ":" + std::to_string(kamailio_.port());
    far.password = kLinePassword;
    far.media_encryption = "srtp-mand";
    far.tone_hz = kFarToneHz;
    far.record_dir = theirs_.path();
    std::string error;
    ASSERT_TRUE(baresip_.start(far, siptest::log_dir() + "/baresip-service-srtp.log", error)) << error;
    ASSERT_TRUE(waitUntil([&] { return kamailio_.ul_dump().find(std::string("AoR: ") + kFarNumber) != std::string::npos; }))
        << "baresip did not register; see baresip-service-srtp.log";

    // The engine records what each call sends and receives here.
    setenv("ZEL_AUDIOIO_DUMP_DIR", ours_.path().c_str(), 1);
    provider_ = DefaultMediaProvider::create(queue_);
    ASSERT_TRUE(provider_);
  }

  void TearDown() override {
    device_.reset();
    provider_.reset();
    unsetenv("ZEL_AUDIOIO_DUMP_DIR");
    SecureSocketsPeerTest::TearDown();
  }

  /// Polls every 20 ms for at most 30 s (a bound for a loaded machine, not a protocol timer).
  static bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  siptest::KamailioProxy kamailio_;
  siptest::BaresipPeer baresip_;
  peers::TempDir theirs_, ours_;
  std::shared_ptr<EventQueue> queue_ = std::make_shared<EventQueue>(nullptr);
  std::shared_ptr<DefaultMediaProvider> provider_;
  std::unique_ptr<ServiceUnderTest> device_;
};

TEST_F(EncryptedServiceCall, SrtpWithTheShortTagCarriesBothTonesAndNoPcmuOnTheWire) {
  peers::PacketCapture capture;
  const std::string why = capture.start(
      ours_.path() + "/call.pcapng", ours_.path() + "/tshark.log",
      {{kamailio_.address(), kamailio_.port()}, {"127.0.0.1", baresip_.sip_port()}},
      {{kLocalAddress, kMediaPortFirst, kMediaPortLast},
       {"127.0.0.1", siptest::kBaresipMediaPortFirst, siptest::kBaresipMediaPortLast}});
  if (!why.empty()) GTEST_SKIP() << why;

  device_ = std::make_unique<ServiceUnderTest>(
      peerConfig(kamailio_.address(), kamailio_.setup().tls_port, 3, peers::freeTcpPort()), provider_.get(),
      std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711});
  ASSERT_EQ(device_->service->start(), Service::eStarted) << "see kamailio-service-srtp.log";
  ASSERT_TRUE(device_->waitUntilReadyAndSettled());
  const std::string socket =
      "Socket: tls:" + kamailio_.address() + ":" + std::to_string(kamailio_.setup().tls_port);
  ASSERT_NE(kamailio_.ul_dump().find(socket), std::string::npos) << "registered over TLS\n" << kamailio_.ul_dump();

  std::shared_ptr<CC_Line> line = device_->service->getActiveLine();
  ASSERT_TRUE(line);
  std::shared_ptr<CC_Call> call = line->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, kFarNumber));
  ASSERT_TRUE(waitUntil([&] {
    return call->getCallInfo()->getCallState() == CC_CallStateEnum::Connected && baresip_.count("CALL_ESTABLISHED") > 0;
  })) << baresip_.transcript();
  // The call talks until the capture holds 2.5 s of sound each way (more than the packets
  // counted below, and what the recordings' checks read); a loaded machine sends it later.
  const std::string sound = "rtp && rtp.setup && rtp.p_type == 0 && ip.dst ";
  capture.waitForPackets({{sound + "== " + kLocalAddress, 125}, {sound + "!= " + kLocalAddress, 125}},
                         std::chrono::milliseconds(40000));
  ASSERT_TRUE(call->endCall());
  ASSERT_TRUE(waitUntil([&] { return baresip_.count("CALL_CLOSED") > 0; })) << baresip_.transcript();
  device_.reset();  // the engine's recordings are whole once the call's media is gone
  capture.stop();

  // kamailio hands the call to baresip over UDP: offer and answer are both on the wire there.
  EXPECT_EQ(callcheck::savpShortTagCheck(capture), "");

  // The media both ways (about 125 packets each in 2.5 s of talk): tshark follows the ports from the
  // SIP; a PCMU packet of 20 ms is 160 bytes of payload, and the short tag adds 4.
  const callcheck::SrtpPackets packets = callcheck::srtpPackets(capture, kLocalAddress);
  EXPECT_GT(packets.sent, 75u);
  EXPECT_GT(packets.received, 75u);
  EXPECT_TRUE(packets.odd.empty()) << packets.odd.size() << " packets without a 4-byte tag, the first: "
                                   << packets.odd.front();
  // Read as PCMU, a packet is noise: the share of its energy at either tone averages about
  // 1/80 (a packet of one clear tone would be near 1).
  for (double hz : {kOurToneHz, kFarToneHz})
    EXPECT_LT(packets.meanToneShare(hz), 0.1) << hz << " Hz stands out of the payloads";
  EXPECT_EQ(capture.error(), "");

  // Each side heard the other's tone once the call had run for a second (a late packet on a
  // loaded machine may leave a 20 ms block silent).
  const std::string baresipHeard = callcheck::fileWith(theirs_.path(), "-dec.wav");
  EXPECT_EQ(callcheck::toneCheck(callcheck::samplesAt8k(baresipHeard), kOurToneHz, kFarToneHz, 1.2, 0.1), "")
      << baresipHeard;
  const std::string weHeard = callcheck::fileWith(ours_.path(), "-received.wav");
  ASSERT_FALSE(weHeard.empty()) << "the engine recorded nothing received: " << callcheck::listing(ours_.path());
  EXPECT_EQ(callcheck::toneCheck(callcheck::samplesAt8k(weHeard), kFarToneHz, kOurToneHz, 1.2, 0.1), "")
      << weHeard << " in " << callcheck::listing(ours_.path());
}

}  // namespace
}  // namespace sppeer
