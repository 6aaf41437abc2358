/*
 * Exercises the session layer, which keeps one SRTP context per SSRC and picks it for each call.
 * Packets go through send on one session and receive on another, so the tests see how contexts are
 * created, evicted, restored and rekeyed. A sender at its limit refuses a new SSRC, while a
 * receiver evicts the least recently used one and remembers its sequence state. The receiver
 * limits and the number of streams are chosen so that it is known which stream gets evicted.
 */
#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"
#include "plugins/rtp/tests/srtp_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace srtptest;

namespace {

struct Lines {
  std::vector<std::string> text;
  static void hook(void* data, int, const char* line) { static_cast<Lines*>(data)->text.push_back(line); }
  bool has(const std::string& s) const {
    for (auto& t : text)
      if (t.find(s) != std::string::npos) return true;
    return false;
  }
};

const SRTPParams kRtp = params(SRTP_TYPE_SRTP, hex("E1F97A0D3E018BE0D64FA32C06DE4139"), hex("0EC675AD498AFEEBB6960B3AABE6"));

// Takes the packet by value and protects it in place. Once a step returns 0 the later ones are
// skipped and the final resize empties the packet, which is how the tests recognise a refusal.
std::vector<uint8_t> send(SRTPSession* s, uint32_t ssrc, std::vector<uint8_t> pkt) {
  uint32_t n = uint32_t(pkt.size());
  uint32_t cap = SRTPSession_requiredSize(s, ssrc, pkt.data(), n);
  if (!cap) return {};
  pkt.resize(cap);
  n = SRTPSession_updateSeqnoSend(s, ssrc, pkt.data(), n, cap);
  if (n) n = SRTPSession_encryptBuffer(s, ssrc, pkt.data(), n);
  if (n) n = SRTPSession_addAuth(s, ssrc, pkt.data(), n, cap);
  pkt.resize(n);
  return pkt;
}

// Follows the same order as a single context: tag, replay, sequence, then decryption only if the
// packet was marked as encrypted. An empty result does not tell which step refused it.
std::vector<uint8_t> receive(SRTPSession* s, uint32_t ssrc, std::vector<uint8_t> pkt) {
  uint32_t n = SRTPSession_authenticate(s, ssrc, pkt.data(), uint32_t(pkt.size()));
  if (!n || !SRTPSession_checkReplay(s, ssrc, pkt.data(), n)) return {};
  int enc = 0;
  n = SRTPSession_updateSeqnoReceive(s, ssrc, pkt.data(), n, &enc);
  if (n && enc) n = SRTPSession_decryptBuffer(s, ssrc, pkt.data(), n);
  pkt.resize(n);
  return pkt;
}

// Owns a session and the messages it prints. The session holds the address of `lines`, so an
// object of this type must not be copied or moved. The hook is set after initialisation, so
// earlier messages are not collected.
struct Session {
  SRTPSession s{};
  Lines lines;
  explicit Session(const SRTPParams& p, uint32_t max = 10) {
    SRTPSession_initSession(&s, max, &p);
    SRTPSession_setPrintFunc(&s, &lines, Lines::hook);
  }
  ~Session() { SRTPSession_resetSession(&s); }
};

TEST(SrtpSession, SenderRefusesSsrcBeyondLimitInsteadOfEvicting) {
  Session tx(kRtp);
  for (uint32_t ssrc = 1; ssrc <= 10; ++ssrc) EXPECT_FALSE(send(&tx.s, ssrc, rtpPacket(1, ssrc, 8)).empty());
  EXPECT_TRUE(send(&tx.s, 11, rtpPacket(1, 11, 8)).empty());
  EXPECT_TRUE(tx.lines.has("SRTPSession : refusing ssrc 11"));
  EXPECT_EQ(10, DList_getCount(tx.s.ctxList));
  // The limit concerns new streams only: a known SSRC goes on sending, and removing one frees a
  // place for the next.
  EXPECT_FALSE(send(&tx.s, 1, rtpPacket(2, 1, 8)).empty());
  SRTPSession_removeCtxFromSession(&tx.s, 3);
  EXPECT_FALSE(send(&tx.s, 11, rtpPacket(1, 11, 8)).empty());
}

TEST(SrtpSession, ReceiverKeepsOnlyAuthenticatedSsrcs) {
  Session tx(kRtp), rx(kRtp);
  auto good = send(&tx.s, 5, rtpPacket(1, 5, 8));
  auto bad = good;
  // The last byte belongs to the tag, so the packet fails authentication. A context made for it
  // must not stay, or forged SSRCs could fill the list.
  bad.back() ^= 1;
  EXPECT_TRUE(receive(&rx.s, 5, bad).empty());
  EXPECT_TRUE(rx.lines.has("SRTPSession_authenticate : new ssrc 5, failed to authenticate"));
  EXPECT_EQ(0, DList_getCount(rx.s.ctxList));
  EXPECT_EQ(rtpPacket(1, 5, 8), receive(&rx.s, 5, good));
  EXPECT_EQ(1, DList_getCount(rx.s.ctxList));
}

TEST(SrtpSession, ReceiverEvictsLeastRecentlyUsed) {
  Session tx(kRtp, 2), rx(kRtp, 2);
  std::vector<uint8_t> pk[4];
  for (uint32_t ssrc = 1; ssrc <= 2; ++ssrc) pk[ssrc] = send(&tx.s, ssrc, rtpPacket(1, ssrc, 8));
  // The sender is also limited to two streams and does not evict, so a place has to be freed
  // before stream 3 can start.
  SRTPSession_removeCtxFromSession(&tx.s, 1);
  pk[3] = send(&tx.s, 3, rtpPacket(1, 3, 8));
  EXPECT_FALSE(receive(&rx.s, 1, pk[1]).empty());
  EXPECT_FALSE(receive(&rx.s, 2, pk[2]).empty());
  EXPECT_FALSE(receive(&rx.s, 3, pk[3]).empty());
  EXPECT_TRUE(rx.lines.has("SRTPSession_authenticate : removing old ssrc 1"));
}

TEST(SrtpSession, EvictedStreamKeepsItsReplayStateAndRoc) {
  Session tx(kRtp), rx(kRtp);
  std::vector<std::vector<uint8_t>> wrapped;  // stream 1 runs past its first wrap
  // Twelve packets, 65530 to 65535 and then 0 to 5, leave stream 1 at rollover count 1. A context
  // that started afresh would assume 0.
  for (uint32_t seq = 65530; seq <= 65536 + 5; ++seq) {
    auto wire = send(&tx.s, 1, rtpPacket(uint16_t(seq), 1, 8));
    ASSERT_FALSE(receive(&rx.s, 1, wire).empty()) << seq;
    wrapped.push_back(wire);
  }
  // With stream 1 this makes twelve streams for ten places, so the two oldest, 1 and 100, are
  // evicted. Each one gets its own sender because a single session would stop at ten.
  for (uint32_t ssrc = 100; ssrc < 111; ++ssrc) {  // eleven more streams come and go
    Session other(kRtp);
    ASSERT_FALSE(receive(&rx.s, ssrc, send(&other.s, ssrc, rtpPacket(1, ssrc, 8))).empty());
  }
  EXPECT_TRUE(rx.lines.has("SRTPSession_authenticate : removing old ssrc 1"));
  EXPECT_EQ(2u, SRTPSession_rememberedCount(&rx.s));  // stream 1 and stream 100
  for (const auto& old : wrapped) EXPECT_TRUE(receive(&rx.s, 1, old).empty());
  // Accepted only if the receiver restored count 1 along with the window. Stream 1 then leaves the
  // remembered set and pushes out 101, so the number stays at two.
  EXPECT_EQ(rtpPacket(6, 1, 8), receive(&rx.s, 1, send(&tx.s, 1, rtpPacket(6, 1, 8))));
  EXPECT_TRUE(rx.lines.has("ssrc 1 resumes from its remembered sequence state"));
  EXPECT_EQ(2u, SRTPSession_rememberedCount(&rx.s));  // 100 and now 101
}

TEST(SrtpSession, NewSsrcRefusedRatherThanForgettingAnEvictedStream) {
  // The receiver holds a single active stream, so each new one evicts the one before it. The
  // sender's limit is set high enough that a refusal can only come from the receiver.
  Session tx(kRtp, SRTP_SESSION_MAX_REMEMBERED + 2), rx(kRtp, 1);
  std::vector<uint8_t> first;
  for (uint32_t ssrc = 1; ssrc <= SRTP_SESSION_MAX_REMEMBERED + 1; ++ssrc) {
    auto wire = send(&tx.s, ssrc, rtpPacket(1, ssrc, 8));
    if (ssrc == 1) first = wire;
    ASSERT_FALSE(receive(&rx.s, ssrc, wire).empty()) << ssrc;
  }
  EXPECT_EQ(SRTP_SESSION_MAX_REMEMBERED, SRTPSession_rememberedCount(&rx.s));
  // At this point the memory is full and one stream is active. One more would have to evict that
  // stream with no room left to remember it, so the newcomer is refused.
  uint32_t extra = SRTP_SESSION_MAX_REMEMBERED + 2;
  EXPECT_TRUE(receive(&rx.s, extra, send(&tx.s, extra, rtpPacket(1, extra, 8))).empty());
  EXPECT_TRUE(rx.lines.has("refusing new ssrc"));
  EXPECT_TRUE(receive(&rx.s, 1, first).empty());  // still a replay
  // Stream 1 can still return: it gives up its own remembered entry, which makes room for the
  // stream it displaces.
  EXPECT_FALSE(receive(&rx.s, 1, send(&tx.s, 1, rtpPacket(2, 1, 8))).empty());
}

TEST(SrtpSession, UpdateRekeysAllContextsKeepingSequenceState) {
  Session tx(kRtp), rx(kRtp);
  auto first = send(&tx.s, 7, rtpPacket(100, 7, 8));
  EXPECT_FALSE(receive(&rx.s, 7, first).empty());
  SRTPParams q = params(SRTP_TYPE_SRTP, std::vector<uint8_t>(16, 3), std::vector<uint8_t>(14, 4));
  SRTPSession_updateSession(&tx.s, &q);
  SRTPSession_updateSession(&rx.s, &q);
  // The number was already used under the old key, and the window outlives the rekeying, so only
  // 101 gets through.
  EXPECT_TRUE(receive(&rx.s, 7, send(&tx.s, 7, rtpPacket(100, 7, 8))).empty());  // replay
  EXPECT_FALSE(receive(&rx.s, 7, send(&tx.s, 7, rtpPacket(101, 7, 8))).empty());
}

TEST(SrtpSession, ResetIsHarmlessAndRepeatable) {
  // The braces zero the session, and reset has to cope with that state as well as with a second
  // call. Afterwards lookups must report 0 or null without a context list.
  SRTPSession s{};
  SRTPSession_resetSession(&s);
  SRTPSession_resetSession(&s);
  EXPECT_EQ(nullptr, s.ctxList);
  uint8_t pkt[20] = {0x80};
  EXPECT_EQ(0u, SRTPSession_requiredSize(&s, 1, pkt, 20));
  EXPECT_EQ(0u, SRTPSession_authenticate(&s, 1, pkt, 20));
  EXPECT_EQ(nullptr, SRTPSession_getCtxFromSession(&s, 1));
}

}  // namespace
