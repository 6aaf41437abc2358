#pragma once
// RSA operations with keys the library holds. Callers name a key by its kind and hand over
// bytes; they never receive a private key.
//
// Key kinds: 0 MIC private, 1 MIC public, 2 LSC private, 3 LSC public (certificate store),
// 4 the platform image key and 5 the accessory image key (RSA public keys used to check
// firmware images). The image keys are settings without a default: a PEM RSA public key file
// named by SPROCALL_PLATFORM_IMAGE_KEY / SPROCALL_ACCESSORY_IMAGE_KEY, or the key set with
// secSetImageKey. Unset, the image checks refuse.
//
// Every operation uses PKCS #1 v1.5 padding, builds its key object, uses it and releases it;
// no state between calls. Thread-safe (the store and the trust table lock themselves).

#include <openssl/evp.h>

#include <cstdint>

#include "security/sec_init.h"
#include "security/sec_types.h"

/// Kinds 0 and 2: private-key encryption (a signature block); others: public-key encryption.
/// Output length, or -1. Inputs of modulus size - 11 bytes or more are refused.
int secEncryptData(const uint8_t* bytes, int length, int keyKind, uint8_t* output, int capacity);
/// Kinds 0 and 2: private-key decryption; others: public-key decryption (signature recovery).
/// The input must be exactly one modulus long. Output length, or -1 (output untouched when the
/// result does not fit).
int secDecryptData(const uint8_t* bytes, int length, int keyKind, uint8_t* output, int capacity);
/// Public-key encryption with the signer's key (trust lists, then Quil).
int secEncryptDataBySigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                           int capacity);
/// Public-key decryption with the signer's key; `quil` may be null (trust lists only).
int secDecryptDataBySignerCtx(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                              int capacity, const SecQuilServiceContext* quil);
/// With the registered Quil context / with none.
int secDecryptDataBySigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                           int capacity);
int secDecryptDataByLocalSigner(const uint8_t* bytes, int length, const SecSigner* signer, uint8_t* output,
                                int capacity);

/// The key of a kind as a new object (private for 0 and 2), or null (logged).
EVP_PKEY* getRSAUtility(int keyKind);
/// The signer's RSA public key as a new object, or null ("Could not find key for signer").
EVP_PKEY* getRSASignerUtility(const SecSigner* signer, const SecQuilServiceContext* quil);
/// The trust-list entry's public key (not copied): 0, or -1 when no entry vouches for the signer.
int getSignerKey(const SecSigner* signer, SecKeyBuffer* key);
/// DER key of a kind into an object: private (kinds 0 and 2) or public (others, PKCS #1).
EVP_PKEY* convertKeytoRSA(const SecBuffer* key, int keyKind);
/// An RSA public key from big-endian exponent and modulus bytes, or null.
EVP_PKEY* secRawPublicKeyToRSAInternal(const uint8_t* exponent, int exponentLength, const uint8_t* modulus,
                                       int modulusLength);

/// The image keys as big-endian modulus and exponent, each in a new zprMalloc buffer: 0, or -1
/// when the setting is unset or unusable.
int secGetPlatformKey(SecKeyBuffer* modulus, SecKeyBuffer* exponent);
int secGetAccessoryKey(SecKeyBuffer* modulus, SecKeyBuffer* exponent);
/// Sets image key `keyKind` (4 or 5) from modulus and exponent bytes; null modulus clears it,
/// so the environment setting applies again. 0, or -1 for another kind.
int secSetImageKey(int keyKind, const uint8_t* modulus, uint16_t modulusLength, const uint8_t* exponent,
                   uint16_t exponentLength);

/// {secDecryptData, secDecryptDataBySigner} / {secDecryptData, secDecryptDataByLocalSigner};
/// each call refills one static record and returns it.
SecAuthContext* secGetDefaultAuthContext();
SecAuthContext* secGetLocalAuthContext();
