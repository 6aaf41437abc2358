/*
 * Checks a certificate's chain against an OpenSSL trust store and its names against an identity,
 * and reports both in one set of statuses. The factory fills the store from the system's default
 * paths and an optional CA file, then hands it to the verifier, which owns it and sets up a new
 * context for each check. A callback records chain errors while the check goes on; the identity is
 * compared afterwards, and Valid is added only if nothing else was recorded.
 */
#include "platform/base/CertVerifier.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstdlib>

#include "platform/logging/NUVLog.h"

namespace nuv {
namespace cert {

namespace {

NUVLoggerHandle log() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("nuv.cert");
  return logger;
}

// Folds OpenSSL's codes into the few statuses callers tell apart. A code not listed becomes Other,
// so an unfamiliar error still counts as a failure.
CertStatus::Status statusOf(int error) {
  switch (error) {
    case X509_V_OK:
      return CertStatus::Valid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CRL_HAS_EXPIRED:
      return CertStatus::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CRL_NOT_YET_VALID:
      return CertStatus::NotYetValid;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
      return CertStatus::Untrusted;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return CertStatus::NameMismatch;
    default:
      return CertStatus::Other;
  }
}

// Collects every chain error instead of stopping at the first, so that an expired certificate
// from an unknown issuer reports both.
int collectErrors(int ok, X509_STORE_CTX* context) {
  // Returning 1 tells OpenSSL to carry on, so X509_verify_cert can succeed despite errors. The set
  // reached through the app data is therefore what decides, not that return value.
  if (ok) return 1;
  auto* statuses = static_cast<std::set<CertStatus::Status>*>(
      X509_STORE_CTX_get_app_data(context));
  if (statuses) statuses->insert(statusOf(X509_STORE_CTX_get_error(context)));
  return 1;
}

struct StoreDeleter {
  void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct ContextDeleter {
  void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};

class OpenSslCertVerifier : public CertVerifier {
 public:
  explicit OpenSslCertVerifier(X509_STORE* store) : store_(store) {}

  // Without intermediates, the issuers have to come from the trust store. The cast is there
  // because OpenSSL takes a non-const pointer.
  CertResult verifyCertificate(const X509* certificate, const std::string& identity) override {
    return verify(const_cast<X509*>(certificate), nullptr, identity);
  }

  // Takes only the leaf and the peer's untrusted certificates, both borrowed, from the caller's
  // context. The chain is checked anew against this verifier's own store.
  CertResult verifyCertificate(const X509_STORE_CTX* context, const std::string& identity) override {
    if (context == nullptr) return verify(nullptr, nullptr, identity);
    auto* ctx = const_cast<X509_STORE_CTX*>(context);
    return verify(X509_STORE_CTX_get0_cert(ctx), X509_STORE_CTX_get0_untrusted(ctx), identity);
  }

 private:
  CertResult verify(X509* leaf, STACK_OF(X509) * intermediates, const std::string& identity) {
    CertResult result;
    if (leaf == nullptr) {
      result.statuses.insert(CertStatus::Other);
      result.detail = "no certificate";
      return result;
    }
    std::unique_ptr<X509_STORE_CTX, ContextDeleter> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store_.get(), leaf, intermediates) != 1) {
      result.statuses.insert(CertStatus::Other);
      result.detail = "cannot set up the verification";
      return result;
    }
    // The context keeps a pointer into `result`, which is declared first and so outlives it.
    X509_STORE_CTX_set_app_data(ctx.get(), &result.statuses);
    X509_STORE_CTX_set_verify_cb(ctx.get(), collectErrors);
    // Covers a failure that never reached the callback and so left the set empty.
    if (X509_verify_cert(ctx.get()) != 1 && result.statuses.empty())
      result.statuses.insert(statusOf(X509_STORE_CTX_get_error(ctx.get())));
    if (!result.statuses.empty())
      result.detail = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));

    // An identity that is an address is compared with the address entries only.
    if (identity.empty()) {
      // An empty identity matches nothing, so leaving it out cannot yield Valid.
      result.identifier = CertIdentifierStatus::Mismatched;
    } else if (X509_check_ip_asc(leaf, identity.c_str(), 0) == 1) {
      result.identifier = CertIdentifierStatus::AddressMatched;
    } else if (X509_check_host(leaf, identity.c_str(), identity.size(),
                               X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1) {
      // A wildcard has to be a whole label: *.example.com can match, w*.example.com cannot.
      result.identifier = CertIdentifierStatus::HostMatched;
    } else {
      result.identifier = CertIdentifierStatus::Mismatched;
    }
    if (result.identifier == CertIdentifierStatus::Mismatched)
      result.statuses.insert(CertStatus::NameMismatch);
    // Valid stands alone in the set, which representsVerificationSuccess relies on.
    if (result.statuses.empty()) result.statuses.insert(CertStatus::Valid);
    // OpenSSL's error queue belongs to the thread; entries left here could be taken for the
    // failure of a later, unrelated call.
    ERR_clear_error();
    return result;
  }

  std::unique_ptr<X509_STORE, StoreDeleter> store_;
};

}  // namespace

namespace CertStatus {

// An empty set is no success: it means that no verdict was recorded.
bool representsVerificationSuccess(const std::set<Status>& statuses) {
  return statuses.size() == 1 && *statuses.begin() == Valid;
}

const char* toString(Status status) {
  switch (status) {
    case Valid: return "valid";
    case Untrusted: return "untrusted";
    case Expired: return "expired";
    case NotYetValid: return "not yet valid";
    case NameMismatch: return "name mismatch";
    case Other: return "other";
  }
  return "other";
}

}  // namespace CertStatus

std::ostream& operator<<(std::ostream& out, const std::set<CertStatus::Status>& statuses) {
  out << '{';
  bool first = true;
  for (CertStatus::Status s : statuses) {
    if (!first) out << ", ";
    out << CertStatus::toString(s);
    first = false;
  }
  return out << '}';
}

std::shared_ptr<CertVerifier> CertVerifierFactory::createCertVerifier() {
  std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
  if (!store || X509_STORE_set_default_paths(store.get()) != 1) {
    NUV_LOG(log(), NUVLogLevel_Error, "cannot load the system trust store");
    return nullptr;
  }
  // An empty variable counts as unset. The file's certificates add to the system's, and one that
  // cannot be loaded makes the factory return null instead of going on without it.
  const char* caFile = std::getenv("SPROCALL_CERT_CA_FILE");
  if (caFile && *caFile && X509_STORE_load_file(store.get(), caFile) != 1) {
    NUV_LOG(log(), NUVLogLevel_Error,
            std::string("cannot load the CA file of SPROCALL_CERT_CA_FILE: ") + caFile);
    ERR_clear_error();
    return nullptr;
  }
  ERR_clear_error();
  // release() passes the store to the verifier, whose `store_` frees it.
  return std::make_shared<OpenSslCertVerifier>(store.release());
}

}  // namespace cert
}  // namespace nuv
