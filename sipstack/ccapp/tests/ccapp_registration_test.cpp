// The device registration machine: state x event, with the status it reports, the service
// command it carries out and the configuration fetches it asks for.

#include <gtest/gtest.h>

#include <vector>

#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/ccapp/tests/ccapp_fixture.h"
#include "sipstack/common/tests/fakes/log_capture.h"
#include "sipstack/sipstack/sip_task_api.h"

namespace ccapptest {
namespace {

using Registration = CcappTest;
// The value has to stay apart from CC_CAUSE_NONE, which is a cause in its own right: the
// in-service rows expect it to be reported. kNone means that no device event goes out at all.
constexpr int kNone = -1;

// The first three fields set a row up and the other four are what must come of it. A field added
// here has to be filled in by position in the whole table below.
struct Row {
  int state;
  int event;
  // Tells apart rows that are otherwise alike: REGISTERED x EV_CC_IP_VALID starts a
  // re-registration when this is true and does nothing when it is false.
  bool started;
  int next;
  int status;       // the cause of the STATE event reported, kNone for none
  int sip_command;  // the SIP task command the action led to, 0 for none
  int fetches;      // configuration fetches asked for
};

// Rows do not build on one another, because the machine is forced into the starting state of each
// one. They can be reordered or extended freely, as long as nothing that outlives a row escapes
// the clearing at the top of the loop.
TEST_F(Registration, StateByEvent) {
  ccapp_set_pending_addresses("192.0.2.44", "192.0.2.44");
  // The same acknowledgement, EV_CC_OOS_SHUTDOWN_ACK, ends four different waits, so the state must
  // remember why the shutdown was asked for: a reset fetches the configuration again, a
  // re-registration restarts SIP, a stop waits without fetching, and a destroy goes to
  // MGMT_STATE_IDLE. Event 15 stands for a number with no event behind it and must change nothing.
  const Row rows[] = {
      {MGMT_STATE_CREATED, EV_CC_START, false, MGMT_STATE_CREATED, CC_CAUSE_WAITING_FOR_CONFIG_FILE, 0, 1},
      {MGMT_STATE_WAITING_FOR_CONFIG_FILE, EV_CC_START, false, MGMT_STATE_WAITING_FOR_CONFIG_FILE, kNone, 0, 1},
      {MGMT_STATE_REGISTERED, EV_CC_START, false, MGMT_STATE_REGISTERED, kNone, 0, 0},
      {MGMT_STATE_CREATED, EV_CC_CONFIG_RECEIVED, true, MGMT_STATE_REGISTERING, CC_CAUSE_REGISTERING, TCP_DONE, 0},
      {MGMT_STATE_WAITING_FOR_CONFIG_FILE, EV_CC_CONFIG_RECEIVED, true, MGMT_STATE_REGISTERING, CC_CAUSE_REGISTERING,
       SIP_RESTART, 0},
      {MGMT_STATE_REGISTERED, EV_CC_DO_SOFT_RESET, true, MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, CC_CAUSE_SHUTDOWN,
       SIP_SHUTDOWN, 0},
      {MGMT_STATE_OOS, EV_CC_DO_SOFT_RESET, true, MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, CC_CAUSE_SHUTDOWN, SIP_SHUTDOWN, 0},
      {MGMT_STATE_REGISTERING, EV_CC_INSERVICE, true, MGMT_STATE_REGISTERED, CC_CAUSE_NONE, 0, 0},
      {MGMT_STATE_OOS, EV_CC_INSERVICE, true, MGMT_STATE_REGISTERED, CC_CAUSE_NONE, 0, 0},
      {MGMT_STATE_CREATED, EV_CC_INSERVICE, true, MGMT_STATE_CREATED, kNone, 0, 0},
      {MGMT_STATE_REGISTERED, EV_CC_OOS_FAILOVER, true, MGMT_STATE_OOS, CC_CAUSE_FAILOVER, 0, 0},
      {MGMT_STATE_REGISTERING, EV_CC_OOS_FALLBACK, true, MGMT_STATE_OOS, CC_CAUSE_FALLBACK, 0, 0},
      {MGMT_STATE_OOS, EV_CC_OOS_FALLBACK, true, MGMT_STATE_OOS, kNone, 0, 0},
      {MGMT_STATE_OOS, EV_CC_OOS_REG_ALL_FAILED, true, MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, CC_CAUSE_REG_ALL_FAILED,
       SIP_SHUTDOWN, 0},
      {MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, EV_CC_OOS_SHUTDOWN_ACK, true, MGMT_STATE_WAITING_FOR_CONFIG_FILE,
       CC_CAUSE_WAITING_FOR_CONFIG_FILE, 0, 1},
      {MGMT_STATE_OOS_AWAIT_UN_REG_ACK, EV_CC_OOS_SHUTDOWN_ACK, true, MGMT_STATE_REGISTERING, CC_CAUSE_REGISTERING,
       SIP_RESTART, 0},
      {MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK, EV_CC_OOS_SHUTDOWN_ACK, false, MGMT_STATE_WAITING_FOR_CONFIG_FILE,
       CC_CAUSE_NOT_STARTED, 0, 0},
      {MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK, EV_CC_OOS_SHUTDOWN_ACK, false, MGMT_STATE_IDLE, CC_CAUSE_NOT_STARTED, 0,
       0},
      {MGMT_STATE_REGISTERED, EV_CC_RE_REGISTER, true, MGMT_STATE_OOS_AWAIT_UN_REG_ACK, CC_CAUSE_SHUTDOWN,
       SIP_SHUTDOWN, 0},
      {MGMT_STATE_OOS, EV_CC_RE_REGISTER, true, MGMT_STATE_OOS, kNone, 0, 0},
      {MGMT_STATE_REGISTERED, EV_CC_STOP, true, MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK, CC_CAUSE_SHUTDOWN, SIP_SHUTDOWN, 0},
      {MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, EV_CC_STOP, true, MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK, CC_CAUSE_NOT_STARTED, 0,
       0},
      {MGMT_STATE_IDLE, EV_CC_STOP, true, MGMT_STATE_IDLE, kNone, 0, 0},
      {MGMT_STATE_CREATED, EV_CC_DESTROY, false, MGMT_STATE_IDLE, CC_CAUSE_NOT_STARTED, 0, 0},
      {MGMT_STATE_REGISTERING, EV_CC_DESTROY, true, MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK, CC_CAUSE_NOT_STARTED,
       SIP_SHUTDOWN, 0},
      {MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK, EV_CC_DESTROY, false, MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK,
       CC_CAUSE_NOT_STARTED, 0, 0},
      {MGMT_STATE_IDLE, EV_CC_DESTROY, false, MGMT_STATE_IDLE, kNone, 0, 0},
      {MGMT_STATE_REGISTERED, EV_CC_IP_VALID, true, MGMT_STATE_OOS_AWAIT_UN_REG_ACK, CC_CAUSE_SHUTDOWN, SIP_SHUTDOWN,
       0},
      {MGMT_STATE_REGISTERED, EV_CC_IP_VALID, false, MGMT_STATE_REGISTERED, kNone, 0, 0},
      {MGMT_STATE_CREATED, EV_CC_IP_VALID, true, MGMT_STATE_CREATED, CC_CAUSE_WAITING_FOR_CONFIG_FILE, 0, 1},
      {MGMT_STATE_REGISTERING, EV_CC_IP_MEDIA_SIG_VALID, true, MGMT_STATE_OOS_AWAIT_UN_REG_ACK, CC_CAUSE_SHUTDOWN,
       SIP_SHUTDOWN, 0},
      {MGMT_STATE_REGISTERED, EV_CC_IP_INVALID, true, MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, kNone, SIP_SHUTDOWN, 0},
      {MGMT_STATE_OOS_AWAIT_UN_REG_ACK, EV_CC_IP_INVALID, true, MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK, kNone, 0, 0},
      {MGMT_STATE_REGISTERED, 15, true, MGMT_STATE_REGISTERED, kNone, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(mgmt_state_to_str(row.state)) + " x " + mgmt_event_to_str(row.event) +
                 (row.started ? " (started)" : ""));
    ccapp_registration_restore(row.state, row.started, FALSE);
    // Reports that change nothing are suppressed, so without this a row could be silenced by the
    // one before it: the two EV_CC_DO_SOFT_RESET rows follow each other and both report
    // CC_CAUSE_SHUTDOWN.
    ccsnap_set_device_state(9, 99, 9);  // any report differs
    // Clearing comes last in the setup, so that whatever the lines above caused is not counted as
    // the work of the event.
    host().reset();
    queues().take();
    post_reg_event(row.event);
    sync();  // the service command the machine posted to itself
    EXPECT_EQ(ccapp_registration_state(), row.next) << mgmt_state_to_str(ccapp_registration_state());
    auto device = host().events(HostEvent::kDevice);
    if (row.status == kNone) {
      EXPECT_TRUE(device.empty());
    } else {
      // A failed ASSERT leaves the whole test, not just this row. It guards the access to
      // device[0], and the rows after a failure are not run.
      ASSERT_EQ(device.size(), 1u);
      EXPECT_EQ(device[0].event, CCAPI_DEVICE_EV_STATE);
      EXPECT_EQ(device[0].cause, row.status);
    }
    // Messages for other queues are ignored, and if several went to the SIP task the last one is
    // compared. Zero stays when none was sent, matching the table.
    int sip_command = 0;
    for (const auto& sent : queues().take()) {
      if (sent.queue == SentMessage::kSip) sip_command = sent.command;
    }
    EXPECT_EQ(sip_command, row.sip_command);
    EXPECT_EQ(host().config_fetches, row.fetches);
  }
}

// The start is remembered rather than refused. Without it the table expects the same
// acknowledgement to report CC_CAUSE_NOT_STARTED and fetch nothing; with it the count goes from 0
// to 1 only once the acknowledgement is in.
TEST_F(Registration, AStartDuringAStopIsCarriedOutWhenTheShutdownIsAcknowledged) {
  ccapp_registration_restore(MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK, FALSE, FALSE);
  post_reg_event(EV_CC_START);
  EXPECT_EQ(host().config_fetches, 0);
  post_reg_event(EV_CC_OOS_SHUTDOWN_ACK);
  EXPECT_EQ(host().config_fetches, 1);
  auto device = host().events(HostEvent::kDevice);
  ASSERT_FALSE(device.empty());
  // The last report is the one that counts here, as the number of reports on the way is left open.
  EXPECT_EQ(device.back().cause, CC_CAUSE_WAITING_FOR_CONFIG_FILE);
}

// The counterpart of the table row MGMT_STATE_CREATED x EV_CC_CONFIG_RECEIVED, which registers at
// once because it has an address. Here neither the state moves nor is the host told anything.
TEST_F(Registration, ConfigurationWithoutAnAddressWaitsForOne) {
  ccapp_set_pending_addresses("0.0.0.0", "0.0.0.0");
  ccapp_registration_restore(MGMT_STATE_CREATED, TRUE, FALSE);
  post_reg_event(EV_CC_CONFIG_RECEIVED);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_CREATED);
  EXPECT_TRUE(host().events().empty());
}

TEST_F(Registration, AnAddressChangeDuringACallWaitsForTheCallToEnd) {
  ccapp_registration_restore(MGMT_STATE_REGISTERED, TRUE, FALSE);
  // The connected call is the only thing that differs from the table row for a started, registered
  // machine, which leaves for MGMT_STATE_OOS_AWAIT_UN_REG_ACK on this event.
  post_state(1, 3, CONNECTED);
  host().reset();
  post_reg_event(EV_CC_IP_VALID);
  EXPECT_EQ(ccapp_registration_state(), MGMT_STATE_REGISTERED);
  EXPECT_TRUE(host().events(HostEvent::kDevice).empty());
  // The work is not lost: it is parked in this variable, which is looked at again when the last
  // call ends.
  EXPECT_EQ(pending_action_type.load(), CCAPP_ACTION_REREGISTER);
}

TEST_F(Registration, AStatusReportIsSentOnlyWhenSomethingChanged) {
  ccsnap_set_device_state(9, 99, 9);
  ccapp_report_reg_status(CC_CAUSE_REGISTERING);
  ccapp_report_reg_status(CC_CAUSE_REGISTERING);
  EXPECT_EQ(host().events(HostEvent::kDevice).size(), 1u);
  // Without a usable address every cause becomes "no network".
  config_set_string(prot_cfg_block, CFGID_myIpAddr, "0.0.0.0");
  // The cause passed in is CC_CAUSE_SHUTDOWN, but the report carries the replaced one.
  ccapp_report_reg_status(CC_CAUSE_SHUTDOWN);
  auto device = host().events(HostEvent::kDevice);
  ASSERT_EQ(device.size(), 2u);
  EXPECT_EQ(device[1].cause, CC_CAUSE_NO_NETWORK);
  // The comparison with the last report is made after the cause has been replaced: REGISTERING and
  // SHUTDOWN both become CC_CAUSE_NO_NETWORK, so the count stays at 2 although the caller passed a
  // different cause.
  ccapp_report_reg_status(CC_CAUSE_REGISTERING);
  EXPECT_EQ(host().events(HostEvent::kDevice).size(), 2u) << "still no network: nothing new";
}

TEST_F(Registration, SetRegStatusFromAnotherTaskIsReportedOnTheApplicationTask) {
  ccsnap_set_device_state(9, 99, 9);
  setRegStatus(CC_CAUSE_REG_REJECT_REG_ELSEWHERE);
  // The report is made by the other task, so the events may be read only after that task has
  // caught up.
  sync();
  auto device = host().events(HostEvent::kDevice);
  ASSERT_EQ(device.size(), 1u);
  EXPECT_EQ(device[0].cause, CC_CAUSE_REG_REJECT_REG_ELSEWHERE);
  EXPECT_EQ(gCCApp.regCause.load(), CC_CAUSE_REG_REJECT_REG_ELSEWHERE);
}

// A number without a name gives a fixed string and not a null pointer. The trace in the table test
// relies on this, since it builds a std::string from the name of event 15.
TEST_F(Registration, NamesOfStatesAndEvents) {
  EXPECT_STREQ(mgmt_state_to_str(10), "MGMT_STATE_INVALID");
  EXPECT_STREQ(mgmt_event_to_str(15), "EV_INVALID");
  EXPECT_STREQ(mgmt_event_to_str(EV_CC_IP_MEDIA_SIG_VALID), "EV_CC_IP_MEDIA_SIG_VALID");
}

}  // namespace
}  // namespace ccapptest
