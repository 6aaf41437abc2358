#pragma once
// The media provider over the real engine (its test devices: an 800 Hz microphone, a silent
// loudspeaker and a test picture), with stock gst-launch-1.0 pipelines as far ends, started
// through the shared peer-process helpers, and helpers to read what they wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callcontrol/src/utilities/EventQueue.h"
#include "media/mavo/src/main/Engine.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/src/media/providers/MavoMediaProvider.h"
#include "media/tests/providers/fakes/ProviderFixture.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace peertest {

using Clock = std::chrono::steady_clock;

template <class Pred>
bool waitFor(Pred pred, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

/// What a file held when it was read: a far end may still be writing it.
inline std::vector<char> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return {};
  std::vector<char> bytes(static_cast<size_t>(f.tellg()));
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(f.gcount()));
  return bytes;
}

/// The SSRC of the first RTP packet that arrives on loopback UDP `port` within `ms`; 0 when
/// none did. The port is free again when it returns.
uint32_t firstSsrc(unsigned short port, int ms);

inline std::vector<int16_t> readSamples(const std::string& path, size_t skipBytes = 0) {
  std::vector<char> bytes = readFile(path);
  if (bytes.size() <= skipBytes) return {};
  std::vector<int16_t> out((bytes.size() - skipBytes) / 2);
  memcpy(out.data(), bytes.data() + skipBytes, out.size() * 2);
  return out;
}

/// Power of `hz` relative to the signal's whole power (about 1 for a pure tone of that
/// frequency, near 0 for others), by Goertzel.
template <class Sample>
double toneShare(const std::vector<Sample>& samples, double hz, double rate) {
  if (samples.empty()) return 0;
  const double c = 2.0 * std::cos(2.0 * M_PI * hz / rate);
  double s1 = 0, s2 = 0, energy = 0;
  for (Sample sample : samples) {
    const double x = sample;
    const double s = x + c * s1 - s2;
    s2 = s1;
    s1 = s;
    energy += x * x;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return energy > 0 ? 2.0 * power / (energy * samples.size()) : 0;
}

class ProviderPeerFixture : public ::testing::Test {
 public:
  void SetUp() override {
    gst = peers::findProgram("gst-launch-1.0");
    if (gst.empty()) GTEST_SKIP() << "gst-launch-1.0 is not installed";
    setenv("ZEL_AUDIOIO_DUMP_DIR", dir.path().c_str(), 1);
    nuv::ecc::MavoMediaProvider::Options options;
    options.createEngine = [this] {
      engine = NUV::media::rtp::EngineTest::create(true);
      if (engine != NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest>()) {
        engine->setUseDevices(NUV::media::rtp::DEVICE_TYPE_MICROPHONE, false);
        engine->setUseDevices(NUV::media::rtp::DEVICE_TYPE_SPEAKERS, false);
        engine->setUseDevices(NUV::media::rtp::DEVICE_TYPE_CAMERA, false);
      }
      return NUV::media::rtp::SharedPtr<NUV::media::rtp::Engine>(engine);
    };
    options.destroyEngine = [this] {
      NUV::media::rtp::EngineTest::destroy(engine);
      engine = NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest>();
    };
    provider = nuv::ecc::MavoMediaProvider::create(queue, options);
    ASSERT_TRUE(provider);
    provider->getAudioTermination()->addMediaTerminationObserver(&events);
    provider->getVideoTermination()->addMediaTerminationObserver(&events);
  }
  void TearDown() override {
    for (peers::ChildProcess& p : far) p.stop();
    if (provider) {
      provider->getAudioTermination()->removeMediaTerminationObserver(&events);
      provider->getVideoTermination()->removeMediaTerminationObserver(&events);
      provider.reset();
    }
    unsetenv("ZEL_AUDIOIO_DUMP_DIR");
  }

  /// Starts far end `n` (0 to 2) running `pipeline` (words separated by blanks).
  bool startFar(int n, const std::string& pipeline) {
    std::vector<std::string> argv{gst, "-q"};
    std::istringstream words(pipeline);
    for (std::string w; words >> w;) argv.push_back(w);
    return far[n].start(peers::uninstrumentedTool(argv), dir.path() + "/far" + std::to_string(n) + ".log");
  }
  std::string farLog(int n) {
    std::vector<char> bytes = readFile(dir.path() + "/far" + std::to_string(n) + ".log");
    return std::string(bytes.begin(), bytes.end());
  }
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
  /// Runs what the provider queued on call control's queue.
  int pump() {
    int n = 0;
    for (std::shared_ptr<WorkItem> item = queue->dequeue(); item; item = queue->dequeue(), ++n) item->run();
    return n;
  }
  bool sawEvent(const std::string& e) {
    std::vector<std::string> all = events.events();
    return std::find(all.begin(), all.end(), e) != all.end();
  }

  std::string gst;
  peers::TempDir dir;
  peers::ChildProcess far[3];
  std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>(nullptr);
  NUV::media::rtp::SharedPtr<NUV::media::rtp::EngineTest> engine;
  std::shared_ptr<nuv::ecc::MavoMediaProvider> provider;
  fakes::RecordingTerminationObserver events;
};

}  // namespace peertest
