#pragma once
// The state-machine framework every call machine goes through: handler results, the event
// record a handler gets, the [state][event] table descriptor, and the generic dispatcher.
// Events are the CC message ids (cc_msgs_t).
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/gsm/cc_msg.h"

struct fsm_fcb_rec_t;

/// What a handler tells the feature interaction manager about the event.
typedef enum {
  SM_RC_ERROR = -1,         // illegal state-event pair (dispatcher only): stop, report STATE_UNKNOWN
  SM_RC_UNKNOWN_STATE = 0,  // stop, report STATE_UNKNOWN
  SM_RC_CONT = 1,           // go on with the next machine of the chain
  SM_RC_DEF_CONT = 2,       // not handled here (an empty entry): go on
  SM_RC_END = 3,            // handled: stop
  SM_RC_CLEANUP = 4,        // stop, report STATE_UNKNOWN, free the call's chain
} sm_rcs_t;

/// One event as a machine's handler gets it. The message belongs to the feature interaction
/// manager's caller; no handler frees it.
typedef struct {
  int state;
  int event;
  fsm_fcb_rec_t* fcb;
  cc_msg_t* msg;
} fsm_event_t;

typedef sm_rcs_t (*sm_function_t)(fsm_event_t* event);

/// A machine's table: legal pairs are min_state < state < max_state and min_event < event <
/// max_event; the handler of a pair is table[state * max_event + event] (null: not handled).
typedef struct {
  int min_state;
  int max_state;
  int min_event;
  int max_event;
  const sm_function_t* table;
} fsm_dispatch_table_t;

/// Runs one machine's handler for the event: SM_RC_ERROR for an illegal pair (logged),
/// SM_RC_DEF_CONT for an empty entry, else the handler's result.
sm_rcs_t sm_process_event(const fsm_dispatch_table_t* table, fsm_event_t* event);
