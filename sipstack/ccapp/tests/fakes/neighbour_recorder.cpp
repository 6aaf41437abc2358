// The recording neighbours (see neighbour_recorder.h). Each wrapper carries the linker name
// of the wrapped function (its C++ mangled name after "__wrap_").

#include "sipstack/ccapp/tests/fakes/neighbour_recorder.h"

#include <cstdio>
#include <utility>

#include "sipstack/ccapp/ccapp_registration.h"
#include "sipstack/common/zpr_ipaddr.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/src-common/ccinit.h"

namespace ccapptest {

// The wrappers are plain functions, so the test and the code under test meet in this one static
// object.
NeighbourRecorder& NeighbourRecorder::instance() {
  static NeighbourRecorder recorder;
  return recorder;
}

// Drops calls not yet taken and puts the answers back to their defaults, which repeat the
// initialisers in the header. Without it, a test would inherit the call ids and answers of the one
// before.
void NeighbourRecorder::reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
  line_available = true;
  available_line = 1;
  redial_line = 0;
  redial_digits.clear();
  bfcp = false;
  reg_fail_reason = 0;
  // The first call id handed out after a reset is therefore 21, the next 22, so tests can name ids
  // in the entries they expect.
  next_call_id = 21;
}

void NeighbourRecorder::record(std::string call) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(std::move(call));
}

// Empties the log as it returns it, so a test can check one step at a time: a second take with no
// calls in between gives an empty list.
std::vector<std::string> NeighbourRecorder::take() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Swapping in an empty vector under the lock means an entry recorded meanwhile lands either in
  // this result or in the next one, never in both.
  return std::exchange(calls_, {});
}

}  // namespace ccapptest

namespace {

ccapptest::NeighbourRecorder& recorder() { return ccapptest::NeighbourRecorder::instance(); }

std::string call_of(uint16_t line, uint16_t call_id) { return std::to_string(line) + "/" + std::to_string(call_id); }

// Spells out null, which keeps it distinct from an empty string in the recorded text.
std::string text(const char* value) { return value ? value : "(null)"; }

}  // namespace

// The label replaces the symbol the compiler would emit, so that the linker's wrap option can
// route calls here. It has to sit on a declaration, hence each wrapper is declared first and then
// defined. The mangled name encodes the parameter types, so a changed signature needs a changed
// string: in _Z21lsm_is_line_availableib, 21 is the length of the name, i an int and b a bool.
// Calls made inside the object file that defines the function are not redirected.
#define WRAPPED(mangled) __asm__("__wrap_" mangled)
// Names the original definition, which the linker offers under this prefix. Calling the plain name
// from a wrapper would normally lead back into the wrapper.
#define REAL(mangled) __asm__("__real_" mangled)

// ---- line manager ----

int wrap_lsm_is_line_available(int line, boolean) WRAPPED("_Z21lsm_is_line_availableib");
int wrap_lsm_is_line_available(int line, boolean) {
  return line > 0 && recorder().line_available ? 1 : 0;
}

int wrap_lsm_get_available_line(boolean) WRAPPED("_Z22lsm_get_available_lineb");
// The test's number is returned unchecked, independently of line_available, so a test for a full
// phone sets both to fit.
int wrap_lsm_get_available_line(boolean) { return recorder().available_line; }

void wrap_lsm_ui_display_notify_str_index(int index) WRAPPED("_Z31lsm_ui_display_notify_str_indexi");
void wrap_lsm_ui_display_notify_str_index(int index) { recorder().record("notify " + std::to_string(index)); }

void wrap_lsm_set_video_mute(uint16_t call_id, int mute) WRAPPED("_Z18lsm_set_video_muteti");
void wrap_lsm_set_video_mute(uint16_t call_id, int mute) {
  recorder().record("video_mute " + std::to_string(call_id) + " " + std::to_string(mute));
}

void wrap_ui_set_call_status(const char* status, uint16_t line, uint16_t call_id) WRAPPED("_Z18ui_set_call_statusPKctt");
// Records the status with control bytes made visible, so a phrase code inside the text can be
// compared as plain characters. A null status is recorded like an empty one.
void wrap_ui_set_call_status(const char* status, uint16_t line, uint16_t call_id) {
  std::string shown;
  for (const char* c = status ? status : ""; *c; ++c) {
    char byte[8];
    // The cast to unsigned char matters: with a signed char, bytes from 0x80 up would be negative
    // and count as below 0x20. A byte of 0x1e becomes the four characters \x1e, while 0x41 stays
    // "A". Eight bytes hold the longer form and its terminator.
    snprintf(byte, sizeof(byte), static_cast<unsigned char>(*c) < 0x20 ? "\\x%02x" : "%c",
             static_cast<unsigned char>(*c));
    shown += byte;
  }
  recorder().record("call_status " + call_of(line, call_id) + " " + shown);
}

// ---- call machines ----

uint16_t wrap_cc_get_new_call_id() WRAPPED("_Z18cc_get_new_call_idv");
// Consumes an id on each call, so a test that expects a certain id must count the earlier requests
// since the reset.
uint16_t wrap_cc_get_new_call_id() { return recorder().next_call_id++; }

void wrap_set_next_sess_video_pref(uint32_t direction) WRAPPED("_Z24set_next_sess_video_prefj");
void wrap_set_next_sess_video_pref(uint32_t direction) {
  recorder().record("next_video " + std::to_string(direction));
}

void wrap_set_default_video_pref(uint32_t direction) WRAPPED("_Z22set_default_video_prefj");
void wrap_set_default_video_pref(uint32_t direction) {
  recorder().record("default_video " + std::to_string(direction));
}

// ---- media capability table ----

void wrap_cc_media_update_video_cap(boolean on) WRAPPED("_Z25cc_media_update_video_capb");
// The boolean becomes 1 or 0 in the text, as in "video_cap 1".
void wrap_cc_media_update_video_cap(boolean on) { recorder().record("video_cap " + std::to_string(on)); }

void wrap_cc_media_update_native_video_txcap(boolean on) WRAPPED("_Z34cc_media_update_native_video_txcapb");
void wrap_cc_media_update_native_video_txcap(boolean on) { recorder().record("video_txcap " + std::to_string(on)); }

void wrap_cc_media_update_native_video_support(boolean on) WRAPPED("_Z36cc_media_update_native_video_supportb");
void wrap_cc_media_update_native_video_support(boolean on) {
  recorder().record("native_video " + std::to_string(on));
}

void wrap_cc_media_update_native_security_video_support(boolean on)
    WRAPPED("_Z45cc_media_update_native_security_video_supportb");
void wrap_cc_media_update_native_security_video_support(boolean on) {
  recorder().record("secure_video " + std::to_string(on));
}

void wrap_cc_media_set_presentation_preference(boolean supported, int direction)
    WRAPPED("_Z36cc_media_set_presentation_preferencebi");
// Support comes first and direction second, both as numbers.
void wrap_cc_media_set_presentation_preference(boolean supported, int direction) {
  recorder().record("presentation " + std::to_string(supported) + " " + std::to_string(direction));
}

// ---- dial plan and do-not-disturb ----

void wrap_dp_int_init_dialing_data(uint16_t line, uint16_t call_id) WRAPPED("_Z24dp_int_init_dialing_datatt");
void wrap_dp_int_init_dialing_data(uint16_t line, uint16_t call_id) {
  recorder().record("dp_init " + call_of(line, call_id));
}

void wrap_dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean collect_more, const char* digits,
                                const char* global_call_id, uint32_t monitor_mode)
    WRAPPED("_Z21dp_int_dial_immediatettbPKcS0_j");
// Stands in for the dial plan without running its code: it records the request, then sends the
// digits on as a dial string itself. The collect_more flag has no effect here.
void wrap_dp_int_dial_immediate(uint16_t line, uint16_t call_id, boolean collect_more, const char* digits,
                                const char* global_call_id, uint32_t monitor_mode) {
  // Recorded before the digits go out, so this entry precedes any that sending them causes.
  recorder().record("dp_dial " + call_of(line, call_id) + " " + text(digits));
  // The dial plan has nothing more to collect here: it sends what it was given, as the call
  // machines then see it.
  if (digits && digits[0]) {
    // The dial string takes the call id before the line, the reverse of this function's own
    // parameters.
    cc_int_dialstring(CC_SRC_UI, CC_SRC_GSM, call_id, line, digits, global_call_id, monitor_mode, CC_DIALED_TYPE_DN);
  }
}

void wrap_dp_int_do_redial(uint16_t line, uint16_t call_id) WRAPPED("_Z16dp_int_do_redialtt");
void wrap_dp_int_do_redial(uint16_t line, uint16_t call_id) { recorder().record("dp_redial " + call_of(line, call_id)); }

void wrap_dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char digit)
    WRAPPED("_Z22dp_int_update_keypresstth");
void wrap_dp_int_update_keypress(uint16_t line, uint16_t call_id, unsigned char digit) {
  // The digit is written as its numeric code, not as a character: a key passed as '5' appears as
  // 53.
  recorder().record("dp_key " + call_of(line, call_id) + " " + std::to_string(digit));
}

void wrap_dp_int_store_digit_string(uint16_t line, uint16_t call_id, const char* digits)
    WRAPPED("_Z25dp_int_store_digit_stringttPKc");
void wrap_dp_int_store_digit_string(uint16_t line, uint16_t call_id, const char* digits) {
  recorder().record("dp_store " + call_of(line, call_id) + " " + text(digits));
}

const char* wrap_dp_get_gredial_digits() WRAPPED("_Z21dp_get_gredial_digitsv");
// The pointer belongs to the recorder's string and goes stale when the test or reset() changes it.
const char* wrap_dp_get_gredial_digits() { return recorder().redial_digits.c_str(); }

int real_dp_init_template(const char* document, int length) REAL("_Z16dp_init_templatePKci");
int wrap_dp_init_template(const char* document, int length) WRAPPED("_Z16dp_init_templatePKci");
// Records the plan and then lets the real parser load it, so the dial plan behaves as usual and
// its result reaches the caller.
int wrap_dp_init_template(const char* document, int length) {
  // A null document is logged with length 0 whatever length came with it; the real function still
  // gets the original arguments.
  recorder().record("dp_plan " + std::to_string(document ? length : 0));
  return real_dp_init_template(document, length);
}

uint16_t wrap_dp_get_redial_line() WRAPPED("_Z18dp_get_redial_linev");
uint16_t wrap_dp_get_redial_line() { return static_cast<uint16_t>(recorder().redial_line); }

void wrap_dp_update_dialed_type(uint16_t line, uint16_t call_id, uint32_t type) WRAPPED("_Z21dp_update_dialed_typettj");
// The type is recorded as a plain number after the call, as in "dp_dialed_type 1/21 0" for type 0.
void wrap_dp_update_dialed_type(uint16_t line, uint16_t call_id, uint32_t type) {
  recorder().record("dp_dialed_type " + call_of(line, call_id) + " " + std::to_string(type));
}

void wrap_dp_mlpp_activate(uint16_t line, uint16_t call_id) WRAPPED("_Z16dp_mlpp_activatett");
void wrap_dp_mlpp_activate(uint16_t line, uint16_t call_id) {
  recorder().record("dp_mlpp_activate " + call_of(line, call_id));
}

void wrap_dp_mlpp_dial(uint16_t line, uint16_t call_id, uint32_t feature) WRAPPED("_Z12dp_mlpp_dialttj");
// The feature number ends the entry, so requests for different features on the same call can be
// told apart.
void wrap_dp_mlpp_dial(uint16_t line, uint16_t call_id, uint32_t feature) {
  recorder().record("dp_mlpp_dial " + call_of(line, call_id) + " " + std::to_string(feature));
}

void wrap_dp_auth_dial(uint16_t line, uint16_t call_id, const char* user, const char* password)
    WRAPPED("_Z12dp_auth_dialttPKcS0_");
void wrap_dp_auth_dial(uint16_t line, uint16_t call_id, const char* user, const char* password) {
  recorder().record("dp_auth " + call_of(line, call_id) + " " + text(user) + " " + text(password));
}

int wrap_dnd_toggle_state() WRAPPED("_Z16dnd_toggle_statev");
// Records the request without toggling anything, and reports 0 each time.
int wrap_dnd_toggle_state() {
  recorder().record("dnd_toggle");
  return 0;
}

// ---- registration events, SIP requests and media renegotiation ----

int real_ccappTaskPostRegMsg(int event) REAL("_Z19ccappTaskPostRegMsgi");
int wrap_ccappTaskPostRegMsg(int event) WRAPPED("_Z19ccappTaskPostRegMsgi");
// Observes the event and passes it on, so registration goes ahead as it would without the wrapper.
int wrap_ccappTaskPostRegMsg(int event) {
  // Logged before posting, so the entry comes ahead of those made while the event is handled.
  recorder().record(std::string("reg ") + mgmt_event_to_str(event));
  return real_ccappTaskPostRegMsg(event);
}

void wrap_sipSPISendAlarm(const char* alarm) WRAPPED("_Z15sipSPISendAlarmPKc");
// Stops here: the alarm text is recorded and no SIP message is sent.
void wrap_sipSPISendAlarm(const char* alarm) { recorder().record("sip_alarm " + text(alarm)); }

void wrap_setRegistrationType(int type) WRAPPED("_Z19setRegistrationTypei");
void wrap_setRegistrationType(int type) { recorder().record("registration_type " + std::to_string(type)); }

boolean wrap_ccsip_does_zpx_support_bfcp() WRAPPED("_Z27ccsip_does_zpx_support_bfcpv");
boolean wrap_ccsip_does_zpx_support_bfcp() { return recorder().bfcp; }

int wrap_ccsip_last_reg_fail_reason() WRAPPED("_Z26ccsip_last_reg_fail_reasonv");
// Answers from the test's field, which lets a test choose a failure reason without a failed
// registration.
int wrap_ccsip_last_reg_fail_reason() { return recorder().reg_fail_reason; }

void wrap_escalateDeescalate() WRAPPED("_Z18escalateDeescalatev");
void wrap_escalateDeescalate() { recorder().record("escalate"); }

// ---- desk-phone video association link ----

void wrap_vurlCallInfoUpdate() WRAPPED("_Z18vurlCallInfoUpdatev");
void wrap_vurlCallInfoUpdate() { recorder().record("vurl_info"); }

void wrap_vurlCallStateUpdate() WRAPPED("_Z19vurlCallStateUpdatev");
void wrap_vurlCallStateUpdate() { recorder().record("vurl_state"); }

void wrap_vurlGetVideoCapability(int* count, void* capability) WRAPPED("_Z22vurlGetVideoCapabilityPiPv");
// Reports two capabilities but fills in just the bitrate of the first; the second entry stays as
// the caller had it. Either pointer may be null.
void wrap_vurlGetVideoCapability(int* count, void* capability) {
  if (count) *count = 2;
  if (capability) static_cast<cc_vurl_h264_cap_t*>(capability)[0].bitrate = 66;
}

void wrap_cc_media_set_vurl_h264_cap(int count, const cc_vurl_h264_cap_t* capability)
    WRAPPED("_Z26cc_media_set_vurl_h264_capiPK18cc_vurl_h264_cap_t");
// Shows the count and the first bitrate only. If the answer of wrap_vurlGetVideoCapability is
// passed on unchanged, the entry reads "h264_cap 2 66".
void wrap_cc_media_set_vurl_h264_cap(int count, const cc_vurl_h264_cap_t* capability) {
  recorder().record("h264_cap " + std::to_string(count) + " " +
                    (capability ? std::to_string(capability[0].bitrate) : "(null)"));
}

void wrap_cc_media_enable_vurl(boolean on, const zpr_ip_addr_t* address, uint16_t port)
    WRAPPED("_Z20cc_media_enable_vurlbPK13zpr_ip_addr_tt");
void wrap_cc_media_enable_vurl(boolean on, const zpr_ip_addr_t* address, uint16_t port) {
  char text[64];
  // A null address prints as eight zeros, the same as an address of 0. The longest text is 28
  // characters, well within the buffer.
  snprintf(text, sizeof(text), "enable_vurl %d %08x %u", on ? 1 : 0, address ? address->u.ip4 : 0, port);
  recorder().record(text);
}

int real_CC_Info_sendInfo(uint32_t handle, const char* package, const char* type, const char* body)
    REAL("_Z16CC_Info_sendInfojPKcS0_S0_");
int wrap_CC_Info_sendInfo(uint32_t handle, const char* package, const char* type, const char* body)
    WRAPPED("_Z16CC_Info_sendInfojPKcS0_S0_");
// Records the handle in hexadecimal and the type, then forwards everything; package and body do
// not appear in the entry.
int wrap_CC_Info_sendInfo(uint32_t handle, const char* package, const char* type, const char* body) {
  char text[32];
  snprintf(text, sizeof(text), "info %x ", handle);
  // The local array hides the helper of the same name, so the helper needs the leading colons.
  recorder().record(text + ::text(type));
  return real_CC_Info_sendInfo(handle, package, type, body);
}
