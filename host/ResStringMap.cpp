/*
 * Chooses a text set for a locale code using two maps prepared in the constructor: sets by code,
 * and main locales by bare language. getStrings goes from the most specific match to the most
 * general and hands out a copy.
 */
#include "host/ResStringMap.h"

namespace rivez {

ResStringMap::ResStringMap() {
  initMap();
  initFallbackMap();
}

void ResStringMap::initFallbackMap() {
  // A language without a bare set goes to its main locale; "pt-BR" and "zh-TW" are reached only
  // by their exact codes.
  static const wchar_t* const rows[][2] = {
      {L"ar", L"ar-SA"}, {L"bg", L"bg-BG"}, {L"ca", L"ca-ES"}, {L"cs", L"cs-CZ"},
      {L"da", L"da-DK"}, {L"de", L"de-DE"}, {L"el", L"el-GR"}, {L"es", L"es-ES"},
      {L"fi", L"fi-FI"}, {L"fr", L"fr-FR"}, {L"he", L"he-IL"}, {L"hr", L"hr-HR"},
      {L"hu", L"hu-HU"}, {L"it", L"it-IT"}, {L"ja", L"ja-JP"}, {L"ko", L"ko-KR"},
      {L"nb", L"nb-NO"}, {L"nl", L"nl-NL"}, {L"pl", L"pl-PL"}, {L"pt", L"pt-PT"},
      {L"ro", L"ro-RO"}, {L"ru", L"ru-RU"}, {L"sk", L"sk-SK"}, {L"sl", L"sl-SI"},
      {L"sr", L"sr-CS"}, {L"sv", L"sv-SE"}, {L"th", L"th-TH"}, {L"tr", L"tr-TR"},
      {L"zh", L"zh-CN"}};
  // emplace keeps an existing entry, so if a language were listed twice its first row would win.
  for (const auto& row : rows) fallbackMap_.emplace(row[0], row[1]);
}

ResStrings ResStringMap::getStrings(const std::wstring& locale) const {
  // English is looked up first to have the last resort ready; without an "en" set the last resort
  // is ten empty texts.
  const auto english = stringMap_.find(L"en");
  ResStrings answer = english != stringMap_.end() ? english->second : ResStrings();

  if (auto exact = stringMap_.find(locale); exact != stringMap_.end()) return exact->second;

  // A code without "-" is its own language, because find gives npos and substr keeps it all.
  const std::wstring language = locale.substr(0, locale.find(L'-'));
  if (auto bare = stringMap_.find(language); bare != stringMap_.end()) return bare->second;

  // If "fr-CA" has no set and "fr" has none either, the row for "fr" leads to "fr-FR".
  if (auto fallback = fallbackMap_.find(language); fallback != fallbackMap_.end()) {
    // The fallback locale is looked up like any other code, so a row naming a locale without a set
    // ends in English.
    if (auto set = stringMap_.find(fallback->second); set != stringMap_.end()) return set->second;
  }
  return answer;
}

std::wstring ResStringMap::dump() const {
  std::wstring out = L"number of entries in resourceMap=" + std::to_wstring(stringMap_.size()) + L"\n";
  // The map iterates in key order, so dumps of the same table list the locales alike.
  for (const auto& [key, s] : stringMap_) {
    out += L"key:" + key + L"\n";
    out += L"   title=[" + s.title + L"]\n";
    out += L"   message=[" + s.message + L"]\n";
    out += L"   genericMessage=[" + s.genericMessage + L"]\n";
    out += L"   additionalInfo=[" + s.additionalInfo + L"]\n";
    out += L"   deny=[" + s.deny + L"]\n";
    out += L"   allow=[" + s.allow + L"]\n";
    out += L"   alwaysAllow=[" + s.alwaysAllow + L"]\n";
    out += L"   promptEndCall=[" + s.promptEndCall + L"]\n";
  }
  return out;
}

}  // namespace rivez
