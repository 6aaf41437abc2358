#pragma once
// Getters over a device snapshot (CCAPI_Device_getDeviceInfo), the feature buttons and the
// call servers of the device, and the services-interface (Yoxa) snapshots of device events.
//
// A getter given a null, unknown or released snapshot returns its default and logs
// "SNAPSHOT-failed". Texts point into the snapshot: valid while the caller holds it.
// Feature and call-server references are entries of the stack's tables that stay valid for
// the life of the service; their getters read the current values.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

cc_device_handle_t CCAPI_DeviceInfo_getDeviceHandle(cc_deviceinfo_ref_t ref);
const char* CCAPI_DeviceInfo_getDeviceName(cc_deviceinfo_ref_t ref);
cc_service_state_t CCAPI_DeviceInfo_getServiceState(cc_deviceinfo_ref_t ref);
cc_cause_t CCAPI_DeviceInfo_getServiceCause(cc_deviceinfo_ref_t ref);
cc_orvex_mode_t CCAPI_DeviceInfo_getORVEXMode(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getPrivacyState(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getDNDState(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getDNDType(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getHlogState(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getMWILampState(cc_deviceinfo_ref_t ref);
const char* CCAPI_DeviceInfo_getNotifyPrompt(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getNotifyPromptId(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getNotifyPromptPriority(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getNotifyPromptProgress(cc_deviceinfo_ref_t ref);
int CCAPI_DeviceInfo_getNotifyPromptDisplayTimeout(cc_deviceinfo_ref_t ref);
const char* CCAPI_DeviceInfo_getIdlePrompt(cc_deviceinfo_ref_t ref);
/// The 64-bit registration time the server last gave (live record).
int64_t CCAPI_DeviceInfo_getRegTime(cc_deviceinfo_ref_t ref);
boolean CCAPI_DeviceInfo_isVideoCapEnabled(cc_deviceinfo_ref_t ref);
boolean CCAPI_DeviceInfo_isCameraEnabled(cc_deviceinfo_ref_t ref);
/// The device's signalling address as dotted text.
const char* CCAPI_DeviceInfo_getSignalingIPAddress(cc_deviceinfo_ref_t ref);
boolean CCAPI_DeviceInfo_isReceivedCallLoggingEnabled(cc_deviceinfo_ref_t ref);
boolean CCAPI_DeviceInfo_isPlacedCallLoggingEnabled(cc_deviceinfo_ref_t ref);
boolean CCAPI_DeviceInfo_isMissedCallLoggingEnabled(cc_deviceinfo_ref_t ref);
/// True when no call is up (every session on hook, or none).
boolean CCAPI_DeviceInfo_isPhoneIdle(cc_deviceinfo_ref_t ref);

// Lists: the count holds the room of the array on entry and the entries written on return.
void CCAPI_DeviceInfo_getCalls(cc_deviceinfo_ref_t ref, cc_call_handle_t handles[], uint16_t* count);
void CCAPI_DeviceInfo_getCallsByState(cc_deviceinfo_ref_t ref, cc_call_state_t state, cc_call_handle_t handles[],
                                      uint16_t* count);
/// The buttons (line handles) that carry a line, buttons 1-36 in order.
void CCAPI_DeviceInfo_getLines(cc_deviceinfo_ref_t ref, cc_lineid_t lines[], uint16_t* count);
void CCAPI_DeviceInfo_getFeatures(cc_deviceinfo_ref_t ref, cc_featureinfo_ref_t features[], uint16_t* count);
void CCAPI_DeviceInfo_getCallServers(cc_deviceinfo_ref_t ref, cc_callserver_ref_t servers[], uint16_t* count);

const char* CCAPI_DeviceInfo_getCallServerName(cc_callserver_ref_t server);
cc_orvex_mode_t CCAPI_DeviceInfo_getCallServerMode(cc_callserver_ref_t server);
cc_brixa_status_t CCAPI_DeviceInfo_getCallServerStatus(cc_callserver_ref_t server);

int CCAPI_featureInfo_getFeatureID(cc_featureinfo_ref_t feature);
int CCAPI_featureInfo_getButton(cc_featureinfo_ref_t feature);
const char* CCAPI_featureInfo_getSpeedDialNumber(cc_featureinfo_ref_t feature);
int CCAPI_featureInfo_getSpeedDialIndex(cc_featureinfo_ref_t feature);
const char* CCAPI_featureInfo_getContact(cc_featureinfo_ref_t feature);
const char* CCAPI_featureInfo_getRetrievalPrefix(cc_featureinfo_ref_t feature);
int CCAPI_featureInfo_getFeatureOptionMask(cc_featureinfo_ref_t feature);
int CCAPI_featureInfo_getBLFState(cc_featureinfo_ref_t feature);
/// The label configured for the feature's button.
const char* CCAPI_featureInfo_getDisplayName(cc_featureinfo_ref_t feature);

// Services-interface snapshots (device events YOXA_REQUEST and YOXA_EXEC_URI).
cc_call_handle_t CCAPI_YoxaInfo_getYOXAcallHandle(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAappID(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAtransID(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAdisplayPriority(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAappInstance(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAroutID(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAconfID(cc_yoxainfo_ref_t ref);
const char* CCAPI_YoxaInfo_getYOXAfeatureData(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAfeatureDataLen(cc_yoxainfo_ref_t ref);
const char* CCAPI_YoxaInfo_getYOXAxmlData(cc_yoxainfo_ref_t ref);
int CCAPI_YoxaInfo_getYOXAxmlDataLen(cc_yoxainfo_ref_t ref);
const char* CCAPI_YoxaInfo_getYOXAuri(cc_yoxainfo_ref_t ref);
