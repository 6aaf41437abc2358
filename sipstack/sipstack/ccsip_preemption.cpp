// Precedence calls: the busy trigger of a line, the choice of the call to preempt and its
// release.

#include "sipstack/sipstack/ccsip_preemption.h"

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/sipstack/ccsip_core.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_utils.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

namespace {

bool is_idle(const sip_ccb_rec_t& ccb) {
  return ccb.state == SIP_STATE_IDLE || ccb.state == SIP_STATE_IDLE_MSG_TIMER_OUTSTANDING;
}

}  // namespace

sip_ccb_rec_t* sip_sm_find_call_to_preempt(sip_ccb_rec_t* ccb) {
  if (!ccb || !ccb->rph_namespace[0] || !ccb->rph_priority[0]) return nullptr;
  const bool q735 = strcasecmp(ccb->rph_namespace, "q735") == 0;
  // Executive override (level 9) may take the place of a call of any level.
  const bool override_any = ccb->rph_level[0] == '9' && ccsip_eo_preemption_enabled();
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    sip_ccb_rec_t& other = gGlobInfo.ccbs[i];
    if (&other == ccb || is_idle(other) || other.dn_line != ccb->dn_line) continue;
    if (strcasecmp(other.rph_namespace, ccb->rph_namespace) != 0 ||
        strcasecmp(other.rph_priority, ccb->rph_priority) != 0) {
      continue;
    }
    const char mine = ccb->rph_level[0];
    const char theirs = other.rph_level[0];
    if (q735 ? theirs > mine : (theirs < mine || override_any)) return &other;
  }
  return nullptr;
}

boolean sip_sm_preempt_call(sip_ccb_rec_t* ccb) {
  if (!ccb) return FALSE;
  switch (ccb->state) {
    case SIP_STATE_SENT_INVITE:
      ccb->preempted = 1;
      ccsip_handle_disconnect_local_early(ccb, nullptr);
      return TRUE;
    case SIP_STATE_RECV_INVITE:
    case SIP_STATE_RECV_INVITE_PROCEEDING:
    case SIP_STATE_RECV_INVITE_ALERTING:
      ccb->preempted = 1;
      ccb->error_ack_pending = 1;
      sip_cc_release(ccb->gsm_id, ccb->dn_line, CC_CAUSE_NORMAL, nullptr);
      sipSPISendInviteResponse(ccb, 486, "Busy here", 0, nullptr, FALSE, TRUE);
      sip_sm_change_state(ccb, SIP_STATE_RELEASE);
      return FALSE;
    case SIP_STATE_ACTIVE:
      ccb->preempted = 1;
      return fsmutil_handle_preemption(ccb->gsm_id);
    default:
      return FALSE;
  }
}

boolean ccsip_check_busy_trigger(sip_ccb_rec_t* ccb, const char* called_user) {
  if (!ccb || !ccsip_mlpp_enabled()) return TRUE;
  int line = sip_config_get_line_by_called_number(1, called_user);
  if (line > 0) ccb->dn_line = static_cast<uint16_t>(line);
  int busy_trigger = 0;
  config_get_line_value(CFGID_LINE_BT, &busy_trigger, sizeof(busy_trigger), ccb->dn_line);
  int calls = 0;
  for (int i = 0; i < MAX_CALL_CCBS; ++i) {
    const sip_ccb_rec_t& other = gGlobInfo.ccbs[i];
    if (&other != ccb && !is_idle(other) && other.dn_line == ccb->dn_line) ++calls;
  }
  if (busy_trigger <= 0 || calls < busy_trigger) return TRUE;
  if (!ccsip_preemption_enabled()) {
    ccsip_refuse_invite(ccb, 480, "Temporarily Not Available", 0, nullptr);
    return FALSE;
  }
  sip_ccb_rec_t* victim = sip_sm_find_call_to_preempt(ccb);
  if (!victim) {
    ccsip_refuse_invite(ccb, 486, "Busy here", 0, nullptr);
    return FALSE;
  }
  if (SipDebugState) {
    buginf("TOVAK-%s: %d/%d, %s: preempting the call of CCB %d\n", "SIP_STATE", ccb->dn_line, ccb->gsm_id,
           "ccsip_check_busy_trigger", victim->index);
  }
  ccb->preempting = sip_sm_preempt_call(victim) ? 1 : 0;
  return TRUE;
}
