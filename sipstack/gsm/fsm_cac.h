#pragma once
// Call admission control: while the device is on a wireless LAN, events that would start a
// call wait in arrival order until the media layer grants their bandwidth; only the first
// request is ever outstanding. A grant runs the held event through the machines; a refusal or
// the request's 5 s timer refuses the call.
//
// Threading: GSM task only.

#include <cstdint>

#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/sm.h"

void fsm_cac_init();
void fsm_cac_shutdown();
/// 0: the event is held here now; 17 (CONGESTION): refused at once, the event stays the caller's.
int fsm_cac_call_bandwidth_req(uint16_t call_id, int sessions, cc_msg_t* event);
sm_rcs_t fsm_cac_process_bw_avail_resp();
sm_rcs_t fsm_cac_process_bw_failed_resp();
void fsm_cac_process_bw_fail_timer(uint16_t call_id);
void fsm_cac_call_release_cleanup(uint16_t call_id);
void fsm_cac_clear_list();
