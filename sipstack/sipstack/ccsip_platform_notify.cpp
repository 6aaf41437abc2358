// Platform notifications of the SIP layer.

#include "sipstack/sipstack/ccsip_platform_notify.h"

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/sipstack/ccsip_transport.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

/// Registration status when another device took the registration over.
constexpr int kRegTerminatedOverridden = 13;

// Lets absent fields of the body reach the platform calls as empty strings instead of null
// pointers.
const char* text_or_empty(const char* text) { return text ? text : ""; }

}  // namespace

// Maps the action of a parsed body onto one platform request; a null body is ignored. Reset and
// restart use the same call and differ only in its argument, 1 or 2.
void sip_platform_handle_service_control_notify(const sip_service_control_body_rec_t* body) {
  if (!body) return;
  switch (body->action) {
    case SERVICE_CONTROL_ACTION_RESET:
      platform_reset_req(1);
      break;
    case SERVICE_CONTROL_ACTION_RESTART:
      platform_reset_req(2);
      break;
    case SERVICE_CONTROL_ACTION_CHECK_VERSION:
      platform_sync_cfg_vers(text_or_empty(body->configVersionStamp), text_or_empty(body->dialplanVersionStamp),
                             text_or_empty(body->softkeyVersionStamp));
      break;
    case SERVICE_CONTROL_ACTION_APPLY_CONFIG:
      platform_apply_config(text_or_empty(body->configVersionStamp), text_or_empty(body->dialplanVersionStamp),
                            text_or_empty(body->fcpVersionStamp), text_or_empty(body->orvexResult),
                            text_or_empty(body->loadId), text_or_empty(body->inactiveLoadId),
                            text_or_empty(body->loadServer), text_or_empty(body->logServer), body->ppid != 0);
      break;
    case SERVICE_CONTROL_ACTION_TERMINATE:
      buginf("SIP : %s : Registration overridden by another device\n", "sip_platform_handle_service_control_notify");
      // The status is set before the service is told to stop.
      setRegStatus(kRegTerminatedOverridden);
      CCAPI_Service_stop();
      break;
    default:  // call preservation and unknown actions change nothing here
      break;
  }
}

// Returns 1 whatever the reset does.
int sip_platform_ui_restart() {
  phone_reset(2);
  return 1;
}

void sip_platform_cc_mode_notify() {
  int mode = 0;
  // Any transport mode other than CC_CONFIG_BRIXA gives 2. Otherwise an active server with index
  // BOCQ_BRIXA gives 1, and another server, or none, leaves 0.
  if (sip_transport_mode() != CC_CONFIG_BRIXA) {
    mode = 2;
  } else if (BRIXA_Active_Standby_Table.active && BRIXA_Active_Standby_Table.active->server_index == BOCQ_BRIXA) {
    mode = 1;
  }
  platform_cc_mode_notify(mode);
  cc_media_updatePresentationCapTbl();
}

// Reports the active server with status 2, then the standby with 1. Either may be null and is then
// skipped, so with neither set nothing is reported.
void sip_platform_set_brixa_status() {
  char address[MAX_IPADDR_STR_LEN];
  if (sip_server_rec_t* active = BRIXA_Active_Standby_Table.active) {
    sstrncpy(address, active->address, sizeof(address));
    ui_set_brixa_conn_status(address, 2);
  }
  if (sip_server_rec_t* standby = BRIXA_Active_Standby_Table.standby) {
    sstrncpy(address, standby->address, sizeof(address));
    ui_set_brixa_conn_status(address, 1);
  }
}

void sip_platform_logout_reset_req() {
  buginf("SIP : %s : requesting log-out and reset\n", "sip_platform_logout_reset_req");
  platform_logout_reset_req();
}

void sip_platform_failover_ind(int server_index) {
  // After an interface change the failover is reported as a failure of all registrations, and the
  // server index is not used. The capability table is updated in both cases.
  if (plat_is_network_interface_changed()) {
    buginf("SIP : %s : network i/f changed, sending REG_ALL_FAIL instead\n", "sip_platform_failover_ind");
    ui_reg_all_failed();
  } else {
    // BOCQ_BRIXA is sent as 2, UNUSED_PARAM as 3 and any other index as 1.
    platform_reg_failover_ind(server_index == BOCQ_BRIXA ? 2 : server_index == UNUSED_PARAM ? 3 : 1);
  }
  cc_media_updatePresentationCapTbl();
}

// Uses the failover codes 1 and 2 but has no 3: any index other than BOCQ_BRIXA is sent as 1.
void sip_platform_fallback_ind(int server_index) {
  platform_reg_fallback_ind(server_index == BOCQ_BRIXA ? 2 : 1);
}

// Reduces the call machine's answer to exactly 1 or 0.
int sip_platform_is_phone_idle() { return gsm_is_idle() ? 1 : 0; }

int ccsipSocketSetInterface() { return 0; }
