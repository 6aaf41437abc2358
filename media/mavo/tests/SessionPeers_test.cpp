// Media sessions of the real engine on loopback against stock far ends: SRTP and SRTCP with
// libsrtp2 (GStreamer's srtpenc/srtpdec), telephone events read by tshark and decoded by
// spandsp, DSCP on the wire, FEC, the lossy connection against the far end's reports, the
// plug-ins a call runs through, the voice detector's gaps that do not pile up, echo cancellation
// on the test device, concealment, and video that pauses and resumes with the granted bandwidth.
extern "C" {
#include <spandsp.h>
}

#include <gst/gst.h>

#include <iterator>
#include <mutex>
#include <set>

#include "media/mavo/tests/LoopbackFixture.h"
#include "platform/testsupport/PacketCapture.h"

using namespace loopback;

namespace {

std::string hex(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::vector<unsigned char> keyBytes(size_t n, unsigned char first) {
  std::vector<unsigned char> k(n);
  for (size_t i = 0; i < n; ++i) k[i] = static_cast<unsigned char>(first + i * 7);
  return k;
}

/// SRTP parameters over a master key followed by its 14-byte salt.
struct Keys {
  CryptoParams::CRYPTO_PROFILE profile;
  std::vector<unsigned char> master;  // key then salt
  CryptoParams params() const {
    size_t keyLen = master.size() - 14;
    return CryptoParams{profile, master.data(), static_cast<int32_t>(keyLen), master.data() + keyLen, 14};
  }
  /// The caps fields of GStreamer's srtpdec and the properties of srtpenc for these keys.
  std::string cipher() const { return profile == CryptoParams::AES_256_CM_HMAC_SHA1_80 ? "aes-256-icm" : "aes-128-icm"; }
  std::string auth() const { return profile == CryptoParams::AES_CM_128_HMAC_SHA1_32 ? "hmac-sha1-32" : "hmac-sha1-80"; }
  std::string decoderCaps(const char* media, uint32_t ssrc) const {
    // SRTCP always carries the 80-bit tag (RFC 4568 section 6.2.1).
    return std::string("application/") + media + ",ssrc=(uint)" + std::to_string(ssrc) + ",srtp-key=(buffer)" +
           hex(master) + ",srtp-cipher=" + cipher() + ",srtp-auth=" + auth() + ",srtcp-cipher=" + cipher() +
           ",srtcp-auth=hmac-sha1-80";
  }
  std::string encoderProperties() const {
    return "key=" + hex(master) + " rtp-cipher=" + cipher() + " rtp-auth=" + auth() + " rtcp-cipher=" + cipher() +
           " rtcp-auth=hmac-sha1-80";
  }
};

/// The SSRC of the first RTP packet to arrive on a loopback port (0 when none comes).
uint32_t firstSsrc(unsigned short port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint32_t ssrc = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    timeval tv{kFlowMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    unsigned char p[2048];
    if (recv(fd, p, sizeof p, 0) >= 12) ssrc = (uint32_t(p[8]) << 24) | (uint32_t(p[9]) << 16) | (uint32_t(p[10]) << 8) | p[11];
  }
  close(fd);
  return ssrc;
}

/// The energy of one frequency in a signal (Goertzel), per sample.
double toneEnergy(const std::vector<float>& x, size_t from, size_t to, double hz, int rate) {
  double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = from; i < to && i < x.size(); ++i) {
    double s0 = x[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double n = to > from ? static_cast<double>(to - from) : 1.0;
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (n * n);
}

std::vector<float> toFloat(const std::vector<int16_t>& x) {
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = x[i] / 32768.0f;
  return out;
}

/// The GAP events alive in a pipeline: each one that crosses a pad of the pipeline is counted
/// when it is first seen and again when it is freed.
class GapCensus {
 public:
  ~GapCensus() {
    // The pipeline is gone by now; a census that ends early leaves no notification behind.
    std::lock_guard<std::mutex> lock(mutex_);
    for (GstMiniObject* event : alive_) gst_mini_object_weak_unref(event, &GapCensus::freed, this);
  }
  /// Watches every pad of every element in `pipeline` (the elements it holds now).
  void watch(GstElement* pipeline) {
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
      GstIterator* pads = gst_element_iterate_pads(GST_ELEMENT(g_value_get_object(&item)));
      GValue pad = G_VALUE_INIT;
      while (gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
        gst_pad_add_probe(GST_PAD(g_value_get_object(&pad)), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &GapCensus::crossed,
                          this, nullptr);
        g_value_reset(&pad);
      }
      g_value_unset(&pad);
      gst_iterator_free(pads);
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
  }
  size_t seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  size_t alive() {
    std::lock_guard<std::mutex> lock(mutex_);
    return alive_.size();
  }

 private:
  static GstPadProbeReturn crossed(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_GAP) return GST_PAD_PROBE_OK;
    auto* self = static_cast<GapCensus*>(data);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (self->alive_.insert(GST_MINI_OBJECT(event)).second) {
      ++self->seen_;
      gst_mini_object_weak_ref(GST_MINI_OBJECT(event), &GapCensus::freed, self);
    }
    return GST_PAD_PROBE_OK;
  }
  static void freed(gpointer data, GstMiniObject* event) {
    auto* self = static_cast<GapCensus*>(data);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->alive_.erase(event);
  }

  std::mutex mutex_;
  std::set<GstMiniObject*> alive_;
  size_t seen_ = 0;
};

class SessionPeers : public Loopback {
 protected:
  SharedPtr<AudioSessionImpl> audioSession() {
    return SharedPtr<AudioSessionImpl>::cast_dynamic(session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr))));
  }
  std::string srtpRecorder(unsigned short port, const std::string& caps, const std::string& raw) {
    return "udpsrc port=" + std::to_string(port) + " caps=" + caps + " ! srtpdec ! rtpjitterbuffer latency=50 ! "
           "rtppcmudepay ! mulawdec ! audio/x-raw,format=S16LE ! filesink buffer-mode=unbuffered location=" + raw;
  }
  // Outlives the session group, which TearDown destroys.
  GapCensus gaps;
};

TEST_F(SessionPeers, OurSrtpDecodesInLibsrtpForEachSuite) {
  const Keys suites[] = {{CryptoParams::AES_CM_128_HMAC_SHA1_32, keyBytes(30, 1)},
                         {CryptoParams::AES_CM_128_HMAC_SHA1_80, keyBytes(30, 2)},
                         {CryptoParams::AES_256_CM_HMAC_SHA1_80, keyBytes(46, 3)}};
  for (const Keys& keys : suites) {
    SCOPED_TRACE(keys.profile);
    SharedPtr<AudioSessionImpl> audio = audioSession();
    ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
    unsigned short farPort = peers::freeUdpPort();
    CryptoParams crypto = keys.params();
    MAVOError error(MAVO_NO_ERROR);
    ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farPort, &crypto, &error)) << error.getString();
    uint32_t ssrc = firstSsrc(farPort);
    ASSERT_NE(0u, ssrc);
    std::string raw = dir.path() + "/srtp-" + std::to_string(keys.profile) + ".raw";
    ASSERT_TRUE(startFar(far, srtpRecorder(farPort, keys.decoderCaps("x-srtp", ssrc) +
                                                     ",media=audio,clock-rate=8000,encoding-name=PCMU,payload=0",
                                           raw)));
    ASSERT_TRUE(waitFor([&] { return readRaw(raw).size() > 8192; }, kFlowMs)) << farLog(farCount);
    EXPECT_NEAR(800.0, lastTone(readRaw(raw)), 5.0);
    far.stop();
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  }
}

TEST_F(SessionPeers, LibsrtpSrtpPlaysHereAndSrtcpGoesBothWays) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  const Keys theirs{CryptoParams::AES_CM_128_HMAC_SHA1_80, keyBytes(30, 9)};
  const Keys ours{CryptoParams::AES_CM_128_HMAC_SHA1_80, keyBytes(30, 40)};
  unsigned short farRtp = peers::freeUdpPort();
  CryptoParams rx = theirs.params(), tx = ours.params();
  ASSERT_TRUE(audio->startMediaReceive(&rx, nullptr));
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farRtp, &tx, nullptr));
  uint32_t ssrc = firstSsrc(farRtp);
  ASSERT_NE(0u, ssrc);
  std::string raw = dir.path() + "/far.raw";
  std::string us = std::to_string(audio->getLocalRTPPort()), usRtcp = std::to_string(audio->getLocalRTCPPort());
  // The far end: rtpbin with libsrtp2 on both its RTP and RTCP, sending 440 Hz. RTP and RTCP
  // are decrypted by an srtpdec each: one element fed from both sockets' threads at once can
  // free a stream of its table twice when the first packets of both arrive together.
  ASSERT_TRUE(startFar(
      far, "rtpbin name=b srtpenc name=e " + theirs.encoderProperties() + " srtpdec name=d srtpdec name=dc "
           "audiotestsrc is-live=true freq=440 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1 ! mulawenc "
           "! rtppcmupay pt=0 ! b.send_rtp_sink_0 b.send_rtp_src_0 ! e.rtp_sink_0 e.rtp_src_0 "
           "! udpsink host=127.0.0.1 port=" + us +
           " b.send_rtcp_src_0 ! e.rtcp_sink_0 e.rtcp_src_0 ! udpsink host=127.0.0.1 sync=false async=false port=" +
           usRtcp + " udpsrc port=" + std::to_string(farRtp) + " caps=" + ours.decoderCaps("x-srtp", ssrc) +
           ",media=audio,clock-rate=8000,encoding-name=PCMU,payload=0 ! d.rtp_sink d.rtp_src ! b.recv_rtp_sink_0"
           " udpsrc port=" + std::to_string(farRtp + 1) + " caps=" + ours.decoderCaps("x-srtcp", ssrc) +
           " ! dc.rtcp_sink dc.rtcp_src ! b.recv_rtcp_sink_0 b. ! rtppcmudepay ! mulawdec ! audio/x-raw,format=S16LE"
           " ! filesink buffer-mode=unbuffered location=" + raw));
  // Their SRTP plays here; ours there.
  ASSERT_TRUE(waitFor([&] { return dumped(audio, "received").size() > 48000 && readRaw(raw).size() > 8192; }, kFlowMs))
      << farLog(farCount);
  std::vector<float> heard = dumped(audio, "received");
  heard.erase(heard.begin(), heard.end() - 32768);
  EXPECT_NEAR(440.0, peakFrequency(heard, 48000), 5.0);
  // Their receiver report reaches us through SRTCP, and echoes the time of our sender report,
  // which reached them through SRTCP: a round trip is measured only when both got through.
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  RtpStats stats;
  EXPECT_TRUE(waitFor([&] {
    impl->updateLocalStats(nullptr);
    stats = audio->getRtpStats();
    return stats.tx_received_rb == 1 && stats.tx_round_trip > 0;
  }, kFlowMs)) << "report block " << stats.tx_received_rb << ", round trip " << stats.tx_round_trip;
  EXPECT_EQ(0u, audio->getMediaSession()->decryption_failures());
}

TEST_F(SessionPeers, WrongKeyPlaysNothingAndIsCounted) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  const Keys expected{CryptoParams::AES_CM_128_HMAC_SHA1_80, keyBytes(30, 9)};
  const Keys sent{CryptoParams::AES_CM_128_HMAC_SHA1_80, keyBytes(30, 10)};
  CryptoParams rx = expected.params();
  ASSERT_TRUE(audio->startMediaReceive(&rx, nullptr));
  ASSERT_TRUE(startFar(far, "audiotestsrc is-live=true freq=440 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1"
                            " ! mulawenc ! rtppcmupay pt=0 ! srtpenc " + sent.encoderProperties() +
                                " ! udpsink host=127.0.0.1 port=" + std::to_string(audio->getLocalRTPPort())));
  ASSERT_TRUE(waitFor([&] { return audio->getMediaSession()->decryption_failures() >= 50; }, kFlowMs))
      << audio->getMediaSession()->decryption_failures();
  std::vector<float> heard = dumped(audio, "received");
  float peak = 0;
  for (float v : heard) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 0.01f);
}

TEST_F(SessionPeers, TelephoneEventsOnTheWireAndAsTones) {
  std::string tshark = peers::findProgram("tshark");
  if (tshark.empty()) GTEST_SKIP() << "tshark is not installed";
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  ASSERT_TRUE(audio->setDTMFPayloadType(101, nullptr));
  unsigned short farPort = peers::freeUdpPort();
  std::string raw = dir.path() + "/dtmf.raw";
  peers::PacketCapture capture;
  const std::string why =
      capture.start(dir.path() + "/dtmf.pcapng", dir.path() + "/tshark.log", {}, {{"127.0.0.1", farPort}});
  ASSERT_EQ(why, "");
  // The far end keeps the telephone events (and drops the audio around them) and plays them.
  ASSERT_TRUE(startFar(far, "udpsrc port=" + std::to_string(farPort) +
                                " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=TELEPHONE-EVENT,"
                                "payload=101 ! rtpptdemux ignored-payload-types=<0,13> ! rtpdtmfdepay"
                                " ! audio/x-raw,format=S16LE,rate=8000,channels=1,layout=interleaved ! audiorate"
                                " ! filesink buffer-mode=unbuffered location=" + raw));
  ASSERT_TRUE(waitUdpBound(farPort));
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farPort, nullptr, nullptr));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const DTMFDigit digits[] = {DTMF_0, DTMF_1, DTMF_2, DTMF_3, DTMF_4, DTMF_5, DTMF_6, DTMF_7, DTMF_8,
                              DTMF_9, DTMF_STAR, DTMF_POUND, DTMF_A, DTMF_B, DTMF_C, DTMF_D, DTMF_FLASH};
  for (DTMFDigit d : digits) {
    MAVOError error(MAVO_NO_ERROR);
    ASSERT_TRUE(audio->startDTMF(d, &error)) << error.getString();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(audio->stopDTMF(&error)) << error.getString();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // rtpdtmfsrc sends each event for at least 250 ms, with its end packets and 100 ms before the
  // next: quick key presses queue, and the last leaves some 5 s after the first, later on a
  // loaded machine. Every event ends with its end packet sent three times (RFC 4733 2.5.1.4).
  const std::string asRtp = "udp.port==" + std::to_string(farPort) + ",rtp";
  capture.waitForPackets("rtpevent && rtpevent.end_of_event == 1", 3 * std::size(digits),
                         std::chrono::milliseconds(kFlowMs), {asRtp, "rtp.pt==101,rtpevent"});
  capture.stop();
  far.stop();

  // On the wire: every event with a duration that grows and ends with the end bit.
  const std::vector<std::string> lines =
      capture.fields("rtpevent", {"rtpevent.event_id", "rtpevent.end_of_event", "rtpevent.duration"},
                     {asRtp, "rtp.pt==101,rtpevent"});
  ASSERT_EQ(capture.error(), "");
  std::map<int, std::vector<std::pair<bool, int>>> events;  // id -> (end, duration) in order
  for (const std::string& line : lines) {
    std::istringstream f(line);
    int id, duration;
    std::string end;
    if (f >> id >> end >> duration) events[id].push_back({end == "1" || end == "True", duration});
  }
  ASSERT_EQ(17u, events.size()) << ::testing::PrintToString(lines);
  // Speech goes on between the events.
  int speechAfterEvents = 0;
  bool sawEvent = false;
  for (const std::string& t : capture.fields("udp", {"rtp.p_type"}, {asRtp})) {
    sawEvent = sawEvent || t == "101";
    speechAfterEvents += sawEvent && t == "0";
  }
  EXPECT_GT(speechAfterEvents, 20);
  for (auto& e : events) {
    SCOPED_TRACE(e.first);
    ASSERT_GE(e.second.size(), 3u);
    EXPECT_FALSE(e.second.front().first);
    EXPECT_TRUE(e.second.back().first);
    int grew = 0;
    for (size_t i = 1; i < e.second.size(); ++i) grew += e.second[i].second > e.second[i - 1].second;
    EXPECT_GE(grew, 1);
  }

  // As tones: spandsp's detector hears the same digits (flash has no tone).
  std::vector<int16_t> tones = readRaw(raw);
  std::string heard;
  dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, [](void* user, const char* d, int n) {
    static_cast<std::string*>(user)->append(d, static_cast<size_t>(n));
  }, &heard);
  dtmf_rx(rx, tones.data(), static_cast<int>(tones.size()));
  dtmf_rx_free(rx);
  EXPECT_EQ("0123456789*#ABCD", heard);
}

TEST_F(SessionPeers, Dscp46MarksRtpAndRtcpOnTheWire) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  int fds[2];
  unsigned short ports[2];
  // Two sockets on an even/odd pair: RTP and RTCP of the far end.
  for (int attempt = 0; attempt < 20; ++attempt) {
    unsigned short base = static_cast<unsigned short>(peers::freeUdpPort() & ~1u);
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
      fds[i] = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<unsigned short>(base + i));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ports[i] = static_cast<unsigned short>(base + i);
      if (bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ok = false;
      int on = 1;
      setsockopt(fds[i], IPPROTO_IP, IP_RECVTOS, &on, sizeof on);
      timeval tv{kFlowMs / 1000, 0};
      setsockopt(fds[i], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    if (ok) break;
    close(fds[0]);
    close(fds[1]);
  }
  ASSERT_TRUE(audio->setDSCPMarking(46, 46, nullptr));
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", ports[0], nullptr, nullptr));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "RTP" : "RTCP");
    EXPECT_EQ(184, receiveTos(fds[i]));
    close(fds[i]);
  }
}

TEST_F(SessionPeers, FecModeFourAddsOneRepairPacketPerFour) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  SharedPtr<SessionGroupImpl>::cast_dynamic(group)->get_mrc()->set_fec_mode_for_media_type("audio", 4);
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  timeval tv{kFlowMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", ntohs(a.sin_port), nullptr, nullptr));
  int media = 0, repair = 0;
  unsigned char p[2048];
  while (media < 100) {
    ssize_t n = recv(fd, p, sizeof p, 0);
    ASSERT_GT(n, 12);
    ((p[1] & 0x7f) == 22 ? repair : media)++;
  }
  close(fd);
  EXPECT_NEAR(25, repair, 1);
  EXPECT_GE(audio->getMediaSession()->fec_packets_sent(), 24u);
  // The group takes the overhead into its sums: a quarter of the audio rate.
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  ScopedLock lock(impl->getLock());
  EXPECT_EQ(16000, audio->getFECOverhead());
}

TEST_F(SessionPeers, QuarterLossAgreesWithTheFarEndsReports) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  unsigned short farRtp = peers::freeUdpPort();
  std::string us = std::to_string(audio->getLocalRTPPort()), usRtcp = std::to_string(audio->getLocalRTCPPort());
  ASSERT_TRUE(startFar(
      far, "rtpbin name=b audiotestsrc is-live=true samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1 ! mulawenc"
           " ! rtppcmupay pt=0 ! b.send_rtp_sink_0 b.send_rtp_src_0 ! udpsink host=127.0.0.1 port=" + us +
           " b.send_rtcp_src_0 ! udpsink host=127.0.0.1 sync=false async=false port=" + usRtcp +
           " udpsrc port=" + std::to_string(farRtp) +
           " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0 ! b.recv_rtp_sink_0"
           " udpsrc port=" + std::to_string(farRtp + 1) + " ! b.recv_rtcp_sink_0 b. ! rtppcmudepay ! fakesink"));
  ASSERT_TRUE(waitUdpBound(farRtp));
  engine->setTransmitLossProbability(0.25f);
  ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farRtp, nullptr, nullptr));
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  RtpStats stats;
  ASSERT_TRUE(waitFor([&] {
    impl->updateLocalStats(nullptr);
    stats = audio->getRtpStats();
    return stats.tx_received_rb == 1 && stats.tx_pkts_recv > 100;
  }, kFlowMs));
  engine->setTransmitLossProbability(0);
  // The far end counts a quarter of what it expected as lost; what it received and lost add up
  // to what we sent up to its report.
  EXPECT_NEAR(25.0, stats.tx_cum_loss, 2.0);
  EXPECT_NEAR(25.0, stats.tx_curr_loss, 6.0);
  EXPECT_LE(stats.tx_pkts_recv + stats.tx_pkts_lost, stats.tx_pkts_sent);
  EXPECT_GE(stats.tx_pkts_recv + stats.tx_pkts_lost + 60, stats.tx_pkts_sent);
}

TEST_F(SessionPeers, TheVoiceDetectorsGapsDoNotPileUpInACall) {
  // The voice detector tells the pad that gets nothing for a 10 ms buffer so with a GAP event:
  // a hundred a second, for the whole call. The pipeline may hold a few on their way, never the
  // call's whole history.
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", peers::freeUdpPort(), nullptr, nullptr));
  GstElement* pipeline = audio->getMediaSession()->pipeline_for_dump();
  ASSERT_NE(nullptr, pipeline);
  gaps.watch(pipeline);
  gst_object_unref(pipeline);
  ASSERT_TRUE(waitFor([&] { return gaps.seen() >= 500; }, 120000)) << gaps.seen() << " gaps in two minutes";
  EXPECT_LE(gaps.alive(), 50u) << "of " << gaps.seen() << " gaps sent";
}

TEST_F(SessionPeers, CallsRunThroughOurPlugins) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  SharedPtr<SessionImpl> video = session(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)));
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>() && video != SharedPtr<SessionImpl>());
  ASSERT_TRUE(audio->setDTMFPayloadType(101, nullptr));
  for (SharedPtr<SessionImpl> s : {SharedPtr<SessionImpl>(audio), video}) {
    ASSERT_TRUE(s->startMediaReceive(nullptr, nullptr));
    ASSERT_TRUE(s->startMediaTransmit("127.0.0.1", peers::freeUdpPort(), nullptr, nullptr));
  }
  struct Case {
    SharedPtr<SessionImpl> session;
    std::vector<std::string> ours;
  } cases[] = {
      {audio,
       {"duplexaudiosrc", "duplexaudiosink", "mavovad", "vekaudioconvert", "vekpacketloss", "veksrtpencoder",
        "veksrtpdecoder", "vekrtpfecencoder", "vekrtpfecdecoder", "rtpdtmfmux", "rtpdtmfsrc"}},
      {video, {"vekenc_h264bs", "vekdec_h264b", "veksrtpencoder", "veksrtpdecoder", "vekrtpfecencoder", "vekrtpfecdecoder"}},
  };
  for (auto& c : cases) {
    std::vector<std::string> names = c.session->getMediaSession()->element_factories();
    for (const std::string& e : c.ours) EXPECT_NE(names.end(), std::find(names.begin(), names.end(), e)) << e;
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "openh264enc"));
  }
}

TEST_F(SessionPeers, LossIsConcealedInTheReceivedDump) {
  SharedPtr<AudioSessionImpl> audio = audioSession();
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  // One packet in ten lost on the way.
  ASSERT_TRUE(startFar(far, "audiotestsrc is-live=true freq=440 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1"
                            " ! mulawenc ! rtppcmupay pt=0 min-ptime=20000000 max-ptime=20000000"
                            " ! identity drop-probability=0.1 ! udpsink host=127.0.0.1 port=" +
                                std::to_string(audio->getLocalRTPPort())));
  auto start = Clock::now();
  ASSERT_TRUE(waitFor([&] { return dumped(audio, "received").size() > 3 * 48000; }, kFlowMs));
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<float> heard = dumped(audio, "received");
  if (!kRealTime) return;
  // Continuous: as many samples as the time it took, and no stretch of silence past the start.
  EXPECT_GE(heard.size(), static_cast<size_t>((seconds - 1.0) * 48000));
  size_t first = 0;
  while (first < heard.size() && std::fabs(heard[first]) < 1e-4f) ++first;
  size_t run = 0, longest = 0;
  for (size_t i = first; i < heard.size(); ++i) {
    run = std::fabs(heard[i]) < 1e-4f ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, 48u) << "a zero-filled gap of " << longest << " samples";
}

TEST_F(SessionPeers, EchoIsCancelledOnTheTestDevice) {
  // The device hears its own loudspeaker 6 dB down; its microphone is otherwise silent.
  setenv("VEKAUDIO_TEST_DEVICE_ECHO_DB", "-6", 1);
  setenv("VEKAUDIO_TEST_DEVICE_DIR", dir.path().c_str(), 1);
  {
    std::ofstream silence(dir.path() + "/silence.f32", std::ios::binary);
    std::vector<float> zeros(48000 * 20, 0.0f);
    silence.write(reinterpret_cast<const char*>(zeros.data()), static_cast<std::streamsize>(zeros.size() * 4));
  }
  Zel::TestDevices::setMicrophoneFile("silence.f32");
  double energy[2] = {0, 0};
  for (int aec = 0; aec < 2; ++aec) {
    SCOPED_TRACE(aec ? "canceller on" : "canceller bypassed");
    // The reference: the microphone as captured, neither cancelled nor levelled.
    Zel::TestDevices::setEchoCancellation(aec == 1);
    Zel::TestDevices::setGainControl(aec == 1);
    SharedPtr<AudioSessionImpl> audio = audioSession();
    ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
    unsigned short farPort = peers::freeUdpPort();
    std::string raw = dir.path() + "/echo-" + std::to_string(aec) + ".raw";
    ASSERT_TRUE(startFar(far, "audiotestsrc is-live=true freq=440 volume=0.5 samplesperbuffer=160"
                              " ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay pt=0"
                              " ! udpsink host=127.0.0.1 port=" + std::to_string(audio->getLocalRTPPort()) +
                                  " udpsrc port=" + std::to_string(farPort) +
                                  " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0"
                                  " ! rtpjitterbuffer latency=50 ! rtppcmudepay ! mulawdec ! audio/x-raw,format=S16LE"
                                  " ! filesink buffer-mode=unbuffered location=" + raw));
    ASSERT_TRUE(waitUdpBound(farPort));
    ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
    ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farPort, nullptr, nullptr));
    // Four seconds for the canceller to converge, then two measured. The reference is the
    // echo's steady level: its loudest half second after the first (the device's playout may
    // pause for a while when the duplex engine re-aligns its rings; that pause is not the
    // canceller's merit).
    ASSERT_TRUE(waitFor([&] { return readRaw(raw).size() > 6 * 8000; }, kFlowMs));
    std::vector<float> back = toFloat(readRaw(raw));
    if (aec == 1) {
      energy[aec] = toneEnergy(back, back.size() - 2 * 8000, back.size(), 440, 8000);
    } else {
      for (size_t from = 4000; from + 4000 <= back.size(); from += 4000)
        energy[aec] = std::max(energy[aec], toneEnergy(back, from, from + 4000, 440, 8000));
    }
    far.stop();
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  }
  unsetenv("VEKAUDIO_TEST_DEVICE_ECHO_DB");
  unsetenv("VEKAUDIO_TEST_DEVICE_DIR");
  Zel::TestDevices::setMicrophoneFile("");
  Zel::TestDevices::setEchoCancellation(true);
  Zel::TestDevices::setGainControl(true);
  ASSERT_GT(energy[0], 0);
  if (!kRealTime) return;
  double reduction = 10 * std::log10(energy[0] / std::max(energy[1], 1e-20));
  EXPECT_GE(reduction, 25.0) << "echo " << energy[0] << " bypassed, " << energy[1] << " cancelled";
}

TEST_F(SessionPeers, ZeroGrantStopsVideoAndANewGrantResumesWithAKeyFrame) {
  // Level 1.3: 352x288, small enough for a slow (sanitized) build to encode in real time.
  SharedPtr<VideoSessionImpl> video = SharedPtr<VideoSessionImpl>::cast_dynamic(
      session(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 13, nullptr))));
  ASSERT_TRUE(video != SharedPtr<VideoSessionImpl>());
  unsigned short farPort = peers::freeUdpPort();
  std::string stream = dir.path() + "/grant.h264";
  ASSERT_TRUE(startFar(far, "udpsrc port=" + std::to_string(farPort) +
                                " caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96"
                                " ! rtph264depay ! video/x-h264,stream-format=byte-stream,alignment=au"
                                " ! filesink buffer-mode=unbuffered location=" + stream));
  ASSERT_TRUE(waitUdpBound(farPort));
  ASSERT_TRUE(video->startMediaTransmit("127.0.0.1", farPort, nullptr, nullptr));
  ASSERT_TRUE(waitFor([&] { return readFile(stream).size() > 5000; }, kFlowMs));
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  auto grant = [&](int bps) {
    ScopedLock lock(impl->getLock());
    video->updateMaxSendBitRate(bps);
    impl->update();
  };
  grant(0);
  EXPECT_FALSE(video->isTransmitting());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  size_t paused = readFile(stream).size();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(paused, readFile(stream).size()) << "video went on without a grant";
  grant(400000);
  EXPECT_TRUE(video->isTransmitting());
  ASSERT_TRUE(waitFor([&] { return readFile(stream).size() > paused + 3000; }, kFlowMs));
  // The first picture after the pause is an IDR picture.
  std::vector<char> b = readFile(stream);
  int firstSlice = -1;
  for (size_t i = paused; i + 3 < b.size() && firstSlice < 0; ++i)
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      int type = b[i + 3] & 0x1f;
      if (type == 1 || type == 5) firstSlice = type;
    }
  EXPECT_EQ(5, firstSlice);
}

}  // namespace

namespace {

TEST_F(SessionPeers, MixChannelCarriesOneCallsAudioIntoAnother) {
  // Call A receives 440 Hz from its far end and feeds mix channel 1 (inbound 3: loudspeaker
  // and channel 1); call B sends its microphone and channel 1 (outbound 3) to its far end.
  SharedPtr<AudioSessionImpl> a = audioSession();
  ASSERT_TRUE(a != SharedPtr<AudioSessionImpl>());
  SharedPtr<SessionGroup> other = engine->createSessionGroup(nullptr, nullptr);
  ASSERT_TRUE(other != SharedPtr<SessionGroup>());
  SharedPtr<AudioSessionImpl> b = SharedPtr<AudioSessionImpl>::cast_dynamic(other->addSession(SessionType::Audio, nullptr));
  ASSERT_TRUE(b != SharedPtr<AudioSessionImpl>());
  b->addTransmitCodec(SharedPtr<Codec>(PCMUCodec::create(nullptr)), nullptr);
  ASSERT_TRUE(a->setMixChannels(3, 5, nullptr));
  ASSERT_TRUE(b->setMixChannels(5, 3, nullptr));
  ASSERT_TRUE(startFar(far, "audiotestsrc is-live=true freq=440 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1"
                            " ! mulawenc ! rtppcmupay pt=0 ! udpsink host=127.0.0.1 port=" +
                                std::to_string(a->getLocalRTPPort())));
  ASSERT_TRUE(a->startMediaReceive(nullptr, nullptr));
  unsigned short farB = peers::freeUdpPort();
  std::string raw = dir.path() + "/mixed.raw";
  ASSERT_TRUE(startFar(far2, pcmuRecorder(farB, raw)));
  ASSERT_TRUE(waitUdpBound(farB));
  ASSERT_TRUE(b->startMediaTransmit("127.0.0.1", farB, nullptr, nullptr));
  ASSERT_TRUE(waitFor([&] { return readRaw(raw).size() > 3 * 8000; }, kFlowMs));
  std::vector<float> heard = toFloat(readRaw(raw));
  size_t n = heard.size();
  double tone = toneEnergy(heard, n - 16000, n, 440, 8000), mic = toneEnergy(heard, n - 16000, n, 800, 8000),
         other440 = toneEnergy(heard, n - 16000, n, 620, 8000);
  EXPECT_GT(tone, 100 * other440) << "440 Hz from call A: " << tone << ", elsewhere " << other440;
  EXPECT_GT(mic, 100 * other440) << "B's own microphone: " << mic;
  far2.stop();
  engine->destroySessionGroup(other, nullptr);
}

}  // namespace
