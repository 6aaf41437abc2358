#pragma once
// Judges a TLS server certificate: its chain against the system trust store (plus the CA file
// named by the setting SPROCALL_CERT_CA_FILE, when set) and its name against the identity the
// caller connects to (a host name by X509_check_host, an IP address by X509_check_ip_asc).
// Every fault found is reported, not just the first. Stateless; callable from any thread.

#include <openssl/x509.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace nuv {
namespace cert {

namespace CertStatus {
enum Status : int {
  Valid = 0,         // chain trusted, in its validity period, name matches
  Untrusted = 1,     // no path to a trusted root (self-signed, unknown issuer, bad signature)
  Expired = 2,       // a certificate of the chain is past its end date
  NotYetValid = 3,   // a certificate of the chain is before its start date
  NameMismatch = 4,  // the leaf names neither the host nor the address asked for
  Other = 5,         // anything else (no certificate, revoked, malformed, purpose)
};
/// True when the set holds Valid and nothing else.
bool representsVerificationSuccess(const std::set<Status>& statuses);
const char* toString(Status status);
}  // namespace CertStatus

/// How the identity was compared.
enum class CertIdentifierStatus { NotChecked, HostMatched, AddressMatched, Mismatched };

struct CertResult {
  std::set<CertStatus::Status> statuses;
  CertIdentifierStatus identifier = CertIdentifierStatus::NotChecked;
  /// OpenSSL's text of the first chain error, empty when the chain verified.
  std::string detail;
};

/// Writes the statuses as "{expired, name mismatch}".
std::ostream& operator<<(std::ostream& out, const std::set<CertStatus::Status>& statuses);

class CertVerifier {
 public:
  virtual ~CertVerifier() {}
  /// The certificate alone (no intermediates).
  virtual CertResult verifyCertificate(const X509* certificate, const std::string& identity) = 0;
  /// The leaf and the intermediates the peer sent, from a handshake's store context.
  virtual CertResult verifyCertificate(const X509_STORE_CTX* context,
                                       const std::string& identity) = 0;
};

class CertVerifierFactory {
 public:
  /// A new verifier over the system trust store; empty when the store cannot be loaded.
  static std::shared_ptr<CertVerifier> createCertVerifier();
};

}  // namespace cert
}  // namespace nuv
