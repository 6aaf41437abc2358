// Video both ways through the built KestravaSprocall, driven through its pipe as a page drives
// it: the page places a video call (send and receive, with a window for the far picture) to
// baresip, which sends H.264 from a test picture, and then takes one from it, answering with
// video. In each call H.264 flows both ways on the ports offer and answer named (tshark follows
// them from the SIP), baresip decodes our test picture (its snapshot of what it received holds
// the bright ball on the dark ground, not a blank frame), and the page hears the size of the
// picture it receives. One rig serves the calls without any b= line in baresip's SDP, another
// with baresip's b=AS lines (128 kbit/s audio, 1000 kbit/s video). Each call talks until the
// capture holds the H.264 the checks count each way (a loaded machine sends it later), then
// baresip takes its snapshot.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/tests/fakes/RigTest.h"
#include "platform/testsupport/PeerProcess.h"
#include "softphonewrapper/tests/peers/CallEvidence.h"

namespace rivez {
namespace {

using namespace testing;
using peers::PacketCapture;

/// The window the page gives for the far picture (the page's own number for it).
constexpr int kWindow = 4242;
/// The size of the picture baresip sends (BaresipSetup's default).
constexpr int kFarWidth = 352;
constexpr int kFarHeight = 288;
/// The H.264 packets each way the call carries before it ends: more than the 30 the checks
/// want, some 2 s of pictures.
constexpr size_t kPacketsEachWay = 31;
/// How long a call may take to carry them (a bound for a loaded machine, not a protocol timer).
constexpr std::chrono::milliseconds kTalkBound{40000};

template <CallRig::FarVideo kFarVideo>
class VideoRigTest : public RigTest<CallRig::Security::kPlain, kFarVideo> {
 protected:
  using Base = RigTest<CallRig::Security::kPlain, kFarVideo>;
  using Base::farCallsSoFar;
  using Base::loginAndConnect;
  using Base::rig_;
  using Base::run;
  using Base::startCapture;

  /// The page's video request content beside `callOrRecipient` ("callId":1 or "recipient":"2001").
  static std::string videoContent(const std::string& callOrRecipient) {
    return "{" + callOrRecipient + R"(,"videoDirection":"SendRecv","windowhandle":)" + std::to_string(kWindow) + "}";
  }

  /// A stage that lets the connected call talk until `capture` holds the H.264 counted each
  /// way, then has baresip save a picture of what it decoded into `snapshot`, and ends the call
  /// from the page (`endFromPage`) or from baresip.
  HostStage talkSnapshotAndEnd(Framing framing, PacketCapture& capture, const std::string& snapshot,
                               size_t established, bool endFromPage) {
    HostStage stage("", kDestroyed);
    stage.makeInput = [=, &capture](const std::string& out) {
      siptest::BaresipPeer& far = rig_->baresip();
      EXPECT_TRUE(waitUntil([&] { return far.count("CALL_ESTABLISHED") == established + 1; }, 20000))
          << far.transcript();
      const std::string h264 = "rtp && rtp.setup && h264 && ip.dst ";
      capture.waitForPackets({{h264 + "== " + rig_->address(), kPacketsEachWay},
                              {h264 + "!= " + rig_->address(), kPacketsEachWay}},
                             kTalkBound);
      EXPECT_TRUE(far.command("snapshot_recv", snapshot));
      // The module saves the next picture it decodes, if any arrives.
      EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(snapshot); }, 20000))
          << "baresip decoded no picture of ours; see baresip-call-video*.log";
      if (endFromPage) return inFraming(framing, pageRequest("endCall", "end", R"({"callId":)" + firstCallId(out) + "}"));
      EXPECT_TRUE(far.command("hangup"));
      return std::string();
    };
    return stage;
  }

  /// What both directions have in common once the program has ended: H.264 both ways on the
  /// negotiated ports, baresip's picture of ours, the size the page heard, the SDP's bandwidth.
  void expectVideoBothWays(PacketCapture& capture, Framing framing, const HostRun& result, const std::string& snapshot) {
    const std::string device = rig_->address();
    // baresip sends from the device's address too (the route to it is local): the destination
    // tells the directions apart.
    size_t sent = 0, received = 0;
    for (const std::string& destination : capture.fields("rtp && rtp.setup && h264", {"ip.dst"}))
      ++(destination == device ? received : sent);
    EXPECT_GT(sent, 30u) << "H.264 packets from us; see " << result.logDir;
    EXPECT_GT(received, 30u) << "H.264 packets from baresip";

    // baresip's SDP carries bandwidth lines only when the rig has them.
    std::string farBodies;
    for (const std::string& body :
         capture.fields("sdp && udp.srcport == " + std::to_string(rig_->baresip().sip_port()),
                        {"sdp.media", "sdp.bandwidth"}))
      farBodies += body + "\n";
    EXPECT_FALSE(farBodies.empty());
    const bool withBandwidth = kFarVideo == CallRig::FarVideo::kVideoWithBandwidth;
    EXPECT_EQ(farBodies.find("AS:1000") != std::string::npos, withBandwidth) << farBodies;
    EXPECT_EQ(farBodies.find("AS:") != std::string::npos, withBandwidth) << farBodies;
    EXPECT_EQ(capture.error(), "");

    int width = 0, height = 0;
    EXPECT_EQ(callcheck::pictureCheck(snapshot, width, height), "") << snapshot;
    // Our picture keeps within the level both sides offered (3.1: at most 3600 macroblocks).
    EXPECT_LE(((width + 15) / 16) * ((height + 15) / 16), 3600) << width << "x" << height;

    const std::vector<ptree> messages = messagesOf(framing, result.out);
    std::vector<std::string> sizes;
    for (const ptree& m : messages)
      if (m.get("name", "") == "videoresolutionchange")
        sizes.push_back(m.get("content.width", "") + "x" + m.get("content.height", ""));
    EXPECT_FALSE(sizes.empty()) << result.out;
    for (const std::string& size : sizes)
      EXPECT_EQ(size, std::to_string(kFarWidth) + "x" + std::to_string(kFarHeight)) << ::testing::PrintToString(sizes);
  }

  /// The page calls baresip with video and ends the call.
  void callOut() {
    const Framing framing = Framing::kNewline;
    const std::pair<size_t, size_t> before = farCallsSoFar();
    peers::TempDir ours;
    PacketCapture capture;
    const std::string why = startCapture(capture, ours.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string snapshot = ours.path() + "/baresip-received.png";

    std::vector<HostStage> stages = loginAndConnect(framing);
    stages.push_back({inFraming(framing, pageRequest("originate", "orig",
                                                     videoContent(std::string(R"("recipient":")") + kFarNumber + "\""))),
                      stateText("Connected")});
    stages.push_back(talkSnapshotAndEnd(framing, capture, snapshot, before.first, true));

    const HostRun result = run(framing, std::move(stages));
    capture.stop();
    EXPECT_EQ(result.status, 0);
    const std::vector<ptree> messages = messagesOf(framing, result.out);
    for (const char* id : {"orig", "end"}) EXPECT_EQ(errorOfReply(messages, id), "") << id << "\n" << result.out;
    EXPECT_TRUE(inOrder(callHistory(messages), {"evStateChanged(Ringout)", "evCallStarted(Connected)",
                                                "evStateChanged(OnHook)", "evDestroyed(OnHook)"}))
        << ::testing::PrintToString(callHistory(messages));
    expectVideoBothWays(capture, framing, result, snapshot);
  }

  /// baresip calls with video, the page answers with video, baresip hangs up.
  void callIn() {
    const Framing framing = Framing::kBrowser;
    siptest::BaresipPeer& far = rig_->baresip();
    const std::pair<size_t, size_t> before = farCallsSoFar();
    peers::TempDir ours;
    PacketCapture capture;
    const std::string why = startCapture(capture, ours.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string snapshot = ours.path() + "/baresip-received.png";

    std::vector<HostStage> stages = loginAndConnect(framing);
    HostStage dial("", stateText("Ringin"));
    dial.makeInput = [&](const std::string&) {
      EXPECT_TRUE(far.command("dial", "sip:4001@" + rig_->address() + ":" +
                                          std::to_string(rig_->kamailio().port())));
      return std::string();
    };
    stages.push_back(std::move(dial));
    HostStage answer("", stateText("Connected"));
    answer.makeInput = [&](const std::string& out) {
      return inFraming(framing, pageRequest("answer", "answer", videoContent("\"callId\":" + firstCallId(out))));
    };
    stages.push_back(std::move(answer));
    stages.push_back(talkSnapshotAndEnd(framing, capture, snapshot, before.first, false));

    const HostRun result = run(framing, std::move(stages));
    capture.stop();
    EXPECT_EQ(result.status, 0);
    const std::vector<ptree> messages = messagesOf(framing, result.out);
    EXPECT_EQ(errorOfReply(messages, "answer"), "") << result.out;
    EXPECT_TRUE(inOrder(callHistory(messages), {"evCreated(Ringin)", "evCallStarted(Connected)",
                                                "evStateChanged(OnHook)", "evDestroyed(OnHook)"}))
        << ::testing::PrintToString(callHistory(messages));
    EXPECT_TRUE(waitUntil([&] { return far.count("CALL_CLOSED") == before.second + 1; }, 20000)) << far.transcript();
    expectVideoBothWays(capture, framing, result, snapshot);
  }
};

using HostVideoCallTest = VideoRigTest<CallRig::FarVideo::kVideo>;
using HostVideoCallWithBandwidthTest = VideoRigTest<CallRig::FarVideo::kVideoWithBandwidth>;

TEST_F(HostVideoCallTest, ThePageCallsBaresipWithVideoAndEachSideDecodesTheOther) { callOut(); }
TEST_F(HostVideoCallTest, BaresipCallsWithVideoThePageAnswersWithVideoAndEachSideDecodesTheOther) { callIn(); }
TEST_F(HostVideoCallWithBandwidthTest, ThePageCallsBaresipWithVideoAndEachSideDecodesTheOther) { callOut(); }
TEST_F(HostVideoCallWithBandwidthTest, BaresipCallsWithVideoThePageAnswersWithVideoAndEachSideDecodesTheOther) {
  callIn();
}

}  // namespace
}  // namespace rivez
