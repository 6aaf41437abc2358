#pragma once
// Records that several modules of the security library pass between them.

#include <cstdint>

/// Bytes and a 32-bit length. A getter given a buffer whose data pointer is null allocates
/// exactly the needed size with zprMalloc (the caller releases it with zprFree); with a data
/// pointer set, the length is the capacity and the getter refuses to copy more.
struct SecBuffer {
  uint8_t* data;
  uint32_t length;
};

/// The same with a 16-bit length.
struct SecKeyBuffer {
  uint8_t* data;
  uint16_t length;
};

/// The signer of a signed file as its header names it (auth_header.h), completed with the
/// trust-list role its key must hold. The pointers refer into the file's bytes.
struct SecSigner {
  const uint8_t* name;
  uint16_t nameLength;
  const uint8_t* issuer;
  uint16_t issuerLength;
  const uint8_t* serial;
  uint16_t serialLength;
  uint32_t role;
};

/// Private/public-key operation by key kind (sec_rsa.h): bytes, length, key kind, output,
/// capacity -> output length, or -1.
typedef int (*SecCryptDataFunction)(const uint8_t* bytes, int length, int keyKind, uint8_t* output,
                                    int capacity);
/// Public-key decryption with the signer's key: -> output length, or -1.
typedef int (*SecCryptBySignerFunction)(const uint8_t* bytes, int length, const SecSigner* signer,
                                        uint8_t* output, int capacity);

/// What signed-file verification needs of the key store.
struct SecAuthContext {
  SecCryptDataFunction decryptData;
  SecCryptBySignerFunction decryptDataBySigner;
};

/// Key kinds of the library's RSA operations.
enum {
  SEC_KEY_MIC_PRIVATE = 0,
  SEC_KEY_MIC_PUBLIC = 1,
  SEC_KEY_LSC_PRIVATE = 2,
  SEC_KEY_LSC_PUBLIC = 3,
  SEC_KEY_PLATFORM_IMAGE = 4,
  SEC_KEY_ACCESSORY_IMAGE = 5,
};

/// Certificate kinds of the certificate store.
enum {
  SEC_CERT_MIC = 0,
  SEC_CERT_LSC = 1,
};
