#pragma once
// Start-up of the security library and its library-wide state: the secure directory, the
// call-agent security mode with its file "sec.cfg", the OpenSSL lock set, the Quil trust
// verification service context and the contexts that encrypt and decrypt the stored LSC
// private key.
//
// Two ways in: secInitSecurityLoadHelper starts the library from bytes the host keeps (the
// configuration retriever's security scope does this, then secInitSecurityLibraryLock, and
// secClearSecurityLibraryLock when the scope ends); secInitSecurity starts it from a secure
// directory on disk. A start-up repeated later keeps the locks and loads the trust data and
// the LSC again.
//
// "sec.cfg" (binary): records of a 1-byte tag, a 2-byte little-endian length and the value;
// tag 0 holds the call-agent mode as a 4-byte little-endian integer (0 authenticated only,
// 1 encrypted). The library writes exactly one record: 00 04 00 m0 m1 m2 m3.
//
// The stored LSC private key is never kept in the clear: by default the encrypt context
// turns it into PKCS #8 (PBES2, AES-256-CBC) under a per-user secret held in a 0600 file
// (setting SPROCALL_LSC_KEY_SECRET_FILE; default "$XDG_CONFIG_HOME/sprocall/lsc-key.secret",
// else "~/.config/sprocall/lsc-key.secret"), and the decrypt context turns it back into
// PKCS #1 DER. A key stored in the clear by an older build is still accepted (logged).

#include <openssl/x509.h>

#include <cstdint>

#include "security/sec_types.h"

/// What the host keeps for the library (each pointer may be null only with length 0).
struct SecLoadHelper {
  const uint8_t* trustData;  // a certificate trust list file image; may be empty
  uint32_t trustLength;
  const uint8_t* lscCertificate;  // DER; may be empty
  uint32_t lscCertificateLength;
  const uint8_t* lscKey;  // stored private key (the decrypt context's input); may be empty
  uint32_t lscKeyLength;
};

/// The Quil trust verification service.
struct SecQuilServiceContext {
  /// Looks up a signer's RSA public key (PKCS #1 DER, allocated with zprMalloc): 0 on success.
  int (*getSignerKey)(const SecSigner* signer, SecKeyBuffer* key);
  /// Non-zero when the service vouches for the certificate in that role.
  int (*validateCertificate)(X509* certificate, int role);
};

/// Turns LSC private-key bytes into other bytes: a new buffer released with free(), or null.
struct SecLscCryptContext {
  uint8_t* (*crypt)(const uint8_t* input, int inputLength, int* outputLength);
};

typedef unsigned long (*SecThreadIdFunction)();

/// In-memory start-up: 0, or -1 (logged) when an argument is bad or a step fails.
int secInitSecurityLoadHelper(const SecLoadHelper* loadHelper);
/// File-based start-up from `secureDirectory` (may be empty): 0; -1 only when the lock or the
/// trust table cannot be made. Files that fail to load are deleted.
int secInitSecurity(const char* secureDirectory);
/// Creates the lock set the library keeps for OpenSSL. OpenSSL 3 locks itself, so the
/// callbacks are kept but never installed. 0, or -1 for a missing function.
int secInitSecurityLibraryLock(SecThreadIdFunction threadId);
/// Releases the lock set: 0, or -1 when there is none.
int secClearSecurityLibraryLock();
/// True between secInitSecurityLibraryLock and secClearSecurityLibraryLock.
bool secSecurityLibraryLocked();

/// Reads the records of a "sec.cfg" image: 1 with the last mode record's value, 0 when it holds
/// none, -1 (logged) when a record runs past the end or a mode record is not 4 bytes long.
int secParseSecConfig(const uint8_t* data, uint32_t length, int* mode);
/// 0 authenticated only, 1 encrypted (1 when "sec.cfg" is absent).
int secGetCallAgentMode();
/// Mode 2 changes nothing; otherwise sets the mode and rewrites "sec.cfg". Always 0.
int secSetCallAgentMode(int mode);
const char* secGetDeviceSecureDir();

void secSetQUILServiceContext(const SecQuilServiceContext* context);
const SecQuilServiceContext* secGetQUILServiceCtx();

/// Registers (when not null) the LSC key contexts; each returns the context in force.
SecLscCryptContext* secInitSecureLscDecrypt(SecLscCryptContext* context);
SecLscCryptContext* secGetSecureLscDecryptContext();
SecLscCryptContext* secInitSecureLscEncrypt(SecLscCryptContext* context);
SecLscCryptContext* secGetSecureLscEncryptContext();

/// Creates "TRUST_LIST_LOCK" when it does not exist: 0 or -1.
int initTrustListMutex();
