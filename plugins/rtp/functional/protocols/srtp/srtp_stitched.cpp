// One pass of AES counter mode and HMAC-SHA1 over a packet, for processors with both
// instruction sets.
//
// SHA-1 runs one long dependency chain per block while the AES unit sits idle, and the
// keystream of the next 64 bytes does not depend on the block being hashed: issuing it just
// before each block lets the two units work side by side, so the cipher costs little more
// than the tag. The protect pass encrypts ahead of the hash (the tag covers the encrypted
// bytes); the check pass only reads the packet and leaves the keystream for decryption.
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"
#include "plugins/rtp/functional/protocols/srtp/srtp_simd.h"

namespace {

using srtpsimd::kShaBlock;

template <int Rounds>
struct Keystream {
  __m128i rk[Rounds + 1];
  __m128i base;
  uint32_t counter;

  SRTP_TARGET_AES SRTP_ALWAYS_INLINE void init(const SRTPAesKey* k, const uint8_t iv[16]) {
    srtpsimd::loadRoundKeys<Rounds>(k->roundKeys, rk);
    base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    counter = (uint32_t(iv[14]) << 8) | iv[15];
  }
  SRTP_TARGET_AES SRTP_ALWAYS_INLINE __m128i next() { return srtpsimd::encryptOne<Rounds>(rk, srtpsimd::counterBlock(base, counter++)); }

  // Encrypts p[*done, min(to, end)) in place, whole blocks from `*done` on.
  SRTP_TARGET_AES SRTP_ALWAYS_INLINE void encrypt(uint8_t* p, size_t* done, size_t to, size_t end) {
    if (to > end) to = end;
    while (*done < to) {
      __m128i ks = next();
      uint8_t* at = p + *done;
      if (end - *done >= 16) {
        __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(data, ks));
        *done += 16;
      } else {
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), ks);
        for (size_t i = 0; i < end - *done; ++i) at[i] ^= bytes[i];
        *done = end;
      }
    }
  }

  // Writes keystream blocks into out[*done, to) (to a whole block past `to` at most).
  SRTP_TARGET_AES SRTP_ALWAYS_INLINE void write(uint8_t* out, size_t* done, size_t to) {
    for (; *done < to; *done += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + *done), next());
  }
};

template <int Rounds>
SRTP_TARGET_AES_SHA void encryptThenMac(const SRTPAesKey* k, const uint8_t iv[16], const uint32_t inner[5],
                                        const uint32_t outer[5], uint8_t* p, size_t start, size_t end, size_t macLen,
                                        const uint8_t* suffix, size_t suffixLen, uint8_t mac[20]) {
  Keystream<Rounds> ks;
  ks.init(k, iv);
  size_t done = start;
  srtpsimd::Sha1State s = srtpsimd::sha1Load(inner);
  size_t full = macLen / kShaBlock;
  ks.encrypt(p, &done, kShaBlock, end);
  for (size_t b = 0; b < full; ++b) {
    ks.encrypt(p, &done, (b + 2) * kShaBlock, end);  // the next block's bytes, beside this block's rounds
    srtpsimd::sha1Block(s, p + b * kShaBlock);
  }
  ks.encrypt(p, &done, end, end);
  alignas(16) uint8_t last[2 * kShaBlock];
  size_t blocks = srtpsimd::sha1LastBlocks(last, p + full * kShaBlock, macLen - full * kShaBlock, suffix, suffixLen,
                                           kShaBlock + macLen + suffixLen);
  for (size_t i = 0; i < blocks; ++i) srtpsimd::sha1Block(s, last + i * kShaBlock);
  uint8_t digest[20];
  srtpsimd::sha1Digest(s, digest);
  srtpsimd::hmacOuter(outer, digest, mac);
}

template <int Rounds>
SRTP_TARGET_AES_SHA void macAndKeystream(const SRTPAesKey* k, const uint8_t iv[16], uint8_t* out, size_t ksLen,
                                         const uint32_t inner[5], const uint32_t outer[5], const uint8_t* p,
                                         size_t macLen, const uint8_t* suffix, size_t suffixLen, uint8_t mac[20]) {
  Keystream<Rounds> ks;
  ks.init(k, iv);
  size_t done = 0;
  srtpsimd::Sha1State s = srtpsimd::sha1Load(inner);
  size_t full = macLen / kShaBlock;
  for (size_t b = 0; b < full; ++b) {
    ks.write(out, &done, ksLen < (b + 1) * kShaBlock ? ksLen : (b + 1) * kShaBlock);
    srtpsimd::sha1Block(s, p + b * kShaBlock);
  }
  ks.write(out, &done, ksLen);
  alignas(16) uint8_t last[2 * kShaBlock];
  size_t blocks = srtpsimd::sha1LastBlocks(last, p + full * kShaBlock, macLen - full * kShaBlock, suffix, suffixLen,
                                           kShaBlock + macLen + suffixLen);
  for (size_t i = 0; i < blocks; ++i) srtpsimd::sha1Block(s, last + i * kShaBlock);
  uint8_t digest[20];
  srtpsimd::sha1Digest(s, digest);
  srtpsimd::hmacOuter(outer, digest, mac);
}

}  // namespace

bool srtpCanStitch(const SRTPAesKey* k, const srtp_hmac_st* h) {
  return k->rounds && !k->portable && h && srtpHmacInnerWords(h);
}

void srtpEncryptThenMac(const SRTPAesKey* k, const uint8_t iv[16], const srtp_hmac_st* h, uint8_t* packet,
                        size_t start, size_t end, size_t macLen, const uint8_t* suffix, size_t suffixLen,
                        uint8_t mac[20]) {
  if (k->rounds == 14)
    encryptThenMac<14>(k, iv, srtpHmacInnerWords(h), srtpHmacOuterWords(h), packet, start, end, macLen, suffix,
                       suffixLen, mac);
  else
    encryptThenMac<10>(k, iv, srtpHmacInnerWords(h), srtpHmacOuterWords(h), packet, start, end, macLen, suffix,
                       suffixLen, mac);
}

void srtpMacAndKeystream(const SRTPAesKey* k, const uint8_t iv[16], uint8_t* keystream, size_t ksLen,
                         const srtp_hmac_st* h, const uint8_t* packet, size_t macLen, const uint8_t* suffix,
                         size_t suffixLen, uint8_t mac[20]) {
  if (k->rounds == 14)
    macAndKeystream<14>(k, iv, keystream, ksLen, srtpHmacInnerWords(h), srtpHmacOuterWords(h), packet, macLen,
                        suffix, suffixLen, mac);
  else
    macAndKeystream<10>(k, iv, keystream, ksLen, srtpHmacInnerWords(h), srtpHmacOuterWords(h), packet, macLen,
                        suffix, suffixLen, mac);
}
