// Weak stand-ins for the media negotiation, the line manager and the media capability table
// (lsm.h, gsmsdp.h, cc_media.h) until they are built: each does the least the call machines
// need. Calls are set up without SDP bodies (a negotiation that is never asked to agree on
// anything), nothing is played or shown beyond the notices the machines post through the
// application task, and every line has room for a call. The real modules replace these by
// defining the same functions.

#include <atomic>
#include <cstdio>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

// Supplies weak definitions, so a normal definition of the same function elsewhere in the link is
// chosen over the one here. Most bodies ignore their arguments and give a fixed answer that lets a
// call go on, such as idle, available or CC_CAUSE_OK. Some do a little work: they pass notices to
// the ui_ functions, look up a line by called number, count up the SDP version or ask the vcm
// layer for bandwidth. The only state kept here is three atomic video flags; the other functions
// work on the call record they are given or look up.
#define ZPR_WEAK __attribute__((weak))

namespace {
// Atomic, so a setter and a getter may run on different threads without a lock. Each flag is
// independent, and no order between them is promised.
std::atomic<bool> native_video{false};
std::atomic<bool> native_secure_video{false};
std::atomic<bool> video_cap{false};
}  // namespace

// ---- line manager ----
ZPR_WEAK void cc_call_state(uint16_t, uint16_t, cc_fsm_call_state_t, const cc_state_data_t*) {}
ZPR_WEAK void cc_call_action(uint16_t, uint16_t, cc_call_action_t, const cc_action_data_t*) {}
// The ids change places on the way: this function takes the call id first, ui_set_call_attr the
// line first. Both are uint16_t here, so a swapped pair would still compile.
ZPR_WEAK void cc_call_attribute(uint16_t call_id, uint16_t line, int attribute) {
  ui_set_call_attr(line, call_id, attribute);
}
ZPR_WEAK void lsm_init() {}
ZPR_WEAK void lsm_reset() {}
ZPR_WEAK void lsm_shutdown() {}
ZPR_WEAK boolean lsm_is_phone_idle() { return TRUE; }
// Lines count from 1, so 0 and FSM_MAX_LINES + 1 are both refused.
ZPR_WEAK int lsm_is_line_available(int line, boolean) { return line >= 1 && line <= FSM_MAX_LINES ? 1 : 0; }
// A line out of range gives -1, not 0, so callers must test for a count above zero; a plain truth
// test would take a bad line as available.
ZPR_WEAK int lsm_get_instances_available_cnt(int line, boolean) {
  return line >= 1 && line <= FSM_MAX_LINES ? 1 : -1;
}
ZPR_WEAK int lsm_get_newcall_line(int line) { return line; }
ZPR_WEAK void lsm_increment_call_chn_cnt(int) {}
ZPR_WEAK void lsm_decrement_call_chn_cnt(int) {}
ZPR_WEAK int lsm_get_facility_by_called_number(uint16_t, const char* called_number, uint16_t* line, boolean,
                                               fsmdef_dcb_rec_t*) {
  int found = called_number ? sip_config_get_line_by_called_number(1, called_number) : 0;
  if (line) *line = static_cast<uint16_t>(found > 0 ? found : 1);
  return CC_CAUSE_OK;
}
ZPR_WEAK int lsm_get_facility_by_line(uint16_t, uint16_t line, boolean, fsmdef_dcb_rec_t*) {
  return line >= 1 && line <= FSM_MAX_LINES ? CC_CAUSE_OK : CC_CAUSE_NO_RESOURCE;
}
// UI ids and call ids are the same number here. The setter can therefore ignore its arguments, and
// the lookup in either direction still agrees.
ZPR_WEAK uint16_t lsm_get_ui_id(uint16_t call_id) { return call_id; }
ZPR_WEAK void lsm_set_ui_id(uint16_t, uint16_t) {}
ZPR_WEAK uint16_t lsm_get_callid_from_ui_id(uint16_t ui_id) { return ui_id; }
ZPR_WEAK uint32_t lsm_get_ms_ui_call_handle(uint16_t line, uint16_t call_id, uint16_t) {
  return (static_cast<uint32_t>(line) << 16) | call_id;
}
ZPR_WEAK void* lsm_get_lcb_by_call_id(uint16_t) { return nullptr; }
ZPR_WEAK boolean lsm_is_park_revert_call(uint16_t) { return FALSE; }
ZPR_WEAK int lsm_check_cfwd_all_brixa(int) { return 0; }
ZPR_WEAK int lsm_check_cfwd_all_nonbrixa(int) { return 0; }
ZPR_WEAK void lsm_set_cfwd_all_nonbrixa(int, const char*) {}
ZPR_WEAK void lsm_clear_cfwd_all_nonbrixa(int) {}
ZPR_WEAK const char* lsm_is_phone_forwarded(int) { return nullptr; }
ZPR_WEAK int lsm_set_cfwd_all_brixa(int, const char*) { return 0; }
ZPR_WEAK void lsm_clear_cfwd_all_brixa(int) {}
// Covers 0 to 9, 14 and 15; the codes 10 to 13, negative values and anything above 15 come out as
// 'x', so the result is always a printable character.
ZPR_WEAK char lsm_digit2ch(int digit) {
  if (digit >= 0 && digit <= 9) return static_cast<char>('0' + digit);
  if (digit == 14) return '*';
  if (digit == 15) return '#';
  return 'x';
}
ZPR_WEAK void lsm_display_control_ringin_call(uint16_t, uint16_t, boolean) {}
ZPR_WEAK void lsm_dnd_set_ringer(int) {}
ZPR_WEAK const char* lsm_get_gdialed_digits() {
  const char* digits = dp_get_gdialed_digits();
  // Turns a null into the empty text, so callers can use the result as a string without a check.
  return digits ? digits : "";
}
ZPR_WEAK int lsm_get_video_mute(uint16_t) { return -1; }
ZPR_WEAK void lsm_set_video_mute(uint16_t, int) {}
ZPR_WEAK boolean lsm_is_it_priority_call(uint16_t) { return FALSE; }
ZPR_WEAK void lsm_set_hold_ringback_status(uint16_t, boolean) {}
ZPR_WEAK void lsm_set_lcb_call_priority(uint16_t) {}
ZPR_WEAK void lsm_set_lcb_dusting_call(uint16_t) {}
ZPR_WEAK void lsm_set_lcb_dialed_str_flag(uint16_t) {}
ZPR_WEAK void lsm_set_lcb_prevent_ringing(uint16_t) {}
ZPR_WEAK void lsm_remove_lcb_prevent_ringing(uint16_t) {}
ZPR_WEAK void lsm_speaker_mode(int) {}
ZPR_WEAK void lsm_tmr_tones_callback(void*) {}
ZPR_WEAK void lsm_tone_duration_tmr_callback(void*) {}
ZPR_WEAK void lsm_ui_display_notify(const char* text, int timeout) {
  ui_set_notification(0, 0, text, timeout, FALSE, 20);
}
ZPR_WEAK void lsm_ui_display_notify_str_index(int phrase_index) {
  char text[128];
  // The text is shown only when the lookup returns 0. On any other result the local buffer may
  // still be uninitialised and must not reach the display.
  if (platGetPhraseText(phrase_index, text, sizeof(text)) == 0) ui_set_notification(0, 0, text, 4, FALSE, 20);
}
ZPR_WEAK void lsm_ui_display_status(const char* text, uint16_t line, uint16_t call_id) {
  // Call id 0 stands for no call, so such a status is dropped. The id goes through lsm_get_ui_id,
  // so this line stays right if that mapping stops being one to one.
  if (call_id != 0) ui_set_call_status(text, line, lsm_get_ui_id(call_id));
}
ZPR_WEAK void lsm_update_gcid(uint16_t, const char*) {}
ZPR_WEAK void lsm_update_placed_callinfo(fsmdef_dcb_rec_t*) {}
ZPR_WEAK void lsm_update_video_avail(uint16_t, uint16_t, int) {}
ZPR_WEAK void lsm_util_tone_start_with_speaker_as_backup(int, int, uint32_t, uint16_t, int32_t, int) {}
ZPR_WEAK int lsm_allocate_call_bandwidth(uint16_t call_id, int sessions) {
  vcmActivateWlan(TRUE);
  const fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  uint32_t session = (static_cast<uint32_t>(dcb ? dcb->line : 1) << 16) | lsm_get_ui_id(call_id);
  // A zero from the vcm layer means the bandwidth was refused, and the caller sees it as
  // congestion.
  return vcmAllocateBandwidth(session, sessions) ? CC_CAUSE_OK : CC_CAUSE_CONGESTION;
}
ZPR_WEAK string_t lsm_parse_displaystr(string_t text) { return text; }
ZPR_WEAK void escalateDeescalate() {}

// ---- media negotiation: no media lines, no SDP ----
ZPR_WEAK boolean gsmsdp_create_free_media_list() { return TRUE; }
ZPR_WEAK void gsmsdp_destroy_free_media_list() {}
ZPR_WEAK int gsmsdp_create_local_sdp(fsmdef_dcb_rec_t*) { return CC_CAUSE_OK; }
ZPR_WEAK void gsmsdp_create_options_sdp(sdp_src_dest_pair_t** sdp) {
  // The slot is overwritten, not freed, so it must not own a pair when this is called.
  if (sdp) *sdp = nullptr;
}
ZPR_WEAK int gsmsdp_encode_sdp(sdp_src_dest_pair_t*, cc_msg_body_info_t* msg_body) {
  // Resets the caller's list, so that it does not go on to read old or uninitialised parts after
  // the success result.
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  return 0;
}
ZPR_WEAK int gsmsdp_encode_sdp_and_update_version(fsmdef_dcb_rec_t* dcb, cc_msg_body_info_t* msg_body) {
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  // The version moves on though no SDP is written: a record at 4 leaves at 5 after each call.
  if (dcb) ++dcb->src_sdp_version;
  return CC_CAUSE_OK;
}
ZPR_WEAK void gsmsdp_cache_crypto_keys() {}
ZPR_WEAK fsmdef_media_t* gsmsdp_find_audio_media(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return nullptr;
  // Returns the first audio entry in list order; an empty list, or one without audio, ends in
  // null.
  for (fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->type == SDP_MEDIA_AUDIO) return media;
  }
  return nullptr;
}
ZPR_WEAK void gsmsdp_free(fsmdef_dcb_rec_t* dcb) {
  // Flags 1 (local) and 2 (remote) add up to 3, so both descriptions go and the pair with them.
  // Clearing the slot afterwards makes a second call harmless.
  if (dcb && dcb->sdp) sipsdp_src_dest_free(3, &dcb->sdp);
  if (dcb) dcb->sdp = nullptr;
}
ZPR_WEAK void gsmsdp_init_media_list(fsmdef_dcb_rec_t* dcb) {
  // Resets the list by assignment and releases no elements, so it belongs on a record whose list
  // owns nothing yet.
  if (dcb) dcb->media_list = fsmdef_media_list_t{};
}
ZPR_WEAK void gsmsdp_clean_media_list(fsmdef_dcb_rec_t* dcb) {
  if (dcb) dcb->media_list = fsmdef_media_list_t{};
}
ZPR_WEAK boolean gsmsdp_is_media_encrypted(fsmdef_dcb_rec_t*) { return FALSE; }
ZPR_WEAK boolean gsmsdp_move_audio_into_correct_port_range(fsmdef_dcb_rec_t*) { return FALSE; }
// Answer and offer are both accepted without reading the body or touching the call record, so the
// caller goes on as if media had been agreed.
ZPR_WEAK int gsmsdp_negotiate_answer_sdp(fsm_fcb_rec_t*, cc_msg_body_info_t*) { return CC_CAUSE_OK; }
ZPR_WEAK int gsmsdp_negotiate_offer_sdp(fsm_fcb_rec_t*, cc_msg_body_info_t*, boolean) { return CC_CAUSE_OK; }
ZPR_WEAK void gsmsdp_set_local_hold_sdp(fsmdef_dcb_rec_t*, fsmdef_media_t*) {}
ZPR_WEAK void gsmsdp_set_local_sdp_direction(fsmdef_dcb_rec_t*, fsmdef_media_t* media,
                                             cc_sdp_direction_t direction) {
  if (media) media->direction = direction;
}
ZPR_WEAK boolean gsmsdp_update_local_sdp_media_capability(fsmdef_dcb_rec_t*, boolean, boolean) { return FALSE; }
ZPR_WEAK boolean is_gsmsdp_media_ip_updated_to_latest(fsmdef_dcb_rec_t*) { return TRUE; }

// ---- media capability table ----
ZPR_WEAK void cc_media_update_native_video_support(boolean supported) { native_video.store(supported); }
ZPR_WEAK boolean cc_media_isNativeVideoSupported() { return native_video.load(); }
ZPR_WEAK void cc_media_update_native_security_video_support(boolean supported) {
  native_secure_video.store(supported);
}
ZPR_WEAK void cc_media_update_video_cap(boolean enabled) { video_cap.store(enabled); }
// Fixed at FALSE whatever the setters above have stored, so switching video on there does not
// change this answer.
ZPR_WEAK boolean cc_media_isCapableOfReceivingVideo() { return FALSE; }
ZPR_WEAK boolean cc_media_isPresentationSupported() { return FALSE; }
ZPR_WEAK void cc_media_updatePresentationCapTbl() {}
