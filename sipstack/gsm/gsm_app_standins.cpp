// Weak stand-ins for remote call control (gsm_apps.h) until it is built: its messages are
// dropped (the GSM task releases the buffers) and the package does not register with the
// subscription manager. The real module replaces these by defining the same functions.

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/gsm_apps.h"

#define ZPR_WEAK __attribute__((weak))

ZPR_WEAK void rcc_init() {}
ZPR_WEAK void rcc_shutdown() {}

ZPR_WEAK void rcc_process_msg(uint32_t, void*) {}
ZPR_WEAK void rcc_state_timer_callback(void*) {}
ZPR_WEAK void rcc_update_state(uint16_t, uint16_t, int) {}
ZPR_WEAK void rcc_OOD_feature_event(cc_msg_t* msg) {
  if (GSMDebug && msg) {
    buginf("TOVAK-%s: %s: out-of-dialog feature %s dropped\n", "GSM", "rcc_OOD_feature_event",
           cc_feature_name(static_cast<int>(msg->feature.feature_id)));
  }
}
