// Received SRTP and SRTCP packets through the whole receiver chain, with replays.
//
// The first byte picks the packet type, whether tags are checked, the tag length, an MKI
// length, the flags and the cipher. The rest is a script of operations:
//   0 send:    seq (2 bytes), SSRC choice, payload length, payload -> our sender protects
//              the packet, the receiver takes it and the wire bytes join the history
//   1 replay:  history choice -> the receiver takes an earlier wire packet again
//   2 mutate:  history choice, byte position, XOR value -> a changed copy
//   3 raw:     length, bytes -> arbitrary bytes to the receiver and the sender chain
// The receiver keeps two contexts, so the four SSRCs keep evicting and recalling each other.
// With 80-bit tags checked, a packet accepted once is never accepted again and a changed
// packet never at all; an accepted packet decrypts to what was sent.
#include <cstring>
#include <vector>

#include "plugins/rtp/functional/protocols/srtp/srtpsession.h"

namespace {

struct Script {
  const uint8_t* p;
  size_t left;
  bool take(size_t n, const uint8_t** out) {
    if (left < n) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
  bool byte(uint8_t* b) {
    const uint8_t* at;
    if (!take(1, &at)) return false;
    *b = *at;
    return true;
  }
};

struct Sent {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> wire;
  bool accepted;
};

uint32_t ssrcOf(const std::vector<uint8_t>& p, bool rtcp) {
  size_t at = rtcp ? 4 : 8;
  if (p.size() < at + 4) return 0;
  return (uint32_t(p[at]) << 24) | (uint32_t(p[at + 1]) << 16) | (uint32_t(p[at + 2]) << 8) | p[at + 3];
}

// The receiver chain as the decoder element runs it; the plaintext, or empty when refused.
std::vector<uint8_t> receive(SRTPSession* rx, std::vector<uint8_t> packet, bool rtcp) {
  SRTPContext* ctx = nullptr;
  uint32_t n = SRTPSession_authenticateCtx(rx, ssrcOf(packet, rtcp), packet.data(), uint32_t(packet.size()), &ctx);
  if (!n || !SRTP_checkReplay(ctx, packet.data(), n)) return {};
  int encrypted = 0;
  n = SRTP_updateSeqnoReceive(ctx, packet.data(), n, &encrypted);
  if (n && encrypted) n = SRTP_decryptBuffer(ctx, packet.data(), n);
  packet.resize(n);
  return packet;
}

std::vector<uint8_t> protect(SRTPSession* tx, std::vector<uint8_t> packet, bool rtcp) {
  SRTPContext* ctx = SRTPSession_getCtxFromSession(tx, ssrcOf(packet, rtcp));
  if (!ctx) return {};
  uint32_t size = uint32_t(packet.size());
  uint32_t cap = SRTP_requiredSize(ctx, packet.data(), size);
  packet.resize(cap);
  uint32_t n = SRTP_updateSeqnoSend(ctx, packet.data(), size, packet.data(), cap);
  if (n) n = SRTP_encryptBuffer(ctx, packet.data(), n, packet.data(), n);
  if (n) n = SRTP_addAuth(ctx, packet.data(), n, cap);
  packet.resize(n);
  return packet;
}

std::vector<uint8_t> plainPacket(bool rtcp, uint16_t seq, uint32_t ssrc, const uint8_t* payload, size_t len) {
  std::vector<uint8_t> p(rtcp ? 8 : 12, 0);
  p[0] = 0x80;
  p[1] = rtcp ? 200 : 96;
  if (!rtcp) {
    p[2] = uint8_t(seq >> 8);
    p[3] = uint8_t(seq);
  }
  size_t at = rtcp ? 4 : 8;
  for (int i = 0; i < 4; ++i) p[at + i] = uint8_t(ssrc >> (24 - 8 * i));
  p.insert(p.end(), payload, payload + len);
  if (rtcp) {
    size_t words = (p.size() + 3) / 4;
    p.resize(words * 4);
    p[2] = uint8_t((words - 1) >> 8);
    p[3] = uint8_t(words - 1);
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t mode = data[0];
  SRTPParams p;
  memset(&p, 0, sizeof p);
  p.iType = mode & 1;
  p.iAuth = (mode & 2) ? SRTP_AUTH_NONE : SRTP_AUTH_HMAC_SHA1;
  p.iAuthLen = (mode & 0x80) ? 4 : 10;
  p.iMkiSize = (mode >> 2) & 3;
  p.iMkiIdx = 0xA5;
  p.iFlags = (mode >> 4) & 7;
  p.iKeySize = 128;
  p.iCipher = (mode & 0x80) ? SRTP_CIPHER_AES_F8 : SRTP_CIPHER_AES_CM;
  memset(p.masterKey, 0x2B, 16);
  memset(p.masterSalt, 0x5C, 14);
  const bool rtcp = p.iType == SRTP_TYPE_SRTCP;
  const bool tagsChecked = p.iAuth == SRTP_AUTH_HMAC_SHA1 && p.iAuthLen == 10 &&
                           (rtcp || !(p.iFlags & SRTP_FLAG_UNAUTHENTICATED_SRTP));

  SRTPSession tx{}, rx{};
  SRTPSession_initSession(&tx, 4, &p);
  SRTPSession_initSession(&rx, 2, &p);
  std::vector<Sent> history;
  Script s{data + 1, size - 1};
  uint8_t op;
  while (s.byte(&op) && history.size() < 256) {
    switch (op & 3) {
      case 0: {
        const uint8_t* seq;
        uint8_t which, len;
        const uint8_t* payload;
        if (!s.take(2, &seq) || !s.byte(&which) || !s.byte(&len) || !s.take(len, &payload)) break;
        auto plain = plainPacket(rtcp, uint16_t((seq[0] << 8) | seq[1]), 0x1000u + (which & 3), payload, len);
        auto wire = protect(&tx, plain, rtcp);
        if (wire.empty()) break;
        auto out = receive(&rx, wire, rtcp);
        if (!out.empty() && tagsChecked && out != plain) __builtin_trap();
        history.push_back({plain, wire, !out.empty()});
        break;
      }
      case 1: {
        uint8_t which;
        if (!s.byte(&which) || history.empty()) break;
        Sent& old = history[which % history.size()];
        auto out = receive(&rx, old.wire, rtcp);
        if (!out.empty() && tagsChecked && old.accepted) __builtin_trap();  // a replay got through
        if (!out.empty()) old.accepted = true;
        break;
      }
      case 2: {
        uint8_t which, at, flip;
        if (!s.byte(&which) || !s.byte(&at) || !s.byte(&flip) || history.empty()) break;
        auto changed = history[which % history.size()].wire;
        changed[at % changed.size()] ^= flip;
        auto out = receive(&rx, changed, rtcp);
        if (!out.empty() && tagsChecked && flip) __builtin_trap();  // a forgery got through
        break;
      }
      default: {
        uint8_t len;
        const uint8_t* bytes;
        if (!s.byte(&len) || !s.take(len, &bytes)) break;
        std::vector<uint8_t> raw(bytes, bytes + len);
        receive(&rx, raw, rtcp);
        protect(&tx, raw, rtcp);
        break;
      }
    }
  }
  SRTPSession_resetSession(&tx);
  SRTPSession_resetSession(&rx);
  return 0;
}
