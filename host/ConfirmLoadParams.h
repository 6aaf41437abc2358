#pragma once
// What one consent dialog shows, and the client id and site it hands back with the answer.

#include <string>

namespace rivez {

struct ConfirmLoadParams {
  std::string clientId;         // handed back unchanged with the answer
  std::wstring site;            // the page's host; empty when unknown (then no third button)
  std::wstring title;           // headline
  std::wstring message;         // the question
  std::wstring additionalInfo;  // shown after an empty line below the question
  std::wstring deny;            // first button
  std::wstring allow;           // second button
  std::wstring alwaysAllow;     // third button, only with a site
  bool rtl = false;             // lay the texts out right-aligned
};

}  // namespace rivez
