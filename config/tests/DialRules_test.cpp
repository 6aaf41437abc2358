#include "config/DialRules.h"

#include <gtest/gtest.h>

#include "callcontrol/tests/fakes/LogCapture.h"

namespace {

using namespace nuv::ecc;

const char kTwoRules[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<DialRules>\n"
    "  <DialRule BeginsWith=\"9\" NumDigits=\"0\" DigitsToRemove=\"1\" PrefixWith=\"\"/>\n"
    "  <DialRule NumDigits=\"3\" DigitsToRemove=\"0\" PrefixWith=\"55\"/>\n"
    "</DialRules>\n";

TEST(DialRules, FirstMatchingRuleWins) {
  LogCapture log;
  DialRules rules(kTwoRules);
  ASSERT_TRUE(rules.areRulesValid());
  EXPECT_EQ(0, rules.getErrorCode());
  EXPECT_EQ("12", rules.applyRulesTo("912"));
  EXPECT_EQ("55123", rules.applyRulesTo("123"));
  EXPECT_EQ("45", rules.applyRulesTo("45"));
  EXPECT_TRUE(log.contains("Transformed Number from [912] to [12]", NUVLogLevel_Debug));
  EXPECT_FALSE(log.contains("Transformed Number from [45]"));
  log.clear();
  EXPECT_EQ("", rules.applyRulesTo(""));
  EXPECT_TRUE(log.records().empty());
  EXPECT_EQ("{{BeginsWith=9, NumChars=0, DigitsToRemove=1, PrefixWith=}, "
            "{BeginsWith=, NumChars=3, DigitsToRemove=0, PrefixWith=55}}",
            rules.toString());
}

TEST(DialRules, ParsingTable) {
  const struct {
    const char* name;
    const char* xml;
    bool valid;
    int code;
    size_t rules;
  } cases[] = {
      {"two rules", kTwoRules, true, 0, 2},
      {"empty", "", false, 1, 0},
      {"blanks", " \t\r\n", false, 1, 0},
      {"not XML", "<DialRules>", false, 2, 0},
      {"other root", "<DialRule NumDigits='1' DigitsToRemove='1' PrefixWith=''/>", false, 2, 0},
      {"no rules", "<DialRules/>", true, 0, 0},
      {"no rules, comments only", "<DialRules><!-- none --></DialRules>", true, 0, 0},
      {"rule without PrefixWith",
       "<DialRules><DialRule NumDigits='0' DigitsToRemove='1'/>"
       "<DialRule NumDigits='0' DigitsToRemove='1' PrefixWith='0'/></DialRules>",
       true, 0, 1},
      {"other element", "<DialRules><Comment/><DialRule NumDigits='a' DigitsToRemove='' PrefixWith=' 1 '/></DialRules>",
       true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialRules rules(c.xml);
    EXPECT_EQ(c.valid, rules.areRulesValid());
    EXPECT_EQ(c.code, rules.getErrorCode());
    EXPECT_EQ(c.rules, rules.getRules().size());
  }
}

TEST(DialRules, AttributesAreReadAsTheyStand) {
  DialRules rules("<DialRules><DialRule NumDigits='x7' DigitsToRemove=' 2abc' PrefixWith=' 1 '/></DialRules>");
  ASSERT_EQ(1u, rules.getRules().size());
  const DialRule& rule = rules.getRules()[0];
  EXPECT_EQ("", rule.getBeginsWith());
  EXPECT_EQ(0, rule.getNumDigits());
  EXPECT_EQ(2, rule.getDigitsToRemove());
  EXPECT_EQ(" 1 ", rule.getPrefixWith());
}

TEST(DialRules, IgnoredElementsAreLoggedWithTheirText) {
  LogCapture log;
  DialRules rules("<DialRules><DialRule NumDigits='0' DigitsToRemove='1'/><Other a='1'/></DialRules>");
  EXPECT_TRUE(rules.areRulesValid());
  EXPECT_TRUE(log.contains("Ignoring unsupported DialRule \"<DialRule NumDigits=\"0\" DigitsToRemove=\"1\"/>\". "
                           "A DialRule must contain all the attributes \"NumDigits\", \"DigitsToRemove\" and \"PrefixWith\".",
                           NUVLogLevel_Warning));
  EXPECT_TRUE(log.contains("Ignoring unrecognised element \"<Other a=\"1\"/>\".", NUVLogLevel_Warning));
}

TEST(DialRules, FailureLogLines) {
  const struct {
    const char* xml;
    const char* line;
    int level;
  } cases[] = {
      {"", "Received empty dialRulesXMLString string. No dial rules list generated.", NUVLogLevel_Error},
      {"  ", "XML string received from server only contained whitespace. No dial rules list generated.", NUVLogLevel_Error},
      {" <x ", "xmlParseDoc() failed for string : \"<x\"", NUVLogLevel_Warning},
      {"<x/>", "Missing <DialRules> element in XML.", NUVLogLevel_Error},
      {"<DialRules/>", "Missing <DialRule> element in XML. There are no dial rules contained in the <DialRules> element.", NUVLogLevel_Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    LogCapture log;
    DialRules rules(c.xml);
    EXPECT_TRUE(log.contains(c.line, c.level));
  }
}

TEST(DialRules, ReparseReplacesTheRules) {
  DialRules rules(kTwoRules);
  EXPECT_FALSE(rules.setRulesFromString("<x/>"));
  EXPECT_TRUE(rules.getRules().empty());
  EXPECT_EQ(2, rules.getErrorCode());
  EXPECT_TRUE(rules.setRulesFromString(kTwoRules));
  EXPECT_EQ(0, rules.getErrorCode());
  EXPECT_EQ(2u, rules.getRules().size());
}

TEST(DialRules, GenerateAppendsAndCodePointerMayBeNull) {
  std::vector<DialRule> rules{DialRule("1", 0, 0, "")};
  EXPECT_TRUE(DialRules::generateDialRulesFromXML(kTwoRules, rules, nullptr));
  EXPECT_EQ(3u, rules.size());
  EXPECT_FALSE(DialRules::generateDialRulesFromXML("", rules, nullptr));
  int code = 0;
  DialRules::setErrorCode(nullptr, 5);
  DialRules::setErrorCode(&code, 5);
  EXPECT_EQ(5, code);
}

}  // namespace
