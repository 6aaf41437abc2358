#pragma once
// What the embedding program implements for the stack's application interface: the five
// listener callbacks, the configuration callbacks and the platform facts and hooks the
// application task, the registration machine and the alarms use. The stack carries weak
// defaults (ccapi_host_defaults.cpp) so that it links and runs alone; the program's own
// definitions take their place.
//
// The listener callbacks run on "CCAPP Task", one at a time; the snapshot they get is valid
// for the callback (retain it to keep it). Their results are not used.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

void CCAPI_CallListener_onCallEvent(ccapi_call_event_e event, cc_call_handle_t handle, cc_callinfo_ref_t info);
void CCAPI_LineListener_onLineEvent(ccapi_line_event_e event, cc_lineid_t line, cc_lineinfo_ref_t info);
void CCAPI_DeviceListener_onDeviceEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                        cc_deviceinfo_ref_t info);
void CCAPI_DeviceListener_onFeatureEvent(ccapi_device_event_e event, cc_device_handle_t device,
                                         cc_featureinfo_ref_t feature);
void CCAPI_DeviceListener_onYoxaEvent(ccapi_device_event_e event, cc_device_handle_t device, cc_yoxainfo_ref_t info);

/// Asks for the device configuration; the answer comes later as CCAPI_Config_response.
void configFetchReq(int device_handle);
/// The server asks the device to apply a new configuration.
void configApplyConfigNotify(const char* config_version, const char* dialplan_version, const char* fcp_version,
                             const char* server_result, const char* load_id, const char* inactive_load_id,
                             const char* load_server, const char* log_server, boolean ppid);
/// A configuration document could not be parsed.
void configParserError();

/// 1: every feature allowed.
int platGetFeatureAllowed(int feature);
/// Stores the unregistration reason (platGetUnregReason reads it back).
void platSetUnregReason(int reason);
void platSetKPMLConfig(int kpml);
/// The registration time the server gave (seconds since 1970).
void platSetOrvexRegTime(int64_t seconds);
void platLogStatusMessage(const char* text);
/// The copied services-interface version text.
void platGetYOXAVersion(char* buffer, int size);
/// The stored out-of-service alarm document, or null.
const char* platGetAlarmXML();
void platSetAlarmXML(const char* alarm_xml);
void platPostAlarmXML(const char* alarm_xml);
/// Refuses to store raw credentials; the result carries no meaning.
int platSetAuthCreds(const char* name, const char* password);

// Network facts for the out-of-service alarm.
uint32_t platGetSubnetMask();
uint32_t platGetDefaultgw();
int platGetDHCPv4status();
const char* platGetNeiIpv4Addr();
const char* platGetNeiDeviceId();
const char* platGetNeiPortName();
int platGetTftpConfigFileStatus();
uint32_t platGetVvlan();
/// The configured local address as text.
const char* platGetIPAddr();
