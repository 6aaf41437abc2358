#pragma once
// The line manager: the layer between the call machines and what the user perceives. It keeps
// one line control block (LCB) per call, turns each call-progress state into LCB states, media
// channels opened and closed through the host, tones, ringer settings and UI notices, performs
// the smaller call actions the machines ask for, selects lines for new calls and counts them,
// and answers the per-call queries of the machines, the application task and remote call
// control.
//
// Threading: the GSM task runs everything, except the getters below marked "any task". The
// LCB table is allocated once and never moved while the stack runs; the fields other tasks read
// (call id, UI id, line, state, flags, video mute) are published atomically.

#include <cstdint>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/vcm.h"

struct fsmdef_dcb_rec_t;

/// Call-progress states the call machines report (cc_call_state).
typedef enum {
  CC_STATE_OFFHOOK = 0,
  CC_STATE_DIALING = 1,
  CC_STATE_DIALING_COMPLETED = 2,
  CC_STATE_CALL_SENT = 3,
  CC_STATE_FAR_END_PROCEEDING = 4,
  CC_STATE_FAR_END_ALERTING = 5,
  CC_STATE_CALL_RECEIVED = 6,
  CC_STATE_ALERTING = 7,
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
  uint8_t dial_flag;  // DIALING: suppress the stutter tone (a consultation call)
  const char* park_number;  // CALL_PARKED: the park slot (borrowed)
} cc_state_data_t;

/// Actions the call machines and the media negotiation ask of the line manager.
typedef enum {
  CC_ACTION_SPEAKER = 0,
  CC_ACTION_DIAL_MODE = 1,
  CC_ACTION_MWI = 2,
  CC_ACTION_MWI_LAMP = 3,
  CC_ACTION_OPEN_RCV = 4,
  CC_ACTION_UPDATE_UI = 5,
  CC_ACTION_MEDIA = 6,
  CC_ACTION_RINGER = 7,
  CC_ACTION_LINE_RINGER = 8,
  CC_ACTION_PLAY_TONE = 9,
  CC_ACTION_STOP_TONE = 10,
  CC_ACTION_STOP_MEDIA = 11,
  CC_ACTION_START_RCV = 12,
  CC_ACTION_ANSWER_PENDING = 13,
  CC_ACTION_PLAY_BLF_ALERT_TONE = 14,
  CC_ACTION_MAX
} cc_call_action_t;

/// Kinds of an UPDATE_UI action.
typedef enum {
  CC_UPDATE_CONF_ACTIVE = 0,     // recompute the call's display; a bridged conference leg shows as a conference
  CC_UPDATE_CONF_RELEASE = 1,    // recompute after a conference leg left
  CC_UPDATE_XFER_PRIMARY = 2,    // recompute after a transfer leg changed
  CC_UPDATE_CALLER_INFO = 3,     // the call information record that comes with it
  CC_UPDATE_CALL_CONNECTED = 4,
  CC_UPDATE_SET_CALL_STATUS = 5, // the status text that comes with it
  CC_UPDATE_CLEAR_CALL_STATUS = 6,
  CC_UPDATE_SET_NOTIFICATION = 7,  // the text, its time-out and priority
  CC_UPDATE_CLEAR_NOTIFICATION = 8,
  CC_UPDATE_CALL_PRESERVATION = 9,
  CC_UPDATE_TALKBACK_TWO_WAY = 10,
} cc_update_ui_kind_t;

/// What OPEN_RCV asks for and answers: a receive port for a media entry.
typedef struct {
  uint8_t is_multicast;
  zpr_ip_addr_t listen_ip;   // the multicast address of a multicast receive
  uint16_t port;             // in: the port to keep; out: the port opened
  uint8_t keep;              // 1: open with the given port
  uint8_t audio_only_range;  // 1: the audio-only port range, 0: the range of calls with video
  uint16_t media_refid;
  int32_t media_type;
} cc_open_rcv_data_t;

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
      uint8_t on;
    } mwi_lamp;
    cc_open_rcv_data_t open_rcv;
    struct {
      uint32_t kind;                           // cc_update_ui_kind_t
      const cc_feature_data_callinfo_t* info;  // kind 3 (borrowed)
      const char* status;                      // kinds 5 and 7: the text (borrowed)
      int32_t timeout;                         // kind 7, seconds
      uint8_t priority;                        // kind 7
    } update_ui;
    struct {
      uint8_t on;
    } ringer;
    struct {
      int32_t mode;  // vcm_ring_mode_t of the line
    } line_ringer;
    struct {
      uint32_t tone;  // STOP_TONE: 0 stops the current one
    } tone;
    struct {
      uint16_t media_refid;  // 0: every media line of the call
    } stop_media;
  };
} cc_action_data_t;

/// Applies a call-progress state to the line's call (record, tones, ringer, media, UI).
void cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t* data);
/// Performs an action for a call (call id 0: not tied to a call); 0 success, 1 failure.
int cc_call_action(uint16_t call_id, uint16_t line, cc_call_action_t action, cc_action_data_t* data);
/// Passes a call attribute to the application task (0 NORMAL, see cc_call_attr_t).
void cc_call_attribute(uint16_t call_id, uint16_t line, int attribute);

/// States of an LCB.
typedef enum {
  LSM_S_IDLE = 0,
  LSM_S_PENDING = 1,
  LSM_S_OFFHOOK = 2,
  LSM_S_ONHOOK = 3,
  LSM_S_PROCEED = 4,
  LSM_S_RINGOUT = 5,
  LSM_S_RINGIN = 6,
  LSM_S_CONNECTED = 7,
  LSM_S_BUSY = 8,
  LSM_S_CONGESTION = 9,
  LSM_S_HOLDING = 10,
  LSM_S_CWT = 11,
  LSM_S_XFER = 12,
  LSM_S_ATTN_XFER = 13,
  LSM_S_CONF = 14,
  LSM_S_DND = 15,
  LSM_S_INVALID_NUMBER = 16,
  LSM_S_PARKED = 17,
  LSM_S_MAX = 18
} lsm_line_state_t;

/// Bits of an LCB's flags.
enum {
  LSM_FLAGS_ANSWER_PENDING = 0x04,
  LSM_FLAGS_DIALED_STRING = 0x08,
  LSM_FLAGS_CALL_PRIORITY = 0x10,
  LSM_FLAGS_PREVENT_RINGING = 0x20,
  LSM_FLAGS_DUSTING = 0x40,
};

/// Calls the line manager keeps at once, and the lines it counts.
#define LSM_MAX_CALLS 51
#define LSM_MAX_LINES 8

void lsm_init();
void lsm_init_config();
void lsm_reset();
void lsm_shutdown();
int lsm_show_cmd(int argc, const char* argv[]);
const char* lsm_state_name(int state);

/// True when no call record of the line manager holds a call in a non-idle state (any task).
boolean lsm_is_phone_idle();
/// 0 when any call is pending or between off-hook and connected, else 1.
boolean lsm_is_phone_inactive();
/// 1 when the line has room for another call; the busy trigger counts when asked.
int lsm_is_line_available(int line, boolean busy_trigger);
/// -1 for a line that is not configured; else how many more calls the line may take.
int lsm_get_instances_available_cnt(int line, boolean extra_line);
int lsm_get_used_instances_cnt(int line);
int lsm_get_all_used_instances_cnt();
/// The line for a new call: the given one while it has room, else by the rollover setting.
int lsm_get_newcall_line(int line);
int lsm_find_next_available_line(int line, boolean same_dn, boolean busy_trigger);
int lsm_get_available_line(boolean busy_trigger);
void lsm_increment_call_chn_cnt(int line);
void lsm_decrement_call_chn_cnt(int line);
/// 0 (OK) with the line of an incoming call found by its called number, or a cause.
int lsm_get_facility_by_called_number(uint16_t call_id, const char* called_number, uint16_t* line, boolean expline,
                                      fsmdef_dcb_rec_t* dcb);
/// 0 when an outgoing call may be placed on the line (its LCB taken), else a cause.
int lsm_get_facility_by_line(uint16_t call_id, uint16_t line, boolean expline, fsmdef_dcb_rec_t* dcb);
/// 0 when a call of the line is being set up or talking, else 1.
int lsm_check_if_ok_to_pickup(int line);

/// The call id the UI knows a call by, and the reverse (any task).
uint16_t lsm_get_ui_id(uint16_t call_id);
void lsm_set_ui_id(uint16_t call_id, uint16_t ui_id);
uint16_t lsm_get_callid_from_ui_id(uint16_t ui_id);
/// The handle under which the host and the application know the call (any task).
uint32_t lsm_get_ms_ui_call_handle(uint16_t line, uint16_t call_id, uint16_t ui_id);
/// The line manager's record of the call (opaque outside the line manager), or null.
void* lsm_get_lcb_by_call_id(uint16_t call_id);
/// The LCB state of the call, -1 without one (any task).
int lsm_get_state(uint16_t call_id);
/// True when the call's record carries the priority mark (a park-revert call carries it too).
boolean lsm_is_park_revert_call(uint16_t call_id);
uint16_t lsm_get_line_by_call_id(uint16_t call_id);

/// Call-forward-all of a line: 1 when the server (brixa) or the phone itself forwards it.
int lsm_check_cfwd_all_brixa(int line);
int lsm_check_cfwd_all_nonbrixa(int line);
void lsm_set_cfwd_all_nonbrixa(int line, const char* target);
void lsm_clear_cfwd_all_nonbrixa(int line);
/// The forwarding target completed with the server part, or null.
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
void lsm_set_video_mute(uint16_t ui_id, int mute);
void lsm_get_video_window(uint16_t ui_id, int32_t* values);
void lsm_set_video_window(uint16_t ui_id, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
boolean lsm_is_it_priority_call(uint16_t call_id);
void lsm_set_hold_ringback_status(uint16_t call_id, boolean on);
void lsm_set_lcb_call_priority(uint16_t call_id);
void lsm_set_lcb_dusting_call(uint16_t call_id);
void lsm_set_lcb_dialed_str_flag(uint16_t call_id);
void lsm_set_lcb_prevent_ringing(uint16_t call_id);
void lsm_remove_lcb_prevent_ringing(uint16_t call_id);
void lsm_speaker_mode(int on);
/// 1 when the application sends the call's DTMF itself (RFC 2833 agreed, or neither it nor KPML).
/// Any task may ask: it reads what the last negotiation noted (lsm_note_negotiation).
int lsm_isAppDTMFNeeded(uint16_t ui_id);
/// After a negotiation (GSM task): notes in the call's record what other tasks ask about it.
void lsm_note_negotiation(fsmdef_dcb_rec_t* dcb);
boolean lsm_is_kpml_subscribed(uint16_t call_id);
int lsm_get_security_status_for_conf_call(int a, int b);
void lsm_debug_entry(uint16_t call_id, uint16_t line, const char* text);

// Tones and ringer.
void lsm_tmr_tones_callback(void* data);
void lsm_tone_duration_tmr_callback(void* data);
void lsm_util_start_tone(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                         uint16_t media_refid, uint16_t direction);
void lsm_util_tone_start_with_speaker_as_backup(int tone, int zero, uint32_t call_handle, uint16_t group_id,
                                                int32_t media_refid, int direction);
void lsm_tone_start_with_duration(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                  uint16_t media_refid, uint16_t direction, int duration_s);
void lsm_update_active_tone(int tone, uint16_t call_id);
void lsm_update_monrec_tone_action(int tone, uint16_t call_id, uint16_t direction);
void lsm_downgrade_monrec_tone_action(int tone, uint16_t call_id);
void lsm_play_tone(int feature);
/// 1 when any call is talking (so a new ringing call is a waiting call).
int lsm_callwaiting();

// Display and UI notices.
void lsm_ui_display_notify(const char* text, int timeout);
void lsm_ui_display_notify_str_index(int phrase_index);
void lsm_ui_display_status(const char* text, uint16_t line, uint16_t call_id);
void lsm_update_gcid(uint16_t call_id, const char* gcid);
void lsm_update_placed_callinfo(fsmdef_dcb_rec_t* dcb);
void lsm_update_video_avail(uint16_t line, uint16_t call_id, int availability);
void lsm_update_video_offered(uint16_t line, uint16_t call_id, int direction);
/// 0 when the bandwidth request was taken, 17 when refused at once.
int lsm_allocate_call_bandwidth(uint16_t call_id, int sessions);
/// The display-string form of a dialled number (the result replaces the argument).
string_t lsm_parse_displaystr(string_t text);
