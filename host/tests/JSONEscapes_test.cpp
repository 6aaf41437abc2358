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

}  // namespace
}  // namespace rivez
