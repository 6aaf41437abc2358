// KPML: the pattern table, subscriptions as the subscription manager delivers them, the NOTIFYs
// they cause, the quarantine of keys pressed before a subscription, the refusals and timers.

#include "sipstack/gsm/kpmlmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sipstack/gsm/dialplan.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/dial_plan_bench.h"
#include "sipstack/src-common/ccxml_kpml.h"

namespace {

using dptest::neighbours;
using Strings = std::vector<std::string>;

constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;
constexpr uint32_t kSub = 7;

// The mask has one bit per key: bits 0 to 9 for the digits, 10 for *, 11 for #, 12 to 15 for A to
// D, and 16 for +. So [1-3] is bits 1, 2 and 3, or 0xE. A negated set is taken out of the ten
// digits alone: [^12] is 0x3FF without 0x6, or 0x3F9, and the star in [^12*] changes nothing.
TEST(KpmlPattern, Table) {
  struct Case {
    const char* text;
    int result;
    uint32_t mask;
    int backspace;
  } cases[] = {
      {"x", KPML_PATTERN_OK, 0x3FF, 0},
      {"X{1}", KPML_PATTERN_OK, 0x3FF, 0},
      {"5", KPML_PATTERN_OK, 1u << 5, 0},
      {"5{1,1}", KPML_PATTERN_OK, 1u << 5, 0},
      {"5{2}", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"#", KPML_PATTERN_OK, 1u << 11, 0},
      {"*", KPML_PATTERN_OK, 1u << 10, 0},
      {"+", KPML_PATTERN_OK, 1u << 16, 0},
      {"a", KPML_PATTERN_OK, 1u << 12, 0},
      {"D", KPML_PATTERN_OK, 1u << 15, 0},
      {"[x*#ABCD]", KPML_PATTERN_OK, 0xFFFF, 0},
      {"[X*#AbCD]", KPML_PATTERN_UNSUPPORTED, 0, 0},  // a "b" that is not "bs"
      {"[1-3]", KPML_PATTERN_OK, 0xE, 0},
      {"[3-1]", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"[1-A]", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"[^12]", KPML_PATTERN_OK, 0x3FF & ~0x6u, 0},
      {"[^12*]", KPML_PATTERN_OK, 0x3FF & ~0x6u, 0},
      {"[12*]", KPML_PATTERN_OK, 0x6 | (1u << 10), 0},
      {"[12", KPML_PATTERN_OK, 0x6, 0},
      {"[1]2", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"[1E]", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"1|2", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"bs|x", KPML_PATTERN_OK, 0x3FF, 1},
      {"x | bs", KPML_PATTERN_OK, 0x3FF, 1},
      {"b", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"bs", KPML_PATTERN_MISSING, 0, 1},
      {"", KPML_PATTERN_MISSING, 0, 0},
      {"E", KPML_PATTERN_UNSUPPORTED, 0, 0},
      {"12", KPML_PATTERN_UNSUPPORTED, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kpml_pattern_t pattern{};
    EXPECT_EQ(kpml_parse_regex_str(c.text, &pattern), c.result);
    // The mask counts only for an accepted pattern, while the backspace flag is checked in every
    // case, because "bs" alone is refused as MISSING and still sets it.
    if (c.result == KPML_PATTERN_OK) {
      EXPECT_EQ(pattern.key_mask, c.mask);
    }
    EXPECT_EQ(pattern.backspace, c.backspace);
  }
}

class Kpml : public ::testing::Test {
 protected:
  void SetUp() override {
    // By default both KPML modes are on and the call is connected, a state in which a subscription
    // is accepted. Tests of the refusals override one or both.
    dptest::set_kpml(CC_KPML_BOTH);
    neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
  }
  // Templates loaded by dp_init_template outlive a test, so they are freed here to keep one test's
  // dial plan from matching keys in the next.
  void TearDown() override { FreeDialTemplates(); }

  // A key pressed in the call, as digit collection offers it.
  void press(const std::string& pressed) {
    // All keys of the string are offered before bench.run(), so press("25") hands over both keys
    // and then runs once. The cast keeps a char above 127 from turning negative.
    for (char key : pressed) dp_int_update_keypress(kLine, kCall, static_cast<unsigned char>(key));
    bench.run();
  }
  // Reading sip_texts() also empties it, so the returned list holds the answer to this
  // subscription and a later read shows only what came after it.
  Strings subscribe(const char* pattern, int persist = KPML_ONE_SHOT, const char* enterkey = "") {
    bench.subscribe(kSub, kLine, kCall, 3600, pattern, persist, enterkey);
    return bench.sip_texts();
  }

  dptest::DialPlanBench bench;
};

// The one-shot match carries "final" and ends the subscription with it, so the later 6 finds no
// subscriber and causes no text.
TEST_F(Kpml, OneShotReportsTheFirstMatchingKeyAndEnds) {
  EXPECT_EQ(subscribe("x"), (Strings{"ACK 7 200", "NOTIFY 7 Trying"}));
  EXPECT_EQ(kpml_is_subscribed(kCall), 1);
  dptest::take_ui();
  press("5");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '5' final"});
  EXPECT_EQ(kpml_is_subscribed(kCall), 0);
  press("6");
  EXPECT_TRUE(bench.sip_texts().empty());
}

TEST_F(Kpml, PersistentReportsEveryMatchingKey) {
  EXPECT_EQ(subscribe("[1-3]", KPML_PERSISTENT), (Strings{"ACK 7 200", "NOTIFY 7 Trying"}));
  press("25");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '2'"}) << "5 does not match and only restarts the timers";
  press("3");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '3'"});
  EXPECT_EQ(kpml_is_subscribed(kCall), 1);
}

// In mask 0x3F9 bit 1 is clear, which drops the 1, and bit 10 was not set to begin with, which
// drops the star. Only the 3 is reported.
TEST_F(Kpml, NegatedSetTakesOtherDigitsOnly) {
  subscribe("[^12]", KPML_PERSISTENT);
  press("1*3");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '3'"});
}

// Even a refused pattern is acknowledged with 200 first; the refusal travels in the final NOTIFY.
// Since that ends the subscription, the same id can be used again in the next pass. A null pattern
// gives the same text under code 200 instead of 501.
TEST_F(Kpml, UnsupportedPatternsAre501) {
  for (const char* pattern : {"[3-1]", "1|2"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(subscribe(pattern), (Strings{"ACK 7 200", "NOTIFY 7 501 Attribute not supported final"}));
    EXPECT_EQ(kpml_is_subscribed(kCall), 0);
  }
  EXPECT_EQ(subscribe(nullptr), (Strings{"ACK 7 200", "NOTIFY 7 200 Attribute not supported final"}))
      << "a subscription without a request body";
}

TEST_F(Kpml, BackspaceIsReportedAsBs) {
  subscribe("bs|x", KPML_PERSISTENT);
  EXPECT_EQ(dptest::take_ui().back(), "bksp 1/3 1");
  // Z is the key code that stands for backspace here. It has no bit in the digit mask and is
  // matched through the pattern's backspace flag.
  press("Z");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK 'bs'"});
}

// The enter key # lies outside the mask of x, yet it is answered with 402 instead of being
// dropped. The 402 is not final, so the persistent subscription still reports the 4.
TEST_F(Kpml, HashAsEnterKeyGives402WithoutDigits) {
  subscribe("x", KPML_PERSISTENT, "#");
  press("#");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 402 No Match"});
  press("4");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '4'"});
}

TEST_F(Kpml, ExpiresZeroEndsWith487AndSwitchesBackspaceOff) {
  subscribe("x", KPML_PERSISTENT);
  // Posts from the first subscription are thrown away here, so that front() below is the
  // switch-off caused by the zero expiry.
  dptest::take_ui();
  bench.subscribe(kSub, kLine, kCall, 0, "x", KPML_PERSISTENT);
  EXPECT_EQ(bench.sip_texts(), (Strings{"ACK 7 200", "NOTIFY 7 487 Subscription Expired final"}));
  Strings ui = dptest::take_ui();
  EXPECT_EQ(ui.front(), "bksp 1/3 0");
  EXPECT_EQ(kpml_is_subscribed(kCall), 0);
}

// The first quarantined key goes out right behind the Trying, and each further one waits until the
// NOTIFY before it is answered. The third answer finds nothing left to send, so the 4 is reported
// at once.
TEST_F(Kpml, QuarantinedKeysReplayOldestFirstAfterTrying) {
  press("12");
  EXPECT_EQ(subscribe("x", KPML_PERSISTENT), (Strings{"ACK 7 200", "NOTIFY 7 Trying", "NOTIFY 7 200 OK '1'"}));
  press("3");
  EXPECT_TRUE(bench.sip_texts().empty()) << "a new key waits behind the quarantined ones";
  bench.notify_answered(kSub, kLine, kCall);
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '2'"});
  bench.notify_answered(kSub, kLine, kCall);
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '3'"});
  bench.notify_answered(kSub, kLine, kCall);
  press("4");
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 200 OK '4'"});
}

// The keys are one 1, 254 times 2 and one 3, 256 in all, so the 1 is lost. Of the 255 left, the
// first 2 goes out with the Trying and is discarded with it, leaving 253 twos and the 3, or 254
// reports.
TEST_F(Kpml, TheQuarantineDropsItsOldestKeyWhenFull) {
  // 255 keys fit: the 256th drops the first.
  press(std::string(1, '1') + std::string(254, '2') + "3");
  subscribe("x", KPML_PERSISTENT);
  bench.sip_texts();
  int reported = 0;
  std::string first;
  std::string last;
  // The loop ends at the first answer that brings no NOTIFY. The limit of 300 lies above the 254
  // expected, so a queue that did not drain would fail the count instead of hanging the test.
  for (int i = 0; i < 300; ++i) {
    bench.notify_answered(kSub, kLine, kCall);
    Strings texts = bench.sip_texts();
    if (texts.empty()) break;
    if (first.empty()) first = texts.front();
    last = texts.back();
    ++reported;
  }
  EXPECT_EQ(reported, 254) << "255 kept, the first of them reported with the Trying";
  EXPECT_EQ(first, "NOTIFY 7 200 OK '2'");
  EXPECT_EQ(last, "NOTIFY 7 200 OK '3'");
}

// A refusal by call state is a bare 489 with no NOTIFY behind it, unlike an unsupported pattern,
// which is acknowledged first.
TEST_F(Kpml, DtmfOnlyRefusesWhileDiallingAndAcceptsInACall) {
  dptest::set_kpml(CC_KPML_DTMF_ONLY);
  neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  EXPECT_EQ(subscribe("x"), Strings{"ACK 7 489"});
  neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
  EXPECT_EQ(subscribe("x"), (Strings{"ACK 7 200", "NOTIFY 7 Trying"}));
}

TEST_F(Kpml, SignallingAcceptsWhileDiallingAndMovesTheCallToCollection) {
  dptest::set_kpml(CC_KPML_SIGNAL_ONLY);
  neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  EXPECT_EQ(subscribe("x"), (Strings{"ACK 7 200", "NOTIFY 7 Trying"}));
  EXPECT_EQ(bench.cc(), Strings{"FEATURE 1/3 SUBSCRIBE"});
  neighbours().lsm_states[4] = LSM_S_CONNECTED;
  bench.subscribe(8, kLine, 4, 3600, "x");
  EXPECT_EQ(bench.sip_texts(), Strings{"ACK 8 489"}) << "DTMF is not configured";
}

TEST_F(Kpml, RefusedAfterTheDialKeyUntilConnected) {
  // The template needs a 1 and four more characters, so "12" is incomplete and does not dial by
  // itself. The number goes out through dp_int_dial_immediate, which is the dial key case under
  // test.
  std::string text = R"(<DIALTEMPLATE><TEMPLATE MATCH="1...."/></DIALTEMPLATE>)";
  dp_init_template(text.c_str(), static_cast<int>(text.size()));
  neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  dp_offhook(kLine, kCall);
  press("12");
  dp_int_dial_immediate(kLine, kCall, FALSE, "", "", 0);
  bench.run();
  bench.cc();
  neighbours().lsm_states[kCall] = LSM_S_PROCEED;
  EXPECT_EQ(subscribe("x"), Strings{"ACK 7 489"});
  neighbours().lsm_states[kCall] = LSM_S_RINGOUT;
  EXPECT_EQ(subscribe("x"), Strings{"ACK 7 489"}) << "still refused";
  neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
  EXPECT_EQ(subscribe("x"), (Strings{"ACK 7 200", "NOTIFY 7 Trying"}));
}

// The exact match on one ACK also shows that the 1 pressed beforehand is not replayed.
TEST_F(Kpml, KpmlOffRefusesAndQuarantinesNothing) {
  dptest::set_kpml(CC_KPML_NONE);
  press("1");
  EXPECT_EQ(subscribe("x"), Strings{"ACK 7 489"});
}

TEST_F(Kpml, InterDigitTimeoutReports423) {
  subscribe("x", KPML_PERSISTENT);
  bench.advance_ms(KPML_DEFAULT_INTERDIGIT_TIMER);
  EXPECT_EQ(bench.sip_texts(), Strings{"NOTIFY 7 423 Timer Expired"});
  EXPECT_EQ(kpml_is_subscribed(kCall), 1) << "a persistent subscription collects again";
}

TEST_F(Kpml, SubscriptionExpiryReports487) {
  bench.subscribe(kSub, kLine, kCall, 2, "x", KPML_PERSISTENT);
  bench.sip_texts();
  bench.advance_ms(2000);
  Strings texts = bench.sip_texts();
  // Only the last text is compared, so a report from another timer inside the two seconds would
  // not upset the test.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "NOTIFY 7 487 Subscription Expired final");
  EXPECT_EQ(kpml_is_subscribed(kCall), 0);
}

TEST_F(Kpml, TerminationEndsTheSubscription) {
  subscribe("x", KPML_PERSISTENT);
  bench.terminated(kSub, kLine, kCall);
  EXPECT_EQ(bench.sip_texts(), (Strings{"NOTIFY 7 487 Subscription Expired final", "TERM 7"}));
  EXPECT_EQ(kpml_is_subscribed(kCall), 0);
  subscribe("x", KPML_PERSISTENT);
  bench.terminated(kSub, kLine, kCall, 2);
  EXPECT_TRUE(bench.sip_texts().empty()) << "a shutdown ends quietly";
}

// Both matching keys of the string are reported without an answer in between, unlike the replay of
// quarantined keys. The 5 is outside the set and is skipped.
TEST_F(Kpml, DialStringOffersEachKey) {
  subscribe("[1-3]", KPML_PERSISTENT);
  dp_kpml_dialstring(kLine, kCall, "152");
  EXPECT_EQ(bench.sip_texts(), (Strings{"NOTIFY 7 200 OK '1'", "NOTIFY 7 200 OK '2'"}));
}

TEST_F(Kpml, ShowCommandMasksTheDigits) {
  subscribe("[1-3]", KPML_PERSISTENT);
  neighbours().console.clear();
  show_kpmlmap_cmd(0, nullptr);
  EXPECT_NE(neighbours().console.find("Pending KPML requests are....\n"), std::string::npos);
  EXPECT_NE(neighbours().console.find("1    3      3600     [1-3]  t1"), std::string::npos) << neighbours().console;
}

TEST_F(Kpml, ResponseBodyIsAKpmlResponse) {
  subscribe("x");
  press("9");
  // The messages are read with sip() because sip_texts() does not show the body. subscribe() has
  // already taken the ACK and the Trying, which leaves exactly one message.
  std::vector<dptest::SubOut> out = bench.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].body.find("urn:ietf:params:xml:ns:kpml-response"), std::string::npos) << out[0].body;
  EXPECT_NE(out[0].body.find("digits=\"9\""), std::string::npos) << out[0].body;
}

}  // namespace
