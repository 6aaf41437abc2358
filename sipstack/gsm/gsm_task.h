#pragma once
// The GSM task's loop in pieces: start-up of its modules, the handling of one queue message,
// and the unload. GSMTask runs them on its thread; tests drive them on theirs.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"

/// Stores the queue and starts the line manager, the machines, the feature interaction
/// manager, the deferral machine, the CC messages and the dial plan; false for a null queue.
boolean gsm_task_start(zprMsgQueue_t queue);
/// Handles one message as the loop does (releasing what it must) and then gives the deferral
/// machine its turn; true when it was THREAD_UNLOAD.
boolean gsm_task_handle(zpr_msg_header_rec_t* header, void* buffer);
/// Stops the modules in the unload order (the queue stays).
void gsm_task_stop();

/// Entry of CC messages (commands 171 and 172): 1 the caller releases the buffer, 0 kept.
int gsm_process_msg(uint32_t command, cc_msg_t* msg);
/// The timer-expiry dispatch (the message is the timer's expiry payload).
void gsm_process_timer_expiration(void* expiry);
/// Runs the preemption of a call the SIP task handed over (GSM_PREEMPT_CALL).
void fsmutil_process_preemption(uint16_t call_id, boolean wait);

/// What GSM_PREEMPT_CALL carries.
typedef struct {
  uint16_t call_id;
  uint8_t wait;  // the SIP side was told to wait for this call's release
} gsm_preempt_msg_t;
