// A connected call's media: hold and resume, re-offers both ways, the request-pending back-off
// and hold reversion.

#include <gtest/gtest.h>

#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/tests/gsm_harness.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

// Serves for far-end offers as well as answers, and the SDP sits in the resume member even when
// the feature is NEW_MEDIA.
cc_feature_data_t answer(const char* text = "v=0 answer") {
  cc_feature_data_t data{};
  data.resume.msg_body = sdp_body(text);
  return data;
}

// The two directions differ: a hold counts as HOLDING as soon as it is sent, while a resume stays
// in RESUME_PENDING until the far end's answer arrives with its SDP.
TEST(FsmdefHold, HoldSendsTheHoldFormAndResumeGoesBackToSendrecv) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.ui_feature(call, CC_FEATURE_HOLD);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE HOLD");
  EXPECT_NE(out[0].body.find("dir=sendonly"), std::string::npos);
  EXPECT_EQ(out[0].msg.feature.data.hold.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_HOLD));
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_HOLD));
  EXPECT_FALSE(fsmdef_call_view_talking(call));
  h.sip_feature_ack(call, CC_FEATURE_HOLD);
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);

  h.ui_feature(call, CC_FEATURE_RESUME);
  out = h.sip();
  // One message again, although the HOLD went out earlier: h.sip() hands over only what was sent
  // since it was last called.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE RESUME");
  EXPECT_NE(out[0].body.find("dir=sendrecv"), std::string::npos);
  EXPECT_EQ(out[0].msg.feature.data.resume.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_RESUME));
  EXPECT_EQ(h.state(call), FSMDEF_S_RESUME_PENDING);
  cc_feature_data_t data = answer();
  h.sip_feature_ack(call, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_CONNECTED));
  EXPECT_TRUE(fsmdef_call_view_talking(call));
}

// The repeated hold is settled locally; a second HOLD to the far end would be a needless re-offer.
TEST(FsmdefHold, SecondHoldIsAcknowledgedAsAlreadyHeld) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.hold(call);
  h.ui_feature(call, CC_FEATURE_HOLD);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
}

TEST(FsmdefHold, FailedResumeReleasesTheCall) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.hold(call);
  h.ui_feature(call, CC_FEATURE_RESUME);
  h.forget();
  h.sip_feature_ack(call, CC_FEATURE_RESUME, CC_CAUSE_ERROR);
  auto names = h.sip_names();
  ASSERT_FALSE(names.empty());
  // The number in brackets is the release cause. Only the last message is checked, so others may
  // come before it.
  EXPECT_EQ(names.back(), "RELEASE(1)");
}

TEST(FsmdefMedia, FarEndReofferIsAnswered) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  cc_feature_data_t offer = answer("v=0 reoffer");
  h.sip_feature(call, CC_FEATURE_NEW_MEDIA, &offer);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE_ACK NEW_MEDIA");
  EXPECT_EQ(out[0].msg.feature_ack.cause, static_cast<uint32_t>(CC_CAUSE_NORMAL));
  EXPECT_NE(out[0].body.find("dir=sendrecv"), std::string::npos);
  // Exactly one negotiation, for this call: a second entry would mean that the offer was handled
  // twice.
  EXPECT_EQ(lm().offers_negotiated, (std::vector<uint16_t>{call}));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
}

// Answering an offer must not take the call off hold, so the answer says sendonly where the
// connected call above says sendrecv.
TEST(FsmdefMedia, FarEndReofferWhileHeldKeepsTheHoldForm) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  h.hold(call);
  cc_feature_data_t offer = answer("v=0 reoffer");
  h.sip_feature(call, CC_FEATURE_NEW_MEDIA, &offer);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE_ACK NEW_MEDIA");
  EXPECT_NE(out[0].body.find("dir=sendonly"), std::string::npos);
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
}

TEST(FsmdefMedia, FarEndOfferWeCannotTakeIsRefusedAndTheCallStays) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  // The refusal comes from this setting of the fake line manager, not from the text of the offer.
  lm().offer_cause = CC_CAUSE_PAYLOAD_MISMATCH;
  cc_feature_data_t offer = answer("v=0 video only");
  h.sip_feature(call, CC_FEATURE_NEW_MEDIA, &offer);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE_ACK NEW_MEDIA");
  EXPECT_EQ(out[0].msg.feature_ack.cause, static_cast<uint32_t>(CC_CAUSE_PAYLOAD_MISMATCH));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
}

TEST(FsmdefMedia, LocalReofferWaitsForItsAnswer) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  // Makes the fake report a change in capabilities, so that UPD_MEDIA_CAP leads to a new offer.
  lm().capability_changes = true;
  h.ui_feature(call, CC_FEATURE_UPD_MEDIA_CAP);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE NEW_MEDIA"}));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED_MEDIA_PEND);
  cc_feature_data_t data = answer();
  h.sip_feature_ack(call, CC_FEATURE_NEW_MEDIA, CC_CAUSE_OK, &data);
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
}

// Only one offer may be open at a time, so the hold is remembered and goes out when the answer to
// the re-offer arrives, with no further key press.
TEST(FsmdefMedia, HoldAskedDuringAReofferIsSentOnceItIsAnswered) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  lm().capability_changes = true;
  h.ui_feature(call, CC_FEATURE_UPD_MEDIA_CAP);
  h.forget();
  h.ui_feature(call, CC_FEATURE_HOLD);
  EXPECT_TRUE(h.sip_names().empty());
  cc_feature_data_t data = answer();
  h.sip_feature_ack(call, CC_FEATURE_NEW_MEDIA, CC_CAUSE_OK, &data);
  EXPECT_EQ(h.sip_names(), (Names{"FEATURE HOLD"}));
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
}

// ---- request pending (491) back-off ----

uint32_t g_random = 0;
// A plain function without arguments, so the number to draw has to come from a global that each
// test sets first.
uint32_t fixed_random() { return g_random; }

struct Backoff {
  const char* name;
  bool we_placed_the_call;
  uint32_t random;
  // The expected wait, worked out from the draw: 0xFFFFFFFF % 1900 is 195, which gives 2295 ms for
  // our own call, and 123457 % 2000 gives 1457 ms for the far end's.
  uint32_t wait_ms;
};

class FsmdefBackoff : public ::testing::TestWithParam<Backoff> {
 protected:
  // The draw is fixed before the call is set up. Who placed the call decides which of the two
  // ranges applies.
  uint16_t connected_call(GsmHarness& h) {
    g_random = GetParam().random;
    fsmdef_set_random_source(fixed_random);
    return GetParam().we_placed_the_call ? h.outgoing_connected() : h.incoming_connected();
  }

  // Nothing is sent again before the drawn wait; `expected` goes out when it is over.
  void expect_retry_after_wait(GsmHarness& h, const std::string& expected) {
    const uint32_t wait = GetParam().wait_ms;
    // The wait is unsigned, so 0 - 10 would wrap round to over four billion. A wait of 0 skips
    // this step and is checked by the 10 ms step alone; 2100 is checked at 2090 and again at 2100.
    if (wait >= 10) {
      h.advance_ms(wait - 10);
      EXPECT_TRUE(h.sip_names().empty()) << "retried before " << wait << " ms";
    }
    h.advance_ms(10);
    EXPECT_EQ(h.sip_names(), (Names{expected}));
  }
};

TEST_P(FsmdefBackoff, HoldIsRetriedAfterTheDrawnWait) {
  GsmHarness h;
  uint16_t call = connected_call(h);
  h.ui_feature(call, CC_FEATURE_HOLD);
  h.forget();
  h.sip_feature_ack(call, CC_FEATURE_HOLD, CC_CAUSE_REQUEST_PENDING);
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLD_PENDING);
  expect_retry_after_wait(h, "FEATURE HOLD");
  // Sending the hold again is enough to return to HOLDING, just as with the first attempt.
  EXPECT_EQ(h.state(call), FSMDEF_S_HOLDING);
}

TEST_P(FsmdefBackoff, ResumeIsRetriedAfterTheDrawnWait) {
  GsmHarness h;
  uint16_t call = connected_call(h);
  h.hold(call);
  h.ui_feature(call, CC_FEATURE_RESUME);
  h.forget();
  h.sip_feature_ack(call, CC_FEATURE_RESUME, CC_CAUSE_REQUEST_PENDING);
  // A resume has no separate back-off state: it stays in RESUME_PENDING while it waits to be sent
  // again.
  EXPECT_EQ(h.state(call), FSMDEF_S_RESUME_PENDING);
  expect_retry_after_wait(h, "FEATURE RESUME");
}

TEST_P(FsmdefBackoff, ReofferIsRetriedAfterTheDrawnWait) {
  GsmHarness h;
  uint16_t call = connected_call(h);
  lm().capability_changes = true;
  h.ui_feature(call, CC_FEATURE_UPD_MEDIA_CAP);
  h.forget();
  h.sip_feature_ack(call, CC_FEATURE_NEW_MEDIA, CC_CAUSE_REQUEST_PENDING);
  expect_retry_after_wait(h, "FEATURE NEW_MEDIA");
}

// The side that created the call waits 2,100-3,999 ms, the other 0-1,999 ms.
const Backoff kBackoffs[] = {
    {"OwnCallShortest", true, 0, 2100},
    {"OwnCallLongest", true, 1899, 3999},
    {"OwnCallAnyDraw", true, 0xFFFFFFFFu, 0xFFFFFFFFu % 1900 + 2100},
    {"FarCallShortest", false, 0, 0},
    {"FarCallLongest", false, 1999, 1999},
    {"FarCallAnyDraw", false, 123457u, 123457u % 2000},
};

// The row's name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(RequestPending, FsmdefBackoff, ::testing::ValuesIn(kBackoffs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- hold reversion ----

struct Reversion {
  const char* name;
  int32_t interval;
  // What the call keeps after bounding to 10-1200 seconds: 5 becomes 10 and 5000 becomes 1200,
  // while 0 and -1 are kept as special values.
  int32_t stored;  // seconds; -1 none
};

class FsmdefReversion : public ::testing::TestWithParam<Reversion> {};

TEST_P(FsmdefReversion, IntervalIsBoundedAndRemindsWhileHeld) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.hold(call);
  cc_feature_data_t data{};
  data.hold_reversion.interval = GetParam().interval;
  h.ui_feature(call, CC_FEATURE_HOLD_REVERSION, &data);
  const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call);
  EXPECT_EQ(dcb->reversion_interval, GetParam().stored);
  // Counts over the whole record of the call's states, so each figure below is a running total and
  // not the number since the last check.
  auto reminders = [&] {
    int n = 0;
    for (auto state : lm().states_of(call)) n += state == CC_STATE_HOLD_REVERT;
    return n;
  };
  // A reminder at once (none for a negative interval), then one every interval.
  const int first = GetParam().stored < 0 ? 0 : 1;
  EXPECT_EQ(reminders(), first);
  if (GetParam().stored > 0) {
    // Stops 10 ms short of the interval to prove the reminder is not early: for 10 s that is 9,990
    // ms, then the last 10 ms bring the second one.
    h.advance_ms(static_cast<uint32_t>(GetParam().stored) * 1000 - 10);
    EXPECT_EQ(reminders(), 1);
    h.advance_ms(10);
    EXPECT_EQ(reminders(), 2);
    // Resuming stops the reminders.
    h.ui_feature(call, CC_FEATURE_RESUME);
    cc_feature_data_t ok = answer();
    h.sip_feature_ack(call, CC_FEATURE_RESUME, CC_CAUSE_OK, &ok);
    // One more full interval without a third reminder shows that the timer has stopped.
    h.advance_ms(static_cast<uint32_t>(GetParam().stored) * 1000);
    EXPECT_EQ(reminders(), 2);
  } else {
    // Twice the shortest interval, so a timer started by mistake for 0 or -1 would have fired by
    // now.
    h.advance_ms(20000);
    EXPECT_EQ(reminders(), first);
  }
}

const Reversion kReversions[] = {
    {"BelowTheMinimum", 5, 10}, {"InRange", 60, 60},   {"AboveTheMaximum", 5000, 1200},
    {"ZeroRemindsOnce", 0, 0},  {"NegativeIsOff", -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Bounds, FsmdefReversion, ::testing::ValuesIn(kReversions),
                         [](const auto& info) { return std::string(info.param.name); });

// The park reminder takes its interval from the hold_reversion member and stores it in the same
// field of the call as hold reversion does.
TEST(FsmdefPark, ParkReminderTakesTheReversionBounds) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  cc_feature_data_t parked{};
  snprintf(parked.parked.park_number, sizeof(parked.parked.park_number), "%s", "7001");
  h.ui_feature(call, CC_FEATURE_PARKED, &parked);
  ASSERT_EQ(h.state(call), FSMDEF_S_PARKED);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_CALL_PARKED));
  cc_feature_data_t reminder{};
  // In milliseconds this is 100,000,000,000, far above the 4,294,967,295 that 32 bits can hold, so
  // the bound has to be applied to the seconds before they are converted.
  reminder.hold_reversion.interval = 100000000;  // would overflow a timer in milliseconds
  h.ui_feature(call, CC_FEATURE_PARK_REMINDER, &reminder);
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->reversion_interval, 1200);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_PARK_REVERT));
  h.ui_feature(call, CC_FEATURE_PARK_RETRIEVED);
  // Retrieving the parked call ends it on this phone without a hang-up by the user.
  EXPECT_EQ(h.state(call), -1);
}

}  // namespace
}  // namespace gsmtest
