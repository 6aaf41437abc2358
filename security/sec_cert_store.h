#pragma once
// The certificate store: the device's manufacturing certificate (MIC) and its locally
// significant certificate (LSC), each with its RSA key pair.
//
// A slot is either complete (certificate object and DER, private key DER and object, public
// key as PKCS #1 DER and object) or empty; a certificate and key that do not belong together
// are never stored. On disk the LSC is "<secure dir>/lsc0/phone.crt" and
// "<secure dir>/lsc0/phoneKey.pvt" (the key as the LSC encrypt context left it), with ".old"
// backups while it is replaced; a start-up that finds only the backups restores them. The MIC
// comes from the raw secure data glue, which has none on this platform.
//
// Threading: "SEC_CERT_LOCK" guards both slots; getters copy under it. Objects handed out by
// reference (secGetCertificateX509, secGetMICPrivateKey, secGetLSCPrivateKey) stay valid until
// that slot is next emptied or replaced.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>

#include "security/sec_init.h"
#include "security/sec_types.h"

/// Builds the LSC paths, loads the MIC from the raw data, then the LSC from its files: 0, or
/// the LSC load's failure.
int secCertificateInitialize();
/// Loads the MIC from raw secure data (records of a 1-byte tag, a 2-byte little-endian length
/// and the value; tag 1 the DER certificate, tag 2 its DER RSA private key, others skipped):
/// 0, -1 for malformed data, -2 for a certificate and key that do not parse or match.
int secLoadMicFromRawData(const uint8_t* data, int length);
/// Loads the LSC from memory (the bytes are copied first). Either length 0 empties the slot.
/// 0, or -1 (the slot is then unchanged).
int secInitializeCertificateStorage(const uint8_t* certificate, uint32_t certificateLength, const uint8_t* key,
                                    uint32_t keyLength, SecLscCryptContext* decryptContext);
/// Installs a new LSC from two files (moved onto the LSC paths) or, with either path empty,
/// deletes the LSC. 0 or -1.
int secLSCUpdated(const char* newCertificatePath, const char* newKeyPath);
void secReleaseLSC();
void removeMicFromResources();

/// Certificate DER of kind 0 (MIC) or 1 (LSC): 0, or -1 (length 0 when the certificate is absent).
int secGetCertificate(int kind, SecBuffer* buffer);
/// The store's own object (not a copy): kind 0 fails without a MIC; kind 1 may give null.
int secGetCertificateX509(int kind, X509** certificate);
/// Key DER of kind 0 (MIC private), 1 (MIC public), 2 (LSC private), 3 (LSC public): 0 (an
/// absent key gives length 0) or -1.
int secGetKey(int kind, SecBuffer* buffer);
int secGetMICPrivateKey(EVP_PKEY** key);
int secGetLSCPrivateKey(EVP_PKEY** key);
/// The certificate a TLS peer is shown: the LSC (type 1) when present, else the MIC (type 0).
int secGetActiveCertificateData(int* type, SecKeyBuffer* buffer);
/// DER of the private key of slot 0 (MIC) or 1 (LSC): 0 or -1. Release it with
/// secFreeKeyBuffer, which wipes it.
int secGetPrivateKeyData(int kind, SecKeyBuffer* buffer);
void secFreeKeyBuffer(SecKeyBuffer* buffer);

/// The LSC file paths in use (empty until secCertificateInitialize built them).
const char* secLscCertificatePath();
const char* secLscKeyPath();
