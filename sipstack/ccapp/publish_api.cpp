// The publish API: request and result records between the applications and the SIP task.

#include "sipstack/ccapp/publish_api.h"

#include <cstring>

#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_subs_event.h"

namespace {

// Builds a zeroed request record for a new, changed or ended publication and posts it to the SIP
// task, so a field the caller has no value for goes out as 0, null or empty. The event body
// travels as a pointer and belongs to this code from the call on: a failed post frees it, so a
// caller must not free or reuse it whatever is returned. Results travel the other way, posted to
// the task and command that the request named.
int post(pub_req_msg_t& request) {
  if (app_send_message(&request, sizeof(request), SUB_DEST_SIP, SIP_PUBLISH_REQUEST_CMD) == 0) return 0;
  // Nobody else will own the body now.
  free_event_data(request.event_data);
  return 1;
}

}  // namespace

int publish_init(int32_t app_handle, const char* target, const char* second_address, int32_t expires,
                 int32_t event_package, sip_event_body_rec_t* body, int32_t callback_task, int32_t callback_msg) {
  pub_req_msg_t request = {};
  request.pub_handle = 0;
  request.app_handle = app_handle;
  // A null address is sent as an empty string.
  sstrncpy(request.target, target ? target : "", sizeof(request.target));
  sstrncpy(request.second_address, second_address ? second_address : "", sizeof(request.second_address));
  request.expires = expires;
  request.event_package = event_package;
  request.event_data = body;
  request.callback_task = callback_task;
  request.callback_msg = callback_msg;
  return post(request);
}

int publish_update(int32_t pub_handle, int32_t event_package, sip_event_body_rec_t* body, int32_t callback_task,
                   int32_t callback_msg) {
  pub_req_msg_t request = {};
  request.pub_handle = pub_handle;
  request.event_package = event_package;
  request.event_data = body;
  request.callback_task = callback_task;
  request.callback_msg = callback_msg;
  return post(request);
}

int publish_terminate(int32_t pub_handle, int32_t event_package, int32_t callback_task, int32_t callback_msg) {
  pub_req_msg_t request = {};
  // With expires and event_data left at zero, the record asks for removal.
  request.pub_handle = pub_handle;
  request.event_package = event_package;
  request.callback_task = callback_task;
  request.callback_msg = callback_msg;
  return post(request);
}

int publish_int_response(const pub_rsp_msg_t* result, int32_t callback_task, int32_t callback_msg) {
  if (!result) return 1;
  return app_send_message(result, sizeof(*result), callback_task, static_cast<uint32_t>(callback_msg));
}
