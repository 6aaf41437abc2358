// Dial templates: the parser's verdicts on whole plans, the matcher's results with rewrite,
// route and tone, the show command's text, and a plan replaced while two tasks match.

#include "sipstack/gsm/dialplan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <string>
#include <thread>

#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/tests/fakes/dial_plan_neighbours.h"

namespace {

using dptest::neighbours;

// Wraps template fragments in a root element, installs them through dp_init_template and checks
// what the parser, matcher and show command make of them. The installed plan is state shared by
// all callers of the module, so the fixture resets the neighbours before a test and frees the
// templates after it. Results also depend on the KPML setting and the call-control mode, which the
// table tests therefore set for every row before installing or matching. Each install replaces the
// previous plan, which lets many rows run inside one test.
std::string plan_of(const std::string& templates) { return "<DIALTEMPLATE>" + templates + "</DIALTEMPLATE>"; }

// The length excludes the terminator, so an empty string is passed as length 0.
int install(const std::string& text) { return dp_init_template(text.c_str(), static_cast<int>(text.size())); }

class DialTemplates : public ::testing::Test {
 protected:
  void SetUp() override { dptest::reset_neighbours(); }
  void TearDown() override { FreeDialTemplates(); }
};

// One plan with its expected outcome. Rows with result -1 expect no templates and an empty stamp,
// because one error rejects the whole plan.
struct ParseCase {
  const char* name;
  std::string text;
  int result;       // of dp_init_template
  size_t count;     // templates installed
  const char* stamp;
};

// Rows run in order on the same installed plan, so a rejected row also proves that the old plan is
// cleared: "negative TIMEOUT" expects 0 templates right after a row that installed one.
TEST_F(DialTemplates, ParseVerdicts) {
  // The stamp's minimum length is counted with its braces, which are then stripped: "{ab}" has 4
  // characters and gives "ab", while "ab" and "{}" have 2 and fail. TEMPLATE must be in capitals
  // when opened, yet may be closed in any case; a lower-case opening is skipped as an unknown
  // element instead of failing the plan.
  const ParseCase cases[] = {
      {"empty root", plan_of(""), 0, 0, ""},
      {"one template", plan_of(R"(<TEMPLATE MATCH="1..." TIMEOUT="3"/>)"), 0, 1, ""},
      {"body form", plan_of(R"(<TEMPLATE MATCH="1..."></TEMPLATE>)"), 0, 1, ""},
      {"lower-case closing tag", plan_of(R"(<TEMPLATE MATCH="1..."></template>)"), 0, 1, ""},
      {"lower-case opening tag ignored", plan_of(R"(<template MATCH="1..."/><TEMPLATE MATCH="2"/>)"), 0, 1, ""},
      {"root in any case", R"(<dialTemplate><TEMPLATE MATCH="2"/></dialtemplate>)", 0, 1, ""},
      {"attribute names in any case", plan_of(R"(<TEMPLATE match="2" timeout="1" user="ip" route="fqdn"/>)"), 0, 1, ""},
      {"comment skipped", plan_of(R"(<!-- a comment --><TEMPLATE MATCH="2"/>)"), 0, 1, ""},
      {"other elements ignored", plan_of(R"(<OTHER A="b">text</OTHER><TEMPLATE MATCH="2"/>)"), 0, 1, ""},
      {"negative TIMEOUT", plan_of(R"(<TEMPLATE MATCH="1" TIMEOUT="-1"/>)"), -1, 0, ""},
      {"bad USER", plan_of(R"(<TEMPLATE MATCH="1" USER="SIP"/>)"), -1, 0, ""},
      {"bad ROUTE", plan_of(R"(<TEMPLATE MATCH="1" ROUTE="LOCAL"/>)"), -1, 0, ""},
      {"fourth TONE", plan_of(R"(<TEMPLATE MATCH="1,2,3,4" TONE="" TONE="" TONE="" TONE=""/>)"), -1, 0, ""},
      {"unknown tone name", plan_of(R"(<TEMPLATE MATCH="1" TONE="Bellcore-Nothing"/>)"), -1, 0, ""},
      {"row 22 tone is not accepted", plan_of(R"(<TEMPLATE MATCH="1" TONE="Kestrava-Precedence-Call-Waiting"/>)"), -1, 0, ""},
      {"unknown attribute", plan_of(R"(<TEMPLATE MATCH="1" COLOUR="red"/>)"), -1, 0, ""},
      {"value without equals", plan_of(R"(<TEMPLATE MATCH "1"/>)"), -1, 0, ""},
      {"attribute left without value", plan_of(R"(<TEMPLATE MATCH="1" LINE/>)"), -1, 0, ""},
      {"bad closing tag", plan_of(R"(<TEMPLATE MATCH="1"></OTHER>)"), -1, 0, ""},
      {"template outside the root", R"(<TEMPLATE MATCH="1"/>)", -1, 0, ""},
      {"unterminated text", plan_of(R"(<TEMPLATE MATCH="1)"), -1, 0, ""},
      {"stamp in braces", plan_of("<versionStamp>{ab}</versionStamp>"), 0, 0, "ab"},
      {"stamp without braces", plan_of("<versionStamp>abc</versionStamp>"), 0, 0, "abc"},
      {"stamp too short", plan_of("<versionStamp>ab</versionStamp>"), -1, 0, ""},
      {"empty braces too short", plan_of("<versionStamp>{}</versionStamp>"), -1, 0, ""},
      {"last stamp word counts", plan_of("<versionStamp>first second</versionStamp>"), 0, 0, "second"},
      {"stamp attribute refused", plan_of(R"(<versionStamp a="b">abc</versionStamp>)"), -1, 0, ""},
      {"stamp outside the root", "<versionStamp>abc</versionStamp>", -1, 0, ""},
      {"empty text", "", -1, 0, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With KPML dialling on, a failed plan would be replaced by a one-template default and the
    // expected count of 0 would not hold.
    dptest::set_kpml(0);
    EXPECT_EQ(install(c.text), c.result);
    EXPECT_EQ(dp_get_templates()->size(), c.count);
    EXPECT_STREQ(dp_get_version_stamp(), c.stamp);
  }
}

TEST_F(DialTemplates, AttributeValues) {
  ASSERT_EQ(install(plan_of(R"(<TEMPLATE MATCH="9,......." LINE="257" TIMEOUT="4" USER="Phone" REWRITE="%s"
                                ROUTE="Emergency" TONE="bellcore-inside" TONE=""/>)")),
            0);
  auto list = dp_get_templates();
  ASSERT_EQ(list->size(), 1u);
  const dial_template_rec_t& t = list->front();
  EXPECT_EQ(t.pattern, "9,.......");
  EXPECT_EQ(t.line, 1) << "only the low 8 bits of LINE count";
  EXPECT_EQ(t.timeout, 4);
  EXPECT_EQ(t.userMode, DP_USER_PHONE);
  EXPECT_EQ(t.rewrite, "%s");
  EXPECT_EQ(t.routeMode, DP_ROUTE_EMERGENCY);
  // The empty TONE counts as a tone and takes the default. The third slot was not given, so it
  // holds the default too without being counted.
  EXPECT_EQ(t.toneCount, 2);
  EXPECT_EQ(t.tones[0], 0);
  EXPECT_EQ(t.tones[1], DP_DEFAULT_TONE);
  EXPECT_EQ(t.tones[2], DP_DEFAULT_TONE);
}

// Oversized values are adjusted, not refused: the 100 dots are cut to DP_MAX_ATTRIBUTE_LENGTH, and
// the timeout, far above 2147483647, stops at the largest int. The plan still returns 0. The other
// checks pin the values of attributes left out.
TEST_F(DialTemplates, DefaultsAndLongValues) {
  std::string long_pattern(100, '.');
  ASSERT_EQ(install(plan_of(R"(<TEMPLATE MATCH=")" + long_pattern + R"(" TIMEOUT="99999999999"/>)")), 0);
  const dial_template_rec_t& t = dp_get_templates()->front();
  EXPECT_EQ(t.pattern.size(), static_cast<size_t>(DP_MAX_ATTRIBUTE_LENGTH));
  EXPECT_EQ(t.timeout, INT32_MAX) << "a huge TIMEOUT saturates instead of wrapping";
  EXPECT_EQ(t.line, 0);
  EXPECT_EQ(t.rewrite, "");
  EXPECT_EQ(t.userMode, DP_USER_UNSPECIFIED);
  EXPECT_EQ(t.toneCount, 0);
}

// The result stays -1 even when the default plan is installed, so a caller cannot conclude from a
// failure that there is nothing to match against.
TEST_F(DialTemplates, FailedPlanFallsBackToDefaultWithKpmlDialling) {
  dptest::set_kpml(1);
  EXPECT_EQ(install(plan_of(R"(<TEMPLATE MATCH="1" TIMEOUT="-1"/>)")), -1);
  auto list = dp_get_templates();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->front().pattern, ".");
  EXPECT_EQ(list->front().timeout, 0);
  EXPECT_EQ(list->front().userMode, DP_USER_PHONE);

  EXPECT_EQ(dp_init_template("", 0), -1) << "the empty plan selects the default too";
  EXPECT_EQ(dp_get_templates()->size(), 1u);

  // The call is the same as before and only the KPML setting differs. It also removes the default
  // installed above, so the list goes from one template to none.
  dptest::set_kpml(2);
  EXPECT_EQ(dp_init_template("", 0), -1);
  EXPECT_TRUE(dp_get_templates()->empty()) << "DTMF-only KPML is not KPML dialling";
}

// Calls the parser directly, without dp_init_template around it. The bad USER in the middle costs
// only its own template here, whereas dp_init_template turns such an error into -1 and an empty
// list.
TEST_F(DialTemplates, ParseReportsErrorCount) {
  EXPECT_EQ(ParseDialTemplate(nullptr), 0);
  EXPECT_EQ(ParseDialTemplate(plan_of(R"(<TEMPLATE MATCH="1"/><TEMPLATE USER="x"/><TEMPLATE MATCH="2"/>)").c_str()), 0);
  EXPECT_EQ(dp_get_templates()->size(), 2u) << "good templates around an error stay in the parsed list";
}

// One dialled string against one plan. The presets show whether the matcher wrote an output: a
// tone of -1 or a route of 0 was left alone. A timeout of 10 proves less, since the show command
// prints the same figure for a template without TIMEOUT.
struct MatchCase {
  const char* name;
  std::string templates;
  const char* dialled;
  int cc_mode;
  int kpml;
  dp_match_result_t result;
  const char* rewrite;  // null: not checked
  int timeout;          // after the match (preset 10)
  int tone;             // after the match (preset -1)
  int route;            // after the match (preset 0)
};

// Several plans appear twice with their templates swapped, because the result must come from how
// well a template fits and not from its position.
TEST_F(DialTemplates, MatchAndRewrite) {
  const char* const kNone = nullptr;
  // With "9,......." the key 9 reaches the comma and gives a tone, while in "9,..." the keys 91
  // are past it. For "*1" and 2111 the last 1 satisfies the literal, so the star holds 211. For
  // 91, "9*" already fits, but "91.." matches two literals against one and can still grow, so
  // collecting goes on. In a rewrite each dot takes the next captured key: "0..." turns 7123 into
  // 0123. "%%%7%" splits into "%%" for a percent sign, "%7" for a plain 7, and a last "%" that
  // adds nothing.
  const MatchCase cases[] = {
      {"separator gives the first tone", R"(<TEMPLATE MATCH="9,......." TONE="Bellcore-Inside"/>)", "9", 0, 0,
       DP_MATCH_GIVE_TONE, kNone, 10, 0, 0},
      {"separator without tones gives 1", R"(<TEMPLATE MATCH="9,......."/>)", "9", 0, 0, DP_MATCH_GIVE_TONE, kNone, 10,
       1, 0},
      {"second separator gives the second tone",
       R"(<TEMPLATE MATCH="9,8,..." TONE="Bellcore-Inside" TONE="Bellcore-Busy"/>)", "98", 0, 0, DP_MATCH_GIVE_TONE,
       kNone, 10, 2, 0},
      {"past the separator keeps collecting", R"(<TEMPLATE MATCH="9,..."/>)", "91", 0, 0, DP_MATCH_NONE, kNone, 10,
       -1, 0},
      {"exact beats the longer partial", R"(<TEMPLATE MATCH="123" TIMEOUT="2"/><TEMPLATE MATCH="1234"/>)", "123", 0,
       0, DP_MATCH_EXACT, "123", 2, -1, 0},
      {"exact beats the longer partial, other order", R"(<TEMPLATE MATCH="1234"/><TEMPLATE MATCH="123" TIMEOUT="2"/>)",
       "123", 0, 0, DP_MATCH_EXACT, "123", 2, -1, 0},
      {"partial with more literals keeps collecting", R"(<TEMPLATE MATCH="9*"/><TEMPLATE MATCH="91.."/>)", "91", 0,
       0, DP_MATCH_NONE, kNone, 10, -1, 0},
      {"partial with more literals, other order", R"(<TEMPLATE MATCH="91.."/><TEMPLATE MATCH="9*"/>)", "91", 0, 0,
       DP_MATCH_NONE, kNone, 10, -1, 0},
      {"star takes the repeated keys", R"(<TEMPLATE MATCH="*1" REWRITE="%1"/>)", "2111", 0, 0, DP_MATCH_WILDCARD,
       "211", 10, -1, 0},
      {"rewrite %s", R"(<TEMPLATE MATCH="..." REWRITE="8%s"/>)", "123", 0, 0, DP_MATCH_FULL_PATTERN, "8123", 10, -1,
       0},
      {"rewrite %0", R"(<TEMPLATE MATCH="..." REWRITE="%0#"/>)", "123", 0, 0, DP_MATCH_FULL_PATTERN, "123#", 10, -1,
       0},
      {"rewrite group 1", R"(<TEMPLATE MATCH="9..." REWRITE="%1"/>)", "9123", 0, 0, DP_MATCH_FULL_PATTERN, "123", 10,
       -1, 0},
      {"rewrite by dots", R"(<TEMPLATE MATCH="7..." REWRITE="0..."/>)", "7123", 0, 0, DP_MATCH_FULL_PATTERN, "0123",
       10, -1, 0},
      {"dots beyond the captured keys insert nothing", R"(<TEMPLATE MATCH="7.." REWRITE="....."/>)", "712", 0, 0,
       DP_MATCH_FULL_PATTERN, "12", 10, -1, 0},
      {"percent and a character", R"(<TEMPLATE MATCH="1." REWRITE="%%%7%"/>)", "12", 0, 0, DP_MATCH_FULL_PATTERN,
       "%7", 10, -1, 0},
      {"empty rewrite copies", R"(<TEMPLATE MATCH="5..."/>)", "5123", 0, 0, DP_MATCH_FULL_PATTERN, "5123", 10, -1, 0},
      {"timeout and route of the template", R"(<TEMPLATE MATCH="911" TIMEOUT="0" ROUTE="EMERGENCY"/>)", "911", 0,
       0, DP_MATCH_EXACT, "911", 0, -1, DP_ROUTE_EMERGENCY},
      {"escaped literal", R"(<TEMPLATE MATCH="\*7."/>)", "*71", 0, 0, DP_MATCH_FULL_PATTERN, kNone, 10, -1, 0},
      {"escaped dot does not take a key", R"(<TEMPLATE MATCH="1\."/>)", "12", 0, 0, DP_MATCH_NONE, kNone, 10, -1, 0},
      {"no template fits", R"(<TEMPLATE MATCH="1..."/>)", "2", 0, 0, DP_MATCH_NONE, "2", 10, -1, 0},
      {"other line skipped", R"(<TEMPLATE MATCH="1" LINE="2"/>)", "1", 0, 0, DP_MATCH_NONE, kNone, 10, -1, 0},
      {"KPML dialling dials now without a match", R"(<TEMPLATE MATCH="1..."/>)", "2", 0, 1, DP_MATCH_DIAL_NOW,
       kNone, 10, -1, 0},
      {"hash ends dialling without a server", R"(<TEMPLATE MATCH="1..."/>)", "12#", CC_MODE_NONBRIXA, 0,
       DP_MATCH_DIAL_NOW, kNone, 10, -1, 0},
      {"hash is a key with a server", R"(<TEMPLATE MATCH="1..."/>)", "12#", CC_MODE_BRIXA, 0, DP_MATCH_NONE, kNone,
       10, -1, 0},
      {"hash as end key completes a star", R"(<TEMPLATE MATCH="1*"/>)", "123#", CC_MODE_NONBRIXA, 0,
       DP_MATCH_WILDCARD, kNone, 10, -1, 0},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode stays set from row to row, so every row must assign it, even those that expect the
    // zero mode.
    neighbours().cc_mode = c.cc_mode;
    dptest::set_kpml(c.kpml);
    ASSERT_EQ(install(plan_of(c.templates)), 0);
    int timeout = 10;
    int tone = -1;
    int route = 0;
    // A recognisable filler, so a matcher that left the buffer untouched would fail the rows that
    // check the rewrite.
    char rewrite[64] = "unset";
    EXPECT_EQ(MatchDialTemplate(c.dialled, 1, &timeout, rewrite, sizeof(rewrite), &route, &tone), c.result);
    if (c.rewrite) {
      EXPECT_STREQ(rewrite, c.rewrite);
    }
    EXPECT_EQ(timeout, c.timeout);
    EXPECT_EQ(tone, c.tone);
    EXPECT_EQ(route, c.route);
  }
}

// Without templates the hash rule alone decides: in the mode without a server "12#" dials at once,
// while "12" has nothing to end it. The calls also show that each output pointer may be null.
TEST_F(DialTemplates, EmptyPlan) {
  dptest::set_kpml(0);
  // TearDown frees again after this, so freeing an already empty plan has to be harmless.
  FreeDialTemplates();
  char rewrite[8] = "x";
  EXPECT_EQ(MatchDialTemplate("12#", 1, nullptr, rewrite, sizeof(rewrite), nullptr, nullptr), DP_MATCH_NONE);
  EXPECT_STREQ(rewrite, "12#") << "the rewrite starts as the dialled text";
  neighbours().cc_mode = CC_MODE_NONBRIXA;
  EXPECT_EQ(MatchDialTemplate("12#", 1, nullptr, nullptr, 0, nullptr, nullptr), DP_MATCH_DIAL_NOW);
  EXPECT_EQ(MatchDialTemplate("12", 1, nullptr, nullptr, 0, nullptr, nullptr), DP_MATCH_NONE);
}

// The full rewrite is ten zeros plus 123, 13 characters. The buffer of 8 takes seven and the
// terminator, and the match result is unaffected by the cut. A buffer of 1 receives the terminator
// alone.
TEST_F(DialTemplates, RewriteCutToCapacity) {
  ASSERT_EQ(install(plan_of(R"(<TEMPLATE MATCH="1.." REWRITE="0000000000%s"/>)")), 0);
  char rewrite[8];
  EXPECT_EQ(MatchDialTemplate("123", 1, nullptr, rewrite, sizeof(rewrite), nullptr, nullptr), DP_MATCH_FULL_PATTERN);
  EXPECT_STREQ(rewrite, "0000000");
  char tiny[1] = {'x'};
  MatchDialTemplate("123", 1, nullptr, tiny, sizeof(tiny), nullptr, nullptr);
  EXPECT_EQ(tiny[0], '\0');
}

// The same pair of templates leaves a preset of 10 alone in MatchAndRewrite. Here the caller
// passes 0, and since "91.." may still grow, the matcher replaces it with the default.
TEST_F(DialTemplates, ZeroTimeoutOfUndecidedMatchBecomesDefault) {
  ASSERT_EQ(install(plan_of(R"(<TEMPLATE MATCH="9*"/><TEMPLATE MATCH="91.."/>)")), 0);
  int timeout = 0;
  EXPECT_EQ(MatchDialTemplate("91", 1, &timeout, nullptr, 0, nullptr, nullptr), DP_MATCH_NONE);
  EXPECT_EQ(timeout, DP_DEFAULT_TIMEOUT);
}

// Of the keys tested, the hash is the one checked in both modes: it is a dialled digit with a
// server and not one without, in line with the hash rows of MatchAndRewrite.
TEST_F(DialTemplates, DialKeys) {
  neighbours().cc_mode = CC_MODE_BRIXA;
  for (char key : std::string("0123456789*+#")) EXPECT_TRUE(isDialedDigit(key)) << key;
  for (char key : std::string("AZ,.")) EXPECT_FALSE(isDialedDigit(key)) << key;
  neighbours().cc_mode = CC_MODE_NONBRIXA;
  EXPECT_FALSE(isDialedDigit('#'));
}

TEST_F(DialTemplates, ShowCommand) {
  dptest::set_kpml(0);
  dp_init_template("", 0);
  neighbours().console.clear();
  show_dialplan_cmd(0, nullptr);
  EXPECT_EQ(neighbours().console, "Dialplan is....\nDialplan version: \nEMPTY\n");

  ASSERT_EQ(install(plan_of(R"(<versionStamp>{v-17}</versionStamp><TEMPLATE MATCH="9,..." REWRITE="%1" LINE="2"
                                TIMEOUT="5" USER="IP" ROUTE="FQDN" TONE="Bellcore-Outside" TONE="Kestrava-Zip"/>
                                <TEMPLATE MATCH="."/>)")),
            0);
  // The recorded console accumulates, so the output of the first show must be removed before the
  // second is compared.
  neighbours().console.clear();
  show_dialplan_cmd(0, nullptr);
  EXPECT_EQ(neighbours().console,
            "Dialplan is....\n"
            "Dialplan version: v-17\n"
            "01. Pattern: 9,...  Rewrite: %1 Line: 2\n"
            "    Timeout: 0005   UserMode: IP  RouteMode: FQDN\n"
            "    Tone 1: Bellcore-Outside\n"
            "    Tone 2: Kestrava-Zip\n"
            "02. Pattern: .  Rewrite:  Line: All\n"
            "    Timeout: 0010   UserMode: Unspecified  RouteMode: Default\n");
}

// A plan replaced on the configuration thread while the GSM and SIP tasks match: every match
// sees one whole plan, never a freed template.
TEST_F(DialTemplates, PlanReplacedWhileTwoTasksMatch) {
  // The prefix tells which plan produced a rewrite. The plans also differ in their number of
  // templates, so each swap changes the size of the list as well as its contents.
  const std::string plans[] = {plan_of(R"(<TEMPLATE MATCH="1..." REWRITE="A%s"/>)"),
                               plan_of(R"(<TEMPLATE MATCH="1..." REWRITE="B%s"/><TEMPLATE MATCH="2"/>)")};
  std::atomic<bool> stop{false};
  auto matcher = [&stop] {
    int rounds = 0;
    // Requires at least 100 rounds even if stop is already set when the thread gets going;
    // otherwise a slow start could end the test without a single match.
    while (!stop.load() || rounds < 100) {
      char rewrite[32];
      dp_match_result_t r = MatchDialTemplate("1234", 1, nullptr, rewrite, sizeof(rewrite), nullptr, nullptr);
      EXPECT_EQ(r, DP_MATCH_FULL_PATTERN);
      std::string text(rewrite);
      EXPECT_TRUE(text == "A1234" || text == "B1234") << text;
      ++rounds;
    }
  };
  // Installed before the threads start, because a match against an empty plan would return
  // DP_MATCH_NONE and fail the first round.
  install(plans[0]);
  std::thread gsm(matcher);
  std::thread sip(matcher);
  // Alternates the plans 300 times, so except for the first pass, which reinstalls plan A, each
  // install swaps one plan for the other under the running matchers.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(install(plans[i % 2]), 0);
  stop = true;
  // Both threads must end before the test returns: they hold a reference to the local stop, and
  // TearDown frees the templates they match.
  gsm.join();
  sip.join();
}

}  // namespace
