#pragma once
// The default contexts that keep the LSC private key encrypted wherever it is stored (the
// host's storage helper or the secure directory): PKCS #8 EncryptedPrivateKeyInfo (PBES2 with
// PBKDF2 and AES-256-CBC) under a per-user secret. The secret is 32 random bytes written as 64
// hexadecimal characters to a file of mode 0600, made on first use; the file's path is the
// setting SPROCALL_LSC_KEY_SECRET_FILE, by default "$XDG_CONFIG_HOME/sprocall/lsc-key.secret"
// (else "~/.config/sprocall/lsc-key.secret").
//
// Both functions match SecLscCryptContext::crypt: a new buffer released with free(), or null
// (logged). Thread-safe.

#include <cstdint>
#include <string>

/// PKCS #1 DER RSA private key -> encrypted PKCS #8 DER.
uint8_t* secLscEncryptKey(const uint8_t* key, int keyLength, int* outputLength);
/// Encrypted PKCS #8 DER -> PKCS #1 DER. A key that is already in the clear (stored by an
/// older build) is returned re-encoded as PKCS #1, with a warning.
uint8_t* secLscDecryptKey(const uint8_t* key, int keyLength, int* outputLength);

/// The secret file in use.
std::string secLscKeySecretPath();
