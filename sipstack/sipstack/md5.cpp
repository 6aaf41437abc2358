// MD5 (RFC 1321 section 3): four rounds of sixteen steps over each 64-byte block, the block
// read as sixteen little-endian words; the message padded with 0x80, zeros and its bit length.

#include "sipstack/sipstack/md5.h"

#include <cstring>

namespace {

// Computes MD5 digests incrementally: a context is initialised, fed any number of times, then
// finished. Input of any size is cut into 64-byte blocks, full ones being mixed straight from the
// caller's memory and a remainder waiting in the context's buffer. The bit count does double duty,
// giving both the fill level of that buffer and the length appended at the end. Finishing wipes
// the context, so it has to be initialised again before another message.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per-step shift amounts of each round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// T[i] = floor(2^32 * abs(sin(i + 1))), the table of section 3.4.
constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Assembling the word from single bytes gives the same value on any host byte order and needs no
// alignment. The bytes 01 02 03 04 become 0x04030201.
inline uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

inline void store_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

void MD5Init(MD5_CTX* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->count = 0;
  memset(context->buffer, 0, sizeof(context->buffer));
}

void MD5Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int k;
    switch (i / 16) {
      case 0: f = F(b, c, d); k = i; break;                 // round 1: words in order
      // Each round visits all sixteen words once in its own order. Round 2 starts at i = 16 with
      // word 81 % 16 = 1, then 6; round 3 starts with 5, then 8; round 4 with 0, then 7.
      case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;  // round 2
      case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;  // round 3
      default: f = I(b, c, d); k = (7 * i) % 16; break;     // round 4
    }
    uint32_t sum = a + f + x[k] + kT[i];
    // The sum is taken before the variables shift, and the shift runs from d backwards, so each
    // value is copied before it is overwritten.
    a = d;
    d = c;
    c = b;
    b = b + rotl(sum, kShift[i / 16][i % 4]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  memset(x, 0, sizeof(x));
}

void MD5Update(MD5_CTX* context, const void* input, size_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(input);
  // The count is in bits, so after 70 bytes it is 560, and 560 >> 3 = 70, & 63 = 6 bytes are
  // waiting in the buffer.
  size_t used = static_cast<size_t>((context->count >> 3) & 63);
  context->count += static_cast<uint64_t>(length) << 3;
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    memcpy(context->buffer + used, bytes, take);
    bytes += take;
    length -= take;
    // The block is still short, so it must wait. Going on would mix stale bytes into the state.
    if (used + take < 64) return;
    MD5Transform(context->state, context->buffer);
  }
  while (length >= 64) {
    MD5Transform(context->state, bytes);
    bytes += 64;
    length -= 64;
  }
  // The buffer is empty at this point, either from the start or because its block was just mixed,
  // so the remainder goes to its beginning.
  if (length) memcpy(context->buffer, bytes, length);
}

void MD5Final(uint8_t digest[16], MD5_CTX* context) {
  uint8_t length_bytes[8];
  // The count is saved first because the padding calls below add to it, and only the message's own
  // length may be appended.
  uint64_t bits = context->count;
  for (int i = 0; i < 8; ++i) length_bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  static const uint8_t kPadding[64] = {0x80};
  size_t used = static_cast<size_t>((bits >> 3) & 63);
  // Padding stops at 56 bytes into a block, leaving room for the 8 length bytes. With 3 bytes
  // waiting it is 53; with 56 waiting it is 64, the whole table, and spills into one more block.
  // It is at least 1, so the 0x80 marker is always written.
  size_t pad = used < 56 ? 56 - used : 120 - used;
  MD5Update(context, kPadding, pad);
  MD5Update(context, length_bytes, 8);
  for (int i = 0; i < 4; ++i) store_le32(digest + 4 * i, context->state[i]);
  memset(context, 0, sizeof(*context));
}
