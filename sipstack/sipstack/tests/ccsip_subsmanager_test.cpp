// The subscription manager on the real SIP task: its record states, the presence limit and
// the table's end, subscription ids, durations, pending clean, refresh, retransmission and the
// endings, against the call-control server played on a UDP socket with the manual clock.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sipstack/sipstack/ccsip_publish.h"
#include "sipstack/sipstack/ccsip_reg_mgr.h"
#include "sipstack/sipstack/ccsip_subs_unsolicited.h"
#include "sipstack/sipstack/tests/subs_fixture.h"

namespace siptest {
namespace {

// Builds the application's requests for both roles, subscriber and notifier, and checks that the
// manager accepts them. The callbacks record into app(), and the tests read states straight from
// the table subsManagerSCBS.
class SubsManager : public SubsFixture {
 protected:
  /// A presence SUBSCRIBE the application sends; its record.
  sip_scb_rec_t* subscribe(uint32_t package = CC_SUBSCRIPTIONS_PRESENCE_EXT, int32_t duration = 3600,
                           uint32_t request_id = 1, const char* target = "2002") {
    // Requires the request to be accepted, so tests that expect a refusal build their request
    // themselves.
    sub_request_msg_t request = subscribe_request(package, target, duration, request_id);
    EXPECT_EQ(0, subsmanager_handle_ev_app_subscribe(&request));
    // The handler returns no id, so the record is found in the table by request id and package.
    // States up to REGISTERED are skipped as free or registration entries, which relies on the
    // order of the state values. Ended records still waiting for their clean-up are passed over
    // too. A test that keeps several subscriptions must give each its own request id, or it gets
    // the first match.
    for (sip_scb_rec_t& record : subsManagerSCBS) {
      if (record.state > SCB_STATE_REGISTERED && record.request_id == request_id &&
          record.common.event_package == package && !record.pending_clean) {
        return &record;
      }
    }
    return nullptr;
  }
  /// The application answers the NOTIFY it was given last.
  void answer_notify(uint16_t code = 200) {
    ASSERT_FALSE(app().notifies.empty());
    sub_request_msg_t answer = {};
    answer.notify_ack.sub_id = static_cast<int32_t>(app().notifies.back().msg.sub_id);
    answer.notify_ack.response_code = code;
    // The sequence number is copied from the indication, so the answer names the very NOTIFY it
    // belongs to.
    answer.notify_ack.cseq = app().notifies.back().msg.u.notify_ind.cseq;
    EXPECT_EQ(0, subsmanager_handle_ev_app_notify_response(&answer));
  }
  /// The package-4 application on this task (the server's KPML subscriptions come to it).
  void register_kpml_app() {
    // Registers with callbacks and no task to post to, so indications land in app() during the
    // test's own calls.
    sub_request_msg_t registration = {};
    registration.subnot_register.event_package = CC_SUBSCRIPTIONS_KPML_EXT;
    registration.subnot_register.subs_ind_cb = app_on_indication;
    registration.subnot_register.callback_task = -1;
    registration.subnot_register.term_cb = app_on_term;
    ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe_register(&registration));
  }
  void terminate(uint32_t sub_id, bool immediate) {
    // The two modes differ in what stays behind: an immediate end frees the record at once, while
    // the other keeps it in pending clean for some ticks.
    sub_request_msg_t term = {};
    term.subscribe_term.sub_id = static_cast<int32_t>(sub_id);
    term.subscribe_term.immediate = immediate ? 1 : 0;
    EXPECT_EQ(0, subsmanager_handle_ev_app_subscription_terminated(&term));
  }
  // Returns the handler's code unchecked because the tests need to tell 0, sent, from -2, queued
  // behind an outstanding NOTIFY.
  int send_notify(uint32_t sub_id, sip_event_body_rec_t* body = nullptr, bool terminate_it = false) {
    sub_request_msg_t notify = {};
    notify.notify.sub_id = static_cast<int32_t>(sub_id);
    notify.notify.notify_result_cb = app_on_notify_result;
    notify.notify.event_data = body;
    notify.notify.terminate = terminate_it ? 1 : 0;
    notify.notify.callback_task = -1;
    return subsmanager_handle_ev_app_notify(&notify);
  }
  void answer_subscribe(uint32_t sub_id, uint16_t code = 200, uint32_t duration = 3600) {
    sub_request_msg_t ack = {};
    ack.subscribe_ack.sub_id = static_cast<int32_t>(sub_id);
    ack.subscribe_ack.response_code = code;
    ack.subscribe_ack.duration = duration;
    EXPECT_EQ(0, subsmanager_handle_ev_app_subscribe_response(&ack));
  }
  /// A KPML SUBSCRIBE of the server; the indication's subscription id.
  uint32_t server_subscribes(const std::string& call_id, uint32_t cseq = 1, const std::string& to_tag = "") {
    // An empty To tag starts a new subscription, and a filled one addresses an existing dialog.
    // The count taken before ensures that this SUBSCRIBE produced exactly one indication, since
    // back() alone could return an older one. Without any indication the id is 0.
    size_t before = app().indications.size();
    server_request("SUBSCRIBE", call_id, cseq, "Event: kpml\r\nExpires: 600\r\n", "", "", -1, "srv-tag", to_tag);
    EXPECT_EQ(before + 1, app().indications.size());
    return app().indications.empty() ? 0 : app().indications.back().msg.sub_id;
  }
};

// ---- the states of a record, event by event ----

TEST_F(SubsManager, SubscriberSideTransitions) {
  // The pointer goes to the entry in the manager's table, so the state can be read again after
  // each event without looking the record up anew.
  sip_scb_rec_t* record = subscribe();
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(SCB_STATE_SENT_SUBSCRIBE, record->state);
  std::string request = next_request("SUBSCRIBE");
  ASSERT_FALSE(request.empty());
  // A NOTIFY before the answer is taken (out of turn): both outstanding.
  notify_in(request, 1, "presence", "active;expires=3600", pidf_xml("sip:2002@127.0.0.1", "open"),
            "application/pidf+xml");
  EXPECT_EQ(SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY, record->state);
  ASSERT_EQ(1u, app().notifies.size());
  EXPECT_EQ(EVT_BODY_PRESENCE, app().notifies[0].body_type);
  // The application's answer settles just the NOTIFY. The SUBSCRIBE is still open, so the state
  // falls back to SENT_SUBSCRIBE and not to ACTIVE.
  answer_notify();
  EXPECT_EQ(200, status_of(next()));
  EXPECT_EQ(SCB_STATE_SENT_SUBSCRIBE, record->state);
  // next() has read the 200 in between, so the SUBSCRIBE is put back as the message that answer()
  // replies to.
  last_ = request;
  answer(200, "Expires: 3600\r\n");
  EXPECT_EQ(SCB_STATE_ACTIVE, record->state);
  ASSERT_EQ(1u, app().results.size());
  EXPECT_EQ(200u, app().results[0].msg.u.subs_result.status);
  // NOTIFY in ACTIVE, a refresh while it is unanswered, the refresh's answer, the NOTIFY's.
  notify_in(request, 2, "presence", "active;expires=3600");
  EXPECT_EQ(SCB_STATE_RCVD_NOTIFY, record->state);
  sub_request_msg_t refresh = subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "2002", 3600, 1);
  // The sub_id of the live record is what makes this request a refresh. It goes out in the same
  // dialog, as the equal Call-ID below shows.
  refresh.subscribe.sub_id = static_cast<int32_t>(record->sub_id);
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&refresh));
  EXPECT_EQ(SCB_STATE_SENT_SUBSCRIBE_RCVD_NOTIFY, record->state);
  std::string again = next_request("SUBSCRIBE");
  EXPECT_EQ(header_of(request, "Call-ID"), header_of(again, "Call-ID"));
  answer(200, "Expires: 3600\r\n");
  // The mirror image of the first part: the SUBSCRIBE is settled first, and the record keeps
  // RCVD_NOTIFY until the application has answered.
  EXPECT_EQ(SCB_STATE_RCVD_NOTIFY, record->state);
  answer_notify();
  EXPECT_EQ(SCB_STATE_ACTIVE, record->state);
}

TEST_F(SubsManager, NotifierSideTransitions) {
  register_kpml_app();
  uint32_t id = server_subscribes("kpml-1@srv");
  sip_scb_rec_t* record = scb(id);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(SCB_STATE_RCVD_SUBSCRIBE, record->state);
  // The application may notify before it has answered the SUBSCRIBE. The record then has both
  // open, and each is settled on its own, in either order.
  ASSERT_EQ(0, send_notify(id));
  EXPECT_EQ(SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY, record->state);
  std::string first = next_request("NOTIFY");
  answer_subscribe(id);
  EXPECT_EQ(SCB_STATE_SENT_NOTIFY, record->state);
  EXPECT_EQ(200, status_of(next()));
  // The 200 to the server's SUBSCRIBE has been read since, so the NOTIFY kept in first is restored
  // before it is answered.
  last_ = first;
  answer(200);
  EXPECT_EQ(SCB_STATE_ACTIVE, record->state);
  ASSERT_EQ(1u, app().notify_results.size());
  EXPECT_EQ(200u, app().notify_results[0].msg.u.notify_result.status);
  // A NOTIFY of the application while another is outstanding waits for its answer.
  ASSERT_EQ(0, send_notify(id));
  EXPECT_EQ(SCB_STATE_SENT_NOTIFY, record->state);
  std::string second = next_request("NOTIFY");
  // One NOTIFY may be outstanding at a time; this one is kept and reported as -2. It goes out when
  // the second is answered, as the last lines show.
  EXPECT_EQ(-2, send_notify(id));
  // The refresh of the server meanwhile.
  std::string to_tag = param(header_of(second, "From"), "tag");
  server_request("SUBSCRIBE", "kpml-1@srv", 2, "Event: kpml\r\nExpires: 600\r\n", "", "", -1, "srv-tag", to_tag);
  EXPECT_EQ(SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY, record->state);
  last_ = second;
  answer(200);
  // The state is the same before and after the answer, although one NOTIFY ended: the queued one
  // took its place, and the application has not answered the refresh yet.
  EXPECT_EQ(SCB_STATE_RCVD_SUBSCRIBE_SENT_NOTIFY, record->state) << "the queued NOTIFY went out";
  EXPECT_FALSE(next_request("NOTIFY").empty());
}

TEST_F(SubsManager, UnansweredNotifyEndsInActiveWithTimedOut) {
  set_int(CFGID_sipRetx, 2);
  register_kpml_app();
  uint32_t id = server_subscribes("kpml-2@srv");
  answer_subscribe(id);
  // Takes the 200 to the SUBSCRIBE off the socket, so that it does not stand before the NOTIFY.
  next();
  ASSERT_EQ(0, send_notify(id));
  EXPECT_EQ(SCB_STATE_SENT_NOTIFY, scb(id)->state);
  // Two resends at 500 and 1500 ms and a last wait of 2000 ms end at 3500; 10 ms more make sure
  // that the timer has fired. The subscription itself survives the lost NOTIFY.
  run_clock(500 + 1000 + 2000 + 10);
  EXPECT_EQ(SCB_STATE_ACTIVE, scb(id)->state);
  ASSERT_EQ(1u, app().notify_results.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_TIMED_OUT), app().notify_results[0].msg.u.notify_result.status);
}

// ---- the table ----

TEST_F(SubsManager, PresenceStopsAtEightyTwoRecordsAndTheTableAtOneHundredTwo) {
  int used = scbs_in_use();  // the applications' registrations
  // Counting up gives each subscription its own request id, which subscribe() needs to return the
  // new record and not an earlier one.
  uint32_t request_id = 100;
  while (scbs_in_use() < MAX_PRESENCE_SCBS) ASSERT_NE(nullptr, subscribe(CC_SUBSCRIPTIONS_DIALOG_EXT, 3600, request_id++));
  // Makes sure that the registrations alone did not already reach the limit, in which case the
  // loop above would have filled nothing.
  EXPECT_GT(MAX_PRESENCE_SCBS, used);
  sub_request_msg_t presence = subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "2002", 3600, 7);
  // The limit counts all records in use, not just presence ones: here the table was filled with
  // dialog subscriptions. Beyond it presence is refused, while other packages can still use the
  // remaining entries, as the next loop shows.
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscribe(&presence));
  ASSERT_EQ(1u, app().results.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_NO_RESOURCES), app().results[0].msg.u.subs_result.status);
  // No record was allocated, so the result carries UINT32_MAX in place of an id, and the
  // application can match it by its request alone.
  EXPECT_EQ(UINT32_MAX, app().results[0].msg.sub_id);
  while (scbs_in_use() < MAX_SCBS) ASSERT_NE(nullptr, subscribe(CC_SUBSCRIPTIONS_DIALOG_EXT, 3600, request_id++));
  sub_request_msg_t one_more = subscribe_request(CC_SUBSCRIPTIONS_DIALOG_EXT, "2002", 3600, 8);
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscribe(&one_more));
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_NO_RESOURCES), app().results.back().msg.u.subs_result.status);
  EXPECT_EQ(MAX_SCBS, gSubsCounters.maxScbsAllocated);
}

TEST_F(SubsManager, ReusedIndexGetsANewSubscriptionId) {
  sip_scb_rec_t* first = subscribe();
  uint32_t old_id = first->sub_id;
  uint32_t index = first->index;
  // The immediate end frees the entry at once. With the other mode it would stay in pending clean
  // and the next subscription would get a different index.
  terminate(old_id, true);
  sip_scb_rec_t* second = subscribe(CC_SUBSCRIPTIONS_PRESENCE_EXT, 3600, 2);
  ASSERT_EQ(index, second->index);
  // The low 16 bits follow the table index and stay the same, so the upper bits must change on
  // reuse. An application that still holds the old id therefore finds no record and cannot end the
  // new subscription by mistake, which the lines below check.
  EXPECT_NE(old_id, second->sub_id);
  EXPECT_EQ(old_id & 0xFFFF, second->sub_id & 0xFFFF);
  EXPECT_EQ(nullptr, scb(old_id));
  sub_request_msg_t term = {};
  term.subscribe_term.sub_id = static_cast<int32_t>(old_id);
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscription_terminated(&term));
  EXPECT_EQ(second, scb(second->sub_id));
}

TEST_F(SubsManager, DuplicateRegistrationFails) {
  register_kpml_app();
  sub_request_msg_t again = {};
  // The callback form differs on purpose, with an event and a task in place of functions: the
  // package alone decides whether a registration is a duplicate.
  again.subnot_register.event_package = CC_SUBSCRIPTIONS_KPML_EXT;
  again.subnot_register.subs_ind_event = 99;
  again.subnot_register.callback_task = 3;
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscribe_register(&again));
  int kpml = 0;
  for (const sip_scb_rec_t& record : subsManagerSCBS) {
    // The comparison adds 1 or 0 per record, so the sum shows that the refused attempt left no
    // second entry behind.
    kpml += record.state == SCB_STATE_REGISTERED && record.common.event_package == CC_SUBSCRIPTIONS_KPML_EXT;
  }
  EXPECT_EQ(1, kpml);
}

TEST_F(SubsManager, UnsupportedPackageOrNoCallbackIsRefused) {
  sub_request_msg_t config = subscribe_request(CC_SUBSCRIPTIONS_CONFIGAPP_EXT, "2002", 60, 3);
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscribe(&config));
  sub_request_msg_t silent = subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "2002", 60, 4);
  // With no callback there is nowhere to report to, so the return value is the one sign of
  // refusal. The single recorded result below therefore belongs to the unsupported package.
  silent.subscribe.subs_result_cb = nullptr;
  EXPECT_EQ(-1, subsmanager_handle_ev_app_subscribe(&silent));
  ASSERT_EQ(1u, app().results.size());
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_NOT_SUPPORTED), app().results[0].msg.u.subs_result.status);
}

// ---- durations ----

TEST_F(SubsManager, IntervalTooBriefRaisesTheDurationToMinExpires) {
  struct Case {
    int32_t asked;
    const char* min_expires;
    int32_t reported;
  } cases[] = {{600, "3600", 3600}, {7200, "3600", 7200}};
  uint32_t request_id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Cleared for each row, so that entry 0 belongs to this row's 423.
    app().results.clear();
    subscribe(CC_SUBSCRIPTIONS_PRESENCE_EXT, c.asked, request_id++);
    ASSERT_FALSE(next_request("SUBSCRIBE").empty());
    answer(423, std::string("Min-Expires: ") + c.min_expires + "\r\n");
    ASSERT_EQ(1u, app().results.size());
    EXPECT_EQ(423u, app().results[0].msg.u.subs_result.status);
    EXPECT_EQ(c.reported, app().results[0].msg.u.subs_result.duration);
  }
}

TEST_F(SubsManager, RefreshComesOnTheTickThatReachesDeltaPlusOneTick) {
  // One tick takes 120 seconds off. From 300 that leaves 180, which is exactly the limit of 60 +
  // 120, so the test sits on the border where the refresh must already go out. One tick later just
  // 60 seconds would be left.
  set_int(CFGID_timerSubscribeDelta, 60);
  sip_scb_rec_t* record = subscribe(CC_SUBSCRIPTIONS_PRESENCE_EXT, 300, 20);
  std::string first = next_request("SUBSCRIBE");
  answer(200, "Expires: 300\r\n");
  EXPECT_EQ(300, record->common.remaining_duration);
  subsmanager_handle_periodic_timer_expire();  // 180 left: at most delta + 120
  std::string refresh = next_request("SUBSCRIBE");
  ASSERT_FALSE(refresh.empty());
  // Call-ID and From tag stay the same because a refresh belongs to the existing dialog. It asks
  // for the original 300 seconds, not for the 180 that remain.
  EXPECT_EQ(header_of(first, "Call-ID"), header_of(refresh, "Call-ID"));
  EXPECT_EQ(param(header_of(first, "From"), "tag"), param(header_of(refresh, "From"), "tag"));
  EXPECT_EQ("300", header_of(refresh, "Expires"));
}

TEST_F(SubsManager, WithoutAutoRefreshTheApplicationHearsRefreshDueOnEveryTick) {
  set_int(CFGID_timerSubscribeDelta, 60);
  sub_request_msg_t request = subscribe_request(CC_SUBSCRIPTIONS_PRESENCE_EXT, "2002", 180, 21);
  // The manager then sends no SUBSCRIBE of its own. The first tick leaves 60 of 180 seconds, below
  // the limit of 180, and as the application does not react, the second tick reports again.
  request.subscribe.auto_resubscribe = 0;
  ASSERT_EQ(0, subsmanager_handle_ev_app_subscribe(&request));
  next_request("SUBSCRIBE");
  answer(200, "Expires: 180\r\n");
  subsmanager_handle_periodic_timer_expire();
  subsmanager_handle_periodic_timer_expire();
  ASSERT_EQ(2u, app().terms.size());
  // The report uses the termination callback although the subscription has not ended, so the
  // application has to look at the status to tell the two apart.
  EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_REFRESH_DUE), app().terms[1].msg.u.subs_term.status);
  EXPECT_EQ(static_cast<uint32_t>(SUB_TERM_NORMAL), app().terms[1].msg.u.subs_term.reason);
}

// ---- pending clean ----

TEST_F(SubsManager, EndedSubscriptionAnswersItsNotifiesUntilTheCountdownRunsOut) {
  sip_scb_rec_t* record = subscribe();
  std::string request = next_request("SUBSCRIBE");
  answer(200, "Expires: 3600\r\n");
  uint32_t id = record->sub_id;
  terminate(id, false);
  EXPECT_TRUE(record->pending_clean);
  // The record is kept so that a late NOTIFY of the server still finds its dialog. The manager
  // answers it with 200 itself and does not tell the application, which has already given up the
  // subscription.
  notify_in(request, 1, "presence", "active;expires=3600");
  EXPECT_EQ(200, status_of(next()));
  EXPECT_TRUE(app().notifies.empty());
  // The countdown takes two ticks: after the first the record is still found, after the second it
  // is gone, and the same dialog then gets 481.
  subsmanager_handle_periodic_timer_expire();
  EXPECT_NE(nullptr, scb(id));
  subsmanager_handle_periodic_timer_expire();
  EXPECT_EQ(nullptr, scb(id));
  notify_in(request, 2, "presence", "active;expires=3600");
  EXPECT_EQ(481, status_of(next()));
}

// ---- retransmission ----

TEST_F(SubsManager, SilenceEndsAfterSipRetxResendsAtTheBackedOffTimes) {
  // The configured count is used up to a cap: 3 gives three resends, but 25 gives just 10.
  struct Case {
    int sip_retx;
    int resends;
  } cases[] = {{3, 3}, {25, 10}};
  uint32_t request_id = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sip_retx);
    set_int(CFGID_sipRetx, c.sip_retx);
    app().results.clear();
    subscribe(CC_SUBSCRIPTIONS_PRESENCE_EXT, 3600, request_id++);
    ASSERT_FALSE(next_request("SUBSCRIBE").empty());
    // Resends after 500, 1000, 2000, then 4000 each (T2).
    int total = 0;
    // The interval doubles until 500 << 3 reaches 4000 and stays there. Three resends take 500 +
    // 1000 + 2000 = 3500 ms, ten take 3500 + 7 * 4000 = 31500 ms.
    for (int n = 0; n < c.resends; ++n) total += std::min(4000, 500 << n);
    // After the last resend one more interval of 4000 ms passes before the manager gives up, so
    // the run covers it too, with 10 ms to spare. A resend too many would then appear in sent.
    std::vector<std::string> sent = run_clock(total + 4000 + 10);
    EXPECT_EQ(static_cast<size_t>(c.resends), sent.size());
    ASSERT_EQ(1u, app().results.size());
    EXPECT_EQ(static_cast<uint32_t>(SUB_STATUS_TIMED_OUT), app().results[0].msg.u.subs_result.status);
  }
}

// ---- endings ----

TEST_F(SubsManager, RolloverResetAndShutdownEndEverySubscription) {
  // Each row names the function that ends the subscriptions, the reason the application must be
  // given, and whether the registrations outlive it. Shutdown is the one row that clears them as
  // well.
  struct Case {
    std::function<void()> act;
    uint32_t reason;
    bool registrations_stay;
  } cases[] = {{sip_subsManager_rollover, SUB_TERM_ROLLOVER, true},
               {sip_subsManager_reset_reg, SUB_TERM_SERVER_RESET, true},
               {sip_subsManager_shut, SUB_TERM_SHUTDOWN, false}};
  uint32_t request_id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A shutdown leaves the manager stopped, so a row that comes after one needs it started again
    // before it can subscribe.
    if (!subsManagerRunning) sip_subsManager_init();
    app().terms.clear();
    uint32_t id = subscribe(CC_SUBSCRIPTIONS_PRESENCE_EXT, 3600, request_id++)->sub_id;
    c.act();
    // The record is freed within the call, without the pending-clean period of an ordinary end.
    EXPECT_EQ(nullptr, scb(id));
    ASSERT_FALSE(app().terms.empty());
    EXPECT_EQ(c.reason, app().terms[0].msg.u.subs_term.reason);
    int registrations = 0;
    for (const sip_scb_rec_t& record : subsManagerSCBS) registrations += record.state == SCB_STATE_REGISTERED;
    EXPECT_EQ(c.registrations_stay, registrations > 0);
  }
}

// ---- NOTIFY matching ----

TEST_F(SubsManager, NotifyOutsideTheSubscriptionsDialogIsRefused) {
  subscribe();
  std::string request = next_request("SUBSCRIBE");
  answer(200, "Expires: 3600\r\n");  // the server's tag is srv-tag now
  struct Case {
    const char* name;
    std::string to_tag;
    std::string from_tag;
    int status;
  } cases[] = {
      {"our tag and the server's", param(header_of(request, "From"), "tag"), "srv-tag", 200},
      {"another To tag", "not-ours", "srv-tag", 481},
      {"another server tag", param(header_of(request, "From"), "tag"), "other", 481},
  };
  // The number rises with each NOTIFY, so a refusal cannot come from a stale sequence number and
  // must be due to the tag.
  uint32_t cseq = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // notify_in() builds the NOTIFY from the SUBSCRIBE it is given, whose From becomes the To.
    // Changing the tag in a copy of the request thus yields a NOTIFY with the right Call-ID and
    // the wrong To tag.
    std::string forged = request;
    std::string from = header_of(request, "From");
    std::string replaced = from.substr(0, from.find(";tag=")) + ";tag=" + c.to_tag;
    forged.replace(forged.find(from), from.size(), replaced);
    size_t before = app().notifies.size();
    notify_in(forged, cseq++, "presence", "active;expires=3600", "", "", c.from_tag);
    if (c.status == 200) {
      ASSERT_EQ(before + 1, app().notifies.size());
      // A delivered NOTIFY is answered when the application does so, while a refused one gets its
      // 481 from the manager. Without this call the 200 read below would never come.
      answer_notify();
    } else {
      EXPECT_EQ(before, app().notifies.size());
    }
    EXPECT_EQ(c.status, status_of(next()));
  }
}

TEST_F(SubsManager, UnsolicitedPresenceOnlyFromTheServerAndWhenAllowed) {
  // The server itself sends the first one, so the 481 shows the effect of the setting alone.
  sip_bulk_reg_info.unot_presence = 0;
  server_request("NOTIFY", "unsolicited-1@srv", 1,
                 "Event: presence\r\nSubscription-State: active\r\n",
                 pidf_xml("sip:2002@127.0.0.1", "open"), "application/pidf+xml");
  EXPECT_EQ(481, status_of(next()));
  sip_bulk_reg_info.unot_presence = 1;
  // A second socket on another loopback address plays the other sender. Its port is left at 0, so
  // the system picks a free one, and the reply is read from the same socket.
  int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  struct sockaddr_in at = {};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.3", &at.sin_addr);
  bind(stranger, reinterpret_cast<struct sockaddr*>(&at), sizeof(at));
  uint32_t before = gSubsCounters.incomingUnsolicitedNotifies;
  // The setting and the kind of message match the accepted case further down, so the sender's
  // address is what decides here. The counter must not move for a refused NOTIFY.
  server_request("NOTIFY", "unsolicited-2@srv", 1, "Event: presence\r\nSubscription-State: active\r\n",
                 pidf_xml("sip:2002@127.0.0.1", "open"), "application/pidf+xml", stranger);
  EXPECT_EQ(481, status_of(recv_datagram(stranger, 1000)));
  EXPECT_EQ(before, gSubsCounters.incomingUnsolicitedNotifies);
  server_request("NOTIFY", "unsolicited-3@srv", 1, "Event: presence\r\nSubscription-State: active\r\n",
                 pidf_xml("sip:2002@127.0.0.1", "open"), "application/pidf+xml");
  EXPECT_EQ(200, status_of(next()));
  EXPECT_EQ(before + 1, gSubsCounters.incomingUnsolicitedNotifies);
  // This is a global setting, so it is switched off again for the tests that run after this one.
  sip_bulk_reg_info.unot_presence = 0;
  close(stranger);
}

}  // namespace
}  // namespace siptest
