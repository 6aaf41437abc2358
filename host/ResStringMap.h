#pragma once
// Every locale's consent and end-call texts, compiled in, and the rule that picks a set for a
// locale code: the exact code, then its language when stored bare ("en"), then the language's
// fallback locale, then English. Built once by the constructor and never changed, so lookups
// need no lock of their own.

#include <map>
#include <string>

#include "host/ResStrings.h"

namespace rivez {

class ResStringMap {
 public:
  ResStringMap();
  virtual ~ResStringMap() = default;

  /// The set for a locale code such as "fr-FR" or "pt-BR" (case-sensitive); English when no
  /// set or fallback matches, including for the empty code.
  ResStrings getStrings(const std::wstring& locale) const;

  /// The string map as text, for diagnostics.
  std::wstring dump() const;

  const std::map<std::wstring, ResStrings>& stringMap() const { return stringMap_; }
  const std::map<std::wstring, std::wstring>& fallbackMap() const { return fallbackMap_; }

 private:
  void initMap();
  void initFallbackMap();

  std::map<std::wstring, ResStrings> stringMap_;
  std::map<std::wstring, std::wstring> fallbackMap_;
};

}  // namespace rivez
