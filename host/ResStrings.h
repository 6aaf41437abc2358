#pragma once
// One locale's texts for the consent dialog and for the video window's end-call prompt. A plain
// value type: default construction gives ten empty texts; copies copy all ten.
//
// Callers in lower layers (the video window) cannot include the host; they receive texts through
// a provider of their own that the host fills, for instance with
//   ResStringCache::getStringsForLocale(LocaleUtil::GetLocaleCode()).find("promptEndCall")
// so every text is reachable by its key name as well as by its field.

#include <array>
#include <string>
#include <string_view>

namespace rivez {

struct ResStrings {
  std::wstring title;           // consent dialog: headline (the product name)
  std::wstring message;         // consent question when the page's host is known; "{domain}" once
  std::wstring genericMessage;  // consent question when no host is known
  std::wstring additionalInfo;  // line below the question
  std::wstring deny;            // first button
  std::wstring allow;           // second button
  std::wstring alwaysAllow;     // third button
  std::wstring promptEndCall;   // video window: asked when it is closed during a call
  std::wstring yes;             // the prompt's first button
  std::wstring no;              // the prompt's second button

  /// The key names, in field order: "title", "message", ..., "yes", "no".
  static const std::array<const char*, 10>& keys();

  /// The text stored under a key name (exact, case-sensitive); null for an unknown key.
  const std::wstring* find(std::string_view key) const;
};

}  // namespace rivez
