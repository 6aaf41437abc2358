#pragma once
// AES and SHA-1 instruction kernels shared by the cipher, the HMAC and the one-pass
// protect and check paths of the SRTP library; not for callers outside the library.
// Every function here runs only where srtpAesHasInstructions() / srtpHmacHasInstructions()
// said yes.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#define SRTP_TARGET_AES __attribute__((target("aes,sse4.1")))
#define SRTP_TARGET_SHA __attribute__((target("sha,sse4.1")))
#define SRTP_TARGET_AES_SHA __attribute__((target("aes,sha,sse4.1")))
// The kernels must melt into their callers: a state passed through memory between steps
// costs more than the rounds themselves.
#define SRTP_ALWAYS_INLINE inline __attribute__((always_inline))

namespace srtpsimd {

constexpr size_t kShaBlock = 64;

// ---- AES --------------------------------------------------------------------------------

template <int Rounds>
SRTP_TARGET_AES SRTP_ALWAYS_INLINE void loadRoundKeys(const uint8_t* roundKeys, __m128i rk[Rounds + 1]) {
  for (int i = 0; i <= Rounds; ++i) rk[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 16 * i));
}

// Counter block `counter` after `base`: SRTP's 16-bit big-endian block counter in bytes 14..15.
SRTP_TARGET_AES SRTP_ALWAYS_INLINE __m128i counterBlock(__m128i base, uint32_t counter) {
  uint16_t c = uint16_t(counter);
  return _mm_insert_epi16(base, int(uint16_t((c << 8) | (c >> 8))), 7);
}

template <int Rounds>
SRTP_TARGET_AES SRTP_ALWAYS_INLINE __m128i encryptOne(const __m128i* rk, __m128i b) {
  b = _mm_xor_si128(b, rk[0]);
  for (int i = 1; i < Rounds; ++i) b = _mm_aesenc_si128(b, rk[i]);
  return _mm_aesenclast_si128(b, rk[Rounds]);
}

// ---- SHA-1 ------------------------------------------------------------------------------

// One step is four rounds. W(i) lives in w[i % 4]; the schedule of W(i + 1) .. W(i + 3) is
// advanced while step i runs (FIPS 180-4 6.1.2, in the instructions' four-word form).
template <int I>
SRTP_TARGET_SHA SRTP_ALWAYS_INLINE void sha1Step(__m128i& abcd, __m128i& e, __m128i& prev, __m128i* w) {
  __m128i ew = I == 0 ? _mm_add_epi32(e, w[0]) : _mm_sha1nexte_epu32(prev, w[I % 4]);
  prev = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, ew, I / 5);
  if (I >= 3 && I <= 18) w[(I + 1) % 4] = _mm_sha1msg2_epu32(w[(I + 1) % 4], w[I % 4]);
  if (I >= 2 && I <= 17) w[(I + 2) % 4] = _mm_xor_si128(w[(I + 2) % 4], w[I % 4]);
  if (I >= 1 && I <= 16) w[(I + 3) % 4] = _mm_sha1msg1_epu32(w[(I + 3) % 4], w[I % 4]);
}

template <int... I>
struct Sha1Steps;
template <>
struct Sha1Steps<> {
  SRTP_TARGET_SHA static SRTP_ALWAYS_INLINE void run(__m128i&, __m128i&, __m128i&, __m128i*) {}
};
template <int First, int... Rest>
struct Sha1Steps<First, Rest...> {
  SRTP_TARGET_SHA static SRTP_ALWAYS_INLINE void run(__m128i& abcd, __m128i& e, __m128i& prev, __m128i* w) {
    sha1Step<First>(abcd, e, prev, w);
    Sha1Steps<Rest...>::run(abcd, e, prev, w);
  }
};

// The state as the instructions hold it: A..D in one register (A highest), E in the top lane.
struct Sha1State {
  __m128i abcd;
  __m128i e;
};

SRTP_TARGET_SHA SRTP_ALWAYS_INLINE Sha1State sha1Load(const uint32_t words[5]) {
  return {_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), 0x1B),
          _mm_set_epi32(int(words[4]), 0, 0, 0)};
}

SRTP_TARGET_SHA SRTP_ALWAYS_INLINE void sha1Store(const Sha1State& s, uint32_t words[5]) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_shuffle_epi32(s.abcd, 0x1B));
  words[4] = uint32_t(_mm_extract_epi32(s.e, 3));
}

SRTP_TARGET_SHA SRTP_ALWAYS_INLINE void sha1Block(Sha1State& s, const uint8_t* data) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  const __m128i abcdSaved = s.abcd;
  const __m128i eSaved = s.e;
  __m128i w[4];
  for (int i = 0; i < 4; ++i)
    w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), reverse);
  __m128i prev = s.abcd;
  Sha1Steps<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19>::run(s.abcd, s.e, prev, w);
  s.e = _mm_sha1nexte_epu32(prev, eSaved);
  s.abcd = _mm_add_epi32(s.abcd, abcdSaved);
}

// The last one or two blocks of a message: `rest` bytes of it, `suffix`, then the padding
// and the bit length of a message of `total` bytes. Returns the number of blocks in `last`.
inline size_t sha1LastBlocks(uint8_t last[2 * kShaBlock], const uint8_t* rest, size_t restLen,
                             const uint8_t* suffix, size_t suffixLen, uint64_t total) {
  size_t used = restLen + suffixLen;
  size_t blocks = used + 1 + 8 <= kShaBlock ? 1 : 2;
  if (restLen) memcpy(last, rest, restLen);  // an empty message may come with no buffer at all
  if (suffixLen) memcpy(last + restLen, suffix, suffixLen);
  last[used] = 0x80;
  memset(last + used + 1, 0, blocks * kShaBlock - 8 - used - 1);
  uint64_t bits = total * 8;
  for (int i = 0; i < 8; ++i) last[blocks * kShaBlock - 1 - i] = uint8_t(bits >> (8 * i));
  return blocks;
}

// The 20-byte digest of a state, big-endian words.
SRTP_TARGET_SHA SRTP_ALWAYS_INLINE void sha1Digest(const Sha1State& s, uint8_t out[20]) {
  uint32_t words[5];
  sha1Store(s, words);
  for (int i = 0; i < 5; ++i) {
    out[4 * i] = uint8_t(words[i] >> 24);
    out[4 * i + 1] = uint8_t(words[i] >> 16);
    out[4 * i + 2] = uint8_t(words[i] >> 8);
    out[4 * i + 3] = uint8_t(words[i]);
  }
}

// The outer hash of HMAC from its prepared state and the inner digest.
SRTP_TARGET_SHA SRTP_ALWAYS_INLINE void hmacOuter(const uint32_t outer[5], const uint8_t inner[20], uint8_t mac[20]) {
  alignas(16) uint8_t last[2 * kShaBlock];
  sha1LastBlocks(last, inner, 20, nullptr, 0, kShaBlock + 20);
  Sha1State s = sha1Load(outer);
  sha1Block(s, last);
  sha1Digest(s, mac);
}

}  // namespace srtpsimd
