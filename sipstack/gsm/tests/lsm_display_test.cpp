// Call display and per-call queries: forwarding targets, call-forward-all flags, the caller-id
// update and the consulted leg of a local conference, placed-call and in-alert texts, the
// per-call getters and setters, and whether the application has to send DTMF itself.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmdef_private.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/gsm/tests/gsm_media_harness.h"
#include "sipstack/gsm/tests/sdp_text.h"

namespace gsmtest {
namespace {

// The checks read the posts sent to the UI, and the set-up is done by writing straight into the
// call's dcb, the active server and the conference table. Tests therefore empty the posts after
// each preparation step.
class LsmDisplay : public GsmMediaTest {
 protected:
  // The base set-up has to run first. Address and port are the server part that forwarding targets
  // are completed with, and the final read drops posts caused by the set-up itself.
  void SetUp() override {
    GsmMediaTest::SetUp();
    snprintf(server_.address, sizeof(server_.address), "%s", "192.0.2.10");
    server_.port = 5070;
    ui_posts();
  }

  void TearDown() override {
    // The conference table is shared by all tests. An entry left behind could make a later call
    // with the same id look like a consulted leg and suppress its display updates, so every slot
    // is cleared.
    for (int i = 0; i < FSMCNF_MAX_CCBS; ++i) fsmcnf_ccb_table()[i] = fsmcnf_ccb_t{};
    GsmMediaTest::TearDown();
  }

  void state(const TestCall& call, cc_fsm_call_state_t value, uint32_t cause = 0) {
    cc_state_data_t data = {};
    data.caller_id = call.dcb->caller_id;
    data.cause = cause;
    cc_call_state(call.call_id, call.line, value, &data);
  }

  // ui_posts() hands over and empties the whole list, so one call of this helper also discards the
  // posts of other kinds. A test that needs two kinds from the same step has to take ui_posts()
  // once and pick from that.
  std::vector<UiPost> posts_of(int command, int event) {
    std::vector<UiPost> out;
    for (const UiPost& post : ui_posts()) {
      if (post.command == command && post.event == event) out.push_back(post);
    }
    return out;
  }

  // The caller-id block owns its strings, so each old one is released before it is replaced. An
  // empty text is a valid value and is used to test the fallbacks.
  static void set_caller(TestCall& call, const char* name, const char* number) {
    strlib_free(call.dcb->caller_id.calling_name);
    strlib_free(call.dcb->caller_id.calling_number);
    call.dcb->caller_id.calling_name = strlib_malloc(name, -1, __FILE__, __LINE__);
    call.dcb->caller_id.calling_number = strlib_malloc(number, -1, __FILE__, __LINE__);
    call.dcb->caller_id.display_calling_number = 1;
  }

  static void set_called(TestCall& call, const char* number) {
    strlib_free(call.dcb->caller_id.called_number);
    call.dcb->caller_id.called_number = strlib_malloc(number, -1, __FILE__, __LINE__);
  }

  // The info block is a local reached through a pointer, so it is valid only until cc_call_action
  // returns. It carries just the flags: the identity to show is taken from the call's dcb, which a
  // test fills in first.
  void update_ui(const TestCall& call, uint32_t kind, uint16_t flags = 0) {
    cc_feature_data_callinfo_t info = {};
    info.feature_flag = flags;
    cc_action_data_t data = {};
    data.update_ui.kind = kind;
    data.update_ui.info = &info;
    cc_call_action(call.call_id, call.line, CC_ACTION_UPDATE_UI, &data);
  }
};

// Besides 0 to 9 only 14 and 15 have a character of their own. Other values, such as 10 or the
// negative -1, give x and do not index outside a table.
TEST_F(LsmDisplay, DigitsBecomeTheirCharacters) {
  const char expected[] = "0123456789";
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(lsm_digit2ch(digit), expected[digit]);
  EXPECT_EQ(lsm_digit2ch(14), '*');
  EXPECT_EQ(lsm_digit2ch(15), '#');
  EXPECT_EQ(lsm_digit2ch(10), 'x');
  EXPECT_EQ(lsm_digit2ch(-1), 'x');
}

// One forwarding target with the server address in force. The address belongs to the case because
// one of them needs it to be empty.
struct Forward {
  const char* name;
  const char* target;
  const char* server;  // the active server's address
  const char* expected;
};

class LsmForward : public LsmDisplay, public ::testing::WithParamInterface<Forward> {};

TEST_P(LsmForward, TargetIsCompletedWithAServerPart) {
  set_line_text(CFGID_LINE_CfwdAll, 1, GetParam().target);
  // Replaces the address from SetUp, while the port stays 5070 for all cases.
  snprintf(server_.address, sizeof(server_.address), "%s", GetParam().server);
  const char* forwarded = lsm_is_phone_forwarded(1);
  ASSERT_NE(forwarded, nullptr);
  EXPECT_STREQ(forwarded, GetParam().expected);
}

const Forward kForwards[] = {
    {"NumberOnly", "2002", "192.0.2.10", "2002@192.0.2.10:5070"},
    {"NumberOnlyWithoutServerAddress", "2002", "", "2002@:5060"},
    {"HostNameWithPortLosesThePort", "2002@pbx.example:5080", "192.0.2.10", "2002@pbx.example"},
    {"AddressWithPortIsKept", "2002@192.0.2.20:5080", "192.0.2.10", "2002@192.0.2.20:5080"},
    {"HostNameIsKept", "2002@pbx.example", "192.0.2.10", "2002@pbx.example"},
    {"AddressGetsTheServerPort", "2002@192.0.2.20", "192.0.2.10", "2002@192.0.2.20:5070"},
};
INSTANTIATE_TEST_SUITE_P(LsmDisplay, LsmForward, ::testing::ValuesIn(kForwards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LsmDisplay, NoTargetOrNoCallControlServerIsNoForwarding) {
  EXPECT_EQ(lsm_is_phone_forwarded(1), nullptr);
  EXPECT_EQ(lsm_check_cfwd_all_nonbrixa(1), 0);
  set_line_text(CFGID_LINE_CfwdAll, 1, "2002");
  EXPECT_EQ(lsm_check_cfwd_all_nonbrixa(1), 1);
  EXPECT_EQ(lsm_check_cfwd_all_nonbrixa(2), 0);
  set_cc_mode(2);
  EXPECT_EQ(lsm_is_phone_forwarded(1), nullptr);
}

TEST_F(LsmDisplay, ForwardAllOnTheServerIsAFlagAndAPostTheLocalOneOnlyAPost) {
  EXPECT_EQ(lsm_set_cfwd_all_brixa(2, "3003"), 0);
  EXPECT_EQ(lsm_check_cfwd_all_brixa(2), 1);
  EXPECT_EQ(lsm_check_cfwd_all_brixa(1), 0);
  std::vector<UiPost> posts = posts_of(CCAPP_FEATURE_UPDATE, DEVICE_FEATURE_CFWD);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].line, 2);
  EXPECT_EQ(posts[0].value, 1);
  EXPECT_EQ(posts[0].text, "3003");
  lsm_clear_cfwd_all_brixa(2);
  EXPECT_EQ(lsm_check_cfwd_all_brixa(2), 0);
  posts = posts_of(CCAPP_FEATURE_UPDATE, DEVICE_FEATURE_CFWD);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].value, 0);

  lsm_set_cfwd_all_nonbrixa(1, "4004");
  EXPECT_EQ(lsm_check_cfwd_all_brixa(1), 0);
  posts = posts_of(CCAPP_FEATURE_UPDATE, DEVICE_FEATURE_CFWD);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, "4004");
  EXPECT_EQ(lsm_set_cfwd_all_brixa(9, "x"), 1);
}

// The caller information a state posts carries the call's direction, and the line's own
// number (line 1 is 1001) stands on the local side of it: the called party of a call in, the
// calling party of a call out. The far side's caller-id block says nothing of the direction.
TEST_F(LsmDisplay, CallerInformationOfAStateCarriesTheCallsDirection) {
  // The type is what the call was created with, and shown is the direction the UI should get. They
  // differ for a forwarded call, which is shown as incoming.
  struct Case {
    const char* what;
    uint32_t type;
    cc_fsm_call_state_t state;
    uint32_t cause;
    int shown;
    const char* calling;
    const char* called;
  };
  const Case cases[] = {
      {"ringing in", FSMDEF_CALL_TYPE_INCOMING, CC_STATE_ALERTING, 0, FSMDEF_CALL_TYPE_INCOMING, "2001", "1001"},
      {"forwarded in, not retained", FSMDEF_CALL_TYPE_FORWARD, CC_STATE_ALERTING, 0, FSMDEF_CALL_TYPE_INCOMING,
       "2001", "1001"},
      {"dialled out", FSMDEF_CALL_TYPE_OUTGOING, CC_STATE_DIALING_COMPLETED, 0, FSMDEF_CALL_TYPE_OUTGOING, "1001",
       "2001"},
      {"busy out, media kept", FSMDEF_CALL_TYPE_OUTGOING, CC_STATE_CALL_FAILED, CC_CAUSE_UI_STATE_BUSY,
       FSMDEF_CALL_TYPE_OUTGOING, "1001", "2001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestCall call = new_call(1, c.type);
    // The far party's number goes on the far side of the call only. The line's own 1001 is left
    // unset, so finding it in the post proves that the line manager filled it in.
    if (c.type == FSMDEF_CALL_TYPE_OUTGOING) {
      set_called(call, "2001");
    } else {
      set_caller(call, "Far Phone", "2001");
    }
    // If the caller-id block already named a direction, the test could pass by copying it. Zero
    // here means the direction has to come from the call's own type.
    ASSERT_EQ(call.dcb->caller_id.call_type, 0u) << "the far side gave no direction";
    ui_posts();
    state(call, c.state, c.cause);
    const std::vector<UiPost> infos = posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].value, c.shown);
    EXPECT_EQ(infos[0].calling_number, c.calling);
    EXPECT_EQ(infos[0].called_number, c.called);
    // Ends the call and drops its posts, so the next case has the line to itself and counts only
    // its own caller information.
    state(call, CC_STATE_ONHOOK, CC_CAUSE_NORMAL);
    ui_posts();
  }
}

TEST_F(LsmDisplay, CallerIdChangeIsShownOnceAndMarksAConferenceName) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_OUTGOING);
  state(call, CC_STATE_FAR_END_ALERTING);
  ui_posts();
  // The update is shown only while this mark is set. The first update clears it, which is why the
  // same request further down posts nothing.
  call.dcb->ui_update_required = 1;
  strlib_free(call.dcb->caller_id.called_name);
  // The text is passed as a C string, so the closing 0 is needed. The cast is needed as well,
  // because 0x80 does not fit a signed char and the braces forbid narrowing.
  const char conference[] = {static_cast<char>(0x80), 0x34, 0};
  call.dcb->caller_id.called_name = strlib_malloc(conference, -1, __FILE__, __LINE__);
  update_ui(call, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID);
  std::vector<UiPost> infos = posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].value, FSMDEF_CALL_TYPE_OUTGOING);
  EXPECT_EQ(call.dcb->ui_update_required, 0);
  EXPECT_EQ(call.dcb->called_is_conference, 1);
  update_ui(call, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID);
  EXPECT_TRUE(posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION).empty());
}

// The call machine marks the call when a call-information update names another party, and the
// line manager shows the party it marked: the new identity is posted once, and the mark is clear.
TEST_F(LsmDisplay, CallInformationNamingANewPartyIsShownOnce) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  set_caller(call, "Sipp Caller", "3001");
  state(call, CC_STATE_ALERTING);
  state(call, CC_STATE_CONNECTED);
  ui_posts();
  // The mark is not set by hand here. A message as the call machine receives it goes through
  // fsmdef_update_callinfo, so the test covers both the marking and the display that follows from
  // it.
  cc_msg_t msg = {};
  msg.feature.data_valid = 1;
  cc_feature_data_callinfo_t& info = msg.feature.data.callinfo;
  info.feature_flag = CC_CALLINFO_FLAG_CALLER_ID;
  info.caller_id.calling_name = strlib_malloc("New Party", -1, __FILE__, __LINE__);
  info.caller_id.calling_number = strlib_malloc("3999", -1, __FILE__, __LINE__);
  info.caller_id.display_calling_number = 1;
  fsmdef_update_callinfo(call.dcb, &msg);
  // The message's own strings are released once the update is done. The posts read afterwards
  // still hold the new name and number, so they do not depend on the message.
  cc_free_caller_id(&info.caller_id);
  const std::vector<UiPost> infos = posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].calling_name, "New Party");
  EXPECT_EQ(infos[0].calling_number, "3999");
  EXPECT_EQ(infos[0].value, FSMDEF_CALL_TYPE_INCOMING);
  EXPECT_EQ(call.dcb->ui_update_required, 0);
  update_ui(call, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID);
  EXPECT_TRUE(posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION).empty()) << "shown once";
}

TEST_F(LsmDisplay, CallerIdUpdateOfTheConsultedLegOfALocalConferenceChangesNothing) {
  TestCall host = new_call(1, FSMDEF_CALL_TYPE_OUTGOING);
  TestCall consulted = new_call(1, FSMDEF_CALL_TYPE_OUTGOING);
  state(host, CC_STATE_CONNECTED);
  state(consulted, CC_STATE_CONNECTED);
  // The entry is written straight into the table and describes a finished local conference: host
  // and consulted call ids, active, and the local-complete flag. TearDown clears it again.
  fsmcnf_ccb_t& ccb = fsmcnf_ccb_table()[0];
  ccb.cnf_id = 1;
  ccb.cnf_call_id = host.call_id;
  ccb.cns_call_id = consulted.call_id;
  ccb.active = 1;
  ccb.cnf_flags = FSMCNF_F_LOCAL_COMPLETE;
  ui_posts();
  consulted.dcb->ui_update_required = 1;
  update_ui(consulted, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID | CC_CALLINFO_FLAG_SECURITY);
  EXPECT_TRUE(ui_posts().empty());
  // The mark stays set because the update was skipped, not carried out. The new identity is thus
  // still recorded as not yet shown.
  EXPECT_EQ(consulted.dcb->ui_update_required, 1);
  // The host leg is shown.
  host.dcb->ui_update_required = 1;
  update_ui(host, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID);
  EXPECT_EQ(posts_of(CCAPP_SESSION_UPDATE, CALL_INFORMATION).size(), 1u);
}

TEST_F(LsmDisplay, RingingCallWithANewCallerAnnouncesItAgain) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  set_caller(call, "Far Party", "2001");
  state(call, CC_STATE_ALERTING);
  ui_posts();
  call.dcb->ui_update_required = 1;
  update_ui(call, CC_UPDATE_CALLER_INFO, CC_CALLINFO_FLAG_CALLER_ID);
  // The notification of a call is shown as its status, then the status is set.
  int shown = 0;
  // Each matching post adds 1 and other status texts add 0. Two are expected: one from the
  // notification and one from setting the status.
  for (const UiPost& post : posts_of(CCAPP_SESSION_UPDATE, CALL_STATUS)) shown += post.text == "From Far Party";
  EXPECT_EQ(shown, 2);
}

// The name is empty from the start, so the number is used with the "From " prefix. With the number
// empty too, the fixed phrase is posted without any prefix.
TEST_F(LsmDisplay, InAlertTextFallsBackToTheNumberThenToThePhrase) {
  TestCall call = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  set_caller(call, "", "2001");
  lsm_update_inalert_status(call.call_id, 1, &call.dcb->caller_id, FALSE);
  std::vector<UiPost> posts = ui_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, "From 2001");
  set_caller(call, "", "");
  lsm_update_inalert_status(call.call_id, 1, &call.dcb->caller_id, FALSE);
  posts = ui_posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, std::string("\x80\x38"));
}

// The called number comes first, and the dialled digits count only when it is empty. With both
// empty no post is made, so the UI does not get an empty placed-call entry.
TEST_F(LsmDisplay, PlacedCallTakesTheCalledNumberOrTheDialledDigits) {
  TestCall call = new_call();
  set_called(call, "2002");
  lsm_update_placed_callinfo(call.dcb);
  std::vector<UiPost> placed = posts_of(CCAPP_SESSION_UPDATE, CALL_PLACED_INFO);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].text, "2002");
  set_called(call, "");
  apps().dialed_digits = "5551234";
  lsm_update_placed_callinfo(call.dcb);
  placed = posts_of(CCAPP_SESSION_UPDATE, CALL_PLACED_INFO);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].text, "5551234");
  apps().dialed_digits.clear();
  lsm_update_placed_callinfo(call.dcb);
  EXPECT_TRUE(posts_of(CCAPP_SESSION_UPDATE, CALL_PLACED_INFO).empty());
}

TEST_F(LsmDisplay, StatusNotificationAndRingingDisplay) {
  TestCall call = new_call();
  // Call id 0 means no call here, and a status without a call is dropped. The notification below
  // needs no call, since it is posted as a device feature update and not as a session update.
  lsm_ui_display_status("Status text", 1, 0);
  EXPECT_TRUE(ui_posts().empty());
  lsm_ui_display_status("Status text", 1, call.call_id);
  std::vector<UiPost> posts = posts_of(CCAPP_SESSION_UPDATE, CALL_STATUS);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, "Status text");
  lsm_ui_display_notify("Notice", 3);
  posts = posts_of(CCAPP_FEATURE_UPDATE, DEVICE_NOTIFICATION);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].text, "Notice");
  lsm_display_control_ringin_call(call.call_id, 1, TRUE);
  posts = posts_of(CCAPP_SESSION_UPDATE, CALL_STATE);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].state, LSM_UI_RINGIN);
  EXPECT_EQ(posts[0].attr, 2);
}

TEST_F(LsmDisplay, GettersGiveTheirDefaultsWithoutACall) {
  EXPECT_EQ(lsm_get_state(4321), -1);
  EXPECT_EQ(lsm_get_ui_id(4321), 0);
  EXPECT_EQ(lsm_get_callid_from_ui_id(4321), 0);
  EXPECT_EQ(lsm_get_video_mute(4321), -1);
  EXPECT_EQ(lsm_get_line_by_call_id(4321), 1);
  EXPECT_FALSE(lsm_is_it_priority_call(4321));
  // The combined status is 4 only if both legs have 4. Otherwise these cases give 1, also for 2
  // with 4, so the result is not simply the smaller value.
  EXPECT_EQ(lsm_get_security_status_for_conf_call(4, 4), 4);
  EXPECT_EQ(lsm_get_security_status_for_conf_call(4, 1), 1);
  EXPECT_EQ(lsm_get_security_status_for_conf_call(2, 4), 1);
}

TEST_F(LsmDisplay, PerCallSettersReachTheCallsRecord) {
  TestCall call = new_call(2);
  lsm_lcb_t* lcb = lsm_get_lcb(call.call_id);
  ASSERT_NE(lcb, nullptr);
  EXPECT_EQ(lsm_get_line_by_call_id(call.call_id), 2);
  // The UI id has to be set first, because the mute and window setters below find the call by 77.
  // The mute getter takes the call id instead, which shows that both ids lead to the same record.
  lsm_set_ui_id(call.call_id, 77);
  EXPECT_EQ(lsm_get_ui_id(call.call_id), 77);
  EXPECT_EQ(lsm_get_callid_from_ui_id(77), call.call_id);
  lsm_set_video_mute(77, 1);
  EXPECT_EQ(lsm_get_video_mute(call.call_id), 1);
  lsm_set_video_window(77, 1, 2, 3, 4, 5);
  int32_t window[5] = {};
  lsm_get_video_window(77, window);
  EXPECT_EQ(window[0], 1);
  EXPECT_EQ(window[4], 5);
  // The flags add up: each setter puts in its own bit and keeps the others, so the last check
  // expects all three together.
  lsm_set_lcb_dialed_str_flag(call.call_id);
  EXPECT_EQ(lcb->flags.load(), static_cast<uint32_t>(LSM_FLAGS_DIALED_STRING));
  lsm_set_lcb_call_priority(call.call_id);
  EXPECT_TRUE(lsm_is_it_priority_call(call.call_id));
  lsm_set_lcb_dusting_call(call.call_id);
  EXPECT_EQ(lcb->flags.load(),
            static_cast<uint32_t>(LSM_FLAGS_DIALED_STRING | LSM_FLAGS_CALL_PRIORITY | LSM_FLAGS_DUSTING));
}

// The answered call names the group: ringing calls with the same global call id are marked, even
// on another line, while the call with gcid-2 keeps ringing. Removing the mark goes through the
// same id.
TEST_F(LsmDisplay, PreventRingingMarksTheRingingCallsOfTheSameGlobalCallId) {
  TestCall answered = new_call(1, FSMDEF_CALL_TYPE_INCOMING);
  TestCall shared = new_call(2, FSMDEF_CALL_TYPE_INCOMING);
  TestCall other = new_call(2, FSMDEF_CALL_TYPE_INCOMING);
  state(shared, CC_STATE_ALERTING);
  state(other, CC_STATE_ALERTING);
  lsm_update_gcid(answered.call_id, "gcid-1");
  // If this second id replaced the first, the answered call would no longer match the shared one
  // and the mark below would miss it.
  lsm_update_gcid(answered.call_id, "gcid-other");  // kept once set
  lsm_update_gcid(shared.call_id, "gcid-1");
  lsm_update_gcid(other.call_id, "gcid-2");
  EXPECT_STREQ(lsm_get_lcb(answered.call_id)->gcid, "gcid-1");
  lsm_set_lcb_prevent_ringing(answered.call_id);
  EXPECT_TRUE(lsm_get_lcb(shared.call_id)->flags.load() & LSM_FLAGS_PREVENT_RINGING);
  EXPECT_FALSE(lsm_get_lcb(other.call_id)->flags.load() & LSM_FLAGS_PREVENT_RINGING);
  lsm_remove_lcb_prevent_ringing(answered.call_id);
  EXPECT_FALSE(lsm_get_lcb(shared.call_id)->flags.load() & LSM_FLAGS_PREVENT_RINGING);
}

// KPML stays subscribed from the middle of the test on, so the later answers change with the
// negotiation alone: 1 with telephone-event in the offer, and 0 again when a new offer drops it. A
// call that is not far enough along or does not exist gives 0.
TEST_F(LsmDisplay, ApplicationSendsDtmfUnlessOnlyKpmlIsSubscribed) {
  TestCall call = new_call();
  EXPECT_EQ(lsm_isAppDTMFNeeded(call.call_id), 0);  // not yet ringing out or connected
  state(call, CC_STATE_CONNECTED);
  EXPECT_EQ(lsm_isAppDTMFNeeded(call.call_id), 1);  // neither telephone-event nor KPML
  apps().kpml_subscribed = true;
  EXPECT_EQ(lsm_isAppDTMFNeeded(call.call_id), 0);
  // The negotiation notes telephone-event for the other tasks that ask.
  EXPECT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0 101", "a=rtpmap:101 telephone-event/8000"})),
            CC_CAUSE_OK);
  EXPECT_EQ(lsm_isAppDTMFNeeded(call.call_id), 1);
  EXPECT_EQ(offer(call, remote_sdp({"m=audio 49170 RTP/AVP 0"}), false), CC_CAUSE_OK);
  EXPECT_EQ(lsm_isAppDTMFNeeded(call.call_id), 0);
  EXPECT_EQ(lsm_isAppDTMFNeeded(4321), 0);
}

}  // namespace
}  // namespace gsmtest
