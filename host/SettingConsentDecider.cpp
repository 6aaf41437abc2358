/*
 * Answers consent questions from a configured text. decide and isSet both read it through
 * settingText on each call, so they follow the same precedence and a change applies to the next
 * question.
 */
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

namespace {

// The setting's text: the environment first, then the preferences; empty when neither has one.
std::string settingText() {
  std::string text;
  // A variable that is set but empty counts as unset, so the preferences are still asked.
  if (const char* setting = std::getenv("SPROCALL_CONSENT_ANSWER"); setting && *setting) {
    text = setting;
  } else {
    nuv::Preferences().getString("ConsentAnswer", text);
  }
  return text;
}

}  // namespace

bool SettingConsentDecider::isSet() { return !settingText().empty(); }

ConsentAnswer SettingConsentDecider::decide(const ConfirmLoadParams&) {
  const std::string text = settingText();
  // parse leaves its output untouched on failure, so this deny stands for unknown text as well as
  // for none.
  ConsentAnswer answer = ConsentAnswer::Deny;
  if (!text.empty() && !parse(text, answer))
    say(log_, "Consent answer setting [" + text + "] unknown; answering deny.");
  return answer;
}

}  // namespace rivez
