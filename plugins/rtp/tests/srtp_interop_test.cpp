// Interoperability with libsrtp2, the reference SRTP library: packets we protect, it
// unprotects, and the reverse, for every suite both libraries offer.
#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"
#include "plugins/rtp/tests/srtp_test_util.h"

#include <gtest/gtest.h>
#include <srtp2/srtp.h>

#include <string>
#include <vector>

using namespace srtptest;

namespace {

// One crypto suite described for both libraries. rtpTag applies to SRTP only, since Ours uses a
// 10-byte tag for SRTCP in every suite.
struct Suite {
  const char* name;
  size_t keyLen;
  uint16_t rtpTag;
  void (*rtpPolicy)(srtp_crypto_policy_t*);
  void (*rtcpPolicy)(srtp_crypto_policy_t*);
  uint32_t mkiSize;
};

// The suite with the 32-bit tag shortens it for SRTP only. Its SRTCP policy therefore stays the
// default one with an 80-bit tag, matching the 10 that Ours passes.
const Suite kSuites[] = {
    {"AES_CM_128_HMAC_SHA1_80", 16, 10, srtp_crypto_policy_set_rtp_default,
     srtp_crypto_policy_set_rtp_default, 0},
    {"AES_CM_128_HMAC_SHA1_32", 16, 4, srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32,
     srtp_crypto_policy_set_rtp_default, 0},
    {"AES_CM_256_HMAC_SHA1_80", 32, 10, srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80,
     srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80, 0},
    {"AES_CM_128_HMAC_SHA1_80_MKI4", 16, 10, srtp_crypto_policy_set_rtp_default,
     srtp_crypto_policy_set_rtp_default, 4},
};

void PrintTo(const Suite& s, std::ostream* os) { *os << s.name; }

constexpr uint32_t kMki = 0x0a0b0c0d;

struct Reference {
  srtp_t session = nullptr;
  std::vector<uint8_t> keySalt;
  // The bytes of kMki in network order. The two have to change together, or the MKI suite would no
  // longer find its key.
  uint8_t mkiId[4] = {0x0a, 0x0b, 0x0c, 0x0d};
  srtp_master_key_t master{};
  srtp_master_key_t* masters[1] = {&master};
  Reference(const Suite& s, const std::vector<uint8_t>& key, const std::vector<uint8_t>& salt, bool outbound) {
    keySalt = key;
    keySalt.insert(keySalt.end(), salt.begin(), salt.end());
    srtp_policy_t policy{};
    s.rtpPolicy(&policy.rtp);
    s.rtcpPolicy(&policy.rtcp);
    // A libsrtp2 stream works in one direction, so a sender and a receiver each need their own
    // session. The wildcard applies the policy to whatever SSRC turns up.
    policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
    policy.window_size = 128;
    if (s.mkiSize) {
      master.key = keySalt.data();
      master.mki_id = mkiId;
      master.mki_size = s.mkiSize;
      policy.keys = masters;
      policy.num_master_keys = 1;
    } else {
      policy.key = keySalt.data();
    }
    EXPECT_EQ(srtp_err_status_ok, srtp_create(&session, &policy));
  }
  ~Reference() {
    if (session) srtp_dealloc(session);
  }
  bool protect(std::vector<uint8_t>& p, bool rtcp, bool mki) {
    int len = int(p.size());
    // libsrtp2 appends in place and does not know the vector's size, so room for the largest
    // trailer plus the 4-byte SRTCP index must exist before the call. len then gives the real
    // length for the trim.
    p.resize(p.size() + SRTP_MAX_TRAILER_LEN + 4);
    srtp_err_status_t st = rtcp ? srtp_protect_rtcp_mki(session, p.data(), &len, mki, 0)
                                : srtp_protect_mki(session, p.data(), &len, mki, 0);
    p.resize(size_t(len));
    return st == srtp_err_status_ok;
  }
  bool unprotect(std::vector<uint8_t>& p, bool rtcp, bool mki) {
    int len = int(p.size());
    srtp_err_status_t st = rtcp ? srtp_unprotect_rtcp_mki(session, p.data(), &len, mki)
                                : srtp_unprotect_mki(session, p.data(), &len, mki);
    p.resize(size_t(len));
    return st == srtp_err_status_ok;
  }
};

// The same packets through the session interface, which looks up the stream by SSRC on each call.
struct Ours {
  SRTPSession s{};
  Ours(const Suite& suite, bool rtcp, const std::vector<uint8_t>& key, const std::vector<uint8_t>& salt) {
    SRTPParams p = params(rtcp ? SRTP_TYPE_SRTCP : SRTP_TYPE_SRTP, key, salt, rtcp ? 10 : suite.rtpTag);
    p.iMkiSize = suite.mkiSize;
    p.iMkiIdx = kMki;
    SRTPSession_initSession(&s, 10, &p);
  }
  ~Ours() { SRTPSession_resetSession(&s); }
  // The sender SSRC sits at offset 4 in an RTCP packet and at offset 8 in RTP.
  uint32_t ssrcOf(const std::vector<uint8_t>& p, bool rtcp) { return srtpGet32Public(p.data() + (rtcp ? 4 : 8)); }
  static uint32_t srtpGet32Public(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  // The buffer is grown to the required size first, because the later steps extend the packet in
  // place within cap. The index has to be chosen before encryption, which depends on it, and the
  // tag comes last because it covers the encrypted bytes. A step that returns 0 skips the rest and
  // gives an empty result.
  std::vector<uint8_t> protect(std::vector<uint8_t> p, bool rtcp) {
    uint32_t ssrc = ssrcOf(p, rtcp);
    uint32_t n = uint32_t(p.size());
    uint32_t cap = SRTPSession_requiredSize(&s, ssrc, p.data(), n);
    p.resize(cap);
    n = SRTPSession_updateSeqnoSend(&s, ssrc, p.data(), n, cap);
    if (n) n = SRTPSession_encryptBuffer(&s, ssrc, p.data(), n);
    if (n) n = SRTPSession_addAuth(&s, ssrc, p.data(), n, cap);
    p.resize(n);
    return p;
  }
  std::vector<uint8_t> unprotect(std::vector<uint8_t> p, bool rtcp) {
    uint32_t ssrc = ssrcOf(p, rtcp);
    uint32_t n = SRTPSession_authenticate(&s, ssrc, p.data(), uint32_t(p.size()));
    // The replay check comes before the update, which would otherwise already have taken this
    // packet's index into account.
    if (!n || !SRTPSession_checkReplay(&s, ssrc, p.data(), n)) return {};
    int enc = 0;
    n = SRTPSession_updateSeqnoReceive(&s, ssrc, p.data(), n, &enc);
    if (n && enc) n = SRTPSession_decryptBuffer(&s, ssrc, p.data(), n);
    p.resize(n);
    return p;
  }
};

class SrtpInterop : public ::testing::TestWithParam<Suite> {
 protected:
  static void SetUpTestSuite() { srtp_init(); }
  std::vector<uint8_t> key() const {
    std::vector<uint8_t> k(GetParam().keyLen);
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(0x30 + 7 * i);
    return k;
  }
  const std::vector<uint8_t> salt = hex("0EC675AD498AFEEBB6960B3AABE6");
  // Sequence numbers start at 65500, so i = 36 gives 65536, which is sent as 0. Payload sizes vary
  // from 1 to 300 bytes. The RTCP packet is the same each time; only its index differs on the
  // wire.
  std::vector<uint8_t> media(int i, bool rtcp) const {
    if (rtcp) return rtcpPacket(0xCAFE0001);
    auto p = rtpPacket(uint16_t(65500 + i), 0xCAFE0001, size_t(1 + (i * 37) % 300), uint8_t(i));
    if (i % 5 == 0) {  // a CSRC and a header extension must stay in the clear
      std::vector<uint8_t> ext = {0x00, 0x00, 0x00, 0x01, 0xBE, 0xDE, 0x00, 0x01, 0x10, 0xAA, 0x00, 0x00};
      // 0x91 is version 2 with the extension bit set and one CSRC. The 12 inserted bytes match
      // that: 4 of CSRC, 4 of extension header announcing one word, and 4 of data.
      p[0] = 0x91;
      p.insert(p.begin() + 12, ext.begin(), ext.end());
    }
    return p;
  }
};

TEST_P(SrtpInterop, ReferenceUnprotectsWhatWeProtect) {
  bool mki = GetParam().mkiSize != 0;
  for (bool rtcp : {false, true}) {
    SCOPED_TRACE(rtcp ? "SRTCP" : "SRTP");
    Ours tx(GetParam(), rtcp, key(), salt);
    Reference rx(GetParam(), key(), salt, false);
    for (int i = 0; i < 80; ++i) {  // crosses a sequence-number wrap
      auto in = media(i, rtcp);
      auto wire = tx.protect(in, rtcp);
      ASSERT_FALSE(wire.empty());
      // unprotect works in place, so wire holds the plaintext afterwards and can be compared with
      // the input.
      ASSERT_TRUE(rx.unprotect(wire, rtcp, mki)) << "packet " << i;
      EXPECT_EQ(in, wire);
    }
  }
}

TEST_P(SrtpInterop, WeUnprotectWhatReferenceProtects) {
  bool mki = GetParam().mkiSize != 0;
  for (bool rtcp : {false, true}) {
    SCOPED_TRACE(rtcp ? "SRTCP" : "SRTP");
    Reference tx(GetParam(), key(), salt, true);
    Ours rx(GetParam(), rtcp, key(), salt);
    for (int i = 0; i < 80; ++i) {
      auto in = media(i, rtcp);
      auto wire = in;
      ASSERT_TRUE(tx.protect(wire, rtcp, mki));
      EXPECT_EQ(in, rx.unprotect(wire, rtcp)) << "packet " << i;
    }
  }
}

// Stricter than a round trip: the ciphertext, the order of the trailer and the tag must all be
// identical. Both sides start from a fresh session, so they have to count indices in the same way
// as well.
TEST_P(SrtpInterop, ProtectedBytesEqualReference) {
  bool mki = GetParam().mkiSize != 0;
  for (bool rtcp : {false, true}) {
    SCOPED_TRACE(rtcp ? "SRTCP" : "SRTP");
    Ours ours(GetParam(), rtcp, key(), salt);
    Reference reference(GetParam(), key(), salt, true);
    // A stream that starts with a jump of more than half a cycle, then wraps.
    std::vector<uint16_t> seqs = {100, 40000, 40001, 65534, 65535, 0, 1, 2};
    // The step from 100 to 40000 must leave the ROC at 0, and 65535 to 0 must raise it to 1. A
    // sender with another ROC would produce different bytes from that packet on.
    for (size_t i = 0; i < seqs.size(); ++i) {
      auto in = media(int(i), rtcp);
      // Only RTP carries a sequence number of its own. For SRTCP each sender counts the index
      // itself, so these rounds just send eight packets in a row.
      if (!rtcp) {
        in[2] = uint8_t(seqs[i] >> 8);
        in[3] = uint8_t(seqs[i]);
      }
      auto theirs = in;
      ASSERT_TRUE(reference.protect(theirs, rtcp, mki));
      auto mine = ours.protect(in, rtcp);
      EXPECT_EQ(toHex(theirs.data(), theirs.size()), toHex(mine.data(), mine.size())) << "packet " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Suites, SrtpInterop, ::testing::ValuesIn(kSuites),
                         [](const ::testing::TestParamInfo<Suite>& i) { return std::string(i.param.name); });

}  // namespace
