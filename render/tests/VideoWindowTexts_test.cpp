/*
 * Checks how the video window finds its locale, where its texts come from and how they are turned
 * into UTF-8. The locale is read from environment variables; the texts come from a provider whose
 * functions the host may replace one by one. Environment and provider belong to the whole process,
 * so the tests put both back when they are done.
 */
#include "render/VideoWindowTexts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct EnvironmentGuard {
  EnvironmentGuard() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = getenv(name);
      // The value is copied before unsetenv, since getenv's pointer need not stay valid. nullopt
      // marks a variable that was not set, so the destructor unsets it again instead of leaving it
      // empty.
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
      unsetenv(name);
    }
  }
  ~EnvironmentGuard() {
    for (auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(VideoWindowTexts, DefaultLocaleFromTheEnvironment) {
  const struct {
    const char* lcAll;
    const char* lang;
    const wchar_t* code;
    bool rtl;
  } cases[] = {{nullptr, "en_US.UTF-8", L"en-US", false},
               {nullptr, "ar_EG.UTF-8", L"ar-EG", true},
               {nullptr, "ar", L"ar", true},
               {"he_IL.UTF-8", "en_US.UTF-8", L"he-IL", true},
               {nullptr, "de_DE@euro", L"de-DE", false},
               {nullptr, "C", L"en", false},
               {nullptr, nullptr, L"en", false}};
  // The underscore becomes a hyphen, and what follows "." or "@" is dropped: de_DE@euro gives
  // de-DE. LC_ALL wins over LANG in the he_IL row, while "C" and no value at all give en.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    // One guard per row, so the LC_ALL of the he_IL row is gone before the next row runs.
    EnvironmentGuard guard;
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    if (c.lang) setenv("LANG", c.lang, 1);
    EXPECT_EQ(DefaultVideoWindowLocaleCode(), c.code);
    EXPECT_EQ(DefaultVideoWindowLocaleIsRightToLeft(), c.rtl);
  }
}

TEST(VideoWindowTexts, ProviderFallsBackToEnglishAndKeepsWhatTheHostSets) {
  SetVideoWindowTextProvider({});
  VideoWindowTextProvider provider = GetVideoWindowTextProvider();
  const VideoWindowTexts english = provider.getStringsForLocale(L"xx");
  EXPECT_EQ(english.promptEndCall, L"End current call?");
  EXPECT_EQ(english.yes, L"Yes");
  EXPECT_EQ(english.no, L"No");

  VideoWindowTextProvider host;
  host.getLocaleCode = [] { return std::wstring(L"fr-FR"); };
  host.getStringsForLocale = [](const std::wstring&) {
    return VideoWindowTexts{L"Terminer l'appel ?", L"Oui", L"Non"};
  };
  SetVideoWindowTextProvider(host);
  provider = GetVideoWindowTextProvider();
  EXPECT_EQ(provider.getLocaleCode(), L"fr-FR");
  EXPECT_EQ(provider.getStringsForLocale(L"fr-FR").yes, L"Oui");
  // The host left this function empty; the default must fill the gap, or calling it would throw.
  EXPECT_TRUE(static_cast<bool>(provider.isCurrentLocaleRightToLeft));  // default kept
  SetVideoWindowTextProvider({});
}

TEST(VideoWindowTexts, WideToUtf8) {
  EXPECT_EQ(WideToUtf8(L"Yes"), "Yes");
  EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xc3\xa9");
  EXPECT_EQ(WideToUtf8(L"\u0646\u0639\u0645"), "\xd9\x86\xd8\xb9\xd9\x85");
  // One wide character above 0xFFFF needs a 32-bit wchar_t; it becomes four UTF-8 bytes. The
  // surrogate 0xD800 and 0x110000, just past the last code point, both become U+FFFD, the bytes EF
  // BF BD.
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xf0\x9f\x98\x80");
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xef\xbf\xbd");
}

}  // namespace
