#include "host/JSONEscapes.h"

#include <gtest/gtest.h>

#include <string>

namespace rivez {
namespace {

TEST(JSONEscapesTest, OnlyLoneSurrogateEscapesAreReplaced) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"no escapes", R"({"a":"b"})", R"({"a":"b"})"},
      {"pair", R"("\uD83D\uDE00")", R"("\uD83D\uDE00")"},
      {"pair in lower case", R"("\ud83d\ude00")", R"("\ud83d\ude00")"},
      {"lone high", R"("a\uD800b")", R"("a\uFFFDb")"},
      {"lone high at the end", R"("\uDBFF")", R"("\uFFFD")"},
      {"lone low", R"("\uDC00")", R"("\uFFFD")"},
      {"reversed pair", R"("\uDE00\uD83D")", R"("\uFFFD\uFFFD")"},
      {"high then other escape", R"("\uD83D\u0041")", R"("\uFFFD\u0041")"},
      {"two highs then a low", R"("\uD83D\uD83D\uDE00")", R"("\uFFFD\uD83D\uDE00")"},
      {"ordinary escapes", R"("\u00e9\n\"\\")", R"("\u00e9\n\"\\")"},
      {"escaped backslash before u", R"("\\uD800")", R"("\\uD800")"},
      {"escaped quote before u", R"("\"\uD800")", R"("\"\uFFFD")"},
      {"not four hex digits", R"("\uD8")", R"("\uD8")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JSONEscapes::replaceLoneSurrogates(c.in), c.out);
  }
}

TEST(JSONEscapesTest, EachIllFormedUtf8PartBecomesOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"valid text is unchanged", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"stray byte", "a\xFF" "b", "a" + r + "b"},
      {"lone continuation bytes", "\x80\xBF", r + r},
      {"two-byte sequence cut short", "\xC3" "b", r + "b"},
      {"three-byte sequence cut short", "\xE4\xB8" "b", r + "b"},
      {"four-byte sequence cut short at the end", "a\xF0\x9F\x98", "a" + r},
      {"overlong form", "\xC0\xAF", r + r},
      {"overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"surrogates encoded one by one are left for the writer", "\xED\xA0\xBD\xED\xB8\x80",
       "\xED\xA0\xBD\xED\xB8\x80"},
      {"surrogate cut short", "\xED\xA0", r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"cut short, then a valid character", "\xE4\xC3\xA9", r + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JSONEscapes::replaceInvalidUtf8(c.in), c.out);
  }
}

}  // namespace
}  // namespace rivez
