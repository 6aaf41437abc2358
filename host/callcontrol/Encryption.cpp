#include "host/callcontrol/Encryption.h"

#include "callcontrol/src/utilities/encryption/Encryption.h"
#include "platform/logging/NUVLog.h"

namespace rivez {

namespace {
NUVLoggerHandle pLog() {
  static NUVLoggerHandle logger = NUVLogger_getLogger("rivez.encryption");
  return logger;
}
}  // namespace

std::string Encryption::generateRandomIV(int n) { return nuv::Encryption::generateRandomIV(n); }

std::string Encryption::getHexadecimalKey(const std::string& key) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "getHexadecimalKey");
  return nuv::Encryption::getHexadecimalKey(key);
}

std::vector<unsigned char> Encryption::encryptPassword(const std::string& hexKey,
                                                       const char* password) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "encryptPassword");
  if (hexKey.size() != 32) {
    NUV_LOG(pLog(), NUVLogLevel_Error,
            "invalid key size=" + std::to_string(hexKey.size()) + ", return empty array");
    return {};
  }
  if (password == nullptr || *password == '\0') {
    NUV_LOG(pLog(), NUVLogLevel_Warning, "cannot encrypt empty password;");
    return {};
  }
  return nuv::Encryption::encryptPassword(hexKey, password);
}

std::string Encryption::decryptPassword(const std::string& hexKey, std::vector<unsigned char> data) {
  NUV_LOG(pLog(), NUVLogLevel_Debug, "decryptPassword");
  if (hexKey.size() != 32) {
    NUV_LOG(pLog(), NUVLogLevel_Debug,
            "invalid key size=" + std::to_string(hexKey.size()) + ", returning empty string");
    return {};
  }
  if (data.empty()) {
    NUV_LOG(pLog(), NUVLogLevel_Warning, "cannot decrypt empty password");
    return {};
  }
  if (data.size() % 16 != 0) {
    NUV_LOG(pLog(), NUVLogLevel_Debug,
            "invalid ciphertext size=" + std::to_string(data.size()) + ", returning empty string");
    return {};
  }
  return nuv::Encryption::decryptPassword(hexKey, data);
}

std::string Encryption::encrypt(const std::string& hexKey, const std::string& password) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "encrypt");
  std::vector<unsigned char> bytes = encryptPassword(hexKey, password.c_str());
  return std::string(bytes.begin(), bytes.end());
}

std::string Encryption::decrypt(const std::string& hexKey, const std::string& data) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "decrypt");
  return decryptPassword(hexKey, std::vector<unsigned char>(data.begin(), data.end()));
}

ApiReturnCodeEnum::ApiReturnCode Encryption::encryptOrvexPassword(const std::string& password,
                                                                  std::string& out) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "encryptOrvexPassword");
  out.clear();
  out = encrypt(getHexadecimalKey(nuv::Encryption::orvexKeyText()), password);
  return out.empty() ? ApiReturnCodeEnum::eInvalidArgument : ApiReturnCodeEnum::eNoError;
}

ApiReturnCodeEnum::ApiReturnCode Encryption::decryptOrvexPassword(const std::string& data,
                                                                  std::string& out) {
  NUV_LOG(pLog(), NUVLogLevel_Info, "decryptOrvexPassword");
  out.clear();
  out = decrypt(getHexadecimalKey(nuv::Encryption::orvexKeyText()), data);
  return out.empty() ? ApiReturnCodeEnum::eInvalidArgument : ApiReturnCodeEnum::eNoError;
}

}  // namespace rivez
