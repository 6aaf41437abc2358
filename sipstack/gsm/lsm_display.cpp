// Call display and per-call queries: the UI-update action, caller and placed-call information,
// status and notification texts, call-forward-all, and the per-call getters and setters the
// call machines, the application task and remote call control use.

#include <atomic>
#include <cstdio>
#include <cstring>

#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_memory.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

constexpr size_t kCfwdUrlSize = 128;
// Server-side forward-all per line: set by the application task, read by the call machines.
std::atomic<uint8_t> cfwdall_state_in_brixa_mode[LSM_MAX_LINES + 1];

const char* text_of(string_t text) { return text ? text : ""; }

bool is_ip_text(const char* text) {
  zpr_ip_addr_t address = {};
  return text && *text && str2ip(text, &address) == 0;
}

uint16_t ui_id_of(const lsm_lcb_t* lcb) { return lcb ? lcb->ui_id.load() : 0; }

}  // namespace

// ---- caller information ----

void lsm_send_call_info(lsm_lcb_t* lcb, fsmdef_dcb_rec_t* dcb, uint16_t call_type) {
  if (!lcb || !dcb) return;
  const cc_caller_id_t& id = dcb->caller_id;
  ui_call_info(text_of(id.calling_name), text_of(id.calling_number), text_of(id.calling_uri),
               text_of(id.alt_calling_number), id.display_calling_number, text_of(id.called_name),
               text_of(id.called_number), text_of(id.called_uri), id.display_called_number,
               text_of(id.orig_called_name), text_of(id.orig_called_number), text_of(id.orig_called_uri),
               text_of(id.last_redirect_name), text_of(id.last_redirect_number), text_of(id.last_redirect_uri),
               text_of(id.call_info_name), text_of(id.call_info_number), call_type, lcb->line.load(), ui_id_of(lcb),
               id.call_instance_id, static_cast<int>(dcb->security), static_cast<int>(dcb->policy));
}

uint16_t lsm_shown_call_type(const fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return FSMDEF_CALL_TYPE_NONE;
  // The direction is the call's own (set when the call was made); the caller-id block carries
  // only what the far side said of itself, which leaves it 0 for an ordinary call. A forwarded
  // call keeps its forwarded type only while the forwarding information is to be retained.
  uint16_t call_type = static_cast<uint16_t>(dcb->call_type);
  if (call_type == FSMDEF_CALL_TYPE_FORWARD && !fsmdef_check_retain_fwd_info_state()) {
    call_type = FSMDEF_CALL_TYPE_INCOMING;
  }
  return call_type;
}

void lsm_internal_update_call_info(lsm_lcb_t* lcb, fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "lsm_internal_update_call_info";
  if (!lcb || !dcb || !dcb->ui_update_required || lsm_is_local_conf_consult_leg(dcb->call_id)) return;
  dcb->ui_update_required = 0;
  // The direction of the call decides which side the line's own number is shown on.
  const uint16_t call_type = lsm_shown_call_type(dcb);
  if (LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: called_number %s, called_name %s\n", "LSM", dcb->line, dcb->call_id, fname,
           text_of(dcb->caller_id.called_number), text_of(dcb->caller_id.called_name));
  }
  lsm_send_call_info(lcb, dcb, call_type);
}

void lsm_update_inalert_status(uint16_t ui_id, uint16_t line, const cc_caller_id_t* caller_id, boolean notify) {
  static const char fname[] = "lsm_update_inalert_status";
  char text[160];
  const char* name = caller_id ? caller_id->calling_name : nullptr;
  const char* number = caller_id ? caller_id->calling_number : nullptr;
  if (name && name[0] && caller_id->display_calling_number) {
    snprintf(text, sizeof(text), "From %s", name);
  } else if (number && number[0]) {
    snprintf(text, sizeof(text), "From %s", number);
  } else {
    snprintf(text, sizeof(text), "%c%c", 0x80, 0x38);
  }
  if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: +++ calling number = [%s]\n", "LSM", line, ui_id, fname, number ? number : "");
  if (notify) ui_set_notification(line, ui_id, text, 10, FALSE, 1);
  const uint16_t call_id = lsm_get_callid_from_ui_id(ui_id);
  ui_set_call_status(text, line, call_id ? call_id : ui_id);
}

void lsm_update_placed_callinfo(fsmdef_dcb_rec_t* dcb) {
  static const char fname[] = "lsm_update_placed_callinfo";
  if (!dcb) return;
  lsm_lcb_t* lcb = lsm_get_lcb(dcb->call_id);
  if (!lcb) {
    if (LSMDebug) buginf("TOVAK-%s: %s: Exiting: lcb not found\n", "LSM", fname);
    return;
  }
  const cc_caller_id_t& id = dcb->caller_id;
  const char* number = text_of(id.called_number);
  const char* name = text_of(id.called_name);
  if (number[0]) {
    const char* redirect_name = text_of(id.last_redirect_name);
    if (redirect_name[0] && strcmp(redirect_name, number) != 0) name = redirect_name;
    ui_update_placed_call_info(dcb->line, ui_id_of(lcb), name, number, text_of(id.called_uri));
    return;
  }
  const char* digits = lsm_get_gdialed_digits();
  if (!digits[0]) {
    if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: Exiting : dialed digits is empty\n", "LSM", dcb->line, dcb->call_id, fname);
    return;
  }
  if (LSMDebug) buginf("TOVAK-%s: %s: called_name = %s, tmp_called_number = %s\n", "LSM", fname, name, digits);
  ui_update_placed_call_info(dcb->line, ui_id_of(lcb), name, digits, text_of(id.called_uri));
}

// ---- the UI-update action ----

void lsm_update_ui(lsm_lcb_t* lcb, cc_action_data_t* data) {
  static const char fname[] = "lsm_update_ui";
  if (!lcb || !data) return;
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  const uint16_t call_id = lcb->call_id.load();
  const uint16_t line = lcb->line.load();
  const int security = dcb ? static_cast<int>(dcb->security) : 0;
  const int state = lcb->state.load();
  int ui_state = -1;
  int attr = 0;
  switch (data->update_ui.kind) {
    case CC_UPDATE_CONF_ACTIVE: {
      if (state == LSM_S_RINGOUT) {
        ui_state = LSM_UI_RINGOUT;
        break;
      }
      const fsmcnf_ccb_t* ccb = fsmcnf_get_ccb_by_call_id(call_id);
      if (ccb && ccb->active && dcb) {
        fsmdef_dcb_rec_t* other = fsmdef_get_dcb_by_call_id(fsmcnf_get_other_call_id(ccb, call_id));
        if (!other) {
          err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", fname);
          return;
        }
        const int both_secure = lsm_get_security_status_for_conf_call(static_cast<int>(dcb->security),
                                                                      static_cast<int>(other->security));
        const char conference[3] = {static_cast<char>(0x80), 0x34, 0};
        ui_call_info("", "", "", "", 1, conference, "", "", 1, "", "", "", "", "", "", "", "", 2, line, ui_id_of(lcb),
                     dcb->caller_id.call_instance_id, both_secure, static_cast<int>(dcb->policy));
        ui_state = LSM_UI_CONFERENCE;
        attr = 2;
      } else {
        ui_state = state == LSM_S_CONNECTED ? LSM_UI_CONNECTED : LSM_UI_RINGOUT;
      }
      break;
    }
    case CC_UPDATE_CONF_RELEASE:
      if (state == LSM_S_RINGOUT) {
        ui_state = LSM_UI_RINGOUT;
      } else if (state == LSM_S_CONNECTED) {
        ui_state = LSM_UI_CONNECTED;
      } else if (state == LSM_S_HOLDING) {
        ui_state = LSM_UI_HOLD;
      }
      if (dcb && dcb->spoof_ringout_requested && state == LSM_S_CONNECTED) {
        lsm_far_end_alerting(lcb);
        ui_state = LSM_UI_RINGOUT;
      } else if (dcb) {
        lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
      }
      break;
    case CC_UPDATE_XFER_PRIMARY:
      ui_state = LSM_UI_CONNECTED;
      break;
    case CC_UPDATE_CALLER_INFO: {
      if (lsm_is_local_conf_consult_leg(call_id)) return;
      if (!dcb) return;
      if (state == LSM_S_PROCEED && dp_get_digit_code_mode(line) != 0) {
        lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
        break;
      }
      if (state == LSM_S_RINGIN && dcb->ui_update_required) {
        lsm_update_inalert_status(ui_id_of(lcb), line, &dcb->caller_id, TRUE);
      }
      if (dcb->spoof_ringout_requested &&
          (state == LSM_S_CONNECTED || (state == LSM_S_RINGOUT && !dcb->inband_received))) {
        lsm_far_end_alerting(lcb);
      }
      // The call machine marks what changed since the UI was told, whichever part of the
      // update changed it.
      if (dcb->ui_update_required) {
        lsm_send_call_info(lcb, dcb, lsm_shown_call_type(dcb));
        dcb->ui_update_required = 0;
        const char* called = text_of(dcb->caller_id.called_name);
        if (static_cast<uint8_t>(called[0]) == 0x80 && called[1] == 0x34) dcb->called_is_conference = 1;
      }
      break;
    }
    case CC_UPDATE_SET_CALL_STATUS:
      if (data->update_ui.status) ui_set_call_status(data->update_ui.status, line, call_id);
      break;
    case CC_UPDATE_SET_NOTIFICATION:
      ui_set_notification(line, ui_id_of(lcb), data->update_ui.status, data->update_ui.timeout, FALSE,
                          data->update_ui.priority);
      break;
    case CC_UPDATE_CLEAR_NOTIFICATION:
      ui_clear_notification();
      break;
    case CC_UPDATE_CALL_PRESERVATION:
      ui_call_in_preservation(line, ui_id_of(lcb));
      break;
    case CC_UPDATE_TALKBACK_TWO_WAY:
      if (state == LSM_S_CONNECTED) ui_state = LSM_UI_CONNECTED;
      break;
    default:
      break;
  }
  if (ui_state < 0) return;
  const int previous = lcb->previous_call_event;
  lsm_ui_call_state(ui_state, line, lcb, attr, LSM_UI_CAUSE_NORMAL, security);
  if (previous != lcb->previous_call_event && (ui_state == LSM_UI_CONNECTED || ui_state == LSM_UI_WHISPER)) {
    lsm_status_phrase(lcb, 0x80, 0x18);
  }
}

// ---- status and notification texts ----

void lsm_ui_display_status(const char* text, uint16_t line, uint16_t call_id) {
  if (call_id == 0 || !lsm_get_lcb(call_id)) return;
  ui_set_call_status(text, line, call_id);
}

void lsm_ui_display_notify(const char* text, int timeout) { ui_set_notification(0, 0, text, timeout, FALSE, 20); }

void lsm_ui_display_notify_str_index(int phrase_index) {
  char text[128];
  if (platGetPhraseText(phrase_index, text, 127) != 0) return;
  ui_set_notification(0, 0, text, 4, FALSE, 20);
}

void lsm_display_control_ringin_call(uint16_t call_id, uint16_t line, boolean hide) {
  ui_call_state(LSM_UI_RINGIN, line, lsm_get_ui_id(call_id), hide ? 2 : 0, LSM_UI_CAUSE_NORMAL, 0);
}

void lsm_speaker_mode(int on) { ui_set_speaker_mode(on ? TRUE : FALSE); }

string_t lsm_parse_displaystr(string_t text) { return text ? sippmh_parse_displaystr(text) : text; }

char lsm_digit2ch(int digit) {
  if (digit >= 0 && digit <= 9) return static_cast<char>('0' + digit);
  if (digit == 14) return '*';
  if (digit == 15) return '#';
  return 'x';
}

const char* lsm_get_gdialed_digits() {
  const char* digits = dp_get_gdialed_digits();
  return digits ? digits : "";
}

// ---- call forward all ----

int lsm_set_cfwd_all_brixa(int line, const char* target) {
  if (line < 1 || line > LSM_MAX_LINES) return 1;
  cfwdall_state_in_brixa_mode[line].store(1);
  return ui_cfwd_status(static_cast<uint16_t>(line), TRUE, target ? target : "", FALSE);
}

void lsm_clear_cfwd_all_brixa(int line) {
  if (line < 1 || line > LSM_MAX_LINES) return;
  cfwdall_state_in_brixa_mode[line].store(0);
  ui_cfwd_status(static_cast<uint16_t>(line), FALSE, "", FALSE);
}

void lsm_set_cfwd_all_nonbrixa(int line, const char* target) {
  ui_cfwd_status(static_cast<uint16_t>(line), TRUE, target ? target : "", TRUE);
}

void lsm_clear_cfwd_all_nonbrixa(int line) { ui_cfwd_status(static_cast<uint16_t>(line), FALSE, "", TRUE); }

int lsm_check_cfwd_all_brixa(int line) {
  return line >= 1 && line <= LSM_MAX_LINES ? cfwdall_state_in_brixa_mode[line].load() : 0;
}

int lsm_check_cfwd_all_nonbrixa(int line) {
  char target[kCfwdUrlSize] = "";
  config_get_line_string(CFGID_LINE_CfwdAll, target, line, sizeof(target));
  return target[0] != '\0' ? 1 : 0;
}

// Weak so that tests of the SIP layer can give their own forwarding target.
__attribute__((weak)) const char* lsm_is_phone_forwarded(int line) {
  static const char fname[] = "lsm_is_phone_forwarded";
  // One buffer per task: the SIP task asks while answering, the GSM task while placing calls.
  static thread_local char cfwdall_url[kCfwdUrlSize];
  if (LSMDebug) buginf("TOVAK-%s: %s: called\n", "LSM", fname);
  // Only a phone with a call-control server forwards there; without one the call machines
  // forward locally.
  if (sip_regmgr_get_cc_mode() == CC_MODE_NONBRIXA) return nullptr;
  char target[kCfwdUrlSize] = "";
  config_get_line_string(CFGID_LINE_CfwdAll, target, line, sizeof(target));
  if (target[0] == '\0') return nullptr;
  const char* at = strchr(target, '@');
  if (at) {
    const char* colon = strchr(at, ':');
    char host[kCfwdUrlSize] = "";
    snprintf(host, sizeof(host), "%.*s", colon ? static_cast<int>(colon - at - 1) : static_cast<int>(strlen(at + 1)),
             at + 1);
    if (colon && !is_ip_text(host)) {
      snprintf(cfwdall_url, sizeof(cfwdall_url), "%.*s", static_cast<int>(colon - target), target);
    } else if (!colon && is_ip_text(host)) {
      snprintf(cfwdall_url, sizeof(cfwdall_url), "%s:%d", target, sipTransportGetPrimServerPort(line));
    } else {
      snprintf(cfwdall_url, sizeof(cfwdall_url), "%s", target);
    }
    return cfwdall_url;
  }
  char server[64] = "";
  sipTransportGetPrimServerAddress(line, server);
  int port = sipTransportGetPrimServerPort(line);
  if (server[0] == '\0') port = 5060;
  snprintf(cfwdall_url, sizeof(cfwdall_url), "%s@%s:%d", target, server, port);
  return cfwdall_url;
}

// ---- per-call getters and setters ----

uint16_t lsm_get_ui_id(uint16_t call_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  return lcb ? lcb->ui_id.load() : 0;
}

void lsm_set_ui_id(uint16_t call_id, uint16_t ui_id) {
  if (lsm_lcb_t* lcb = lsm_get_lcb(call_id)) lcb->ui_id.store(ui_id);
}

uint16_t lsm_get_callid_from_ui_id(uint16_t ui_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(ui_id);
  return lcb ? lcb->call_id.load() : 0;
}

int lsm_get_state(uint16_t call_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  return lcb ? lcb->state.load() : -1;
}

// The record's line is the line the call machines gave the call (the DCB's); other tasks read
// it without touching the DCB.
uint16_t lsm_get_line_by_call_id(uint16_t call_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  const uint16_t line = lcb ? lcb->line.load() : 0;
  return line ? line : 1;
}

void lsm_note_negotiation(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  lsm_lcb_t* lcb = lsm_get_lcb(dcb->call_id);
  if (!lcb) return;
  uint8_t telephone_event = 0;
  for (const fsmdef_media_t* media = dcb->media_list.head; media; media = media->next) {
    if (media->type == SDP_MEDIA_AUDIO && media->avt_payload != RTP_NONE) telephone_event = 1;
  }
  lcb->telephone_event.store(telephone_event);
}

int lsm_get_video_mute(uint16_t call_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  return lcb ? lcb->vid_mute.load() : -1;
}

void lsm_set_video_mute(uint16_t ui_id, int mute) {
  lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(ui_id);
  if (!lcb) lcb = lsm_get_lcb(ui_id);
  if (lcb) lcb->vid_mute.store(mute);
}

void lsm_get_video_window(uint16_t ui_id, int32_t* values) {
  const lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(ui_id);
  if (!lcb || !values) return;
  memcpy(values, lcb->vid_window, sizeof(lcb->vid_window));
}

void lsm_set_video_window(uint16_t ui_id, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(ui_id);
  if (!lcb) return;
  const int32_t values[5] = {a, b, c, d, e};
  memcpy(lcb->vid_window, values, sizeof(values));
}

boolean lsm_is_it_priority_call(uint16_t call_id) {
  const lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  return lcb && (lcb->flags.load() & LSM_FLAGS_CALL_PRIORITY) ? TRUE : FALSE;
}

boolean lsm_is_park_revert_call(uint16_t call_id) { return lsm_is_it_priority_call(call_id); }

void lsm_set_lcb_dialed_str_flag(uint16_t call_id) {
  if (lsm_lcb_t* lcb = lsm_get_lcb(call_id)) lcb->flags.fetch_or(LSM_FLAGS_DIALED_STRING);
}

void lsm_set_lcb_call_priority(uint16_t call_id) {
  if (lsm_lcb_t* lcb = lsm_get_lcb(call_id)) lcb->flags.fetch_or(LSM_FLAGS_CALL_PRIORITY);
}

void lsm_set_lcb_dusting_call(uint16_t call_id) {
  if (lsm_lcb_t* lcb = lsm_get_lcb(call_id)) lcb->flags.fetch_or(LSM_FLAGS_DUSTING);
}

void lsm_update_gcid(uint16_t call_id, const char* gcid) {
  lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  if (!lcb || !gcid || lcb->gcid) return;
  const size_t length = strlen(gcid);
  lcb->gcid = static_cast<char*>(zpr_malloc(length + 1));
  if (lcb->gcid) memcpy(lcb->gcid, gcid, length + 1);
}

namespace {

// Marks or unmarks every ringing call that carries the global call id of the given call.
void prevent_ringing(uint16_t call_id, bool on) {
  static const char fname[] = "lsm_set_lcb_prevent_ringing";
  const lsm_lcb_t* source = lsm_get_lcb(call_id);
  if (!source || !source->gcid) return;
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    lsm_lcb_t& lcb = lsm_lcb_table()[i];
    if (!lcb.call_id.load() || lcb.state.load() != LSM_S_RINGIN || !lcb.gcid || strcmp(lcb.gcid, source->gcid) != 0) {
      continue;
    }
    if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: found ringing call.\n", "LSM", lcb.line.load(), lcb.call_id.load(), fname);
    if (on) {
      lcb.flags.fetch_or(LSM_FLAGS_PREVENT_RINGING);
    } else {
      lcb.flags.fetch_and(~static_cast<uint32_t>(LSM_FLAGS_PREVENT_RINGING));
    }
  }
}

}  // namespace

void lsm_set_lcb_prevent_ringing(uint16_t call_id) { prevent_ringing(call_id, true); }
void lsm_remove_lcb_prevent_ringing(uint16_t call_id) { prevent_ringing(call_id, false); }

boolean lsm_is_kpml_subscribed(uint16_t call_id) { return kpml_is_subscribed(call_id) ? TRUE : FALSE; }

void lsm_update_video_offered(uint16_t line, uint16_t call_id, int direction) {
  ui_update_video_offered(line, lsm_get_ui_id(call_id), direction);
}

int lsm_get_security_status_for_conf_call(int a, int b) { return a == 4 && b == 4 ? 4 : 1; }

void lsm_debug_entry(uint16_t call_id, uint16_t line, const char* text) {
  if (LSMDebug) buginf("TOVAK-LSM: %-4d/%d: %-35s\n", call_id, line, text ? text : "");
}

int lsm_isAppDTMFNeeded(uint16_t ui_id) {
  static const char fname[] = "lsm_isAppDTMFNeeded";
  const lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(ui_id);
  const int state = lcb ? lcb->state.load() : LSM_S_IDLE;
  if (!lcb || (state != LSM_S_RINGOUT && state != LSM_S_CONNECTED)) {
    if (LSMDebug) buginf("TOVAK-%s: %s: Call not active return FALSE\n", "LSM", fname);
    return 0;
  }
  if (lcb->telephone_event.load()) {
    if (LSMDebug) buginf("TOVAK-%s: %s: RFC2833 negotiated return TRUE\n", "LSM", fname);
    return 1;
  }
  if (kpml_is_subscribed(lcb->call_id.load())) {
    if (LSMDebug) buginf("TOVAK-%s: %s: KPML negotiated without 2833 return FALSE\n", "LSM", fname);
    return 0;
  }
  if (LSMDebug) buginf("TOVAK-%s: %s: Neither 2833/KPML negotiated return TRUE\n", "LSM", fname);
  return 1;
}
