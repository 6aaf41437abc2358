// Alarms to the call-control server and the texts of unregistration reasons.

#include "sipstack/sipstack/ccsip_alarm.h"

#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/tests/fakes/sip_neighbours_fake.h"

namespace {

// The alarm store, the active-server pointer and the recorded subscriptions outlive a single test,
// so they are reset both before and after each one. A test starts with the primary server active,
// which means an alarm goes out at once unless the test first selects another entry.
class SipAlarms : public ::testing::Test {
 protected:
  void SetUp() override {
    sipfake::clear();
    alarm_init();
    set_active(PRIMARY_BRIXA);
  }
  void TearDown() override {
    alarm_init();
    BRIXA_Active_Standby_Table.active = nullptr;
    sipfake::clear();
  }
  static void set_active(int index) {
    BRIXA_Device_Specific_Config_Table[index].server_index = index;
    BRIXA_Active_Standby_Table.active = index < 0 ? nullptr : &BRIXA_Device_Specific_Config_Table[index];
  }
};

TEST_F(SipAlarms, StoreHoldsTenAndDropsTheEleventh) {
  LogCapture log;
  set_active(BOCQ_BRIXA);  // nothing is sent, everything is stored
  // Alarms 0 to 9 take the ten places. "alarm 10" is the eleventh, and it is this new one that is
  // lost, not the oldest.
  for (int i = 0; i < 11; ++i) sipSPISendAlarm(("alarm " + std::to_string(i)).c_str());
  EXPECT_EQ(alarm_stored_count(), 10);
  EXPECT_TRUE(log.contains("Reached max[10] limit for storing alarms. Dropping alarm=alarm 10."));
  EXPECT_TRUE(sipfake::subscriptions().empty());
}

TEST_F(SipAlarms, TheSameDocumentIsHeldAndSentOnce) {
  set_active(BOCQ_BRIXA);
  sipSPISendAlarm("outage of 14:02");
  sipSPISendAlarm("outage of 14:02");  // the host's kept copy of what the stack still holds
  sipSPISendAlarm("outage of 14:09");
  EXPECT_EQ(alarm_stored_count(), 2);
  set_active(PRIMARY_BRIXA);
  // Three calls gave two distinct documents, hence two subscriptions. A sent alarm stays in the
  // store until its answer comes, which is why the repeat below is still recognised and both
  // counts stay at 2.
  sendStoredSIPAlarm();
  EXPECT_EQ(sipfake::subscriptions().size(), 2u);
  sipSPISendAlarm("outage of 14:02");  // while the first copy awaits its answer
  EXPECT_EQ(sipfake::subscriptions().size(), 2u);
  EXPECT_EQ(alarm_stored_count(), 2);
}

TEST_F(SipAlarms, AlarmsWaitForACallControlServerAndGoOutOnRegistration) {
  set_active(BOCQ_BRIXA);
  sipSPISendAlarm("held while on the branch server");
  EXPECT_TRUE(sipfake::subscriptions().empty());
  set_active(SECONDARY_BRIXA);
  sendStoredSIPAlarm();
  ASSERT_EQ(sipfake::subscriptions().size(), 1u);
  const sub_subscribe_req_t& request = sipfake::subscriptions()[0];
  EXPECT_EQ(request.event_package, 9u);
  EXPECT_EQ(request.sub_id, -1);
  EXPECT_EQ(request.duration, 10);
  EXPECT_NE(request.subs_result_cb, nullptr);
  EXPECT_EQ(alarm_sent_count(), 1);
}

TEST_F(SipAlarms, RequestIdWrapsFrom255ToZero) {
  // The loop starts from whatever id earlier tests left and stops at 254, so the next alarm gets
  // 255 and the one after it 0. Each alarm is removed at once; otherwise the store of ten would
  // fill and the id would stop advancing.
  while (alarm_current_request_id() != 254) {
    sipSPISendAlarm("x");
    remove_stored_alarm(alarm_current_request_id());
  }
  sipSPISendAlarm("255th");
  EXPECT_EQ(sipfake::subscriptions().back().request_id, 255u);
  remove_stored_alarm(255);
  sipSPISendAlarm("after the wrap");
  EXPECT_EQ(sipfake::subscriptions().back().request_id, 0u);
}

TEST_F(SipAlarms, AlarmThatDidNotGoOutIsSentAgain) {
  sipSPISendAlarm("retry me");
  subs_app_msg_t result = {};
  // The callback finds the alarm by this id, so it has to be that of the subscription just
  // recorded. A timeout ends the sent state but keeps the alarm stored, and the next
  // sendStoredSIPAlarm() makes the second subscription.
  result.request_id = static_cast<int32_t>(sipfake::subscriptions().back().request_id);
  result.u.subs_result.status = SUB_STATUS_TIMED_OUT;
  alarm_subscription_result_callback(&result);
  EXPECT_EQ(alarm_sent_count(), 0);
  sendStoredSIPAlarm();
  EXPECT_EQ(sipfake::subscriptions().size(), 2u);
}

TEST_F(SipAlarms, ShutdownOfTheSubscriptionsDropsOnlyAlarmsInFlight) {
  set_active(BOCQ_BRIXA);
  sipSPISendAlarm("never sent");
  set_active(PRIMARY_BRIXA);
  sendStoredSIPAlarm();
  sipSPISendAlarm("in flight");
  remove_all_stored_alarm();
  EXPECT_EQ(alarm_stored_count(), 0) << "both were sent, so both were in flight";
  set_active(BOCQ_BRIXA);
  sipSPISendAlarm("kept");
  // Despite its name the call spares alarms that are not in flight: "kept" was stored with no
  // server to take it, so it is the one that remains.
  remove_all_stored_alarm();
  EXPECT_EQ(alarm_stored_count(), 1);
}

TEST_F(SipAlarms, ShowBuffersKeepTheTwoNewestOutOfServiceReports) {
  LogCapture log;
  for (const char* text : {"LastOutOfServiceInformation one", "LastOutOfServiceInformation two",
                           "LastOutOfServiceInformation three"}) {
    sipSPISendAlarm(text);
    // The alarm leaves the store here, so the texts found in the log afterwards come from the
    // separate show buffers. There are two of them, and the third report pushes out the first.
    remove_stored_alarm(alarm_current_request_id());
  }
  show_unreg_reason();
  EXPECT_FALSE(log.contains("Information one"));
  EXPECT_TRUE(log.contains("Information two"));
  EXPECT_TRUE(log.contains("Information three"));
}

struct ReasonCase {
  int code;
  const char* text;
};

TEST(SipUnregReason, TextsOfTheReasonCodes) {
  SIPTaskPostShutdown(1, 100, "cfg-7");  // no queue: only the text is kept
  // Only code 100 adds the kept text, in parentheses. Codes 11 and 108 have no text and must give
  // an empty string, not leave the buffer as it was.
  const ReasonCase cases[] = {{10, "tcp_timeout"},   {12, "cm-reset-tcp"}, {13, "cm-aborted-tcp"},
                              {14, "cm-closed-tcp"}, {25, "initialized"},  {100, "version-stamp-mismatch(cfg-7)"},
                              {106, "tls-error"},    {11, ""},             {108, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    char text[256];
    get_reason_string(c.code, text);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
