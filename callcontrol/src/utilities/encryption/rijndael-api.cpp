// AES as specified in FIPS-197, written byte-wise for clarity: the password cipher handles a
// few blocks per log-in, so speed does not matter and there is no secret-indexed T-table.
// The S-boxes are derived at compile time from their definition (multiplicative inverse in
// GF(2^8) followed by the affine map), so no hand-copied table can be wrong.

#include "callcontrol/src/utilities/encryption/rijndael-api.h"

#include <array>
#include <cstring>

namespace {

// Doubles an element of GF(2^8). If bit 7 is set, the shifted value no longer fits the byte and
// 0x1b reduces it: 0x57 gives 0xae, and 0xae gives 0x5c ^ 0x1b = 0x47.
constexpr uint8_t xtime(uint8_t x) {
  return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// XORs together the doublings of a for which b has a bit set: 0x57 times 3 is 0x57 ^ 0xae = 0xf9.
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
  uint8_t p = 0;
  for (int i = 0; i < 8; ++i) {
    if (b & 1) p ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return p;
}

constexpr uint8_t rotl8(uint8_t x, int s) {
  return static_cast<uint8_t>((x << s) | (x >> (8 - s)));
}

struct Boxes {
  std::array<uint8_t, 256> sbox{};
  std::array<uint8_t, 256> inv{};
};

constexpr Boxes makeBoxes() {
  // Powers of the generator 3 walk every non-zero element of GF(2^8), so the inverse of
  // 3^i is 3^(255 - i).
  std::array<uint8_t, 256> exp{};
  std::array<uint8_t, 256> log{};
  uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    exp[i] = p;
    log[p] = static_cast<uint8_t>(i);
    p = gmul(p, 3);
  }
  Boxes b;
  for (int x = 0; x < 256; ++x) {
    // The % 255 is for x = 1, whose log is 0: index 255 wraps to 0 and gives 1, its own inverse.
    // Zero has no inverse and uses 0, so sbox[0] is 0x63. For x = 1 the map gives 0x01 ^ 0x02 ^
    // 0x04 ^ 0x08 ^ 0x10 ^ 0x63 = 0x7c.
    uint8_t inverse = x == 0 ? 0 : exp[(255 - log[x]) % 255];
    uint8_t s = static_cast<uint8_t>(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^
                                     rotl8(inverse, 3) ^ rotl8(inverse, 4) ^ 0x63);
    b.sbox[x] = s;
    b.inv[s] = static_cast<uint8_t>(x);
  }
  return b;
}

constexpr Boxes kBoxes = makeBoxes();
// Entry 0x00 checks the case without an inverse, and 0x53 checks the logarithm tables and
// rotations as well. A mismatch stops the build.
static_assert(kBoxes.sbox[0x00] == 0x63 && kBoxes.sbox[0x53] == 0xed, "FIPS-197 S-box");
static_assert(kBoxes.inv[0x63] == 0x00, "FIPS-197 inverse S-box");

inline uint8_t sub(uint8_t x) { return kBoxes.sbox[x]; }
inline uint8_t invSub(uint8_t x) { return kBoxes.inv[x]; }

inline uint32_t subWord(uint32_t w) {
  return (static_cast<uint32_t>(sub(w >> 24)) << 24) |
         (static_cast<uint32_t>(sub((w >> 16) & 0xff)) << 16) |
         (static_cast<uint32_t>(sub((w >> 8) & 0xff)) << 8) | sub(w & 0xff);
}

inline uint32_t rotWord(uint32_t w) { return (w << 8) | (w >> 24); }

// The state is 16 bytes in input order: byte r of column c is s[4c + r].
void addRoundKey(uint8_t s[16], const uint32_t* w) {
  // The top byte of a word goes to row 0, the order in which the key setup packs the key bytes.
  // XOR undoes itself, so encryption and decryption share this function.
  for (int c = 0; c < 4; ++c) {
    s[4 * c + 0] ^= static_cast<uint8_t>(w[c] >> 24);
    s[4 * c + 1] ^= static_cast<uint8_t>(w[c] >> 16);
    s[4 * c + 2] ^= static_cast<uint8_t>(w[c] >> 8);
    s[4 * c + 3] ^= static_cast<uint8_t>(w[c]);
  }
}

void subBytes(uint8_t s[16]) {
  for (int i = 0; i < 16; ++i) s[i] = sub(s[i]);
}

void invSubBytes(uint8_t s[16]) {
  for (int i = 0; i < 16; ++i) s[i] = invSub(s[i]);
}

// Row r moves r columns to the left (encryption) or right (decryption).
void shiftRows(uint8_t s[16], bool inverse) {
  uint8_t t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      // For c = 0 and r = 1, encryption moves s[5] to t[1] and decryption moves s[13] there. The +
      // 4 keeps the left side of % from going negative.
      int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
      t[4 * c + r] = s[4 * from + r];
    }
  std::memcpy(s, t, 16);
}

// Multiplies each column by the fixed AES matrix. Four equal bytes stay as they are, since 2 ^ 3 ^
// 1 ^ 1 = 1. The inputs are saved first because the column is rewritten in place.
void mixColumns(uint8_t s[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* a = s + 4 * c;
    uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    a[0] = static_cast<uint8_t>(gmul(a0, 2) ^ gmul(a1, 3) ^ a2 ^ a3);
    a[1] = static_cast<uint8_t>(a0 ^ gmul(a1, 2) ^ gmul(a2, 3) ^ a3);
    a[2] = static_cast<uint8_t>(a0 ^ a1 ^ gmul(a2, 2) ^ gmul(a3, 3));
    a[3] = static_cast<uint8_t>(gmul(a0, 3) ^ a1 ^ a2 ^ gmul(a3, 2));
  }
}

// Undoes mixColumns with the inverse matrix; here too the factors of a row combine to 1, as 14 ^
// 11 ^ 13 ^ 9 = 1.
void invMixColumns(uint8_t s[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* a = s + 4 * c;
    uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    a[0] = static_cast<uint8_t>(gmul(a0, 14) ^ gmul(a1, 11) ^ gmul(a2, 13) ^ gmul(a3, 9));
    a[1] = static_cast<uint8_t>(gmul(a0, 9) ^ gmul(a1, 14) ^ gmul(a2, 11) ^ gmul(a3, 13));
    a[2] = static_cast<uint8_t>(gmul(a0, 13) ^ gmul(a1, 9) ^ gmul(a2, 14) ^ gmul(a3, 11));
    a[3] = static_cast<uint8_t>(gmul(a0, 11) ^ gmul(a1, 13) ^ gmul(a2, 9) ^ gmul(a3, 14));
  }
}

// Both letter cases are needed: getHexadecimalKey writes lower case and generateRandomIV upper
// case. The terminating zero gives -1 too, which stops hexToBytes before it reads past the end of
// a short text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 2*n hex characters into n bytes; false on a non-hex character (or the end of text).
bool hexToBytes(const char* text, uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    int hi = hexValue(text[2 * i]);
    if (hi < 0) return false;
    int lo = hexValue(text[2 * i + 1]);
    if (lo < 0) return false;
    out[i] = static_cast<uint8_t>((hi << 4) | lo);
  }
  return true;
}

// dst may be the same buffer as a or b; padEncrypt and padDecrypt rely on this.
void xorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < 16; ++i) dst[i] = static_cast<uint8_t>(a[i] ^ b[i]);
}

}  // namespace

extern "C" {

// Expands the key into 4 * (nr + 1) words, for which rk must have room: 44, 52 or 60 for 128, 192
// or 256 bits. Returns the number of rounds, 10, 12 or 14, or 0 for another size.
int rijndaelKeySetupEnc(uint32_t rk[], const uint8_t cipherKey[], int keyBits) {
  int nk;
  switch (keyBits) {
    case 128: nk = 4; break;
    case 192: nk = 6; break;
    case 256: nk = 8; break;
    default: return 0;
  }
  int nr = nk + 6;
  for (int i = 0; i < nk; ++i)
    rk[i] = (static_cast<uint32_t>(cipherKey[4 * i]) << 24) |
            (static_cast<uint32_t>(cipherKey[4 * i + 1]) << 16) |
            (static_cast<uint32_t>(cipherKey[4 * i + 2]) << 8) | cipherKey[4 * i + 3];
  uint8_t rcon = 0x01;
  for (int i = nk; i < 4 * (nr + 1); ++i) {
    uint32_t temp = rk[i - 1];
    if (i % nk == 0) {
      // rotWord turns 0x01020304 into 0x02030401. The round constant affects the top byte and
      // doubles each time; a 128-bit key uses ten of them, 0x01 to 0x80, then 0x1b and 0x36.
      temp = subWord(rotWord(temp)) ^ (static_cast<uint32_t>(rcon) << 24);
      rcon = xtime(rcon);
    } else if (nk > 6 && i % nk == 4) {
      // Reached with 256-bit keys only, where nk is 8: an extra substitution halfway between two
      // round constants.
      temp = subWord(temp);
    }
    rk[i] = rk[i - nk] ^ temp;
  }
  return nr;
}

// The decryption schedule is kept in encryption order; rijndaelDecrypt walks it backwards
// with the straightforward inverse cipher (FIPS-197 section 5.3).
int rijndaelKeySetupDec(uint32_t rk[], const uint8_t cipherKey[], int keyBits) {
  return rijndaelKeySetupEnc(rk, cipherKey, keyBits);
}

// Works on a local copy, so pt and ct may be the same buffer. The last round has no mixColumns and
// therefore stands outside the loop.
void rijndaelEncrypt(const uint32_t rk[], int Nr, const uint8_t pt[16], uint8_t ct[16]) {
  uint8_t s[16];
  std::memcpy(s, pt, 16);
  addRoundKey(s, rk);
  for (int round = 1; round < Nr; ++round) {
    subBytes(s);
    shiftRows(s, false);
    mixColumns(s);
    addRoundKey(s, rk + 4 * round);
  }
  subBytes(s);
  shiftRows(s, false);
  addRoundKey(s, rk + 4 * Nr);
  std::memcpy(ct, s, 16);
}

void rijndaelDecrypt(const uint32_t rk[], int Nr, const uint8_t ct[16], uint8_t pt[16]) {
  uint8_t s[16];
  std::memcpy(s, ct, 16);
  addRoundKey(s, rk + 4 * Nr);
  for (int round = Nr - 1; round >= 1; --round) {
    shiftRows(s, true);
    invSubBytes(s);
    // The round key must be added before invMixColumns, because the schedule holds the plain
    // encryption keys and not transformed ones.
    addRoundKey(s, rk + 4 * round);
    invMixColumns(s);
  }
  shiftRows(s, true);
  invSubBytes(s);
  addRoundKey(s, rk);
  std::memcpy(pt, s, 16);
}

// keyMaterial must start with keyLen / 4 hex characters, 32 for 128 bits; further text is ignored.
// Nothing in key is written until they have been checked. The cipher functions below read the
// schedule in rk.
int makeKey(keyInstance* key, unsigned char direction, int keyLen, const char* keyMaterial) {
  if (key == nullptr) return BAD_KEY_INSTANCE;
  if (direction != DIR_ENCRYPT && direction != DIR_DECRYPT) return BAD_KEY_DIR;
  if ((keyLen != 128 && keyLen != 192 && keyLen != 256) || keyMaterial == nullptr)
    return BAD_KEY_MAT;
  uint8_t bytes[MAXKB];
  if (!hexToBytes(keyMaterial, bytes, keyLen / 8)) return BAD_KEY_MAT;
  key->direction = direction;
  key->keyLen = keyLen;
  std::memcpy(key->keyMaterial, keyMaterial, keyLen / 4);
  key->keyMaterial[keyLen / 4] = '\0';
  key->Nr = rijndaelKeySetupEnc(key->ek, bytes, keyLen);
  if (direction == DIR_ENCRYPT)
    rijndaelKeySetupEnc(key->rk, bytes, keyLen);
  else
    rijndaelKeySetupDec(key->rk, bytes, keyLen);
  std::memset(bytes, 0, sizeof bytes);
  return TRUE;
}

// A non-null IV is hex text of 2 * MAX_IV_SIZE characters, not raw bytes, and is checked even for
// MODE_ECB.
int cipherInit(cipherInstance* cipher, unsigned char mode, const char* IV) {
  if (cipher == nullptr) return BAD_CIPHER_INSTANCE;
  if (mode != MODE_ECB && mode != MODE_CBC && mode != MODE_CFB1) return BAD_CIPHER_MODE;
  cipher->mode = mode;
  if (IV == nullptr) {
    std::memset(cipher->IV, 0, MAX_IV_SIZE);
    return TRUE;
  }
  if (!hexToBytes(IV, cipher->IV, MAX_IV_SIZE)) return BAD_CIPHER_INSTANCE;
  return TRUE;
}

// inputLen counts bits, unlike in padEncrypt: 300 bits are two blocks, the other 44 are ignored
// and 256 is returned. The chain is a local copy, so cipher->IV does not change and the next call
// starts from it again.
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer) {
  if (cipher == nullptr || key == nullptr || key->direction == DIR_DECRYPT)
    return BAD_CIPHER_STATE;
  if (input == nullptr || inputLen <= 0) return 0;
  int blocks = inputLen / 128;
  uint8_t chain[16];
  std::memcpy(chain, cipher->IV, 16);
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* in = input + 16 * i;
    uint8_t* out = outBuffer + 16 * i;
    if (cipher->mode == MODE_ECB) {
      rijndaelEncrypt(key->rk, key->Nr, in, out);
    } else if (cipher->mode == MODE_CBC) {
      uint8_t block[16];
      xorBlock(block, in, chain);
      rijndaelEncrypt(key->rk, key->Nr, block, out);
      std::memcpy(chain, out, 16);
    } else {
      return BAD_CIPHER_STATE;
    }
  }
  return 128 * blocks;
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer) {
  if (cipher == nullptr || key == nullptr || key->direction == DIR_ENCRYPT)
    return BAD_CIPHER_STATE;
  if (input == nullptr || inputLen <= 0) return 0;
  int blocks = inputLen / 128;
  uint8_t chain[16];
  std::memcpy(chain, cipher->IV, 16);
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* in = input + 16 * i;
    uint8_t* out = outBuffer + 16 * i;
    if (cipher->mode == MODE_ECB) {
      rijndaelDecrypt(key->rk, key->Nr, in, out);
    } else if (cipher->mode == MODE_CBC) {
      uint8_t block[16];
      rijndaelDecrypt(key->rk, key->Nr, in, block);
      uint8_t next[16];
      std::memcpy(next, in, 16);  // in and out may be the same buffer
      // Each block is XORed with the ciphertext block before it, the first one with the IV.
      xorBlock(out, block, chain);
      std::memcpy(chain, next, 16);
    } else {
      return BAD_CIPHER_STATE;
    }
  }
  return 128 * blocks;
}

// Padding is added even to whole blocks: 20 bytes give padLen 12 and 32 bytes of output, and 16
// bytes give padLen 16 and also 32. outBuffer must hold 16 * (inputOctets / 16 + 1) bytes.
int padEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
               int inputOctets, unsigned char* outBuffer) {
  if (cipher == nullptr || key == nullptr || key->direction == DIR_DECRYPT)
    return BAD_CIPHER_STATE;
  if (cipher->mode != MODE_ECB && cipher->mode != MODE_CBC) return BAD_CIPHER_STATE;
  if (input == nullptr || inputOctets <= 0) return 0;
  int fullBlocks = inputOctets / 16;
  int padLen = 16 - (inputOctets - 16 * fullBlocks);
  uint8_t chain[16];
  std::memcpy(chain, cipher->IV, 16);
  for (int i = 0; i <= fullBlocks; ++i) {
    uint8_t block[16];
    if (i < fullBlocks) {
      std::memcpy(block, input + 16 * i, 16);
    } else {
      int rest = 16 - padLen;
      std::memcpy(block, input + 16 * i, rest);
      std::memset(block + rest, padLen, padLen);
    }
    if (cipher->mode == MODE_CBC) xorBlock(block, block, chain);
    rijndaelEncrypt(key->rk, key->Nr, block, outBuffer + 16 * i);
    std::memcpy(chain, outBuffer + 16 * i, 16);
  }
  return 16 * (fullBlocks + 1);
}

int padDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
               int inputOctets, unsigned char* outBuffer) {
  if (cipher == nullptr || key == nullptr || key->direction == DIR_ENCRYPT)
    return BAD_CIPHER_STATE;
  if (cipher->mode != MODE_ECB && cipher->mode != MODE_CBC) return BAD_CIPHER_STATE;
  if (input == nullptr || inputOctets <= 0) return 0;
  if (inputOctets % 16 != 0) return BAD_DATA;
  int blocks = inputOctets / 16;
  uint8_t chain[16];
  std::memcpy(chain, cipher->IV, 16);
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* in = input + 16 * i;
    uint8_t block[16];
    rijndaelDecrypt(key->rk, key->Nr, in, block);
    if (cipher->mode == MODE_CBC) xorBlock(block, block, chain);
    // Saving the ciphertext before outBuffer is written lets input and output be the same buffer.
    std::memcpy(chain, in, 16);
    if (i < blocks - 1) {
      std::memcpy(outBuffer + 16 * i, block, 16);
      continue;
    }
    // Each padding byte must hold the padding's length. If the last twelve of 32 bytes are 12, the
    // result is 20 bytes. On BAD_DATA the earlier blocks are already in outBuffer, so the caller
    // has to discard them.
    int padLen = block[15];
    if (padLen < 1 || padLen > 16) return BAD_DATA;
    for (int j = 16 - padLen; j < 16; ++j)
      if (block[j] != padLen) return BAD_DATA;
    std::memcpy(outBuffer + 16 * i, block, 16 - padLen);
    return inputOctets - padLen;
  }
  return BAD_DATA;  // not reached: blocks >= 1
}

}  // extern "C"
