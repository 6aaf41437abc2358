#pragma once
// Do-not-disturb: the device's DND state and option, announced to the call machines (the
// ringer) and the application layer at every change, a reminder tone while DND is on, and the
// state published to the call-control server as presence (a PUBLISH whose PIDF activity is
// "dnd" or "available") while that server is the normal one.
//
// Runs on the MiscApp task (dnd_process_msg_from_msgq); the state and option are atomic words
// that the GSM task reads. The entry points only post messages and may be called from any
// task.

#include <cstdint>

#include "sipstack/common/zpr_types.h"

/// DND options.
enum { CC_DND_RINGER_OFF = 0, CC_DND_CALL_REJECTED = 1 };

/// MiscApp commands of the DND application.
enum {
  DND_TOGGLE = 155,
  DND_UPDATE = 156,
  DND_RESET = 157,
  DND_PUBLISH_RESULT = 158,
  DND_TIMER_EXPIRY = 159,
};

/// Timer ids of DND_TIMER_EXPIRY.
enum { DND_REMINDER_TIMER = 1, DND_BACKOFF_TIMER = 2 };

/// Wait before a PUBLISH that failed is tried again.
#define DND_PUBLISH_BACKOFF_MS 5000
/// The reminder tone (vcm tone 18) played while DND is on.
#define DND_REMINDER_TONE 18

/// Payload of DND_UPDATE.
typedef struct {
  int32_t state;   // 1 on
  int32_t option;  // 1 call reject
} dnd_update_msg_t;

/// 1 while DND is on (any task).
int dnd_get_current_state();
/// CC_DND_RINGER_OFF or CC_DND_CALL_REJECTED (any task).
int dnd_get_current_option();

/// Toggles DND (the user's key, the API, remote call control): 0 posted.
int dnd_toggle_state();
/// Sets state ("enable"/"disable") and option ("callreject"/"ringeroff") from the server's
/// dndupdate; a wrong text is logged and nothing is posted. 0 posted.
int dnd_update_state(const char* state, const char* option);
/// After registration: back to the mode's defaults. 0 posted.
void dnd_reset_state();

void dnd_process_msg_from_msgq(uint32_t command, void* payload);
/// Debug show command "dnd-settings".
int show_dnd_settings(int argc, const char* argv[]);

// ---- what tests read ----
/// The publication handle held (0 none), whether a PUBLISH is under way, and whether
/// publishing is allowed.
int32_t dnd_publication_handle();
boolean dnd_publish_outstanding();
boolean dnd_ready_to_publish();
/// Back to the start: off, ringer-off, not ready, no publication, timers stopped.
void dnd_reset_for_test();
