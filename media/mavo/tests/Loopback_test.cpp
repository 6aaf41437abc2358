// End to end on loopback: the engine's calls against stock gst-launch-1.0 pipelines.
//
// Audio both ways (the tone's frequency found by FFT), H.264 both ways, RTCP statistics against
// the far end's reports, key-frame requests under loss at most once a second, an IDR picture on
// request, the test engine's deterministic transmit loss, and one RTP timeline per stream across
// send chains built anew (a hold and a resume, another codec, a session made anew), with
// telephone events and comfort noise on it.
#include "media/mavo/tests/LoopbackFixture.h"

#include <gst/gst.h>

#include <set>

using namespace loopback;

namespace {

/// One RTP packet from the engine, as it arrived.
struct Arrived {
  Clock::time_point at;
  int pt = -1;
  uint32_t ssrc = 0, timestamp = 0;
  int event = -1;  // RFC 4733 event of a telephone-event packet
};

/// A loopback UDP socket the engine sends RTP to, and what arrived on it.
class RtpReader {
 public:
  RtpReader() {
    fd_ = peers::boundLoopbackSocket(SOCK_DGRAM, port_);
    timeval tv{0, 50000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RtpReader() { close(fd_); }
  unsigned short port() const { return port_; }
  /// Reads until `done()` holds, for at most kFlowMs; whether it held.
  bool readUntil(const std::function<bool()>& done) {
    for (auto giveUp = Clock::now() + std::chrono::milliseconds(kFlowMs); !done();) {
      if (Clock::now() > giveUp) return false;
      unsigned char p[2048];
      ssize_t n = recv(fd_, p, sizeof p, 0);
      if (n < 12) continue;
      Arrived a;
      a.at = Clock::now();
      a.pt = p[1] & 0x7f;
      a.timestamp = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
      a.ssrc = (uint32_t(p[8]) << 24) | (uint32_t(p[9]) << 16) | (uint32_t(p[10]) << 8) | p[11];
      const size_t header = 12 + 4 * (p[0] & 0x0f);
      if (a.pt == kEventPt && n >= static_cast<ssize_t>(header + 4)) a.event = p[header];
      packets.push_back(a);
    }
    return true;
  }
  /// Packets of payload type `pt` from the sender of the latest packet.
  size_t ofLatestSender(int pt) const {
    size_t n = 0;
    for (const Arrived& a : packets) n += a.ssrc == packets.back().ssrc && a.pt == pt;
    return n;
  }

  static constexpr int kEventPt = 101;
  std::vector<Arrived> packets;

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

/// How far the timestamps may stray from the packets' arrival times: a packet late on a loaded
/// machine.
constexpr double kTimelineSlack = 0.3;

std::string describe(const Arrived& a, Clock::time_point origin) {
  std::ostringstream out;
  out << "pt " << a.pt << " ssrc " << a.ssrc << " ts " << a.timestamp << " at "
      << std::chrono::duration<double>(a.at - origin).count() << " s";
  if (a.event >= 0) out << " event " << a.event;
  return out.str();
}

/// Where the packets leave one timeline at `rate` Hz: at each change of sender the timestamps
/// must run on by the time between the two packets, and each telephone event or comfort-noise
/// packet must lie ahead of the speech before it by the time between them, and behind the
/// speech after it. Empty when they keep to it; `senders` counts the changes of sender.
std::string timelineBreaks(const std::vector<Arrived>& packets, int speechPt, int rate, int& senders) {
  std::ostringstream broken;
  senders = 0;
  const Clock::time_point origin = packets.empty() ? Clock::now() : packets.front().at;
  auto ahead = [rate](const Arrived& from, const Arrived& to) {
    return static_cast<int32_t>(to.timestamp - from.timestamp) / static_cast<double>(rate);
  };
  auto between = [](const Arrived& from, const Arrived& to) {
    return std::chrono::duration<double>(to.at - from.at).count();
  };
  const Arrived* speech = nullptr;
  for (size_t i = 0; i < packets.size(); ++i) {
    const Arrived& p = packets[i];
    if (p.pt != speechPt) {
      // The first packet of an event or of a comfort-noise stretch, beside the speech around it.
      if (i > 0 && packets[i - 1].pt == p.pt && packets[i - 1].timestamp == p.timestamp) continue;
      const Arrived* next = nullptr;
      for (size_t j = i + 1; j < packets.size() && !next; ++j)
        if (packets[j].pt == speechPt) next = &packets[j];
      if (speech && (ahead(*speech, p) <= 0 || std::abs(ahead(*speech, p) - between(*speech, p)) > kTimelineSlack))
        broken << describe(p, origin) << " strays from " << describe(*speech, origin) << "\n";
      if (next && ahead(p, *next) <= 0) broken << describe(p, origin) << " is not behind " << describe(*next, origin) << "\n";
      continue;
    }
    if (speech && speech->ssrc != p.ssrc) {
      ++senders;
      if (ahead(*speech, p) <= 0 || std::abs(ahead(*speech, p) - between(*speech, p)) > kTimelineSlack)
        broken << "from " << describe(*speech, origin) << " to " << describe(p, origin) << ": the timestamps moved "
               << ahead(*speech, p) << " s in " << between(*speech, p) << " s\n";
    }
    speech = &p;
  }
  return broken.str();
}

struct AudioCase {
  const char* name;
  std::function<SharedPtr<Codec>()> codec;
  const char* encode;  // far end's encoder and payloader
  const char* decode;  // far end's depayloader and decoder
  const char* caps;
  int rate;
};

TEST_F(Loopback, AudioBothWaysCarriesTheTone) {
  AudioCase cases[] = {
      {"PCMU", [] { return SharedPtr<Codec>(PCMUCodec::create(nullptr)); }, "mulawenc ! rtppcmupay pt=0",
       "rtppcmudepay ! mulawdec", "application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0", 8000},
      {"PCMA", [] { return SharedPtr<Codec>(PCMACodec::create(nullptr)); }, "alawenc ! rtppcmapay pt=8",
       "rtppcmadepay ! alawdec", "application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMA,payload=8", 8000},
      {"G722", [] { return SharedPtr<Codec>(G722Codec::create(nullptr)); }, "avenc_g722 ! rtpg722pay pt=9",
       "rtpg722depay ! avdec_g722", "application/x-rtp,media=audio,clock-rate=8000,encoding-name=G722,payload=9",
       16000},
      // The far end encodes with our libbcg729 element too: nothing stock encodes G.729.
      {"G729A", [] { return SharedPtr<Codec>(G729ACodec::create(nullptr)); }, "vekg729aenc ! rtpg729pay pt=18",
       "rtpg729depay ! avdec_g729", "application/x-rtp,media=audio,clock-rate=8000,encoding-name=G729,payload=18",
       8000},
  };
  for (const AudioCase& c : cases) {
    SCOPED_TRACE(c.name);
    SharedPtr<SessionImpl> audio = session(SessionType::Audio, c.codec());
    ASSERT_TRUE(audio != SharedPtr<SessionImpl>());
    unsigned short farPort = peers::freeUdpPort();
    std::string raw = dir.path() + "/" + c.name + ".raw";
    // Far end: plays 440 Hz to us and records what we send.
    ASSERT_TRUE(startFar(far, "audiotestsrc is-live=true freq=440 wave=sine ! audio/x-raw,rate=" +
                                  std::to_string(c.rate) + ",channels=1 ! " + c.encode +
                                  " ! udpsink host=127.0.0.1 port=" + std::to_string(audio->getLocalRTPPort()) +
                                  " udpsrc port=" + std::to_string(farPort) + " caps=" + c.caps +
                                  " ! rtpjitterbuffer latency=50 ! " + c.decode +
                                  " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=8000"
                                  " ! filesink buffer-mode=unbuffered location=" + raw));
    ASSERT_TRUE(waitUdpBound(farPort));
    ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
    MAVOError error(MAVO_NO_ERROR);
    ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farPort, nullptr, &error)) << error.getString();
    ASSERT_TRUE(
        waitFor([&] { return dumped(audio, "received").size() > 48000 && readRaw(raw).size() > 16000; }, kFlowMs))
        << "received " << dumped(audio, "received").size() << " far " << readRaw(raw).size();
    std::vector<float> heard = dumped(audio, "received");
    heard.erase(heard.begin(), heard.end() - 32768);
    EXPECT_NEAR(440.0, peakFrequency(heard, 48000), 5.0);
    EXPECT_NEAR(800.0, lastTone(readRaw(raw)), 5.0);
    far.stop();
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  }
}

TEST_F(Loopback, H264BothWaysAndKeyFramesOnRequest) {
  SharedPtr<SessionImpl> video = session(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)));
  ASSERT_TRUE(video != SharedPtr<SessionImpl>());
  MediaFormat rgb{MEDIA_TYPE_VIDEO, VIDEO_LAYOUT_RGB24, 0, 0};
  ASSERT_TRUE(video->setRenderSink(&sink, &rgb, nullptr, false));
  unsigned short farPort = peers::freeUdpPort();
  std::string stream = dir.path() + "/stream.h264";
  // The far end decodes ours with avdec_h264 and keeps the bitstream to count IDR pictures.
  ASSERT_TRUE(startFar(far2, "udpsrc port=" + std::to_string(farPort) +
                                 " caps=application/x-rtp,media=video,clock-rate=90000,encoding-name=H264,payload=96"
                                 " ! rtph264depay ! h264parse config-interval=0 ! video/x-h264,stream-format=byte-stream,alignment=au"
                                 " ! tee name=t ! queue ! filesink buffer-mode=unbuffered location=" + stream +
                                 " t. ! queue ! avdec_h264 ! videoconvert ! video/x-raw,format=I420"
                                 " ! multifilesink sync=false max-files=3 location=" + dir.path() + "/picture-%05d.yuv"));
  // Our only unrequested IDR picture goes out at the start: the far end must be listening.
  ASSERT_TRUE(waitUdpBound(farPort));
  ASSERT_TRUE(video->startMediaReceive(nullptr, nullptr));
  // The far end's sender starts once we listen, so its first IDR picture reaches our decoder; it
  // cannot hear our key-frame requests (a plain udpsink), so it repeats one every second in case
  // the first is lost.
  ASSERT_TRUE(startFar(far, "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=15/1"
                            " ! x264enc tune=zerolatency key-int-max=15 ! rtph264pay pt=96 config-interval=-1"
                            " ! udpsink host=127.0.0.1 port=" + std::to_string(video->getLocalRTPPort())));
  MAVOError error(MAVO_NO_ERROR);
  ASSERT_TRUE(video->startMediaTransmit("127.0.0.1", farPort, nullptr, &error)) << error.getString();
  ASSERT_TRUE(waitFor([&] {
    std::lock_guard<std::mutex> lock(sink.mutex);
    return sink.frames >= 5;
  }, kFlowMs));
  {
    std::lock_guard<std::mutex> lock(sink.mutex);
    EXPECT_EQ(320u, sink.width);
    EXPECT_EQ(240u, sink.height);
    EXPECT_EQ(320u * 240 * 3, sink.bytes);
  }
  // Whole pictures of our size (the largest the level allows: 1280x720 at level 3.1) arrive decoded.
  unsigned w = 0, h = 0;
  ASSERT_TRUE(SharedPtr<SessionGroupImpl>::cast_dynamic(group)->getSessionManager()->get_transmitting_video_format(
      "main", w, h));
  EXPECT_EQ(1280u, w);
  EXPECT_EQ(720u, h);
  // One file per decoded picture, of which the far end keeps the last three: raw 720p pictures at
  // 30 per second would otherwise fill the disk by 40 Mbyte a second.
  // Our IDR picture at the start is lost when the far end binds its socket but, on a loaded
  // machine, reads it only after the socket's buffer overflowed. A real far end would then ask for
  // a picture; this one cannot (a plain udpsrc), so the test asks for it every few seconds.
  bool decoded = false;
  for (auto end = Clock::now() + std::chrono::milliseconds(kFlowMs); !decoded && Clock::now() < end;) {
    decoded = waitFor([&] { return writtenPictures(dir.path(), "picture-", w * h * 3 / 2).count >= 2; }, 4000);
    if (!decoded) group->sendKeyFrames(nullptr);
  }
  EXPECT_TRUE(decoded) << "files of other sizes:" << writtenPictures(dir.path(), "picture-", w * h * 3 / 2).otherSizes
      << "; far end: " << farLog(2);
  auto idrCount = [&] {
    std::vector<char> b = readFile(stream);
    int idr = 0;
    for (size_t i = 0; i + 3 < b.size(); ++i)
      if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && (b[i + 3] & 0x1f) == 5) {
        ++idr;
        i += 3;
      }
    return idr;
  };
  ASSERT_TRUE(waitFor([&] { return idrCount() >= 1; }, kFlowMs)) << "no IDR picture in what the far end wrote";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the pictures in flight are written
  int before = idrCount();
  ASSERT_GE(before, 1);
  ASSERT_TRUE(group->sendKeyFrames(&error)) << error.getString();
  EXPECT_TRUE(waitFor([&] { return idrCount() > before; }, kFlowMs)) << "IDR pictures: " << before;
  // The request is counted once the encoder has taken it, which may be after a picture it made
  // of its own accord.
  EXPECT_TRUE(waitFor([&] {
    return SharedPtr<SessionGroupImpl>::cast_dynamic(group)->getNumKeyFramesSent(SessionType::Video) >= 2;
  }, kFlowMs)) << SharedPtr<SessionGroupImpl>::cast_dynamic(group)->getNumKeyFramesSent(SessionType::Video);
  // A pipeline dump shows the call's pipeline.
  std::string dot = dir.path() + "/dump.dot";
  engine->dumpPipeline(dot.c_str());
  std::ifstream f(dot);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("rtpbin"));
  EXPECT_NE(std::string::npos, text.find("VekH264EncBS"));
  EXPECT_NE(std::string::npos, text.find("VekSRTPEncoder"));
  EXPECT_EQ(std::string::npos, text.find("crypto-settings"));
}

TEST_F(Loopback, LossOnReceivedVideoAsksForKeyFramesAtMostOnceASecond) {
  ASSERT_TRUE(group->addObserver(&observer, nullptr));
  SharedPtr<SessionImpl> video = session(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)));
  ASSERT_TRUE(video != SharedPtr<SessionImpl>());
  ASSERT_TRUE(startFar(far, "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=30/1"
                            " ! openh264enc ! rtph264pay pt=96 mtu=600 ! identity drop-probability=0.05"
                            " ! udpsink host=127.0.0.1 port=" + std::to_string(video->getLocalRTPPort())));
  ASSERT_TRUE(video->startMediaReceive(nullptr, nullptr));
  auto start = Clock::now();
  // Requests counted over at least 5 s, and until the first came (later on a loaded machine).
  waitFor([&] {
    std::lock_guard<std::mutex> lock(observer.mutex);
    return Clock::now() - start >= std::chrono::seconds(5) && !observer.times.empty();
  }, kFlowMs);
  auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::lock_guard<std::mutex> lock(observer.mutex);
  EXPECT_GE(observer.times.size(), 1u);
  EXPECT_LE(observer.times.size(), static_cast<size_t>(elapsed) + 1);
  for (size_t i = 1; i < observer.times.size(); ++i)
    EXPECT_GE(std::chrono::duration<double>(observer.times[i] - observer.times[i - 1]).count(), 0.95);
  group->removeObserver(&observer, nullptr);
}

TEST_F(Loopback, RtcpStatisticsAgreeWithTheFarEnd) {
  SharedPtr<SessionImpl> audio = session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr)));
  ASSERT_TRUE(audio != SharedPtr<SessionImpl>());
  unsigned short farRtp = peers::freeUdpPort();
  unsigned short farRtcp = farRtp + 1;
  std::string ours = std::to_string(audio->getLocalRTPPort()), oursRtcp = std::to_string(audio->getLocalRTCPPort());
  // The far end speaks RTP with RTCP through rtpbin: sender reports about its stream, receiver
  // reports about ours.
  ASSERT_TRUE(startFar(
      far, "rtpbin name=b audiotestsrc is-live=true ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay pt=0"
           " ! b.send_rtp_sink_0 b.send_rtp_src_0 ! udpsink host=127.0.0.1 port=" + ours +
           " b.send_rtcp_src_0 ! udpsink host=127.0.0.1 sync=false async=false port=" + oursRtcp +
           " udpsrc port=" + std::to_string(farRtp) +
           " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0 ! b.recv_rtp_sink_0"
           " udpsrc port=" + std::to_string(farRtcp) + " ! b.recv_rtcp_sink_0 b. ! rtppcmudepay ! fakesink"));
  ASSERT_TRUE(waitUdpBound(farRtp));
  ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", farRtp, nullptr, nullptr));
  SharedPtr<SessionGroupImpl> impl = SharedPtr<SessionGroupImpl>::cast_dynamic(group);
  RtpStats stats;
  ASSERT_TRUE(waitFor([&] {
    impl->updateLocalStats(nullptr);
    stats = audio->getRtpStats();
    return stats.tx_received_rb == 1 && stats.tx_last_ext_high_seq > 0 && stats.rx_pkts_recv > 100;
  }, kFlowMs));
  // Loopback loses nothing: no loss either way, and the far end's highest sequence number is
  // within what we sent.
  EXPECT_LE(stats.rx_pkts_lost, 0);
  EXPECT_LE(stats.tx_pkts_lost, 0);
  EXPECT_FLOAT_EQ(0.0f, stats.tx_curr_loss);
  EXPECT_GT(stats.tx_pkts_sent, 0);
  EXPECT_GT(stats.tx_pkts_recv, 0);
  EXPECT_LE(stats.tx_pkts_recv, stats.tx_pkts_sent);
  SharedPtr<MediaStatistics> snapshot = audio->getMediaStatistics(nullptr);
  ASSERT_TRUE(snapshot != SharedPtr<MediaStatistics>());
  EXPECT_EQ(CODEC_TYPE_PCMU, snapshot->rx_codec->getType());
  EXPECT_EQ(stats.rx_pkts_recv, snapshot->rx_pkts_recv);
  EXPECT_TRUE(impl->getOnDispatchRRCall());
}

TEST_F(Loopback, TransmitLossOfAQuarterDropsEveryFourthPacketFromTheThird) {
  SharedPtr<SessionImpl> audio = session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr)));
  ASSERT_TRUE(audio != SharedPtr<SessionImpl>());
  unsigned short port = 0;
  int rx = peers::boundLoopbackSocket(SOCK_DGRAM, port);
  ASSERT_GE(rx, 0);
  timeval tv{kFlowMs / 1000, 0};
  setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  engine->setTransmitLossProbability(0.25f);
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", port, nullptr, nullptr));
  std::vector<int> seqs;
  unsigned char packet[2048];
  while (seqs.size() < 15) {
    ssize_t n = recv(rx, packet, sizeof packet, 0);
    ASSERT_GT(n, 12) << "no RTP from the engine";
    seqs.push_back((packet[2] << 8) | packet[3]);
  }
  close(rx);
  engine->setTransmitLossProbability(0);
  // Packets 3, 7, 11, 15, 19 (sequence offsets 2, 6, 10, 14, 18) never arrive.
  std::vector<int> offsets;
  for (int s : seqs) offsets.push_back((s - seqs.front()) & 0xffff);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 19}), offsets);
}

// Each case builds the send chain anew while the call goes on: stopped for a hold and started
// again, or another codec from a re-INVITE. The new chain is a new sender whose timestamps go on
// from the call's by the time between, with a digit and a flash on them after the change.
TEST_F(Loopback, AudioTimestampsGoOnAcrossANewSendChainWithEventsOnThem) {
  struct Case {
    const char* name;
    std::function<void(SharedPtr<SessionImpl>, RtpReader&)> change;
    int speechPtAfter;
  } const cases[] = {
      {"hold and resume",
       [](SharedPtr<SessionImpl> audio, RtpReader& reader) {
         ASSERT_TRUE(audio->stopMediaTransmit(nullptr));
         // The hold: whatever comes meanwhile is read with its arrival time.
         const Clock::time_point resume = Clock::now() + std::chrono::milliseconds(700);
         reader.readUntil([&] { return Clock::now() >= resume; });
         ASSERT_TRUE(audio->startMediaTransmit(nullptr, nullptr));
       },
       0},
      {"another codec",
       [](SharedPtr<SessionImpl> audio, RtpReader&) {
         ASSERT_TRUE(audio->addTransmitCodec(SharedPtr<Codec>(PCMACodec::create(nullptr)), nullptr));
       },
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedPtr<AudioSessionImpl> audio = SharedPtr<AudioSessionImpl>::cast_dynamic(
        session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr))));
    ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
    ASSERT_TRUE(audio->setDTMFPayloadType(RtpReader::kEventPt, nullptr));
    RtpReader reader;
    ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", reader.port(), nullptr, nullptr));
    ASSERT_TRUE(reader.readUntil([&] { return reader.packets.size() >= 25; })) << "no RTP from the engine";
    const uint32_t firstSender = reader.packets.back().ssrc;
    c.change(SharedPtr<SessionImpl>(audio), reader);
    ASSERT_TRUE(reader.readUntil([&] {
      return reader.packets.back().ssrc != firstSender && reader.ofLatestSender(c.speechPtAfter) >= 10;
    })) << "the new chain sends nothing";
    for (DTMFDigit digit : {DTMF_5, DTMF_FLASH}) {
      MAVOError error(MAVO_NO_ERROR);
      ASSERT_TRUE(audio->startDTMF(digit, &error)) << error.getString();
      ASSERT_TRUE(reader.readUntil([&] { return reader.packets.back().pt == RtpReader::kEventPt; }));
      ASSERT_TRUE(audio->stopDTMF(&error)) << error.getString();
      // The event is over once speech comes again.
      const size_t speech = reader.ofLatestSender(c.speechPtAfter);
      ASSERT_TRUE(reader.readUntil([&] { return reader.ofLatestSender(c.speechPtAfter) >= speech + 5; }));
    }
    std::vector<Arrived> packets = reader.packets;
    for (Arrived& a : packets)
      if (a.pt == 8) a.pt = 0;  // one speech timeline whatever the codec
    int senders = 0;
    EXPECT_EQ(timelineBreaks(packets, 0, 8000, senders), "");
    EXPECT_EQ(senders, 1);
    std::set<int> events;
    for (const Arrived& a : packets) events.insert(a.event);
    EXPECT_EQ(events, (std::set<int>{-1, 5, 16}));
    EXPECT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  }
}

// A call that moves its audio to new ports makes the session anew in its group: the new
// session's timestamps go on from the old one's by the time between.
TEST_F(Loopback, AnAudioSessionMadeAnewInTheCallGoesOnWithItsTimestamps) {
  RtpReader reader;
  SharedPtr<SessionImpl> old = session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr)));
  ASSERT_TRUE(old != SharedPtr<SessionImpl>());
  ASSERT_TRUE(old->startMediaTransmit("127.0.0.1", reader.port(), nullptr, nullptr));
  ASSERT_TRUE(reader.readUntil([&] { return reader.packets.size() >= 25; })) << "no RTP from the engine";
  const uint32_t oldSender = reader.packets.back().ssrc;
  ASSERT_TRUE(group->removeSession(SharedPtr<Session>(old), nullptr));
  SharedPtr<SessionImpl> fresh = session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr)));
  ASSERT_TRUE(fresh != SharedPtr<SessionImpl>());
  ASSERT_NE(fresh->getLocalRTPPort(), old->getLocalRTPPort());
  ASSERT_TRUE(fresh->startMediaTransmit("127.0.0.1", reader.port(), nullptr, nullptr));
  ASSERT_TRUE(reader.readUntil([&] { return reader.packets.back().ssrc != oldSender && reader.ofLatestSender(0) >= 10; }))
      << "the new session sends nothing";
  int senders = 0;
  EXPECT_EQ(timelineBreaks(reader.packets, 0, 8000, senders), "");
  EXPECT_EQ(senders, 1);
}

// In silence the voice detector sends comfort noise instead of speech: its packets sit on the
// speech's timeline.
TEST_F(Loopback, ComfortNoiseSitsOnTheSpeechTimeline) {
  SharedPtr<AudioSessionImpl> audio = SharedPtr<AudioSessionImpl>::cast_dynamic(
      session(SessionType::Audio, SharedPtr<Codec>(PCMUCodec::create(nullptr))));
  ASSERT_TRUE(audio != SharedPtr<AudioSessionImpl>());
  ASSERT_TRUE(audio->setVad(true, nullptr));
  RtpReader reader;
  ASSERT_TRUE(audio->startMediaTransmit("127.0.0.1", reader.port(), nullptr, nullptr));
  ASSERT_TRUE(reader.readUntil([&] { return reader.packets.size() >= 25; })) << "no RTP from the engine";
  // The test microphone's tone turned down to a whisper is silence to the detector (a mute
  // would be digital silence, on which it decides nothing).
  GstElement* pipeline = audio->getMediaSession()->pipeline_for_dump();
  ASSERT_NE(nullptr, pipeline);
  GstElement* microphone = gst_bin_get_by_name(GST_BIN(pipeline), "microphone");
  gst_object_unref(pipeline);
  ASSERT_NE(nullptr, microphone);
  g_object_set(microphone, "volume", 0.0001, nullptr);
  constexpr int kComfortNoisePt = 13;
  const bool silent = reader.readUntil([&] { return reader.packets.back().pt == kComfortNoisePt; });
  g_object_set(microphone, "volume", 1.0, nullptr);
  gst_object_unref(microphone);
  ASSERT_TRUE(silent) << "no comfort noise";
  ASSERT_TRUE(reader.readUntil([&] { return reader.packets.back().pt == 0; })) << "no speech after the silence";
  int senders = 0;
  EXPECT_EQ(timelineBreaks(reader.packets, 0, 8000, senders), "");
  EXPECT_EQ(senders, 0);
}

// Video likewise, at 90 kHz: the chain that starts after a hold goes on from the timestamps
// of the one before by the time between.
TEST_F(Loopback, VideoTimestampsGoOnAcrossAHoldAt90kHz) {
  // Level 1.3: CIF pictures, which any machine encodes in time.
  SharedPtr<SessionImpl> video = session(SessionType::Video, SharedPtr<Codec>(H264AVCCodec::create(96, 13, nullptr)));
  ASSERT_TRUE(video != SharedPtr<SessionImpl>());
  RtpReader reader;
  ASSERT_TRUE(video->startMediaTransmit("127.0.0.1", reader.port(), nullptr, nullptr));
  ASSERT_TRUE(reader.readUntil([&] { return reader.packets.size() >= 30; })) << "no RTP from the engine";
  const uint32_t firstSender = reader.packets.back().ssrc;
  ASSERT_TRUE(video->stopMediaTransmit(nullptr));
  const Clock::time_point resume = Clock::now() + std::chrono::milliseconds(700);
  reader.readUntil([&] { return Clock::now() >= resume; });
  ASSERT_TRUE(video->startMediaTransmit(nullptr, nullptr));
  ASSERT_TRUE(reader.readUntil([&] {
    return reader.packets.back().ssrc != firstSender && reader.ofLatestSender(96) >= 10;
  })) << "the new chain sends nothing";
  int senders = 0;
  EXPECT_EQ(timelineBreaks(reader.packets, 96, 90000, senders), "");
  EXPECT_EQ(senders, 1);
}

}  // namespace
