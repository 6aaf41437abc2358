/*
 * Checks the SRTP context functions at three levels: the derived keys and raw AES and HMAC output
 * against published vectors and libcrypto, whole packets passed from a sending context to a
 * receiving one, and the limits at which either side refuses a packet. Most packet tests build an
 * input with the shared helpers, run it through protectPacket, and hand the result to
 * unprotectPacket. Both contexts carry sequence state from packet to packet, so the order of sends
 * and receives within a test is part of what it checks. Some tests write counters or keys straight
 * into the context to reach states that would take too many packets.
 */
#include "plugins/rtp/functional/protocols/srtp/srtp.h"
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"
#include "plugins/rtp/tests/srtp_test_util.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>
#include <string>
#include <vector>

using namespace srtptest;

namespace {

// Collects the messages a context prints. The hook casts `data` back without a check, so the
// pointer registered with it must be a Lines. The search matches substrings, which lets a test
// quote only the stable part of a message.
struct Lines {
  std::vector<std::string> text;
  static void hook(void* data, int level, const char* line) {
    static_cast<Lines*>(data)->text.push_back(line);
  }
  bool has(const std::string& s) const {
    for (auto& t : text)
      if (t.find(s) != std::string::npos) return true;
    return false;
  }
};

const std::vector<uint8_t> kB3Key = hex("E1F97A0D3E018BE0D64FA32C06DE4139");
const std::vector<uint8_t> kB3Salt = hex("0EC675AD498AFEEBB6960B3AABE6");

// Ties initialisation and reset of a context to a scope. Do not copy one: both copies would then
// reset the same context contents.
struct Ctx {
  SRTPContext c;
  explicit Ctx(const SRTPParams& p) { SRTP_initCtx(&c, &p); }
  ~Ctx() { SRTP_resetCtx(&c); }
};

// Runs the sender's steps in the order they depend on each other: the sequence step settles the
// packet index, encryption uses it, and the tag is computed last over the encrypted bytes. The
// buffer grows to the required size first because the steps work in place and append to it.
// Returns an empty vector as soon as a step reports size 0.
std::vector<uint8_t> protectPacket(SRTPContext* ctx, const std::vector<uint8_t>& in) {
  uint32_t cap = SRTP_requiredSize(ctx, in.data(), uint32_t(in.size()));
  std::vector<uint8_t> buf(in);
  buf.resize(cap);
  uint32_t size = SRTP_updateSeqnoSend(ctx, buf.data(), uint32_t(in.size()), buf.data(), cap);
  if (!size) return {};
  size = SRTP_encryptBuffer(ctx, buf.data(), size, buf.data(), size);
  if (!size) return {};
  size = SRTP_addAuth(ctx, buf.data(), size, cap);
  if (!size) return {};
  buf.resize(size);
  return buf;
}

// Receiver steps; empty on failure, with `stage` telling which step failed.
std::vector<uint8_t> unprotectPacket(SRTPContext* ctx, std::vector<uint8_t> buf, std::string* stage = nullptr) {
  // The packet was taken by value, so decrypting in place leaves the caller's copy as it was on
  // the wire, and tests can present the same bytes again as a replay.
  auto fail = [&](const char* s) {
    if (stage) *stage = s;
    return std::vector<uint8_t>();
  };
  uint32_t size = SRTP_authenticate(ctx, buf.data(), uint32_t(buf.size()));
  if (!size) return fail("auth");
  // Replay is checked after authentication, so the stage "replay" also tells a test that the tag
  // was accepted. The sequence step comes after both, so a refused packet does not reach it.
  if (!SRTP_checkReplay(ctx, buf.data(), size)) return fail("replay");
  int encrypted = 0;
  size = SRTP_updateSeqnoReceive(ctx, buf.data(), size, &encrypted);
  if (!size) return fail("seq");
  // A packet sent in the clear must skip this step, since running the cipher over plain bytes
  // would scramble them.
  if (encrypted) size = SRTP_decryptBuffer(ctx, buf.data(), size);
  if (!size) return fail("decrypt");
  buf.resize(size);
  return buf;
}

TEST(SrtpSelfTest, ValidatePasses) { EXPECT_EQ(0, SRTP_validate()); }

TEST(SrtpKeyDerivation, Rfc3711AppendixB3) {
  Ctx ctx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  EXPECT_EQ("c61e7a93744f39ee10734afe3ff7a087", toHex(ctx.c.sessionKey, 16));
  EXPECT_EQ("30cbbc08863d8c85d49db34a9ae1", toHex(ctx.c.sessionSalt, 14));
  EXPECT_EQ("cebe4ab1fe3776777c465212694ad1a2fe4a7645", toHex(ctx.c.sessionAuthKey, 20));
}

TEST(SrtpKeyDerivation, Aes256DerivesThirtyTwoByteSessionKey) {
  auto key = hex("f0f04914b513f2763a1b1fa130f10e2998f6f6e43e4309d1e622a0e332b9f1b6");
  Ctx ctx(params(SRTP_TYPE_SRTP, key, hex("3b04803de51ee7c96423ab5b78d2")));
  EXPECT_EQ(256u, ctx.c.keyBits);
  // RFC 6188 section 7.1 key derivation vector.
  EXPECT_EQ("5ba1064e30ec51613cad926c5a28ef731ec7fb397f70a960653caf06554cd8c4", toHex(ctx.c.sessionKey, 32));
  EXPECT_EQ("fa31791685ca444a9e07c6c64e93", toHex(ctx.c.sessionSalt, 14));
}

TEST(SrtpKeyDerivation, UnsupportedKeySizeFallsBackTo128) {
  Lines lines;
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  // Overrides the 128 that the helper derived from the 16-byte key; 192 is the size the context is
  // expected to reject.
  p.iKeySize = 192;
  SRTPContext c;
  // Ctx is not used here because its constructor initialises at once, and the warning would be
  // printed before the hook was installed. Zeroing the context by hand allows the hook to be set
  // first and SRTP_updateCtx to do the key setup.
  memset(&c, 0, sizeof c);
  SRTP_setPrintFunc(&c, &lines, Lines::hook);
  SRTP_updateCtx(&c, &p);
  EXPECT_EQ(128u, c.keyBits);
  EXPECT_TRUE(lines.has("SRTP: Non-supported key-size 192. Defaultin to 128"));
  SRTP_resetCtx(&c);
}

TEST(SrtpAesCounter, Rfc3711AppendixB2Keystream) {
  Ctx ctx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  // Install the appendix's session key and salt directly.
  auto key = hex("2B7E151628AED2A6ABF7158809CF4F3C");
  memcpy(ctx.c.sessionKey, key.data(), 16);
  auto salt = hex("F0F1F2F3F4F5F6F7F8F9FAFBFCFD");
  memcpy(ctx.c.sessionSalt, salt.data(), 14);
  // The cipher reads the expanded schedule, so copying new bytes into sessionKey has no effect on
  // it until the schedule is rebuilt.
  ASSERT_TRUE(srtpAesSetKey(&ctx.c.keySchedule, ctx.c.sessionKey, 128));
  ctx.c.roc = 0;
  ctx.c.seqno = 0;
  // Encrypting zeros yields the bare keystream, as XOR with zero changes nothing. The size covers
  // blocks 0 to 0xFF01, the last one compared, and carries the block counter past the change from
  // 0xFEFF to 0xFF00, where its high byte moves.
  std::vector<uint8_t> zeros(16 * 0xFF02, 0);
  std::vector<uint8_t> ks(zeros.size());
  SRTP_transformAESCounter(&ctx.c, 0, zeros.data(), uint32_t(zeros.size()), ks.data());
  EXPECT_EQ("e03ead0935c95e80e166b16dd92b4eb4", toHex(&ks[0], 16));
  EXPECT_EQ("d23513162b02d0f72a43a2fe4a5f97ab", toHex(&ks[16], 16));
  EXPECT_EQ("41e95b3bb0a2e8dd477901e4fca894c0", toHex(&ks[32], 16));
  EXPECT_EQ("ec8cdf7398607cb0f2d21675ea9ea1e4", toHex(&ks[16 * 0xFEFF], 16));
  EXPECT_EQ("362b7c3c6773516318a077d7fc5073ae", toHex(&ks[16 * 0xFF00], 16));
  EXPECT_EQ("6a2cc3787889374fbeb4c81b17ba6c44", toHex(&ks[16 * 0xFF01], 16));
}

TEST(SrtpAesF8, Rfc3711AppendixB2Vector) {
  auto key = hex("234829008467be186c3de14aae72d62c");
  auto salt = hex("32f2870d");
  // F8 needs two schedules: one for the payload key and one for the key masked with the salt,
  // which encrypts the IV. The salt here is only 4 bytes, so this also covers a salt shorter than
  // the key.
  SRTPAesKey ke{}, ivKey{};
  ASSERT_TRUE(srtpAesSetKey(&ke, key.data(), 128));
  ASSERT_TRUE(srtpAesF8SetIvKey(&ivKey, key.data(), 128, salt.data(), salt.size()));
  auto iv = hex("006e5cba50681de55c621599d462564a");
  // The two literals are joined before hex sees them, so the byte 69 that is split between them is
  // read whole. The text is 39 bytes long, two full blocks and 7 bytes, so the last block is a
  // partial one.
  auto plain = hex("70736575646f72616e646f6d6e65737320697320746865206e65787420626573742074686" "96e67");
  std::vector<uint8_t> out(plain.size());
  srtpAesF8(&ke, &ivKey, iv.data(), plain.data(), plain.size(), out.data());
  EXPECT_EQ("019ce7a26e7854014a6366aa95d4eefd1ad4172a14f9faf455b7f1d4b62bd08f562c0eef7c4802",
            toHex(out.data(), out.size()));
  srtpAesClear(&ke);
  srtpAesClear(&ivKey);
}

// The instruction kernels beside the libcrypto path on random data and edge sizes.
std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

TEST(SrtpKernels, AesInstructionsMatchLibcrypto) {
  if (!srtpAesHasInstructions()) GTEST_SKIP() << "this processor has no AES instructions";
  std::mt19937 rng(7);
  for (uint32_t bits : {128u, 256u}) {
    auto key = randomBytes(rng, bits / 8);
    SRTPAesKey fast{}, portable{};
    ASSERT_TRUE(srtpAesSetKey(&fast, key.data(), bits));
    ASSERT_TRUE(srtpAesSetKeyPortable(&portable, key.data(), bits));
    // Includes the lengths around one block (15, 16, 17) and around eight blocks (127, 128, 129),
    // along with empty input and a long run.
    for (size_t len : {0, 1, 15, 16, 17, 100, 127, 128, 129, 143, 160, 255, 256, 1200, 1500, 70000}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(len) + " bytes");
      auto iv = randomBytes(rng, 16);
      iv[14] = 0xFF;  // the 16-bit block counter wraps inside the longer runs
      // Varies the starting counter with the length. For 1200 bytes it starts at 0xFFF0, so of the
      // 75 blocks the first 16 use up the values to 0xFFFF and the 17th needs the carry into the
      // bytes above. For 255 bytes it starts at 0xFFFF and carries after one block.
      iv[15] = uint8_t(0xF0 + len % 16);
      auto in = randomBytes(rng, len);
      std::vector<uint8_t> a(len), b(len);
      srtpAesCtr(&fast, iv.data(), in.data(), len, a.data());
      srtpAesCtr(&portable, iv.data(), in.data(), len, b.data());
      EXPECT_EQ(b, a);
      // Must come after the two calls above, because it replaces the plaintext they read.
      srtpAesCtr(&fast, iv.data(), in.data(), len, in.data());  // in place
      EXPECT_EQ(b, in);
    }
    uint8_t block[16], one[16], two[16];
    for (auto& x : block) x = uint8_t(rng());
    srtpAesBlock(&fast, block, one);
    srtpAesBlock(&portable, block, two);
    EXPECT_EQ(0, memcmp(one, two, 16));
    srtpAesClear(&fast);
    srtpAesClear(&portable);
  }
}

TEST(SrtpKernels, HmacSha1MatchesLibcryptoAndRfc2202) {
  // RFC 2202 test case 1 on whichever path this processor takes.
  std::vector<uint8_t> key1(20, 0x0b);
  srtp_hmac_st* h = srtpHmacNew(key1.data(), key1.size());
  uint8_t mac[20];
  // The message is passed in two pieces, which must hash like the single string "Hi There". The
  // SRTP tag needs this, as it covers the packet followed by a rollover counter that is not in the
  // packet.
  srtpHmacSha1(h, reinterpret_cast<const uint8_t*>("Hi "), 3, reinterpret_cast<const uint8_t*>("There"), 5, mac);
  EXPECT_EQ("b617318655057264e28bc0b6fb378c8ef146be00", toHex(mac, 20));
  srtpHmacFree(&h);
  std::mt19937 rng(11);
  // HMAC-SHA1 works on 64-byte blocks and hashes longer keys down first, so these lengths lie
  // below, at and above that border.
  for (size_t keyLen : {20, 64, 80}) {
    auto key = randomBytes(rng, keyLen);
    srtp_hmac_st* fast = srtpHmacNew(key.data(), key.size());
    srtp_hmac_st* portable = srtpHmacNewPortable(key.data(), key.size());
    // Steps by one up to 140 to meet each padding case of the first two 64-byte blocks, then takes
    // 177, 214, 251 and 288 as samples of longer input.
    for (size_t len = 0; len < 300; len += (len < 140 ? 1 : 37)) {
      for (size_t suffix : {0, 4}) {
        SCOPED_TRACE(std::to_string(keyLen) + "-byte key, " + std::to_string(len) + " + " + std::to_string(suffix));
        auto data = randomBytes(rng, len + suffix);
        uint8_t a[20], b[20], ref[20];
        unsigned int refLen = 0;
        srtpHmacSha1(fast, data.data(), len, data.data() + len, suffix, a);
        srtpHmacSha1(portable, data.data(), len, data.data() + len, suffix, b);
        // A third result computed in one call over the joined data. Comparing both paths with it
        // catches a mistake that they might share.
        HMAC(EVP_sha1(), key.data(), int(key.size()), data.data(), data.size(), ref, &refLen);
        EXPECT_EQ(toHex(ref, 20), toHex(a, 20));
        EXPECT_EQ(toHex(ref, 20), toHex(b, 20));
      }
    }
    srtpHmacFree(&fast);
    srtpHmacFree(&portable);
  }
}

// One cipher suite for the round trip. `overhead` is what protection adds to the packet: the tag
// alone for SRTP, and the tag plus a 4-byte index word for SRTCP, so 10 becomes 14.
struct SuiteCase {
  const char* name;
  uint32_t type;
  uint32_t cipher;
  size_t keyLen;
  uint16_t tagLen;
  size_t overhead;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SuiteCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const SuiteCase& s, std::ostream* os) { *os << s.name; }

class SrtpRoundTrip : public ::testing::TestWithParam<SuiteCase> {};

TEST_P(SrtpRoundTrip, ProtectedPacketsUnprotectToTheOriginal) {
  const SuiteCase& c = GetParam();
  std::vector<uint8_t> key(c.keyLen, 0x11);
  SRTPParams p = params(c.type, key, kB3Salt, c.tagLen, c.cipher);
  Ctx tx(p), rx(p);
  // Runs through 65530 to 65535 and then 0 to 4, eleven packets in total, so an SRTP receiver has
  // to follow the sender into rollover count 1. The test must be `!=`: with `<` the loop would end
  // before its first pass. The SRTCP input does not use `seq`; there the context's own index tells
  // the packets apart.
  for (uint16_t seq = 65530; seq != 5; ++seq) {
    auto in = c.type == SRTP_TYPE_SRTP ? rtpPacket(seq, 0x1234, 100 + seq % 7) : rtcpPacket(0x1234);
    auto out = protectPacket(&tx.c, in);
    ASSERT_EQ(in.size() + c.overhead, out.size());
    // The header stays readable, so a difference within the original length means that the payload
    // was encrypted.
    EXPECT_NE(in, std::vector<uint8_t>(out.begin(), out.begin() + in.size()));
    std::string stage;
    EXPECT_EQ(in, unprotectPacket(&rx.c, out, &stage)) << stage;
  }
}

// The last argument names each case after its suite. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Suites, SrtpRoundTrip,
    ::testing::Values(SuiteCase{"cm128_80", SRTP_TYPE_SRTP, SRTP_CIPHER_AES_CM, 16, 10, 10},
                      SuiteCase{"cm128_32", SRTP_TYPE_SRTP, SRTP_CIPHER_AES_CM, 16, 4, 4},
                      SuiteCase{"cm256_80", SRTP_TYPE_SRTP, SRTP_CIPHER_AES_CM, 32, 10, 10},
                      SuiteCase{"f8_128_80", SRTP_TYPE_SRTP, SRTP_CIPHER_AES_F8, 16, 10, 10},
                      SuiteCase{"rtcp_cm128", SRTP_TYPE_SRTCP, SRTP_CIPHER_AES_CM, 16, 10, 14},
                      SuiteCase{"rtcp_cm256", SRTP_TYPE_SRTCP, SRTP_CIPHER_AES_CM, 32, 10, 14},
                      SuiteCase{"rtcp_f8", SRTP_TYPE_SRTCP, SRTP_CIPHER_AES_F8, 16, 10, 14}),
    [](const ::testing::TestParamInfo<SuiteCase>& i) { return std::string(i.param.name); });

TEST(SrtpSend, OnePassProtectEqualsTheTwoSteps) {
  struct Case {
    size_t keyLen;
    uint32_t mkiSize;
    uint32_t flags;
  } cases[] = {{16, 0, 0}, {32, 0, 0}, {16, 4, 0}, {16, 0, SRTP_FLAG_UNENCRYPTED_SRTP}, {16, 0, SRTP_FLAG_UNAUTHENTICATED_SRTP}};
  for (const auto& c : cases) {
    SRTPParams p = params(SRTP_TYPE_SRTP, std::vector<uint8_t>(c.keyLen, 0x3C), kB3Salt);
    p.iMkiSize = c.mkiSize;
    p.iMkiIdx = 0x0A0B0C0D;
    p.iFlags = c.flags;
    // Separate contexts are needed because each protected packet advances the sender's state.
    // Feeding both senders the same sequence keeps them in step, so their outputs can be compared
    // byte for byte.
    Ctx steps(p), onePass(p), rx(p);
    for (size_t payload : {0, 1, 15, 16, 51, 52, 53, 100, 160, 500, 1200, 1492, 1493, 1600}) {
      SCOPED_TRACE(std::to_string(c.keyLen) + "-byte key, mki " + std::to_string(c.mkiSize) + ", flags " +
                   std::to_string(c.flags) + ", payload " + std::to_string(payload));
      // The sequence number is three times the payload size, which rises through the list (0, 3,
      // 45, 48 and so on). The single receiver therefore sees each number once and does not drop a
      // packet as a replay.
      auto in = rtpPacket(uint16_t(payload * 3), 0x77, payload, uint8_t(payload));
      auto expected = protectPacket(&steps.c, in);
      std::vector<uint8_t> buf(in);
      uint32_t cap = SRTP_requiredSize(&onePass.c, buf.data(), uint32_t(buf.size()));
      buf.resize(cap);
      uint32_t n = SRTP_updateSeqnoSend(&onePass.c, buf.data(), uint32_t(in.size()), buf.data(), cap);
      // Stands in for the separate encryption and tagging calls of protectPacket. The sequence
      // step before it is still required.
      n = SRTP_encryptAndAddAuth(&onePass.c, buf.data(), n, cap);
      buf.resize(n);
      EXPECT_EQ(toHex(expected.data(), expected.size()), toHex(buf.data(), buf.size()));
      EXPECT_EQ(in, unprotectPacket(&rx.c, buf));
    }
  }
}

TEST(SrtpSend, SrtcpIndexStartsAtOneAndSkipsZeroAfterWrap) {
  Ctx tx(params(SRTP_TYPE_SRTCP, kB3Key, kB3Salt));
  for (uint32_t expect : {1u, 2u, 3u}) {
    auto out = protectPacket(&tx.c, rtcpPacket(1));
    // The last 14 bytes are the 4-byte index word and the 10-byte tag. The top bit of the word
    // marks the packet as encrypted, so it is added to the expected index.
    EXPECT_EQ(expect | 0x80000000u, srtpGet32(&out[out.size() - 14]));
  }
  // Jumps to just before the low sixteen bits run over. The first packet takes index 65535 and the
  // second 65537, because 65536 would have zero in its low half.
  tx.c.seqno = 65534;
  protectPacket(&tx.c, rtcpPacket(1));
  auto out = protectPacket(&tx.c, rtcpPacket(1));
  EXPECT_EQ(65537u | 0x80000000u, srtpGet32(&out[out.size() - 14]));
}

TEST(SrtpSend, MkiGoesOnTheWireInNetworkOrder) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  p.iMkiSize = 4;
  p.iMkiIdx = 0x01020304;
  Ctx tx(p), rx(p);
  auto in = rtpPacket(7, 9, 20);
  auto out = protectPacket(&tx.c, in);
  // The 14 extra bytes are the 4-byte MKI, directly after the payload, and then the 10-byte tag.
  ASSERT_EQ(in.size() + 14, out.size());
  EXPECT_EQ("01020304", toHex(&out[in.size()], 4));
  EXPECT_EQ(in, unprotectPacket(&rx.c, out));
}

TEST(SrtpSend, EmptyPayloadGetsOnlyTheTag) {
  Ctx tx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt)), rx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  auto in = rtpPacket(1, 2, 0);
  auto out = protectPacket(&tx.c, in);
  // 12 header bytes plus the 10-byte tag. An empty payload is a valid packet, so a size of zero to
  // encrypt must not be taken as failure.
  ASSERT_EQ(22u, out.size());
  EXPECT_EQ(in, unprotectPacket(&rx.c, out));
}

TEST(SrtpSend, PacketLimitRefusesUntilRekeyed) {
  Lines lines;
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p);
  SRTP_setPrintFunc(&tx.c, &lines, Lines::hook);
  // Read as high * 65536 + low, the count is 2^48 - 2, right at the limit SRTP sets for packets
  // under one master key. The refusal has to hold for the following packet too, until
  // SRTP_updateCtx starts the count again.
  tx.c.packetCountHigh = 4294967295u;
  tx.c.packetCountLow = 65534;
  EXPECT_TRUE(protectPacket(&tx.c, rtpPacket(1, 2, 10)).empty());
  EXPECT_TRUE(lines.has("SRTP_encryptBuffer: rekeying NEEDED"));
  EXPECT_TRUE(protectPacket(&tx.c, rtpPacket(2, 2, 10)).empty());
  SRTP_updateCtx(&tx.c, &p);
  EXPECT_FALSE(protectPacket(&tx.c, rtpPacket(3, 2, 10)).empty());
}

TEST(SrtpSend, SrtcpStopsBeforeItsIndexWrapsUnderOneKey) {
  Lines lines;
  SRTPParams p = params(SRTP_TYPE_SRTCP, kB3Key, kB3Salt);
  Ctx tx(p);
  SRTP_setPrintFunc(&tx.c, &lines, Lines::hook);
  // Here the count is 32767 * 65536 + 65534, or 2^31 - 2. The SRTCP index has only 31 bits, so its
  // limit comes far sooner than that of SRTP.
  tx.c.packetCountHigh = 32767;
  tx.c.packetCountLow = 65534;
  EXPECT_TRUE(protectPacket(&tx.c, rtcpPacket(1)).empty());
  EXPECT_TRUE(lines.has("SRTP_encryptBuffer: rekeying NEEDED"));
  SRTP_updateCtx(&tx.c, &p);
  EXPECT_FALSE(protectPacket(&tx.c, rtcpPacket(1)).empty());
  // The same count is far from the limit of an SRTP context.
  Ctx rtpTx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  rtpTx.c.packetCountHigh = 32767;
  rtpTx.c.packetCountLow = 65534;
  EXPECT_FALSE(protectPacket(&rtpTx.c, rtpPacket(1, 2, 10)).empty());
}

TEST(SrtpSend, FlagsLeavePayloadClearOrTagOff) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  p.iFlags = SRTP_FLAG_UNENCRYPTED_SRTP;
  Ctx clear(p);
  auto in = rtpPacket(1, 2, 10);
  auto out = protectPacket(&clear.c, in);
  // With encryption off the packet passes through unchanged but still gets its tag, hence the 10
  // extra bytes checked next.
  EXPECT_EQ(in, std::vector<uint8_t>(out.begin(), out.begin() + in.size()));
  EXPECT_EQ(in.size() + 10, out.size());
  p.iFlags = SRTP_FLAG_UNAUTHENTICATED_SRTP;
  Ctx noTag(p);
  EXPECT_EQ(in.size(), protectPacket(&noTag.c, in).size());
  SRTPParams r = params(SRTP_TYPE_SRTCP, kB3Key, kB3Salt);
  r.iFlags = SRTP_FLAG_UNENCRYPTED_SRTCP;
  Ctx rtcp(r);
  auto rin = rtcpPacket(3);
  auto rout = protectPacket(&rtcp.c, rin);
  EXPECT_EQ(1u, srtpGet32(&rout[rin.size()]));  // E = 0
}

TEST(SrtpSend, TruncatedHeaderFailsEncryption) {
  Ctx tx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  auto in = rtpPacket(1, 2, 4);
  // The low four bits hold the CSRC count, so the header would be 12 + 15 * 4 = 72 bytes long
  // while the packet has only 16. The payload start then lies beyond the end and the packet must
  // be refused.
  in[0] = 0x8F;  // 15 CSRCs announced, none present
  EXPECT_TRUE(protectPacket(&tx.c, in).empty());
}

// `last` and `lastRoc` are the highest sequence number seen and its rollover count; `expect` is
// the count the estimate should give for `seq`.
struct RocCase {
  uint16_t last;
  uint32_t lastRoc;
  uint16_t seq;
  uint32_t expect;
};

TEST(SrtpReceive, RocEstimate) {
  // A distance above 32768 means that the number belongs to a neighbouring cycle. From 65000,
  // number 10 is 64990 lower and counts as the next cycle, 6. From 100, number 65500 is taken as a
  // late packet of cycle 4, but at count 0 no earlier cycle exists and the result stays 0. The
  // last two cases sit on the border: 32767 apart stays in the cycle, 32769 apart leaves it.
  const RocCase cases[] = {{65000, 5, 10, 6}, {100, 5, 65500, 4}, {100, 5, 99, 5}, {100, 0, 65500, 0}, {32768, 0, 65535, 0}, {32769, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seq);
    SRTPContext ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.lastSeqno = c.last;
    ctx.lastRoc = c.lastRoc;
    EXPECT_EQ(c.expect, SRTP_estimateRoc(&ctx, c.seq));
  }
}

TEST(SrtpSend, RocStaysZeroWhenAStreamStartsWithABigJump) {
  Ctx tx(params(SRTP_TYPE_SRTP, kB3Key, kB3Salt));
  protectPacket(&tx.c, rtpPacket(100, 2, 4));
  // The step of 39900 exceeds half the number space and looks like a late packet from the cycle
  // before. At count 0 there is none, so the count must neither drop below zero nor rise.
  protectPacket(&tx.c, rtpPacket(40000, 2, 4));
  EXPECT_EQ(0u, tx.c.roc);
  protectPacket(&tx.c, rtpPacket(60000, 2, 4));
  protectPacket(&tx.c, rtpPacket(3, 2, 4));  // wraps from high to low
  EXPECT_EQ(1u, tx.c.roc);
}

TEST(SrtpReceive, ReplayWindow) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  // Indexed by sequence number, so the receiver can be given the packets in an order different
  // from the sender's.
  std::vector<std::vector<uint8_t>> sent(1200);
  for (uint16_t s : {1000, 873, 872, 1128, 1127}) sent[s] = protectPacket(&tx.c, rtpPacket(s, 5, 8));
  Lines lines;
  SRTP_setPrintFunc(&rx.c, &lines, Lines::hook);
  ASSERT_FALSE(unprotectPacket(&rx.c, sent[1000]).empty());
  std::string stage;
  EXPECT_TRUE(unprotectPacket(&rx.c, sent[1000], &stage).empty());
  EXPECT_EQ("replay", stage);
  EXPECT_TRUE(lines.has("SRTP_checkReplay: Dropping replayed packet, Seqno: 1000"));
  // The window spans 128 numbers. With 1000 as the highest, 873 is 127 behind and still accepted
  // once, while 872 is 128 behind and too old.
  EXPECT_FALSE(unprotectPacket(&rx.c, sent[873]).empty());
  EXPECT_TRUE(unprotectPacket(&rx.c, sent[873]).empty());
  EXPECT_TRUE(unprotectPacket(&rx.c, sent[872]).empty());
  EXPECT_TRUE(lines.has("SRTP_checkReplay: Dropping too old packet, LastSeqno: 1000, Seqno :872"));
  // Moves the window by its full width of 128, so the marks of the earlier packets all fall out.
  // 1127 was not received yet and must still be accepted afterwards.
  EXPECT_FALSE(unprotectPacket(&rx.c, sent[1128]).empty());
  EXPECT_FALSE(unprotectPacket(&rx.c, sent[1127]).empty());
}

TEST(SrtpReceive, RecordedPacketHalfACycleBehindNeverReopensTheWindow) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  std::vector<std::vector<uint8_t>> sent;
  // Returns a copy of the stored packet, so `recorded` stays valid when later pushes move the
  // vector's storage.
  auto record = [&](uint32_t seq) {
    sent.push_back(protectPacket(&tx.c, rtpPacket(uint16_t(seq), 5, 8)));
    return sent.back();
  };
  auto recorded = record(0);
  ASSERT_FALSE(unprotectPacket(&rx.c, recorded).empty());
  // Sends 121 packets that end at 32768, exactly half the number space after packet 0. At that
  // distance packet 0 must still be placed in cycle 0, where it is too old, and not in the next
  // cycle, where it would count as new.
  for (uint32_t seq = 32768 - 120; seq <= 32768; ++seq) ASSERT_FALSE(unprotectPacket(&rx.c, record(seq)).empty());
  std::string stage;
  EXPECT_TRUE(unprotectPacket(&rx.c, recorded, &stage).empty());
  EXPECT_EQ("replay", stage);
  // Had the old packet moved the window, these would be accepted a second time. The loop starts at
  // 1 because packet 0 was tried just above.
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_TRUE(unprotectPacket(&rx.c, sent[i]).empty()) << i;
  EXPECT_FALSE(unprotectPacket(&rx.c, protectPacket(&tx.c, rtpPacket(32769, 5, 8))).empty());
}

TEST(SrtpReceive, JumpAboveHalfACycleAtStreamStartKeepsRocZero) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  for (uint16_t seq : {100, 40000, 40001}) {
    auto in = rtpPacket(seq, 5, 8);
    EXPECT_EQ(in, unprotectPacket(&rx.c, protectPacket(&tx.c, in))) << seq;
  }
  EXPECT_EQ(0u, rx.c.lastRoc);
}

TEST(SrtpReceive, UnknownMkiFailsAuthenticationAndPacketStaysAsItArrived) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  p.iMkiSize = 4;
  p.iMkiIdx = 0x01020304;
  SRTPParams other = p;
  other.iMkiIdx = 0x01020305;
  // The sender and the stranger share one key and differ only in the last MKI byte, so the refusal
  // can come only from the MKI.
  Ctx tx(p), stranger(other), rx(p);
  Lines lines;
  SRTP_setPrintFunc(&rx.c, &lines, Lines::hook);
  auto foreign = protectPacket(&stranger.c, rtpPacket(7, 9, 20));
  auto copy = foreign;
  EXPECT_EQ(0u, SRTP_authenticate(&rx.c, foreign.data(), uint32_t(foreign.size())));
  EXPECT_TRUE(lines.has("SRTP_authenticate: unknown MKI"));
  EXPECT_EQ(copy, foreign);
  auto good = protectPacket(&tx.c, rtpPacket(7, 9, 20));
  copy = good;
  // The returned size leaves out the 10-byte tag but still counts the MKI: 46 bytes arrive and 36
  // are reported.
  EXPECT_EQ(good.size() - 10, SRTP_authenticate(&rx.c, good.data(), uint32_t(good.size())));
  EXPECT_EQ(copy, good);  // MKI and tag untouched
}

TEST(SrtpReceive, UnauthenticatedContextStillChecksMki) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  p.iFlags = SRTP_FLAG_UNAUTHENTICATED_SRTP;
  p.iMkiSize = 2;
  p.iMkiIdx = 0x0A0B;
  Ctx rx(p);
  auto pkt = rtpPacket(1, 2, 10);
  pkt.push_back(0x0A);
  pkt.push_back(0x0B);
  // Without a tag to remove, the full 24 bytes are reported, including the two MKI bytes.
  EXPECT_EQ(pkt.size(), SRTP_authenticate(&rx.c, pkt.data(), uint32_t(pkt.size())));
  pkt.back() = 0x0C;
  EXPECT_EQ(0u, SRTP_authenticate(&rx.c, pkt.data(), uint32_t(pkt.size())));
}

TEST(SrtpReceive, SrtcpReplayUsesIndexFromPacket) {
  SRTPParams p = params(SRTP_TYPE_SRTCP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  std::vector<std::vector<uint8_t>> sent;
  // The packets have the same content and differ in their index: sent[i] carries index i + 1.
  // Presenting the 200th first places the 128-entry window at indexes 73 to 200.
  for (int i = 0; i < 200; ++i) sent.push_back(protectPacket(&tx.c, rtcpPacket(1)));
  EXPECT_FALSE(unprotectPacket(&rx.c, sent[199]).empty());  // index 200
  EXPECT_TRUE(unprotectPacket(&rx.c, sent[71]).empty());    // index 72: 128 behind
  EXPECT_FALSE(unprotectPacket(&rx.c, sent[72]).empty());   // index 73: 127 behind
}

TEST(SrtpReceive, WrongTagFailsAndVerboseDescribesIt) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  Lines lines;
  SRTP_setPrintFunc(&rx.c, &lines, Lines::hook);
  SRTP_setVerbose(&rx.c, 1);
  auto out = protectPacket(&tx.c, rtpPacket(1, 2, 30));
  // The header ends at byte 11, so this flips a payload bit. The tag still matches the original
  // bytes and no longer the changed ones.
  out[15] ^= 1;
  std::string stage;
  EXPECT_TRUE(unprotectPacket(&rx.c, out, &stage).empty());
  EXPECT_EQ("auth", stage);
  EXPECT_TRUE(lines.has("SRTP_authenticate: Comparision FAILED!"));
}

TEST(SrtpReceive, FirstContextOfSenderAboveRocZeroFails) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  // Takes the sender past 65535 into rollover count 1. A new receiver assumes count 0, and as the
  // count is part of the tag's input, authentication fails although the key is right.
  for (uint32_t s = 65000; s < 65536 + 10; ++s) protectPacket(&tx.c, rtpPacket(uint16_t(s), 2, 4));
  EXPECT_TRUE(unprotectPacket(&rx.c, protectPacket(&tx.c, rtpPacket(10, 2, 4))).empty());
}

TEST(SrtpReceive, RekeyKeepsReplayState) {
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt);
  Ctx tx(p), rx(p);
  auto first = protectPacket(&tx.c, rtpPacket(10, 2, 4));
  EXPECT_FALSE(unprotectPacket(&rx.c, first).empty());
  SRTPParams q = params(SRTP_TYPE_SRTP, std::vector<uint8_t>(16, 0x42), kB3Salt);
  SRTP_updateCtx(&tx.c, &q);
  SRTP_updateCtx(&rx.c, &q);
  // Sequence number 10 is used again under the new key. The stage "replay" shows that the tag
  // verified with that key, so both sides did rekey and only the kept window refuses the packet.
  auto again = protectPacket(&tx.c, rtpPacket(10, 2, 4));
  std::string stage;
  EXPECT_TRUE(unprotectPacket(&rx.c, again, &stage).empty());
  EXPECT_EQ("replay", stage);
  EXPECT_FALSE(unprotectPacket(&rx.c, protectPacket(&tx.c, rtpPacket(11, 2, 4))).empty());
}

TEST(SrtpReceive, ShortTagsCannotCarryTheRoc) {
  Lines lines;
  // A tag of 3 bytes is one short of the 4-byte rollover counter named in the message, so the
  // packet is refused for the settings and not for its content.
  SRTPParams p = params(SRTP_TYPE_SRTP, kB3Key, kB3Salt, 3);
  Ctx rx(p);
  SRTP_setPrintFunc(&rx.c, &lines, Lines::hook);
  auto pkt = rtpPacket(1, 2, 10);
  EXPECT_EQ(0u, SRTP_authenticate(&rx.c, pkt.data(), uint32_t(pkt.size())));
  EXPECT_TRUE(lines.has("RolloverCounter(4)"));
}

TEST(SrtpReceive, TruncatedPacketsAreRefusedNotRead) {
  SRTPParams p = params(SRTP_TYPE_SRTCP, kB3Key, kB3Salt);
  Ctx rx(p);
  // An SRTCP packet needs at least 8 header bytes, a 4-byte index and the 10-byte tag, 22 in
  // total, so each shorter length must fail. The second call runs after the tag would be gone and
  // needs 12, so its size is capped at 11.
  for (uint32_t n = 0; n < 22; ++n) {
    std::vector<uint8_t> pkt(n, 0x80);
    EXPECT_EQ(0u, SRTP_authenticate(&rx.c, pkt.data(), n));
    int enc = 0;
    EXPECT_EQ(0u, SRTP_updateSeqnoReceive(&rx.c, pkt.data(), n < 12 ? n : 11, &enc));
  }
}

}  // namespace
