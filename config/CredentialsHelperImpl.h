#pragma once
// The credentials of one user (name and password) in secure strings, as the call-control
// manager and the Roamdesk requests keep them.
//
// Thread-safe: every operation takes the holder's mutex, so credentials may be replaced on
// one thread while another copies them.

#include <string>

#include "callcontrol/src/callcontrol/CredentialsHelper.h"
#include "callcontrol/src/common/thread/Mutex.h"
#include "config/SecureString.h"

namespace nuv {
namespace ecc {

class CredentialsHelperImpl : public CredentialsHelper {
 public:
  CredentialsHelperImpl();
  CredentialsHelperImpl(const std::string& user, const std::string& password);
  ~CredentialsHelperImpl() override;
  CredentialsHelperImpl(const CredentialsHelperImpl&) = delete;
  CredentialsHelperImpl& operator=(const CredentialsHelperImpl&) = delete;

  /// Replaces both values; a user name is present when `user` is not empty.
  void setCredentials(const std::string& user, const std::string& password);

  bool copyUsername(SecureStringReader& reader) override;
  bool copyPassword(SecureStringReader& reader) override;
  bool hasUsername() override;
  /// No single-sign-on token is produced: always false.
  bool getKerberosToken(const std::string& service, const std::string& host,
                        SecureStringReader& token) override;
  /// Always eNotSet.
  SsoModeEnum::SsoMode getSsoMode() override;

 private:
  struct CredentialsHelperImplData;
  CredentialsHelperImplData* data_;
};

}  // namespace ecc
}  // namespace nuv
