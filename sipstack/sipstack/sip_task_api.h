#pragma once
// The SIP task: the one thread that runs every SIP machine. Other tasks reach it only by
// posting a command on its queue (SIPTaskSendMsg and the posting helpers, callable from any
// thread); the task loop (sip_platform_task.h) hands each queued command to
// SIPTaskProcessListEvent. Until TCP_DONE has been handled only a few commands pass the
// gate (timer expiries, TCP_DONE, shutdown, restart, unload, alarm subscriptions).
//
// A posted buffer belongs to the SIP task once the post succeeds; the dispatcher releases
// it for every command except SIP_CC_MSG, whose buffer the call machine takes.

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// Commands of the SIP queue.
typedef enum {
  SIP_TMR_EXPIRED = 0,
  TCP_DONE = 69,
  SIP_CC_MSG = 84,
  SIP_REG_REQ = 85,
  SIP_REG_CANCEL = 86,
  SIP_REG_PHONE_IDLE = 87,
  SIP_REG_FALLBACK = 88,
  SIP_TMR_REG_ACK = 89,
  SIP_TMR_REG_EXPIRE = 90,
  SIP_TMR_REG_WAIT = 91,
  SIP_TMR_REG_RETRY = 92,
  SIP_TMR_REG_STABLE = 93,
  SIP_TMR_INV_LOCALEXPIRE = 94,
  SIP_TMR_INV_EXPIRE = 95,
  SIP_TMR_MSG_RETRY = 96,
  SIP_REG_CLEANUP = 97,
  SIP_ICMP_UNREACHABLE = 99,
  SIP_TMR_SUPERVISION_DISCONNECT = 100,
  SIP_TMR_SUB_RETRY = 102,
  SIP_TMR_SUB_PERIODIC = 103,
  SIP_TMR_GLARE_AVOIDANCE = 104,
  SIP_SUB_REG = 105,
  SIP_SUB_REQ = 106,
  SIP_SUB_RESP = 107,
  SIP_SUB_NOTIFY = 108,
  SIP_SUB_NOTIFY_RESP = 109,
  SIP_SUB_TERMINATE = 110,
  SIP_PUBLISH_REQ = 111,
  SIP_FAILOVER_FALLBACK_RSP = 112,
  SIP_TMR_STANDBY_KEEPALIVE = 137,
  SIP_TMR_DM_SCB = 146,
  SIP_TMR_DM_UPDATE = 147,
  SIP_SHUTDOWN = 148,
  SIP_TMR_SHUTDOWN_PHASE2 = 149,
  SIP_RESTART = 150,
  SIP_REG_UPDATE = 160,
  SIP_THREAD_UNLOAD = 167,
} sip_task_cmd_t;

/// Timer ids that SIP_TMR_EXPIRED carries.
typedef enum {
  SIP_ACK_TIMER = 0,
  SIP_WAIT_TIMER = 1,
  SIP_RETRY_TIMER = 2,
  SIP_MSG_TIMER = 3,
  SIP_EXPIRES_TIMER = 4,
  SIP_REG_TIMEOUT_TIMER = 5,
  SIP_REG_EXPIRES_TIMER = 6,
  SIP_LOCAL_EXPIRES_TIMER = 7,
  SIP_SUPERVISION_TIMER = 8,
  SIP_GLARE_AVOIDANCE_TIMER = 9,
  SIP_KEEPALIVE_TIMER = 10,
  SIP_SUBNOT_TIMER = 11,
  SIP_SUBNOT_PERIODIC_TIMER = 12,
  SIP_PUBLISH_RETRY_TIMER = 13,
  SIP_UNSOLICITED_TRANSACTION_TIMER = 14,
  SIP_DM_SUBNOT_TIMER = 15,
  SIP_DM_UPDATE_TIMER = 16,
  SIP_UNREGISTRATION_TIMER = 22,
  SIP_REG_ALL_FAIL_TIMER = 23,
  SIP_NOTIFY_TIMER = 24,
  SIP_PASSTHROUGH_TIMER = 25,
} sip_timer_id_e;

/// The SIP layer's global state.
typedef struct {
  std::atomic<bool> taskInited;
} sip_global_t;

extern sip_global_t sip;
extern boolean sip_mode_quiet;
extern char sipHeaderUserAgent[80];
extern char sipHeaderServer[80];
extern char sipPhoneModelNumber[32];
extern boolean sipTwoLineModel;
/// Set for device models with two lines (read by other tasks).
extern std::atomic<bool> twoLineModel;

void* SIPTaskGetBuffer(uint16_t length);
int SIPTaskSendMsg(uint32_t command, void* buffer, uint16_t length, void* usr_ptr);
int SIPTaskPostShutdown(int action, int reason, const char* reason_text);
int SIPTaskPostRestart(boolean restart);
void SIPTaskProcessListEvent(uint32_t command, void* buffer, void* usr_ptr, uint16_t length);
void SIPTaskInit();
void SIPTaskReinitialize(boolean only_if_changed);
int SIPTaskProcessConfigChangeNotify(int kind);
void* destroy_sip_thread();
boolean is_alarm_msg(uint32_t command, const void* buffer);

/// The reason text of the last shutdown request (copied under a lock: the request is posted
/// from another task while the SIP task may read it).
void sip_get_unregister_reason(char* out, int size);

// Calls the platform keeps making on the SIP layer.
boolean ccsip_get_brixa_date(char* buffer);
boolean ccsip_mlpp_enabled();
void sip_shutdown();
int sip_regmgr_get_cc_mode();
void ccsip_update_last_reg_fail_reason(int reason);
