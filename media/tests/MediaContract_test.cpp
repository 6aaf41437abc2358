// The contract's interfaces can be implemented as the media providers do: one object that is
// both terminations has one set of termination operations, and the default provider hands out
// its parts and takes the device manager's player.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "media/src/media/contract/AudioControlObserver.h"
#include "media/src/media/contract/AudioControlWrap.h"
#include "media/src/media/contract/AudioTermination.h"
#include "media/src/media/contract/DefaultMediaProvider.h"
#include "media/src/media/contract/EncryptionParameters.h"
#include "media/src/media/contract/H264VideoParameters.h"
#include "media/src/media/contract/MediaBindingHelper.h"
#include "media/src/media/contract/MediaBindingObserver.h"
#include "media/src/media/contract/MediaParameters.h"
#include "media/src/media/contract/MediaProviderObserver.h"
#include "media/src/media/contract/MediaTerminationObserver.h"
#include "media/src/media/contract/PresentationControl.h"
#include "media/src/media/contract/PresentationControlObserver.h"
#include "media/src/media/contract/Ringer.h"
#include "media/src/media/contract/VideoControl.h"
#include "media/src/media/contract/VideoTermination.h"
#include "media/tests/fakes/MockMediaProvider.h"
#include "platform/qdm/PcmPlayer.h"

namespace {

using namespace nuv::ecc;
using ::testing::_;
using ::testing::Return;

using fakes::MockTerminations;

// Both termination interfaces must inherit MediaTermination virtually. The object then holds a
// single base part, reached at the same address from either side; with two base parts the
// addresses would differ.
TEST(MediaContract, ObjectThatIsBothTerminationsHasOneSetOfTerminationOperations) {
  MockTerminations both;
  AudioTermination& audio = both;
  VideoTermination& video = both;
  MediaTermination& viaAudio = audio;
  MediaTermination& viaVideo = video;
  EXPECT_EQ(&viaAudio, &viaVideo);

  // A single expectation counts the calls made through both references, so one call by each route
  // satisfies Times(2).
  EXPECT_CALL(both, release(7, 1)).Times(2).WillRepeatedly(Return(true));
  EXPECT_TRUE(viaAudio.release(7, 1));
  EXPECT_TRUE(viaVideo.release(7, 1));

  // The two allocations are told apart by the stream type argument.
  EXPECT_CALL(both, alloc(7, 1, 16384, 32766, "127.0.0.1", 0, _)).WillOnce(Return(true));
  // The audio allocation is set to return true and the video one false, so the results below show
  // which overload each call reached. The port is an output, hence the wildcard in its place.
  EXPECT_CALL(both, alloc(7, 2, 16384, 32766, "127.0.0.1", 0, _, VideoStreamTypeEnum::Video))
      .WillOnce(Return(false));
  int port = 0;
  EXPECT_TRUE(audio.alloc(7, 1, 16384, 32766, "127.0.0.1", 0, port));
  EXPECT_FALSE(video.alloc(7, 2, 16384, 32766, "127.0.0.1", 0, port, VideoStreamTypeEnum::Video));
}

// Does nothing and keeps no record. The test uses only its identity, to check that the provider
// holds the very player it was given.
class RecordingPlayer : public nuv::qdm::PcmPlayer {
 public:
  void addObserver(nuv::qdm::PcmPlayer_Observer*) override {}
  void removeObserver(nuv::qdm::PcmPlayer_Observer*) override {}
  std::shared_ptr<nuv::qdm::PcmPlayerSession> openSession(int, const std::string&,
                                                          nuv::qdm::Source*) override {
    // There is no session behind this player, so a test that needs one must supply another
    // implementation.
    return nullptr;
  }
};

class CountingRinger : public Ringer {
 public:
  // Keeps the mode and the ringing state for later checks; the once flag is ignored.
  bool startRinger(RingMode::Mode mode, bool once) override {
    lastMode = mode;
    ringing = true;
    return true;
  }
  bool stopRinger() override {
    ringing = false;
    return true;
  }
  bool setRingerVolume(int v) override {
    // Accepts 0 to 100 inclusive. A value outside is refused before anything is stored, so after
    // an attempt to set 150 the volume is still 50.
    if (v < 0 || v > 100) return false;
    volume = v;
    return true;
  }
  int getRingerVolume() override { return volume; }
  // Starts as INSIDE_RING, so finding FEATURE_RING afterwards proves that the call arrived.
  RingMode::Mode lastMode = RingMode::INSIDE_RING;
  bool ringing = false;
  int volume = 50;
};

// A provider may lack parts and says so with a null pointer, so callers have to check before use.
// This one offers only audio termination and a ringer.
class AudioOnlyProvider : public DefaultMediaProvider {
 public:
  VideoTermination* getVideoTermination() override { return nullptr; }
  // Points into the provider itself, so the pointer is valid only as long as the provider lives.
  AudioTermination* getAudioTermination() override { return &terminations; }
  // Hands out the same ringer as getRingerPtr, but without a share in its ownership.
  Ringer* getRinger() override { return ringer.get(); }
  void addMediaProviderObserver(MediaProviderObserver*) override {}
  void removeMediaProviderObserver(MediaProviderObserver*) override {}
  std::string getVersionString() override { return "test-engine 1"; }
  std::shared_ptr<AudioControlWrap> getAudioControl() override { return nullptr; }
  std::shared_ptr<VideoControl> getVideoControl() override { return nullptr; }
  std::shared_ptr<PresentationControl> getPresentationControl() override { return nullptr; }
  std::shared_ptr<BfcpManager> getBfcpManager() override { return nullptr; }
  std::shared_ptr<Ringer> getRingerPtr() override { return ringer; }
  // Takes shared ownership, so the player stays alive even after the caller lets go of its own
  // pointer.
  void setPcmPlayer(std::shared_ptr<nuv::qdm::PcmPlayer> p) override { player = p; }

  MockTerminations terminations;
  std::shared_ptr<CountingRinger> ringer = std::make_shared<CountingRinger>();
  std::shared_ptr<nuv::qdm::PcmPlayer> player;
};

TEST(MediaContract, DefaultProviderHandsOutItsPartsAndTakesThePlayer) {
  AudioOnlyProvider provider;
  // The calls through this reference use the general provider interface, while those on the
  // provider object use the wider one of the default provider.
  MediaProvider& media = provider;
  EXPECT_EQ(nullptr, media.getVideoTermination());
  // Ends the test if the audio part is missing, as the provider is then not the one this test
  // describes.
  ASSERT_NE(nullptr, media.getAudioTermination());
  // Compares addresses: both getters must lead to one ringer, or a ring started through one could
  // not be stopped through the other.
  EXPECT_EQ(provider.getRingerPtr().get(), media.getRinger());
  EXPECT_TRUE(media.getRinger()->startRinger(RingMode::FEATURE_RING, true));
  EXPECT_EQ(RingMode::FEATURE_RING, provider.ringer->lastMode);
  EXPECT_FALSE(media.getRinger()->setRingerVolume(150));

  auto player = std::make_shared<RecordingPlayer>();
  provider.setPcmPlayer(player);
  EXPECT_EQ(player, provider.player);
  EXPECT_EQ("test-engine 1", provider.getVersionString());
}

// Each event has two spellings. They must keep equal values, so that code using one still
// recognises an event raised with the other. Pinning 0 and 1 also catches a renumbering that moves
// both spellings together.
TEST(MediaContract, AudioControlEventNamesShareValues) {
  EXPECT_EQ(0, AudioControlEvent::RINGER_VOLUME_CHANGED);
  EXPECT_EQ(1, AudioControlEvent::DEFAULT_VOLUME_CHANGED);
  EXPECT_EQ(AudioControlEvent::RINGER_VOLUME_CHANGED, AudioControlEvent::RingerVolumeChanged);
  EXPECT_EQ(AudioControlEvent::DEFAULT_VOLUME_CHANGED, AudioControlEvent::DefaultVolumeChanged);
}

}  // namespace
