/*
 * Runs RSA operations with keys found by kind or by signer. A request first resolves to a fresh
 * EVP_PKEY: kinds 0 to 3 come from the certificate store as DER, kinds 4 and 5 from the image key
 * table or a PEM file, and a signer's key from the trust list or else Quil. encryptWith and
 * decryptWith then check sizes and pass the work to rsaOperation, and the key object is released
 * on return. A lookup that fails yields a null key, which those two turn into -1. The image key
 * table is the state shared between calls and has its own mutex.
 */
#include "security/sec_rsa.h"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/sec_trust_list.h"

namespace {

// Big-endian bytes of one RSA public key. An empty modulus marks the slot as not set, which sends
// imageKey to the PEM file.
struct ImageKey {
  std::vector<uint8_t> modulus;
  std::vector<uint8_t> exponent;
};

std::mutex gImageKeyMutex;
ImageKey gImageKeys[2];  // kinds 4 and 5 set by secSetImageKey

const char* imageKeySetting(int kind) {
  return kind == SEC_KEY_PLATFORM_IMAGE ? "SPROCALL_PLATFORM_IMAGE_KEY" : "SPROCALL_ACCESSORY_IMAGE_KEY";
}

// Gives the shortest big-endian form, without leading zeros: 65537 becomes the three bytes 01 00
// 01. Zero has no bytes and gives an empty vector.
std::vector<uint8_t> bnBytes(const BIGNUM* n) {
  std::vector<uint8_t> out(static_cast<size_t>(BN_num_bytes(n)));
  if (!out.empty()) BN_bn2bin(n, out.data());
  return out;
}

// The image key of kind 4 or 5: what secSetImageKey set, else the PEM file the setting names.
bool imageKey(int kind, ImageKey& out) {
  {
    // The key is copied out under the lock, so a concurrent secSetImageKey cannot change it while
    // the caller works. The lock ends before the file is read, which keeps slow file access from
    // holding up other threads.
    std::lock_guard<std::mutex> lock(gImageKeyMutex);
    // The two kinds are neighbours, so 4 maps to slot 0 and 5 to slot 1. A kind outside that pair
    // would index past the array; the callers pass only these two.
    const ImageKey& set = gImageKeys[kind - SEC_KEY_PLATFORM_IMAGE];
    if (!set.modulus.empty()) {
      out = set;
      return true;
    }
  }
  // The setting and its file are read on each call, so a replaced file takes effect without a
  // restart.
  const char* path = std::getenv(imageKeySetting(kind));
  if (path == nullptr || *path == '\0') {
    SEC_ERR("image key %d is not configured (setting %s)", kind, imageKeySetting(kind));
    return false;
  }
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    SEC_ERR("image key %d: cannot open %s", kind, path);
    return false;
  }
  secossl::PkeyPtr key(PEM_read_PUBKEY(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  // EVP_PKEY_get_bn_param allocates the numbers. Starting from null lets the failure branch free
  // both, whichever of the two calls failed.
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    BN_free(n);
    BN_free(e);
    SEC_ERR("image key %d: %s holds no RSA public key", kind, path);
    return false;
  }
  out.modulus = bnBytes(n);
  out.exponent = bnBytes(e);
  BN_free(n);
  BN_free(e);
  return true;
}

// Hands out an image key in two zprMalloc buffers that the caller must free. Either both are
// filled or neither is kept. Failures before the allocation leave the caller's structures
// untouched; a failed allocation sets both data pointers to null.
int getImageKey(int kind, SecKeyBuffer* modulus, SecKeyBuffer* exponent) {
  if (modulus == nullptr || exponent == nullptr) return -1;
  ImageKey key;
  // The length fields are 16 bits wide, so a longer value would be cut off by the casts below.
  if (!imageKey(kind, key) || key.modulus.size() > 0xFFFF || key.exponent.size() > 0xFFFF) return -1;
  modulus->data = static_cast<uint8_t*>(zprMalloc(key.modulus.size()));
  exponent->data = static_cast<uint8_t*>(zprMalloc(key.exponent.size()));
  if (modulus->data == nullptr || exponent->data == nullptr) {
    zprFree(modulus->data);
    zprFree(exponent->data);
    modulus->data = exponent->data = nullptr;
    return -1;
  }
  std::memcpy(modulus->data, key.modulus.data(), key.modulus.size());
  std::memcpy(exponent->data, key.exponent.data(), key.exponent.size());
  modulus->length = static_cast<uint16_t>(key.modulus.size());
  exponent->length = static_cast<uint16_t>(key.exponent.size());
  return 0;
}

// Decides two things that must agree: whether convertKeytoRSA parses the DER as a private key, and
// whether the operation uses the private half.
bool isPrivateKind(int kind) { return kind == SEC_KEY_MIC_PRIVATE || kind == SEC_KEY_LSC_PRIVATE; }

// One RSA operation with PKCS #1 v1.5 padding. Returns the output length or -1.
enum class Op { PrivateEncrypt, PublicEncrypt, PrivateDecrypt, PublicDecrypt };

// Maps the four classic RSA calls to EVP. Private encryption is signing with no digest set, so the
// input is padded as it stands, without a hash or a DigestInfo around it; public decryption is the
// matching verify-recover. The caller must have checked the input length, since it is cast to an
// unsigned size here.
int rsaOperation(EVP_PKEY* key, Op op, const uint8_t* in, int inLength, uint8_t* out, size_t outSize) {
  secossl::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx) return -1;
  int ok = 0;
  switch (op) {
    case Op::PrivateEncrypt: ok = EVP_PKEY_sign_init(ctx.get()); break;
    case Op::PublicEncrypt: ok = EVP_PKEY_encrypt_init(ctx.get()); break;
    case Op::PrivateDecrypt: ok = EVP_PKEY_decrypt_init(ctx.get()); break;
    case Op::PublicDecrypt: ok = EVP_PKEY_verify_recover_init(ctx.get()); break;
  }
  if (ok != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) return -1;
  // Goes in as the room available in out and comes back as the number of bytes written.
  size_t length = outSize;
  switch (op) {
    case Op::PrivateEncrypt: ok = EVP_PKEY_sign(ctx.get(), out, &length, in, static_cast<size_t>(inLength)); break;
    case Op::PublicEncrypt: ok = EVP_PKEY_encrypt(ctx.get(), out, &length, in, static_cast<size_t>(inLength)); break;
    case Op::PrivateDecrypt: ok = EVP_PKEY_decrypt(ctx.get(), out, &length, in, static_cast<size_t>(inLength)); break;
    case Op::PublicDecrypt:
      ok = EVP_PKEY_verify_recover(ctx.get(), out, &length, in, static_cast<size_t>(inLength));
      break;
  }
  return ok == 1 ? static_cast<int>(length) : -1;
}

int encryptWith(EVP_PKEY* key, bool privateKey, const uint8_t* bytes, int length, uint8_t* output, int capacity) {
  if (key == nullptr) {
    SEC_ERR("SIGN: Failed to allocate RSA structure\n");
    return -1;
  }
  const int modulus = EVP_PKEY_get_size(key);
  // RSA output is always one modulus long, so a 2048-bit key needs 256 bytes of room however short
  // the input is.
  if (output == nullptr || capacity < modulus) {
    SEC_ERR("SIGN: Buffer length too small to hold output data\n");
    return -1;
  }
  if (bytes == nullptr || length <= 0) return -1;
  // Padding takes 11 bytes, and the bound is strict: with a 256-byte modulus, 244 bytes pass and
  // 245 to 255 are refused. Exactly 256 goes on to OpenSSL, where it cannot fit beside the
  // padding, so the call still ends in -1.
  if (length >= modulus - 11 && length != modulus) return -1;
  const int n = rsaOperation(key, privateKey ? Op::PrivateEncrypt : Op::PublicEncrypt, bytes, length, output,
                             static_cast<size_t>(capacity));
  if (n <= 0) {
    SEC_ERR("SIGN: RSA encryption failed\n");
    return -1;
  }
  return n;
}

int decryptWith(EVP_PKEY* key, bool privateKey, const uint8_t* bytes, int length, uint8_t* output, int capacity) {
  if (key == nullptr) {
    SEC_ERR("SIGN: Failed to allocate RSA structure for decryption\n");
    return -1;
  }
  const int modulus = EVP_PKEY_get_size(key);
  if (bytes == nullptr || length != modulus) {
    SEC_ERR("SIGN: Wrong key size\n");
    return -1;
  }
  // Decrypting into a buffer of full modulus size lets the caller offer less room than the
  // modulus, and keeps the caller's buffer untouched when the operation fails or the result does
  // not fit. The buffer holds plaintext, so each way out wipes it.
  std::vector<uint8_t> plain(static_cast<size_t>(modulus));
  const int n = rsaOperation(key, privateKey ? Op::PrivateDecrypt : Op::PublicDecrypt, bytes, length, plain.data(),
                             plain.size());
  // Zero is a valid result here, an empty message, whereas encryptWith treats it as a failure.
  if (n < 0) {
    SEC_ERR(privateKey ? "SIGN: RSA_private_decrypt failed\n" : "SIGN: RSA_public_decrypt failed\n");
    OPENSSL_cleanse(plain.data(), plain.size());
    return -1;
  }
  if (output == nullptr || n > capacity) {
    SEC_ERR("SIGN: output buffer not large enough to hold decrypted text\n");
    OPENSSL_cleanse(plain.data(), plain.size());
    return -1;
  }
  std::memcpy(output, plain.data(), static_cast<size_t>(n));
  OPENSSL_cleanse(plain.data(), plain.size());
  return n;
}

// Builds a search key for the trust list. It borrows the signer's issuer and serial buffers, so it
// must not outlive the signer, nor be freed or written through; the casts are there because the
// entry type has pointers to non-const bytes.
SecTrustListEntry signerKey(const SecSigner* signer) {
  SecTrustListEntry key;
  std::memset(&key, 0, sizeof(key));
  key.role = signer->role;
  key.issuerName = const_cast<uint8_t*>(signer->issuer);
  key.issuerNameLength = signer->issuerLength;
  key.serialNumber = const_cast<uint8_t*>(signer->serial);
  key.serialNumberLength = signer->serialLength;
  return key;
}

// Expects the bare PKCS #1 RSAPublicKey, not the SubjectPublicKeyInfo wrapping that a PEM public
// key file has. The caller owns the result.
EVP_PKEY* publicKeyFromPkcs1(const uint8_t* der, long length) {
  if (der == nullptr || length <= 0) return nullptr;
  const unsigned char* p = der;
  return d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length);
}

}  // namespace

EVP_PKEY* secRawPublicKeyToRSAInternal(const uint8_t* exponent, int exponentLength, const uint8_t* modulus,
                                       int modulusLength) {
  EVP_PKEY* key = nullptr;
  secossl::BnPtr n(modulus && modulusLength > 0 ? BN_bin2bn(modulus, modulusLength, nullptr) : nullptr);
  secossl::BnPtr e(exponent && exponentLength > 0 ? BN_bin2bn(exponent, exponentLength, nullptr) : nullptr);
  OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  secossl::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  // The chain stops at the first step that fails, and params stays null if it was not reached. The
  // builder refers to n and e until OSSL_PARAM_BLD_to_param has run, so both must live that long.
  // Note the argument order of this function: exponent first, then modulus.
  if (n && e && build && ctx && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n.get()) == 1 &&
      OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1 &&
      (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) == 1) {
  } else {
    SEC_ERR("SIGN: Problem creating RSA context\n");
    key = nullptr;
  }
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(build);
  return key;
}

EVP_PKEY* convertKeytoRSA(const SecBuffer* key, int keyKind) {
  if (key == nullptr || key->data == nullptr || key->length == 0) return nullptr;
  const unsigned char* p = key->data;
  if (isPrivateKind(keyKind)) return d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(key->length));
  return publicKeyFromPkcs1(key->data, static_cast<long>(key->length));
}

EVP_PKEY* getRSAUtility(int keyKind) {
  if (keyKind >= SEC_KEY_MIC_PRIVATE && keyKind <= SEC_KEY_LSC_PUBLIC) {
    SecBuffer der = {nullptr, 0};
    if (secGetKey(keyKind, &der) != 0) {
      SEC_ERR("SIGN: attempt to get public key failed\n");
      return nullptr;
    }
    // The store hands out at most 16 bits of length here, as the key records do.
    der.length &= 0xFFFF;
    EVP_PKEY* key = convertKeytoRSA(&der, keyKind);
    if (der.data) {
      // The DER may be a private key, so the bytes are wiped before they go back to the heap. The
      // key object has its own copy of the numbers.
      OPENSSL_cleanse(der.data, der.length);
      zprFree(der.data);
    }
    return key;
  }
  if (keyKind == SEC_KEY_PLATFORM_IMAGE || keyKind == SEC_KEY_ACCESSORY_IMAGE) {
    SecKeyBuffer modulus = {nullptr, 0}, exponent = {nullptr, 0};
    if (getImageKey(keyKind, &modulus, &exponent) != 0) return nullptr;
    EVP_PKEY* key = secRawPublicKeyToRSAInternal(exponent.data, exponent.length, modulus.data, modulus.length);
    zprFree(modulus.data);
    zprFree(exponent.data);
    return key;
  }
  SEC_ERR("GET_KEY Unknown key type %d\n", keyKind);
  return nullptr;
}

// Lends the key bytes of the trust-list entry. The caller must not free them, unlike the buffer
// that Quil returns.
int getSignerKey(const SecSigner* signer, SecKeyBuffer* key) {
  if (signer == nullptr || key == nullptr) return -1;
  SecTrustListEntry search = signerKey(signer);
  const SecTrustListEntry* entry = secFindTrustListItem(&search, secSignerCmp);
  if (entry == nullptr || entry->publicKey == nullptr) return -1;
  key->data = entry->publicKey;
  key->length = entry->publicKeyLength;
  return 0;
}

EVP_PKEY* getRSASignerUtility(const SecSigner* signer, const SecQuilServiceContext* quil) {
  if (signer == nullptr) return nullptr;
  SecKeyBuffer found = {nullptr, 0};
  // A trust-list match is final: if its key does not parse, the result is null and Quil is not
  // asked.
  if (getSignerKey(signer, &found) == 0) return publicKeyFromPkcs1(found.data, found.length);
  // Quil is asked only when a context with a lookup function was passed and secIsServerSecure
  // returns exactly 1 for that server.
  if (quil == nullptr || quil->getSignerKey == nullptr || secIsServerSecure(SEC_SERVER_QUIL) != 1) {
    SEC_ERR("Could not find key for signer");
    return nullptr;
  }
  SEC_INFO("Using QUIL to get signer");
  SecKeyBuffer fromQuil = {nullptr, 0};
  if (quil->getSignerKey(signer, &fromQuil) != 0 || fromQuil.data == nullptr || fromQuil.length == 0) {
    // A lookup that failed may still have left a buffer behind, so it is released here too.
    zprFree(fromQuil.data);
    SEC_ERR("Failed to get signer using QUIL");
    return nullptr;
  }
  EVP_PKEY* key = publicKeyFromPkcs1(fromQuil.data, fromQuil.length);
  zprFree(fromQuil.data);
  return key;
}

// A null key from the lookup is not tested here; encryptWith logs it and returns -1. The smart
// pointer releases the key on each path.
int secEncryptData(const uint8_t* bytes, int length, int keyKind, uint8_t* output, int capacity) {
  secossl::PkeyPtr key(getRSAUtility(keyKind));
  return encryptWith(key.get(), isPrivateKind(keyKind), bytes, length, output, capacity);
}

int secDecryptData(const uint8_t* bytes, int length, int keyKind, uint8_t* output, int capacity) {
  secossl::PkeyPtr key(getRSAUtility(keyKind));
  return decryptWith(key.get(), isPrivateKind(keyKind), bytes, length, output, capacity);
}

// A signer contributes only a public key, so the private flag is fixed to false here and in the
// decrypting counterpart.
int secEncryptDataBySigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                           int capacity) {
  secossl::PkeyPtr key(getRSASignerUtility(signer, secGetQUILServiceCtx()));
  return encryptWith(key.get(), false, bytes, length, output, capacity);
}

int secDecryptDataBySignerCtx(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                              int capacity, const SecQuilServiceContext* quil) {
  secossl::PkeyPtr key(getRSASignerUtility(signer, quil));
  return decryptWith(key.get(), false, bytes, length, output, capacity);
}

int secDecryptDataBySigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                           int capacity) {
  return secDecryptDataBySignerCtx(bytes, length, signer, output, capacity, secGetQUILServiceCtx());
}

// Passing no Quil context limits the lookup to the trust list, so no server is contacted for the
// key.
int secDecryptDataByLocalSigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                                int capacity) {
  return secDecryptDataBySignerCtx(bytes, length, signer, output, capacity, nullptr);
}

int secGetPlatformKey(SecKeyBuffer* modulus, SecKeyBuffer* exponent) {
  return getImageKey(SEC_KEY_PLATFORM_IMAGE, modulus, exponent);
}

int secGetAccessoryKey(SecKeyBuffer* modulus, SecKeyBuffer* exponent) {
  return getImageKey(SEC_KEY_ACCESSORY_IMAGE, modulus, exponent);
}

int secSetImageKey(int keyKind, const uint8_t* modulus, uint16_t modulusLength, const uint8_t* exponent,
                   uint16_t exponentLength) {
  if (keyKind != SEC_KEY_PLATFORM_IMAGE && keyKind != SEC_KEY_ACCESSORY_IMAGE) return -1;
  std::lock_guard<std::mutex> lock(gImageKeyMutex);
  ImageKey& key = gImageKeys[keyKind - SEC_KEY_PLATFORM_IMAGE];
  // Any missing part clears the slot and still counts as success. A half-set key is therefore
  // never stored.
  if (modulus == nullptr || modulusLength == 0 || exponent == nullptr || exponentLength == 0) {
    key = ImageKey();
    return 0;
  }
  key.modulus.assign(modulus, modulus + modulusLength);
  key.exponent.assign(exponent, exponent + exponentLength);
  return 0;
}

// Each of the two functions has its own static record, so the caller must not free it and may keep
// the pointer. Refilling on each call also undoes changes a caller made to these two members.
SecAuthContext* secGetDefaultAuthContext() {
  static SecAuthContext context;
  context.decryptData = secDecryptData;
  context.decryptDataBySigner = secDecryptDataBySigner;
  return &context;
}

SecAuthContext* secGetLocalAuthContext() {
  static SecAuthContext context;
  context.decryptData = secDecryptData;
  context.decryptDataBySigner = secDecryptDataByLocalSigner;
  return &context;
}
