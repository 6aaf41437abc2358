// The GSM task's loop: the feature subscription answers (commands 161-163) of a parked call,
// timer and unload commands, messages before initialisation, and the preemption the SIP task
// hands over, also while the task runs on a thread of its own.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/gsm_task.h"
#include "sipstack/gsm/tests/gsm_harness.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"

namespace gsmtest {
namespace {

using Names = std::vector<std::string>;

// Zeroing the whole record matters: fields a test leaves alone, such as the subscription state or
// the event data, then read as 0 or null. The request id ties the record to a park attempt. The
// park tests pass the call id, which is the id the SUBSCRIBE carried.
subs_app_msg_t* result_record(uint16_t request_id) {
  auto* record = static_cast<subs_app_msg_t*>(gsm_get_buffer(sizeof(subs_app_msg_t)));
  memset(record, 0, sizeof(*record));
  record->sub_id = 12;
  record->line = 1;
  record->request_id = request_id;
  return record;
}

// Queues the record and then runs the task, so a test can check the effects as soon as this
// returns. A failed send leaves only this helper, not the calling test. The default length fits a
// subscription record; any other type has to pass its own size.
void post(GsmHarness& h, uint32_t command, void* buffer, uint16_t length = sizeof(subs_app_msg_t)) {
  ASSERT_EQ(gsm_send_msg(command, buffer, length), 0);
  h.run();
}

// A park report as the dialog-info NOTIFY of the park subscription brings it.
sip_event_body_rec_t* park_report(int32_t dialog_state, int32_t park_event, int32_t interval = 0) {
  // The body is not freed by the tests; it goes out with the record that notify() posts.
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  body->type = EVT_BODY_DIALOG_INFO;
  dialog_rec_t& dialog = body->u.dialog_info.first_dialog;
  dialog.state = dialog_state;
  dialog.park_event = park_event;
  dialog.park_interval = interval;
  snprintf(dialog.remote.identity, sizeof(dialog.remote.identity), "%s", "sip:7001@park.example");
  // Matches the single dialog filled in above.
  body->u.dialog_info.dialog_count = 1;
  return body;
}

// Two sets of values in one enum: the first two are dialog states, the other three park events.
// kConfirmed and kRetrieved are both 3, so only the argument's position in park_report() tells
// them apart.
enum { kConfirmed = 3, kTerminated = 4, kParked = 1, kReminder = 2, kRetrieved = 3 };

// Each test starts with a connected outgoing call that has asked to be parked and whose
// subscription is still unanswered. The SUBSCRIBE is already taken from the SIP side's messages,
// so a later h.sip() shows only what the test itself caused.
class GsmTaskPark : public ::testing::Test {
 protected:
  void SetUp() override {
    call = h.outgoing_connected();
    h.ui_feature(call, CC_FEATURE_CALL_PARK);
    auto out = h.sip();
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].command, static_cast<uint32_t>(SUB_MSG_SUBSCRIBE));
    request = out[0].sub.subscribe;
  }

  // Brings one NOTIFY for the parked call. A null body stands for a NOTIFY without a report. The
  // subscription state is written only for a terminating one and otherwise stays at the zero from
  // result_record(). The cseq of 5 is what the acknowledgement has to repeat.
  void notify(sip_event_body_rec_t* body, bool terminated = false) {
    subs_app_msg_t* record = result_record(call);
    record->u.notify_ind.cseq = 5;
    record->u.notify_ind.event_data = body;
    if (terminated) record->u.notify_ind.subscription_state = SUB_STATE_TERMINATED;
    post(h, SUB_FEATURE_NOTIFY, record);
  }

  GsmHarness h;
  uint16_t call = 0;
  sub_subscribe_req_t request{};
};

TEST_F(GsmTaskPark, ParkSubscribesForTheCallsReports) {
  EXPECT_EQ(request.event_package, CC_SUBSCRIPTIONS_REMOTECC);
  // The call id doubles as request id, which is how the later answers find their call.
  EXPECT_EQ(request.request_id, call);
  EXPECT_EQ(request.duration, 3600);
  EXPECT_EQ(request.accept_package, 2u);  // the park reports are dialog information
  EXPECT_EQ(request.callback_task, SUB_DEST_GSM);
  EXPECT_EQ(request.subs_result_event, static_cast<uint32_t>(SUB_FEATURE_RESPONSE));
  EXPECT_EQ(request.notify_event, static_cast<uint32_t>(SUB_FEATURE_NOTIFY));
  EXPECT_EQ(request.term_event, static_cast<uint32_t>(SUB_FEATURE_TERMINATE));
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->active_feature, static_cast<uint32_t>(CC_FEATURE_CALL_PARK));
}

TEST_F(GsmTaskPark, ParkedReminderAndRetrievalFollowTheReports) {
  notify(park_report(kConfirmed, kParked));
  auto out = h.sip();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, static_cast<uint32_t>(SUB_MSG_NOTIFY_ACK));
  EXPECT_EQ(out[0].sub.notify_ack.response_code, 200);
  EXPECT_EQ(out[0].sub.notify_ack.cseq, 5u);
  EXPECT_EQ(h.state(call), FSMDEF_S_PARKED);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_CALL_PARKED));

  notify(park_report(kConfirmed, kReminder, 3));
  // The report carries 3 but the call is expected to hold 10, so the reported interval is not
  // taken over unchanged.
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->reversion_interval, 10);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_PARK_REVERT));

  // Drops the acknowledgement of the reminder, which would otherwise be counted with the two
  // messages expected below.
  h.forget();
  notify(park_report(kTerminated, kRetrieved), true);
  out = h.sip();
  // Order counts: the NOTIFY is acknowledged first, then the subscription is ended. The call
  // itself is gone afterwards, hence state -1.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].command, static_cast<uint32_t>(SUB_MSG_NOTIFY_ACK));
  EXPECT_EQ(out[1].command, static_cast<uint32_t>(SUB_MSG_SUBSCRIBE_TERM));
  EXPECT_EQ(h.state(call), -1);
  EXPECT_TRUE(lm().saw_state(call, CC_STATE_ONHOOK));
}

// A refusal clears the active feature but leaves the call connected, so the user loses only the
// park attempt.
TEST_F(GsmTaskPark, RefusedSubscriptionEndsTheParkAttempt) {
  subs_app_msg_t* response = result_record(call);
  response->u.subs_result.status = 403;
  post(h, SUB_FEATURE_RESPONSE, response);
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->active_feature, static_cast<uint32_t>(CC_FEATURE_NONE));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
}

TEST_F(GsmTaskPark, AcceptedSubscriptionAndItsEndChangeNothing) {
  subs_app_msg_t* response = result_record(call);
  response->u.subs_result.status = 202;
  post(h, SUB_FEATURE_RESPONSE, response);
  post(h, SUB_FEATURE_TERMINATE, result_record(call));
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);
  EXPECT_TRUE(h.sip().empty());
}

// With no report to read, the terminated state alone has to clear the active feature.
TEST_F(GsmTaskPark, TerminatingNotifyWithoutBodyEndsTheFeature) {
  notify(nullptr, true);
  EXPECT_EQ(fsmdef_get_dcb_by_call_id(call)->active_feature, static_cast<uint32_t>(CC_FEATURE_NONE));
}

TEST(GsmTask, UnloadEndsTheLoopAndOtherCommandsDoNot) {
  GsmHarness h;
  // Passes one command through the queue and hands it to the task's handler directly, without the
  // loop. The result is the loop's exit condition: true means stop.
  auto handle = [&](uint32_t command) {
    EXPECT_EQ(zprSendCommand(h.gsm_queue(), command, gsm_get_buffer(4), 4, nullptr), 0);
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(h.gsm_queue(), 0, &header);
    return gsm_task_handle(header, buffer);
  };
  EXPECT_FALSE(handle(GSM_RCC_FIRST));
  EXPECT_FALSE(handle(GSM_DP_LAST));
  EXPECT_FALSE(handle(250));  // unknown: logged and released
  EXPECT_TRUE(handle(GSM_THREAD_UNLOAD));
}

TEST(GsmTask, MessagesBeforeInitialisationAreDropped) {
  GsmHarness h;
  // Stopping and starting again gives a running task that is not yet initialised. A setup in that
  // phase leaves no call record (state -1) and sends nothing to SIP; the same setup rings once
  // gsm_set_initialized() has been called.
  gsm_task_stop();
  EXPECT_FALSE(gsm_get_initialize_state());
  gsm_task_start(h.gsm_queue());
  uint16_t call = h.sip_setup();
  EXPECT_EQ(h.state(call), -1);
  EXPECT_TRUE(h.sip().empty());
  gsm_set_initialized();
  call = h.sip_setup();
  EXPECT_EQ(h.state(call), FSMDEF_S_INCOMING_ALERTING);
}

std::atomic<int> media_timer_calls{0};
void count_media_timer(void*) { ++media_timer_calls; }

TEST(GsmTask, MediaTimerExpiryGoesToTheMediaCallback) {
  GsmHarness h;
  // The counter is global, so it is reset in case the test runs more than once in a process.
  media_timer_calls = 0;
  gsm_set_media_callback(count_media_timer);
  zprTimer_t timer = zprCreateTimer("media", GSM_MEDIA_TIMER, GSM_TIMER_EXPIRY, h.gsm_queue());
  zprStartTimer(timer, 30, nullptr);
  h.advance_ms(30);
  EXPECT_EQ(media_timer_calls.load(), 1);
  zprDestroyTimer(timer);
  // The callback outlives the harness unless it is removed here.
  gsm_set_media_callback(nullptr);
}

TEST(GsmTask, FailoverResponseResetsTheLineState) {
  GsmHarness h;
  auto* record = static_cast<cc_failover_fallback_t*>(gsm_get_buffer(sizeof(cc_failover_fallback_t)));
  memset(record, 0, sizeof(*record));
  // Passes its own size because the default is that of a subscription record.
  post(h, GSM_FAIL_FALLBACK_RSP, record, sizeof(*record));
  EXPECT_TRUE(gsm_is_idle());
}

// ---- preemption handed over by the SIP task ----

TEST(GsmTaskPreemption, TalkingCallIsReleasedTowardsSipOnly) {
  GsmHarness h;
  uint16_t call = h.incoming_connected();
  EXPECT_TRUE(fsmutil_handle_preemption(call));  // the SIP side waits for this call's release
  auto out = h.sip();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().name(), "RELEASE(55)");
  EXPECT_EQ(h.state(call), FSMDEF_S_CONNECTED);  // the call machine hears of it from SIP later
}

TEST(GsmTaskPreemption, RingingCallIsReleasedBothWays) {
  GsmHarness h;
  uint16_t call = h.sip_setup();
  // Clears what the ringing call already sent, so a release found below comes from the preemption.
  h.forget();
  EXPECT_FALSE(fsmutil_handle_preemption(call));
  h.run();
  EXPECT_NE(h.state(call), FSMDEF_S_INCOMING_ALERTING);
  bool released = false;
  // Searches all messages, since the release need not be the last one.
  for (const auto& name : h.sip_names()) released = released || name == "RELEASE(55)";
  EXPECT_TRUE(released);
}

// The task on a thread of its own, as the stack runs it, while another thread asks what the
// SIP task asks of it (preemption, idle state, transfer kind).
TEST(GsmTaskThreads, QueriesFromOtherTasksWhileCallsComeAndGo) {
  GsmHarness h;
  // The task's thread waits on its queue in real time here. Until that thread is joined it is the
  // queue's only reader, so h.run() must not be called.
  zprTimerUseManualClock(FALSE);
  std::atomic<bool> running{true};
  std::thread gsm([&] {
    for (;;) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(h.gsm_queue(), 1, &header);
      if (gsm_task_handle(header, buffer)) break;
    }
  });
  std::thread sip([&] {
    while (running.load()) {
      // The ids are tried blindly, without coordination with the rounds below, and the answers are
      // discarded: what matters is that the queries run while calls are created and released.
      for (uint16_t call = 1; call < 40; ++call) {
        (void)fsmdef_call_view_talking(call);
        (void)fsmxfr_get_xfr_type(call);
        (void)fsmxfr_get_xcb_by_call_id(call);
      }
      (void)gsm_is_idle();
      (void)gsm_get_initialize_state();
    }
  });
  for (int round = 0; round < 30; ++round) {
    const uint16_t call = cc_get_new_call_id();
    cc_caller_id_t caller{};
    cc_msg_body_info_t body = sdp_body();
    cc_call_info_t info{};
    cc_int_setup(CC_SRC_SIP, CC_SRC_GSM, call, 1, &caller, 0, 0, 0, nullptr, &info, FALSE, nullptr, &body, FALSE);
    // The body still belongs to this thread after the setup, so every round frees its own.
    cc_free_msg_body_parts(&body);
    cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call, 1, CC_FEATURE_ANSWER, nullptr);
    cc_int_connected_ack(CC_SRC_SIP, CC_SRC_GSM, call, 1, nullptr, nullptr);
    // Rounds 0, 3, 6 up to 27, ten of the thirty, are also preempted, from this thread and not the
    // task's own.
    if (round % 3 == 0) fsmutil_handle_preemption(call);
    // Every round releases its call, which the idle check at the end relies on.
    cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call, 1, CC_CAUSE_NORMAL, nullptr, nullptr);
  }
  // The querying thread ends first, while the task still runs. The unload command is then queued
  // behind the messages of all rounds, so they are handled before the loop ends.
  running = false;
  sip.join();
  zprSendCommand(h.gsm_queue(), GSM_THREAD_UNLOAD, gsm_get_buffer(4), 4, nullptr);
  gsm.join();
  zprTimerUseManualClock(TRUE);
  h.sip();
  EXPECT_TRUE(gsm_is_idle());
}

}  // namespace
}  // namespace gsmtest
