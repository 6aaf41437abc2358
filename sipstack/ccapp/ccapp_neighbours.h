#pragma once
// What the application task calls of its neighbours that their own headers do not declare
// yet: the line selection, per-call queries and media capability table of the media
// negotiation and line manager, and the dial plan, do-not-disturb, presence and remote call
// control of the stack applications. ccapp_standins.cpp holds weak stand-ins that do the
// least (every line available, no capability change, dialling at once sends DIALSTRING with
// the digits); the owning modules replace them by defining the same functions.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

// ---- line manager: line selection and per-call queries ----
/// 1 unless line 1 has reached its limit, else the next available line (0: none).
int lsm_get_available_line(boolean busy_trigger);
/// Whether the program must play DTMF itself for the call of that UI id.
boolean lsm_isAppDTMFNeeded(uint16_t ui_id);

// ---- media capability table ----
void cc_media_set_presentation_preference(boolean supported, int direction);
boolean cc_media_getVideoAutoTxPref();
void cc_media_setVideoAutoTxPref(boolean automatic);
boolean cc_media_isTxCapEnabled();
boolean cc_media_isVideoCapEnabled();
void cc_media_update_native_video_txcap(boolean enabled);
void cc_media_set_vurl_h264_cap(int count, const void* capability);
void cc_media_enable_vurl(boolean on, uint32_t address, uint16_t port);

// ---- dial plan ----
void dp_int_init_dialing_data(uint16_t line, uint16_t call_id);
/// Dials the digits at once (null: those collected so far).
void dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean collect_more, const char* digits,
                           const char* global_call_id, uint32_t monitor_mode);
void dp_int_do_redial(uint16_t line, uint16_t call_id);
void dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char digit);
void dp_int_store_digit_string(uint16_t line, uint16_t call_id, const char* digits);
/// The line of the last dialled call (0: none).
uint16_t dp_get_redial_line();
void dp_update_dialed_type(uint16_t line, uint16_t call_id, uint32_t dialed_type);
void dp_mlpp_activate(uint16_t line, uint16_t call_id);
void dp_mlpp_dial(uint16_t line, uint16_t call_id, uint32_t feature);
void dp_auth_dial(uint16_t line, uint16_t call_id, const char* user, const char* password);
/// The digits a redial would dial (never null).
const char* dp_get_gredial_digits();
/// Installs a dial-plan document (null: the empty plan): 0 on success.
int dp_init_template(const char* document, int length);
/// The installed plan's version stamp (never null).
const char* dp_get_version_stamp();

// ---- do-not-disturb ----
int dnd_toggle_state();
void dnd_reset_state();

// ---- presence and busy-lamp fields ----
int pres_sub_handler_initialized();
int pres_get_state(int request_id, int duration, const char* watcher, const char* presentity, int app_id,
                   int feature_mask);
int pres_terminate_req(int request_id);
int pres_terminate_req_all();

// ---- remote call control ----
void rcc_yoxa_event(int call_id, int line, int app_id, int trans_id, const char* xml);
void rcc_yoxa_device_to_user_resp(int call_id, int line, int app_id, int trans_id, int display_priority,
                                  int app_instance, int routing_id, int conf_id, const char* xml);
