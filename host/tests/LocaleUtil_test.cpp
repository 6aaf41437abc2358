#include "host/LocaleUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/StringUtil.h"

namespace rivez {
namespace {

// Sets the three locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* all, const char* messages, const char* lang) {
    set("LC_ALL", all);
    set("LC_MESSAGES", messages);
    set("LANG", lang);
  }
  ~LocaleEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LocaleUtilTest, PosixNameBecomesCode) {
  struct Row {
    const char* name;
    const wchar_t* code;
  };
  const Row rows[] = {
      {"pt_BR.UTF-8@x", L"pt-BR"}, {"pt_BR", L"pt-BR"},       {"de_DE.UTF-8", L"de-DE"},
      {"sr_RS@latin", L"sr-RS"},   {"fr", L"fr"},             {"C", L"en"},
      {"C.UTF-8", L"en"},          {"POSIX", L"en"},          {"", L"en"},
      {".UTF-8", L"en"},           {"zh_Hant_TW", L"zh-Hant-TW"}, {"en_US.ISO-8859-1", L"en-US"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(LocaleUtil::codeFromPosixName(r.name), r.code);
  }
}

TEST(LocaleUtilTest, FirstSetVariableWins) {
  struct Row {
    const char* all;
    const char* messages;
    const char* lang;
    const wchar_t* code;
  };
  const Row rows[] = {
      {"ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", L"ja-JP"},
      {"", "de_DE.UTF-8", "fr_FR.UTF-8", L"de-DE"},
      {nullptr, nullptr, "fr_FR.UTF-8", L"fr-FR"},
      {nullptr, "", "", L"en"},
      {nullptr, nullptr, nullptr, L"en"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(StringUtil::wcsToUtf8(r.code));
    LocaleEnvironment env(r.all, r.messages, r.lang);
    EXPECT_EQ(LocaleUtil::GetLocaleCode(), r.code);
  }
}

TEST(LocaleUtilTest, RightToLeftFollowsTheLanguage) {
  struct Row {
    const char* lang;
    bool rtl;
  };
  const Row rows[] = {{"ar_SA.UTF-8", true}, {"he_IL.UTF-8", true}, {"fa_IR", true},
                      {"ur_PK", true},       {"yi_US", true},       {"en_US.UTF-8", false},
                      {"fr_FR", false},      {"C", false},          {"har_ET", false},
                      {"arn_CL", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lang);
    LocaleEnvironment env(nullptr, nullptr, r.lang);
    EXPECT_EQ(LocaleUtil::isCurrentLocaleRightToLeft(), r.rtl);
  }
}

}  // namespace
}  // namespace rivez
