/*
 * Names authorisation states for the page; the parameter is a plain int, so values outside the
 * enum reach the default.
 */
#include "host/ClientAuthStatusEnum.h"

namespace rivez {

std::string ClientAuthStatusEnum::toClientString(int status) {
  switch (status) {
    case UserDenied: return "UserDenied";
    case UserAuthorized: return "UserAuthorized";
    case UserAuthPending: return "UserAuthPending";
    case MustShowAuth: return "MustShowAuth";
    default: return "???";
  }
}

}  // namespace rivez
