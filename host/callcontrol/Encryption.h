#pragma once
// The host's front end on the password cipher (AES-128-CBC, random IV from the system's
// generator, PKCS#7): the encrypted form is the 16 IV bytes then the ciphertext. The key is the
// setting KEY_ORVEX (see callcontrol's Encryption.h for its default and where it is read).
// Logs on "rivez.encryption"; never logs a password, key or encrypted form. Stateless.

#include <string>
#include <vector>

#include "host/ApiReturnCodeEnum.h"

namespace rivez {

class Encryption {
 public:
  static std::string generateRandomIV(int n);
  static std::string getHexadecimalKey(const std::string& key);
  static std::vector<unsigned char> encryptPassword(const std::string& hexKey, const char* password);
  static std::string decryptPassword(const std::string& hexKey, std::vector<unsigned char> data);
  static std::string encrypt(const std::string& hexKey, const std::string& password);
  static std::string decrypt(const std::string& hexKey, const std::string& data);
  /// eNoError with the encrypted bytes in out; eInvalidArgument with out empty on failure.
  static ApiReturnCodeEnum::ApiReturnCode encryptOrvexPassword(const std::string& password,
                                                               std::string& out);
  /// eNoError with the password in out; eInvalidArgument with out empty on failure.
  static ApiReturnCodeEnum::ApiReturnCode decryptOrvexPassword(const std::string& data,
                                                               std::string& out);
};

}  // namespace rivez
