// Device features, and the busy-lamp and services-interface forwarding.

#include "sipstack/ccapp/cc_device_feature.h"

#include <cstring>

#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_events.h"
#include "sipstack/ccapp/ccapp_features.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/sipstack/ccsip_register.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

enum {
  kProviderPrivacy = 5,
  kProviderHlog = 6,
  kProviderVideoCapability = 16,
  kProviderCamera = 17,
  kProviderNativeVideo = 20,
  kProviderSecureVideo = 21,
  kProviderPresentation = 25,
  kProviderDefaultVideo = 26,
};

}  // namespace

int cc_invokeDeviceFeature(uint32_t feature_id, cc_call_handle_t handle, uint32_t value, int32_t parameter,
                           const char* data) {
  static const char fname[] = "cc_invokeDeviceFeature";
  ccapp_invoke_feature_msg_t msg = {};
  msg.session_id = handle + CCAPP_SESSION_ID_BASE;
  msg.featureid = feature_id;
  msg.video_pref = value;
  msg.parameter = parameter;
  msg.data = data ? strlib_malloc(data, -1, __FILE__, __LINE__) : nullptr;
  bool call_feature = feature_id == CC_FEATURE_MOBILITY || feature_id == CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT;
  unsigned command = call_feature ? CCAPP_INVOKE_FEATURE : CCAPP_INVOKEPROVIDER_FEATURE;
  if (ccappTaskPostMsg(command, &msg, sizeof(msg), CCAPP_CCPROVIDER) != 0) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: cc_invokeDeviceFeature failed\n", kModule,
             call_feature ? group_cc_feature_t_conversion(static_cast<int>(feature_id)) : fname);
    }
    if (msg.data) strlib_free(msg.data);
    return 1;
  }
  return 0;
}

void CC_DeviceFeature_setDefaultVideoCapability(int preference) {
  if (preference < 0 || preference > CC_SDP_DIRECTION_NO_PREFERENCE) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Invalid video_pref %d.\n", kModule, "CC_DeviceFeature_setDefaultVideoCapability",
             preference);
    }
    return;
  }
  cc_invokeDeviceFeature(kProviderDefaultVideo, 0, static_cast<uint32_t>(preference), 0, nullptr);
}

boolean CC_DeviceFeature_setPresentationPreference(boolean enable, int preference) {
  if (enable && !ccsip_does_zpx_support_bfcp()) {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: %s: Received request to enable presentation, yet Zpx doesnt support.  Returning FALSE\n",
             kModule, "CC_DeviceFeature_setPresentationPreference");
    }
    return FALSE;
  }
  cc_invokeDeviceFeature(kProviderPresentation, 0, static_cast<uint8_t>(enable), preference, nullptr);
  return TRUE;
}

int CC_DeviceFeature_setPrivacy(int state) {
  if (state > 2) return state;
  return cc_invokeDeviceFeature(kProviderPrivacy, 0, static_cast<uint32_t>(state), 0, nullptr);
}

int CC_DeviceFeature_hlog() { return cc_invokeDeviceFeature(kProviderHlog, 0, 0, 0, nullptr); }

int CC_DeviceFeature_enableCamera(boolean enable) {
  return cc_invokeDeviceFeature(kProviderCamera, 0, static_cast<uint8_t>(enable), 0, nullptr);
}

int CC_DeviceFeature_enableVideo(boolean enable) {
  return cc_invokeDeviceFeature(kProviderVideoCapability, 0, static_cast<uint8_t>(enable), 0, nullptr);
}

int CC_DeviceFeature_supportsVideo(boolean supported) {
  return cc_invokeDeviceFeature(kProviderNativeVideo, 0, static_cast<uint8_t>(supported), 0, nullptr);
}

int CC_DeviceFeature_supportsSecurityVideo(boolean supported) {
  return cc_invokeDeviceFeature(kProviderSecureVideo, 0, static_cast<uint8_t>(supported), 0, nullptr);
}

int CC_DeviceFeature_mobility(cc_call_handle_t handle) {
  return cc_invokeDeviceFeature(CC_FEATURE_MOBILITY, handle, CC_SDP_DIRECTION_NO_PREFERENCE, 0, nullptr);
}

int CC_DeviceFeature_sendGenericSoftkeyEvent(const char* event) {
  return cc_invokeDeviceFeature(CC_FEATURE_SEND_GENERIC_SOFTKEY_EVENT, 0, CC_SDP_DIRECTION_NO_PREFERENCE, 0,
                                event ? event : "");
}

int CC_DeviceFeature_toggleDND() { return dnd_toggle_state(); }

void CC_Yoxa_event(int line, int call_id, int application_id, int transaction_id, const char* xml) {
  if (PELKDebug) {
    buginf("TOVAK-%s: %d/%d, %s: app_id=%d, trans_id=%d)\n", "PLAT_API", line, call_id, "CC_Yoxa_event",
           application_id, transaction_id);
    buginf("TOVAK-%s: %s: xml length %zu\n", "PLAT_API", "CC_Yoxa_event", xml ? strlen(xml) : 0);
  }
  rcc_yoxa_event(call_id, line, application_id, transaction_id, xml);
}

void CC_Yoxa_response(int line, int call_id, int application_id, int transaction_id, int display_priority,
                      int application_instance, int routing_id, int conference_id, const char* xml) {
  if (PELKDebug) {
    buginf("TOVAK-%s: %d/%d, %s: app_id=%d, trans_id=%d, priority=%d, instance=%d, routing=%d, conf=%d\n", "PLAT_API",
           line, call_id, "CC_Yoxa_response", application_id, transaction_id, display_priority, application_instance,
           routing_id, conference_id);
  }
  rcc_yoxa_device_to_user_resp(call_id, line, application_id, transaction_id, display_priority, application_instance,
                               routing_id, conference_id, xml);
}

// ---- busy-lamp fields ----

int CC_BLF_init() { return pres_sub_handler_initialized(), 0; }
int CCAPI_BLF_init() { return CC_BLF_init(); }

int CC_BLF_unsubscribe(int request_id) { return pres_terminate_req(request_id); }
int CCAPI_BLF_unsubscribe(int request_id) { return CC_BLF_unsubscribe(request_id); }

int CC_BLF_unsubscribe_All() { return pres_terminate_req_all(); }
int CCAPI_BLF_unsubscribe_All() { return CC_BLF_unsubscribe_All(); }
