/*
 * Encrypts and decrypts passwords with AES in CBC mode. The key text from orvexKeyText becomes a
 * hex key in getHexadecimalKey; encryptPassword then draws a new IV, calls makeKey, cipherInit and
 * padEncrypt in that order and puts the IV in front of the ciphertext, where decryptPassword finds
 * it again. The state shared between calls is the configured key text, guarded by a mutex. An
 * empty result signals failure, and the functions with a result code turn it into eFailure.
 */
#include "callcontrol/src/utilities/encryption/Encryption.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "callcontrol/src/utilities/encryption/rijndael-api.h"
#include "platform/logging/NUVLog.h"

namespace nuv {

const char* const Encryption::kDefaultOrvexKeyText = "qlarvendothupik";

namespace {

NUVLoggerHandle logger() { return NUVLogger_getLogger("nuv.ecc"); }

// This mutex and the text below are function-local statics, built on first use, so they are ready
// even for calls made during static initialisation.
std::mutex& keyMutex() {
  static std::mutex m;
  return m;
}

std::string& configuredKeyText() {
  static std::string text;
  return text;
}

#define ENC_LOG(level, msg) NUV_LOG(logger(), (level), (msg))

// getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop runs
// until len bytes are there. On false, errno still holds the reason, which generateRandomIV logs.
bool fillRandom(unsigned char* buf, size_t len) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = getrandom(buf + got, len - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// Wipes a buffer that held key or plaintext material.
void wipe(void* p, size_t n) {
  // The volatile pointer keeps the compiler from dropping stores to memory that is not read again.
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

}  // namespace

std::string Encryption::generateRandomIV(int n) {
  ENC_LOG(NUVLogLevel_Debug, "generateRandomIV");
  if (n <= 0) return std::string();
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (!fillRandom(bytes.data(), bytes.size())) {
    ENC_LOG(NUVLogLevel_Error, std::string("random generator failed: ") + std::strerror(errno));
    return std::string();
  }
  static const char kDigits[] = "0123456789ABCDEF";
  std::string iv;
  iv.reserve(2 * bytes.size());
  for (unsigned char b : bytes) {
    iv.push_back(kDigits[b >> 4]);
    iv.push_back(kDigits[b & 0x0f]);
  }
  return iv;
}

std::string Encryption::getHexadecimalKey(const std::string& keyText) {
  ENC_LOG(NUVLogLevel_Debug, "getHexadecimalKey");
  std::string hex;
  for (char c : keyText) {
    // Each character's code as a signed integer in lower-case hex, left-aligned in a field
    // of two filled with '0' (so a code below 0x10 gives its digit followed by '0').
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(static_cast<int>(c)));
    std::string digits(buf);
    if (digits.size() < 2) digits.append(2 - digits.size(), '0');
    hex += digits;
    // The text abc gives 616263 and then 26 zeros. Sixteen ASCII characters fill the key, and
    // later ones have no influence on it. A negative code gives eight digits, so the length can
    // pass 32 and is cut below.
    if (hex.size() >= 32) break;
  }
  if (hex.size() > 32) hex.resize(32);
  if (hex.size() < 32) hex.append(32 - hex.size(), '0');
  return hex;
}

std::vector<unsigned char> Encryption::encryptPassword(const std::string& hexKey,
                                                       const char* password) {
  ENC_LOG(NUVLogLevel_Debug, "encryptPassword");
  std::vector<unsigned char> out;
  if (hexKey.size() != 32) {
    ENC_LOG(NUVLogLevel_Error,
            "invalid key size=" + std::to_string(hexKey.size()) + ", return empty array");
    return out;
  }
  if (password == nullptr || password[0] == '\0') {
    ENC_LOG(NUVLogLevel_Warning, "cannot encrypt empty password;");
    return out;
  }
  keyInstance key;
  int rc = makeKey(&key, DIR_ENCRYPT, 128, hexKey.c_str());
  if (rc != TRUE) {
    ENC_LOG(NUVLogLevel_Error, "makeKey failed with error code " + std::to_string(rc));
    return out;
  }
  cipherInstance cipher;
  // If the generator fails, iv is empty; cipherInit then finds no hex digits and returns an error,
  // so nothing is encrypted.
  std::string iv = generateRandomIV(16);
  rc = cipherInit(&cipher, MODE_CBC, iv.c_str());
  if (rc != TRUE) {
    ENC_LOG(NUVLogLevel_Error, "cipherInit failed with error code " + std::to_string(rc));
    wipe(&key, sizeof key);
    return out;
  }
  size_t len = std::strlen(password);
  // Room for the IV and the padded text: 20 password bytes need 16 + 32 = 48. So do 16 bytes,
  // because a full block is followed by a whole block of padding.
  out.resize(16 + 16 * (len / 16 + 1));
  std::memcpy(out.data(), cipher.IV, 16);
  rc = padEncrypt(&cipher, &key, reinterpret_cast<const unsigned char*>(password),
                  static_cast<int>(len), out.data() + 16);
  wipe(&key, sizeof key);
  if (rc < 0) {
    ENC_LOG(NUVLogLevel_Error, "padEncrypt failed with error code " + std::to_string(rc));
    out.clear();
    return out;
  }
  out.resize(16 + static_cast<size_t>(rc));
  return out;
}

std::string Encryption::decryptPassword(const std::string& hexKey,
                                        const std::vector<unsigned char>& bytes) {
  ENC_LOG(NUVLogLevel_Debug, "decryptPassword");
  if (hexKey.size() != 32) {
    ENC_LOG(NUVLogLevel_Error,
            "invalid key size=" + std::to_string(hexKey.size()) + ", returning empty string");
    return std::string();
  }
  if (bytes.empty()) {
    ENC_LOG(NUVLogLevel_Warning, "cannot decrypt empty password");
    return std::string();
  }
  // Together with the check for empty input, this guarantees the 16 IV bytes that are copied
  // below.
  if (bytes.size() % 16 != 0) {
    ENC_LOG(NUVLogLevel_Error, "invalid ciphertext size=" + std::to_string(bytes.size()) +
                                   ", returning empty string");
    return std::string();
  }
  keyInstance key;
  int rc = makeKey(&key, DIR_DECRYPT, 128, hexKey.c_str());
  if (rc != TRUE) {
    ENC_LOG(NUVLogLevel_Error, "makeKey failed with error code " + std::to_string(rc));
    return std::string();
  }
  cipherInstance cipher;
  // The null IV sets zeros for the moment. The real one is copied in afterwards as raw bytes,
  // since cipherInit takes hex text.
  rc = cipherInit(&cipher, MODE_CBC, nullptr);
  if (rc != TRUE) {
    ENC_LOG(NUVLogLevel_Error, "cipherInit failed with error code " + std::to_string(rc));
    wipe(&key, sizeof key);
    return std::string();
  }
  std::memcpy(cipher.IV, bytes.data(), 16);
  size_t cipherLen = bytes.size() - 16;
  if (cipherLen == 0) {
    wipe(&key, sizeof key);
    return std::string();
  }
  std::vector<unsigned char> plain(cipherLen);
  rc = padDecrypt(&cipher, &key, bytes.data() + 16, static_cast<int>(cipherLen), plain.data());
  wipe(&key, sizeof key);
  if (rc < 0) {
    ENC_LOG(NUVLogLevel_Error, "padDecrypt failed with error code " + std::to_string(rc));
    // The padding is checked in the last block, when earlier blocks have already been decrypted
    // into plain.
    wipe(plain.data(), plain.size());
    return std::string();
  }
  std::string result(reinterpret_cast<const char*>(plain.data()), static_cast<size_t>(rc));
  wipe(plain.data(), plain.size());
  return result;
}

std::string Encryption::encrypt(const std::string& hexKey, const std::string& password) {
  ENC_LOG(NUVLogLevel_Debug, "encrypt");
  std::vector<unsigned char> bytes = encryptPassword(hexKey, password.c_str());
  // Built from the byte range and not from a C string, because ciphertext may contain zero bytes.
  return std::string(bytes.begin(), bytes.end());
}

std::string Encryption::decrypt(const std::string& hexKey, const std::string& bytes) {
  ENC_LOG(NUVLogLevel_Debug, "decrypt");
  return decryptPassword(hexKey, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

int Encryption::encryptOrvexPassword(const std::string& password, std::string& out) {
  ENC_LOG(NUVLogLevel_Info, "encryptOrvexPassword");
  out.clear();
  out = encrypt(getHexadecimalKey(orvexKeyText()), password);
  // An empty password encrypts to an empty result and so counts as eFailure.
  return out.empty() ? eFailure : eSuccess;
}

int Encryption::decryptOrvexPassword(const std::string& bytes, std::string& out) {
  ENC_LOG(NUVLogLevel_Info, "decryptOrvexPassword");
  out.clear();
  out = decrypt(getHexadecimalKey(orvexKeyText()), bytes);
  return out.empty() ? eFailure : eSuccess;
}

std::string Encryption::orvexKeyText() {
  const char* env = std::getenv("KEY_ORVEX");
  if (env != nullptr && env[0] != '\0') return env;
  std::lock_guard<std::mutex> lock(keyMutex());
  const std::string& configured = configuredKeyText();
  // Returned as a copy, so the caller's text stays valid when another thread changes the setting.
  return configured.empty() ? std::string(kDefaultOrvexKeyText) : configured;
}

void Encryption::setOrvexKeyText(const std::string& keyText) {
  std::lock_guard<std::mutex> lock(keyMutex());
  configuredKeyText() = keyText;
}

}  // namespace nuv
