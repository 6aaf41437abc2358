#include "security/sec_ssl_keys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <mutex>

#include "security/sec_cert_info.h"
#include "security/sec_cert_store.h"
#include "security/sec_glue.h"
#include "security/sec_log.h"
#include "security/sec_ossl.h"
#include "security/sec_rsa.h"

namespace {

RSA_METHOD* rsa_pkcs1_secSSL_pkey_meth = nullptr;
std::once_flag gMethodOnce;

const SecSSLHelperFunctions* helpersOf(RSA* rsa) {
  return static_cast<const SecSSLHelperFunctions*>(RSA_get_app_data(rsa));
}

// The selector the key carries as its private exponent: 1 MIC, 2 LSC, 0 for any other key.
int selectorOf(RSA* rsa) {
  const BIGNUM* d = nullptr;
  RSA_get0_key(rsa, nullptr, nullptr, &d);
  if (d == nullptr || BN_num_bytes(d) != 1) return 0;
  const BN_ULONG value = BN_get_word(d);
  return (value == 1 || value == 2) ? static_cast<int>(value) : 0;
}

int privateOperation(bool encrypt, int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
  const char* kind = encrypt ? "encrypt" : "decrypt";
  SEC_DEBUG("RSA sec SSL private %s method", kind);
  const int selector = selectorOf(rsa);
  if (selector == 0) {
    SEC_INFO("RSA sec SSL - invoking OpenSSL default %s method", kind);
    const RSA_METHOD* standard = RSA_PKCS1_OpenSSL();
    return encrypt ? RSA_meth_get_priv_enc(standard)(length, from, to, rsa, padding)
                   : RSA_meth_get_priv_dec(standard)(length, from, to, rsa, padding);
  }
  const int keyKind = selector == 1 ? SEC_KEY_MIC_PRIVATE : SEC_KEY_LSC_PRIVATE;
  const int size = (RSA_bits(rsa) + 7) / 8;
  const SecSSLHelperFunctions* helpers = helpersOf(rsa);
  if (helpers == nullptr) {
    SEC_ERR("RSA sec SSL private %s - helper context NULL", kind);
    return -1;
  }
  // The helpers work with PKCS #1 v1.5 only; anything else would come back as a wrong result.
  if (padding != RSA_PKCS1_PADDING) {
    SEC_ERR("RSA sec SSL private %s: padding %d is not available for a library-held key", kind, padding);
    return -1;
  }
  SEC_INFO("RSA sec SSL - invoking private %s helper plugin", kind);
  SecCryptDataFunction member = encrypt ? helpers->encryptData : helpers->decryptData;
  if (member == nullptr) {
    SEC_ERR("sec SSL private %s: invalid %s helper plugin", kind, kind);
    return -1;
  }
  SEC_INFO("sec SSL private %s: Invoking helper context private %s method", kind, kind);
  const int written = member(from, length, keyKind, to, size);
  if (written <= 0) {
    SEC_ERR("RSA sec SSL private %s data failed", kind);
    return -1;
  }
  // A signature fills the modulus; a decryption yields the shorter plaintext.
  return encrypt ? size : written;
}

bool attachLibraryKey(SSL* ssl, X509* certificate, const SecSSLHelperFunctions* helpers, int type) {
  secossl::PkeyPtr publicKey(X509_get_pubkey(certificate));
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  if (!publicKey || EVP_PKEY_get_base_id(publicKey.get()) != EVP_PKEY_RSA ||
      EVP_PKEY_get_bn_param(publicKey.get(), OSSL_PKEY_PARAM_RSA_N, &n) != 1 ||
      EVP_PKEY_get_bn_param(publicKey.get(), OSSL_PKEY_PARAM_RSA_E, &e) != 1) {
    BN_free(n);
    BN_free(e);
    SEC_ERR("SSL session setup - Get certificate failed, type = %d", type);
    return false;
  }
  secossl::RsaPtr rsa(RSA_new());
  BIGNUM* selector = BN_new();
  if (!rsa || selector == nullptr || BN_set_word(selector, static_cast<BN_ULONG>(type + 1)) != 1 ||
      RSA_set0_key(rsa.get(), n, e, selector) != 1) {
    BN_free(n);
    BN_free(e);
    BN_free(selector);
    SEC_ERR("SSL session setup - set method - invalid RSA for the key");
    return false;
  }
  RSA_set_app_data(rsa.get(), const_cast<SecSSLHelperFunctions*>(helpers));
  SSL_set_app_data(ssl, rsa.get());
  SEC_DEBUG("SSL session setup - set method - RSA=%p, ssl=%p", static_cast<void*>(rsa.get()), static_cast<void*>(ssl));
  const RSA_METHOD* method = RSA_PKCS1_secSSL_pkey(rsa.get());
  if (method == nullptr || RSA_set_method(rsa.get(), method) != 1) {
    SEC_ERR("SSL session setup - set method - invalid RSA for the key");
    return false;
  }
  secossl::PkeyPtr key(EVP_PKEY_new());
  if (!key || EVP_PKEY_set1_RSA(key.get(), rsa.get()) != 1) {
    SEC_ERR("SSL session setup - set method - invalid RSA for the key");
    return false;
  }
  if (SSL_use_certificate(ssl, certificate) != 1) {
    SEC_ERR("Setup SSL session - SSL use certificate returned error.");
    return false;
  }
  SEC_INFO("Setup SSL session - SSL use certificate okay");
  if (SSL_use_PrivateKey(ssl, key.get()) != 1) {
    SEC_ERR("Setup SSL session - SSL use private key returned error.");
    return false;
  }
  SEC_INFO("Setup SSL session - SSL use private key okay");
  // The held key signs PKCS #1 v1.5 only.
  SSL_set1_sigalgs_list(ssl, "RSA+SHA256:RSA+SHA384:RSA+SHA512");
  return true;
}

}  // namespace

const RSA_METHOD* RSA_PKCS1_secSSL_pkey(RSA* rsa) {
  std::call_once(gMethodOnce, [rsa] {
    RSA_METHOD* method = RSA_meth_dup(RSA_get_method(rsa));
    if (method == nullptr) return;
    RSA_meth_set1_name(method, "Tallow sec SSL library custom PKCS#1 RSA");
    RSA_meth_set_priv_enc(method, RSA_secSSL_private_encrypt);
    RSA_meth_set_priv_dec(method, RSA_secSSL_private_decrypt);
    rsa_pkcs1_secSSL_pkey_meth = method;
  });
  SEC_INFO("Returning RSA sec SSL private encrypt/decrypt method");
  return rsa_pkcs1_secSSL_pkey_meth;
}

int RSA_secSSL_private_encrypt(int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
  return privateOperation(true, length, from, to, rsa, padding);
}

int RSA_secSSL_private_decrypt(int length, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
  return privateOperation(false, length, from, to, rsa, padding);
}

int secSetupSSLSession(SSL* ssl, const SecSSLHelperFunctions* helpers) {
  if (ssl == nullptr || helpers == nullptr) {
    SEC_ERR("Setup SSL session - invalid parameters.");
    return -1;
  }
  if (helpers->getActiveCertificate == nullptr || helpers->encryptData == nullptr || helpers->decryptData == nullptr) {
    SEC_ERR("Setup SSL session - Invalid Helper Context found");
    return -1;
  }
  SEC_INFO("SSL session setup - Requesting Cert");
  int type = 0;
  SecKeyBuffer der = {nullptr, 0};
  if (helpers->getActiveCertificate(&type, &der) != 0) {
    SEC_ERR("SSL session setup - Get Active certificate failed?!");
    zprFree(der.data);
    return 0;
  }
  SEC_INFO("SSL session setup - Get Active cert ok");
  SEC_DEBUG("SSL session setup - cert len=%d, type=%s", der.length, type == 0 ? "MIC" : "LSC");
  secossl::X509Ptr certificate = secossl::parseCertificate(der.data, der.length);
  zprFree(der.data);
  if (!certificate) {
    SEC_ERR("SSL session setup - Failed to decode X509 certificate");
    return 0;
  }
  if (NUVLog_isDebugEnabled(secTallowLog())) {
    char name[101];
    X509_NAME_oneline(X509_get_subject_name(certificate.get()), name, sizeof(name));
    SEC_DEBUG("Certificate subject name = %s", name);
    X509_NAME_oneline(X509_get_issuer_name(certificate.get()), name, sizeof(name));
    SEC_DEBUG("SSL session setup - Certificate issuer name = %s", name);
  }
  if (helpers->getPrivateKeyData == nullptr) return attachLibraryKey(ssl, certificate.get(), helpers, type) ? 0 : -1;

  SEC_INFO("SSL session setup - Requesting Pkey");
  SecKeyBuffer keyDer = {nullptr, 0};
  if (helpers->getPrivateKeyData(type, &keyDer) != 0) {
    SEC_ERR("SSL session setup - Get private key failed?!");
    secFreeKeyBuffer(&keyDer);
    return -1;
  }
  SEC_INFO("SSL session setup - Get private key ok");
  SEC_DEBUG("SSL session setup - key len=%d", keyDer.length);
  const unsigned char* p = keyDer.data;
  secossl::PkeyPtr key(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, keyDer.length));
  secFreeKeyBuffer(&keyDer);
  if (!key) {
    SEC_ERR("SSL session setup - Failed to parse pkey struct");
    return -1;
  }
  if (SSL_use_certificate(ssl, certificate.get()) != 1) {
    SEC_ERR("Setup SSL session - SSL use certificate returned error.");
    return -1;
  }
  SEC_INFO("Setup SSL session - SSL use certificate okay");
  if (SSL_use_PrivateKey(ssl, key.get()) != 1) {
    SEC_ERR("Setup SSL session - SSL use private key returned error.");
    return -1;
  }
  SEC_INFO("Setup SSL session - SSL use private key okay");
  if (SSL_check_private_key(ssl) != 1) {
    SEC_ERR("Setup SSL session - SSL check private key returned error.");
    return -1;
  }
  return 0;
}

SecSSLConnectionHelperCtx* secGetDefaultSSLConnectionHelperCtx() {
  static SecSSLConnectionHelperCtx context;
  context.getActiveCertificate = secGetActiveCertificateData;
  context.getPrivateKeyData = secGetPrivateKeyData;
  context.encryptData = secEncryptData;
  context.decryptData = secDecryptData;
  context.validateCertificate = secValidateCertificate;
  return &context;
}
