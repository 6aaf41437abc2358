// The SIP task loop: batches, the wait after a busy batch, the unload, and the gate that
// holds commands back until TCP_DONE.

#include "sipstack/sipstack/sip_platform_task.h"

#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

// Drives the SIP task by hand: commands go into its queue, one turn of the loop runs, and the
// tests read back the handled count, the queue depth, the log or the global sip state. The harness
// start takes the stack past TCP_DONE, so a test that leaves it out meets the closed gate.
// Commands are handled in the order queued, which the unload test relies on.
void post(uint32_t command, uint32_t word = 0) {
  void* buffer = zprGetBuffer(8);
  memcpy(buffer, &word, sizeof(word));
  // A failed ASSERT returns from this helper only; the calling test carries on and fails through
  // its later counts.
  ASSERT_EQ(SIPTaskSendMsg(command, buffer, 8, nullptr), 0);
}

struct BatchCase {
  int queued;
  int handled;
  int next_wait_ms;
};

class SipTaskLoopBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(SipTaskLoopBatch, HandlesAtMostEightAndPollsAfterABusyBatch) {
  siptest::Harness harness;
  harness.start();
  for (int i = 0; i < GetParam().queued; ++i) post(SIP_REG_PHONE_IDLE);  // answered "Unknown message"
  EXPECT_EQ(sip_platform_task_cycle(), GetParam().handled);
  EXPECT_EQ(sip_platform_task_next_timeout_ms(), GetParam().next_wait_ms);
}

// Six handled commands leave the 25 ms wait, while seven already bring it to 0, one short of the
// limit of eight. With nine queued, eight are handled and the ninth stays for the next turn.
INSTANTIATE_TEST_SUITE_P(Batches, SipTaskLoopBatch,
                         ::testing::Values(BatchCase{6, 6, 25}, BatchCase{7, 7, 0}, BatchCase{8, 8, 0},
                                           BatchCase{9, 8, 0}),
                         [](const auto& info) { return "Queued" + std::to_string(info.param.queued); });

TEST(SipTaskLoop, UnloadEndsTheBatchAndTheLoop) {
  siptest::Harness harness;
  harness.start();
  post(SIP_REG_PHONE_IDLE);
  post(SIP_THREAD_UNLOAD);
  post(SIP_REG_PHONE_IDLE);
  EXPECT_EQ(sip_platform_task_cycle(), 1) << "the unload is not counted";
  EXPECT_FALSE(sip_platform_task_running());
  EXPECT_EQ(zprGetDepth(harness.queue()), 1) << "the command behind the unload waits";
}

TEST(SipTaskGate, RegistrationRequestBeforeTcpDoneIsReleasedUnrun) {
  LogCapture log;
  g_DEFDebug = 1;
  siptest::Harness harness;
  post(SIP_REG_REQ, 51);
  harness.cycles(1);
  // The flag is global and outlives the harness, so it goes back to 0 for the tests that follow.
  g_DEFDebug = 0;
  EXPECT_TRUE(log.contains("!!!sip.taskInited  is false. So not executing cmd=0x55"));
  // An empty queue shows that the refused command was taken off, not kept until the gate opens.
  EXPECT_EQ(zprGetDepth(harness.queue()), 0);
}

TEST(SipTaskGate, ShutdownBeforeTcpDoneIsAnsweredAsAlreadyShutDown) {
  LogCapture log;
  siptest::Harness harness;
  SIPTaskPostShutdown(1, 8, "");
  harness.cycles(1);
  EXPECT_TRUE(log.contains("Ignoring shutdown request.  Service is already shutdown"));
}

TEST(SipTaskGate, TcpDoneOpensTheGateAndTheListeningSocket) {
  siptest::Harness harness;
  EXPECT_FALSE(sip.taskInited.load());
  harness.start();
  EXPECT_TRUE(sip.taskInited.load());
  EXPECT_NE(sip_platform_task_listen_socket(), -1);
  EXPECT_TRUE(sip_platform_task_is_read_socket(sip_platform_task_listen_socket()));
}

TEST(SipTaskGate, AlarmSubscriptionPassesTheGate) {
  // Both arrays start with 0, so the second word decides: 9 passes and 2 does not. The same 9
  // under SIP_PUBLISH_REQ fails, so the command counts too.
  int32_t alarm[2] = {0, 9};
  int32_t other[2] = {0, 2};
  EXPECT_TRUE(is_alarm_msg(SIP_SUB_REQ, alarm));
  EXPECT_FALSE(is_alarm_msg(SIP_SUB_REQ, other));
  EXPECT_FALSE(is_alarm_msg(SIP_PUBLISH_REQ, alarm));
}

TEST(SipTask, UserAgentNamesModelAndRelease) {
  SIPTaskInit();
  EXPECT_STREQ(sipHeaderUserAgent, "Kestrava-SC1/9.3.2");
  EXPECT_STREQ(sipHeaderServer, sipHeaderUserAgent);
  EXPECT_LT(strlen(sipHeaderUserAgent), 80u);
}

TEST(SipTask, ShutdownReasonTextIsCutAt63Characters) {
  siptest::Harness harness;
  std::string long_text(100, 'r');
  SIPTaskPostShutdown(1, 100, long_text.c_str());
  // No cycle has run, so posting alone stores the text. This buffer could hold all 100 characters,
  // so its size is not what cuts them to 63.
  char reason[128];
  sip_get_unregister_reason(reason, sizeof(reason));
  EXPECT_EQ(std::string(reason), std::string(63, 'r'));
}

}  // namespace
