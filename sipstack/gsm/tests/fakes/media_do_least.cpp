// Do-least media negotiation, line manager and capability table for the call machines' table
// tests, beside the recording fakes (line_manager_fake.cpp, media_fake.cpp): the functions
// those fakes leave out do the least the machines need. Defined here, in the test, they keep the
// real modules of the library out of this test's link (a module of the library pulled in would
// clash with the recording fakes).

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
#include "sipstack/gsm/vcm.h"
#include "sipstack/src-common/sip_config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {
std::atomic<bool> native_video{false};
std::atomic<bool> native_secure_video{false};
std::atomic<bool> video_cap{false};
}  // namespace

// ---- line manager ----
void lsm_init() {}
void lsm_reset() {}
void lsm_shutdown() {}
uint16_t lsm_get_ui_id(uint16_t call_id) { return call_id; }
void lsm_set_ui_id(uint16_t, uint16_t) {}
uint16_t lsm_get_callid_from_ui_id(uint16_t ui_id) { return ui_id; }
uint32_t lsm_get_ms_ui_call_handle(uint16_t line, uint16_t call_id, uint16_t) {
  return (static_cast<uint32_t>(line) << 16) | call_id;
}
void* lsm_get_lcb_by_call_id(uint16_t) { return nullptr; }
boolean lsm_is_park_revert_call(uint16_t) { return FALSE; }
int lsm_check_cfwd_all_brixa(int) { return 0; }
const char* lsm_is_phone_forwarded(int) { return nullptr; }
int lsm_set_cfwd_all_brixa(int, const char*) { return 0; }
void lsm_clear_cfwd_all_brixa(int) {}
char lsm_digit2ch(int digit) {
  if (digit >= 0 && digit <= 9) return static_cast<char>('0' + digit);
  if (digit == 14) return '*';
  if (digit == 15) return '#';
  return 'x';
}
void lsm_display_control_ringin_call(uint16_t, uint16_t, boolean) {}
void lsm_dnd_set_ringer(int) {}
const char* lsm_get_gdialed_digits() {
  const char* digits = dp_get_gdialed_digits();
  return digits ? digits : "";
}
int lsm_get_video_mute(uint16_t) { return -1; }
void lsm_set_video_mute(uint16_t, int) {}
boolean lsm_is_it_priority_call(uint16_t) { return FALSE; }
void lsm_set_hold_ringback_status(uint16_t, boolean) {}
void lsm_set_lcb_call_priority(uint16_t) {}
void lsm_set_lcb_dusting_call(uint16_t) {}
void lsm_set_lcb_dialed_str_flag(uint16_t) {}
void lsm_set_lcb_prevent_ringing(uint16_t) {}
void lsm_remove_lcb_prevent_ringing(uint16_t) {}
void lsm_speaker_mode(int) {}
void lsm_tmr_tones_callback(void*) {}
void lsm_tone_duration_tmr_callback(void*) {}
void lsm_update_gcid(uint16_t, const char*) {}
void lsm_update_placed_callinfo(fsmdef_dcb_rec_t*) {}
void lsm_update_video_avail(uint16_t, uint16_t, int) {}
void lsm_util_tone_start_with_speaker_as_backup(int, int, uint32_t, uint16_t, int32_t, int) {}
string_t lsm_parse_displaystr(string_t text) { return text; }
void escalateDeescalate() {}
// What the application task asks of the line manager.
int lsm_get_available_line(boolean busy_trigger) {
  for (int line = 1; line <= LSM_MAX_LINES; ++line) {
    if (lsm_is_line_available(line, busy_trigger)) return line;
  }
  return 0;
}
int lsm_isAppDTMFNeeded(uint16_t) { return 0; }

// ---- media negotiation: no media lines, no SDP ----
boolean gsmsdp_create_free_media_list() { return TRUE; }
void gsmsdp_destroy_free_media_list() {}
void gsmsdp_create_options_sdp(sdp_src_dest_pair_t** sdp) {
  if (sdp) *sdp = nullptr;
}
int gsmsdp_encode_sdp(sdp_src_dest_pair_t*, cc_msg_body_info_t* msg_body) {
  if (msg_body) cc_initialize_msg_body_parts_info(msg_body);
  return 0;
}
void gsmsdp_cache_crypto_keys() {}
void gsmsdp_free(fsmdef_dcb_rec_t* dcb) {
  if (dcb && dcb->sdp) sipsdp_src_dest_free(3, &dcb->sdp);
  if (dcb) dcb->sdp = nullptr;
}
boolean gsmsdp_is_media_encrypted(fsmdef_dcb_rec_t*) { return FALSE; }
boolean gsmsdp_move_audio_into_correct_port_range(fsmdef_dcb_rec_t*) { return FALSE; }
boolean is_gsmsdp_media_ip_updated_to_latest(fsmdef_dcb_rec_t*) { return TRUE; }

// ---- media capability table ----
void cc_media_update_native_video_support(boolean supported) { native_video.store(supported); }
boolean cc_media_isNativeVideoSupported() { return native_video.load(); }
void cc_media_update_native_security_video_support(boolean supported) {
  native_secure_video.store(supported);
}
void cc_media_update_video_cap(boolean enabled) { video_cap.store(enabled); }
boolean cc_media_isCapableOfReceivingVideo() { return FALSE; }
boolean cc_media_isPresentationSupported() { return FALSE; }
void cc_media_updatePresentationCapTbl() {}
// What the application task asks of the capability table.
boolean cc_media_isTxCapEnabled() { return FALSE; }
boolean cc_media_isVideoCapEnabled() { return video_cap.load(); }
int cc_media_getVideoAutoTxPref() { return 0; }
void cc_media_setVideoAutoTxPref(int) {}
void cc_media_update_native_video_txcap(boolean) {}
void cc_media_set_presentation_preference(boolean, int) {}
void cc_media_enable_vurl(boolean, const zpr_ip_addr_t*, uint16_t) {}
void cc_media_set_vurl_h264_cap(int, const cc_vurl_h264_cap_t*) {}
// The stack resets the table when its tasks start; these tests set what they need themselves.
void cc_media_reset() {}
