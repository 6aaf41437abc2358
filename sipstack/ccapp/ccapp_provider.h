#pragma once
// The application task's provider state (gCCApp) and its command dispatcher: every message
// of "CCAPPQ" reaches ccp_handler, which hands it to the module that owns it (sessions,
// device tables, registration, failover, features), and the service commands and
// session-management requests are carried out here.
//
// Threading: gCCApp is written on "CCAPP Task"; its words are atomic because the API (13.108,
// 13.109) and the media capability table read the provider state and server mode from other
// threads.

#include <atomic>
#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/ccapp/ccapp_api.h"

/// Provider states.
typedef enum {
  CCAPP_STATE_NOT_STARTED = 0,
  CCAPP_STATE_FAILOVER = 1,
  CCAPP_STATE_REGISTERING = 2,
  CCAPP_STATE_LEAVING_SERVICE = 4,
  CCAPP_STATE_INSERVICE = 5,
  CCAPP_STATE_OUT_OF_SERVICE = 6,
} ccapp_provider_state_e;

/// Kinds of a pending failover or fallback.
typedef enum {
  FOFB_FAILOVER = 0,
  FOFB_FALLBACK = 1,
  FOFB_NO_ORVEX_BOCQ_AVAILABLE = 2,
  FOFB_NONE = 3,
} ccapp_fofb_kind_e;

typedef struct {
  std::atomic<int32_t> state;
  std::atomic<int32_t> fofbKind;
  std::atomic<bool> inPreservation;
  std::atomic<int32_t> mode;   // cc_orvex_mode_t
  std::atomic<int32_t> cause;  // out-of-service cause for ccpro_handleOOS
  std::atomic<int32_t> regCause;
} ccapp_provider_info_t;

extern ccapp_provider_info_t gCCApp;

void CCAppInit();
void ccp_handler(void* payload, int command);
void CCApp_processCmds(int command, int arg1, int arg2);
int ccapp_get_state();
int getServerMode();
/// 5 -> CC_STATE_INS, 0 -> CC_STATE_IDLE, else CC_STATE_OOS.
int mapProviderState(int state);
const char* fofb_kind_to_str(int kind);
const char* ccpro_mgmt_cmd_to_str(int cmd);
/// Carries out a session-management request (CCAPP_SESSION_MGMT) on the task.
void ccapp_handle_session_mgmt(session_mgmt_t* request);
/// Sends an INFO on the session's call (command 14): only while it is connected and no call
/// is being preserved.
void ccapp_send_info(ccapp_send_info_msg_t* msg);
/// The proposed feature-policy and dial-plan versions of an apply-configuration request
/// (the configuration layer reads them through ccapp_proposed_fcp_version and
/// ccapp_proposed_dialplan_version); empty texts clear them.
void ccapp_set_proposed_versions(const char* fcp_version, const char* dialplan_version);
/// The configuration text stored by the configuration API is emptied when the task ends.
void destroy_ccapp_thread();
/// Ends the task loop after the current message.
void CCApp_shutdown();
