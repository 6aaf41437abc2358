#pragma once
// Signed-file verification and decryption (header format in auth_header.h).
//
// A file verifies when its header parses, names the expected file (letter case ignored), and
// its RSA signature recovers exactly the SHA-1 digest of the file without the signature item
// (as the bare 20 bytes or inside a SHA-1 DigestInfo). The signer's key comes from the trust
// lists (or the Quil service) through the session's context, or, for firmware images, from
// the image keys. An encrypted payload is then decrypted with its content key, unwrapped by
// the device's MIC or LSC private key, and checked against the header's content hash; the
// padding is dropped from the plaintext.
//
// One process-wide session record: authInitSession replaces its context for every holder.
// Verifications share it and the trust table, so callers run them one at a time (the
// configuration retriever holds its class-wide mutex). Payloads are decrypted and hashed in
// 512-byte chunks, buffers in place.

#include <cstdint>

#include "security/auth_header.h"
#include "security/sec_types.h"

struct SecAuthSession {
  SecAuthContext* context;
};

/// The session record holding `context`, or null (logged) when the context or one of its two
/// functions is missing.
SecAuthSession* authInitSession(SecAuthContext* context);

/// Verifies `bytes` for signer `role` and decrypts an encrypted payload in place. On success
/// `headerLength` is the header's length and `plainLength` the plaintext's (0 when the file was
/// not encrypted). A SecAuthResult.
int authVerifyBufferBySigner(SecAuthSession* session, uint8_t* bytes, uint32_t length, const char* name, uint32_t role,
                             uint32_t* headerLength, uint32_t* plainLength);
/// Verifies a configuration (role 3); on success the buffer starts with the (decrypted)
/// payload and `length` is the payload's length.
int authVerifyConfigurationBuffer(SecAuthSession* session, uint8_t* bytes, uint32_t* length, const char* name);
/// Verifies an image with image key `keyKind` (4 platform, 5 accessory).
int authVerifyImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                          uint32_t* headerLength, int keyKind);
int authVerifyPlatformImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                                  uint32_t* headerLength);
int authVerifyAccessoryImageBuffer(const uint8_t* bytes, SecAuthSession* session, uint32_t length, const char* name,
                                   uint32_t* headerLength);

/// The same over a file; an encrypted file is replaced by its decrypted payload (header length
/// out then 0).
int authVerifyFileBySigner(SecAuthSession* session, const char* path, const char* name, uint32_t role,
                           uint32_t* headerLength);
/// Verifies with role 3 and rewrites the file without its header.
int authVerifyConfigurationFile(SecAuthSession* session, const char* path, const char* name);
int authVerifyImageFile(const char* path, SecAuthSession* session, const char* name, uint32_t* headerLength,
                        int keyKind);
int authVerifyPlatformImageFile(const char* path, SecAuthSession* session, const char* name, uint32_t* headerLength);
int authVerifyAccessoryImageFile(const char* path, SecAuthSession* session, const char* name,
                                 uint32_t* headerLength);

// Steps, exposed for tests.
/// The signed digest: selector 1 decrypts with the signer's key, 0 with key kind `keyKind`.
/// Output length, or -1.
int authDecryptSignature(SecAuthSession* session, const TLVTab* table, const SecSigner* signer, int selector,
                         int keyKind, uint8_t* output, int capacity);
/// The unwrapped content key in a new zprMalloc buffer (`keyLength` bytes): 0 or 1, 19, 20, 21, 22.
int authRetrieveEncryptionKey(const FileEncInfo* info, SecAuthSession* session, uint8_t** key, int* keyLength);
bool authDecryptIsEncInfoValid(const FileEncInfo* info, uint32_t payloadLength);
