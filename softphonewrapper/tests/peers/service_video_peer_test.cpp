// A video call whose media runs through the real engine: the device, with the media provider
// over the engine's test devices (a test picture as camera), calls through kamailio a SIPp
// answerer that takes H.264 at a frame size it names (max-fs) and sends no media. The answer's
// video port is a UDP socket the test owns; what our engine sends there is written as a pcap
// file, which stock GStreamer reads back (pcapparse ! rtph264depay ! avdec_h264): pictures come
// out, of the size the answer allowed.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "callcontrol/src/callcontrol/CC_CallInfo.h"
#include "callcontrol/src/callcontrol/CC_Line.h"
#include "callcontrol/src/utilities/EventQueue.h"
#include "media/mavo/src/main/Engine.h"
#include "media/src/media/providers/MavoMediaProvider.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"
#include "sipstack/testsupport/sip_peer_support.h"
#include "softphonewrapper/CC_TOVAKCall.h"
#include "softphonewrapper/tests/peers/ServicePeerRig.h"

namespace sppeer {
namespace {

constexpr int kPayload = 97;
// Level 1 frames hold at most 99 macroblocks (max-fs says it again): 176x144 is the one
// common picture size that fits, so it is the only size the answer lets us send.
constexpr int kMaxFs = 99;
constexpr int kWidth = 176;
constexpr int kHeight = 144;

/// Answers one INVITE with audio (on SIPp's own media port) and H.264 video at level 1
/// bounded by max-fs, sent to `videoPort`; takes any picture-fast-update INFOs; then the BYE.
std::string answerer(unsigned short videoPort) {
  const std::string ok = R"(
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

)";
  return R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<scenario name="video answerer with a frame size">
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
m=video )" + std::to_string(videoPort) + " RTP/AVP " + std::to_string(kPayload) + R"(
b=TIAS:64000
a=rtpmap:)" + std::to_string(kPayload) + R"( H264/90000
a=fmtp:)" + std::to_string(kPayload) + " profile-level-id=42e00a;packetization-mode=0;max-fs=" +
         std::to_string(kMaxFs) + R"(
a=recvonly

]]></send>
  <recv request="ACK"/>
  <label id="1"/>
  <recv request="INFO" optional="true" next="2"/>
  <recv request="BYE"/>
  <send next="3"><![CDATA[)" + ok + R"(]]></send>
  <label id="2"/>
  <send next="1"><![CDATA[)" + ok + R"(]]></send>
  <label id="3"/>
</scenario>
)";
}

/// A UDP socket on `address` that keeps every datagram it receives, and writes them as a pcap
/// file (Ethernet, IPv4, UDP) for tools that read captures.
class UdpCapture {
 public:
  bool open(const std::string& address) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
    socklen_t length = sizeof local_;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local_), &length);
    reader_ = std::thread([this] { read(); });
    return true;
  }
  ~UdpCapture() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  unsigned short port() const { return ntohs(local_.sin_port); }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_.size();
  }

  /// Everything received so far, as a pcap file at `path`.
  bool writePcap(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ofstream out(path, std::ios::binary);
    const uint32_t header[] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};  // v2.4, Ethernet
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    uint32_t seconds = 1, micros = 0;
    for (const Packet& p : packets_) {
      std::string frame(14, '\0');
      frame[12] = 0x08;  // IPv4
      unsigned char ip[20] = {0x45, 0};
      const size_t total = 20 + 8 + p.payload.size();
      ip[2] = static_cast<unsigned char>(total >> 8);
      ip[3] = static_cast<unsigned char>(total);
      ip[8] = 64;
      ip[9] = 17;  // UDP
      std::memcpy(ip + 12, &p.from.sin_addr, 4);
      std::memcpy(ip + 16, &local_.sin_addr, 4);
      uint32_t sum = 0;
      for (int i = 0; i < 20; i += 2) sum += (ip[i] << 8) | ip[i + 1];
      while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
      ip[10] = static_cast<unsigned char>(~sum >> 8);
      ip[11] = static_cast<unsigned char>(~sum);
      frame.append(reinterpret_cast<const char*>(ip), 20);
      unsigned char udp[8] = {0};
      std::memcpy(udp, &p.from.sin_port, 2);
      std::memcpy(udp + 2, &local_.sin_port, 2);
      udp[4] = static_cast<unsigned char>((8 + p.payload.size()) >> 8);
      udp[5] = static_cast<unsigned char>(8 + p.payload.size());
      frame.append(reinterpret_cast<const char*>(udp), 8);
      frame += p.payload;
      // Timestamps one millisecond apart: the order of arrival is all that matters.
      const uint32_t record[] = {seconds, micros, static_cast<uint32_t>(frame.size()),
                                 static_cast<uint32_t>(frame.size())};
      out.write(reinterpret_cast<const char*>(record), sizeof record);
      out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
      if ((micros += 1000) == 1000000) micros = 0, ++seconds;
    }
    return static_cast<bool>(out);
  }

 private:
  struct Packet {
    sockaddr_in from;
    std::string payload;
  };
  void read() {
    char buffer[65536];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      Packet packet{};
      socklen_t length = sizeof packet.from;
      const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&packet.from), &length);
      if (n <= 0) continue;
      packet.payload.assign(buffer, static_cast<size_t>(n));
      std::lock_guard<std::mutex> lock(mutex_);
      packets_.push_back(std::move(packet));
    }
  }

  int fd_ = -1;
  sockaddr_in local_{};
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::vector<Packet> packets_;
};

/// The media provider over the real engine with its test devices, as the program's provider
/// but without microphone, loudspeaker or camera; what it queues for call control runs on a
/// thread of its own.
class EngineMedia {
 public:
  EngineMedia() {
    nuv::ecc::MavoMediaProvider::Options options;
    options.createEngine = [this] {
      engine_ = NUV::media::rtp::EngineTest::create(true);
      if (engine_ != NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest>()) {
        engine_->setUseDevices(NUV::media::rtp::DEVICE_TYPE_MICROPHONE, false);
        engine_->setUseDevices(NUV::media::rtp::DEVICE_TYPE_SPEAKERS, false);
        engine_->setUseDevices(NUV::media::rtp::DEVICE_TYPE_CAMERA, false);
      }
      return NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine>(engine_);
    };
    options.destroyEngine = [this] {
      NUV::media::rtp::EngineTest::destroy(engine_);
      engine_ = NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest>();
    };
    provider = nuv::ecc::MavoMediaProvider::create(queue_, options);
    pump_ = std::thread([this] {
      while (!stop_) {
        std::shared_ptr<WorkItem> item = queue_->dequeue();
        if (item)
          item->run();
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~EngineMedia() {
    stop_ = true;
    pump_.join();
    provider.reset();
  }

  std::shared_ptr<nuv::ecc::MavoMediaProvider> provider;

 private:
  std::shared_ptr<EventQueue> queue_ = std::make_shared<EventQueue>(nullptr);
  NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest> engine_;
  std::atomic<bool> stop_{false};
  std::thread pump_;
};

/// Polls every 20 ms for at most `ms` (a bound for failures, not a protocol timer).
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
       std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class ServiceVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = AnswererBehindKamailio::missing();
    if (why.empty() && peers::findProgram("gst-launch-1.0").empty()) why = "gst-launch-1.0 is not installed";
    if (!why.empty()) GTEST_SKIP() << why;
    setenv("ZEL_AUDIOIO_DUMP_DIR", dir_.path().c_str(), 1);
    ASSERT_TRUE(media_.provider) << "the media provider did not start over the engine";
    ASSERT_TRUE(capture_.open(AnswererBehindKamailio::kAddress));
    ASSERT_TRUE(answerer_.start(answerer(capture_.port()), "service-video"));
    device_ = std::make_unique<ServiceUnderTest>(
        peerConfig(answerer_.kamailio.address(), answerer_.kamailio.port(), 2, peers::freeUdpPort()), media_.provider.get(),
        std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::H264});
    ASSERT_EQ(device_->service->start(), Service::eStarted) << "see kamailio-service-video.log";
    ASSERT_TRUE(device_->recorder.waitForStatus(ConnectionStatusEnum::eReady, 10000));
  }

  void TearDown() override {
    device_.reset();
    unsetenv("ZEL_AUDIOIO_DUMP_DIR");
  }

  peers::TempDir dir_;
  EngineMedia media_;
  UdpCapture capture_;
  AnswererBehindKamailio answerer_;
  std::unique_ptr<ServiceUnderTest> device_;
};

TEST_F(ServiceVideo, OurH264DecodesAtTheFrameSizeTheAnswerAllows) {
  std::shared_ptr<CC_Line> line = device_->service->getActiveLine();
  ASSERT_TRUE(line);
  std::shared_ptr<CC_Call> call = line->createCall();
  ASSERT_TRUE(call);
  ASSERT_TRUE(call->originateCall(CC_SDP_DIRECTION_SENDRECV, "3001"));
  ASSERT_TRUE(waitUntil([&] { return call->getCallInfo()->getCallState() == CC_CallStateEnum::Connected; }))
      << answerer_.messages();
  // A second of video from the test picture: key frame and the pictures after it (a loaded
  // machine under a sanitizer encodes it later).
  ASSERT_TRUE(waitUntil([&] { return capture_.count() >= 40; }, 60000)) << "video packets: " << capture_.count()
      << " (the engine's pipelines need our plug-ins: run it through ctest, which sets up their registry)";
  ASSERT_TRUE(call->endCall());
  int sippStatus = -1;  // reaped once
  ASSERT_TRUE(waitUntil([&] { return (sippStatus = answerer_.exitStatus()) != -1; })) << answerer_.messages();
  EXPECT_EQ(sippStatus, 0) << answerer_.messages();

  const std::string pcap = dir_.path() + "/video.pcap";
  ASSERT_TRUE(capture_.writePcap(pcap));
  std::string out, errors;
  const int status = peers::runTool(
      peers::uninstrumentedTool(
          {peers::findProgram("gst-launch-1.0"), "-v", "filesrc", "location=" + pcap, "!", "pcapparse", "!",
           "application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=" + std::to_string(kPayload), "!",
           "rtph264depay", "!", "h264parse", "!", "avdec_h264", "!", "videoconvert", "!", "video/x-raw,format=I420", "!", "multifilesink",
           "location=" + dir_.path() + "/picture-%05d.yuv"}),
      "", out, &errors);
  ASSERT_EQ(status, 0) << out << errors;

  // The size the decoder announced, and the pictures it wrote.
  std::smatch size;
  const std::regex decoded(R"(avdec_h264.*src: caps = video/x-raw.*width=\(int\)(\d+), height=\(int\)(\d+))");
  ASSERT_TRUE(std::regex_search(out, size, decoded)) << out;
  EXPECT_EQ(std::stoi(size[1]), kWidth) << out;
  EXPECT_EQ(std::stoi(size[2]), kHeight) << out;
  // The stream itself stays within the answer's level.
  std::smatch level;
  const std::regex parsed(R"(h264parse.*src: caps = video/x-h264.*level=\(string\)([0-9.b]+))");
  ASSERT_TRUE(std::regex_search(out, level, parsed)) << out;
  EXPECT_TRUE(level[1] == "1" || level[1] == "1b") << level[1];
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    if (entry.path().filename().string().rfind("picture-", 0) != 0) continue;
    ++pictures;
    EXPECT_EQ(entry.file_size(), static_cast<uintmax_t>(kWidth * kHeight * 3 / 2)) << entry.path();
  }
  EXPECT_GE(pictures, 3) << out;
}

}  // namespace
}  // namespace sppeer
