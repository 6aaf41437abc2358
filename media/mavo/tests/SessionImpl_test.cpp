// The session model, its two directions with SRTP, FEC overhead and DSCP, as tables over a
// scripted media layer: the descriptors the sessions write are what the tests read back.
#include <cstring>

#include "media/mavo/src/main/CodecImpl.h"
#include "media/mavo/tests/GroupFixture.h"
#include "media/mavo/tests/LogCapture.h"

using namespace NUV::media::rtp;

namespace {

// Every call makes a new object, which lets the tests tell two codecs with the same payload type
// apart.
SharedPtr<Codec> pcmu(unsigned pt = 0) { return SharedPtr<Codec>(PCMUCodec::create(pt, nullptr)); }
SharedPtr<Codec> pcma() { return SharedPtr<Codec>(PCMACodec::create(nullptr)); }
SharedPtr<Codec> g722() { return SharedPtr<Codec>(G722Codec::create(nullptr)); }
SharedPtr<Codec> g729() { return SharedPtr<Codec>(G729ACodec::create(nullptr)); }
SharedPtr<Codec> h264() { return SharedPtr<Codec>(H264AVCCodec::create(96, 31, nullptr)); }

std::vector<int> payloadTypes(const std::vector<SharedPtr<Codec>>& list) {
  std::vector<int> out;
  for (auto& c : list) out.push_back(c->getPayloadType());
  return out;
}

// Reads the list the library would use, where the overload above reads the list the session keeps.
// The two may differ in order and content while a direction is stopped or running.
std::vector<int> payloadTypes(RefPtr<Zel::MediaSessionDescriptor> d) {
  std::vector<int> out;
  for (auto& c : d->codecs()) out.push_back(c->get_payload_type());
  return out;
}

std::string detailOf(MAVOError& error, MAVOErrorDetailKey key) {
  std::string text;
  error.getDetail(key, text);
  return text;
}

// Receiving writes its codecs and hold mode to the local descriptor, and transmitting writes to
// the remote one. SRTP keys are crossed: the receive key sits in the remote descriptor and the
// transmit key in the local one.
class Sessions : public GroupFixture {
 protected:
  RefPtr<Zel::MediaSessionDescriptor> localOf(const SessionType& type) {
    return group->getLocalEndpoint()->get_session_descriptor_for_media_type(type.getMediaType(), type.getLabel());
  }
};

// A new codec goes to the front, and an older one with the same payload type is dropped. Adding
// PCMU again turns 9, 8, 0 into 0, 9, 8, so the list never holds two entries for one payload type.
TEST_F(Sessions, CodecListsReplaceByPayloadTypeNewestFirst) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  struct Step {
    SharedPtr<Codec> codec;
    std::vector<int> receive;  // the list afterwards
  } steps[] = {
      {pcmu(), {0}}, {pcma(), {8, 0}}, {g722(), {9, 8, 0}}, {pcmu(), {0, 9, 8}}, {g729(), {18, 0, 9, 8}},
  };
  for (auto& s : steps) {
    ASSERT_TRUE(audio->addReceiveCodec(s.codec, nullptr));
    EXPECT_EQ(s.receive, payloadTypes(audio->getReceiveCodecList()));
  }
  // The replacing codec is the newer object.
  SharedPtr<Codec> newer = pcmu();
  audio->addReceiveCodec(newer, nullptr);
  EXPECT_TRUE(audio->getReceiveCodecList().front() == newer);
  EXPECT_EQ(4u, audio->getReceiveCodecList().size());
  // Neither direction runs: no descriptor was touched.
  EXPECT_TRUE(localOf(SessionType::Audio)->codecs().empty());
  EXPECT_TRUE(remoteOf(SessionType::Audio)->codecs().empty());
}

// The session type decides which codecs fit, and a presentation session takes video codecs. Each
// row runs in both directions, since receive and transmit must refuse with the same code and
// detail.
TEST_F(Sessions, CodecsMustSuitTheMediaType) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  SharedPtr<SessionImpl> presentation = add(SessionType::Presentation);
  struct Case {
    const char* what;
    SharedPtr<SessionImpl> session;
    SharedPtr<Codec> codec;
    const char* detail;  // null: accepted
  } cases[] = {
      {"H.264 into audio", audio, h264(), "codec is not valid for this session type"},
      {"PCMU into presentation", presentation, pcmu(), "codec is not valid for this session type"},
      {"null", audio, SharedPtr<Codec>(), "codec is NULL"},
      {"H.264 into presentation", presentation, h264(), nullptr},
      {"G.729A into audio", audio, g729(), nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool receive : {true, false}) {
      MAVOError error(MAVO_NO_ERROR);
      bool ok = receive ? c.session->addReceiveCodec(c.codec, &error) : c.session->addTransmitCodec(c.codec, &error);
      EXPECT_EQ(c.detail == nullptr, ok);
      if (c.detail) {
        EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
        EXPECT_EQ(c.detail, detailOf(error, MAVO_DETAIL_PARAMETER));
      }
    }
  }
}

// Codecs added before a start reach the descriptors with that start, later ones at once. The place
// differs by direction: a receive codec is appended, while a transmit codec goes first and so
// becomes the preferred one.
TEST_F(Sessions, CodecsAddedWhileRunningReachTheDescriptors) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addReceiveCodec(pcmu(), nullptr);
  audio->addTransmitCodec(pcmu(), nullptr);
  ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  ASSERT_TRUE(audio->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  audio->addReceiveCodec(pcma(), nullptr);
  audio->addTransmitCodec(pcma(), nullptr);
  EXPECT_EQ((std::vector<int>{0, 8}), payloadTypes(localOf(SessionType::Audio)));   // appended
  EXPECT_EQ((std::vector<int>{8, 0}), payloadTypes(remoteOf(SessionType::Audio)));  // first
  // The same payload type again replaces the running one.
  SharedPtr<Codec> again = pcmu();
  audio->addTransmitCodec(again, nullptr);
  // The running PCMU entry is removed and the new one placed in front, which turns 8, 0 into 0, 8.
  // Comparing the front entry with the new object's implementation shows that it was really
  // exchanged.
  EXPECT_EQ((std::vector<int>{0, 8}), payloadTypes(remoteOf(SessionType::Audio)));
  EXPECT_TRUE(remoteOf(SessionType::Audio)->codecs().front() ==
              SharedPtr<CodecImpl>::cast_dynamic(again)->getImpl());
}

// The address must be a plain dotted quad with four decimal parts. The port must leave room for
// RTCP one above it, so 65534 is the highest accepted. Unlike the group's own port ranges, a
// remote port may be odd, as port 1 shows.
TEST_F(Sessions, RemoteAddressAndPortChecks) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  struct Case {
    const char* address;
    unsigned port;
    MAVOErrorCode code;
  } cases[] = {
      {"10.0.0.5", 20000, MAVO_NO_ERROR},
      {"192.0.2.1", 65534, MAVO_NO_ERROR},
      {"192.0.2.1", 1, MAVO_NO_ERROR},
      {"0.0.0.0", 20000, MAVO_INVALID_IP_ADDRESS},
      {"255.255.255.255", 20000, MAVO_INVALID_IP_ADDRESS},
      {"far.example.net", 20000, MAVO_INVALID_IP_ADDRESS},
      {"10.1", 20000, MAVO_INVALID_IP_ADDRESS},         // inet_addr would take it as 10.0.0.1
      {"012.0.0.1", 20000, MAVO_INVALID_IP_ADDRESS},    // octal for inet_addr
      {"0x0a.0.0.1", 20000, MAVO_INVALID_IP_ADDRESS},   // hexadecimal for inet_addr
      {"2001:db8::1", 20000, MAVO_INVALID_IP_ADDRESS},
      {"", 20000, MAVO_INVALID_IP_ADDRESS},
      {"10.0.0.5", 0, MAVO_INVALID_PORT},
      {"10.0.0.5", 65535, MAVO_INVALID_PORT},  // its RTCP port would be 65536
      {"10.0.0.5", 70000, MAVO_INVALID_PORT},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + ":" + std::to_string(c.port));
    RefPtr<Zel::MediaSessionDescriptor> d = remoteOf(SessionType::Audio);
    // Cleared for each row, so that a refused call can be seen to have written nothing.
    d->set_rtp("", 0);
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.code == MAVO_NO_ERROR, audio->setRemoteAddress(c.address, c.port, &error));
    EXPECT_EQ(c.code, error.getCode());
    if (c.code == MAVO_NO_ERROR) {
      EXPECT_EQ(c.address, d->get_rtp_address());
      EXPECT_EQ(c.address, d->get_rtcp_address());
      EXPECT_EQ(static_cast<int>(c.port), d->get_rtp_port());
      EXPECT_EQ(static_cast<int>(c.port) + 1, d->get_rtcp_port());
      EXPECT_EQ(c.address, audio->getRemoteIP());
    } else {
      EXPECT_EQ("", d->get_rtp_address());
    }
  }
  // With no address in the descriptor the endpoint's own address answers.
  remoteOf(SessionType::Audio)->set_rtp("", 0);
  group->getRemoteEndpoint()->set_connection_address("198.51.100.9");
  EXPECT_EQ("198.51.100.9", audio->getRemoteIP());
}

// A hold mode of 0 means the direction is stopped and 3 that it runs. The two directions are kept
// in separate descriptors and are started and stopped independently.
TEST_F(Sessions, DirectionsFollowTheHoldModes) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addReceiveCodec(pcmu(), nullptr);
  audio->addTransmitCodec(pcmu(), nullptr);
  RefPtr<Zel::MediaSessionDescriptor> local = localOf(SessionType::Audio), remote = remoteOf(SessionType::Audio);
  EXPECT_EQ(0, local->get_hold_mode());
  EXPECT_EQ(0, remote->get_hold_mode());
  // Stopping a direction that never ran is harmless.
  EXPECT_TRUE(audio->stopMediaTransmit(nullptr));
  // Stopping a direction that never ran must not mark the session as having transmitted.
  EXPECT_FALSE(audio->hasTransmitted());
  ASSERT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  EXPECT_EQ(3, local->get_hold_mode());
  EXPECT_TRUE(audio->isReceiving());
  EXPECT_EQ((std::vector<int>{0}), payloadTypes(local));
  EXPECT_FALSE(remote->get_crypto_params()->is_crypto_enabled());
  ASSERT_TRUE(audio->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  EXPECT_EQ(3, remote->get_hold_mode());
  EXPECT_TRUE(audio->isTransmitting());
  EXPECT_TRUE(audio->isTransmitStarted());
  // The second round stops directions that are already stopped and must give the same results.
  // hasTransmitted stays true throughout, because it records the past and not the present state.
  for (int stop = 0; stop < 2; ++stop) {
    EXPECT_TRUE(audio->stopMediaTransmit(nullptr));
    EXPECT_EQ(0, remote->get_hold_mode());
    EXPECT_FALSE(audio->isTransmitStarted());
    EXPECT_TRUE(audio->hasTransmitted());
    EXPECT_TRUE(audio->stopMediaReceive(nullptr));
    EXPECT_EQ(0, local->get_hold_mode());
  }
  // Restarting transmit without an address uses the stored one.
  EXPECT_TRUE(audio->startMediaTransmit(nullptr, nullptr));
  EXPECT_EQ(3, remote->get_hold_mode());
}

// Codecs are checked before the address: the first transmit attempt has a valid address and still
// fails for want of a codec. Once a codec is there, the missing address becomes the reported
// error.
TEST_F(Sessions, StartsWithoutUsableCodecsOrAddressAreRefused) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(audio->startMediaReceive(nullptr, &error));
  EXPECT_EQ(MAVO_NO_CODEC_AVAILABLE, error.getCode());
  EXPECT_FALSE(audio->startMediaTransmit("192.0.2.7", 40000, nullptr, &error));
  EXPECT_EQ(MAVO_NO_CODEC_AVAILABLE, error.getCode());
  EXPECT_EQ("No codecs are available", detailOf(error, MAVO_DETAIL_FAILURE));

  // Telephone events alone carry no media, either way.
  SharedPtr<AudioSessionImpl> impl = SharedPtr<AudioSessionImpl>::cast_dynamic(SharedPtr<SessionImpl>(audio));
  // Setting the payload type puts a telephone event codec on the transmit side, which is why the
  // detail text changes from no codecs at all to none that goes with telephone events.
  ASSERT_TRUE(impl->setDTMFPayloadType(101, nullptr));
  EXPECT_FALSE(audio->startMediaTransmit("192.0.2.7", 40000, nullptr, &error));
  EXPECT_EQ("No telephone event-compatible codecs are available", detailOf(error, MAVO_DETAIL_FAILURE));
  // The receive side gets its event codec straight through the endpoint, so the descriptor is not
  // empty and the start must still be refused.
  group->getLocalEndpoint()->add_codec("audio", "main", Zel::CODEC_ID_TELEPHONE_EVENT, 101);
  EXPECT_FALSE(audio->startMediaReceive(nullptr, &error));
  EXPECT_EQ(MAVO_NO_CODEC_AVAILABLE, error.getCode());
  // A refused start leaves the direction stopped.
  EXPECT_EQ(0, localOf(SessionType::Audio)->get_hold_mode());

  audio->addTransmitCodec(pcmu(), nullptr);
  EXPECT_FALSE(audio->startMediaTransmit(nullptr, &error));
  EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
  EXPECT_EQ("setRemoteAddress has not been called", detailOf(error, MAVO_DETAIL_PARAMETER));
  // An empty address with a port is checked as an address.
  EXPECT_FALSE(audio->startMediaTransmit("", 5004, nullptr, &error));
  EXPECT_EQ(MAVO_INVALID_IP_ADDRESS, error.getCode());
  EXPECT_FALSE(audio->isTransmitStarted());
  ASSERT_TRUE(audio->setRemoteAddress("10.0.0.5", 20000, nullptr));
  EXPECT_TRUE(audio->startMediaTransmit(nullptr, &error)) << error.getString();
  EXPECT_EQ("10.0.0.5", remoteOf(SessionType::Audio)->get_rtp_address());
}

// Profiles 1 and 2 need a 16-byte key, profile 3 a 32-byte key, and all three a 14-byte salt. The
// library numbers them one lower, so 3 becomes 2. Profile 0 is accepted but leaves protection off,
// and its row follows the working profiles so that it has to switch off a protection that is on.
TEST_F(Sessions, SrtpSuitesAndLengths) {
  unsigned char key[32], salt[14];
  // Every byte differs from its neighbours and the key and salt values do not overlap, so a
  // swapped, shifted or shortened copy would fail the comparison. The key runs from 0xa0 to 0xbf
  // and the salt from 0x10 to 0x1d.
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(0xa0 + i);
  for (int i = 0; i < 14; ++i) salt[i] = static_cast<unsigned char>(0x10 + i);
  struct Case {
    int profile;
    int keyLen, saltLen;
    int libraryProfile;  // -1: protection off
    const char* detail;  // refused with this detail
  } cases[] = {
      {1, 16, 14, 0, nullptr},
      {2, 16, 14, 1, nullptr},
      {3, 32, 14, 2, nullptr},
      {0, 16, 14, -1, nullptr},  // profile 0: no SRTP whatever the key
      {3, 16, 14, -1, "Invalid crypto key and/or salt length(s)"},
      {1, 32, 14, -1, "Invalid crypto key and/or salt length(s)"},
      {2, 16, 12, -1, "Invalid crypto key and/or salt length(s)"},
      {4, 16, 14, -1, "Unsupported crypto algorithm"},
      {-1, 16, 14, -1, "Unsupported crypto algorithm"},
  };
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addReceiveCodec(pcmu(), nullptr);
  audio->addTransmitCodec(pcmu(), nullptr);
  for (auto& c : cases) {
    for (bool receive : {true, false}) {
      SCOPED_TRACE(std::string(receive ? "receive" : "transmit") + " profile " + std::to_string(c.profile) + " " +
                   std::to_string(c.keyLen) + "/" + std::to_string(c.saltLen));
      CryptoParams crypto;
      crypto.profile = static_cast<CryptoParams::CRYPTO_PROFILE>(c.profile);
      crypto.key = key;
      crypto.keyLen = c.keyLen;
      crypto.salt = salt;
      crypto.saltLen = c.saltLen;
      MAVOError error(MAVO_NO_ERROR);
      // The starts follow each other without a stop, so an accepted start on a running direction
      // also has to replace the parameters of the one before.
      bool ok = receive ? audio->startMediaReceive(&crypto, &error)
                        : audio->startMediaTransmit("192.0.2.7", 40000, &crypto, &error);
      EXPECT_EQ(c.detail == nullptr, ok);
      if (c.detail) {
        EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
        EXPECT_EQ(c.detail, detailOf(error, MAVO_DETAIL_PARAMETER));
        continue;
      }
      // The far end's key decrypts what arrives (remote descriptor); ours encrypts (local).
      RefPtr<Zel::CryptoParams> params =
          (receive ? remoteOf(SessionType::Audio) : localOf(SessionType::Audio))->get_crypto_params();
      EXPECT_EQ(c.libraryProfile != -1, params->is_crypto_enabled());
      if (c.libraryProfile == -1) continue;
      RefPtr<Zel::CryptoParam> installed = params->get_key();
      EXPECT_EQ(c.libraryProfile, installed->get_profile());
      EXPECT_EQ(c.keyLen, installed->get_key_len());
      EXPECT_EQ(0, memcmp(key, installed->get_key(), static_cast<size_t>(c.keyLen)));
      EXPECT_EQ(0, memcmp(salt, installed->get_salt(), 14));
    }
  }
  // A null pointer, and the stops, switch protection off.
  EXPECT_TRUE(audio->startMediaReceive(nullptr, nullptr));
  EXPECT_FALSE(remoteOf(SessionType::Audio)->get_crypto_params()->is_crypto_enabled());
  CryptoParams crypto{CryptoParams::AES_CM_128_HMAC_SHA1_80, key, 16, salt, 14};
  ASSERT_TRUE(audio->startMediaTransmit("192.0.2.7", 40000, &crypto, nullptr));
  ASSERT_TRUE(localOf(SessionType::Audio)->get_crypto_params()->is_crypto_enabled());
  // The session copied the key: the caller may wipe its buffers at once.
  memset(key, 0, sizeof key);
  // Would read 0 after the memset if the descriptor still pointed at the caller's buffer.
  EXPECT_EQ(0xa0, localOf(SessionType::Audio)->get_crypto_params()->get_key()->get_key()[0]);
  EXPECT_TRUE(audio->stopMediaTransmit(nullptr));
  EXPECT_FALSE(localOf(SessionType::Audio)->get_crypto_params()->is_crypto_enabled());
}

// Repeating one byte makes a leak easy to find: a hex dump of the key shows abab wherever it
// starts. Base64 turns three bytes of 0xab into q6ur, so that form is searched for as well.
TEST_F(Sessions, KeysNeverReachTheLog) {
  unsigned char key[16], salt[14];
  memset(key, 0xab, sizeof key);
  memset(salt, 0xcd, sizeof salt);
  // Capturing starts before the session is added, so creation and start are both covered.
  LogCapture log;
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addReceiveCodec(pcmu(), nullptr);
  CryptoParams crypto{CryptoParams::AES_CM_128_HMAC_SHA1_80, key, 16, salt, 14};
  ASSERT_TRUE(audio->startMediaReceive(&crypto, nullptr));
  EXPECT_FALSE(log.contains("abab"));
  EXPECT_FALSE(log.contains("ABAB"));
  EXPECT_FALSE(log.contains("cdcd"));
  EXPECT_FALSE(log.contains("q6urq6ur"));  // base64 of the key bytes
}

// For video, mode n adds the part (media rate - given overhead) / (n + 1). With 400,000 and
// 10,000, mode 4 gives 390,000 / 5 = 78,000 and a total of 88,000, and mode 1 gives 195,000 and
// 205,000. Modes 0 and -1 leave the 10,000 as it is. Audio divides by the mode itself: 64,000 / 2
// = 32,000.
TEST_F(Sessions, FecOverheadOfAudioAndTheVideoShare) {
  fakes::ScriptedResilience& mrc = *fakes::FakeLayer::the().resilience;
  SharedPtr<SessionImpl> video = transmitting(SessionType::Video, h264());
  RefPtr<Zel::MediaSessionDescriptor> d = remoteOf(SessionType::Video);
  struct Case {
    int mode;
    int overhead;
  } shares[] = {{4, 88000}, {-1, 10000}, {0, 10000}, {1, 205000}};
  for (auto& c : shares) {
    SCOPED_TRACE(c.mode);
    mrc.fecModes["video"] = c.mode;
    // Set again for each row, so that every mode starts from the same media rate whatever the
    // previous call left behind.
    d->set_media_bitrate(400000);
    {
      ScopedLock lock(group->getLock());
      video->adjustBitratesForFECOverhead(10000);
    }
    EXPECT_EQ(c.overhead, d->get_overhead_bitrate());
  }
  // Audio: the highest codec rate over the mode; nothing while not transmitting or with mode 0.
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  audio->addTransmitCodec(pcmu(), nullptr);
  mrc.fecModes["audio"] = 2;
  ScopedLock lock(group->getLock());
  EXPECT_EQ(0, audio->getFECOverhead());
  // getFECOverhead is called with the lock held, but startMediaTransmit without it. The lock is
  // taken again afterwards, so that the ScopedLock releases a lock that is really held when the
  // test ends.
  group->getLock().unlock();
  ASSERT_TRUE(audio->startMediaTransmit("192.0.2.7", 40000, nullptr, nullptr));
  group->getLock().lock();
  EXPECT_EQ(32000, audio->getFECOverhead());
  mrc.fecModes["audio"] = 0;
  EXPECT_EQ(0, audio->getFECOverhead());
  // Modes 0 and -1 must be caught before the division by the mode, and both mean no overhead.
  mrc.fecModes["audio"] = -1;
  EXPECT_EQ(0, audio->getFECOverhead());
}

// A DSCP value has six bits and sits in the upper part of the TOS byte, so 46 becomes 46 * 4 = 184
// and 64 is already too large. Both values are checked before either socket is marked: with 46 and
// 64 the valid RTP value must not be applied.
TEST_F(Sessions, DscpMarksBothSocketsOrNeither) {
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  const auto& conn = localOf(SessionType::Audio)->conn_data();
  ASSERT_EQ(2u, conn.size());
  struct Case {
    unsigned rtp, rtcp;
    const char* error;  // null: set
    int tos;
  } cases[] = {
      {46, 46, nullptr, 184},
      {46, 64, "RTCP DSCP value [64] is invalid.", -1},
      {64, 46, "RTP DSCP value [64] is invalid.", -1},
      {0, 0, nullptr, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rtp) + "/" + std::to_string(c.rtcp));
    // Emptied for each row, so that marks from an earlier row cannot hide a refused call that
    // touched a socket.
    connections->tos.clear();
    LogCapture log;
    MAVOError error(MAVO_NO_ERROR);
    EXPECT_EQ(c.error == nullptr, audio->setDSCPMarking(c.rtp, c.rtcp, &error));
    if (c.error) {
      EXPECT_EQ(MAVO_INVALID_INPUT_PARAMETER, error.getCode());
      EXPECT_TRUE(log.contains(c.error));
      EXPECT_TRUE(connections->tos.empty());
    } else {
      EXPECT_EQ(c.tos, connections->tos[conn[0].connId]);
      EXPECT_EQ(c.tos, connections->tos[conn[1].connId]);
    }
  }
}

// A caller may keep its pointer after the session was removed. The object then still answers, but
// it refuses changes, reports ports as 0 and its codec list as empty, and only the type remains
// readable as before.
TEST_F(Sessions, ClosedSessionsRefuseEverything) {
  int before = SessionImpl::numInstances;
  SharedPtr<SessionImpl> audio = add(SessionType::Audio);
  EXPECT_EQ(before + 1, SessionImpl::numInstances.load());
  // Adds a codec first, so that the empty list below shows that closing cleared it.
  audio->addTransmitCodec(pcmu(), nullptr);
  ASSERT_TRUE(group->removeSession(SharedPtr<Session>(audio), nullptr));
  MAVOError error(MAVO_NO_ERROR);
  EXPECT_FALSE(audio->addReceiveCodec(pcmu(), &error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_EQ(0, audio->getLocalRTPPort());
  EXPECT_EQ(0, audio->getLocalRTCPPort());
  EXPECT_TRUE(audio->getTransmitCodecList().empty());
  EXPECT_FALSE(audio->startMediaReceive(nullptr, &error));
  EXPECT_FALSE(audio->setRemoteAddress("10.0.0.5", 20000, &error));
  EXPECT_FALSE(audio->setDSCPMarking(46, 46, &error));
  bool muted = true;
  EXPECT_FALSE(audio->getMuteState(muted, &error));
  EXPECT_EQ(MAVO_INVALID_OBJECT, error.getCode());
  EXPECT_TRUE(audio->getType() == SessionType::Audio);
  // Closing again is reported as not found, in contrast to the invalid object error of the other
  // calls.
  EXPECT_FALSE(audio->close(&error));
  EXPECT_EQ(MAVO_NOT_FOUND, error.getCode());
  // The descriptors are gone from the endpoints.
  EXPECT_FALSE(remoteOf(SessionType::Audio));
  // The last reference goes here, and only then does the instance count return to its earlier
  // value.
  audio = SharedPtr<SessionImpl>();
  EXPECT_EQ(before, SessionImpl::numInstances.load());
}

}  // namespace
