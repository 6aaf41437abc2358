#include "security/trell_crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/trell_session.h"
#include "sipstack/common/zpr_thread.h"

TrellKeyCtrl trell_key_ctrl = {TRELL_KEYGEN_IDLE, 1024, 3, 65537, 200, {0, 0, nullptr, 0, nullptr, 0}, 0};
TrellCryptoOp trell_crypto_op = {TRELL_CRYPTO_IDLE, nullptr, nullptr, 0, 5, {0, 0, nullptr, 0}};

namespace {

#define TRELL_DEBUG(...)                   \
  do {                                     \
    if (TrellDebug) SEC_DEBUG(__VA_ARGS__); \
  } while (0)

const char kPairwiseText[] = "RSA Pairwise Check Data";
int gConfiguredSurrogateDelay = 200;

void freeKeyResult(TrellKeyPair& r) {
  if (r.privateKey) OPENSSL_cleanse(r.privateKey, static_cast<size_t>(r.privateKeyLength));
  zprFree(r.publicKey);
  zprFree(r.privateKey);
  std::memset(&r, 0, sizeof(r));
}

int clamp(int value, int low, int high, int fallback) {
  if (value <= 0) return fallback;
  return value < low ? low : (value > high ? high : value);
}

// Signs the text with SHA-1 and the padding mode and verifies the signature.
int ssl_fips_pkey_signature_test(const char* text, EVP_PKEY* key, const EVP_MD* digest, int paddingFlag) {
  const int padding = paddingFlag == 16 ? RSA_X931_PADDING : paddingFlag == 32 ? RSA_PKCS1_PSS_PADDING : RSA_PKCS1_PADDING;
  size_t size = static_cast<size_t>(EVP_PKEY_get_size(key));
  std::vector<uint8_t> signature(size > 256 ? size : 256);
  secossl::MdCtxPtr sign(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  if (!sign || EVP_DigestSignInit(sign.get(), &pctx, digest, nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, padding) != 1 ||
      EVP_DigestSign(sign.get(), signature.data(), &size, reinterpret_cast<const uint8_t*>(text), std::strlen(text)) != 1)
    return 0;
  secossl::MdCtxPtr verify(EVP_MD_CTX_new());
  if (!verify || EVP_DigestVerifyInit(verify.get(), &pctx, digest, nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, padding) != 1)
    return 0;
  return EVP_DigestVerify(verify.get(), signature.data(), size, reinterpret_cast<const uint8_t*>(text),
                          std::strlen(text)) == 1;
}

// RSA with PKCS #1 v1.5 padding and no digest: "private encrypt" is a raw signature.
int rsaPrivate(EVP_PKEY* key, bool encrypt, const uint8_t* in, int inLength, uint8_t** out) {
  const int size = EVP_PKEY_get_size(key);
  uint8_t* buffer = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(size)));
  if (buffer == nullptr) return 0;
  secossl::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  size_t length = static_cast<size_t>(size);
  const bool ok =
      ctx && (encrypt ? EVP_PKEY_sign_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) == 1 &&
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1 &&
      (encrypt ? EVP_PKEY_sign(ctx.get(), buffer, &length, in, static_cast<size_t>(inLength))
               : EVP_PKEY_decrypt(ctx.get(), buffer, &length, in, static_cast<size_t>(inLength))) == 1;
  if (!ok || length == 0) {
    zprFree(buffer);
    return 0;
  }
  *out = buffer;
  return static_cast<int>(length);
}

unsigned trell_enc_dec_req(const uint8_t* privateKey, int privateLength, const uint8_t* block, int length, int encrypt) {
  TRELL_DEBUG("called");
  TrellCryptoOp& op = trell_crypto_op;
  if (op.state == TRELL_CRYPTO_CANCEL) {
    SEC_WARN("waiting for enc/dec to cancel, retry later");
    return TRELL_STAT_BUSY;
  }
  if (op.state != TRELL_CRYPTO_IDLE) {
    SEC_ERR("enc/dec op in prgress, can't take new req.");
    return TRELL_STAT_FAILED;
  }
  if (block == nullptr || length <= 0) {
    SEC_ERR("invalid parms. for enc/dec");
    return TRELL_STAT_INVALID_PARMS;
  }
  const unsigned char* p = privateKey;
  EVP_PKEY* key = privateKey ? d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, privateLength) : nullptr;
  if (key == nullptr) {
    SEC_ERR("failed to convert ASN1 encoded pvt key");
    return TRELL_STAT_FAILED;
  }
  uint8_t* copy = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(length)));
  if (copy == nullptr) {
    SEC_ERR("zprMalloc failed for in data");
    EVP_PKEY_free(key);
    return TRELL_STAT_FAILED;
  }
  std::memcpy(copy, block, static_cast<size_t>(length));
  op.key = key;
  op.input = copy;
  op.inputLength = length;
  op.state = encrypt ? TRELL_CRYPTO_ENCRYPT : TRELL_CRYPTO_DECRYPT;
  zprFree(op.result.output);
  op.result = TrellCryptoResult{0, encrypt, nullptr, 0};
  op.surrogateDelay = clamp(op.surrogateDelay, 1, 2000, 5);
  const char* kind = encrypt ? "encryption" : "decryption";
  TRELL_DEBUG("RSA pvt-key %s, in-len:%d byte, surr:%d ms", kind, length, op.surrogateDelay);
  SEC_INFO("doing RSA %s (on %d byte), please wait....", kind, length);
  const auto started = std::chrono::steady_clock::now();
  uint8_t* output = nullptr;
  const int n = rsaPrivate(key, encrypt != 0, copy, length, &output);
  if (n > 0 && op.state != TRELL_CRYPTO_CANCEL) {
    const long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    SEC_INFO("RSA pvt-key %s done (on %d byte), in %ld seconds", kind, length, seconds);
    op.result.result = 1;
    op.result.output = output;
    op.result.outputLength = n;
  } else {
    SEC_ERR("RSA pvt-key %s %s", kind, op.state == TRELL_CRYPTO_CANCEL ? "cancelled" : "** FAILED **");
    if (output) OPENSSL_cleanse(output, static_cast<size_t>(n));
    zprFree(output);
    SEC_INFO("cleaning up");
    op.result.result = TRELL_STAT_FAILED;
  }
  OPENSSL_cleanse(copy, static_cast<size_t>(length));
  zprFree(copy);
  op.input = nullptr;
  EVP_PKEY_free(op.key);
  op.key = nullptr;
  op.state = TRELL_CRYPTO_DONE;
  return TRELL_STAT_SUCCESS;
}

}  // namespace

void trellSetKeyGenSurrogateDelay(int milliseconds) { gConfiguredSurrogateDelay = milliseconds; }

int key_gen_surr_func(EVP_PKEY_CTX*) {
  TrellKeyCtrl& k = trell_key_ctrl;
  if (k.state == TRELL_KEYGEN_CANCEL) return 1;
  if (k.NumKeyGenSurr % 5 == 0) TRELL_DEBUG("keygen in progress ...");
  ++k.NumKeyGenSurr;
  zprSleep(static_cast<uint32_t>(k.surrogateDelay));
  // The generator runs to its end whatever this reports (cancel requested or not).
  return 1;
}

int crypto_rsa_gen_pkcs1_keypair(int bits, int exponent, uint8_t** publicKey, int* publicLength, uint8_t** privateKey,
                                 int* privateLength, int (*progress)(EVP_PKEY_CTX*)) {
  if (publicKey == nullptr || publicLength == nullptr || privateKey == nullptr || privateLength == nullptr) return 0;
  *publicKey = *privateKey = nullptr;
  *publicLength = *privateLength = 0;
  secossl::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  secossl::BnPtr e(BN_new());
  EVP_PKEY* made = nullptr;
  if (!ctx || !e || BN_set_word(e.get(), static_cast<BN_ULONG>(exponent)) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1)
    return 0;
  if (progress) EVP_PKEY_CTX_set_cb(ctx.get(), progress);
  if (EVP_PKEY_keygen(ctx.get(), &made) != 1 || made == nullptr) return 0;
  secossl::PkeyPtr key(made);
  secossl::PkeyCtxPtr check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_check(check.get()) != 1) return 0;
  // Pairwise tests: signatures in three padding modes, then encryption and decryption.
  bool passed = true;
  for (int flag : {0, 16, 32}) passed = passed && ssl_fips_pkey_signature_test(kPairwiseText, key.get(), EVP_sha1(), flag);
  if (passed) {
    const size_t textLength = std::strlen(kPairwiseText);
    std::vector<uint8_t> cipher(static_cast<size_t>(EVP_PKEY_get_size(key.get())));
    size_t cipherLength = cipher.size();
    secossl::PkeyCtxPtr enc(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    passed = enc && EVP_PKEY_encrypt_init(enc.get()) == 1 && EVP_PKEY_CTX_set_rsa_padding(enc.get(), RSA_PKCS1_PADDING) == 1 &&
             EVP_PKEY_encrypt(enc.get(), cipher.data(), &cipherLength, reinterpret_cast<const uint8_t*>(kPairwiseText),
                              textLength) == 1 &&
             cipherLength > 0 &&
             !(cipherLength == textLength && std::memcmp(cipher.data(), kPairwiseText, textLength) == 0);
    uint8_t* plain = nullptr;
    const int plainLength = passed ? rsaPrivate(key.get(), false, cipher.data(), static_cast<int>(cipherLength), &plain) : 0;
    passed = passed && plainLength == static_cast<int>(textLength) && std::memcmp(plain, kPairwiseText, textLength) == 0;
    zprFree(plain);
  }
  if (!passed) {
    SEC_ERR("FIPS pairwise test failed");
    return 0;
  }
  TRELL_DEBUG("FIPS pairwise test passed");
  unsigned char* publicDer = nullptr;
  unsigned char* privateDer = nullptr;
  const int pubLength = i2d_PUBKEY(key.get(), &publicDer);
  const int privLength = i2d_PrivateKey(key.get(), &privateDer);
  if (pubLength <= 0 || privLength <= 0) {
    OPENSSL_free(publicDer);
    if (privateDer) OPENSSL_clear_free(privateDer, static_cast<size_t>(privLength > 0 ? privLength : 0));
    return 0;
  }
  *publicKey = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(pubLength)));
  *privateKey = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(privLength)));
  if (*publicKey && *privateKey) {
    std::memcpy(*publicKey, publicDer, static_cast<size_t>(pubLength));
    std::memcpy(*privateKey, privateDer, static_cast<size_t>(privLength));
    *publicLength = pubLength;
    *privateLength = privLength;
  }
  OPENSSL_free(publicDer);
  OPENSSL_clear_free(privateDer, static_cast<size_t>(privLength));
  if (*publicLength == 0) {
    zprFree(*publicKey);
    zprFree(*privateKey);
    *publicKey = *privateKey = nullptr;
    return 0;
  }
  return 1;
}

unsigned trell_clnt_generate_keys(int bits) {
  TrellKeyCtrl& k = trell_key_ctrl;
  TRELL_DEBUG("key_size %d bits", bits);
  if (k.state == TRELL_KEYGEN_CANCEL) return TRELL_STAT_BUSY;
  if (k.state != TRELL_KEYGEN_IDLE) {
    SEC_ERR("keygen in prgress, can't take new req.");
    return TRELL_STAT_KEY_GEN_FAILED;
  }
  if (bits < 512 || bits > 2048) {
    SEC_ERR("Unsupported key size: %d\n", bits);
    return TRELL_STAT_KEY_GEN_FAILED;
  }
  k.primeCount = bits >= 1024 ? 3 : 2;
  k.keySize = static_cast<uint16_t>(bits);
  k.publicExponent = 65537;
  k.state = TRELL_KEYGEN_RUNNING;
  freeKeyResult(k.result);
  k.surrogateDelay = clamp(gConfiguredSurrogateDelay, 1, 5000, 200);
  k.NumKeyGenSurr = 0;
  TRELL_DEBUG("RSA keygen, %d bit, primes:%d, exp:%d, surr:%d ms", bits, k.primeCount, k.publicExponent, k.surrogateDelay);
  SEC_INFO("doing RSA keygen (%d bit), please wait....", bits);
  const auto started = std::chrono::steady_clock::now();
  TrellKeyPair r = {0, 0, nullptr, 0, nullptr, 0};
  const int ok = crypto_rsa_gen_pkcs1_keypair(bits, k.publicExponent, &r.publicKey, &r.publicKeyLength, &r.privateKey,
                                              &r.privateKeyLength, key_gen_surr_func);
  if (ok == 1 && r.publicKey && r.privateKey && r.publicKeyLength && r.privateKeyLength) {
    const long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    SEC_INFO("RSA keygen done! %d bit, in %ld second", bits, seconds);
    TRELL_DEBUG("RSA PKCS1 keys, pri-key: %d byte, pub-key: %d byte", r.privateKeyLength, r.publicKeyLength);
    r.result = 1;
    r.keySize = bits;
    k.result = r;
  } else {
    SEC_ERR("RSA keygen %s", k.state == TRELL_KEYGEN_CANCEL ? "cancelled" : "** FAILED **");
    freeKeyResult(r);
    k.result.result = TRELL_STAT_KEY_GEN_FAILED;
    k.result.keySize = 0;
  }
  k.state = TRELL_KEYGEN_DONE;
  return TRELL_STAT_SUCCESS;
}

unsigned trell_clnt_encrypt_block(const uint8_t* privateKey, int privateLength, const uint8_t* block, int length) {
  return trell_enc_dec_req(privateKey, privateLength, block, length, 1);
}

unsigned trell_clnt_decrypt_block(const uint8_t* privateKey, int privateLength, const uint8_t* block, int length) {
  return trell_enc_dec_req(privateKey, privateLength, block, length, 0);
}

int rsa_pvt_enc_plugin(int keyKind, const uint8_t* bytes, int length, uint8_t** output) {
  const TrellHelperContext* helper = getHelperContext();
  if (helper == nullptr || helper->encryptData == nullptr) {
    SEC_ERR("TRELLClnt: rsa_pvt_enc_plugin Helper Context is NULL");
    return -1;
  }
  std::vector<uint8_t> buffer(4096, 0);
  const int n = helper->encryptData(bytes, length, keyKind, buffer.data(), static_cast<int>(buffer.size()));
  if (n <= 0) return -1;
  uint8_t* copy = static_cast<uint8_t*>(zprMalloc(static_cast<size_t>(n)));
  if (copy == nullptr) {
    SEC_ERR("Malloc failed");
    return -1;
  }
  std::memcpy(copy, buffer.data(), static_cast<size_t>(n));
  *output = copy;
  return n;
}

unsigned trell_clnt_encrypt_block_plugin(int keyKind, const uint8_t* digest, int length) {
  TRELL_DEBUG("called");
  TrellCryptoOp& op = trell_crypto_op;
  if (digest == nullptr || length <= 0) {
    SEC_ERR("invalid parms. for enc/dec");
    return TRELL_STAT_INVALID_PARMS;
  }
  if (op.state == TRELL_CRYPTO_CANCEL) {
    SEC_WARN("waiting for enc/dec to cancel, retry later");
    return TRELL_STAT_BUSY;
  }
  if (op.state != TRELL_CRYPTO_IDLE) {
    SEC_ERR("enc/dec op in prgress, can't take new req.");
    return TRELL_STAT_FAILED;
  }
  op.input = nullptr;
  op.inputLength = length;
  op.key = nullptr;
  op.state = TRELL_CRYPTO_ENCRYPT;
  zprFree(op.result.output);
  op.result = TrellCryptoResult{0, 1, nullptr, 0};
  op.surrogateDelay = 0;
  TRELL_DEBUG("RSA pvt-key %s, in-len:%d byte, surr:%d ms", "encryption", length, 0);
  SEC_INFO("doing RSA %s (on %d byte), please wait....", "encryption", length);
  uint8_t* output = nullptr;
  const int n = rsa_pvt_enc_plugin(keyKind, digest, length, &output);
  if (n > 0 && output != nullptr) {
    SEC_INFO("RSA pvt-key %s done (on %d byte)", "encryption", length);
    op.result.result = 1;
    op.result.output = output;
    op.result.outputLength = n;
    op.state = TRELL_CRYPTO_DONE;
    return TRELL_STAT_SUCCESS;
  }
  SEC_ERR("RSA pvt-key %s %s", "encryption", "** FAILED **");
  op.result.result = TRELL_STAT_FAILED;
  zprFree(output);
  SEC_INFO("cleaning up");
  op.state = TRELL_CRYPTO_IDLE;
  return TRELL_STAT_FAILED;
}

unsigned trell_clnt_sha1_hash(const uint8_t* bytes, int length, uint8_t digest[20]) {
  if (bytes == nullptr || length <= 0 || digest == nullptr) return TRELL_STAT_FAILED;
  TRELL_DEBUG("doing SHA1 hash");
  unsigned size = 0;
  if (EVP_Digest(bytes, static_cast<size_t>(length), digest, &size, EVP_sha1(), nullptr) != 1 || size != 20)
    return TRELL_STAT_FAILED;
  if (TrellVerbose && TrellDebug) SEC_DEBUG("TRELL Clnt: SHA1 hash:");
  return TRELL_STAT_SUCCESS;
}

int crypto_rsa_vfy_cert(const uint8_t* certificate, int certificateLength, const uint8_t* privateKey, int privateLength,
                        const uint8_t* publicKey, int publicLength) {
  if (certificate == nullptr || certificateLength <= 0 || privateKey == nullptr || privateLength <= 0 ||
      publicKey == nullptr || publicLength <= 0) {
    SEC_ERR("NULL or empty cert/pri-key/pub-key");
    return 1;
  }
  secossl::X509Ptr x509 = secossl::parseCertificate(certificate, certificateLength);
  if (!x509) return 2;
  secossl::PkeyPtr certKey(X509_get_pubkey(x509.get()));
  if (!certKey) return 3;
  if (EVP_PKEY_get_base_id(certKey.get()) != EVP_PKEY_RSA) {
    SEC_ERR(" no or wrong EVP pub type in SECLIBPR_CERT, pub type equals %i, should be %i",
            EVP_PKEY_get_base_id(certKey.get()), EVP_PKEY_RSA);
    return 4;
  }
  BIGNUM *certN = nullptr, *certE = nullptr, *ourN = nullptr, *ourE = nullptr;
  if (EVP_PKEY_get_bn_param(certKey.get(), OSSL_PKEY_PARAM_RSA_N, &certN) != 1 ||
      EVP_PKEY_get_bn_param(certKey.get(), OSSL_PKEY_PARAM_RSA_E, &certE) != 1) {
    BN_free(certN);
    BN_free(certE);
    SEC_ERR("failed to get RSA pub from EVP pub in cert");
    return 5;
  }
  secossl::BnPtr cn(certN), ce(certE);
  const unsigned char* p = publicKey;
  secossl::PkeyPtr ours(d2i_PUBKEY(nullptr, &p, publicLength));
  if (!ours) {
    SEC_ERR("failed to get EVP pub from our pub");
    return 6;
  }
  if (EVP_PKEY_get_bn_param(ours.get(), OSSL_PKEY_PARAM_RSA_N, &ourN) != 1 ||
      EVP_PKEY_get_bn_param(ours.get(), OSSL_PKEY_PARAM_RSA_E, &ourE) != 1) {
    BN_free(ourN);
    BN_free(ourE);
    SEC_ERR("failed to get RSA pub from our EVP pub");
    return 7;
  }
  secossl::BnPtr on(ourN), oe(ourE);
  if (BN_cmp(cn.get(), on.get()) != 0) {
    SEC_ERR("mismatch in 'N' of pub keys");
    return 8;
  }
  if (BN_cmp(ce.get(), oe.get()) != 0) {
    SEC_ERR("mismatch in 'E' of pub keys");
    return 9;
  }
  return 10;
}

int rsa_vfy_cert(const uint8_t* certificate, int certificateLength, const uint8_t* privateKey, int privateLength,
                 const uint8_t* publicKey, int publicLength) {
  return crypto_rsa_vfy_cert(certificate, certificateLength, privateKey, privateLength, publicKey, publicLength) == 10;
}

unsigned trell_clnt_check_cert(const TrellCertList* certificate, const TrellKeyPair* keys) {
  if (certificate == nullptr || keys == nullptr) return TRELL_STAT_INVALID_PARMS;
  if (crypto_rsa_vfy_cert(certificate->certificate, certificate->certificateLength, keys->privateKey,
                          keys->privateKeyLength, keys->publicKey, keys->publicKeyLength) == 10) {
    LSCfailed = 0;
    SEC_INFO("new LSC validated");
    return 1;
  }
  SEC_ERR("** new LSC failed validation **");
  LSCfailed = 1;
  UpdatedLSC = 0;
  InstalledLSC = 0;
  return TRELL_STAT_FAILED;
}

int SECLIBPR_lookup_OID_by_field(const X509_NAME* name, const char* field, const uint8_t** value, int* valueLength) {
  if (value) *value = nullptr;
  if (valueLength) *valueLength = 0;
  if (name == nullptr || field == nullptr || value == nullptr || valueLength == nullptr) return 1;
  int nid;
  if (std::strcmp(field, "CN") == 0) nid = NID_commonName;
  else if (std::strcmp(field, "O") == 0) nid = NID_organizationName;
  else if (std::strcmp(field, "OU") == 0) nid = NID_organizationalUnitName;
  else if (std::strcmp(field, "SN") == 0) nid = NID_serialNumber;
  else return 1;
  for (int i = X509_NAME_get_index_by_NID(name, nid, -1); i >= 0; i = X509_NAME_get_index_by_NID(name, nid, i)) {
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    if (data && ASN1_STRING_length(data) > 0) {
      *value = ASN1_STRING_get0_data(data);
      *valueLength = ASN1_STRING_length(data);
      return 0;
    }
  }
  return 1;
}

int sslGetCertNameField(X509* certificate, int which, const char* field, const uint8_t** value, int* valueLength) {
  if (value) *value = nullptr;
  if (valueLength) *valueLength = 0;
  if (certificate == nullptr || (which != 0 && which != 1)) return 1;
  return SECLIBPR_lookup_OID_by_field(which == 0 ? X509_get_subject_name(certificate) : X509_get_issuer_name(certificate),
                                      field, value, valueLength);
}

X509* getX509Cert(const uint8_t* der, int length) { return secossl::parseCertificate(der, length).release(); }

void trell_clnt_cancel_key_gen() {
  if (trell_key_ctrl.state == TRELL_KEYGEN_RUNNING) trell_key_ctrl.state = TRELL_KEYGEN_CANCEL;
}

void trell_clnt_cancel_crypto_op() {
  if (trell_crypto_op.state == TRELL_CRYPTO_ENCRYPT || trell_crypto_op.state == TRELL_CRYPTO_DECRYPT)
    trell_crypto_op.state = TRELL_CRYPTO_CANCEL;
}
