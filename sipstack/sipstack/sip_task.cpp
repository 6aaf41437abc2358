// The SIP task's minimal loop and the SIP-side calls the platform uses. Every definition
// here is weak: the SIP task replaces them.

#include <sys/select.h>

#include <cstring>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_socket.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/plat_functions.h"

#define ZPR_WEAK __attribute__((weak))

std::atomic<bool> twoLineModel{false};

namespace {

constexpr int kMessagesPerPass = 8;

struct shutdown_request_t {
  int32_t kind;
  int32_t action;
  int32_t reason;
};

// Handles one command; true when the loop ends.
bool handle(uint16_t command, void* buffer) {
  if (command == THREAD_UNLOAD) {
    buginf("sip_thread_loop reveive THREAD_UNLOAD\n");
    return true;
  }
  if (command == SIP_SHUTDOWN && buffer) {
    shutdown_request_t request;
    memcpy(&request, buffer, sizeof(request));
    sip_shutdown();
    if (request.action == 1 || request.action == 2) shutdownCCAck();
  }
  return false;
}

}  // namespace

ZPR_WEAK void* sip_platform_task_loop(void* argument) {
  zprMsgQueue_t queue = static_cast<zprMsgQueue_t>(argument);
  zprAdjustRelativeThreadPriority(-1);
  bool running = true;
  int taken = 0;
  while (running) {
    // No sockets yet: the select is the loop's pause.
    struct timeval timeout = {0, taken == kMessagesPerPass ? 0 : 25000};
    zprSelect(0, nullptr, nullptr, nullptr, &timeout);
    taken = 0;
    while (running && taken < kMessagesPerPass) {
      zpr_msg_header_rec_t* header = nullptr;
      void* buffer = zprGetMessage(queue, 0, &header);
      if (!buffer && !header) break;
      ++taken;
      if (handle(header ? header->command : 0, buffer)) running = false;
      if (header) zprReleaseSysHeader(header);
      if (buffer) zprReleaseBuffer(buffer);
    }
  }
  zprDestroyMessageQueue(queue);
  zprExitThread(sip_thread);
  return nullptr;
}

ZPR_WEAK int SIPTaskSendMsg(uint32_t command, void* buffer, uint16_t length, void* usr_ptr) {
  return zprSendCommand(sip_msgq, command, buffer, length, usr_ptr);
}

ZPR_WEAK int SIPTaskPostShutdown(int action, int reason, const char*) {
  auto* request = static_cast<shutdown_request_t*>(zprGetBuffer(sizeof(shutdown_request_t)));
  if (!request) {
    err_msg("SIP : %s : failed to allocate IPC msg SIP_SHUTDOWN_REQ_SHUT\n", "SIPTaskPostShutdown");
    return 1;
  }
  request->kind = 1;
  request->action = action;
  request->reason = reason;
  if (SIPTaskSendMsg(SIP_SHUTDOWN, request, sizeof(shutdown_request_t), nullptr) != 0) {
    zprReleaseBuffer(request);
    return 1;
  }
  return 0;
}

ZPR_WEAK boolean ccsip_get_brixa_date(char*) { return FALSE; }
ZPR_WEAK boolean ccsip_mlpp_enabled() { return FALSE; }
ZPR_WEAK void sip_shutdown() {}
ZPR_WEAK int SIPTaskProcessConfigChangeNotify(int) { return 0; }
ZPR_WEAK int sip_regmgr_get_cc_mode() { return 0; }
ZPR_WEAK void ccsip_update_last_reg_fail_reason(int) {}
