// AES building blocks of the SRTP transforms.
//
// Two paths give the same bytes: AES instructions on the expanded round keys (no library
// call per packet, eight blocks in flight), and libcrypto's ECB context keyed once, which
// encrypts a run of counter blocks per call. The path is chosen once per process.
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include "plugins/rtp/functional/protocols/srtp/srtp_simd.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

// ---- AES instructions -------------------------------------------------------------------

SRTP_TARGET_AES inline __m128i expandStep(__m128i key, __m128i assist) {
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  return _mm_xor_si128(key, assist);
}

// The round constant is an immediate operand, hence the template.
template <int Rcon>
SRTP_TARGET_AES inline __m128i nextEven(__m128i prev2, __m128i prev1) {
  return expandStep(prev2, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(prev1, Rcon), 0xFF));
}
SRTP_TARGET_AES inline __m128i nextOdd256(__m128i prev2, __m128i prev1) {
  return expandStep(prev2, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(prev1, 0), 0xAA));
}

SRTP_TARGET_AES void expand128(const uint8_t* key, __m128i rk[11]) {
  rk[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
  rk[1] = nextEven<0x01>(rk[0], rk[0]);
  rk[2] = nextEven<0x02>(rk[1], rk[1]);
  rk[3] = nextEven<0x04>(rk[2], rk[2]);
  rk[4] = nextEven<0x08>(rk[3], rk[3]);
  rk[5] = nextEven<0x10>(rk[4], rk[4]);
  rk[6] = nextEven<0x20>(rk[5], rk[5]);
  rk[7] = nextEven<0x40>(rk[6], rk[6]);
  rk[8] = nextEven<0x80>(rk[7], rk[7]);
  rk[9] = nextEven<0x1B>(rk[8], rk[8]);
  rk[10] = nextEven<0x36>(rk[9], rk[9]);
}

SRTP_TARGET_AES void expand256(const uint8_t* key, __m128i rk[15]) {
  rk[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
  rk[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
  rk[2] = nextEven<0x01>(rk[0], rk[1]);
  rk[3] = nextOdd256(rk[1], rk[2]);
  rk[4] = nextEven<0x02>(rk[2], rk[3]);
  rk[5] = nextOdd256(rk[3], rk[4]);
  rk[6] = nextEven<0x04>(rk[4], rk[5]);
  rk[7] = nextOdd256(rk[5], rk[6]);
  rk[8] = nextEven<0x08>(rk[6], rk[7]);
  rk[9] = nextOdd256(rk[7], rk[8]);
  rk[10] = nextEven<0x10>(rk[8], rk[9]);
  rk[11] = nextOdd256(rk[9], rk[10]);
  rk[12] = nextEven<0x20>(rk[10], rk[11]);
  rk[13] = nextOdd256(rk[11], rk[12]);
  rk[14] = nextEven<0x40>(rk[12], rk[13]);
}

SRTP_TARGET_AES void setKeyInstructions(SRTPAesKey* k, const uint8_t* key, uint32_t keyBits) {
  __m128i rk[15];
  if (keyBits == 256) {
    expand256(key, rk);
    k->rounds = 14;
  } else {
    expand128(key, rk);
    k->rounds = 10;
  }
  for (uint32_t i = 0; i <= k->rounds; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(k->roundKeys + 16 * i), rk[i]);
}

using srtpsimd::counterBlock;
using srtpsimd::encryptOne;

template <int Rounds>
SRTP_TARGET_AES void blockRounds(const SRTPAesKey* k, const uint8_t in[16], uint8_t out[16]) {
  __m128i rk[Rounds + 1];
  for (int i = 0; i <= Rounds; ++i) rk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k->roundKeys + 16 * i));
  __m128i b = encryptOne<Rounds>(rk, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b);
}

#define SRTP_EIGHT(op) op(0) op(1) op(2) op(3) op(4) op(5) op(6) op(7)

template <int Rounds>
SRTP_TARGET_AES void ctrRounds(const SRTPAesKey* k, const uint8_t iv[16], const uint8_t* in, size_t len, uint8_t* out) {
  __m128i rk[Rounds + 1];
  for (int i = 0; i <= Rounds; ++i) rk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k->roundKeys + 16 * i));
  const __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  uint32_t counter = (uint32_t(iv[14]) << 8) | iv[15];
  // Eight independent blocks in named registers keep the AES unit's pipeline full.
  for (; len >= 128; len -= 128, in += 128, out += 128, counter += 8) {
#define SRTP_START(j) __m128i b##j = _mm_xor_si128(counterBlock(base, counter + j), rk[0]);
#define SRTP_ROUND(j) b##j = _mm_aesenc_si128(b##j, key);
#define SRTP_LAST(j) b##j = _mm_aesenclast_si128(b##j, rk[Rounds]);
#define SRTP_XOR(j)                                                                          \
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j),                                 \
                   _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j)), b##j));
    SRTP_EIGHT(SRTP_START)
    for (int i = 1; i < Rounds; ++i) {
      const __m128i key = rk[i];
      SRTP_EIGHT(SRTP_ROUND)
    }
    SRTP_EIGHT(SRTP_LAST)
    SRTP_EIGHT(SRTP_XOR)
#undef SRTP_START
#undef SRTP_ROUND
#undef SRTP_LAST
#undef SRTP_XOR
  }
  if (len) {
    // The rest (up to seven blocks and a part) in one pass of eight blocks: one trip
    // through the AES unit's pipeline instead of one per block.
    alignas(16) uint8_t ks[128];
#define SRTP_START(j) __m128i b##j = _mm_xor_si128(counterBlock(base, counter + j), rk[0]);
#define SRTP_ROUND(j) b##j = _mm_aesenc_si128(b##j, key);
#define SRTP_STORE(j) _mm_store_si128(reinterpret_cast<__m128i*>(ks + 16 * j), _mm_aesenclast_si128(b##j, rk[Rounds]));
    SRTP_EIGHT(SRTP_START)
    for (int i = 1; i < Rounds; ++i) {
      const __m128i key = rk[i];
      SRTP_EIGHT(SRTP_ROUND)
    }
    SRTP_EIGHT(SRTP_STORE)
#undef SRTP_START
#undef SRTP_ROUND
#undef SRTP_STORE
    size_t i = 0;
    for (; i + 16 <= len; i += 16) {
      __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_xor_si128(data, _mm_load_si128(reinterpret_cast<const __m128i*>(ks + i))));
    }
    for (; i < len; ++i) out[i] = in[i] ^ ks[i];
    _mm_store_si128(reinterpret_cast<__m128i*>(ks), _mm_setzero_si128());
  }
}

void blockInstructions(const SRTPAesKey* k, const uint8_t in[16], uint8_t out[16]) {
  if (k->rounds == 14)
    blockRounds<14>(k, in, out);
  else
    blockRounds<10>(k, in, out);
}

void ctrInstructions(const SRTPAesKey* k, const uint8_t iv[16], const uint8_t* in, size_t len, uint8_t* out) {
  if (k->rounds == 14)
    ctrRounds<14>(k, iv, in, len, out);
  else
    ctrRounds<10>(k, iv, in, len, out);
}

bool detectInstructions() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
}

// ---- libcrypto ECB ----------------------------------------------------------------------

void portableBlocks(const SRTPAesKey* k, const uint8_t* in, uint8_t* out, size_t len) {
  int outLen = 0;
  EVP_EncryptUpdate(k->portable, out, &outLen, in, int(len));
}

void ctrPortable(const SRTPAesKey* k, const uint8_t iv[16], const uint8_t* in, size_t len, uint8_t* out) {
  constexpr size_t kRunBlocks = 32;  // counter blocks encrypted per library call
  uint8_t counters[16 * kRunBlocks];
  uint8_t stream[16 * kRunBlocks];
  uint32_t counter = (uint32_t(iv[14]) << 8) | iv[15];
  while (len) {
    size_t blocks = (len + 15) / 16;
    if (blocks > kRunBlocks) blocks = kRunBlocks;
    for (size_t b = 0; b < blocks; ++b, ++counter) {
      memcpy(counters + 16 * b, iv, 14);
      counters[16 * b + 14] = uint8_t(counter >> 8);
      counters[16 * b + 15] = uint8_t(counter);
    }
    portableBlocks(k, counters, stream, 16 * blocks);
    size_t n = len < 16 * blocks ? len : 16 * blocks;
    for (size_t i = 0; i < n; ++i) out[i] = in[i] ^ stream[i];
    in += n;
    out += n;
    len -= n;
  }
  OPENSSL_cleanse(stream, sizeof stream);
}

}  // namespace

bool srtpAesHasInstructions() {
  static const bool have = detectInstructions();
  return have;
}

void srtpAesClear(SRTPAesKey* k) {
  if (k->portable) EVP_CIPHER_CTX_free(k->portable);
  OPENSSL_cleanse(k, sizeof *k);
}

bool srtpAesSetKeyPortable(SRTPAesKey* k, const uint8_t* key, uint32_t keyBits) {
  srtpAesClear(k);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  if (!c) return false;
  const EVP_CIPHER* type = keyBits == 256 ? EVP_aes_256_ecb() : EVP_aes_128_ecb();
  if (EVP_EncryptInit_ex(c, type, nullptr, key, nullptr) != 1) {
    EVP_CIPHER_CTX_free(c);
    return false;
  }
  EVP_CIPHER_CTX_set_padding(c, 0);
  k->portable = c;
  k->rounds = keyBits == 256 ? 14 : 10;
  return true;
}

bool srtpAesSetKey(SRTPAesKey* k, const uint8_t* key, uint32_t keyBits) {
  if (!srtpAesHasInstructions()) return srtpAesSetKeyPortable(k, key, keyBits);
  srtpAesClear(k);
  setKeyInstructions(k, key, keyBits);
  return true;
}

void srtpAesBlock(const SRTPAesKey* k, const uint8_t in[16], uint8_t out[16]) {
  if (k->portable) {
    portableBlocks(k, in, out, 16);
  } else if (k->rounds) {
    blockInstructions(k, in, out);
  }
}

void srtpAesCtr(const SRTPAesKey* k, const uint8_t iv[16], const uint8_t* in, size_t len, uint8_t* out) {
  if (!len) return;
  if (k->portable) {
    ctrPortable(k, iv, in, len, out);
  } else if (k->rounds) {
    ctrInstructions(k, iv, in, len, out);
  }
}

bool srtpAesF8SetIvKey(SRTPAesKey* ivKey, const uint8_t* key, uint32_t keyBits, const uint8_t* salt,
                       size_t saltLen) {
  uint8_t masked[32];
  size_t keyLen = keyBits / 8;
  for (size_t i = 0; i < keyLen; ++i) masked[i] = key[i] ^ (i < saltLen ? salt[i] : 0x55);
  bool ok = srtpAesSetKey(ivKey, masked, keyBits);
  OPENSSL_cleanse(masked, sizeof masked);
  return ok;
}

void srtpAesF8(const SRTPAesKey* ke, const SRTPAesKey* ivKey, const uint8_t iv[16], const uint8_t* in,
               size_t len, uint8_t* out) {
  uint8_t ivPrime[16];
  srtpAesBlock(ivKey, iv, ivPrime);
  uint8_t s[16] = {0};
  uint32_t j = 0;
  for (size_t done = 0; done < len; done += 16, ++j) {
    // S(j) = E(k_e, IV' xor j xor S(j-1)), j a 128-bit big-endian counter.
    uint8_t t[16];
    for (int i = 0; i < 16; ++i) t[i] = ivPrime[i] ^ s[i];
    t[12] ^= uint8_t(j >> 24); t[13] ^= uint8_t(j >> 16); t[14] ^= uint8_t(j >> 8); t[15] ^= uint8_t(j);
    srtpAesBlock(ke, t, s);
    size_t n = len - done < 16 ? len - done : 16;
    for (size_t i = 0; i < n; ++i) out[done + i] = in[done + i] ^ s[i];
  }
}
