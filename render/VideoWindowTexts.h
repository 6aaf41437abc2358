#pragma once
// Where the external video window gets the user's locale and its localized texts. The window
// lives below the host, which owns the string tables, so the host installs a provider once at
// start (before the first window opens); until then, or for any function left empty, a neutral
// English default answers: locale from LC_ALL, LC_MESSAGES or LANG, right to left for the
// languages written that way, and the English texts.

#include <functional>
#include <string>

/// The texts of the close confirmation, as wide strings (UTF-32 code units).
struct VideoWindowTexts {
  std::wstring promptEndCall;  // "End current call?"
  std::wstring yes;            // "Yes"
  std::wstring no;             // "No"
};

struct VideoWindowTextProvider {
  /// The user's locale with "-" between its parts ("en-US").
  std::function<std::wstring()> getLocaleCode;
  /// Whether the current locale's language is written right to left.
  std::function<bool()> isCurrentLocaleRightToLeft;
  /// The texts of a locale as getLocaleCode returns it; never fails.
  std::function<VideoWindowTexts(const std::wstring& locale)> getStringsForLocale;
};

/// Installs the provider; empty members keep the default. Call once, before windows open.
void SetVideoWindowTextProvider(VideoWindowTextProvider provider);
/// The provider in force, every member set.
VideoWindowTextProvider GetVideoWindowTextProvider();

/// The defaults, exposed for tests.
std::wstring DefaultVideoWindowLocaleCode();
bool DefaultVideoWindowLocaleIsRightToLeft();
VideoWindowTexts EnglishVideoWindowTexts();

/// UTF-32 code units to UTF-8; code units that are no scalar value become U+FFFD.
std::string WideToUtf8(const std::wstring& text);
