// The device API: settings, device features, the local address report and the alarm hand-off.

#include "sipstack/ccapp/ccapi_device.h"

#include <cstring>
#include <string>

#include "sipstack/ccapp/cc_call_feature.h"
#include "sipstack/ccapp/cc_device_feature.h"
#include "sipstack/ccapp/ccapi_host.h"
#include "sipstack/ccapp/ccapp_alarm.h"
#include "sipstack/ccapp/ccapp_api.h"
#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/ccapp/ccapp_provider.h"
#include "sipstack/ccapp/ccapp_service.h"
#include "sipstack/ccapp/ccapp_session.h"
#include "sipstack/ccapp/ccapp_snapshot.h"
#include "sipstack/ccapp/ccapp_tables.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/sipstack/ccsip_alarm.h"
#include "sipstack/sipstack/ccsip_messaging.h"
#include "sipstack/sipstack/ccsip_transport_send.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

constexpr const char kModule[] = "SIP_CC_PROV";

std::mutex interface_names_lock;
char g_signaling_int_name[16] = "";
char g_media_int_name[16] = "";

bool no_address(const char* address) { return !address[0] || strcmp(address, "0.0.0.0") == 0; }

std::string configured_signaling_ip() {
  zpr_ip_addr_t address = {};
  config_get_value(CFGID_myIpAddr, &address, sizeof(address));
  char text[48] = "";
  ipaddr2dotted(text, &address);
  return text;
}

std::string configured_media_ip() {
  char text[48] = "";
  config_get_string(CFGID_mediaIpAddr, text, sizeof(text));
  return text;
}

}  // namespace

boolean ccapp_host_enabled_video() { return g_accessoryCfgInfo[1].load() != 0; }

cc_device_handle_t CCAPI_Device_getDeviceID() { return CC_DEVICE_ID; }

cc_deviceinfo_ref_t CCAPI_Device_getDeviceInfo(cc_device_handle_t) {
  static const char fname[] = "CCAPI_Device_getDeviceInfo";
  auto* copy = static_cast<ccapi_device_snapshot_t*>(zpr_calloc(1, sizeof(ccapi_device_snapshot_t)));
  if (!copy) return nullptr;
  char name[32] = "";
  config_get_string(CFGID_deviceName, name, sizeof(name));
  {
    std::lock_guard<std::mutex> guard(ccapp_tables_lock());
    *copy = g_deviceInfo;
    copy->not_prompt = g_deviceInfo.not_prompt ? strlib_copy(g_deviceInfo.not_prompt) : strlib_empty();
    copy->idle_prompt = g_deviceInfo.idle_prompt ? strlib_copy(g_deviceInfo.idle_prompt) : strlib_empty();
  }
  copy->ref_count = 1;
  sstrncpy(copy->name, name, sizeof(copy->name));
  if (!ccapp_snapshot_register(copy, CCAPP_LABEL_DEVICE)) {
    strlib_free(copy->not_prompt);
    strlib_free(copy->idle_prompt);
    zpr_free(copy);
    return nullptr;
  }
  if (g_CCSnapshotDebug) buginf("SNAPSHOT-CREATE: %s:  reference pointer=%p", fname, static_cast<void*>(copy));
  return copy;
}

void CCAPI_Device_retainDeviceInfo(cc_deviceinfo_ref_t ref) {
  ccapp_snapshot_retain(ref, "CCAPI_Device_retainDeviceInfo");
}
void CCAPI_Device_releaseDeviceInfo(cc_deviceinfo_ref_t ref) {
  ccapp_snapshot_release(ref, CCAPP_SNAP_DEVICE, "CCAPI_Device_releaseDeviceInfo");
}
void CCAPI_Device_retainYoxaInfo(cc_yoxainfo_ref_t ref) { ccapp_snapshot_retain(ref, "CCAPI_Device_retainYoxaInfo"); }
void CCAPI_Device_releaseYoxaInfo(cc_yoxainfo_ref_t ref) {
  ccapp_snapshot_release(ref, CCAPP_SNAP_YOXA, "CCAPI_Device_releaseYoxaInfo");
}

void CCAPI_Device_setRegistrationType(cc_device_handle_t, cc_register_types_t type) {
  if (g_CCAppDebug) buginf("CCAPI_Device_setRegistrationType: updated to %d\n", type);
  setRegistrationType(type);
}

void CCAPI_Device_setDefaultVideoCapability(cc_device_handle_t, cc_sdp_direction_t preference) {
  if (g_CCAppDebug) buginf("CCAPI_Device_setDefaultVideoCapability: updated to %d\n", preference);
  CC_DeviceFeature_setDefaultVideoCapability(preference);
}

void CCAPI_Device_setVideoAutoTxPreference(cc_device_handle_t, boolean automatic) {
  if (g_CCAppDebug) buginf("CCAPI_Device_setVideoAutoTxPreference: updated to %d\n", automatic ? 1 : 0);
  cc_media_setVideoAutoTxPref(automatic);
}

boolean CCAPI_Device_setPresentationPreference(cc_device_handle_t, boolean enable, int preference) {
  return CC_DeviceFeature_setPresentationPreference(enable, preference);
}

void CCAPI_Device_enableCamera(cc_device_handle_t, boolean enable) {
  CC_DeviceFeature_enableCamera(enable);
  g_accessoryCfgInfo[0] = 1;
}

void CCAPI_Device_enableVideo(cc_device_handle_t, boolean enable) {
  CC_DeviceFeature_enableVideo(enable);
  g_accessoryCfgInfo[1] = 1;
}

int CCAPI_Device_setDigestNamePasswd(cc_device_handle_t device, const char* name, const char* password,
                                     boolean apply) {
  // The password is never logged.
  if (g_CCAppDebug) buginf("TOVAK-%s: 0x%x, %s: Name =%s ", kModule, device, "CCAPI_Device_setDigestNamePasswd",
                           name ? name : "");
  for (int line = 0; line < MAX_CONFIG_LINES; ++line) {
    config_set_string(prot_cfg_block, CFGID_LINE_AuthName + line, name ? name : "");
    config_set_string(prot_cfg_block, CFGID_LINE_Passwd + line, password ? password : "");
  }
  if (apply) return platSetAuthCreds(name, password);
  return 0;
}

void CCAPI_Device_setUnregisterReason(cc_device_handle_t, int reason) {
  if (platGetUnregReason() == 0) {
    if (g_CCAppDebug) buginf("The phone hasn't registered yet, not setting the unregreason\n");
    return;
  }
  setUnregReason(reason, info_of_last_sip_msg_xchanged);
}

void CCAPI_Device_sendAlarm(cc_device_handle_t, const char* alarm_xml) {
  platPostAlarmXML(alarm_xml);
  sipSPISendAlarm(alarm_xml);
}

const char* CCAPI_Device_get_orvex_ip(cc_device_handle_t) { return get_orvex_ip(); }

void CCAPI_Device_IP_Update(cc_device_handle_t handle, const char* signaling_ip, const char* signaling_int_name,
                            int signaling_int_type, const char* media_ip, const char* media_int_name,
                            int media_int_type, int vpn) {
  static const char fname[] = "CCAPI_Device_IP_Update";
  const char* new_signaling = signaling_ip ? signaling_ip : "";
  const char* new_media = media_ip ? media_ip : "";
  signaling_interface_type = signaling_int_type;
  bool interface_changed = media_int_type != ccapp_media_interface_type();
  if (interface_changed && g_CCAppDebug) {
    buginf("TOVAK-%s: 0x%x, %s: Media interface changed from type %d to %d. \n", kModule, handle, fname,
           ccapp_media_interface_type(), media_int_type);
  }
  std::string current_signaling = configured_signaling_ip();
  std::string current_media = configured_media_ip();
  if (g_CCAppDebug) {
    notice_msg("TOVAK-%s: 0x%x, %s: new sig=%s media=%s current sig=%s media=%s interfaces %s %s vpn=%d\n", kModule,
               handle, fname, new_signaling, new_media, current_signaling.c_str(), current_media.c_str(),
               signaling_int_name ? signaling_int_name : "", media_int_name ? media_int_name : "", vpn);
  }
  if (no_address(new_signaling) && no_address(new_media)) {
    config_set_string(prot_cfg_block, CFGID_myIpAddr, "0.0.0.0");
    config_set_string(prot_cfg_block, CFGID_mediaIpAddr, "0.0.0.0");
    ccapp_set_pending_addresses("0.0.0.0", "0.0.0.0");
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: 0x%x, %s: Media and Signaling IP Not provided.Shutdown sip stack", kModule, handle, fname);
    }
    // An absent address is recorded as "0.0.0.0": the same report again changes nothing.
    if (current_signaling != "0.0.0.0") {
      if (ccappTaskPostRegMsg(EV_CC_IP_INVALID) != 0) {
        err_msg("CCAPI_Device_IP_Update: ccappTaskPostRegMsg failed to send EV_CC_IP_INVALID event");
      }
      return;
    }
  }
  {
    std::lock_guard<std::mutex> guard(interface_names_lock);
    if (vpn) {
      g_signaling_int_name[0] = '\0';
      g_media_int_name[0] = '\0';
    } else {
      sstrncpy(g_signaling_int_name, signaling_int_name ? signaling_int_name : "", sizeof(g_signaling_int_name));
      sstrncpy(g_media_int_name, media_int_name ? media_int_name : "", sizeof(g_media_int_name));
    }
  }
  std::string pending_signaling = ccapp_pending_signaling_ip();
  std::string pending_media = ccapp_pending_media_ip();
  bool signaling_changed =
      new_signaling[0] && (current_signaling != new_signaling || pending_signaling != new_signaling);
  if (signaling_changed) {
    ccapp_set_pending_addresses(new_signaling, nullptr);
  } else if (g_CCAppDebug) {
    buginf("TOVAK-%s: 0x%x, %s: No Signaling IP Changes Detected", kModule, handle, fname);
  }
  bool media_changed = new_media[0] && (current_media != new_media || pending_media != new_media);
  if (media_changed) {
    ccapp_set_pending_addresses(nullptr, new_media);
    config_set_string(prot_cfg_block, CFGID_mediaIpAddr, new_media);
    ccapp_set_media_interface_type(media_int_type);
    if (g_dock_undock_event.load() == 2) {
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: 0x%x, %s: MEDIA_INTERFACE_UPDATE receivedbut escalateDeescalate already in progress:%d",
               kModule, handle, fname, g_dock_undock_event.load());
      }
    } else if (interface_changed && media_int_type == CC_MEDIA_OVER_WIRED_INTF) {
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: 0x%x, %s:  MEDIA_INTERFACE_UPDATE Ignored. for dock case.", kModule, handle, fname);
      }
    } else {
      g_dock_undock_event = 1;
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: 0x%x, %s:  MEDIA_INTERFACE_UPDATE received.escalateDeescalate.", kModule, handle, fname);
      }
      escalateDeescalate();
    }
  } else {
    if (g_CCAppDebug) buginf("TOVAK-%s: 0x%x, %s: No Media IP Changes Detected", kModule, handle, fname);
    ccapp_set_media_interface_type(media_int_type);
    if (interface_changed) {
      if (g_CCAppDebug) {
        buginf("TOVAK-%s: 0x%x, %s:  Media Interface changed.escalateDeescalate.", kModule, handle, fname);
      }
      escalateDeescalate();
    }
  }
  if (!signaling_changed) return;
  if (g_CCAppDebug) buginf("TOVAK-%s: 0x%x, %s: Signaling IP change pending. Re-register", kModule, handle, fname);
  CCAPI_Device_setUnregisterReason(handle, CC_UNREG_REASON_IP_ADDRESS_CHANGED);
  config_set_string(prot_cfg_block, CFGID_myIpAddr, new_signaling);
  if (!media_changed) {
    if (ccappTaskPostRegMsg(EV_CC_IP_VALID) != 0) {
      err_msg("CCAPI_Device_IP_Update: ccappTaskPostRegMsg failed to send EV_CC_IP_VALID event");
    }
  } else {
    if (g_CCAppDebug) {
      buginf("TOVAK-%s: 0x%x, %s: Media and Signaling IP have both switched Clear any active calls when ccapp gets "
             "IP_MEDIA_SIG_VALID event",
             kModule, handle, fname);
    }
    if (ccappTaskPostRegMsg(EV_CC_IP_MEDIA_SIG_VALID) != 0) {
      err_msg("CCAPI_Device_IP_Update: ccappTaskPostRegMsg failed to send EV_CC_IP_MEDIA_SIG_VALID event");
    }
  }
}

cc_call_handle_t CCAPI_Device_CreateCall(cc_device_handle_t) { return CC_createCall(0); }
int CCAPI_Device_toggleDND(cc_device_handle_t) { return CC_DeviceFeature_toggleDND(); }
int CCAPI_Device_togglePrivacy(cc_device_handle_t) { return CC_DeviceFeature_setPrivacy(ccsnap_get_device_privacy()); }
int CCAPI_Device_toggleHuntgroupLoginState(cc_device_handle_t) { return CC_DeviceFeature_hlog(); }
int CCAPI_Device_invokeMobility(cc_device_handle_t) { return CC_DeviceFeature_mobility(ccappGetConnectedCall()); }
int CCAPI_Device_invokeWAMB(cc_device_handle_t) { return CC_CallFeature_wamb(0); }
int CCAPI_Device_invokeCallback(cc_device_handle_t) { return CC_CallFeature_callBack(0); }
int CCAPI_Device_sendGenericSoftkeyEvent(cc_device_handle_t, const char* event) {
  return CC_DeviceFeature_sendGenericSoftkeyEvent(event);
}
int CCAPI_Device_sendYoxaEvent(cc_device_handle_t, int line, int call_id, int application_id, int transaction_id,
                               const char* xml) {
  CC_Yoxa_event(line, call_id, application_id, transaction_id, xml);
  return 0;
}
