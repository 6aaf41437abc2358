#pragma once
// The media provider over the real engine (its test devices: an 800 Hz microphone, a silent
// loudspeaker and a test picture), with stock gst-launch-1.0 pipelines as far ends, started
// through the shared peer-process helpers, and helpers to read what they wrote.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "callcontrol/src/utilities/EventQueue.h"
#include "media/mavo/src/main/Engine.h"
#include "media/mavo/tests/LoopbackFixture.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/src/media/providers/MavoMediaProvider.h"
#include "media/tests/providers/fakes/ProviderFixture.h"
#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/UdpPort.h"
#include "platform/testsupport/UninstrumentedTool.h"

namespace peertest {

using Clock = std::chrono::steady_clock;
// The engine's own peer tests' helpers: waits, files a far end writes, tone frequency by FFT.
using loopback::peakFrequency;
using loopback::readFile;
using loopback::kFlowMs;
using loopback::waitFor;

inline std::vector<int16_t> readSamples(const std::string& path) { return loopback::readRaw(path); }

/// The SSRC of the first RTP packet that arrives on loopback UDP `port` within `ms`; 0 when
/// none did. The port is free again when it returns.
uint32_t firstSsrc(unsigned short port, int ms);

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
