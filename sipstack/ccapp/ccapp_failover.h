#pragma once
// Failover, fallback and deferred actions: the registration manager's indications
// (failover, fallback, mode, shutdown acknowledged, all registrations failed, logout/reset)
// become provider-state changes, preserved calls, answers to the SIP task and registration
// events; resets, restarts, re-registrations and stops wait here until no call is up.
//
// Threading: "CCAPP Task", except that the service API asks is_action_to_be_deferred and
// perform_deferred_action from the program's threads; the pending action is an atomic word.

#include <atomic>
#include <cstdint>

#include "sipstack/ccapp/ccapp_api.h"

typedef enum {
  CCAPP_ACTION_NONE = 0,
  CCAPP_ACTION_RESET = 1,
  CCAPP_ACTION_RESTART = 2,
  CCAPP_ACTION_REREGISTER = 3,
  CCAPP_ACTION_STOP = 4,
} ccapp_deferred_action_e;

extern std::atomic<int32_t> pending_action_type;
extern std::atomic<int32_t> reset_type;

void ccappHandleRegStateUpdates(int command, ccapp_provider_event_t* msg);
void ccpro_handleOOS();
void proceedWithFOFB();
boolean ccappPreserveCall();
void ccappClearAllCalls();
void ccpro_handleserviceControlNotify();
boolean is_action_to_be_deferred(int action);
void perform_deferred_action();
void ccpro_handleInsToOos();
void ccpro_handleINS();
/// A line reported registered while the provider was not in service (DEVICE_REG_STATE 1).
void ccapp_back_in_service();
