// Do-not-disturb on the MiscApp task.

#include "sipstack/ccapp/dnd_app.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "sipstack/ccapp/dnd_state.h"
#include "sipstack/ccapp/pres_sub_not_handler.h"
#include "sipstack/ccapp/publish_api.h"
#include "sipstack/common/plat_api.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_string.h"
#include "sipstack/common/zpr_timer.h"
#include "sipstack/gsm/cc_msg.h"
#include "sipstack/gsm/gsm_sip_services.h"
#include "sipstack/gsm/gsm_sub.h"
#include "sipstack/gsm/vcm.h"
#include "sipstack/sipstack/ccsip_subs_event.h"
#include "sipstack/src-common/ccinit.h"
#include "sipstack/src-common/ccxml.h"
#include "sipstack/src-common/config.h"
#include "sipstack/src-common/plat_functions.h"
#include "sipstack/src-common/ui_notify.h"

// Read by the call machines and the line manager on the GSM task (dnd_state.cpp).
std::atomic<uint8_t> s_dnd_state{0};
// A toggle leaves the option alone, so the one set by the last update applies again when DND is
// next switched on. Only a reset in CC_MODE_BRIXA puts it back to ringer-off in normal running.
std::atomic<int32_t> s_dnd_option{CC_DND_RINGER_OFF};

namespace {

#define DND_DEBUG(...)                           \
  do {                                           \
    if (g_dndAppDebug) buginf(__VA_ARGS__);      \
  } while (0)

// The publication: MiscApp task only.
zprTimer_t reminder_timer = nullptr;
zprTimer_t backoff_timer = nullptr;
// Gate for send_dnd_publish. handle_reset opens it in CC_MODE_BRIXA and closes it in other modes;
// a PUBLISH_RESULT_ALL_ENDED result closes it too.
bool ready_to_publish = false;
char entity[256] = "";
// Zero means no publication is held, which makes the next send start a new one instead of
// updating.
int32_t pub_handle = 0;
// The state carried by the last PUBLISH, compared with the current one when the result arrives.
uint8_t published_dnd_state = 0;
// Stays true through the backoff wait after a failure, not just until the response, so toggles in
// that time do not send a PUBLISH of their own.
bool outstanding_publish = false;

constexpr int32_t kAppHandle = 1;
constexpr int32_t kPublishExpires = 2147483647;

// Looks at the option alone, which can be call-reject while DND is off; callers that need to know
// whether calls are really being rejected must test the state as well.
bool reject_calls() { return s_dnd_option.load() == CC_DND_CALL_REJECTED; }

// Call this after storing new values: the state and option are read here, and the feature message
// itself carries no data.
void announce() {
  cc_int_feature(CC_SRC_MISC_APP, CC_SRC_GSM, 0, 0, CC_FEATURE_DND_SET_RINGER, nullptr);
  ui_set_dnd(s_dnd_state.load() ? TRUE : FALSE, reject_calls() ? 1 : 0);
}

// Creates the timer on first use and keeps it in the caller's variable for reuse. The id comes
// back in the expiry message, where handle_timer uses it to tell the two timers apart.
bool ensure_timer(zprTimer_t& timer, const char* name, uint16_t id) {
  if (!timer) timer = zprCreateTimer(name, id, DND_TIMER_EXPIRY, misc_app_msgq);
  if (!timer) err_msg("MSC : %s : failed to create timer\n", "dnd_timer");
  return timer != nullptr;
}

// Starts a single interval; the repetition comes from handle_timer calling this again at each
// expiry. The setting is read every time, so a changed interval applies from the next start, and
// zero or less starts nothing.
void start_reminder_timer() {
  static const char fname[] = "start_dnd_reminder_timer";
  if (!ensure_timer(reminder_timer, "DND Reminder Timer", DND_REMINDER_TIMER)) return;
  int minutes = 0;
  config_get_value(CFGID_dndReminderTimer, &minutes, sizeof(minutes));
  if (minutes <= 0) return;
  zprCancelTimer(reminder_timer);
  if (zprStartTimer(reminder_timer, static_cast<uint32_t>(minutes) * 60000u, nullptr) != 0) {
    err_msg("MSC : %s : failed to start timer\n", fname);
  }
}

void cancel(zprTimer_t timer) {
  if (timer) zprCancelTimer(timer);
}

void send_dnd_publish() {
  static const char fname[] = "send_dnd_publish";
  if (!ready_to_publish) {
    err_msg("MSC : %s : Exiting : not ready to PUBLISH\n", fname);
    return;
  }
  auto* body = static_cast<sip_event_body_rec_t*>(ccAllocXML(sizeof(sip_event_body_rec_t)));
  if (!body) {
    err_msg("MSC : %s : Exiting unsuccessfully: no resources\n", fname);
    return;
  }
  if (!entity[0]) {
    uint8_t mac[6] = {};
    platform_get_wired_mac_address(mac);
    // Each %.4x prints two bytes as four hex digits and keeps leading zeros: bytes 0x00 and 0x1b
    // give "001b". The result is always twelve characters, built once and then reused.
    snprintf(entity, sizeof(entity), "%.4x%.4x%.4x", (mac[0] << 8) | mac[1], (mac[2] << 8) | mac[3],
             (mac[4] << 8) | mac[5]);
  }
  body->type = EVT_BODY_PRESENCE;
  body->u.presence.dnd = s_dnd_state.load();
  sstrncpy(body->u.presence.entity, entity, sizeof(body->u.presence.entity));
  if (pub_handle != 0) {
    publish_update(pub_handle, CC_SUBSCRIPTIONS_PRESENCE_EXT, body, SUB_DEST_MISC_APP, DND_PUBLISH_RESULT);
  } else {
    publish_init(kAppHandle, entity, "", kPublishExpires, CC_SUBSCRIPTIONS_PRESENCE_EXT, body, SUB_DEST_MISC_APP,
                 DND_PUBLISH_RESULT);
  }
  // The handlers that write the state run on this same task, so this is the value already placed
  // in the body.
  published_dnd_state = s_dnd_state.load();
  outstanding_publish = true;
}

void handle_toggle() {
  s_dnd_state.store(s_dnd_state.load() ? 0 : 1);
  announce();
  if (s_dnd_state.load()) start_reminder_timer();
  else cancel(reminder_timer);
  // With a PUBLISH under way the change is only stored, and handle_publish_result catches up.
  // Going 0, 1, 0 quickly sends 1 first, then 0 once the result is in; going 0, 1, 0, 1 needs no
  // second PUBLISH.
  if (!outstanding_publish) send_dnd_publish();
  // A busy-lamp target that started ringing while calls were rejected is announced now.
  if (reject_calls() && !s_dnd_state.load()) pres_play_blf_audible_alert();
}

void handle_update(const dnd_update_msg_t* msg) {
  uint8_t old_state = s_dnd_state.load();
  int32_t old_option = s_dnd_option.load();
  // Both values are normalised before the comparison, so a state of 7 counts as 1 and an unknown
  // option as ringer-off; repeating the current settings therefore announces nothing.
  uint8_t state = msg->state ? 1 : 0;
  int32_t option = msg->option == CC_DND_CALL_REJECTED ? CC_DND_CALL_REJECTED : CC_DND_RINGER_OFF;
  if (state != old_state) {
    if (state) start_reminder_timer();
    else cancel(reminder_timer);
  }
  if (state != old_state || option != old_option) {
    s_dnd_state.store(state);
    s_dnd_option.store(option);
    announce();
  }
  // Uses the values saved before the stores above. Going from on with call-reject to on with
  // ringer-off plays the alert; changing the option while DND was off does not.
  bool was_rejecting = old_option == CC_DND_CALL_REJECTED && old_state;
  if (was_rejecting && (option != CC_DND_CALL_REJECTED || !state)) pres_play_blf_audible_alert();
}

void handle_reset() {
  cancel(reminder_timer);
  cancel(backoff_timer);
  if (sip_regmgr_get_cc_mode() != CC_MODE_BRIXA) {
    ready_to_publish = false;
    // Without the call-control server the state survives and keeps reminding.
    if (s_dnd_state.load()) start_reminder_timer();
  } else {
    // Opens the gate without sending anything. The handle is kept, and if it is no longer valid, a
    // 412 or PUBLISH_RESULT_NO_PCB result clears it and a new publication is started.
    ready_to_publish = true;
    s_dnd_state.store(0);
    s_dnd_option.store(CC_DND_RINGER_OFF);
    // The backoff timer was cancelled above, so a flag left from a failed PUBLISH would have no
    // retry to clear it and would keep handle_toggle from publishing.
    outstanding_publish = false;
  }
  ui_set_dnd(s_dnd_state.load() ? TRUE : FALSE, reject_calls() ? 1 : 0);
}

void handle_publish_result(const pub_rsp_msg_t* result) {
  static const char fname[] = "dnd_process_msg_from_msgq";
  int32_t code = result->resp_code;
  // Provisional responses settle nothing, so the PUBLISH still counts as outstanding.
  if (code < 200) return;
  if (code <= 298) {
    pub_handle = result->pub_handle;
    // The state changed while the PUBLISH was under way: publish again at once.
    if (s_dnd_state.load() == published_dnd_state) outstanding_publish = false;
    else send_dnd_publish();
    return;
  }
  // Any failure drops the handle, so the next attempt goes through publish_init.
  pub_handle = 0;
  // In SIP, 412 means the server does not recognise the publication being updated. Starting a new
  // one can succeed at once, so there is no backoff.
  if (code == 412 || code == PUBLISH_RESULT_NO_PCB) {
    send_dnd_publish();
  } else if (code == PUBLISH_RESULT_ALL_ENDED) {
    ready_to_publish = false;
    outstanding_publish = false;
    cancel(backoff_timer);
  } else {
    // The outstanding flag is left set during the wait; the retry reads the state when the timer
    // expires, so it also carries toggles made meanwhile.
    if (!ensure_timer(backoff_timer, "DND PUBLISH Backoff Timer", DND_BACKOFF_TIMER)) return;
    zprCancelTimer(backoff_timer);
    if (zprStartTimer(backoff_timer, DND_PUBLISH_BACKOFF_MS, nullptr) != 0) {
      err_msg("MSC : %s : failed to start timer\n", fname);
    }
  }
}

void handle_timer(const zpr_timer_expiry_msg_rec_t* expiry) {
  static const char fname[] = "dnd_process_msg_from_msgq";
  switch (expiry->application_timer_id) {
    case DND_REMINDER_TIMER:
      // An expiry can already be queued when DND is switched off, so the state is checked before
      // playing the tone and rearming.
      if (s_dnd_state.load()) {
        vcmToneStartWithSpeakerAsBackup(static_cast<vcm_tones_t>(DND_REMINDER_TONE), 0, 0, 0, 0, 0);
        start_reminder_timer();
      }
      break;
    case DND_BACKOFF_TIMER: send_dnd_publish(); break;
    default: err_msg("MSC : %s : unexpected timer\n", fname); break;
  }
}

int post(const void* data, uint16_t length, uint32_t command) {
  return app_send_message(data, length, SUB_DEST_MISC_APP, command);
}

}  // namespace

int dnd_toggle_state() {
  // A toggle carries no data, but dnd_process_msg_from_msgq ignores a message with a null payload,
  // so a few zero bytes are sent along.
  uint8_t nothing[8] = {};
  return post(nothing, sizeof(nothing), DND_TOGGLE);
}

int dnd_update_state(const char* state, const char* option) {
  static const char fname[] = "dnd_update_state";
  notice_msg("TOVAK-%s: %s: STATE %s: OPT %s", "DND_INFO", fname, state ? state : "", option ? option : "");
  dnd_update_msg_t msg = {};
  // Only the prefix is compared, with case mattering: "enabled" passes as "enable", "Enable" is
  // refused.
  if (state && strncmp(state, "enable", 6) == 0) msg.state = 1;
  else if (state && strncmp(state, "disable", 7) == 0) msg.state = 0;
  else {
    err_msg("MSC : %s : Exiting: wrong state string\n", fname);
    return 1;
  }
  // Both texts must be valid before anything is posted, so "enable" with a missing option changes
  // nothing and returns 1.
  if (option && strncmp(option, "callreject", 10) == 0) msg.option = CC_DND_CALL_REJECTED;
  else if (option && strncmp(option, "ringeroff", 9) == 0) msg.option = CC_DND_RINGER_OFF;
  else {
    err_msg("MSC : %s : Exiting: wrong option string\n", fname);
    return 1;
  }
  return post(&msg, sizeof(msg), DND_UPDATE);
}

void dnd_reset_state() {
  uint8_t nothing[8] = {};
  post(nothing, sizeof(nothing), DND_RESET);
}

void dnd_process_msg_from_msgq(uint32_t command, void* payload) {
  static const char fname[] = "dnd_process_msg_from_msgq";
  if (!payload) return;
  switch (command) {
    case DND_TOGGLE: handle_toggle(); break;
    case DND_UPDATE: handle_update(static_cast<const dnd_update_msg_t*>(payload)); break;
    case DND_RESET: handle_reset(); break;
    case DND_PUBLISH_RESULT: handle_publish_result(static_cast<const pub_rsp_msg_t*>(payload)); break;
    case DND_TIMER_EXPIRY: handle_timer(static_cast<const zpr_timer_expiry_msg_rec_t*>(payload)); break;
    default: err_msg("MSC : %s : unexpected Cmd\n", fname); break;
  }
}

int show_dnd_settings(int, const char*[]) {
  int minutes = 0;
  int call_alert = 0;
  config_get_value(CFGID_dndReminderTimer, &minutes, sizeof(minutes));
  config_get_value(CFGID_dndCallAlert, &call_alert, sizeof(call_alert));
  debugif_printf("------ Current DND settings ------\n");
  debugif_printf("DND State: %s\n", s_dnd_state.load() ? "Enabled" : "Disabled");
  debugif_printf("DND Option: %s\n", reject_calls() ? "CallReject" : "RingerOff");
  debugif_printf("DND Reminder Timer: %d minutes\n", minutes);
  debugif_printf("DND Call Alert: %d\n", call_alert);
  return 0;
}

// This and the next two readers return plain variables owned by the MiscApp task, so they are
// reliable only when that task is not changing them.
int32_t dnd_publication_handle() { return pub_handle; }
boolean dnd_publish_outstanding() { return outstanding_publish ? TRUE : FALSE; }
boolean dnd_ready_to_publish() { return ready_to_publish ? TRUE : FALSE; }

void dnd_reset_for_test() {
  // A test's queue goes with the test: the timers bound to it go too.
  for (zprTimer_t* timer : {&reminder_timer, &backoff_timer}) {
    if (*timer) zprDestroyTimer(*timer);
    *timer = nullptr;
  }
  s_dnd_state.store(0);
  s_dnd_option.store(CC_DND_RINGER_OFF);
  ready_to_publish = false;
  pub_handle = 0;
  published_dnd_state = 0;
  outstanding_publish = false;
  // Emptying the identity makes the next PUBLISH build it from the hardware address again.
  entity[0] = '\0';
}
