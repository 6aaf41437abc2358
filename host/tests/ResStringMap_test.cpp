/*
 * Pins the localized consent texts: which sets the map holds, how a locale code is resolved to one
 * of them, and what the cache returns for a key and a locale. The first tests read the map's
 * tables directly, the later ones go through getStrings, and the cache tests use static calls.
 * Resolution tries the code as given, then its language part through the fallback map, then
 * English.
 */
#include "host/ResStringMap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/ResStringCache.h"
#include "host/StringUtil.h"

namespace rivez {
namespace {

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t count(const std::wstring& text, const std::wstring& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ResStringMapTest, HoldsThirtyTwoCompleteSets) {
  const ResStringMap map;
  const std::vector<std::wstring> codes = {
      L"ar-SA", L"bg-BG", L"ca-ES", L"cs-CZ", L"da-DK", L"de-DE", L"el-GR", L"en",
      L"es-ES", L"fi-FI", L"fr-FR", L"he-IL", L"hr-HR", L"hu-HU", L"it-IT", L"ja-JP",
      L"ko-KR", L"nb-NO", L"nl-NL", L"pl-PL", L"pt-BR", L"pt-PT", L"ro-RO", L"ru-RU",
      L"sk-SK", L"sl-SI", L"sr-CS", L"sv-SE", L"th-TH", L"tr-TR", L"zh-CN", L"zh-TW"};
  // Equal sizes, together with the check below that each listed code is present, prove that the
  // map holds these 32 codes and no others.
  ASSERT_EQ(map.stringMap().size(), codes.size());
  const ResStrings english = map.stringMap().at(L"en");
  for (const std::wstring& code : codes) {
    SCOPED_TRACE(StringUtil::wcsToUtf8(code));
    ASSERT_EQ(map.stringMap().count(code), 1u);
    const ResStrings& s = map.stringMap().at(code);
    for (const char* key : ResStrings::keys()) {
      SCOPED_TRACE(key);
      // find gives a null pointer for an unknown key, so this must be an ASSERT: the next line
      // dereferences the result.
      ASSERT_NE(s.find(key), nullptr);
      EXPECT_FALSE(s.find(key)->empty());
    }
    // The host name goes in at one place only. A translation that lost or repeated the placeholder
    // fails here, and the generic text must not have one at all.
    EXPECT_EQ(count(s.message, L"{domain}"), 1u);
    EXPECT_EQ(count(s.genericMessage, L"{domain}"), 0u);
    EXPECT_EQ(count(s.title, L"Kestrava Sprocall"), 1u);
    // Greek is the one set whose title has a word besides the product name, so the check above
    // only asks that the name occurs once.
    if (code == L"el-GR") {
      EXPECT_EQ(s.title, L"Εφαρμογή Kestrava Sprocall");
    } else {
      EXPECT_EQ(s.title, L"Kestrava Sprocall");
    }
    if (code != L"en") {
      // A real translation, not the English text copied over.
      EXPECT_NE(s.message, english.message);
      EXPECT_NE(s.additionalInfo, english.additionalInfo);
      EXPECT_NE(s.promptEndCall, english.promptEndCall);
    }
  }
}

TEST(ResStringMapTest, EnglishSetHasTheProductTexts) {
  // The set is copied into a local because the map is a temporary that is gone after this
  // statement.
  const ResStrings s = ResStringMap().getStrings(L"en");
  EXPECT_EQ(s.title, L"Kestrava Sprocall");
  EXPECT_EQ(s.message,
            L"Allow the page at {domain} to control your desk phone or to access your microphone "
            L"and camera?");
  EXPECT_EQ(s.genericMessage,
            L"Allow this page to control your desk phone or to access your microphone and camera?");
  EXPECT_EQ(s.additionalInfo, L"Clicking Deny may limit application behavior during this session.");
  EXPECT_EQ(s.deny, L"Deny");
  EXPECT_EQ(s.allow, L"Allow");
  EXPECT_EQ(s.alwaysAllow, L"Always Allow");
  EXPECT_EQ(s.promptEndCall, L"End current call?");
  EXPECT_EQ(s.yes, L"Yes");
  EXPECT_EQ(s.no, L"No");
}

// The 32 sets give 29 languages: "en" has no region and needs no entry, and pt and zh each have
// two sets but one default.
TEST(ResStringMapTest, FallbackMapHasTwentyNineLanguages) {
  const ResStringMap map;
  EXPECT_EQ(map.fallbackMap().size(), 29u);
  for (const auto& [language, locale] : map.fallbackMap()) {
    EXPECT_EQ(map.stringMap().count(locale), 1u) << StringUtil::wcsToUtf8(locale);
    // rfind with position 0 is a prefix test: "fr" must lead to a code that starts with "fr-".
    EXPECT_EQ(locale.rfind(language + L"-", 0), 0u);
  }
}

// Matching is case-sensitive and the language is what stands before the first hyphen. "fr-fr" is
// no known code, but its language "fr" leads to fr-FR; "FR-fr" fails both steps and ends at
// English. "zh-Hant-TW" is reduced to "zh" and so gets zh-CN, not zh-TW.
TEST(ResStringMapTest, LocaleCodeChoosesTheSet) {
  struct Row {
    const wchar_t* asked;
    const wchar_t* chosen;
  };
  const Row rows[] = {
      {L"fr-FR", L"fr-FR"},     {L"fr-CA", L"fr-FR"},     {L"fr", L"fr-FR"},
      {L"en", L"en"},           {L"en-US", L"en"},        {L"en-GB", L"en"},
      {L"pt-BR", L"pt-BR"},     {L"pt-PT", L"pt-PT"},     {L"pt-AO", L"pt-PT"},
      {L"pt", L"pt-PT"},        {L"zh-TW", L"zh-TW"},     {L"zh-Hant-TW", L"zh-CN"},
      {L"zh-Hans-CN", L"zh-CN"}, {L"zh-HK", L"zh-CN"},    {L"he-IL", L"he-IL"},
      {L"ar-EG", L"ar-SA"},     {L"sr-RS", L"sr-CS"},     {L"xx-YY", L"en"},
      {L"eo", L"en"},           {L"", L"en"},             {L"FR-fr", L"en"},
      {L"fr-fr", L"fr-FR"},     {L"De-DE", L"en"},        {L"-FR", L"en"},
  };
  const ResStringMap map;
  for (const Row& r : rows) {
    SCOPED_TRACE(StringUtil::wcsToUtf8(r.asked));
    // The message stands for the whole set; the first test makes sure that no other set shares the
    // English one, so a wrong fall back to English shows.
    EXPECT_EQ(map.getStrings(r.asked).message, map.stringMap().at(r.chosen).message);
  }
}

TEST(ResStringMapTest, DumpListsEveryEntry) {
  const std::wstring dump = ResStringMap().dump();
  EXPECT_EQ(dump.rfind(L"number of entries in resourceMap=32\n", 0), 0u);
  EXPECT_EQ(count(dump, L"key:"), 32u);
  EXPECT_EQ(count(dump, L"   promptEndCall=["), 32u);
  EXPECT_NE(dump.find(L"key:ar-SA\n   title=[Kestrava Sprocall]\n"), std::wstring::npos);
  // The dump names the sets but does not print all of their fields: the text for "yes" is left
  // out.
  EXPECT_EQ(dump.find(L"yes=["), std::wstring::npos);
}

TEST(ResStringMapTest, DefaultSetIsEmptyAndCopiesAreWhole) {
  const ResStrings empty;
  for (const char* key : ResStrings::keys()) EXPECT_TRUE(empty.find(key)->empty()) << key;
  // Keys are case-sensitive. An unknown key gives null, while a known key of an empty set gives a
  // pointer to an empty string.
  EXPECT_EQ(empty.find("Title"), nullptr);
  EXPECT_EQ(empty.find(""), nullptr);
  ResStrings copy;
  // The source map is gone after this line, so the checks below also show that find looks into the
  // copy's own texts.
  copy = ResStringMap().getStrings(L"de-DE");
  EXPECT_EQ(copy.no, L"Nein");
  EXPECT_EQ(*copy.find("alwaysAllow"), L"Immer zulassen");
}

TEST(ResStringCacheTest, GivesTextsByKeyAsUtf8) {
  struct Row {
    const char* key;
    const wchar_t* locale;
    const char* text;
  };
  const Row rows[] = {
      {"promptEndCall", L"en-US", "End current call?"},
      {"yes", L"de-AT", "Ja"},
      {"no", L"pt-BR", "Não"},
      {"no", L"ja-JP", "いいえ"},
      {"yes", L"he-IL", "כן"},
      {"promptEndCall", L"", "End current call?"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    std::string text = "untouched";
    ASSERT_TRUE(ResStringCache::getText(r.key, r.locale, text));
    EXPECT_EQ(text, r.text);
  }
  std::string text = "untouched";
  // An unknown key is reported by the return value alone; the output string keeps what it held.
  EXPECT_FALSE(ResStringCache::getText("endCall", L"en", text));
  EXPECT_EQ(text, "untouched");
}

TEST(ResStringCacheTest, ConcurrentFirstUseBuildsOneMap) {
  std::vector<std::thread> threads;
  std::vector<std::wstring> seen(8);
  for (size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own slot, and the vector keeps its size while they run, so no
    // lock is needed.
    threads.emplace_back([&seen, i] { seen[i] = ResStringCache::getStringsForLocale(L"sv-SE").deny; });
  }
  // All threads must be joined before the slots are read, since join is what makes their writes
  // visible here.
  for (auto& t : threads) t.join();
  for (const auto& deny : seen) EXPECT_EQ(deny, L"Neka");
}

}  // namespace
}  // namespace rivez
