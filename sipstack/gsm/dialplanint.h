#pragma once
// Digit collection: turns the keys pressed on an off-hook line into a dial string for the call
// machines. One dial attempt (line and call) at a time: each key is matched against the dial
// templates (dialplan.h), a separator plays its tone, the first-digit and inter-digit timer
// (GSM timer 2, "dial_timeout") decides when an incomplete number is sent, and every key is
// offered to KPML (kpmlmap.h). Also hot and warm lines (a template with an empty MATCH),
// redial, abbreviated dialling, precedence dialling and code collection.
//
// Threading: the dp_int_* functions post a message to "GSMQ" (commands 125-136) and may be
// called on any thread; everything else runs on the GSM task. The getters other tasks read
// (redial digits and line, dialled digits) return copies taken under the module's lock.

#include <cstdint>

#include "sipstack/common/zpr_msgq.h"
#include "sipstack/common/zpr_types.h"

#define DP_MAX_DIGITS 256        // bytes of a key string, with its terminator
#define DP_MAX_GLOBAL_CALL_ID 129
/// The key that stands for backspace.
#define DP_BACKSPACE_KEY 'Z'
/// Offered to KPML when dialling ended while a subscription collects the keys.
#define DP_DIAL_DONE_KEY 0x82
/// The dial string of an off-hook precedence (MLPP) call.
#define DP_MLPP_OFFHOOK_URI "x-kestrava-serviceuri-offhook"
#define DP_BLF_PICKUP_URI "x-kestrava-serviceuri-blfpickup"
/// The longest first-digit or inter-digit wait a plan may ask for; longer ones are capped.
#define DP_MAX_TIMEOUT_MS 86400000u

typedef enum {
  DP_MSG_INIT_DIALING = 125,
  DP_MSG_DIGIT_TIMER = 126,
  DP_MSG_DIGIT_STR = 127,
  DP_MSG_STORE_DIGIT = 128,
  DP_MSG_DIGIT = 129,
  DP_MSG_DIAL_IMMEDIATE = 130,
  DP_MSG_REDIAL = 131,
  DP_MSG_ONHOOK = 132,
  DP_MSG_OFFHOOK = 133,
  DP_MSG_CANCEL_OFFHOOK_TIMER = 134,
  DP_MSG_UPDATE = 135,
  DP_MSG_ABBRDIAL = 136,
} dp_msg_command_t;

/// The message of commands 125-136 (owned by the GSM task once sent).
typedef struct {
  uint16_t line;
  uint16_t call_id;
  uint8_t digit;
  char digits[DP_MAX_DIGITS];
  uint8_t dial_flag;  // DIAL_IMMEDIATE: 0 for the plain dial key
  char global_call_id[DP_MAX_GLOBAL_CALL_ID];
  uint32_t monitor_mode;
  uint32_t dialed_type;
} dp_int_msg_t;

/// Code collection modes: 1 shows the code, 2 shows "*" for each key but "#".
typedef enum { DP_CODE_MODE_OFF = 0, DP_CODE_MODE_SHOW = 1, DP_CODE_MODE_HIDE = 2 } dp_code_mode_t;

// ---- posting functions (any thread) ----
void dp_int_init_dialing_data(uint16_t line, uint16_t call_id);
void dp_int_update_key_string(uint16_t line, uint16_t call_id, const char* keys);
void dp_int_store_digit_string(uint16_t line, uint16_t call_id, const char* digits);
void dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char key);
void dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean dial_flag, const char* digits,
                           const char* global_call_id, uint32_t monitor_mode);
void dp_int_do_redial(uint16_t line, uint16_t call_id);
void dp_int_onhook(uint16_t line, uint16_t call_id);
void dp_int_offhook(uint16_t line, uint16_t call_id);
void dp_int_cancel_offhook_timer(uint16_t line, uint16_t call_id);
void dp_int_update(uint16_t line, uint16_t call_id, const char* called_number, uint32_t dialed_type);
void dp_int_abbrdial(uint16_t line, uint16_t call_id);

// ---- GSM task ----
void dp_init(zprMsgQueue_t gsm_queue);
void dp_shutdown();
void dp_reset();
const char* dp_get_msg_string(uint32_t command);
void dp_process_msg(uint32_t command, void* buffer);
/// Expiry of the dial timer: posts DP_MSG_DIGIT_TIMER.
void dp_dial_timeout(void* data);
/// A new dial attempt, or the first-digit timer again for the current one.
void dp_offhook(uint16_t line, uint16_t call_id);
/// Ends the dial attempt of the call (as DP_MSG_ONHOOK).
void dp_onhook(uint16_t line, uint16_t call_id);
/// 1 when the line is a hot line (an empty MATCH with TIMEOUT 0 for it).
int dp_check_for_plar_line(int line);
int dp_check_and_handle_plar_dialing(uint16_t line, uint16_t call_id);
/// 0 once after the plain dial key or a redial, else KPML dialling (kpml_get_state).
int dp_get_kpml_state();
int dp_get_digit_code_mode(uint16_t line);
void dp_enable_digit_code(uint16_t line, int mode);
void dp_cancel_offhook_timer();
void dp_update_dialed_type(uint16_t line, uint16_t call_id, uint32_t dialed_type);
void dp_update_redial_number(uint16_t line, const char* digits);
/// Adds a key to the dial attempt (or to the code in code mode).
void dp_store_digits(uint16_t line, uint16_t call_id, unsigned char key);
void dp_delete_last_digit(uint16_t line, uint16_t call_id);
void dp_auth_dial(uint16_t line, uint16_t call_id, const char* user, const char* pin);
void dp_mlpp_activate(uint16_t line, uint16_t call_id);
void dp_mlpp_dial(uint16_t line, uint16_t call_id, uint32_t feature);
/// A dial string that KPML collection produced, offered to the subscriptions of the call.
void dp_kpml_dialstring(uint16_t line, uint16_t call_id, const char* dialstring);

// ---- any thread (copies) ----
uint16_t dp_get_dialing_call_id();
uint16_t dp_get_redial_line();
/// The redial number (never null; a copy owned by the calling thread).
const char* dp_get_gredial_digits();
/// The digits dialled, else the redial number (never null; a copy owned by the calling thread).
const char* dp_get_gdialed_digits();
