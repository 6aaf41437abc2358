// AES building blocks of the SRTP transforms, over libcrypto's EVP interface.
#include "plugins/rtp/functional/protocols/srtp/srtp_private.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

const EVP_CIPHER* ecbCipher(uint32_t keyBits) {
  return keyBits == 256 ? EVP_aes_256_ecb() : EVP_aes_128_ecb();
}

const EVP_CIPHER* ctrCipher(uint32_t keyBits) {
  return keyBits == 256 ? EVP_aes_256_ctr() : EVP_aes_128_ctr();
}

evp_cipher_ctx_st* newCipher(const EVP_CIPHER* type, const uint8_t* key) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  if (!c) return nullptr;
  if (EVP_EncryptInit_ex(c, type, nullptr, key, nullptr) != 1) {
    EVP_CIPHER_CTX_free(c);
    return nullptr;
  }
  EVP_CIPHER_CTX_set_padding(c, 0);
  return c;
}

}  // namespace

evp_cipher_ctx_st* srtpAesEcbNew(const uint8_t* key, uint32_t keyBits) {
  return newCipher(ecbCipher(keyBits), key);
}

evp_cipher_ctx_st* srtpAesCtrNew(const uint8_t* key, uint32_t keyBits) {
  return newCipher(ctrCipher(keyBits), key);
}

void srtpAesFree(evp_cipher_ctx_st** cipher) {
  if (*cipher) EVP_CIPHER_CTX_free(*cipher);
  *cipher = nullptr;
}

void srtpAesBlock(evp_cipher_ctx_st* ecb, const uint8_t in[16], uint8_t out[16]) {
  int outLen = 0;
  EVP_EncryptUpdate(ecb, out, &outLen, in, 16);
}

void srtpAesCtr(evp_cipher_ctx_st* ctr, const uint8_t iv[16], const uint8_t* in, size_t len,
                uint8_t* out) {
  // Re-initialising with only the IV keeps the key schedule. EVP counts with a 128-bit
  // counter; SRTP's 16-bit block counter never carries for packets below 1 MiB.
  EVP_EncryptInit_ex(ctr, nullptr, nullptr, nullptr, iv);
  int outLen = 0;
  if (len) EVP_EncryptUpdate(ctr, out, &outLen, in, int(len));
}

evp_cipher_ctx_st* srtpAesF8IvCipherNew(const uint8_t* key, uint32_t keyBits, const uint8_t* salt,
                                         size_t saltLen) {
  uint8_t masked[32];
  size_t keyLen = keyBits / 8;
  for (size_t i = 0; i < keyLen; ++i) masked[i] = key[i] ^ (i < saltLen ? salt[i] : 0x55);
  evp_cipher_ctx_st* c = srtpAesEcbNew(masked, keyBits);
  memset(masked, 0, sizeof masked);
  return c;
}

void srtpAesF8(evp_cipher_ctx_st* ecb, evp_cipher_ctx_st* ivCipher, const uint8_t iv[16],
               const uint8_t* in, size_t len, uint8_t* out) {
  uint8_t ivPrime[16];
  srtpAesBlock(ivCipher, iv, ivPrime);
  uint8_t s[16] = {0};
  uint32_t j = 0;
  for (size_t done = 0; done < len; done += 16, ++j) {
    // S(j) = E(k_e, IV' xor j xor S(j-1)), j a 128-bit big-endian counter.
    uint8_t t[16];
    for (int i = 0; i < 16; ++i) t[i] = ivPrime[i] ^ s[i];
    t[12] ^= uint8_t(j >> 24); t[13] ^= uint8_t(j >> 16); t[14] ^= uint8_t(j >> 8); t[15] ^= uint8_t(j);
    srtpAesBlock(ecb, t, s);
    size_t n = len - done < 16 ? len - done : 16;
    for (size_t i = 0; i < n; ++i) out[done + i] = in[done + i] ^ s[i];
  }
}
