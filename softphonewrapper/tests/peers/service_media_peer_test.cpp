// The softphone's own media binding over the real stack: a video call from the device, routed
// by kamailio to a SIPp answerer. The terminations are fakes that hand out ports and accept
// every stream, so what is checked is the signalling the binding shapes: our INVITE's session
// description (parsed by GStreamer's SDP library and by ffprobe, H.264 format parameters
// included) and the picture-fast-update INFO sent for each key-frame request of our decoder
// (RFC 5168 body, checked by xmllint), no more and no fewer.

#include <gmock/gmock.h>
#include <gst/sdp/gstsdpmessage.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "media/src/media/contract/H264VideoParametersImpl.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "platform/testsupport/PeerProcess.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace sppeer {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

/// Terminations that open nothing: each allocation gets the next even port of its range, every
/// stream starts, G.711 and H.264 at level 3.1 are offered.
class PortsOnlyMedia {
 public:
  PortsOnlyMedia() {
    ON_CALL(provider, getAudioTermination()).WillByDefault(Return(&terms));
    ON_CALL(provider, getVideoTermination()).WillByDefault(Return(&terms));
    ON_CALL(terms, getCodecList())
        .WillByDefault(Return(std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::H264}));
    auto allocate = [this](int call, int stream, int low, int, const std::string&, int, int& port) {
      std::lock_guard<std::mutex> lock(mutex_);
      int& next = next_[low];
      port = low + next;
      next += 2;
      ports_[{call, stream}] = port;
      return true;
    };
    ON_CALL(terms, alloc(_, _, _, _, _, _, _)).WillByDefault(allocate);
    ON_CALL(terms, alloc(_, _, _, _, _, _, _, _))
        .WillByDefault([allocate](int call, int stream, int low, int high, const std::string& address, int requested,
                                  int& port, VideoStreamTypeEnum::VideoStreamType) {
          return allocate(call, stream, low, high, address, requested, port);
        });
    ON_CALL(terms, getPort(_, _, _)).WillByDefault([this](int call, int stream, int& port) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = ports_.find({call, stream});
      if (it == ports_.end()) return false;
      port = it->second;
      return true;
    });
    ON_CALL(terms, release(_, _)).WillByDefault([this](int call, int stream) {
      std::lock_guard<std::mutex> lock(mutex_);
      return ports_.erase({call, stream}) == 1;
    });
    ON_CALL(terms, rxStart(_, _, _, _)).WillByDefault(Return(true));
    ON_CALL(terms, txStart(_, _, _, _, _, _)).WillByDefault(Return(true));
    ON_CALL(terms, rxStop(_, _)).WillByDefault(Return(true));
    ON_CALL(terms, txStop(_, _)).WillByDefault(Return(true));
    ON_CALL(terms, isCameraAvailable()).WillByDefault(Return(true));
    auto level31 = [](VideoStreamTypeEnum::VideoStreamType) {
      auto max = std::make_shared<H264VideoParametersImpl>();
      max->setPacketizationMode(1);
      max->setMaxRcmdNaluSize(32000);
      return std::shared_ptr<H264VideoParameters>(max);
    };
    ON_CALL(terms, getRxMaxH264Capabilities(_)).WillByDefault(level31);
    ON_CALL(terms, getTxMaxH264Capabilities(_)).WillByDefault(level31);
  }

  NiceMock<fakes::MockTerminations> terms;
  NiceMock<fakes::MockMediaProvider> provider;

 private:
  std::mutex mutex_;
  std::map<int, int> next_;  // by range start
  std::map<std::pair<int, int>, int> ports_;
};

/// Answers one INVITE with audio and H.264 video, takes two INFOs, then the BYE.
const char kAnswerer[] = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<scenario name="video answerer">
  <recv request="INVITE" crlf="true"/>
  <send><![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:];tag=[pid]answerer[call_number]
[last_Call-ID:]
[last_CSeq:]
Contact: <sip:3001@[local_ip]:[local_port];transport=[transport]>
Content-Type: application/sdp
Content-Length: [len]

v=0
o=- 1 1 IN IP[local_ip_type] [local_ip]
s=-
c=IN IP[media_ip_type] [media_ip]
t=0 0
m=audio [media_port] RTP/AVP 0
a=rtpmap:0 PCMU/8000
m=video [media_port+2] RTP/AVP 97
b=TIAS:1500000
a=rtpmap:97 H264/90000
a=fmtp:97 profile-level-id=42e01f;packetization-mode=0

]]></send>
  <recv request="ACK"/>
  <recv request="INFO"/>
  <send><![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

]]></send>
  <recv request="INFO"/>
  <send><![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

]]></send>
  <recv request="BYE"/>
  <send><![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

]]></send>
</scenario>
)";

/// The bodies of the requests named `method` in SIPp's message trace, in order.
std::vector<std::string> bodiesOf(const std::string& trace, const std::string& method) {
  std::vector<std::string> bodies;
  size_t at = 0;
  const std::string start = method + " sip:";
  while ((at = trace.find(start, at)) != std::string::npos) {
    const size_t head = trace.find("\r\n\r\n", at);
    if (head == std::string::npos) break;
    size_t length = 0;
    const size_t field = trace.find("Content-Length:", at);
    if (field != std::string::npos && field < head) length = std::stoul(trace.substr(field + 15, 12));
    bodies.push_back(trace.substr(head + 4, length));
    at = head + 4;
  }
  return bodies;
}

class ServiceMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = AnswererBehindKamailio::missing();
    for (const char* tool : {"xmllint", "ffprobe"})
      if (why.empty() && peers::findProgram(tool).empty()) why = std::string(tool) + " is not installed (scripts/install-deps installs it)";
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(answerer_.start(kAnswerer, "service-media"));
    device_ = std::make_unique<ServiceUnderTest>(
        peerConfig(answerer_.kamailio.address(), answerer_.kamailio.port(), 2, peers::freeUdpPort()), &media_.provider,
        std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::H264});
    ASSERT_EQ(device_->service->start(), Service::eStarted) << "see kamailio-service-media.log";
    ASSERT_TRUE(device_->recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
  }

  void TearDown() override { device_.reset(); }

  /// Polls every 50 ms for at most 10 s (a bound for failures, not a protocol timer).
  static bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }

  AnswererBehindKamailio answerer_;
  peers::TempDir dir_;
  PortsOnlyMedia media_;
  std::unique_ptr<ServiceUnderTest> device_;
};

TEST_F(ServiceMedia, OurVideoInviteParsesAndEachKeyFrameRequestSendsOnePictureFastUpdate) {
  std::shared_ptr<CC_Line> line = device_->service->getActiveLine();
  ASSERT_TRUE(line);
  std::shared_ptr<CC_Call> call = line->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "3001"));
  auto tovak = std::dynamic_pointer_cast<softphone::CC_TOVAKCall>(call);
  ASSERT_TRUE(tovak);
  const int handle = static_cast<int>(reinterpret_cast<uintptr_t>(tovak->getCallHandle()));
  ASSERT_TRUE(waitUntil([&] { return call->getCallInfo()->getCallState() == CC_CallStateEnum::Connected; }))
      << answerer_.messages();
  // The video stream the binding announced to the call.
  int videoStream = -1;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& entry : tovak->getStreams())
      if (entry.second.getStreamType() == Video) videoStream = entry.second.getStreamId();
    return videoStream != -1;
  })) << answerer_.messages();

  // Our decoder asks for a key frame twice; the far end hears two INFOs, and after the BYE
  // SIPp's scenario (exactly two INFOs) has run through.
  device_->service->onKeyFrameRequested(handle, videoStream);
  ASSERT_TRUE(waitUntil([&] { return bodiesOf(answerer_.messages(), "INFO").size() == 1; })) << answerer_.messages();
  device_->service->onKeyFrameRequested(handle, videoStream);
  ASSERT_TRUE(waitUntil([&] { return bodiesOf(answerer_.messages(), "INFO").size() == 2; })) << answerer_.messages();
  ASSERT_TRUE(call->endCall());
  int sippStatus = -1;  // reaped once
  ASSERT_TRUE(waitUntil([&] { return (sippStatus = answerer_.exitStatus()) != -1; })) << answerer_.messages();
  EXPECT_EQ(sippStatus, 0) << answerer_.messages();

  const std::string trace = answerer_.messages();
  const std::vector<std::string> infos = bodiesOf(trace, "INFO");
  ASSERT_EQ(infos.size(), 2u) << trace;
  EXPECT_NE(trace.find("Content-Type: application/media_control+xml"), std::string::npos);
  for (const std::string& body : infos) {
    std::string out, errors;
    EXPECT_EQ(peers::runTool({peers::findProgram("xmllint"), "--noout", "-"}, body, out, &errors), 0) << errors;
    EXPECT_NE(body.find("<media_control>"), std::string::npos) << body;
    EXPECT_NE(body.find("<picture_fast_update/>"), std::string::npos) << body;
  }

  const std::vector<std::string> offers = bodiesOf(trace, "INVITE");
  ASSERT_FALSE(offers.empty()) << trace;
  const std::string offer = offers.front();
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  ASSERT_EQ(gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(offer.data()),
                                         static_cast<guint>(offer.size()), sdp),
            GST_SDP_OK);
  std::string fmtp;
  for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
    const GstSDPMedia* m = gst_sdp_message_get_media(sdp, i);
    if (std::string(gst_sdp_media_get_media(m)) != "video") continue;
    for (guint a = 0; a < gst_sdp_media_attributes_len(m); ++a) {
      const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(m, a);
      if (std::string(attribute->key) == "fmtp") fmtp += std::string(attribute->value) + "\n";
    }
  }
  gst_sdp_message_free(sdp);
  EXPECT_NE(fmtp.find("profile-level-id=42E01F"), std::string::npos) << offer;
  EXPECT_NE(fmtp.find("packetization-mode="), std::string::npos) << offer;
  EXPECT_NE(fmtp.find("max-fs=3601"), std::string::npos) << offer;

  const std::string path = dir_.path() + "/offer.sdp";
  dir_.write("offer.sdp", offer);
  std::string out, errors;
  // No RTP ever arrives: ffprobe stops waiting for it after a second.
  EXPECT_EQ(peers::runTool({peers::findProgram("timeout"), "30", peers::findProgram("ffprobe"), "-v", "error",
                            "-listen_timeout", "1", "-protocol_whitelist", "file,udp,rtp", "-show_entries",
                            "stream=codec_name", "-of", "compact=p=0", "-i", path},
                           "", out, &errors),
            0)
      << errors << offer;
  EXPECT_NE(out.find("codec_name=pcm_"), std::string::npos) << out << offer;  // G.711, µ-law or A-law
  EXPECT_NE(out.find("codec_name=h264"), std::string::npos) << out << offer;
}

}  // namespace
}  // namespace sppeer
