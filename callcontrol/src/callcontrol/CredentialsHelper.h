#pragma once
// The source of log-in credentials. Secrets are copied into the caller's secure reader
// (declared by the configuration library) and never handed out as plain strings.

#include <string>

#include "callcontrol/src/callcontrol/enums/SsoModeEnum.h"

namespace nuv {
namespace ecc {

class SecureStringReader;

class CredentialsHelper {
 public:
  virtual ~CredentialsHelper() {}
  virtual bool copyUsername(SecureStringReader& reader) = 0;
  virtual bool copyPassword(SecureStringReader& reader) = 0;
  virtual bool hasUsername() = 0;
  /// False when no token is available.
  virtual bool getKerberosToken(const std::string& service, const std::string& host,
                                SecureStringReader& token) = 0;
  virtual SsoModeEnum::SsoMode getSsoMode() = 0;
};

}  // namespace ecc
}  // namespace nuv
