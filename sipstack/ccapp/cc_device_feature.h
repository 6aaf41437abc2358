#pragma once
// The device features the application task carries out (CCAPP_INVOKEPROVIDER_FEATURE, and
// the two call features of the device API), the internal service steps the registration
// machine runs, and the services-interface forwarding. Runs on the caller's thread.

#include <cstdint>

#include "sipstack/ccapp/ccapi_types.h"

int cc_invokeDeviceFeature(uint32_t feature_id, cc_call_handle_t handle, uint32_t value, int32_t parameter,
                           const char* data);
void CC_DeviceFeature_setDefaultVideoCapability(int preference);
/// 1 once handed to the queue (also when the post failed); 0 when enabling is asked for and
/// the server does not support BFCP.
boolean CC_DeviceFeature_setPresentationPreference(boolean enable, int preference);
/// A state above 2 is not posted and is returned as the result.
int CC_DeviceFeature_setPrivacy(int state);
int CC_DeviceFeature_hlog();
int CC_DeviceFeature_enableCamera(boolean enable);
int CC_DeviceFeature_enableVideo(boolean enable);
int CC_DeviceFeature_supportsVideo(boolean supported);
int CC_DeviceFeature_supportsSecurityVideo(boolean supported);
int CC_DeviceFeature_mobility(cc_call_handle_t handle);
int CC_DeviceFeature_sendGenericSoftkeyEvent(const char* event);
int CC_DeviceFeature_toggleDND();

// Internal service steps.
int CC_Service_create();
int CC_Service_init();
int CC_Service_destroy();
int CC_Service_start();
int CC_Service_restart();
int CC_Service_shutdown();
int CC_Service_unregisterAllLines(int arg1, int arg2);
int CC_Service_registerAllLines(int arg1, int arg2);
void CC_Service_sendSIPAlarm(const char* alarm_xml);
/// The debug areas to their defaults.
void dbg_init();

// Services-interface forwarding to the remote-call-control application.
void CC_Yoxa_event(int line, int call_id, int application_id, int transaction_id, const char* xml);
void CC_Yoxa_response(int line, int call_id, int application_id, int transaction_id, int display_priority,
                      int application_instance, int routing_id, int conference_id, const char* xml);
