#pragma once
// Owning pointers for the OpenSSL objects the security library builds and releases inside one
// call. Private to the library.

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace secossl {

struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
  void operator()(RSA* p) const { RSA_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
  void operator()(BIO* p) const { BIO_free_all(p); }
  void operator()(SSL_SESSION* p) const { SSL_SESSION_free(p); }
  void operator()(ASN1_TIME* p) const { ASN1_TIME_free(p); }
};

template <typename T>
using Ptr = std::unique_ptr<T, Free>;

typedef Ptr<X509> X509Ptr;
typedef Ptr<EVP_PKEY> PkeyPtr;
typedef Ptr<EVP_PKEY_CTX> PkeyCtxPtr;
typedef Ptr<EVP_MD_CTX> MdCtxPtr;
typedef Ptr<EVP_CIPHER_CTX> CipherCtxPtr;
typedef Ptr<RSA> RsaPtr;
typedef Ptr<BIGNUM> BnPtr;
typedef Ptr<BIO> BioPtr;
typedef Ptr<SSL_SESSION> SessionPtr;

/// Parses a DER certificate; null when it does not parse.
inline X509Ptr parseCertificate(const unsigned char* der, long length) {
  if (der == nullptr || length <= 0) return X509Ptr();
  const unsigned char* p = der;
  return X509Ptr(d2i_X509(nullptr, &p, length));
}

}  // namespace secossl
