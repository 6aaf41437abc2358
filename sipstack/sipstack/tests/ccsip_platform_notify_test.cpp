// Platform notifications: the call-control mode, failover indications and service control.

#include "sipstack/sipstack/ccsip_platform_notify.h"

#include <gtest/gtest.h>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/tests/fakes/ccapp_queue.h"

namespace {

// Checks which values the platform notifications post to the application's queue for given servers
// and modes. A test creates a CcappQueue, makes the call, then drains the queue and reads the
// value of the first message with the wanted command, or -1 if there is none. The server state
// sits in global tables that the tests write directly, so it outlasts a test and has to be set or
// put back by hand.
int posted_value(CcappQueue& queue, int command) {
  for (const auto& message : queue.take_all()) {
    if (message.command == command) return message.as<ccapp_provider_event_t>().value;
  }
  return -1;
}

struct ModeCase {
  const char* name;
  int config_mode;
  int active;  // server index, -1 none
  int expected;
};

TEST(SipPlatformNotify, CallControlModeByServerAndMode) {
  const ModeCase cases[] = {
      {"proxy mode whatever the servers", CC_CONFIG_DAXO, PRIMARY_BRIXA, 2},
      {"a call-control server", CC_CONFIG_BRIXA, SECONDARY_BRIXA, 0},
      {"the branch server", CC_CONFIG_BRIXA, BOCQ_BRIXA, 1},
      {"no server", CC_CONFIG_BRIXA, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new queue for each case, so a message from an earlier case cannot satisfy a later one.
    CcappQueue queue;
    CC_Config_Table[0].mode = c.config_mode;
    // The entry is given its own index, so the active pointer set next leads to a record that
    // identifies itself as that server. With -1 no entry is touched and the pointer becomes null.
    if (c.active >= 0) BRIXA_Device_Specific_Config_Table[c.active].server_index = c.active;
    BRIXA_Active_Standby_Table.active = c.active >= 0 ? &BRIXA_Device_Specific_Config_Table[c.active] : nullptr;
    sip_platform_cc_mode_notify();
    EXPECT_EQ(posted_value(queue, CCAPP_MODE_NOTIFY), c.expected);
  }
  // The tables are global, so the last case would otherwise leak into the tests that follow.
  CC_Config_Table[0].mode = CC_CONFIG_BRIXA;
  BRIXA_Active_Standby_Table.active = nullptr;
}

TEST(SipPlatformNotify, FailoverKindByServerIndex) {
  // The two arrays pair up by position: the branch server gives 2, UNUSED_PARAM gives 3 and the
  // other two give 1.
  const int indexes[] = {PRIMARY_BRIXA, BOCQ_BRIXA, MAX_BRIXA, UNUSED_PARAM};
  const int kinds[] = {1, 2, 1, 3};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(indexes[i]);
    CcappQueue queue;
    sip_platform_failover_ind(indexes[i]);
    EXPECT_EQ(posted_value(queue, CCAPP_FAILOVER_IND), kinds[i]);
  }
  CcappQueue queue;
  sip_platform_fallback_ind(BOCQ_BRIXA);
  EXPECT_EQ(posted_value(queue, CCAPP_FALLBACK_IND), 2);
}

TEST(SipPlatformNotify, CallPreservationAndUnknownActionsChangeNothing) {
  CcappQueue queue;
  sip_service_control_body_rec_t body = {};
  body.action = SERVICE_CONTROL_ACTION_CALL_PRESERVATION;
  sip_platform_handle_service_control_notify(&body);
  body.action = 42;
  sip_platform_handle_service_control_notify(&body);
  EXPECT_TRUE(queue.take_all().empty());
  // The restart is the counter-check: it shows that this queue does catch messages, so its
  // emptiness above means something.
  body.action = SERVICE_CONTROL_ACTION_RESTART;
  sip_platform_handle_service_control_notify(&body);
  EXPECT_FALSE(queue.take_all().empty());
}

TEST(SipPlatformNotify, NoActiveAndNoStandbyReportsNoStatus) {
  CcappQueue queue;
  BRIXA_Active_Standby_Table = {nullptr, nullptr};
  sip_platform_set_brixa_status();
  EXPECT_TRUE(queue.take_all().empty());
}

}  // namespace
