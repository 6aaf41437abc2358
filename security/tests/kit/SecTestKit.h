#pragma once
// Test material for the security library, made with the openssl command-line tool so that the
// library is checked against an independent implementation: RSA credentials from the test CA,
// signatures, digests, key wrapping and AES encryption, trust-list records and signed files.
//
// The kit is made once per test program (Kit::get). Its CA and credentials live in a folder of
// the build tree that the test processes of a run share under a lock file (made anew once a
// day); every credential is an RSA certificate of that test CA (platform/testsupport/TestPki.h).
// Scratch files go to a temporary folder of the process.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/PeerProcess.h"
#include "platform/testsupport/TestPki.h"

namespace sectest {

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);
std::string bytesOf(const uint8_t* data, size_t length);

/// An RSA key and a certificate of the test CA, with what openssl says about them.
struct Credential {
  std::string name;
  std::string certPem, keyPem, publicPem;  // paths
  std::string certDer;
  std::string keyDer;     // PKCS #1 RSAPrivateKey
  std::string publicDer;  // PKCS #1 RSAPublicKey
  std::string subject;    // "C=..;O=..;CN=.." as `openssl x509 -subject` prints it, ";"-joined
  std::string issuer;
  std::string serial;       // the serial number's bytes, as `openssl x509 -serial` prints them
  std::string md5;          // MD5 fingerprint bytes
  long long notBefore = 0;  // seconds since 1970 UTC
  long long notAfter = 0;
};

class Kit {
 public:
  /// The kit of this test program; null with `error` when openssl cannot run.
  static Kit* get(std::string& error);

  /// An RSA credential for subject "/O=Sprocall Test/CN=<name>", made on first use.
  const Credential& credential(const std::string& name, int bits = 2048);
  /// A credential with the given subject and extension lines, made anew.
  const Credential& credentialFor(const std::string& name, const std::string& subject, int bits,
                                  const std::vector<std::string>& extensions);
  const peers::TestPki& pki() const { return *pki_; }
  const std::string& dir() const { return dir_.path(); }
  const std::string& openssl() const { return pki_->openssl(); }

  /// Runs openssl with `args`; standard output in `out`. False (with ADD_FAILURE) on failure.
  bool run(const std::vector<std::string>& args, std::string& out, const std::string& input = "");
  /// `openssl dgst -sha1 -sign`: a PKCS #1 v1.5 signature of the SHA-1 digest of `data`.
  std::string sign(const Credential& signer, const std::string& data);
  /// `openssl dgst -sha1 -binary`.
  std::string sha1(const std::string& data);
  /// `openssl pkeyutl -encrypt` with the credential's public key (PKCS #1 v1.5).
  std::string rsaEncrypt(const Credential& recipient, const std::string& data);
  /// `openssl enc -aes-<bits>-cbc -nopad` (the data must be a multiple of 16 bytes).
  std::string aesEncrypt(int bits, const std::string& key, const std::string& iv, const std::string& data);
  /// A DER certificate for a DER public key, issued by the test CA to `subject`, as an enrolment
  /// server issues one.
  std::string issue(const std::string& publicDer, const std::string& subject);
  /// A file in the kit's folder holding `bytes`.
  std::string file(const std::string& name, const std::string& bytes);
  /// True when `cmp` finds the two files equal.
  bool cmp(const std::string& a, const std::string& b);

 private:
  Kit() = default;
  std::unique_ptr<peers::TestPki> pki_;
  std::string folder_;
  peers::TempDir dir_;
  std::map<std::string, std::unique_ptr<Credential>> credentials_;
  int files_ = 0;
};

// ---- Trust-list records -------------------------------------------------------------------

struct TrustRecord {
  uint16_t role = 0;
  std::string subject, issuer, serial, publicKey, certificate;
  bool certificateIsSha1 = false;
  std::vector<std::pair<uint8_t, std::string>> extra;  // more fields, appended as given
};

/// One record: RECORD_LENGTH, then subject (3), role (4), issuer (5), serial (6), public key (7),
/// certificate (9 or 11) where set, then the extra fields.
std::string encodeRecord(const TrustRecord& record);
/// The record that lists `credential` for `role` (with its DER certificate when asked).
TrustRecord recordFor(const Credential& credential, uint16_t role, bool withCertificate = true);
std::string field(uint8_t tag, const std::string& value);

// ---- Signed files ---------------------------------------------------------------------------

struct Encryption {
  uint8_t algorithm = 0;  // 0 AES-128-CBC, 2 AES-256-CBC
  std::string iv;
  std::string padLength = std::string("\0", 1);  // the item's bytes
  uint8_t keyUsage = 0;
  uint16_t keySize = 128;
  uint8_t keySource = 1;  // 0 MIC, 1 LSC
  std::string encryptedKey;
  uint8_t contentDigest = 1;
  std::string contentHash;
};

struct SignedFileLayout {
  uint8_t major = 1, minor = 1;
  std::string fileName;  // without the terminating zero
  std::string payload;   // the ciphertext when encrypted
  uint8_t digestAlgorithm = 1, signingAlgorithm = 0, modulusCode = 2;
  bool encrypted = false;
  Encryption encryption;
  /// Overrides of the signer-id items (default: the signer credential's).
  std::string signerName, issuer, serial;
  bool overrideSigner = false;
  /// Leaves item 0x0e out.
  bool omitFileName = false;
};

/// Builds the header, signs the file with `openssl dgst -sha1 -sign` and returns header + payload.
std::string buildSignedFile(Kit& kit, const SignedFileLayout& layout, const Credential& signer);
/// Encrypts `plaintext` for `recipient` as a version 2.0 payload would be: zero padding to 16
/// bytes, AES-CBC with a random key, the key wrapped with the recipient's public key.
Encryption encryptPayload(Kit& kit, const std::string& plaintext, const Credential& recipient, int bits,
                          std::string& ciphertext);

}  // namespace sectest
