#pragma once
// Where the headless consent dialog gets the user's answer from. Asked on the main loop's
// thread, once per dialog, when the dialog is shown.

#include "host/ConfirmLoadParams.h"

namespace rivez {

enum class ConsentAnswer {
  Deny,         // first button
  Allow,        // second button
  AlwaysAllow,  // third button; counts as Allow when the dialog has no site
  NoAnswer,     // the dialog stays open until it is ended from outside
};

class IConsentDecider {
 public:
  virtual ~IConsentDecider() = default;
  virtual ConsentAnswer decide(const ConfirmLoadParams& params) = 0;
};

}  // namespace rivez
