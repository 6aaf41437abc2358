#pragma once
// The configuration API's steps that the stack itself runs (the registration machine re-applies
// the stored configuration) and the single-value setters of the numbered store.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// Parses the document in set mode; with reinit 1 rebuilds the device and line tables
/// (on "CCAPP Task"); raises CONFIG_CHANGED. 1 after a successful parse, 0 otherwise.
int parse_config_properties(int device_handle, const char* configuration, int from_memory, int reinit);
/// Posts the feature-policy notice (DEVICE_FEATURE_FCP_CHANGED).
void notify_ccappTask_fcp_changed();
void CC_Config_setIntValue(int id, int value);
void CC_Config_setByteValue(int id, int value);
void CC_Config_setBooleanValue(int id, int value);
void CC_Config_setStringValue(int id, const char* text);
void CC_Config_setArrayValue(int id, const uint8_t* bytes, int length);
/// Posts CCAPP_UPDATELINES with the number of available lines; 0.
int CC_Config_SetAvailableLines(int lines);
