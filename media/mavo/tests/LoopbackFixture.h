#pragma once
// Calls of the real engine on loopback against stock gst-launch-1.0 far ends: the fixture (an
// engine on the test devices, one session group, audio dumps in a temporary folder) and the
// helpers the peer tests share (tone frequency by FFT, files a far end writes, waits).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "media/mavo/src/main/AudioSessionImpl.h"
#include "media/mavo/src/main/EngineImpl.h"
#include "media/mavo/src/main/SessionGroupImpl.h"
#include "media/mavo/src/main/VideoSessionImpl.h"
#include "platform/mediaengine/Devices.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace loopback {

using namespace NUV::media::rtp;
using Clock = std::chrono::steady_clock;

// The duplex test device plays and records on the wall clock like a sound card. Under
// ThreadSanitizer the elements run several times slower than that: the tests then check that
// sound went through, not its continuity or how well the canceller converged.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRealTime = false;
#else
constexpr bool kRealTime = true;
#endif

/// Peak frequency of a mono signal (radix-2 FFT over the first power-of-two samples, Hann window).
template <class Sample>
inline double peakFrequency(const std::vector<Sample>& samples, int rate) {
  size_t n = 1;
  while (n * 2 <= samples.size() && n < 16384) n *= 2;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1)));
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w(std::cos(-2 * M_PI / len), std::sin(-2 * M_PI / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wn(1);
      for (size_t k = 0; k < len / 2; ++k, wn *= w) {
        auto u = a[i + k], v = a[i + k + len / 2] * wn;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  size_t best = 1;
  for (size_t i = 1; i < n / 2; ++i)
    if (std::abs(a[i]) > std::abs(a[best])) best = i;
  return static_cast<double>(best) * rate / n;
}

/// What a file held when it was opened, in one read: a far end may still be appending to it, and a
/// reader that followed it to its end could chase it for ever.
inline std::vector<char> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return {};
  std::vector<char> bytes(static_cast<size_t>(f.tellg()));
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(f.gcount()));
  return bytes;
}

inline std::vector<int16_t> readRaw(const std::string& path) {
  std::vector<char> bytes = readFile(path);
  std::vector<int16_t> out(bytes.size() / 2);
  if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}

/// Pictures a far end's multifilesink has written whole (files "<prefix>NNNNN.yuv" of exactly
/// `pictureBytes`, numbered from 0, of which it keeps only the last few), and the sizes of the
/// files that were not whole pictures, for the failure message.
struct WrittenPictures {
  long count = 0;
  std::string otherSizes;
};
inline WrittenPictures writtenPictures(const std::string& dir, const std::string& prefix, uintmax_t pictureBytes) {
  WrittenPictures out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() != prefix.size() + 9) continue;
    uintmax_t size = std::filesystem::file_size(entry.path(), ec);
    if (ec) continue;  // deleted by the far end meanwhile
    long index = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (size == pictureBytes)
      out.count = std::max(out.count, index + 1);
    else
      out.otherSizes += " " + std::to_string(size);
  }
  return out;
}

/// How long media may take to flow, to be recorded or to be reported on a loaded machine under
/// a sanitizer (a bound for failures, not a protocol timer): tests wait for what they count.
constexpr int kFlowMs = 60000;

/// Waits until something has bound a UDP port on loopback (a far end that has started).
inline bool waitUdpBound(unsigned short port) {
  for (auto giveUp = Clock::now() + std::chrono::milliseconds(kFlowMs); Clock::now() < giveUp;) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (!free) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

/// Peak frequency of the last 8192 samples of a far end's 8 kHz, 16-bit recording.
inline double lastTone(const std::vector<int16_t>& recording) {
  std::vector<int16_t> tail(recording.end() - std::min<size_t>(8192, recording.size()), recording.end());
  return peakFrequency(tail, 8000);
}

/// The IP TOS byte of the next datagram on a socket with IP_RECVTOS on; -1 when the datagram
/// carried none, -2 when none came.
inline int receiveTos(int fd) {
  char data[2048], control[64];
  iovec iov{data, sizeof data};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (recvmsg(fd, &msg, 0) <= 0) return -2;
  int tos = -1;
  for (cmsghdr* cm = CMSG_FIRSTHDR(&msg); cm; cm = CMSG_NXTHDR(&msg, cm))
    if (cm->cmsg_level == IPPROTO_IP && cm->cmsg_type == IP_TOS) tos = *reinterpret_cast<unsigned char*>(CMSG_DATA(cm));
  return tos;
}

template <class Pred>
bool waitFor(Pred pred, int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

struct FrameSink : RenderSink {
  void render(MediaFormat* format, const void*, unsigned size) override {
    std::lock_guard<std::mutex> lock(mutex);
    ++frames;
    width = format->width;
    height = format->height;
    bytes = size;
    layout = format->layout;
  }
  std::mutex mutex;
  int frames = 0;
  unsigned width = 0, height = 0, bytes = 0;
  VideoLayout layout = VIDEO_LAYOUT_NONE;
};

struct KeyFrameObserver : SessionGroupObserver {
  void onSessionCreated(SharedPtr<SessionGroup>, SharedPtr<Session>) override {}
  void onSessionDestroyed(SharedPtr<SessionGroup>, SharedPtr<Session>) override {}
  void onKeyFrameRequest(SharedPtr<SessionGroup>) override {
    std::lock_guard<std::mutex> lock(mutex);
    times.push_back(Clock::now());
  }
  void onBitrateAdaptationChange(SharedPtr<SessionGroup>, BitrateChange) override {}
  std::mutex mutex;
  std::vector<Clock::time_point> times;
};

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    gst = peers::findProgram("gst-launch-1.0");
    if (gst.empty()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
    engine = EngineTest::create(true);
    ASSERT_TRUE(engine != SharedPtr<EngineTest>());
    // The test devices: the duplex test microphone (800 Hz), its silent loudspeaker, a moving
    // test picture. What the sessions receive and send is read from their audio dumps.
    setenv("ZEL_AUDIOIO_DUMP_DIR", dir.path().c_str(), 1);
    engine->setUseDevices(DEVICE_TYPE_MICROPHONE, false);
    engine->setUseDevices(DEVICE_TYPE_SPEAKERS, false);
    group = engine->createSessionGroup(nullptr, nullptr);
    ASSERT_TRUE(group != SharedPtr<SessionGroup>());
  }
  void TearDown() override {
    unsetenv("ZEL_AUDIOIO_DUMP_DIR");
    far.stop();
    far2.stop();
    if (engine != SharedPtr<EngineTest>()) {
      if (group != SharedPtr<SessionGroup>()) engine->destroySessionGroup(group, nullptr);
      group = SharedPtr<SessionGroup>();
      EngineTest::destroy(engine);
      engine = SharedPtr<EngineTest>();
    }
  }
  bool startFar(peers::ChildProcess& p, const std::string& pipeline) {
    std::vector<std::string> argv{gst, "-q"};
    std::istringstream words(pipeline);
    for (std::string w; words >> w;) argv.push_back(w);
    // A far end may load our plug-ins (vekg729aenc): in a sanitizer tree it needs the runtime.
    return p.start(peers::uninstrumentedTool(argv), dir.path() + "/far" + std::to_string(++farCount) + ".log");
  }
  SharedPtr<SessionImpl> session(const SessionType& type, SharedPtr<Codec> codec) {
    MAVOError error(MAVO_NO_ERROR);
    SharedPtr<SessionImpl> s = SharedPtr<SessionImpl>::cast_dynamic(group->addSession(type, &error));
    EXPECT_EQ(MAVO_NO_ERROR, error.getCode()) << error.getString();
    if (s == SharedPtr<SessionImpl>()) return s;
    EXPECT_TRUE(s->addReceiveCodec(codec, nullptr));
    EXPECT_TRUE(s->addTransmitCodec(codec, nullptr));
    return s;
  }
  /// A far end that records what arrives on `port` as PCMU into `raw` (8 kHz, 16 bits).
  std::string pcmuRecorder(unsigned short port, const std::string& raw) {
    return "udpsrc port=" + std::to_string(port) +
           " caps=application/x-rtp,media=audio,clock-rate=8000,encoding-name=PCMU,payload=0"
           " ! rtpjitterbuffer latency=50 ! rtppcmudepay ! mulawdec ! audio/x-raw,format=S16LE"
           " ! filesink buffer-mode=unbuffered location=" + raw;
  }
  /// The samples of a session's audio dump ("received" or "sent"), 48 kHz.
  std::vector<float> dumped(SharedPtr<SessionImpl> s, const char* which) {
    std::vector<char> bytes = readFile(dir.path() + "/mavo-session-" + std::to_string(s->getSessionId()) + "-" +
                                       s->getType().getLabel() + "-" + which + ".wav");
    std::vector<float> out;
    if (bytes.size() <= 44) return out;
    out.resize((bytes.size() - 44) / 4);
    memcpy(out.data(), bytes.data() + 44, out.size() * 4);
    return out;
  }

  std::string gst;
  peers::TempDir dir;
  peers::ChildProcess far, far2;
  int farCount = 0;
  std::string farLog(int n) {
    std::ifstream f(dir.path() + "/far" + std::to_string(n) + ".log");
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  SharedPtr<EngineTest> engine;
  SharedPtr<SessionGroup> group;
  // The streaming threads call these until TearDown destroys the session group, so they live in
  // the fixture: a test body's locals are gone by then, even when an assertion ends it early.
  FrameSink sink;
  KeyFrameObserver observer;
};

}  // namespace loopback
