#pragma once
// Password encryption: AES-128-CBC with a fresh random IV and PKCS#7 padding, under a key
// derived from a key text. The cipher bytes are the 16 IV bytes followed by the ciphertext,
// 16 + 16 * (n / 16 + 1) bytes for a password of n bytes; `openssl enc -aes-128-cbc` with the
// same key and IV reads and writes the same ciphertext.
//
// The key text of the system is the setting KEY_ORVEX (default "qlarvendothupik"); peers that
// read what this produces must use the same value. It is taken from the environment variable
// KEY_ORVEX when set and not empty, otherwise from setOrvexKeyText, otherwise the default.
//
// All operations are static, stateless and callable from any thread. Failures give empty
// results and are logged on "nuv.ecc"; nothing throws.

#include <string>
#include <vector>

namespace nuv {

class Encryption {
 public:
  /// Result codes of encryptOrvexPassword / decryptOrvexPassword.
  enum { eSuccess = 0, eFailure = 3 };

  /// 2n upper-case hexadecimal digits from the operating system's CSPRNG; empty when the
  /// generator fails (the encryption then fails instead of using a weak IV).
  static std::string generateRandomIV(int n);

  /// The 32-character hex key of a key text: two lower-case hex digits per character, cut
  /// to 32 characters and padded with '0'.
  static std::string getHexadecimalKey(const std::string& keyText);

  /// IV + ciphertext of the password; empty on a key that is not 32 characters, an empty
  /// password or a cipher failure.
  static std::vector<unsigned char> encryptPassword(const std::string& hexKey,
                                                    const char* password);

  /// The password from IV + ciphertext; empty on any failure.
  static std::string decryptPassword(const std::string& hexKey,
                                     const std::vector<unsigned char>& bytes);

  /// The same round trip over byte strings.
  static std::string encrypt(const std::string& hexKey, const std::string& password);
  static std::string decrypt(const std::string& hexKey, const std::string& bytes);

  /// Under the key text KEY_ORVEX; 0 on success, 3 on failure (out empty).
  static int encryptOrvexPassword(const std::string& password, std::string& out);
  static int decryptOrvexPassword(const std::string& bytes, std::string& out);

  /// The current value of the setting KEY_ORVEX.
  static std::string orvexKeyText();
  /// Sets KEY_ORVEX for this process (the environment variable still wins when set); an
  /// empty text restores the default.
  static void setOrvexKeyText(const std::string& keyText);

  /// The built-in default of KEY_ORVEX.
  static const char* const kDefaultOrvexKeyText;
};

}  // namespace nuv
