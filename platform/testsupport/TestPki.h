#pragma once
// Certificates for TLS peer tests, made with the openssl tool in a temporary folder: a test
// CA, a server certificate from it for localhost / 127.0.0.1, one from it for another host
// name, a self-signed one for localhost, and RSA certificates on demand.

#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"

namespace peers {

class TestPki {
 public:
  /// Null when the openssl tool is missing or fails; `error` says why.
  static std::unique_ptr<TestPki> create(std::string& error);
  /// The same in `folder`, which is kept: a CA made there less than a day ago is reused, so that
  /// the test processes of one run share their certificates. The caller serialises processes
  /// that use the same folder (a lock file).
  static std::unique_ptr<TestPki> createIn(const std::string& folder, std::string& error);

  /// A random positive serial number for `openssl x509 -set_serial`. Certificates issued from a
  /// shared CA folder take one instead of the CA's serial file, which openssl rewrites in place
  /// and another test process could read half written.
  static std::string freshSerial();

  std::string caCert() const { return root_ + "/ca.pem"; }
  std::string caKey() const { return root_ + "/ca.key"; }
  std::string goodCert() const { return root_ + "/good.pem"; }
  std::string goodKey() const { return root_ + "/good.key"; }
  std::string wrongHostCert() const { return root_ + "/wrong.pem"; }
  std::string wrongHostKey() const { return root_ + "/wrong.key"; }
  std::string selfSignedCert() const { return root_ + "/self.pem"; }
  std::string selfSignedKey() const { return root_ + "/self.key"; }
  const std::string& openssl() const { return openssl_; }

  /// Issues a server certificate from the test CA for the given subjectAltName entries
  /// ("DNS:localhost", "IP:127.0.0.2"), as `name`.pem and `name`.key beside the others.
  /// False with `error` when openssl fails.
  bool issueServerCert(const std::string& name, const std::vector<std::string>& altNames,
                       std::string& error);
  /// Issues a certificate with a new RSA key of `bits` bits from the test CA, for the subject
  /// `subject` ("/CN=name/O=org"), as `name`.pem and `name`.key (PKCS #8 PEM). `extensions` are
  /// lines of an openssl extension file ("extendedKeyUsage=clientAuth"). False with `error`.
  bool issueRsaCert(const std::string& name, const std::string& subject, int bits,
                    const std::vector<std::string>& extensions, std::string& error);
  std::string cert(const std::string& name) const { return root_ + "/" + name + ".pem"; }
  std::string key(const std::string& name) const { return root_ + "/" + name + ".key"; }

 private:
  TestPki() = default;
  bool make(std::string& error);
  void write(const std::string& name, const std::string& content) const;
  TempDir dir_;
  std::string root_;
  std::string openssl_;
};

}  // namespace peers
