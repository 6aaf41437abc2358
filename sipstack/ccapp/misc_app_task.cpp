// The miscellaneous-application task's minimal loop (weak: the full task replaces it).

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/src-common/ccinit.h"

#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK void* MiscAppTask(void* argument) {
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  zprAdjustRelativeThreadPriority(0);
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 1, &header);
    bool unload = header && header->command == THREAD_UNLOAD;
    if (header) zprReleaseSysHeader(header);
    if (buffer) zprReleaseBuffer(buffer);
    if (unload) break;
  }
  zprDestroyMessageQueue(queue);
  zprExitThread(misc_app_thread);
  return nullptr;
}

ZPR_WEAK int MiscAppTaskSendMsg(uint32_t command, void* buffer, uint16_t length) {
  return zprSendCommand(misc_app_msgq, command, buffer, length, nullptr);
}
