#pragma once
// The listener events: each raiser takes a fresh snapshot, calls the host's callback
// synchronously on "CCAPP Task" and releases the snapshot afterwards. The printable names of
// the event sets, capabilities, call states, service states, causes and server modes are
// here too.

#include "sipstack/ccapp/ccapi_types.h"
#include "sipstack/common/strlib.h"

void ccsnap_gen_callEvent(int event, cc_call_handle_t handle);
void ccsnap_gen_lineEvent(int event, cc_lineid_t button);
void ccsnap_gen_deviceEvent(int event, cc_device_handle_t handle);
void ccsnap_gen_featureEvent(int device_event);
void ccsnap_gen_yoxaEvent(int event, cc_call_handle_t handle, int app_id, int trans_id, int display_priority,
                          int app_instance, int route_id, int conf_id, string_t feature_data, int feature_data_len,
                          string_t xml_data, int xml_data_len, string_t uri);
/// In server mode CC_MODE_BOCQ only the features 1, 2, 9, 21, 130 and 140 are shown.
boolean allowedFeature(int feature_id);

const char* ccapi_call_event_conversion(int event);
const char* ccapi_line_event_conversion(int event);
const char* ccapi_device_event_conversion(int event);
const char* ccapi_call_capability_conversion(int capability);
const char* cc_call_state_conversion(int state);
const char* service_state_to_str(int state);
const char* service_cause_to_str(int cause);
const char* orvex_mode_to_str(int mode);
