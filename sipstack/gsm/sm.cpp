// The generic dispatcher of the call machines' [state][event] tables.

#include "sipstack/gsm/sm.h"

#include "sipstack/common/zpr_debug.h"
#include "sipstack/gsm/fsm.h"

sm_rcs_t sm_process_event(const fsm_dispatch_table_t* table, fsm_event_t* event) {
  static const char fname[] = "sm_process_event";
  if (!table || !table->table || !event) return SM_RC_DEF_CONT;
  const int state = event->state;
  const int message = event->event;
  if (state <= table->min_state || state >= table->max_state || message <= table->min_event ||
      message >= table->max_event) {
    buginf("GSM : %s : illegal state-event pair: (%d <-- %d)\n", fname, state, message);
    return SM_RC_ERROR;
  }
  sm_function_t handler = table->table[state * table->max_event + message];
  if (!handler) return SM_RC_DEF_CONT;
  fsm_fcb_rec_t* fcb = event->fcb;
  const int kind = fcb ? fcb->fsm_type : FSM_TYPE_NONE;
  const uint16_t call_id = fcb ? fcb->call_id : 0;
  if (FSMDebugSM) {
    buginf("TOVAK-%s: %s: %s %-4d: %p: sm entry: (%s:%s)\n", "FSM", fname, fsm_type_name(kind), call_id,
           reinterpret_cast<void*>(handler), fsm_state_name(kind, state), cc_msg_name(message));
  }
  sm_rcs_t result = handler(event);
  if (result == SM_RC_DEF_CONT) return result;
  if (g_DEFDebug && event->msg) {
    const bool feature = message == CC_MSG_FEATURE;
    buginf("TOVAK-%s: %d/%d, %s: %-5s :(%s:%s%s)\n", "GSM", event->msg->h.line, call_id, fname,
           fsm_type_name(kind), fsm_state_name(kind, state), cc_msg_name(message),
           feature ? cc_feature_name(static_cast<int>(event->msg->feature.feature_id)) : " ");
  }
  return result;
}
