#pragma once
// What the application task calls of its neighbours that their own headers do not declare
// yet: the dial plan (sipstack/gsm/dialplanint.cpp and dialplan.cpp) and remote call control
// (sipstack/gsm/rccapp.cpp). Do-not-disturb and presence are
// dnd_app.h and pres_sub_not_handler.h; the line manager and the media capability table are
// sipstack/gsm/lsm.h and sipstack/gsm/cc_media.h.

#include <cstdint>

#include "sipstack/ccapp/dnd_app.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/common/zpr_types.h"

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

// ---- do-not-disturb, presence and busy-lamp fields: dnd_app.h, pres_sub_not_handler.h ----

// ---- remote call control ----
void rcc_yoxa_event(int call_id, int line, int app_id, int trans_id, const char* xml);
void rcc_yoxa_device_to_user_resp(int call_id, int line, int app_id, int trans_id, int display_priority,
                                  int app_instance, int routing_id, int conf_id, const char* xml);
