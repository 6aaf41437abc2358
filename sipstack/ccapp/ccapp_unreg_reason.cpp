// Unregistration reasons from any task: the alarm records are kept on "CCAPP Task", so a
// reason given elsewhere travels there with the text of the last SIP message of its moment.

#include <cstring>

#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"

void setUnregReason(int reason, const char* last_message) {
  if (ccapp_on_task()) {
    ccapp_set_unreg_reason(reason, last_message);
    return;
  }
  // The records are the task's: the reason and the text of the moment go there.
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_SET_UNREG_REASON;
  request.data.unreg_reason.reason = reason;
  if (last_message) {
    request.data.unreg_reason.has_text = 1;
    sstrncpy(request.data.unreg_reason.text, last_message, sizeof(request.data.unreg_reason.text));
  }
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &request, sizeof(request), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: failed to post unreg reason %d\n", "PLAT_API", "setUnregReason", reason);
  }
}

