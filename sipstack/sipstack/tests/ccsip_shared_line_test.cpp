// Shared lines: the per-line dialog subscription machine, the dialog records built from
// dialog-info NOTIFYs, the hook-state NOTIFYs and barge/select, through the real subscription
// manager: the call-control server is played on a UDP socket and every SUBSCRIBE, NOTIFY,
// REFER and answer is read from the wire, with the SIP task's manual clock.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_shared_line.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/tests/subs_fixture.h"
#include "sipstack/src-common/ccxml.h"

namespace siptest {
namespace {

/// A FEATURE NOTIFY the call plane got.
struct Feature {
  // Both numbers come from the message header. The id is the one the dialog record was given
  // locally, so tests use it to look the record up again and to address barge and select at it.
  uint16_t call_id;
  uint16_t line;
  cc_dialog_notify_t dialog;
};

// The dialogs argument goes in as ready-made XML, so several elements can be joined with + and an
// empty string gives a document with no dialog at all. A full state of that kind is what starts
// the delayed ending of known dialogs.
std::string dialog_xml(int version, const char* state, const std::string& dialogs,
                       const char* entity = "sip:2000@192.0.2.10") {
  return std::string("<?xml version=\"1.0\"?><dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" version=\"") +
         std::to_string(version) + "\" state=\"" + state + "\" entity=\"" + entity + "\">" + dialogs +
         "</dialog-info>";
}

// The tags are derived from the id: "d1" gives local tag "lt-d1" and remote tag "rt-d1", so a
// later check on a tag shows which element it came from. Arguments are inserted without escaping
// and must already be valid XML text.
std::string dialog_element(const char* id, const char* state, const char* call_id = "c1@far",
                           const char* remote = "sip:1234@192.0.2.10", const char* direction = "initiator") {
  return std::string("<dialog id=\"") + id + "\" call-id=\"" + call_id + "\" local-tag=\"lt-" + id +
         "\" remote-tag=\"rt-" + id + "\" direction=\"" + direction + "\"><state>" + state +
         "</state><local><identity>sip:2000@192.0.2.10</identity></local><remote><identity>" + remote +
         "</identity></remote></dialog>";
}

/// The body of a message text (after the blank line).
std::string body_of(const std::string& text) {
  // The offset of 4 steps over the two CRLF pairs. A text without a blank line gives an empty
  // string rather than an error.
  size_t at = text.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : text.substr(at + 4);
}

class SharedLine : public SubsFixture {
 protected:
  void configure() override {
    set_int(CFGID_LINE_Shared, 1);
    set_int(CFGID_LINE_Shared + 1, 0);
    set_text(CFGID_LINE_Name + 1, "1002");
    set_int(CFGID_sipRetx, 1);
  }
  void SetUp() override {
    SubsFixture::SetUp();
    // Tests switch the server mode and both announcement flags, so each test starts from a normal
    // server that has announced neither unsolicited shared-line nor unsolicited hook-state
    // NOTIFYs.
    set_server_mode(0);
    sip_bulk_reg_info.unot_shared_line = 0;
    sip_bulk_reg_info.unot_hook_status = 0;
    // The earlier queue is kept because gsm_msgq is a global; TearDown puts it back before
    // destroying the test's own queue, so the global is not left pointing at a destroyed one.
    previous_gsm_ = gsm_msgq;
    gsm_ = zprCreateMessageQueue("GSMQ-shline");
    gsm_msgq = gsm_;
  }
  void TearDown() override {
    // Called for its side effect: it takes the remaining messages off the queue and frees them,
    // which has to happen while the queue still exists.
    features();
    gsm_msgq = previous_gsm_;
    zprDestroyMessageQueue(gsm_);
    sip_bulk_reg_info.unot_hook_status = 0;
    SubsFixture::TearDown();
  }

  /// 0 a normal server active, 1 the branch-survivable one.
  void set_server_mode(int mode) {
    // The active pointer is aimed at the server_ member, so the copy lives as long as the fixture
    // and the shared configuration table itself stays unchanged. Any mode other than 1 selects the
    // normal server.
    CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
    server_ = BRIXA_Device_Specific_Config_Table[0];
    server_.server_index = mode == 1 ? BOCQ_BRIXA : 1;
    BRIXA_Active_Standby_Table.active = &server_;
  }

  /// The FEATURE NOTIFYs sent up since the last call.
  std::vector<Feature> features() {
    // Reading consumes the queue, so a second call returns only what arrived in between. Tests use
    // this both to collect reports and to discard those of their setup steps.
    std::vector<Feature> out;
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(gsm_, 0, &header);
      // Only the absence of both buffer and header means the queue is empty. A header that comes
      // without a buffer is released and the loop goes on to the next message.
      if (!buffer && !header) break;
      if (header) zprReleaseSysHeader(header);
      if (!buffer) continue;
      auto* msg = static_cast<cc_msg_t*>(buffer);
      // Messages of other kinds are dropped silently, but they are freed like the rest. The dialog
      // part is copied by value before cc_free_msg releases the buffer.
      if (msg->h.msg_id == CC_MSG_FEATURE && msg->feature.feature_id == CC_FEATURE_NOTIFY)
        out.push_back({msg->h.call_id, msg->h.line, msg->feature.data.notify.dialog});
      cc_free_msg(msg);
    }
    return out;
  }

  dm_shr_scb_t& line1() { return dm_shr_scbs[0]; }
  std::vector<std::string> subscribes() { return sent_requests("SUBSCRIBE"); }
  /// The server's answers to the NOTIFYs it sent, by status.
  std::vector<int> notify_answers() {
    std::vector<int> out;
    for (const std::string& text : sent_responses("NOTIFY")) out.push_back(status_of(text));
    return out;
  }

  /// Answers the line's last SUBSCRIBE.
  void respond(int status, int expires = 7200) {
    // Takes everything waiting off the peer's socket, so that a later read does not pick up an old
    // datagram. The list behind subscribes() does not depend on this: the request is still found
    // there after the drain.
    while (!recv_datagram(peer_, 0).empty()) {
    }
    last_ = subscribes().back();
    // A 423 has to name the smallest interval the server accepts in Min-Expires; other statuses
    // carry the granted time in Expires, where the number matters only for a success.
    answer(status, status == 423 ? "Min-Expires: " + std::to_string(expires) + "\r\n"
                                 : "Expires: " + std::to_string(expires) + "\r\n");
  }
  /// The SUBSCRIBE goes unanswered until the subscription manager gives up.
  void no_answer() {
    // The clock runs through a first wait of 500 ms and a doubled one of 1000 ms, the span of the
    // request and its single resend, plus 10 ms to get past the last deadline.
    run_clock(500 + 1000 + 10);
    while (!recv_datagram(peer_, 0).empty()) {
    }
  }
  /// Line 1 subscribed and answered 200.
  void activate() {
    sip_dm_subscribe_shared_line(1, TRUE);
    respond(200, 7200);
    // A fatal assertion in a helper leaves only the helper. The test that called activate()
    // continues, though it is already marked as failed.
    ASSERT_EQ(DM_SUB_S_ACTIVE, line1().state);
  }
  /// A NOTIFY of the server in the line's subscription.
  void notify(const std::string& xml, uint32_t cseq, const char* state = "active;expires=7200") {
    // The NOTIFY is built from the newest SUBSCRIBE, so after a new subscription it goes into the
    // new dialog. The caller chooses the CSeq and must raise it within one dialog, because a lower
    // one is answered but its content is dropped.
    notify_in(subscribes().back(), cseq, "dialog", state, xml);
    while (!recv_datagram(peer_, 0).empty()) {
    }
  }
  /// The server subscribes to line 1's hook state; its Call-ID.
  std::string hook_subscribe(const std::string& call_id = "hook-1@srv", int expires = 3600, uint32_t cseq = 1,
                             const std::string& to_tag = "") {
    // An empty To tag makes this a new subscription. To refresh or end an existing one, pass the
    // same Call-ID, a higher CSeq and the tag from the answer's To header.
    server_request("SUBSCRIBE", call_id, cseq, "Event: dialog\r\nExpires: " + std::to_string(expires) + "\r\n", "",
                   "", -1, "srv-tag", to_tag);
    while (!recv_datagram(peer_, 0).empty()) {
    }
    return call_id;
  }
  /// The hook-state NOTIFYs (in the subscription) and the unsolicited ones, by body.
  std::vector<std::string> notify_bodies(bool in_subscription) {
    std::vector<std::string> out;
    for (const std::string& text : sent_requests("NOTIFY")) {
      // An unsolicited NOTIFY is recognised by a Subscription-State of exactly "active", without
      // parameters. With in_subscription true and a value such as "active;expires=3600",
      // unsolicited is false, the two differ and the body is kept. NOTIFYs without a body are left
      // out of both lists.
      bool unsolicited = header_of(text, "Subscription-State") == "active";
      if (unsolicited != in_subscription && !body_of(text).empty()) out.push_back(body_of(text));
    }
    return out;
  }
  std::vector<std::string> refers() { return sent_requests("REFER"); }

  // Has to be a member and not a local variable, because the global table of active servers points
  // at it for the whole test.
  sip_server_rec_t server_{};
  zprMsgQueue_t gsm_ = nullptr;
  zprMsgQueue_t previous_gsm_ = nullptr;
};

// ---- the subscription machine ----

TEST_F(SharedLine, SubscribeLineSendsDialogSubscribeAndTwoHundredMakesItActive) {
  sip_dm_subscribe_shared_line(1, TRUE);
  ASSERT_EQ(1u, subscribes().size());
  const std::string s = subscribes()[0];
  EXPECT_EQ("dialog", header_of(s, "Event"));
  EXPECT_EQ("7200", header_of(s, "Expires"));
  EXPECT_NE(std::string::npos, header_of(s, "From").find("<sip:1001@127.0.0.1>"));
  EXPECT_EQ("application/dialog-info+xml", header_of(s, "Accept"));
  EXPECT_EQ("0", header_of(s, "Content-Length"));
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
  // A 202 must count as success just like a 200.
  respond(202);
  EXPECT_EQ(DM_SUB_S_ACTIVE, line1().state);
  sip_scb_rec_t* record = scb(static_cast<uint32_t>(line1().sub_id));
  ASSERT_NE(nullptr, record);
  // This flag hands refreshing over to the subscription manager, so the shared-line machine needs
  // no refresh timer of its own.
  EXPECT_EQ(1, record->auto_resubscribe);
}

TEST_F(SharedLine, LineNotSharedOrBranchServerGoesDisabledWithoutSubscribe) {
  sip_dm_subscribe_shared_line(2, TRUE);  // line 2 is not shared
  EXPECT_EQ(DM_SUB_S_DISABLED, dm_shr_scbs[1].state);
  set_server_mode(1);
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_EQ(DM_SUB_S_DISABLED, line1().state);
  EXPECT_TRUE(subscribes().empty());
  // Back to a normal server and line 2 made shared: both return to INACTIVE; unregistered
  // lines are not subscribed by the configuration change.
  set_server_mode(0);
  set_int(CFGID_LINE_Shared + 1, 1);
  // The machine leaves DISABLED only when the configuration is read again; changing the setting or
  // the server does not move a line by itself.
  sip_dm_config_update();
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(DM_SUB_S_INACTIVE, dm_shr_scbs[1].state);
  EXPECT_TRUE(subscribes().empty());
}

TEST_F(SharedLine, ConfigurationToNoneSharedEndsTheActiveSubscription) {
  activate();
  // The id is saved first because the line gives up its sub_id when it returns to INACTIVE, and
  // the check below needs the old id to show that the manager's record is gone too.
  uint32_t id = static_cast<uint32_t>(line1().sub_id);
  set_int(CFGID_LINE_Shared, 0);
  sip_dm_config_update();
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(nullptr, scb(id));
}

TEST_F(SharedLine, UnsolicitedSharedLineServerMeansNoSubscription) {
  sip_bulk_reg_info.unot_shared_line = 1;
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_TRUE(subscribes().empty());
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  // TearDown resets only the hook-status flag, so the test puts this one back itself.
  sip_bulk_reg_info.unot_shared_line = 0;
}

TEST_F(SharedLine, InvalidLinesAreRefused) {
  // Blocks are found by line minus one, so 0 and -1 would fall before the array, and 9 is refused
  // at the upper end.
  for (int line : {0, 9, -1}) sip_dm_subscribe_shared_line(line, TRUE);
  EXPECT_TRUE(subscribes().empty());
  dm_shr_sm(DM_SUB_E_MAX, &line1(), nullptr);  // refused, no change
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
}

TEST_F(SharedLine, IntervalTooBriefSubscribesAgainWithTheServersInterval) {
  sip_dm_subscribe_shared_line(1, TRUE);
  // 9000 is above the 7200 seconds first asked for, so the request can only succeed with the
  // server's value. The Call-ID must stay the same, since this is a repeat of the same
  // subscription attempt and not a new one.
  respond(423, 9000);
  ASSERT_EQ(2u, subscribes().size());
  EXPECT_EQ("9000", header_of(subscribes()[1], "Expires"));
  EXPECT_EQ(header_of(subscribes()[0], "Call-ID"), header_of(subscribes()[1], "Call-ID"));
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
}

TEST_F(SharedLine, NoAnswerRetriesTenSecondsLater) {
  sip_dm_subscribe_shared_line(1, TRUE);
  no_answer();
  EXPECT_EQ(DM_SUB_S_REQ_RETRY, line1().state);
  size_t sent_so_far = subscribes().size();  // the SUBSCRIBE and its resend
  // The two steps bracket the ten-second timer: after 9900 ms nothing may be sent, and at 10100 ms
  // the retry must be out. The count is compared with the one taken before, because the unanswered
  // request already went out twice.
  run_clock(9900);
  EXPECT_EQ(sent_so_far, subscribes().size());
  run_clock(200);
  EXPECT_EQ(sent_so_far + 1, subscribes().size());
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
}

TEST_F(SharedLine, ErrorAnswerEndsTheSubscription) {
  sip_dm_subscribe_shared_line(1, TRUE);
  respond(403);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  // -1 stands for no subscription. The counter is checked as well, since a record left behind in
  // the manager would not show in the line's state.
  EXPECT_EQ(-1, line1().sub_id);
  EXPECT_EQ(0, gSubsCounters.outgoingSubscriptions);
}

TEST_F(SharedLine, SubscribeThatCannotBeHandedOverResetsTheLine) {
  // With the manager shut down, the request fails on the spot and no answer will ever come, so the
  // line must not stay in REQ_PENDING. The manager is started again at the end because the
  // fixture's teardown and later tests use it.
  sip_subsManager_shut();
  sip_dm_subscribe_shared_line(1, TRUE);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  sip_subsManager_init();
}

TEST_F(SharedLine, UnsubscribeWhilePendingEndsItWhenTheAnswerComes) {
  sip_dm_subscribe_shared_line(1, TRUE);
  // Nothing is sent here. The wish to end is only remembered in the state until the server
  // answers, so a change of mind in between can simply take it back without a second SUBSCRIBE.
  sip_dm_subscribe_shared_line(1, FALSE);
  EXPECT_EQ(DM_SUB_S_TERMINATING, line1().state);
  sip_dm_subscribe_shared_line(1, TRUE);  // the pending SUBSCRIBE stands again
  EXPECT_EQ(DM_SUB_S_REQ_PENDING, line1().state);
  sip_dm_subscribe_shared_line(1, FALSE);
  respond(200);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(0, gSubsCounters.outgoingSubscriptions);
  // One SUBSCRIBE in the whole test: the subscription granted by the late 200 is ended locally,
  // with no further request going out.
  EXPECT_EQ(1u, subscribes().size());
}

TEST_F(SharedLine, UnsubscribeWhileWaitingToRetryStopsTheRetry) {
  sip_dm_subscribe_shared_line(1, TRUE);
  no_answer();
  size_t sent_so_far = subscribes().size();
  sip_dm_subscribe_shared_line(1, FALSE);
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  // 11 seconds is past the ten-second retry, so a timer that had been left running would show up
  // here as an extra SUBSCRIBE.
  run_clock(11000);
  EXPECT_EQ(sent_so_far, subscribes().size());
}

TEST_F(SharedLine, RefreshAnswerTable) {
  // A 481 means the server no longer knows the subscription, so the line starts a new one. A 500
  // leaves the line ACTIVE, the same as a 200.
  struct Case {
    int status;
    bool again;
  } cases[] = {{481, true}, {200, false}, {500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case needs a line without a subscription, but the list of sent requests keeps growing
    // across cases, so counts are taken relative to "before".
    dm_shr_reset_subscribe(&line1());
    activate();
    size_t before = subscribes().size();
    // The manager refreshes the subscription itself before it runs out.
    set_int(CFGID_timerSubscribeDelta, 7200);
    // The margin before expiry has just been set to 7200, the whole interval granted by
    // activate(). The subscription is therefore due for refresh on this very tick, without running
    // the clock for two hours.
    subsmanager_handle_periodic_timer_expire();
    set_int(CFGID_timerSubscribeDelta, 5);
    ASSERT_EQ(before + 1, subscribes().size());
    respond(c.status);
    // In the 481 case one SUBSCRIBE was sent before; the refresh makes two and the new
    // subscription three, hence before + 2. In the other cases only the refresh is added.
    EXPECT_EQ(c.again ? before + 2 : before + 1, subscribes().size());
    EXPECT_EQ(c.again ? DM_SUB_S_REQ_PENDING : DM_SUB_S_ACTIVE, line1().state);
    if (c.again) {
      // A new subscription: a new dialog.
      EXPECT_NE(header_of(subscribes()[before], "Call-ID"), header_of(subscribes().back(), "Call-ID"));
    }
    dm_shr_reset_subscribe(&line1());
  }
}

TEST_F(SharedLine, TerminationReasonsFromTheSubscriptionManager) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  ASSERT_EQ(1u, features().size());
  // When the manager ends the subscription, the dialogs learned through it end at once and are
  // reported with state 0, without the wait that follows an empty full-state NOTIFY.
  sip_subsManager_rollover();
  EXPECT_EQ(DM_SUB_S_INACTIVE, line1().state);
  EXPECT_EQ(nullptr, dm_dialog_list());
  auto ended = features();
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
  EXPECT_EQ(1u, subscribes().size());  // subscribed again only when the line registers
}

// ---- NOTIFYs ----

TEST_F(SharedLine, VersionsOneTwoFivePartialAndFour) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "early")), 1);
  notify(dialog_xml(2, "partial", dialog_element("d1", "confirmed")), 2);
  // Version 2 follows 1 directly, so the partial body is applied and no full state is asked for.
  EXPECT_EQ(2u, line1().version);
  EXPECT_EQ(2u, features().size());
  // Version 5 after 2: NOTIFYs were missed; the partial body is taken and the full state
  // asked for by a SUBSCRIBE within the same subscription.
  notify(dialog_xml(5, "partial", dialog_element("d2", "trying", "c2@far")), 3);
  EXPECT_EQ(5u, line1().version);
  ASSERT_EQ(2u, subscribes().size());
  EXPECT_EQ(header_of(subscribes()[0], "Call-ID"), header_of(subscribes()[1], "Call-ID"));
  EXPECT_EQ(DM_SUB_S_ACTIVE, line1().state);
  EXPECT_EQ(1u, features().size());
  // The CSeq is in order, so only the document version can reject this one: 4 is behind the stored
  // 5. The body is ignored and the version kept, yet the NOTIFY still gets its 200.
  notify(dialog_xml(4, "partial", dialog_element("d2", "confirmed", "c2@far")), 4);
  EXPECT_EQ(5u, line1().version);
  EXPECT_TRUE(features().empty());
  EXPECT_EQ((std::vector<int>{200, 200, 200, 200}), notify_answers());
}

TEST_F(SharedLine, OutOfSequenceNotifyIsAnsweredAndDropped) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "early")), 5);
  features();
  // Version 2 would be a valid successor of 1, which leaves the CSeq, 4 after 5, as the only
  // reason for dropping the update.
  notify(dialog_xml(2, "partial", dialog_element("d1", "confirmed")), 4);
  EXPECT_TRUE(features().empty());
  EXPECT_EQ(1u, line1().version);
  EXPECT_EQ(200, notify_answers().back());
}

TEST_F(SharedLine, BodyThatIsNotDialogInfoIsAnsweredBadEvent) {
  activate();
  // Uses notify_in directly because the helper offers no way to choose a different content type.
  notify_in(subscribes().back(), 1, "dialog", "active;expires=7200", "not a dialog", "text/plain");
  ASSERT_EQ(1u, notify_answers().size());
  EXPECT_EQ(489, notify_answers()[0]);
  notify("", 2);  // no body at all: only answered
  EXPECT_EQ(200, notify_answers().back());
}

TEST_F(SharedLine, TerminatedNotifyReasonTable) {
  // The later count is read only when retry_after is set. "probation" waits for the given time,
  // "giveup" without a time subscribes at once, and "rejected" stays INACTIVE even though a
  // retry-after is present.
  struct Case {
    const char* state;
    int subscribes_at_once;  // SUBSCRIBEs right after the NOTIFY
    int subscribes_later;    // after the retry-after
    int line_state;
    bool retry_after;
  } cases[] = {
      {"terminated;reason=deactivated", 1, 1, DM_SUB_S_REQ_PENDING, false},
      {"terminated;reason=timeout", 1, 1, DM_SUB_S_REQ_PENDING, false},
      {"terminated;reason=probation;retry-after=30", 0, 1, DM_SUB_S_REQ_RETRY, true},
      {"terminated;reason=giveup", 1, 1, DM_SUB_S_REQ_PENDING, false},
      {"terminated;reason=rejected;retry-after=30", 0, 0, DM_SUB_S_INACTIVE, true},
      {"terminated;reason=noresource", 0, 0, DM_SUB_S_INACTIVE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    dm_shr_reset_subscribe(&line1());
    activate();
    uint32_t id = static_cast<uint32_t>(line1().sub_id);
    size_t before = subscribes().size();
    // CSeq 1 is right in every case, because activate() has just created a new dialog with its own
    // numbering.
    notify("", 1, c.state);
    // The old record must be gone even where the line subscribes again at once, since the new
    // subscription gets a record of its own.
    EXPECT_EQ(nullptr, scb(id));
    EXPECT_EQ(200, notify_answers().back());
    EXPECT_EQ(before + c.subscribes_at_once, subscribes().size());
    EXPECT_EQ(c.line_state, line1().state);
    if (c.retry_after) {
      // The checks at 29900 ms and 30100 ms bracket the 30 seconds of the retry-after. For
      // "rejected" the second one proves that no timer was started at all.
      run_clock(29900);
      EXPECT_EQ(before + c.subscribes_at_once, subscribes().size());
      run_clock(200);
      EXPECT_EQ(before + c.subscribes_later, subscribes().size());
    }
    dm_shr_reset_subscribe(&line1());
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
  // From and To are seen from the caller's side. For d1, an initiator, From is the local tag; for
  // d2, a recipient, the tags swap and From becomes "rt-d2".
  ASSERT_TRUE(sip_dm_get_remote_dialog(got[1].call_id, &call_id, &from, &to));
  EXPECT_STREQ("c1@far", call_id);
  EXPECT_STREQ("lt-d1", from);
  EXPECT_STREQ("rt-d1", to);
  ASSERT_TRUE(sip_dm_get_remote_dialog(got[0].call_id, &call_id, &from, &to));
  EXPECT_STREQ("rt-d2", from);
  char* text = nullptr;
  // Unlike the lookup above, this one hands over an allocated string, which the caller must
  // release with zpr_free.
  ASSERT_TRUE(sip_dm_get_remote_dialog_string(got[1].call_id, &text));
  EXPECT_STREQ("c1@far;to-tag=rt-d1;from-tag=lt-d1", text);
  zpr_free(text);
  uint16_t found_call = 0, found_line = 0;
  EXPECT_TRUE(dm_find_dialog_by_call_id("c2@far", &found_call, &found_line));
  EXPECT_EQ(got[0].call_id, found_call);
  // Call-IDs are compared with regard to case, unlike dialog ids. A failed search also clears its
  // outputs, so the value of the earlier hit cannot be mistaken for a result.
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
  // The same local id in both reports shows that "D1" updated the existing record; a second record
  // would have received a number of its own.
  EXPECT_EQ(got[0].call_id, got[1].call_id);
  EXPECT_EQ(5u, got[1].dialog.dialog_state);
  EXPECT_EQ(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, FullStateWithoutDialogsEndsThemTwentyFiveSecondsLater) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed") + dialog_element("d2", "confirmed", "c2@far")), 1);
  features();
  notify(dialog_xml(2, "partial", ""), 2);  // partial: changes nothing
  // The entity is written with an upper-case scheme and must still be taken as the same line,
  // otherwise the full state would not end its dialogs.
  notify(dialog_xml(3, "full", "", "SIP:2000@192.0.2.10"), 3);
  run_clock(20000);
  EXPECT_TRUE(features().empty());
  EXPECT_NE(nullptr, dm_dialog_list());
  // 20000 and 5100 ms together make 25.1 seconds, just past the wait of 25. Both dialogs then end
  // together, with state 0.
  run_clock(5100);
  auto ended = features();
  ASSERT_EQ(2u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
  EXPECT_EQ(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, UpdateWithinTheWaitKeepsTheDialog) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  notify(dialog_xml(2, "full", ""), 2);
  run_clock(10000);
  // The update comes 10 seconds into the wait. The 30 seconds run afterwards go well past the
  // original deadline, so an ending that had not been cancelled would be noticed.
  notify(dialog_xml(3, "partial", dialog_element("d1", "confirmed")), 3);
  features();
  run_clock(30000);
  EXPECT_TRUE(features().empty());
  EXPECT_NE(nullptr, dm_dialog_list());
}

TEST_F(SharedLine, UnsolicitedDialogInfoFromTheServerAndTheEndsOfAllOrOneLine) {
  sip_bulk_reg_info.unot_shared_line = 1;
  auto unsolicited = [&](const std::string& call_id, const std::string& user, const std::string& xml) {
    server_request("NOTIFY", call_id, 1, "Event: dialog\r\nSubscription-State: active\r\n", xml,
                   "application/dialog-info+xml");
    (void)user;
    return status_of(next());
  };
  // Version 9 as the first document is accepted here: outside a subscription there is no earlier
  // version that would make it a gap.
  EXPECT_EQ(200, unsolicited("u1@srv", "1001", dialog_xml(9, "full", dialog_element("d1", "confirmed"))));
  EXPECT_EQ(1u, features().size());
  dm_terminate_dialog_by_line(2);
  EXPECT_NE(nullptr, dm_dialog_list());
  dm_terminate_dialog_by_line(1);
  EXPECT_EQ(nullptr, dm_dialog_list());
  EXPECT_EQ(200, unsolicited("u2@srv", "1001", dialog_xml(9, "full", dialog_element("d1", "confirmed"))));
  features();
  sip_dm_terminate_all_dialogs();
  EXPECT_EQ(nullptr, dm_dialog_list());
  auto ended = features();
  ASSERT_EQ(1u, ended.size());
  EXPECT_EQ(0u, ended[0].dialog.dialog_state);
  // Without the server's announcement nobody may send them.
  sip_bulk_reg_info.unot_shared_line = 0;
  EXPECT_EQ(481, unsolicited("u3@srv", "1001", dialog_xml(9, "full", dialog_element("d1", "confirmed"))));
  EXPECT_TRUE(features().empty());
}

TEST_F(SharedLine, RemoteUserOfUris) {
  struct Case {
    const char* uri;
    const char* user;
  } cases[] = {{"sip:1234@192.0.2.10", "1234"}, {"<sip:77@h>", ""}, {"tel:+1555", ""}, {"", ""}, {"sip:@h", ""}};
  for (const Case& c : cases) {
    // The buffer is deliberately left unset: an input without a usable user part must still
    // produce an empty string, not leave the old bytes in place. A bracketed address, another
    // scheme and a missing user all fall into that case.
    char user[65];
    dm_extract_remote_user_from_uri(c.uri, user);
    EXPECT_STREQ(c.user, user) << c.uri;
  }
}

// ---- hook state ----

constexpr const char kCallNs[] = "urn:x-kestrava:parmams:xml:ns:dialog-info:dialog:callinfo-dialog";

// The result is compared with the sent body as a whole, so every space and line break counts and a
// change in how the body is written has to be repeated here. Dialog id 33, "hc@dev" and "ht" are
// the values the tests pass to dm_send_hook_state_notify.
std::string hook_body(int version, const char* state, const std::string& extra = "") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dialog-info xmlns:call=\"") + kCallNs +
         "\" version=\"" + std::to_string(version) +
         "\" state=\"partial\" entity=\"sip:1001@127.0.0.1\">\n<dialog id=\"33\" call-id=\"hc@dev\" "
         "local-tag=\"ht\"><state>" +
         state + "</state>" + extra + "</dialog>\n</dialog-info>";
}

TEST_F(SharedLine, HookStateNotifiesOffhookThenOnhook) {
  bool registered = false;
  // The handler for incoming hook-state subscriptions is itself a record in the manager's table.
  // Without it the SUBSCRIBE below would find nobody to accept it.
  for (const sip_scb_rec_t& record : subsManagerSCBS) {
    registered |= record.state == SCB_STATE_REGISTERED && record.common.event_package == CC_SUBSCRIPTIONS_DIALOG_EXT;
  }
  EXPECT_TRUE(registered);
  hook_subscribe();
  auto answers = sent_responses("SUBSCRIBE");
  ASSERT_EQ(1u, answers.size());
  EXPECT_EQ(200, status_of(answers[0]));
  EXPECT_EQ("3600", header_of(answers[0], "Expires"));
  EXPECT_TRUE(notify_bodies(true).empty());  // no NOTIFY on subscription
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  ASSERT_NE(nullptr, dm_hook_dialog_list());
  const char *call_id = nullptr, *from = nullptr, *to = nullptr;
  EXPECT_TRUE(sip_dm_get_hook_dialog(33, &call_id, &from, &to));
  EXPECT_STREQ("hc@dev", call_id);
  EXPECT_STREQ("ht", from);
  last_ = sent_requests("NOTIFY").back();
  answer(200);
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  auto bodies = notify_bodies(true);
  ASSERT_EQ(2u, bodies.size());
  // The document version counts from 0 for the first NOTIFY of the subscription and rises by one
  // with each further one. Going off hook is written as "trying" and going on hook as
  // "terminated".
  EXPECT_EQ(hook_body(0, "trying"), bodies[0]);
  EXPECT_EQ(hook_body(1, "terminated"), bodies[1]);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());
}

TEST_F(SharedLine, HookStateBodyWithForwardGciAndPrimary) {
  hook_subscribe();
  // The primary Call-ID contains angle brackets, which must appear as entities in the attribute.
  // The closing pair 2 and 1 yields the forward-all feature and the conference hold reason; the
  // calls that pass 0 and 0 produce neither element.
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, "p<1>@dev", "pl", "pr", "hc@dev", "ht", "gci-1", 2, 1);
  auto bodies = notify_bodies(true);
  ASSERT_EQ(1u, bodies.size());
  EXPECT_EQ(hook_body(0, "trying",
                      "<call:feature><cfwdall-set></cfwdall-set></call:feature><call:gci>gci-1</call:gci>"
                      "<call:primary call-id=\"p&lt;1&gt;@dev\" local-tag=\"pl\" remote-tag=\"pr\">"
                      "<hold-reason>conference</hold-reason></call:primary>"),
            bodies[0]);
}

TEST_F(SharedLine, HookStateWithoutSubscription) {
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());  // ONHOOK without a dialog: nothing
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_TRUE(sent_requests("NOTIFY").empty());
  // The hook dialog is recorded even when nobody is told about it, so that a later ONHOOK finds
  // its counterpart and removes it.
  EXPECT_NE(nullptr, dm_hook_dialog_list());
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  EXPECT_EQ(nullptr, dm_hook_dialog_list());
  // The server takes unsolicited hook status: the NOTIFY goes outside any subscription.
  sip_bulk_reg_info.unot_hook_status = 1;
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  auto bodies = notify_bodies(false);
  ASSERT_EQ(1u, bodies.size());
  EXPECT_EQ(hook_body(0, "trying"), bodies[0]);
  // Without a subscription the NOTIFY is held in a transaction block of its own, which must be
  // released as soon as the answer arrives.
  EXPECT_EQ(1, tcb_count());
  last_ = sent_requests("NOTIFY").back();
  answer(200);
  EXPECT_EQ(0, tcb_count());
}

TEST_F(SharedLine, ChallengedUnsolicitedHookNotifyGoesAgainWithCredentials) {
  sip_bulk_reg_info.unot_hook_status = 1;
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  last_ = sent_requests("NOTIFY").back();
  answer(401, "WWW-Authenticate: Digest realm=\"test\", nonce=\"n1\", algorithm=MD5\r\n");
  auto notifies = sent_requests("NOTIFY");
  ASSERT_EQ(2u, notifies.size());
  std::string authorization = header_of(notifies[1], "Authorization");
  EXPECT_NE(std::string::npos, authorization.find("username=\"1001\""));
  EXPECT_NE(std::string::npos, authorization.find("uri=\"sip:1001@127.0.0.1\""));
  EXPECT_EQ(body_of(notifies[0]), body_of(notifies[1]));
  last_ = notifies[1];
  // The new nonce n2 would allow another attempt, but after one refusal of the credentials the
  // request is given up and its block freed. Otherwise a server that keeps challenging could cause
  // an endless exchange.
  answer(401, "WWW-Authenticate: Digest realm=\"test\", nonce=\"n2\", algorithm=MD5\r\n");
  EXPECT_EQ(2u, sent_requests("NOTIFY").size()) << "the line's credentials are tried once";
  EXPECT_EQ(0, tcb_count());
}

TEST_F(SharedLine, HookSubscriptionRefusedOutsideServerModeAndEndedByExpiresZero) {
  set_server_mode(1);
  hook_subscribe("hook-a@srv");
  ASSERT_EQ(1u, sent_responses("SUBSCRIBE").size());
  EXPECT_EQ(489, status_of(sent_responses("SUBSCRIBE")[0]));
  // State 1 is the idle state of the hook block, with no subscriber. It is the state found after a
  // refusal, after an ending with Expires 0 and after a failed NOTIFY.
  EXPECT_EQ(1, dm_hook_scbs[0].state);
  set_server_mode(0);
  hook_subscribe("hook-b@srv");
  // The id is saved because the next SUBSCRIBE, with a different Call-ID, takes over the block. A
  // line keeps one hook subscriber, and the earlier one is told with a terminated NOTIFY.
  int32_t first = dm_hook_scbs[0].sub_id;
  hook_subscribe("hook-c@srv");  // replaces the first one
  EXPECT_EQ(nullptr, scb(static_cast<uint32_t>(first)));
  auto notifies = sent_requests("NOTIFY");
  ASSERT_EQ(1u, notifies.size());  // the first one's last NOTIFY
  EXPECT_EQ("hook-b@srv", header_of(notifies[0], "Call-ID"));
  EXPECT_NE(std::string::npos, header_of(notifies[0], "Subscription-State").find("terminated"));
  EXPECT_NE(first, dm_hook_scbs[0].sub_id);
  // Ending the subscription must happen inside its dialog, so the tag that the 200 put into To is
  // sent back, together with CSeq 2.
  std::string tag = param(header_of(sent_responses("SUBSCRIBE").back(), "To"), "tag");
  hook_subscribe("hook-c@srv", 0, 2, tag);
  EXPECT_EQ(1, dm_hook_scbs[0].state);
  EXPECT_EQ(-1, dm_hook_scbs[0].sub_id);
}

TEST_F(SharedLine, FailedOrRefusedHookNotifyEndsTheServersSubscription) {
  hook_subscribe();
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  last_ = sent_requests("NOTIFY").back();
  answer(200);
  EXPECT_EQ(4, dm_hook_scbs[0].state);
  int32_t id = dm_hook_scbs[0].sub_id;
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, 0);
  last_ = sent_requests("NOTIFY").back();
  // Counted before the 481 goes out, so that a closing NOTIFY to the subscriber that has just
  // refused one would be noticed below.
  size_t sent = sent_requests("NOTIFY").size();
  answer(481);
  EXPECT_EQ(1, dm_hook_scbs[0].state);
  EXPECT_EQ(nullptr, scb(static_cast<uint32_t>(id)));
  // Nothing more goes to a subscriber that refused a NOTIFY.
  EXPECT_EQ(sent, sent_requests("NOTIFY").size());
}

// ---- barge and select ----

cc_feature_t feature_message(uint16_t call_id, uint32_t feature) {
  // Zeroing the message first gives the fields a test does not set a defined value. The caller
  // still has to fill in the part of the data union that belongs to the feature.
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
  // The second element is reported first, so got[1] is d1 and got[0] is d2. The dialog in the
  // header and the join target must not be swapped, because the body is checked for the tags of
  // d1.
  cc_feature_t message = feature_message(got[1].call_id, CC_FEATURE_B2BJOIN);  // d1
  message.data.b2bjoin.join_target_call_id = got[0].call_id;                  // d2
  // A return of 1 means the feature was dealt with here; 0 passes it on to the call machine.
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_b2bjoin(&message));
  ASSERT_EQ(1u, refers().size());
  const std::string refer = refers()[0];
  EXPECT_EQ("norefersub", header_of(refer, "Require"));
  EXPECT_EQ("60", header_of(refer, "Expires"));
  EXPECT_NE(std::string::npos, header_of(refer, "From").find("<sip:1001@127.0.0.1>"));
  EXPECT_EQ("application/x-kestrava-remotecc-request+xml", header_of(refer, "Content-Type"));
  std::string cid = header_of(refer, "Refer-To");
  // Refer-To points at the body by a cid: URL. Dropping its first four characters and adding angle
  // brackets must give exactly the Content-Id, or the server could not find the part referred to.
  EXPECT_EQ("<" + cid.substr(4) + ">", header_of(refer, "Content-Id"));
  std::string body = body_of(refer);
  EXPECT_NE(std::string::npos, body.find("<softkeyevent>Join</softkeyevent>")) << body;
  EXPECT_NE(std::string::npos, body.find("<callid>c1@far</callid>"));
  EXPECT_NE(std::string::npos, body.find("<localtag>lt-d1</localtag>"));
  EXPECT_NE(std::string::npos, body.find("<remotetag>rt-d1</remotetag>"));
  EXPECT_NE(std::string::npos, body.find("<callid>c2@far</callid>"));
  EXPECT_NE(std::string::npos, body.find("<linenumber>1</linenumber>"));
  // The answer ends the REFER's subscription whatever it says.
  size_t before = gSubsCounters.outgoingSubscriptions;
  last_ = refer;
  // Takes the REFER itself off the peer's socket before the answer is sent.
  next();
  answer(403);
  EXPECT_EQ(before - 1, gSubsCounters.outgoingSubscriptions);
}

TEST_F(SharedLine, BargeWithoutATargetIsLeftToTheCallMachine) {
  activate();
  notify(dialog_xml(1, "full", dialog_element("d1", "confirmed")), 1);
  auto got = features();
  cc_feature_t message = feature_message(got[0].call_id, CC_FEATURE_B2BJOIN);
  // No dialog has the id 999, so the join target is unknown here and the message must be left to
  // the call machine with 0.
  message.data.b2bjoin.join_target_call_id = 999;
  EXPECT_EQ(0, sip_dm_shrl_handle_cc_b2bjoin(&message));
  EXPECT_TRUE(refers().empty());
  cc_feature_t empty = feature_message(got[0].call_id, CC_FEATURE_B2BJOIN);
  empty.data_valid = 0;
  // A message without valid data counts as handled although no REFER results, so it is not passed
  // on either.
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_b2bjoin(&empty));
  EXPECT_TRUE(refers().empty());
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
  ASSERT_EQ(2u, refers().size());
  EXPECT_NE(std::string::npos, body_of(refers()[0]).find("<softkeyevent>Select</softkeyevent>"));
  EXPECT_NE(std::string::npos, body_of(refers()[1]).find("<softkeyevent>Unselect</softkeyevent>"));
  EXPECT_NE(std::string::npos, body_of(refers()[1]).find("<callid>c1@far</callid>"));
  // Each REFER stands outside any dialog and so needs a Call-ID of its own.
  EXPECT_NE(header_of(refers()[0], "Call-ID"), header_of(refers()[1], "Call-ID"));
  // A REFER that cannot be handed over is dropped.
  sip_subsManager_shut();
  cc_feature_t message = feature_message(got[0].call_id, CC_FEATURE_SELECT);
  // The return stays 1 with the manager shut down: the message belonged to this code, even though
  // nothing could be sent for it.
  EXPECT_EQ(1, sip_dm_shrl_handle_cc_select(&message));
  EXPECT_EQ(2u, refers().size());
  sip_subsManager_init();
}

TEST_F(SharedLine, HookMessagesOfCallControlBecomeHookStateNotifies) {
  hook_subscribe();
  for (uint32_t id : {static_cast<uint32_t>(CC_MSG_OFFHOOK), static_cast<uint32_t>(CC_MSG_ONHOOK)}) {
    auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
    ASSERT_NE(nullptr, msg);
    msg->h = {id, CC_SRC_GSM, 40, 1};
    if (id == CC_MSG_OFFHOOK) msg->offhook.monitor_mode = 1;
    EXPECT_EQ(0, sip_sm_process_cc_event(msg));
    if (id == CC_MSG_OFFHOOK) {
      // No call yet: the line's preallocated Call-ID stands for it.
      ASSERT_NE(nullptr, ccsip_find_preallocated_sip_call_id(1));
      ASSERT_EQ(1u, notify_bodies(true).size());
      EXPECT_NE(std::string::npos, notify_bodies(true)[0].find(std::string("call-id=\"") +
                                                                ccsip_find_preallocated_sip_call_id(1) + "\""));
      last_ = sent_requests("NOTIFY").back();
      answer(200);
    }
  }
  auto bodies = notify_bodies(true);
  ASSERT_EQ(2u, bodies.size());
  EXPECT_NE(std::string::npos, bodies[0].find("<state>trying</state><call:feature>"));
  EXPECT_NE(std::string::npos, bodies[1].find("<state>terminated</state>"));
  EXPECT_EQ(nullptr, ccsip_find_preallocated_sip_call_id(1));  // ONHOOK without a call frees it
  // With the branch-survivable server nothing is sent.
  set_server_mode(1);
  auto* msg = static_cast<cc_msg_t*>(cc_get_msg_buf(sizeof(cc_msg_t)));
  msg->h = {static_cast<uint32_t>(CC_MSG_OFFHOOK), CC_SRC_GSM, 41, 1};
  EXPECT_EQ(0, sip_sm_process_cc_event(msg));
  // The count is still the two from before: under this server mode the message is processed
  // normally but yields no NOTIFY.
  EXPECT_EQ(2u, notify_bodies(true).size());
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
  // Sent through the general entry for call-control events instead of calling the select handler
  // directly, which checks that a FEATURE for another device's dialog is routed to it.
  EXPECT_EQ(0, sip_sm_process_cc_event(msg));
  ASSERT_EQ(1u, refers().size());
  EXPECT_NE(std::string::npos, body_of(refers()[0]).find("<softkeyevent>Select</softkeyevent>"));
}

/// libxml2's verdict on a body against one of the RFC schema copies the XML tests keep.
bool validates(const std::string& body, const char* schema_name) {
  std::string path = std::string(SPROCALL_SOURCE_DIR) + "/sipstack/src-common/tests/data/schemas/" + schema_name;
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
  // Each step runs only if the one before succeeded, so a schema file that is missing or does not
  // parse makes the result false instead of passing a null pointer on.
  xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
  xmlSchemaValidCtxtPtr valid = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
  xmlDocPtr doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "body.xml", nullptr, XML_PARSE_NONET);
  // xmlSchemaValidateDoc returns 0 for a valid document, a positive number for a validation error
  // and a negative one for an internal failure, so only 0 counts as success.
  bool ok = valid && doc && xmlSchemaValidateDoc(valid, doc) == 0;
  if (doc) xmlFreeDoc(doc);
  // The validation context refers to the schema and is therefore freed before it.
  if (valid) xmlSchemaFreeValidCtxt(valid);
  if (schema) xmlSchemaFree(schema);
  if (parser) xmlSchemaFreeParserCtxt(parser);
  return ok;
}

TEST_F(SharedLine, HookStateBodiesValidateAgainstTheDialogInfoSchema) {
  hook_subscribe();
  dm_send_hook_state_notify(1, 33, DM_HOOK_OFFHOOK, "p@dev", "pl", "pr", "hc@dev", "ht", "gci-1", 6, 1);
  last_ = sent_requests("NOTIFY").back();
  answer(200);
  dm_send_hook_state_notify(1, 33, DM_HOOK_ONHOOK, nullptr, nullptr, nullptr, "hc@dev", "ht", nullptr, 0, -1);
  auto bodies = notify_bodies(true);
  ASSERT_EQ(2u, bodies.size());
  for (const std::string& body : bodies) {
    // The server reads the body without a default namespace; the schema wants the RFC's.
    std::string normalised = body;
    // 13 is the length of "<dialog-info " with its closing space, so exactly that piece is
    // exchanged for the same text with the default namespace added.
    normalised.replace(normalised.find("<dialog-info "), 13,
                       "<dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" ");
    EXPECT_TRUE(validates(normalised, "dialog-info.xsd")) << normalised;
  }
  EXPECT_FALSE(validates(bodies[0], "dialog-info.xsd"));  // the check has teeth
}

}  // namespace
}  // namespace siptest
