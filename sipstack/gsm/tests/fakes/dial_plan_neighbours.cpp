// The recording neighbours of the dial plan tests (see dial_plan_neighbours.h). Each wrapper
// carries the linker name of the wrapped function (its mangled name after "__wrap_").

#include "sipstack/gsm/tests/fakes/dial_plan_neighbours.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/src-common/config_ids.h"

// Sets the exact linker symbol: "_Z13lsm_get_statet" becomes "__wrap__Z13lsm_get_statet", the name
// --wrap redirects calls to. The mangled name encodes the parameter types, so a changed signature
// needs a changed string. Each wrapper is declared before it is defined because the compiler takes
// such a label only on a declaration.
#define WRAPPED(mangled) __asm__("__wrap_" mangled)

namespace dptest {
namespace {
// Shared by all the wrappers: tests set the answers in it and read back the notices.
Neighbours state;

// Puts the line first, while several wrappers take the call id first.
std::string call_of(uint16_t line, uint16_t call_id) { return std::to_string(line) + "/" + std::to_string(call_id); }
}  // namespace

Neighbours& neighbours() { return state; }

// The old configuration block is destroyed before the new one is built, so two never exist at
// once.
void reset_neighbours() {
  state.config.reset();
  state = Neighbours();
  state.config = std::make_unique<ConfigBlock>();
}

void set_config_int(int id, int value) { config_set_value(prot_cfg_block, id, &value, sizeof(value)); }
void set_kpml(int value) { set_config_int(CFGID_kpml, value); }
// Hands the list over and leaves it empty, so a test can call this just to discard earlier
// notices.
std::vector<std::string> take_ui() { return std::exchange(state.ui, {}); }

}  // namespace dptest

using dptest::neighbours;

// Defined under its real name, without --wrap, like debugif_printf below.
int sip_regmgr_get_cc_mode() { return neighbours().cc_mode; }

// Output of one call is cut at 1023 characters. The result is 1 whatever was written, not a
// character count.
int debugif_printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  neighbours().console += buffer;
  return 1;
}

int wrap_lsm_get_state(uint16_t call_id) WRAPPED("_Z13lsm_get_statet");
// A call the test never entered gives -1. Using find keeps the lookup from adding an entry for it.
int wrap_lsm_get_state(uint16_t call_id) {
  auto it = neighbours().lsm_states.find(call_id);
  return it == neighbours().lsm_states.end() ? -1 : it->second;
}

int wrap_cc_call_action(uint16_t call_id, uint16_t line, cc_call_action_t action, cc_action_data_t* data)
    WRAPPED("_Z14cc_call_actiontt16cc_call_action_tP16cc_action_data_t");
int wrap_cc_call_action(uint16_t call_id, uint16_t line, cc_call_action_t action, cc_action_data_t* data) {
  std::string what = "action " + dptest::call_of(line, call_id) + " " + std::to_string(action);
  // Only a started tone carries its number, as in "action 1/3 N tone 1"; other actions leave their
  // data out.
  if (action == CC_ACTION_PLAY_TONE && data) what += " tone " + std::to_string(data->tone.tone);
  neighbours().ui.push_back(what);
  return 0;
}

uint16_t wrap_fsmshr_map_ui_call_id(uint16_t id) WRAPPED("_Z21fsmshr_map_ui_call_idt");
// Both sides use the same call ids in these tests, so nothing is translated.
uint16_t wrap_fsmshr_map_ui_call_id(uint16_t id) { return id; }

fsmdef_dcb_rec_t* wrap_fsmdef_get_dcb_by_call_id(uint16_t) WRAPPED("_Z25fsmdef_get_dcb_by_call_idt");
// Ignores the call id, so a test that sets a record must clear it before freeing it.
fsmdef_dcb_rec_t* wrap_fsmdef_get_dcb_by_call_id(uint16_t) { return neighbours().dcb; }

int wrap_ui_delete_last_digit(uint16_t line, uint16_t call_id) WRAPPED("_Z20ui_delete_last_digittt");
int wrap_ui_delete_last_digit(uint16_t line, uint16_t call_id) {
  neighbours().ui.push_back("delete " + dptest::call_of(line, call_id));
  return 0;
}

int wrap_ui_redial_available(uint16_t line) WRAPPED("_Z19ui_redial_availablet");
int wrap_ui_redial_available(uint16_t line) {
  neighbours().ui.push_back("redial " + std::to_string(line));
  return 0;
}

int wrap_ui_inter_digit_timeout(uint16_t line, uint16_t call_id) WRAPPED("_Z22ui_inter_digit_timeouttt");
int wrap_ui_inter_digit_timeout(uint16_t line, uint16_t call_id) {
  neighbours().ui.push_back("interdigit " + dptest::call_of(line, call_id));
  return 0;
}

int wrap_ui_control_featurekey_bksp(uint16_t line, uint16_t call_id, uint8_t enable)
    WRAPPED("_Z26ui_control_featurekey_bksptth");
int wrap_ui_control_featurekey_bksp(uint16_t line, uint16_t call_id, uint8_t enable) {
  // The conversion matters: an 8-bit value added to the string directly would go in as a
  // character, not as a number.
  neighbours().ui.push_back("bksp " + dptest::call_of(line, call_id) + " " + std::to_string(enable));
  return 0;
}

void wrap_ui_control_feature(uint16_t, uint16_t, const int*, int, boolean) WRAPPED("_Z18ui_control_featurettPKiib");
// Leaves no notice, so expected lists need not allow for it.
void wrap_ui_control_feature(uint16_t, uint16_t, const int*, int, boolean) {}

boolean wrap_ccsip_is_line_registered(int line) WRAPPED("_Z24ccsip_is_line_registeredi");
boolean wrap_ccsip_is_line_registered(int line) { return neighbours().registered_lines.count(line) ? TRUE : FALSE; }

// The call machines' answers to remote call control's admission questions.
#define CALL_CHECK(name, mangled, ...)                 \
  int wrap_##name(__VA_ARGS__) WRAPPED(mangled);       \
  int wrap_##name(__VA_ARGS__) { return neighbours().call_ok ? 1 : 0; }
// Each use declares and defines one wrapper, and all of them answer from call_ok. The parameter
// list must agree with the end of the mangled name, one "t" for each uint16_t.
CALL_CHECK(fsmdef_check_if_ok_to_hold_call, "_Z31fsmdef_check_if_ok_to_hold_calltt", uint16_t, uint16_t)
CALL_CHECK(fsmdef_check_if_ok_to_resume_call, "_Z33fsmdef_check_if_ok_to_resume_calltt", uint16_t, uint16_t)
CALL_CHECK(fsmdef_check_if_ok_to_ans_call, "_Z30fsmdef_check_if_ok_to_ans_calltt", uint16_t, uint16_t)
CALL_CHECK(fsmdef_check_if_ok_to_run_feature, "_Z33fsmdef_check_if_ok_to_run_featurett", uint16_t, uint16_t)
CALL_CHECK(fsmdef_check_if_ok_for_dial_call, "_Z32fsmdef_check_if_ok_for_dial_callt", uint16_t)

boolean wrap_fsmshr_check_if_ok_to_resume_call(uint16_t) WRAPPED("_Z33fsmshr_check_if_ok_to_resume_callt");
// Stays FALSE whatever call_ok says, unlike the fsmdef check of nearly the same name above.
boolean wrap_fsmshr_check_if_ok_to_resume_call(uint16_t) { return FALSE; }

int8_t wrap_check_speaker_headset_mode() WRAPPED("_Z26check_speaker_headset_modev");
int8_t wrap_check_speaker_headset_mode() { return neighbours().speaker ? 1 : 0; }

void wrap_cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t*)
    WRAPPED("_Z13cc_call_statett19cc_fsm_call_state_tPK15cc_state_data_t");
// Records the state's number only; the data that comes with it is dropped.
void wrap_cc_call_state(uint16_t call_id, uint16_t line, cc_fsm_call_state_t state, const cc_state_data_t*) {
  neighbours().ui.push_back("state " + dptest::call_of(line, call_id) + " " + std::to_string(state));
}

int wrap_lsm_check_if_ok_to_pickup(int) WRAPPED("_Z25lsm_check_if_ok_to_pickupi");
int wrap_lsm_check_if_ok_to_pickup(int) { return neighbours().call_ok ? 1 : 0; }

int wrap_ui_set_notification(uint16_t, uint16_t, const char* text, int, boolean, uint8_t)
    WRAPPED("_Z19ui_set_notificationttPKcibh");
int wrap_ui_set_notification(uint16_t, uint16_t, const char* text, int, boolean, uint8_t) {
  // A null text is recorded as empty, since building a string from a null pointer is undefined.
  neighbours().ui.push_back(std::string("notify ") + (text ? text : ""));
  return 0;
}

int wrap_ui_set_mwi(uint16_t button, boolean on, int, int new_count, int old_count, int urgent_new, int urgent_old)
    WRAPPED("_Z10ui_set_mwitbiiiii");
int wrap_ui_set_mwi(uint16_t button, boolean on, int, int new_count, int old_count, int urgent_new, int urgent_old) {
  // Button 1 switched on with 2 new, 3 old, 0 urgent new and 1 urgent old reads "mwi 1 on 2/3
  // 0/1". The unnamed argument is not recorded.
  neighbours().ui.push_back("mwi " + std::to_string(button) + (on ? " on " : " off ") + std::to_string(new_count) + "/" +
                            std::to_string(old_count) + " " + std::to_string(urgent_new) + "/" +
                            std::to_string(urgent_old));
  return 0;
}

int wrap_ui_cfwdall_req(int button, const char* number, boolean voicemail) WRAPPED("_Z14ui_cfwdall_reqiPKcb");
int wrap_ui_cfwdall_req(int button, const char* number, boolean voicemail) {
  // Button 1 to 5000 reads "cfwdall 1 5000", with " voicemail" added when that flag is set.
  neighbours().ui.push_back("cfwdall " + std::to_string(button) + " " + (number ? number : "") +
                            (voicemail ? " voicemail" : ""));
  return 0;
}

int wrap_ui_set_call_status(const char* text, uint16_t line, uint16_t call_id) WRAPPED("_Z18ui_set_call_statusPKctt");
int wrap_ui_set_call_status(const char* text, uint16_t line, uint16_t call_id) {
  neighbours().ui.push_back("status " + dptest::call_of(line, call_id) + " " + (text ? text : ""));
  return 0;
}

void wrap_lsm_tone_start_with_duration(vcm_tones_t tone, short, uint32_t, uint16_t, uint16_t, uint16_t direction,
                                       int duration) WRAPPED("_Z28lsm_tone_start_with_duration11vcm_tones_tsjttti");
void wrap_lsm_tone_start_with_duration(vcm_tones_t tone, short, uint32_t, uint16_t, uint16_t, uint16_t direction,
                                       int duration) {
  // Neither line nor call is recorded: tone 5 for 200 in direction 1 reads "tone 5 for 200 to 1".
  neighbours().ui.push_back("tone " + std::to_string(tone) + " for " + std::to_string(duration) + " to " +
                            std::to_string(direction));
}

void wrap_lsm_util_tone_start_with_speaker_as_backup(int tone, int, uint32_t, uint16_t, int32_t, int direction)
    WRAPPED("_Z42lsm_util_tone_start_with_speaker_as_backupiijtii");
void wrap_lsm_util_tone_start_with_speaker_as_backup(int tone, int, uint32_t, uint16_t, int32_t, int direction) {
  // Without the "for" part, so a test can tell which of the two tone functions was called.
  neighbours().ui.push_back("tone " + std::to_string(tone) + " to " + std::to_string(direction));
}
