#include "config/DialRule.h"

#include <gtest/gtest.h>

namespace {

using nuv::ecc::DialRule;

TEST(DialRule, MatchAndRewrite) {
  const struct {
    DialRule rule;
    const char* number;
    bool matches;
    const char* rewritten;
  } cases[] = {
      {DialRule("9", 0, 1, ""), "912", true, "12"},
      {DialRule("9", 0, 1, ""), "812", false, "12"},
      {DialRule("", 3, 0, "55"), "123", true, "55123"},
      {DialRule("", 3, 0, "55"), "45", false, "5545"},
      {DialRule("", 0, 0, "+"), "", false, "+"},          // an empty number matches nothing
      {DialRule("1234", 0, 0, ""), "12", false, "12"},     // prefix longer than the number
      {DialRule("0", 0, 10, "+49"), "0301", true, "+49"},  // removes more than there is
      {DialRule("0", 0, 4, "+49"), "0301", true, "+49"},
      {DialRule("0", 0, -1, "x"), "0301", true, "x"},      // a negative count removes all
      {DialRule("0", -5, 1, "+4930"), "0301", true, "+4930301"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule.toString() + " on " + c.number);
    EXPECT_EQ(c.matches, c.rule.checkIfRuleMatchesNumber(c.number));
    EXPECT_EQ(c.rewritten, c.rule.transformNumber(c.number));
  }
}

TEST(DialRule, Text) {
  EXPECT_EQ("BeginsWith=9, NumChars=0, DigitsToRemove=1, PrefixWith=",
            DialRule("9", 0, 1, "").toString());
}

}  // namespace
