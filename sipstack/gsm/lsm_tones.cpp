// Tones and ringer: which call-progress tone plays on which call, cadenced tones repeated by
// the line manager's own timers (GSM timers 8, 9 and 15), the monitoring and recording
// warnings, and the ringer mode of ringing calls from the line's ring settings,
// do-not-disturb, call waiting, distinctive alerting and hold ringback.

#include <cstdint>

#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/fsmb2bcnf.h"
#include "sipstack/gsm/fsmcnf.h"
#include "sipstack/gsm/fsmicom.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/fsmxfr.h"
#include "sipstack/gsm/gsm_api.h"
#include "sipstack/gsm/gsm_apps.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/lsm_private.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/ui_notify.h"

namespace {

// Turns call state and configuration into tone and ringer commands for the media layer. Starting a
// tone records it on the call's dcb when it is one that must later be stopped, and may arm a timer
// whose expiry carries only a call id; the callbacks look the call up again and play the next part
// or release the call. Ringer decisions work differently: lsm_set_ringer scans the whole call
// table on every run and settles on one ringing call, a hold reminder or silence. lsm_tones_init
// has to run first, because without timers the follow-up tones are silently skipped.
constexpr uint32_t kHoldToneRepeatMs = 10000;
constexpr uint32_t kMsgWaitingMs = 2050;
// A busy verify tone is followed by a call waiting tone after 12 s. The timer callback then rearms
// with kHoldToneRepeatMs, so further ones come at 22 s, 32 s and so on while one call rings and
// another talks.
constexpr uint32_t kBusyVerifyMs = 12000;
constexpr uint32_t kStutterMs = 650;

// Ring settings of RingIdle, RingActive and dndCallAlert.
enum { RING_OFF = 1, RING_FLASH_ONLY = 2, RING_ONCE = 3, RING_NORMAL = 4, RING_BEEP_ONLY = 5 };

// One timer serves all calls, so arming it for a second call drops the follow-up still pending for
// the first.
zprTimer_t lsm_tmr_tones = nullptr;
// Kept apart from lsm_tmr_tones so that a hold tone's 10 s repeat is not cancelled when a ringing
// call arms its own follow-up.
zprTimer_t lsm_continuous_tmr_tones = nullptr;
zprTimer_t lsm_tone_duration_tmr = nullptr;
// Milliseconds until the follow-up tone of the ringing call that lsm_set_ringer picked. Zero means
// that no timer is armed.
uint32_t lsm_tmr_tones_ticks = 0;
uint32_t callWaitingDelay = 0;
// Override per line, indexed directly by line number, hence the extra element. While no call is
// talking, 1 makes lsm_set_ringer ring normally and 2 flash only; other values leave the choice to
// the line's RingIdle setting.
int32_t cc_line_ringer_mode[LSM_MAX_LINES + 1] = {};

// Indexed by tone value, so the names must stand in enum order. The assertion below catches a
// missing or extra name but not two swapped ones.
constexpr const char* kToneNames[VCM_MAX_TONE] = {
    "VCM_INSIDE_DIAL_TONE",      "VCM_OUTSIDE_DIAL_TONE",   "VCM_LINE_BUSY_TONE",      "VCM_ALERTING_TONE",
    "VCM_BUSY_VERIFY_TONE",      "VCM_STUTTER_TONE",        "VCM_MSG_WAITING_TONE",    "VCM_REORDER_TONE",
    "VCM_CALL_WAITING_TONE",     "VCM_CALL_WAITING_2_TONE", "VCM_CALL_WAITING_3_TONE", "VCM_CALL_WAITING_4_TONE",
    "VCM_HOLD_TONE",             "VCM_CONFIRMATION_TONE",   "VCM_PERMANENT_SIGNAL_TONE", "VCM_REMINDER_RING_TONE",
    "VCM_NO_TONE",               "VCM_ZIP_ZIP",             "VCM_ZIP",                 "VCM_BEEP_BONK",
    "VCM_PRECEDENCE_RINGBACK_TONE", "VCM_PREEMPTION_TONE",  "VCM_PRECEDENCE_CALL_WAITING_TONE",
    "VCM_RECORDERWARNING_TONE",  "VCM_RECORDERDETECTED_TONE", "VCM_MONITORWARNING_TONE", "VCM_SECUREWARNING_TONE",
    "VCM_NONSECUREWARNING_TONE"};
static_assert(sizeof(kToneNames) / sizeof(kToneNames[0]) == VCM_MAX_TONE, "one name per tone");

constexpr const char* kRingNames[VCM_MAX_RING] = {
    "VCM_RING_UNKNOWN", "VCM_RING_OFF",      "VCM_INSIDE_RING",  "VCM_OUTSIDE_RING",  "VCM_FEATURE_RING",
    "VCM_BELLCORE_DR1", "VCM_BELLCORE_DR2",  "VCM_BELLCORE_DR3", "VCM_BELLCORE_DR4",  "VCM_BELLCORE_DR5",
    "VCM_FLASHONLY_RING", "VCM_STATION_PRECEDENCE_RING"};
static_assert(sizeof(kRingNames) / sizeof(kRingNames[0]) == VCM_MAX_RING, "one name per ring mode");

// Timers carry the call id as a number inside the pointer, not the address of a dcb. An expiry
// that arrives after the call has gone therefore ends in a failed lookup and not in a stale
// pointer.
void* as_data(uint16_t call_id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(call_id)); }
uint16_t call_of(const void* data) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data) & 0xFFFF); }

// Cancels before starting, so at most one expiry is pending per timer and the latest call and
// period win. A null timer, as before lsm_tones_init or after lsm_tones_shutdown, makes this a
// no-op.
void restart(zprTimer_t timer, uint32_t ms, uint16_t call_id, const char* name) {
  if (!timer) return;
  zprCancelTimer(timer);
  if (zprStartTimer(timer, ms, as_data(call_id)) != 0) {
    err_msg("TOVAK-SYS_CALL: %s: Error: %s failed: errno = %d\n", name, "zprStartTimer", 0);
  }
}

uint16_t audio_refid(fsmdef_dcb_rec_t* dcb) {
  const fsmdef_media_t* audio = gsmsdp_find_audio_media(dcb);
  return audio ? audio->refid : 0;
}

// The value starts at 0, so a setting that is not filled in reads as 0. That matches none of the
// RING_ constants, and the switches on it then fall to their default, an audible ring.
int32_t line_config(int base, uint16_t line) {
  int32_t value = 0;
  config_get_line_value(base, &value, sizeof(value), line);
  return value;
}

// Goes through lsm_util_start_tone and not straight to the media layer, so that a hold tone played
// from the timer callback arms its own next repeat.
void tone_on_call(fsmdef_dcb_rec_t* dcb, int tone) {
  lsm_util_start_tone(static_cast<vcm_tones_t>(tone), 0, lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0),
                      dcb->group_id, audio_refid(dcb), dcb->tone_direction);
}

// Leaves on the dcb what lsm_tmr_tones_callback needs at expiry: which tone was playing, and the
// flag without which the callback does nothing outside call waiting. It overwrites the call's
// alert_info and alerting_tone, which lsm_set_ringer reads too.
void start_timer_for(int tone, uint32_t ms, fsmdef_dcb_rec_t* dcb, zprTimer_t timer, const char* name) {
  if (!dcb) {
    err_msg("TOVAK-INPUT: %s: Error: Input is empty\n", name);
    return;
  }
  dcb->alert_info = ALERTING_TONE;
  dcb->alerting_tone = static_cast<uint32_t>(tone);
  dcb->tone_timer_flag = 1;
  restart(timer, ms, dcb->call_id, name);
}

// The low 16 bits of a handle hold either a ui id or a plain call id. The ui id is tried first,
// and an lcb found that way decides the result even if its dcb is null.
fsmdef_dcb_rec_t* dcb_of_handle(uint32_t handle) {
  const uint16_t call_part = static_cast<uint16_t>(handle & 0xFFFF);
  if (lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(call_part)) return lcb->dcb;
  return fsmdef_get_dcb_by_call_id(call_part);
}

// The range test relies on the four plain call waiting tones being consecutive enum values. The
// precedence one lies outside that run and is tested separately.
bool is_call_waiting_tone(int tone) {
  return (tone >= VCM_CALL_WAITING_TONE && tone <= VCM_CALL_WAITING_4_TONE) || tone == VCM_PRECEDENCE_CALL_WAITING_TONE;
}

// The call waiting tone chosen by the distinctive alert-info ring mode (6, 7, 8).
int distinctive_tone(int alert_ring, bool routine) {
  // The routine flag matters only in the default branch: a call with ring mode VCM_BELLCORE_DR2
  // gets VCM_CALL_WAITING_2_TONE whether it is routine or not.
  switch (alert_ring) {
    case VCM_BELLCORE_DR4: return VCM_CALL_WAITING_4_TONE;
    case VCM_BELLCORE_DR3: return VCM_CALL_WAITING_3_TONE;
    case VCM_BELLCORE_DR2: return VCM_CALL_WAITING_2_TONE;
    default: return routine ? VCM_CALL_WAITING_TONE : VCM_PRECEDENCE_CALL_WAITING_TONE;
  }
}

// A call without a dcb counts as routine, so callers can pass null and get the ordinary ring and
// tone.
bool routine_call(const fsmdef_dcb_rec_t* dcb) { return !dcb || fsmutil_is_routine_call(dcb); }

void ring_log(const char* format, const lsm_lcb_t* lcb, int mode, int once, int alert_info) {
  if (LSMDebug) {
    buginf(format, "LSM", lcb->line.load(), lcb->call_id.load(), "lsm_set_ringer", vcm_ring_mode_name(mode), once,
           alert_info);
  }
}

uint32_t onhook_handle(const lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  uint16_t call_part = lcb ? lcb->ui_id.load() : 0;
  if (call_part == 0) {
    const fsmicom_icb_t* icb = fsmicom_get_icb_by_call_id(call_id);
    call_part = icb ? icb->call_id : call_id;
  }
  return (static_cast<uint32_t>(line & 0xFFF) << 16) | call_part;
}

// Hold ringback: a short ring reminds the user of the line's held calls once nothing else is
// going on. True when it rang.
bool hold_ringback(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  static const char fname[] = "lsm_set_ringer";
  // Only bit 0 of the setting enables the reminder, and the call passed in must already be idle.
  if (!lcb || lcb->state.load() != LSM_S_IDLE || !(lsm_config_int(CFGID_callHoldRingback) & 0x1)) return false;
  // A call that takes part in a conference or transfer gives no reminder, since its held partner
  // belongs to the same operation.
  if (fsmcnf_get_ccb_by_call_id(call_id) || fsmxfr_get_consult_call_id(call_id) || cc_is_xfr_call(call_id) ||
      fsmb2bcnf_get_ccb_by_call_id(call_id)) {
    return false;
  }
  // One active call anywhere in the table is enough to suppress the reminder, whatever line it is
  // on.
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    if (lsm_is_active(&lsm_lcb_table()[i])) return false;
  }
  fsmdef_dcb_rec_t* held[FSM_MAX_CALLS] = {};
  const int count = fsmdef_get_dcbs_in_held_state(held, call_id);
  bool applied = false;
  // Bounded by both the returned count and the array size, so a larger count cannot read past
  // held.
  for (int i = 0; i < count && i < FSM_MAX_CALLS; ++i) {
    fsmdef_dcb_rec_t* dcb = held[i];
    // The list can span lines, so only calls on the given line whose state machine is really in
    // the holding state go on. They must also have been enabled through
    // lsm_set_hold_ringback_status.
    if (!dcb || dcb->line != line || !dcb->fcb || dcb->fcb->state != FSMDEF_S_HOLDING) continue;
    lsm_lcb_t* held_lcb = lsm_get_lcb(dcb->call_id);
    if (!held_lcb || !held_lcb->enable_ringback) continue;
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: Applying ringback\n", "LSM", line, call_id, fname);
      buginf("TOVAK-%s: %d/%d, %s: Hold RINGBACK SETTING: ringer Mode = VCM_INSIDE_RING, Ring once = YES, alertInfo = "
             "YES\n",
             "LSM", line, call_id, fname);
    }
    // Rings once, on the handle of the call that has just gone idle, while the status phrase below
    // goes to the held call.
    vcmControlRinger(routine_call(dcb) ? VCM_INSIDE_RING : VCM_STATION_PRECEDENCE_RING, 1,
                     onhook_handle(lcb, call_id, line));
    lsm_status_phrase(held_lcb, 0x80, 0x03);
    applied = true;
  }
  return applied;
}

}  // namespace

// Values outside the table, negative ones included, give a fixed name, so the result can be passed
// to a log format without a null check.
const char* vcm_tone_name(int tone) { return tone >= 0 && tone < VCM_MAX_TONE ? kToneNames[tone] : "VCM_UNKNOWN_TONE"; }

const char* vcm_ring_mode_name(int mode) { return mode >= 0 && mode < VCM_MAX_RING ? kRingNames[mode] : "VCM_RING_UNKNOWN"; }

// Expiries arrive as GSM_TIMER_EXPIRY messages on gsm_msgq, so the queue has to exist before this
// runs. The timer number passed to each call tells the receiver which of the three expired.
void lsm_tones_init() {
  lsm_tmr_tones = zprCreateTimer("lsm_tmr_tones", GSM_TONE_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  lsm_continuous_tmr_tones = zprCreateTimer("lsm_continuous_tmr_tones", GSM_CONTINUOUS_TONE_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  lsm_tone_duration_tmr = zprCreateTimer("lsm_tone_duration_tmr", GSM_TONE_DURATION_TIMER, GSM_TIMER_EXPIRY, gsm_msgq);
  lsm_tones_reset();
}

// The setting is in seconds and is kept in milliseconds: 10 becomes 10000. A setting of 0 turns
// off the follow-up of call waiting tones, because lsm_set_ringer arms no timer for 0. Timers
// already running are left alone.
void lsm_tones_reset() {
  callWaitingDelay = static_cast<uint32_t>(lsm_config_int(CFGID_silentPeriodBetweenCallWaitingBursts)) * 1000u;
  for (int32_t& mode : cc_line_ringer_mode) mode = 0;
  lsm_tmr_tones_ticks = 0;
}

void lsm_tones_shutdown() {
  // Walks the addresses of the timers so that the globals themselves become null. That makes later
  // calls to restart harmless and lets shutdown run twice.
  for (zprTimer_t* timer : {&lsm_tmr_tones, &lsm_continuous_tmr_tones, &lsm_tone_duration_tmr}) {
    if (*timer) zprDestroyTimer(*timer);
    *timer = nullptr;
  }
}

// Lines above LSM_MAX_LINES are ignored, which keeps the write inside the array. The new mode
// takes effect the next time the ringer is evaluated; nothing rings or stops here.
void lsm_set_line_ringer_mode(uint16_t line, int32_t mode) {
  if (line <= LSM_MAX_LINES) cc_line_ringer_mode[line] = mode;
}

// Records only the tones listed here as active. Others, such as hold, message waiting, call
// waiting and zip, leave active_tone as it was, so starting one of them does not by itself give
// lsm_stop_tone anything to stop.
void lsm_update_active_tone(int tone, uint16_t call_id) {
  switch (tone) {
    case VCM_INSIDE_DIAL_TONE: case VCM_OUTSIDE_DIAL_TONE: case VCM_LINE_BUSY_TONE: case VCM_ALERTING_TONE:
    case VCM_STUTTER_TONE: case VCM_REORDER_TONE: case VCM_PERMANENT_SIGNAL_TONE: case VCM_PRECEDENCE_RINGBACK_TONE:
    case VCM_PREEMPTION_TONE: case VCM_RECORDERWARNING_TONE: case VCM_MONITORWARNING_TONE:
      break;
    default:
      return;
  }
  // Callers pass either a call id, as lsm_set_ringer does, or the low half of a call handle, which
  // may be a ui id. Both lookups are therefore needed.
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) {
    lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(call_id);
    dcb = lcb ? lcb->dcb : nullptr;
  }
  if (!dcb) return;
  if (dcb->active_tone != VCM_NO_TONE && LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: Active Tone current = %d  new = %d\n", "LSM", dcb->line, dcb->call_id,
           "lsm_update_active_tone", dcb->active_tone, tone);
  }
  dcb->active_tone = static_cast<uint32_t>(tone);
}

void lsm_util_start_tone(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                         uint16_t media_refid, uint16_t direction) {
  vcmToneStart(tone, alert_info, call_handle, group_id, media_refid, direction);
  // Hold tone repeats in a loop: it arms the 10 s timer, and the expiry plays it through this
  // function again. Message waiting runs once: after 2050 ms the callback plays the inside dial
  // tone, which arms no timer.
  if (tone == VCM_HOLD_TONE) {
    start_timer_for(tone, kHoldToneRepeatMs, dcb_of_handle(call_handle), lsm_continuous_tmr_tones,
                    "lsm_start_continuous_tone_timer");
  } else if (tone == VCM_MSG_WAITING_TONE) {
    start_timer_for(tone, kMsgWaitingMs, dcb_of_handle(call_handle), lsm_tmr_tones, "lsm_start_multipart_tone_timer");
  }
  lsm_update_active_tone(tone, static_cast<uint16_t>(call_handle & 0xFFFF));
}

// Takes the same timer and bookkeeping steps as lsm_util_start_tone but starts the tone with the
// speaker as fallback. Keep the two in step when adding a cadenced tone. A negative media
// reference is sent as 0.
void lsm_util_tone_start_with_speaker_as_backup(int tone, int zero, uint32_t call_handle, uint16_t group_id,
                                                int32_t media_refid, int direction) {
  vcmToneStartWithSpeakerAsBackup(static_cast<vcm_tones_t>(tone), static_cast<short>(zero), call_handle, group_id,
                                  static_cast<uint16_t>(media_refid < 0 ? 0 : media_refid),
                                  static_cast<uint16_t>(direction));
  if (tone == VCM_HOLD_TONE) {
    start_timer_for(tone, kHoldToneRepeatMs, dcb_of_handle(call_handle), lsm_continuous_tmr_tones,
                    "lsm_start_continuous_tone_timer");
  } else if (tone == VCM_MSG_WAITING_TONE) {
    start_timer_for(tone, kMsgWaitingMs, dcb_of_handle(call_handle), lsm_tmr_tones, "lsm_start_multipart_tone_timer");
  }
  lsm_update_active_tone(tone, static_cast<uint16_t>(call_handle & 0xFFFF));
}

void lsm_tone_start_with_duration(vcm_tones_t tone, short alert_info, uint32_t call_handle, uint16_t group_id,
                                  uint16_t media_refid, uint16_t direction, int duration_s) {
  vcmToneStart(tone, alert_info, call_handle, group_id, media_refid, direction);
  lsm_update_active_tone(tone, static_cast<uint16_t>(call_handle & 0xFFFF));
  lsm_lcb_t* lcb = lsm_get_lcb_by_ui_id(static_cast<uint16_t>(call_handle & 0xFFFF));
  // The handle may hold a ui id, but the duration callback looks the dcb up by call id, so the id
  // is translated before it goes into the timer.
  const uint16_t call_id = lcb ? lcb->call_id.load() : static_cast<uint16_t>(call_handle & 0xFFFF);
  // Takes seconds: a duration of 5 arms 5000 ms. At expiry the call is released as well as the
  // tone stopped, so this suits only calls that should end with their tone.
  restart(lsm_tone_duration_tmr, static_cast<uint32_t>(duration_s) * 1000u, call_id, "lsm_start_tone_duration_timer");
}

void lsm_play_call_tone(lsm_lcb_t* lcb, int tone) {
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  if (!dcb) return;
  lsm_util_start_tone(static_cast<vcm_tones_t>(tone), 0, lsm_lcb_handle(lcb), dcb->group_id, audio_refid(dcb),
                      VCM_PLAY_TONE_TO_EAR);
}

// Returns 1 only if there is no lcb or dcb to work on. A call with no recorded tone is a success
// and returns 0 without a command to the media layer.
int lsm_stop_tone(lsm_lcb_t* lcb) {
  static const char fname[] = "lsm_stop_tone";
  if (!lcb) {
    if (LSMDebug) buginf("TOVAK-%s: %s: NULL lcb passed\n", "LSM", fname);
    return 1;
  }
  fsmdef_dcb_rec_t* dcb = lcb->dcb;
  if (!dcb) {
    if (LSMDebug) buginf("TOVAK-%s: %s:  NULL dcb passed for call_id = %d\n", "LSM", fname, lcb->call_id.load());
    return 1;
  }
  if (dcb->active_tone == VCM_NO_TONE) {
    if (LSMDebug) {
      buginf("TOVAK-%s: %d/%d, %s: Ignoring tone stop request\n", "LSM", dcb->line, dcb->call_id, fname);
    }
    return 0;
  }
  const uint32_t handle = lsm_lcb_handle(lcb);
  const int tone = static_cast<int>(dcb->active_tone);
  vcmToneStop(static_cast<vcm_tones_t>(tone), dcb->group_id, audio_refid(dcb), handle);
  // Both warnings can play at once, but active_tone holds only the one started last. Stopping
  // either therefore stops the other too.
  if (tone == VCM_RECORDERWARNING_TONE || tone == VCM_MONITORWARNING_TONE) {
    const int other = tone == VCM_RECORDERWARNING_TONE ? VCM_MONITORWARNING_TONE : VCM_RECORDERWARNING_TONE;
    vcmToneStop(static_cast<vcm_tones_t>(other), dcb->group_id, audio_refid(dcb), handle);
    if (dcb->monrec_tone_action >= 1 && dcb->monrec_tone_action <= 3) {
      // Moves the warnings from playing (1 to 3) to pending (4 to 6) without losing which they
      // were: 3, both playing, becomes 6, and lsm_play_pending_tones starts both again.
      dcb->monrec_tone_action += 3;
      if (LSMDebug) {
        buginf("TOVAK-%s: %d/%d, %s: %s: Setting monrec_tone_action: %d so resume to play correct tone.\n", "LSM",
               dcb->line, dcb->call_id, fname, "", dcb->monrec_tone_action);
      }
    }
  }
  dcb->active_tone = VCM_NO_TONE;
  return 0;
}

// Keeps the wanted warnings in one number: 1 monitor, 2 recorder, 3 both, and the same plus 3
// while they wait to be played; 0 is none. This adds one tone to the set but starts nothing
// itself.
void lsm_update_monrec_tone_action(int tone, uint16_t call_id, uint16_t direction) {
  static const char fname[] = "lsm_update_monrec_tone_action";
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return;
  const uint32_t action = dcb->monrec_tone_action;
  const bool tx_open = lsm_is_tx_channel_opened(call_id) != 0;
  auto invalid = [&]() {
    if (LSMDebug) {
      buginf("TOVAK-%s: %s: Invalid action request... tone:%d monrec_tone_action:%d \n", "LSM", fname, tone, action);
    }
  };
  if (tone == VCM_RECORDERWARNING_TONE) {
    // With a monitor warning already in the set, the recorder one joins it: 1 becomes 3 and 4
    // becomes 6. From 0 the transmit channel decides, giving 2 if it is open and 5 if the tone
    // must wait.
    switch (action) {
      case 4: dcb->monrec_tone_action = 6; break;
      case 1: dcb->monrec_tone_action = 3; break;
      case 0: dcb->monrec_tone_action = tx_open ? 2 : 5; break;
      default: invalid(); break;
    }
    // The direction is stored even when the request was reported as invalid, so repeating a
    // request can still change where the tone goes.
    dcb->recorder_tone_direction = direction;
  } else if (tone == VCM_MONITORWARNING_TONE) {
    switch (action) {
      case 5: dcb->monrec_tone_action = 6; break;
      case 2: dcb->monrec_tone_action = 3; break;
      case 0: dcb->monrec_tone_action = tx_open ? 1 : 4; break;
      default: invalid(); break;
    }
    dcb->monitor_tone_direction = direction;
  }
}

// The reverse of lsm_update_monrec_tone_action: takes one tone out of the set and keeps the other
// with its playing or pending state, so dropping the recorder turns 3 into 1 and 6 into 4. It does
// not stop a tone that is sounding; that is left to the caller.
void lsm_downgrade_monrec_tone_action(int tone, uint16_t call_id) {
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return;
  uint32_t& action = dcb->monrec_tone_action;
  if (tone == VCM_RECORDERWARNING_TONE) {
    if (action == 2 || action == 5) action = 0;
    else if (action == 3) action = 1;
    else if (action == 6) action = 4;
    dcb->recorder_tone_direction = VCM_PLAY_TONE_TO_EAR;
  } else if (tone == VCM_MONITORWARNING_TONE) {
    if (action == 1 || action == 4) action = 0;
    else if (action == 3) action = 2;
    else if (action == 6) action = 5;
    dcb->monitor_tone_direction = VCM_PLAY_TONE_TO_EAR;
  }
}

// Starts what was put off, using the directions saved with the requests. A null dcb is ignored,
// and with nothing pending no tone is started.
void lsm_play_pending_tones(fsmdef_dcb_rec_t* dcb) {
  if (!dcb) return;
  const uint32_t handle = lsm_get_ms_ui_call_handle(dcb->line, dcb->call_id, 0);
  const int32_t refid = audio_refid(dcb);
  auto play = [&](int tone, uint16_t direction) {
    lsm_util_tone_start_with_speaker_as_backup(tone, 0, handle, dcb->group_id, refid, direction);
  };
  switch (dcb->monrec_tone_action) {
    case 4: play(VCM_MONITORWARNING_TONE, dcb->monitor_tone_direction); break;
    case 5: play(VCM_RECORDERWARNING_TONE, dcb->recorder_tone_direction); break;
    case 6:
      // With both started, active_tone ends up as the monitor warning, which is why lsm_stop_tone
      // also stops its counterpart.
      play(VCM_RECORDERWARNING_TONE, dcb->recorder_tone_direction);
      play(VCM_MONITORWARNING_TONE, dcb->monitor_tone_direction);
      break;
    default: break;
  }
  // Marks the pending tones as playing, for example 6 becomes 3. A second call then finds nothing
  // pending and does not start them again.
  if (dcb->monrec_tone_action >= 4 && dcb->monrec_tone_action <= 6) dcb->monrec_tone_action -= 3;
  if (dcb->play_tone_action == 1) {
    dcb->play_tone_action = 0;
    // The direction is read before it is reset to the ear, since the reset would otherwise change
    // this very tone. Clearing play_tone_action makes the zip a one-off.
    const uint16_t direction = dcb->tone_direction;
    dcb->tone_direction = VCM_PLAY_TONE_TO_EAR;
    play(VCM_ZIP, direction);
  }
}

// Plays the part of a cadence that follows the first tone. The state is examined afresh, because
// the call may have been answered or released since the timer was armed.
void lsm_tmr_tones_callback(void* data) {
  static const char fname[] = "lsm_tmr_tones_callback";
  const uint16_t call_id = call_of(data);
  if (call_id == 0) {
    if (LSMDebug) buginf("TOVAK-%s: %s: invalid call id\n", "LSM", fname);
    return;
  }
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) {
    if (LSMDebug) buginf("TOVAK-%s: %s: no dcb found for call_id %d\n", "LSM", fname, call_id);
    return;
  }
  const bool routine = routine_call(dcb);
  // Call waiting case: some call rings while another talks. What follows depends on the alert info
  // of the call named by the timer, not on tone_timer_flag.
  if (lsm_first_in_state(LSM_S_RINGIN) && lsm_any_talking()) {
    const int tone = static_cast<int>(dcb->alerting_tone);
    switch (dcb->alert_info) {
      case ALERTING_TONE:
        if (tone > VCM_PRECEDENCE_CALL_WAITING_TONE) return;
        if (is_call_waiting_tone(tone)) {
          tone_on_call(dcb, tone);
        } else if (tone == VCM_STUTTER_TONE || tone == VCM_MSG_WAITING_TONE) {
          tone_on_call(dcb, VCM_INSIDE_DIAL_TONE);
          lsm_tmr_tones_ticks = 0;
        } else if (tone == VCM_BUSY_VERIFY_TONE) {
          tone_on_call(dcb, VCM_CALL_WAITING_TONE);
          // alerting_tone stays at busy verify, since playing the call waiting tone does not alter
          // it. The next expiry therefore lands in this branch again and keeps the 10 s rhythm.
          restart(lsm_tmr_tones, kHoldToneRepeatMs, call_id, fname);
        }
        return;
      case ALERTING_RING:
        tone_on_call(dcb, distinctive_tone(static_cast<int>(dcb->alerting_ring), routine));
        return;
      default:
        tone_on_call(dcb, routine ? VCM_CALL_WAITING_TONE : VCM_PRECEDENCE_CALL_WAITING_TONE);
        return;
    }
  }
  if (!dcb->tone_timer_flag) return;
  // Cleared before the tone is played, because starting a hold tone sets the flag again for its
  // next repeat. Clearing it afterwards would end the hold tone after one repeat.
  dcb->tone_timer_flag = 0;
  if (dcb->alert_info != ALERTING_TONE) return;
  switch (dcb->alerting_tone) {
    case VCM_HOLD_TONE: tone_on_call(dcb, VCM_HOLD_TONE); break;
    case VCM_STUTTER_TONE:
    case VCM_MSG_WAITING_TONE: tone_on_call(dcb, VCM_INSIDE_DIAL_TONE); break;
    default: break;
  }
}

// Ends a tone started by lsm_tone_start_with_duration and then releases the call with a normal
// cause. The tone is stopped and forgotten first, so the release does not find it still marked as
// active.
void lsm_tone_duration_tmr_callback(void* data) {
  const uint16_t call_id = call_of(data);
  fsmdef_dcb_rec_t* dcb = fsmdef_get_dcb_by_call_id(call_id);
  if (!dcb) return;
  vcmToneStop(static_cast<vcm_tones_t>(dcb->active_tone), dcb->group_id, audio_refid(dcb),
              lsm_get_ms_ui_call_handle(dcb->line, call_id, 0));
  dcb->active_tone = VCM_NO_TONE;
  cc_int_release(CC_SRC_GSM, CC_SRC_GSM, call_id, dcb->line, CC_CAUSE_NORMAL, nullptr, nullptr);
}

int lsm_callwaiting() { return lsm_any_talking() ? 1 : 0; }

// Works in three steps: pick a ringing call, turn its settings into a ringer mode or beep, then
// send it. The lcb may be null. With apply other than 1 the final ring or beep is not sent, but
// other ringing calls are still silenced during a conversation and the follow-up timer is still
// armed.
void lsm_set_ringer(uint16_t call_id, lsm_lcb_t* lcb, uint16_t line, int apply) {
  static const char fname[] = "lsm_set_ringer";
  const bool dnd = dnd_get_current_state() != 0;
  const bool dnd_reject = dnd && dnd_get_current_option() == 1;
  lsm_lcb_t* ringing = nullptr;
  // With do-not-disturb on, only a ringing call with the priority flag counts, even if the caller
  // passed another one. Otherwise the caller's own call goes first if it is ringing, then the
  // first ringing call in the table.
  if (dnd) {
    for (int i = 0; i < LSM_MAX_CALLS && !ringing; ++i) {
      lsm_lcb_t* other = &lsm_lcb_table()[i];
      if (other->call_id.load() && other->state.load() == LSM_S_RINGIN &&
          (other->flags.load() & LSM_FLAGS_CALL_PRIORITY)) {
        ringing = other;
      }
    }
  } else if (lcb && lcb->state.load() == LSM_S_RINGIN) {
    ringing = lcb;
  } else {
    ringing = lsm_first_in_state(LSM_S_RINGIN);
  }
  // One call about to be answered is enough to keep the phone from ringing for any other; the code
  // then goes on to hold ringback or ringer off.
  bool answer_pending = false;
  for (int i = 0; i < LSM_MAX_CALLS; ++i) {
    const lsm_lcb_t& other = lsm_lcb_table()[i];
    answer_pending = answer_pending || (other.call_id.load() && (other.flags.load() & LSM_FLAGS_ANSWER_PENDING));
  }
  if (ringing && !answer_pending) {
    fsmdef_dcb_rec_t* dcb = ringing->dcb;
    const bool dusting = (ringing->flags.load() & LSM_FLAGS_DUSTING) != 0;
    const bool routine = routine_call(dcb);
    const bool priority_rings = (ringing->flags.load() & LSM_FLAGS_CALL_PRIORITY) != 0;
    // These defaults stand when the setting matches no case, for example 0: the phone rings in the
    // ordinary or precedence mode.
    int tone = routine ? VCM_CALL_WAITING_TONE : VCM_PRECEDENCE_CALL_WAITING_TONE;
    int mode = routine ? VCM_INSIDE_RING : VCM_STATION_PRECEDENCE_RING;
    int once = 0;
    int alert_info = 0;
    const uint16_t ring_line = ringing->line.load();
    const bool waiting = lsm_any_talking();
    int setting;
    // Clears the period left by an earlier call, so a setting without a follow-up tone cannot arm
    // the timer with an old value.
    lsm_tmr_tones_ticks = 0;
    if (waiting) {
      for (int i = 0; i < LSM_MAX_CALLS; ++i) {
        lsm_lcb_t& other = lsm_lcb_table()[i];
        if (other.call_id.load() && other.state.load() == LSM_S_RINGIN) {
          if (LSMDebug) {
            buginf("TOVAK-%s: %d/%d, %s: Call waiting RING SETTING: ringer Mode = RING_OFF, Ring once = NO, alertInfo "
                   "= NO\n",
                   "LSM", other.line.load(), other.call_id.load(), fname);
          }
          // Every ringing call is silenced before the new signal is chosen, so a ring that began
          // while the phone was idle does not go on over the conversation.
          vcmControlRinger(VCM_RING_OFF, 0, lsm_lcb_handle(&other));
        }
      }
      setting = dusting ? RING_FLASH_ONLY
                : (dnd && !priority_rings) ? lsm_config_int(CFGID_dndCallAlert)
                                          : line_config(CFGID_LINE_RingActive, ring_line);
    } else {
      if (LSMDebug) {
        buginf("TOVAK-%s: %d/%d, %s: No call waiting, lcb->line=%d, lcb->flag=%d.\n", "LSM", ring_line,
               ringing->call_id.load(), fname, ring_line, ringing->flags.load());
      }
      const int32_t line_mode = ring_line <= LSM_MAX_LINES ? cc_line_ringer_mode[ring_line] : 0;
      // The order sets the priority: a dusting call flashes and a ring-prevented one stays silent
      // whatever the line's override says, and RingIdle is read only if nothing before it decided.
      if (dusting) {
        setting = RING_FLASH_ONLY;
      } else if (ringing->flags.load() & LSM_FLAGS_PREVENT_RINGING) {
        setting = RING_OFF;
      } else if (dnd && !priority_rings) {
        setting = lsm_config_int(CFGID_dndCallAlert);
      } else if (line_mode == 1) {
        setting = RING_NORMAL;
      } else if (line_mode == 2) {
        setting = RING_FLASH_ONLY;
      } else {
        setting = line_config(CFGID_LINE_RingIdle, ring_line);
      }
      if (LSMDebug) buginf("TOVAK-%s: %d/%d, %s: Ring set mode=%d.\n", "LSM", ring_line, ringing->call_id.load(), fname, setting);
    }
    bool beep = false;
    const uint32_t tone_mode = dcb ? dcb->alert_info : static_cast<uint32_t>(ALERTING_NONE);
    switch (setting) {
      case RING_OFF:
        mode = VCM_RING_OFF;
        break;
      case RING_FLASH_ONLY:
        mode = VCM_FLASHONLY_RING;
        once = dnd_reject && !dusting ? 1 : 0;
        break;
      case RING_ONCE:
        once = 1;
        break;
      case RING_NORMAL:
        // Only a ring-type alert replaces the mode, with the one stored on the dcb. For another
        // kind of alert the flag set below goes no further than the log line.
        if (tone_mode == ALERTING_RING && dcb) {
          mode = static_cast<int>(dcb->alerting_ring);
        } else if (tone_mode != ALERTING_NONE) {
          alert_info = 1;
        }
        break;
      case RING_BEEP_ONLY:
        beep = true;
        if (tone_mode == ALERTING_TONE && dcb) {
          tone = static_cast<int>(dcb->alerting_tone);
          if (sip_regmgr_get_cc_mode() == CC_MODE_BRIXA) {
            if (LSMDebug) buginf("TOVAK-%s: %s: line %d: beep replaced by the call waiting tone\n", "LSM", fname, ring_line);
            tone = VCM_CALL_WAITING_TONE;
          }
          // Sets how long after the first tone the follow-up comes: 12000 ms for busy verify, 650
          // for stutter, 2050 for message waiting, and the configured pause for call waiting
          // tones. Any other tone keeps 0 and plays once.
          switch (tone) {
            case VCM_BUSY_VERIFY_TONE: lsm_tmr_tones_ticks = kBusyVerifyMs; break;
            case VCM_STUTTER_TONE: lsm_tmr_tones_ticks = kStutterMs; break;
            case VCM_MSG_WAITING_TONE: lsm_tmr_tones_ticks = kMsgWaitingMs; break;
            default:
              if (is_call_waiting_tone(tone)) lsm_tmr_tones_ticks = callWaitingDelay;
              break;
          }
        } else {
          lsm_tmr_tones_ticks = callWaitingDelay;
          if (tone_mode == ALERTING_RING && dcb) tone = distinctive_tone(static_cast<int>(dcb->alerting_ring), routine);
        }
        if (dnd_reject) {
          // The zip stands alone, so the period chosen above is dropped along with the tone.
          tone = VCM_ZIP;
          lsm_tmr_tones_ticks = 0;
        }
        break;
      default:
        break;
    }
    if (apply == 1) {
      if (!waiting && sip_regmgr_get_cc_mode() == CC_MODE_BRIXA) {
        if (mode == VCM_BELLCORE_DR1) mode = VCM_INSIDE_RING;
        if (mode == VCM_BELLCORE_DR2) mode = VCM_OUTSIDE_RING;
      }
      const uint32_t handle = lsm_lcb_handle(ringing);
      if (beep) {
        const uint16_t group = dcb ? dcb->group_id : 0;
        const int32_t refid = dcb ? audio_refid(dcb) : 0;
        if (waiting) {
          // Started directly and not through lsm_util_start_tone, which would arm a timer of its
          // own for message waiting. Here the timer is armed once, at the end of the function.
          vcmToneStart(static_cast<vcm_tones_t>(tone), 0, handle, group, static_cast<uint16_t>(refid),
                       VCM_PLAY_TONE_TO_EAR);
          lsm_update_active_tone(tone, ringing->call_id.load());
        } else {
          if (LSMDebug) {
            buginf("TOVAK-%s: %d/%d, %s: Idle phone RING SETTING: Beep_only\n", "LSM", ring_line,
                   ringing->call_id.load(), fname);
          }
          lsm_util_tone_start_with_speaker_as_backup(tone, 0, handle, group, refid, VCM_PLAY_TONE_TO_EAR);
        }
      } else {
        // On an idle phone a call that is not routine gets the precedence ring whichever mode the
        // settings chose. During a conversation the chosen mode stands.
        if (!waiting && !routine) mode = VCM_STATION_PRECEDENCE_RING;
        ring_log(waiting ? "TOVAK-%s: %d/%d, %s: Active call RING SETTING: ringer Mode = %s, Ring once = %d, "
                           "alertInfo = %d\n"
                         : "TOVAK-%s: %d/%d, %s: Idle phone RING SETTING: ringer Mode = %s, Ring once = %d, "
                           "alertInfo = %d\n",
                 ringing, mode, once, alert_info);
        vcmControlRinger(static_cast<vcm_ring_mode_t>(mode), static_cast<short>(once), handle);
      }
    }
    if (waiting) {
      // Follow-up tones exist only during a conversation; on an idle phone the period is worked
      // out but no timer is started here.
      if (lsm_tmr_tones_ticks != 0) restart(lsm_tmr_tones, lsm_tmr_tones_ticks, ringing->call_id.load(), fname);
    } else {
      const int state = ringing->state.load();
      if (state != LSM_S_RINGIN && state != LSM_S_HOLDING) lsm_status_phrase(ringing, 0x80, 0x16);
    }
    return;
  }
  // Reached when no eligible call rings or an answer is pending. If a held call gave its reminder,
  // the function must stop here, since the ringer-off command below would cut it short.
  if (hold_ringback(lcb, call_id, line)) return;
  if (LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: Ringer_set = False : ringer Mode = VCM_RING_OFF, Ring once = NO, alertInfo = NO\n",
           "LSM", line, call_id, fname);
  }
  if (dnd_reject && !(lcb && (lcb->flags.load() & LSM_FLAGS_CALL_PRIORITY))) return;
  // The lcb can be null or without a ui id here, so the handle is built from whatever identifies
  // the call.
  const uint32_t handle = onhook_handle(lcb, call_id, line);
  if (LSMDebug) {
    buginf("TOVAK-%s: %d/%d, %s: Invoking VCMCONTROLRINGER for call handle=[%d].  ui-id=[%d]\n", "LSM", line, call_id,
           fname, handle, lcb ? lcb->ui_id.load() : 0);
  }
  vcmControlRinger(VCM_RING_OFF, 0, handle);
}

// Call this after the do-not-disturb state has changed: lsm_set_ringer reads the current state
// itself and not this argument.
void lsm_dnd_set_ringer(int dnd_on) {
  static const char fname[] = "lsm_dnd_set_ringer";
  if (LSMDebug) buginf("TOVAK-%s: %s: Entering (DND=%d)", "LSM", fname, dnd_on);
  if (dnd_on) {
    for (int i = 0; i < LSM_MAX_CALLS; ++i) {
      lsm_lcb_t* lcb = &lsm_lcb_table()[i];
      if (!lcb->call_id.load() || lcb->state.load() != LSM_S_RINGIN ||
          (lcb->flags.load() & LSM_FLAGS_CALL_PRIORITY)) {
        continue;
      }
      if (LSMDebug) {
        buginf("TOVAK-%s: %s: call_id = %d DND RING SETTING: ringer Mode = RING_OFF, Ring once = NO, alertInfo = NO\n",
               "LSM", fname, lcb->call_id.load());
      }
      // Silenced explicitly, because with do-not-disturb on lsm_set_ringer passes over calls
      // without the priority flag and may return without touching their ringer.
      vcmControlRinger(VCM_RING_OFF, 0, lsm_lcb_handle(lcb));
      lsm_set_ringer(lcb->call_id.load(), lcb, lcb->line.load(), 1);
    }
  } else if (lsm_lcb_t* lcb = lsm_first_in_state(LSM_S_RINGIN)) {
    lsm_set_ringer(lcb->call_id.load(), lcb, lcb->line.load(), 1);
  }
  if (LSMDebug) buginf("TOVAK-%s: %s: Exiting", "LSM", fname);
}

// Gives a single ring for the call, with the mode taken from RingActive while someone talks and
// from RingIdle otherwise. Of the line overrides only 2, flash only, is honoured here.
void lsm_reversion_ringer(lsm_lcb_t* lcb, uint16_t call_id, uint16_t line) {
  lsm_tmr_tones_ticks = 0;
  const uint32_t handle = lsm_get_ms_ui_call_handle(line, call_id, 0);
  fsmdef_dcb_rec_t* dcb = lcb ? lcb->dcb : nullptr;
  int mode;
  if (lsm_any_talking()) {
    switch (line_config(CFGID_LINE_RingActive, line)) {
      case RING_OFF: mode = VCM_RING_OFF; break;
      case RING_FLASH_ONLY: mode = VCM_FLASHONLY_RING; break;
      // A beep replaces the ring altogether, hence the return before the ringer command. Without a
      // dcb there is no group or media reference to play it with, so nothing sounds.
      case RING_BEEP_ONLY:
        if (dcb) {
          lsm_util_start_tone(routine_call(dcb) ? VCM_CALL_WAITING_TONE : VCM_PRECEDENCE_CALL_WAITING_TONE, 0, handle,
                              dcb->group_id, audio_refid(dcb), VCM_PLAY_TONE_TO_EAR);
        }
        return;
      default: mode = VCM_INSIDE_RING; break;
    }
  } else if (line <= LSM_MAX_LINES && cc_line_ringer_mode[line] == 2) {
    mode = VCM_FLASHONLY_RING;
  } else {
    switch (line_config(CFGID_LINE_RingIdle, line)) {
      case RING_OFF: mode = VCM_RING_OFF; break;
      case RING_FLASH_ONLY: mode = VCM_FLASHONLY_RING; break;
      // Beep only has no case of its own on an idle phone and ends here with the inside ring.
      default: mode = VCM_INSIDE_RING; break;
    }
  }
  vcmControlRinger(static_cast<vcm_ring_mode_t>(mode), 1, handle);
}

void lsm_play_tone(int feature) {
  if (feature != CC_FEATURE_BLF_ALERT_TONE) return;
  // A ringing call already has the user's attention, so the alert tone gives way to it.
  if (lsm_first_in_state(LSM_S_RINGIN)) return;
  const int32_t setting = lsm_config_int(lsm_any_talking() ? CFGID_blfAlertToneBusy : CFGID_blfAlertToneIdle);
  if (setting == 0) return;
  // Played with handle 0 because it belongs to no call. It is not recorded as an active tone, and
  // no timer repeats it.
  vcmToneStart(VCM_CALL_WAITING_TONE, 0, 0, 0, 0, VCM_PLAY_TONE_TO_EAR);
}

// Sets the permission that hold_ringback checks on each held call. Nothing rings at this point,
// and an unknown call id is ignored.
void lsm_set_hold_ringback_status(uint16_t call_id, boolean on) {
  lsm_lcb_t* lcb = lsm_get_lcb(call_id);
  if (!lcb) return;
  if (LSMDebug) {
    buginf("TOVAK-%s: %s: Setting ringback to %d for lcb %d\n", "LSM", "lsm_set_hold_ringback_status", on ? 1 : 0,
           call_id);
  }
  lcb->enable_ringback = on ? 1 : 0;
}
