// Weak stand-ins for remote call control (ccapp_neighbours.h) until it is built: it answers
// that it did nothing. The owning module replaces these by defining the same functions.

#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/common/zpr_debug.h"

#define ZPR_WEAK __attribute__((weak))

// ---- remote call control ----
ZPR_WEAK void rcc_yoxa_event(int call_id, int line, int, int, const char*) {
  if (g_rccDebug) buginf("TOVAK-%s: %d/%d, %s: no remote call control\n", "RCC", line, call_id, "rcc_yoxa_event");
}
ZPR_WEAK void rcc_yoxa_device_to_user_resp(int, int, int, int, int, int, int, int, const char*) {}
