// Weak stand-ins for the parts of the stack that sit on top of the SIP transport and are
// built later: the incoming-message dispatch, the call and registration machines, the
// registration manager, the dialog manager and the subscription manager. Each does the least
// the transport needs; the real modules replace them by defining the same functions.

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_ccb.h"
#include "sipstack/sipstack/ccsip_neighbours.h"
#include "sipstack/sipstack/ccsip_response_senders.h"
#include "sipstack/sipstack/ccsip_subs_records.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/sipstack/sip_platform_task.h"
#include "sipstack/sipstack/sip_platform_timers.h"
#include "sipstack/sipstack/sip_task_api.h"
#include "sipstack/sipstack/sip_tcp_conn.h"
#include "sipstack/sipstack/sip_udp_channel.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"

#define ZPR_WEAK __attribute__((weak))

// ---- incoming message dispatch, call machine: ccsip_task_recv, ccsip_dispatch, ccsip_core ----

// ---- Call-Info and INFO packages ----

// ---- registration machine and manager: ccsip_register*, ccsip_reg_mgr* ----

// ---- dialog manager: ccsip_shared_line* ----

// ---- subscription manager and PUBLISH ----
ZPR_WEAK int subsmanager_handle_ev_app_subscribe_register(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscribe(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscribe_response(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_notify(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_notify_response(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_subscription_terminated(void*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_app_unsolicited_notify(void*, int) { return -1; }
ZPR_WEAK int publish_handle_ev_app_publish(void*) { return -1; }
ZPR_WEAK void sip_subsManager_rollover() {}
ZPR_WEAK void sip_subsManager_reset_reg() {}
ZPR_WEAK void publish_reset() {}
ZPR_WEAK int subsmanager_handle_retry_timer_expire(void*) { return 0; }
ZPR_WEAK int subsmanager_handle_periodic_timer_expire() { return 0; }
ZPR_WEAK int subsmanager_unsolicited_notify_timeout(void*) { return 0; }
ZPR_WEAK int publish_handle_retry_timer_expire(void*) { return 0; }
ZPR_WEAK int publish_handle_periodic_timer_expire() { return 0; }

// ---- what the dispatch hands the subscription layer ----
ZPR_WEAK int subsmanager_handle_ev_sip_subscribe(sip_message_rec_t* message, int, int) {
  // No subscription manager: the request is refused as not supported.
  if (message) sipSPISendErrorResponse(message, 489, "Bad Event", 0, nullptr, nullptr);
  return -1;
}
ZPR_WEAK int subsmanager_handle_ev_sip_subscribe_notify(sip_message_rec_t* message) {
  if (message) sipSPISendErrorResponse(message, 481, "Call Leg/Transaction Does Not Exist", 0, nullptr, nullptr);
  return -1;
}
ZPR_WEAK int subsmanager_handle_ev_sip_response(sip_message_rec_t*) { return -1; }
ZPR_WEAK int subsmanager_handle_ev_sip_unsolicited_notify_response(sip_message_rec_t*, void*) { return -1; }
ZPR_WEAK int publish_handle_ev_sip_response(sip_message_rec_t*) { return -1; }
ZPR_WEAK int SIPTaskProcessRemoteCC(sip_message_rec_t*, int, int) { return -1; }
ZPR_WEAK void* find_scb_by_callid(const char*, int* index) {
  if (index) *index = -1;
  return nullptr;
}
ZPR_WEAK void* find_tcb_by_sip_callid(const char*) { return nullptr; }

