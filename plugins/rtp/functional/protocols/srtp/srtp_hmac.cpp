// HMAC-SHA1 (RFC 2104) for SRTP tags, from states prepared once per key.
//
// The key's padded blocks are hashed once into an inner and an outer SHA-1 state; a packet
// then costs only its own compression blocks. Where the processor has SHA instructions the
// blocks go straight from the packet into them and the last block (tail, ROC, padding) is
// built on the stack; elsewhere libcrypto's low-level SHA-1 does the work from copies of the
// prepared states (its EVP digest duplicates states through the provider, which allocates,
// hence the deprecation switch). Both paths give the same bytes.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include <cpuid.h>
#include <immintrin.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>

struct srtp_hmac_st {
  bool instructions;  // SHA instructions: the words below; otherwise the libcrypto states
  uint32_t inner[5];
  uint32_t outer[5];
  SHA_CTX innerCtx;
  SHA_CTX outerCtx;
};

namespace {

constexpr size_t kBlock = 64;

// ---- SHA instructions -------------------------------------------------------------------

#define SRTP_SHANI __attribute__((target("sha,sse4.1")))

// One step is four rounds. W(i) lives in w[i % 4]; the schedule of W(i + 1) .. W(i + 3) is
// advanced while step i runs (FIPS 180-4 6.1.2, in the instructions' four-word form).
template <int I>
SRTP_SHANI inline void sha1Step(__m128i& abcd, __m128i& e, __m128i& prev, __m128i w[4]) {
  __m128i ew = I == 0 ? _mm_add_epi32(e, w[0]) : _mm_sha1nexte_epu32(prev, w[I % 4]);
  prev = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, ew, I / 5);
  if (I >= 3 && I <= 18) w[(I + 1) % 4] = _mm_sha1msg2_epu32(w[(I + 1) % 4], w[I % 4]);
  if (I >= 2 && I <= 17) w[(I + 2) % 4] = _mm_xor_si128(w[(I + 2) % 4], w[I % 4]);
  if (I >= 1 && I <= 16) w[(I + 3) % 4] = _mm_sha1msg1_epu32(w[(I + 3) % 4], w[I % 4]);
}

template <int... I>
struct Steps;
template <>
struct Steps<> {
  SRTP_SHANI static inline void run(__m128i&, __m128i&, __m128i&, __m128i*) {}
};
template <int First, int... Rest>
struct Steps<First, Rest...> {
  SRTP_SHANI static inline void run(__m128i& abcd, __m128i& e, __m128i& prev, __m128i* w) {
    sha1Step<First>(abcd, e, prev, w);
    Steps<Rest...>::run(abcd, e, prev, w);
  }
};

SRTP_SHANI void compressInstructions(uint32_t state[5], const uint8_t* data, size_t blocks) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; blocks; --blocks, data += kBlock) {
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), reverse);
    __m128i prev = abcd;
    Steps<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19>::run(abcd, e, prev, w);
    e = _mm_sha1nexte_epu32(prev, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e, 3));
}

bool detectInstructions() {
  __builtin_cpu_init();
  // GCC 12 has no name for the SHA feature bit: CPUID leaf 7, EBX bit 29.
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & bit_SHA) && __builtin_cpu_supports("sse4.1");
}


// Hashes a || b, then the padding, for a message that already has `prefix` bytes (one
// block, the key pad) in `state`.
void finishInstructions(uint32_t state[5], const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen) {
  size_t full = aLen / kBlock;
  compressInstructions(state, a, full);
  alignas(16) uint8_t last[2 * kBlock] = {0};
  size_t rest = aLen - full * kBlock;
  memcpy(last, a + full * kBlock, rest);
  if (bLen) memcpy(last + rest, b, bLen);
  size_t used = rest + bLen;
  last[used] = 0x80;
  size_t blocks = used + 1 + 8 <= kBlock ? 1 : 2;
  uint64_t bits = uint64_t(kBlock + aLen + bLen) * 8;
  for (int i = 0; i < 8; ++i) last[blocks * kBlock - 1 - i] = uint8_t(bits >> (8 * i));
  compressInstructions(state, last, blocks);
}

void wordsToBytes(const uint32_t state[5], uint8_t out[20]) {
  for (int i = 0; i < 5; ++i) srtpPut32(out + 4 * i, state[i]);
}

void prepareInstructions(uint32_t state[5], const uint8_t pad[kBlock]) {
  static const uint32_t kInitial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  memcpy(state, kInitial, sizeof kInitial);
  compressInstructions(state, pad, 1);
}

srtp_hmac_st* hmacNew(const uint8_t* key, size_t keyLen, bool instructions) {
  auto* h = static_cast<srtp_hmac_st*>(calloc(1, sizeof(srtp_hmac_st)));
  if (!h) return nullptr;
  h->instructions = instructions;
  uint8_t block[kBlock] = {0};
  if (keyLen > kBlock) {
    SHA1(key, keyLen, block);
  } else {
    memcpy(block, key, keyLen);
  }
  uint8_t ipad[kBlock], opad[kBlock];
  for (size_t i = 0; i < kBlock; ++i) {
    ipad[i] = block[i] ^ 0x36;
    opad[i] = block[i] ^ 0x5c;
  }
  if (h->instructions) {
    prepareInstructions(h->inner, ipad);
    prepareInstructions(h->outer, opad);
  } else {
    SHA1_Init(&h->innerCtx);
    SHA1_Update(&h->innerCtx, ipad, kBlock);
    SHA1_Init(&h->outerCtx);
    SHA1_Update(&h->outerCtx, opad, kBlock);
  }
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(ipad, sizeof ipad);
  OPENSSL_cleanse(opad, sizeof opad);
  return h;
}

}  // namespace

bool srtpHmacHasInstructions() {
  static const bool have = detectInstructions();
  return have;
}

srtp_hmac_st* srtpHmacNew(const uint8_t* key, size_t keyLen) {
  return hmacNew(key, keyLen, srtpHmacHasInstructions());
}

srtp_hmac_st* srtpHmacNewPortable(const uint8_t* key, size_t keyLen) { return hmacNew(key, keyLen, false); }

void srtpHmacFree(srtp_hmac_st** hmac) {
  if (*hmac) {
    OPENSSL_cleanse(*hmac, sizeof **hmac);
    free(*hmac);
  }
  *hmac = nullptr;
}

void srtpHmacSha1(const srtp_hmac_st* hmac, const uint8_t* a, size_t aLen, const uint8_t* b, size_t bLen,
                  uint8_t out[20]) {
  uint8_t inner[SHA_DIGEST_LENGTH];
  if (hmac->instructions) {
    uint32_t state[5];
    memcpy(state, hmac->inner, sizeof state);
    finishInstructions(state, a, aLen, b, bLen);
    wordsToBytes(state, inner);
    memcpy(state, hmac->outer, sizeof state);
    finishInstructions(state, inner, sizeof inner, nullptr, 0);
    wordsToBytes(state, out);
    return;
  }
  SHA_CTX c = hmac->innerCtx;
  SHA1_Update(&c, a, aLen);
  if (bLen) SHA1_Update(&c, b, bLen);
  SHA1_Final(inner, &c);
  c = hmac->outerCtx;
  SHA1_Update(&c, inner, sizeof inner);
  SHA1_Final(out, &c);
}
