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
// RFC 3711 Appendix A: ROC of a sequence number against the highest index. Never below 0:
// while the highest index is at most 32768 every packet is taken as ROC 0 (as libsrtp2 does).
uint32_t SRTP_estimateRoc(const SRTPContext* ctx, uint16_t seq);

// AES over an expanded key: AES instructions where the processor has them (chosen once per
// process), libcrypto's ECB otherwise. Both paths give the same bytes.
/// Expands `key` (128 or 256 bits) into `k`, releasing what `k` held; false on failure.
bool srtpAesSetKey(SRTPAesKey* k, const uint8_t* key, uint32_t keyBits);
/// The same on the libcrypto path whatever the processor has (tests compare both paths).
bool srtpAesSetKeyPortable(SRTPAesKey* k, const uint8_t* key, uint32_t keyBits);
/// Whether srtpAesSetKey uses AES instructions on this processor.
bool srtpAesHasInstructions();
void srtpAesClear(SRTPAesKey* k);
void srtpAesBlock(const SRTPAesKey* k, const uint8_t in[16], uint8_t out[16]);
// AES counter mode from a 16-byte initial counter block whose bytes 14..15 count the blocks
// (SRTP's 16-bit block counter: no carry into byte 13).
void srtpAesCtr(const SRTPAesKey* k, const uint8_t iv[16], const uint8_t* in, size_t len, uint8_t* out);
// AES-f8 (RFC 3711 4.1.2): `ke` keyed with k_e, `ivKey` keyed with k_e XOR m.
void srtpAesF8(const SRTPAesKey* ke, const SRTPAesKey* ivKey, const uint8_t iv[16], const uint8_t* in,
               size_t len, uint8_t* out);
// The f8 key mask m = salt || 0x55...: sets `ivKey` to key XOR m.
bool srtpAesF8SetIvKey(SRTPAesKey* ivKey, const uint8_t* key, uint32_t keyBits, const uint8_t* salt,
                       size_t saltLen);

// HMAC-SHA1 from inner and outer states prepared once per key, so that a packet costs only
// its own compression blocks. Null on allocation failure.
srtp_hmac_st* srtpHmacNew(const uint8_t* key, size_t keyLen);
/// The same on the libcrypto path whatever the processor has (tests compare both paths).
srtp_hmac_st* srtpHmacNewPortable(const uint8_t* key, size_t keyLen);
/// Whether srtpHmacNew uses SHA instructions on this processor.
bool srtpHmacHasInstructions();
void srtpHmacFree(srtp_hmac_st** hmac);
// HMAC over a || b (b may be empty); the 20-byte result goes to `out`.
void srtpHmacSha1(const srtp_hmac_st* hmac, const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                  uint8_t out[20]);

// The prepared HMAC states as SHA instruction words, or null on the libcrypto path.
const uint32_t* srtpHmacInnerWords(const srtp_hmac_st* hmac);
const uint32_t* srtpHmacOuterWords(const srtp_hmac_st* hmac);

// One pass of AES counter mode and HMAC-SHA1, AES and SHA-1 rounds interleaved; only where
// srtpCanStitch says yes.
bool srtpCanStitch(const SRTPAesKey* k, const srtp_hmac_st* h);
// Encrypts packet[start, end) from `iv`, then tags packet[0, macLen) || suffix (the
// encrypted bytes), into `mac`.
void srtpEncryptThenMac(const SRTPAesKey* k, const uint8_t iv[16], const srtp_hmac_st* h, uint8_t* packet,
                        size_t start, size_t end, size_t macLen, const uint8_t* suffix, size_t suffixLen,
                        uint8_t mac[20]);
// Tags packet[0, macLen) || suffix into `mac` and writes `ksLen` bytes of keystream from `iv`
// (rounded up to whole blocks) into `keystream`; the packet is only read.
void srtpMacAndKeystream(const SRTPAesKey* k, const uint8_t iv[16], uint8_t* keystream, size_t ksLen,
                         const srtp_hmac_st* h, const uint8_t* packet, size_t macLen, const uint8_t* suffix,
                         size_t suffixLen, uint8_t mac[20]);
// The AES-CM counter block of a packet (RFC 3711 4.1.1).
void counterIv(const SRTPContext* ctx, uint32_t ssrc, uint32_t roc, uint16_t seqno, uint8_t iv[16]);

// Big-endian helpers.
inline uint16_t srtpGet16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t srtpGet32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void srtpPut32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
