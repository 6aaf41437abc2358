#pragma once
// The cryptography behind the enrolment client: RSA key-pair generation with a key check and
// pairwise self-tests, private-key encryption and decryption of blocks with the generated key,
// signing a digest with a key the platform holds (through the session's helper context),
// SHA-1, checking an issued certificate against the key pair, and certificate name fields.
//
// Both long operations run to completion inside the call that starts them, on the session
// loop's thread; their completion waits in a process-wide control record ("done") until the
// loop collects it and raises KEY or CRYPTO_DONE. Key generation sleeps a surrogate delay at
// every progress callback of the generator (200 ms by default, 1-5,000 ms; a setting for tests
// and benchmarks), which stretches a generation to many seconds.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>

#include "security/trell_clnt.h"

enum {
  TRELL_KEYGEN_IDLE = 0,
  TRELL_KEYGEN_RUNNING = 1,
  TRELL_KEYGEN_CANCEL = 2,
  TRELL_KEYGEN_DONE = 3,
};
enum {
  TRELL_CRYPTO_IDLE = 0,
  TRELL_CRYPTO_ENCRYPT = 1,
  TRELL_CRYPTO_DECRYPT = 2,
  TRELL_CRYPTO_CANCEL = 3,
  TRELL_CRYPTO_DONE = 4,
};

struct TrellKeyCtrl {
  int state;
  uint16_t keySize;
  uint16_t primeCount;
  int publicExponent;
  int surrogateDelay;  // ms
  TrellKeyPair result;
  int NumKeyGenSurr;
};

struct TrellCryptoOp {
  int state;
  EVP_PKEY* key;
  uint8_t* input;
  int inputLength;
  int surrogateDelay;
  TrellCryptoResult result;
};

extern TrellKeyCtrl trell_key_ctrl;
extern TrellCryptoOp trell_crypto_op;

/// Generates a key pair of 512-2,048 bits: 1 after the generation ran (its outcome in the
/// control record), 8 when a cancel is pending, 5 when busy or the size is out of range.
unsigned trell_clnt_generate_keys(int bits);
/// The generator's progress callback.
int key_gen_surr_func(EVP_PKEY_CTX* context);
/// 1 with the DER keys in new buffers, or 0.
int crypto_rsa_gen_pkcs1_keypair(int bits, int exponent, uint8_t** publicKey, int* publicLength, uint8_t** privateKey,
                                 int* privateLength, int (*progress)(EVP_PKEY_CTX*));
/// Private-key encryption / decryption of a block with a DER private key: 1 (result in the
/// control record), 8 cancel pending, 10 busy or bad key, 11 missing block.
unsigned trell_clnt_encrypt_block(const uint8_t* privateKey, int privateLength, const uint8_t* block, int length);
unsigned trell_clnt_decrypt_block(const uint8_t* privateKey, int privateLength, const uint8_t* block, int length);
/// Signs a digest with a key the platform holds (key kind 0 MIC, 2 LSC): 1, 8, 10 or 11.
unsigned trell_clnt_encrypt_block_plugin(int keyKind, const uint8_t* digest, int length);
/// The helper context's private encryption into a new buffer: the length, or -1.
int rsa_pvt_enc_plugin(int keyKind, const uint8_t* bytes, int length, uint8_t** output);
/// SHA-1 into 20 bytes: 1, or 10 for a missing argument or length 0.
unsigned trell_clnt_sha1_hash(const uint8_t* bytes, int length, uint8_t digest[20]);
/// 1 when the certificate carries the key pair's public key, 10 when not, 11 without arguments.
unsigned trell_clnt_check_cert(const TrellCertList* certificate, const TrellKeyPair* keys);
/// 10 on a match; 1-9 for the failures (empty arguments, unparsable certificate, no key, not RSA,
/// unparsable public key, modulus or exponent mismatch).
int crypto_rsa_vfy_cert(const uint8_t* certificate, int certificateLength, const uint8_t* privateKey, int privateLength,
                        const uint8_t* publicKey, int publicLength);
/// 1 exactly when crypto_rsa_vfy_cert gives 10.
int rsa_vfy_cert(const uint8_t* certificate, int certificateLength, const uint8_t* privateKey, int privateLength,
                 const uint8_t* publicKey, int publicLength);
/// A name attribute ("CN", "O", "OU", "SN" = serialNumber) of the subject (which 0) or issuer
/// (1): 0 with a reference to the value (valid while the certificate is) and its length, or 1
/// with an empty result.
int sslGetCertNameField(X509* certificate, int which, const char* field, const uint8_t** value, int* valueLength);
int SECLIBPR_lookup_OID_by_field(const X509_NAME* name, const char* field, const uint8_t** value, int* valueLength);
X509* getX509Cert(const uint8_t* der, int length);
/// Sets the key-generation surrogate delay (ms) used by later generations.
void trellSetKeyGenSurrogateDelay(int milliseconds);
/// Requests cancellation of the running key generation / private-key operation.
void trell_clnt_cancel_key_gen();
void trell_clnt_cancel_crypto_op();
