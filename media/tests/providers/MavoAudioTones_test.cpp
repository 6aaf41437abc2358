// Local tones, DTMF digits with their feedback and mute, and conference mixing masks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/tests/providers/fakes/AudioFixture.h"
#include "media/tests/providers/fakes/FakePcmPlayer.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;
using Clock = std::chrono::steady_clock;

// Drives the audio provider against a fake player and fake audio sessions that write each engine
// call to a shared list. A test opens a line with alloc or transmitting, attaches a player with
// withPlayer if tones should sound, acts on the provider, then reads return values, the call list
// and the log. Order matters in the call list, so tests that compare it whole clear it after their
// setup. The digit duration is set through a static function and outlives a test, so each test
// that shortens it puts 200 back at its end.
class MavoAudioTonesTest : public AudioFixture {
 protected:
  void withPlayer() {
    player = std::make_shared<FakePcmPlayer>();
    provider->setPcmPlayer(player);
  }
  // An ASSERT inside a helper returns only from the helper, so a failed txStart marks the test as
  // failed but does not stop its remaining lines.
  void transmitting(int groupId, int streamId, uint32_t rfc2833 = 101) {
    alloc(groupId, streamId);
    ASSERT_TRUE(provider->txStart(groupId, streamId, "192.0.2.9", 30000,
                                  parameters(AudioPayloadType::G711ULAW64K, rfc2833), nullptr));
  }
  std::shared_ptr<FakePcmPlayer> player;
};

TEST_F(MavoAudioTonesTest, WithoutAPlayerTonesAreRefusedButDigitsStillGo) {
  // No player is attached yet, so both start and stop report failure and leave a warning instead
  // of being ignored silently.
  EXPECT_FALSE(provider->toneStart(7, 1, ToneType::INSIDE_DIAL_TONE, ToneDirection::PLAY_TONE_TO_EAR));
  EXPECT_FALSE(provider->toneStop(7, 1, ToneType::INSIDE_DIAL_TONE));
  EXPECT_TRUE(log.contains("Cannot start tone, tones == NULL", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Cannot stop tone, tones == NULL", NUVLogLevel_Warning));
  // Five keeps the blocking sendDtmf short; the last line restores 200 for the tests that rely on
  // it.
  MavoAudioProvider::setDtmfDurationForTests(5);
  transmitting(7, 1);
  EXPECT_TRUE(provider->sendDtmf(7, 1, DTMF::DTMF_5));
  EXPECT_TRUE(calls.contains("audio.startDTMF(5)"));
  // The digit itself succeeded above, so missing feedback costs two warnings, one at its start and
  // one at its stop, and not the digit.
  EXPECT_TRUE(log.contains("Could not generate DTMF feedback tone: tones is NULL", NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Could not stop DTMF feedback tone as tones is NULL", NUVLogLevel_Warning));
  MavoAudioProvider::setDtmfDurationForTests(200);
}

TEST_F(MavoAudioTonesTest, TonesPlayLocallyAtTheCallsVolume) {
  withPlayer();
  alloc(7, 1);
  provider->setVolume(7, 1, 30);
  // The unsupported direction is still accepted: the tone is played to the ear and only a warning
  // tells of the change.
  EXPECT_TRUE(provider->toneStart(7, 1, ToneType::ALERTING_TONE, ToneDirection::PLAY_TONE_TO_NET));
  EXPECT_TRUE(log.contains("Tone direction PLAY_TONE_TO_NET is unsupported, treating as PLAY_TONE_TO_EAR.",
                           NUVLogLevel_Warning));
  std::vector<std::shared_ptr<FakePcmSession>> playing = player->playing();
  ASSERT_EQ(1u, playing.size());
  EXPECT_EQ(2, playing[0]->kind);
  EXPECT_EQ("", playing[0]->device);
  // A full 800 back for 800 asked shows that the tone keeps supplying audio and has not run dry.
  EXPECT_EQ(800u, playing[0]->pull(800).size());
  // A tone for an unknown line still plays; a new tone replaces the old one; NO_TONE only stops.
  EXPECT_TRUE(provider->toneStart(7, 9, ToneType::REORDER_TONE, ToneDirection::PLAY_TONE_TO_EAR));
  EXPECT_TRUE(log.contains("getStream() returned NULL, cannot find stream for Id, 9", NUVLogLevel_Warning));
  EXPECT_EQ(1u, player->playing().size());
  // The vector was filled before the second start, so it still holds the replaced session. One
  // session playing and this one stopped means the tone was replaced, not added.
  EXPECT_FALSE(playing[0]->isPlaying());
  EXPECT_TRUE(provider->toneStart(7, 1, ToneType::NO_TONE, ToneDirection::PLAY_TONE_TO_EAR));
  EXPECT_TRUE(player->playing().empty());
  // all() also counts sessions that have ended: the alerting tone and the reorder tone make two,
  // and NO_TONE created none.
  EXPECT_EQ(2u, player->all().size());
  EXPECT_TRUE(provider->toneStart(7, 1, ToneType::HOLD_TONE, ToneDirection::PLAY_TONE_TO_EAR));
  // The type given to the stop need not match: HOLD_TONE is playing, ZIP is named, and the tone
  // still ends.
  EXPECT_TRUE(provider->toneStop(7, 1, ToneType::ZIP));
  EXPECT_TRUE(player->playing().empty());
}

TEST_F(MavoAudioTonesTest, ADigitIsSentForTwoHundredMillisecondsWithFeedbackAndMute) {
  withPlayer();
  transmitting(7, 1);
  // Drops the calls made by alloc and txStart, because the list is compared as a whole below.
  calls.clear();
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(provider->sendDtmf(7, 1, DTMF::DTMF_POUND));
  // sendDtmf returns only after the digit has lasted its time. Only the lower bound is checked, so
  // a slow machine cannot fail the test.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
  // The mute encloses the digit on both sides, so the microphone stays off from before the first
  // event until after the last. The pound key goes out as event 11.
  EXPECT_EQ((std::vector<std::string>{"audio.mute()", "audio.startDTMF(11)", "audio.stopDTMF()", "audio.unmute()"}),
            calls.lines());
  ASSERT_EQ(1u, player->all().size());
  EXPECT_FALSE(player->all()[0]->isPlaying());  // the feedback tone ended with the digit
  EXPECT_FALSE(provider->isMuted(7, 1));
}

TEST_F(MavoAudioTonesTest, DigitCases) {
  MavoAudioProvider::setDtmfDurationForTests(5);
  withPlayer();
  struct Case {
    const char* what;
    // Minus one is held here as the largest unsigned value and becomes -1 again in the cast to int
    // before setDtmfAvtPayload.
    uint32_t rfc2833;
    bool transmit;
    bool mutedBefore;
    bool result;
    // The complete engine calls in order, so an additional mute or a missing unmute fails the
    // case.
    std::vector<std::string> calls;
  } cases[] = {
      {"no telephone events negotiated", static_cast<uint32_t>(-1), true, false, true, {"audio.mute()", "audio.unmute()"}},
      {"transmit not started", 101, false, false, false,
       {"audio.mute()", "audio.startDTMF failed", "audio.unmute()"}},
      {"muted by the user", 101, true, true, true, {"audio.startDTMF(3)", "audio.stopDTMF()"}},
  };
  int call = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Call ids run 1, 2, 3 while the line is 1 each time, which works because every case releases
    // its line before the next one starts.
    alloc(++call, 1);
    if (c.transmit) provider->txStart(call, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K, c.rfc2833), nullptr);
    // The refusal is scripted in the fake session, so the failing case shows that the temporary
    // mute is undone even when the digit cannot start.
    if (!c.transmit) audio(static_cast<size_t>(call))->fail["startDTMF"] = MAVO_INCOMPATIBLE_STATE;
    // Set directly because the case without txStart never hands over parameters that carry the
    // payload type.
    provider->getStream(1)->setDtmfAvtPayload(static_cast<int>(c.rfc2833));
    // Done before the clear, so the user's own mute is not in the compared calls. With the line
    // already muted, the digit adds neither mute nor unmute.
    if (c.mutedBefore) provider->setMute(call, 1, true);
    calls.clear();
    EXPECT_EQ(c.result, provider->sendDtmf(call, 1, DTMF::DTMF_3));
    EXPECT_EQ(c.calls, calls.lines());
    // Whatever the result of the digit, the mute state afterwards is the one from before it.
    EXPECT_EQ(c.mutedBefore, provider->isMuted(call, 1));
    provider->release(call, 1);
  }
  EXPECT_TRUE(log.contains("Call to ap->startDTMF() returned an error: ", NUVLogLevel_Error));
  EXPECT_FALSE(provider->sendDtmf(50, 50, DTMF::DTMF_1));
  EXPECT_TRUE(log.contains("Cannot find stream for Id, 50, so cannot set volume for tones", NUVLogLevel_Warning));
  MavoAudioProvider::setDtmfDurationForTests(200);
}

TEST_F(MavoAudioTonesTest, AMuteSetDuringADigitStands) {
  withPlayer();
  transmitting(7, 1);
  // sendDtmf blocks for the whole digit, so it runs on its own thread. The loop below waits until
  // the digit has started, which makes setMute arrive in the middle of it.
  std::thread digit([&] { provider->sendDtmf(7, 1, DTMF::DTMF_1); });
  while (!calls.contains("audio.startDTMF(1)")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(provider->setMute(7, 1, true));  // waits for the digit, then holds
  digit.join();
  EXPECT_TRUE(provider->isMuted(7, 1));
  // The provider's state and the session's must agree; an unmute at the digit's end would leave
  // the session open while the provider reports it muted.
  EXPECT_TRUE(audio()->muted);
}

TEST_F(MavoAudioTonesTest, MixingMasksFollowTheTable) {
  struct Case {
    MixMode::Mode mode;
    MixingPartyType::Type party;
    // Bit masks of channels: 3 is 1 with 2, and 5 is 1 with 4.
    unsigned inbound, outbound;
  } cases[] = {
      {MixMode::RELAY, MixingPartyType::PARTY_REMOTE, 0, 2},
      {MixMode::RELAY, MixingPartyType::PARTY_LOCAL, 0, 5},
      {MixMode::MIX, MixingPartyType::PARTY_TXBOTH_RXNONE, 1, 3},
      {MixMode::MIX, MixingPartyType::PARTY_BOTH, 5, 3},
      {MixMode::MIX, MixingPartyType::PARTY_NONE, 9, 9},  // unchanged
  };
  alloc(1, 1);
  provider->processMixingOnAudioStart(1, MixMode::NO_MIX, MixingPartyType::PARTY_NONE, false);
  SharedPtr<FakeAudioSession> primary = audio(1);
  EXPECT_TRUE(calls.starting("audio.setMixChannels").empty());  // nothing mixed yet
  int stream = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(MixMode::toString(c.mode) + " " + MixingPartyType::toString(c.party));
    // Incremented before use, so the five cases get streams 2 to 6 and never touch the primary,
    // stream 1.
    ++stream;
    alloc(stream, stream);
    SharedPtr<FakeAudioSession> mixed = audio(static_cast<size_t>(stream));
    // No mixing rule in the table yields 9/9, so the PARTY_NONE row can tell a session left alone
    // from one reset to 0.
    mixed->setMixChannels(9, 9, nullptr);
    provider->processMixingOnAudioStart(stream, c.mode, c.party, false);
    unsigned in = 0, out = 0;
    mixed->getMixChannels(in, out, nullptr);
    EXPECT_EQ(c.inbound, in);
    EXPECT_EQ(c.outbound, out);
    // The primary stands at 3/5 after every row, whatever the mode and party of the line that
    // joined.
    primary->getMixChannels(in, out, nullptr);
    EXPECT_EQ(3u, in);
    EXPECT_EQ(5u, out);
  }
  // The mixer stops when the last mixed line leaves; stopping the primary only forgets it.
  for (int s = 2; s <= stream; ++s) provider->processMixingOnAudioStop(s, false);
  // Starting from 1 makes sure that the zeros checked below were written by getMixChannels.
  unsigned in = 1, out = 1;
  primary->getMixChannels(in, out, nullptr);
  EXPECT_EQ(0u, in);
  EXPECT_EQ(0u, out);
  EXPECT_TRUE(log.contains("Stopping MAVO mixer."));
  // With the primary forgotten, the next start fails for that reason alone, since stream 2 is
  // still allocated.
  provider->processMixingOnAudioStop(1, false);
  provider->processMixingOnAudioStart(2, MixMode::MIX, MixingPartyType::PARTY_BOTH, true);
  EXPECT_TRUE(log.contains("Can't get primary audio session", NUVLogLevel_Error));
  provider->processMixingOnAudioStart(2, MixMode::UNKNOWN, MixingPartyType::PARTY_BOTH, true);
  EXPECT_TRUE(log.contains("Mix mode is UNKNOWN", NUVLogLevel_Error));
  provider->processMixingOnAudioStart(77, MixMode::MIX, MixingPartyType::PARTY_BOTH, true);
  EXPECT_TRUE(log.contains("stream 77 is not part of an audio session", NUVLogLevel_Error));
}

TEST_F(MavoAudioTonesTest, ReleasedLinesLeaveTheMixer) {
  alloc(1, 1);
  alloc(2, 2);
  auto primary = parameters(AudioPayloadType::G711ULAW64K);
  auto mixed = parameters(AudioPayloadType::G711ULAW64K);
  mixed->setMixMode(MixMode::MIX);
  mixed->setMixingPartyType(MixingPartyType::PARTY_BOTH);
  // Here mixing is driven through rxStart. The line without a mix mode starts first and becomes
  // the primary; the second line then joins it.
  provider->rxStart(1, 1, primary, nullptr);
  provider->rxStart(2, 2, mixed, nullptr);
  unsigned in = 0, out = 0;
  audio(1)->getMixChannels(in, out, nullptr);
  EXPECT_EQ(3u, in);
  // Released without a stop: the primary returns to 0/0 all the same.
  provider->release(2, 2);
  audio(1)->getMixChannels(in, out, nullptr);
  EXPECT_EQ(0u, in);
  EXPECT_EQ(0u, out);
}

}  // namespace
