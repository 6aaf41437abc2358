// Digit collection and dialling (see dialplanint.h).

#include "sipstack/gsm/dialplanint.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "sipstack/common/strlib.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_call_types.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/dialplan.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmshr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/kpmlmap.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config_ids.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Collects the keys dialled on a line and decides when the number goes to the call machines. The
// posting functions wrap a request in a message, and dp_process_msg later applies it on the GSM
// task to g_dp_int, which holds one dialling attempt at a time. Going off hook opens the attempt
// and starts the wait for a first key. A collected key is matched against the dial templates and
// either sends the number or restarts the timer, whose expiry sends what was collected. An update
// saves the number for redial before it closes the attempt.
const char kTag[] = "DIALPLAN";
// The line feature of an intercom line: its calls are never redialled.
constexpr int kLineFeatureIntercom = 23;

// One timer serves both waits, so the state records which one is running. dp_cancel_offhook_timer
// relies on it to stop the first-key wait without touching a wait between keys.
typedef enum { DP_TIMER_NONE = 0, DP_TIMER_FIRST_DIGIT = 1, DP_TIMER_INTER_DIGIT = 2 } dp_timer_state_t;

// The module's single dialling state.
struct dp_int_state_t {
  // Text collected for the current attempt, as typed and without any template rewrite. It is
  // cleared when the attempt starts and when it ends.
  char gDialed[DP_MAX_DIGITS];
  // Number used by the next redial. It outlives the attempt: end_dial_attempt leaves it alone and
  // dp_reset clears it.
  char gReDialed[DP_MAX_DIGITS];
  uint32_t gReDialedType;
  uint16_t gReDialedLine;
  // Fixed number a template gives for an empty dial string, or empty when the line has none. With
  // a zero offhook_timeout it is dialled at once, otherwise when the timer expires.
  char gPlarDigits[DP_MAX_DIGITS];
  // Wait for the first key. It comes from the configuration at the start of an attempt and may
  // then be replaced by the timeout of a template matching the empty string.
  uint32_t offhook_timeout;  // milliseconds
  zprTimer_t dial_timer;
  // Set once the number has been handed over. Later keys still reach KPML but are no longer
  // collected or matched, so the same number is not sent again by a further key.
  uint8_t dial_complete;
  // One-shot flag: dp_get_kpml_state reports 0 once while it is set, and clears it in doing so.
  uint8_t suppress_kpml;
  uint16_t line;
  uint16_t call_id;
  // Set between the first and second abbreviated-dial messages. Meanwhile keys are collected as an
  // index and bypass KPML and the templates.
  uint8_t abbr_dial_pending;
  int32_t digit_code_mode;
  // Code typed after digit-code mode is enabled, as it may be shown. It is kept apart from gDialed
  // so that the code does not become part of the dialled number.
  char dialed_code_str[DP_MAX_DIGITS];
  int32_t timer_state;
  // The dialled type of the dial attempt's number (the call records keep none of their own).
  uint32_t dialed_type;
};

// Zeroed by dp_init, which must run before dialling because it also creates the timer.
dp_int_state_t g_dp_int;
// What other tasks read: a copy the GSM task publishes under a small lock after each entry
// that may change it, so a reader never sees a half-written text. The GSM task's own state is
// touched by the GSM task alone and needs no lock (KPML and the dial plan call each other).
struct Published {
  char dialed[DP_MAX_DIGITS];
  char redialed[DP_MAX_DIGITS];
  uint16_t redial_line;
  uint16_t call_id;
};
Published published;
std::mutex publish_lock;

// Copies the shared fields in one locked step, so a reader gets a matching set. The lock is held
// for the copy alone, which lets entries that publish call each other without deadlock.
void publish() {
  std::lock_guard<std::mutex> guard(publish_lock);
  sstrncpy(published.dialed, g_dp_int.gDialed, sizeof(published.dialed));
  sstrncpy(published.redialed, g_dp_int.gReDialed, sizeof(published.redialed));
  published.redial_line = g_dp_int.gReDialedLine;
  published.call_id = g_dp_int.call_id;
}

// The dialled type the application task gave for a call it is about to dial.
std::mutex type_lock;
// Call the stored type belongs to, with 0 meaning that nothing is waiting. There is one slot, so a
// type given for another call replaces the one before it.
uint16_t type_call = 0;
uint32_t type_value = CC_DIALED_TYPE_NONE;

// Hands the stored type out once. A request from a different call gets CC_DIALED_TYPE_NONE and
// leaves the stored type in place for its own call.
uint32_t take_dialed_type(uint16_t call_id) {
  std::lock_guard<std::mutex> guard(type_lock);
  if (type_call != call_id) return CC_DIALED_TYPE_NONE;
  type_call = 0;
  return type_value;
}

// Publishes when the entry returns.
struct Publisher {
  // Running in the destructor covers early returns too, so an entry needs just one Publisher at
  // its top, declared before it changes the state.
  ~Publisher() { publish(); }
};

// Indexed by command minus DP_MSG_INIT_DIALING, so the order must follow the message enum. The
// assertion below checks the number of names, not their order.
const char* const kMsgNames[] = {
    "DP_MSG_INIT_DIALING", "DP_MSG_DIGIT_TIMER", "DP_MSG_DIGIT_STR", "DP_MSG_STORE_DIGIT",
    "DP_MSG_DIGIT",        "DP_MSG_DIAL_IMMEDIATE", "DP_MSG_REDIAL", "DP_MSG_ONHOOK",
    "DP_MSG_OFFHOOK",      "DP_MSG_CANCEL_OFFHOOK_TIMER", "DP_MSG_UPDATE", "DP_MSG_ABBRDIAL",
};
static_assert(sizeof(kMsgNames) / sizeof(kMsgNames[0]) == DP_MSG_ABBRDIAL - DP_MSG_INIT_DIALING + 1,
              "one name per dial-plan message");

// Seconds of a template as a timer duration: a value whose milliseconds do not fit is capped
// rather than wrapped into a short or negative wait.
uint32_t seconds_to_ms(long long seconds) {
  if (seconds <= 0) return 0;
  // The product is formed in 64 bits so that the cap is tested before narrowing: 10 seconds give
  // 10000 ms, while a product above DP_MAX_TIMEOUT_MS becomes that maximum.
  unsigned long long ms = static_cast<unsigned long long>(seconds) * 1000ull;
  return ms > DP_MAX_TIMEOUT_MS ? DP_MAX_TIMEOUT_MS : static_cast<uint32_t>(ms);
}

// Reads a duration already in milliseconds. Zero, a negative value or a setting that leaves value
// untouched yields the fallback, and a large one is capped as in seconds_to_ms.
uint32_t config_ms(int id, uint32_t fallback) {
  int value = 0;
  config_get_value(id, &value, sizeof(value));
  return value > 0 ? (static_cast<uint32_t>(value) > DP_MAX_TIMEOUT_MS ? DP_MAX_TIMEOUT_MS : static_cast<uint32_t>(value))
                   : fallback;
}

// ---- posting ----

void post(dp_msg_command_t command, const dp_int_msg_t& fields, const char* fname) {
  // The buffer belongs to this function until the send succeeds. After that it must not be touched
  // here, and it is released below only if the send fails. Both failures are logged and not
  // reported to the caller.
  auto* msg = static_cast<dp_int_msg_t*>(gsm_get_buffer(sizeof(dp_int_msg_t)));
  if (!msg) {
    err_msg("TOVAK-MSG_BUF: %s : no msg buffer available\n", fname);
    return;
  }
  *msg = fields;
  if (gsm_send_msg(command, msg, sizeof(dp_int_msg_t)) != 0) {
    err_msg("TOVAK-MSG_SEND: %s : unable to send msg\n", fname);
    zprReleaseBuffer(msg);
  }
}

// Value initialisation matters: a field the poster does not set reads as zero or an empty string,
// which the handlers treat as not given.
dp_int_msg_t fields_of(uint16_t line, uint16_t call_id) {
  dp_int_msg_t m{};
  m.line = line;
  m.call_id = call_id;
  return m;
}

// ---- timer ----

void start_timer(uint32_t ms, dp_timer_state_t state) {
  if (!g_dp_int.dial_timer) return;
  // A running wait is cancelled first, so each key restarts the full interval. Without a timer,
  // before dp_init or after dp_shutdown, the call does nothing.
  zprCancelTimer(g_dp_int.dial_timer);
  zprStartTimer(g_dp_int.dial_timer, ms, nullptr);
  g_dp_int.timer_state = state;
}

void cancel_timer() {
  if (g_dp_int.dial_timer) zprCancelTimer(g_dp_int.dial_timer);
  g_dp_int.timer_state = DP_TIMER_NONE;
}

// ---- sending to the call machines ----

void send_dialstring(uint16_t line, uint16_t call_id, const char* digits, const char* global_call_id,
                     uint32_t monitor_mode, uint32_t dialed_type) {
  // The call-machine interface takes the call before the line, the reverse of this module's own
  // order. Both are integers, so swapped arguments would compile unnoticed.
  cc_int_dialstring(CC_SRC_GSM, CC_SRC_GSM, call_id, line, digits, global_call_id, monitor_mode, dialed_type);
}

// Returns the attempt to idle, with line and call both 0. Redial data is kept, and KPML's buffer
// is left to the caller. Code that still needs gDialed must read it before calling this.
void end_dial_attempt() {
  g_dp_int.call_id = 0;
  g_dp_int.line = 0;
  g_dp_int.dial_complete = 0;
  g_dp_int.suppress_kpml = 0;
  g_dp_int.abbr_dial_pending = 0;
  g_dp_int.digit_code_mode = 0;
  g_dp_int.dialed_type = CC_DIALED_TYPE_NONE;
  g_dp_int.gDialed[0] = '\0';
  g_dp_int.dialed_code_str[0] = '\0';
  g_dp_int.gPlarDigits[0] = '\0';
  cancel_timer();
}

void start_dial_attempt(uint16_t line, uint16_t call_id) {
  g_dp_int.call_id = call_id;
  g_dp_int.line = line;
  g_dp_int.dial_complete = 0;
  g_dp_int.abbr_dial_pending = 0;
  g_dp_int.digit_code_mode = 0;
  g_dp_int.timer_state = DP_TIMER_NONE;
  g_dp_int.dialed_type = CC_DIALED_TYPE_NONE;
  g_dp_int.gDialed[0] = '\0';
  g_dp_int.dialed_code_str[0] = '\0';
  // The setting is read afresh for each attempt, because a template may have overwritten
  // offhook_timeout during the last one. Without a usable setting the wait is 10 seconds, or 10000
  // ms.
  g_dp_int.offhook_timeout = config_ms(CFGID_offhookToFirstDigitTimer, seconds_to_ms(DP_DEFAULT_TIMEOUT));
  kpml_flush_quarantine_buffer(line, call_id);
}

bool is_dialling(uint16_t line, uint16_t call_id) { return line == g_dp_int.line && call_id == g_dp_int.call_id; }

// Turns a key character into the code carried by the digit event: '7' becomes 7, '*' becomes 14
// and '#' becomes 15.
int key_code(unsigned char key) {
  if (key >= '0' && key <= '9') return key - '0';
  if (key == '*') return 14;
  if (key == '#') return 15;
  return key - '0';
}

// The call's called number follows the code as shown, so the display never shows the code
// itself in hidden mode.
void send_code_callinfo(uint16_t line, uint16_t call_id, const char* shown) {
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return;
  string_t& called = dcb->caller_id.called_number;
  // The call record owns this string: an existing one is updated, and the first code allocates it.
  // The returned handle must be stored back, since it may differ from the old one.
  called = called ? strlib_update(called, shown, __FILE__, __LINE__) : strlib_malloc(shown, -1, __FILE__, __LINE__);
  cc_feature_data_t data{};
  data.callinfo.caller_id = dcb->caller_id;  // copied by the message
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_CALLINFO, &data);
}

// The code as the log may show it: hidden codes are masked.
std::string loggable_code(const char* code) {
  // The mask keeps the length, so a four-key code appears as "****". In the other modes the text
  // is returned unchanged.
  if (g_dp_int.digit_code_mode != DP_CODE_MODE_HIDE) return code;
  return std::string(strlen(code), '*');
}

// ---- one key ----

void update_keypress(uint16_t line, uint16_t call_id, unsigned char key) {
  static const char fname[] = "dp_update_keypress";
  if (DpintDebug) buginf("TOVAK-%s: %d/%d, %s: KEY .\n", "DP_API", line, call_id, fname);
  // Later lookups use the mapped identifier, so the mapping must come before the state is read.
  call_id = fsmshr_map_ui_call_id(call_id);
  const int state = lsm_get_state(call_id);
  if (state == -1) {
    if (DpintDebug) buginf("TOVAK-%s: %s: call not found\n", kTag, fname);
    return;
  }
  // In these states the key belongs to the call and not to a number being collected. It is passed
  // on as a digit event and offered to KPML, then leaves before the dialling state is touched.
  if (state == LSM_S_RINGOUT || state == LSM_S_CONNECTED || state == LSM_S_HOLDING) {
    if (DpintDebug) buginf("TOVAK-%s: %s: digit received in LSM state %s\n", kTag, fname, lsm_state_name(state));
    cc_int_digit_begin(CC_SRC_GSM, CC_SRC_GSM, call_id, line, key_code(key));
    // A result of 0 from KPML means the key is put in its quarantine buffer here. The same pairing
    // is used below for keys pressed while dialling.
    if (kpml_update_dialed_digits(line, call_id, key) == 0) kpml_quarantine_digits(line, call_id, key);
    return;
  }
  if (line != g_dp_int.line) {
    if (DpintDebug) buginf("TOVAK-%s: %s: line %d does not match dialplan line %d\n", kTag, fname, line, g_dp_int.line);
    return;
  }
  if (g_dp_int.gPlarDigits[0] != '\0') {
    if (g_dp_int.offhook_timeout != 0) {
      // A warm line: the first key takes over from the fixed number.
      cancel_timer();
      g_dp_int.gPlarDigits[0] = '\0';
    } else if (g_dp_int.digit_code_mode == 0) {
      if (DpintDebug) buginf("TOVAK-%s: %s: warm line\n", kTag, fname);
      return;
    }
  }
  if (key == 0) {
    if (DpintDebug) buginf("TOVAK-%s: %s: digit is 0\n", kTag, fname);
    return;
  }
  // Index digits are edited and timed here and then leave, so they are never matched as a
  // telephone number. The second abbreviated-dial message turns them into the index.
  if (g_dp_int.abbr_dial_pending) {
    if (key == DP_BACKSPACE_KEY) {
      dp_delete_last_digit(line, call_id);
    } else {
      dp_store_digits(line, call_id, key);
    }
    start_timer(config_ms(CFGID_interDigitTimer, seconds_to_ms(DP_DEFAULT_TIMEOUT)), DP_TIMER_INTER_DIGIT);
    return;
  }
  const int features[] = {CC_FEATURE_OFFHOOK_ABBRDIAL};
  ui_control_feature(line, call_id, features, 1, FALSE);
  // KPML sees the key before the templates do. A backspace removes a stored key here only when
  // KPML returns 0.
  if (kpml_update_dialed_digits(line, call_id, key) == 0) {
    if (key == DP_BACKSPACE_KEY) dp_delete_last_digit(line, call_id);
    kpml_quarantine_digits(line, call_id, key);
  }
  // From here on a key adds to the number, which makes sense only while the call is still off
  // hook. A backspace has been dealt with above and does not restart the timer.
  if (key == DP_BACKSPACE_KEY || state != LSM_S_OFFHOOK) return;
  if (g_dp_int.dial_complete) {
    if (DpintDebug) {
      buginf("TOVAK-%s: %s: Dialplan Match Completed: line=%d call_id=%d digits=%d", kTag, fname, line, call_id,
             static_cast<int>(strlen(g_dp_int.gDialed)));
    }
    return;
  }
  // The key has to be stored before the match, which works on the whole text collected so far and
  // not on the single key.
  dp_store_digits(line, call_id, key);
  // The match writes these only when a template decides them, so the presets hold otherwise: with
  // nothing matched the wait is 10 seconds.
  int timeout = DP_DEFAULT_TIMEOUT;
  int tone = DP_DEFAULT_TONE;
  const dp_match_result_t result = MatchDialTemplate(g_dp_int.gDialed, line, &timeout, nullptr, 0, nullptr, &tone);
  switch (result) {
    case DP_MATCH_GIVE_TONE:
      if (DpintDebug) buginf("TOVAK-%s: %s: Give tone\n", kTag, fname);
      if (lsm_get_state(call_id) == -1) {
        if (DpintDebug) buginf("TOVAK-%s: %s: call not found\n", kTag, fname);
      } else {
        cc_action_data_t data{};
        // The current tone is stopped before the separator's tone starts. Collection goes on
        // afterwards: the inter-digit timer is started below, as for an unfinished number.
        cc_call_action(call_id, line, CC_ACTION_STOP_TONE, &data);
        data.tone.tone = static_cast<uint32_t>(tone);
        cc_call_action(call_id, line, CC_ACTION_PLAY_TONE, &data);
      }
      break;
    case DP_MATCH_DIAL_NOW:
      if (DpintDebug) buginf("TOVAK-%s: %s: Dial immediately\n", kTag, fname);
      // The timer is stopped so that its expiry cannot send the number a second time, and
      // dial_complete keeps later keys out of the collected text.
      cancel_timer();
      g_dp_int.dial_complete = 1;
      send_dialstring(g_dp_int.line, g_dp_int.call_id, g_dp_int.gDialed, nullptr, 0, CC_DIALED_TYPE_NONE);
      kpml_flush_quarantine_buffer(line, call_id);
      return;
    case DP_MATCH_FULL_PATTERN:
      if (DpintDebug) buginf("TOVAK-%s: %s: Full pattern match\n", kTag, fname);
      // With the pattern "9,......." and TIMEOUT 0, the seventh key after the 9 completes the
      // match and the number goes out at once. A positive timeout leaves time for more keys, and
      // the timer sends the number.
      if (timeout <= 0) {
        send_dialstring(g_dp_int.line, g_dp_int.call_id, g_dp_int.gDialed, nullptr, 0, CC_DIALED_TYPE_NONE);
        kpml_flush_quarantine_buffer(line, call_id);
        cancel_timer();
        g_dp_int.dial_complete = 1;
        return;
      }
      cc_int_digit_begin(CC_SRC_GSM, CC_SRC_GSM, call_id, line, key_code(key));
      break;
    // DP_MATCH_NONE, DP_MATCH_WILDCARD and DP_MATCH_EXACT arrive here. Even a complete number is
    // not sent directly in these cases but by the timer, after the template's timeout: 3 seconds
    // give 3000 ms.
    default:
      if (DpintDebug) buginf("TOVAK-%s: %s: No match\n", kTag, fname);
      cc_int_digit_begin(CC_SRC_GSM, CC_SRC_GSM, call_id, line, key_code(key));
      break;
  }
  const uint32_t ms = seconds_to_ms(timeout);
  if (DpintDebug) buginf("TOVAK-%s: %s: line=%d call_id=%d timeout=%u\n", kTag, fname, line, call_id, ms);
  start_timer(ms, DP_TIMER_INTER_DIGIT);
}

// ---- message handlers ----

void handle_digit_timer() {
  static const char fname[] = "dp_dial_timeout";
  // The timer message carries no line or call, so the expiry applies to whichever attempt is
  // current when the message is handled.
  const uint16_t line = g_dp_int.line;
  const uint16_t call_id = g_dp_int.call_id;
  g_dp_int.timer_state = DP_TIMER_NONE;
  if (DpintDebug) {
    buginf("TOVAK-%s: %s: line=%d call_id=%d dialed digits=%s\n", kTag, fname, line, call_id,
           loggable_code(g_dp_int.gDialed).c_str());
  }
  // An abbreviated dial whose index was not confirmed in time ends the call with a busy cause, and
  // its digits are not sent as a number.
  if (g_dp_int.abbr_dial_pending) {
    cc_int_release(CC_SRC_SIP, CC_SRC_GSM, call_id, line, CC_CAUSE_BUSY, nullptr, nullptr);
    return;
  }
  const char* number = nullptr;
  // The fixed number of a warm line comes first. A key pressed in time has already cleared it, in
  // which case the collected text is used.
  if (g_dp_int.gPlarDigits[0] != '\0') {
    number = g_dp_int.gPlarDigits;
  } else if (g_dp_int.gDialed[0] != '\0' || g_dp_int.dial_complete) {
    number = g_dp_int.gDialed;
  }
  if (number && number[0] != '\0') {
    kpml_flush_quarantine_buffer(line, call_id);
    send_dialstring(line, call_id, number, nullptr, 0, CC_DIALED_TYPE_NONE);
    return;
  }
  // Nothing dialled before the first-digit time-out.
  cc_int_onhook(CC_SRC_GSM, CC_SRC_GSM, 0, 0, call_id, line, FALSE, 0);
}

void handle_dial_immediate(const dp_int_msg_t& m) {
  static const char fname[] = "dp_dial_immediate";
  // A request left over from an earlier call is dropped here, before it can stop the timer or
  // overwrite the digits of the current one.
  if (!is_dialling(m.line, m.call_id)) return;
  if (g_dp_int.gPlarDigits[0] != '\0' && g_dp_int.offhook_timeout == 0) {
    if (DpintDebug) buginf("TOVAK-%s: %s: Line is PLAR, ignoring dial request\n", kTag, fname);
    return;
  }
  cancel_timer();
  // Must be tested before dial_complete is set below: the done key is reported to KPML only if the
  // number had already been completed earlier.
  if (g_dp_int.dial_complete && sip_regmgr_get_cc_mode() != CC_MODE_BRIXA) {
    if (kpml_update_dialed_digits(m.line, m.call_id, DP_DIAL_DONE_KEY) == 0) {
      kpml_quarantine_digits(m.line, m.call_id, DP_DIAL_DONE_KEY);
    }
  }
  // Without digits but with a global call identifier, the request takes the call off hook under
  // that identifier, and no dial string is sent.
  if (m.digits[0] == '\0' && m.global_call_id[0] != '\0') {
    cc_int_offhook(CC_SRC_GSM, CC_SRC_GSM, 0xFFFF, 0, m.call_id, m.line, m.global_call_id, m.monitor_mode, 0);
    return;
  }
  g_dp_int.dial_complete = 1;
  // Digits in the request replace the collected text. An empty request keeps it, so what was typed
  // so far is dialled, and if that is empty too nothing is sent.
  if (m.digits[0] != '\0') sstrncpy(g_dp_int.gDialed, m.digits, sizeof(g_dp_int.gDialed));
  if (g_dp_int.gDialed[0] == '\0') return;
  g_dp_int.line = m.line;
  g_dp_int.call_id = m.call_id;
  // The type is taken at this point because it was left for this very call. Keeping it in the
  // state lets handle_update store it with the redial number.
  g_dp_int.dialed_type = take_dialed_type(m.call_id);
  kpml_flush_quarantine_buffer(m.line, m.call_id);
  send_dialstring(m.line, m.call_id, g_dp_int.gDialed, m.global_call_id[0] ? m.global_call_id : nullptr,
                  m.monitor_mode, g_dp_int.dialed_type);
  // A clear dial_flag turns KPML away for this call: the subscription is rejected and the next
  // dp_get_kpml_state reports 0.
  if (!m.dial_flag) {
    g_dp_int.suppress_kpml = 1;
    kpml_set_subscription_reject(m.line, m.call_id);
    kpml_flush_quarantine_buffer(m.line, m.call_id);
  }
}

void handle_redial(const dp_int_msg_t& m) {
  static const char fname[] = "dp_do_redial";
  if (DpintDebug) buginf("TOVAK-%s: %s: redial type %u\n", kTag, fname, g_dp_int.gReDialedType);
  uint16_t line = m.line ? m.line : g_dp_int.gReDialedLine;
  if (!ccsip_is_line_registered(line)) {
    if (!ccsip_is_line_registered(1)) {
      if (DpintDebug) buginf("TOVAK-%s: %s:  prime line %d unregistered\n", kTag, fname, 1);
      return;
    }
    if (DpintDebug) buginf("TOVAK-%s: %s: line %d unregistered, use line %d instead \n", kTag, fname, line, 1);
    line = 1;
  }
  if (g_dp_int.gReDialed[0] == '\0') {
    if (DpintDebug) buginf("TOVAK-%s: %s: NO REDIAL STRING line=%d call_id=%d\n", kTag, fname, line, m.call_id);
    return;
  }
  // The number is also made the current dialled text, so readers of the dialled digits see it and
  // a later update can save it again.
  sstrncpy(g_dp_int.gDialed, g_dp_int.gReDialed, sizeof(g_dp_int.gDialed));
  g_dp_int.line = line;
  g_dp_int.call_id = m.call_id;
  g_dp_int.suppress_kpml = 1;
  g_dp_int.dial_complete = 1;
  cancel_timer();
  kpml_set_subscription_reject(line, m.call_id);
  kpml_flush_quarantine_buffer(line, m.call_id);
  send_dialstring(line, m.call_id, g_dp_int.gReDialed, nullptr, 0, g_dp_int.gReDialedType);
}

void handle_update(const dp_int_msg_t& m) {
  static const char fname[] = "dp_update";
  if (DpintDebug) buginf("TOVAK-%s: %s:  Entered. \n", kTag, fname);
  int feature = 0;
  config_get_line_value(CFGID_LINE_Feat, &feature, sizeof(feature), m.line);
  const char* dialled = g_dp_int.gDialed;
  // Service URIs and intercom calls are not numbers a user would want repeated, so they leave the
  // previous redial number in place.
  if (dialled[0] != '\0' && strcmp(dialled, DP_MLPP_OFFHOOK_URI) != 0 &&
      strncmp(dialled, DP_BLF_PICKUP_URI, strlen(DP_BLF_PICKUP_URI)) != 0 && feature != kLineFeatureIntercom) {
    dp_update_redial_number(m.line, dialled);
    g_dp_int.gReDialedLine = m.line;
    g_dp_int.gReDialedType = is_dialling(m.line, m.call_id) ? g_dp_int.dialed_type : static_cast<uint32_t>(CC_DIALED_TYPE_NONE);
  }
  const size_t prefix = strlen(DP_MLPP_OFFHOOK_URI);
  if (strncmp(g_dp_int.gReDialed, DP_MLPP_OFFHOOK_URI, prefix) == 0) {
    // Source and destination are the same buffer, so the remainder is copied out first: the prefix
    // followed by "1234" becomes "1234".
    std::string rest = g_dp_int.gReDialed + prefix;
    sstrncpy(g_dp_int.gReDialed, rest.c_str(), sizeof(g_dp_int.gReDialed));
  }
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(m.call_id);
  // An abbreviated dial keeps no keys of its own: what the call reached is dialled again, as
  // the kind of number it is (a URI again as a URI).
  if (dcb && dcb->active_feature == CC_FEATURE_ABBRDIAL && m.digits[0] != '\0') {
    sstrncpy(g_dp_int.gReDialed, m.digits, sizeof(g_dp_int.gReDialed));
    g_dp_int.gReDialedType = m.dialed_type;
    g_dp_int.gReDialedLine = m.line;
  }
  // Ending the attempt clears gDialed and dialed_type, so it must follow the redial handling
  // above. An update for another call saves its data but leaves the current attempt running.
  if (is_dialling(m.line, m.call_id)) {
    end_dial_attempt();
    kpml_flush_quarantine_buffer(m.line, m.call_id);
  }
}

void handle_abbrdial(const dp_int_msg_t& m) {
  // The first message only opens index entry. The second reads the collected digits and starts the
  // dial.
  if (!g_dp_int.abbr_dial_pending) {
    g_dp_int.abbr_dial_pending = 1;
    return;
  }
  // One to three decimal digits make an index; anything else selects index 0.
  const char* digits = g_dp_int.gDialed;
  const size_t n = strlen(digits);
  bool numeric = n >= 1 && n <= 3;
  for (size_t i = 0; numeric && i < n; ++i) numeric = isdigit(static_cast<unsigned char>(digits[i])) != 0;
  cc_feature_data_t data{};
  // "12" selects index 12, while an empty text, "1234" or "1*" selects 0. The three-digit limit
  // keeps the index at 999 or less, well within 16 bits.
  data.abbrdial.index = numeric ? static_cast<uint16_t>(atoi(digits)) : 0;
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, m.call_id, m.line, CC_FEATURE_ABBRDIAL, &data);
  cancel_timer();
  g_dp_int.abbr_dial_pending = 0;
}

}  // namespace

// ---- posting functions ----

void dp_int_init_dialing_data(uint16_t line, uint16_t call_id) {
  post(DP_MSG_INIT_DIALING, fields_of(line, call_id), __func__);
}

void dp_int_update_key_string(uint16_t line, uint16_t call_id, const char* keys) {
  dp_int_msg_t m = fields_of(line, call_id);
  sstrncpy(m.digits, keys, sizeof(m.digits));
  post(DP_MSG_DIGIT_STR, m, __func__);
}

void dp_int_store_digit_string(uint16_t line, uint16_t call_id, const char* digits) {
  dp_int_msg_t m = fields_of(line, call_id);
  sstrncpy(m.digits, digits, sizeof(m.digits));
  post(DP_MSG_STORE_DIGIT, m, __func__);
}

void dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char key) {
  dp_int_msg_t m = fields_of(line, call_id);
  m.digit = key;
  post(DP_MSG_DIGIT, m, __func__);
}

// An empty digits text asks the handler to dial what has been collected. dial_flag decides whether
// KPML stays available for the call.
void dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean dial_flag, const char* digits,
                           const char* global_call_id, uint32_t monitor_mode) {
  dp_int_msg_t m = fields_of(line, call_id);
  sstrncpy(m.digits, digits, sizeof(m.digits));
  m.dial_flag = dial_flag ? 1 : 0;
  sstrncpy(m.global_call_id, global_call_id, sizeof(m.global_call_id));
  m.monitor_mode = monitor_mode;
  post(DP_MSG_DIAL_IMMEDIATE, m, __func__);
}

void dp_int_do_redial(uint16_t line, uint16_t call_id) { post(DP_MSG_REDIAL, fields_of(line, call_id), __func__); }
void dp_int_onhook(uint16_t line, uint16_t call_id) { post(DP_MSG_ONHOOK, fields_of(line, call_id), __func__); }
void dp_int_offhook(uint16_t line, uint16_t call_id) { post(DP_MSG_OFFHOOK, fields_of(line, call_id), __func__); }
void dp_int_cancel_offhook_timer(uint16_t line, uint16_t call_id) {
  post(DP_MSG_CANCEL_OFFHOOK_TIMER, fields_of(line, call_id), __func__);
}
void dp_int_update(uint16_t line, uint16_t call_id, const char* called_number, uint32_t dialed_type) {
  dp_int_msg_t m = fields_of(line, call_id);
  sstrncpy(m.digits, called_number, sizeof(m.digits));
  m.dialed_type = dialed_type;
  post(DP_MSG_UPDATE, m, __func__);
}
void dp_int_abbrdial(uint16_t line, uint16_t call_id) { post(DP_MSG_ABBRDIAL, fields_of(line, call_id), __func__); }

// ---- GSM task ----

void dp_init(zprMsgQueue_t gsm_queue) {
  Publisher publisher;
  // The old timer has to be destroyed before the state is zeroed, because the only handle to it is
  // stored there.
  if (g_dp_int.dial_timer) zprDestroyTimer(g_dp_int.dial_timer);
  g_dp_int = dp_int_state_t{};
  g_dp_int.dial_timer = zprCreateTimer("dial_timeout", GSM_DIAL_TIMEOUT_TIMER, GSM_TIMER_EXPIRY, gsm_queue);
}

void dp_shutdown() {
  if (g_dp_int.dial_timer) zprDestroyTimer(g_dp_int.dial_timer);
  // With a null handle, start_timer returns early and cancel_timer skips the cancel, so a late
  // request does not use the destroyed timer.
  g_dp_int.dial_timer = nullptr;
  FreeDialTemplates();
}

void dp_reset() {
  Publisher publisher;
  if (DpintDebug) buginf("TOVAK-%s: %s: Reset dp_int module\n", kTag, __func__);
  // Only the redial data is cleared and a dial in progress carries on. With the text empty, the
  // next saved number announces redial to the user interface again.
  g_dp_int.gReDialed[0] = '\0';
  g_dp_int.gReDialedType = CC_DIALED_TYPE_NONE;
}

const char* dp_get_msg_string(uint32_t command) {
  if (command < DP_MSG_INIT_DIALING || command > DP_MSG_ABBRDIAL) return "DP_MSG_UNKNOWN_CMD";
  return kMsgNames[command - DP_MSG_INIT_DIALING];
}

// Expiry is turned into an ordinary message so that it is handled in order with the keys. The
// argument is ignored.
void dp_dial_timeout(void*) { post(DP_MSG_DIGIT_TIMER, dp_int_msg_t{}, __func__); }

// Applies one message to the dialling state. The buffer is read but not released here, and a null
// buffer is ignored. The Publisher makes the result visible to other tasks after each handled
// command.
void dp_process_msg(uint32_t command, void* buffer) {
  if (DpintDebug) buginf("TOVAK-%s: %s: cmd= %s\n", kTag, __func__, dp_get_msg_string(command));
  const auto* m = static_cast<const dp_int_msg_t*>(buffer);
  if (!m) return;
  Publisher publisher;
  switch (command) {
    case DP_MSG_INIT_DIALING:
      // A repeated request for the current call must not erase keys already collected, so just its
      // KPML buffer is flushed.
      if (!is_dialling(m->line, m->call_id)) start_dial_attempt(m->line, m->call_id);
      kpml_flush_quarantine_buffer(m->line, m->call_id);
      break;
    case DP_MSG_DIGIT_TIMER: handle_digit_timer(); break;
    case DP_MSG_DIGIT_STR: {
      // A call of 0 means the current one. Each character then takes the same path as a pressed
      // key, so a template can complete in the middle of the string.
      const uint16_t call_id = m->call_id ? m->call_id : g_dp_int.call_id;
      for (const char* k = m->digits; *k && k < m->digits + sizeof(m->digits); ++k) {
        update_keypress(m->line, call_id, static_cast<unsigned char>(*k));
      }
      break;
    }
    case DP_MSG_STORE_DIGIT:
      // Replaces the whole collected text, without matching it or starting the timer. A match on
      // either the line or the call is enough.
      if (m->line == g_dp_int.line || m->call_id == g_dp_int.call_id) {
        sstrncpy(g_dp_int.gDialed, m->digits, sizeof(g_dp_int.gDialed));
        if (DpintDebug) buginf("TOVAK-%s: %s: stored digits = %s", kTag, __func__, g_dp_int.gDialed);
      }
      break;
    case DP_MSG_DIGIT: update_keypress(m->line, m->call_id, m->digit); break;
    case DP_MSG_DIAL_IMMEDIATE: handle_dial_immediate(*m); break;
    case DP_MSG_REDIAL: handle_redial(*m); break;
    case DP_MSG_ONHOOK:
      if (is_dialling(m->line, m->call_id)) end_dial_attempt();
      break;
    case DP_MSG_OFFHOOK: dp_offhook(m->line, m->call_id); break;
    case DP_MSG_CANCEL_OFFHOOK_TIMER: dp_cancel_offhook_timer(); break;
    case DP_MSG_UPDATE: handle_update(*m); break;
    case DP_MSG_ABBRDIAL: handle_abbrdial(*m); break;
    default: break;
  }
}

void dp_offhook(uint16_t line, uint16_t call_id) {
  Publisher publisher;
  // A second off-hook for the same call only restarts the first-key wait and keeps the digits.
  // Once the number has been sent, no wait is started.
  if (is_dialling(line, call_id) && call_id != 0) {
    if (!g_dp_int.dial_complete) start_timer(g_dp_int.offhook_timeout, DP_TIMER_FIRST_DIGIT);
    return;
  }
  start_dial_attempt(line, call_id);
  // A return of 0 includes the warm line. The same timer then waits for the first key, and if none
  // comes its expiry dials the fixed number.
  if (!dp_check_and_handle_plar_dialing(line, call_id)) start_timer(g_dp_int.offhook_timeout, DP_TIMER_FIRST_DIGIT);
}

void dp_onhook(uint16_t line, uint16_t call_id) {
  Publisher publisher;
  if (is_dialling(line, call_id)) end_dial_attempt();
}

int dp_check_for_plar_line(int line) {
  int timeout = 0;
  // Only a template for the empty string gives an exact match on "". A positive timeout there
  // makes a warm line, which is not reported here.
  if (MatchDialTemplate("", static_cast<uint16_t>(line), &timeout, nullptr, 0, nullptr, nullptr) == DP_MATCH_EXACT &&
      timeout <= 0) {
    if (DpintDebug) buginf("TOVAK-%s: %s: line=%d PLAR line\n", kTag, __func__, line);
    return 1;
  }
  return 0;
}

int dp_check_and_handle_plar_dialing(uint16_t line, uint16_t call_id) {
  Publisher publisher;
  const uint32_t preset_ms = g_dp_int.offhook_timeout;
  const int preset = static_cast<int>(preset_ms / 1000);
  int timeout = preset;
  const dp_match_result_t result = MatchDialTemplate("", line, &timeout, g_dp_int.gPlarDigits,
                                                     sizeof(g_dp_int.gPlarDigits), nullptr, nullptr);
  // The comparison is in whole seconds, so an untouched result keeps the exact setting: 15500 ms
  // is offered as 15, and if 15 comes back the wait stays 15500 ms.
  if (timeout != preset) g_dp_int.offhook_timeout = seconds_to_ms(timeout);
  if (result != DP_MATCH_EXACT) {
    // The rewrite starts as the dialled (empty) text: only a template for the empty string
    // leaves a number for the line.
    g_dp_int.gPlarDigits[0] = '\0';
    return 0;
  }
  if (g_dp_int.offhook_timeout != 0) return 0;  // a warm line: dialled when the timer expires
  // Marked complete before sending, so off-hook does not start a wait and keys are not added to
  // the fixed number.
  g_dp_int.dial_complete = 1;
  g_dp_int.suppress_kpml = 0;
  kpml_set_subscription_reject(line, call_id);
  kpml_flush_quarantine_buffer(line, call_id);
  send_dialstring(line, call_id, g_dp_int.gPlarDigits, nullptr, 0, CC_DIALED_TYPE_NONE);
  sstrncpy(g_dp_int.gDialed, g_dp_int.gPlarDigits, sizeof(g_dp_int.gDialed));
  return 1;
}

int dp_get_kpml_state() {
  Publisher publisher;
  // Reading the state has a side effect: the first query after a suppressed dial returns 0 and
  // clears the flag, and the next one gets KPML's own state.
  if (g_dp_int.suppress_kpml) {
    g_dp_int.suppress_kpml = 0;
    return 0;
  }
  return kpml_get_state();
}

int dp_get_digit_code_mode(uint16_t line) {
  Publisher publisher;
  if (line != g_dp_int.line) {
    if (DpintDebug) buginf("TOVAK-%s: %s: line %d does not match dialplan line %d\n", kTag, __func__, line, g_dp_int.line);
    return 0;
  }
  return g_dp_int.digit_code_mode;
}

void dp_enable_digit_code(uint16_t line, int mode) {
  Publisher publisher;
  if (line != g_dp_int.line) {
    if (DpintDebug) buginf("TOVAK-%s: %s: line %d does not match dialplan line %d\n", kTag, __func__, line, g_dp_int.line);
    return;
  }
  if (DpintDebug) buginf("TOVAK-%s: %s: enable digit code, line = %d, mode = %d\n", kTag, __func__, line, mode);
  g_dp_int.digit_code_mode = mode;
  g_dp_int.dialed_code_str[0] = '\0';
  // The number reached so far is saved for redial before any code is typed. Code keys go to
  // dialed_code_str, so a redial repeats the number without the code.
  if (mode > 0) {
    sstrncpy(g_dp_int.gReDialed, g_dp_int.gDialed, sizeof(g_dp_int.gReDialed));
    g_dp_int.gReDialedLine = line;
  }
}

void dp_cancel_offhook_timer() {
  Publisher publisher;
  // Once a key has started the inter-digit wait, that wait must survive, because its expiry is
  // what sends the number.
  if (g_dp_int.timer_state == DP_TIMER_FIRST_DIGIT) cancel_timer();
}

void dp_update_dialed_type(uint16_t line, uint16_t call_id, uint32_t dialed_type) {
  // Called by the application task before it asks to dial: kept until the dial request of
  // that call reaches the GSM task.
  std::lock_guard<std::mutex> guard(type_lock);
  type_call = call_id;
  type_value = dialed_type;
  if (DpintDebug) buginf("TOVAK-%s: %s: line_id=%d, call_id=%d type=%u\n", kTag, __func__, line, call_id, dialed_type);
}

void dp_update_redial_number(uint16_t line, const char* digits) {
  if (!digits || digits[0] == '\0') return;
  Publisher publisher;
  // Checked before the copy, so the user interface is told only when redial goes from unavailable
  // to available, not at each new number.
  const bool was_empty = g_dp_int.gReDialed[0] == '\0';
  sstrncpy(g_dp_int.gReDialed, digits, sizeof(g_dp_int.gReDialed));
  if (was_empty) {
    if (DpintDebug) buginf("TOVAK-%s: %s: line %d: Redial Capability Now Available.\n", kTag, __func__, line);
    ui_redial_available(line);
  }
}

void dp_store_digits(uint16_t line, uint16_t call_id, unsigned char key) {
  Publisher publisher;
  // A key is refused only when both line and call differ from the current ones. With one matching,
  // the pair is taken over below.
  if ((line != g_dp_int.line && call_id != g_dp_int.call_id) || key == DP_BACKSPACE_KEY) return;
  if (g_dp_int.digit_code_mode != DP_CODE_MODE_OFF) {
    size_t n = strlen(g_dp_int.dialed_code_str);
    // One place is reserved for the terminator. A key that no longer fits is left out, and the
    // unchanged code is shown again.
    if (key != 0 && n < DP_MAX_DIGITS - 1) {
      g_dp_int.dialed_code_str[n] =
          (g_dp_int.digit_code_mode == DP_CODE_MODE_HIDE && key != '#') ? '*' : static_cast<char>(key);
      g_dp_int.dialed_code_str[n + 1] = '\0';
    }
    // The typed key is never logged: in hidden mode the code shows only as "*".
    if (DpintDebug) {
      buginf("TOVAK-%s: %s: digit_code_mode = %d, digit = %c, dialed_code_str = %s, called_number = %s", kTag, __func__,
             g_dp_int.digit_code_mode,
             g_dp_int.digit_code_mode == DP_CODE_MODE_HIDE && key != '#' ? '*' : (key ? key : ' '),
             g_dp_int.dialed_code_str, g_dp_int.dialed_code_str);
    }
    send_code_callinfo(line, call_id, g_dp_int.dialed_code_str);
    return;
  }
  g_dp_int.line = line;
  g_dp_int.call_id = call_id;
  if (key == 0) return;
  size_t n = strlen(g_dp_int.gDialed);
  if (n < DP_MAX_DIGITS - 1) {
    g_dp_int.gDialed[n] = static_cast<char>(key);
    g_dp_int.gDialed[n + 1] = '\0';
    if (DpintDebug) buginf("TOVAK-%s: %s: digit = %c, dig_str = %s", kTag, __func__, key, g_dp_int.gDialed);
  } else {
    // A key beyond the buffer is logged and dropped; the text collected before it stays intact.
    err_msg("TOVAK-%s: %s: Unexpected dialstring [%s] (length [%d] > max [%d]) received", kTag, __func__,
            g_dp_int.gDialed, static_cast<int>(n + 1), DP_MAX_DIGITS);
  }
}

void dp_delete_last_digit(uint16_t line, uint16_t call_id) {
  Publisher publisher;
  if (g_dp_int.digit_code_mode != DP_CODE_MODE_OFF) {
    size_t n = strlen(g_dp_int.dialed_code_str);
    // The length test prevents a write before the start of the buffer when nothing is left to
    // delete. The same holds for the dialled text below.
    if (n > 0) g_dp_int.dialed_code_str[n - 1] = '\0';
    send_code_callinfo(line, call_id, g_dp_int.dialed_code_str[0] ? g_dp_int.dialed_code_str : "********");
  } else {
    size_t n = strlen(g_dp_int.gDialed);
    if (n > 0) g_dp_int.gDialed[n - 1] = '\0';
  }
  ui_delete_last_digit(line, call_id);
}

void dp_auth_dial(uint16_t line, uint16_t call_id, const char* user, const char* pin) {
  if (DpintDebug) {
    buginf("TOVAK-%s: %s: line=%d call_id=%d user_id=%s pin=<hidden>\n", kTag, __func__, line, call_id,
           user ? user : "");
  }
  kpml_flush_quarantine_buffer(line, call_id);
  cc_feature_data_t data{};
  // The request gets its own copies, terminator included. A null argument or a failed allocation
  // leaves the field null, and the request is sent all the same.
  data.auth_info.user = user ? static_cast<char*>(zpr_malloc(strlen(user) + 1)) : nullptr;
  if (data.auth_info.user) memcpy(data.auth_info.user, user, strlen(user) + 1);
  data.auth_info.password = pin ? static_cast<char*>(zpr_malloc(strlen(pin) + 1)) : nullptr;
  if (data.auth_info.password) memcpy(data.auth_info.password, pin, strlen(pin) + 1);
  cc_int_feature(CC_SRC_UI, CC_SRC_GSM, call_id, line, CC_FEATURE_AUTH_INFO, &data);
}

void dp_mlpp_activate(uint16_t line, uint16_t call_id) {
  cc_action_data_t data{};
  cc_call_action(call_id, line, CC_ACTION_STOP_TONE, &data);
  Publisher publisher;
  start_timer(seconds_to_ms(DP_DEFAULT_TIMEOUT), DP_TIMER_INTER_DIGIT);
}

void dp_mlpp_dial(uint16_t line, uint16_t call_id, uint32_t feature) {
  if (feature < CC_FEATURE_MLPP_DIAL1 || feature > CC_FEATURE_MLPP_DIAL5) return;
  fsmdef_dcb_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (dcb) {
    // The precedence level of the call; the SIP layer fills the Resource-Priority value from
    // the configured domain when it builds the request.
    dcb->rph = cc_mlpp_info_t{};
    // The level is one character counted from CC_FEATURE_MLPP_CALL: a feature two above it gives
    // '2'. Clearing the record first removes anything left from an earlier level.
    dcb->rph.precedence[0] = static_cast<char>('0' + (feature - CC_FEATURE_MLPP_CALL));
    dcb->active_feature = feature;
  }
  start_timer(seconds_to_ms(DP_DEFAULT_TIMEOUT), DP_TIMER_INTER_DIGIT);
  // Posted and not done directly, so it runs after the messages already queued. TRUE keeps KPML
  // available, and handle_update recognises this URI and does not save it for redial.
  dp_int_dial_immediate(line, call_id, TRUE, DP_MLPP_OFFHOOK_URI, nullptr, 0);
}

void dp_kpml_dialstring(uint16_t line, uint16_t call_id, const char* dialstring) {
  if (DpintDebug) buginf("TOVAK-%s: %d/%d, %s: dialstring=%s\n", kTag, line, call_id, __func__, dialstring ? dialstring : "");
  kpml_dialstring(line, call_id, dialstring);
}

// ---- any thread ----

uint16_t dp_get_dialing_call_id() {
  std::lock_guard<std::mutex> guard(publish_lock);
  // Gives 0 when no attempt is open, since ending one resets the call. The value dates from the
  // last publication.
  return published.call_id;
}

uint16_t dp_get_redial_line() {
  std::lock_guard<std::mutex> guard(publish_lock);
  return published.redial_line;
}

const char* dp_get_gredial_digits() {
  // Each thread has its own buffer, so the text stays valid after the lock is released, until that
  // thread calls this function again.
  thread_local char copy[DP_MAX_DIGITS];
  std::lock_guard<std::mutex> guard(publish_lock);
  sstrncpy(copy, published.redialed, sizeof(copy));
  return copy;
}

const char* dp_get_gdialed_digits() {
  thread_local char copy[DP_MAX_DIGITS];
  std::lock_guard<std::mutex> guard(publish_lock);
  // Falls back to the redial number when nothing is being dialled, so a nonempty result does not
  // prove that an attempt is open.
  sstrncpy(copy, published.dialed[0] ? published.dialed : published.redialed, sizeof(copy));
  return copy;
}
