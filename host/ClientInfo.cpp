/*
 * Derives a page's authorisation status from three independent flags each time it is asked, and
 * formats the record for the log. Setting one flag does not clear another, so the order of the
 * tests settles conflicts.
 */
#include "host/ClientInfo.h"

namespace rivez {

ClientAuthStatusEnum::ClientAuthStatus ClientInfo::getAuthStatus() const {
  // Tested first, so a client both denied and authorised is reported as UserDenied.
  if (isDenied_) return ClientAuthStatusEnum::UserDenied;
  if (isAuthorized_) return ClientAuthStatusEnum::UserAuthorized;
  if (isAuthPending_) return ClientAuthStatusEnum::UserAuthPending;
  return ClientAuthStatusEnum::MustShowAuth;
}

std::string ClientInfo::toString() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string out = "id=[" + id_ + "]";
  if (!url_.empty()) out += " url=[" + url_ + "]";
  if (!hostname_.empty()) out += " hostname=[" + hostname_ + "]";
  if (!name_.empty()) out += " name=[" + name_ + "]";
  out += " isChrome=";
  if (isChrome_) out += "true";
  out += std::string(" authorized=") + flag(isAuthorized_) + " denied=" + flag(isDenied_) +
         " authPending=" + flag(isAuthPending_);
  return out;
}

}  // namespace rivez
