// SRTP context: parameters, key derivation, sequence and ROC tracking, replay window,
// protection and checking of SRTP and SRTCP packets in place (RFC 3711).
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include "platform/logging/NUVLog.h"

#include <openssl/crypto.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Protects and checks SRTP or SRTCP packets in the caller's buffer, with one context per packet
// type and direction of use. To send, SRTP_updateSeqnoSend sets the index and appends the trailer
// fields, then the packet is encrypted and tagged. To receive, the order is SRTP_authenticate,
// SRTP_checkReplay, SRTP_updateSeqnoReceive, SRTP_decryptBuffer, each taking the size the previous
// size-returning step left. The steps share `roc` and `seqno` for the packet in hand and `lastRoc`
// and `lastSeqno` for the highest one seen, so skipping or swapping steps gives a wrong IV or
// replay decision.
constexpr uint32_t kReplayWindowBits = 128;

void vprintTo(SRTPPrintFunc func, void* data, int level, const char* format, va_list args) {
  // Longer messages are cut at 511 characters, before either output sees them.
  char text[512] = {0};
  vsnprintf(text, sizeof text, format, args);
  if (func) {
    func(data, level, text);
    return;
  }
  size_t n = strlen(text);
  while (n && text[n - 1] == '\n') text[--n] = 0;
  static NUVLoggerHandle log = NUVLogger_getLogger("srtp");
  NUV_LOG(log, level == 0 ? NUVLogLevel_Info : NUVLogLevel_Warning, text);
}

// The window is a ring of bits, most significant bit first: position 10 is mask 0x20 in byte 1.
// `replayPos` is the bit of the highest index accepted.
bool replayBit(const SRTPContext* ctx, uint32_t pos) {
  return ctx->replayWindow[pos / 8] & (0x80 >> (pos % 8));
}
void setReplayBit(SRTPContext* ctx, uint32_t pos) { ctx->replayWindow[pos / 8] |= uint8_t(0x80 >> (pos % 8)); }
void clearReplayBit(SRTPContext* ctx, uint32_t pos) { ctx->replayWindow[pos / 8] &= uint8_t(~(0x80 >> (pos % 8))); }

// Forgets all earlier packets and marks the current one as received at position 0.
void restartReplayWindow(SRTPContext* ctx) {
  memset(ctx->replayWindow, 0, sizeof ctx->replayWindow);
  setReplayBit(ctx, 0);
  ctx->replayPos = 0;
}

// Length of the RTP header with CSRCs and extension, or 0 when it does not fit in `limit`.
uint32_t rtpHeaderLength(const uint8_t* p, uint32_t limit) {
  if (limit < 12) return 0;
  uint32_t len = 12 + 4u * (p[0] & 0x0F);
  if (p[0] & 0x10) {
    // The extension's own length field lies in these four bytes, so they must fit before it is
    // read. With two CSRCs and a three-word extension the result is 20 + 4 + 12 = 36.
    if (len + 4 > limit) return 0;
    len += 4 + 4u * srtpGet16(p + len + 2);
  }
  return len <= limit ? len : 0;
}

// Byte i of the MKI field as sent: the value in network byte order in the field's last
// (at most four) bytes, zeros before. libsrtp2 and SDES peers read the MKI as plain bytes.
uint8_t mkiByte(const SRTPContext* ctx, uint32_t i) {
  uint32_t shift = 8 * (ctx->MKISize - 1 - i);
  // The test avoids a shift by 32 or more. With a six-byte field and value 0x01020304, bytes 0 and
  // 1 are zero, byte 2 is 01 and byte 5 is 04.
  return shift < 32 ? uint8_t(ctx->mkiValue >> shift) : 0;
}

void writeMki(const SRTPContext* ctx, uint8_t* at) {
  for (uint32_t i = 0; i < ctx->MKISize; ++i) at[i] = mkiByte(ctx, i);
}

// The MKI selects the master key (RFC 3711 3.3): only the configured one is known.
bool mkiMatches(const SRTPContext* ctx, const uint8_t* at) {
  uint8_t diff = 0;
  // Differences are collected over the whole field instead of stopping at the first one.
  for (uint32_t i = 0; i < ctx->MKISize; ++i) diff |= uint8_t(at[i] ^ mkiByte(ctx, i));
  return diff == 0;
}

uint32_t mkiSize(const SRTPContext* ctx) { return ctx->hasMki ? ctx->MKISize : 0; }

void xorInto(uint8_t* data, const uint8_t* keystream, size_t len) {
  size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t a, b;
    // memcpy lets the loop work on eight bytes at a time at any alignment.
    memcpy(&a, data + i, 8);
    memcpy(&b, keystream + i, 8);
    a ^= b;
    memcpy(data + i, &a, 8);
  }
  for (; i < len; ++i) data[i] ^= keystream[i];
}

void freeCiphers(SRTPContext* ctx) {
  srtpAesClear(&ctx->keySchedule);
  srtpAesClear(&ctx->f8IvKey);
}

// Packet index of an SRTP packet: ROC and SEQ as one 48-bit number (RFC 3711 3.3.1).
uint64_t rtpIndex(uint32_t roc, uint16_t seq) { return (uint64_t(roc) << 16) | seq; }

// Highest index accepted so far, in the index space of the context's packet type.
uint64_t highestIndex(const SRTPContext* ctx) {
  if (ctx->type == SRTP_TYPE_SRTP) return rtpIndex(ctx->lastRoc, ctx->lastSeqno);
  // SRTCP indices have 31 bits: 15 from the ROC and 16 from the sequence number.
  return (uint64_t(ctx->lastRoc & 0x7FFF) << 16) | ctx->lastSeqno;
}

// ROC under which a received SRTP packet was protected, as far as the receiver can tell.
uint32_t receivedRoc(const SRTPContext* ctx, uint16_t seq) {
  // Before the first packet there is no sequence number to compare with, so the stored ROC is used
  // as it is.
  return ctx->initialised ? SRTP_estimateRoc(ctx, seq) : ctx->lastRoc;
}

// AES-f8 IV of the packet in hand (RFC 3711 4.1.2.2 and 4.1.2.3).
void f8Iv(const SRTPContext* ctx, const uint8_t* packet, uint8_t iv[16]) {
  memset(iv, 0, 16);
  if (ctx->type == SRTP_TYPE_SRTP) {
    memcpy(iv + 1, packet + 1, 11);  // M, PT, SEQ, TS, SSRC
    srtpPut32(iv + 12, ctx->roc);
  } else {
    // The E bit is part of this IV but is written to the packet only after encryption, so it is
    // set here for both directions.
    srtpPut32(iv + 4, 0x80000000u | ((ctx->roc << 16) | ctx->seqno));
    memcpy(iv + 8, packet, 8);  // V, P, RC, PT, length, SSRC
  }
}

// Encrypts or decrypts [start, end) of the packet with the context's cipher.
void transformPart(SRTPContext* ctx, uint8_t* packet, uint32_t start, uint32_t end) {
  if (end <= start) return;
  // The SSRC is at byte 8 of an RTP header and at byte 4 of an RTCP header.
  uint32_t ssrc = srtpGet32(packet + (ctx->type == SRTP_TYPE_SRTP ? 8 : 4));
  if (ctx->cipher == SRTP_CIPHER_AES_CM) {
    SRTP_transformAESCounter(ctx, ssrc, packet + start, end - start, packet + start);
  } else if (ctx->cipher == SRTP_CIPHER_AES_F8) {
    uint8_t iv[16];
    f8Iv(ctx, packet, iv);
    srtpAesF8(&ctx->keySchedule, &ctx->f8IvKey, iv, packet + start, end - start, packet + start);
  }
}

bool cipherEncrypts(const SRTPContext* ctx) {
  return ctx->cipher == SRTP_CIPHER_AES_CM || ctx->cipher == SRTP_CIPHER_AES_F8;
}

bool payloadInClear(const SRTPContext* ctx) {
  return ctx->type == SRTP_TYPE_SRTP ? (ctx->flags & SRTP_FLAG_UNENCRYPTED_SRTP)
                                     : (ctx->flags & SRTP_FLAG_UNENCRYPTED_SRTCP);
}

// The flag that turns tags off applies to SRTP alone; an SRTCP context with HMAC-SHA1 keeps its
// tag.
bool tagless(const SRTPContext* ctx) {
  return ctx->authAlgo != SRTP_AUTH_HMAC_SHA1 ||
         (ctx->type == SRTP_TYPE_SRTP && (ctx->flags & SRTP_FLAG_UNAUTHENTICATED_SRTP));
}

}  // namespace

void srtpPrintWith(SRTPPrintFunc func, void* data, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintTo(func, data, level, format, args);
  va_end(args);
}

void srtpPrint(const SRTPContext* ctx, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintTo(ctx->printFunc, ctx->printData, level, format, args);
  va_end(args);
}

// Clears the context without releasing anything, so one that already holds keys must go through
// SRTP_resetCtx first.
void SRTP_initCtx(SRTPContext* ctx, const SRTPParams* params) {
  memset(ctx, 0, sizeof *ctx);
  SRTP_updateCtx(ctx, params);
}

// Installs new parameters and keys in a context that is zeroed or already in use. ROC, sequence
// numbers, replay window and print function are left alone, so a stream can change keys without
// losing its place.
void SRTP_updateCtx(SRTPContext* ctx, const SRTPParams* params) {
  srtpHmacFree(&ctx->hmac);
  ctx->type = params->iType;
  ctx->flags = params->iFlags;
  ctx->authAlgo = params->iAuth;
  if (ctx->authAlgo == SRTP_AUTH_HMAC_SHA1) {
    ctx->authHashLen = params->iAuthLen ? params->iAuthLen : 10;
  } else {
    ctx->authHashLen = 0;
    srtpPrint(ctx, 1, "SRTP_addAuth: UNKNOWN auth method %d!!\n", int(params->iAuth));
  }
  if (params->iKeySize == 256) {
    ctx->keyBits = 256;
  } else {
    if (params->iKeySize != 128 && params->iKeySize != 0)
      srtpPrint(ctx, 1, "SRTP: Non-supported key-size %d. Defaultin to 128\n", int(params->iKeySize));
    ctx->keyBits = 128;
  }
  ctx->saltBits = 112;
  ctx->authKeyBits = 160;
  ctx->cipher = params->iCipher;
  ctx->kdrRoc = params->iKdrRoc;
  ctx->kdrSeqno = params->iKdrSeqno;
  ctx->mkiValue = params->iMkiIdx;
  ctx->MKISize = params->iMkiSize;
  ctx->hasMki = params->iMkiSize != 0;
  // The count belongs to the key, so it restarts here; clearing rekeyNeeded lets
  // SRTP_encryptBuffer work again.
  ctx->packetCountHigh = 0;
  ctx->packetCountLow = 0;
  ctx->rekeyNeeded = 0;
  memset(ctx->masterKey, 0, sizeof ctx->masterKey);
  memcpy(ctx->masterKey, params->masterKey, ctx->keyBits / 8);
  memset(ctx->masterSalt, 0, sizeof ctx->masterSalt);
  memcpy(ctx->masterSalt, params->masterSalt, 14);
  // Must come last: the derivation reads the type, cipher, algorithm, key size, master key and
  // salt set above.
  SRTP_deriveKeys(ctx);
}

void SRTP_resetCtx(SRTPContext* ctx) {
  // The HMAC and cipher state are released first, because the cleanse also erases the pointers to
  // them.
  srtpHmacFree(&ctx->hmac);
  freeCiphers(ctx);
  OPENSSL_cleanse(ctx, sizeof *ctx);
}

void SRTP_setPrintFunc(SRTPContext* ctx, void* data, SRTPPrintFunc func) {
  ctx->printData = data;
  ctx->printFunc = func;
}

void SRTP_setVerbose(SRTPContext* ctx, int on) {
  srtpPrint(ctx, 0, "Setting SRTP context verbose %s\n", on ? "on" : "off");
  ctx->verbose = on ? 1 : 0;
}

void SRTP_printCtx(SRTPContext* ctx) {
  static const char* const ciphers[] = {"NULL", "AES-CM", "AES-F8", "NONE"};
  static const char* const auths[] = {"SHA1-HMAC", "NONE"};
  srtpPrint(ctx, 0, "    SRTP: Crypto - Algo: %s-%d MKI: %s MKIsize: %d |",
            ctx->cipher < 4 ? ciphers[ctx->cipher] : "UNKNOWN!", int(ctx->keyBits),
            ctx->hasMki ? "YES" : "NO", int(ctx->MKISize));
  srtpPrint(ctx, 0, "     Auth - Algo: %s Length: %d", ctx->authAlgo < 2 ? auths[ctx->authAlgo] : "UNKNOWN!",
            int(ctx->authHashLen));
  srtpPrint(ctx, 0, "     LastSeqno:%05d Roc:%05d ", int(ctx->lastSeqno), int(ctx->lastRoc));
  srtpPrint(ctx, 0, "     CurrentSeqno:%05d Roc:%05d ", int(ctx->seqno), int(ctx->roc));
  srtpPrint(ctx, 0, "     Verbose: %s", ctx->verbose ? "on" : "off");
}

void SRTP_deriveKeys(SRTPContext* ctx) {
  if ((ctx->kdrRoc || ctx->kdrSeqno) && (ctx->lastSeqno || ctx->lastRoc))
    srtpPrint(ctx, 1, "SRTP_deriveKeys: WARNING!! - key derivation rate not supported!\n");
  // Labels 0, 1 and 2 give the SRTP cipher key, authentication key and salt; 3, 4 and 5 give the
  // SRTCP ones.
  const uint8_t base = ctx->type == SRTP_TYPE_SRTCP ? 3 : 0;
  SRTPAesKey prf{};
  bool prfReady = srtpAesSetKey(&prf, ctx->masterKey, ctx->keyBits);
  auto derive = [&](uint8_t label, uint8_t* out, int blocks) {
    uint8_t x[16];
    memcpy(x, ctx->masterSalt, 16);
    // The label goes into byte 7 of the salted block. Bytes 14 and 15 start at zero, since the
    // master salt fills 14 bytes, and byte 15 then counts the output blocks.
    x[7] ^= label;
    for (int b = 0; b < blocks; ++b) {
      if (prfReady) srtpAesBlock(&prf, x, out + 16 * b);
      x[15]++;
    }
  };
  derive(base + 0, ctx->sessionKey, ctx->keyBits == 256 ? 2 : 1);
  // Two blocks give 32 bytes, of which the HMAC key uses the first 20.
  derive(base + 1, ctx->sessionAuthKey, 2);
  derive(base + 2, ctx->sessionSalt, 1);
  ctx->sessionSalt[14] = ctx->sessionSalt[15] = 0;
  srtpAesClear(&prf);

  freeCiphers(ctx);
  // Keystream kept by SRTP_authenticate was made with the old key and must not be used after this.
  ctx->keystreamLen = 0;
  srtpAesSetKey(&ctx->keySchedule, ctx->sessionKey, ctx->keyBits);
  if (ctx->cipher == SRTP_CIPHER_AES_F8)
    srtpAesF8SetIvKey(&ctx->f8IvKey, ctx->sessionKey, ctx->keyBits, ctx->sessionSalt, 14);
  srtpHmacFree(&ctx->hmac);
  if (ctx->authAlgo == SRTP_AUTH_HMAC_SHA1) ctx->hmac = srtpHmacNew(ctx->sessionAuthKey, 20);
}

// Builds the counter block from the session salt, with the SSRC XORed into bytes 4 to 7 and the
// packet index into bytes 8 to 13. The last two bytes stay zero for the block counter. ROC 1 with
// sequence number 2 changes bytes 11 and 13.
void counterIv(const SRTPContext* ctx, uint32_t ssrc, uint32_t roc, uint16_t seqno, uint8_t iv[16]) {
  memcpy(iv, ctx->sessionSalt, 14);
  iv[14] = iv[15] = 0;
  iv[4] ^= uint8_t(ssrc >> 24); iv[5] ^= uint8_t(ssrc >> 16); iv[6] ^= uint8_t(ssrc >> 8); iv[7] ^= uint8_t(ssrc);
  iv[8] ^= uint8_t(roc >> 24); iv[9] ^= uint8_t(roc >> 16); iv[10] ^= uint8_t(roc >> 8); iv[11] ^= uint8_t(roc);
  iv[12] ^= uint8_t(seqno >> 8); iv[13] ^= uint8_t(seqno);
}

uint32_t SRTP_transformAESCounter(SRTPContext* ctx, uint32_t ssrc, const uint8_t* in, uint32_t len,
                                  uint8_t* out) {
  uint8_t iv[16];
  counterIv(ctx, ssrc, ctx->roc, ctx->seqno, iv);
  srtpAesCtr(&ctx->keySchedule, iv, in, len, out);
  return len;
}

// Picks the ROC that puts `seq` nearest to the last sequence number. With last 65530 at ROC 5,
// packet 3 is past the wrap and gets ROC 6; with last 3 at ROC 6, packet 65530 is a late one and
// gets ROC 5. The signed 32-bit copies keep the differences from wrapping.
uint32_t SRTP_estimateRoc(const SRTPContext* ctx, uint16_t seq) {
  int32_t sl = ctx->lastSeqno;
  int32_t s = seq;
  if (sl < 32768) {
    // A packet from before the last wrap; at ROC 0 there was none, so it belongs to ROC 0.
    if (s - sl > 32768) return ctx->lastRoc ? ctx->lastRoc - 1 : 0;
    return ctx->lastRoc;
  }
  return sl - 32768 > s ? ctx->lastRoc + 1 : ctx->lastRoc;
}

void SRTP_updateLastSeqno(SRTPContext* ctx) {
  if (!ctx->initialised) {
    ctx->initialised = 1;
    ctx->lastRoc = ctx->deriveRoc = ctx->roc;
    ctx->lastSeqno = ctx->deriveSeqno = ctx->seqno;
    return;
  }
  int32_t rocDiff = int32_t(ctx->roc - ctx->lastRoc);
  int32_t seqDiff = int32_t(ctx->seqno) - int32_t(ctx->lastSeqno);
  // Late packets leave the highest index alone; their own `roc` and `seqno` still serve for the
  // cipher.
  if (!(rocDiff > 0 || (rocDiff == 0 && seqDiff > 0))) return;
  ctx->lastRoc = ctx->roc;
  ctx->lastSeqno = ctx->seqno;
  if (!ctx->kdrRoc && !ctx->kdrSeqno) return;
  // The next derivation point is the last one plus the rate, with a carry into the ROC: 65000 +
  // 1000 gives 66000, so one more ROC and sequence number 464.
  uint32_t sum = uint32_t(ctx->deriveSeqno) + ctx->kdrSeqno;
  uint32_t pointRoc = ctx->deriveRoc + ctx->kdrRoc + sum / 65536;
  uint16_t pointSeq = uint16_t(sum % 65536);
  int32_t dr = int32_t(ctx->roc - pointRoc);
  int32_t ds = int32_t(ctx->seqno) - int32_t(pointSeq);
  if (dr > 0 || (dr == 0 && ds >= 0)) {
    ctx->deriveRoc = ctx->roc;
    ctx->deriveSeqno = ctx->seqno;
    SRTP_deriveKeys(ctx);
  }
}

uint32_t SRTP_requiredSize(SRTPContext* ctx, const uint8_t* packet, uint32_t size) {
  if (ctx->type == SRTP_TYPE_SRTP && (ctx->flags & SRTP_FLAG_UNAUTHENTICATED_SRTP))
    return size + mkiSize(ctx);
  // The three additions are the tag, the MKI and the SRTCP index word; authHashLen is 0 when the
  // algorithm is not HMAC-SHA1.
  return size + ctx->authHashLen + mkiSize(ctx) + (ctx->type == SRTP_TYPE_SRTCP ? 4 : 0);
}

// Prepares a packet for encryption and returns its size with the SRTCP index and the MKI appended,
// or 0 on failure. The tag is not added here, so the caller still needs room for it.
uint32_t SRTP_updateSeqnoSend(SRTPContext* ctx, const uint8_t* packet, uint32_t size, uint8_t* buffer,
                              uint32_t capacity) {
  if (capacity < size) return 0;
  uint32_t spare = capacity - size;
  if (buffer != packet) memmove(buffer, packet, size);
  if (ctx->type == SRTP_TYPE_SRTCP) {
    // Room for both trailer fields is checked before the index moves, so a refused packet uses up
    // no index.
    if (size < 8 || spare < 4 + mkiSize(ctx)) return 0;
    if (ctx->seqno == 65535) {
      // The sequence part runs from 1 to 65535 and skips 0, which gives 65535 packets per ROC
      // value, in step with the packet count in encryptPrologue.
      ctx->roc = (ctx->roc + 1) & 0x7FFF;
      ctx->seqno = 1;
    } else {
      ctx->seqno++;
    }
    // The E bit starts as 0 and is set by SRTP_encryptBuffer only if the packet is really
    // encrypted. ROC 2 with sequence number 5 is written as 0x00020005.
    srtpPut32(buffer + size, ((ctx->roc & 0x7FFF) << 16) | ctx->seqno);
    size += 4;
    spare -= 4;
  } else {
    if (size < 12) return 0;
    ctx->seqno = srtpGet16(buffer + 2);
    // The estimate compares with the last packet sent, so it must be made before
    // SRTP_updateLastSeqno moves that reference.
    ctx->roc = ctx->initialised ? SRTP_estimateRoc(ctx, ctx->seqno) : 0;
  }
  if (ctx->hasMki) {
    if (spare < ctx->MKISize) return 0;
    writeMki(ctx, buffer + size);
    size += ctx->MKISize;
  }
  SRTP_updateLastSeqno(ctx);
  return size;
}

namespace {

enum class Encrypt { Fail, Clear, Part };

// Everything SRTP_encryptBuffer does before the cipher runs: checks, the span to encrypt
// and the packet count with its limit.
Encrypt encryptPrologue(SRTPContext* ctx, const uint8_t* packet, uint32_t size, uint32_t* start, uint32_t* end) {
  if (payloadInClear(ctx)) return Encrypt::Clear;
  if (ctx->type == SRTP_TYPE_SRTP) {
    // The MKI, and for SRTCP the index word before it, stay outside the encrypted span. The fixed
    // header also stays readable: all of the RTP header, or the first 8 bytes of RTCP.
    if (size < mkiSize(ctx)) return Encrypt::Fail;
    *end = size - mkiSize(ctx);
    *start = rtpHeaderLength(packet, *end);
    if (!*start) return Encrypt::Fail;
  } else {
    if (size < mkiSize(ctx) + 4 + 8) return Encrypt::Fail;
    *end = size - mkiSize(ctx) - 4;
    *start = 8;
  }
  if (!cipherEncrypts(ctx)) return Encrypt::Clear;  // NULL cipher: sent in the clear, E stays 0
  if (ctx->packetCountLow == 65535) {
    // The low part counts from 1 to 65535, so each step of the high part stands for 65535 packets.
    ctx->packetCountHigh++;
    ctx->packetCountLow = 1;
  } else {
    ctx->packetCountLow++;
  }
  // SRTCP runs out first: its 31-bit index wraps after 32768 x 65535 packets, and a wrapped
  // index under the same key would repeat keystream.
  const uint32_t highLimit = ctx->type == SRTP_TYPE_SRTCP ? 32767u : 4294967295u;
  if (ctx->packetCountHigh == highLimit && ctx->packetCountLow == 65535) {
    srtpPrint(ctx, 1, "SRTP_encryptBuffer: rekeying NEEDED\n");
    // The packet that reaches the limit is refused as well, and so is every later one until
    // SRTP_updateCtx installs new parameters.
    ctx->rekeyNeeded = 1;
    return Encrypt::Fail;
  }
  return Encrypt::Part;
}

}  // namespace

uint32_t SRTP_encryptBuffer(SRTPContext* ctx, const uint8_t* input, uint32_t size, uint8_t* output,
                            uint32_t capacity) {
  if (ctx->rekeyNeeded || capacity < size) return 0;
  if (output != input) memmove(output, input, size);
  uint32_t start = 0, end = 0;
  switch (encryptPrologue(ctx, output, size, &start, &end)) {
    case Encrypt::Fail: return 0;
    case Encrypt::Clear: return size;
    case Encrypt::Part: break;
  }
  transformPart(ctx, output, start, end);
  // After the cipher has run, the top bit of the index word is set to tell the receiver that the
  // payload is encrypted. The tag must be computed after this, because it covers the word.
  if (ctx->type == SRTP_TYPE_SRTCP) output[end] |= 0x80;
  return size;
}

// Gives the same result as SRTP_encryptBuffer followed by SRTP_addAuth, in one pass over the data
// when packet type, cipher and key state allow it.
uint32_t SRTP_encryptAndAddAuth(SRTPContext* ctx, uint8_t* buffer, uint32_t size, uint32_t capacity) {
  const bool onePass = ctx->type == SRTP_TYPE_SRTP && ctx->cipher == SRTP_CIPHER_AES_CM && !tagless(ctx) &&
                       srtpCanStitch(&ctx->keySchedule, ctx->hmac);
  if (!onePass) {
    // Encryption does not lengthen the packet, so its size serves as the capacity; room for the
    // tag is checked by SRTP_addAuth.
    uint32_t n = SRTP_encryptBuffer(ctx, buffer, size, buffer, size);
    return n ? SRTP_addAuth(ctx, buffer, n, capacity) : 0;
  }
  // Room for the tag is checked before anything is encrypted or counted, since the encryption
  // happens in place.
  if (ctx->rekeyNeeded || capacity < size || capacity - size < ctx->authHashLen) return 0;
  uint32_t start = 0, end = 0;
  switch (encryptPrologue(ctx, buffer, size, &start, &end)) {
    case Encrypt::Fail: return 0;
    case Encrypt::Clear: return SRTP_addAuth(ctx, buffer, size, capacity);
    case Encrypt::Part: break;
  }
  uint8_t iv[16], roc[4], mac[20];
  counterIv(ctx, srtpGet32(buffer + 8), ctx->roc, ctx->seqno, iv);
  srtpPut32(roc, ctx->roc);  // M = portion || ROC, the portion ending where the MKI starts
  srtpEncryptThenMac(&ctx->keySchedule, iv, ctx->hmac, buffer, start, end, end, roc, sizeof roc, mac);
  // The tag follows the MKI, although the MKI itself is not covered by it.
  memcpy(buffer + size, mac, ctx->authHashLen);
  return size + ctx->authHashLen;
}

uint32_t SRTP_addAuth(SRTPContext* ctx, uint8_t* buffer, uint32_t size, uint32_t capacity) {
  if (tagless(ctx)) return size;
  if (capacity < size || capacity - size < ctx->authHashLen || size < mkiSize(ctx)) return 0;
  // For SRTCP the portion ends with the index word, so the index is already covered; SRTP does not
  // send its ROC, which is hashed as an extra four bytes instead.
  uint32_t portion = size - mkiSize(ctx);
  if (!ctx->hmac) {
    srtpPrint(ctx, 1, "SRTP_addAuth: could not get ctx for %d!\n", int(ctx->authAlgo));
    return 0;
  }
  uint8_t mac[20];
  if (ctx->type == SRTP_TYPE_SRTP) {
    uint8_t roc[4];  // M = portion || ROC
    srtpPut32(roc, ctx->roc);
    srtpHmacSha1(ctx->hmac, buffer, portion, roc, sizeof roc, mac);
  } else {
    srtpHmacSha1(ctx->hmac, buffer, portion, nullptr, 0, mac);
  }
  memcpy(buffer + size, mac, ctx->authHashLen);
  return size + ctx->authHashLen;
}

// Returns the size without the tag but still with the MKI, which SRTP_updateSeqnoReceive takes
// off, or 0 if the packet is refused. The packet's bytes and the sequence state are not changed.
uint32_t SRTP_authenticate(SRTPContext* ctx, uint8_t* packet, uint32_t size) {
  const uint32_t tagLen = tagless(ctx) ? 0 : ctx->authHashLen;
  if (tagLen > size) return 0;
  if (ctx->hasMki) {
    if (size - tagLen < ctx->MKISize) return 0;
    if (!mkiMatches(ctx, packet + size - tagLen - ctx->MKISize)) {
      srtpPrint(ctx, 1, "SRTP_authenticate: unknown MKI, packet refused\n");
      return 0;
    }
  }
  // Without a tag only the MKI has been checked.
  if (!tagLen) return size;
  if (!ctx->hmac) {
    srtpPrint(ctx, 1, "SRTP_authenticate: could not get ctx for %d!\n", int(ctx->authAlgo));
    return 0;
  }
  if (size - tagLen < mkiSize(ctx)) return 0;
  uint32_t portion = size - tagLen - mkiSize(ctx);
  // Twelve bytes are the least for both types: an RTP fixed header, or 8 bytes of RTCP header plus
  // the index word.
  if (portion < 12) return 0;
  const uint8_t* received = packet + size - tagLen;
  uint8_t mac[20];
  uint32_t keystreamLen = 0;
  // The keystream buffer may be overwritten below, so the record of what it held is dropped first.
  ctx->keystreamLen = 0;
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (tagLen < 4) {
      srtpPrint(ctx, 1,
                "SRTP_authenticate: sizeof temporary RolloverCounter(%d) is biggerthan the "
                "authentication hash length(%d) - aborting!\n",
                4, int(tagLen));
      return 0;
    }
    // The ROC is hashed from a copy: the caller's bytes (MKI, tag) stay as they arrived.
    uint8_t roc[4];
    const uint32_t packetRoc = receivedRoc(ctx, srtpGet16(packet + 2));
    srtpPut32(roc, packetRoc);
    uint32_t header = 0;
    if (ctx->cipher == SRTP_CIPHER_AES_CM && !payloadInClear(ctx) && srtpCanStitch(&ctx->keySchedule, ctx->hmac) &&
        (header = rtpHeaderLength(packet, portion)) != 0 && portion - header <= SRTP_KEYSTREAM_MAX) {
      // The payload's keystream comes alongside the tag; decryption then only XORs it.
      uint8_t iv[16];
      counterIv(ctx, srtpGet32(packet + 8), packetRoc, srtpGet16(packet + 2), iv);
      srtpMacAndKeystream(&ctx->keySchedule, iv, ctx->keystream, portion - header, ctx->hmac, packet, portion, roc,
                          sizeof roc, mac);
      keystreamLen = portion - header;
    } else {
      srtpHmacSha1(ctx->hmac, packet, portion, roc, sizeof roc, mac);
    }
  } else {
    srtpHmacSha1(ctx->hmac, packet, portion, nullptr, 0, mac);
  }
  // CRYPTO_memcmp takes the same time wherever the bytes differ. A shortened tag is compared with
  // the first tagLen bytes of the 20-byte MAC.
  if (CRYPTO_memcmp(mac, received, tagLen) == 0) {
    if (keystreamLen) {
      // The keystream is offered to SRTP_decryptBuffer only once the tag has matched, labelled
      // with the SSRC and index it was made for.
      ctx->keystreamLen = keystreamLen;
      ctx->keystreamSsrc = srtpGet32(packet + 8);
      ctx->keystreamIndex = rtpIndex(receivedRoc(ctx, srtpGet16(packet + 2)), srtpGet16(packet + 2));
    }
    return size - tagLen;
  }
  if (ctx->verbose) {
    uint8_t remote[10] = {0};
    memcpy(remote, received, tagLen < 10 ? tagLen : 10);
    srtpPrint(ctx, 1,
              "SRTP_authenticate: Comparision FAILED! (len:%d/roc:%d/seq:%d) "
              "Local[%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x] "
              "Remote[%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x]\n",
              int(size), int(ctx->lastRoc), int(ctx->lastSeqno), mac[0], mac[1], mac[2], mac[3], mac[4],
              mac[5], mac[6], mac[7], mac[8], mac[9], remote[0], remote[1], remote[2], remote[3], remote[4],
              remote[5], remote[6], remote[7], remote[8], remote[9]);
  }
  return 0;
}

// Returns 1 for a new packet and marks it in the window at once, so it belongs after
// SRTP_authenticate: a packet that fails there must not occupy a bit. It must come before
// SRTP_updateSeqnoReceive, which would make the packet equal to the highest index and so look
// replayed. That call has to follow for accepted packets, or `replayPos` and the highest index
// drift apart.
int SRTP_checkReplay(SRTPContext* ctx, const uint8_t* packet, uint32_t size) {
  uint64_t index;
  uint32_t shown;  // what the log lines call the packet's number
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (size < 4) return 0;
    uint16_t seq = srtpGet16(packet + 2);
    index = rtpIndex(ctx->initialised ? SRTP_estimateRoc(ctx, seq) : 0, seq);
    shown = seq;
  } else {
    if (size < mkiSize(ctx) + 4 + 8) return 0;
    index = srtpGet32(packet + size - mkiSize(ctx) - 4) & 0x7FFFFFFF;
    shown = uint32_t(index);
  }
  if (!ctx->initialised) {
    restartReplayWindow(ctx);
    return 1;
  }
  // Whole indices: a packet 2^15 or more behind is old even when its SEQ looks newer.
  const uint64_t highest = highestIndex(ctx);
  if (index == highest) {
    srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping replayed packet, Seqno: %d", int(shown));
    return 0;
  }
  if (index < highest) {
    uint64_t behind = highest - index;
    if (behind >= kReplayWindowBits) {
      uint32_t shownHighest = ctx->type == SRTP_TYPE_SRTP ? ctx->lastSeqno : uint32_t(highest);
      srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping too old packet, LastSeqno: %d, Seqno :%d", int(shownHighest),
                int(shown));
      return 0;
    }
    // Counts back from the highest packet's bit; the added window size keeps the unsigned sum from
    // going below zero. With replayPos 40 and a packet 10 behind, the bit is 30.
    uint32_t p = (ctx->replayPos + kReplayWindowBits - uint32_t(behind)) % kReplayWindowBits;
    if (replayBit(ctx, p)) {
      srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping replayed packet, Seqno: %d", int(shown));
      return 0;
    }
    setReplayBit(ctx, p);
    return 1;
  }
  uint64_t ahead = index - highest;
  if (ahead >= kReplayWindowBits) {
    // The jump is wider than the window, so none of the old bits still applies.
    restartReplayWindow(ctx);
    return 1;
  }
  // The bits passed over still describe packets from one window earlier. Going from position 40 to
  // 43 clears 41, 42 and 43 and sets 43, so the two skipped packets can still arrive late.
  for (uint32_t i = 1; i <= ahead; ++i) clearReplayBit(ctx, (ctx->replayPos + i) % kReplayWindowBits);
  ctx->replayPos = uint16_t((ctx->replayPos + ahead) % kReplayWindowBits);
  setReplayBit(ctx, ctx->replayPos);
  return 1;
}

// Sets `roc` and `seqno` for the packet in hand and returns the size without the MKI and the SRTCP
// index, which is the size SRTP_decryptBuffer expects.
uint32_t SRTP_updateSeqnoReceive(SRTPContext* ctx, const uint8_t* packet, uint32_t size, int* encrypted) {
  if (ctx->hasMki) {
    if (size < ctx->MKISize) return 0;
    size -= ctx->MKISize;
  }
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (size < 12) return 0;
    ctx->seqno = srtpGet16(packet + 2);
    ctx->roc = ctx->initialised ? SRTP_estimateRoc(ctx, ctx->seqno) : 0;
    *encrypted = (ctx->flags & SRTP_FLAG_UNENCRYPTED_SRTP) ? 0 : 1;
  } else {
    if (size < 4 + 8) return 0;
    uint32_t word = srtpGet32(packet + size - 4);
    *encrypted = (word >> 31) ? 1 : 0;
    // The index word splits into the E bit, 15 bits of ROC and 16 bits of sequence number:
    // 0x80020005 means encrypted, ROC 2, sequence number 5.
    ctx->roc = (word >> 16) & 0x7FFF;
    ctx->seqno = uint16_t(word);
    size -= 4;
  }
  SRTP_updateLastSeqno(ctx);
  return size;
}

// Does not look at the E bit of an SRTCP packet; SRTP_updateSeqnoReceive hands that to the caller
// through `encrypted`.
uint32_t SRTP_decryptBuffer(SRTPContext* ctx, uint8_t* packet, uint32_t size) {
  if (payloadInClear(ctx)) return size;
  uint32_t start;
  if (ctx->type == SRTP_TYPE_SRTP) {
    start = rtpHeaderLength(packet, size);
    if (!start) return 0;
  } else {
    if (size < 8) return 0;
    start = 8;
  }
  if (start == size || !cipherEncrypts(ctx)) return size;
  // Length, SSRC and index must all match, because the kept keystream may belong to another packet
  // than the one passed in. Otherwise the cipher is run afresh.
  if (ctx->type == SRTP_TYPE_SRTP && ctx->keystreamLen == size - start && ctx->keystreamSsrc == srtpGet32(packet + 8) &&
      ctx->keystreamIndex == rtpIndex(ctx->roc, ctx->seqno) && ctx->cipher == SRTP_CIPHER_AES_CM) {
    xorInto(packet + start, ctx->keystream, size - start);
    // The keystream is used once, then dropped.
    ctx->keystreamLen = 0;
    return size;
  }
  transformPart(ctx, packet, start, size);
  return size;
}
