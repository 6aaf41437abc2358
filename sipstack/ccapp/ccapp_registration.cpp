// The device registration machine.

#include "sipstack/ccapp/ccapp_registration.h"

#include <cstring>
#include <string>

#include "sipstack/ccapp/cc_config.h"
#include "sipstack/ccapp/ccapi_device.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_failover.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/sipstack/ccsip_register.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/sub_handler.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

std::atomic<int32_t> mgmtState{MGMT_STATE_IDLE};
// True while started (set by EV_CC_START, cleared by EV_CC_STOP).
std::atomic<bool> isServiceStopped{false};
std::atomic<bool> isStartRequestPending{false};

const char* const kStateNames[] = {"MGMT_STATE_CREATED",
                                   "MGMT_STATE_IDLE",
                                   "MGMT_STATE_REGISTERING",
                                   "MGMT_STATE_REGISTERED",
                                   "MGMT_STATE_OOS",
                                   "MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK",
                                   "MGMT_STATE_WAITING_FOR_CONFIG_FILE",
                                   "MGMT_STATE_OOS_AWAIT_UN_REG_ACK",
                                   "MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK",
                                   "MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK"};
static_assert(ZPR_ARRAY_SIZE(kStateNames) == MGMT_STATE_COUNT, "one name per state");

const char* const kEventNames[] = {"EV_CC_CREATE",
                                   "EV_CC_START",
                                   "EV_CC_CONFIG_RECEIVED",
                                   "EV_CC_DO_SOFT_RESET",
                                   "EV_CC_INSERVICE",
                                   "EV_CC_OOS_FAILOVER",
                                   "EV_CC_OOS_FALLBACK",
                                   "EV_CC_OOS_REG_ALL_FAILED",
                                   "EV_CC_OOS_SHUTDOWN_ACK",
                                   "EV_CC_RE_REGISTER",
                                   "EV_CC_STOP",
                                   "EV_CC_DESTROY",
                                   "EV_CC_IP_VALID",
                                   "EV_CC_IP_MEDIA_SIG_VALID",
                                   "EV_CC_IP_INVALID"};
static_assert(ZPR_ARRAY_SIZE(kEventNames) == EV_CC_IP_INVALID + 1, "one name per event");

int current_event = -1;

void setState(int state) {
  static const char fname[] = "setState";
  int from = mgmtState.exchange(state);
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: new registration state = %s\n", kModule, fname, mgmt_state_to_str(state));
    buginf("TOVAK-%s: %s: from %s to %s on %s\n", kModule, fname, mgmt_state_to_str(from), mgmt_state_to_str(state),
           mgmt_event_to_str(current_event));
  }
}

void status(int cause) { ccapp_report_reg_status(cause); }

void config_fetch() { configFetchReq(CC_DEVICE_ID); }

void ignored(int event, int state) {
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: IGNORED  Event  %s in State %s \n", kModule, "registration_processEvent",
           mgmt_event_to_str(event), mgmt_state_to_str(state));
  }
}

bool pending_signaling_address_usable() {
  std::string address = ccapp_pending_signaling_ip();
  return !address.empty() && address != "0.0.0.0";
}

// Leaving service: the provider state 5 becomes 4 and the busy-lamp subscriptions stop.
void processInsToOos() {
  ccpro_handleInsToOos();
  sub_hndlr_stop();
}

void processInserviceEvent() {
  int mode = CC_MODE_INVALID;
  ccsnap_get_device_state(nullptr, nullptr, &mode);
  if (mode == CC_MODE_BRIXA && !sub_hndlr_isAvailable()) sub_hndlr_start();
}

void on_create(int state) {
  if (state != MGMT_STATE_IDLE) return ignored(EV_CC_CREATE, state);
  ccapp_clear_stored_config();
  CC_Service_create();
  CC_Service_init();
  status(CC_CAUSE_NOT_STARTED);
  setState(MGMT_STATE_CREATED);
}

void on_start(int state) {
  isServiceStopped = true;
  switch (state) {
    case MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK:
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: delaying start until SHUTDOWN_ACK is received.", kModule, "registration_processEvent");
      }
      isStartRequestPending = true;
      break;
    case MGMT_STATE_WAITING_FOR_CONFIG_FILE: config_fetch(); break;
    case MGMT_STATE_CREATED:
      status(CC_CAUSE_WAITING_FOR_CONFIG_FILE);
      config_fetch();
      break;
    default: ignored(EV_CC_START, state); break;
  }
}

void on_config_received(int state) {
  if (state != MGMT_STATE_CREATED && state != MGMT_STATE_WAITING_FOR_CONFIG_FILE) {
    return ignored(EV_CC_CONFIG_RECEIVED, state);
  }
  // Without a usable signalling address the machine waits for the next IP_VALID.
  if (!pending_signaling_address_usable()) return;
  status(CC_CAUSE_REGISTERING);
  action(state == MGMT_STATE_CREATED ? CMD_INSERVICE : CMD_RESTART);
  setState(MGMT_STATE_REGISTERING);
}

void on_soft_reset_or_all_failed(int event, int state, int cause) {
  if (state == MGMT_STATE_REGISTERED) processInsToOos();
  if (state != MGMT_STATE_REGISTERED && state != MGMT_STATE_REGISTERING && state != MGMT_STATE_OOS) {
    return ignored(event, state);
  }
  status(cause);
  action(CMD_SHUTDOWN);
  setState(MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK);
}

void on_inservice(int state) {
  if (state != MGMT_STATE_REGISTERING && state != MGMT_STATE_REGISTERED && state != MGMT_STATE_OOS) {
    return ignored(EV_CC_INSERVICE, state);
  }
  status(CC_CAUSE_NONE);
  processInserviceEvent();
  setState(MGMT_STATE_REGISTERED);
}

void on_failover_or_fallback(int event, int state, int cause) {
  if (state == MGMT_STATE_REGISTERED) processInsToOos();
  if (state != MGMT_STATE_REGISTERED && state != MGMT_STATE_REGISTERING) return ignored(event, state);
  status(cause);
  setState(MGMT_STATE_OOS);
}

void on_shutdown_ack(int state) {
  switch (state) {
    case MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK:
      status(CC_CAUSE_WAITING_FOR_CONFIG_FILE);
      config_fetch();
      setState(MGMT_STATE_WAITING_FOR_CONFIG_FILE);
      break;
    case MGMT_STATE_OOS_AWAIT_UN_REG_ACK: {
      ccapp_stored_config_t config = ccapp_stored_config();
      parse_config_properties(config.device_handle, config.text.c_str(), config.from_memory, 1);
      status(CC_CAUSE_REGISTERING);
      action(CMD_RESTART);
      setState(MGMT_STATE_REGISTERING);
      break;
    }
    case MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK:
      if (isStartRequestPending.exchange(false)) {
        status(CC_CAUSE_WAITING_FOR_CONFIG_FILE);
        config_fetch();
      } else {
        status(CC_CAUSE_NOT_STARTED);
      }
      setState(MGMT_STATE_WAITING_FOR_CONFIG_FILE);
      break;
    case MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK:
      status(CC_CAUSE_NOT_STARTED);
      action(CMD_UNLOAD);
      setState(MGMT_STATE_IDLE);
      break;
    default: ignored(EV_CC_OOS_SHUTDOWN_ACK, state); break;
  }
}

void on_reregister(int state) {
  if (state != MGMT_STATE_REGISTERED) return ignored(EV_CC_RE_REGISTER, state);
  processInsToOos();
  status(CC_CAUSE_SHUTDOWN);
  action(CMD_UNREGISTER_ALL_LINES);
  setState(MGMT_STATE_OOS_AWAIT_UN_REG_ACK);
}

void on_stop(int state) {
  isStartRequestPending = false;
  isServiceStopped = false;
  ccappClearAllCalls();
  switch (state) {
    case MGMT_STATE_REGISTERED: processInsToOos(); [[fallthrough]];
    case MGMT_STATE_REGISTERING:
    case MGMT_STATE_OOS:
      status(CC_CAUSE_SHUTDOWN);
      action(CMD_UNREGISTER_ALL_LINES);
      setState(MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK);
      break;
    case MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK:
    case MGMT_STATE_OOS_AWAIT_UN_REG_ACK:
      status(CC_CAUSE_NOT_STARTED);
      setState(MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK);
      break;
    default: ignored(EV_CC_STOP, state); break;
  }
}

void on_destroy(int state) {
  ccappClearAllCalls();
  switch (state) {
    case MGMT_STATE_CREATED:
    case MGMT_STATE_WAITING_FOR_CONFIG_FILE:
      status(CC_CAUSE_NOT_STARTED);
      action(CMD_UNLOAD);
      setState(MGMT_STATE_IDLE);
      break;
    case MGMT_STATE_REGISTERED: processInsToOos(); [[fallthrough]];
    case MGMT_STATE_REGISTERING:
    case MGMT_STATE_OOS:
      status(CC_CAUSE_NOT_STARTED);
      action(CMD_UNREGISTER_ALL_LINES);
      setState(MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK);
      break;
    case MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK:
    case MGMT_STATE_OOS_AWAIT_UN_REG_ACK:
    case MGMT_STATE_STOP_AWAIT_SHUTDOWN_ACK:
      status(CC_CAUSE_NOT_STARTED);
      setState(MGMT_STATE_DESTROY_AWAIT_SHUTDOWN_ACK);
      break;
    default: ignored(EV_CC_DESTROY, state); break;
  }
}

void on_ip_valid(int state) {
  static const char fname[] = "registration_processEvent";
  if (!isServiceStopped.load()) {
    if (g_CCAppDebug) buginf("TOVAK-%s: %s: Ignoring IP_VALID as service was not Started", kModule, fname);
    return ignored(EV_CC_IP_VALID, state);
  }
  switch (state) {
    case MGMT_STATE_CREATED:
    case MGMT_STATE_WAITING_FOR_CONFIG_FILE:
      status(CC_CAUSE_WAITING_FOR_CONFIG_FILE);
      config_fetch();
      break;
    case MGMT_STATE_REGISTERING:
    case MGMT_STATE_OOS:
    case MGMT_STATE_REGISTERED:
      if (is_action_to_be_deferred(CCAPP_ACTION_REREGISTER)) return;
      if (state == MGMT_STATE_REGISTERED) processInsToOos();
      status(CC_CAUSE_SHUTDOWN);
      action(CMD_SHUTDOWN);
      setState(MGMT_STATE_OOS_AWAIT_UN_REG_ACK);
      break;
    default: ignored(EV_CC_IP_VALID, state); break;
  }
}

void on_ip_invalid(int state) {
  switch (state) {
    case MGMT_STATE_REGISTERED: processInsToOos(); [[fallthrough]];
    case MGMT_STATE_REGISTERING:
    case MGMT_STATE_OOS:
      ccappClearAllCalls();
      action(CMD_UNREGISTER_ALL_LINES);
      setState(MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK);
      break;
    case MGMT_STATE_OOS_AWAIT_UN_REG_ACK: setState(MGMT_STATE_OOS_AWAIT_SHUTDOWN_ACK); break;
    default: ignored(EV_CC_IP_INVALID, state); break;
  }
}

}  // namespace

const char* mgmt_state_to_str(int state) {
  return state >= 0 && state < MGMT_STATE_COUNT ? kStateNames[state] : "MGMT_STATE_INVALID";
}

const char* mgmt_event_to_str(int event) {
  return event >= 0 && event <= EV_CC_IP_INVALID ? kEventNames[event] : "EV_INVALID";
}

boolean is_phone_registered() { return mgmtState.load() == MGMT_STATE_REGISTERED; }
boolean is_phone_registering() { return mgmtState.load() == MGMT_STATE_REGISTERING; }
int ccapp_registration_state() { return mgmtState.load(); }

void ccapp_registration_reset() {
  mgmtState = MGMT_STATE_IDLE;
  isServiceStopped = false;
  isStartRequestPending = false;
}

void ccapp_registration_restore(int state, boolean started, boolean start_pending) {
  mgmtState = state;
  isServiceStopped = started;
  isStartRequestPending = start_pending;
}

void registration_processEvent(int event) {
  static const char fname[] = "registration_processEvent";
  int state = mgmtState.load();
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: Event %s, current State %s \n", kModule, fname, mgmt_event_to_str(event),
           mgmt_state_to_str(state));
  }
  current_event = event;
  switch (event) {
    case EV_CC_CREATE: on_create(state); break;
    case EV_CC_START: on_start(state); break;
    case EV_CC_CONFIG_RECEIVED: on_config_received(state); break;
    case EV_CC_DO_SOFT_RESET: on_soft_reset_or_all_failed(event, state, CC_CAUSE_SHUTDOWN); break;
    case EV_CC_INSERVICE: on_inservice(state); break;
    case EV_CC_OOS_FAILOVER: on_failover_or_fallback(event, state, CC_CAUSE_FAILOVER); break;
    case EV_CC_OOS_FALLBACK: on_failover_or_fallback(event, state, CC_CAUSE_FALLBACK); break;
    case EV_CC_OOS_REG_ALL_FAILED: on_soft_reset_or_all_failed(event, state, CC_CAUSE_REG_ALL_FAILED); break;
    case EV_CC_OOS_SHUTDOWN_ACK: on_shutdown_ack(state); break;
    case EV_CC_RE_REGISTER: on_reregister(state); break;
    case EV_CC_STOP: on_stop(state); break;
    case EV_CC_DESTROY: on_destroy(state); break;
    case EV_CC_IP_MEDIA_SIG_VALID:
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: %s: received IP_MEDIA_SIG_VALID - clear calls and proceed with processing IP_VALID", kModule,
               fname);
      }
      ccappClearAllCalls();
      on_ip_valid(state);
      break;
    case EV_CC_IP_VALID: on_ip_valid(state); break;
    case EV_CC_IP_INVALID: on_ip_invalid(state); break;
    default: break;
  }
}

void action(int cmd) {
  static const char fname[] = "action";
  std::string signaling = ccapp_pending_signaling_ip();
  std::string media = ccapp_pending_media_ip();
  if (g_CCAppDebug) {
    char configured_signaling[48] = "";
    char configured_media[48] = "";
    zpr_ip_addr_t address = {};
    config_get_value(CFGID_myIpAddr, &address, sizeof(address));
    ipaddr2dotted(configured_signaling, &address);
    config_get_string(CFGID_mediaIpAddr, configured_media, sizeof(configured_media));
    buginf("TOVAK-%s: %s: cmd: %s cfg: signaling_ip=%s media_ip=%s pending: signaling_ip=%s media_ip=%s \n", kModule,
           fname, ccpro_mgmt_cmd_to_str(cmd), configured_signaling, configured_media, signaling.c_str(),
           media.c_str());
  }
  if (cmd == CMD_INSERVICE || cmd == CMD_RESTART) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Setting New Signaling IP %s, New Media IP %s \n", kModule, fname, signaling.c_str(),
             media.c_str());
    }
    config_set_string(prot_cfg_block, CFGID_myIpAddr, signaling.c_str());
    config_set_string(prot_cfg_block, CFGID_mediaIpAddr, media.c_str());
  } else if (cmd == CMD_UNLOAD) {
    CCAPI_Device_setUnregisterReason(CC_DEVICE_ID, CC_UNREG_REASON_APPLICATION_REQUESTED_DESTROY);
  }
  ccapp_service_cmd_msg_t msg = {1, cmd, cmd == CMD_SHUTDOWN ? 7 : 0, 0};
  if (ccappTaskPostMsg(CCAPP_SERVICE_CMD, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: ccappTaskPostMsg failed\n", kModule, fname);
  }
}

void ccapp_report_reg_status(int cause) {
  static const char fname[] = "setRegStatus";
  gCCApp.regCause = cause;
  int state = mapProviderState(gCCApp.state.load());
  zpr_ip_addr_t address = {};
  config_get_value(CFGID_myIpAddr, &address, sizeof(address));
  bool usable = util_check_if_ip_valid(&address);
  int device_state = 0;
  int device_cause = 0;
  int device_mode = 0;
  ccsnap_get_device_state(&device_state, &device_cause, &device_mode);
  int mode = gCCApp.mode.load();
  bool unchanged = device_state == state &&
                   (device_cause == cause || (!usable && device_cause == CC_CAUSE_NO_NETWORK)) && device_mode == mode;
  int stored_cause = cause;
  if (usable) {
    if (cause == CC_CAUSE_REG_ALL_FAILED || cause == CC_CAUSE_SHUTDOWN) {
      int reason = ccsip_last_reg_fail_reason();
      if (reason == 1 || reason == 3) {
        stored_cause = CC_CAUSE_POSSIBLE_PROBLEM_WITH_DEVICE_CONFIG_ON_ZPX;
      } else if (reason == 2) {
        stored_cause = CC_CAUSE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX;
      }
    }
  } else {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: State [%s] Overriding cause from [%s] to CC_CAUSE_NO_NETWORK.\n", kModule, fname,
             service_state_to_str(state), service_cause_to_str(cause));
    }
    stored_cause = CC_CAUSE_NO_NETWORK;
  }
  ccsnap_set_device_state(state, stored_cause, mode);
  if (unchanged) return;
  if (g_CCAppDebug) {
    buginf("TOVAK-%s: %s: Sending Device State Event: state: [%s], cause: [%s], orvex_mode: [%s]\n", kModule, fname,
           service_state_to_str(state), service_cause_to_str(stored_cause), orvex_mode_to_str(mode));
  }
  ccsnap_gen_deviceEvent(CCAPI_DEVICE_EV_STATE, CC_DEVICE_ID);
}

void setRegStatus(int cause) {
  if (ccapp_on_task()) {
    ccapp_report_reg_status(cause);
    return;
  }
  // The report reads and writes the task's device record: it is made there.
  session_mgmt_t request = {};
  request.func_id = SESSION_MGMT_SET_REG_STATUS;
  request.data.reg_status.cause = cause;
  if (ccappTaskPostMsg(CCAPP_SESSION_MGMT, &request, sizeof(request), CCAPP_CCPROVIDER) != 0) {
    err_msg("TOVAK-%s: %s: failed to post the registration status %d\n", kModule, "setRegStatus", cause);
  }
}

int ccappTaskPostRegMsg(int event) {
  int32_t value = event;
  if (ccappTaskPostMsg(CCAPP_REG_EVENT, &value, sizeof(value), CCAPP_CCPROVIDER) != 0) {
    err_msg("ccappTaskPostRegMsg: ccappTaskSendMsg failed for event=%d\n", event);
    return -1;
  }
  return 0;
}
