#pragma once
// The process-wide access to the localised texts: the one ResStringMap is built on first use and
// kept until the process ends. Thread-safe; called from the task thread (consent) and the main
// thread (the video window's end-call prompt).

#include <string>
#include <string_view>

#include "host/ResStrings.h"

namespace rivez {

class ResStringCache {
 public:
  ResStringCache() = delete;

  /// A copy of the set for a locale code (see ResStringMap::getStrings for the fallback rule).
  static ResStrings getStringsForLocale(const std::wstring& locale);

  /// One text as UTF-8, by key name ("promptEndCall", "yes", ...) and locale code: the plain
  /// lookup handed to layers below the host. False (out untouched) for an unknown key.
  static bool getText(std::string_view key, const std::wstring& locale, std::string& out);
};

}  // namespace rivez
