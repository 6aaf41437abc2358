// The ringer over the PCM player: ring modes and devices, the volume and its event, stops that
// wait at most 500 ms for the player, and the tone output's device changes.
#include <gtest/gtest.h>

#include <chrono>

#include "media/src/media/providers/PcmPlayerRingerOutput.h"
#include "media/src/media/providers/PcmPlayerToneOutput.h"
#include "media/src/media/tones/RingGenerator.h"
#include "media/tests/providers/fakes/AudioFixture.h"
#include "media/tests/providers/fakes/FakePcmPlayer.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;
using Clock = std::chrono::steady_clock;

// The player is made here but not handed to the provider, so each test decides when ringers come
// into being, and the first can run without any.
class MavoAudioRingerTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    player = std::make_shared<FakePcmPlayer>();
  }
  std::shared_ptr<FakePcmPlayer> player;
};

TEST_F(MavoAudioRingerTest, WithoutAPlayerThereAreNoRingers) {
  EXPECT_FALSE(provider->setRingerDevices({"A"}));
  EXPECT_TRUE(log.contains("pcmPlayer is NULL. Client cannot set ringer devices.", NUVLogLevel_Error));
  // With no ringers, starting and stopping count as done and answer true. Only choosing devices
  // fails, because that needs the player.
  EXPECT_TRUE(provider->startRinger(RingMode::OUTSIDE_RING, false));
  EXPECT_TRUE(log.contains("no ringers to start", NUVLogLevel_Info));
  EXPECT_TRUE(provider->stopRinger());
  EXPECT_TRUE(log.contains("no ringers to stop", NUVLogLevel_Info));
}

TEST_F(MavoAudioRingerTest, RingModesPlayTheirCadenceAndOnceEnds) {
  provider->setPcmPlayer(player);
  const RingMode::Mode modes[] = {RingMode::INSIDE_RING,  RingMode::OUTSIDE_RING, RingMode::FEATURE_RING,
                                  RingMode::BELLCORE_DR1, RingMode::BELLCORE_DR3, RingMode::PRECEDENCE_RING};
  for (RingMode::Mode mode : modes) {
    SCOPED_TRACE(RingMode::toString(mode));
    // The mode's endless form runs first and its play-once form second, on the same provider, so a
    // start must not inherit anything from the ring before it.
    for (bool once : {false, true}) {
      ASSERT_TRUE(provider->startRinger(mode, once));
      std::vector<std::shared_ptr<FakePcmSession>> playing = player->playing();
      ASSERT_EQ(1u, playing.size());
      // The samples are the generator's, at the ringer volume.
      RingGenerator reference(mode, once, 100);
      std::vector<int16_t> expected(8000);
      // Read counts in bytes: 16000 bytes are 8000 samples of two bytes, and its result is halved
      // to get samples. Shrinking the buffer to that count matters for a play-once ring that ends
      // sooner.
      expected.resize(static_cast<size_t>(reference.Read(expected.data(), 16000) / 2));
      EXPECT_EQ(expected, playing[0]->pull(8000));
      if (once) {
        // Starts at 8000 for the samples asked for above. The loop ends at the first empty pull,
        // so a source that never ended would hang here; the limit of 480000 samples catches one
        // that ends too late.
        size_t total = 8000;
        for (std::vector<int16_t> more = playing[0]->pull(8000); !more.empty(); more = playing[0]->pull(8000))
          total += more.size();
        EXPECT_LT(total, 8000u * 60);  // one pass of the cadence, then the source ends
      }
      ASSERT_TRUE(provider->stopRinger());
      EXPECT_TRUE(player->playing().empty());
    }
  }
}

TEST_F(MavoAudioRingerTest, DevicesChosenWhileRingingRingAtOnce) {
  provider->setPcmPlayer(player);
  // Started before any device is chosen, so it plays on the default device, and as play-once,
  // which matters for the second half of the test.
  ASSERT_TRUE(provider->startRinger(RingMode::BELLCORE_DR2, true));
  ASSERT_TRUE(provider->setRingerDevices({"Speaker A", "Speaker B"}));
  EXPECT_EQ((std::vector<std::string>{"Speaker A", "Speaker B"}), provider->getRingerDevices());
  std::vector<std::shared_ptr<FakePcmSession>> playing = player->playing();
  ASSERT_EQ(2u, playing.size());
  EXPECT_EQ("Speaker A", playing[0]->device);
  EXPECT_EQ("Speaker B", playing[1]->device);
  EXPECT_FALSE(player->all()[0]->isPlaying());  // the default device's ring stopped
  // A play-once ring that ended by itself leaves the provider ringing for new devices.
  player->end(playing[0], nuv::qdm::PcmPlayerSourceEnded);
  player->end(playing[1], nuv::qdm::PcmPlayerSourceEnded);
  EXPECT_TRUE(log.contains("Ringer playout stopped, reason=0", NUVLogLevel_Error));
  // Whether the provider is ringing is its own state, ended by stopRinger() and not by the player
  // running out of samples. A device chosen now therefore starts ringing at once.
  ASSERT_TRUE(provider->setRingerDevice("Speaker C"));
  ASSERT_EQ(1u, player->playing().size());
  EXPECT_EQ("Speaker C", player->playing()[0]->device);
  ASSERT_TRUE(provider->stopRinger());
  EXPECT_TRUE(provider->setRingerDevices({}));
  EXPECT_TRUE(provider->getRingerDevices().empty());
  // Ringers register with the player as observers. A count of 1 after the list is emptied shows
  // that the replaced and removed ringers all took themselves off.
  EXPECT_EQ(1u, player->observerCount());  // the tone output's
}

TEST_F(MavoAudioRingerTest, VolumeIsTakenOnlyInRangeAndAChangeIsReported) {
  provider->setPcmPlayer(player);
  struct Observer : AudioControlObserver {
    void onAudioControlEvent(AudioControlEvent::EventType type, std::shared_ptr<AudioControl>) override {
      seen.push_back(type);
    }
    std::vector<AudioControlEvent::EventType> seen;
  } observer;
  provider->addAudioControlObserver(&observer);
  EXPECT_FALSE(provider->setRingerVolume(150));
  EXPECT_FALSE(provider->setRingerVolume(-1));
  // Both refused values left the initial volume of 100 in place. Setting 100 again below is
  // therefore no change and queues no event.
  EXPECT_EQ(100, provider->getRingerVolume());
  EXPECT_TRUE(provider->setRingerVolume(100));
  EXPECT_EQ(0, pump());
  ASSERT_TRUE(provider->startRinger(RingMode::INSIDE_RING, false));
  EXPECT_TRUE(provider->setRingerVolume(50));
  EXPECT_EQ(1, pump());
  EXPECT_EQ((std::vector<AudioControlEvent::EventType>{AudioControlEvent::RINGER_VOLUME_CHANGED}), observer.seen);
  // The ring in progress follows from its next samples.
  std::shared_ptr<FakePcmSession> session = player->playing().at(0);
  // The reference runs at 50 from its very first sample. That matches only because nothing was
  // pulled from the session before the volume changed; 800 samples are 1600 bytes.
  RingGenerator reference(RingMode::INSIDE_RING, false, 50);
  std::vector<int16_t> expected(800);
  reference.Read(expected.data(), 1600);
  EXPECT_EQ(expected, session->pull(800));
  provider->stopRinger();
  // The observer is a local of this test and the provider outlives it, so it must be removed
  // before the function returns.
  provider->removeAudioControlObserver(&observer);
}

TEST_F(MavoAudioRingerTest, AStopWaitsAtMostHalfASecondForAPlayerThatHangs) {
  provider->setPcmPlayer(player);
  ASSERT_TRUE(provider->startRinger(RingMode::INSIDE_RING, false));
  std::shared_ptr<FakePcmSession> hung = player->playing().at(0);
  // Makes the fake ignore the stop request, so the ringer has to give up waiting by itself.
  hung->stuck = true;
  const Clock::time_point start = Clock::now();
  // Answers true even though the player never confirmed, so a hanging player does not turn a stop
  // into a failure.
  EXPECT_TRUE(provider->stopRinger());
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(500));
  // The lower bound proves that the stop really waited; the upper one leaves ample room for a busy
  // machine.
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  EXPECT_TRUE(log.contains("Ringer playout on  did not stop within 500 ms; its session is dropped", NUVLogLevel_Error));
  // Its source stays readable for the player until that playout ends.
  EXPECT_FALSE(hung->pull(80).empty());
  hung->stuck = false;
  hung->playing = false;
  // The dropped session must not block the ringer: a new start opens a session of its own.
  ASSERT_TRUE(provider->startRinger(RingMode::INSIDE_RING, false));
  provider->stopRinger();
}

TEST_F(MavoAudioRingerTest, ARefusedPlayoutIsAFailedStart) {
  provider->setPcmPlayer(player);
  player->refuse = true;
  EXPECT_FALSE(provider->startRinger(RingMode::INSIDE_RING, false));
  EXPECT_TRUE(log.contains("Ringer  failed to start", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Cannot create nuv::qdm::Session", NUVLogLevel_Error));
  PcmPlayerRingerOutput orphan(true, "X", nullptr);
  // The outputs return 0 for success and another value for failure. Without a player the start
  // fails with a log line instead of using the null pointer.
  EXPECT_EQ(1, orphan.StartRinger(RingMode::INSIDE_RING, false));
  EXPECT_TRUE(log.contains("m_Player must not be null!", NUVLogLevel_Error));
  // A refused volume leaves the old one, so the ringer still reports 100.
  EXPECT_EQ(1, orphan.SetRingerVolume(-1));
  EXPECT_EQ(100, orphan.GetRingerVolume());
}

TEST_F(MavoAudioRingerTest, ToneDeviceChangesMoveATonePlaying) {
  PcmPlayerToneOutput tones(true, "A", player);
  // Out of range, so the answer is nonzero, though not the 1 that the ringer output gives.
  EXPECT_EQ(5, tones.SetToneVolume(101));
  ASSERT_EQ(0, tones.StartTone(ToneType::OUTSIDE_DIAL_TONE));
  std::shared_ptr<FakePcmSession> first = player->playing().at(0);
  // Pulling 400 samples moves the source on. A tone moved to another device with this same source
  // continues after them instead of starting over.
  const std::vector<int16_t> head = first->pull(400);
  EXPECT_TRUE(tones.SetToneDevice("A"));  // same device: nothing
  EXPECT_EQ(1u, player->all().size());
  EXPECT_TRUE(tones.SetToneDevice("B"));
  ASSERT_EQ(1u, player->playing().size());
  std::shared_ptr<FakePcmSession> moved = player->playing()[0];
  EXPECT_EQ("B", moved->device);
  EXPECT_EQ(first->source, moved->source);  // going on from where it was
  // The player lost the device: the same name re-opens playout.
  player->end(moved, nuv::qdm::PcmPlayerDeviceLost);
  // Naming the same device normally does nothing, as with A above. After a loss the playout is
  // gone, so the name alone must not decide: a third session is opened.
  EXPECT_TRUE(tones.SetToneDevice("B"));
  EXPECT_EQ(3u, player->all().size());
  // NO_TONE acts as a stop: it succeeds, ends the tone playing and opens no session.
  EXPECT_EQ(0, tones.StartTone(ToneType::NO_TONE));
  EXPECT_TRUE(player->playing().empty());
  EXPECT_EQ(3u, player->all().size());
  EXPECT_TRUE(tones.SetToneDevice("C"));  // nothing playing: nothing opened
  EXPECT_EQ(3u, player->all().size());
}

}  // namespace
