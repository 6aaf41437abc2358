// The dial plan, KPML and remote call control doing the least, for the call-machine tests that record the stack
// applications themselves (stack_apps_fake, dnd_dial_plan_fake): every entry the machines, the
// line manager and the application task call is defined here, weak, so that a test's own
// recording definition takes its place and the real modules are never linked in beside them.
// Keys go to the call as DIGIT_BEGIN, dialling at once sends DIALSTRING with the digits, no
// line is a hot line, KPML never subscribes and remote call control takes no request.

#include <cstring>

#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/src-common/ccinit.h"

#define DO_LEAST __attribute__((weak))

DO_LEAST void dp_init(zprMsgQueue_t) {}
DO_LEAST void dp_reset() {}
DO_LEAST void dp_shutdown() {}
DO_LEAST void dp_process_msg(uint32_t, void*) {}
DO_LEAST void dp_dial_timeout(void*) {}
DO_LEAST void dp_int_abbrdial(uint16_t, uint16_t) {}
DO_LEAST void dp_kpml_dialstring(uint16_t, uint16_t, const char*) {}
DO_LEAST int dp_check_for_plar_line(int) { return 0; }
DO_LEAST const char* dp_get_gdialed_digits() { return ""; }
DO_LEAST void dp_offhook(uint16_t, uint16_t) {}
DO_LEAST void dp_onhook(uint16_t, uint16_t) {}
DO_LEAST void dp_int_update(uint16_t, uint16_t, const char*, uint32_t) {}
DO_LEAST void dp_int_cancel_offhook_timer(uint16_t, uint16_t) {}
DO_LEAST int dp_get_kpml_state() { return 0; }
DO_LEAST int dp_get_digit_code_mode(uint16_t) { return 0; }
DO_LEAST void dp_int_init_dialing_data(uint16_t, uint16_t) {}
DO_LEAST void dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean, const char* digits,
                                    const char* global_call_id, uint32_t monitor_mode) {
  if (digits && digits[0]) {
    cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, digits, global_call_id, monitor_mode, CC_DIALED_TYPE_DN);
  }
}
DO_LEAST void dp_int_do_redial(uint16_t, uint16_t) {}
DO_LEAST void dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char digit) {
  int key = digit >= '0' && digit <= '9' ? digit - '0' : digit == '*' ? 14 : digit == '#' ? 15 : digit;
  cc_int_digit_begin(CC_SRC_UI, CC_SRC_GSM, call_id, line, key);
}
DO_LEAST void dp_int_store_digit_string(uint16_t, uint16_t, const char*) {}
DO_LEAST uint16_t dp_get_redial_line() { return 0; }
DO_LEAST void dp_update_dialed_type(uint16_t, uint16_t, uint32_t) {}
DO_LEAST void dp_mlpp_activate(uint16_t, uint16_t) {}
DO_LEAST void dp_mlpp_dial(uint16_t, uint16_t, uint32_t) {}
DO_LEAST void dp_auth_dial(uint16_t, uint16_t, const char*, const char*) {}
DO_LEAST const char* dp_get_gredial_digits() { return ""; }

DO_LEAST void kpml_init() {}
DO_LEAST void kpml_shutdown() {}
DO_LEAST void kpml_process_msg(uint32_t, void*) {}
DO_LEAST void kpml_inter_digit_timer_callback(void*) {}
DO_LEAST void kpml_subscription_timer_callback(void*) {}
DO_LEAST int kpml_is_subscribed(uint16_t) { return 0; }

DO_LEAST void rcc_init() {}
DO_LEAST void rcc_shutdown() {}
DO_LEAST void rcc_process_msg(uint32_t, void*) {}
DO_LEAST void rcc_state_timer_callback(void*) {}
DO_LEAST void rcc_update_state(uint16_t, uint16_t, int) {}
DO_LEAST void rcc_OOD_feature_event(cc_msg_t*) {}
DO_LEAST void rcc_yoxa_event(int, int, int, int, const char*) {}
DO_LEAST void rcc_yoxa_device_to_user_resp(int, int, int, int, int, int, int, int, const char*) {}
