// Shared lines: calls of the other phones on the line shown from their dialog NOTIFYs, barge
// into them, taking over a held one, and Do Not Disturb hiding them.

#include <gtest/gtest.h>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/config_ids.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

class FsmshrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    apps().cc_mode = 0;  // shared lines are the call-control server's
    set_line_int(CFGID_LINE_Shared, 1, 1);
  }

  // A dialog of another phone on line 1, as the SIP side reports it.
  void notify(uint16_t call_id, uint32_t state, uint32_t flags = 0, uint16_t instance = 3) {
    cc_feature_data_t data{};
    data.notify.subscription = CC_SUBSCRIPTIONS_DIALOG;
    cc_dialog_notify_t& dialog = data.notify.dialog;
    sstrncpy(dialog.remote_name, "Carl", sizeof(dialog.remote_name));
    sstrncpy(dialog.remote_number, "2002", sizeof(dialog.remote_number));
    dialog.dialog_state = state;
    dialog.call_instance_id = instance;
    dialog.orientation = 1;
    dialog.dialog_flags = flags;
    h.sip_feature(call_id, CC_FEATURE_NOTIFY, &data);
  }

  GsmHarness h;
};

TEST_F(FsmshrTest, ConfirmedDialogOfAnotherPhoneIsShownUntilItEnds) {
  const uint16_t remote = cc_get_new_call_id();
  notify(remote, 4);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), FSMSHR_S_ACTIVE);
  EXPECT_EQ(h.state(remote), FSMDEF_S_IDLE);  // no call of ours
  EXPECT_TRUE(ui_saw(remote, CALL_NEWCALL));
  EXPECT_FALSE(gsm_is_idle());
  notify(remote, 5);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), -1);
  EXPECT_TRUE(gsm_is_idle());
  EXPECT_EQ(lm().chain_count, 0);
}

TEST_F(FsmshrTest, TerminatedDialogThatWasNeverShownLeavesNothing) {
  const uint16_t remote = cc_get_new_call_id();
  notify(remote, 5);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), -1);
  EXPECT_EQ(lm().chain_count, 0);
}

TEST_F(FsmshrTest, BargeCallsTheSharedCallsPartyAsABarge) {
  const uint16_t remote = cc_get_new_call_id();
  notify(remote, 4);
  h.forget();
  h.ui_feature(remote, CC_FEATURE_BARGE);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), FSMSHR_S_BARGED);
  auto out = h.sip();
  const SipOut* setup = nullptr;
  for (const auto& item : out) {
    if (item.name() == "SETUP") setup = &item;
  }
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->called_number, "2002");
  EXPECT_EQ(setup->msg.setup.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_BARGE));
  EXPECT_EQ(setup->msg.setup.call_info.dialog_ref, remote);
  const uint16_t barge_call = setup->call_id();
  EXPECT_NE(barge_call, remote);
  EXPECT_EQ(h.state(barge_call), FSMDEF_S_CALL_SENT);
}

TEST_F(FsmshrTest, HeldCallOfAnotherPhoneIsTakenOverWithReplaces) {
  const uint16_t remote = cc_get_new_call_id();
  notify(remote, 4, CC_DIALOG_FLAG_HELD);
  h.forget();
  h.ui_feature(remote, CC_FEATURE_RESUME);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), FSMSHR_S_RESUME_PENDING);
  auto out = h.sip();
  const SipOut* setup = nullptr;
  for (const auto& item : out) {
    if (item.name() == "SETUP") setup = &item;
  }
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->msg.setup.call_info.purpose, static_cast<uint32_t>(CC_CALLINFO_REPLACES));
  EXPECT_EQ(setup->msg.setup.call_info.dialog_ref, remote);
  EXPECT_TRUE(setup->msg.setup.replaces);
  // The new call answered: the shown call goes once its dialog ends.
  h.sip_alerting(setup->call_id());
  h.sip_connected(setup->call_id());
  EXPECT_EQ(h.state(setup->call_id()), FSMDEF_S_CONNECTED);
  notify(remote, 5);
  EXPECT_EQ(h.state_of(remote, FSM_TYPE_SHR), -1);
}

TEST_F(FsmshrTest, DoNotDisturbHidesOtherPhonesCallsUnlessMarkedForIt) {
  apps().dnd_state = 1;
  apps().dnd_option = 1;
  const uint16_t hidden = cc_get_new_call_id();
  notify(hidden, 2, 0, 3);
  const uint16_t reported = cc_get_new_call_id();
  notify(reported, 2, CC_DIALOG_FLAG_REPORT_IN_DND, 4);
  EXPECT_EQ(fsmutil_is_shown_calls_ci_element_set(3, 1), 0);
  EXPECT_NE(fsmutil_is_shown_calls_ci_element_set(4, 1), 0);
}

TEST_F(FsmshrTest, OwnCallOnTheIdOfAnotherPhonesCallCanStillBeEnded) {
  const uint16_t call = cc_get_new_call_id();
  notify(call, 1);
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call, 1, CC_FEATURE_NEW_CALL, nullptr);
  h.run();
  ASSERT_EQ(h.state(call), FSMDEF_S_COLLECT_INFO);
  // Before, the shared-line machine kept END_CALL from the call's own machine: a new call
  // waiting for this one to end re-posted itself for ever.
  cc_int_feature(CC_SRC_GSM, CC_SRC_GSM, call, 1, CC_FEATURE_END_CALL, nullptr);
  h.run();
  EXPECT_NE(h.state(call), FSMDEF_S_COLLECT_INFO);
}

TEST_F(FsmshrTest, DialogOfOurOwnCallIsFollowedLocally) {
  uint16_t call = h.outgoing_connected();
  notify(call, 4, CC_DIALOG_FLAG_LOCAL, 1);
  EXPECT_EQ(h.state_of(call, FSM_TYPE_SHR), FSMSHR_S_LOCAL_DIALOG_ACTIVE);
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
}

}  // namespace
}  // namespace gsmtest
