/*
 * Supplies the wording, locale code and text direction for the window's end-call question, plus
 * the UTF-8 conversion the window needs to show it. A program may install its own provider;
 * GetVideoWindowTextProvider copies it under the mutex and fills each empty function with a
 * default, which reads the locale from the environment and answers in English. Callers therefore
 * get a provider whose three functions can be called without a test, and they call them with the
 * mutex released.
 */
#include "render/VideoWindowTexts.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex providerMutex;
// Callers must hold providerMutex while they use the returned reference.
VideoWindowTextProvider& installed() {
  static VideoWindowTextProvider provider;
  return provider;
}

// The first variable that is set and not empty wins, so LC_ALL overrides LANG.
std::string localeFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

}  // namespace

std::wstring DefaultVideoWindowLocaleCode() {
  std::string raw = localeFromEnvironment();
  // "ar_EG.UTF-8@variant" -> "ar-EG"; the C and POSIX locales are English.
  raw = raw.substr(0, raw.find_first_of(".@"));
  if (raw.empty() || raw == "C" || raw == "POSIX") return L"en";
  std::wstring code;
  for (char c : raw) code.push_back(c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return code;
}

bool DefaultVideoWindowLocaleIsRightToLeft() {
  const std::wstring code = DefaultVideoWindowLocaleCode();
  // Without a dash, find gives npos and the whole code is the language: "ar-EG" and "ar" both
  // yield "ar".
  const std::wstring language = code.substr(0, code.find(L'-'));
  static const wchar_t* const kRightToLeft[] = {L"ar", L"he", L"iw", L"fa", L"ur", L"yi",
                                               L"ps", L"sd", L"ug", L"dv", L"ckb"};
  for (const wchar_t* rtl : kRightToLeft)
    if (language == rtl) return true;
  return false;
}

VideoWindowTexts EnglishVideoWindowTexts() { return {L"End current call?", L"Yes", L"No"}; }

void SetVideoWindowTextProvider(VideoWindowTextProvider provider) {
  std::lock_guard<std::mutex> lock(providerMutex);
  installed() = std::move(provider);
}

VideoWindowTextProvider GetVideoWindowTextProvider() {
  VideoWindowTextProvider provider;
  {
    std::lock_guard<std::mutex> lock(providerMutex);
    provider = installed();
  }
  if (!provider.getLocaleCode) provider.getLocaleCode = DefaultVideoWindowLocaleCode;
  if (!provider.isCurrentLocaleRightToLeft)
    provider.isCurrentLocaleRightToLeft = DefaultVideoWindowLocaleIsRightToLeft;
  if (!provider.getStringsForLocale)
    provider.getStringsForLocale = [](const std::wstring&) { return EnglishVideoWindowTexts(); };
  return provider;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t unit : text) {
    uint32_t c = static_cast<uint32_t>(unit);
    // Surrogates and values past the Unicode range become U+FFFD, so the output stays valid UTF-8.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
