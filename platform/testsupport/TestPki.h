#pragma once
// Certificates for TLS peer tests, made with the openssl tool in a temporary folder: a test
// CA, a server certificate from it for localhost / 127.0.0.1, one from it for another host
// name, and a self-signed one for localhost.

#include <memory>
#include <string>
#include <vector>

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

  /// Issues a server certificate from the test CA for the given subjectAltName entries
  /// ("DNS:localhost", "IP:127.0.0.2"), as `name`.pem and `name`.key beside the others.
  /// False with `error` when openssl fails.
  bool issueServerCert(const std::string& name, const std::vector<std::string>& altNames,
                       std::string& error);
  std::string cert(const std::string& name) const { return dir_.path() + "/" + name + ".pem"; }
  std::string key(const std::string& name) const { return dir_.path() + "/" + name + ".key"; }

 private:
  TestPki() = default;
  TempDir dir_;
  std::string openssl_;
};

}  // namespace peers
