// The MiscApp task loop.

#include "sipstack/ccapp/misc_app_task.h"

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/configapp.h"
#include "sipstack/ccapp/dnd_app.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"

namespace {

void close_task() {
  if (g_DEFDebug) {
    notice_msg("TOVAK-%s: %s: Unloading Misc app and destroying Misc app thread\n", "SIP_CC_INIT",
               "destroy_misc_app_thread");
  }
  platThreadExit();
  // Other tasks may still post here while this one ends (the SIP task's shutdown sends term
  // notices): the handle is taken back atomically before the queue goes, and a send that read
  // it just before is refused by the queue list.
  zprMsgQueue_t queue = misc_app_msgq;
  __atomic_store_n(&misc_app_msgq, nullptr, __ATOMIC_RELEASE);
  zprDestroyMessageQueue(queue);
}

}  // namespace

int MiscAppTaskSendMsg(uint32_t command, void* buffer, uint16_t length) {
  zpr_msg_header_rec_t* header = zprGetSysHeader(buffer);
  if (!header) return 1;
  header->command = static_cast<uint16_t>(command);
  header->data_len = length;
  if (zprSendMessage(__atomic_load_n(&misc_app_msgq, __ATOMIC_ACQUIRE), buffer, &header) != 0) {
    zprReleaseSysHeader(header);
    return 1;
  }
  return 0;
}

boolean misc_app_task_handle(uint32_t command, void* payload) {
  static const char fname[] = "MiscAppTask";
  switch (command) {
    case PRES_TIMER_EXPIRY:
    case PRES_GET_STATE:
    case PRES_TERMINATE_REQ:
    case PRES_TERMINATE_REQ_ALL:
    case PRES_SUBSCRIBE_RESPONSE:
    case PRES_NOTIFY:
    case PRES_UNSOLICITED_NOTIFY:
    case PRES_TERMINATE:
    case PRES_SUB_HANDLER_INITIALIZED:
      pres_process_msg_from_msgq(command, payload);
      return FALSE;
    case CONFIGAPP_SUBSCRIBE_IND:
    case CONFIGAPP_TERMINATE_IND:
    case CONFIGAPP_RESERVED:
      configapp_process_msg(command, payload);
      return FALSE;
    case DND_TOGGLE:
    case DND_UPDATE:
    case DND_RESET:
    case DND_PUBLISH_RESULT:
    case DND_TIMER_EXPIRY:
      dnd_process_msg_from_msgq(command, payload);
      return FALSE;
    case THREAD_UNLOAD:
      return TRUE;
    default:
      err_msg("MSC : %s : invalid msg <%d> received\n", fname, static_cast<int>(command));
      return FALSE;
  }
}

void* MiscAppTask(void* argument) {
  static const char fname[] = "MiscAppTask";
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  if (!queue) {
    err_msg("MSC : %s : invalid input, exiting\n", fname);
    return nullptr;
  }
  if (platThreadInit() != 0) {
    err_msg("MSC : %s : Failed to Initialize the thread, exiting\n", fname);
    return nullptr;
  }
  // The creator publishes the queue before the task starts and other tasks read it from then
  // on: the task writes it only when it was started on another queue.
  if (misc_app_msgq != queue) misc_app_msgq = queue;
  zprAdjustRelativeThreadPriority(0);
  if (!pres_create_retry_after_timers()) {
    err_msg("MSC : %s : failed to create retry-after Timers, exiting\n", fname);
    return nullptr;
  }
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* payload = zprGetMessage(queue, 1, &header);
    if (!payload && !header) continue;
    uint32_t command = header ? header->command : 0;
    boolean unload = misc_app_task_handle(command, payload);
    if (header) zprReleaseSysHeader(header);
    if (payload) zprReleaseBuffer(payload);
    if (unload) break;
  }
  pres_destroy_retry_after_timers();
  close_task();
  zprExitThread(misc_app_thread);
  return nullptr;
}

void destroy_misc_app_thread() {
  close_task();
  zprExitThread(misc_app_thread);
}
