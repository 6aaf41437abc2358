/*
 * Turns an RSA private key into passphrase-encrypted PKCS #8 and back, with the passphrase kept in
 * a per-user file. Both directions parse the key as clear DER first and call loadSecret only
 * afterwards, because that call may create the file. The path is worked out anew on each call, and
 * the secret is wiped as soon as OpenSSL has used it. Results leave through copyOut, so the caller
 * owns them.
 */
#include "security/sec_lsc_crypt.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "security/sec_log.h"
#include "security/sec_ossl.h"

namespace {

// Keeps a second thread from reading the secret file between its creation and the write of its 64
// characters.
std::mutex gSecretMutex;

void makeParents(const std::string& path) {
  // Starting at 1 skips a leading slash, and the last component is left to open: a/b/c makes a and
  // a/b. Errors are ignored because mkdir also fails for a directory that already exists.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0700);
}

// Reads the secret, making it first when the file does not exist. Empty when it cannot be had.
std::string loadSecret() {
  std::lock_guard<std::mutex> lock(gSecretMutex);
  const std::string path = secLscKeySecretPath();
  makeParents(path);
  // O_EXCL lets a single creator win, also between processes. When the file exists or cannot be
  // made, the read path below takes over.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    uint8_t random[32];
    char text[65];
    if (RAND_bytes(random, sizeof(random)) != 1) {
      close(fd);
      // An empty file left behind would make later calls fail with a secret that is too short.
      unlink(path.c_str());
      SEC_ERR("LSC key secret: no random bytes");
      return "";
    }
    // Each round writes two digits and a zero that the next round overwrites. The last zero lands
    // in text[64] and stays out of the file.
    for (int i = 0; i < 32; ++i) std::snprintf(text + 2 * i, 3, "%02x", random[i]);
    OPENSSL_cleanse(random, sizeof(random));
    const bool written = write(fd, text, 64) == 64;
    close(fd);
    if (!written) {
      unlink(path.c_str());
      SEC_ERR("LSC key secret: cannot write %s", path.c_str());
      return "";
    }
    SEC_INFO("LSC key secret created in %s", path.c_str());
    std::string secret(text, 64);
    OPENSSL_cleanse(text, sizeof(text));
    return secret;
  }
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SEC_ERR("LSC key secret: cannot open %s (errno %d)", path.c_str(), errno);
    return "";
  }
  struct stat st;
  // 077 masks the group and other bits: 0644 gives 044 and is repaired, 0600 gives 0.
  if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
    SEC_WARN("LSC key secret %s was readable by others; mode set to 0600", path.c_str());
    fchmod(fd, 0600);
  }
  char text[257];
  const ssize_t got = read(fd, text, sizeof(text) - 1);
  close(fd);
  std::string secret(text, got > 0 ? static_cast<size_t>(got) : 0);
  OPENSSL_cleanse(text, sizeof(text));
  // Trimming gives the same passphrase whether or not an editor added a final newline.
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' '))
    secret.pop_back();
  if (secret.size() < 32) {
    SEC_ERR("LSC key secret in %s is too short", path.c_str());
    return "";
  }
  return secret;
}

// Copies into malloc memory because the callers' results are released with free(), which does not
// suit OpenSSL's own buffers. A length of 0 still asks for one byte, so null means that memory ran
// out.
uint8_t* copyOut(const uint8_t* bytes, size_t length, int* outputLength) {
  uint8_t* out = static_cast<uint8_t*>(std::malloc(length ? length : 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, bytes, length);
  *outputLength = static_cast<int>(length);
  return out;
}

uint8_t* pkcs1(EVP_PKEY* key, int* outputLength) {
  unsigned char* der = nullptr;
  const int length = i2d_PrivateKey(key, &der);
  if (length <= 0) return nullptr;
  uint8_t* out = copyOut(der, static_cast<size_t>(length), outputLength);
  // This buffer holds the private key in the clear, so it is wiped before release.
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  return out;
}

}  // namespace

std::string secLscKeySecretPath() {
  if (const char* set = std::getenv("SPROCALL_LSC_KEY_SECRET_FILE"); set && *set) return set;
  std::string base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    base = config;
  } else {
    // Without HOME the path is relative to the working directory.
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.config";
  }
  return base + "/sprocall/lsc-key.secret";
}

uint8_t* secLscEncryptKey(const uint8_t* key, int keyLength, int* outputLength) {
  if (key == nullptr || keyLength <= 0 || outputLength == nullptr) return nullptr;
  *outputLength = 0;
  const unsigned char* p = key;
  secossl::PkeyPtr pkey(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, keyLength));
  if (!pkey) {
    SEC_ERR("LSC key encryption: the key does not parse");
    return nullptr;
  }
  std::string secret = loadSecret();
  if (secret.empty()) return nullptr;
  secossl::BioPtr bio(BIO_new(BIO_s_mem()));
  const int ok = bio && i2d_PKCS8PrivateKey_bio(bio.get(), pkey.get(), EVP_aes_256_cbc(), &secret[0],
                                                static_cast<int>(secret.size()), nullptr, nullptr) == 1;
  OPENSSL_cleanse(&secret[0], secret.size());
  if (!ok) {
    SEC_ERR("LSC key encryption failed");
    return nullptr;
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  if (length <= 0) return nullptr;
  // The memory BIO owns data and frees it on return, hence the copy.
  return copyOut(reinterpret_cast<uint8_t*>(data), static_cast<size_t>(length), outputLength);
}

uint8_t* secLscDecryptKey(const uint8_t* key, int keyLength, int* outputLength) {
  if (key == nullptr || keyLength <= 0 || outputLength == nullptr) return nullptr;
  *outputLength = 0;
  {
    // A key in the clear is not an EncryptedPrivateKeyInfo; try that form first so no secret is
    // made for a host that never stored an encrypted key.
    const unsigned char* p = key;
    secossl::PkeyPtr clear(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, keyLength));
    if (clear) {
      SEC_WARN("stored LSC private key is not encrypted; it will be encrypted when next stored");
      return pkcs1(clear.get(), outputLength);
    }
  }
  // If the secret file is gone, this makes a new secret, which cannot open a key encrypted under
  // the old one.
  std::string secret = loadSecret();
  if (secret.empty()) return nullptr;
  secossl::BioPtr bio(BIO_new_mem_buf(key, keyLength));
  // With no callback, OpenSSL reads the last argument as a zero-terminated passphrase; std::string
  // supplies the terminator.
  secossl::PkeyPtr pkey(bio ? d2i_PKCS8PrivateKey_bio(bio.get(), nullptr, nullptr, &secret[0]) : nullptr);
  OPENSSL_cleanse(&secret[0], secret.size());
  if (!pkey) {
    SEC_ERR("LSC key decryption failed (wrong secret or damaged key)");
    return nullptr;
  }
  return pkcs1(pkey.get(), outputLength);
}
