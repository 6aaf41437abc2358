/*
 * Checks the tables that turn the call stack's numeric codes into names, and the lookup function
 * that belongs to each. One shared list holds, for each table, its lookup function and the pairs
 * it should contain, and three tests walk that list: one compares the tables entry by entry, one
 * looks up each listed value, and one probes numbers that are not listed. A last test spells out
 * single results for repeated values, gaps and the closing entry. A change to a table therefore
 * needs the same change in the list, in the same position.
 */
#include "callcontrol/src/callcontrol/enums/ccapi_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Ties one lookup function to its table and to the content expected of both. Keeping them in one
// row lets the same loops serve all the tables, whatever enum their values come from, because both
// the lookup and the pairs work on plain int.
struct NameTableCase {
  // Used only as the trace label, so that a failure inside a loop tells which table it belongs to.
  const char* function;
  const char* (*getname)(int);
  // The table carries no length. Its end is marked by an entry with a null name, so code that
  // walks it must test the name before using the entry.
  const cc_enum_name_t* table;
  // The order matters twice: the tables are compared position by position, and where a value
  // occurs more than once the first pair decides which name the lookup must return.
  std::vector<std::pair<int, const char*>> pairs;  // in table order
};

// Returns the one list that all the loops below share. It is handed out by const reference, so no
// test can change what another one sees and the many strings and pairs are not copied for each
// loop.
const std::vector<NameTableCase>& cases() {
  // Built on the first call and kept until the program ends, so references into it stay valid. The
  // values are written as numbers instead of enum constants: if an enum is renumbered, its table
  // changes but this list does not, and the comparison fails. Pairs follow the order of the table,
  // which is not always ascending: the digit names start at 49 for KEY_1 and reach 48 for KEY_0
  // only after KEY_9, and the names for the apply-config results start with 2. Sorting a row would
  // break the comparison.
  static const std::vector<NameTableCase> all = {
      {"device_event_getname", device_event_getname, ccapi_device_event_names, {{0, "CCAPI_DEVICE_EV_CONFIG_CHANGED"}, {1, "CCAPI_DEVICE_EV_STATE"}, {2, "CCAPI_DEVICE_EV_HLOG"}, {3, "CCAPI_DEVICE_EV_PRIVACY"}, {4, "CCAPI_DEVICE_EV_IDLE_SET"}, {5, "CCAPI_DEVICE_EV_MWI_LAMP"}, {6, "CCAPI_DEVICE_EV_NOTIFYPROMPT"}, {7, "CCAPI_DEVICE_EV_BOCQ_IDLE_PROMPT"}, {8, "CCAPI_DEVICE_EV_DND"}, {9, "CCAPI_DEVICE_EV_SERVER_STATUS"}, {10, "CCAPI_DEVICE_EV_YOXA_REQUEST"}, {11, "CCAPI_DEVICE_EV_YOXA_EXEC_URI"}, {12, "CCAPI_DEVICE_EV_BLF"}, {13, "CCAPI_DEVICE_EV_CAMERA_ADMIN_CONFIG_CHANGED"}, {14, "CCAPI_DEVICE_EV_VIDEO_CAP_ADMIN_CONFIG_CHANGED"}, {15, "CCAPI_DEVICE_EV_FCP_CAPSET_CHANGED"}}},
      {"call_event_getname", call_event_getname, ccapi_call_event_names, {{0, "CCAPI_CALL_EV_CREATED"}, {1, "CCAPI_CALL_EV_STATE"}, {2, "CCAPI_CALL_EV_CALLINFO"}, {3, "CCAPI_CALL_EV_ATTR"}, {4, "CCAPI_CALL_EV_SECURITY"}, {5, "CCAPI_CALL_EV_LOG_DISP"}, {6, "CCAPI_CALL_EV_PLACED_CALLINFO"}, {7, "CCAPI_CALL_EV_STATUS"}, {8, "CCAPI_CALL_EV_SELECT"}, {9, "CCAPI_CALL_EV_LAST_DIGIT_DELETED"}, {10, "CCAPI_CALL_EV_PRIVACY"}, {11, "CCAPI_CALL_EV_GCID"}, {12, "CCAPI_CALL_EV_XFR_OR_CNF_CANCELLED"}, {13, "CCAPI_CALL_EV_PRESERVATION"}, {14, "CCAPI_CALL_EV_CAPABILITY"}, {15, "CCAPI_CALL_EV_VIDEO_AVAIL"}, {16, "CCAPI_CALL_EV_VIDEO_OFFERED"}, {17, "CCAPI_CALL_EV_RECEIVED_INFO"}, {18, "CCAPI_CALL_EV_RINGER_STATE"}, {19, "CCAPI_CALL_EV_RECORD_STATE"}, {20, "CCAPI_CALL_EV_CONF_PARTICIPANT_INFO"}, {21, "CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_BEGIN"}, {22, "CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_SUCCESSFUL"}, {23, "CCAPI_CALL_EV_MEDIA_INTERFACE_UPDATE_FAIL"}, {24, "CCAPI_CALL_EV_INTERDIGIT_TIMEOUT"}, {25, "CCAPI_CALL_EV_MLPP_AUTH_CHALLENGE"}, {26, "CCAPI_CALL_EV_FAC_CMC_REQ"}}},
      {"line_event_getname", line_event_getname, ccapi_line_event_names, {{0, "CCAPI_LINE_EV_CONFIG_CHANGED"}, {1, "CCAPI_LINE_EV_REG_STATE"}, {2, "CCAPI_LINE_EV_CAPSET_CHANGED"}, {3, "CCAPI_LINE_EV_CFWDALL"}, {4, "CCAPI_LINE_EV_RECORD"}, {5, "CCAPI_LINE_EV_MWI"}}},
      {"digit_getname", digit_getname, cc_digit_names, {{49, "KEY_1"}, {50, "KEY_2"}, {51, "KEY_3"}, {52, "KEY_4"}, {53, "KEY_5"}, {54, "KEY_6"}, {55, "KEY_7"}, {56, "KEY_8"}, {57, "KEY_9"}, {48, "KEY_0"}, {42, "KEY_STAR"}, {35, "KEY_POUND"}, {65, "KEY_A"}, {66, "KEY_B"}, {67, "KEY_C"}, {68, "KEY_D"}}},
      {"orvex_mode_getname", orvex_mode_getname, cc_orvex_mode_names, {{-1, "CC_MODE_INVALID"}, {0, "CC_MODE_BRIXA"}, {1, "CC_MODE_BOCQ"}, {2, "CC_MODE_NONBRIXA"}}},
      {"line_feature_getname", line_feature_getname, cc_line_feature_names, {{0, "CC_LINE_FEATURE_NONE"}, {1, "CC_LINE_FEATURE_REDIAL"}, {2, "CC_LINE_FEATURE_SPEEDDIAL"}, {9, "CC_LINE_FEATURE_DN"}, {19, "CC_LINE_FEATURE_PRIVACY"}, {20, "CC_LINE_FEATURE_SERVICE"}, {21, "CC_LINE_FEATURE_SPEEDDIALBLF"}, {22, "CC_LINE_FEATURE_DIRECTEDCALLPARKBLF"}, {23, "CC_LINE_FEATURE_ICOMM"}, {27, "CC_LINE_FEATURE_MALICIOUSCALLID"}, {123, "CC_LINE_FEATURE_MEETMECONF"}, {126, "CC_LINE_FEATURE_CALLPARK"}, {127, "CC_LINE_FEATURE_CALLPICKUP"}, {128, "CC_LINE_FEATURE_GROUPCALLPICKUP"}, {129, "CC_LINE_FEATURE_MOBILITY"}, {130, "CC_LINE_FEATURE_DND"}, {133, "CC_LINE_FEATURE_QUALREPORTTOOL"}, {134, "CC_LINE_FEATURE_CALLBACK"}, {135, "CC_LINE_FEATURE_OTHERPICKUP"}, {139, "CC_LINE_FEATURE_HUNTGROUPLOGOUT"}, {140, "CC_LINE_FEATURE_ALLCALLS"}, {141, "CC_LINE_FEATURE_ANSWEROLDEST"}, {192, "CC_LINE_FEATURE_SERVICES"}, {255, "CC_LINE_FEATURE_BLF"}}},
      {"feature_option_mask_getname", feature_option_mask_getname, cc_feature_option_mask_names, {{0, "CC_FEATUREOPTIONMASK_NONE"}, {1, "CC_FEATUREOPTIONMASK_BLF_PICKUP"}}},
      {"service_cause_getname", service_cause_getname, cc_service_cause_names, {{0, "CC_CAUSE_NONE"}, {1, "CC_CAUSE_REGISTERING"}, {2, "CC_CAUSE_WAITING_FOR_CONFIG_FILE"}, {3, "CC_CAUSE_NOT_STARTED"}, {4, "CC_CAUSE_NO_NETWORK"}, {5, "CC_CAUSE_FAILOVER"}, {6, "CC_CAUSE_FALLBACK"}, {7, "CC_CAUSE_REG_ALL_FAILED"}, {8, "CC_CAUSE_SHUTDOWN"}, {9, "CC_CAUSE_LOGOUT_RESET"}, {10, "CC_CAUSE_CANNOT_ESTABLISH_CONNECTION_WITH_ZPX"}, {11, "CC_CAUSE_POSSIBLE_PROBLEM_WITH_DEVICE_CONFIG_ON_ZPX"}, {12, "CC_CAUSE_REG_REJECT_REG_ELSEWHERE"}, {13, "CC_CAUSE_REG_TERMINATED_OVERRIDDEN"}}},
      {"service_state_getname", service_state_getname, cc_service_state_names, {{0, "CC_STATE_IDLE"}, {1, "CC_STATE_INS"}, {2, "CC_STATE_OOS"}, {3, "CC_STATE_PRO_BASE"}}},
      {"brixa_status_getname", brixa_status_getname, cc_brixa_status_names, {{0, "CC_BRIXA_STATUS_NONE"}, {1, "CC_BRIXA_STATUS_STANDBY"}, {2, "CC_BRIXA_STATUS_ACTIVE"}}},
      {"line_reg_state_getname", line_reg_state_getname, cc_line_reg_state_names, {{0, "CC_UNREGISTERED"}, {1, "CC_REGISTERED"}}},
      {"shutdown_reason_getname", shutdown_reason_getname, cc_shutdown_reason_names, {{0, "CC_SHUTDOWN_NORMAL"}, {1, "CC_SHUTDOWN_UNSPECIFIED"}, {2, "CC_SHUTDOWN_VERMISMATCH"}}},
      {"kpml_config_getname", kpml_config_getname, cc_kpml_config_names, {{0, "CC_KPML_NONE"}, {1, "CC_KPML_SIGNAL_ONLY"}, {2, "CC_KPML_DTMF_ONLY"}, {3, "CC_KPML_BOTH"}}},
      {"upgrade_getname", upgrade_getname, cc_upgrade_names, {{0, "CC_UPGRADE_NONE"}, {1, "CC_UPGRADE_NOW"}, {2, "CC_UPGRADE_LATER"}}},
      {"sdp_direction_getname", sdp_direction_getname, cc_sdp_direction_names, {{0, "CC_SDP_DIRECTION_INACTIVE"}, {1, "CC_SDP_DIRECTION_SENDONLY"}, {2, "CC_SDP_DIRECTION_RECVONLY"}, {3, "CC_SDP_DIRECTION_SENDRECV"}, {4, "CC_SDP_DIRECTION_NO_PREFERENCE"}}},
      {"dnd_type_getname", dnd_type_getname, cc_dnd_type_names, {{0, "CC_DND_RINGER_OFF"}, {1, "CC_DND_CALL_REJECTED"}}},
      {"blf_state_getname", blf_state_getname, cc_blf_state_names, {{0, "CC_SIP_BLF_UNKNOWN"}, {1, "CC_SIP_BLF_IDLE"}, {2, "CC_SIP_BLF_INUSE"}, {3, "CC_SIP_BLF_EXPIRED"}, {4, "CC_SIP_BLF_REJECTED"}, {5, "CC_SIP_BLF_DND"}, {6, "CC_SIP_BLF_ALERTING"}}},
      {"blf_feature_mask_getname", blf_feature_mask_getname, cc_blf_feature_mask_names, {{0, "CC_BLF_FEATURE_MASK_NONE"}, {1, "CC_BLF_FEATURE_MASK_PICKUP"}}},
      {"call_state_getname", call_state_getname, cc_call_state_names, {{0, "OFFHOOK"}, {1, "ONHOOK"}, {2, "RINGOUT"}, {3, "RINGIN"}, {4, "PROCEED"}, {5, "CONNECTED"}, {6, "HOLD"}, {7, "REMHOLD"}, {8, "RESUME"}, {9, "BUSY"}, {10, "REORDER"}, {11, "CONFERENCE"}, {12, "DIALING"}, {13, "REMINUSE"}, {14, "HOLDREVERT"}, {15, "WHISPER"}, {16, "PARKED"}, {17, "PARKREVERT"}, {18, "PARKRETRIEVED"}, {19, "PRESERVATION"}, {21, "WAITINGFORDIGITS"}, {22, "SPOOF_RINGOUT"}, {24, "MAX_CALL_STATES"}}},
      {"call_attr_getname", call_attr_getname, cc_call_attr_names, {{-1, "CC_ATTR_NOT_DEFINED"}, {0, "CC_ATTR_NORMAL"}, {1, "CC_ATTR_XFR_CONSULT"}, {2, "CC_ATTR_CONF_CONSULT"}, {3, "CC_ATTR_BARGING"}, {4, "CC_ATTR_ICOM"}, {5, "CC_ATTR_RIUHELD_LOCKED"}, {6, "CC_ATTR_LOCAL_CONF_CONSULT"}, {7, "CC_ATTR_LOCAL_XFER_CONSULT"}, {8, "CC_ATTR_MEETME_CONF"}, {9, "CC_ATTR_GRP_CALL_PICKUP"}, {10, "CC_ATTR_CFWD_ALL"}, {11, "CC_ATTR_ABBRDIAL"}, {12, "CC_ATTR_MAX"}}},
      {"hold_reason_getname", hold_reason_getname, cc_hold_reason_names, {{0, "CC_HOLD_REASON_NONE"}, {1, "CC_HOLD_REASON_XFER"}, {2, "CC_HOLD_REASON_CONF"}, {3, "CC_HOLD_REASON_SWAP"}, {4, "CC_HOLD_REASON_RCC"}, {5, "CC_HOLD_REASON_TALKBACK"}, {6, "CC_HOLD_REASON_INTERNAL"}, {7, "CC_HOLD_REASON_ASSISTED_DPARK"}}},
      {"call_type_getname", call_type_getname, cc_call_type_names, {{0, "CC_CALL_TYPE_NONE"}, {1, "CC_CALL_TYPE_INCOMING"}, {2, "CC_CALL_TYPE_OUTGOING"}, {3, "CC_CALL_TYPE_FORWARDED"}}},
      {"call_security_getname", call_security_getname, cc_call_security_names, {{0, "CC_SECURITY_NONE"}, {1, "CC_SECURITY_UNKNOWN"}, {2, "CC_SECURITY_AUTHENTICATED"}, {3, "CC_SECURITY_NOT_AUTHENTICATED"}, {4, "CC_SECURITY_ENCRYPTED"}}},
      {"call_policy_getname", call_policy_getname, cc_call_policy_names, {{0, "CC_POLICY_NONE"}, {1, "CC_POLICY_UNKNOWN"}, {2, "CC_POLICY_CHAPERONE"}}},
      {"call_privacy_getname", call_privacy_getname, cc_call_privacy_names, {{0, "CC_UI_PRIVACY_NONE"}, {1, "CC_UI_PRIVACY_PARTIAL"}, {2, "CC_UI_PRIVACY_FULL"}}},
      {"log_disposition_getname", log_disposition_getname, cc_log_disposition_names, {{0, "CC_LOGD_MISSED"}, {1, "CC_LOGD_RCVD"}, {2, "CC_LOGD_SENT"}, {3, "CC_LOGD_UNKNWN"}, {4, "CC_LOGD_DELETE"}}},
      {"call_priority_getname", call_priority_getname, cc_call_priority_names, {{0, "CC_PRIORITY_NORMAL"}, {1, "CC_PRIORITY_URGENT"}}},
      {"call_selection_getname", call_selection_getname, cc_call_selection_names, {{0, "CC_CALL_SELECT_NONE"}, {1, "CC_CALL_SELECT_LOCKED"}, {2, "CC_CALL_SELECT_UNLOCKED"}, {3, "CC_CALL_SELECT_REMOTE_LOCKED"}}},
      {"call_capability_getname", call_capability_getname, ccapi_call_capability_names, {{0, "CCAPI_CALL_CAP_NEWCALL"}, {1, "CCAPI_CALL_CAP_ANSWER"}, {2, "CCAPI_CALL_CAP_IDIVERT"}, {3, "CCAPI_CALL_CAP_ENDCALL"}, {4, "CCAPI_CALL_CAP_HOLD"}, {5, "CCAPI_CALL_CAP_RESUME"}, {6, "CCAPI_CALL_CAP_CALLFWD"}, {7, "CCAPI_CALL_CAP_DIAL"}, {8, "CCAPI_CALL_CAP_BACKSPACE"}, {9, "CCAPI_CALL_CAP_SENDDIGIT"}, {10, "CCAPI_CALL_CAP_TRANSFER"}, {11, "CCAPI_CALL_CAP_CONFERENCE"}, {12, "CCAPI_CALL_CAP_SWAP"}, {13, "CCAPI_CALL_CAP_MOBILITY"}, {14, "CCAPI_CALL_CAP_PICKUP"}, {17, "CCAPI_CALL_CAP_PARK"}, {18, "CCAPI_CALL_CAP_BARGE"}, {19, "CCAPI_CALL_CAP_REDIAL"}, {20, "CCAPI_CALL_CAP_ABBRDIAL"}, {21, "CCAPI_CALL_CAP_CALLBACK"}, {22, "CCAPI_CALL_CAP_WAMB"}, {23, "CCAPI_CALL_CAP_MCID"}, {24, "CCAPI_CALL_CAP_JOIN"}, {25, "CCAPI_CALL_CAP_RECORD"}, {26, "CCAPI_CALL_CAP_CNFLIST"}, {28, "CCAPI_CALL_CAP_MAX"}}},
      {"srv_ctrl_req_getname", srv_ctrl_req_getname, cc_srv_ctrl_req_names, {{1, "CC_DEVICE_RESET"}, {2, "CC_DEVICE_RESTART"}, {5, "CC_DEVICE_ICMP_UNREACHABLE"}}},
      {"srv_ctrl_cmd_getname", srv_ctrl_cmd_getname, cc_srv_ctrl_cmd_names, {{1, "CC_ACTION_RESET"}, {2, "CC_ACTION_RESTART"}}},
      {"message_type_getname", message_type_getname, cc_message_type_names, {{1, "CC_VOICE_MESSAGE"}, {2, "CC_TEXT_MESSAGE"}}},
      {"lamp_state_getname", lamp_state_getname, cc_lamp_state_names, {{0, "CC_LAMP_NONE"}, {1, "CC_LAMP_ON"}, {2, "CC_LAMP_BLINK"}, {3, "CC_LAMP_FRESH"}}},
      {"cause_getname", cause_getname, cc_cause_names, {{-1, "CC_CAUSE_MIN"}, {-1, "CC_CAUSE_BASE"}, {0, "CC_CAUSE_OK"}, {1, "CC_CAUSE_ERROR"}, {2, "CC_CAUSE_UNASSIGNED_NUM"}, {3, "CC_CAUSE_NO_RESOURCE"}, {4, "CC_CAUSE_NO_ROUTE"}, {5, "CC_CAUSE_NORMAL"}, {6, "CC_CAUSE_BUSY"}, {7, "CC_CAUSE_NO_USER_RESP"}, {8, "CC_CAUSE_NO_USER_ANS"}, {9, "CC_CAUSE_REJECT"}, {10, "CC_CAUSE_INVALID_NUMBER"}, {11, "CC_CAUSE_FACILITY_REJECTED"}, {12, "CC_CAUSE_CALL_ID_IN_USE"}, {13, "CC_CAUSE_XFER_LOCAL"}, {14, "CC_CAUSE_XFER_REMOTE"}, {15, "CC_CAUSE_XFER_BY_REMOTE"}, {16, "CC_CAUSE_XFER_CNF"}, {17, "CC_CAUSE_CONGESTION"}, {18, "CC_CAUSE_DND"}, {19, "CC_CAUSE_ANONYMOUS"}, {20, "CC_CAUSE_REDIRECT"}, {21, "CC_CAUSE_PAYLOAD_MISMATCH"}, {22, "CC_CAUSE_CONF"}, {23, "CC_CAUSE_REPLACE"}, {24, "CC_CAUSE_NO_REPLACE_CALL"}, {25, "CC_CAUSE_NO_RESUME"}, {26, "CC_CAUSE_NO_MEDIA"}, {27, "CC_CAUSE_REQUEST_PENDING"}, {28, "CC_CAUSE_INVALID_PARTICIPANT"}, {29, "CC_CAUSE_NO_CNF_BRIDE"}, {30, "CC_MAXIMUM_PARTICIPANT"}, {31, "CC_KEY_NOT_ACTIVE"}, {32, "CC_TEMP_NOT_AVAILABLE"}, {33, "CC_CAUSE_REMOTE_SERVER_ERROR"}, {34, "CC_CAUSE_BARGE"}, {35, "CC_CAUSE_CBARGE"}, {36, "CC_CAUSE_NOT_FOUND"}, {37, "CC_CAUSE_RCC_SUCCESS"}, {38, "CC_CAUSE_RCC_FAILED"}, {39, "CC_CAUSE_SECURITY_FAILURE"}, {40, "CC_CAUSE_MONITOR"}, {41, "CC_CAUSE_RELAY"}, {42, "CC_CAUSE_UI_STATE_BUSY"}, {43, "CC_SIP_CAUSE_ANSWERED_ELSEWHERE"}, {44, "CC_CAUSE_RETRIEVED"}, {45, "CC_CAUSE_FORWARDED"}, {46, "CC_CAUSE_ABANDONED"}, {47, "CC_CAUSE_XFER_LOCAL_WITH_DIALSTRING"}, {48, "CC_CAUSE_BW_OK"}, {49, "CC_CAUSE_XFER_COMPLETE"}, {50, "CC_CAUSE_RESP_TIMEOUT"}, {57, "CC_CAUSE_MAX"}}},
      {"subscriptions_ext_getname", subscriptions_ext_getname, cc_subscriptions_ext_names, {{2, "CC_SUBSCRIPTIONS_DIALOG_EXT"}, {4, "CC_SUBSCRIPTIONS_KPML_EXT"}, {5, "CC_SUBSCRIPTIONS_PRESENCE_EXT"}, {6, "CC_SUBSCRIPTIONS_REMOTECC_EXT"}, {7, "CC_SUBSCRIPTIONS_REMOTECC_OPTIONSIND_EXT"}, {8, "CC_SUBSCRIPTIONS_CONFIGAPP_EXT"}, {10, "CC_SUBSCRIPTIONS_MEDIA_INFO_EXT"}}},
      {"apply_config_result_getname", apply_config_result_getname, cc_apply_config_result_names, {{2, "APPLY_CONFIG_NONE"}, {0, "APPLY_DYNAMICALLY"}, {1, "RESTART_NEEDED"}}},
      {"media_interface_type_getname", media_interface_type_getname, cc_media_interface_type_names, {{1, "CC_MEDIA_OVER_WIRED_INTF"}, {2, "CC_MEDIA_OVER_WIFI_INTF"}}},
      {"mcapid_getname", mcapid_getname, cc_mcapid_names, {{-1, "VCM_MEDIA_CAP_UNKNOWN"}, {0, "VCM_AUDIO_1"}, {1, "VCM_VIDEO_1"}, {2, "VCM_VIDEO_PRESENTATION"}, {3, "VCM_APPLICATION_BFCP"}, {4, "VCM_MEDIA_CAP_MAX"}}},
      {"register_types_getname", register_types_getname, cc_register_types_names, {{0, "CC_REG_TYPE_NORMAL"}, {1, "CC_REG_TYPE_GRACEFUL"}, {2, "CC_REG_TYPE_DUPLICATE"}}},
      {"vcm_media_payload_type_getname", vcm_media_payload_type_getname, vcm_media_payload_type_names, {{1, "VCM_Media_Payload_NonStandard"}, {2, "VCM_Media_Payload_G711Alaw64k"}, {3, "VCM_Media_Payload_G711Alaw56k"}, {4, "VCM_Media_Payload_G711Ulaw64k"}, {5, "VCM_Media_Payload_G711Ulaw56k"}, {6, "VCM_Media_Payload_G722_64k"}, {7, "VCM_Media_Payload_G722_56k"}, {8, "VCM_Media_Payload_G722_48k"}, {9, "VCM_Media_Payload_G7231"}, {10, "VCM_Media_Payload_G728"}, {11, "VCM_Media_Payload_G729"}, {12, "VCM_Media_Payload_G729AnnexA"}, {13, "VCM_Media_Payload_Is11172AudioCap"}, {14, "VCM_Media_Payload_Is13818AudioCap"}, {15, "VCM_Media_Payload_G729AnnexB"}, {16, "VCM_Media_Payload_G729AnnexAwAnnexB"}, {18, "VCM_Media_Payload_GSM_Full_Rate"}, {19, "VCM_Media_Payload_GSM_Half_Rate"}, {20, "VCM_Media_Payload_GSM_Enhanced_Full_Rate"}, {21, "VCM_Media_Payload_Wide_Band_256k"}, {31, "VCM_Media_Payload_H263"}, {34, "VCM_Media_Payload_H264"}, {32, "VCM_Media_Payload_Data64"}, {33, "VCM_Media_Payload_Data56"}, {39, "VCM_Media_Payload_ILBC20"}, {40, "VCM_Media_Payload_ILBC30"}, {41, "VCM_Media_Payload_ISAC"}, {80, "VCM_Media_Payload_GSM"}, {81, "VCM_Media_Payload_ActiveVoice"}, {82, "VCM_Media_Payload_G726_32K"}, {83, "VCM_Media_Payload_G726_24K"}, {84, "VCM_Media_Payload_G726_16K"}, {105, "VCM_Media_Payload_G7221_24K"}, {104, "VCM_Media_Payload_G7221_32K"}}},
      {"vcm_tones_getname", vcm_tones_getname, vcm_tones_names, {{0, "VCM_INSIDE_DIAL_TONE"}, {1, "VCM_OUTSIDE_DIAL_TONE"}, {1, "VCM_DEFAULT_TONE"}, {2, "VCM_LINE_BUSY_TONE"}, {3, "VCM_ALERTING_TONE"}, {4, "VCM_BUSY_VERIFY_TONE"}, {5, "VCM_STUTTER_TONE"}, {6, "VCM_MSG_WAITING_TONE"}, {7, "VCM_REORDER_TONE"}, {8, "VCM_CALL_WAITING_TONE"}, {9, "VCM_CALL_WAITING_2_TONE"}, {10, "VCM_CALL_WAITING_3_TONE"}, {11, "VCM_CALL_WAITING_4_TONE"}, {12, "VCM_HOLD_TONE"}, {13, "VCM_CONFIRMATION_TONE"}, {14, "VCM_PERMANENT_SIGNAL_TONE"}, {15, "VCM_REMINDER_RING_TONE"}, {16, "VCM_NO_TONE"}, {17, "VCM_ZIP_ZIP"}, {18, "VCM_ZIP"}, {19, "VCM_BEEP_BONK"}, {23, "VCM_RECORDERWARNING_TONE"}, {24, "VCM_RECORDERDETECTED_TONE"}, {25, "VCM_MONITORWARNING_TONE"}, {26, "VCM_SECUREWARNING_TONE"}, {27, "VCM_NONSECUREWARNING_TONE"}}},
      {"vcm_session_getname", vcm_session_getname, vcm_session_names, {{0, "PRIMARY_SESSION"}, {1, "RELAY_SESSION"}, {2, "MIX_SESSION"}, {3, "NO_SESSION"}}},
      {"vcm_mixing_mode_getname", vcm_mixing_mode_getname, vcm_mixing_mode_names, {{0, "VCM_NO_MIX"}, {1, "VCM_MIX"}, {2, "VCM_RELAY"}}},
      {"vcm_mixing_party_getname", vcm_mixing_party_getname, vcm_mixing_party_names, {{0, "VCM_PARTY_NONE"}, {1, "VCM_PARTY_LOCAL"}, {2, "VCM_PARTY_REMOTE"}, {3, "VCM_PARTY_BOTH"}, {4, "VCM_PARTY_TxBOTH_RxNONE"}}},
      {"vcm_play_tone_direction_getname", vcm_play_tone_direction_getname, vcm_play_tone_direction_names, {{1, "VCM_PLAY_TONE_TO_EAR"}, {2, "VCM_PLAY_TONE_TO_NET"}, {3, "VCM_PLAY_TONE_TO_ALL"}}},
      {"vcm_alert_info_getname", vcm_alert_info_getname, vcm_alert_info_names, {{0, "VCM_ALERT_INFO_OFF"}, {1, "VCM_ALERT_INFO_ON"}}},
      {"rtp_ptype_getname", rtp_ptype_getname, rtp_ptype_names, {{-1, "RTP_NONE"}, {0, "RTP_PCMU"}, {1, "RTP_CELP"}, {2, "RTP_G726"}, {3, "RTP_GSM"}, {4, "RTP_G723"}, {5, "RTP_DVI4"}, {6, "RTP_DVI4_II"}, {7, "RTP_LPC"}, {8, "RTP_PCMA"}, {9, "RTP_G722"}, {15, "RTP_G728"}, {18, "RTP_G729"}, {26, "RTP_JPEG"}, {28, "RTP_NV"}, {31, "RTP_H261"}, {97, "RTP_H264_P0"}, {126, "RTP_H264_P1"}, {101, "RTP_AVT"}, {102, "RTP_L16"}, {103, "RTP_H263"}, {116, "RTP_ILBC"}, {124, "RTP_ISAC"}, {105, "RTP_G7221_24"}, {104, "RTP_G7221_32"}}},
      {"debug_category_getname", debug_category_getname, cc_debug_category_names, {{0, "CC_DEBUG_CCAPP"}, {1, "CC_DEBUG_CONFIG_CACHE"}, {2, "CC_DEBUG_SIP_ADAPTER"}, {3, "CC_DEBUG_CCAPI"}, {4, "CC_DEBUG_CC_MSG"}, {5, "CC_DEBUG_FIM"}, {6, "CC_DEBUG_FSM"}, {7, "CC_DEBUG_AUTH"}, {8, "CC_DEBUG_GSM"}, {9, "CC_DEBUG_LSM"}, {10, "CC_DEBUG_FSM_CAC"}, {11, "CC_DEBUG_DCSM"}, {12, "CC_DEBUG_SIP_TASK"}, {13, "CC_DEBUG_SIP_STATE"}, {14, "CC_DEBUG_SIP_MSG"}, {15, "CC_DEBUG_SIP_REG_STATE"}, {16, "CC_DEBUG_SIP_TRX"}, {17, "CC_DEBUG_TIMERS"}, {18, "CC_DEBUG_SIP_DM"}, {19, "CC_DEBUG_CCDEFAULT"}, {20, "CC_DEBUG_DIALPLAN"}, {21, "CC_DEBUG_KPML"}, {22, "CC_DEBUG_REMOTE_CC"}, {23, "CC_DEBUG_SIP_PRESENCE"}, {24, "CC_DEBUG_SIP_DND"}, {25, "CC_DEBUG_CONFIG_APP"}, {26, "CC_DEBUG_CALL_EVENT"}, {27, "CC_DEBUG_PLAT"}, {28, "CC_DEBUG_NOTIFY"}, {29, "CC_DEBUG_CALL_LOGGER"}, {30, "CC_DEBUG_SNAPSHOT"}, {31, "CC_DEBUG_ZPR_MEMORY"}}},
  };
  return all;
}

// Walks each table and its expected pairs in step until the closing entry. This catches a wrong
// value, a wrong name, a changed order, and a table that is longer or shorter than expected. A
// longer one fails inside the loop, a shorter one at the count after it. For the line events, the
// six pairs must match positions 0 to 5 and the closing entry must be at position 6.
TEST(StackNames, EveryTableHoldsItsPairsInOrderAndEndsWithZeroNull) {
  // A row lost from the list would otherwise go unnoticed, since its table would just not be
  // visited. Adding a table means adding a row and raising this number.
  EXPECT_EQ(48u, cases().size());
  for (const NameTableCase& c : cases()) {
    SCOPED_TRACE(c.function);
    // Declared outside the loop because its final value is needed afterwards: it is then both the
    // number of named entries and the position of the closing one.
    size_t i = 0;
    // The end is recognised by the null name and not by the value, since 0 is also an ordinary
    // value. The device events start with value 0, so a test on the value would stop before their
    // first entry.
    for (; c.table[i].name != nullptr; ++i) {
      // This has to be an ASSERT, which leaves the test at once. With an EXPECT the next line
      // would read past the end of the pairs when the table has more entries than expected: with
      // two pairs and a third named entry, i is 2 and pairs[2] does not exist. The price is that
      // the tables after it are not checked in that run.
      ASSERT_LT(i, c.pairs.size());
      EXPECT_EQ(c.pairs[i].first, c.table[i].value);
      EXPECT_STREQ(c.pairs[i].second, c.table[i].name);
    }
    // Catches a table that ends too early. The loop itself would pass in that case, because the
    // entries that do exist all match.
    EXPECT_EQ(c.pairs.size(), i);
    // The position i now holds the closing entry, whose value must be 0 as well as its name null.
    EXPECT_EQ(0, c.table[i].value);
  }
}

// Looks up each listed value and expects the first name listed for it. That matters in two rows:
// in the causes, -1 stands for both CC_CAUSE_MIN and CC_CAUSE_BASE, and in the tones, 1 stands for
// both VCM_OUTSIDE_DIAL_TONE and VCM_DEFAULT_TONE. The later name can be found by reading the
// table but is never the result of a lookup, so swapping two such entries changes what callers
// get.
TEST(StackNames, EveryValueGivesTheFirstNameWithThatValue) {
  for (const NameTableCase& c : cases()) {
    SCOPED_TRACE(c.function);
    for (const auto& pair : c.pairs) {
      const char* first = nullptr;
      // Searches from the front for each pair instead of taking the pair's own name. For the pair
      // of 1 and "VCM_DEFAULT_TONE" the search stops one place earlier, at
      // "VCM_OUTSIDE_DIAL_TONE". It always finds something, because the pair itself is in the
      // list, so the name is not null when it is compared.
      for (const auto& p : c.pairs)
        if (p.first == pair.first) {
          first = p.second;
          break;
        }
      // Compares the text and not the addresses, so the lookup may return any pointer to an equal
      // string.
      EXPECT_STREQ(first, c.getname(pair.first));
    }
  }
}

// A lookup must answer with the text "UNKNOWN", and not with null, for a number that has no entry.
// Callers can therefore print the result without testing it first.
TEST(StackNames, ValuesOutsideTheTableAreUnknown) {
  for (const NameTableCase& c : cases()) {
    SCOPED_TRACE(c.function);
    // The probes lie on both sides of the listed values, which run from -1 to 255 over all rows:
    // -2 is just below the lowest, 1000 is well above the highest, and 0x7fffffff is the largest
    // value of a 32-bit int.
    for (int probe : {-1000, -2, 1000, 0x7fffffff}) {
      bool inTable = false;
      // Keeps the test right if a table later gains one of the probed numbers: that probe is then
      // skipped for its row, and the lookup test above covers it instead.
      for (const auto& p : c.pairs) inTable = inTable || p.first == probe;
      if (!inTable) {
        EXPECT_STREQ("UNKNOWN", c.getname(probe));
      }
    }
  }
}

// Spells out results that the loops derive from the list, so that the special cases can be read
// directly and do not depend on how the list is searched.
TEST(StackNames, TableEndsAndGapsGetTheirEntryOrUnknown) {
  EXPECT_STREQ("KEY_STAR", digit_getname(42));
  // The values of the digit table are character codes, from 35 for the pound key to 68 for D. The
  // number 10 is below all of them and is not the position of a key.
  EXPECT_STREQ("UNKNOWN", digit_getname(10));
  EXPECT_STREQ("VCM_OUTSIDE_DIAL_TONE", vcm_tones_getname(1));
  // Negative values are looked up like others, and the first of the two names for -1 is returned.
  EXPECT_STREQ("CC_CAUSE_MIN", cause_getname(-1));
  EXPECT_STREQ("APPLY_DYNAMICALLY", apply_config_result_getname(0));  // value 0 is an ordinary entry
  EXPECT_STREQ("UNKNOWN", call_state_getname(20));  // the stack has no state 20
  // The entry after a gap shows that the lookup goes by value and not by position. State 21 is at
  // position 20 because 20 has no entry; taking position 21 would give "SPOOF_RINGOUT".
  EXPECT_STREQ("WAITINGFORDIGITS", call_state_getname(21));
  EXPECT_STREQ("UNKNOWN", srv_ctrl_req_getname(0));  // only the closing pair holds 0
}

}  // namespace
