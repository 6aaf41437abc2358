#pragma once
// The line manager as the call state machines use it: call states and actions applied to the
// line's calls (records, tones, ringer, media and what the user interface shows), the line's
// call counts and instances, call-forward-all, and the per-call marks it keeps.
//
// Threading: everything runs on the GSM task, except lsm_is_phone_idle (read by the SIP task
// through gsm_is_idle: the line manager keeps what it reads safe to read from there) and
// lsm_get_ui_id (also called by the SIP task for INFO packages).
//
// The definitions belong to the media negotiation and line manager; until it is built,
// gsm_media_standins.cpp holds weak ones that do the least.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"

struct fsmdef_dcb_rec_t;

/// Call-progress states the call machines report (cc_call_state).
typedef enum {
  CC_STATE_OFFHOOK = 0,
  CC_STATE_DIALING = 1,
  CC_STATE_DIALING_COMPLETED = 2,
  CC_STATE_CALL_SENT = 3,
  CC_STATE_FAR_END_PROCEEDING = 4,
  CC_STATE_FAR_END_ALERTING = 5,
  CC_STATE_ALERTING = 6,
  CC_STATE_CALL_RECEIVED = 7,
  CC_STATE_ANSWERED = 8,
  CC_STATE_CONNECTED = 9,
  CC_STATE_HOLD = 10,
  CC_STATE_RESUME = 11,
  CC_STATE_ONHOOK = 12,
  CC_STATE_CALL_FAILED = 13,
  CC_STATE_CALL_PARKED = 14,
  CC_STATE_ONHOOK_PARKED = 15,
  CC_STATE_HOLD_REVERT = 16,
  CC_STATE_PARK_REVERT = 17,
  CC_STATE_UNKNOWN = 18,
  CC_STATE_MAX
} cc_fsm_call_state_t;

/// Data of a call state: the call's parties, whether the change was made locally, and a
/// reason (the hold reason of HOLD) or cause (read for CALL_FAILED and ONHOOK). The caller
/// identity's strings are the caller's (borrowed for the duration of the call); DIALING
/// instead carries whether dial tone is wanted and a flag.
typedef struct {
  cc_caller_id_t caller_id;
  uint8_t local;
  uint32_t cause;
  uint8_t dial_tone;  // DIALING: the called number is empty
  uint8_t dial_flag;  // DIALING: 1 for a consultation call
  const char* park_number;  // CALL_PARKED: the park slot (borrowed)
} cc_state_data_t;

/// Actions the call machines ask of the line manager (cc_call_action).
typedef enum {
  CC_ACTION_SPEAKER = 0,
  CC_ACTION_DIAL_MODE = 1,
  CC_ACTION_MWI = 2,
  CC_ACTION_UPDATE_UI = 5,
  CC_ACTION_MEDIA = 6,
  CC_ACTION_RINGER = 7,
  CC_ACTION_ANSWER_PENDING = 8,
  CC_ACTION_PLAY_TONE = 9,
  CC_ACTION_STOP_TONE = 10,
  CC_ACTION_STOP_MEDIA = 11,
  CC_ACTION_START_RCV = 12,
  CC_ACTION_PLAY_BLF_ALERT_TONE = 14,
  CC_ACTION_MAX
} cc_call_action_t;

/// Kinds of an UPDATE_UI action.
typedef enum {
  CC_UPDATE_CONF_ACTIVE = 0,     // recompute the call's display; a bridged conference leg shows as a conference
  CC_UPDATE_CONF_RELEASE = 1,    // recompute after a conference leg left
  CC_UPDATE_XFER_PRIMARY = 2,    // recompute after a transfer leg changed
  CC_UPDATE_CALLER_INFO = 3,     // the call information record that comes with it
  CC_UPDATE_SET_CALL_STATUS = 5, // the status text that comes with it
  CC_UPDATE_CALL_PRESERVATION = 9,
  CC_UPDATE_TALKBACK_TWO_WAY = 10,
} cc_update_ui_kind_t;

/// Tones the call machines play.
enum {
  VCM_RINGBACK_TONE = 3,
  VCM_ZIP_ZIP = 17,
  VCM_REORDER_TONE = 18,
  VCM_PRECEDENCE_RINGBACK_TONE = 20,
  VCM_NO_TONE = 16,
};

/// Data of an action.
typedef struct {
  union {
    struct {
      uint8_t on;
    } speaker;
    struct {
      uint32_t mode;         // 0 numeric, 1 alphanumeric
      int32_t digit_count;
    } dial_mode;
    struct {
      uint8_t status;
      uint32_t type;
      uint32_t new_count;
      uint32_t old_count;
      uint32_t prio_new_count;
      uint32_t prio_old_count;
    } mwi;
    struct {
      uint32_t kind;                           // cc_update_ui_kind_t
      const cc_feature_data_callinfo_t* info;  // kind 3 (borrowed)
      const char* status;                      // kind 5 (borrowed)
    } update_ui;
    struct {
      uint8_t on;
    } ringer;
    struct {
      uint32_t tone;  // STOP_TONE: 0 stops the current one
    } tone;
  };
} cc_action_data_t;

/// Applies a call-progress state to the line's call (record, tones, ringer, media, UI).
void cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t* data);
/// Performs an action for a call (call id 0: not tied to a call).
void cc_call_action(uint16_t call_id, uint16_t line, cc_call_action_t action, const cc_action_data_t* data);
/// Passes a call attribute to the application task (0 NORMAL, see cc_call_attr_t).
void cc_call_attribute(uint16_t call_id, uint16_t line, int attribute);

void lsm_init();
void lsm_reset();
void lsm_shutdown();
/// True when no call record of the line manager holds a call in a non-idle state.
boolean lsm_is_phone_idle();
/// 1 when the line has room for another incoming (incoming 1) or outgoing call.
int lsm_is_line_available(int line, boolean incoming);
/// -1 for a line that is not configured; else how many more calls the line may take.
int lsm_get_instances_available_cnt(int line, boolean extra_line);
/// The line for a new call: the given one while it has room, else by the rollover setting.
int lsm_get_newcall_line(int line);
void lsm_increment_call_chn_cnt(int line);
void lsm_decrement_call_chn_cnt(int line);
/// 0 (OK) with the line of an incoming call found by its called number, or a cause.
int lsm_get_facility_by_called_number(uint16_t call_id, const char* called_number, uint16_t* line, boolean flag,
                                      fsmdef_dcb_rec_t* dcb);
/// 0 when an outgoing call may be placed on the line, else a cause.
int lsm_get_facility_by_line(uint16_t call_id, uint16_t line, boolean consult, fsmdef_dcb_rec_t* dcb);

/// The call id the UI knows a call by, and the reverse.
uint16_t lsm_get_ui_id(uint16_t call_id);
void lsm_set_ui_id(uint16_t call_id, uint16_t ui_id);
uint16_t lsm_get_callid_from_ui_id(uint16_t ui_id);
/// The handle under which the application knows the call.
uint32_t lsm_get_ms_ui_call_handle(uint16_t line, uint16_t call_id, uint16_t zero);
/// The line manager's record of the call (opaque here), or null.
void* lsm_get_lcb_by_call_id(uint16_t call_id);
/// True when the line manager marks the call as a park-revert call.
boolean lsm_is_park_revert_call(uint16_t call_id);

/// Call-forward-all of a line: 1 when the server (brixa) or the phone itself forwards it.
int lsm_check_cfwd_all_brixa(int line);
int lsm_check_cfwd_all_nonbrixa(int line);
void lsm_set_cfwd_all_nonbrixa(int line, const char* target);
void lsm_clear_cfwd_all_nonbrixa(int line);
const char* lsm_is_phone_forwarded(int line);
int lsm_set_cfwd_all_brixa(int line, const char* target);
void lsm_clear_cfwd_all_brixa(int line);

/// '0'..'9', '*' for 14, '#' for 15, 'x' otherwise.
char lsm_digit2ch(int digit);
void lsm_display_control_ringin_call(uint16_t call_id, uint16_t line, boolean hide);
void lsm_dnd_set_ringer(int dnd_state);
/// The digits the dial plan collected last (never null).
const char* lsm_get_gdialed_digits();
int lsm_get_video_mute(uint16_t call_id);
void lsm_set_video_mute(uint16_t call_id, int mute);
boolean lsm_is_it_priority_call(uint16_t call_id);
void lsm_set_hold_ringback_status(uint16_t call_id, boolean on);
void lsm_set_lcb_call_priority(uint16_t call_id);
void lsm_set_lcb_dusting_call(uint16_t call_id);
void lsm_set_lcb_dialed_str_flag(uint16_t call_id);
void lsm_set_lcb_prevent_ringing(uint16_t call_id);
void lsm_remove_lcb_prevent_ringing(uint16_t call_id);
void lsm_speaker_mode(int on);
void lsm_tmr_tones_callback(void* data);
void lsm_tone_duration_tmr_callback(void* data);
void lsm_ui_display_notify(const char* text, int timeout);
void lsm_ui_display_notify_str_index(int phrase_index);
void lsm_ui_display_status(const char* text, uint16_t line, uint16_t call_id);
void lsm_update_gcid(uint16_t call_id, const char* gcid);
void lsm_update_placed_callinfo(fsmdef_dcb_rec_t* dcb);
void lsm_update_video_avail(uint16_t line, uint16_t call_id, int availability);
void lsm_util_tone_start_with_speaker_as_backup(int tone, int zero, uint32_t call_handle, uint16_t group_id,
                                                int32_t media_refid, int direction);
/// 0 when the bandwidth request was taken, 17 when refused at once.
int lsm_allocate_call_bandwidth(uint16_t call_id, int sessions);
/// The display-string form of a dialled number (the result replaces the argument).
string_t lsm_parse_displaystr(string_t text);
/// Raises the device media-capability change counter and asks connected calls to update.
void escalateDeescalate();
