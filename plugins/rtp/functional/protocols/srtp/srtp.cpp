// SRTP context: parameters, key derivation, sequence and ROC tracking, replay window,
// protection and checking of SRTP and SRTCP packets in place (RFC 3711).
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include "platform/logging/NUVLog.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kReplayWindowBits = 128;

EVP_MAC* hmacAlgorithm() {
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return mac;
}

void vprintTo(SRTPPrintFunc func, void* data, int level, const char* format, va_list args) {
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

bool replayBit(const SRTPContext* ctx, uint32_t pos) {
  return ctx->replayWindow[pos / 8] & (0x80 >> (pos % 8));
}
void setReplayBit(SRTPContext* ctx, uint32_t pos) { ctx->replayWindow[pos / 8] |= uint8_t(0x80 >> (pos % 8)); }
void clearReplayBit(SRTPContext* ctx, uint32_t pos) { ctx->replayWindow[pos / 8] &= uint8_t(~(0x80 >> (pos % 8))); }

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
    if (len + 4 > limit) return 0;
    len += 4 + 4u * srtpGet16(p + len + 2);
  }
  return len <= limit ? len : 0;
}

// Writes the MKI in network byte order over `size` bytes.
void writeMki(uint8_t* at, uint32_t size, uint32_t value) {
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t shift = 8 * (size - 1 - i);
    at[i] = shift < 32 ? uint8_t(value >> shift) : 0;
  }
}

uint32_t mkiSize(const SRTPContext* ctx) { return ctx->hasMki ? ctx->MKISize : 0; }

bool hmacOver(SRTPContext* ctx, const uint8_t* data, size_t len, uint8_t out[20]) {
  size_t outLen = 0;
  return EVP_MAC_init(ctx->hmac, nullptr, 0, nullptr) == 1 &&
         EVP_MAC_update(ctx->hmac, data, len) == 1 &&
         EVP_MAC_final(ctx->hmac, out, &outLen, 20) == 1 && outLen == 20;
}

void freeCiphers(SRTPContext* ctx) {
  srtpAesFree(&ctx->ctrCipher);
  srtpAesFree(&ctx->ecbCipher);
  srtpAesFree(&ctx->f8IvCipher);
}

// AES-f8 IV of the packet in hand (RFC 3711 4.1.2.2 and 4.1.2.3).
void f8Iv(const SRTPContext* ctx, const uint8_t* packet, uint8_t iv[16]) {
  memset(iv, 0, 16);
  if (ctx->type == SRTP_TYPE_SRTP) {
    memcpy(iv + 1, packet + 1, 11);  // M, PT, SEQ, TS, SSRC
    srtpPut32(iv + 12, ctx->roc);
  } else {
    srtpPut32(iv + 4, 0x80000000u | ((ctx->roc << 16) | ctx->seqno));
    memcpy(iv + 8, packet, 8);  // V, P, RC, PT, length, SSRC
  }
}

// Encrypts or decrypts [start, end) of the packet with the context's cipher.
void transformPart(SRTPContext* ctx, uint8_t* packet, uint32_t start, uint32_t end) {
  if (end <= start) return;
  uint32_t ssrc = srtpGet32(packet + (ctx->type == SRTP_TYPE_SRTP ? 8 : 4));
  if (ctx->cipher == SRTP_CIPHER_AES_CM) {
    SRTP_transformAESCounter(ctx, ssrc, packet + start, end - start, packet + start);
  } else if (ctx->cipher == SRTP_CIPHER_AES_F8) {
    uint8_t iv[16];
    f8Iv(ctx, packet, iv);
    srtpAesF8(ctx->ecbCipher, ctx->f8IvCipher, iv, packet + start, end - start, packet + start);
  }
}

bool cipherEncrypts(const SRTPContext* ctx) {
  return ctx->cipher == SRTP_CIPHER_AES_CM || ctx->cipher == SRTP_CIPHER_AES_F8;
}

bool payloadInClear(const SRTPContext* ctx) {
  return ctx->type == SRTP_TYPE_SRTP ? (ctx->flags & SRTP_FLAG_UNENCRYPTED_SRTP)
                                     : (ctx->flags & SRTP_FLAG_UNENCRYPTED_SRTCP);
}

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

void SRTP_initCtx(SRTPContext* ctx, const SRTPParams* params) {
  memset(ctx, 0, sizeof *ctx);
  SRTP_updateCtx(ctx, params);
}

void SRTP_updateCtx(SRTPContext* ctx, const SRTPParams* params) {
  if (ctx->hmac) EVP_MAC_CTX_free(ctx->hmac);
  ctx->hmac = nullptr;
  ctx->type = params->iType;
  ctx->flags = params->iFlags;
  ctx->authAlgo = params->iAuth;
  if (ctx->authAlgo == SRTP_AUTH_HMAC_SHA1) {
    ctx->authHashLen = params->iAuthLen ? params->iAuthLen : 10;
    if (hmacAlgorithm()) ctx->hmac = EVP_MAC_CTX_new(hmacAlgorithm());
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
  ctx->packetCountHigh = 0;
  ctx->packetCountLow = 0;
  ctx->rekeyNeeded = 0;
  memset(ctx->masterKey, 0, sizeof ctx->masterKey);
  memcpy(ctx->masterKey, params->masterKey, ctx->keyBits / 8);
  memset(ctx->masterSalt, 0, sizeof ctx->masterSalt);
  memcpy(ctx->masterSalt, params->masterSalt, 14);
  SRTP_deriveKeys(ctx);
}

void SRTP_resetCtx(SRTPContext* ctx) {
  if (ctx->hmac) EVP_MAC_CTX_free(ctx->hmac);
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
  const uint8_t base = ctx->type == SRTP_TYPE_SRTCP ? 3 : 0;
  evp_cipher_ctx_st* prf = srtpAesEcbNew(ctx->masterKey, ctx->keyBits);
  auto derive = [&](uint8_t label, uint8_t* out, int blocks) {
    uint8_t x[16];
    memcpy(x, ctx->masterSalt, 16);
    x[7] ^= label;
    for (int b = 0; b < blocks; ++b) {
      if (prf) srtpAesBlock(prf, x, out + 16 * b);
      x[15]++;
    }
  };
  derive(base + 0, ctx->sessionKey, ctx->keyBits == 256 ? 2 : 1);
  derive(base + 1, ctx->sessionAuthKey, 2);
  derive(base + 2, ctx->sessionSalt, 1);
  ctx->sessionSalt[14] = ctx->sessionSalt[15] = 0;
  srtpAesFree(&prf);

  freeCiphers(ctx);
  ctx->ctrCipher = srtpAesCtrNew(ctx->sessionKey, ctx->keyBits);
  if (ctx->cipher == SRTP_CIPHER_AES_F8) {
    ctx->ecbCipher = srtpAesEcbNew(ctx->sessionKey, ctx->keyBits);
    ctx->f8IvCipher = srtpAesF8IvCipherNew(ctx->sessionKey, ctx->keyBits, ctx->sessionSalt, 14);
  }
  if (ctx->hmac) {
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("SHA1"), 0),
        OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(ctx->hmac, ctx->sessionAuthKey, 20, params) != 1) {
      EVP_MAC_CTX_free(ctx->hmac);
      ctx->hmac = nullptr;
    }
  }
}

uint32_t SRTP_transformAESCounter(SRTPContext* ctx, uint32_t ssrc, const uint8_t* in, uint32_t len,
                                  uint8_t* out) {
  uint8_t iv[16];
  memcpy(iv, ctx->sessionSalt, 14);
  iv[14] = iv[15] = 0;
  iv[4] ^= uint8_t(ssrc >> 24); iv[5] ^= uint8_t(ssrc >> 16); iv[6] ^= uint8_t(ssrc >> 8); iv[7] ^= uint8_t(ssrc);
  iv[8] ^= uint8_t(ctx->roc >> 24); iv[9] ^= uint8_t(ctx->roc >> 16);
  iv[10] ^= uint8_t(ctx->roc >> 8); iv[11] ^= uint8_t(ctx->roc);
  iv[12] ^= uint8_t(ctx->seqno >> 8); iv[13] ^= uint8_t(ctx->seqno);
  if (ctx->ctrCipher) srtpAesCtr(ctx->ctrCipher, iv, in, len, out);
  return len;
}

uint32_t SRTP_estimateRoc(const SRTPContext* ctx, uint16_t seq) {
  int32_t sl = ctx->lastSeqno;
  int32_t s = seq;
  if (sl < 32768) return s - sl > 32768 ? ctx->lastRoc - 1 : ctx->lastRoc;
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
  if (!(rocDiff > 0 || (rocDiff == 0 && seqDiff > 0))) return;
  ctx->lastRoc = ctx->roc;
  ctx->lastSeqno = ctx->seqno;
  if (!ctx->kdrRoc && !ctx->kdrSeqno) return;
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
  return size + ctx->authHashLen + mkiSize(ctx) + (ctx->type == SRTP_TYPE_SRTCP ? 4 : 0);
}

uint32_t SRTP_updateSeqnoSend(SRTPContext* ctx, const uint8_t* packet, uint32_t size, uint8_t* buffer,
                              uint32_t capacity) {
  if (capacity < size) return 0;
  uint32_t spare = capacity - size;
  if (buffer != packet) memmove(buffer, packet, size);
  if (ctx->type == SRTP_TYPE_SRTCP) {
    if (size < 8 || spare < 4 + mkiSize(ctx)) return 0;
    if (ctx->seqno == 65535) {
      ctx->roc = (ctx->roc + 1) & 0x7FFF;
      ctx->seqno = 1;
    } else {
      ctx->seqno++;
    }
    srtpPut32(buffer + size, ((ctx->roc & 0x7FFF) << 16) | ctx->seqno);
    size += 4;
    spare -= 4;
  } else {
    if (size < 12) return 0;
    ctx->seqno = srtpGet16(buffer + 2);
    ctx->roc = ctx->initialised ? SRTP_estimateRoc(ctx, ctx->seqno) : 0;
  }
  if (ctx->hasMki) {
    if (spare < ctx->MKISize) return 0;
    writeMki(buffer + size, ctx->MKISize, ctx->mkiValue);
    size += ctx->MKISize;
  }
  SRTP_updateLastSeqno(ctx);
  return size;
}

uint32_t SRTP_encryptBuffer(SRTPContext* ctx, const uint8_t* input, uint32_t size, uint8_t* output,
                            uint32_t capacity) {
  if (ctx->rekeyNeeded || capacity < size) return 0;
  if (output != input) memmove(output, input, size);
  if (payloadInClear(ctx)) return size;
  uint32_t start, end;
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (size < mkiSize(ctx)) return 0;
    end = size - mkiSize(ctx);
    start = rtpHeaderLength(output, end);
    if (!start) return 0;
  } else {
    if (size < mkiSize(ctx) + 4 + 8) return 0;
    end = size - mkiSize(ctx) - 4;
    start = 8;
  }
  if (!cipherEncrypts(ctx)) return size;  // NULL cipher: sent in the clear, E stays 0
  if (ctx->packetCountLow == 65535) {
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
    ctx->rekeyNeeded = 1;
    return 0;
  }
  transformPart(ctx, output, start, end);
  if (ctx->type == SRTP_TYPE_SRTCP) output[end] |= 0x80;
  return size;
}

uint32_t SRTP_addAuth(SRTPContext* ctx, uint8_t* buffer, uint32_t size, uint32_t capacity) {
  if (tagless(ctx)) return size;
  if (capacity < size || capacity - size < ctx->authHashLen || size < mkiSize(ctx)) return 0;
  uint32_t portion = size - mkiSize(ctx);
  if (!ctx->hmac) {
    srtpPrint(ctx, 1, "SRTP_addAuth: could not get ctx for %d!\n", int(ctx->authAlgo));
    return 0;
  }
  uint8_t mac[20];
  uint32_t macLen = portion;
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (portion + 4 > capacity) return 0;
    srtpPut32(buffer + portion, ctx->roc);  // M = portion || ROC
    macLen += 4;
  }
  if (!hmacOver(ctx, buffer, macLen, mac)) return 0;
  if (ctx->type == SRTP_TYPE_SRTP && ctx->hasMki) writeMki(buffer + portion, ctx->MKISize, ctx->mkiValue);
  memcpy(buffer + size, mac, ctx->authHashLen);
  return size + ctx->authHashLen;
}

uint32_t SRTP_authenticate(SRTPContext* ctx, uint8_t* packet, uint32_t size) {
  if (tagless(ctx)) return size;
  if (ctx->authHashLen > size) return 0;
  if (!ctx->hmac) {
    srtpPrint(ctx, 1, "SRTP_authenticate: could not get ctx for %d!\n", int(ctx->authAlgo));
    return 0;
  }
  if (size - ctx->authHashLen < mkiSize(ctx)) return 0;
  uint32_t portion = size - ctx->authHashLen - mkiSize(ctx);
  if (portion < (ctx->type == SRTP_TYPE_SRTP ? 12u : 12u)) return 0;
  uint8_t received[20];
  memcpy(received, packet + size - ctx->authHashLen, ctx->authHashLen);
  uint8_t mac[20];
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (ctx->authHashLen < 4) {
      srtpPrint(ctx, 1,
                "SRTP_authenticate: sizeof temporary RolloverCounter(%d) is biggerthan the "
                "authentication hash length(%d) - aborting!\n",
                4, int(ctx->authHashLen));
      return 0;
    }
    uint32_t roc = ctx->initialised ? SRTP_estimateRoc(ctx, srtpGet16(packet + 2)) : ctx->lastRoc;
    srtpPut32(packet + portion, roc);
    bool ok = hmacOver(ctx, packet, portion + 4, mac);
    memcpy(packet + size - ctx->authHashLen, received, ctx->authHashLen);
    if (!ok) return 0;
  } else if (!hmacOver(ctx, packet, portion, mac)) {
    return 0;
  }
  if (CRYPTO_memcmp(mac, received, ctx->authHashLen) == 0) return size - ctx->authHashLen;
  if (ctx->verbose) {
    srtpPrint(ctx, 1,
              "SRTP_authenticate: Comparision FAILED! (len:%d/roc:%d/seq:%d) "
              "Local[%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x] "
              "Remote[%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x]\n",
              int(size), int(ctx->lastRoc), int(ctx->lastSeqno), mac[0], mac[1], mac[2], mac[3], mac[4],
              mac[5], mac[6], mac[7], mac[8], mac[9], received[0], received[1], received[2],
              received[3], ctx->authHashLen > 4 ? received[4] : 0, ctx->authHashLen > 5 ? received[5] : 0,
              ctx->authHashLen > 6 ? received[6] : 0, ctx->authHashLen > 7 ? received[7] : 0,
              ctx->authHashLen > 8 ? received[8] : 0, ctx->authHashLen > 9 ? received[9] : 0);
  }
  return 0;
}

int SRTP_checkReplay(SRTPContext* ctx, const uint8_t* packet, uint32_t size) {
  uint32_t value;
  int32_t delta;
  if (ctx->type == SRTP_TYPE_SRTP) {
    if (size < 4) return 0;
    value = srtpGet16(packet + 2);
    delta = int16_t(uint16_t(ctx->lastSeqno - value));
  } else {
    if (size < mkiSize(ctx) + 4 + 8) return 0;
    value = srtpGet32(packet + size - mkiSize(ctx) - 4) & 0x7FFFFFFF;
    uint32_t highest = ctx->lastRoc * 65536u + ctx->lastSeqno;
    delta = int32_t(highest - value);
  }
  if (!ctx->initialised) {
    restartReplayWindow(ctx);
    return 1;
  }
  if (delta == 0) {
    srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping replayed packet, Seqno: %d", int(value));
    return 0;
  }
  if (delta > 0) {
    if (uint32_t(delta) >= kReplayWindowBits) {
      uint32_t highest = ctx->type == SRTP_TYPE_SRTP ? ctx->lastSeqno : ctx->lastRoc * 65536u + ctx->lastSeqno;
      srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping too old packet, LastSeqno: %d, Seqno :%d", int(highest),
                int(value));
      return 0;
    }
    uint32_t p = (ctx->replayPos + kReplayWindowBits - uint32_t(delta)) % kReplayWindowBits;
    if (replayBit(ctx, p)) {
      srtpPrint(ctx, 1, "SRTP_checkReplay: Dropping replayed packet, Seqno: %d", int(value));
      return 0;
    }
    setReplayBit(ctx, p);
    return 1;
  }
  uint32_t d = uint32_t(-int64_t(delta));
  if (d >= kReplayWindowBits) {
    restartReplayWindow(ctx);
    return 1;
  }
  for (uint32_t i = 1; i <= d; ++i) clearReplayBit(ctx, (ctx->replayPos + i) % kReplayWindowBits);
  ctx->replayPos = uint16_t((ctx->replayPos + d) % kReplayWindowBits);
  setReplayBit(ctx, ctx->replayPos);
  return 1;
}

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
    ctx->roc = (word >> 16) & 0x7FFF;
    ctx->seqno = uint16_t(word);
    size -= 4;
  }
  SRTP_updateLastSeqno(ctx);
  return size;
}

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
  transformPart(ctx, packet, start, size);
  return size;
}
