#pragma once
// Keeps passwords out of the log and off standard error. Two requests carry one:
// "encryptOrvexPassword" (the clear password to encrypt) and "authenticate" (its "password").
// Inbound texts are logged and dumped only through logCopy / isSecret.

#include <string>

namespace rivez {

class ChannelTextRedaction {
 public:
  /// True when the text may carry a password and must not be shown. A text holding JSON
  /// escapes is judged by its decoded form, so "auth\u0065nticate" is caught as well; one
  /// that cannot be decoded is not shown at all.
  static bool isSecret(const std::string& text);

  /// The text itself, or a placeholder naming why it is not shown.
  static std::string logCopy(const std::string& text);
};

}  // namespace rivez
