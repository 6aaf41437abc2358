// The audio termination over the real engine against stock GStreamer far ends: PCMU with SRTP
// at both tag lengths through srtpenc and srtpdec, states and two-second statistics against the
// far end's rtpbin, and a DTMF digit decoded by spandsp after rtpdtmfdepay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spandsp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <iomanip>
#include <mutex>

#include "media/mavo/src/main/SessionImpl.h"
#include "media/src/media/contract/AudioParametersImpl.h"
#include "media/src/media/contract/EncryptionParametersImpl.h"
#include "media/src/media/providers/MavoAudioProvider.h"
#include "media/tests/providers/peers/ProviderPeerFixture.h"

namespace {

using namespace nuv::ecc;
using namespace peertest;
using NUV::media::rtp::SharedPtr;

class AudioTerminationPeer : public ProviderPeerFixture {
 public:
  MavoAudioProvider* audio() { return dynamic_cast<MavoAudioProvider*>(provider->getAudioTermination()); }
  // The port is an out parameter of the provider's alloc, within 26000 to 26999. A failed
  // allocation is reported by EXPECT, so the test still runs on with whatever port holds.
  int alloc(int groupId, int streamId) {
    int port = 0;
    EXPECT_TRUE(audio()->alloc(groupId, streamId, 26000, 26999, "127.0.0.1", 0, port));
    return port;
  }
  // Payload type 0 with 20 ms packets. The default 101 for telephone events has to match the type
  // that TelephoneEventRelay filters on and the payload in the DTMF pipeline's caps.
  static std::shared_ptr<AudioParametersImpl> pcmu(uint32_t rfc2833 = 101) {
    return std::make_shared<AudioParametersImpl>(0, MediaCodec::G711, 0, false, AudioPayloadType::G711ULAW64K, 20,
                                                 rfc2833, false);
  }
  /// What the line's session received, from the engine's audio dump (48 kHz floats).
  std::vector<float> received(int streamId) {
    SharedPtr<NUV::media::rtp::SessionImpl> s =
        SharedPtr<NUV::media::rtp::SessionImpl>::cast_dynamic(audio()->getSessionForStreamId(streamId));
    // An empty result stands for "nothing yet" here and for a short file below, so waitFor can
    // poll this method until the dump has grown.
    if (s == SharedPtr<NUV::media::rtp::SessionImpl>()) return {};
    std::vector<char> bytes =
        readFile(path("mavo-session-" + std::to_string(s->getSessionId()) + "-main-received.wav"));
    std::vector<float> out;
    // The first 44 bytes are taken as the WAV header. The rest is read as 4-byte floats, and the
    // division drops a sample that is still half written: 1,006 bytes give 962 / 4 = 240 floats.
    if (bytes.size() <= 44) return out;
    out.resize((bytes.size() - 44) / 4);
    memcpy(out.data(), bytes.data() + 44, out.size() * 4);
    return out;
  }
};

std::string hex(const std::vector<uint8_t>& bytes) {
  std::ostringstream out;
  // The cast makes the byte print as a number and not as a character. The width is reset after
  // each output, so it is set again for every byte; 7 becomes "07".
  for (uint8_t b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b);
  return out.str();
}

// Expects at least 30 bytes: 16 of key followed by 14 of salt, the same order in which the far end
// gets them as one hex string.
std::shared_ptr<EncryptionParametersImpl> srtpKey(const std::vector<uint8_t>& keyAndSalt, int suite) {
  return std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, keyAndSalt.data(), 16,
                                                    keyAndSalt.data() + 16, 14, suite);
}

TEST_F(AudioTerminationPeer, PcmuWithSrtpInteroperatesWithStockSrtpAtBothTagLengths) {
  const struct {
    int suite;
    const char* auth;
  } cases[] = {{Encryption::AES_CM_128_HMAC_SHA1_32, "hmac-sha1-32"}, {Encryption::AES_CM_128_HMAC_SHA1_80, "hmac-sha1-80"}};
  int call = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.auth);
    // Serves as the group id, as part of the raw file's name and as an offset in the keys, so the
    // second case shares none of these with the first.
    ++call;
    std::vector<uint8_t> ours(30), theirs(30);
    for (int i = 0; i < 30; ++i) {
      // The two directions get different keys, so mixing them up would break decryption. For call
      // 1, ours runs 1, 8, 15 up to 204 and theirs runs 254, 249, 244 down to 109.
      ours[i] = static_cast<uint8_t>(i * 7 + call);
      theirs[i] = static_cast<uint8_t>(255 - i * 5 - call);
    }
    const int port = alloc(call, 1);
    const unsigned short farPort = peers::freeUdpPort();
    const std::string raw = path("far-" + std::to_string(call) + ".raw");
    // The far end sends 440 Hz, SRTP-protected with its key.
    ASSERT_TRUE(startFar(1, std::string("audiotestsrc is-live=true freq=440 ! audio/x-raw,rate=8000,channels=1 ! mulawenc"
                                        " ! rtppcmupay pt=0 ! srtpenc key=") + hex(theirs) + " rtp-auth=" + c.auth +
                                " rtcp-auth=" + c.auth + " ! udpsink host=127.0.0.1 port=" + std::to_string(port)));
    // We receive with the far end's key and transmit with our own; the far pipelines use the same
    // pairing from their side.
    ASSERT_TRUE(audio()->rxStart(call, 1, pcmu(), srtpKey(theirs, c.suite)));
    ASSERT_TRUE(audio()->txStart(call, 1, "127.0.0.1", farPort, pcmu(), srtpKey(ours, c.suite)));
    // srtpdec takes its key per stream from its caps: the stream's SSRC first.
    const uint32_t ssrc = firstSsrc(farPort, kFlowMs);
    ASSERT_NE(0u, ssrc);
    // This receiver can start only after txStart, because its caps need the SSRC of the stream we
    // send. The unbuffered filesink lets the polling below see samples as they arrive.
    ASSERT_TRUE(startFar(0, "udpsrc port=" + std::to_string(farPort) +
                                " caps=application/x-srtp,media=(string)audio,clock-rate=(int)8000,"
                                "encoding-name=(string)PCMU,payload=(int)0,ssrc=(uint)" + std::to_string(ssrc) +
                                ",srtp-key=(buffer)" + hex(ours) + ",srtp-cipher=(string)aes-128-icm,srtp-auth=(string)" +
                                c.auth + ",srtcp-cipher=(string)aes-128-icm,srtcp-auth=(string)" + c.auth +
                                " ! srtpdec ! rtpjitterbuffer latency=50 ! rtppcmudepay ! mulawdec"
                                " ! filesink buffer-mode=unbuffered location=" + raw));
    // 12000 samples are 1.5 s at 8 kHz and 40000 are about 0.83 s at 48 kHz. Both limits must stay
    // above the 8192 and 32768 samples kept below, or the erase calls would step before the start
    // of the vector.
    ASSERT_TRUE(waitFor([&] { return readSamples(raw).size() > 12000 && received(1).size() > 40000; }, kFlowMs))
        << "far " << readSamples(raw).size() << " ours " << received(1).size() << "\n" << farLog(0) << farLog(1);
    std::vector<int16_t> heardThere = readSamples(raw);
    // Keeps the latest 8192 samples, about 1 s, which leaves out the start of the stream. That
    // gives bins of roughly 1 Hz (8000 / 8192), well inside the 5 Hz tolerance.
    heardThere.erase(heardThere.begin(), heardThere.end() - 8192);
    EXPECT_NEAR(800.0, peakFrequency(heardThere, 8000), 5.0);  // our test microphone
    std::vector<float> heardHere = received(1);
    heardHere.erase(heardHere.begin(), heardHere.end() - 32768);
    // The far end's 440 Hz differs from our 800 Hz, so hearing our own tone back would not pass.
    EXPECT_NEAR(440.0, peakFrequency(heardHere, 48000), 5.0);
    // The next case starts its pipelines in the same two slots.
    far[0].stop();
    far[1].stop();
    audio()->release(call, 1);
  }
}

TEST_F(AudioTerminationPeer, StatesAndTwoSecondStatisticsAgreeWithTheFarEndsRtpbin) {
  const int port = alloc(1, 1);
  const unsigned short farRtp = peers::freeUdpPort();
  // RTCP uses the port after the RTP port, on our side and on the far end's.
  const std::string ours = std::to_string(port), oursRtcp = std::to_string(port + 1);
  // Both directions go through session 0 of one rtpbin, so its reports cover what it sends and
  // what it receives from us. The RTCP sink has async=false so that the pipeline need not wait for
  // a first report to get going.
  ASSERT_TRUE(startFar(
      0, "rtpbin name=b audiotestsrc is-live=true ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay pt=0"
         " ! b.send_rtp_sink_0 b.send_rtp_src_0 ! udpsink host=127.0.0.1 port=" + ours +
         " b.send_rtcp_src_0 ! udpsink host=127.0.0.1 sync=false async=false port=" + oursRtcp +
         " udpsrc port=" + std::to_string(farRtp) +
         " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0 ! b.recv_rtp_sink_0"
         " udpsrc port=" + std::to_string(farRtp + 1) + " ! b.recv_rtcp_sink_0 b. ! rtppcmudepay ! fakesink"));
  // We transmit only once the far port is open; packets sent earlier would be missed there and
  // upset the counts.
  ASSERT_TRUE(peers::waitForUdpPort(farRtp, kFlowMs));
  ASSERT_TRUE(audio()->rxStart(1, 1, pcmu(), nullptr));
  ASSERT_TRUE(audio()->txStart(1, 1, "127.0.0.1", farRtp, pcmu(), nullptr));
  // Records come from the provider's own two-second loop, once the far end's reports are in.
  CC_CallStreamStatistics last;
  ASSERT_TRUE(waitFor([&] {
    // Kept outside the lambda, so the checks below look at the very record that ended the wait.
    last = events.lastRecord();
    return last.transmitPacketsReceived > 0 && last.receivedPackets > 100;
  }, kFlowMs)) << farLog(0);
  // Loopback loses nothing (a report may count a packet twice: -1). The far end's count of what
  // it received is from its latest report, so at most what we have sent since (plus the packet a
  // report may overlap).
  EXPECT_LE(last.receivePacketsLost, 0);
  EXPECT_LE(last.transmitPacketsLost, 0);
  EXPECT_FLOAT_EQ(0.0f, last.transmitPercentLost);
  EXPECT_GT(last.sentPackets, 0);
  EXPECT_LE(last.transmitPacketsReceived, last.sentPackets + 1);
  EXPECT_EQ(0, last.transmitFrameWidth);
  ASSERT_TRUE(audio()->txStop(1, 1));
  ASSERT_TRUE(audio()->rxStop(1, 1));
  // Looks for each event on its own; the order between them is not checked.
  for (const char* e : {"tx 1/1 MediaState::ALLOCATED MediaError::NONE", "rx 1/1 MediaState::ALLOCATED MediaError::NONE",
                        "rx 1/1 MediaState::STARTED MediaError::NONE", "tx 1/1 MediaState::STARTED MediaError::NONE",
                        "tx 1/1 MediaState::STOPPED MediaError::NONE", "rx 1/1 MediaState::STOPPED MediaError::NONE"})
    EXPECT_TRUE(sawEvent(e)) << e;
}

/// Receives a line's RTP on `port`, keeps its telephone events and passes them on to `to`.
class TelephoneEventRelay {
 public:
  // Binds before starting the thread, which uses fd_ and to_ at once. The outcome of the bind is
  // kept for the test to assert, as a constructor cannot use ASSERT.
  TelephoneEventRelay(unsigned short port, unsigned short to) : to_(to) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    thread_ = std::thread([this] { run(); });
  }
  ~TelephoneEventRelay() {
    // The order matters: the thread must have left its loop before the socket is closed. The join
    // can take about one poll timeout, 50 ms.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  bool bound() const { return bound_; }
  struct Event {
    uint32_t timestamp;
    int digit;
    bool end;
    int duration;
  };
  std::vector<Event> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  /// Packets seen by payload type, for failure messages.
  std::string seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (auto& e : seenByType_) out += " pt" + std::to_string(e.first) + "=" + std::to_string(e.second);
    return out;
  }

 private:
  void run() {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(to_);
    out.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned char packet[2048];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The timeout lets the loop notice stop_ when no packets arrive.
      if (poll(&p, 1, 50) != 1) continue;
      const ssize_t n = recv(fd_, packet, sizeof packet, 0);
      if (n >= 2) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The mask removes the RTP marker bit: 0xE5 becomes 0x65, which is 101.
        ++seenByType_[packet[1] & 0x7F];
      }
      // 16 bytes are the 12-byte RTP header plus the 4-byte event. Audio packets are counted above
      // but not passed on, so the far pipeline gets telephone events alone.
      if (n < 16 || (packet[1] & 0x7F) != 101) continue;
      // RFC 4733: event, E bit, volume, duration.
      const uint32_t timestamp =
          (uint32_t{packet[4]} << 24) | (uint32_t{packet[5]} << 16) | (uint32_t{packet[6]} << 8) | packet[7];
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The duration is big-endian, in timestamp units: bytes 0x06 and 0x40 make 1600, which is
        // 200 ms at 8 kHz.
        events_.push_back({timestamp, packet[12], (packet[13] & 0x80) != 0, (packet[14] << 8) | packet[15]});
      }
      sendto(fd_, packet, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&out), sizeof out);
    }
  }
  int fd_;
  bool bound_ = false;
  unsigned short to_;
  std::atomic<bool> stop_{false};
  // Guards events_ and seenByType_, which the relay thread fills while the test thread copies or
  // formats them.
  std::mutex mutex_;
  std::vector<Event> events_;
  std::map<int, int> seenByType_;
  std::thread thread_;
};

TEST_F(AudioTerminationPeer, ADigitDecodesWithSpandspAfterRtpdtmfdepay) {
  const int port = alloc(1, 1);
  (void)port;
  const unsigned short linePort = peers::freeUdpPort(), farPort = peers::freeUdpPort();
  const std::string raw = path("dtmf.raw");
  ASSERT_TRUE(startFar(0, "udpsrc port=" + std::to_string(farPort) +
                              " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=TELEPHONE-EVENT,payload=101"
                              " ! rtpdtmfdepay ! audio/x-raw,format=S16LE,rate=8000,channels=1"
                              " ! filesink buffer-mode=unbuffered location=" + raw));
  // The depayloader must be listening before the digit is sent, or it would miss the start of the
  // event.
  ASSERT_TRUE(peers::waitForUdpPort(farPort, kFlowMs));
  TelephoneEventRelay relay(linePort, farPort);
  ASSERT_TRUE(relay.bound());
  ASSERT_TRUE(audio()->txStart(1, 1, "127.0.0.1", linePort, pcmu(101), nullptr));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // transmission under way
  ASSERT_TRUE(audio()->sendDtmf(1, 1, DTMF::DTMF_5));
  ASSERT_TRUE(waitFor([&] {
    std::vector<TelephoneEventRelay::Event> seen = relay.events();
    return !seen.empty() && seen.back().end;
  }, kFlowMs)) << relay.seen();
  // Copied again after the wait, as more packets of the event may have come in since.
  std::vector<TelephoneEventRelay::Event> seen = relay.events();
  for (const auto& e : seen) {
    // RFC 4733 gives all packets of one event the timestamp of its start, so a second value would
    // mean a second key press.
    EXPECT_EQ(seen.front().timestamp, e.timestamp);  // one event
    EXPECT_EQ(5, e.digit);
  }
  // The 200 ms the provider holds the digit, at 8 kHz; the engine's telephone-event source
  // lengthens a pulse to at least 250 ms, rounded up to its 40 ms packets.
  EXPECT_GE(seen.back().duration, 1600);
  // 250 ms rounded up to 40 ms packets is 280 ms, or 2240 units; the limit of 2560 leaves room for
  // one more packet.
  EXPECT_LE(seen.back().duration, 2560);
  ASSERT_TRUE(waitFor([&] { return readSamples(raw).size() >= 1200; }, kFlowMs)) << farLog(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the depayloader's tail
  std::vector<int16_t> tone = readSamples(raw);
  // 800 zero samples are 100 ms at 8 kHz.
  tone.resize(tone.size() + 800, 0);  // silence after the digit ends it for the receiver
  // Without a callback the receiver stores the digits it finds, and dtmf_rx_get fetches them after
  // the loop.
  dtmf_rx_state_t* receiver = dtmf_rx_init(nullptr, nullptr, nullptr);
  // Feeds 20 ms blocks of 160 samples; the last block may be shorter.
  for (size_t at = 0; at < tone.size(); at += 160)
    dtmf_rx(receiver, tone.data() + at, static_cast<int>(std::min<size_t>(160, tone.size() - at)));
  char digits[16] = {};
  const size_t got = dtmf_rx_get(receiver, digits, sizeof(digits) - 1);
  dtmf_rx_free(receiver);
  // The whole string is compared, so a digit detected twice ("55") fails as well as a missing one.
  EXPECT_EQ("5", std::string(digits, got));
}

}  // namespace
