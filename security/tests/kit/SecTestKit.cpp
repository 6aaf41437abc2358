/*
 * Makes test keys, certificates, signatures and ciphertexts by running the openssl tool, and lays
 * out trust records and signed files from them byte by byte. A credential is looked for in memory,
 * then in a folder that test processes share under a lock, and only then issued and cached. The
 * encoders nest items of tag, 16-bit length and value. A tool run that fails in Kit::run is
 * reported as a gtest failure but does not stop the caller, so later values may be empty.
 */
#include "security/tests/kit/SecTestKit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace sectest {

std::string unhex(const std::string& text);

namespace {

// The cache writes an empty value as "-", because its reader splits on blanks and would otherwise
// take the next key for the value.
std::string unhexAll(const std::string& text) { return text == "-" ? "" : unhex(text); }

// High byte first: 300 is 0x012C and gives 01 2C. Bits above the lowest 16 are lost, which also
// limits the length of a tlv value.
std::string be16(unsigned value) {
  std::string out;
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
  return out;
}

std::string byte(unsigned value) { return std::string(1, static_cast<char>(value & 0xFF)); }

// The length counts the value only, so a 2-byte value makes a 5-byte item.
std::string tlv(uint8_t tag, const std::string& value) { return byte(tag) + be16(value.size()) + value; }

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Takes everything after the first match up to the end of the text, so it suits tool output of one
// line. An absent prefix gives an empty string.
std::string after(const std::string& text, const std::string& prefix) {
  const auto at = text.find(prefix);
  return at == std::string::npos ? "" : trim(text.substr(at + prefix.size()));
}

// Drops one space after each semicolon: "O=Sprocall Test; CN=a" becomes "O=Sprocall Test;CN=a".
// Other spaces stay.
std::string joinedName(std::string printed) {
  std::string out;
  for (size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] == ';' && i + 1 < printed.size() && printed[i + 1] == ' ') {
      out += ';';
      ++i;
    } else {
      out += printed[i];
    }
  }
  return out;
}

// Reads dates as openssl prints them, such as "Jan  2 03:04:05 2030 GMT". timegm takes the fields
// as UTC, where mktime would shift them by the local time zone. Text that does not match gives 0.
long long parseDate(const std::string& text) {
  struct tm tm = {};
  if (strptime(text.c_str(), "%b %d %H:%M:%S %Y GMT", &tm) == nullptr) return 0;
  return static_cast<long long>(timegm(&tm));
}

// The fixed seed makes each process draw the same sequence, so a failing test can be repeated;
// later calls go on in the sequence and do not restart it.
std::string randomBytes(size_t n) {
  static std::mt19937 generator(12345);
  std::string out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(generator() & 0xFF));
  return out;
}

// The folder shared by the test processes of one build: $SPROCALL_SECURITY_KIT_DIR, else
// <build>/test-data/security-kit.
std::string kitFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* set = std::getenv("SPROCALL_SECURITY_KIT_DIR"); set && *set) return set;
#ifdef SPROCALL_BINARY_DIR
  return std::string(SPROCALL_BINARY_DIR) + "/test-data/security-kit";
#else
  return std::filesystem::temp_directory_path().string() + "/sprocall-security-kit";
#endif
}

// Holds the folder's lock file: test processes run in parallel and share the folder.
class FolderLock {
 public:
  // Waits until the other holder lets go. flock ties the lock to this one open(), so a second
  // FolderLock on the same folder in the same process would wait for the first forever: never nest
  // them.
  explicit FolderLock(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // O_CLOEXEC keeps the tools started under the lock from inheriting the descriptor and holding
    // the lock after this object is gone.
    fd_ = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

// A credential made by an earlier process: the files and one line per derived fact.
const char* const kFields[] = {"subject", "issuer", "serial", "md5", "notBefore", "notAfter"};

// The file at `path` is written last, so a first run that is cut short leaves no record pointing
// at half-written DER files.
void writeCached(const std::string& path, const std::string& request, const Credential& c) {
  std::ostringstream out;
  auto field = [](const std::string& bytes) { return bytes.empty() ? std::string("-") : hex(bytes); };
  out << "request " << field(request) << "\n";
  out << "subject " << field(c.subject) << "\nissuer " << field(c.issuer) << "\nserial " << field(c.serial)
      << "\nmd5 " << field(c.md5) << "\nnotBefore " << c.notBefore << "\nnotAfter " << c.notAfter << "\n";
  writeFile(c.certPem + ".der", c.certDer);
  writeFile(c.keyPem + ".der", c.keyDer);
  writeFile(c.publicPem + ".der", c.publicDer);
  writeFile(path, out.str());
}

// Expects c.name to be set, as the file names come from it. After a false return c may be partly
// filled; credentialFor then sets the same fields anew.
bool readCached(const std::string& path, const std::string& request, Credential& c) {
  std::ifstream in(path);
  if (!in) return false;
  std::map<std::string, std::string> values;
  std::string key, value;
  while (in >> key >> value) values[key] = value;
  // The request holds the subject, key size and extensions, so a credential cached under the same
  // name with other settings is made again.
  if (values["request"] != hex(request)) return false;
  for (const char* field : kFields)
    if (values.find(field) == values.end()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  c.certPem = folder + "/" + c.name + ".pem";
  c.keyPem = folder + "/" + c.name + ".key";
  c.publicPem = folder + "/" + c.name + ".pub.pem";
  c.certDer = readFile(c.certPem + ".der");
  c.keyDer = readFile(c.keyPem + ".der");
  c.publicDer = readFile(c.publicPem + ".der");
  c.subject = unhexAll(values["subject"]);
  c.issuer = unhexAll(values["issuer"]);
  c.serial = unhexAll(values["serial"]);
  c.md5 = unhexAll(values["md5"]);
  c.notBefore = std::stoll(values["notBefore"]);
  c.notAfter = std::stoll(values["notAfter"]);
  // readFile gives an empty string for a missing file, so a lost DER file counts as a cache miss.
  return !c.certDer.empty() && !c.keyDer.empty() && !c.publicDer.empty();
}

}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Characters that are not hex digits are skipped, so colons and line ends in tool output do no
// harm: "A1:0f" gives the bytes A1 0F. A last digit without a partner is dropped.
std::string unhex(const std::string& text) {
  std::string out;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Holds the first digit of a pair; -1 means none is waiting.
  int high = -1;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>((high << 4) | v));
      high = -1;
    }
  }
  return out;
}

std::string bytesOf(const uint8_t* data, size_t length) {
  return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
}

// One kit serves the whole process and stays owned here. A failure is kept too, so later calls
// return null with the same error and do not try again.
Kit* Kit::get(std::string& error) {
  static std::unique_ptr<Kit> kit;
  static std::string failure;
  if (!kit && failure.empty()) {
    std::unique_ptr<Kit> made(new Kit);
    made->folder_ = kitFolder();
    // Parallel processes must not set up the same CA folder at once.
    FolderLock lock(made->folder_);
    made->pki_ = peers::TestPki::createIn(made->folder_, failure);
    if (made->pki_) kit = std::move(made);
  }
  error = failure;
  return kit.get();
}

// Certifies a key whose private half is not at hand: -force_pubkey puts the given public key into
// the certificate and the CA key signs it. The DER key is turned into PEM first, the form handed
// to x509.
std::string Kit::issue(const std::string& publicDer, const std::string& subject) {
  std::string pem, der;
  run({"pkey", "-pubin", "-inform", "DER", "-in", file("issued-pub.der", publicDer)}, pem);
  run({"x509", "-new", "-force_pubkey", file("issued-pub.pem", pem), "-subj", subject, "-CA", pki().caCert(),
       "-CAkey", pki().caKey(), "-set_serial", peers::TestPki::freshSerial(), "-days", "2", "-outform", "DER"},
      der);
  return der;
}

// A failure report carries the full command line and the tool's error output. The helpers below
// ignore the result and go on with whatever `out` holds.
bool Kit::run(const std::vector<std::string>& args, std::string& out, const std::string& input) {
  std::vector<std::string> argv = {openssl()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string errors;
  const int status = peers::runTool(argv, input, out, &errors);
  if (status != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    ADD_FAILURE() << line << "failed (" << status << "): " << errors;
    return false;
  }
  return true;
}

// Within a process the name alone is the key: after credential("a", 1024), a call with "a" and
// 2048 returns the 1024-bit one. Give each size its own name.
const Credential& Kit::credential(const std::string& name, int bits) {
  auto it = credentials_.find(name);
  if (it != credentials_.end()) return *it->second;
  return credentialFor(name, "/O=Sprocall Test/CN=" + name, bits, {});
}

// Meant for one call per name: a second call replaces the map entry and ends the references handed
// out before.
const Credential& Kit::credentialFor(const std::string& name, const std::string& subject, int bits,
                                     const std::vector<std::string>& extensions) {
  std::unique_ptr<Credential> c(new Credential);
  c->name = name;
  std::string error, out;
  // Held from the cache check to the cache write, so a process that waited finds the finished
  // credential and does not issue its own.
  FolderLock lock(folder_);
  const std::string cached = folder_ + "/" + name + ".kit";
  std::string request = subject + "|" + std::to_string(bits);
  for (const auto& line : extensions) request += "|" + line;
  if (readCached(cached, request, *c)) {
    // Taken before the move. The credential itself stays where it is on the heap, so the reference
    // also survives growth of the map.
    Credential& ref = *c;
    credentials_[name] = std::move(c);
    return ref;
  }
  if (!pki_->issueRsaCert(name, subject, bits, extensions, error)) ADD_FAILURE() << error;
  c->certPem = pki_->cert(name);
  c->keyPem = pki_->key(name);
  c->publicPem = folder_ + "/" + name + ".pub.pem";
  run({"x509", "-in", c->certPem, "-outform", "DER"}, c->certDer);
  // Three key forms are needed: -traditional gives the PKCS#1 private key without a PKCS#8
  // wrapper, -RSAPublicKey_out the bare PKCS#1 public key, and -pubout the PEM file that
  // rsaEncrypt passes to pkeyutl.
  run({"rsa", "-in", c->keyPem, "-traditional", "-outform", "DER"}, c->keyDer);
  run({"rsa", "-in", c->keyPem, "-RSAPublicKey_out", "-outform", "DER"}, c->publicDer);
  run({"rsa", "-in", c->keyPem, "-pubout", "-out", c->publicPem}, out);
  // Short attribute names, no spaces around "=", and "; " between the parts; joinedName then
  // removes the space after the semicolon.
  const std::vector<std::string> nameopt = {"-nameopt", "sep_semi_plus_space,sname,-space_eq"};
  std::vector<std::string> args = {"x509", "-in", c->certPem, "-noout", "-subject"};
  args.insert(args.end(), nameopt.begin(), nameopt.end());
  run(args, out);
  c->subject = joinedName(after(out, "subject="));
  args = {"x509", "-in", c->certPem, "-noout", "-issuer"};
  args.insert(args.end(), nameopt.begin(), nameopt.end());
  run(args, out);
  c->issuer = joinedName(after(out, "issuer="));
  run({"x509", "-in", c->certPem, "-noout", "-serial"}, out);
  c->serial = unhex(after(out, "serial="));
  // The library keeps serials as two's complement: a leading byte with its top bit set gets a
  // zero byte in front.
  if (!c->serial.empty() && (static_cast<unsigned char>(c->serial[0]) & 0x80)) c->serial.insert(0, 1, '\0');
  run({"x509", "-in", c->certPem, "-noout", "-fingerprint", "-md5"}, out);
  // Only the end of the label is searched for, so the digest name printed before it does not
  // matter; unhex skips the colons between the bytes.
  c->md5 = unhex(after(out, "Fingerprint="));
  run({"x509", "-in", c->certPem, "-noout", "-startdate"}, out);
  c->notBefore = parseDate(after(out, "notBefore="));
  run({"x509", "-in", c->certPem, "-noout", "-enddate"}, out);
  c->notAfter = parseDate(after(out, "notAfter="));
  writeCached(cached, request, *c);
  Credential& ref = *c;
  credentials_[name] = std::move(c);
  return ref;
}

// The counter in front gives every call a new name, so two inputs of one command, or a later call
// with the same label, do not overwrite each other.
std::string Kit::file(const std::string& name, const std::string& bytes) {
  const std::string path = dir() + "/" + std::to_string(++files_) + "-" + name;
  writeFile(path, bytes);
  return path;
}

// Hashes and signs in one run with RSA PKCS#1 v1.5 padding, the default of dgst. The raw signature
// is as long as the signer's modulus.
std::string Kit::sign(const Credential& signer, const std::string& data) {
  std::string out;
  run({"dgst", "-sha1", "-sign", signer.keyPem, "-binary", file("tbs", data)}, out);
  return out;
}

std::string Kit::sha1(const std::string& data) {
  std::string out;
  run({"dgst", "-sha1", "-binary", file("data", data)}, out);
  return out;
}

// pkeyutl pads with PKCS#1 v1.5 by default, which takes at least 11 bytes: a 128-byte modulus
// leaves room for 117 bytes of data.
std::string Kit::rsaEncrypt(const Credential& recipient, const std::string& data) {
  std::string out;
  run({"pkeyutl", "-encrypt", "-pubin", "-inkey", recipient.publicPem, "-in", file("plain", data)}, out);
  return out;
}

// With -nopad the data must already be a multiple of 16 bytes, or the tool fails. The key and IV
// come in as raw bytes and are turned to hex for the command line.
std::string Kit::aesEncrypt(int bits, const std::string& key, const std::string& iv, const std::string& data) {
  std::string out;
  run({"enc", "-aes-" + std::to_string(bits) + "-cbc", "-nopad", "-K", hex(key), "-iv", hex(iv), "-in",
       file("clear", data)},
      out);
  return out;
}

// Goes past run() because differing files are an answer here, not a test failure. False also
// covers a missing tool or an unreadable file.
bool Kit::cmp(const std::string& a, const std::string& b) {
  const std::string tool = peers::findProgram("cmp");
  std::string out;
  return !tool.empty() && peers::runTool({tool, "-s", a, b}, "", out) == 0;
}

std::string field(uint8_t tag, const std::string& value) { return tlv(tag, value); }

// Empty fields are left out, while the role is written even when 0. Extra items come last and may
// repeat a tag already used.
std::string encodeRecord(const TrustRecord& record) {
  std::string body;
  if (!record.subject.empty()) body += tlv(3, record.subject);
  body += tlv(4, be16(record.role));
  if (!record.issuer.empty()) body += tlv(5, record.issuer);
  if (!record.serial.empty()) body += tlv(6, record.serial);
  if (!record.publicKey.empty()) body += tlv(7, record.publicKey);
  if (!record.certificate.empty()) body += tlv(record.certificateIsSha1 ? 11 : 9, record.certificate);
  for (const auto& extra : record.extra) body += tlv(extra.first, extra.second);
  // The leading item counts itself: its tag, two length bytes and two value bytes are the 5. A
  // body of 100 bytes is recorded as 105.
  return tlv(1, be16(body.size() + 5)) + body;
}

TrustRecord recordFor(const Credential& credential, uint16_t role, bool withCertificate) {
  TrustRecord r;
  r.role = role;
  r.subject = credential.subject;
  r.issuer = credential.issuer;
  r.serial = credential.serial;
  r.publicKey = credential.publicDer;
  if (withCertificate) r.certificate = credential.certDer;
  return r;
}

// Lengths are settled first, then the header is built with a zeroed signature, signed, and the
// signature put in place. The override changes only the names and serial written in the header;
// the signature still comes from the signer's key, so the two can be made to disagree.
std::string buildSignedFile(Kit& kit, const SignedFileLayout& layout, const Credential& signer) {
  const std::string name = layout.overrideSigner ? layout.signerName : signer.subject;
  const std::string serial = layout.overrideSigner ? layout.serial : signer.serial;
  const std::string issuer = layout.overrideSigner ? layout.issuer : signer.issuer;
  // Codes 0, 1 and 2 give 64, 128 and 256 bytes. A higher code is sized like 2 but still written
  // unchanged into the header.
  const size_t modulus = 64u << (layout.modulusCode <= 2 ? layout.modulusCode : 2);
  const std::string signerId = tlv(3, tlv(4, name) + tlv(5, serial) + tlv(6, issuer));
  const std::string signatureInfo =
      tlv(7, tlv(8, byte(layout.digestAlgorithm)) + tlv(9, tlv(0x0a, byte(layout.signingAlgorithm)) + tlv(0x0b, byte(layout.modulusCode))));
  std::string tail;
  if (!layout.omitFileName) tail += tlv(0x0e, layout.fileName + std::string(1, '\0'));
  // Version 1.1 goes without this item; 1.2 and anything from 2.0 on carry it.
  if (layout.major > 1 || layout.minor >= 2) tail += tlv(0x0f, byte(1));
  if (layout.encrypted) {
    const Encryption& e = layout.encryption;
    const std::string keyInfo = tlv(0x16, byte(e.keyUsage)) + tlv(0x17, be16(e.keySize)) + tlv(0x18, byte(e.keySource)) +
                                (e.keyUsage == 0 ? tlv(0x19, e.encryptedKey) : "");
    tail += tlv(0x10, tlv(0x11, tlv(0x12, byte(e.algorithm)) + tlv(0x13, e.iv) + tlv(0x14, e.padLength)) +
                          tlv(0x15, keyInfo) + tlv(0x1a, byte(e.contentDigest)) + tlv(0x1b, e.contentHash));
  }
  // The two 5s are the version and length items, each 3 bytes of tag and length plus a 2-byte
  // value. The 3 added next is the tag and length of the signature item.
  const size_t beforeSignature = 5 + 5 + signerId.size() + signatureInfo.size();
  size_t length = beforeSignature + 3 + modulus + tail.size();
  // Fills the header up to a multiple of 4. Tag 0x0d stands alone without a length and zeros
  // follow: a length of 402 needs 2 more bytes, 0d 00, while 403 needs only the 0d.
  if (length % 4) {
    const size_t pad = 4 - length % 4;
    tail += byte(0x0d) + std::string(pad - 1, '\0');
    length += pad;
  }
  std::string header = tlv(1, byte(layout.major) + byte(layout.minor)) + tlv(2, be16(length)) + signerId + signatureInfo;
  // Points at the signature's value, past its tag and length bytes.
  const size_t signatureOffset = header.size() + 3;
  header += byte(0x0c) + be16(modulus) + std::string(modulus, '\0') + tail;
  // The whole signature item is left out, tag and length included. All other header bytes and the
  // payload are signed, so the total length and the padding must be final by now.
  const std::string signedBytes = header.substr(0, signatureOffset - 3) + header.substr(signatureOffset + modulus) + layout.payload;
  const std::string signature = kit.sign(signer, signedBytes);
  // A signature of another size would shift the tail and break the recorded length, so the zeros
  // stay and the test fails.
  if (signature.size() == modulus) header.replace(signatureOffset, modulus, signature);
  else ADD_FAILURE() << "signature of " << signature.size() << " bytes for a " << modulus << "-byte modulus";
  return header + layout.payload;
}

// The content key is drawn here and leaves only in wrapped form, encrypted for the recipient. Any
// size other than 256 is recorded as algorithm 0.
Encryption encryptPayload(Kit& kit, const std::string& plaintext, const Credential& recipient, int bits,
                          std::string& ciphertext) {
  Encryption e;
  e.algorithm = bits == 256 ? 2 : 0;
  const std::string key = randomBytes(static_cast<size_t>(bits / 8));
  e.iv = randomBytes(16);
  // The outer modulo keeps full blocks unpadded: 20 bytes get 12 more, 32 bytes get 0 and not 16.
  const size_t pad = (16 - plaintext.size() % 16) % 16;
  e.padLength = be16(pad);
  e.keySize = static_cast<uint16_t>(bits);
  e.keySource = 1;
  e.encryptedKey = kit.rsaEncrypt(recipient, key);
  // The hash covers the plaintext without the padding zeros, so a reader has to cut padLength
  // bytes off before comparing.
  e.contentHash = kit.sha1(plaintext);
  ciphertext = kit.aesEncrypt(bits, key, e.iv, plaintext + std::string(pad, '\0'));
  return e;
}

}  // namespace sectest
