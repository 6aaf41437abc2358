#pragma once
// The host's judgement of a server certificate during an HTTPS handshake.
// Called on the HTTP client's pool thread; must not wait for that thread.

#include <openssl/x509.h>

#include <string>

namespace nuv {
namespace ecc {

class CertificateVerifier {
 public:
  virtual ~CertificateVerifier() {}
  /// True when the certificate is acceptable for `host`.
  virtual bool verify(const X509* certificate, const std::string& host) = 0;
  /// True when the chain in the store context is acceptable for `host` (the one the HTTP
  /// client calls).
  virtual bool verify(const X509_STORE_CTX* context, const std::string& host) = 0;
};

}  // namespace ecc
}  // namespace nuv
