#pragma once
// The default call machine: the record of every call (DCB), the 17 call states, and the
// lookups and checks the other machines, the line manager, the media negotiation and remote
// call control make on the table of 51 records. The machine is the last of every call's
// chain and owns the call itself: set-up, connected calls and media changes, hold and resume,
// release, parking and preservation.
//
// Threading: GSM task only, except the two video-preference setters (application task; they
// store atomic words).

#include <atomic>
#include <cstdint>

#include "sipstack/common/zpr_timer.h"
#include "sipstack/common/zpr_types.h"
#include "sipstack/gsm/cc_media.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/fsm.h"
#include "sipstack/gsm/gsmsdp.h"

struct sdp_src_dest_pair_t;

/// States of a call.
typedef enum {
  FSMDEF_S_MIN = -1,
  FSMDEF_S_IDLE = 0,
  FSMDEF_S_COLLECT_INFO = 1,
  FSMDEF_S_CALL_SENT = 2,
  FSMDEF_S_OUTGOING_PROCEEDING = 3,
  FSMDEF_S_KPML_COLLECT_INFO = 4,
  FSMDEF_S_OUTGOING_ALERTING = 5,
  FSMDEF_S_INCOMING_ALERTING = 6,
  FSMDEF_S_CONNECTING = 7,
  FSMDEF_S_JOINING = 8,
  FSMDEF_S_CONNECTED = 9,
  FSMDEF_S_CONNECTED_MEDIA_PEND = 10,
  FSMDEF_S_RELEASING = 11,
  FSMDEF_S_HOLD_PENDING = 12,
  FSMDEF_S_HOLDING = 13,
  FSMDEF_S_RESUME_PENDING = 14,
  FSMDEF_S_PRESERVED = 15,
  FSMDEF_S_PARKED = 16,
  FSMDEF_S_MAX = 17
} fsmdef_states_t;

/// Why a call was last held locally.
typedef cc_hold_reason_t cc_hold_resume_reason_e;

/// Kinds of session a call is.
typedef enum {
  FSMDEF_SESSION_PRIMARY = 0,
  FSMDEF_SESSION_RELAY_NEAREND = 1,
  FSMDEF_SESSION_RELAY_FAREND = 2,
  FSMDEF_SESSION_MONITOR = 3,
  FSMDEF_SESSION_LOCAL_CONF = 4,
  FSMDEF_SESSION_WHISPER_COACHING = 5,
} fsmdef_session_t;

/// Call types.
enum { FSMDEF_CALL_TYPE_NONE = 0, FSMDEF_CALL_TYPE_INCOMING = 1, FSMDEF_CALL_TYPE_OUTGOING = 2,
       FSMDEF_CALL_TYPE_FORWARD = 3 };

/// Bits of msgs_sent and msgs_rcvd.
enum {
  FSMDEF_MSG_SETUP = 0x01,
  FSMDEF_MSG_SETUP_ACK = 0x02,
  FSMDEF_MSG_PROCEEDING = 0x04,
  FSMDEF_MSG_ALERTING = 0x08,
  FSMDEF_MSG_CONNECTED = 0x10,
  FSMDEF_MSG_CONNECTED_ACK = 0x20,
  FSMDEF_MSG_RELEASE = 0x40,
};

/// Bits of feature_flags.
enum {
  FSMDEF_F_HOLD_REQ_PENDING = 0x1,  // a local hold waits for the answer to a media request
  FSMDEF_F_XFER_COMPLETE = 0x2,     // the call is marked for transfer completion
};

/// Call-log dispositions.
enum { FSMDEF_LOGDISP_PICKUP = 1, FSMDEF_LOGDISP_ANSWERED_ELSEWHERE = 4, FSMDEF_LOGDISP_NONE = 3 };

/// The record of one call. Free while call_id is 0.
typedef struct fsmdef_dcb_rec_t {
  uint16_t call_id;
  uint16_t join_call_id;  // the call this one joins (barge, monitoring, relay)
  uint16_t line;
  cc_caller_id_t caller_id;  // the parties as shown; call_instance_id is the call's instance
  uint16_t group_id;
  int32_t digit_count;  // keys pressed (DIGIT_BEGIN), at most 512
  uint32_t call_type;   // FSMDEF_CALL_TYPE_*
  uint32_t session;     // fsmdef_session_t
  uint8_t send_release;  // the far end knows of the call: clearing it sends RELEASE
  uint32_t msgs_sent;    // FSMDEF_MSG_* sent to SIP
  uint32_t msgs_rcvd;    // FSMDEF_MSG_RELEASE: a RELEASE came
  uint8_t onhook_received;
  uint8_t inband;
  uint8_t inband_received;  // early media negotiated: no local ringback
  uint8_t inbound;          // this side did not create the call (back-off range)
  uint8_t remote_sdp_present;
  uint8_t delayed_offer;    // the SETUP had no SDP: the answer is an offer
  uint16_t src_sdp_version;
  sdp_src_dest_pair_t* sdp;
  fsmdef_media_list_t media_list;
  uint32_t dial_mode;  // 0 numeric, 1 alphanumeric
  uint32_t alerting_ring;
  uint32_t alerting_tone;
  uint16_t tone_direction;
  uint32_t alert_info;
  uint8_t wait_for_onhook;  // a failed call stays shown until the user hangs up
  uint8_t tone_timer_flag;
  uint32_t active_tone;
  uint32_t alerting_cause;
  uint32_t monrec_tone_action;
  uint16_t monitor_tone_direction;
  uint16_t recorder_tone_direction;
  uint32_t play_tone_action;
  fsm_fcb_rec_t* fcb;  // the DEF FCB: its state is the call's state
  uint32_t active_feature;
  uint32_t hold_resume_reason;
  uint8_t spoof_ringout_requested;
  uint8_t spoof_ringout_applied;
  zprTimer_t err_onhook_tmr;
  zprTimer_t req_pending_tmr;
  zprTimer_t ringback_delay_tmr;
  uint32_t orientation;
  uint8_t ui_update_required;  // the party or call information changed since the UI was told
  uint8_t update_placed_call;
  uint8_t called_is_conference;
  uint8_t conf_invoked;
  uint32_t security;
  uint32_t policy;  // 2: chaperone (monitoring) call
  zprTimer_t auto_answer_tmr;
  int32_t reversion_interval;  // seconds, -1 off
  zprTimer_t reversion_tmr;
  uint8_t media_start_failed;
  uint8_t selected;
  uint8_t select_pending;
  uint8_t join_requested;
  uint8_t parked;
  cc_media_cap_table_t* media_cap_tbl;  // the call's copy (media negotiation)
  uint8_t ui_update_suppressed;
  uint8_t update_without_sdp;
  uint32_t feature_flags;  // FSMDEF_F_*
  uint32_t log_disposition;
  uint8_t video_avail;
  uint32_t video_pref;  // cc_sdp_direction_t
  uint32_t callref;     // reported to the UI once per call; 0 none
  int32_t remote_media_refid;
  uint32_t record_invoker;
  uint8_t callinfo_flag;
  // Read by the media negotiation and the line manager.
  cc_mlpp_info_t rph;        // the call's resource-priority value
  int32_t relay_codec;       // remote payload << 8 | codec, -1 none
  uint8_t video_flags;       // bit 3: association link; low bits: video-available direction
  uint32_t presentation_mode;
  uint32_t call_kind;        // special call kind, 0 none
  struct {
    uint32_t kind;
    uint32_t flags;
  } media_restriction;
} fsmdef_dcb_t;

/// The machine's table (reached through pfsmdef_sm_table once fsmdef_init ran).
extern const fsm_dispatch_table_t* pfsmdef_sm_table;
/// The table of records (FSM_MAX_CALLS entries), or null before fsmdef_init.
fsmdef_dcb_t* fsmdef_dcb_table();

void fsmdef_init();
void fsmdef_shutdown();
void fsmdef_init_dcb(fsmdef_dcb_t* dcb, uint16_t call_id, uint32_t call_type, const char* called_number,
                     uint16_t line, fsm_fcb_rec_t* fcb);
const char* fsmdef_state_name(int state);
/// Free callback of the chain: resets the call's record and DEF FCB.
void fsmdef_free_cb(uint16_t call_id);
int fsmdef_show_cmd(int argc, const char* argv[]);

// Lookups (null or 0 when nothing matches).
fsmdef_dcb_t* fsmdef_get_new_dcb(uint16_t call_id);
fsmdef_dcb_t* fsmdef_get_dcb_by_call_instance_id(uint16_t line, uint16_t call_instance_id);
fsmdef_dcb_t* fsmdef_get_other_dcb_by_line(uint16_t call_id, uint16_t line);
fsmdef_dcb_t* fsmdef_get_connected_call();
int fsmdef_get_active_call_cnt(uint16_t call_id);
/// Fills `dcbs` (room for FSM_MAX_CALLS - 1) with the other calls in HOLD_PENDING or HOLDING.
int fsmdef_get_dcbs_in_held_state(fsmdef_dcb_t** dcbs, uint16_t call_id);
int fsmdef_are_there_selected_calls_onotherline(uint16_t line);
int fsmdef_are_join_calls_on_same_line(uint16_t line);
int fsmdef_check_if_ok_for_dial_call(uint16_t line);
int fsmdef_check_if_chaperone_call_exist();
int fsmdef_check_retain_fwd_info_state();
int fsmdef_check_if_ok_to_ans_call(uint16_t line, uint16_t call_id);
int fsmdef_check_if_ok_to_hold_call(uint16_t line, uint16_t call_id);
int fsmdef_check_if_ok_to_resume_call(uint16_t line, uint16_t call_id);
int fsmdef_check_if_ok_to_monitor_update_call(uint16_t line, uint16_t call_id);
int fsmdef_check_if_ok_to_run_feature(uint16_t line, uint16_t call_id);

/// Video direction for new calls, and for the next outbound call only (application task).
void set_default_video_pref(uint32_t direction);
void set_next_sess_video_pref(uint32_t direction);

/// Timer expiries dispatched by the GSM task.
void fsmdef_error_onhook_timeout(uint16_t call_id);
void fsmdef_auto_answer_timeout(uint16_t call_id);
void fsmdef_reversion_timeout(uint16_t call_id);
/// REQPENDTMREXP or RINGBACKDELAYTMREXP for the call as a FEATURE message (the caller runs
/// and releases it), or null.
cc_msg_t* fsmdef_feature_timer_timeout(uint32_t feature_id, uint16_t call_id);
/// A device-wide media-capability change (FEATURE UPD_MEDIA_CAP without a call).
void fsmdef_update_media_cap_feature_event(cc_msg_t* msg);
/// Fills the 512-byte statistics block from the media layer when statistics are enabled.
void fsmdef_get_rtp_stat(fsmdef_dcb_t* dcb, cc_rtp_stats_t* stats);

/// What other tasks may read of a call, published by the GSM task at every change of the call:
/// true when the call is connected (or resuming) with negotiated audio. Any task.
boolean fsmdef_call_view_talking(uint16_t call_id);
/// True when the published views show no call in a state other than IDLE. Any task.
boolean fsmdef_call_views_idle();
/// Publishes the record's view (GSM task).
void fsmdef_publish_call_view(const fsmdef_dcb_t* dcb);

/// The random source of the request-pending back-off (a CSPRNG by default; tests inject
/// their own).
typedef uint32_t (*fsmdef_random_source_t)();
void fsmdef_set_random_source(fsmdef_random_source_t source);

/// Counted selections and the pending back-to-back join (GSM task).
extern uint16_t g_numofselected_calls;
extern uint8_t g_b2bjoin_pending;
extern uint16_t g_b2bjoin_callid;
