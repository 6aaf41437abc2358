// Remote call control: admission, the NOTIFYs along the call's states, the state timer,
// repeats, norefersub, branch mode, tones in a BYE, digit codes, and the phone's own requests.

#include "sipstack/gsm/rccapp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "sipstack/common/sll_lite.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/dialplanint.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/tests/dial_plan_bench.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/config_ids.h"

namespace {

using dptest::neighbours;
using Strings = std::vector<std::string>;

constexpr uint16_t kLine = 1;
constexpr uint16_t kCall = 3;
constexpr uint32_t kSub = 7;

// Value initialisation leaves each field but the kind zero or empty. Tests lean on this for "not
// given": a pickup without a line, a dial request without a type, a monitor request without an
// agent.
rcc_request_rec_t request_of(int kind) {
  rcc_request_rec_t q{};
  q.rcc_request_type = kind;
  return q;
}

// The line number stays 0 here; a test that needs the text on a particular line has to fill it in,
// as StatusLineActions does.
rcc_request_rec_t status_line(const char* action, const char* text = "Hello") {
  rcc_request_rec_t q = request_of(RCC_STATUSLINE_UPDATE_REQ);
  sstrncpy(q.statuslineupdatereq.action, action, sizeof(q.statuslineupdatereq.action));
  sstrncpy(q.statuslineupdatereq.statustext, text, sizeof(q.statuslineupdatereq.statustext));
  return q;
}

// googletest constructs a new fixture for each test, so each one gets its own bench and its own
// start_rcc() before the body runs.
class RemoteCallControl : public ::testing::Test {
 protected:
  void SetUp() override { bench.start_rcc(); }

  // Hands back the texts sent since they were last taken, not a running log. A later ask() or
  // state() in the same test therefore compares only what is new, and calling ask() without using
  // its result still clears the list.
  Strings ask(const rcc_request_rec_t& q, bool norefersub = false, uint32_t mark = 0, const char* raw = nullptr) {
    bench.rcc_request(kSub, kLine, kCall, q, norefersub, mark, raw);
    return bench.sip_texts();
  }
  // The update is handled when the bench runs, so the result is the pending request's reaction to
  // this one state. An empty result means the state was accepted as a step on the way, or that no
  // request was waiting for it.
  Strings state(int s) {
    rcc_update_state(kLine, kCall, s);
    bench.run();
    return bench.sip_texts();
  }

  dptest::DialPlanBench bench;
};

// Separates two kinds of failure. A request refused at admission gets a bare TERM, with neither
// ACK nor NOTIFY. One that is admitted but cannot be carried out gets 202 and the 100 first, and
// its failure follows as a NOTIFY with 405, as the unidentified kind shows.
TEST_F(RemoteCallControl, AdmissionReasons) {
  struct Case {
    const char* name;
    rcc_request_rec_t request;
    int enabled;
    int cc_mode;
    bool call_ok;
    bool speaker;
    Strings sent;
  };
  // The zeroed request is the whole point: its agent data is missing, while the row's other
  // conditions are all favourable.
  rcc_request_rec_t monitor_without_agent = request_of(RCC_MONITOR_CALL_REQ);
  rcc_request_rec_t group_pickup = request_of(RCC_PICKUP_REQ);
  // Type 2 is the group pickup, which needs a dial string; that field is left empty.
  group_pickup.pickupreq.pickuptype = 2;
  const Case cases[] = {
      {"disabled", request_of(RCC_HOLD_REQ), 0, CC_MODE_BRIXA, true, true, {"TERM 7"}},
      {"branch mode refuses a hold", request_of(RCC_HOLD_REQ), 1, CC_MODE_BOCQ, true, true, {"TERM 7"}},
      {"branch mode runs a status line", status_line("notify_display"), 1, CC_MODE_BOCQ, true, true,
       {"ACK 7 202", "NOTIFY 7 rcc 100", "NOTIFY 7 rcc 201", "TERM 7"}},
      {"branch mode runs an idle prompt", request_of(RCC_SET_IDLE_STATUS_PROMPT_REQ), 1, CC_MODE_BOCQ, true, true,
       {"ACK 7 202", "NOTIFY 7 rcc 100", "NOTIFY 7 rcc 201", "TERM 7"}},
      {"hold of a call that cannot be held", request_of(RCC_HOLD_REQ), 1, CC_MODE_BRIXA, false, true, {"TERM 7"}},
      {"answer of a call that cannot be answered", request_of(RCC_ANSWER_CALL_REQ), 1, CC_MODE_BRIXA, false, true,
       {"TERM 7"}},
      {"answer without speaker or headset", request_of(RCC_ANSWER_CALL_REQ), 1, CC_MODE_BRIXA, true, false,
       {"TERM 7"}},
      {"monitor without an agent", monitor_without_agent, 1, CC_MODE_BRIXA, true, true, {"TERM 7"}},
      {"passthrough without data", request_of(RCC_DATA_PASSTHROUGH_REQ), 1, CC_MODE_BRIXA, true, true, {"TERM 7"}},
      {"group pickup without a dial string", group_pickup, 1, CC_MODE_BRIXA, true, true, {"TERM 7"}},
      {"unidentified kind", request_of(RCC_RECORD_REQ), 1, CC_MODE_BRIXA, true, true,
       {"ACK 7 202", "NOTIFY 7 rcc 100", "NOTIFY 7 rcc 405", "TERM 7"}},
  };
  // Each row sets all four conditions afresh, so none carries over from the row before. Each row
  // also ends in TERM, so no request stays pending to turn the next one into a repeat.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dptest::set_config_int(CFGID_remoteCcEnabled, c.enabled);
    neighbours().cc_mode = c.cc_mode;
    neighbours().call_ok = c.call_ok;
    neighbours().speaker = c.speaker;
    EXPECT_EQ(ask(c.request), c.sent);
  }
}

// A dialled call is followed through several states. The intermediate ones send nothing, and only
// far-end proceeding brings the final 200 and the TERM.
TEST_F(RemoteCallControl, InitiateFollowsTheCallToProceeding) {
  neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  rcc_request_rec_t q = request_of(RCC_INITIATE_CALL_REQ);
  sstrncpy(q.initcallreq.dialstring, "2002", sizeof(q.initcallreq.dialstring));
  q.initcallreq.linenumber = kLine;
  EXPECT_EQ(ask(q), (Strings{"ACK 7 202", "NOTIFY 7 rcc 100"}));
  EXPECT_TRUE(state(CC_STATE_OFFHOOK).empty());
  EXPECT_TRUE(state(CC_STATE_DIALING_COMPLETED).empty()) << "DIALING is optional";
  EXPECT_TRUE(state(CC_STATE_CALL_SENT).empty());
  EXPECT_EQ(state(CC_STATE_FAR_END_PROCEEDING), (Strings{"NOTIFY 7 rcc 200", "TERM 7"}));
}

// The subscription is given call 0 and the request call 9, so a lookup by the wrong one shows up
// as a missing or premature NOTIFY.
TEST_F(RemoteCallControl, RequestFollowsTheCallResolvedForItNotTheSubscriptions) {
  // An out-of-dialog REFER has no call; the new call placed for it is the request's own.
  rcc_request_rec_t q = request_of(RCC_INITIATE_CALL_REQ);
  sstrncpy(q.initcallreq.dialstring, "2002", sizeof(q.initcallreq.dialstring));
  q.line = kLine;
  q.call_id = 9;
  bench.rcc_request(kSub, kLine, 0, q, false, 0, nullptr);
  EXPECT_EQ(bench.sip_texts(), (Strings{"ACK 7 202", "NOTIFY 7 rcc 100"}));
  // Same state and line as the request expects, but under the subscription's call id; it must not
  // advance the request.
  rcc_update_state(kLine, 0, CC_STATE_OFFHOOK);
  bench.run();
  EXPECT_EQ(bench.sip_texts(), Strings{}) << "call 0 is not the request's";
  // Three updates are made before a single run, so they also have to be handled in the order they
  // were given.
  for (int s : {CC_STATE_OFFHOOK, CC_STATE_DIALING_COMPLETED, CC_STATE_CALL_SENT}) rcc_update_state(kLine, 9, s);
  bench.run();
  EXPECT_EQ(bench.sip_texts(), Strings{}) << "far-end proceeding may still come";
  rcc_update_state(kLine, 9, CC_STATE_FAR_END_PROCEEDING);
  bench.run();
  EXPECT_EQ(bench.sip_texts(), (Strings{"NOTIFY 7 rcc 200", "TERM 7"}));
}

// A bulk-update request whose contacts the decoded body owns (freed with it).
rcc_request_rec_t bulk_update(std::initializer_list<rcc_bulkupdate_contact_t> contacts, bool forward = false) {
  // The zeroed list head from request_of serves as the empty list. Copying the record copies the
  // head and not the nodes, and since the nodes are freed with the body, each built request may be
  // sent only once.
  rcc_request_rec_t q = request_of(RCC_BULK_UPDATE);
  for (const rcc_bulkupdate_contact_t& c : contacts) {
    auto* node = static_cast<rcc_bulkupdate_node_t*>(zpr_calloc(1, sizeof(rcc_bulkupdate_node_t)));
    node->contact = c;
    node->cfwdallupdate = forward ? 1 : 0;
    sll_lite_link_tail(&q.bulkupdate_list, &node->link);
  }
  return q;
}

// A contact picks its target by a line, a low-high range or the all flag; with all of them 0 it
// names nothing. The two hp counts are fixed at -1, which is the "-1/-1" in the expected texts.
// The forwarding address is filled in even for rows without forwarding, so those rows also show
// that an address alone changes nothing.
rcc_bulkupdate_contact_t contact(int line, int low, int high, int all, int mwi, int fresh, int old) {
  rcc_bulkupdate_contact_t c{};
  c.line = line;
  c.low = low;
  c.high = high;
  c.all = all;
  c.mwi = mwi;
  c.voice_msg_new = fresh;
  c.voice_msg_old = old;
  c.voice_msg_hp_new = -1;
  c.voice_msg_hp_old = -1;
  sstrncpy(c.fwdaddress, "4000", sizeof(c.fwdaddress));
  return c;
}

TEST_F(RemoteCallControl, BulkUpdateSetsMessageWaitingAndForwardingPerLine) {
  struct Case {
    const char* name;
    rcc_request_rec_t request;
    const char* result;
    Strings ui;
  };
  const Case cases[] = {
      {"empty list", bulk_update({}), "NOTIFY 7 rcc 200", {}},
      {"one line", bulk_update({contact(2, 0, 0, 0, 1, 3, 1)}), "NOTIFY 7 rcc 201", {"mwi 2 on 3/1 -1/-1"}},
      {"a range, the high end capped at 8", bulk_update({contact(0, 7, 12, 0, 0, 0, 0)}), "NOTIFY 7 rcc 201",
       {"mwi 7 off 0/0 -1/-1", "mwi 8 off 0/0 -1/-1"}},
      {"other status without new messages changes nothing", bulk_update({contact(1, 0, 0, 0, 2, 0, 4)}),
       "NOTIFY 7 rcc 201", {}},
      {"forwarding on every line", bulk_update({contact(0, 0, 0, 1, 2, 0, 0)}, true), "NOTIFY 7 rcc 201",
       {"cfwdall 1 4000", "cfwdall 2 4000", "cfwdall 3 4000", "cfwdall 5 4000", "cfwdall 6 4000", "cfwdall 7 4000",
        "cfwdall 8 4000"}},
      {"the last contact without a range", bulk_update({contact(3, 0, 0, 0, 1, 1, 0), contact(0, 0, 0, 0, 1, 1, 0)}),
       "NOTIFY 7 rcc 405", {"mwi 3 on 1/0 -1/-1"}},
  };
  // Eight directory numbers, line 4 an intercom (never updated).
  auto configure = [](bool on) {
    // The settings of the lines have consecutive ids, so button 1 uses offset 0 and button 8
    // offset 7. The names become "101" to "108". With button 4 set apart by its feature,
    // forwarding on all lines yields seven updates, not eight.
    for (int button = 1; button <= 8; ++button) {
      config_set_string(prot_cfg_block, CFGID_LINE_Name + button - 1, on ? ("10" + std::to_string(button)).c_str() : "");
      dptest::set_config_int(CFGID_LINE_Feat + button - 1, on ? (button == 4 ? 23 : 9) : 0);
      dptest::set_config_int(CFGID_LINE_Index + button - 1, on ? button : 0);
    }
  };
  configure(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Discards display output left from before, so the comparison below sees this row's updates
    // alone.
    dptest::take_ui();
    const Strings sent = ask(c.request);
    // Guards the index below: entry 0 is the ACK, entry 1 the NOTIFY with 100, entry 2 the result.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[2], c.result);
    EXPECT_EQ(dptest::take_ui(), c.ui);
    // A request still waiting would be ended with a 405 once the state timeout has passed, so
    // silence shows that it was really finished.
    bench.advance_ms(RCC_STATE_TIMEOUT_MS);
    EXPECT_EQ(bench.sip_texts(), Strings{}) << "nothing stays pending";
  }
  // Blanks the lines again so that the eight directory numbers do not stay behind in the
  // configuration block.
  configure(false);
}

// Same path as the successful call up to CALL_SENT, but alerting arrives where far-end proceeding
// is due. Unlike DIALING, that state may not be skipped.
TEST_F(RemoteCallControl, InitiateRefusedWhenTheCallSkipsAnExpectedState) {
  rcc_request_rec_t q = request_of(RCC_INITIATE_CALL_REQ);
  sstrncpy(q.initcallreq.dialstring, "2002", sizeof(q.initcallreq.dialstring));
  ask(q);
  state(CC_STATE_OFFHOOK);
  state(CC_STATE_DIALING_COMPLETED);
  state(CC_STATE_CALL_SENT);
  EXPECT_EQ(state(CC_STATE_FAR_END_ALERTING), (Strings{"NOTIFY 7 rcc 405", "TERM 7"}));
}

TEST_F(RemoteCallControl, HoldCompletesOnHoldOrTimesOut) {
  EXPECT_EQ(ask(request_of(RCC_HOLD_REQ)), (Strings{"ACK 7 202", "NOTIFY 7 rcc 100"}));
  EXPECT_EQ(bench.cc(), Strings{"FEATURE 1/3 HOLD"});
  EXPECT_EQ(state(CC_STATE_HOLD), (Strings{"NOTIFY 7 rcc 200", "TERM 7"}));

  // The same request may be sent again because the first one has ended; while it was pending this
  // would be a repeat, answered 406.
  ask(request_of(RCC_HOLD_REQ));
  // Stops 10 ms short of the timeout and then steps over it, which pins the timer down from both
  // sides.
  bench.advance_ms(RCC_STATE_TIMEOUT_MS - 10);
  EXPECT_TRUE(bench.sip_texts().empty());
  bench.advance_ms(10);
  EXPECT_EQ(bench.sip_texts(), (Strings{"NOTIFY 7 rcc 405", "TERM 7"}));
}

TEST_F(RemoteCallControl, RetrieveCompletesWhenTheHeldCallIsConnectedAgain) {
  EXPECT_EQ(ask(request_of(RCC_HOLD_RETRIEVE_REQ)), (Strings{"ACK 7 202", "NOTIFY 7 rcc 100"}));
  EXPECT_EQ(bench.cc(), Strings{"FEATURE 1/3 RESUME"});
  EXPECT_EQ(state(CC_STATE_CONNECTED), (Strings{"NOTIFY 7 rcc 200", "TERM 7"}));

  // A call that ends instead of coming back is a failed retrieve.
  ask(request_of(RCC_HOLD_RETRIEVE_REQ));
  EXPECT_EQ(state(CC_STATE_ONHOOK), (Strings{"NOTIFY 7 rcc 405", "TERM 7"}));
}

// A single unexpected state ends the request at once, without waiting for the timer.
TEST_F(RemoteCallControl, WrongStateIs405) {
  ask(request_of(RCC_HOLD_REQ));
  EXPECT_EQ(state(CC_STATE_CONNECTED), (Strings{"NOTIFY 7 rcc 405", "TERM 7"}));
}

// A repeat costs both requests: the new one is refused with 406, and the pending one is dropped
// without a NOTIFY, so the later HOLD state finds nothing to report to.
TEST_F(RemoteCallControl, RepeatedRequestIs406) {
  ask(request_of(RCC_HOLD_REQ));
  EXPECT_EQ(ask(request_of(RCC_HOLD_REQ)), (Strings{"ACK 7 406", "TERM 7"}));
  EXPECT_TRUE(state(CC_STATE_HOLD).empty()) << "the first request was abandoned";
}

// With norefersub the ACK carries the outcome itself, since no NOTIFY will follow: 200 instead of
// 202. A refusal is likewise spelled out as 480, where the same refusal without norefersub is only
// a TERM.
TEST_F(RemoteCallControl, NorefersubIsAnswered200WithoutNotify) {
  EXPECT_EQ(ask(status_line("notify_clear"), true), (Strings{"ACK 7 200", "TERM 7"}));
  dptest::set_config_int(CFGID_remoteCcEnabled, 0);
  EXPECT_EQ(ask(status_line("notify_clear"), true), (Strings{"ACK 7 480", "TERM 7"}));
}

// The tone and direction are valid, so the missing 202 and NOTIFYs come from the BYE mark and not
// from a failed check.
TEST_F(RemoteCallControl, PlayToneInAByeGetsNo202NorNotify) {
  rcc_request_rec_t q = request_of(RCC_PLAY_TONE_REQ);
  q.playtonereq.tonetype = 18;
  q.playtonereq.direction = 1;
  EXPECT_EQ(ask(q, false, RCC_BYE_MARK), Strings{"TERM 7"});
}

// Tone 28 is VCM_MAX_TONE, the first number past the real tones, and direction 4 lies past
// VCM_PLAY_TONE_TO_ALL, which is 3. Tone 18 is valid, so its stop row fails for want of a known
// call.
TEST_F(RemoteCallControl, ToneChecks) {
  struct Case {
    int kind;
    int tone;
    int direction;
    int code;
  } cases[] = {{RCC_PLAY_TONE_REQ, 28, 1, 405}, {RCC_PLAY_TONE_REQ, 18, 4, 405}, {RCC_PLAY_TONE_REQ, 18, 2, 201},
               {RCC_STOP_TONE_REQ, 28, 1, 405}, {RCC_STOP_TONE_REQ, 18, 1, 405}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " tone " + std::to_string(c.tone));
    rcc_request_rec_t q = request_of(c.kind);
    q.playtonereq.tonetype = c.tone;
    q.playtonereq.direction = c.direction;
    q.stoptonereq.tonetype = c.tone;
    Strings sent = ask(q);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], "NOTIFY 7 rcc " + std::to_string(c.code)) << "stop needs a known call";
  }
}

// The upper-case row shows that actions are matched without regard to case. The notify actions
// work without a call, the status actions need one, and an unknown action fails even with one.
TEST_F(RemoteCallControl, StatusLineActions) {
  struct Case {
    rcc_request_rec_t request;
    bool known_call;
    int code;
  } cases[] = {
      {status_line("notify_display"), false, 201},
      {status_line("NOTIFY_CLEAR"), false, 201},
      {status_line("status_update"), true, 201},
      {status_line("status_update"), false, 405},
      {status_line("status_clear"), true, 201},
      {status_line("scroll"), true, 405},
  };
  config_set_string(prot_cfg_block, CFGID_LINE_Name, "1001");
  dptest::set_config_int(CFGID_LINE_Feat, 9);  // a directory number
  for (Case& c : cases) {
    SCOPED_TRACE(c.request.statuslineupdatereq.action);
    c.request.statuslineupdatereq.linenumber = kLine;
    // Forgets the call of the previous row; otherwise the status_update row that expects 405 would
    // find a known call.
    neighbours().lsm_states.clear();
    if (c.known_call) neighbours().lsm_states[kCall] = LSM_S_CONNECTED;
    Strings sent = ask(c.request);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], "NOTIFY 7 rcc " + std::to_string(c.code));
  }
}

// U+0080 is the two bytes C2 80 in UTF-8. The display receives the single byte 80, and the 05
// after it passes through unchanged.
TEST_F(RemoteCallControl, StatusTextStartingWithU0080ReachesTheDisplayAsByte0x80) {
  dptest::take_ui();
  ask(status_line("notify_display", "\xC2\x80\x05"));
  EXPECT_EQ(dptest::take_ui(), Strings{"notify \x80\x05"});
}

// Tone 21 is VCM_PREEMPTION_TONE: the requested duration of 3 is replaced by 10. Tone 17 with
// duration 0 takes the other path, whose text has no "for" part.
TEST_F(RemoteCallControl, PreemptionToneAlwaysPlaysTenUnits) {
  rcc_request_rec_t q = request_of(RCC_PLAY_TONE_REQ);
  q.playtonereq.tonetype = 21;
  q.playtonereq.direction = 2;
  q.playtonereq.duration = 3;
  dptest::take_ui();
  ask(q);
  EXPECT_EQ(dptest::take_ui(), Strings{"tone 21 for 10 to 2"});
  q.playtonereq.tonetype = 17;
  q.playtonereq.duration = 0;
  ask(q);
  EXPECT_EQ(dptest::take_ui(), Strings{"tone 17 to 2"}) << "no duration: played with the speaker as backup";
}

TEST_F(RemoteCallControl, PickupWithoutALineUsesLineOne) {
  rcc_request_rec_t q = request_of(RCC_PICKUP_REQ);
  q.pickupreq.pickuptype = 1;
  bench.rcc_request(kSub, 2, kCall, q);
  EXPECT_EQ(bench.cc(), Strings{std::string("FEATURE 1/3 ") + cc_feature_name(CC_FEATURE_CALL_PICKUP)});
  q.pickupreq.pickuptype = 4;
  bench.rcc_request(kSub, 2, kCall, q);
  Strings sent = bench.sip_texts();
  ASSERT_GE(sent.size(), 3u);
  // Counted from the end because the first pickup's texts have not been taken and still stand in
  // front; the last entry is the TERM.
  EXPECT_EQ(sent[sent.size() - 2], "NOTIFY 7 rcc 405") << "an unknown pickup type";
}

// Dialling is under way on the line, yet the request fails, and the digit code mode must still
// read 0 afterwards although hidecode was set.
TEST_F(RemoteCallControl, DigitCodeWithoutACallBlockIs405AndChangesNothing) {
  dp_offhook(kLine, kCall);
  rcc_request_rec_t q = request_of(RCC_DIGIT_CODE_REQ);
  sstrncpy(q.digitcodereq.dialednumber, "5000", sizeof(q.digitcodereq.dialednumber));
  q.digitcodereq.hidecode = 1;
  Strings sent = ask(q);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2], "NOTIFY 7 rcc 405");
  EXPECT_EQ(dp_get_digit_code_mode(kLine), 0);
}

// The dial plan must already be collecting digits for this line and call, hence dp_offhook first.
// Nothing was dialled before, so the collected digits are exactly the "12" of the request.
TEST_F(RemoteCallControl, DialRequestWithoutTypeAddsKeysToTheCurrentDialling) {
  neighbours().lsm_states[kCall] = LSM_S_OFFHOOK;
  dp_offhook(kLine, kCall);
  rcc_request_rec_t q = request_of(RCC_DIAL_CALL_REQ);
  q.dialcallreq.linenumber = kLine;
  sstrncpy(q.dialcallreq.dialstring, "12", sizeof(q.dialcallreq.dialstring));
  ask(q);
  EXPECT_STREQ(dp_get_gdialed_digits(), "12");
}

TEST_F(RemoteCallControl, SoftkeysAndPrivacyAreSentWithNorefersub) {
  cc_msg_t msg{};
  msg.h.line = kLine;
  msg.h.call_id = kCall;
  msg.feature.feature_id = CC_FEATURE_APP_GENERIC;
  msg.feature.data_valid = 1;
  // Puts 68 in the low half and 5 in the high half, giving 0x00050044; memcpy then writes those
  // bytes to the start of the event data.
  const uint32_t word = 68u | (5u << 16);
  memcpy(&msg.feature.data, &word, sizeof(word));
  rcc_OOD_feature_event(&msg);
  msg.feature.feature_id = CC_FEATURE_HLOG;
  rcc_OOD_feature_event(&msg);
  Strings sent = bench.sip_texts();
  ASSERT_EQ(sent.size(), 2u);
  // "REFER " is six characters long, so the search from 6 finds the space after the request id. In
  // "REFER 77 13 norefersub" that is position 8, leaving " 13 norefersub". The id varies and is
  // compared separately.
  EXPECT_EQ(sent[0].substr(sent[0].find(' ', 6)), " 21 'TrnsfVM' norefersub");
  EXPECT_EQ(sent[1].substr(sent[1].find(' ', 6)), " 21 'HLog' norefersub");
  // stoi stops at the space after the number, so it reads the request id alone.
  const int first = std::stoi(sent[0].substr(6));
  EXPECT_EQ(std::stoi(sent[1].substr(6)), first + 1) << "request ids n and n + 1";

  msg.feature.feature_id = CC_FEATURE_PRIVACY;
  msg.feature.data_valid = 0;
  rcc_OOD_feature_event(&msg);
  EXPECT_TRUE(bench.sip_texts().empty()) << "privacy without data sends nothing";
  msg.feature.data_valid = 1;
  uint8_t on = 1;
  // Only the first byte is overwritten; the rest of the data still holds the softkey word, and the
  // status sent must be 1 all the same.
  memcpy(&msg.feature.data, &on, 1);
  rcc_OOD_feature_event(&msg);
  sent = bench.sip_texts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find(" 15 status 1 norefersub"), std::string::npos) << sent[0];
}

// A passthrough request stays open after its 202 until an answer with its own transaction number
// arrives. The answer's text becomes the body of the final NOTIFY. This call takes the call id
// before the line, the reverse of rcc_update_state.
TEST_F(RemoteCallControl, ServicesInterfaceAnswerGoesToThePendingRequest) {
  rcc_request_rec_t q = request_of(RCC_DATA_PASSTHROUGH_REQ);
  q.datapassthroughreq.transactionid = 42;
  EXPECT_EQ(ask(q, false, 0, "<data/>"), Strings{"ACK 7 202"}) << "no 100 for a passthrough request";
  rcc_yoxa_device_to_user_resp(kCall, kLine, 9, 41, 0, 0, 0, 0, "<answer/>");
  bench.run();
  EXPECT_TRUE(bench.sip_texts().empty()) << "no request with transaction 41";
  rcc_yoxa_device_to_user_resp(kCall, kLine, 9, 42, 0, 0, 0, 0, "<answer/>");
  bench.run();
  std::vector<dptest::SubOut> out = bench.sip();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, "NOTIFY 7 rcc 200");
  EXPECT_EQ(out[0].body, "<answer/>");
  EXPECT_EQ(out[1].text, "TERM 7");
}

// With no request pending, the event goes out as a REFER that uses the event's number 77 as its
// request id and carries the event text as its body.
TEST_F(RemoteCallControl, ServicesInterfaceEventIsARequestOfItsOwn) {
  rcc_yoxa_event(kCall, kLine, 9, 77, "<event/>");
  std::vector<dptest::SubOut> out = bench.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].text, "REFER 77 13 norefersub");
  EXPECT_EQ(out[0].body, "<event/>");
}

// The request has to be dropped in both places: the HOLD state that would have completed it sends
// nothing, and neither does the state timer when its time is up.
TEST_F(RemoteCallControl, TerminationIndicationDropsThePendingRequest) {
  ask(request_of(RCC_HOLD_REQ));
  subs_app_msg_t msg{};
  msg.sub_id = kSub;
  app_send_message(&msg, sizeof(msg), SUB_DEST_GSM, RCC_TERM_IND);
  bench.run();
  EXPECT_TRUE(state(CC_STATE_HOLD).empty());
  bench.advance_ms(RCC_STATE_TIMEOUT_MS);
  EXPECT_TRUE(bench.sip_texts().empty());
}

}  // namespace
