// Weak stand-ins for the stack applications of ccapp_neighbours.h until they are built:
// dialling at once sends DIALSTRING with the digits (as the dial plan does), a key goes to the
// call as DIGIT_BEGIN, and remote call control answers that it did nothing. The owning modules
// replace these by defining the same functions.

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "sipstack/ccapp/ccapp_neighbours.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/ccinit.h"

#define ZPR_WEAK __attribute__((weak))

namespace {

std::mutex dial_lock;
std::string redial_digits;
uint16_t redial_line = 0;

}  // namespace

// ---- dial plan ----
ZPR_WEAK void dp_int_init_dialing_data(uint16_t, uint16_t) {}
ZPR_WEAK void dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean, const char* digits,
                                    const char* global_call_id, uint32_t monitor_mode) {
  if (!digits || !digits[0]) return;
  {
    std::lock_guard<std::mutex> guard(dial_lock);
    redial_digits = digits;
    redial_line = line;
  }
  cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, digits, global_call_id, monitor_mode, CC_DIALED_TYPE_DN);
}
ZPR_WEAK void dp_int_do_redial(uint16_t line, uint16_t call_id) {
  std::string digits;
  {
    std::lock_guard<std::mutex> guard(dial_lock);
    digits = redial_digits;
  }
  if (!digits.empty()) cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, digits.c_str(), nullptr, 0, 1);
}
ZPR_WEAK void dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char digit) {
  // Keys by number: 0-9, 14 for '*', 15 for '#'; any other code (backspace) as it is.
  int key = digit >= '0' && digit <= '9' ? digit - '0' : digit == '*' ? 14 : digit == '#' ? 15 : digit;
  cc_int_digit_begin(CC_SRC_UI, CC_SRC_GSM, call_id, line, key);
}
ZPR_WEAK void dp_int_store_digit_string(uint16_t, uint16_t, const char*) {}
ZPR_WEAK uint16_t dp_get_redial_line() {
  std::lock_guard<std::mutex> guard(dial_lock);
  return redial_line;
}
ZPR_WEAK void dp_update_dialed_type(uint16_t, uint16_t, uint32_t) {}
ZPR_WEAK void dp_mlpp_activate(uint16_t, uint16_t) {}
ZPR_WEAK void dp_mlpp_dial(uint16_t, uint16_t, uint32_t) {}
ZPR_WEAK void dp_auth_dial(uint16_t, uint16_t, const char*, const char*) {}
ZPR_WEAK const char* dp_get_gredial_digits() {
  thread_local std::string copy;
  std::lock_guard<std::mutex> guard(dial_lock);
  copy = redial_digits;
  return copy.c_str();
}

// ---- remote call control ----
ZPR_WEAK void rcc_yoxa_event(int call_id, int line, int, int, const char*) {
  if (g_rccDebug) buginf("TOVAK-%s: %d/%d, %s: no remote call control\n", "RCC", line, call_id, "rcc_yoxa_event");
}
ZPR_WEAK void rcc_yoxa_device_to_user_resp(int, int, int, int, int, int, int, int, const char*) {}
