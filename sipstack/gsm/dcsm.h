#pragma once
// The deferral machine: while any call of the default machine is connecting, waiting for a
// hold or resume to be acknowledged, or releasing with the far end still to be told, new-call
// events (OFFHOOK, DIALSTRING and the features RESUME, NEW_CALL, REDIAL, ANSWER, JOIN and
// MEETME_CONF) are queued; when the last such call settles they are replayed one per turn of
// the GSM task's loop, in arrival order.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/sm.h"

typedef enum { DCSM_S_READY = 0, DCSM_S_WAITING = 1, DCSM_S_MAX = 2 } dcsm_state_t;

void dcsm_init();
void dcsm_shutdown();
/// SM_RC_END when the message was queued (the caller must not free it), SM_RC_ERROR when it
/// had to be queued but could not be (the caller drops it), SM_RC_CONT otherwise.
sm_rcs_t dcsm_process_event(cc_msg_t* msg, int event);
void dcsm_update_gsm_state(fsm_fcb_rec_t* fcb, uint16_t call_id, int new_state);
/// Replays one queued job when the machine is ready (once per turn of the GSM task's loop).
void dcsm_process_jobs();
int dcsm_get_state();
const char* dcsm_get_state_name(int state);
int dcsm_show_cmd(int argc, const char* argv[]);
