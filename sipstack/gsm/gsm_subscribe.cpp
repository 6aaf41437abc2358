// SUBSCRIBE requests of the call machines and the stack's applications to the subscription
// manager (kept apart from the other subscription messages: tests of the SIP layer put a
// recorder in its place).

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sub.h"

int sub_int_subscribe(const sub_subscribe_req_t* request) {
  if (!request) return 1;
  auto* record = static_cast<sub_request_msg_t*>(cc_get_msg_buf(sizeof(sub_request_msg_t)));
  if (!record) {
    err_msg("GSM : %s : no buffer for the subscription message\n", "sub_int_subscribe");
    return 1;
  }
  record->subscribe = *request;
  return sub_send_msg(record, SUB_MSG_SUBSCRIBE, sizeof(sub_request_msg_t), SUB_DEST_SIP);
}
