#include "config/CredentialsHelperImpl.h"

namespace nuv {
namespace ecc {

struct CredentialsHelperImpl::CredentialsHelperImplData {
  ::Mutex mutex;  // the call-control mutex (re-entrant)
  bool hasUsername = false;
  SecureString username;
  SecureString password;
  SsoModeEnum::SsoMode ssoMode = SsoModeEnum::eNotSet;
};

CredentialsHelperImpl::CredentialsHelperImpl() : data_(new CredentialsHelperImplData) {}

CredentialsHelperImpl::CredentialsHelperImpl(const std::string& user, const std::string& password)
    : data_(new CredentialsHelperImplData) {
  setCredentials(user, password);
}

CredentialsHelperImpl::~CredentialsHelperImpl() { delete data_; }

void CredentialsHelperImpl::setCredentials(const std::string& user, const std::string& password) {
  ::Lock lock(&data_->mutex);
  data_->hasUsername = !user.empty();
  data_->username.setValue(user);
  data_->password.setValue(password);
}

// Copies take the mutex too, so a concurrent setCredentials never frees a value mid-copy.
bool CredentialsHelperImpl::copyUsername(SecureStringReader& reader) {
  ::Lock lock(&data_->mutex);
  return data_->username.copyValue(reader);
}

bool CredentialsHelperImpl::copyPassword(SecureStringReader& reader) {
  ::Lock lock(&data_->mutex);
  return data_->password.copyValue(reader);
}

bool CredentialsHelperImpl::hasUsername() {
  ::Lock lock(&data_->mutex);
  return data_->hasUsername;
}

bool CredentialsHelperImpl::getKerberosToken(const std::string&, const std::string&,
                                             SecureStringReader&) {
  return false;
}

SsoModeEnum::SsoMode CredentialsHelperImpl::getSsoMode() {
  ::Lock lock(&data_->mutex);
  return data_->ssoMode;
}

}  // namespace ecc
}  // namespace nuv
