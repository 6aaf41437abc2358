#pragma once
// The user's locale as a code of the form "pt-BR", and whether its language is written right to
// left. Read from LC_ALL, LC_MESSAGES and LANG (the first that is set and not empty) on every
// call, so a changed locale applies to the next dialog without a restart. Stateless.

#include <string>

namespace rivez {

class LocaleUtil {
 public:
  LocaleUtil() = delete;

  /// The current locale code; "en" for the C or POSIX locale or when nothing is set.
  static std::wstring GetLocaleCode();
  /// True when the current locale's language is Arabic, Hebrew, Persian, Urdu or Yiddish.
  static bool isCurrentLocaleRightToLeft();

  /// A POSIX locale name ("pt_BR.UTF-8@euro") as a code ("pt-BR"): the codeset and modifier
  /// are dropped and "_" becomes "-". "C", "POSIX" and the empty name give "en".
  static std::wstring codeFromPosixName(const std::string& name);
  /// Whether the language of a code (the part before the first "-") is written right to left.
  static bool isRightToLeft(const std::wstring& code);
};

}  // namespace rivez
