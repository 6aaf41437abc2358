// The call-control task's minimal loop and the call-machine calls the platform uses. Every
// definition here is weak: the call state machines replace them.

#include <atomic>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/src-common/ccinit.h"

#define ZPR_WEAK __attribute__((weak))

namespace {
std::atomic<bool> gsm_initialized{false};
std::atomic<bool> native_video{false};
std::atomic<bool> native_secure_video{false};
}  // namespace

ZPR_WEAK void* GSMTask(void* argument) {
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  zprAdjustRelativeThreadPriority(-1);
  for (;;) {
    zpr_msg_header_rec_t* header = nullptr;
    void* buffer = zprGetMessage(queue, 1, &header);
    bool unload = header && header->command == THREAD_UNLOAD;
    if (header) zprReleaseSysHeader(header);
    if (buffer) zprReleaseBuffer(buffer);
    if (unload) break;
  }
  gsm_initialized.store(false);
  zprDestroyMessageQueue(queue);
  zprExitThread(gsm_thread);
  return nullptr;
}

ZPR_WEAK int gsm_send_msg(uint32_t command, void* buffer, uint16_t length) {
  return zprSendCommand(gsm_msgq, command, buffer, length, nullptr);
}

ZPR_WEAK void gsm_set_initialized() { gsm_initialized.store(true); }
ZPR_WEAK boolean gsm_is_initialized() { return gsm_initialized.load(); }
ZPR_WEAK fsmdef_dcb_t* fsmdef_get_dcb_by_call_id(uint16_t) { return nullptr; }

ZPR_WEAK void cc_media_update_native_video_support(boolean supported) { native_video.store(supported); }
ZPR_WEAK boolean cc_media_isNativeVideoSupported() { return native_video.load(); }
ZPR_WEAK void cc_media_update_native_security_video_support(boolean supported) {
  native_secure_video.store(supported);
}
ZPR_WEAK void cc_media_update_video_cap(boolean) {}
ZPR_WEAK uint16_t lsm_get_ui_id(uint16_t call_id) { return call_id; }
ZPR_WEAK const char* lsm_is_phone_forwarded(int) { return nullptr; }
ZPR_WEAK int lsm_set_cfwd_all_brixa(int, const char*) { return 0; }
ZPR_WEAK void lsm_clear_cfwd_all_brixa(int) {}
