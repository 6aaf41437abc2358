// The SIP timer tables and the retransmission store, on the manual clock.

#include "sipstack/sipstack/sip_platform_timers.h"

#include <gtest/gtest.h>

#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/testsupport/sip_stack_harness.h"

namespace {

// Starts timers on the harness's manual clock and checks both the records they leave in the global
// tables and the expiry messages they put on the SIP queue. Time moves only when a test calls
// ticks, at 10 ms a tick, so expiries come at exact points. The tables outlive a test, which is
// why the setup initialises them each time, after the harness exists. Expiries are read one at a
// time and in order, so a test must take the earlier one before it looks for the later.
class SipTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<siptest::Harness>();
    ASSERT_EQ(sip_platform_timers_init(), 0);
    sip_platform_msg_timers_init();
  }
  void TearDown() override {
    // The timers are shut down while the harness still exists, since their expiries go to its
    // queue.
    sip_platform_timers_shutdown();
    harness_.reset();
  }
  // The next queued expiry: its timer id and data; -1 when none is queued.
  int next_expiry(void** data = nullptr) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(harness_->queue(), 0, &header);
    if (!buffer) {
      // A header can be handed over even when there is no buffer, and it has to be released on
      // this path too.
      if (header) zprReleaseSysHeader(header);
      return -1;
    }
    // The expiry is copied out and the command saved first, because header and buffer are both
    // released before the values are used.
    zpr_timer_expiry_msg_rec_t expiry = {};
    memcpy(&expiry, buffer, sizeof(expiry));
    int command = header ? header->command : -1;
    if (header) zprReleaseSysHeader(header);
    zprReleaseBuffer(buffer);
    EXPECT_EQ(command, SIP_TMR_EXPIRED);
    if (data) *data = expiry.user_data;
    return expiry.application_timer_id;
  }
  std::unique_ptr<siptest::Harness> harness_;
};

TEST_F(SipTimers, StoreTakes3583BytesAndRefuses3584) {
  std::string text(3584, 'm');
  zpr_ip_addr_t ip = siptest::loopback();
  // The two stores differ by one byte at the limit: this one takes 3583 and refuses 3584, while
  // the subscribe/notify store below takes 3584 and refuses 3585.
  EXPECT_EQ(sip_platform_msg_timer_start(500, nullptr, 3, text.data(), 3583, sipMethodInvite, &ip, 5060, FALSE), 0);
  EXPECT_EQ(sipPlatformUISMTimers[3].message_buffer_len, 3583);
  EXPECT_EQ(sip_platform_msg_timer_start(500, nullptr, 4, text.data(), 3584, sipMethodInvite, &ip, 5060, FALSE), -1);
  EXPECT_EQ(sip_platform_msg_timer_subnot_start(500, &sipPlatformUISMSubNotTimers[0], nullptr, text.data(), 3584,
                                                sipMethodSubscribe, &ip, 5060),
            0);
  std::string longer(3585, 's');
  EXPECT_EQ(sip_platform_msg_timer_subnot_start(500, &sipPlatformUISMSubNotTimers[1], nullptr, longer.data(), 3585,
                                                sipMethodSubscribe, &ip, 5060),
            -1);
}

TEST_F(SipTimers, RestartWithTheStoredCopyKeepsItsBytes) {
  zpr_ip_addr_t ip = siptest::loopback();
  const char text[] = "BYE sip:x SIP/2.0\r\n\r\n";
  // The length leaves out the terminator, yet the string comparison at the end needs one after the
  // stored bytes.
  ASSERT_EQ(sip_platform_msg_timer_start(500, nullptr, 5, text, sizeof(text) - 1, sipMethodBye, &ip, 5060, FALSE), 0);
  char* kept = sipPlatformUISMTimers[5].message_buffer;
  // Source and destination are the same buffer here. Freeing or clearing the record before copying
  // would destroy the message, so the pointer and the text must both survive.
  ASSERT_EQ(sip_platform_msg_timer_start(1000, nullptr, 5, kept, sipPlatformUISMTimers[5].message_buffer_len,
                                         sipMethodBye, &ip, 5060, FALSE),
            0);
  EXPECT_EQ(sipPlatformUISMTimers[5].message_buffer, kept);
  EXPECT_STREQ(sipPlatformUISMTimers[5].message_buffer, text);
}

TEST_F(SipTimers, StoppedTimerReportsNoMessageTypeButKeepsTheMessage) {
  zpr_ip_addr_t ip = siptest::loopback();
  sip_platform_msg_timer_start(500, nullptr, 6, "INVITE", 6, sipMethodInvite, &ip, 5060, FALSE);
  EXPECT_EQ(sip_platform_msg_timer_messageType_get(6), sipMethodInvite);
  sip_platform_msg_timer_stop(6);
  EXPECT_EQ(sip_platform_msg_timer_messageType_get(6), 116);
  // Only the type is reset by the stop; the length of 6 shows that the stored message remains.
  EXPECT_EQ(sipPlatformUISMTimers[6].message_buffer_len, 6);
}

TEST_F(SipTimers, UpdatingTheDestinationWithNoneStoresTheInvalidAddress) {
  zpr_ip_addr_t ip = siptest::loopback();
  sip_platform_msg_timer_start(500, nullptr, 7, "x", 1, sipMethodBye, &ip, 5060, FALSE);
  // Gives the expires record of the same index the same address, so that the check below can tell
  // whether the update touches it as well.
  sip_platform_expires_timer_start(1000, 7, &ip, 5060);
  // A null address is not an error: the call returns 0 and marks the stored address invalid.
  EXPECT_EQ(sip_platform_msg_timer_update_destination(7, nullptr, 0), 0);
  EXPECT_EQ(sipPlatformUISMTimers[7].ipaddr.type, static_cast<uint32_t>(ZPR_IP_ADDR_INVALID));
  EXPECT_TRUE(util_compare_ip(&sipPlatformUISMExpiresTimers[7].ipaddr, &ip)) << "the expires record stays";
}

TEST_F(SipTimers, IndexSixtyIsRefusedWithTheLineNumberError) {
  LogCapture log;
  zpr_ip_addr_t ip = siptest::loopback();
  EXPECT_EQ(sip_platform_msg_timer_start(500, nullptr, 60, "x", 1, sipMethodBye, &ip, 5060, FALSE), -1);
  EXPECT_EQ(sip_platform_expires_timer_start(500, 60, &ip, 5060), -1);
  // The supervision table is smaller: it already refuses 51, an index the message timers accept in
  // the registration test below.
  EXPECT_EQ(sip_platform_supervision_disconnect_timer_start(500, 51), -1);
  EXPECT_TRUE(log.contains("Line number (60) is invalid"));
}

TEST_F(SipTimers, ExpiriesArriveOnTheSipQueueWithTheirIdAndData) {
  zpr_ip_addr_t ip = siptest::loopback();
  // The data pointer is just the number 9 in disguise; it is compared and never dereferenced.
  ASSERT_EQ(sip_platform_msg_timer_start(500, reinterpret_cast<void*>(9), 9, "x", 1, sipMethodBye, &ip, 5060, FALSE), 0);
  ASSERT_EQ(sip_platform_supervision_disconnect_timer_start(SIP_SUPERVISION_DISCONNECT_MS, 4), 0);
  ASSERT_EQ(sip_platform_notify_timer_start(SIP_NOTIFY_TIMER_MS), 0);
  harness_->ticks(49);
  EXPECT_EQ(next_expiry(), -1) << "T1 of 500 ms is 50 ticks";
  harness_->ticks(1);
  void* data = nullptr;
  EXPECT_EQ(next_expiry(&data), SIP_MSG_TIMER);
  EXPECT_EQ(data, reinterpret_cast<void*>(9));
  // 50 + 450 makes 500 ticks, or 5 seconds since the start, by which the notify timer must have
  // fired.
  harness_->ticks(450);
  EXPECT_EQ(next_expiry(), SIP_NOTIFY_TIMER);
  // 500 + 2700 makes 3200 ticks, or 32 seconds. The supervision expiry carries the line given at
  // its start, 4, as its data.
  harness_->ticks(2700);
  EXPECT_EQ(next_expiry(&data), SIP_SUPERVISION_TIMER);
  EXPECT_EQ(data, reinterpret_cast<void*>(4));
}

TEST_F(SipTimers, RegistrationRetransmissionUsesItsOwnTimer) {
  zpr_ip_addr_t ip = siptest::loopback();
  sip_ccb_rec_t* ccb = harness_->ccb(51);
  // The last argument is TRUE here and FALSE in the other starts; the expiry then carries the
  // registration timer's id, with the ccb as its data.
  ASSERT_EQ(sip_platform_msg_timer_start(500, ccb, 51, "REGISTER", 8, sipMethodRegister, &ip, 5060, TRUE), 0);
  harness_->ticks(50);
  void* data = nullptr;
  EXPECT_EQ(next_expiry(&data), SIP_REG_TIMEOUT_TIMER);
  EXPECT_EQ(data, ccb);
}

TEST_F(SipTimers, SingleTimersThatNeverRanStopCleanly) {
  // Stopping a timer that was never started returns 0, so a caller need not check first.
  EXPECT_EQ(sip_platform_pass_through_timer_stop(), 0);
  EXPECT_EQ(sip_platform_subnot_periodic_timer_stop(), 0);
  EXPECT_EQ(sip_platform_reg_all_fail_timer_stop(), 0);
}

TEST_F(SipTimers, ReinitialisationEmptiesEveryRecordButKeepsItsTimers) {
  zpr_ip_addr_t ip = siptest::loopback();
  sip_platform_msg_timer_start(500, nullptr, 2, "x", 1, sipMethodBye, &ip, 5060, FALSE);
  zprTimer_t timer = sipPlatformUISMTimers[2].timer;
  // The setup has already initialised the tables once, so this is a second run over live records.
  // The handle must stay the same, and the start below shows that it still works.
  sip_platform_msg_timers_init();
  EXPECT_EQ(sipPlatformUISMTimers[2].message_buffer, nullptr);
  EXPECT_EQ(sipPlatformUISMTimers[2].outstanding, 0);
  EXPECT_EQ(sipPlatformUISMTimers[2].timer, timer);
  EXPECT_EQ(sip_platform_msg_timer_start(500, nullptr, 2, "y", 1, sipMethodBye, &ip, 5060, FALSE), 0);
}

}  // namespace
