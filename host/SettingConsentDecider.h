#pragma once
// The consent answer of a machine without a desktop dialog: the setting SPROCALL_CONSENT_ANSWER,
// else the preferences key "ConsentAnswer", holding "deny", "allow" or "alwaysAllow". Unset,
// empty or any other text answers deny, so nothing is allowed by accident.

#include <string>

#include "host/IConsentDecider.h"

namespace rivez {

class ILog;

class SettingConsentDecider : public IConsentDecider {
 public:
  explicit SettingConsentDecider(ILog* log = nullptr) : log_(log) {}
  ConsentAnswer decide(const ConfirmLoadParams& params) override;

  /// "deny", "allow" or "alwaysAllow" (exact); false for anything else.
  static bool parse(const std::string& text, ConsentAnswer& out);
  /// True when either setting holds a text (even one that parse refuses): the setting then
  /// answers every dialog, and no desktop dialog asks the user.
  static bool isSet();

 private:
  ILog* log_;
};

}  // namespace rivez
