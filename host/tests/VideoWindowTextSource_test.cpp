// The video window asks the host's locale and texts once the host has installed its source.
#include "host/VideoWindowTextSource.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/ResStringCache.h"
#include "render/VideoWindowTexts.h"

namespace {

TEST(VideoWindowTextSource, TheWindowGetsTheHostsLocaleFlagAndTexts) {
  rivez::installVideoWindowTextSource();
  const VideoWindowTextProvider provider = GetVideoWindowTextProvider();
  for (const wchar_t* locale : {L"de", L"ar", L"pt-BR", L"xx-YY"}) {
    const rivez::ResStrings host = rivez::ResStringCache::getStringsForLocale(locale);
    const VideoWindowTexts window = provider.getStringsForLocale(locale);
    EXPECT_EQ(host.promptEndCall, window.promptEndCall) << WideToUtf8(locale);
    EXPECT_EQ(host.yes, window.yes) << WideToUtf8(locale);
    EXPECT_EQ(host.no, window.no) << WideToUtf8(locale);
    EXPECT_FALSE(window.promptEndCall.empty()) << WideToUtf8(locale);
  }
  // A German prompt is not the English one: the host's tables, not the window's default, answer.
  EXPECT_NE(EnglishVideoWindowTexts().promptEndCall, provider.getStringsForLocale(L"de").promptEndCall);

  const char* saved = std::getenv("LC_ALL");
  const std::string previous = saved ? saved : "";
  setenv("LC_ALL", "he_IL.UTF-8", 1);
  EXPECT_EQ(L"he-IL", provider.getLocaleCode());
  EXPECT_TRUE(provider.isCurrentLocaleRightToLeft());
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(L"fr-FR", provider.getLocaleCode());
  EXPECT_FALSE(provider.isCurrentLocaleRightToLeft());
  if (saved) setenv("LC_ALL", previous.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
