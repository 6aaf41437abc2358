/*
 * Makes keys and certificates by running the openssl tool, with all files in root_. create()
 * points root_ at the object's own temporary folder, which goes away with it, while createIn()
 * uses a folder that stays. Both rely on make() for the CA and the standard certificates, though
 * createIn() skips it when a recent CA is there. The issue functions then sign further
 * certificates with that CA, so they need its files and openssl_ in place.
 */
#include "platform/testsupport/TestPki.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace peers {

namespace {

bool run(const std::vector<std::string>& argv, std::string& error) {
  std::string out, err;
  if (runTool(argv, "", out, &err) == 0) return true;
  // argv[1] is the openssl subcommand, giving messages such as "req failed: ..."; each argv passed
  // here needs at least two entries.
  error = argv[1] + " failed: " + err;
  return false;
}

}  // namespace

std::string TestPki::freshSerial() {
  std::random_device random;
  char serial[24];
  // The mask clears the top bit, so 0xffffffff becomes 0x7fffffff and the 64-bit number stays
  // positive even when read as signed. "0x" and 16 digits with the terminator take 19 of the 24
  // bytes.
  std::snprintf(serial, sizeof serial, "0x%08x%08x", random() & 0x7fffffffu, random());
  return serial;
}

std::unique_ptr<TestPki> TestPki::create(std::string& error) {
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<TestPki> pki(new TestPki);
  pki->root_ = pki->dir_.path();
  if (!pki->make(error)) return nullptr;
  return pki;
}

std::unique_ptr<TestPki> TestPki::createIn(const std::string& folder, std::string& error) {
  std::unique_ptr<TestPki> pki(new TestPki);
  pki->root_ = folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string ca = folder + "/ca.pem";
  struct stat st;
  // The age is that of ca.pem. Certificates are made for 2 days and reused for less than 1, so
  // those made along with the CA have more than a day left.
  if (stat(ca.c_str(), &st) == 0 && time(nullptr) - st.st_mtime < 24 * 3600) {
    // make() is not run on this path, but the issue functions still need the tool.
    pki->openssl_ = findProgram("openssl");
    if (pki->openssl_.empty()) {
      error = "openssl command not installed";
      return nullptr;
    }
    return pki;
  }
  // Stale or absent: start the folder afresh.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename().string()[0] != '.') std::filesystem::remove_all(entry.path(), ec);
  if (!pki->make(error)) return nullptr;
  return pki;
}

void TestPki::write(const std::string& name, const std::string& content) const {
  std::ofstream f(root_ + "/" + name, std::ios::binary);
  f << content;
}

// Order matters: the extension files and the CA must exist before the loop signs with them. The
// first command that fails ends the work, with its message in `error`.
bool TestPki::make(std::string& error) {
  TestPki* pki = this;
  pki->openssl_ = findProgram("openssl");
  if (pki->openssl_.empty()) {
    error = "openssl command not installed";
    return false;
  }
  const std::string d = pki->root_;
  const std::string& o = pki->openssl_;
  // Shared by the requests below: each makes a new P-256 key, and -nodes leaves it unencrypted so
  // that openssl does not ask for a passphrase.
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-nodes"};
  // Puts the key options between the subcommand and the rest: {o, "req"} becomes openssl req
  // -newkey ec ... -keyout and so on. `head` is a copy, so it can be extended in place.
  auto with = [&](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), ec.begin(), ec.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The names go in through these files because x509 -req does not by default copy extensions from
  // the request.
  pki->write("server.ext",
                  "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  pki->write("wrong.ext",
                  "subjectAltName=DNS:wrong.example\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  if (!run(with({o, "req", "-x509"},
                {"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
                 "/CN=Sprocall Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"}),
           error))
    return false;
  // Both come from the same CA with the same usage and differ in the host name, so a client that
  // accepts "good" and refuses "wrong" does so over the name.
  for (const char* name : {"good", "wrong"}) {
    std::string n(name);
    std::string cn = n == "good" ? "localhost" : "wrong.example";
    if (!run(with({o, "req"}, {"-keyout", d + "/" + n + ".key", "-out", d + "/" + n + ".csr",
                               "-subj", "/CN=" + cn}),
             error))
      return false;
    if (!run({o, "x509", "-req", "-in", d + "/" + n + ".csr", "-CA", d + "/ca.pem", "-CAkey",
              d + "/ca.key", "-set_serial", freshSerial(), "-out", d + "/" + n + ".pem", "-days", "2",
              "-extfile", d + "/" + (n == "good" ? "server" : "wrong") + ".ext"},
             error))
      return false;
  }
  // Carries the same names as "good" but is signed by its own key, so a refusal points to the
  // missing trust and not to the host name.
  if (!run(with({o, "req", "-x509"},
                {"-keyout", d + "/self.key", "-out", d + "/self.pem", "-days", "2", "-subj",
                 "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"}),
           error))
    return false;
  return true;
}

// `name` is both the file stem and the common name. One already in use, such as "good" or "ca",
// would overwrite those files.
bool TestPki::issueServerCert(const std::string& name, const std::vector<std::string>& altNames,
                              std::string& error) {
  const std::string d = root_;
  std::string sans;
  for (const auto& n : altNames) sans += (sans.empty() ? "" : ",") + n;
  write(name + ".ext", "subjectAltName=" + sans +
                                "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  // The first command writes the key and the request, the second signs that request; && skips the
  // signing when there is nothing to sign.
  return run({openssl_, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
              "-nodes", "-keyout", d + "/" + name + ".key", "-out", d + "/" + name + ".csr", "-subj",
              "/CN=" + name},
             error) &&
         run({openssl_, "x509", "-req", "-in", d + "/" + name + ".csr", "-CA", d + "/ca.pem",
              "-CAkey", d + "/ca.key", "-set_serial", freshSerial(), "-out", d + "/" + name + ".pem", "-days",
              "2", "-extfile", d + "/" + name + ".ext"},
             error);
}

// Unlike issueServerCert, this adds no usage or host names of its own: beyond CA:FALSE the
// certificate gets the extension lines passed in. `subject` goes to openssl as it is, so it needs
// the "/CN=..." form.
bool TestPki::issueRsaCert(const std::string& name, const std::string& subject, int bits,
                           const std::vector<std::string>& extensions, std::string& error) {
  const std::string d = root_;
  std::string ext = "basicConstraints=CA:FALSE\n";
  for (const auto& line : extensions) ext += line + "\n";
  write(name + ".ext", ext);
  return run({openssl_, "req", "-newkey", "rsa:" + std::to_string(bits), "-nodes", "-keyout",
              d + "/" + name + ".key", "-out", d + "/" + name + ".csr", "-subj", subject},
             error) &&
         run({openssl_, "x509", "-req", "-in", d + "/" + name + ".csr", "-CA", d + "/ca.pem",
              "-CAkey", d + "/ca.key", "-set_serial", freshSerial(), "-out", d + "/" + name + ".pem", "-days",
              "2", "-extfile", d + "/" + name + ".ext"},
             error);
}

}  // namespace peers
