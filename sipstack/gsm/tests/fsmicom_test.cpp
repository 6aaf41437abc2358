// Intercom calls (whispered incoming calls answered at once, outgoing ones on the intercom
// line, talk-back) and the relay machine that ties relaying legs to their target call.

#include <gtest/gtest.h>

#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmrelay.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

constexpr uint16_t kIntercomLine = 2;

class FsmicomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_line_text(CFGID_LINE_Name, kIntercomLine, "1002");
    set_line_int(CFGID_LINE_Feat, kIntercomLine, FSMICOM_LINE_FEATURE);
    set_line_text(CFGID_LINE_AAnsMode, kIntercomLine, "speaker");
    set_int(CFGID_speakerEnabled, 1);
  }

  // An intercom call from the far end, addressed to the intercom line's number.
  uint16_t incoming_intercom() {
    // Set before the queue is run, because the set-up is handled there. The called number below
    // matches the name that SetUp gave this line.
    lm().incoming_line = kIntercomLine;
    uint16_t call = cc_get_new_call_id();
    cc_caller_id_t caller{};
    caller.calling_number = strlib_malloc("2002", -1, __FILE__, __LINE__);
    caller.called_number = strlib_malloc("1002", -1, __FILE__, __LINE__);
    cc_msg_body_info_t body = sdp_body();
    cc_call_info_t info{};
    cc_int_setup(CC_SRC_SIP, CC_SRC_GSM, call, kIntercomLine, &caller, 0, 0, 0, nullptr, &info, FALSE, nullptr, &body,
                 FALSE);
    // The texts and the body were allocated here, so they are released here, after the set-up call
    // has returned and before the queue is run.
    cc_free_caller_id(&caller);
    cc_free_msg_body_parts(&body);
    h.run();
    return call;
  }

  GsmHarness h;
};

TEST_F(FsmicomTest, IncomingIntercomIsAnsweredWithoutRinging) {
  uint16_t call = incoming_intercom();
  EXPECT_EQ(h.state_of(call, FSM_TYPE_ICOM), FSMICOM_S_WHISPERING);
  // No PROCEEDING and no ringing: straight to the answer.
  EXPECT_EQ(h.sip_names(), (Names{"SETUP_ACK", "CONNECTED"}));
  EXPECT_FALSE(lm().saw_state(call, CC_STATE_ALERTING));
  h.sip_connected_ack(call);
  // Looked for after the far end's acknowledgement, as in the outgoing test, where it is looked
  // for after the far end connects.
  EXPECT_TRUE(lm().saw_action(call, CC_ACTION_PLAY_TONE, VCM_ZIP_ZIP));
}

TEST_F(FsmicomTest, WhisperCannotBeHeldOrTransferred) {
  uint16_t call = incoming_intercom();
  h.sip_connected_ack(call);
  h.forget();
  h.ui_feature(call, CC_FEATURE_HOLD);
  h.ui_feature(call, CC_FEATURE_XFER);
  // Both requests are turned down on the phone itself, so the far end hears nothing of them.
  EXPECT_TRUE(h.sip_names().empty());
  EXPECT_EQ(lm().notifications.size(), 2u);  // "feature unavailable" twice
}

TEST_F(FsmicomTest, TalkBackTurnsTheWhisperIntoATwoWayCall) {
  uint16_t call = incoming_intercom();
  h.sip_connected_ack(call);
  h.forget();
  h.ui_feature(call, CC_FEATURE_INTERCOM, nullptr, kIntercomLine);
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].name(), "FEATURE RESUME");
  // A plain resume and a talk-back use the same message. The purpose is what tells the far end
  // which one is meant.
  EXPECT_EQ(out[0].msg.feature.data.resume.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_TALKBACK));
  cc_feature_data_t data{};
  // The acknowledgement carries the far end's media answer. The checks for CONNECTED and talk-back
  // mode come after it, since the request alone is not the end of the exchange.
  data.resume.msg_body = sdp_body("v=0 answer");
  h.sip_feature_ack(call, CC_FEATURE_RESUME, CC_CAUSE_OK, &data);
  EXPECT_EQ(h.state_of(call, FSM_TYPE_ICOM), FSMICOM_S_CONNECTED);
  const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call);
  ASSERT_NE(icb, nullptr);
  EXPECT_EQ(icb->mode, FSMICOM_MODE_TALKBACK);
}

TEST_F(FsmicomTest, OutgoingIntercomDialsOnTheIntercomLine) {
  uint16_t call = cc_get_new_call_id();
  cc_feature_data_t data{};
  // The number travels inside the feature data, so this one request both opens the call and dials.
  // The size limit keeps the text within its field and ends it with a null.
  snprintf(data.newcall.dialstring, sizeof(data.newcall.dialstring), "%s", "3003");
  h.ui_feature(call, CC_FEATURE_INTERCOM, &data, kIntercomLine);
  // The intercom machine is already CONNECTED when the number has been dialled, before the far end
  // has answered.
  EXPECT_EQ(h.state_of(call, FSM_TYPE_ICOM), FSMICOM_S_CONNECTED);
  auto out = h.sip();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().name(), "SETUP");
  EXPECT_EQ(out.back().called_number, "3003");
  h.sip_connected(call);
  EXPECT_TRUE(lm().saw_action(call, CC_ACTION_PLAY_TONE, VCM_ZIP_ZIP));
  // Hold ends an intercom call instead.
  h.forget();
  h.ui_feature(call, CC_FEATURE_HOLD, nullptr, kIntercomLine);
  auto names = h.sip_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "RELEASE(5)");
  // The intercom record is gone as soon as the release is sent, without waiting for the far end to
  // confirm it.
  EXPECT_EQ(fsmicom_get_icb_by_call_id(call), nullptr);
}

TEST_F(FsmicomTest, DialStringOnAnOrdinaryLineIsNoIntercom) {
  uint16_t call = h.outgoing_connected();
  // IDLE and not -1: the ordinary call does have an intercom machine, but that machine stays out
  // of it and keeps no record.
  EXPECT_EQ(h.state_of(call, FSM_TYPE_ICOM), FSMICOM_S_IDLE);
  EXPECT_EQ(fsmicom_get_icb_by_call_id(call), nullptr);
}

// ---- relay ----

TEST(Fsmrelay, RelayingLegsFollowTheirTargetCall) {
  GsmHarness h;
  uint16_t target = h.outgoing_connected();
  uint16_t leg = h.incoming_connected();
  cc_feature_data_t join{};
  join.newcall.join_target_call_id = leg;
  // The cause makes this join a relay. The same join with CC_CAUSE_BARGE leaves the machine idle,
  // as the last relay test shows.
  join.newcall.cause = CC_CAUSE_RELAY;
  // The join is posted to the target and names the leg in its data, yet both calls' relay machines
  // become active and both calls end up in one group.
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, target, 1, CC_FEATURE_JOIN, &join);
  h.run();
  EXPECT_EQ(h.state_of(target, FSM_TYPE_REL), FSMRELAY_S_ACTIVE);
  EXPECT_EQ(h.state_of(leg, FSM_TYPE_REL), FSMRELAY_S_ACTIVE);
  EXPECT_TRUE(fsmrelay_is_relaying_leg(leg));
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(target)->group_id, fsmdef_get_dcb_by_call_id(leg)->group_id);
  // Ending the target ends its relaying leg too.
  h.forget();
  h.ui_feature(target, CC_FEATURE_END_CALL);
  EXPECT_EQ(h.state(target), FSMDEF_S_RELEASING);
  EXPECT_EQ(h.state(leg), FSMDEF_S_RELEASING);
  // The leg stops counting as relaying as soon as its release begins, although the call itself is
  // still in RELEASING.
  EXPECT_FALSE(fsmrelay_is_relaying_leg(leg));
}

TEST(Fsmrelay, EndCallReachesTheCallEvenWithoutARelayRecord) {
  GsmHarness h;
  uint16_t call = h.outgoing_connected();
  // A relay FCB left active without its record (nothing the machines do now leaves one so).
  fsm_change_state(fsm_get_fcb_by_call_id_and_type(call, FSM_TYPE_REL), __LINE__, FSMRELAY_S_ACTIVE);
  // The relay machine sees an active state but finds no record. It must still let END_CALL through
  // to the default machine, or the call could not be ended.
  h.ui_feature(call, CC_FEATURE_END_CALL);
  EXPECT_EQ(h.state(call), FSMDEF_S_RELEASING);
}

TEST(Fsmrelay, JoinThatIsNoRelayLeavesTheMachineIdle) {
  GsmHarness h;
  uint16_t target = h.outgoing_connected();
  uint16_t other = h.incoming_connected();
  cc_feature_data_t join{};
  join.newcall.join_target_call_id = other;
  join.newcall.cause = CC_CAUSE_BARGE;
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, target, 1, CC_FEATURE_JOIN, &join);
  h.run();
  // Apart from the cause, the set-up matches the relay test, so the idle state comes down to that
  // one value.
  EXPECT_EQ(h.state_of(target, FSM_TYPE_REL), FSMRELAY_S_IDLE);
}

}  // namespace
}  // namespace gsmtest
