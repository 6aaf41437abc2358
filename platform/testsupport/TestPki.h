#pragma once
// Certificates for TLS peer tests, made with the openssl tool in a temporary folder: a test
// CA, a server certificate from it for localhost / 127.0.0.1, one from it for another host
// name, and a self-signed one for localhost.

#include <memory>
#include <string>

#include "platform/testsupport/PeerProcess.h"

namespace peers {

class TestPki {
 public:
  /// Null when the openssl tool is missing or fails; `error` says why.
  static std::unique_ptr<TestPki> create(std::string& error);

  std::string caCert() const { return dir_.path() + "/ca.pem"; }
  std::string goodCert() const { return dir_.path() + "/good.pem"; }
  std::string goodKey() const { return dir_.path() + "/good.key"; }
  std::string wrongHostCert() const { return dir_.path() + "/wrong.pem"; }
  std::string wrongHostKey() const { return dir_.path() + "/wrong.key"; }
  std::string selfSignedCert() const { return dir_.path() + "/self.pem"; }
  std::string selfSignedKey() const { return dir_.path() + "/self.key"; }
  const std::string& openssl() const { return openssl_; }

 private:
  TestPki() = default;
  TempDir dir_;
  std::string openssl_;
};

}  // namespace peers
