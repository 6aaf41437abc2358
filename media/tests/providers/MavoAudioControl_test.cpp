// The audio provider's devices, default and line volumes, mute, the audio control handed to the
// host with its events, and the statistics pass.
#include <gtest/gtest.h>

#include <thread>

#include "media/src/media/providers/AudioControlWrapper.h"
#include "media/tests/providers/fakes/AudioFixture.h"
#include "media/tests/providers/fakes/FakePcmPlayer.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// The default microphone is the first of its list and the default speaker the second of its own,
// so code that mixes up the two device types, or simply takes the first entry, returns a name the
// tests do not expect.
class MavoAudioControlTest : public AudioFixture {
 protected:
  // The base set-up has to run first, because the engine scripted here belongs to the base
  // fixture.
  void SetUp() override {
    AudioFixture::SetUp();
    engine->devices = {{DEVICE_TYPE_MICROPHONE, {"Mic A", "Mic B"}}, {DEVICE_TYPE_SPEAKERS, {"Speaker A", "Speaker B"}}};
    engine->defaults = {{DEVICE_TYPE_MICROPHONE, "Mic A"}, {DEVICE_TYPE_SPEAKERS, "Speaker B"}};
  }
};

// Keeps the control next to the event type, so that a test can check which object the event came
// from. Each entry holds a shared_ptr, so a recorded control lives at least as long as the list.
// The lock covers the writes only; the tests read seen from their own thread, outside pump().
struct RecordingAudioControlObserver : AudioControlObserver {
  void onAudioControlEvent(AudioControlEvent::EventType type, std::shared_ptr<AudioControl> control) override {
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back({type, control});
  }
  std::mutex mutex;
  std::vector<std::pair<AudioControlEvent::EventType, std::shared_ptr<AudioControl>>> seen;
};

TEST_F(MavoAudioControlTest, DevicesAreTheEnginesAndFailuresAreLogged) {
  EXPECT_EQ((std::vector<std::string>{"Mic A", "Mic B"}), provider->getRecordingDevices());
  EXPECT_EQ((std::vector<std::string>{"Speaker A", "Speaker B"}), provider->getPlayoutDevices());
  EXPECT_EQ("Mic A", provider->getDefaultRecordingDevice());
  EXPECT_EQ("Speaker B", provider->getPlayoutDevice());
  EXPECT_TRUE(provider->setRecordingDevice("Mic B"));
  EXPECT_EQ("Mic B", provider->getRecordingDevice());
  // A name the engine does not list is refused, and the log line carries the name exactly as
  // given.
  EXPECT_FALSE(provider->setRecordingDevice("Mic Z"));
  EXPECT_TRUE(log.contains("Error setting recording device toMic Z:- ", NUVLogLevel_Error));
  // Assigning the map replaces all scripted failures at once, so from here on both the
  // single-device query and the list query fail, each with its own code.
  engine->fail = {{"getDevice", MAVO_DEVICE_NOT_FOUND}, {"getDeviceList", MAVO_INVALID_OBJECT}};
  EXPECT_EQ("", provider->getPlayoutDevice());
  EXPECT_TRUE(log.contains("Error retrieving active audio playout device - ", NUVLogLevel_Error));
  // Whatever the engine listed before it failed.
  EXPECT_EQ((std::vector<std::string>{"partial"}), provider->getRecordingDevices());
  EXPECT_TRUE(log.contains("Error retrieving list of audio recording devices - ", NUVLogLevel_Error));
}

// Without a PCM player there is no tone output, so a call that names both a speaker and a tone
// device can carry out only its first half.
TEST_F(MavoAudioControlTest, PlayoutDeviceWithoutToneOutputIsOnlyHalfSet) {
  EXPECT_TRUE(provider->getRingerDevices().empty());
  // False does not mean that nothing happened. The engine call checked below shows that the
  // speaker was already switched before the tone half failed, so a caller must not assume the old
  // device is still in use.
  EXPECT_FALSE(provider->setPlayoutDevice("Speaker A", "Speaker A"));
  EXPECT_TRUE(log.contains("tones has not been initialized. Unable to set tone device to Speaker A", NUVLogLevel_Warning));
  EXPECT_TRUE(calls.contains("engine.setDevice(1, Speaker A)"));
  // With a player: tones follow the speaker.
  auto player = std::make_shared<FakePcmPlayer>();
  provider->setPcmPlayer(player);
  // Handing over a player is enough to create one ringer; no ringer device has been chosen at this
  // point.
  EXPECT_EQ((std::vector<std::string>{""}), provider->getRingerDevices());
  EXPECT_TRUE(provider->setPlayoutDevice(""));
  EXPECT_TRUE(provider->setPlayoutDevice("Speaker B"));
  // With a tone output present the result depends on the engine's answer: an unknown speaker still
  // fails the call.
  EXPECT_FALSE(provider->setPlayoutDevice("Speaker Z"));
  EXPECT_TRUE(log.contains("Error setting playout device toSpeaker Z:- ", NUVLogLevel_Error));
}

// A change goes to the engine at once, while the event waits as an item on the queue. pump() runs
// the waiting items and returns how many there were, which makes it possible to count events: 45
// to 45 gives 0, 45 to 70 gives 1.
TEST_F(MavoAudioControlTest, DefaultVolumeRaisesOneEventPerChangeThroughTheQueue) {
  RecordingAudioControlObserver observer;
  provider->addAudioControlObserver(&observer);
  EXPECT_EQ(45, provider->getDefaultVolume());
  // Setting the value already in force succeeds but queues nothing, so observers hear of real
  // changes only.
  EXPECT_TRUE(provider->setDefaultVolume(45));
  EXPECT_EQ(0, pump());
  EXPECT_TRUE(provider->setDefaultVolume(70));
  EXPECT_TRUE(observer.seen.empty());  // not during the call: on the queue's thread
  EXPECT_EQ(1, pump());
  ASSERT_EQ(1u, observer.seen.size());
  EXPECT_EQ(AudioControlEvent::DEFAULT_VOLUME_CHANGED, observer.seen[0].first);
  // The cast brings the provider to its AudioControl base, so that both sides compare the same
  // base pointer. The control in the event is the provider itself, not a wrapper.
  EXPECT_EQ(static_cast<AudioControl*>(provider.get()), observer.seen[0].second.get());
  // 101 and -1 lie just outside the accepted range. Both are refused and neither leaves an item on
  // the queue, as the empty pump() below confirms.
  EXPECT_FALSE(provider->setDefaultVolume(101));
  EXPECT_FALSE(provider->setDefaultVolume(-1));
  EXPECT_TRUE(log.contains("Error setting default volume to101:- ", NUVLogLevel_Error));
  EXPECT_EQ(0, pump());
  engine->fail["getDefaultVolumeLevel"] = MAVO_INVALID_OBJECT;
  // A failed query answers -1, which cannot be mistaken for a level because setDefaultVolume
  // refuses negative values.
  EXPECT_EQ(-1, provider->getDefaultVolume());
  // An observer removed before the queue runs the item is skipped.
  engine->fail.clear();
  // The item is queued while the observer is still registered, and the observer goes before the
  // item runs. The count staying at 1 shows that registration is checked when the item runs, not
  // when it is queued.
  provider->setDefaultVolume(20);
  provider->removeAudioControlObserver(&observer);
  pump();
  EXPECT_EQ(1u, observer.seen.size());
}

// The call id plays no part in finding a line. Call 99 does not exist, yet stream 1 is found; call
// 7 does exist, yet its stream 2 is not.
TEST_F(MavoAudioControlTest, LineVolumeAndMuteGoByStreamOnly) {
  alloc(7, 1);
  EXPECT_TRUE(provider->setVolume(99, 1, 70));
  EXPECT_EQ(70, provider->getVolume(99, 1));
  EXPECT_FALSE(provider->setVolume(7, 2, 70));
  // A missing stream answers -1 for the volume, in the same way as a failed engine query for the
  // default volume.
  EXPECT_EQ(-1, provider->getVolume(7, 2));
  EXPECT_FALSE(provider->setMute(7, 2, true));
  // False here means either not muted or no such stream; only the log and the result of setMute
  // tell the two apart.
  EXPECT_FALSE(provider->isMuted(7, 2));
  EXPECT_TRUE(log.contains("Cannot set call volume, cannot find stream 2", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Cannot get call volume, cannot find stream 2", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Cannot mute, cannot find stream 2", NUVLogLevel_Error));
  // Cleared so that the mute count below covers just the next two calls.
  calls.clear();
  EXPECT_TRUE(provider->setMute(7, 1, true));
  // The repeat succeeds from the stored flag without a second engine call, which is why just one
  // audio.mute() is recorded.
  EXPECT_TRUE(provider->setMute(7, 1, true));
  EXPECT_TRUE(provider->isMuted(7, 1));
  EXPECT_EQ((std::vector<std::string>{"audio.mute()"}), calls.starting("audio.mute"));
  // A refused unmute leaves the flag, so that a later one tries again.
  audio()->fail["unmute"] = MAVO_INTERNAL_ERROR;
  EXPECT_FALSE(provider->setMute(7, 1, false));
  // If the flag were cleared despite the refusal, the next unmute would look like a repeat and be
  // skipped, leaving the session muted.
  EXPECT_TRUE(provider->isMuted(7, 1));
  audio()->fail.clear();
  EXPECT_TRUE(provider->setMute(7, 1, false));
  EXPECT_FALSE(provider->isMuted(7, 1));
}

// The user's settings have to outlive the session: call 7 gets a new session for stream 2 while
// stream 1 is live, and whatever was set through stream 1 must be applied to it.
TEST_F(MavoAudioControlTest, ReCreatedSessionKeepsVolumeAndMute) {
  alloc(7, 1);
  provider->txStart(7, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K, 101), nullptr);
  provider->setVolume(7, 1, 70);
  provider->setMute(7, 1, true);
  calls.clear();
  alloc(7, 2);
  SharedPtr<FakeAudioSession> fresh = audio();
  // 70 and the mute were set on the first session only, so finding them here shows that the stream
  // put them on the new one.
  EXPECT_EQ(70, fresh->volume.load());
  EXPECT_TRUE(fresh->muted);
  // Sending is not resumed by itself; it takes another txStart. The telephone event payload type
  // 101 and the far address stay on the stream meanwhile.
  EXPECT_FALSE(fresh->transmitting);
  EXPECT_EQ(101, provider->getStream(2)->getDtmfAvtPayload());
  EXPECT_EQ("192.0.2.9", provider->getStream(2)->getRemoteAddress());
}

// Both wrappers front the same provider, but each answers for the observers added through it. One
// change reaches a and b alike until a wrapper goes away.
TEST_F(MavoAudioControlTest, WrappersForwardUntilDestroyedAndTakeTheirObserversAlong) {
  RecordingAudioControlObserver a, b;
  auto first = std::make_shared<AudioControlWrapper<MavoAudioProvider>>(provider);
  auto second = std::make_shared<AudioControlWrapper<MavoAudioProvider>>(provider);
  first->addAudioControlObserver(&a);
  second->addAudioControlObserver(&b);
  EXPECT_EQ("Mic A", first->getDefaultRecordingDevice());
  EXPECT_TRUE(log.contains("getDefaultRecordingDevice()", NUVLogLevel_Info));
  provider->setDefaultVolume(60);
  pump();
  EXPECT_EQ(1u, a.seen.size());
  EXPECT_EQ(1u, b.seen.size());
  // destroy() cuts this wrapper off from the provider and removes observer a. The change to 61
  // therefore leaves a at 1 and takes b to 2, although the provider and the first wrapper object
  // both still exist.
  first->destroy();
  provider->setDefaultVolume(61);
  pump();
  EXPECT_EQ(1u, a.seen.size());
  EXPECT_EQ(2u, b.seen.size());
  // Expired: every operation answers empty with its warning; the other wrapper still works.
  EXPECT_TRUE(first->getPlayoutDevices().empty());
  EXPECT_EQ("", first->getRecordingDevice());
  EXPECT_FALSE(first->setPlayoutDevice("Speaker A", "Speaker B"));
  EXPECT_FALSE(first->setRingerDevice("Speaker A"));
  EXPECT_TRUE(first->getRingerDevices().empty());
  EXPECT_TRUE(log.contains("Attempt to getPlayoutDevices for expired audio control", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Attempt to setPlayoutDevice to Speaker A, Speaker B for expired audio control",
                           NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Attempt to setRingerDevices expired audio control", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Attempt to getRingerDevice to for expired audio control", NUVLogLevel_Warning));
  EXPECT_EQ("Mic A", second->getDefaultRecordingDevice());
  // A wrapper let go without destroy() takes its observers off the provider as well.
  second.reset();
  provider->setDefaultVolume(62);
  pump();
  EXPECT_EQ(2u, b.seen.size());
  // Naming the base selects the audio control observers, since the provider also takes observers
  // of other kinds. Zero shows that neither way of ending a wrapper left a registration behind.
  EXPECT_EQ(0, provider->ObservedByImpl<AudioControlObserver>::getObserverCount());
}

// The pass asks each line's session for its statistics and sends one event per usable audio
// record. Group 0 stands in the event in place of the call id: stream 3 of call 7 comes out as
// 0/3.
TEST_F(MavoAudioControlTest, StatisticsPassReportsEveryLineWithGroupZero) {
  provider->updateStatistics();  // no lines: nothing, not even the trace line
  EXPECT_FALSE(log.contains("updateStatistics()"));
  alloc(7, 3);
  // The stream ids are not in ascending order, while audio(n) counts sessions in the order they
  // were made. audio(2) is therefore stream 7 and audio(3) is stream 5.
  alloc(8, 7);
  alloc(9, 5);
  // The values differ from field to field almost throughout, so a record copied with two fields
  // swapped fails a check below. The SharedPtr takes over the raw object made here.
  auto make = [](int received, int bitrate) {
    auto* s = new AudioStatistics();
    s->rx_pkts_recv = received;
    s->rx_pkts_lost = 2;
    s->rx_curr_loss = 1.5f;
    s->rx_cum_loss = 0.5f;
    s->rx_bitrate = bitrate;
    s->rx_jitter = -1;
    s->tx_pkts_sent = 40;
    s->tx_pkts_recv = 39;
    s->tx_pkts_lost = 1;
    s->tx_curr_loss = 2.5f;
    s->tx_cum_loss = 0.25f;
    s->tx_bitrate = 64000;
    s->tx_jitter = 7;
    s->tx_round_trip = 12;
    return SharedPtr<MediaStatistics>(s);
  };
  audio(1)->statistics = make(100, -1);
  audio(2)->statistics = make(200, 64000);
  // It arrives through the same MediaStatistics pointer as an audio record, so the pass has to
  // check the kind before reading audio fields. It is treated like a missing record: a warning for
  // stream 5 and no event.
  audio(3)->statistics = SharedPtr<MediaStatistics>(new VideoStatistics());  // the wrong kind
  events.clear();
  provider->updateStatistics();
  EXPECT_EQ((std::vector<std::string>{"stats 0/3", "stats 0/7"}), events.events());
  ASSERT_EQ(2u, events.records.size());
  // A reference into the recorded list, so it has to be read before events is cleared and filled
  // again further down.
  const CC_CallStreamStatistics& r = events.records[0];
  EXPECT_EQ(100, r.receivedPackets);
  EXPECT_EQ(2, r.receivePacketsLost);
  EXPECT_FLOAT_EQ(1.5f, r.receivePercentLost);
  EXPECT_FLOAT_EQ(0.5f, r.receiveCumPercentLost);
  EXPECT_EQ(-1, r.receiveBitrate);  // no report yet: carried unchanged
  EXPECT_EQ(-1, r.receiveJitter);
  EXPECT_EQ(40, r.sentPackets);
  EXPECT_EQ(39, r.transmitPacketsReceived);
  EXPECT_EQ(1, r.transmitPacketsLost);
  EXPECT_FLOAT_EQ(2.5f, r.transmitPercentLost);
  EXPECT_FLOAT_EQ(0.25f, r.transmitCumPercentLost);
  EXPECT_EQ(64000, r.transmitBitrate);
  EXPECT_EQ(7, r.transmitJitter);
  EXPECT_EQ(12, r.transmitRoundTrip);
  // An audio record has no picture data, so the video fields must come out as zero rather than as
  // leftover memory.
  EXPECT_EQ(0, r.transmitFrameWidth + r.transmitFrameHeight + r.receiveFrameWidth + r.receiveFrameHeight);
  EXPECT_EQ(0.0f, r.transmittedFramesPerSecond + r.receivedFramesPerSecond);
  EXPECT_TRUE(log.contains("Audio Statistics object is NULL for stream: 5", NUVLogLevel_Warning));
  // A failed query without a record names the missing record; with one, the failure.
  audio(1)->fail["getMediaStatistics"] = MAVO_INVALID_OBJECT;
  audio(2)->fail["getMediaStatistics"] = MAVO_INVALID_OBJECT;
  // This session hands back a record together with its error. The record is still not reported, as
  // the empty event list shows; only the log text differs from the case without one.
  audio(2)->statisticsDespiteError = true;
  events.clear();
  provider->updateStatistics();
  EXPECT_TRUE(events.events().empty());
  EXPECT_TRUE(log.contains("Audio Statistics object is NULL for stream: 3"));
  EXPECT_TRUE(log.contains("Failed to get audio statistics", NUVLogLevel_Error));
}

// A record handed in from outside keeps its own group and stream, 4/2, unlike the provider's own
// pass, which puts 0 in the place of the group.
TEST_F(MavoAudioControlTest, StatisticsRelayPassesGroupsOn) {
  CC_CallStreamStatistics s;
  s.receivedPackets = 5;
  provider->onMediaStatisticsUpdated(4, 2, s);
  EXPECT_EQ((std::vector<std::string>{"stats 4/2"}), events.events());
}

}  // namespace
