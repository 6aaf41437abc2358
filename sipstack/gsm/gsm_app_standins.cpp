// Weak stand-ins for the stack applications the GSM task routes to (gsm_apps.h): the dial
// plan, KPML and remote call control, until they are built. Their messages are dropped (the
// GSM task releases the buffers), no digits are ever collected, no line is a private ringdown
// line and neither package registers with the subscription manager. The real modules replace
// these by defining the same functions.

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/gsm_apps.h"

#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK void dp_init(zprMsgQueue_t) {}
ZPR_WEAK void dp_reset() {}
ZPR_WEAK void dp_shutdown() {}
ZPR_WEAK void dp_process_msg(uint32_t, void*) {}
ZPR_WEAK void dp_dial_timeout(void*) {}
ZPR_WEAK void dp_int_abbrdial(uint16_t, uint16_t) {}
ZPR_WEAK void dp_kpml_dialstring(uint16_t, uint16_t, const char*) {}
ZPR_WEAK int dp_check_for_plar_line(int) { return 0; }
ZPR_WEAK const char* dp_get_gdialed_digits() { return ""; }
ZPR_WEAK void dp_offhook(uint16_t, uint16_t) {}
ZPR_WEAK void dp_onhook(uint16_t, uint16_t) {}
ZPR_WEAK void dp_int_update(uint16_t, uint16_t, const char*) {}
ZPR_WEAK void dp_int_cancel_offhook_timer(uint16_t, uint16_t) {}
ZPR_WEAK int dp_get_kpml_state() { return 0; }
ZPR_WEAK int dp_get_digit_code_mode(uint16_t) { return 0; }

ZPR_WEAK void kpml_init() {}
ZPR_WEAK void kpml_shutdown() {}
ZPR_WEAK void rcc_init() {}
ZPR_WEAK void rcc_shutdown() {}
ZPR_WEAK void kpml_process_msg(uint32_t, void*) {}
ZPR_WEAK void kpml_inter_digit_timer_callback(void*) {}
ZPR_WEAK void kpml_subscription_timer_callback(void*) {}
ZPR_WEAK int kpml_is_subscribed(uint16_t) { return 0; }

ZPR_WEAK void rcc_process_msg(uint32_t, void*) {}
ZPR_WEAK void rcc_state_timer_callback(void*) {}
ZPR_WEAK void rcc_update_state(uint16_t, uint16_t, int) {}
ZPR_WEAK void rcc_OOD_feature_event(cc_msg_t* msg) {
  if (GSMDebug && msg) {
    buginf("TOVAK-%s: %s: out-of-dialog feature %s dropped\n", "GSM", "rcc_OOD_feature_event",
           cc_feature_name(static_cast<int>(msg->feature.feature_id)));
  }
}
