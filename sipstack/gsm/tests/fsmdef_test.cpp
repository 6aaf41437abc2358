// The default call machine's set-up and release: calls both ways, rejected calls, auto
// answer, failed calls that wait 20 s for the user, and the features of a call being set up.

#include <gtest/gtest.h>

#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

// Starts from 0, so a setting that the read leaves untouched also comes out as 0. The forward-all
// tests therefore set kpml to 3 first: a later 0 then means switched off and a later 3 means
// restored.
int config_int(int id) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value;
}

// Reading the SIP messages also takes them: after the three set-up messages are checked, the next
// read expects CONNECTED alone. A read added between two steps would empty the list that the
// following check relies on.
TEST(FsmdefCall, IncomingCallRingsIsAnsweredAndReleasedByTheFarEnd) {
  GsmHarness h;
  uint16_t call = h.sip_setup("2002");
  EXPECT_EQ(h.sip_names(), (Names{"SETUP_ACK", "PROCEEDING", "ALERTING"}));
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_ALERTING));
  EXPECT_EQ(lm().offers_negotiated, (std::vector<uint16_t>{call}));
  h.ui_feature(call, CC_FEATURE_ANSWER);
  EXPECT_EQ(h.sip_names(), (Names{"CONNECTED"}));
  // Answering brings the call just to CONNECTING. It counts as connected, and as talking, after
  // the far end has acknowledged the CONNECTED message.
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTING);
  h.sip_connected_ack(call);
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_CONNECTED));
  EXPECT_TRUE(fsmdef_call_view_talking(call));
  h.sip_release(call);
  // The hook notice goes first, then the answer to the far end's release.
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE_COMPLETE"}));
  // A state of -1 means that the call is gone. The far end began this release, so answering it is
  // enough and there is no stay in RELEASING.
  EXPECT_EQ(h.state(call), -1);
  EXPECT_FALSE(fsmdef_call_view_talking(call));
  EXPECT_EQ(lm().chain_count, 0);
}

TEST(FsmdefCall, CallRecordsNameTheLineAndNeverHoldMissingTexts) {
  GsmHarness h;
  uint16_t incoming = h.sip_setup("2002");
  const fsmdef_dcb_t* in = fsmdef_get_dcb_by_call_id(incoming);
  ASSERT_NE(in, nullptr);
  EXPECT_STREQ(in->caller_id.called_name, "Desk 1001");  // the line's own display name
  EXPECT_STREQ(in->caller_id.calling_number, "2002");
  uint16_t outgoing = h.ui_offhook();
  const fsmdef_dcb_t* out = fsmdef_get_dcb_by_call_id(outgoing);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->caller_id.calling_name, "Desk 1001");
  // Nothing has been dialled yet, but the number must still be a text and not a null pointer. The
  // next check proves the same for referred_by, since EXPECT_STREQ treats null and an empty text
  // as different.
  ASSERT_NE(out->caller_id.called_number, nullptr);
  EXPECT_STREQ(out->caller_id.referred_by, "");
}

TEST(FsmdefCall, OutgoingCallIsPlacedAnsweredAndReleasedByTheUser) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  EXPECT_EQ(h.state(call), FSMDEF_S_COLLECT_INFO);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_OFFHOOK));
  h.ui_dial(call, "3003");
  auto out = h.sip();
  // ASSERT stops the test here on a wrong count, because the lines below index both entries.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name(), "OFFHOOK");  // the hook notice for shared lines
  EXPECT_EQ(out[1].name(), "SETUP");
  EXPECT_EQ(out[1].called_number, "3003");
  EXPECT_NE(out[1].body.find("dir=sendrecv"), std::string::npos);
  EXPECT_EQ(h.state(call), FSMDEF_S_CALL_SENT);
  h.sip_proceeding(call);
  EXPECT_EQ(h.state(call), FSMDEF_S_OUTGOING_PROCEEDING);
  h.sip_alerting(call);
  EXPECT_EQ(h.state(call), FSMDEF_S_OUTGOING_ALERTING);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_FAR_END_ALERTING));
  h.sip_connected(call);
  EXPECT_EQ(h.sip_names(), (Names{"CONNECTED_ACK"}));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
  // The offer went out in our SETUP, so the far end's connect is negotiated as an answer. In the
  // incoming test the far end makes the offer, which is negotiated at set-up, before the user
  // answers.
  EXPECT_EQ(lm().answers_negotiated, (std::vector<uint16_t>{call}));
  h.ui_onhook(call);
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(5)"}));
  // The user began this release, so the call stays in RELEASING until the far end confirms it.
  EXPECT_EQ(h.state(call), FSMDEF_S_RELEASING);
  h.sip_release_complete(call);
  EXPECT_EQ(h.state(call), -1);
  EXPECT_EQ(lm().chain_count, 0);
}

// Incoming calls that are refused: the far end hears the cause, and the call goes once the
// SIP side confirms.
struct Refusal {
  // Becomes the last part of the test's name, so it must be unique in the table and use letters,
  // digits or underscores.
  const char* name;
  // Runs on a fresh harness before the call comes in. It is a plain function pointer, so the
  // lambdas in the table cannot capture anything and reach the harness through their argument.
  void (*arrange)(GsmHarness&);
  // Expected as a number in the last message, in the form RELEASE(cause).
  uint32_t cause;
};

class FsmdefRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FsmdefRefusal, FarEndHearsTheCauseAndTheCallGoes) {
  GsmHarness h;
  GetParam().arrange(h);
  // Drops what the arrangement itself sent, such as the messages of the first call in the
  // CallWaitingOff row.
  h.forget();
  uint16_t call = h.sip_setup();
  auto names = h.sip_names();
  ASSERT_FALSE(names.empty());
  // Just the last message is compared, so a row does not fix what goes out ahead of the release.
  EXPECT_EQ(names.back(), "RELEASE(" + std::to_string(GetParam().cause) + ")");
  EXPECT_EQ(h.state(call), FSMDEF_S_RELEASING);
  // Asked for this call's id, so the call that the CallWaitingOff row connects beforehand does not
  // count.
  EXPECT_FALSE(lm().saw_state(call, CC_STATE_CONNECTED));
  h.sip_release_complete(call);
  EXPECT_EQ(h.state(call), -1);
}

// The first row needs both Do Not Disturb values at 1. With the state at 1 and the option at 0 the
// call is let through and rings, as a later test shows.
const Refusal kRefusals[] = {
    {"DoNotDisturbRejects", [](GsmHarness&) { apps().dnd_state = 1, apps().dnd_option = 1; }, CC_CAUSE_BUSY},
    {"AnonymousCallBlock",
     [](GsmHarness& h) {
       // The block needs both halves: the setting switched on and a caller who gives the name
       // Anonymous.
       set_int(CFGID_anonymousCallBlock, 1);
       h.calling_name = "Anonymous";
     },
     CC_CAUSE_ANONYMOUS},
    {"NoRoomOnTheLine", [](GsmHarness&) { lm().line_available = 0; }, CC_CAUSE_BUSY},
    {"LineRefusesTheCall", [](GsmHarness&) { lm().facility_by_called_cause = CC_CAUSE_BUSY; }, CC_CAUSE_BUSY},
    {"OfferNotAcceptable", [](GsmHarness&) { lm().offer_cause = CC_CAUSE_PAYLOAD_MISMATCH; }, CC_CAUSE_PAYLOAD_MISMATCH},
    {"CallWaitingOff",
     [](GsmHarness& h) {
       h.incoming_connected();
       set_line_int(CFGID_LINE_CWait, 1, 0);
     },
     CC_CAUSE_BUSY},
};

// The last argument names the cases after their rows, so a failure reads as
// Setup/FsmdefRefusal.FarEndHearsTheCauseAndTheCallGoes/NoRoomOnTheLine and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Setup, FsmdefRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FsmdefCall, ReplacesWithoutACallToReplaceIsRefused) {
  GsmHarness h;
  // The final TRUE marks the set-up as replacing a call. No other call exists in this harness, so
  // there is nothing to replace.
  uint16_t call = h.sip_setup("2002", true, 1, nullptr, TRUE);
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(24)"}));  // NO_REPLACE_CALL
  h.sip_release_complete(call);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefCall, DoNotDisturbWithRingerOffStillRingsSilently) {
  GsmHarness h;
  apps().dnd_state = 1;
  apps().dnd_option = 0;
  // Auto answer is switched on as well, so that the later check shows Do Not Disturb holding it
  // back and not merely a line without auto answer.
  set_line_int(CFGID_LINE_AAns, 1, 1);
  uint16_t call = h.sip_setup();
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  // Five seconds is well past the one second at which other tests without a longer timer expect
  // auto answer to decide.
  h.advance_ms(5000);
  // Do Not Disturb keeps auto answer from answering.
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
}

TEST(FsmdefCall, NoLineResourceForAnIncomingCallDropsItWithoutAnswer) {
  GsmHarness h;
  // The same hook gives a RELEASE in the LineRefusesTheCall row. With NO_RESOURCE nothing is sent
  // at all, so there is no confirmation to wait for and the call is gone straight away.
  lm().facility_by_called_cause = CC_CAUSE_NO_RESOURCE;
  uint16_t call = h.sip_setup();
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(h.state(call), -1);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_UNKNOWN));
  EXPECT_EQ(lm().chain_count, 0);
}

TEST(FsmdefAutoAnswer, AnswersOnTheSpeakerWhenItsTimerRunsOut) {
  GsmHarness h;
  set_line_int(CFGID_LINE_AAns, 1, 1);
  set_line_text(CFGID_LINE_AAnsMode, 1, "speaker");
  set_int(CFGID_speakerEnabled, 1);
  set_int(CFGID_autoAnswerTimer, 2);
  uint16_t call = h.sip_setup();
  h.forget();
  // The timer is set to 2 s. At 1990 ms the call must still ring, and the 10 ms that follow make
  // up the full 2000, which pins the moment of answering from both sides.
  h.advance_ms(1990);
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  h.advance_ms(10);
  EXPECT_EQ(h.sip_names(), (Names{"CONNECTED"}));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTING);
}

TEST(FsmdefAutoAnswer, SpeakerModeWithTheSpeakerOffEndsTheCallUnlessOverridden) {
  // Both values run on a harness of their own, so the second pass does not meet the first one's
  // call. SCOPED_TRACE adds the flag to a failure message.
  for (int override_flag : {0, 1}) {
    SCOPED_TRACE(override_flag);
    GsmHarness h;
    set_line_int(CFGID_LINE_AAns, 1, 1);
    set_line_text(CFGID_LINE_AAnsMode, 1, "speaker");
    set_int(CFGID_speakerEnabled, 0);
    set_int(CFGID_autoAnswerOverride, override_flag);
    uint16_t call = h.sip_setup();
    h.forget();
    h.advance_ms(1000);  // a timer below one second is taken as one second
    // With the override at 1 the speaker being off does not end the call: it is neither answered
    // nor released and goes on ringing. With 0 the same timer ends it.
    if (override_flag) {
      EXPECT_TRUE(h.sip_names().empty());
      EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
    } else {
      EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(32)"}));  // TEMP_NOT_AVAILABLE
    }
  }
}

TEST(FsmdefAutoAnswer, HeadsetModeWithoutAHeadsetLeavesTheCallRinging) {
  GsmHarness h;
  set_line_int(CFGID_LINE_AAns, 1, 1);
  set_line_text(CFGID_LINE_AAnsMode, 1, "headset");
  apps().headset_status = 0;
  uint16_t call = h.sip_setup();
  h.forget();
  h.advance_ms(1000);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  // The checks above are EXPECTs, which carry on after a failure, so the headset is put back even
  // when one of them fails.
  apps().headset_status = 1;
}

TEST(FsmdefAutoAnswer, DoesNotAnswerWhileAnotherCallIsConnected) {
  GsmHarness h;
  // The speaker settings below are ones under which a lone call is answered. The call connected
  // here is what keeps the second one ringing.
  h.outgoing_connected();
  set_line_int(CFGID_LINE_AAns, 1, 1);
  set_line_text(CFGID_LINE_AAnsMode, 1, "speaker");
  set_int(CFGID_speakerEnabled, 1);
  uint16_t call = h.sip_setup();
  h.forget();
  h.advance_ms(1000);
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
}

// A call the far end refuses stays shown as failed until the user hangs up, at most 20 s.
class FsmdefFailedCall : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FsmdefFailedCall, ReportsCallFailedAndGoesOnHookAfterTwentySeconds) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.ui_dial(call, "3003");
  h.forget();
  h.sip_release(call, GetParam());
  // The far end's release is answered at once and no ONHOOK notice goes with it. From here the
  // call waits for the user or the timer, not for another SIP message.
  EXPECT_EQ(h.sip_names(), (Names{"RELEASE_COMPLETE"}));
  // Calling back() on an empty vector is undefined, so the test stops here if no state was
  // reported.
  ASSERT_FALSE(lm().states.empty());
  EXPECT_EQ(lm().states.back().state, CC_STATE_CALL_FAILED);
  EXPECT_EQ(lm().states.back().cause, GetParam());
  EXPECT_EQ(h.state(call), FSMDEF_S_RELEASING);
  // 19990 ms leaves the call 10 ms short of its 20 s, so the next step must be the one that ends
  // it. Looking for ONHOOK before and after shows that the timer causes it.
  h.advance_ms(19990);
  EXPECT_EQ(h.state(call), FSMDEF_S_RELEASING);
  EXPECT_FALSE(lm().saw_state(call, CC_STATE_ONHOOK));
  h.advance_ms(10);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_ONHOOK));
  EXPECT_EQ(h.state(call), -1);
  EXPECT_EQ(lm().chain_count, 0);
}

TEST_P(FsmdefFailedCall, TheUserHangingUpEndsItAtOnce) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.ui_dial(call, "3003");
  h.sip_release(call, GetParam());
  h.ui_onhook(call);
  // The far end's release has been answered already, so hanging up removes the call without a new
  // RELEASE to be confirmed.
  EXPECT_EQ(h.state(call), -1);
  h.forget();
  h.advance_ms(20000);  // the stopped timer finds nothing
  EXPECT_TRUE(h.sip_names().empty());
}

// 486, 404 and 503 as the SIP side maps them.
INSTANTIATE_TEST_SUITE_P(Causes, FsmdefFailedCall,
                         ::testing::Values(CC_CAUSE_BUSY, CC_CAUSE_NOT_FOUND, CC_CAUSE_CONGESTION));

TEST(FsmdefRelease, FarEndCancelsARingingCall) {
  GsmHarness h;
  uint16_t call = h.sip_setup();
  h.forget();
  // Unlike a refused outgoing call, a cancelled incoming one has no failed stage: it goes on hook
  // and disappears in the same step.
  h.sip_release(call, CC_CAUSE_NORMAL);
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE_COMPLETE"}));
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_ONHOOK));
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefRelease, UserRejectsARingingCallAsBusy) {
  GsmHarness h;
  uint16_t call = h.sip_setup();
  h.forget();
  h.ui_onhook(call);
  // Hanging up on a call that still rings here gives cause 6, where hanging up on one's own
  // outgoing call gives 5.
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(6)"}));
  h.sip_release_complete(call);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefRelease, UserHangsUpWhileTheCallRingsOut) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.ui_dial(call, "3003");
  h.sip_alerting(call);
  h.forget();
  h.ui_onhook(call);
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK", "RELEASE(5)"}));
  h.sip_release_complete(call);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefRelease, CrossingReleasesAreAnswered) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  h.ui_onhook(call);
  // Drops the ONHOOK and RELEASE of the user's hang-up, so the next check also shows that the hook
  // notice is not sent a second time.
  h.forget();
  // The far end's own release arrives in place of the confirmation. It is answered and also ends
  // the wait, so no RELEASE_COMPLETE is needed from the far end.
  h.sip_release(call);
  EXPECT_EQ(h.sip_names(), (Names{"RELEASE_COMPLETE"}));
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefRelease, OnHookBeforeDiallingSendsNothingButTheHookNotice) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.forget();
  h.ui_onhook(call);
  // No SETUP has gone out, so there is nothing to release at the far end and the call is gone
  // without passing through RELEASING.
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK"}));
  EXPECT_EQ(h.state(call), -1);
  EXPECT_EQ(lm().chain_count, 0);
}

TEST(FsmdefSetupFeatures, PickupDialsTheConfiguredUri) {
  GsmHarness h;
  set_text(CFGID_callPickupURI, "x-pickup");
  uint16_t call = h.ui_offhook();
  h.forget();
  h.ui_feature(call, CC_FEATURE_CALL_PICKUP);
  auto out = h.sip();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().name(), "SETUP");
  // The configured text is used as the called number just as it stands.
  EXPECT_EQ(out.back().called_number, "x-pickup");
}

TEST(FsmdefSetupFeatures, FeatureWithoutItsUriIsUnavailable) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.forget();
  h.ui_feature(call, CC_FEATURE_CALL_PICKUP);
  EXPECT_TRUE(h.sip_names().empty());
  // The request is turned down but the call survives, still collecting digits, so the user can go
  // on to dial.
  EXPECT_EQ(h.state(call), FSMDEF_S_COLLECT_INFO);
}

TEST(FsmdefSetupFeatures, LocalForwardAllSwitchesKpmlOffWhileItsTargetIsDialled) {
  GsmHarness h;
  set_int(CFGID_kpml, 3);
  uint16_t call = h.ui_offhook();
  h.ui_feature(call, CC_FEATURE_NON_BRIXA_CFWDALL);
  // kpml goes from 3 to 0 as soon as the feature is chosen, before any digit of the target. The
  // value 3 must be remembered, because both ways out, dialling the target and hanging up, have to
  // bring it back.
  EXPECT_EQ(config_int(CFGID_kpml), 0);
  h.forget();
  h.ui_dial(call, "4004");
  EXPECT_EQ(lm().cfwd_targets, (std::vector<std::string>{"4004"}));
  EXPECT_EQ(config_int(CFGID_kpml), 3);
  EXPECT_EQ(h.state(call), -1);
  // Nothing was dialled: the digits were only the forward target.
  for (const auto& name : h.sip_names()) EXPECT_NE(name, "SETUP");
}

TEST(FsmdefSetupFeatures, LocalForwardAllAbandonedByHangingUpRestoresKpml) {
  GsmHarness h;
  set_int(CFGID_kpml, 3);
  uint16_t call = h.ui_offhook();
  h.ui_feature(call, CC_FEATURE_NON_BRIXA_CFWDALL);
  h.ui_onhook(call);
  EXPECT_EQ(config_int(CFGID_kpml), 3);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefSetupFeatures, LocalForwardAllAgainClearsIt) {
  GsmHarness h;
  // Forwarding is already on, so the same feature now switches it off and ends the call without
  // asking for a target.
  lm().cfwd_all_nonbrixa = true;
  uint16_t call = h.ui_offhook();
  h.ui_feature(call, CC_FEATURE_NON_BRIXA_CFWDALL);
  EXPECT_FALSE(lm().cfwd_all_nonbrixa);
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefSetupFeatures, OffHookAbbreviatedDialAsksTheDialPlan) {
  GsmHarness h;
  set_text(CFGID_abbreviatedDialURI, "x-abbr");
  uint16_t call = h.ui_offhook();
  h.ui_feature(call, CC_FEATURE_OFFHOOK_ABBRDIAL);
  EXPECT_EQ(apps().abbrdial_calls, (std::vector<uint16_t>{call}));
}

TEST(FsmdefSetupFeatures, NumberAndUrlSwitchTheDialMode) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.ui_feature(call, CC_FEATURE_URL);
  EXPECT_TRUE(lm().saw_action(call, CC_ACTION_DIAL_MODE));
  // The record is looked up again for each check, so no pointer is held across a step of the
  // machine. Mode 1 stands for a URL and 0 for a number.
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->dial_mode, 1u);
  h.ui_feature(call, CC_FEATURE_NUMBER);
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->dial_mode, 0u);
}

TEST(FsmdefSetupFeatures, EndCallWhileCollectingDigitsEndsQuietly) {
  GsmHarness h;
  uint16_t call = h.ui_offhook();
  h.forget();
  h.ui_feature(call, CC_FEATURE_END_CALL);
  // Ending the call by the feature gives the same result here as going on hook before dialling:
  // one hook notice and no release.
  EXPECT_EQ(h.sip_names(), (Names{"ONHOOK"}));
  EXPECT_EQ(h.state(call), -1);
}

TEST(FsmdefCall, EscapedPlusOfAnIncomingNumberBecomesAPlusSign) {
  // The three characters of the escape become one, with the hex digit in either case: %2B4930123
  // turns into +4930123. The last case is the shortest, where nothing follows the escape.
  const std::pair<const char*, const char*> cases[] = {{"%2B4930123", "+4930123"}, {"%2b123", "+123"}, {"%2B", "+"}};
  for (const auto& [given, shown] : cases) {
    GsmHarness h;
    uint16_t call = h.sip_setup(given);
    const fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call);
    ASSERT_NE(dcb, nullptr);
    EXPECT_STREQ(dcb->caller_id.calling_number, shown);
  }
}

}  // namespace
}  // namespace gsmtest

namespace gsmtest {
namespace {

TEST(FsmdefCall, NewCallFromRemoteCallControlHoldsTheConnectedCallAndGoesOn) {
  GsmHarness h;
  uint16_t connected = h.outgoing_connected();
  const uint16_t call = cc_get_new_call_id();
  // Before, the hold went out from the request's source, which the connected call ignores:
  // the new call waited for it for ever and the task never came to rest.
  cc_int_offhook(CC_SRC_RCC, CC_SRC_GSM, 0, 0, call, 1, nullptr, 0, 0);
  // The request was posted directly and not through a harness helper, so the queue has to be run
  // here.
  h.run();
  // The hold has not been acknowledged, so the first call is still HOLDING, yet the new call
  // already collects digits.
  EXPECT_EQ(h.state(connected), FSMDEF_S_HOLDING);
  EXPECT_EQ(h.state(call), FSMDEF_S_COLLECT_INFO);
}

}  // namespace
}  // namespace gsmtest
