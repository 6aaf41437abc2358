#pragma once
// The one phone device the stack emulates: its settings and device-level features, the
// report of new local addresses, and the busy-lamp and services-interface forwarding.
// The device handle is always 0 and is not read. Runs on the program's threads; features
// are posted to the application task.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

cc_device_handle_t CCAPI_Device_getDeviceID();
/// A new device snapshot (count 1), or null when memory runs out.
cc_deviceinfo_ref_t CCAPI_Device_getDeviceInfo(cc_device_handle_t handle = CC_DEVICE_ID);
void CCAPI_Device_retainDeviceInfo(cc_deviceinfo_ref_t ref);
void CCAPI_Device_releaseDeviceInfo(cc_deviceinfo_ref_t ref);
void CCAPI_Device_retainYoxaInfo(cc_yoxainfo_ref_t ref);
void CCAPI_Device_releaseYoxaInfo(cc_yoxainfo_ref_t ref);

void CCAPI_Device_setRegistrationType(cc_device_handle_t handle, cc_register_types_t type);
void CCAPI_Device_setDefaultVideoCapability(cc_device_handle_t handle, cc_sdp_direction_t preference);
void CCAPI_Device_setVideoAutoTxPreference(cc_device_handle_t handle, boolean automatic);
/// False when presentation is asked for and the server does not support BFCP.
boolean CCAPI_Device_setPresentationPreference(cc_device_handle_t handle, boolean enable, int preference);
void CCAPI_Device_enableCamera(cc_device_handle_t handle, boolean enable);
void CCAPI_Device_enableVideo(cc_device_handle_t handle, boolean enable);
/// Stores the digest credentials of all 36 lines (the password is never logged); with apply
/// set also hands them to the platform's credential hook and returns its result.
int CCAPI_Device_setDigestNamePasswd(cc_device_handle_t handle, const char* name, const char* password,
                                     boolean apply);
/// Records an unregistration reason (only once the phone has registered).
void CCAPI_Device_setUnregisterReason(cc_device_handle_t handle, int reason);
/// Hands an alarm document to the platform hook and to the SIP side for the server.
void CCAPI_Device_sendAlarm(cc_device_handle_t handle, const char* alarm_xml);
/// The configured address of the call-control server in use.
const char* CCAPI_Device_get_orvex_ip(cc_device_handle_t handle);
/// The program's local signalling and media addresses (empty or "0.0.0.0": none).
void CCAPI_Device_IP_Update(cc_device_handle_t handle, const char* signaling_ip, const char* signaling_int_name,
                            int signaling_int_type, const char* media_ip, const char* media_int_name,
                            int media_int_type, int vpn);

/// A new call handle on the first line with room, or 0 (not in service, no line).
cc_call_handle_t CCAPI_Device_CreateCall(cc_device_handle_t handle = CC_DEVICE_ID);
int CCAPI_Device_toggleDND(cc_device_handle_t handle);
int CCAPI_Device_togglePrivacy(cc_device_handle_t handle);
int CCAPI_Device_toggleHuntgroupLoginState(cc_device_handle_t handle);
int CCAPI_Device_invokeMobility(cc_device_handle_t handle);
int CCAPI_Device_invokeWAMB(cc_device_handle_t handle);
int CCAPI_Device_invokeCallback(cc_device_handle_t handle);
int CCAPI_Device_sendGenericSoftkeyEvent(cc_device_handle_t handle, const char* event);
int CCAPI_Device_sendYoxaEvent(cc_device_handle_t handle, int line, int call_id, int application_id,
                               int transaction_id, const char* xml);

// Busy-lamp-field subscriptions (each pair one function under two names).
int CCAPI_BLF_init();
int CCAPI_BLF_subscribe(int request_id, int duration, const char* watcher, const char* presentity,
                        int application_id, int feature_mask);
int CCAPI_BLF_unsubscribe(int request_id);
int CCAPI_BLF_unsubscribe_All();
