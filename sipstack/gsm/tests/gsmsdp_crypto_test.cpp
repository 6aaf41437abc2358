// SRTP over SDES: the suite and line chosen in an offer, the checks of an answer (one line, its
// tag, suite, SRTCP flag and session parameters, also on an inactive line), key and salt
// sizes, fallback to RTP/AVP, transmit and receive key changes, the key cache, and keys that
// never reach the log.

#include <cstring>
#include <string>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/gsm/gsmsdp_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

// Feeds offers and answers with a=crypto lines through the negotiation and compares keys as raw
// bytes: the inline text is decoded, key and salt of the stored key are joined, and the two
// strings must match. The fixture sets security level 2, so the local offer carries crypto unless
// a test lowers the level. Offers are tested on incoming calls, answers by a table run against the
// local offer, and key sizes on an SDP built by hand. The later tests follow one audio entry
// through several re-offers and check the key cache by its byte count.
constexpr const char* kPeerKey = "4CvVg5CSaOVHxSeOX/qXSVKSmM4Vaq3bbdXmJ7yB";
// A second key of the same form, 40 base64 characters for 30 bytes, which stands for a peer that
// changes its key or sends a second line.
constexpr const char* kOtherPeerKey = "T0ZBk7Epg8A2S+gFPRY8NJM+0grtDmCMijhfVmB2";

std::string decode(const std::string& text) {
  unsigned char out[64];
  // Goes in as the room in the buffer and comes back as the number of bytes decoded.
  int length = sizeof(out);
  if (base64_decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), out, &length) !=
      BASE64_SUCCESS) {
    // Text that cannot be decoded gives an empty string, which will not match a real 30-byte key,
    // so the comparison fails visibly.
    return {};
  }
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length));
}

// Joins key and salt in the order in which SDES writes them after "inline:", so the result
// compares directly with decode(). The stored lengths are used, not the array sizes, so a key with
// a wrong length shows up as a difference.
std::string key_bytes(const vcm_crypto_key_t& key) {
  return std::string(reinterpret_cast<const char*>(key.key), key.key_len) +
         std::string(reinterpret_cast<const char*>(key.salt), key.salt_len);
}

/// The inline key of the first a=crypto of the text.
std::string inline_key(const std::string& sdp) {
  const size_t at = sdp.find("inline:");
  if (at == std::string::npos) return {};
  // The 7 is the length of "inline:". The key ends at a space before session parameters, at the |
  // before a lifetime or MKI, or at the end of the line; if none follows, the rest of the text is
  // taken.
  return sdp.substr(at + 7, sdp.find_first_of(" |\r", at + 7) - at - 7);
}

std::string crypto_line(int tag, const char* suite, const char* key, const char* params = "") {
  // The space is added only when parameters follow: "WSH=64" gives "... inline:KEY WSH=64", while
  // none leaves the line ending at the key.
  return "a=crypto:" + std::to_string(tag) + " " + suite + " inline:" + key + (params[0] ? " " : "") + params;
}

class Crypto : public GsmMediaTest {
 protected:
  void SetUp() override {
    GsmMediaTest::SetUp();
    set_security_level(2);
  }

  /// An incoming call that took an RTP/SAVP offer with the peer's key; its audio entry.
  fsmdef_media_t* savp_call(TestCall& call, const char* address = "127.0.0.1", const char* key = kPeerKey,
                            const char* direction = "a=sendrecv", bool initial = true) {
    const std::string line = crypto_line(1, "AES_CM_128_HMAC_SHA1_32", key);
    const int cause = offer(call, remote_sdp({"m=audio 49170 RTP/SAVP 0", line.c_str(), direction}, address), initial);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(cause, CC_CAUSE_OK);
    return gsmsdp_find_audio_media(call.dcb);
  }
};

TEST_F(Crypto, WithBothSuitesOfferedTheThirtyTwoBitLineIsChosen) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  const std::string offered = fixture("offer_savp_both_suites.sdp");
  ASSERT_EQ(offer(call, offered), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_TRUE(level_has(sdp, 1, "RTP/SAVP 0 101")) << sdp;
  EXPECT_TRUE(level_has(sdp, 1, "a=crypto:2 AES_CM_128_HMAC_SHA1_32 inline:")) << sdp;
  const fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
  // The answer repeats the tag of the line it took, so choosing the second line shows as tag 2
  // here and in the SDP.
  EXPECT_EQ(audio->negotiated_crypto.tag, 2);
  EXPECT_EQ(audio->negotiated_crypto.algorithm, VCM_AES_CM_128_HMAC_SHA1_32);
  // Each side sends with the key it wrote in its own SDP. The peer's inline key therefore becomes
  // rx_key, and the one in our answer has to be tx_key.
  const std::string peer = decode("mC3gcOGOHs7gYAc+0NIk2XaXy6A3ULYqSHPz3Tgf");
  EXPECT_EQ(key_bytes(audio->negotiated_crypto.rx_key), peer);
  const std::string ours = decode(inline_key(sdp));
  // 16 bytes of key and 14 of salt.
  EXPECT_EQ(ours.size(), 30u);
  EXPECT_EQ(key_bytes(audio->negotiated_crypto.tx_key), ours);
  EXPECT_NE(ours, peer);
}

// The 32-bit suite is a preference, not a condition: when the offer lacks it, the 80-bit line is
// taken with its own tag and suite.
TEST_F(Crypto, EightyBitOnlyOfferIsAnsweredWithEightyBits) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, fixture("offer_savp.sdp")), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_TRUE(level_has(sdp, 1, "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:")) << sdp;
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->negotiated_crypto.algorithm, VCM_AES_CM_128_HMAC_SHA1_80);
}

// Security level 2 is still set, so it is the transport of the m= line that decides here, not the
// presence of a=crypto.
TEST_F(Crypto, CryptoInAnRtpAvpOfferIsIgnored) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  ASSERT_EQ(offer(call, fixture("offer_avp_with_crypto.sdp")), CC_CAUSE_OK);
  const std::string sdp = local_sdp(call);
  EXPECT_TRUE(level_has(sdp, 1, "RTP/AVP 0 101")) << sdp;
  EXPECT_EQ(sdp.find("a=crypto"), std::string::npos) << sdp;
  EXPECT_EQ(gsmsdp_find_audio_media(call.dcb)->transport, SDP_TRANSPORT_RTPAVP);
}

TEST_F(Crypto, WithoutSecurityAnSrtpOfferFallsBackOrIsRefused) {
  set_security_level(0);
  {
    // With fallback allowed on the line, the RTP/SAVP offer is answered as plain RTP/AVP and the
    // call goes on.
    set_srtp_fallback(1, true);
    TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
    ASSERT_EQ(offer(call, fixture("offer_savp.sdp")), CC_CAUSE_OK);
    EXPECT_TRUE(level_has(local_sdp(call), 1, "RTP/AVP 0 101")) << local_sdp(call);
  }
  set_srtp_fallback(1, false);
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  EXPECT_EQ(offer(call, fixture("offer_savp.sdp")), CC_CAUSE_NO_MEDIA);
  // The refused line gets port 0 but keeps the transport of the offer, and the caller sees
  // CC_CAUSE_NO_MEDIA.
  EXPECT_NE(local_sdp(call).find("m=audio 0 RTP/SAVP 0\r\n"), std::string::npos) << local_sdp(call);
}

struct AnswerCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string lines;  // crypto and direction lines of the answer's audio line
  int cause;
};

class CryptoAnswer : public Crypto, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CryptoAnswer, AnswerIsCheckedAgainstTheOffer) {
  const AnswerCase& c = GetParam();
  TestCall call = new_call();
  ASSERT_EQ(gsmsdp_create_local_sdp(call.dcb), CC_CAUSE_OK);
  // Fixes what the table is measured against: our offer has tag 1 and the 32-bit suite. If that
  // default changed, the expected causes below would no longer hold.
  ASSERT_TRUE(level_has(local_sdp(call), 1, "a=crypto:1 AES_CM_128_HMAC_SHA1_32 inline:")) << local_sdp(call);
  // The case's lines are appended as raw text behind the m= line, so they belong to the audio
  // level.
  const std::string text = remote_sdp({"m=audio 49170 RTP/SAVP 0"}) + c.lines;
  EXPECT_EQ(answer(call, text), c.cause);
  if (c.cause == CC_CAUSE_OK) {
    const fsmdef_media_t* audio = gsmsdp_find_audio_media(call.dcb);
    EXPECT_EQ(audio->transport, SDP_TRANSPORT_RTPSAVP);
    EXPECT_EQ(key_bytes(audio->negotiated_crypto.rx_key), decode(kPeerKey));
    // Once the answer is accepted, the tag that the offer had kept in local_crypto is back at
    // GSMSDP_NO_TAG.
    EXPECT_EQ(audio->local_crypto.tag, GSMSDP_NO_TAG);
  }
}

// Ends each part with CRLF, as SDP requires, so the result can be appended to a session text as it
// is.
std::string lines(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part + "\r\n";
  return text;
}

// Most refused cases differ from "Agreed" in one point, so the cause can be traced to it.
// "TwoLines" begins with the very line that "Agreed" accepts, which shows that the second line
// alone spoils the answer. For WSH the limit is 64, the smallest SRTP replay window: 64 and 128
// pass, 32 does not.
INSTANTIATE_TEST_SUITE_P(
    Crypto, CryptoAnswer,
    ::testing::Values(
        AnswerCase{"Agreed", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey)}), CC_CAUSE_OK},
        AnswerCase{"TwoLines",
                   lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey),
                          crypto_line(2, "AES_CM_128_HMAC_SHA1_80", kOtherPeerKey)}),
                   CC_CAUSE_NO_MEDIA},
        AnswerCase{"OtherTag", lines({crypto_line(2, "AES_CM_128_HMAC_SHA1_32", kPeerKey)}), CC_CAUSE_NO_MEDIA},
        AnswerCase{"OtherSuite", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_80", kPeerKey)}), CC_CAUSE_NO_MEDIA},
        AnswerCase{"UnencryptedSrtcpNotOffered",
                   lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "UNENCRYPTED_SRTCP")}),
                   CC_CAUSE_NO_MEDIA},
        AnswerCase{"Window64", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "WSH=64")}), CC_CAUSE_OK},
        AnswerCase{"Window128", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "WSH=128")}), CC_CAUSE_OK},
        AnswerCase{"Window32", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "WSH=32")}),
                   CC_CAUSE_NO_MEDIA},
        AnswerCase{"WindowNotANumber", lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "WSH=6x4")}),
                   CC_CAUSE_NO_MEDIA},
        AnswerCase{"OtherSessionParameter",
                   lines({crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey, "KDR=1")}), CC_CAUSE_NO_MEDIA},
        AnswerCase{"NoCrypto", lines({"a=sendrecv"}), CC_CAUSE_NO_MEDIA},
        // An inactive line is checked like any other: its first a=crypto must fit the offer.
        AnswerCase{"InactiveAgreed", lines({"a=inactive", crypto_line(1, "AES_CM_128_HMAC_SHA1_32", kPeerKey)}),
                   CC_CAUSE_OK},
        AnswerCase{"InactiveOtherTag", lines({"a=inactive", crypto_line(7, "AES_CM_128_HMAC_SHA1_32", kPeerKey)}),
                   CC_CAUSE_NO_MEDIA},
        AnswerCase{"InactiveOtherSuite",
                   lines({"a=inactive", crypto_line(1, "AES_CM_128_HMAC_SHA1_80", kPeerKey)}), CC_CAUSE_NO_MEDIA},
        AnswerCase{"InactiveWithoutCrypto", lines({"a=inactive"}), CC_CAUSE_NO_MEDIA}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(Crypto, KeyAndSaltMustHaveTheirSizes) {
  // The wrong sizes miss by a single byte, and the F8 row has correct sizes, so its refusal comes
  // from the suite.
  struct {
    const char* name;
    uint8_t key_size;
    uint8_t salt_size;
    sdp_crypto_suite_e suite;
    bool accepted;
  } cases[] = {
      {"16 and 14", 16, 14, SDP_SRTP_AES_CM_128_HMAC_SHA1_32, true},
      {"80-bit suite", 16, 14, SDP_SRTP_AES_CM_128_HMAC_SHA1_80, true},
      {"15-byte key", 15, 14, SDP_SRTP_AES_CM_128_HMAC_SHA1_32, false},
      {"13-byte salt", 16, 13, SDP_SRTP_AES_CM_128_HMAC_SHA1_32, false},
      {"F8 suite", 16, 14, SDP_SRTP_F8_128_HMAC_SHA1_80, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sdp_description_t* sdp = sipsdp_create();
    ASSERT_EQ(sdp_insert_media_line(sdp, 1), SDP_SUCCESS);
    uint16_t inst = 0;
    ASSERT_EQ(sdp_add_new_attr(sdp, 1, 0, SDP_ATTR_SDESCRIPTIONS, &inst), SDP_SUCCESS);
    sdp_attr_set_sdescriptions_tag(sdp, 1, 0, inst, 1);
    sdp_attr_set_sdescriptions_crypto_suite(sdp, 1, 0, inst, c.suite);
    // Long enough for the key and the salt alike; the sizes set below, not this array, tell how
    // much of it counts.
    const unsigned char material[16] = {1, 2, 3};
    sdp_attr_set_sdescriptions_key(sdp, 1, 0, inst, material);
    sdp_attr_set_sdescriptions_salt(sdp, 1, 0, inst, material);
    sdp_attr_set_sdescriptions_key_size(sdp, 1, 0, inst, c.key_size);
    sdp_attr_set_sdescriptions_salt_size(sdp, 1, 0, inst, c.salt_size);
    vcm_crypto_key_t key = {};
    EXPECT_EQ(gsmsdp_get_key_from_sdp(sdp, nullptr, 1, inst, &key) != FALSE, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(key.key_len, 16);
      EXPECT_EQ(key.salt_len, 14);
    }
    sdp_free_description(sdp);
  }
}

TEST_F(Crypto, ReofferKeepsTheTransmitKeyUnlessTheAddressOrTheDirectionChanges) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  fsmdef_media_t* audio = savp_call(call);
  ASSERT_NE(audio, nullptr);
  const std::string first = key_bytes(audio->negotiated_crypto.tx_key);
  // Guards the comparisons that follow, since an empty key would equal another empty one.
  ASSERT_EQ(first.size(), 30u);

  // A re-offer with the same address, key and direction must leave the key alone and mark no
  // change, or a running stream would be restarted for nothing.
  savp_call(call, "127.0.0.1", kPeerKey, "a=sendrecv", false);
  EXPECT_EQ(key_bytes(audio->negotiated_crypto.tx_key), first);
  EXPECT_FALSE(gsmsdp_crypto_params_change(FALSE, audio));
  EXPECT_FALSE(gsmsdp_crypto_params_change(TRUE, audio));

  // Only the address differs from the step before, so the new transmit key has to come from that.
  savp_call(call, "127.0.0.2", kPeerKey, "a=sendrecv", false);
  const std::string moved = key_bytes(audio->negotiated_crypto.tx_key);
  EXPECT_NE(moved, first);
  EXPECT_TRUE(gsmsdp_crypto_params_change(FALSE, audio));

  savp_call(call, "127.0.0.2", kPeerKey, "a=inactive", false);
  ASSERT_EQ(audio->direction, CC_SDP_DIRECTION_INACTIVE);
  savp_call(call, "127.0.0.2", kPeerKey, "a=sendrecv", false);
  EXPECT_NE(key_bytes(audio->negotiated_crypto.tx_key), moved);
  EXPECT_TRUE(gsmsdp_crypto_params_change(FALSE, audio));

  // Now the peer's key is the only thing that changes, which has to mark the receive side and
  // replace rx_key.
  savp_call(call, "127.0.0.2", kOtherPeerKey, "a=sendrecv", false);
  EXPECT_TRUE(gsmsdp_crypto_params_change(TRUE, audio));
  EXPECT_EQ(key_bytes(audio->negotiated_crypto.rx_key), decode(kOtherPeerKey));
  // The mark is cleared explicitly; after that the same entry reports no change in its receive
  // key.
  gsmsdp_crypto_reset_params_change(audio);
  EXPECT_FALSE(gsmsdp_crypto_params_change(TRUE, audio));
}

TEST_F(Crypto, TenKeysComeFromTheCacheAndTheEleventhFromTheRandomSource) {
  gsmsdp_cache_crypto_keys();
  // Ten keys of 30 bytes each.
  ASSERT_EQ(gsmsdp_key_cache_bytes(), 300);
  // Set to zero after the cache is filled, so the draws made for filling it do not count.
  vcm().host_random_calls = 0;
  vcm_crypto_key_t keys[11];
  for (int i = 0; i < 10; ++i) gsmsdp_generate_key(&keys[i]);
  EXPECT_EQ(vcm().host_random_calls, 0);
  EXPECT_EQ(gsmsdp_key_cache_bytes(), 0);
  // The cache is empty at this point, so this key costs one call to the host's random source.
  gsmsdp_generate_key(&keys[10]);
  EXPECT_EQ(vcm().host_random_calls, 1);
  for (int i = 0; i < 11; ++i) {
    // Compares all 55 pairs, so a cache that handed out the same bytes twice would be caught, as
    // would an eleventh key equal to a cached one.
    for (int j = i + 1; j < 11; ++j) EXPECT_NE(key_bytes(keys[i]), key_bytes(keys[j])) << i << " " << j;
  }
  gsmsdp_cache_crypto_keys();
  EXPECT_EQ(gsmsdp_key_cache_bytes(), 300);
}

TEST_F(Crypto, CacheIsNotRefilledWhileACallIsUp) {
  gsmsdp_cache_crypto_keys();
  vcm_crypto_key_t key;
  gsmsdp_generate_key(&key);
  // One key of 30 bytes has been taken from the 300, which leaves room that a refill would fill.
  ASSERT_EQ(gsmsdp_key_cache_bytes(), 270);
  TestCall call = new_call();
  // Makes sure that the call really holds an lcb, for without one the refill would be allowed and
  // the check below would prove nothing.
  ASSERT_NE(lsm_get_lcb_by_call_id(call.call_id), nullptr);
  gsmsdp_cache_crypto_keys();
  EXPECT_EQ(gsmsdp_key_cache_bytes(), 270);
}

TEST_F(Crypto, KeysNeverReachTheLog) {
  // Capturing starts before the debug flags go up, so the messages of the whole negotiation are
  // caught.
  LogCapture log;
  GSMDebug = 1;
  LSMDebug = 1;
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  fsmdef_media_t* audio = savp_call(call);
  cc_msg_body_info_t body = {};
  ASSERT_EQ(gsmsdp_encode_sdp_and_update_version(call.dcb, &body), CC_CAUSE_OK);
  // Copied by its length before the body parts are freed on the next line.
  const std::string ours = inline_key(std::string(body.parts[0].body, body.parts[0].body_length));
  cc_free_msg_body_parts(&body);
  // The flags are global, so they are put back before the ASSERTs below, which could leave the
  // test early.
  GSMDebug = 0;
  LSMDebug = 0;
  ASSERT_NE(audio, nullptr);
  ASSERT_FALSE(ours.empty());
  // Without this check, an empty log would pass the two searches below.
  EXPECT_FALSE(log.lines().empty());
  EXPECT_FALSE(log.contains(ours));
  EXPECT_FALSE(log.contains(kPeerKey));
}

}  // namespace
}  // namespace gsmtest
