// The plain answer to a failover or fallback indication: RSP_START, then RSP_COMPLETE, never
// waiting for calls to end. The registration tests drive the SIP task's two steps with it;
// the application task's own answers wait for preserved calls (ccapp_failover.cpp).

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/src-common/ccinit.h"

namespace {

void post_answer(uint32_t kind, uint32_t is_fallback) {
  auto* msg = static_cast<cc_failover_fallback_t*>(zprGetBuffer(sizeof(cc_failover_fallback_t)));
  if (!msg) return;
  memset(msg, 0, sizeof(*msg));
  msg->msg_id = CC_MSG_FAILOVER_FALLBACK;
  msg->src_id = CC_SRC_UI;
  msg->rsp_type = kind;
  msg->rsp_id = is_fallback;
  msg->waited_for_reg = 0;
  if (!sip_msgq || zprSendCommand(sip_msgq, FAIL_FALLBACK_RSP, msg, sizeof(*msg), nullptr) != 0) {
    zprReleaseBuffer(msg);
    err_msg("TOVAK-%s: %s: unable to answer the registration move\n", "CCAPP", "ccapp_answer_registration_move");
  }
}

}  // namespace

boolean ccapp_answer_registration_move(int command) {
  if (command != CCAPP_FAILOVER_IND && command != CCAPP_FALLBACK_IND) return FALSE;
  uint32_t is_fallback = command == CCAPP_FALLBACK_IND ? 1 : 0;
  post_answer(1, is_fallback);  // RSP_START
  post_answer(2, is_fallback);  // RSP_COMPLETE
  return TRUE;
}
