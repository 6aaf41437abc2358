#pragma once
// Names of the SIP stack's enumeration values, for the log lines of the softphone and desk-phone
// services.
//
// Each <enumeration>_getname function walks its table from the first pair and returns the name of
// the first pair whose value equals the argument ("UNKNOWN" when none does); where a table holds
// one value twice, the first name wins. Every table ends with the pair {0, NULL}; a pair with
// value 0 and a name is an ordinary entry. The returned text lives for the whole process.
//
// Functions that name the stack's media-interface and RTP enumerations take the value as int
// (the same representation as those enumerations), so this header does not need the stack's
// own headers; the enumeration is noted beside each. Thread-safe: the tables are constant.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// One value of a stack enumeration with its printable name.
typedef struct {
  int32_t value;
  const char* name;
} cc_enum_name_t;

extern const cc_enum_name_t ccapi_device_event_names[];
extern const cc_enum_name_t ccapi_call_event_names[];
extern const cc_enum_name_t ccapi_line_event_names[];
extern const cc_enum_name_t cc_digit_names[];
extern const cc_enum_name_t cc_orvex_mode_names[];
extern const cc_enum_name_t cc_line_feature_names[];
extern const cc_enum_name_t cc_feature_option_mask_names[];
extern const cc_enum_name_t cc_service_cause_names[];
extern const cc_enum_name_t cc_service_state_names[];
extern const cc_enum_name_t cc_brixa_status_names[];
extern const cc_enum_name_t cc_line_reg_state_names[];
extern const cc_enum_name_t cc_shutdown_reason_names[];
extern const cc_enum_name_t cc_kpml_config_names[];
extern const cc_enum_name_t cc_upgrade_names[];
extern const cc_enum_name_t cc_sdp_direction_names[];
extern const cc_enum_name_t cc_dnd_type_names[];
extern const cc_enum_name_t cc_blf_state_names[];
extern const cc_enum_name_t cc_blf_feature_mask_names[];
extern const cc_enum_name_t cc_call_state_names[];
extern const cc_enum_name_t cc_call_attr_names[];
extern const cc_enum_name_t cc_hold_reason_names[];
extern const cc_enum_name_t cc_call_type_names[];
extern const cc_enum_name_t cc_call_security_names[];
extern const cc_enum_name_t cc_call_policy_names[];
extern const cc_enum_name_t cc_call_privacy_names[];
extern const cc_enum_name_t cc_log_disposition_names[];
extern const cc_enum_name_t cc_call_priority_names[];
extern const cc_enum_name_t cc_call_selection_names[];
extern const cc_enum_name_t ccapi_call_capability_names[];
extern const cc_enum_name_t cc_srv_ctrl_req_names[];
extern const cc_enum_name_t cc_srv_ctrl_cmd_names[];
extern const cc_enum_name_t cc_message_type_names[];
extern const cc_enum_name_t cc_lamp_state_names[];
extern const cc_enum_name_t cc_cause_names[];
extern const cc_enum_name_t cc_subscriptions_ext_names[];
extern const cc_enum_name_t cc_apply_config_result_names[];
extern const cc_enum_name_t cc_media_interface_type_names[];
extern const cc_enum_name_t cc_mcapid_names[];
extern const cc_enum_name_t cc_register_types_names[];
extern const cc_enum_name_t vcm_media_payload_type_names[];
extern const cc_enum_name_t vcm_tones_names[];
extern const cc_enum_name_t vcm_session_names[];
extern const cc_enum_name_t vcm_mixing_mode_names[];
extern const cc_enum_name_t vcm_mixing_party_names[];
extern const cc_enum_name_t vcm_play_tone_direction_names[];
extern const cc_enum_name_t vcm_alert_info_names[];
extern const cc_enum_name_t rtp_ptype_names[];
extern const cc_enum_name_t cc_debug_category_names[];

const char* device_event_getname(int value);
const char* call_event_getname(int value);
const char* line_event_getname(int value);
const char* digit_getname(int value);
const char* orvex_mode_getname(int value);
const char* line_feature_getname(int value);
const char* feature_option_mask_getname(int value);
const char* service_cause_getname(int value);
const char* service_state_getname(int value);
const char* brixa_status_getname(int value);
const char* line_reg_state_getname(int value);
const char* shutdown_reason_getname(int value);
const char* kpml_config_getname(int value);
const char* upgrade_getname(int value);
const char* sdp_direction_getname(int value);
const char* dnd_type_getname(int value);
const char* blf_state_getname(int value);
const char* blf_feature_mask_getname(int value);
const char* call_state_getname(int value);
const char* call_attr_getname(int value);
const char* hold_reason_getname(int value);
const char* call_type_getname(int value);
const char* call_security_getname(int value);
const char* call_policy_getname(int value);
const char* call_privacy_getname(int value);
const char* log_disposition_getname(int value);
const char* call_priority_getname(int value);
const char* call_selection_getname(int value);
const char* call_capability_getname(int value);
const char* srv_ctrl_req_getname(int value);
const char* srv_ctrl_cmd_getname(int value);
const char* message_type_getname(int value);
const char* lamp_state_getname(int value);
const char* cause_getname(int value);
const char* subscriptions_ext_getname(int value);
const char* apply_config_result_getname(int value);
const char* media_interface_type_getname(int value);  /* cc_media_interface_type_t */
const char* mcapid_getname(int value);  /* vcm_media_cap_name_t */
const char* register_types_getname(int value);
const char* vcm_media_payload_type_getname(int value);  /* vcm_media_payload_type_t */
const char* vcm_tones_getname(int value);  /* vcm_tones_t */
const char* vcm_session_getname(int value);  /* vcm_session_t */
const char* vcm_mixing_mode_getname(int value);  /* vcm_mixing_mode_t */
const char* vcm_mixing_party_getname(int value);  /* vcm_mixing_party_t */
const char* vcm_play_tone_direction_getname(int value);  /* vcm_play_tone_direction_t */
const char* vcm_alert_info_getname(int value);  /* vcm_alert_info_t */
const char* rtp_ptype_getname(int value);  /* rtp_ptype */
const char* debug_category_getname(int value);

#ifdef __cplusplus
}  // extern "C"
#endif
