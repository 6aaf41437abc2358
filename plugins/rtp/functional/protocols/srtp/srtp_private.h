#pragma once
// What the SRTP library's files share; not for callers outside the library.
#include "plugins/rtp/functional/protocols/srtp/srtp.h"

#include <cstddef>
#include <cstdint>

// Formats and hands one line to the context's print hook (or the "srtp" logger).
void srtpPrint(const SRTPContext* ctx, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Same formatting rules with an explicit hook (the session layer prints through its own).
void srtpPrintWith(SRTPPrintFunc func, void* data, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Derives session key, authentication key and salt from the master key (RFC 3711 4.3.1, r = 0).
void SRTP_deriveKeys(SRTPContext* ctx);
// AES counter mode (RFC 3711 4.1.1) with the context's session key, salt, roc and seqno.
uint32_t SRTP_transformAESCounter(SRTPContext* ctx, uint32_t ssrc, const uint8_t* in, uint32_t len,
                                  uint8_t* out);
// Moves the highest index forward after a sent or received packet.
void SRTP_updateLastSeqno(SRTPContext* ctx);
// RFC 3711 Appendix A: ROC of a sequence number against the highest index.
uint32_t SRTP_estimateRoc(const SRTPContext* ctx, uint16_t seq);

// Single-purpose AES helpers over libcrypto (EVP).
evp_cipher_ctx_st* srtpAesEcbNew(const uint8_t* key, uint32_t keyBits);
evp_cipher_ctx_st* srtpAesCtrNew(const uint8_t* key, uint32_t keyBits);
void srtpAesFree(evp_cipher_ctx_st** cipher);
void srtpAesBlock(evp_cipher_ctx_st* ecb, const uint8_t in[16], uint8_t out[16]);
// AES counter mode from a 16-byte initial counter block.
void srtpAesCtr(evp_cipher_ctx_st* ctr, const uint8_t iv[16], const uint8_t* in, size_t len,
                uint8_t* out);
// AES-f8 (RFC 3711 4.1.2): `ecb` keyed with k_e, `ivCipher` keyed with k_e XOR m.
void srtpAesF8(evp_cipher_ctx_st* ecb, evp_cipher_ctx_st* ivCipher, const uint8_t iv[16],
               const uint8_t* in, size_t len, uint8_t* out);
// The f8 key mask m = salt || 0x55...: returns a cipher keyed with key XOR m.
evp_cipher_ctx_st* srtpAesF8IvCipherNew(const uint8_t* key, uint32_t keyBits, const uint8_t* salt,
                                         size_t saltLen);

// Big-endian helpers.
inline uint16_t srtpGet16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t srtpGet32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void srtpPut32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
