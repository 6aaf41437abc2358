#pragma once
// MD5 message digest (RFC 1321) for digest authentication. Works in 64-byte blocks over a
// caller-owned context; allocates nothing. Not for anything that needs collision resistance.

#include <cstddef>
#include <cstdint>

typedef struct {
  uint32_t state[4];   // A, B, C, D
  uint64_t count;      // bits hashed so far
  uint8_t buffer[64];  // the partial block
} MD5_CTX;

static_assert(sizeof(MD5_CTX) == 88, "four state words, the bit count and one block");

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const void* input, size_t length);
/// Writes the 16-byte digest and clears the context.
void MD5Final(uint8_t digest[16], MD5_CTX* context);
/// One 64-byte block into the state.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);
