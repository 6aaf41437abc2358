/*
 * Gives call and line code a set of plain functions for telling the application task what changed,
 * so callers need no knowledge of its message layout. The first group concerns one call and mostly
 * takes a line with a call id; later groups cover a line or the whole phone, and a few functions
 * return a value to the caller. Argument order is not uniform, and integer arguments convert to
 * one another implicitly, so a swapped state, line or call id still compiles. Check each call
 * against its declaration.
 */
#pragma once
// Notifications to the application task. The call machines and the line manager report what
// a user interface would show through these ui_ functions; each turns its report into a
// message for the CCApp task (session updates, command 5; feature updates, command 6) and
// returns. Texts travel as string_t references owned by the message (the shared empty string
// for an absent text); a post that fails is logged and its references released. Session
// updates are not posted for call id 0 unless the function says otherwise.

#include <atomic>
#include <cstdint>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_types.h"

/// A dock/undock media-interface change: 0 none, 1 requested, 2 in progress (set by the stack
/// interface, moved on by the call machines: any task).
extern std::atomic<int32_t> g_dock_undock_event;

int ui_call_state(int state, uint16_t line, uint16_t call_id, int privacy, int cause, uint8_t flag);
int ui_call_in_preservation(uint16_t line, uint16_t call_id);
int ui_new_call(int state, uint16_t line, uint16_t call_id, int attr, uint16_t call_instance, boolean dialed_digits);
// Fifteen of the parameters are const char*, so exchanged texts pass the compiler unnoticed. Each
// party is given as name, number, then URI, but the calling party adds an alternate number and the
// hunt group has no URI. Among the trailing integers, call_type comes before line.
int ui_call_info(const char* calling_name, const char* calling_number, const char* calling_uri,
                 const char* alt_calling_number, uint8_t display_calling_number, const char* called_name,
                 const char* called_number, const char* called_uri, uint8_t display_called_number,
                 const char* orig_called_name, const char* orig_called_number, const char* orig_called_uri,
                 const char* last_redirecting_name, const char* last_redirecting_number,
                 const char* last_redirecting_uri, const char* hunt_group_name, const char* hunt_group_number,
                 uint16_t call_type, uint16_t line, uint16_t call_id, uint16_t call_instance, int security,
                 int policy);
int ui_set_call_attr(uint16_t line, uint16_t call_id, int attr);
int ui_update_call_security(uint16_t line, uint16_t call_id, int security);
// The call is identified by call_id alone; no line is passed.
int ui_log_disposition(uint16_t call_id, int disposition);
int ui_update_placed_call_info(uint16_t line, uint16_t call_id, const char* called_name, const char* called_number,
                               const char* called_uri);
int ui_set_call_status_display(uint16_t line, const char* text, uint16_t call_id, int timeout, uint8_t priority);
int ui_set_call_status(const char* text, uint16_t line, uint16_t call_id);
int ui_delete_last_digit(uint16_t line, uint16_t call_id);
int ui_control_featurekey_bksp(uint16_t line, uint16_t call_id, uint8_t enable);
// keys is a bare pointer, so count is the only statement of how many ints may be read from it.
int ui_select_feature_key_set(uint16_t line, uint16_t call_id, const char* set_name, const int* keys, int count);
int ui_call_selected(uint16_t line, uint16_t call_id, int selected);
int ui_update_gcid(uint16_t line, uint16_t call_id, const char* gcid);
int ui_call_parked(uint16_t line, uint16_t call_id, const char* park_slot);
// Both call ids are uint16_t, so exchanging the call and its target compiles without a diagnostic.
int ui_terminate_feature(uint16_t line, uint16_t call_id, uint16_t target_call_id);
int ui_update_video_avail(uint16_t line, uint16_t call_id, int direction);
// The text is a string_t here, while the other functions take const char*; pass a strlib string,
// not a literal or a local buffer.
int ui_cc_capability(uint16_t line, uint16_t call_id, string_t info_packages);
int ui_update_video_offered(uint16_t line, uint16_t call_id, int direction);
int ui_call_start_ringer(int ringer_mode, uint8_t ring_once, uint16_t line, uint16_t call_id);
int ui_call_stop_ringer(uint16_t line, uint16_t call_id);
// call_id comes before line here and in ui_call_record_stopped, the reverse of the ringer
// functions above.
int ui_call_record_started(uint16_t call_id, uint16_t line, int invoker);
int ui_call_record_stopped(uint16_t call_id, uint16_t line);
int ui_update_media_interface_change(uint16_t line, uint16_t call_id, int event);
int ui_inter_digit_timeout(uint16_t line, uint16_t call_id);
int ui_update_callref(uint16_t line, uint16_t call_id, uint32_t reference);

int ui_cfwd_status(uint16_t line, boolean active, const char* number, boolean local);
// The four counts are plain ints in the order new, old, urgent new, urgent old.
int ui_set_mwi(uint16_t line, boolean status, int type, int new_count, int old_count, int urgent_new, int urgent_old);
int ui_change_mwi_lamp(int state);
int ui_set_dnd(boolean state, int reject);
// line is an int here, so -1 arrives unchanged; passed to a uint16_t line parameter it would
// become 65535.
int ui_set_privacy(int line, boolean state);
int ui_set_hlog_status(boolean status);
int ui_mnc_reached(uint16_t line, boolean reached);
int ui_update_label_n_speeddial(uint16_t line, uint8_t button, const char* speed_dial, const char* display_name);
int ui_set_sip_registration_state(uint16_t line, boolean registered);
void ui_update_registration_state_all_lines(boolean registered);
int ui_set_brixa_conn_status(const char* server, int status);
int ui_BLF_notification(int request_id, int state, int application_id);
int ui_set_idle_prompt_string(const char* text, int prompt);
int ui_redial_available(uint16_t line);

int ui_reg_all_failed();
// No length accompanies body, so its end can only be found by its terminating null; a body with an
// embedded zero byte would appear cut short there.
int ui_info_received(uint16_t line, uint16_t call_id, const char* package, const char* content_type, const char* body);
int ui_execute_uri(const char* uri);
// feature_data and xml each travel with their own length, and call_id is an int rather than the
// usual uint16_t.
int ui_yoxa_req(int call_id, uint16_t line, int application_id, int transaction_id, uint16_t display_priority,
                uint16_t application_instance, int routing_id, int conference_id, const char* feature_data,
                int feature_data_length, const char* xml, int xml_length);

int ui_set_notification(uint16_t line, uint16_t call_id, const char* text, int timeout, boolean notify_progress,
                        uint8_t priority);
int ui_log_status_msg(const char* text);
int ui_clear_notification();
boolean ui_line_has_mwi_active(uint16_t line);
const char* ui_get_idle_prompt_string();
// The result is a text pointer, not a boolean: using it as a condition tests only for null, so an
// empty string would still count as true.
const char* Basic_is_phone_forwarded(int line);
int ui_cfwdall_req(int line, const char* number, boolean voicemail);
int ui_keypad_button(const char* digits, int direction);

// This function and those down to ui_set_local_hold return void, so a caller cannot learn from
// them that a post failed.
void ui_update_conf_invoked(uint16_t line, uint16_t call_id, boolean invoked);
void ui_set_speaker_mode(boolean mode);
void ui_sip_config_done();
void ui_control_feature(uint16_t line, uint16_t call_id, const int* features, int count, boolean enable);
void ui_set_local_hold(uint16_t line, uint16_t call_id);

// Rows are three chars wide, enough for two characters and a terminator; row 4 starts at byte 12.
// The row count is not declared, so sizeof cannot supply a bound and an index must be checked by
// other means.
extern const char pelk_phrase_index_str_table[][3];
