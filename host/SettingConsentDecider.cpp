#include "host/SettingConsentDecider.h"

#include <cstdlib>

#include "host/ILog.h"
#include "platform/prefs/Preferences.h"

namespace rivez {

bool SettingConsentDecider::parse(const std::string& text, ConsentAnswer& out) {
  if (text == "deny") {
    out = ConsentAnswer::Deny;
  } else if (text == "allow") {
    out = ConsentAnswer::Allow;
  } else if (text == "alwaysAllow") {
    out = ConsentAnswer::AlwaysAllow;
  } else {
    return false;
  }
  return true;
}

ConsentAnswer SettingConsentDecider::decide(const ConfirmLoadParams&) {
  std::string text;
  if (const char* setting = std::getenv("SPROCALL_CONSENT_ANSWER"); setting && *setting) {
    text = setting;
  } else {
    nuv::Preferences().getString("ConsentAnswer", text);
  }
  ConsentAnswer answer = ConsentAnswer::Deny;
  if (!text.empty() && !parse(text, answer))
    say(log_, "Consent answer setting [" + text + "] unknown; answering deny.");
  return answer;
}

}  // namespace rivez
