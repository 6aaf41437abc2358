#pragma once
// Stack start-up and shutdown: the four tasks (CCApp, SIP, GSM, MiscApp), each a thread of
// the portability layer with its own queue, and the stack's phone state.
//
// ccPreInit (once per process life until ccPostDestroy) starts the memory manager and the
// portability layer; ccInit creates the queues and threads; ccUnload asks the SIP task to
// shut down, waits 2,200 ms and sends the unload messages; the stack's service then joins
// the threads and calls ccPostDestroy. These run on the service's thread and are not
// re-entrant; the phone state and the initialised flag are atomic words read by every task.

#include <atomic>

#include "sipstack/common/zpr_msgq.h"

/// Command that ends the SIP, GSM and MiscApp loops.
#define THREAD_UNLOAD 167

/// Source ids that address a task.
typedef enum {
  CC_SRC_GSM = 0,
  CC_SRC_UI = 1,
  CC_SRC_SIP = 2,
  CC_SRC_MISC_APP = 3,
  CC_SRC_RCC = 4,
  CC_SRC_CCAPP = 5,
} cc_srcs_t;

/// Phone states as the stack reads them.
typedef enum {
  STATE_IP_CFG = 3,
  STATE_CONNECTED = 11,
  STATE_UNPROVISIONED = 16,
} phn_state_e;

#define ZPR_TASK_STACK_SIZE 61440
/// Pause between the SIP shutdown request and the unload messages.
#define CC_UNLOAD_SIP_SHUTDOWN_WAIT_MS 2200

extern zprMsgQueue_t sip_msgq;
extern zprMsgQueue_t gsm_msgq;
extern zprMsgQueue_t misc_app_msgq;
extern zprMsgQueue_t ccapp_msgq;
extern zprThread_t sip_thread;
extern zprThread_t gsm_thread;
extern zprThread_t misc_app_thread;
extern zprThread_t ccapp_thread;
extern std::atomic<bool> platform_initialized;

int ccPreInit();
int ccInit();
int ccPostInit();
void ccUnload();
int ccPostDestroy();
int send_task_unload_msg(int source_id);
void send_protocol_config_msg();
int PHNGetState();
void PHNChangeState(int state);
