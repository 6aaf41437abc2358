/*
 * Turns the POSIX locale variables into a hyphenated code and tests its language against a fixed
 * list. The two functions about the current locale only feed the environment's value into the two
 * that work on a given text.
 */
#include "host/LocaleUtil.h"

#include <cstdlib>

#include "host/StringUtil.h"

namespace rivez {

namespace {

std::string currentPosixName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return std::string();
}

}  // namespace

std::wstring LocaleUtil::codeFromPosixName(const std::string& name) {
  // With neither "." nor "@" in the name, find_first_of gives npos and substr keeps it whole.
  std::string code = name.substr(0, name.find_first_of(".@"));
  if (code.empty() || code == "C" || code == "POSIX") return L"en";
  for (char& c : code) {
    if (c == '_') c = '-';
  }
  std::wstring wide = StringUtil::utf8ToWcs(code);
  // An empty conversion result falls back to English too, so the code returned is never empty.
  return wide.empty() ? L"en" : wide;
}

bool LocaleUtil::isRightToLeft(const std::wstring& code) {
  // "ar-EG" is compared as "ar"; a code without "-" is compared whole.
  const std::wstring language = code.substr(0, code.find(L'-'));
  for (const wchar_t* rtl : {L"ar", L"he", L"fa", L"ur", L"yi"}) {
    if (language == rtl) return true;
  }
  return false;
}

std::wstring LocaleUtil::GetLocaleCode() { return codeFromPosixName(currentPosixName()); }

bool LocaleUtil::isCurrentLocaleRightToLeft() { return isRightToLeft(GetLocaleCode()); }

}  // namespace rivez
