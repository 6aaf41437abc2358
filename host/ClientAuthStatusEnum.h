#pragma once
// A browser client's authorisation status, kept by the client manager.

#include <string>

namespace rivez {

class ClientAuthStatusEnum {
 public:
  enum ClientAuthStatus {
    UserDenied = 0,       // the user refused, or the client is not known
    UserAuthorized = 1,   // whitelisted or allowed by the user
    UserAuthPending = 2,  // the consent dialog is open
    MustShowAuth = 3,     // nothing decided yet; the page must ask
  };

  /// The name the page sees; "???" for a value outside the table.
  static std::string toClientString(int status);
};

}  // namespace rivez
