#pragma once
// The device registration machine: on "CCAPP Task" it decides when the stack is created,
// fetches its configuration, registers, goes out of service, re-registers, stops and is
// destroyed. Events (ccapp_reg_event_t) come from the service API, the configuration API and
// the failover handling; actions are service commands posted to the task itself and the
// host's configuration fetch; the device state goes to the program as device event STATE.

#include <atomic>
#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/ccapp_api.h"

typedef enum {
  MGMT_STATE_CREATED = 0,
  MGMT_STATE_IDLE = 1,
  MGMT_STATE_REGISTERING = 2,
  MGMT_STATE_REGISTERED = 3,
  MGMT_STATE_OOS = 4,
  MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK = 5,
  MGMT_STATE_WAITING_FOR_CONFIG_FILE = 6,
  MGMT_STATE_OOS_AWAIT_UN_REG_ACK = 7,
  MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK = 8,
  MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK = 9,
  MGMT_STATE_COUNT = 10,
} ccapp_mgmt_state_t;

/// Runs one event through the machine (the task, or the creating thread for EV_CC_CREATE).
void registration_processEvent(int event);
/// Posts the service command to the task (argument 1 is 7 for CMD_SHUTDOWN).
void action(int cmd);
/// The device state report with the cause (cc_cause_t); run on the task.
void ccapp_report_reg_status(int cause);
boolean is_phone_registered();
boolean is_phone_registering();
int ccapp_registration_state();
/// The machine back to its first state (IDLE, not started), as before any create.
void ccapp_registration_reset();
/// Puts the machine in a state with its two flags (a test starts from any state this way).
void ccapp_registration_restore(int state, boolean started, boolean start_pending);
const char* mgmt_state_to_str(int state);
const char* mgmt_event_to_str(int event);
