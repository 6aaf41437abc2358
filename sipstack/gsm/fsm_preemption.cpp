// The SIP task's hand-over of a preempted call (kept apart: tests of the SIP layer put a
// recorder in its place).

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_task.h"

boolean fsmutil_handle_preemption(uint16_t call_id) {
  // Decided from the view the GSM task publishes of its calls; the release itself (with the
  // call's RTP statistics) runs on the GSM task.
  const boolean wait = fsmdef_call_view_talking(call_id);
  auto* msg = static_cast<gsm_preempt_msg_t*>(cc_get_msg_buf(sizeof(gsm_preempt_msg_t)));
  if (msg) {
    msg->call_id = call_id;
    msg->wait = wait ? 1 : 0;
    if (gsm_send_msg(GSM_PREEMPT_CALL, msg, sizeof(*msg)) == 0) return wait;
    zprReleaseBuffer(msg);
  }
  // The GSM task cannot be reached: both sides are told here, without statistics.
  err_msg("GSM : %s : preemption of call %d not handed over\n", "fsmutil_handle_preemption", call_id);
  if (!wait) cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call_id, 0, CC_CAUSE_CALL_PREMPTED_BY_UA, nullptr, nullptr);
  cc_int_release(CC_SRC_GSM, CC_SRC_SIP, call_id, 0, CC_CAUSE_CALL_PREMPTED_BY_UA, nullptr, nullptr);
  return wait;
}
