// Digit collection: keys of an off-hook line matched against the dial templates, the first-digit
// and inter-digit timer on the manual clock, hot and warm lines, redial, abbreviated dialling
// and code collection, with the messages the call machines receive.

#include "sipstack/gsm/dialplanint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/gsm/dialplan.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/dial_plan_bench.h"
#include "sipstack/src-common/config_ids.h"

namespace {

using dptest::neighbours;
using Strings = std::vector<std::string>;

constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;

// Each test loads templates, goes off hook, presses keys or moves the clock, then compares what
// the call machines received. The message list empties when it is read, so each comparison covers
// only what came since the one before.
class DigitCollection : public ::testing::Test {
 protected:
  // Keys are collected as dialling only while the line manager reports the call off hook. Call 3
  // gets that state here, and a test of another state overwrites it.
  void SetUp() override {
    dptest::set_kpml(0);
    neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  }
  // The templates belong to the dial plan module, not to the fixture, so they would otherwise
  // outlive the test.
  void TearDown() override { FreeDialTemplates(); }

  void plan(const std::string& templates) {
    std::string text = "<DIALTEMPLATE>" + templates + "</DIALTEMPLATE>";
    ASSERT_EQ(dp_init_template(text.c_str(), static_cast<int>(text.size())), 0);
  }
  void offhook() {
    dp_offhook(kLine, kCall);
    bench.run();
  }
  // The whole string is queued before the bench runs, so no time passes between its keys. An empty
  // string just delivers what is already waiting.
  void keys(const std::string& pressed) {
    for (char key : pressed) dp_int_update_keypress(kLine, kCall, static_cast<unsigned char>(key));
    bench.run();
  }

  dptest::DialPlanBench bench;
};

// With no key pressed there is nothing to dial, so the timeout ends the call. The two steps, 9990
// and 10 ms, pin the default at 10 seconds.
TEST_F(DigitCollection, FirstDigitTimeoutHangsUp) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  bench.advance_ms(9990);
  EXPECT_TRUE(bench.cc().empty());
  bench.advance_ms(10);
  EXPECT_EQ(bench.cc(), Strings{"ONHOOK 1/3"});
}

TEST_F(DigitCollection, FirstDigitTimeoutFollowsTheConfiguration) {
  // Set before going off hook, because that is when the first-digit timer starts.
  dptest::set_config_int(CFGID_offhookToFirstDigitTimer, 3000);
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  bench.advance_ms(3000);
  EXPECT_EQ(bench.cc(), Strings{"ONHOOK 1/3"});
}

TEST_F(DigitCollection, DefaultPlanDialsTheFirstKey) {
  dptest::set_kpml(1);
  // Loading an empty text reports failure, yet a plan is still in force afterwards: one key is
  // enough to dial.
  EXPECT_EQ(dp_init_template("", 0), -1);
  offhook();
  keys("5");
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '5'"});
  keys("6");
  EXPECT_TRUE(bench.cc().empty()) << "keys after the dial string are not matched again";
}

// The template has no TIMEOUT, so a complete match still waits the default 10 seconds. All four
// keys are reported singly before the dial string goes out.
TEST_F(DigitCollection, ExactMatchWaitsItsTimeout) {
  plan(R"(<TEMPLATE MATCH="1234"/>)");
  offhook();
  keys("1234");
  EXPECT_EQ(bench.cc(), (Strings{"DIGIT_BEGIN 1/3 1", "DIGIT_BEGIN 1/3 2", "DIGIT_BEGIN 1/3 3", "DIGIT_BEGIN 1/3 4"}));
  bench.advance_ms(9990);
  EXPECT_TRUE(bench.cc().empty());
  bench.advance_ms(10);
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '1234'"});
}

// The key that completes the match is not reported singly: four keys give three DIGIT_BEGIN
// messages and then the dial string. The dots also accept star (key code 14), hash (15) and plus.
TEST_F(DigitCollection, FullPatternWithZeroTimeoutDialsAtOnce) {
  plan(R"(<TEMPLATE MATCH="9..." TIMEOUT="0"/>)");
  offhook();
  keys("9*#+");
  EXPECT_EQ(bench.cc(), (Strings{"DIGIT_BEGIN 1/3 9", "DIGIT_BEGIN 1/3 14", "DIGIT_BEGIN 1/3 15", "DIALSTRING 1/3 '9*#+'"}));
}

TEST_F(DigitCollection, SeparatorPlaysItsTone) {
  plan(R"(<TEMPLATE MATCH="9,......." TONE="Bellcore-Outside"/>)");
  offhook();
  // Drops the notices of going off hook, so that the list below holds only what the key caused:
  // the old tone stops before the new one starts.
  dptest::take_ui();
  keys("9");
  EXPECT_EQ(dptest::take_ui(), (Strings{"action 1/3 " + std::to_string(CC_ACTION_STOP_TONE),
                                        "action 1/3 " + std::to_string(CC_ACTION_PLAY_TONE) + " tone 1"}));
}

// An empty MATCH with a zero TIMEOUT makes the line hot: the REWRITE number is dialled without any
// key.
TEST_F(DigitCollection, HotLineDialsOnOffhookAndIgnoresTheDialKey) {
  plan(R"(<TEMPLATE MATCH="" TIMEOUT="0" REWRITE="5000"/>)");
  EXPECT_EQ(dp_check_for_plar_line(kLine), 1);
  offhook();
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '5000'"});
  // FALSE with empty digits stands for the dial key. There is no run here because keys() delivers
  // this message too.
  dp_int_dial_immediate(kLine, kCall, FALSE, "", "", 0);
  keys("7");
  EXPECT_TRUE(bench.cc().empty());
  bench.advance_ms(20000);
  EXPECT_TRUE(bench.cc().empty()) << "no timer runs on a hot line";
}

// TIMEOUT counts seconds: 5 gives 4990 + 10 ms. Having a delay, the line is not reported as hot.
TEST_F(DigitCollection, WarmLineDialsAfterItsTimeout) {
  plan(R"(<TEMPLATE MATCH="" TIMEOUT="5" REWRITE="5000"/><TEMPLATE MATCH="1.."/>)");
  EXPECT_EQ(dp_check_for_plar_line(kLine), 0);
  offhook();
  bench.advance_ms(4990);
  EXPECT_TRUE(bench.cc().empty());
  bench.advance_ms(10);
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '5000'"});
}

TEST_F(DigitCollection, KeyOnAWarmLineDialsNormally) {
  plan(R"(<TEMPLATE MATCH="" TIMEOUT="5" REWRITE="5000"/><TEMPLATE MATCH="1.." TIMEOUT="0"/>)");
  offhook();
  keys("1");
  // Long enough for the fixed number to be due, but short of the 10 seconds allowed between keys.
  bench.advance_ms(5000);
  EXPECT_EQ(bench.cc(), Strings{"DIGIT_BEGIN 1/3 1"}) << "the fixed number is dropped";
  keys("23");
  EXPECT_EQ(bench.cc(), (Strings{"DIGIT_BEGIN 1/3 2", "DIALSTRING 1/3 '123'"}));
}

// The digits are stored directly, without the key queue. Checking the last character as well as
// the length shows that the refused key did not overwrite the one before it.
TEST_F(DigitCollection, TheKeyAfter255IsRefused) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  for (int i = 0; i < 255; ++i) dp_store_digits(kLine, kCall, '7');
  EXPECT_EQ(std::string(dp_get_gdialed_digits()).size(), 255u);
  dp_store_digits(kLine, kCall, '8');
  std::string dialled = dp_get_gdialed_digits();
  EXPECT_EQ(dialled.size(), 255u);
  EXPECT_EQ(dialled.back(), '7');
}

TEST_F(DigitCollection, UnknownCallAndOtherLineAreIgnored) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  dp_int_update_keypress(kLine, 9, '1');
  dp_int_update_keypress(2, kCall, '1');
  bench.run();
  EXPECT_TRUE(bench.cc().empty());
  EXPECT_STREQ(dp_get_gdialed_digits(), "");
}

// The line never goes through offhook() here: the connected state alone sends the keys straight to
// the call.
TEST_F(DigitCollection, KeysInAConnectedCallGoToTheCall) {
  neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
  keys("5#");
  EXPECT_EQ(bench.cc(), (Strings{"DIGIT_BEGIN 1/3 5", "DIGIT_BEGIN 1/3 15"}));
}

TEST_F(DigitCollection, DialKeySendsWhatWasCollected) {
  plan(R"(<TEMPLATE MATCH="1...."/>)");
  offhook();
  keys("12");
  // Called to discard the two DIGIT_BEGIN messages.
  bench.cc();
  dp_int_dial_immediate(kLine, kCall, FALSE, "", "", 0);
  bench.run();
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '12'"});
  EXPECT_EQ(dp_get_kpml_state(), 0) << "once after the dial key";
}

// The number handed over is dialled without a template. The 20 seconds outlast the first-digit
// timeout, which would have sent ONHOOK.
TEST_F(DigitCollection, DialImmediateWithDigitsReplacesThem) {
  offhook();
  dp_int_dial_immediate(kLine, kCall, TRUE, "4000", "", 0);
  bench.run();
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/3 '4000'"});
  bench.advance_ms(20000);
  EXPECT_TRUE(bench.cc().empty()) << "the timer stopped";
}

// With no digits but a global call id, the call is taken off hook instead of being dialled.
TEST_F(DigitCollection, DialImmediateWithOnlyAGlobalCallIdGoesOffhook) {
  offhook();
  dp_int_dial_immediate(kLine, kCall, TRUE, "", "gcid-1", 2);
  bench.run();
  EXPECT_EQ(bench.cc(), Strings{"OFFHOOK 1/3"});
}

// Sending the dial string does not end the attempt. The later update with the called number does,
// and it also stores the number and the line for redial and tells the user interface.
TEST_F(DigitCollection, CalledNumberBecomesTheRedialNumber) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  keys("1234");
  bench.advance_ms(10000);
  bench.cc();
  dptest::take_ui();
  dp_int_update(kLine, kCall, "1234", CC_DIALED_TYPE_DN);
  bench.run();
  EXPECT_STREQ(dp_get_gredial_digits(), "1234");
  EXPECT_EQ(dp_get_redial_line(), kLine);
  EXPECT_EQ(dptest::take_ui(), Strings{"redial 1"});
  EXPECT_EQ(dp_get_dialing_call_id(), 0) << "the dial attempt ended";
}

TEST_F(DigitCollection, RedialOnAnUnregisteredLineUsesLineOne) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  dp_offhook(2, kCall);
  // No key is pressed: this runs the bench to deliver what going off hook queued.
  keys("");
  dp_store_digits(2, kCall, '4');
  dp_store_digits(2, kCall, '2');
  dp_int_update(2, kCall, "42", CC_DIALED_TYPE_DN);
  bench.run();
  ASSERT_STREQ(dp_get_gredial_digits(), "42");
  neighbours().registered_lines = {1};
  dp_int_do_redial(0, 5);
  bench.run();
  EXPECT_EQ(bench.cc(), Strings{"DIALSTRING 1/5 '42'"});

  neighbours().registered_lines.clear();
  dp_int_do_redial(0, 6);
  bench.run();
  EXPECT_TRUE(bench.cc().empty()) << "no line to redial on";
}

// An abbreviated dial has no keys of its own to dial again: the number the call reached is
// redialled as the kind the line manager gave with it.
TEST_F(DigitCollection, AbbreviatedDialCallIsRedialledAsTheKindOfItsCalledNumber) {
  // The kind given with the called number must come back in the redial message: type 3 for the
  // URI, type 1 for the directory number.
  struct Case {
    const char* number;
    uint32_t kind;
    const char* sent;
  } cases[] = {{"sip:2001@example.test", CC_DIALED_TYPE_URI, "DIALSTRING 1/5 'sip:2001@example.test' type 3"},
               {"2001", CC_DIALED_TYPE_DN, "DIALSTRING 1/5 '2001' type 1"}};
  // Zeroed memory leaves every field but the feature empty. The lookup returns this record for any
  // call id, so the pointer is cleared before the record is freed.
  auto* dcb = static_cast<fsmdef_dcb_t*>(zpr_calloc(1, sizeof(fsmdef_dcb_t)));
  dcb->active_feature = CC_FEATURE_ABBRDIAL;
  neighbours().dcb = dcb;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    offhook();
    dp_int_update(kLine, kCall, c.number, c.kind);
    bench.run();
    ASSERT_STREQ(dp_get_gredial_digits(), c.number);
    bench.cc();
    dp_int_do_redial(kLine, 5);
    bench.run();
    EXPECT_EQ(bench.cc(), Strings{c.sent});
    // Ends the redial attempt on call 5, so that the next case can go off hook again on call 3.
    dp_int_onhook(kLine, 5);
    bench.run();
  }
  neighbours().dcb = nullptr;
  zpr_free(dcb);
}

TEST_F(DigitCollection, RedialWithoutANumberDoesNothing) {
  dp_int_do_redial(kLine, kCall);
  bench.run();
  EXPECT_TRUE(bench.cc().empty());
}

// A digit is shown as a star and hash as itself: "4#" reads "*#". Deleting the last remaining
// digit shows eight stars instead of an empty text. Enabling the code again starts a new one, so
// the next key shows alone.
TEST_F(DigitCollection, HiddenCodeShowsStarsAndBackspacesToEightStars) {
  auto* dcb = static_cast<fsmdef_dcb_t*>(zpr_calloc(1, sizeof(fsmdef_dcb_t)));
  neighbours().dcb = dcb;
  offhook();
  dp_enable_digit_code(kLine, DP_CODE_MODE_HIDE);
  EXPECT_EQ(dp_get_digit_code_mode(kLine), DP_CODE_MODE_HIDE);
  EXPECT_EQ(dp_get_digit_code_mode(2), 0);
  dp_store_digits(kLine, kCall, '4');
  dp_store_digits(kLine, kCall, '#');
  dp_delete_last_digit(kLine, kCall);
  dp_delete_last_digit(kLine, kCall);
  EXPECT_EQ(bench.cc(), (Strings{"FEATURE 1/3 CALLINFO '*'", "FEATURE 1/3 CALLINFO '*#'", "FEATURE 1/3 CALLINFO '*'",
                                 "FEATURE 1/3 CALLINFO '********'"}));
  dp_enable_digit_code(kLine, DP_CODE_MODE_SHOW);
  dp_store_digits(kLine, kCall, '4');
  EXPECT_EQ(bench.cc(), Strings{"FEATURE 1/3 CALLINFO '4'"});
  neighbours().dcb = nullptr;
  // The called number was allocated while the code was shown and hangs on this record, so it must
  // be freed first.
  strlib_free(dcb->caller_id.called_number);
  zpr_free(dcb);
}

// The first call starts collecting the index and the second sends it. Up to three digits go out as
// a number; a fourth digit or a star turns it into 0. Index keys are neither reported singly nor
// matched against the template, although "1234" would fit it.
TEST_F(DigitCollection, AbbreviatedIndexOfFourDigitsIsSentAsZero) {
  struct Case {
    const char* index;
    int sent;
  } cases[] = {{"7", 7}, {"123", 123}, {"1234", 0}, {"1*", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    plan(R"(<TEMPLATE MATCH="1..."/>)");
    offhook();
    dp_int_abbrdial(kLine, kCall);
    keys(c.index);
    dp_int_abbrdial(kLine, kCall);
    bench.run();
    EXPECT_EQ(bench.cc(), Strings{"FEATURE 1/3 ABBRDIAL " + std::to_string(c.sent)});
    dp_onhook(kLine, kCall);
  }
}

// Without the second call the index is never sent; when time runs out the call is released as
// busy, not hung up as after a first-digit timeout.
TEST_F(DigitCollection, AbbreviatedIndexTimeoutReleasesTheCall) {
  offhook();
  dp_int_abbrdial(kLine, kCall);
  keys("1");
  bench.advance_ms(15000);
  EXPECT_EQ(bench.cc(), Strings{"RELEASE 1/3 " + std::to_string(CC_CAUSE_BUSY)});
}

TEST_F(DigitCollection, OnhookEndsTheDialAttempt) {
  plan(R"(<TEMPLATE MATCH="1..."/>)");
  offhook();
  keys("12");
  bench.cc();
  dp_int_onhook(kLine, kCall);
  // Past any digit timeout, so a timer left running would show as ONHOOK or as a dial string of
  // "12".
  bench.advance_ms(20000);
  EXPECT_TRUE(bench.cc().empty());
  EXPECT_EQ(dp_get_dialing_call_id(), 0);
}

TEST_F(DigitCollection, MessageNames) {
  EXPECT_STREQ(dp_get_msg_string(DP_MSG_INIT_DIALING), "DP_MSG_INIT_DIALING");
  EXPECT_STREQ(dp_get_msg_string(DP_MSG_ABBRDIAL), "DP_MSG_ABBRDIAL");
  // Ids without a name share one fallback string.
  EXPECT_STREQ(dp_get_msg_string(124), "DP_MSG_UNKNOWN_CMD");
  EXPECT_STREQ(dp_get_msg_string(137), "DP_MSG_UNKNOWN_CMD");
}

}  // namespace
