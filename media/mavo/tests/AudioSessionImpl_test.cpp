// The audio session's controls: DTMF as a small state machine, the call's speaker level, VAD,
// mix channels and the process-wide microphone mute, over a scripted media layer.
#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"
#include "platform/mediaengine/Devices.h"

using namespace NUV::media::rtp;

namespace {

// Drives audio sessions through a session group while a scripted library layer records what
// reaches it. The tests compare up to three views of a control: the returned value and error, the
// session's own getters, and the state on the library side. Most tables run in order against one
// session, so a row can depend on what the rows before it left behind. The microphone mute is
// shared by the whole process, so the fixture resets it around each test.
SharedPtr<Codec> pcmu() { return SharedPtr<Codec>(PCMUCodec::create(nullptr)); }

class AudioControls : public GroupFixture {
 protected:
  void SetUp() override {
    GroupFixture::SetUp();
    // The device selection is a process-wide object that outlives the fixture. Clearing the mute
    // here as well as in TearDown means a test starts with an open microphone even if something
    // outside this fixture left it muted.
    Zel::DeviceSelection::the().set_mic_muted(false);
  }
  void TearDown() override {
    Zel::DeviceSelection::the().set_mic_muted(false);
    GroupFixture::TearDown();
  }
  // The session gets its PCMU transmit codec here, before any test starts transmit. An empty
  // result from add() skips the codec step.
  SharedPtr<AudioSessionImpl> audio() {
    SharedPtr<SessionImpl> s = add(SessionType::Audio);
    if (s != SharedPtr<SessionImpl>()) s->addTransmitCodec(pcmu(), nullptr);
    return SharedPtr<AudioSessionImpl>::cast_dynamic(s);
  }
  // Returns a copy taken under the manager's mutex, so the caller can compare it without holding
  // the lock. A start is recorded as the digit with true, an end as 0 with false.
  std::vector<std::pair<int, bool>> dtmfSent() {
    std::lock_guard<std::mutex> lock(fakes::FakeLayer::the().manager->mutex);
    return fakes::FakeLayer::the().manager->dtmf;
  }
};

// The steps form one sequence on a single session and can't be reordered: the digit checks need
// the payload type and the transmit start that come before them.
TEST_F(AudioControls, DtmfStateMachine) {
  SharedPtr<AudioSessionImpl> a = audio();
  using Sent = std::vector<std::pair<int, bool>>;
  struct Step {
    const char* what;
    std::function<bool(MAVOError*)> act;
    bool ok;
    MAVOErrorCode code;
    // nullptr skips the log check.
    const char* log;  // the failure text, when one is expected
    // Checked after refused steps too. The second start fails but must leave the flash digit
    // active, so its row expects true.
    bool activeAfter;
  } steps[] = {
      {"start before transmit", [&](MAVOError* e) { return a->startDTMF(DTMF_5, e); }, false, MAVO_INCOMPATIBLE_STATE,
       "Incompatible state, reason=MediaTransmit is not started", false},
      {"payload type 101", [&](MAVOError* e) { return a->setDTMFPayloadType(101, e); }, true, MAVO_NO_ERROR, nullptr,
       false},
      {"start still before transmit", [&](MAVOError* e) { return a->startDTMF(DTMF_5, e); }, false,
       MAVO_INCOMPATIBLE_STATE, "reason=MediaTransmit is not started", false},
      {"transmit", [&](MAVOError* e) { return a->startMediaTransmit("192.0.2.7", 40000, nullptr, e); }, true,
       MAVO_NO_ERROR, nullptr, false},
      {"digit 17", [&](MAVOError* e) { return a->startDTMF(static_cast<DTMFDigit>(17), e); }, false,
       MAVO_INVALID_INPUT_PARAMETER, "Specified digit is not valid: 17", false},
      {"digit -1", [&](MAVOError* e) { return a->startDTMF(static_cast<DTMFDigit>(-1), e); }, false,
       MAVO_INVALID_INPUT_PARAMETER, "Specified digit is not valid: -1", false},
      {"stop while idle", [&](MAVOError* e) { return a->stopDTMF(e); }, false, MAVO_INCOMPATIBLE_STATE,
       "No DTMF transmission in progress", false},
      {"flash", [&](MAVOError* e) { return a->startDTMF(DTMF_FLASH, e); }, true, MAVO_NO_ERROR, nullptr, true},
      {"second start", [&](MAVOError* e) { return a->startDTMF(DTMF_1, e); }, false, MAVO_INCOMPATIBLE_STATE,
       "reason=Already sending DTMF - stop DTMF() first!", true},
      {"stop", [&](MAVOError* e) { return a->stopDTMF(e); }, true, MAVO_NO_ERROR, nullptr, false},
      {"stop again", [&](MAVOError* e) { return a->stopDTMF(e); }, false, MAVO_INCOMPATIBLE_STATE,
       "No DTMF transmission in progress", false},
      {"pound", [&](MAVOError* e) { return a->startDTMF(DTMF_POUND, e); }, true, MAVO_NO_ERROR, nullptr, true},
      {"mute ends the digit", [&](MAVOError* e) { return a->mute(e); }, true, MAVO_NO_ERROR, nullptr, false},
      {"star", [&](MAVOError* e) { return a->startDTMF(DTMF_STAR, e); }, true, MAVO_NO_ERROR, nullptr, true},
      {"transmit stop ends the digit", [&](MAVOError* e) { return a->stopMediaTransmit(e); }, true, MAVO_NO_ERROR,
       nullptr, false},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.what);
    // A new capture for each step keeps one step's text from satisfying the next. Both starts
    // before transmit expect the same reason, so a shared capture would let the second pass on the
    // first one's line.
    LogCapture log;
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(s.ok, s.act(&error));
    EXPECT_EQ(s.code, error.getCode());
    if (s.log) {
      EXPECT_TRUE(log.contains(s.log, 2));
    }
    EXPECT_EQ(s.activeAfter, a->isDTMFActive());
  }
  // What reached the call's session manager: each start once, each end once.
  EXPECT_EQ((Sent{{16, true}, {0, false}, {11, true}, {0, false}, {10, true}, {0, false}}), dtmfSent());
}

TEST_F(AudioControls, DtmfWithoutTelephoneEventCodec) {
  SharedPtr<AudioSessionImpl> a = audio();
  ASSERT_TRUE(a->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  MAVOError error(MAVO_NO_ERROR);
  // The session has only PCMU at this point, so there is no telephone-event payload type to report
  // and the getter answers -1 with an error.
  EXPECT_EQ(-1, a->getDTMFPayloadType(&error));
  EXPECT_EQ(MAVO_INCOMPATIBLE_STATE, error.getCode());
  LogCapture log;
  EXPECT_FALSE(a->startDTMF(DTMF_0, &error));
  EXPECT_TRUE(log.contains("reason=No DMTF codec found - setDTMFPayloadType() first!"));
  struct Case {
    unsigned pt;
    bool ok;
    int after;
  } cases[] = {{127, true, 127}, {128, false, 127}, {96, true, 96}, {0, true, 0}};
  // The rows share one session, so a refused value must leave the previous one in place: 128 is
  // past the seven-bit payload range and the getter still answers 127. Zero is a valid payload
  // type, not a sign for "unset".
  for (auto& c : cases) {
    SCOPED_TRACE(c.pt);
    EXPECT_EQ(c.ok, a->setDTMFPayloadType(c.pt, &error));
    EXPECT_EQ(c.after, a->getDTMFPayloadType(nullptr));
  }
  // One telephone-event codec whatever the number of changes.
  int events = 0;
  // Adds one for each codec that matches telephone-event. After the accepted changes to 127, 96
  // and 0 the sum must still be 1, so a change updates or replaces the entry instead of appending
  // another.
  for (auto& c : remoteOf(SessionType::Audio)->codecs()) events += c->matching_id(Zel::CODEC_ID_TELEPHONE_EVENT);
  EXPECT_EQ(1, events);
}

TEST_F(AudioControls, VolumeBelongsToTheCall) {
  SharedPtr<AudioSessionImpl> a = audio();
  EXPECT_EQ(45, a->getVolumeLevel(nullptr));  // the group's default
  struct Case {
    unsigned level;
    bool ok;
    int after;
  } cases[] = {{100, true, 100}, {101, false, 100}, {30, true, 30}, {0, true, 0}, {4294967295u, false, 0}};
  // Levels run from 0 to 100 and a refused one keeps the last accepted level: 101 leaves 100. The
  // value 4294967295 is what -1 becomes as unsigned, and it must be refused, leaving 0.
  for (auto& c : cases) {
    SCOPED_TRACE(c.level);
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.ok, a->setVolumeLevel(c.level, &error));
    EXPECT_EQ(c.ok ? MAVO_NO_ERROR : MAVO_INVALID_INPUT_PARAMETER, error.getCode());
    EXPECT_EQ(c.after, a->getVolumeLevel(nullptr));
    // The same number must have reached the call's session manager, which shows the level isn't
    // only cached in the session.
    EXPECT_EQ(c.after, fakes::FakeLayer::the().manager->get_speaker_level());
  }
}

TEST_F(AudioControls, VadReachesTheLibrarySessionAtOnce) {
  // Has to come before audio(), because the session takes the engine's default at the moment it is
  // made.
  engine->setDefaultVadState(true, nullptr);
  SharedPtr<AudioSessionImpl> a = audio();
  bool on = false;
  ASSERT_TRUE(a->getVad(on, nullptr));
  EXPECT_TRUE(on);  // the engine's default when the session was made
  EXPECT_TRUE(a->getMediaSession()->get_vad());
  ASSERT_TRUE(a->setVad(false, nullptr));
  // No transmit has been started, so the change must go straight to the library session and not
  // wait for a start.
  EXPECT_FALSE(a->getMediaSession()->get_vad());
  ASSERT_TRUE(a->getVad(on, nullptr));
  EXPECT_FALSE(on);
}

TEST_F(AudioControls, MixMasksGoToTheDescriptorsUnchanged) {
  SharedPtr<AudioSessionImpl> a = audio();
  RefPtr<Zel::MediaSessionDescriptor> local =
      group->getLocalEndpoint()->get_session_descriptor_for_media_type("audio", "main");
  struct Case {
    unsigned in, out;
  } cases[] = {{3, 5}, {5, 3}, {0, 2}, {1, 3}, {0, 0}, {0xffffffffu, 0x80000000u}};
  // The incoming mask belongs to the local descriptor and the outgoing one to the remote. Unequal
  // pairs such as 3 and 5, then 5 and 3, would expose a swap, and the last row shows that the top
  // bit survives.
  for (auto& c : cases) {
    ASSERT_TRUE(a->setMixChannels(c.in, c.out, nullptr));
    EXPECT_EQ(c.in, local->get_mix_channels());
    EXPECT_EQ(c.out, remoteOf(SessionType::Audio)->get_mix_channels());
    // Starting at 1 makes the getter prove that it writes its outputs: in the row with two zeros,
    // untouched variables would fail the comparison.
    unsigned in = 1, out = 1;
    ASSERT_TRUE(a->getMixChannels(in, out, nullptr));
    EXPECT_EQ(c.in, in);
    EXPECT_EQ(c.out, out);
  }
}

TEST_F(AudioControls, MuteIsTheProcessMicrophoneWhileTransmitting) {
  SharedPtr<AudioSessionImpl> a = audio();
  // A second call: the microphone is one for the whole process.
  SharedPtr<SessionGroupImpl> other = SharedPtr<SessionGroupImpl>::cast_dynamic(engine->createSessionGroup(nullptr, nullptr));
  // This group is created directly from the engine, so its timers are switched off here to keep
  // periodic work out of the test.
  other->disableLocalStatsTimer();
  other->disableKeyFrameTimerForTests();
  SharedPtr<AudioSessionImpl> b = SharedPtr<AudioSessionImpl>::cast_dynamic(other->addSession(SessionType::Audio, nullptr));
  ASSERT_TRUE(b != SharedPtr<AudioSessionImpl>());
  b->addTransmitCodec(pcmu(), nullptr);
  auto mic = [] { return Zel::DeviceSelection::the().mic_muted(); };

  // Without transmit only the session's state changes; the transmit start applies it.
  ASSERT_TRUE(a->mute(nullptr));
  bool muted = false;
  ASSERT_TRUE(a->getMuteState(muted, nullptr));
  EXPECT_TRUE(muted);
  // The session already reports muted while the microphone is still open, because nothing is being
  // transmitted yet.
  EXPECT_FALSE(mic());
  ASSERT_TRUE(a->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  EXPECT_TRUE(mic());
  // The other call's session transmits unmuted: the process microphone opens for both.
  ASSERT_TRUE(b->startMediaTransmit("192.0.2.8", 40002, nullptr, nullptr));
  EXPECT_FALSE(mic());
  ASSERT_TRUE(b->getMuteState(muted, nullptr));
  EXPECT_FALSE(muted);
  ASSERT_TRUE(b->mute(nullptr));
  EXPECT_TRUE(mic());
  // The first session kept its own muted state while the second one's start opened the microphone,
  // so session state and microphone can differ.
  ASSERT_TRUE(a->getMuteState(muted, nullptr));
  EXPECT_TRUE(muted);
  // The transmit stop leaves the microphone as it is.
  ASSERT_TRUE(b->stopMediaTransmit(nullptr));
  EXPECT_TRUE(mic());
  // The first session is still transmitting, so its unmute reaches the microphone, even though the
  // mute in force was set by the other call.
  ASSERT_TRUE(a->unmute(nullptr));
  EXPECT_FALSE(mic());
  engine->destroySessionGroup(SharedPtr<SessionGroup>(other), nullptr);
}

TEST_F(AudioControls, ClosedSessionAnswersFailureValues) {
  SharedPtr<AudioSessionImpl> a = audio();
  // The local pointer keeps the object alive after the group lets it go, so the calls below reach
  // a closed session, not a destroyed one.
  ASSERT_TRUE(group->removeSession(SharedPtr<Session>(a), nullptr));
  MAVOError error(MAVO_NO_ERROR);
  // The integer getters answer -1, which is neither a valid level nor a valid payload type. The
  // calls that return bool answer false.
  EXPECT_EQ(-1, a->getVolumeLevel(&error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_EQ(-1, a->getDTMFPayloadType(&error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  bool b = false;
  unsigned in, out;
  EXPECT_FALSE(a->setVad(true, &error));
  EXPECT_FALSE(a->getVad(b, &error));
  EXPECT_FALSE(a->setMixChannels(1, 1, &error));
  EXPECT_FALSE(a->getMixChannels(in, out, &error));
  EXPECT_FALSE(a->mute(&error));
  EXPECT_FALSE(a->startDTMF(DTMF_1, &error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
}

}  // namespace
