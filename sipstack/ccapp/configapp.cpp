// The configuration application: KPML setting pushed by the server in a REFER.

#include "sipstack/ccapp/configapp.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/plat_functions.h"

namespace {

#define CONFIGAPP_DEBUG(...)                        \
  do {                                              \
    if (g_configappDebug) buginf(__VA_ARGS__);      \
  } while (0)

// Applies one pushed value, answers the request and ends its subscription within a single call, so
// nothing is remembered between requests.
void process_request(subs_app_msg_t* indication) {
  static const char fname[] = "configapp_process_request";
  sip_event_body_rec_t* data = indication->u.subs_ind.event_data;
  // Ownership of the body record moves to this function: it is released at the end on both
  // branches, and clearing the pointer keeps any later cleanup of the indication from reaching the
  // freed record.
  indication->u.subs_ind.event_data = nullptr;
  int32_t sub_id = static_cast<int32_t>(indication->sub_id);
  // The subscription manager accepts package 8 only with a decoded configuration body.
  if (data && data->type == EVT_BODY_CONFIGAPP) {
    int value = data->u.configapp.kpml_config;
    update_kpmlconfig(value);
    CONFIGAPP_DEBUG("TOVAK-%s: %s: Updated kpml config value to %d.\n", "CONFIG_APP", fname, value);
    sub_int_subscribe_ack(CC_SRC_MISC_APP, SUB_DEST_SIP, sub_id, 200, 0);
  } else {
    err_msg("MSC : %s : no configuration in the request\n", fname);
    sub_int_subscribe_ack(CC_SRC_MISC_APP, SUB_DEST_SIP, sub_id, 400, 0);
  }
  // Runs after the 200 as well as after the 400, so a rejected request does not leave its
  // subscription open either.
  sub_int_subscribe_term(sub_id, TRUE, 0, CC_SUBSCRIPTIONS_CONFIGAPP_EXT);
  configapp_free_event_data(data);
}

}  // namespace

void configapp_init() {
  CONFIGAPP_DEBUG("TOVAK-%s: %s: Subscribing to SUB/NOT manager.\n", "CONFIG_APP", "configapp_init");
  // The two command numbers given here are the ones configapp_process_msg switches on, so a change
  // to either must be made in both places.
  sub_int_subnot_register(CC_SRC_MISC_APP, SUB_DEST_SIP, CC_SUBSCRIPTIONS_CONFIGAPP_EXT, nullptr, SUB_DEST_MISC_APP,
                          CONFIGAPP_SUBSCRIBE_IND, nullptr, CONFIGAPP_TERMINATE_IND, 0, 0);
}

void configapp_shutdown() {}

void configapp_process_msg(uint32_t command, void* message) {
  switch (command) {
    case CONFIGAPP_SUBSCRIBE_IND:
      // A null message is dropped here because process_request reads the indication without
      // checking it.
      if (message) process_request(static_cast<subs_app_msg_t*>(message));
      break;
    // Nothing to undo: process_request has already released the body and keeps no state for the
    // subscription.
    case CONFIGAPP_TERMINATE_IND:
      break;
    default:
      CONFIGAPP_DEBUG("TOVAK-%s: %s: Received invalid event.\n", "CONFIG_APP", "configapp_process_msg");
      break;
  }
}

void configapp_free_event_data(sip_event_body_rec_t* list) { free_event_data(list); }
