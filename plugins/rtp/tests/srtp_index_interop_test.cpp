// Index edges of the receiver beside libsrtp2: for each case both receivers take the same
// history of genuine packets, which both must accept, then the same probes; they must agree
// on accepting or refusing each probe and on the plaintext of what they accept.
#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"
#include "plugins/rtp/tests/srtp_test_util.h"

#include <gtest/gtest.h>
#include <srtp2/srtp.h>

#include <string>
#include <vector>

using namespace srtptest;

namespace {

constexpr uint32_t kSsrc = 0x5EED0001;
constexpr uint32_t kMki = 0x01020304;
// Differs from kMki in the last byte only. Both receivers are set up with kMki, so a packet
// carrying this one names a key they don't have.
constexpr uint32_t kOtherMki = 0x01020305;
const std::vector<uint8_t> kKey = hex("E1F97A0D3E018BE0D64FA32C06DE4139");
const std::vector<uint8_t> kSalt = hex("0EC675AD498AFEEBB6960B3AABE6");

// With mkiSize 0 the packets carry no MKI. The same parameters serve protectAt and Ours, so both
// ends derive the same keys.
SRTPParams paramsFor(bool rtcp, uint32_t mkiSize, uint32_t mki) {
  SRTPParams p = params(rtcp ? SRTP_TYPE_SRTCP : SRTP_TYPE_SRTP, kKey, kSalt);
  p.iMkiSize = mkiSize;
  p.iMkiIdx = mki;
  return p;
}

// The plaintext sent at an index: every index has its own bytes, so the same index gives
// the same packet again (a recording).
std::vector<uint8_t> plainAt(bool rtcp, uint64_t index) {
  // The eight bytes after the RTCP header and sender SSRC take the index, lowest byte first.
  if (rtcp) {
    auto p = rtcpPacket(kSsrc);
    for (int i = 0; i < 8; ++i) p[8 + i] = uint8_t(index >> (8 * i));
    return p;
  }
  auto p = rtpPacket(uint16_t(index), kSsrc, 40, uint8_t(index * 7 + (index >> 16)));
  // The sequence number holds only the low 16 bits of the index, so the timestamp takes the bits
  // above. Indices 100 and 65636 both have SEQ 100, but byte 7 is 0 in one and 1 in the other.
  p[4] = uint8_t(index >> 40); p[5] = uint8_t(index >> 32); p[6] = uint8_t(index >> 24); p[7] = uint8_t(index >> 16);
  return p;
}

// A genuine packet protected at exactly this index (SRTP: ROC << 16 | SEQ; SRTCP: the
// 31-bit index), whatever a sender's own history would have made of it.
std::vector<uint8_t> protectAt(bool rtcp, uint64_t index, uint32_t mkiSize, uint32_t mki) {
  // Uses a fresh context for each packet and sets its index directly, so packets can be made in
  // any order and the same index yields the same bytes. That is what lets a probe stand for a
  // recording of a history packet.
  SRTPParams p = paramsFor(rtcp, mkiSize, mki);
  SRTPContext ctx;
  SRTP_initCtx(&ctx, &p);
  // For SRTCP the same two fields hold the upper and lower parts of the 31-bit index.
  ctx.roc = uint32_t(index >> 16);
  ctx.seqno = uint16_t(index);
  std::vector<uint8_t> buf = plainAt(rtcp, index);
  uint32_t size = uint32_t(buf.size());
  // Room for the largest trailer: 4 bytes of SRTCP index, the MKI and a 10-byte tag. The final
  // resize drops what was not used.
  buf.resize(size + 4 + mkiSize + 10);
  if (rtcp) {
    // The trailer order is fixed: SRTCP index, then MKI, both big-endian, then the tag. The first
    // two have to be in place before the tag is added behind them.
    for (int i = 0; i < 4; ++i) buf[size + i] = uint8_t(index >> (24 - 8 * i));
    size += 4;
  }
  for (uint32_t i = 0; i < mkiSize; ++i) buf[size + i] = uint8_t(mki >> (8 * (mkiSize - 1 - i)));
  size += mkiSize;
  size = SRTP_encryptBuffer(&ctx, buf.data(), size, buf.data(), size);
  size = SRTP_addAuth(&ctx, buf.data(), size, uint32_t(buf.size()));
  SRTP_resetCtx(&ctx);
  buf.resize(size);
  return buf;
}

// A libsrtp2 receiver for one case. The policy passes pointers to this object's own key material,
// so these are members that exist before srtp_create is called.
struct Reference {
  srtp_t session = nullptr;
  std::vector<uint8_t> keySalt;
  uint8_t mkiId[4] = {uint8_t(kMki >> 24), uint8_t(kMki >> 16), uint8_t(kMki >> 8), uint8_t(kMki)};
  srtp_master_key_t master{};
  // Points into this same object, so a copied Reference would refer to the original's key.
  srtp_master_key_t* masters[1] = {&master};
  bool mki;
  explicit Reference(uint32_t mkiSize) : mki(mkiSize != 0) {
    // libsrtp2 takes the master key and salt as one run of bytes, here 16 + 14 = 30.
    keySalt = kKey;
    keySalt.insert(keySalt.end(), kSalt.begin(), kSalt.end());
    srtp_policy_t policy{};
    srtp_crypto_policy_set_rtp_default(&policy.rtp);
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    policy.ssrc.type = ssrc_any_inbound;
    // The 127-behind and 128-behind cases depend on this size: the newest index and the 127 before
    // it can be told apart, anything older is refused.
    policy.window_size = 128;
    if (mki) {
      master.key = keySalt.data();
      master.mki_id = mkiId;
      master.mki_size = mkiSize;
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
  // The plaintext, or empty when refused.
  std::vector<uint8_t> unprotect(std::vector<uint8_t> p, bool rtcp) {
    // Works on its own copy because libsrtp2 decrypts in place and the caller still needs the
    // packet for the other receiver. len comes back as the plaintext length.
    int len = int(p.size());
    srtp_err_status_t st = rtcp ? srtp_unprotect_rtcp_mki(session, p.data(), &len, mki)
                                : srtp_unprotect_mki(session, p.data(), &len, mki);
    if (st != srtp_err_status_ok) return {};
    p.resize(size_t(len));
    return p;
  }
};

struct Ours {
  SRTPSession s{};
  Ours(bool rtcp, uint32_t mkiSize) {
    SRTPParams p = paramsFor(rtcp, mkiSize, kMki);
    SRTPSession_initSession(&s, 10, &p);
  }
  ~Ours() { SRTPSession_resetSession(&s); }
  // Runs the receive steps one by one on the context that authentication selects. The tag and
  // replay checks come before the update, so a packet refused by either never reaches
  // SRTP_updateSeqnoReceive. An empty result means refused, which is unambiguous because a genuine
  // plaintext has at least a header.
  std::vector<uint8_t> unprotect(std::vector<uint8_t> p) {
    SRTPContext* ctx = nullptr;
    uint32_t n = SRTPSession_authenticateCtx(&s, kSsrc, p.data(), uint32_t(p.size()), &ctx);
    if (!n || !SRTP_checkReplay(ctx, p.data(), n)) return {};
    int encrypted = 0;
    n = SRTP_updateSeqnoReceive(ctx, p.data(), n, &encrypted);
    if (n && encrypted) n = SRTP_decryptBuffer(ctx, p.data(), n);
    if (!n) return {};
    p.resize(n);
    return p;
  }
};

constexpr uint64_t k15 = 1u << 15;
constexpr uint64_t k16 = 1u << 16;
constexpr uint64_t kRoc1 = k16;  // index of ROC 1, SEQ 0

// Probes run in order on the same receivers, and an accepted one changes their state: the same
// index can be listed first as accepted and then as refused.
struct Probe {
  uint64_t index;
  bool accepted;            // what both receivers must answer
  uint32_t mki = kMki;      // MKI the probe carries
};

struct IndexCase {
  const char* name;
  bool rtcp;
  uint32_t mkiSize;
  std::vector<uint64_t> history;
  std::vector<Probe> probes;
};

// GoogleTest finds this by its name and prints the case name where it would otherwise dump the
// object's bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// Both ends are included: range(1000, 1200) gives 201 indices.
std::vector<uint64_t> range(uint64_t from, uint64_t to) {
  std::vector<uint64_t> v;
  for (uint64_t i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<uint64_t> join(std::vector<uint64_t> a, const std::vector<uint64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case puts the receivers in a known state and then probes an edge. With 1200 as the newest
// index, 1073 is 127 behind and still inside the window, while 1072 is 128 behind and too old even
// if never seen. An SRTP packet carries only SEQ, so a jump of 65536 from 100 looks like 100
// again; the receiver picks the wrong ROC and the tag fails.
const std::vector<IndexCase>& cases() {
  // At stream start a step from 100 to 40000 exceeds half a cycle, but no ROC lies below 0, so it
  // must be taken as ROC 0. SRTCP sends its whole index, so even a jump of 2^30 is accepted. Index
  // k16 - 2 after k16 + 5 has to be placed back in ROC 0.
  static const std::vector<IndexCase> all = {
      {"ReplayOfLastPacket", false, 0, range(1000, 1200), {{1200, false}, {1201, true}}},
      {"ReplayOf127Behind", false, 0, range(1000, 1200), {{1073, false}}},
      {"Unseen127BehindAcceptedOnce", false, 0, join(range(1000, 1050), {1200}), {{1073, true}, {1073, false}}},
      {"ReplayOf128Behind", false, 0, range(1000, 1200), {{1072, false}}},
      {"Unseen128BehindIsTooOld", false, 0, join(range(1000, 1050), {1200}), {{1072, false}}},
      {"RecordedPacket2To15BehindThenRecentReplays", false, 0, join(range(0, 10), range(k15 - 120, k15)),
       {{0, false}, {k15 - 1, false}, {k15 - 60, false}, {k15 - 119, false}, {k15 + 1, true}}},
      {"RecordedPacket2To15Plus1Behind", false, 0, join(range(0, 10), range(k15 - 100, k15 + 1)),
       {{0, false}, {1, false}, {k15, false}, {k15 + 2, true}}},
      {"RecordedPacket2To15BehindAfterWrap", false, 0,
       {0, 30000, 60000, kRoc1 + 10, kRoc1 + 30000, kRoc1 + 40000},
       {{kRoc1 + 40000 - k15, false}, {kRoc1 + 7000, false}}},
      {"JumpOf2To16Ahead", false, 0, range(90, 100), {{k16 + 100, false}, {k16 + 99, false}, {101, true}}},
      {"JumpOf2To16Behind", false, 0, {0, 30000, 60000, kRoc1 + 10, kRoc1 + 100},
       {{100, false}, {kRoc1 + 101, true}}},
      {"Wrap", false, 0, range(k16 - 10, k16 - 1), {{k16, true}, {k16 + 1, true}, {k16 - 3, false}, {k16 + 1, false}}},
      {"LateGenuinePacketAcrossWrap", false, 0, join(range(k16 - 10, k16 - 3), range(k16, k16 + 5)),
       {{k16 - 2, true}, {k16 - 2, false}}},
      {"UnknownMki", false, 4, range(10, 20), {{21, false, kOtherMki}, {21, true}, {21, false}}},
      {"UnknownMkiSrtcp", true, 4, range(10, 20), {{21, false, kOtherMki}, {21, true}}},
      {"JumpAbove2To15AtStreamStart", false, 0, {100}, {{40000, true}, {40001, true}, {100, false}}},
      {"JumpAbove2To15AtStreamStartThenWrap", false, 0, {100, 40000, 60000}, {{kRoc1 + 5, true}, {39990, false}}},
      {"SrtcpIndexZero", true, 0, {0}, {{0, false}, {1, true}}},
      {"SrtcpHighestIndex", true, 0, {(1u << 31) - 1},
       {{(1u << 31) - 1, false}, {(1u << 31) - 2, true}, {0, false}}},
      {"SrtcpJumpOf2To30", true, 0, range(5, 10), {{10 + (1u << 30), true}, {10 + (1u << 30) - 128, false}, {10, false}}},
      {"SrtcpReplayAnd128Behind", true, 0, range(1, 300), {{300, false}, {173, false}, {172, false}, {301, true}}},
  };
  return all;
}

class SrtpIndexEdges : public ::testing::TestWithParam<IndexCase> {
 protected:
  // libsrtp2 must be initialised before any session is created; once for the suite is enough.
  static void SetUpTestSuite() { srtp_init(); }
};

TEST_P(SrtpIndexEdges, BothReceiversAgree) {
  const IndexCase& c = GetParam();
  Reference reference(c.mkiSize);
  Ours ours(c.rtcp, c.mkiSize);
  for (uint64_t index : c.history) {
    SCOPED_TRACE("history index " + std::to_string(index));
    auto wire = protectAt(c.rtcp, index, c.mkiSize, kMki);
    // The history has to be accepted by both, or the probes would start from different states;
    // hence ASSERT here and EXPECT for the probes.
    ASSERT_EQ(plainAt(c.rtcp, index), reference.unprotect(wire, c.rtcp));
    ASSERT_EQ(plainAt(c.rtcp, index), ours.unprotect(wire));
  }
  for (const Probe& probe : c.probes) {
    SCOPED_TRACE("probe index " + std::to_string(probe.index));
    auto wire = protectAt(c.rtcp, probe.index, c.mkiSize, probe.mki);
    auto theirs = reference.unprotect(wire, c.rtcp);
    auto mine = ours.unprotect(wire);
    EXPECT_EQ(!theirs.empty(), !mine.empty()) << "libsrtp2 and ours disagree";
    EXPECT_EQ(theirs, mine);
    // Agreement alone would let both be wrong in the same way, so the answer is also held against
    // the table.
    EXPECT_EQ(probe.accepted, !mine.empty());
    if (probe.accepted) {
      EXPECT_EQ(plainAt(c.rtcp, probe.index), mine);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SrtpIndexEdges, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<IndexCase>& i) { return std::string(i.param.name); });

}  // namespace
