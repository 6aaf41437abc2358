#pragma once
// What the line manager's files share: the LCB record and table, the application call states
// it reports, the per-line counts, and the steps one file calls in another.

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/gsmsdp.h"
#include "sipstack/gsm/lsm.h"

/// One call's record. Fields other tasks read are atomic; the rest belong to the GSM task.
struct lsm_lcb_t {
  std::atomic<uint16_t> call_id{0};  // 0: free
  std::atomic<uint16_t> line{0};
  int32_t previous_call_event = 23;  // last application state sent; 23 none
  std::atomic<int32_t> state{LSM_S_IDLE};
  uint32_t mru = 0;
  uint8_t enable_ringback = 1;
  std::atomic<uint16_t> ui_id{0};
  std::atomic<uint32_t> flags{0};
  fsmdef_dcb_rec_t* dcb = nullptr;
  char* gcid = nullptr;
  std::atomic<int32_t> vid_mute{0};
  std::atomic<uint8_t> telephone_event{0};  // an audio line negotiated telephone-event
  int32_t vid_window[5] = {0, 0, 0, 0, 0};
};

/// The application call states (the UI's cc_call_state_t).
enum {
  LSM_UI_OFFHOOK = 0,
  LSM_UI_ONHOOK = 1,
  LSM_UI_RINGOUT = 2,
  LSM_UI_RINGIN = 3,
  LSM_UI_PROCEED = 4,
  LSM_UI_CONNECTED = 5,
  LSM_UI_HOLD = 6,
  LSM_UI_REMHOLD = 7,
  LSM_UI_RESUME = 8,
  LSM_UI_BUSY = 9,
  LSM_UI_REORDER = 10,
  LSM_UI_CONFERENCE = 11,
  LSM_UI_DIALING = 12,
  LSM_UI_REMINUSE = 13,
  LSM_UI_HOLDREVERT = 14,
  LSM_UI_WHISPER = 15,
  LSM_UI_PARKED = 16,
  LSM_UI_PARKREVERT = 17,
  LSM_UI_PARKRETRIEVED = 18,
  LSM_UI_PRESERVATION = 19,
  LSM_UI_WAITINGFORDIGITS = 21,
  LSM_UI_SPOOF_RINGOUT = 22,
  LSM_UI_REMCONNECTED = 23,
};

/// The normal cause of a UI call state.
#define LSM_UI_CAUSE_NORMAL 5

/// An integer configuration value (0 when unset).
int32_t lsm_config_int(int id);
/// The table (LSM_MAX_CALLS records; static, so other tasks may read it at any time).
lsm_lcb_t* lsm_lcb_table();
/// True once lsm_init ran (and until lsm_shutdown).
bool lsm_table_ready();
lsm_lcb_t* lsm_get_lcb(uint16_t call_id);
/// The LCB whose UI id is that, or null.
lsm_lcb_t* lsm_get_lcb_by_ui_id(uint16_t ui_id);
void lsm_reset_lcb(lsm_lcb_t* lcb);
void lsm_change_state(lsm_lcb_t* lcb, int line_number, lsm_line_state_t new_state);
/// Sends the state when it differs from the last one sent (CONNECTED and HOLD always); the
/// attribute becomes 2 for the consulted leg of a local conference.
void lsm_ui_call_state(int state, uint16_t line, lsm_lcb_t* lcb, int attr, int cause, int security);
/// The handle of the LCB's call (line bits | UI id).
uint32_t lsm_lcb_handle(const lsm_lcb_t* lcb);
/// An active LCB: PENDING, OFFHOOK, PROCEED, RINGOUT, RINGIN or CONNECTED.
bool lsm_is_active(const lsm_lcb_t* lcb);
/// A talking LCB: OFFHOOK, PROCEED, RINGOUT or CONNECTED.
bool lsm_is_talking(const lsm_lcb_t* lcb);
/// The first LCB in that state, or null.
lsm_lcb_t* lsm_first_in_state(lsm_line_state_t state);
bool lsm_any_talking();
/// Sets the status line of the LCB's call to a text or a two-byte phrase code.
void lsm_status(const lsm_lcb_t* lcb, const char* text);
void lsm_status_phrase(const lsm_lcb_t* lcb, uint8_t marker, uint8_t index);
/// The dial plan's view of the called number.
void lsm_update_called_number(uint16_t line, uint16_t call_id, fsmdef_dcb_rec_t* dcb);
/// Sends the caller information when it changed (not for the consulted leg of a conference).
void lsm_internal_update_call_info(lsm_lcb_t* lcb, fsmdef_dcb_rec_t* dcb);
/// The call type the caller information is shown with: the call's direction (incoming,
/// outgoing, or forwarded while forwarding information is retained); 0 without a DCB.
uint16_t lsm_shown_call_type(const fsmdef_dcb_rec_t* dcb);
/// Sends the caller information unconditionally.
void lsm_send_call_info(lsm_lcb_t* lcb, fsmdef_dcb_rec_t* dcb, uint16_t call_type);
void lsm_update_inalert_status(uint16_t call_id, uint16_t line, const cc_caller_id_t* caller_id, boolean notify);
int lsm_far_end_alerting(lsm_lcb_t* lcb);
/// The consulted leg of an active local conference.
bool lsm_is_local_conf_consult_leg(uint16_t call_id);
void lsm_update_ui(lsm_lcb_t* lcb, cc_action_data_t* data);

// Media channels (lsm_media.cpp).
int lsm_open_rx(cc_open_rcv_data_t* data, lsm_lcb_t* lcb, fsmdef_media_t* media);
void lsm_rx_start(const char* caller, lsm_lcb_t* lcb, fsmdef_media_t* media);
void lsm_close_rx(boolean refresh, lsm_lcb_t* lcb, fsmdef_media_t* media);
void lsm_close_tx(boolean refresh, lsm_lcb_t* lcb, fsmdef_media_t* media);
void lsm_update_media(lsm_lcb_t* lcb, const char* caller);
void lsm_release_media_resource(lsm_lcb_t* lcb, fsmdef_media_t* media);
void lsm_release_port(lsm_lcb_t* lcb);
int lsm_get_proper_dscp_value(fsmdef_dcb_rec_t* dcb);
void lsm_update_dscp_value(fsmdef_dcb_rec_t* dcb);
void lsm_update_ms_video_available(fsmdef_dcb_rec_t* dcb, boolean force_off);
/// True when an audio entry of the call has its transmit open.
int lsm_is_tx_channel_opened(uint16_t call_id);

// Tones and ringer (lsm_tones.cpp).
void lsm_tones_init();
void lsm_tones_shutdown();
void lsm_tones_reset();
int lsm_stop_tone(lsm_lcb_t* lcb);
void lsm_set_ringer(uint16_t call_id, lsm_lcb_t* lcb, uint16_t line, int apply);
void lsm_reversion_ringer(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line);
/// Plays the tone to the ear on the LCB's call and makes it the active tone.
void lsm_play_call_tone(lsm_lcb_t* lcb, int tone);
/// Plays the pending monitoring/recording warning and zip tones once transmit opened.
void lsm_play_pending_tones(fsmdef_dcb_rec_t* dcb);
/// Sets the per-line ringer mode (LINE_RINGER).
void lsm_set_line_ringer_mode(uint16_t line, int32_t mode);

// Lines (lsm_lines.cpp).
void lsm_lines_reset();
/// Takes a free LCB for the call, or null.
lsm_lcb_t* lsm_get_free_lcb(uint16_t call_id, uint16_t line, fsmdef_dcb_rec_t* dcb);
