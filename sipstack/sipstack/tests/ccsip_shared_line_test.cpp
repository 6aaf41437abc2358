// Shared lines: the per-line dialog subscription machine, the dialog records built from
// dialog-info NOTIFYs, the hook-state NOTIFYs and barge/select, against a recording
// subscription manager, with the SIP task's manual clock.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/testsupport/sip_stack_harness.h"
#include "sipstack/src-common/ccxml.h"

// The real dispatch runs here: nothing is recorded in place of it.
namespace sipfake {
void clear() {}
}  // namespace sipfake

namespace {

// ---- the recording subscription manager ----
struct Refer {
  std::string event;
  sip_dialog_ids_t dialog{};
  sip_dialog_ids_t join{};
  int16_t line_number = 0;
};
struct SubsFake {
  std::vector<sip_subs_app_subscribe_t> subscribes;
  std::vector<Refer> refers;
  std::vector<sip_subs_app_notify_response_t> notify_answers;
  std::vector<int32_t> terminated;
  std::vector<sip_subs_app_subscribe_response_t> subscribe_answers;
  std::vector<std::string> notify_bodies;       // within the server's subscription
  std::vector<std::string> unsolicited_bodies;  // outside any subscription
  std::vector<int32_t> last_notifies;           // ending NOTIFYs (no body)
  sip_subs_app_register_t registration{};
  int subscribe_result = 0;
  int next_sub_id = 100;
};
SubsFake fake;

std::string body_text(const sip_event_body_rec_t* body) {
  char* text = xmlEncodeEventData(body);
  std::string out = text ? text : "";
  zpr_free(text);
  return out;
}

}  // namespace

int subsmanager_handle_ev_app_subscribe_register(void* record) {
  fake.registration = *static_cast<sip_subs_app_register_t*>(record);
  return 0;
}
int subsmanager_handle_ev_app_subscribe(void* record) {
  auto* request = static_cast<sip_subs_app_subscribe_t*>(record);
  if (fake.subscribe_result != 0) return fake.subscribe_result;
  fake.subscribes.push_back(*request);
  if (request->body) {
    const rcc_softkeyeventmsg_t& softkey = request->body->u.rcc_request.softkeyeventmsg;
    fake.refers.push_back({softkey.softkeyevent, softkey.dialogid, softkey.joindialogid, softkey.linenumber});
    free_event_data(request->body);
  }
  return 0;
}
int subsmanager_handle_ev_app_subscribe_response(void* record) {
  fake.subscribe_answers.push_back(*static_cast<sip_subs_app_subscribe_response_t*>(record));
  return 0;
}
int subsmanager_handle_ev_app_notify(void* record) {
  auto* notify = static_cast<sip_subs_app_notify_t*>(record);
  if (notify->body) {
    fake.notify_bodies.push_back(body_text(notify->body));
    free_event_data(notify->body);
  } else {
    fake.last_notifies.push_back(notify->sub_id);
  }
  return 0;
}
int subsmanager_handle_ev_app_notify_response(void* record) {
  fake.notify_answers.push_back(*static_cast<sip_subs_app_notify_response_t*>(record));
  return 0;
}
int subsmanager_handle_ev_app_subscription_terminated(void* record) {
  fake.terminated.push_back(static_cast<sip_subs_app_terminate_t*>(record)->sub_id);
  return 0;
}
int subsmanager_handle_ev_app_unsolicited_notify(void* record, int) {
  auto* notify = static_cast<sip_subs_app_notify_t*>(record);
  fake.unsolicited_bodies.push_back(body_text(notify->body));
  free_event_data(notify->body);
  return 0;
}

namespace {

using siptest::set_int;
using siptest::set_text;

/// A FEATURE NOTIFY the call plane got.
struct Feature {
  uint16_t call_id;
  uint16_t line;
  cc_dialog_notify_t dialog;
};

std::string dialog_xml(int version, const char* state, const std::string& dialogs,
                       const char* entity = "sip:2000@192.0.2.10") {
  return std::string("<?xml version=\"1.0\"?><dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"") +
         std::to_string(version) + "\" state=\"" + state + "\" entity=\"" + entity + "\">" + dialogs +
         "</dialog-info>";
}

std::string dialog_element(const char* id, const char* state, const char* call_id = "c1@far",
                           const char* remote = "sip:1234@192.0.2.10", const char* direction = "initiator") {
  return std::string("<dialog id=\"") + id + "\" call-id=\"" + call_id + "\" local-tag=\"lt-" + id +
         "\" remote-tag=\"rt-" + id + "\" direction=\"" + direction + "\"><state>" + state +
         "</state><local><identity>sip:2000@192.0.2.10</identity></local><remote><identity>" + remote +
         "</identity></remote></dialog>";
}

sip_event_body_rec_t* decode(const std::string& xml) {
  sip_event_body_rec_t* body = nullptr;
  EXPECT_EQ(0, xmlDecodeEventData(CC_SUBSCRIPTIONS_DIALOG_EXT, xml.c_str(), static_cast<int>(xml.size()), &body, 0));
  return body;
}

class SharedLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = SubsFake{};
    set_int(CFGID_LINE_Shared, 1);
    set_int(CFGID_LINE_Shared + 1, 0);
    set_text(CFGID_LINE_Name + 1, "1002");
    set_server_mode(0);
    sip_bulk_reg_info.unot_shared_line = 0;
    sip_bulk_reg_info.unot_hook_status = 0;
    previous_gsm_ = gsm_msgq;
    gsm_ = zprCreateMessageQueue("GSMQ-shline");
    gsm_msgq = gsm_;
    ASSERT_EQ(0, sip_dm_init());
    // The task takes timer expiries only once started; the rest of the start is not needed.
    sip.taskInited.store(true);
  }
  void TearDown() override {
    sip.taskInited.store(false);
    sip_dm_shut();
    features();
    gsm_msgq = previous_gsm_;
    zprDestroyMessageQueue(gsm_);
  }

  /// 0 a normal server active, 1 the branch-survivable one.
  void set_server_mode(int mode) {
    CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
    server_ = BRIXA_Device_Specific_Config_Table[0];
    server_.server_index = mode == 1 ? BOCQ_BRIXA : 1;
    BRIXA_Active_Standby_Table.active = &server_;
  }

  /// The FEATURE NOTIFYs sent up since the last call.
  std::vector<Feature> features() {
    std::vector<Feature> out;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(gsm_, 0, &header);
      if (!buffer && !header) break;
      if (header) zprReleaseSysHeader(header);
      if (!buffer) continue;
      auto* msg = static_cast<cc_msg_t*>(buffer);
      if (msg->h.msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_NOTIFY)
        out.push_back({msg->h.call_id, msg->h.line, msg->feature.data.notify.dialog});
      cc_free_msg(msg);
    }
    return out;
  }

  void advance_ms(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      zprTimerStepTick();
      while (zprGetDepth(harness_.queue()) > 0) harness_.cycles(1);
    }
  }

  dm_shr_scb_t& line1() { return dm_shr_scbs[0]; }

  /// Line 1 subscribed and answered 200 with subscription id 7.
  void activate() {
    sip_dm_subscribe_shared_line(1, TRUE);
    respond(200, 7200, 7);
    ASSERT_EQ(DM_SUB_S_ACTIVE, line1().state);
  }
  void respond(int status, int expires = 7200, int sub_id = 7) {
    sip_subs_resp_ind_t response = {sub_id, 1, 0, status, expires};
    dm_subsc_resp_ind(&response);
  }
  void notify(const std::string& xml, uint32_t cseq, int state = SUBS_STATE_ACTIVE, int reason = 0,
              int retry_after = 0) {
    sip_subs_notify_ind_t n = {7, 1, 0, xml.empty() ? nullptr : decode(xml), state, reason, retry_after, cseq};
    dm_notify_ind(&n);
    if (n.event_data) free_event_data(n.event_data);
  }

  siptest::Harness harness_;
  sip_server_rec_t server_{};
  zprMsgQueue_t gsm_ = nullptr;
  zprMsgQueue_t previous_gsm_ = nullptr;
};

// ---- the subscription machine ----

TEST_F(SharedLine, SubscribeLineSendsDialogSubscribeAndTwoHundredMakesItActive) {
  sip_dm_subscribe_shared_line(1, TRUE);
  ASSERT_EQ(1u, fake.subscribes.size());
  const sip_subs_app_subscribe_t& s = fake.subscribes[0];
  EXPECT_EQ(-1, s.sub_id);
  EXPECT_EQ(CC_SUBSCRIPTIONS_DIALOG_EXT, s.event_package);
  EXPECT_EQ(7200, s.expires);
  EXPECT_STREQ("1001", s.subscriber);
  EXPECT_EQ(1, s.line);
  EXPECT_EQ(1, s.flag_first);
  EXPECT_EQ(0, s.flag_second);
  EXPECT_EQ(nullptr, s.body);
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
  respond(202, 7200, 9);
  EXPECT_EQ(DM_SUB_S_ACTIVE, line1().state);
  EXPECT_EQ(9, line1().sub_id);
}

TEST_F(SharedLine, LineNotSharedOrBranchServerGoesDisabledWithoutSubscribe) {
  sip_dm_subscribe_shared_line(2, TRUE);  // line 2 is not shared
  EXPECT_EQ(DM_SUB_S_DISABLED, dm_shr_scbs[1].state);
  set_server_mode(1);
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_EQ(DM_SUB_S_DISABLED, line1().state);
  EXPECT_TRUE(fake.subscribes.empty());
  // Back to a normal server and line 2 made shared: both return to INACTIVE; unregistered
  // lines are not subscribed by the configuration change.
  set_server_mode(0);
  set_int(CFGID_LINE_Shared + 1, 1);
  sip_dm_config_update();
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(DM_SUB_S_INACTIVE, dm_shr_scbs[1].state);
  EXPECT_TRUE(fake.subscribes.empty());
}

TEST_F(SharedLine, ConfigurationToNoneSharedEndsTheActiveSubscription) {
  activate();
  set_int(CFGID_LINE_Shared, 0);
  sip_dm_config_update();
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(std::vector<int32_t>{7}, fake.terminated);
}

TEST_F(SharedLine, UnsolicitedSharedLineServerMeansNoSubscription) {
  sip_bulk_reg_info.unot_shared_line = 1;
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_TRUE(fake.subscribes.empty());
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
}

TEST_F(SharedLine, InvalidLinesAreRefused) {
  for (int line : {0, 9, -1}) sip_dm_subscribe_shared_line(line, TRUE);
  EXPECT_TRUE(fake.subscribes.empty());
  sip_subs_resp_ind_t response = {55, 12, 0, 200, 60};
  dm_subsc_resp_ind(&response);
  sip_subs_notify_ind_t n = {56, 0, 0, decode(dialog_xml(1, "full", "")), SUBS_STATE_ACTIVE, 0, 0, 3};
  dm_notify_ind(&n);
  EXPECT_EQ(nullptr, n.event_data);  // freed
  ASSERT_EQ(1u, fake.notify_answers.size());
  EXPECT_EQ(481, fake.notify_answers[0].status);
  EXPECT_EQ(3u, fake.notify_answers[0].cseq);
  EXPECT_EQ((std::vector<int32_t>{55, 56}), fake.terminated);
  dm_shr_sm(DM_SUB_E_MAX, &line1(), nullptr);  // refused, no change
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
}

TEST_F(SharedLine, IntervalTooBriefSubscribesAgainWithTheServersInterval) {
  sip_dm_subscribe_shared_line(1, TRUE);
  respond(423, 3600, 7);
  ASSERT_EQ(2u, fake.subscribes.size());
  EXPECT_EQ(3600, fake.subscribes[1].expires);
  EXPECT_EQ(7, fake.subscribes[1].sub_id);
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
}

TEST_F(SharedLine, NoAnswerRetriesTenSecondsLater) {
  sip_dm_subscribe_shared_line(1, TRUE);
  respond(SUBS_STATUS_NO_ANSWER);
  EXPECT_EQ(DM_SUB_S_REQ_RETRY, line1().state);
  advance_ms(9900);
  EXPECT_EQ(1u, fake.subscribes.size());
  advance_ms(200);
  EXPECT_EQ(2u, fake.subscribes.size());
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
}

TEST_F(SharedLine, ErrorAnswerEndsTheSubscription) {
  sip_dm_subscribe_shared_line(1, TRUE);
  respond(403);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(std::vector<int32_t>{7}, fake.terminated);
  EXPECT_EQ(-1, line1().sub_id);
}

TEST_F(SharedLine, SubscribeThatCannotBeHandedOverResetsTheLine) {
  fake.subscribe_result = -1;
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
}

TEST_F(SharedLine, UnsubscribeWhilePendingEndsItWhenTheAnswerComes) {
  sip_dm_subscribe_shared_line(1, TRUE);
  sip_dm_subscribe_shared_line(1, FALSE);
  EXPECT_EQ(DM_SUB_S_TERMINATING, line1().state);
  sip_dm_subscribe_shared_line(1, TRUE);  // the pending SUBSCRIBE stands again
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
  sip_dm_subscribe_shared_line(1, FALSE);
  respond(200, 7200, 12);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(std::vector<int32_t>{12}, fake.terminated);
  EXPECT_EQ(1u, fake.subscribes.size());
}

TEST_F(SharedLine, UnsubscribeWhileWaitingToRetryStopsTheRetry) {
  sip_dm_subscribe_shared_line(1, TRUE);
  respond(SUBS_STATUS_NO_ANSWER);
  sip_dm_subscribe_shared_line(1, FALSE);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  advance_ms(11000);
  EXPECT_EQ(1u, fake.subscribes.size());
}

TEST_F(SharedLine, RefreshAnswerTable) {
  struct Case {
    int status;
    bool again;
  } cases[] = {{481, true}, {SUBS_STATUS_NO_ANSWER, true}, {200, false}, {500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fake.subscribes.clear();
    fake.terminated.clear();
    dm_shr_reset_subscribe(&line1());
    activate();
    respond(c.status);
    EXPECT_EQ(c.again ? 2u : 1u, fake.subscribes.size());
    EXPECT_EQ(c.again ? DM_SUB_S_REQ_PENDING : DM_SUB_S_ACTIVE, line1().state);
    EXPECT_EQ(c.again ? 1u : 0u, fake.terminated.size());
  }
}

TEST_F(SharedLine, TerminationReasonsFromTheSubscriptionManager) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  ASSERT_EQ(1u, features().size());
  sip_subs_term_ind_t rollover = {7, 1, 0, SUBS_TERM_ROLLOVER};
  dm_subsc_term_ind(&rollover);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(nullptr, dm_dialog_list());
  auto ended = features();
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
  EXPECT_EQ(1u, fake.subscribes.size());  // subscribed again only when the line registers
  activate();
  sip_subs_term_ind_t other = {7, 1, 0, 9};
  dm_subsc_term_ind(&other);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
}

// ---- NOTIFYs ----

TEST_F(SharedLine, VersionsOneTwoFivePartialAndFour) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "early")), 1);
  notify(dialog_xml(2, "partial", dialog_element("d1", "confirmed")), 2);
  EXPECT_EQ(2u, line1().version);
  EXPECT_EQ(2u, features().size());
  // Version 5 after 2: NOTIFYs were missed; the partial body is taken and the full state
  // asked for by a SUBSCRIBE within the same subscription.
  notify(dialog_xml(5, "partial", dialog_element("d2", "trying", "c2@far")), 3);
  EXPECT_EQ(5u, line1().version);
  ASSERT_EQ(2u, fake.subscribes.size());
  EXPECT_EQ(7, fake.subscribes[1].sub_id);
  EXPECT_EQ(DM_SUB_S_ACTIVE, line1().state);
  EXPECT_EQ(1u, features().size());
  notify(dialog_xml(4, "partial", dialog_element("d2", "confirmed", "c2@far")), 4);
  EXPECT_EQ(5u, line1().version);
  EXPECT_TRUE(features().empty());
  ASSERT_EQ(4u, fake.notify_answers.size());
  for (const auto& answer : fake.notify_answers) {
    EXPECT_EQ(200, answer.status);
    EXPECT_EQ(7200, answer.expires);
  }
}

TEST_F(SharedLine, OutOfSequenceNotifyIsAnsweredAndDropped) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "early")), 5);
  features();
  notify(dialog_xml(2, "partial", dialog_element("d1", "confirmed")), 4);
  EXPECT_TRUE(features().empty());
  EXPECT_EQ(1u, line1().version);
  EXPECT_EQ(200, fake.notify_answers.back().status);
}

TEST_F(SharedLine, BodyThatIsNotDialogInfoIsAnsweredBadEvent) {
  activate();
  sip_event_body_rec_t* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_PRESENCE;
  sip_subs_notify_ind_t n = {7, 1, 0, body, SUBS_STATE_ACTIVE, 0, 0, 1};
  dm_notify_ind(&n);
  EXPECT_EQ(nullptr, n.event_data);
  ASSERT_EQ(1u, fake.notify_answers.size());
  EXPECT_EQ(489, fake.notify_answers[0].status);
  notify("", 2);  // no body at all: only answered
  EXPECT_EQ(200, fake.notify_answers.back().status);
}

TEST_F(SharedLine, TerminatedNotifyReasonTable) {
  struct Case {
    int reason;
    int retry_after;
    int subscribes_at_once;  // SUBSCRIBEs right after the NOTIFY
    int subscribes_later;    // after the retry-after
    int state;
  } cases[] = {
      {SUBS_REASON_DEACTIVATED, 0, 1, 1, DM_SUB_S_REQ_PENDING},
      {SUBS_REASON_TIMEOUT, 0, 1, 1, DM_SUB_S_REQ_PENDING},
      {SUBS_REASON_PROBATION, 30, 0, 1, DM_SUB_S_REQ_RETRY},
      {SUBS_REASON_GIVEUP, 0, 1, 1, DM_SUB_S_REQ_PENDING},
      {SUBS_REASON_REJECTED, 30, 0, 0, DM_SUB_S_INACTIVE},
      {SUBS_REASON_NORESOURCE, 0, 0, 0, DM_SUB_S_INACTIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    dm_shr_reset_subscribe(&line1());
    fake = SubsFake{};
    activate();
    notify("", 1, SUBS_STATE_TERMINATED, c.reason, c.retry_after);
    EXPECT_EQ(std::vector<int32_t>{7}, fake.terminated);
    EXPECT_EQ(200, fake.notify_answers.back().status);
    EXPECT_EQ(static_cast<size_t>(1 + c.subscribes_at_once), fake.subscribes.size());
    EXPECT_EQ(c.state, line1().state);
    if (c.retry_after) {
      advance_ms(29900);
      EXPECT_EQ(static_cast<size_t>(1 + c.subscribes_at_once), fake.subscribes.size());
      advance_ms(200);
      EXPECT_EQ(static_cast<size_t>(1 + c.subscribes_later), fake.subscribes.size());
    }
  }
}

// ---- dialog records ----

TEST_F(SharedLine, TwoDialogsSecondFirstWithRemoteUserAndState) {
  activate();
  notify(dialog_xml(1, "full",
                    dialog_element("d1", "confirmed", "c1@far", "sip:1234@192.0.2.10") +
                        dialog_element("d2", "early", "c2@far", "tel:+15550100", "recipient")),
         1);
  auto got = features();
  ASSERT_EQ(2u, got.size());
  // The second element first.
  EXPECT_EQ(3u, got[0].dialog.dialog_state);
  EXPECT_STREQ("", got[0].dialog.remote_alt_number);  // not a sip URL
  EXPECT_EQ(1u, got[0].dialog.initiator);              // a recipient: the remote party called
  EXPECT_EQ(4u, got[1].dialog.dialog_state);
  EXPECT_STREQ("1234", got[1].dialog.remote_alt_number);
  EXPECT_STREQ("1234", got[1].dialog.remote_number);
  EXPECT_EQ(0u, got[1].dialog.initiator);
  EXPECT_NE(got[0].call_id, got[1].call_id);
  EXPECT_EQ(1, got[1].line);
  // The lookups lend the identifiers, tags by direction.
  const char *call_id = nullptr, *from = nullptr, *to = nullptr;
  ASSERT_TRUE(sip_dm_get_remote_dialog(got[1].call_id, &call_id, &from, &to));
  EXPECT_STREQ("c1@far", call_id);
  EXPECT_STREQ("lt-d1", from);
  EXPECT_STREQ("rt-d1", to);
  ASSERT_TRUE(sip_dm_get_remote_dialog(got[0].call_id, &call_id, &from, &to));
  EXPECT_STREQ("rt-d2", from);
  char* text = nullptr;
  ASSERT_TRUE(sip_dm_get_remote_dialog_string(got[1].call_id, &text));
  EXPECT_STREQ("c1@far;to-tag=rt-d1;from-tag=lt-d1", text);
  zpr_free(text);
  uint16_t found_call = 0, found_line = 0;
  EXPECT_TRUE(dm_find_dialog_by_call_id("c2@far", &found_call, &found_line));
  EXPECT_EQ(got[0].call_id, found_call);
  EXPECT_FALSE(dm_find_dialog_by_call_id("C2@far", &found_call, &found_line));
  EXPECT_EQ(0, found_call);
  EXPECT_FALSE(sip_dm_get_remote_dialog(999, &call_id, &from, &to));
  EXPECT_EQ(nullptr, call_id);
}

TEST_F(SharedLine, TerminatedDialogIsReportedThenFreed) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  notify(dialog_xml(2, "partial", dialog_element("D1", "terminated")), 2);  // ids compare case-insensitively
  auto got = features();
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(got[0].call_id, got[1].call_id);
  EXPECT_EQ(5u, got[1].dialog.dialog_state);
  EXPECT_EQ(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, FullStateWithoutDialogsEndsThemTwentyFiveSecondsLater) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed") + dialog_element("d2", "confirmed", "c2@far")), 1);
  features();
  notify(dialog_xml(2, "partial", ""), 2);  // partial: changes nothing
  notify(dialog_xml(3, "full", "", "SIP:2000@192.0.2.10"), 3);
  advance_ms(20000);
  EXPECT_TRUE(features().empty());
  EXPECT_NE(nullptr, dm_dialog_list());
  advance_ms(5100);
  auto ended = features();
  ASSERT_EQ(2u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
  EXPECT_EQ(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, UpdateWithinTheWaitKeepsTheDialog) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  notify(dialog_xml(2, "full", ""), 2);
  advance_ms(10000);
  notify(dialog_xml(3, "partial", dialog_element("d1", "confirmed")), 3);
  features();
  advance_ms(30000);
  EXPECT_TRUE(features().empty());
  EXPECT_NE(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, UnsolicitedDialogInfoAndTheEndsOfAllOrOneLine) {
  sip_subs_notify_ind_t n = {-1, 1, 0, decode(dialog_xml(9, "full", dialog_element("d1", "confirmed"))), 0, 0, 0, 0};
  dm_unsolicited_notify_ind(&n);
  sip_subs_notify_ind_t bad = {-1, 0, 0, decode(dialog_xml(9, "full", dialog_element("d2", "confirmed"))), 0, 0, 0, 0};
  dm_unsolicited_notify_ind(&bad);
  EXPECT_EQ(nullptr, bad.event_data);
  EXPECT_EQ(1u, features().size());
  dm_terminate_dialog_by_line(2);
  EXPECT_NE(nullptr, dm_dialog_list());
  dm_terminate_dialog_by_line(1);
  EXPECT_EQ(nullptr, dm_dialog_list());
  sip_subs_notify_ind_t again = {-1, 1, 0, decode(dialog_xml(9, "full", dialog_element("d1", "confirmed"))), 0, 0, 0, 0};
  dm_unsolicited_notify_ind(&again);
  features();
  sip_dm_terminate_all_dialogs();
  EXPECT_EQ(nullptr, dm_dialog_list());
  auto ended = features();
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
}

TEST_F(SharedLine, RemoteUserOfUris) {
  struct Case {
    const char* uri;
    const char* user;
  } cases[] = {{"sip:1234@192.0.2.10", "1234"}, {"<sip:77@h>", ""}, {"tel:+1555", ""}, {"", ""}, {"sip:@h", ""}};
  for (const Case& c : cases) {
    char user[65];
    dm_extract_remote_user_from_uri(c.uri, user);
    EXPECT_STREQ(c.user, user) << c.uri;
  }
}

// ---- hook state ----

constexpr const char kCallNs[] = "urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog";

std::string hook_body(int version, const char* state, const std::string& extra = "") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dialog-info xmlns:call=\"") + kCallNs +
         "\" version=\"" + std::to_string(version) +
         "\" state=\"partial\" entity=\"sip:1001@127.0.0.1\">\n<dialog id=\"33\" call-id=\"hc@dev\" "
         "local-tag=\"ht\"><state>" +
         state + "</state>" + extra + "</dialog>\n</dialog-info>";
}

TEST_F(SharedLine, HookStateNotifiesOffhookThenOnhook) {
  EXPECT_EQ(CC_SUBSCRIPTIONS_DIALOG_EXT, fake.registration.event_package);
  EXPECT_EQ(30, fake.registration.min_duration);
  EXPECT_EQ(60, fake.registration.default_duration);
  sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
  dm_subscribe_ind(&subscribe);
  ASSERT_EQ(1u, fake.subscribe_answers.size());
  EXPECT_EQ(200, fake.subscribe_answers[0].status);
  EXPECT_EQ(3600, fake.subscribe_answers[0].expires);
  EXPECT_TRUE(fake.notify_bodies.empty());  // no NOTIFY on subscription
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  ASSERT_NE(nullptr, dm_hook_dialog_list());
  const char *call_id = nullptr, *from = nullptr, *to = nullptr;
  EXPECT_TRUE(sip_dm_get_hook_dialog(33, &call_id, &from, &to));
  EXPECT_STREQ("hc@dev", call_id);
  EXPECT_STREQ("ht", from);
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  ASSERT_EQ(2u, fake.notify_bodies.size());
  EXPECT_EQ(hook_body(0, "trying"), fake.notify_bodies[0]);
  EXPECT_EQ(hook_body(1, "terminated"), fake.notify_bodies[1]);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());
}

TEST_F(SharedLine, HookStateBodyWithForwardGciAndPrimary) {
  sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
  dm_subscribe_ind(&subscribe);
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, "p<1>@dev", "pl", "pr", "hc@dev", "ht", "gci-1", 2, 1);
  ASSERT_EQ(1u, fake.notify_bodies.size());
  EXPECT_EQ(hook_body(0, "trying",
                      "<call:feature><cfwdall-set></cfwdall-set></call:feature><call:gci>gci-1</call:gci>"
                      "<call:primary call-id=\"p&lt;1&gt;@dev\" local-tag=\"pl\" remote-tag=\"pr\">"
                      "<hold-reason>conference</hold-reason></call:primary>"),
            fake.notify_bodies[0]);
}

TEST_F(SharedLine, HookStateWithoutSubscription) {
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());  // ONHOOK without a dialog: nothing
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_TRUE(fake.notify_bodies.empty());
  EXPECT_TRUE(fake.unsolicited_bodies.empty());
  EXPECT_NE(nullptr, dm_hook_dialog_list());
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());
  // The server takes unsolicited hook status: the NOTIFY goes outside any subscription.
  sip_bulk_reg_info.unot_hook_status = 1;
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  ASSERT_EQ(1u, fake.unsolicited_bodies.size());
  EXPECT_EQ(hook_body(0, "trying"), fake.unsolicited_bodies[0]);
}

TEST_F(SharedLine, HookSubscriptionRefusedOutsideServerModeAndEndedByExpiresZero) {
  set_server_mode(1);
  sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
  dm_subscribe_ind(&subscribe);
  ASSERT_EQ(1u, fake.subscribe_answers.size());
  EXPECT_EQ(489, fake.subscribe_answers[0].status);
  EXPECT_EQ(std::vector<int32_t>{21}, fake.terminated);
  EXPECT_EQ(1, dm_hook_scbs[0].state);
  set_server_mode(0);
  fake.terminated.clear();
  dm_subscribe_ind(&subscribe);
  sip_subs_ind_t other = {22, 1, 0, 3600, 0};
  dm_subscribe_ind(&other);  // replaces the first one
  EXPECT_EQ(std::vector<int32_t>{21}, fake.last_notifies);
  EXPECT_EQ(std::vector<int32_t>{21}, fake.terminated);
  EXPECT_EQ(22, dm_hook_scbs[0].sub_id);
  sip_subs_ind_t zero = {22, 1, 0, 0, 0};
  dm_subscribe_ind(&zero);
  EXPECT_EQ(1, dm_hook_scbs[0].state);
  EXPECT_EQ(-1, dm_hook_scbs[0].sub_id);
}

TEST_F(SharedLine, FailedOrRefusedHookNotifyEndsTheServersSubscription) {
  for (int status : {static_cast<int>(SUBS_STATUS_NOTIFY_FAILED), 481}) {
    SCOPED_TRACE(status);
    fake = SubsFake{};
    sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
    dm_subscribe_ind(&subscribe);
    sip_subs_notify_resp_ind_t ok = {21, 1, 200};
    dm_hook_state_notify_resp(&ok);
    EXPECT_EQ(4, dm_hook_scbs[0].state);
    sip_subs_notify_resp_ind_t answer = {21, 1, status};
    dm_hook_state_notify_resp(&answer);
    EXPECT_EQ(1, dm_hook_scbs[0].state);
    EXPECT_EQ(std::vector<int32_t>{21}, fake.terminated);
  }
}

// ---- barge and select ----

cc_feature_t feature_message(uint16_t call_id, uint32_t feature) {
  cc_feature_t message = {};
  message.h.call_id = call_id;
  message.h.line = 1;
  message.feature_id = feature;
  message.data_valid = 1;
  return message;
}

TEST_F(SharedLine, BargeJoinsTwoRemoteDialogsWithAnOutOfDialogRefer) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed") + dialog_element("d2", "confirmed", "c2@far")), 1);
  auto got = features();
  ASSERT_EQ(2u, got.size());
  cc_feature_t message = feature_message(got[1].call_id, CC_FEATURE_B2BJOIN);  // d1
  message.data.b2bjoin.join_target_call_id = got[0].call_id;                  // d2
  size_t before = fake.subscribes.size();
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_b2bjoin(&message));
  ASSERT_EQ(before + 1, fake.subscribes.size());
  const sip_subs_app_subscribe_t& refer = fake.subscribes.back();
  EXPECT_EQ(CC_SUBSCRIPTIONS_REMOTECC_EXT, refer.event_package);
  EXPECT_EQ(-1, refer.sub_id);
  EXPECT_EQ(60, refer.expires);
  EXPECT_STREQ("1001", refer.subscriber);
  EXPECT_EQ(0, refer.flag_first);
  EXPECT_EQ(1, refer.flag_second);
  ASSERT_EQ(1u, fake.refers.size());
  EXPECT_EQ("Join", fake.refers[0].event);
  EXPECT_STREQ("c1@far", fake.refers[0].dialog.callid);
  EXPECT_STREQ("lt-d1", fake.refers[0].dialog.localtag);
  EXPECT_STREQ("rt-d1", fake.refers[0].dialog.remotetag);
  EXPECT_STREQ("c2@far", fake.refers[0].join.callid);
  EXPECT_EQ(1, fake.refers[0].line_number);
  // The answer ends the REFER's subscription whatever it says.
  sip_subs_resp_ind_t answer = {44, 1, got[1].call_id, 403, 0};
  dm_refer_resp_ind(&answer);
  EXPECT_EQ(44, fake.terminated.back());
}

TEST_F(SharedLine, BargeWithoutATargetIsLeftToTheCallMachine) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  auto got = features();
  cc_feature_t message = feature_message(got[0].call_id, CC_FEATURE_B2BJOIN);
  message.data.b2bjoin.join_target_call_id = 999;
  EXPECT_EQ(0, sip_dm_shrl_handle_cc_b2bjoin(&message));
  EXPECT_TRUE(fake.refers.empty());
  cc_feature_t empty = feature_message(got[0].call_id, CC_FEATURE_B2BJOIN);
  empty.data_valid = 0;
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_b2bjoin(&empty));
  EXPECT_TRUE(fake.refers.empty());
}

TEST_F(SharedLine, SelectAndUnselectOfAnotherDevicesCall) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  auto got = features();
  for (uint8_t select : {1, 0}) {
    cc_feature_t message = feature_message(got[0].call_id, CC_FEATURE_SELECT);
    message.data.select.select = select;
    EXPECT_EQ(1, sip_dm_shrl_handle_cc_select(&message));
  }
  ASSERT_EQ(2u, fake.refers.size());
  EXPECT_EQ("Select", fake.refers[0].event);
  EXPECT_EQ("Unselect", fake.refers[1].event);
  EXPECT_STREQ("c1@far", fake.refers[1].dialog.callid);
  EXPECT_NE(fake.subscribes[fake.subscribes.size() - 2].request_id + 0, 0);
  // A REFER that cannot be handed over is dropped.
  fake.subscribe_result = -1;
  cc_feature_t message = feature_message(got[0].call_id, CC_FEATURE_SELECT);
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_select(&message));
  EXPECT_EQ(2u, fake.refers.size());
}

TEST_F(SharedLine, HookMessagesOfCallControlBecomeHookStateNotifies) {
  sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
  dm_subscribe_ind(&subscribe);
  for (uint32_t id : {static_cast<uint32_t>(CC_MSG_OFFHOOK), static_cast<uint32_t>(CC_MSG_ONHOOK)}) {
    auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
    ASSERT_NE(nullptr, msg);
    msg->h = {id, CC_SRC_GSM, 40, 1};
    if (id == CC_MSG_OFFHOOK) msg->offhook.monitor_mode = 1;
    EXPECT_EQ(0, sip_sm_process_cc_event(msg));
    if (id == CC_MSG_OFFHOOK) {
      // No call yet: the line's preallocated Call-ID stands for it.
      ASSERT_NE(nullptr, ccsip_find_preallocated_sip_call_id(1));
      EXPECT_NE(std::string::npos, fake.notify_bodies[0].find(std::string("call-id=\"") +
                                                              ccsip_find_preallocated_sip_call_id(1) + "\""));
    }
  }
  ASSERT_EQ(2u, fake.notify_bodies.size());
  EXPECT_NE(std::string::npos, fake.notify_bodies[0].find("<state>trying</state><call:feature>"));
  EXPECT_NE(std::string::npos, fake.notify_bodies[1].find("<state>terminated</state>"));
  EXPECT_EQ(nullptr, ccsip_find_preallocated_sip_call_id(1));  // ONHOOK without a call frees it
  // With the branch-survivable server nothing is sent.
  set_server_mode(1);
  auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
  msg->h = {static_cast<uint32_t>(CC_MSG_OFFHOOK), CC_SRC_GSM, 41, 1};
  EXPECT_EQ(0, sip_sm_process_cc_event(msg));
  EXPECT_EQ(2u, fake.notify_bodies.size());
}

TEST_F(SharedLine, SelectFeatureOfCallControlReachesTheDialogManager) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  auto got = features();
  auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
  msg->h = {static_cast<uint32_t>(CC_MSG_FEATURE), CC_SRC_GSM, got[0].call_id, 1};
  msg->feature.feature_id = CC_FEATURE_SELECT;
  msg->feature.data_valid = 1;
  msg->feature.data.select.select = 1;
  EXPECT_EQ(0, sip_sm_process_cc_event(msg));
  ASSERT_EQ(1u, fake.refers.size());
  EXPECT_EQ("Select", fake.refers[0].event);
}

/// libxml2's verdict on a body against one of the RFC schema copies the XML tests keep.
bool validates(const std::string& body, const char* schema_name) {
  std::string path = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/schemas/" + schema_name;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  xmlSchemaValidCtxtPtr valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
  xmlDocPtr doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "body.xml", nullptr, XML_PARSE_NONET);
  bool ok = valid && doc && xmlSchemaValidateDoc(valid, doc) == 0;
  if (doc) xmlFreeDoc(doc);
  if (valid) xmlSchemaFreeValidCtxt(valid);
  if (schema) xmlSchemaFree(schema);
  if (parser) xmlSchemaFreeParserCtxt(parser);
  return ok;
}

TEST_F(SharedLine, HookStateBodiesValidateAgainstTheDialogInfoSchema) {
  sip_subs_ind_t subscribe = {21, 1, 0, 3600, 0};
  dm_subscribe_ind(&subscribe);
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, "p@dev", "pl", "pr", "hc@dev", "ht", "gci-1", 6, 1);
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, -1);
  ASSERT_EQ(2u, fake.notify_bodies.size());
  for (const std::string& body : fake.notify_bodies) {
    // The server reads the body without a default namespace; the schema wants the RFC's.
    std::string normalised = body;
    normalised.replace(normalised.find("<dialog-info "), 13,
                       "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" ");
    EXPECT_TRUE(validates(normalised, "dialog-info.xsd")) << normalised;
  }
  EXPECT_FALSE(validates(fake.notify_bodies[0], "dialog-info.xsd"));  // the check has teeth
}

}  // namespace
