// Stack start-up and shutdown.

#include "sipstack/src-common/ccinit.h"

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_thread.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sip_config.h"

// Starts and stops the stack's four tasks, each with its own message queue. ccInit creates the
// queues, then the threads that read them, then loads configuration and media, and sets
// platform_initialized last. ccUnload acts only while that flag is set: it posts a SIP shutdown,
// then an unload message to each task, and clears the flag. ccPreInit and ccPostDestroy enclose
// this and handle the memory manager; without ccPreInit, the post-initialisation inside ccInit
// does nothing.
zprMsgQueue_t sip_msgq = nullptr;
zprMsgQueue_t gsm_msgq = nullptr;
zprMsgQueue_t misc_app_msgq = nullptr;
zprMsgQueue_t ccapp_msgq = nullptr;
zprThread_t sip_thread = nullptr;
zprThread_t gsm_thread = nullptr;
zprThread_t misc_app_thread = nullptr;
zprThread_t ccapp_thread = nullptr;
std::atomic<bool> platform_initialized{false};

namespace {

// A plain bool without a lock, so the calls that test or change it must not overlap.
bool ccPreInit_called = false;
std::atomic<int> PHNState{0};

const char* task_name(int source_id) {
  switch (source_id) {
    case CC_SRC_GSM: return "GSM";
    case CC_SRC_SIP: return "SIP";
    case CC_SRC_MISC_APP: return "Misc App";
    case CC_SRC_CCAPP: return "CCApp";
    default: return "Unknown";
  }
}

}  // namespace

int PHNGetState() { return PHNState.load(); }
void PHNChangeState(int state) { PHNState.store(state); }

int ccPreInit() {
  if (ccPreInit_called) return 0;
  // On failure the flag stays false, so the call can be repeated, and ccPostInit and ccPostDestroy
  // have nothing to do.
  if (!zpr_memory_mgmt_pre_init()) return 1;
  ccPreInit_called = true;
  zprPreInit();
  return 0;
}

int ccPostInit() {
  if (ccPreInit_called) {
    zpr_memory_mgmt_post_init();
    zprPostInit();
  }
  return 0;
}

// Returns 0 on every path. A thread that cannot be created is only logged and start-up continues,
// so the result does not tell a caller that all tasks run.
int ccInit() {
  static const char fname[] = "ccInit";
  if (PELKDebug) buginf("TOVAK-%s: %s: started init of SIP call control\n", "SIP_CC_INIT", fname);
  platInit();
  zprPreInit();
  PHNChangeState(STATE_IP_CFG);

  // A stack started again in the same process begins from the device's first media
  // capabilities, as a new process would: the host applies its camera, video and presentation
  // settings again at each start, and native video follows from the media layer below. This is
  // done here rather than at the unload, while no task of the stack runs: the tasks carry out
  // what was queued before an unload after it has been posted.
  cc_media_reset();

  // The queues come before the threads, because each thread is handed its queue as it is created.
  sip_msgq = zprCreateMessageQueue("SIPQ");
  gsm_msgq = zprCreateMessageQueue("GSMQ");
  misc_app_msgq = zprCreateMessageQueue("MISCAPPQ");
  ccapp_msgq = zprCreateMessageQueue("CCAPPQ");

  debugInit();
  ccapp_sll_init();

  ccapp_thread = zprCreateThread("CCAPP Task", CCApp_task, ZPR_TASK_STACK_SIZE, 0, ccapp_msgq);
  if (!ccapp_thread) err_msg("failed to create CCAPP task \n");
  sip_thread = zprCreateThread("SIPStack task", sip_platform_task_loop, ZPR_TASK_STACK_SIZE, 0xFFFF, sip_msgq);
  if (!sip_thread) err_msg("failed to create sip task \n");
  gsm_thread = zprCreateThread("GSM Task", GSMTask, ZPR_TASK_STACK_SIZE, 0xFFFF, gsm_msgq);
  if (!gsm_thread) err_msg("failed to create gsm task \n");
  misc_app_thread = zprCreateThread("MiscApp Task", MiscAppTask, ZPR_TASK_STACK_SIZE, 0, misc_app_msgq);
  if (!misc_app_thread) err_msg("failed to create MiscApp task \n");

  // Needs both handles, so it can only follow the creation of the threads.
  zprSetMessageQueueThread(sip_msgq, sip_thread);
  zprSetMessageQueueThread(gsm_msgq, gsm_thread);
  zprSetMessageQueueThread(misc_app_msgq, misc_app_thread);
  zprSetMessageQueueThread(ccapp_msgq, ccapp_thread);

  config_init();
  vcmInit();

  // A stack without the minimum configuration waits as unprovisioned until
  // send_protocol_config_msg moves it to connected.
  PHNChangeState(sip_minimum_config_check() == 0 ? STATE_CONNECTED : STATE_UNPROVISIONED);

  ccPostInit();

  if (vcmGetVideoCodecList(2) != 0) cc_media_update_native_video_support(TRUE);
  // Secure video is considered only on top of native video, so this follows the update above.
  // Comparing with 1 keeps any other non-zero result from counting as support.
  if (cc_media_isNativeVideoSupported() && vcmIsNativeSecureVideoSupported() == 1) {
    cc_media_update_native_security_video_support(TRUE);
  }
  // Set last, so that a ccUnload arriving during start-up is ignored.
  platform_initialized.store(true);
  return 0;
}

// Without a buffer it returns early and the state stays as it was. A failed post is logged, and
// the state still changes to connected.
void send_protocol_config_msg() {
  static const char fname[] = "send_protocol_config_msg";
  if (PELKDebug) buginf("TOVAK-%s: %s: send TCP_DONE message to sip thread..\n", "SIP_CC_INIT", fname);
  void* buffer = zprGetBuffer(4);
  if (!buffer) {
    if (PELKDebug) buginf("TOVAK-%s: %s: failed to allocate message..\n", "SIP_CC_INIT", fname);
    return;
  }
  if (SIPTaskSendMsg(TCP_DONE, buffer, 0, nullptr) != 0) {
    err_msg("%s: notify SIP stack ready failed", fname);
    // A successful post hands the buffer over; after a failed one it is still ours to release.
    zprReleaseBuffer(buffer);
  }
  gsm_set_initialized();
  PHNChangeState(STATE_CONNECTED);
}

// Returns 0 when the message was posted, 1 when there is no buffer or the task is unknown, and
// otherwise the result of the failed post.
int send_task_unload_msg(int source_id) {
  static const char fname[] = "send_task_unload_msg";
  void* buffer = zprGetBuffer(4);
  if (!buffer) {
    err_msg("%s: failed to allocate  msg zprBuffer_t\n", fname);
    return 1;
  }
  if (g_DEFDebug) notice_msg("TOVAK-%s: %s: send Unload message to %s task ..\n", "SIP_CC_INIT", fname, task_name(source_id));
  int result = 0;
  const char* failure = nullptr;
  switch (source_id) {
    case CC_SRC_GSM:
      result = gsm_send_msg(THREAD_UNLOAD, buffer, 4);
      failure = "%s: Unable to send THREAD_UNLOAD msg to gsm thread";
      break;
    case CC_SRC_SIP:
      result = SIPTaskSendMsg(THREAD_UNLOAD, buffer, 4, nullptr);
      failure = "%s: Unable to send THREAD_UNLOAD msg to sip thread";
      break;
    case CC_SRC_MISC_APP:
      result = MiscAppTaskSendMsg(THREAD_UNLOAD, buffer, 4);
      failure = "%s: Unable to send THREAD_UNLOAD msg to Misc App thread";
      break;
    case CC_SRC_CCAPP:
      // The post copies the record; the buffer stays ours.
      result = ccappTaskPostMsg(CCAPP_THREAD_UNLOAD, buffer, 4, CCAPP_CCPROVIDER);
      failure = "%s: Unable to send THREAD_UNLOAD msg to CCapp thread";
      zprReleaseBuffer(buffer);
      // Keeps the failure path below from releasing the buffer a second time.
      buffer = nullptr;
      break;
    default:
      err_msg("%s: Unknown destination task passed=%d.", fname, source_id);
      zprReleaseBuffer(buffer);
      return 1;
  }
  if (result != 0) {
    // The other three posts take the buffer only when they succeed.
    if (buffer) zprReleaseBuffer(buffer);
    err_msg(failure, fname);
  }
  return result;
}

void ccUnload() {
  static const char fname[] = "ccUnload";
  if (g_DEFDebug) notice_msg("TOVAK-%s: %s: ccUnload called..\n", "SIP_CC_INIT", fname);
  if (!platform_initialized.load()) {
    if (PELKDebug) buginf("TOVAK-%s: %s: system is not loaded, ignore unload\n", "SIP_CC_INIT", fname);
    return;
  }
  platExit();
  SIPTaskPostShutdown(1, 8, "");
  // A fixed wait, not an acknowledgement: it gives the SIP task time to work on the shutdown
  // before its unload message arrives.
  zprSleep(CC_UNLOAD_SIP_SHUTDOWN_WAIT_MS);
  // The results are ignored, so one failed post does not keep the other tasks from being told.
  // Nothing here waits for the threads to end.
  send_task_unload_msg(CC_SRC_SIP);
  send_task_unload_msg(CC_SRC_GSM);
  send_task_unload_msg(CC_SRC_MISC_APP);
  send_task_unload_msg(CC_SRC_CCAPP);
  vcmUnload();
  // From here a second ccUnload is ignored until ccInit has run again.
  platform_initialized.store(false);
}

int ccPostDestroy() {
  if (!ccPreInit_called) return 0;
  // Cleared first, so a repeated call returns 0 at once and a later ccPreInit starts afresh. The
  // teardown runs in the reverse order of ccPreInit, with the memory manager last.
  ccPreInit_called = false;
  int result = zprExit();
  zpr_memory_mgmt_destroy();
  return result;
}
