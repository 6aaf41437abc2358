// The ringer and the call-progress tones through the device manager's GStreamer PCM player,
// played into a file by a playout device of this test's own: every ring mode played once, and
// every tone, match the generators sample for sample (so in cadence and length), and by Goertzel
// at the tone's own frequency; a ring played once stops by itself.
#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "media/src/media/contract/AudioControl.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/Ringer.h"
#include "media/src/media/tones/RingGenerator.h"
#include "media/src/media/tones/ToneGenerator.h"
#include "media/tests/Goertzel.h"
#include "media/tests/providers/peers/ProviderPeerFixture.h"
#include "platform/qdm/GstCommunicationsDeviceManager.h"

namespace {

using namespace nuv::ecc;
using namespace peertest;

// ---- A playout device that writes what it plays into a file ----

std::mutex gFileMutex;
std::string gFilePath;  // where the next element writes

struct PeerFileDevice {
  GstDevice parent;
};
struct PeerFileDeviceClass {
  GstDeviceClass parent_class;
};
G_DEFINE_TYPE(PeerFileDevice, peer_file_device, GST_TYPE_DEVICE)

GstElement* peerFileCreateElement(GstDevice*, const gchar* name) {
  std::string location;
  {
    std::lock_guard<std::mutex> lock(gFileMutex);
    location = gFilePath;
  }
  // As fast as the player feeds it: the samples, not their timing, are what is checked.
  GstElement* bin = gst_parse_bin_from_description(
      ("capsfilter caps=audio/x-raw,format=S16LE,rate=8000,channels=1 ! filesink sync=false location=" + location)
          .c_str(),
      TRUE, nullptr);
  if (bin && name) gst_object_set_name(GST_OBJECT(bin), name);
  return bin;
}
void peer_file_device_class_init(PeerFileDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = peerFileCreateElement;
}
void peer_file_device_init(PeerFileDevice*) {}

struct PeerFileProvider {
  GstDeviceProvider parent;
};
struct PeerFileProviderClass {
  GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(PeerFileProvider, peer_file_provider, GST_TYPE_DEVICE_PROVIDER)

gboolean peerFileStart(GstDeviceProvider* provider) {
  GstCaps* caps = gst_caps_from_string("audio/x-raw");
  GstStructure* properties = gst_structure_new("peer-file", "is-default", G_TYPE_BOOLEAN, TRUE, nullptr);
  GstDevice* device = GST_DEVICE(g_object_new(peer_file_device_get_type(), "display-name", "Peer file speaker", "caps",
                                              caps, "device-class", "Audio/Sink", "properties", properties, nullptr));
  gst_caps_unref(caps);
  gst_structure_free(properties);
  gst_device_provider_device_add(provider, device);
  return TRUE;
}
void peerFileStop(GstDeviceProvider*) {}
void peer_file_provider_class_init(PeerFileProviderClass* klass) {
  GST_DEVICE_PROVIDER_CLASS(klass)->start = peerFileStart;
  GST_DEVICE_PROVIDER_CLASS(klass)->stop = peerFileStop;
  gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Peer file speaker", "Sink/Audio",
                                                "A speaker that writes a file", "Sprocall");
}
void peer_file_provider_init(PeerFileProvider*) {}

void registerFileDevice() {
  static bool registered = [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    return gst_device_provider_register(nullptr, "peerfilespeaker", GST_RANK_PRIMARY + 100,
                                        peer_file_provider_get_type());
  }();
  (void)registered;
}

/// Told when a playout ends.
class PlayoutEnds : public nuv::qdm::PcmPlayer_Observer {
 public:
  void onPlayoutStopped(nuv::qdm::PcmPlayerStopReason reason, std::shared_ptr<nuv::qdm::PcmPlayerSession>) override {
    std::lock_guard<std::mutex> lock(mutex_);
    reasons_.push_back(reason);
    changed_.notify_all();
  }
  /// Waits for the `n`th end; its reason, or -1 after 10 s.
  int waitFor(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return reasons_.size() >= n; })) return -1;
    return reasons_[n - 1];
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reasons_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> reasons_;
};

class RingerTonesPeer : public ProviderPeerFixture {
 public:
  void SetUp() override {
    ProviderPeerFixture::SetUp();
    if (IsSkipped()) return;
    registerFileDevice();
    devices = nuv::qdm::createGstDeviceManager();
    ASSERT_TRUE(devices);
    player = devices->getPcmPlayer();
    player->addObserver(&ends);
    provider->setPcmPlayer(player);  // ringer and tones on the default device: the file
  }
  void TearDown() override {
    if (provider) provider->setPcmPlayer(nullptr);
    if (player) player->removeObserver(&ends);
    ProviderPeerFixture::TearDown();
  }
  std::string playTo(const std::string& name) {
    std::lock_guard<std::mutex> lock(gFileMutex);
    gFilePath = path(name);
    return gFilePath;
  }
  AudioTermination* audio() { return provider->getAudioTermination(); }

  std::shared_ptr<nuv::qdm::CommunicationsDeviceManager> devices;
  std::shared_ptr<nuv::qdm::PcmPlayer> player;
  PlayoutEnds ends;
};

/// The strongest frequency of a signal between 200 and 2000 Hz, in 10 Hz steps.
double strongest(const std::vector<int16_t>& samples) {
  double best = 0, bestPower = -1;
  for (double hz = 200; hz <= 2000; hz += 10) {
    const double p = tonecheck::goertzel(samples, hz);
    if (p > bestPower) bestPower = p, best = hz;
  }
  return best;
}

void expectSameSound(const std::vector<int16_t>& reference, const std::vector<int16_t>& played) {
  ASSERT_FALSE(reference.empty());
  ASSERT_GE(played.size(), reference.size());
  std::vector<int16_t> head(played.begin(), played.begin() + static_cast<long>(reference.size()));
  EXPECT_EQ(tonecheck::outline(reference), tonecheck::outline(head));
  const double hz = strongest(reference);
  const double ratio = tonecheck::goertzel(head, hz) / tonecheck::goertzel(reference, hz);
  EXPECT_NEAR(0.0, tonecheck::decibels(ratio), 0.5) << hz << " Hz";
  EXPECT_TRUE(reference == head);
}

TEST_F(RingerTonesPeer, EveryRingModePlayedOnceMatchesItsCadenceAndStops) {
  const RingMode::Mode modes[] = {RingMode::INSIDE_RING,  RingMode::OUTSIDE_RING, RingMode::FEATURE_RING,
                                  RingMode::BELLCORE_DR1, RingMode::BELLCORE_DR2, RingMode::BELLCORE_DR3,
                                  RingMode::BELLCORE_DR4, RingMode::BELLCORE_DR5, RingMode::PRECEDENCE_RING};
  size_t played = 0;
  for (RingMode::Mode mode : modes) {
    SCOPED_TRACE(RingMode::toString(mode));
    const std::string file = playTo(RingMode::toString(mode) + ".raw");
    ASSERT_TRUE(provider->getRinger()->startRinger(mode, true));
    // Played once, the ring ends by itself: the source ran out.
    ASSERT_EQ(nuv::qdm::PcmPlayerSourceEnded, ends.waitFor(++played));
    RingGenerator reference(mode, true, 100);
    std::vector<int16_t> expected;
    int16_t block[160];
    for (int bytes; (bytes = reference.Read(block, sizeof block)) > 0;) expected.insert(expected.end(), block, block + bytes / 2);
    const std::vector<int16_t> recorded = readSamples(file);
    EXPECT_EQ(expected.size(), recorded.size());  // the length of one pass
    expectSameSound(expected, recorded);
    ASSERT_TRUE(provider->getRinger()->stopRinger());
  }
}

TEST_F(RingerTonesPeer, EveryToneMatchesItsGenerator) {
  size_t played = 0;
  for (int t = ToneType::INSIDE_DIAL_TONE; t <= ToneType::NONSECUREWARNING_TONE; ++t) {
    const ToneType::Tone tone = static_cast<ToneType::Tone>(t);
    if (tone == ToneType::NO_TONE) continue;
    SCOPED_TRACE(ToneType::toString(tone));
    // The reference: the whole tone when it ends within a minute, else its first two seconds.
    ToneGenerator reference;
    reference.TGNSetupTone(tone);
    std::vector<int16_t> expected;
    int16_t block[160];
    for (int bytes; expected.size() < 8000u * 60 && (bytes = reference.Read(block, sizeof block, 100)) > 0;)
      expected.insert(expected.end(), block, block + bytes / 2);
    const bool endless = expected.size() >= 8000u * 60;
    if (endless) expected.resize(8000 * 2);
    const std::string file = playTo(ToneType::toString(tone) + ".raw");
    ASSERT_TRUE(audio()->toneStart(0, 99, tone, ToneDirection::PLAY_TONE_TO_EAR));
    if (endless) {
      ASSERT_TRUE(waitFor([&] { return readSamples(file).size() >= expected.size(); }, kFlowMs));
      ASSERT_TRUE(audio()->toneStop(0, 99, tone));
    }
    ASSERT_NE(-1, ends.waitFor(++played));
    const std::vector<int16_t> recorded = readSamples(file);
    if (!endless) {
      EXPECT_EQ(expected.size(), recorded.size());
    }
    expectSameSound(expected, recorded);
    audio()->toneStop(0, 99, tone);
  }
}

}  // namespace
