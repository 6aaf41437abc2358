// The audio termination: allocation and its events, receive and transmit with codec choice and
// SRTP, telephone events, DSCP, stops, release, codecs and the call's bandwidths.
#include <gtest/gtest.h>

#include "media/src/media/contract/EncryptionParametersImpl.h"
#include "media/src/media/providers/MavoStreamGroup.h"
#include "media/tests/providers/fakes/AudioFixture.h"

namespace {

using namespace nuv::ecc;
using namespace fakes;

// Needs nothing beyond AudioFixture; the class exists to give these tests a suite name of their
// own.
class MavoAudioTerminationTest : public AudioFixture {};

// alloc returns the local port. It takes a group of two connections from the range, makes the
// call's session group, adds the audio session on the first port, and then reports transmit before
// receive.
TEST_F(MavoAudioTerminationTest, AllocOpensTwoPortsAndReportsBothDirections) {
  EXPECT_EQ(20000, alloc(7, 1));
  EXPECT_EQ((std::vector<std::string>{"tx 7/1 MediaState::ALLOCATED MediaError::NONE",
                                      "rx 7/1 MediaState::ALLOCATED MediaError::NONE"}),
            events.events());
  EXPECT_TRUE(calls.contains("factory.configure(127.0.0.1, 0)"));
  EXPECT_TRUE(calls.contains("factory.createConnectionGroup(2, 20000, 20999)"));
  EXPECT_TRUE(calls.contains("group1.addSession(audio/main, 20000)"));
  int port = 0;
  EXPECT_TRUE(provider->getPort(7, 1, port));
  EXPECT_EQ(20000, port);
  // The call exists but stream 2 does not, so the lookup fails instead of falling back to the
  // call's only stream.
  EXPECT_FALSE(provider->getPort(7, 2, port));
}

// Whichever step of alloc fails, both directions are reported, transmit first, because neither can
// be used. The code tells the steps apart: a connection group that cannot be made is
// INTERNAL_ERROR, while a session group or session that cannot be made is ALLOCATION_FAILURE.
TEST_F(MavoAudioTerminationTest, AllocFailuresReportTransmitThenReceive) {
  struct Case {
    const char* what;
    // Sets up the failure through the fixture's fakes. The end of the loop body undoes all three
    // kinds, so that one case cannot cause the failure of the next.
    std::function<void(AudioFixture&)> script;
    const char* text;
    const char* code;
  } cases[] = {
      {"one connection only", [](AudioFixture& f) { f.factory->connectionsPerGroup = 1; },
       "Failed to create ConnectionGroup", "MediaError::INTERNAL_ERROR"},
      {"no ports", [](AudioFixture& f) { f.factory->refuse = true; }, "Failed to create ConnectionGroup",
       "MediaError::INTERNAL_ERROR"},
      {"no session group", [](AudioFixture& f) { f.engine->fail["createSessionGroup"] = MAVO_NO_MEMORY; },
       "Failed to create StreamGroup", "MediaError::ALLOCATION_FAILURE"},
  };
  int stream = 10;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.script(*this);
    events.clear();
    int port = -1;
    // The id is raised before use, so the cases run as streams 11, 12 and 13 and their events
    // cannot be confused.
    EXPECT_FALSE(provider->alloc(9, ++stream, 20000, 20999, "", 0, port));
    const std::string suffix = std::string(" MediaState::ERRORSTATE ") + c.code;
    EXPECT_EQ((std::vector<std::string>{"tx 9/" + std::to_string(stream) + suffix,
                                        "rx 9/" + std::to_string(stream) + suffix}),
              events.events());
    EXPECT_TRUE(log.contains(c.text, NUVLogLevel_Error));
    factory->connectionsPerGroup = 2;
    factory->refuse = false;
    engine->fail.clear();
  }
  // A session the group refuses; the group made for it goes with the failure.
  ASSERT_TRUE(adapter->getEngine() != SharedPtr<Engine>());
  events.clear();
  // Making call 9's group beforehand, and holding on to it, gives the test a group whose
  // addSession can be scripted. alloc then finds this group for the call and fails one step later
  // than in the cases above.
  std::shared_ptr<MavoStreamGroup> held = adapter->createStreamGroup(9);
  group(1)->fail["addSession"] = MAVO_SESSION_EXISTS;
  int port = -1;
  EXPECT_FALSE(provider->alloc(9, 20, 20000, 20999, "", 0, port));
  EXPECT_EQ((std::vector<std::string>{"tx 9/20 MediaState::ERRORSTATE MediaError::ALLOCATION_FAILURE",
                                      "rx 9/20 MediaState::ERRORSTATE MediaError::ALLOCATION_FAILURE"}),
            events.events());
  EXPECT_TRUE(log.contains("Failed to create MAVO AudioSession"));
}

// Runs one parameter object through both directions and checks which codec reaches the session,
// under which payload number, and what transmit limit the stream then has.
TEST_F(MavoAudioTerminationTest, CodecChoiceOnReceiveAndTransmit) {
  struct Case {
    AudioPayloadType::PayloadType type;
    // 0 means that no number was agreed, and the codec's static RTP number is used: 0 for PCMU, 8
    // for PCMA, 9 for G.722 and 18 for G.729A. A nonzero value replaces it, so PCMU with 96
    // becomes PCMU/96.
    uint32_t dynamic;
    const char* codec;  // null: the start fails
    // Follows the payload type rather than the codec: the 56K and 64K types of A-law both run as
    // PCMA/8 but give 56 and 64. It stays 0 when the start fails.
    int maxTx;          // the stream's maximum transmit rate afterwards
  } cases[] = {
      {AudioPayloadType::G711ULAW64K, 0, "PCMU/0", 64},   {AudioPayloadType::G711ALAW56K, 0, "PCMA/8", 56},
      {AudioPayloadType::G711ALAW64K, 0, "PCMA/8", 64},   {AudioPayloadType::G722_64K, 0, "G.722/9", 64},
      {AudioPayloadType::G722_48K, 0, "G.722/9", 48},     {AudioPayloadType::G729ANNEXA, 0, "G.729A/18", 8},
      {AudioPayloadType::G711ULAW64K, 96, "PCMU/96", 64}, {AudioPayloadType::ILBC20, 0, nullptr, 0},
      {AudioPayloadType::G729, 0, nullptr, 0},
  };
  int stream = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(AudioPayloadType::toString(c.type));
    alloc(++stream, 1);
    // Each alloc makes one session, so the session of the nth case is audio(n).
    SharedPtr<FakeAudioSession> session = audio(static_cast<size_t>(stream));
    ASSERT_TRUE(session != SharedPtr<FakeAudioSession>());
    auto p = parameters(c.type);
    p->setPayloadType(c.dynamic);
    events.clear();
    EXPECT_EQ(c.codec != nullptr, provider->rxStart(stream, 1, p, nullptr));
    EXPECT_EQ(c.codec != nullptr, provider->txStart(stream, 1, "192.0.2.9", 30000, p, nullptr));
    if (c.codec) {
      // at() throws on an empty list, so a codec that was never added fails the test instead of
      // reading past the end.
      EXPECT_EQ(std::string(c.codec), FakeAudioSession::describe(session->getReceiveCodecList().at(0)));
      EXPECT_EQ(std::string(c.codec), FakeAudioSession::describe(session->getTransmitCodecList().at(0)));
      EXPECT_EQ((std::vector<std::string>{"rx " + std::to_string(stream) + "/1 MediaState::STARTED MediaError::NONE",
                                          "tx " + std::to_string(stream) + "/1 MediaState::STARTED MediaError::NONE"}),
                events.events());
    } else {
      // Nothing the far end did not agree to is sent: both starts fail before any codec.
      EXPECT_TRUE(session->getTransmitCodecList().empty());
      EXPECT_FALSE(session->transmitting);
      EXPECT_EQ((std::vector<std::string>{
                    "rx " + std::to_string(stream) + "/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                    "tx " + std::to_string(stream) + "/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}),
                events.events());
    }
    EXPECT_EQ(c.maxTx, provider->getStream(1)->getMaxTxBitrate());
    // Every case uses stream id 1 under a new call, and getStream goes by the stream id alone. The
    // old stream has to be gone before the next case allocates.
    provider->release(stream, 1);
  }
}

// Each direction has its own parameters, and they must reach the session's matching side unmixed.
// The crypto suite picks the profile: suite 1 gives profile 1, and leaving the suite out gives
// profile 2.
TEST_F(MavoAudioTerminationTest, SrtpProfilesAndKeysReachTheSession) {
  alloc(7, 1);
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint8_t salt[14] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  auto rx = std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, key, 16, salt, 14, 1);
  // Key and salt change places for transmit, so the two directions carry different material, and
  // the suite argument is left out to exercise the default.
  auto tx = std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, salt, 14, key, 16);
  ASSERT_TRUE(provider->rxStart(7, 1, parameters(AudioPayloadType::G711ULAW64K), rx));
  ASSERT_TRUE(provider->txStart(7, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K), tx));
  SharedPtr<FakeAudioSession> session = audio();
  EXPECT_EQ(1, session->rxCrypto.profile);
  EXPECT_EQ(std::vector<unsigned char>(key, key + 16), session->rxCrypto.key);
  EXPECT_EQ(std::vector<unsigned char>(salt, salt + 14), session->rxCrypto.salt);
  EXPECT_EQ(2, session->txCrypto.profile);  // no suite named: the 80-bit tag
  // A suite the engine does not know fails the start rather than send in the clear.
  auto unknown = std::make_shared<EncryptionParametersImpl>(Encryption::AES_128_COUNTER, key, 16, salt, 14, 7);
  events.clear();
  // The session already received with valid crypto, yet the restart fails. Only the receive side
  // is reported, since transmit was not touched.
  EXPECT_FALSE(provider->rxStart(7, 1, parameters(AudioPayloadType::G711ULAW64K), unknown));
  EXPECT_EQ((std::vector<std::string>{"rx 7/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}), events.events());
  EXPECT_TRUE(log.contains("Unsupported SRTP crypto suite 7", NUVLogLevel_Error));
  // Plain RTP: no parameters at all.
  provider->rxStart(7, 1, parameters(AudioPayloadType::G711ULAW64K), nullptr);
  // -1 is the state without encryption. The profile from the first start must not stay on the
  // session, or plain packets would be handled as encrypted ones.
  EXPECT_EQ(-1, session->rxCrypto.profile);
}

// The engine's error codes are translated before they reach observers. Some have a direct
// counterpart, such as MAVO_INVALID_PORT; MAVO_INCOMPATIBLE_STATE has none here and arrives as
// INTERNAL_ERROR.
TEST_F(MavoAudioTerminationTest, EngineRefusalsCarryTheirConvertedCodes) {
  struct Case {
    const char* operation;
    MAVOErrorCode code;
    // Chooses which start the loop calls and which prefix the event must have, as a refusal is
    // reported for its own direction only.
    bool tx;
    const char* text;
    const char* event;
  } cases[] = {
      {"addReceiveCodec", MAVO_NO_MEMORY, false, "Failed to add receive codec to MAVO audio media session - ",
       "MediaError::ALLOCATION_FAILURE"},
      {"startMediaReceive", MAVO_INVALID_PORT, false, "Failed to start media receive on MAVO audio media session - ",
       "MediaError::INVALID_PORT"},
      {"addTransmitCodec", MAVO_INCOMPATIBLE_STATE, true,
       "Failed to add PCMU transmit codec to MAVO audio media session - ", "MediaError::INTERNAL_ERROR"},
      {"startMediaTransmit", MAVO_INVALID_IP_ADDRESS, true, "Failed start media transmit on MAVO audio media session - ",
       "MediaError::INVALID_IP_ADDRESS"},
  };
  // One alloc serves all cases: a failed start leaves the stream in place and ready for another
  // attempt.
  alloc(7, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Replaces the whole map, so the previous case's failure no longer applies and the start gets
    // as far as the operation under test.
    audio()->fail = {{c.operation, c.code}};
    events.clear();
    const bool ok = c.tx ? provider->txStart(7, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K), nullptr)
                         : provider->rxStart(7, 1, parameters(AudioPayloadType::G711ULAW64K), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ((std::vector<std::string>{std::string(c.tx ? "tx" : "rx") + " 7/1 MediaState::ERRORSTATE " + c.event}),
              events.events());
    EXPECT_TRUE(log.contains(c.text, NUVLogLevel_Error));
  }
  // G.722.1 is refused by this engine: the codec error's code.
  audio()->fail.clear();
  events.clear();
  // No failure is scripted any more. The start ends while the codec is being created, before the
  // session is asked to add one, which is why the log text differs from the addReceiveCodec case.
  EXPECT_FALSE(provider->rxStart(7, 1, parameters(AudioPayloadType::G7221_32K), nullptr));
  EXPECT_TRUE(log.contains("Failed to create audio rx codec - ", NUVLogLevel_Error));
  EXPECT_EQ((std::vector<std::string>{"rx 7/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}), events.events());
}

// The telephone event payload type is settled before media starts, so a bad value stops the start
// while nothing has been sent yet.
TEST_F(MavoAudioTerminationTest, TelephoneEventsAndMarking) {
  struct Case {
    // Unsigned, so -1 has to be cast and stands for no telephone events: the engine is not given a
    // type, but transmission starts. RTP payload types have seven bits, 0 to 127, which makes 128
    // the first invalid value.
    uint32_t rfc2833;
    bool transmits;
    const char* dtmfCall;  // null: none
  } cases[] = {{101, true, "audio.setDTMFPayloadType(101)"},
               {static_cast<uint32_t>(-1), true, nullptr},
               {128, false, nullptr}};
  int call = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rfc2833));
    alloc(++call, 1);
    calls.clear();
    events.clear();
    EXPECT_EQ(c.transmits, provider->txStart(call, 1, "192.0.2.9", 30000,
                                             parameters(AudioPayloadType::G711ULAW64K, c.rfc2833), nullptr));
    SharedPtr<FakeAudioSession> session = audio(static_cast<size_t>(call));
    EXPECT_EQ(c.transmits, session->transmitting);
    EXPECT_EQ(c.dtmfCall ? std::vector<std::string>{c.dtmfCall} : std::vector<std::string>{},
              calls.starting("audio.setDTMFPayloadType"));
    if (c.transmits) {
      // TOS 184 is DSCP 46 on both sockets.
      EXPECT_TRUE(calls.contains("audio.setDSCPMarking(46, 46)"));
      // Cast back to int, the value for no telephone events reads as -1 again, so the stream
      // reports 101 or -1.
      EXPECT_EQ(static_cast<int>(c.rfc2833), provider->getStream(1)->getDtmfAvtPayload());
    } else {
      EXPECT_EQ((std::vector<std::string>{"tx " + std::to_string(call) + "/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}),
                events.events());
      EXPECT_TRUE(log.contains("Invalid value for rfc2833PayloadType = 128", NUVLogLevel_Error));
      // The refused value is caught before the engine is told to transmit; an error event alone
      // would not prove that.
      EXPECT_TRUE(calls.starting("audio.startMediaTransmit").empty());
    }
    // Frees stream id 1, which the next case uses under another call number.
    provider->release(call, 1);
  }
}

// Voice activity detection and packet marking are extras: the call works without them, so a
// refusal is logged and the start carries on to success.
TEST_F(MavoAudioTerminationTest, VadAndMarkingFailuresDoNotStopTheStart) {
  alloc(7, 1);
  audio()->fail = {{"setVad", MAVO_INTERNAL_ERROR}, {"setDSCPMarking", MAVO_INVALID_INPUT_PARAMETER}};
  EXPECT_TRUE(provider->txStart(7, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K), nullptr));
  EXPECT_TRUE(log.contains("Can not setVad(0) ", NUVLogLevel_Error));
  EXPECT_TRUE(log.contains("Can not setDSCPMarking(46) ", NUVLogLevel_Error));
  auto unmarked = parameters(AudioPayloadType::G711ULAW64K);
  // With marking switched off the engine must not be called at all, not even with a marking of 0.
  // The start below is made on a stream that is already transmitting and succeeds again.
  unmarked->setDscpEnabled(false);
  audio()->fail.clear();
  calls.clear();
  EXPECT_TRUE(provider->txStart(7, 1, "192.0.2.9", 30000, unmarked, nullptr));
  EXPECT_TRUE(calls.starting("audio.setDSCPMarking").empty());
}

// Follows one line through stop, address changes and release, with attention to what is reported
// when there is nothing to act on.
TEST_F(MavoAudioTerminationTest, StopsAddressesAndRelease) {
  alloc(7, 1);
  provider->rxStart(7, 1, parameters(AudioPayloadType::G711ULAW64K), nullptr);
  provider->txStart(7, 1, "192.0.2.9", 30000, parameters(AudioPayloadType::G711ULAW64K), nullptr);
  events.clear();
  EXPECT_TRUE(provider->txStop(7, 1));
  // Makes the engine refuse the stop. The receive side then ends in ERRORSTATE rather than
  // STOPPED, since it may still be running.
  audio()->fail = {{"stopMediaReceive", MAVO_INVALID_OBJECT}};
  EXPECT_FALSE(provider->rxStop(7, 1));
  EXPECT_FALSE(provider->rxStop(7, 2));
  // Stopping a stream that does not exist is an error with an event of its own, unlike releasing
  // one, which succeeds further down.
  EXPECT_FALSE(provider->txStop(7, 2));
  EXPECT_EQ((std::vector<std::string>{"tx 7/1 MediaState::STOPPED MediaError::NONE",
                                      "rx 7/1 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "rx 7/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR",
                                      "tx 7/2 MediaState::ERRORSTATE MediaError::INTERNAL_ERROR"}),
            events.events());
  EXPECT_TRUE(log.contains("cannot find stream 2, cannot close audio tx"));
  calls.clear();
  EXPECT_TRUE(provider->setTxAddress(99, 1, "", 4000));
  // Port 0 gives nothing to send to. The call answers true without reaching the session, so true
  // does not prove that an address was set.
  EXPECT_TRUE(provider->setTxAddress(99, 1, "192.0.2.1", 0));
  EXPECT_TRUE(calls.lines().empty());
  // Call 99 does not exist; the address still reaches the session, because the stream id alone
  // finds the line.
  EXPECT_TRUE(provider->setTxAddress(99, 1, "192.0.2.1", 4000));
  EXPECT_TRUE(calls.contains("audio.setRemoteAddress(192.0.2.1:4000)"));
  EXPECT_FALSE(provider->setTxAddress(7, 5, "192.0.2.1", 4000));
  events.clear();
  // The scripted stop failure has to go before the release, which stops the session as part of its
  // clean-up.
  audio()->fail.clear();
  EXPECT_TRUE(provider->release(7, 1));
  // Releasing twice is allowed. The second call finds no stream and logs that, but still answers
  // true and reports NONE for both directions, hence four events for two calls.
  EXPECT_TRUE(provider->release(7, 1));
  EXPECT_TRUE(log.contains("cannot find stream 1", NUVLogLevel_Error));
  EXPECT_EQ((std::vector<std::string>{"tx 7/1 MediaState::NONE MediaError::NONE", "rx 7/1 MediaState::NONE MediaError::NONE",
                                      "tx 7/1 MediaState::NONE MediaError::NONE",
                                      "rx 7/1 MediaState::NONE MediaError::NONE"}),
            events.events());
  // The line's session stopped and left the group when its stream went.
  EXPECT_TRUE(calls.contains("group1.removeSession(audio/main)"));
  // The call's group lasts only while something holds it. Once its last stream is gone, the
  // adapter no longer finds one for call 7.
  EXPECT_FALSE(adapter->getStreamGroup(7));
}

TEST_F(MavoAudioTerminationTest, CodecsTheEngineCannotRunAreNotOffered) {
  // G.722.1 has no encoder on this platform.
  EXPECT_EQ((std::vector<MediaCodec::MediaCodecType>{MediaCodec::G711, MediaCodec::G729A}), provider->getCodecList());
  EXPECT_FALSE(provider->isRemoteEndPointMavoBased(7));
}

// The limits reach the group as given, -1 included: 64 goes in and 64 comes out, with no scaling
// on the way. The starting bandwidths are reported to observers instead.
TEST_F(MavoAudioTerminationTest, CallBandwidthsGoToTheGroupInBps) {
  alloc(7, 1);
  calls.clear();
  provider->setTxMaxBandwidth(7, -1);
  provider->setTxMaxBandwidth(7, 64);
  provider->setRxMaxBandwidth(7, 128);
  provider->setTxMaxBandwidth(8, 64);  // no such call: nothing, no message
  EXPECT_EQ((std::vector<std::string>{"group1.setMaxMediaBandwidth(-1)", "group1.setMaxMediaBandwidth(64)",
                                      "group1.setMaxMediaReceiveBandwidth(128)"}),
            calls.starting("group1.set"));
  EXPECT_TRUE(provider->setStartingTxBandwidth(7, 300));
  EXPECT_TRUE(provider->setStartingRxBandwidth(7, 400));
  EXPECT_TRUE(provider->setFastNetworkAdaptationPolicy(7, true, -1));
  const std::vector<std::string> seen = events.events();
  // Guards the subtraction below: with fewer than three events, end() - 3 would point before the
  // start of the list. Just the last three are compared because alloc has already put events of
  // its own there.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ((std::vector<std::string>{"txbw 7 300 1", "rxbw 7 400", "txbw 7 128 1"}),
            std::vector<std::string>(seen.end() - 3, seen.end()));
  // Unlike the maximum setters, the starting bandwidths and the adaptation policy need an existing
  // call: without a group they answer false.
  EXPECT_FALSE(provider->setStartingTxBandwidth(8, 300));
  EXPECT_TRUE(log.contains("Unable to get MavoStreamGroup for groupid 8", NUVLogLevel_Error));
  EXPECT_FALSE(provider->setStartingRxBandwidth(8, 300));
  EXPECT_TRUE(log.contains("Unable to get MavoStreamGroup for session", NUVLogLevel_Error));
  EXPECT_FALSE(provider->setFastNetworkAdaptationPolicy(8, true, 300));
  provider->setPortRange(21001, 21900);
  EXPECT_TRUE(calls.contains("engine.setPortRange(0, 21001, 21900)"));
  EXPECT_TRUE(log.contains("Can not setPortRange ", NUVLogLevel_Error));
}

// The provider attaches itself to a group only when it makes the group. One that it merely finds
// already in place belongs to someone else, and its bitrate changes are left to them.
TEST_F(MavoAudioTerminationTest, OnlyTheProviderThatMadeTheGroupHearsItsBandwidths) {
  // Made through the adapter before alloc and held for the whole test, so the provider finds this
  // group for call 7 and does not make one.
  std::shared_ptr<MavoStreamGroup> madeElsewhere = adapter->createStreamGroup(7);
  alloc(7, 1);
  events.clear();
  group()->raiseBitrateChange(BITRATE_CHANGE_SEND_INCREASED, 100, 200);
  EXPECT_TRUE(events.events().empty());
  alloc(8, 1);
  // Call 8's group was made inside alloc, so its change does arrive, carrying the new rate of 200
  // and not the old 100.
  group(2)->raiseBitrateChange(BITRATE_CHANGE_SEND_INCREASED, 100, 200);
  EXPECT_EQ((std::vector<std::string>{"tx 8/1 MediaState::ALLOCATED MediaError::NONE",
                                      "rx 8/1 MediaState::ALLOCATED MediaError::NONE", "txbw 8 200 2"}),
            events.events());
  // A group that outlives the provider no longer calls it.
  std::shared_ptr<MavoStreamGroup> kept = adapter->getStreamGroup(8);
  provider->removeMediaTerminationObserver(&events);
  provider.reset();
  // No check follows because none is possible on the destroyed provider. The point is that the
  // group no longer calls it; such a call would be undefined behaviour.
  group(2)->raiseBitrateChange(BITRATE_CHANGE_SEND_INCREASED, 100, 300);
}

// A call that already has a live stream does not get a second stream object. The new id is tied to
// the existing one, which moves to a new session on new ports.
TEST_F(MavoAudioTerminationTest, ASecondAllocReusesTheLiveStreamOnNewPorts) {
  EXPECT_EQ(20000, alloc(7, 1));
  std::shared_ptr<MavoAudioStream> first = provider->getStream(1);
  // The first alloc took two connections starting at 20000, so the next pair starts at 20002.
  EXPECT_EQ(20002, alloc(7, 2));
  EXPECT_EQ(first, provider->getStream(2));
  EXPECT_EQ(first, provider->getStream(1));
  // One group but two sessions: the session is replaced while the stream object and the group
  // stay, which is what lets settings carry over.
  EXPECT_EQ(2, group()->sessionsMade);
}

}  // namespace
