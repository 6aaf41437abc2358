#pragma once
// Precedence calls (MLPP): which call a higher-precedence incoming call takes the place of,
// and how that call is put down, by the state it is in.

#include "sipstack/common/zpr_types.h"
#include "sipstack/sipstack/ccsip_ccb.h"

/// The call on the same line, in the same precedence domain, that the given incoming call may
/// preempt (a lower precedence; a higher level number in the "q735" domain), or null.
sip_ccb_rec_t* sip_sm_find_call_to_preempt(sip_ccb_rec_t* ccb);

/// Preempts the call; true when the preempting call must wait for that call's release.
boolean sip_sm_preempt_call(sip_ccb_rec_t* ccb);

/// The incoming call's busy trigger: with precedence on and as many calls on its line as the
/// line's busy trigger allows, a lower call is preempted or the INVITE refused (486, or 480
/// without forceful preemption). False when the INVITE was refused.
boolean ccsip_check_busy_trigger(sip_ccb_rec_t* ccb, const char* called_user);
