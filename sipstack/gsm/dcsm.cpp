// The deferral machine: new-call events wait while a call settles.

#include "sipstack/gsm/dcsm.h"

#include "sipstack/common/plat_api.h"
#include "sipstack/common/sll.h"
#include "sipstack/common/zpr_debug.h"
#include "sipstack/common/zpr_msgq.h"
#include "sipstack/gsm/fim.h"
#include "sipstack/gsm/fsmdef.h"
#include "sipstack/gsm/fsmutil.h"
#include "sipstack/gsm/gsm_api.h"

namespace {

const char kUndefined[] = "TOVAK-GSM: UNDEFINED";
constexpr const char* kStateNames[] = {"DCSM_READY", "DCSM_WAITING"};
static_assert(sizeof(kStateNames) / sizeof(kStateNames[0]) == DCSM_S_MAX, "one name per state");

int s_state = DCSM_S_READY;
uint16_t s_waiting[FSM_MAX_CALLS];
sll_handle_t s_jobs = nullptr;

int dcsm_match_event(void*, void*) { return 0; }

uint16_t trace_id(const cc_msg_t* msg) { return msg->h.msg_id == CC_MSG_FEATURE ? msg->h.call_id : static_cast<uint16_t>(msg->h.msg_id); }
const char* feature_text(const cc_msg_t* msg) {
  return msg->h.msg_id == CC_MSG_FEATURE ? cc_feature_name(static_cast<int>(msg->feature.feature_id)) : " ";
}

// Queues a held-back event. One that cannot be queued is dropped (SM_RC_ERROR): the caller
// frees it rather than keep a message nobody will replay.
sm_rcs_t append(cc_msg_t* msg, const char* fname) {
  if (!s_jobs || sll_append(s_jobs, msg) != 0) {
    err_msg("DCSM : %s : unable to queue the event (%s); it is dropped.\n", fname,
            cc_msg_name(static_cast<int>(msg->h.msg_id)));
    return SM_RC_ERROR;
  }
  if (g_DEFDebug) buginf("TOVAK-%s: %s: %d: Event queued\n", "DCSM", fname, msg->h.call_id);
  return SM_RC_END;
}

sm_rcs_t wait_ev_feature_handling(cc_msg_t* msg) {
  static const char fname[] = "dcsm_wait_ev_feature_handling";
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %s: %d: id= %s%s\n", "DCSM", fname, msg->h.call_id, cc_msg_name(static_cast<int>(msg->h.msg_id)),
           feature_text(msg));
  }
  switch (msg->feature.feature_id) {
    case CC_FEATURE_RESUME:
    case CC_FEATURE_NEW_CALL:
    case CC_FEATURE_REDIAL:
    case CC_FEATURE_ANSWER:
    case CC_FEATURE_JOIN:
    case CC_FEATURE_MEETME:
      return append(msg, fname);
    default:
      if (g_DEFDebug) buginf("TOVAK-%s: %s: %d: Feature msg not handled\n", "DCSM", fname, msg->h.call_id);
      return SM_RC_CONT;
  }
}

sm_rcs_t wait_ev_offhook_handling(cc_msg_t* msg) {
  static const char fname[] = "dcsm_wait_ev_offhook_handling";
  if (g_DEFDebug) buginf("TOVAK-%s: %s: : offhook\n", "DCSM", fname);
  return append(msg, fname);
}

// LINE starts a call as OFF HOOK does; a new call that has to wait re-posts it, and it must
// wait here rather than go round the queue until the other call has settled.
sm_rcs_t wait_ev_line_handling(cc_msg_t* msg) {
  static const char fname[] = "dcsm_wait_ev_line_handling";
  if (g_DEFDebug) buginf("TOVAK-%s: %s: : line\n", "DCSM", fname);
  return append(msg, fname);
}

sm_rcs_t wait_ev_dialstring_handling(cc_msg_t* msg) {
  static const char fname[] = "dcsm_wait_ev_dialstring_handling";
  if (g_DEFDebug) buginf("TOVAK-%s: %s: : dialstring\n", "DCSM", fname);
  return append(msg, fname);
}

typedef sm_rcs_t (*dcsm_handler_t)(cc_msg_t* msg);

// The machine's table: only the WAITING state holds anything back.
const dcsm_handler_t dcsm_function_table[DCSM_S_MAX][CC_MSG_MAX] = {
    /* DCSM_READY */ {},
    /* DCSM_WAITING */
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, wait_ev_feature_handling, nullptr,
     wait_ev_offhook_handling, nullptr, wait_ev_line_handling, nullptr, nullptr, wait_ev_dialstring_handling},
};

void set_state(int state, uint16_t call_id) {
  if (g_DEFDebug && state != s_state) {
    buginf("TOVAK-%s: %s: %d : %s --> %s\n", "DCSM", "dcsm_update_gsm_state", call_id, dcsm_get_state_name(s_state),
           dcsm_get_state_name(state));
  }
  s_state = state;
}

void add_call(uint16_t call_id) {
  int empty = -1;
  bool found = false;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_waiting[i] == call_id) found = true;
    if (s_waiting[i] == 0) empty = i;
  }
  if (!found) {
    if (empty >= 0) {
      s_waiting[empty] = call_id;
    } else {
      err_msg("DCSM : %s : DCSM No space to store call_id.\n", "dcsm_add_call_id_to_list");
    }
  }
  set_state(DCSM_S_WAITING, call_id);
}

void remove_call(uint16_t call_id) {
  bool others = false;
  for (int i = 0; i < FSM_MAX_CALLS; ++i) {
    if (s_waiting[i] == call_id) s_waiting[i] = 0;
    else if (s_waiting[i] != 0) others = true;
  }
  if (others) return;
  set_state(DCSM_S_READY, call_id);
  if (s_jobs && sll_count(s_jobs) > 0) {
    // The ready event has no buffer: the loop only gives the machine its turn.
    if (gsm_send_msg(DCSM_EV_READY, nullptr, 0) != 0) err_msg("DCSM : %s : send DCSM_EV_READY ERROR.\n", "DCSM");
  }
}

void free_job(cc_msg_t* job) {
  fim_free_event(job);
  zprReleaseBuffer(job);
}

}  // namespace

const char* dcsm_get_state_name(int state) {
  if (state < 0 || state >= DCSM_S_MAX) return kUndefined;
  return kStateNames[state];
}

int dcsm_get_state() { return s_state; }

void dcsm_init() {
  s_state = DCSM_S_READY;
  for (uint16_t& slot : s_waiting) slot = 0;
  s_jobs = sll_create(dcsm_match_event);
  if (!s_jobs) err_msg("DCSM : %s : DCSM CB creation failed.\n", "DCSM");
}

void dcsm_shutdown() {
  if (!s_jobs) return;
  while (void* job = sll_next(s_jobs, nullptr)) {
    sll_remove(s_jobs, job);
    free_job(static_cast<cc_msg_t*>(job));
  }
  sll_destroy(s_jobs);
  s_jobs = nullptr;
}

sm_rcs_t dcsm_process_event(cc_msg_t* msg, int event) {
  static const char fname[] = "dcsm_process_event";
  if (!msg) return SM_RC_CONT;
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %s: DCSM %-4d:(%s:%s%s)\n", "DCSM", fname, trace_id(msg), dcsm_get_state_name(s_state),
           cc_msg_name(event), feature_text(msg));
  }
  if (s_state < 0 || s_state >= DCSM_S_MAX || event < 0 || event >= CC_MSG_MAX) return SM_RC_CONT;
  dcsm_handler_t handler = dcsm_function_table[s_state][event];
  if (!handler) return SM_RC_CONT;
  if (g_DEFDebug) buginf("TOVAK-%s: %s: %-4d: dcsm entry: (%s)\n", "DCSM", fname, trace_id(msg), cc_msg_name(event));
  return handler(msg);
}

void dcsm_update_gsm_state(fsm_fcb_rec_t* fcb, uint16_t call_id, int new_state) {
  static const char fname[] = "dcsm_update_gsm_state";
  if (!fcb) return;
  if (fcb->fsm_type != FSM_TYPE_DEF) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: %d: Not handling for %s\n", "DCSM", fname, call_id, fsm_type_name(fcb->fsm_type));
    return;
  }
  switch (new_state) {
    case FSMDEF_S_CONNECTING:
    case FSMDEF_S_HOLD_PENDING:
    case FSMDEF_S_RESUME_PENDING:
      add_call(call_id);
      break;
    case FSMDEF_S_RELEASING:
      if (!fcb->dcb || fcb->dcb->send_release) add_call(call_id);
      break;
    default:
      if (new_state >= FSMDEF_S_MIN && new_state < FSMDEF_S_MAX) remove_call(call_id);
      break;
  }
}

void dcsm_process_jobs() {
  static const char fname[] = "dcsm_do_ready_state_job";
  if (s_state == DCSM_S_WAITING) {
    if (g_DEFDebug) buginf("TOVAK-%s: %s: : not in ready state.\n", "DCSM", fname);
    return;
  }
  if (!s_jobs) return;
  cc_msg_t* job = static_cast<cc_msg_t*>(sll_next(s_jobs, nullptr));
  if (!job) return;
  sll_remove(s_jobs, job);
  if (g_DEFDebug) {
    buginf("TOVAK-%s: %s: %d: event (%s%s)\n", "DCSM", fname, job->h.msg_id == CC_MSG_FEATURE ? job->h.call_id : 0,
           cc_msg_name(static_cast<int>(job->h.msg_id)), feature_text(job));
  }
  if (fim_process_event(job, FALSE)) free_job(job);
  // Jobs wait for an unrelated message otherwise: while more remain and nothing holds them
  // back, the machine gives itself another turn (one job per turn, in order).
  if (s_state == DCSM_S_READY && s_jobs && sll_count(s_jobs) > 0) {
    if (gsm_send_msg(DCSM_EV_READY, nullptr, 0) != 0) err_msg("DCSM : %s : send DCSM_EV_READY ERROR.\n", "DCSM");
  }
}

int dcsm_show_cmd(int argc, const char* argv[]) {
  if (fsmutil_show_usage(argc, argv, "show dcsm")) return 0;
  if (!s_jobs) return 0;
  debugif_printf("\n-------------------------- DCSM Data --------------------------");
  debugif_printf("\nDCSM State = %s", dcsm_get_state_name(s_state));
  debugif_printf("\nDCSM waiting calls \n");
  for (uint16_t call_id : s_waiting) {
    if (call_id) debugif_printf("%d ", call_id);
  }
  debugif_printf("\n");
  debugif_printf("\nDCSM waiting events \n");
  int index = 0;
  for (void* item = sll_next(s_jobs, nullptr); item; item = sll_next(s_jobs, item)) {
    const cc_msg_t* job = static_cast<const cc_msg_t*>(item);
    debugif_printf("Event %d (%d/%d): (%s%s)\n", index++, job->h.line, job->h.call_id,
                   cc_msg_name(static_cast<int>(job->h.msg_id)), feature_text(job));
  }
  debugif_printf("\n-------------------------- DCSM Data Done-----------------------");
  return 0;
}
