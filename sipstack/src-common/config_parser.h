#pragma once
// The stack's reader of the device-configuration document.
//
// Set mode (apply_config 0) builds a complete new value block from the document and then
// replaces the live block with it in one step; compare mode (apply_config 1) writes no key
// and reports in apply_config_result whether a key of the restart list changed (1) or the
// document can be applied dynamically (0). Element names are matched at any depth, except
// inside the line list, the branch-server block, the server group, the multi-level sections
// and the phone-services block, which have their own rules. Runs on the thread that delivers
// the configuration; its globals are used by the parser only.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

extern uint8_t apply_config;
extern int32_t apply_config_result;
extern int32_t security_mode;
extern char g_cfg_version_stamp[81];
extern char defaultDomain[256];
extern char dialTemplateFile[256];
extern char fcpTemplateFile[256];

/// 0 success, -1 failure; source is the document text (in_memory) or a file path.
int config_parser_main(const char* source, boolean in_memory);
/// True when the document holds the minimum needed to register (line 1 name, proxy, port).
boolean is_config_valid(const char* source, boolean in_memory);
/// Re-applies the dial plan.
void config_parser_set_dialplan();
boolean is_cfgid_in_restart_list(int id);

void compare_or_set_boolean_value(int id, void* block, int32_t value, const char* name);
void compare_or_set_byte_value(int id, void* block, int32_t value, const char* name);
void compare_or_set_int_value(int id, void* block, int32_t value, const char* name);
void compare_or_set_string_value(int id, void* block, const char* text, const char* name);

void updateVendorConfig(int id, const char* name, const char* value);
void updateCommonConfig(int id, const char* name, const char* value);
void updateEnterpriseConfig(int id, const char* name, const char* value);
