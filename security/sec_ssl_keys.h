#pragma once
// Giving a TLS connection the device's certificate and key.
//
// With a private-key member in the helpers the key's DER is parsed and handed to OpenSSL.
// Without one the key stays inside the library: OpenSSL receives an RSA key that holds only
// the certificate's public numbers and, as its private exponent, a one-byte selector (1 MIC,
// 2 LSC); its RSA_METHOD routes the private operations to the helpers' encrypt and decrypt
// members with key kind 0 (MIC) or 2 (LSC). Those members work with PKCS #1 v1.5 only, so a
// connection using them offers only RSA PKCS #1 v1.5 signature algorithms.

#include <openssl/rsa.h>
#include <openssl/ssl.h>

#include "security/sec_ssl.h"

/// Attaches the active certificate and its key to `ssl`: 0 (also when there is no certificate:
/// the connection then goes on without one), or -1 (logged).
int secSetupSSLSession(SSL* ssl, const SecSSLHelperFunctions* helpers);
/// The library's RSA_METHOD, filled on first use from `rsa`'s current method.
const RSA_METHOD* RSA_PKCS1_secSSL_pkey(RSA* rsa);
/// The RSA_METHOD's private operations (OpenSSL's signature for them).
int RSA_secSSL_private_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding);
int RSA_secSSL_private_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding);
/// The default helper context ({secGetActiveCertificateData, secGetPrivateKeyData,
/// secEncryptData, secDecryptData, secValidateCertificate}), refilled on each call.
SecSSLConnectionHelperCtx* secGetDefaultSSLConnectionHelperCtx();
