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

#include "plugins/rtp/functional/protocols/srtp/srtp_simd.h"

#include <cpuid.h>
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

SRTP_TARGET_SHA void compressInstructions(uint32_t state[5], const uint8_t* data, size_t blocks) {
  srtpsimd::Sha1State s = srtpsimd::sha1Load(state);
  for (; blocks; --blocks, data += kBlock) srtpsimd::sha1Block(s, data);
  srtpsimd::sha1Store(s, state);
}

bool detectInstructions() {
  __builtin_cpu_init();
  // GCC 12 has no name for the SHA feature bit: CPUID leaf 7, EBX bit 29.
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & bit_SHA) && __builtin_cpu_supports("sse4.1");
}

// HMAC over a || b from the prepared words.
SRTP_TARGET_SHA void macInstructions(const srtp_hmac_st* h, const uint8_t* a, size_t aLen, const uint8_t* b,
                                     size_t bLen, uint8_t out[20]) {
  srtpsimd::Sha1State s = srtpsimd::sha1Load(h->inner);
  size_t full = aLen / kBlock;
  for (size_t i = 0; i < full; ++i) srtpsimd::sha1Block(s, a + i * kBlock);
  alignas(16) uint8_t last[2 * kBlock];
  size_t blocks = srtpsimd::sha1LastBlocks(last, a + full * kBlock, aLen - full * kBlock, b, bLen, kBlock + aLen + bLen);
  for (size_t i = 0; i < blocks; ++i) srtpsimd::sha1Block(s, last + i * kBlock);
  uint8_t inner[20];
  srtpsimd::sha1Digest(s, inner);
  srtpsimd::hmacOuter(h->outer, inner, out);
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

const uint32_t* srtpHmacInnerWords(const srtp_hmac_st* hmac) { return hmac->instructions ? hmac->inner : nullptr; }
const uint32_t* srtpHmacOuterWords(const srtp_hmac_st* hmac) { return hmac->instructions ? hmac->outer : nullptr; }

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
    macInstructions(hmac, a, aLen, b, bLen, out);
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
